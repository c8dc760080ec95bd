// The resource manager: registration, loader threads, main-thread completion, lookup, destruction.
//
// Lock order: the manager lock before the work-list lock. A loader thread takes only its own
// parking lock (briefly) and the work-list lock, never the manager lock. Only the main thread
// changes which items the work list holds; loader threads only set `done` on theirs.
#include "ResourceManager.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "ConVar.h"
#include "Engine.h"
#include "Resource.h"
#include "Thread.h"
#include "audio/Sound.h"
#include "renderer/Image.h"
#include "renderer/RenderTarget.h"
#include "renderer/Shader.h"
#include "renderer/VertexArrayObject.h"
#include "resources/KlFont.h"
#include "resources/TextureAtlas.h"

// Creates resources, runs the two halves of their loading and deletes them. A named load first
// looks for a managed resource of that name; otherwise a new object is built, which registerNew
// names and passes to loadResource. That either runs both halves at once or deals the object to a
// loader thread, which runs loadAsync; update later collects finished items on the main thread and
// calls load. A resource destroyed while it is queued moves to a second list, and update deletes
// it once no work item refers to it.
ConVar rm_numthreads("rm_numthreads", 3, FCVAR_NONE,
                     "how many parallel resource loader threads are spawned once on startup (!), and subsequently used during runtime");
ConVar rm_warnings("rm_warnings", false, FCVAR_NONE);
ConVar rm_debug_async_delay("rm_debug_async_delay", 0.0f, FCVAR_CHEAT);
ConVar rm_interrupt_on_destroy("rm_interrupt_on_destroy", true, FCVAR_CHEAT);
ConVar debug_rm("debug_rm", false, FCVAR_NONE);

namespace {

std::mutex g_managerMutex;
std::mutex g_loadingWorkMutex;
int g_nextThreadIndex = 0;

// Relative paths are rooted at the folder of their kind; absolute ones are kept.
std::string rooted(const char *folder, const EngineString &path) {
	// "a.png" with the folder "./materials/" becomes "./materials/a.png", while "/tmp/a.png" stays
	// as it is. An empty path becomes the folder itself.
	std::string result = path.toUtf8();
	if (result.empty() || result[0] != '/') result.insert(0, folder);
	return result;
}

Graphics *renderer() { return engine != nullptr ? engine->getGraphics() : nullptr; }

void sleepMicroseconds(long long microseconds) {
	std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

// The loader body: wait while parked, take the first unfinished item of this thread, run its
// first half without any lock, mark it done, repeat until shutdown.
void *resourceLoaderThread(void *data) {
	auto *self = static_cast<ResourceManager::LOADING_THREAD *>(data);
	const int threadIndex = self->index.load();

	while (self->running.load()) {
		// The parking gate: the main thread holds this lock while the thread has no items, so the
		// thread sleeps here instead of polling. It lets go at once so that the main thread can
		// soon close the gate again.
		self->lock.lock();
		self->lock.unlock();

		Resource *resource = nullptr;
		{
			std::lock_guard<std::mutex> guard(g_loadingWorkMutex);
			for (const auto &work : *self->loadingWork) {
				// Items stay in queue order, so a thread's own items run first come, first served.
				// A finished item stays on the list until update collects it, hence the test of
				// done.
				if (work.threadIndex.load() == threadIndex && !work.done.load()) {
					resource = work.resource.load();
					break;
				}
			}
		}

		if (resource == nullptr) {
			// Reached when the thread's items are finished but update has not yet collected them
			// and closed the gate; the pause keeps this loop from spinning.
			sleepMicroseconds(1000);
			continue;
		}

		const float delay = rm_debug_async_delay.getFloat();
		if (delay > 0.0f) sleepMicroseconds(static_cast<long long>(delay * 1000.0f * 1000.0f));

		resource->loadAsync();

		// The list is searched again because update may have erased items, or loadResource grown
		// the list, while the first half ran. A reference taken earlier could point at another
		// item or at freed memory.
		std::lock_guard<std::mutex> guard(g_loadingWorkMutex);
		for (auto &work : *self->loadingWork) {
			if (work.threadIndex.load() == threadIndex && work.resource.load() == resource) {
				// Storing done after loadAsync has returned also makes its results visible to the
				// main thread, which reads done before it calls load.
				work.done = true;
				break;
			}
		}
	}

	return nullptr;
}

}  // namespace

ResourceManager::LOADING_WORK::LOADING_WORK(Resource *resource, int threadIndex) {
	this->resource = resource;
	this->threadIndex = threadIndex;
}

// Atomics cannot be copied, so the vector of work items needs this hand-written copy when it grows
// or erases. It goes field by field, not in one step, so the list may change only under the
// work-list lock.
ResourceManager::LOADING_WORK::LOADING_WORK(const LOADING_WORK &other) { *this = other; }

ResourceManager::LOADING_WORK &ResourceManager::LOADING_WORK::operator=(const LOADING_WORK &other) {
	resource.store(other.resource.load());
	threadIndex.store(other.threadIndex.load());
	done.store(other.done.load());
	return *this;
}

ResourceManager::LOADING_THREAD::LOADING_THREAD() = default;
ResourceManager::LOADING_THREAD::~LOADING_THREAD() = default;

ResourceManager::ResourceManager() {
	m_loadingWork.reserve(32);

	for (int i = 0; i < rm_numthreads.getInt(); i++) {
		auto loaderThread = std::make_unique<LOADING_THREAD>();
		loaderThread->lock.lock();  // starts parked
		// The index is the place in m_threads and has no gaps when a thread fails to start: if the
		// second of three fails, the third gets index 1. Index, running and loadingWork are set
		// before the thread exists, because its body reads them from the start and ends at once if
		// running is false.
		loaderThread->index = static_cast<int>(m_threads.size());
		loaderThread->running = true;
		loaderThread->loadingWork = &m_loadingWork;
		loaderThread->thread = std::make_unique<Thread>(resourceLoaderThread, loaderThread.get());

		if (!loaderThread->thread->isReady()) {
			Engine::showMessageError("ResourceManager Error", "Couldn't create thread!");
			loaderThread->thread.reset();
			loaderThread->lock.unlock();
			continue;
		}
		m_threads.push_back(std::move(loaderThread));
	}
}

ResourceManager::~ResourceManager() {
	// Resources still in the work list are not deleted here but moved to
	// m_loadingWorkAsyncDestroy, as a loader thread may be using them; they go after the threads
	// have ended.
	destroyResources();

	for (auto &loaderThread : m_threads) loaderThread->running = false;

	for (auto &loaderThread : m_threads) {
		// Only the locks of threads without items are held, and a lock that is not held must not
		// be unlocked. A parked thread has to be let through, or joining it would wait for ever;
		// with running already cleared it leaves at its next check.
		if (!hasWorkFor(loaderThread->index.load())) loaderThread->lock.unlock();
	}

	// Joins: each thread finishes the first half it is running, then sees `running` cleared.
	for (auto &loaderThread : m_threads) loaderThread->thread.reset();

	// Threads that still had items left their locks unheld; everything else was unlocked above.
	for (Resource *resource : m_loadingWorkAsyncDestroy) delete resource;
	m_loadingWorkAsyncDestroy.clear();
	m_loadingWork.clear();
	m_threads.clear();
}

size_t ResourceManager::getNumLoadingWorkDone() const {
	std::lock_guard<std::mutex> guard(g_loadingWorkMutex);
	return static_cast<size_t>(std::count_if(m_loadingWork.begin(), m_loadingWork.end(),
	                                         [](const LOADING_WORK &work) { return work.done.load(); }));
}

void ResourceManager::update() {
	std::unique_lock<std::mutex> managerLock(g_managerMutex);

	unsigned int numInits = 0;
	for (size_t j = 0; j < m_loadingWork.size();) {
		// The index moves on only past unfinished items: erasing one shifts the next into place j.
		if (!m_loadingWork[j].done.load()) {
			j++;
			continue;
		}

		if (debug_rm.getBool()) Engine::debugLog("Resource Manager: Worker thread #%i finished.\n", static_cast<int>(j));

		Resource *resource = m_loadingWork[j].resource.load();
		const int threadIndex = m_loadingWork[j].threadIndex.load();
		bool threadHasMoreWork = false;
		{
			std::lock_guard<std::mutex> guard(g_loadingWorkMutex);
			m_loadingWork.erase(m_loadingWork.begin() + static_cast<std::ptrdiff_t>(j));
			threadHasMoreWork = hasWorkFor(threadIndex);
		}
		// Closes the gate of a thread that has run out of items. The thread itself holds this lock
		// only for the moment in which it passes through, so the wait here is short, and it stops
		// at its next pass.
		if (!threadHasMoreWork && threadIndex >= 0 && threadIndex < static_cast<int>(m_threads.size()))
			m_threads[static_cast<size_t>(threadIndex)]->lock.lock();

		// A resource that was destroyed while it loaded is only waiting to be deleted below: its
		// owner let go of it, so nothing may publish it now.
		const bool destroyed = std::find(m_loadingWorkAsyncDestroy.begin(), m_loadingWorkAsyncDestroy.end(), resource) !=
		                       m_loadingWorkAsyncDestroy.end();
		if (destroyed) continue;

		// The manager lock is not recursive, and a resource's init may itself queue or destroy
		// resources, which takes that lock. Items queued meanwhile go to the end of the list, so j
		// stays valid.
		managerLock.unlock();
		resource->load();
		numInits++;
		managerLock.lock();

		// A limit of 0 means no limit. Reaching it leaves the remaining finished items for the
		// next call, but the deletions below still run.
		if (m_iNumResourceInitPerFrameLimit > 0 && numInits >= m_iNumResourceInitPerFrameLimit) break;
	}

	for (size_t k = 0; k < m_loadingWorkAsyncDestroy.size();) {
		if (isLoadingResource(m_loadingWorkAsyncDestroy[k])) {
			if (debug_rm.getBool()) Engine::debugLog("Resource Manager: Waiting for async destroy of #%i ...\n", static_cast<int>(k));
			k++;
			continue;
		}
		if (debug_rm.getBool()) Engine::debugLog("Resource Manager: Async destroy of #%i\n", static_cast<int>(k));
		delete m_loadingWorkAsyncDestroy[k];
		m_loadingWorkAsyncDestroy.erase(m_loadingWorkAsyncDestroy.begin() + static_cast<std::ptrdiff_t>(k));
	}
}

void ResourceManager::loadResource(Resource *resource, bool load) {
	// An unmanaged resource is not on the list, so lookups by name do not find it and
	// destroyResources does not delete it; its creator must.
	if (m_nextLoadUnmanagedStack.empty() || !m_nextLoadUnmanagedStack.back()) m_vResources.push_back(resource);
	if (!m_nextLoadUnmanagedStack.empty()) m_nextLoadUnmanagedStack.pop_back();

	// Both requests are used up before any loading starts, as a resource's init may load others,
	// which must not inherit them.
	const bool async = m_bNextLoadAsync;
	m_bNextLoadAsync = false;

	if (!load) return;

	// Without a running loader thread there is nobody to deal the item to: load it here instead.
	const int numThreads = std::min(std::max(rm_numthreads.getInt(), 1), static_cast<int>(m_threads.size()));
	// The threads are started once, so raising rm_numthreads later adds none: with 3 threads, a
	// value of 8 still gives 3. Lowering it to 1 deals new items to thread 0 alone, and a value
	// below 1 loads on the calling thread.
	if (!async || rm_numthreads.getInt() < 1 || numThreads < 1) {
		resource->loadAsync();
		resource->load();
		return;
	}

	std::lock_guard<std::mutex> managerLock(g_managerMutex);

	if (g_nextThreadIndex >= numThreads) g_nextThreadIndex = 0;  // fewer threads in use than before
	const int threadIndex = g_nextThreadIndex;
	// With three threads the items go to 0, 1, 2 and then 0 again.
	g_nextThreadIndex = (g_nextThreadIndex + 1) % numThreads;

	std::lock_guard<std::mutex> workLock(g_loadingWorkMutex);
	// Asked before the item is added, because afterwards the answer would always be yes. The gate
	// is closed only while the thread has no items, so only the first item may open it.
	const bool wasParked = !hasWorkFor(threadIndex);
	m_loadingWork.emplace_back(resource, threadIndex);
	if (wasParked) m_threads[static_cast<size_t>(threadIndex)]->lock.unlock();
}

void ResourceManager::destroyResource(Resource *resource) {
	if (resource == nullptr) {
		if (rm_warnings.getBool()) Engine::debugLog("RESOURCE MANAGER Warning: destroyResource(NULL)!\n");
		return;
	}

	if (debug_rm.getBool()) Engine::debugLog("ResourceManager: Destroying %s\n", resource->getName().c_str());

	std::lock_guard<std::mutex> managerLock(g_managerMutex);

	const auto managed = std::find(m_vResources.begin(), m_vResources.end(), resource);

	// A finished item that update has not collected yet counts as loading too, since the work list
	// still holds its pointer.
	if (isLoadingResource(resource)) {
		if (debug_rm.getBool()) Engine::debugLog("Resource Manager: Scheduled async destroy of %s\n", resource->getName().c_str());
		// This only sets a flag: a first half that never looks at isInterrupted runs to its end.
		if (rm_interrupt_on_destroy.getBool()) resource->interruptLoad();
		// A second call for the same resource must not add it again, or update would delete it
		// twice.
		if (std::find(m_loadingWorkAsyncDestroy.begin(), m_loadingWorkAsyncDestroy.end(), resource) == m_loadingWorkAsyncDestroy.end())
			m_loadingWorkAsyncDestroy.push_back(resource);
		if (managed != m_vResources.end()) m_vResources.erase(managed);
		return;
	}

	if (managed != m_vResources.end()) m_vResources.erase(managed);
	// The manager lock is held during the delete, so a destructor must not call destroyResource;
	// KlFont, for one, deletes its atlas directly.
	delete resource;
}

// The loop ends because destroyResource takes the resource off m_vResources on both of its paths,
// loading or not.
void ResourceManager::destroyResources() {
	while (!m_vResources.empty()) destroyResource(m_vResources.front());
}

void ResourceManager::reloadResources(const std::vector<Resource *> &resources) {
	for (Resource *resource : resources) {
		if (resource != nullptr) resource->reload();
	}
}

// Takes no lock itself. Only the main thread changes the list, so that thread may call this
// without the work-list lock.
bool ResourceManager::hasWorkFor(int threadIndex) const {
	return std::any_of(m_loadingWork.begin(), m_loadingWork.end(),
	                   [threadIndex](const LOADING_WORK &work) { return work.threadIndex.load() == threadIndex; });
}

bool ResourceManager::isLoadingResource(const Resource *resource) const {
	return std::any_of(m_loadingWork.begin(), m_loadingWork.end(),
	                   [resource](const LOADING_WORK &work) { return work.resource.load() == resource; });
}

Resource *ResourceManager::findResource(const EngineString &resourceName) const {
	const char *name = resourceName.toUtf8();
	for (Resource *resource : m_vResources) {
		if (resource->getName() == name) return resource;
	}
	return nullptr;
}

void ResourceManager::warnMissing(const EngineString &resourceName) const {
	if (!rm_warnings.getBool()) return;
	EngineString text("Resource \"");
	text.append(resourceName);
	text.append("\" does not exist!");
	Engine::showMessageWarning("RESOURCE MANAGER: ", text);
}

Resource *ResourceManager::checkIfExistsAndHandle(const EngineString &resourceName) {
	// Unnamed resources are never shared. Without this test an empty name would match the first
	// unnamed resource on the list.
	if (resourceName.length() < 1) return nullptr;

	Resource *existing = findResource(resourceName);
	if (existing == nullptr) return nullptr;

	if (rm_warnings.getBool()) Engine::debugLog("RESOURCE MANAGER: Resource \"%s\" already loaded!\n", resourceName.toUtf8());
	// No loadResource call follows a hit, so the requests meant for it are dropped here; left
	// pending, they would apply to the next, unrelated resource.
	if (!m_nextLoadUnmanagedStack.empty()) m_nextLoadUnmanagedStack.pop_back();
	m_bNextLoadAsync = false;
	return existing;
}

template <typename T>
T *ResourceManager::getResource(const EngineString &resourceName) const {
	Resource *resource = findResource(resourceName);
	if (resource == nullptr) {
		warnMissing(resourceName);
		return nullptr;
	}
	// Null as well when the name belongs to a resource of another type, in that case without a
	// warning.
	return dynamic_cast<T *>(resource);
}

Image *ResourceManager::getImage(const EngineString &resourceName) const { return getResource<Image>(resourceName); }
KlFont *ResourceManager::getFont(const EngineString &resourceName) const { return getResource<KlFont>(resourceName); }
Sound *ResourceManager::getSound(const EngineString &resourceName) const { return getResource<Sound>(resourceName); }
Shader *ResourceManager::getShader(const EngineString &resourceName) const { return getResource<Shader>(resourceName); }

template <typename T>
T *ResourceManager::registerNew(T *resource, const EngineString &resourceName, bool load) {
	if (resource == nullptr) {
		dropRequests();
		return nullptr;
	}
	resource->setName(resourceName.toUtf8());
	loadResource(resource, load);
	return resource;
}

void ResourceManager::dropRequests() {
	if (!m_nextLoadUnmanagedStack.empty()) m_nextLoadUnmanagedStack.pop_back();
	m_bNextLoadAsync = false;
}

Image *ResourceManager::createImageFromFile(std::string filePath, const EngineString &resourceName, bool mipmapped, bool keepInSystemMemory) {
	Graphics *g = renderer();
	return registerNew(g != nullptr ? g->createImage(std::move(filePath), mipmapped, keepInSystemMemory) : nullptr, resourceName, true);
}

Image *ResourceManager::loadImage(EngineString filePath, EngineString resourceName, bool mipmapped, bool keepInSystemMemory) {
	// A name already held by another type of resource gives null here, and nothing is loaded.
	if (Resource *existing = checkIfExistsAndHandle(resourceName)) return dynamic_cast<Image *>(existing);
	return createImageFromFile(rooted("./materials/", filePath), resourceName, mipmapped, keepInSystemMemory);
}

Image *ResourceManager::loadImageUnnamed(EngineString filePath, bool mipmapped, bool keepInSystemMemory) {
	return createImageFromFile(rooted("./materials/", filePath), EngineString(), mipmapped, keepInSystemMemory);
}

Image *ResourceManager::loadImageAbs(EngineString absoluteFilePath, EngineString resourceName, bool mipmapped, bool keepInSystemMemory) {
	if (Resource *existing = checkIfExistsAndHandle(resourceName)) return dynamic_cast<Image *>(existing);
	return createImageFromFile(absoluteFilePath.toUtf8(), resourceName, mipmapped, keepInSystemMemory);
}

Image *ResourceManager::loadImageAbsUnnamed(EngineString absoluteFilePath, bool mipmapped, bool keepInSystemMemory) {
	return createImageFromFile(absoluteFilePath.toUtf8(), EngineString(), mipmapped, keepInSystemMemory);
}

Image *ResourceManager::createImage(unsigned int width, unsigned int height, bool mipmapped, bool keepInSystemMemory) {
	if (width > static_cast<unsigned int>(Image::MAX_SIZE) || height > static_cast<unsigned int>(Image::MAX_SIZE)) {
		Engine::showMessageError("Resource Manager Error", EngineString::format("Invalid parameters in createImage(%i, %i, %i)!\n",
		                                                                         static_cast<int>(width), static_cast<int>(height),
		                                                                         mipmapped ? 1 : 0));
		return nullptr;
	}
	Graphics *g = renderer();
	Image *image =
	    g != nullptr ? g->createImage(static_cast<int>(width), static_cast<int>(height), mipmapped, keepInSystemMemory) : nullptr;
	return registerNew(image, EngineString(), false);
}

KlFont *ResourceManager::loadFont(EngineString filePath, EngineString resourceName, int fontSize, bool antialiasing, int fontDPI) {
	if (Resource *existing = checkIfExistsAndHandle(resourceName)) return dynamic_cast<KlFont *>(existing);
	return registerNew(new KlFont(rooted("./fonts/", filePath), fontSize, antialiasing, fontDPI), resourceName, true);
}

KlFont *ResourceManager::loadFont(EngineString filePath, EngineString resourceName, const std::vector<char16_t> &characters, int fontSize,
                                  bool antialiasing, int fontDPI) {
	if (Resource *existing = checkIfExistsAndHandle(resourceName)) return dynamic_cast<KlFont *>(existing);
	return registerNew(new KlFont(rooted("./fonts/", filePath), characters, fontSize, antialiasing, fontDPI), resourceName, true);
}

TextureAtlas *ResourceManager::createTextureAtlas(int width, int height) {
	// Not loaded yet, so that blocks can be put in first, as KlFont does. The name comes from the
	// size alone: a 512 by 512 atlas is "_TA_512x512", and atlases of equal size share a name.
	return registerNew(new TextureAtlas(width, height), EngineString::format("_TA_%ix%i", width, height), false);
}

Shader *ResourceManager::createShaderFromFiles(EngineString vertexShaderFilePath, EngineString fragmentShaderFilePath,
                                               const EngineString &resourceName) {
	Graphics *g = renderer();
	Shader *shader = g != nullptr ? g->createShaderFromFile(rooted("./shaders/", vertexShaderFilePath), rooted("./shaders/", fragmentShaderFilePath))
	                              : nullptr;
	return registerNew(shader, resourceName, true);
}

Shader *ResourceManager::createShaderFromSources(EngineString vertexShader, EngineString fragmentShader, const EngineString &resourceName) {
	Graphics *g = renderer();
	Shader *shader = g != nullptr ? g->createShaderFromSource(vertexShader.toUtf8(), fragmentShader.toUtf8()) : nullptr;
	return registerNew(shader, resourceName, true);
}

Shader *ResourceManager::loadShader(EngineString vertexShaderFilePath, EngineString fragmentShaderFilePath, EngineString resourceName) {
	if (Resource *existing = checkIfExistsAndHandle(resourceName)) return dynamic_cast<Shader *>(existing);
	return createShaderFromFiles(std::move(vertexShaderFilePath), std::move(fragmentShaderFilePath), resourceName);
}

Shader *ResourceManager::loadShaderUnnamed(EngineString vertexShaderFilePath, EngineString fragmentShaderFilePath) {
	return createShaderFromFiles(std::move(vertexShaderFilePath), std::move(fragmentShaderFilePath), EngineString());
}

Shader *ResourceManager::createShader(EngineString vertexShader, EngineString fragmentShader, EngineString resourceName) {
	if (Resource *existing = checkIfExistsAndHandle(resourceName)) return dynamic_cast<Shader *>(existing);
	return createShaderFromSources(std::move(vertexShader), std::move(fragmentShader), resourceName);
}

Shader *ResourceManager::createShader(EngineString vertexShader, EngineString fragmentShader) {
	return createShaderFromSources(std::move(vertexShader), std::move(fragmentShader), EngineString());
}

RenderTarget *ResourceManager::createRenderTarget(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType) {
	Graphics *g = renderer();
	RenderTarget *target = g != nullptr ? g->createRenderTarget(x, y, width, height, multiSampleType) : nullptr;
	// Existing targets are not looked up: two of 640 by 480 are separate objects, both named
	// "_RT_640x480".
	return registerNew(target, EngineString::format("_RT_%ix%i", width, height), true);
}

RenderTarget *ResourceManager::createRenderTarget(int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType) {
	return createRenderTarget(0, 0, width, height, multiSampleType);
}

VertexArrayObject *ResourceManager::createVertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage, bool keepInSystemMemory) {
	Graphics *g = renderer();
	// Left unloaded so that the caller can add vertices before init uploads them.
	return registerNew(g != nullptr ? g->createVertexArrayObject(primitive, usage, keepInSystemMemory) : nullptr, EngineString(), false);
}

Sound *ResourceManager::loadSoundAbs(EngineString filePath, EngineString resourceName, bool stream, bool overlayable, bool threeD, bool loop,
                                     bool prescan) {
	if (Resource *existing = checkIfExistsAndHandle(resourceName)) return dynamic_cast<Sound *>(existing);

	// The path is used as given, with no folder put in front of a relative one.
	auto *sound = new Sound(filePath.toUtf8(), stream, overlayable, threeD, loop, prescan);
	sound->setName(resourceName.toUtf8());
	loadResource(sound, true);
	return sound;
}
