// The whole engine without a window, for tests: a null environment (or one derived from it), the
// null renderer, and an optional test application.
//
// Construction builds the engine; destruction deletes it and puts back every global the engine
// touches (the running flag, the application factory, the command queue, recorded message
// boxes), so the next test starts clean.
#pragma once

#include <string>
#include <vector>

#include "App.h"
#include "Engine.h"
#include "platform/NullEnvironment.h"

class HeadlessEngine {
public:
	explicit HeadlessEngine(NullEnvironment *environment = new NullEnvironment(), AppFactory factory = nullptr,
	                        const char *args = "");
	~HeadlessEngine();
	HeadlessEngine(const HeadlessEngine &) = delete;
	HeadlessEngine &operator=(const HeadlessEngine &) = delete;

	Engine *operator->() const { return instance; }
	Engine *get() const { return instance; }

	// One iteration of the frame loop: frame time, update, paint.
	void frame(double frameTime = 1.0 / 60.0);
	// The first loading phase, then frames until the application is loaded (two frames: the
	// loading screen is painted once, the next update loads the application).
	void loadApp();

	// Deletes the engine now (the destructor then only restores the globals).
	void destroy();

private:
	Engine *instance;
};

// A test application that records what the engine asks of it, in order, into `events` (which
// outlives the application, so its destruction can be seen too).
class TestApp : public App {
public:
	static std::vector<std::string> events;
	static TestApp *instance;
	static App *create() { return new TestApp(); }

	TestApp();
	~TestApp() override;

	void draw(Graphics *g) override;
	void update() override;
	bool onShutdown() override;
	void onResolutionChanged(Vector2 newResolution) override;
	void onKeyDown(KeyboardEvent &e) override;

	// What onShutdown answers.
	bool allowShutdown = true;
	// Keys the application consumed.
	std::vector<int> keysDown;
};

// A null environment that really creates folders and counts the window calls made on it.
class RecordingEnvironment : public NullEnvironment {
public:
	bool directoryExists(std::string path) override;
	bool createDirectory(std::string path) override;
	void disableFullscreen() override { calls.push_back("disableFullscreen"); }
	void setWindowSize(int width, int height) override;
	void center() override { calls.push_back("center"); }
	void setMonitor(int monitor) override { calls.push_back("setMonitor:" + std::to_string(monitor)); }

	std::vector<std::string> calls;
	std::vector<std::string> directoriesAskedFor;
};
