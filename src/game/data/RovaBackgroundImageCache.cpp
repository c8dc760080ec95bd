// The background-image cache: requests, scheduled loads, path lookups and eviction.
#include "data/RovaBackgroundImageCache.h"

#include <algorithm>

#include "ConVar.h"
#include "Engine.h"
#include "EngineString.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDatabaseBeatmapBackgroundImagePathLoader.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"

// Moves entries, one per difficulty file, from a scheduled load through an optional name lookup to
// an image. The `used` flag links the two main calls: getLoadBackgroundImage sets it and pushes
// the eviction deadline on, and update reads and clears it. An entry requested since the last
// update advances, while one passed over can only age out. Once a load has started, an entry must
// pass through destroyEntryResources before it is dropped.
ConVar rova_load_beatmap_background_images("rova_load_beatmap_background_images", true, FCVAR_NONE);
ConVar rova_background_image_cache_size("rova_background_image_cache_size", 32, FCVAR_NONE,
                                        "how many images can stay loaded in parallel");
ConVar rova_background_image_loading_delay("rova_background_image_loading_delay", 0.1f, FCVAR_NONE,
                                           "how many seconds to wait until loading background images for visible beatmaps starts");
ConVar rova_background_image_eviction_delay_seconds(
    "rova_background_image_eviction_delay_seconds", 0.05f, FCVAR_NONE,
    "how many seconds to keep stale background images in the cache before deleting them (if seconds && frames)");
ConVar rova_background_image_eviction_delay_frames(
    "rova_background_image_eviction_delay_frames", 0, FCVAR_NONE,
    "how many frames to keep stale background images in the cache before deleting them (if seconds && frames)");

namespace {

// The moment a request or an update pushes an unused entry's eviction to.
struct EvictionDeadline {
	double time;
	uint64_t frame;
};

// Both limits must pass before an entry is stale. With the defaults, a request at 10.0 s in frame
// 600 gives about 10.05 s and frame 600, so time alone decides. A negative frame delay counts as
// 0, since the cast to unsigned would otherwise make it huge.
EvictionDeadline evictionDeadline() {
	const double now = engine->getTime();
	const uint64_t frame = engine->getFrameCount();
	const int delayFrames = std::max(0, rova_background_image_eviction_delay_frames.getInt());
	return {now + static_cast<double>(rova_background_image_eviction_delay_seconds.getFloat()), frame + static_cast<uint64_t>(delayFrames)};
}

ResourceManager *resourceManager() { return engine != nullptr ? engine->getResourceManager() : nullptr; }

}  // namespace

RovaBackgroundImageCache::RovaBackgroundImageCache() = default;

// Teardown ignores the freeze and the deadlines: whatever the entries still hold is given back
// here.
RovaBackgroundImageCache::~RovaBackgroundImageCache() {
	for (Entry &entry : m_entries) destroyEntryResources(entry);
	m_entries.clear();
}

// Only a whole component equal to ".." is refused: "a/../b.jpg" fails, "a..b.jpg" passes.
bool RovaBackgroundImageCache::isSafeBackgroundFileName(const std::string &name) {
	if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
	// Either separator counts: names written on other systems use backslashes.
	size_t start = 0;
	// The bound includes size() so that the last component is tested too; for "bg/x.jpg" start
	// goes 0, 3, 9 and the loop ends.
	while (start <= name.size()) {
		size_t end = name.find_first_of("/\\", start);
		if (end == std::string::npos) end = name.size();
		if (name.compare(start, end - start, "..") == 0) return false;
		start = end + 1;
	}
	return true;
}

Image *RovaBackgroundImageCache::getLoadBackgroundImage(RovaDatabaseBeatmap *difficulty) {
	if (difficulty == nullptr || engine == nullptr || !rova_load_beatmap_background_images.getBool()) return nullptr;

	const EvictionDeadline deadline = evictionDeadline();

	for (Entry &entry : m_entries) {
		// The file path is the key, so two records with the same path share one entry.
		if (entry.filePath != difficulty->filePath) continue;

		entry.used = true;
		entry.evictionTime = deadline.time;
		entry.evictionFrame = deadline.frame;

		// A name the path loader found goes back into the record, so the next lookup of this
		// difficulty needs no loader.
		if (entry.image != nullptr && entry.backgroundImageFileName.size() > 1 && difficulty->backgroundImageFileName.size() < 2) {
			difficulty->backgroundImageFileName = entry.backgroundImageFileName;
			difficulty->fullBackgroundImageFilePath = difficulty->folder + entry.backgroundImageFileName;
		}
		return entry.image;
	}

	// A negative size counts as 0, which admits no new entries. With 32 slots full and 3 of them
	// scheduled but unused, the erase leaves 29 and the new request fits.
	const size_t capacity = static_cast<size_t>(std::max(0, rova_background_image_cache_size.getInt()));
	if (m_entries.size() >= capacity) {
		// Entries still waiting for their load hold no resources and were passed over since the
		// last update: the carousel scrolled past them.
		std::erase_if(m_entries, [](const Entry &entry) { return entry.isLoadScheduled && !entry.used; });
	}
	if (m_entries.size() >= capacity) return nullptr;  // full: the caller asks again in a later frame

	Entry entry;
	entry.isLoadScheduled = true;
	entry.used = true;
	entry.loadingTime = engine->getTime() + static_cast<double>(rova_background_image_loading_delay.getFloat());
	entry.evictionTime = deadline.time;
	entry.evictionFrame = deadline.frame;
	// The strings are copied, so the later load does not depend on the record still existing.
	entry.filePath = difficulty->filePath;
	entry.folder = difficulty->folder;
	entry.backgroundImageFileName = difficulty->backgroundImageFileName;
	m_entries.push_back(std::move(entry));
	return nullptr;
}

void RovaBackgroundImageCache::update(bool allowEviction) {
	if (engine == nullptr) return;

	const double now = engine->getTime();
	const uint64_t frame = engine->getFrameCount();
	const EvictionDeadline deadline = evictionDeadline();
	// A freeze or a minimized window only holds eviction back without moving deadlines, so an
	// entry that went stale meanwhile goes in the first update that may evict, unless it is
	// requested again.
	const bool mayEvict = allowEviction && !m_bFrozen && !engine->isMinimized();

	for (size_t i = 0; i < m_entries.size();) {
		Entry &entry = m_entries[i];
		const bool wasUsed = entry.used;
		entry.used = false;

		if (!wasUsed) {
			if (now >= entry.evictionTime && frame >= entry.evictionFrame) {
				if (!allowEviction) {
					// Kept however stale while the song browser is hidden.
					entry.evictionTime = deadline.time;
					entry.evictionFrame = deadline.frame;
				} else if (mayEvict) {
					destroyEntryResources(entry);
					m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
					// The erase shifts the next entry into slot i and leaves `entry` unusable,
					// hence no increment and no further access.
					continue;
				}
			}
			i++;
			continue;
		}

		if (entry.isLoadScheduled && now >= entry.loadingTime) {
			// Cleared before the load starts, so each entry tries its load once; from here on the
			// full-cache cleanup no longer removes it, as it may own resources.
			entry.isLoadScheduled = false;
			if (entry.backgroundImageFileName.size() < 2) {
				entry.image = nullptr;
				if (ResourceManager *rm = resourceManager()) {
					entry.pathLoader = new RovaDatabaseBeatmapBackgroundImagePathLoader(entry.filePath);
					// Both requests apply to the next load only, so they must directly precede it.
					rm->requestNextLoadAsync();
					rm->requestNextLoadUnmanaged();
					rm->loadResource(entry.pathLoader);
				}
			} else {
				entry.pathLoader = nullptr;
				loadImage(entry);
			}
		}

		// Only entries requested since the last update get this far; a finished lookup for an
		// unused one waits or is evicted with its loader.
		if (!entry.isLoadScheduled && entry.image == nullptr && entry.pathLoader != nullptr && entry.pathLoader->isReady()) {
			const std::string &found = entry.pathLoader->getLoadedBackgroundImageFileName();
			if (found.size() > 1) {
				// The name is copied before the loader that supplied it is destroyed below.
				entry.backgroundImageFileName = found;
				loadImage(entry);
			}
			// A difficulty without a usable name keeps its entry, without an image, until evicted.
			if (ResourceManager *rm = resourceManager()) rm->destroyResource(entry.pathLoader);
			entry.pathLoader = nullptr;
		}
		i++;
	}

	// A freeze covers a single update and has to be renewed before each one.
	m_bFrozen = false;
}

// On refusal the image stays null and nothing is rescheduled, so the message appears once per
// entry, not once per frame.
void RovaBackgroundImageCache::loadImage(Entry &entry) {
	if (!isSafeBackgroundFileName(entry.backgroundImageFileName)) {
		Engine::debugLog("RovaBackgroundImageCache: refusing background \"%s\" of %s: it leaves the beatmap's folder\n",
		                 entry.backgroundImageFileName.c_str(), entry.filePath.c_str());
		return;
	}
	ResourceManager *rm = resourceManager();
	if (rm == nullptr) return;

	const std::string path = entry.folder + entry.backgroundImageFileName;
	rm->requestNextLoadAsync();
	rm->requestNextLoadUnmanaged();
	entry.image = rm->loadImageAbsUnnamed(EngineString(path.c_str(), static_cast<int>(path.size())), false, false);
}

// Each load is interrupted before its resource is handed back. Cleared pointers make a second call
// harmless.
void RovaBackgroundImageCache::destroyEntryResources(Entry &entry) {
	ResourceManager *rm = resourceManager();
	if (entry.pathLoader != nullptr) {
		entry.pathLoader->interruptLoad();
		if (rm != nullptr) rm->destroyResource(entry.pathLoader);
		entry.pathLoader = nullptr;
	}
	if (entry.image != nullptr) {
		entry.image->interruptLoad();
		if (rm != nullptr) rm->destroyResource(entry.image);
		entry.image = nullptr;
	}
}
