// The headless engine fixture.
#include "support/HeadlessEngine.h"

#include <filesystem>

#include "Environment.h"
#include "KeyboardEvent.h"
#include "gui/Console.h"
#include "platform/MessageBoxSink.h"

// Drives a real engine frame by frame without a window, and supplies an application and an
// environment that record the calls made on them. The running flag and the factory are set before
// the engine is created, and the engine is deleted before the globals are reset, so its teardown
// still runs with the test's factory in place. TestApp keeps its events in a static list, which
// carries over between tests until someone clears it.
HeadlessEngine::HeadlessEngine(NullEnvironment *environment, AppFactory factory, const char *args) {
	g_bRunning = true;
	Engine::setAppFactory(factory);
	instance = new Engine(environment, args);
}

HeadlessEngine::~HeadlessEngine() {
	destroy();
	g_bRunning = true;
	Engine::setAppFactory(nullptr);
	Console::commandQueue.clear();
	MessageBoxSink::clear();
}

void HeadlessEngine::destroy() {
	delete instance;
	// Nulling the pointer makes the destructor's second call harmless, but frame and loadApp must
	// not follow.
	instance = nullptr;
}

void HeadlessEngine::frame(double frameTime) {
	instance->setFrameTime(frameTime);
	instance->onUpdate();
	instance->onPaint();
}

void HeadlessEngine::loadApp() {
	instance->loadApp();
	frame();
	frame();
}

// ---- TestApp ------------------------------------------------------------------------------------

std::vector<std::string> TestApp::events;
TestApp *TestApp::instance = nullptr;

TestApp::TestApp() {
	instance = this;
	events.push_back("construct");
}

TestApp::~TestApp() {
	events.push_back("destroy");
	instance = nullptr;
}

void TestApp::draw(Graphics *) { events.push_back("draw"); }

void TestApp::update() { events.push_back("update"); }

bool TestApp::onShutdown() {
	events.push_back(allowShutdown ? "onShutdown:yes" : "onShutdown:no");
	return allowShutdown;
}

void TestApp::onResolutionChanged(Vector2 newResolution) {
	// The casts cut off fractions, so a width of 1280.7 is recorded as 1280.
	events.push_back("resolution:" + std::to_string(static_cast<int>(newResolution.x)) + "x" +
	                 std::to_string(static_cast<int>(newResolution.y)));
}

void TestApp::onKeyDown(KeyboardEvent &e) {
	keysDown.push_back(e.getKeyCode());
	e.consume();
}

// ---- RecordingEnvironment -------------------------------------------------------------------------

bool RecordingEnvironment::directoryExists(std::string path) {
	directoriesAskedFor.push_back(path);
	return std::filesystem::is_directory(path);
}

bool RecordingEnvironment::createDirectory(std::string path) {
	// This creates one level only. It returns false, without throwing, on failure and also when
	// the folder already exists.
	std::error_code error;
	return std::filesystem::create_directory(path, error);
}

void RecordingEnvironment::setWindowSize(int width, int height) {
	calls.push_back("setWindowSize:" + std::to_string(width) + "x" + std::to_string(height));
}
