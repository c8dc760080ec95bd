// The resource manager: owner of every managed resource and of the loader threads.
//
// Resources are created here (through the renderer, or directly), found by name, loaded either
// at once on the calling thread or by handing their first half to one of `rm_numthreads` loader
// threads, and destroyed. The second half of a background load runs on the main thread in
// `update`, a limited number per frame. A resource destroyed while a loader thread still works on
// it is interrupted and deleted by a later `update`, once the thread has let go; its main-thread
// half never runs.
//
// Everything here is called on the main thread; only the loader-thread body runs elsewhere.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EngineString.h"
#include "Graphics.h"

class Resource;
class Image;
class KlFont;
class TextureAtlas;
class Sound;
class Shader;
class RenderTarget;
class VertexArrayObject;
class Thread;

class ResourceManager {
public:
	// One item of background work: the resource, the loader thread that owns it, and whether its
	// first half has returned. Both sides read the fields without the manager lock, so they are
	// atomics, and the list copies them field by field when it shifts.
	struct LOADING_WORK {
		std::atomic<Resource *> resource{nullptr};
		std::atomic<int> threadIndex{0};
		std::atomic<bool> done{false};

		LOADING_WORK() = default;
		LOADING_WORK(Resource *resource, int threadIndex);
		LOADING_WORK(const LOADING_WORK &other);
		LOADING_WORK &operator=(const LOADING_WORK &other);
	};

	// One loader thread. The main thread holds `lock` exactly while the work list has no item for
	// this thread, which parks it.
	struct LOADING_THREAD {
		std::unique_ptr<Thread> thread;
		std::mutex lock;
		std::atomic<int> index{0};
		std::atomic<bool> running{false};
		std::vector<LOADING_WORK> *loadingWork = nullptr;

		LOADING_THREAD();
		~LOADING_THREAD();
	};

	ResourceManager();
	~ResourceManager();
	ResourceManager(const ResourceManager &) = delete;
	ResourceManager &operator=(const ResourceManager &) = delete;

	// Finishes background loads on the main thread and deletes resources whose destruction waited.
	void update();

	// One-shot requests for the next load or create call.
	void requestNextLoadAsync() { m_bNextLoadAsync = true; }
	void requestNextLoadUnmanaged() { m_nextLoadUnmanagedStack.push_back(true); }

	// The common tail of every load and create call; the game also calls it for its background
	// jobs (after requesting async and unmanaged).
	void loadResource(Resource *resource, bool load = true);

	void destroyResource(Resource *resource);
	void destroyResources();
	void reloadResources(const std::vector<Resource *> &resources);

	// Images. Relative paths are rooted at "./materials/".
	Image *loadImage(EngineString filePath, EngineString resourceName, bool mipmapped = false, bool keepInSystemMemory = false);
	Image *loadImageUnnamed(EngineString filePath, bool mipmapped = false, bool keepInSystemMemory = false);
	Image *loadImageAbs(EngineString absoluteFilePath, EngineString resourceName, bool mipmapped = false, bool keepInSystemMemory = false);
	Image *loadImageAbsUnnamed(EngineString absoluteFilePath, bool mipmapped = false, bool keepInSystemMemory = false);
	// An empty image of that size, not loaded (the caller fills and loads it); null above 8192.
	Image *createImage(unsigned int width, unsigned int height, bool mipmapped = false, bool keepInSystemMemory = false);

	// Fonts. Relative paths are rooted at "./fonts/".
	KlFont *loadFont(EngineString filePath, EngineString resourceName, int fontSize = 16, bool antialiasing = true, int fontDPI = 96);
	// The same with the characters to render, in order.
	KlFont *loadFont(EngineString filePath, EngineString resourceName, const std::vector<char16_t> &characters, int fontSize = 16,
	                 bool antialiasing = true, int fontDPI = 96);

	// Named "_TA_<width>x<height>" without the reuse check, and not loaded: the caller fills it.
	TextureAtlas *createTextureAtlas(int width, int height);

	// Shaders from two files (relative paths rooted at "./shaders/") or from two source texts.
	Shader *loadShader(EngineString vertexShaderFilePath, EngineString fragmentShaderFilePath, EngineString resourceName);
	Shader *loadShaderUnnamed(EngineString vertexShaderFilePath, EngineString fragmentShaderFilePath);
	Shader *createShader(EngineString vertexShader, EngineString fragmentShader, EngineString resourceName);
	Shader *createShader(EngineString vertexShader, EngineString fragmentShader);

	// Render targets are named "_RT_<width>x<height>" without the reuse check, and loaded.
	RenderTarget *createRenderTarget(int x, int y, int width, int height,
	                                 Graphics::MULTISAMPLE_TYPE multiSampleType = Graphics::MULTISAMPLE_0X);
	RenderTarget *createRenderTarget(int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType = Graphics::MULTISAMPLE_0X);

	// Not loaded: the caller fills it first (or draws it unloaded).
	VertexArrayObject *createVertexArrayObject(Graphics::PRIMITIVE primitive = Graphics::PRIMITIVE_TRIANGLES,
	                                           Graphics::USAGE_TYPE usage = Graphics::USAGE_STATIC, bool keepInSystemMemory = false);

	// Sounds take absolute paths; the flags are those of the Sound constructor.
	Sound *loadSoundAbs(EngineString filePath, EngineString resourceName, bool stream = false, bool overlayable = false, bool threeD = false,
	                    bool loop = false, bool prescan = false);

	// Lookup by name; null when missing or of another type.
	Image *getImage(const EngineString &resourceName) const;
	KlFont *getFont(const EngineString &resourceName) const;
	Sound *getSound(const EngineString &resourceName) const;
	Shader *getShader(const EngineString &resourceName) const;

	bool isLoading() const { return !m_loadingWork.empty(); }
	bool isLoadingResource(const Resource *resource) const;

	void setNumResourceInitPerFrameLimit(unsigned int limit) { m_iNumResourceInitPerFrameLimit = limit; }

	const std::vector<Resource *> &getResources() const { return m_vResources; }
	size_t getNumThreads() const { return m_threads.size(); }
	size_t getNumLoadingWork() const { return m_loadingWork.size(); }
	// Work items whose loader-thread half has finished and that wait for the next update.
	size_t getNumLoadingWorkDone() const;
	size_t getNumAsyncDestroyQueue() const { return m_loadingWorkAsyncDestroy.size(); }

private:
	// The named-call reuse rule: the existing managed resource of that name (consuming the
	// request flags), or null when there is none.
	Resource *checkIfExistsAndHandle(const EngineString &resourceName);
	Resource *findResource(const EngineString &resourceName) const;
	void warnMissing(const EngineString &resourceName) const;
	// The lookup rule shared by the typed getters.
	template <typename T>
	T *getResource(const EngineString &resourceName) const;
	Image *createImageFromFile(std::string filePath, const EngineString &resourceName, bool mipmapped, bool keepInSystemMemory);
	Shader *createShaderFromFiles(EngineString vertexShaderFilePath, EngineString fragmentShaderFilePath, const EngineString &resourceName);
	Shader *createShaderFromSources(EngineString vertexShader, EngineString fragmentShader, const EngineString &resourceName);
	// Registers a newly made resource under the name and hands it to loadResource.
	template <typename T>
	T *registerNew(T *resource, const EngineString &resourceName, bool load);
	// Consumes the request flags when nothing could be created.
	void dropRequests();
	// Whether the work list holds an item for that loader thread (which is parked while it does not).
	bool hasWorkFor(int threadIndex) const;

	std::vector<Resource *> m_vResources;

	bool m_bNextLoadAsync = false;
	std::vector<bool> m_nextLoadUnmanagedStack;

	unsigned int m_iNumResourceInitPerFrameLimit = 1;

	std::vector<std::unique_ptr<LOADING_THREAD>> m_threads;
	std::vector<LOADING_WORK> m_loadingWork;
	std::vector<Resource *> m_loadingWorkAsyncDestroy;
};
