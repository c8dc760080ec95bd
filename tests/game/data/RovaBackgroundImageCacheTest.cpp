// The background-image cache on the headless engine with its loader threads: scheduling after the
// loading delay, path lookups written back into the record, eviction and the rules that stop it,
// the entry limit, eviction of a loading image, refused background names, and the whole road in the
// running game.
#include <gtest/gtest.h>

#include <lodepng.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "data/RovaBackgroundImageCache.h"
#include "data/RovaDatabaseBeatmap.h"
#include "renderer/Image.h"
#include "renderer/SWGraphicsInterface.h"
#include "resources/ResourceManager.h"
#include "support/HeadlessEngine.h"
#include "support/LogCapture.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

using DB = RovaDatabaseBeatmap;

// The headless engine with the software renderer, whose images decode their files.
class DecodingEnvironment : public NullEnvironment {
public:
	class Graphics final : public SWGraphicsInterface {
	public:
		Graphics() { onResolutionChange(Vector2(64, 64)); }
		void setVSync(bool) override {}
	};
	::Graphics *createRenderer() override { return new Graphics(); }
};

// A beatmap folder under the test folder with a background of the given size and a beatmap file
// whose [Events] name that background (or name, when given).
struct BeatmapFolder {
	BeatmapFolder(const std::string &name, unsigned width, unsigned height, const std::string &eventsName = "bg.png")
	    : folder("bgcache/" + name + "/") {
		std::filesystem::create_directories(folder);
		std::vector<unsigned char> rgba(size_t{width} * height * 4, 200);
		lodepng::encode(folder + "bg.png", rgba, width, height);
		std::ofstream(folder + "map.rova") << "rova file format v14\n[Events]\n0,0,\"" << eventsName
		                                   << "\",0,0\n[TimingPoints]\n0,500,4,2,0,100,1,0\n";
	}
	// A difficulty of this folder whose record names its background as given ("" for unknown).
	std::unique_ptr<DB> difficulty(const std::string &backgroundName) const {
		auto d = std::make_unique<DB>(nullptr, folder + "map.rova", folder);
		d->backgroundImageFileName = backgroundName;
		return d;
	}
	std::string folder;
};

class RovaBackgroundImageCacheTest : public ::testing::Test {
protected:
	// One frame as the application runs it: the screens' requests, the engine's frame (which
	// finishes background loads), then the cache's update.
	void frame(const std::vector<DB *> &requested, bool browserVisible = true, bool playing = false) {
		for (DB *d : requested) cache.getLoadBackgroundImage(d);
		e.frame(1.0 / 60.0);
		if (playing) cache.freezeForOneFrame();
		cache.update(browserVisible);
	}
	// Frames requesting d until its image is ready; false after 30 s of wall time.
	bool requestUntilReady(DB *d) {
		const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		for (;;) {
			Image *image = cache.getLoadBackgroundImage(d);
			if (image != nullptr && image->isReady()) return true;
			if (std::chrono::steady_clock::now() > giveUp) return false;
			frame({});
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}

	HeadlessEngine e{new DecodingEnvironment()};
	RovaBackgroundImageCache cache;
};

}  // namespace

TEST_F(RovaBackgroundImageCacheTest, TheFirstRequestSchedulesAndTheImageLoadsAfterTheDelay) {
	BeatmapFolder folder("delay", 3, 2);
	auto d = folder.difficulty("bg.png");

	const double firstRequest = e->getTime();
	EXPECT_EQ(cache.getLoadBackgroundImage(d.get()), nullptr);
	EXPECT_EQ(cache.getNumEntries(), 1u);

	// Nothing starts loading before 0.1 s of requests.
	Image *image = nullptr;
	while (image == nullptr) {
		frame({d.get()});
		image = cache.getLoadBackgroundImage(d.get());
		if (image == nullptr) {
			ASSERT_LT(e->getTime() - firstRequest, 0.1 + 1e-6);
		}
	}
	EXPECT_GE(e->getTime() - firstRequest, 0.1 - 1e-6);
	EXPECT_EQ(image->getFilePath(), folder.folder + "bg.png");

	ASSERT_TRUE(requestUntilReady(d.get()));
	EXPECT_EQ(image->getWidth(), 3);
	EXPECT_EQ(image->getHeight(), 2);
	EXPECT_EQ(cache.getLoadBackgroundImage(d.get()), image);
	EXPECT_EQ(cache.getNumEntries(), 1u);
}

TEST_F(RovaBackgroundImageCacheTest, WhenTurnedOffNothingIsHandedOutOrScheduled) {
	ScopedConVar off("rova_load_beatmap_background_images", 0);
	BeatmapFolder folder("off", 2, 2);
	auto d = folder.difficulty("bg.png");
	for (int i = 0; i < 20; i++) {
		EXPECT_EQ(cache.getLoadBackgroundImage(d.get()), nullptr);
		frame({});
	}
	EXPECT_EQ(cache.getLoadBackgroundImage(nullptr), nullptr);
	EXPECT_EQ(cache.getNumEntries(), 0u);
}

TEST_F(RovaBackgroundImageCacheTest, AnUnknownNameIsReadFromTheFileAndWrittenBackOnceTheImageLoaded) {
	BeatmapFolder folder("lookup", 5, 4, "bg.png");
	auto d = folder.difficulty("");

	ASSERT_TRUE(requestUntilReady(d.get()));
	Image *image = cache.getLoadBackgroundImage(d.get());
	EXPECT_EQ(image->getWidth(), 5);
	EXPECT_EQ(d->backgroundImageFileName, "bg.png");
	EXPECT_EQ(d->fullBackgroundImageFilePath, folder.folder + "bg.png");
	// The lookup is done with: no loader is left behind.
	EXPECT_FALSE(e->getResourceManager()->isLoading());
}

TEST_F(RovaBackgroundImageCacheTest, AFileWithoutABackgroundKeepsAnEntryWithoutAnImageUntilEvicted) {
	BeatmapFolder folder("nobg", 2, 2);
	std::ofstream(folder.folder + "plain.rova") << "rova file format v14\n[Events]\n2,5000,7000\n[HitObjects]\n";
	DB d(nullptr, folder.folder + "plain.rova", folder.folder);
	DB missing(nullptr, folder.folder + "gone.rova", folder.folder);

	for (int i = 0; i < 60; i++) frame({&d, &missing});
	EXPECT_EQ(cache.getLoadBackgroundImage(&d), nullptr);
	EXPECT_EQ(cache.getLoadBackgroundImage(&missing), nullptr);
	EXPECT_EQ(d.backgroundImageFileName, "");
	EXPECT_EQ(cache.getNumEntries(), 2u);

	for (int i = 0; i < 10; i++) frame({});
	EXPECT_EQ(cache.getNumEntries(), 0u);
}

TEST_F(RovaBackgroundImageCacheTest, StaleEntriesGoOnlyWhileTheSongBrowserIsShownAndNoPlayRuns) {
	struct Case {
		const char *name;
		bool browserVisible;
		bool playing;
		bool minimized;
		bool evicted;
	} cases[] = {
	    {"song browser shown", true, false, false, true},
	    {"song browser hidden", false, false, false, false},
	    {"a play running", true, true, false, false},
	    {"window minimized", true, false, true, false},
	};
	BeatmapFolder folder("evict", 2, 2);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		auto d = folder.difficulty("bg.png");
		ASSERT_TRUE(requestUntilReady(d.get()));

		if (c.minimized) e->onMinimized();
		// Still there in the first two updates (0.033 s) after the last request.
		frame({}, c.browserVisible, c.playing);
		frame({}, c.browserVisible, c.playing);
		EXPECT_EQ(cache.getNumEntries(), 1u);
		for (int i = 0; i < 60; i++) frame({}, c.browserVisible, c.playing);
		EXPECT_EQ(cache.getNumEntries(), c.evicted ? 0u : 1u);
		if (c.minimized) e->onRestored();

		// Back in the song browser a kept entry goes within the delay.
		for (int i = 0; i < 4; i++) frame({});
		EXPECT_EQ(cache.getNumEntries(), 0u);
		// Let the manager delete what it still held.
		for (int i = 0; i < 5; i++) frame({});
	}
}

TEST_F(RovaBackgroundImageCacheTest, AFullCacheDropsStaleScheduledEntriesElseRefusesTheRequest) {
	BeatmapFolder folder("full", 2, 2);
	std::vector<std::unique_ptr<DB>> owned;
	std::vector<DB *> first32;
	for (int i = 0; i < 33; i++) {
		owned.push_back(std::make_unique<DB>(nullptr, folder.folder + "map" + std::to_string(i) + ".rova", folder.folder));
		owned.back()->backgroundImageFileName = "bg.png";
		if (i < 32) first32.push_back(owned.back().get());
	}
	DB *extra = owned.back().get();

	// 32 entries, all requested in this frame: the 33rd is refused.
	for (DB *d : first32) cache.getLoadBackgroundImage(d);
	EXPECT_EQ(cache.getLoadBackgroundImage(extra), nullptr);
	EXPECT_EQ(cache.getNumEntries(), 32u);

	// After an update none of them is requested any more; all are still waiting for their load, so
	// the next new request clears them out.
	frame({});
	EXPECT_EQ(cache.getLoadBackgroundImage(extra), nullptr);
	EXPECT_EQ(cache.getNumEntries(), 1u);

	// Entries whose loads have started hold resources and are never dropped for a request.
	for (int i = 0; i < 10; i++) frame({});
	ASSERT_EQ(cache.getNumEntries(), 0u);
	for (int i = 0; i < 10; i++) frame(first32);
	ASSERT_EQ(cache.getNumEntries(), 32u);
	EXPECT_EQ(cache.getLoadBackgroundImage(extra), nullptr);
	EXPECT_EQ(cache.getNumEntries(), 32u);
	for (DB *d : first32) EXPECT_NE(cache.getLoadBackgroundImage(d), nullptr);
}

TEST_F(RovaBackgroundImageCacheTest, AnEntryEvictedWhileItsImageStillLoadsIsDeletedOnceTheLoaderLetsGo) {
	ScopedConVar slowLoads("rm_debug_async_delay", 0.3f);
	BeatmapFolder folder("loading", 2, 2);
	auto d = folder.difficulty("bg.png");
	while (cache.getLoadBackgroundImage(d.get()) == nullptr) frame({d.get()});
	ResourceManager *rm = e->getResourceManager();
	ASSERT_TRUE(rm->isLoading());

	for (int i = 0; i < 5; i++) frame({});
	EXPECT_EQ(cache.getNumEntries(), 0u);
	EXPECT_EQ(rm->getNumAsyncDestroyQueue(), 1u);

	const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (rm->getNumAsyncDestroyQueue() > 0 && std::chrono::steady_clock::now() < giveUp) {
		frame({});
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	EXPECT_EQ(rm->getNumAsyncDestroyQueue(), 0u);
	EXPECT_FALSE(rm->isLoading());
}

TEST_F(RovaBackgroundImageCacheTest, BackgroundNamesThatLeaveTheBeatmapFolderAreNotLoaded) {
	struct Case {
		const char *name;
		bool safe;
	} cases[] = {
	    {"bg.png", true},
	    {"sub/bg.png", true},
	    {"..bg.png", true},
	    {"bg..png", true},
	    {"../bg.png", false},
	    {"sub/../../bg.png", false},
	    {"..", false},
	    {"sub\\..\\..\\bg.png", false},
	    {"/etc/bg.png", false},
	    {"\\bg.png", false},
	    {"", false},
	};
	for (const Case &c : cases) EXPECT_EQ(RovaBackgroundImageCache::isSafeBackgroundFileName(c.name), c.safe) << c.name;

	// The outside folder holds a real image; neither the record's name nor the file's reaches it.
	BeatmapFolder outside("outside", 2, 2);
	BeatmapFolder folder("climbing", 2, 2, "../outside/bg.png");
	auto named = folder.difficulty("../outside/bg.png");
	auto lookedUp = folder.difficulty("");
	LogCapture log;
	for (int i = 0; i < 30; i++) frame({named.get(), lookedUp.get()});
	EXPECT_EQ(cache.getLoadBackgroundImage(named.get()), nullptr);
	EXPECT_EQ(cache.getLoadBackgroundImage(lookedUp.get()), nullptr);
	EXPECT_EQ(lookedUp->backgroundImageFileName, "");
	EXPECT_TRUE(log.contains("RovaBackgroundImageCache: refusing background \"../outside/bg.png\""));
}

// ---- in the running game ----------------------------------------------------------------------------

TEST(RovaBackgroundImageCacheGameTest, ADifficultysBackgroundArrivesWhileRequestedAndGoesOnceTheRequestsStop) {
	RovaHeadless h;
	ASSERT_NE(h.app, nullptr);
	RovaBackgroundImageCache *cache = h.app->getBackgroundImageCache();
	ASSERT_NE(cache, nullptr);
	h.app->getSongBrowser()->setVisible(true);

	BeatmapFolder folder("game", 4, 4);
	auto d = folder.difficulty("");

	Image *image = nullptr;
	for (int i = 0; i < 600 && (image == nullptr || !image->isReady()); i++) {
		image = cache->getLoadBackgroundImage(d.get());
		h.frame();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	ASSERT_NE(image, nullptr);
	EXPECT_TRUE(image->isReady());
	EXPECT_EQ(image->getFilePath(), folder.folder + "bg.png");
	cache->getLoadBackgroundImage(d.get());
	EXPECT_EQ(d->fullBackgroundImageFilePath, folder.folder + "bg.png");

	// While a play runs the image stays however long nobody asks for it.
	h.play(true);
	for (int i = 0; i < 30; i++) h.frame();
	EXPECT_EQ(cache->getNumEntries(), 1u);
	h.play(false);

	for (int i = 0; i < 10; i++) h.frame();
	EXPECT_EQ(cache->getNumEntries(), 0u);
}
