// The base of everything that loads in two halves.
//
// `initAsync` may run on a loader thread (read and decode files, compute); `init` always runs on
// the main thread (create graphics or audio objects, publish the result). Images, fonts, sounds,
// render targets, shaders, vertex arrays and the game's background jobs derive from it. The three
// flags are atomics because the main thread and a loader thread read them without a lock.
#pragma once

#include <atomic>
#include <string>

class Resource {
public:
	// Background jobs and objects without a file.
	Resource();
	// Stores the path and checks that the file exists; a missing path is retried with case
	// variants (file names in user content come in any case, and the file system minds it).
	explicit Resource(std::string filePath);
	virtual ~Resource() = default;

	Resource(const Resource &) = delete;
	Resource &operator=(const Resource &) = delete;

	void load() { init(); }
	void loadAsync() { initAsync(); }
	// Both halves again on the calling thread.
	void reload();
	void release();
	void interruptLoad() { m_bInterrupted = true; }

	void setName(std::string name) { m_sName = std::move(name); }

	const std::string &getFilePath() const { return m_sFilePath; }
	const std::string &getName() const { return m_sName; }
	bool isReady() const { return m_bReady.load(); }
	bool isAsyncReady() const { return m_bAsyncReady.load(); }
	bool isInterrupted() const { return m_bInterrupted.load(); }

protected:
	virtual void init() = 0;
	virtual void initAsync() = 0;
	virtual void destroy() = 0;

	std::string m_sFilePath;
	std::string m_sName;

	std::atomic<bool> m_bReady{false};
	std::atomic<bool> m_bAsyncReady{false};
	std::atomic<bool> m_bInterrupted{false};

	friend class ResourceManager;
};
