// The engine object run whole on the null environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ConVar.h"
#include "DiscordInterface.h"
#include "Engine.h"
#include "EngineLoadingScreenApp.h"
#include "Environment.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "OpenCLInterface.h"
#include "VulkanInterface.h"
#include "gui/CBaseUIContainer.h"
#include "gui/Console.h"
#include "gui/ConsoleBox.h"
#include "platform/MessageBoxSink.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "support/HeadlessEngine.h"
#include "support/LogCapture.h"

namespace {

// A command a test can queue to see when the engine drains its queue.
ConVar enginetest_mark("enginetest_mark", FCVAR_NONE, [] { TestApp::events.push_back("queue"); });

// Checks that `expected` appear in `lines` in this order (other lines may come between).
void expectInOrder(const std::vector<std::string> &lines, const std::vector<std::string> &expected) {
	// Index of the first line not yet used up. It moves past each match, so a text listed twice
	// needs two separate lines: with {"", "a", ""} the second empty entry can't be met by the
	// first empty line.
	size_t at = 0;
	for (const std::string &want : expected) {
		const auto it = std::find(lines.begin() + static_cast<long>(at), lines.end(), want);
		// A fatal assertion in a helper returns from the helper only, so the calling test goes on
		// after a missing line.
		ASSERT_NE(it, lines.end()) << "missing or out of order: \"" << want << "\"";
		at = static_cast<size_t>(it - lines.begin()) + 1;
	}
}

int countLinesStartingWith(const std::vector<std::string> &lines, const std::string &prefix) {
	// With a start position of 0, rfind can match only at the very beginning of the line, which
	// makes it a prefix test.
	return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string &l) { return l.rfind(prefix, 0) == 0; }));
}

// TestApp::events is static and outlives each test, so it is emptied on both sides. TearDown runs
// after the test body's locals are gone, and so also drops what the application records while its
// engine is being destroyed.
class EngineTest : public ::testing::Test {
protected:
	void SetUp() override { TestApp::events.clear(); }
	void TearDown() override { TestApp::events.clear(); }
};

TEST_F(EngineTest, StartsUpAndShutsDownWithItsLogLinesInOrder) {
	LogCapture log;
	{
		// The inner scope ends the engine while the log declared outside it is still capturing;
		// otherwise the shutdown lines and the cleared globals could not be checked.
		HeadlessEngine e(new NullEnvironment(), nullptr, "-nodpi nodiscord");
		EXPECT_EQ(engine, e.get());
		EXPECT_NE(env, nullptr);
		EXPECT_NE(discord, nullptr);
		EXPECT_NE(opencl, nullptr);
		EXPECT_NE(vulkan, nullptr);
		e.loadApp();
	}
	EXPECT_EQ(engine, nullptr);
	EXPECT_EQ(env, nullptr);
	EXPECT_EQ(discord, nullptr);
	EXPECT_EQ(opencl, nullptr);
	EXPECT_EQ(vulkan, nullptr);

	const std::vector<std::string> lines = log.lines();
	expectInOrder(lines, {
	                         "-= Engine Startup =-",
	                         "Engine: args = -nodpi nodiscord",
	                         "Engine: ScreenSize = (1280x720)",
	                         "",
	                         "Engine: Initializing subsystems ...",
	                         "Engine: Initializing subsystems done.",
	                         "",
	                         "Engine: Loading default resources ...",
	                         "Engine: Loading default resources done.",
	                         "",
	                         "Engine: Loading app ...",
	                         "Engine: Loading app done.",
	                         "",
	                         "",
	                         "-= Engine Shutdown =-",
	                         "Engine: Freeing app...",
	                         "Engine: Freeing engine GUI...",
	                         "Engine: Freeing resource manager...",
	                         "Engine: Freeing OpenCL...",
	                         "Engine: Freeing Sound...",
	                         "Engine: Freeing context menu...",
	                         "Engine: Freeing animation handler...",
	                         "Engine: Freeing network handler...",
	                         "Engine: Freeing Discord...",
	                         "Engine: Freeing input devices...",
	                         "Engine: Freeing timer...",
	                         "Engine: Freeing graphics...",
	                         "Engine: Freeing Vulkan...",
	                         "Engine: Freeing environment...",
	                     });
	// The last line has no line end.
	const std::string text = log.text();
	EXPECT_TRUE(text.ends_with("Engine: Freeing environment...\nEngine: Goodbye.")) << text.substr(text.size() - 60);
}

TEST_F(EngineTest, LoadsTheApplicationOnlyAfterOnePaintedLoadingFrame) {
	HeadlessEngine e(new NullEnvironment(), &TestApp::create);
	// This calls the engine's own loadApp, which runs only the first phase and leaves the loading
	// screen as the current app. The helper's e.loadApp(), used by most other tests, goes on until
	// loading is complete.
	e->loadApp();
	EXPECT_NE(dynamic_cast<EngineLoadingScreenApp *>(e->getApp()), nullptr);
	EXPECT_NE(e->getResourceManager()->getResources().size(), 0u);

	// Frame 0: the loading screen is updated and painted.
	e.frame();
	// Constructing TestApp records an event too, so an empty list shows that it does not exist
	// yet, not merely that it has not been updated.
	EXPECT_TRUE(TestApp::events.empty());
	EXPECT_NE(dynamic_cast<EngineLoadingScreenApp *>(e->getApp()), nullptr);

	// Frame 1: the second phase runs at the start of the update, then the game's first frame.
	e.frame();
	ASSERT_NE(TestApp::instance, nullptr);
	EXPECT_EQ(e->getApp(), TestApp::instance);
	EXPECT_EQ(TestApp::events, (std::vector<std::string>{"construct", "update", "draw"}));

	// The engine GUI, the missing-texture checkerboard and the console box exist now.
	ASSERT_NE(e->getGUI(), nullptr);
	EXPECT_EQ(e->getGUI()->getElements().size(), 2u);
	EXPECT_NE(Engine::m_consoleBox, nullptr);

	Image *missing = nullptr;
	for (Resource *r : e->getResourceManager()->getResources())
		if (r->getName() == "MISSING_TEXTURE") missing = dynamic_cast<Image *>(r);
	ASSERT_NE(missing, nullptr);
	EXPECT_TRUE(missing->isReady());
	EXPECT_EQ(missing->getWidth(), 512);
	// The four samples fit squares of 64 pixels that are coloured where x/64 + y/64 is even: (0,
	// 0) gives 0 and (64, 64) gives 2, while (64, 0) gives 1 and (511, 0) gives 7, both black.
	EXPECT_EQ(missing->getPixel(0, 0), 0xffff00ddu);
	EXPECT_EQ(missing->getPixel(64, 0), 0xff000000u);
	EXPECT_EQ(missing->getPixel(64, 64), 0xffff00ddu);
	EXPECT_EQ(missing->getPixel(511, 0), 0xff000000u);

	// The application is deleted first of all services.
	e.destroy();
	EXPECT_EQ(TestApp::events.back(), "destroy");
}

TEST_F(EngineTest, WithoutAnApplicationFactoryRunsWithNoApplication) {
	HeadlessEngine e;
	e.loadApp();
	EXPECT_EQ(e->getApp(), nullptr);
	// The one listener left is the engine's GUI root; an application would have been added after
	// it as the second.
	EXPECT_EQ(e->getKeyboard()->getListeners().size(), 1u);
	e.frame();
}

TEST_F(EngineTest, CreatesTheDataFoldersInTheWorkingDirectory) {
	const std::vector<std::string> folders = {"./avatars", "./cfg", "./maps", "./replays", "./screenshots"};
	// Folders left by an earlier run would satisfy the directory check below even if the engine
	// created nothing.
	for (const std::string &folder : folders) std::filesystem::remove_all(folder);

	// The raw pointer is kept so that the recorded calls can be read after the environment has
	// been handed to the engine.
	auto *recording = new RecordingEnvironment();
	HeadlessEngine e(recording);
	e->loadApp();

	// Comparing whole vectors checks the order as well, and fails on an extra or repeated request.
	EXPECT_EQ(recording->directoriesAskedFor, folders);
	for (const std::string &folder : folders) EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
}

TEST_F(EngineTest, UpdateRunsTheCommandQueueBeforeTheApplicationAndPaintDrawsAfter) {
	HeadlessEngine e(new NullEnvironment(), &TestApp::create);
	e.loadApp();
	// Loading has already recorded the application's construction and first frame; dropping those
	// leaves only the events of the frames below.
	TestApp::events.clear();

	Console::commandQueue.push_back("enginetest_mark");
	Console::commandQueue.push_back("enginetest_mark");
	e.frame();
	EXPECT_EQ(TestApp::events, (std::vector<std::string>{"queue", "queue", "update", "draw"}));
	EXPECT_TRUE(Console::commandQueue.empty());

	TestApp::events.clear();
	// A second frame with nothing new queued shows that commands which have run are not run again.
	e.frame();
	EXPECT_EQ(TestApp::events, (std::vector<std::string>{"update", "draw"}));
}

TEST_F(EngineTest, ExitAsksTheApplicationAndARefusalKeepsTheLoopRunning) {
	HeadlessEngine e(new NullEnvironment(), &TestApp::create);
	e.loadApp();
	TestApp::instance->allowShutdown = false;
	TestApp::events.clear();

	// The refusal is recorded at once, while the command is processed, which is why
	// "onShutdown:no" comes before the next frame's update.
	Console::processCommand("exit");
	EXPECT_TRUE(g_bRunning);
	EXPECT_FALSE(e->isShuttingDown());
	e.frame();
	EXPECT_EQ(TestApp::events, (std::vector<std::string>{"onShutdown:no", "update", "draw"}));

	// Alt+F4 is the same request and never reaches the keyboard's listeners.
	e->onKeyboardKeyDown(18);
	// Alt (18) alone still reaches the application, but F4 (115) pressed while it is held is taken
	// by the engine. The application is still refusing here, so the loop keeps running.
	e->onKeyboardKeyDown(115);
	EXPECT_TRUE(g_bRunning);
	EXPECT_EQ(TestApp::instance->keysDown, (std::vector<int>{18}));

	TestApp::instance->allowShutdown = true;
	TestApp::events.clear();
	Console::processCommand("shutdown");
	EXPECT_FALSE(g_bRunning);
	EXPECT_TRUE(e->isShuttingDown());

	// Once shutting down, neither update nor paint reaches the application, and no second
	// request is asked.
	e.frame();
	Console::processCommand("exit");
	// The single entry covers all three steps: the accepted request added it, and the frame and
	// the second "exit" added nothing.
	EXPECT_EQ(TestApp::events, (std::vector<std::string>{"onShutdown:yes"}));
}

TEST_F(EngineTest, RestartProceedsEvenWhenTheApplicationRefuses) {
	HeadlessEngine e(new NullEnvironment(), &TestApp::create);
	e.loadApp();
	TestApp::instance->allowShutdown = false;
	// The same refusal that stops "exit" has no effect here.
	Console::processCommand("restart");
	EXPECT_FALSE(g_bRunning);
}

TEST_F(EngineTest, FirstThreeFrameTimesAreTakenAsTheyAreThenClamped) {
	HeadlessEngine e;
	struct Case {
		double measured;
		double expected;
	} cases[] = {
	    {5.0, 5.0},          // frame 0 holds all of start-up
	    {0.00001, 0.00001},  // frame 1
	    {2.0, 2.0},          // frame 2
	    {5.0, 1.0},          // from frame 3 on: at most a second
	    {0.00001, 0.0001},   // and at least a tenth of a millisecond
	    {0.02, 0.02},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(e->getFrameCount());
		e->setFrameTime(c.measured);
		EXPECT_DOUBLE_EQ(e->getFrameTime(), c.expected);
		// Painting advances the frame count that setFrameTime goes by, so the cases depend on
		// their order. Without this call every case would run as frame 0 and none would be
		// clamped.
		e->onPaint();
	}
}

TEST_F(EngineTest, HostTimescaleScalesTimeAndRefusesValuesBelowItsMinimum) {
	HeadlessEngine e;
	// Three paints bring the frame count to 3, past the frames whose measured times are taken
	// without limits.
	for (int i = 0; i < 3; i++) e->onPaint();

	Console::processCommand("host_timescale 0.5");
	e->setFrameTime(0.1);
	const double before = e->getTime();
	// The scale is applied during the update, not in setFrameTime: 0.1 measured times 0.5 gives a
	// frame time of 0.05, and the engine clock advances by the same amount.
	e->onUpdate();
	EXPECT_NEAR(e->getFrameTime(), 0.05, 1e-9);
	EXPECT_NEAR(e->getTime() - before, 0.05, 1e-9);

	LogCapture log;
	Console::processCommand("host_timescale 0.005");
	EXPECT_TRUE(log.contains("Value must be >= 0.01!\n"));
	ConVar *timescale = convar->getConVarByName("host_timescale", false);
	// A refused value does not leave the earlier 0.5 in place: the setting ends at 1. That also
	// keeps the changed timescale out of later tests, since console variables outlive the engine.
	EXPECT_FLOAT_EQ(timescale->getFloat(), 1.0f);
}

TEST_F(EngineTest, CheatSettingsAreIgnoredWithoutCheats) {
	HeadlessEngine e;
	ConVar *timescale = convar->getConVarByName("host_timescale", false);
	Console::processCommand("sv_cheats 0");

	LogCapture log;
	Console::processCommand("host_timescale 0.5");
	EXPECT_EQ(log.text(), "");
	EXPECT_FLOAT_EQ(timescale->getFloat(), 1.0f);

	// Turning cheats on does not bring back the value ignored earlier, so the scale stays at 1. It
	// also leaves cheats on for later tests, as the timescale test relies on them without setting
	// them itself.
	Console::processCommand("sv_cheats 1");
	EXPECT_FLOAT_EQ(timescale->getFloat(), 1.0f);
}

TEST_F(EngineTest, AZeroSizeIsStoredAsTwoByTwoAndStopsPainting) {
	HeadlessEngine e(new NullEnvironment(), &TestApp::create);
	e.loadApp();
	TestApp::events.clear();

	e->onResolutionChange(Vector2(0, 0));
	EXPECT_EQ(e->getScreenSize(), Vector2(2, 2));
	EXPECT_EQ(e->getGraphics()->getResolution(), Vector2(2, 2));
	EXPECT_TRUE(e->isMinimized());

	const unsigned int frames = e->getFrameCount();
	// The update still runs while minimized but the paint is skipped, and since painting is what
	// counts frames, the count stands still.
	e.frame();
	EXPECT_EQ(e->getFrameCount(), frames);
	EXPECT_EQ(TestApp::events, (std::vector<std::string>{"resolution:2x2", "update"}));

	// Being restored is enough to resume painting, even though the stored size is still 2x2.
	e->onRestored();
	e.frame();
	EXPECT_EQ(e->getFrameCount(), frames + 1);
}

TEST_F(EngineTest, ResizeRequestsInOneFrameBecomeOneChange) {
	HeadlessEngine e(new NullEnvironment(), &TestApp::create);
	e.loadApp();
	TestApp::events.clear();

	LogCapture log;
	// A request is only remembered until the next frame and a later one replaces it, so 800x600
	// never shows up: the log goes straight from 1280x720 to 1024x768. The change is applied
	// before the application's update, hence its place at the front of the events.
	e->requestResolutionChange(Vector2(800, 600));
	e->requestResolutionChange(Vector2(1024, 768));
	e.frame();
	EXPECT_EQ(countLinesStartingWith(log.lines(), "Engine: onResolutionChange()"), 1);
	EXPECT_TRUE(log.contains("Engine: onResolutionChange() (1280, 720) -> (1024, 768)\n"));
	EXPECT_EQ(e->getScreenSize(), Vector2(1024, 768));
	EXPECT_EQ(e->getGUI()->getSize(), Vector2(1024, 768));
	EXPECT_EQ(TestApp::events.front(), "resolution:1024x768");

	// The size already requested queues nothing.
	log.clear();
	e->requestResolutionChange(Vector2(1024, 768));
	e.frame();
	EXPECT_EQ(countLinesStartingWith(log.lines(), "Engine: onResolutionChange()"), 0);
}

TEST_F(EngineTest, WindowedAndMonitorCommandsCheckTheirArguments) {
	// Each windowed case expects "disableFullscreen", refused ones included, because fullscreen is
	// left before the size is looked at. A missing or single number is accepted silently and
	// changes no size. In C++ converting a floating-point value that does not fit an int is
	// undefined, so the cases with huge numbers and nan pin down the results that are expected
	// instead.
	struct Case {
		const char *line;
		std::vector<std::string> calls;
		const char *logged;
	} cases[] = {
	    {"windowed 1280x720", {"disableFullscreen", "setWindowSize:1280x720", "center"}, ""},
	    {"windowed 200x200", {"disableFullscreen"}, "Error: Invalid values for resolution for command 'windowed'!\n"},
	    {"windowed 1280x200", {"disableFullscreen"}, "Error: Invalid values for resolution for command 'windowed'!\n"},
	    {"windowed 1280", {"disableFullscreen"}, ""},
	    {"windowed", {"disableFullscreen"}, ""},
	    {"windowed 1280x720x2",
	     {"disableFullscreen"},
	     "Error: Invalid parameter count for command 'windowed'! (Usage: e.g. \"windowed 1280x720\")\n"},
	    // Numbers beyond the int range saturate and are refused like sizes that are too small.
	    {"windowed 1280x1e10", {"disableFullscreen"}, "Error: Invalid values for resolution for command 'windowed'!\n"},
	    {"windowed x8888888888", {"disableFullscreen"}, "Error: Invalid values for resolution for command 'windowed'!\n"},
	    {"windowed -1e30x720", {"disableFullscreen"}, "Error: Invalid values for resolution for command 'windowed'!\n"},
	    // The monitor number saturates too (the environment clamps it to its monitors).
	    {"monitor 1e20", {"setMonitor:2147483647"}, "monitor : 1e20\n"},
	    {"monitor -1e20", {"setMonitor:-2147483648"}, "monitor : -1e20\n"},
	    {"monitor nan", {"setMonitor:0"}, "monitor : nan\n"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.line);
		// A new engine and environment for each case start with an empty call list, so one case's
		// calls can't leak into the next comparison.
		auto *recording = new RecordingEnvironment();
		HeadlessEngine e(recording);
		// Created after the engine and therefore destroyed before it, this captures neither the
		// start-up nor the shutdown lines, and an expected log of "" can be compared exactly.
		LogCapture log;
		Console::processCommand(c.line);
		EXPECT_EQ(recording->calls, c.calls);
		EXPECT_EQ(log.text(), c.logged);
	}
	// The loop's engines are gone but the variable keeps the last value it was given, so it is put
	// back for the tests that follow.
	convar->getConVarByName("monitor", false)->setValue(0.0f);
}

TEST_F(EngineTest, KeyboardListenersAreTheGuiRootThenTheApplication) {
	HeadlessEngine e(new NullEnvironment(), &TestApp::create);
	e.loadApp();
	const auto &listeners = e->getKeyboard()->getListeners();
	ASSERT_EQ(listeners.size(), 2u);
	// The order decides who sees a key first, so the GUI root comes before the application.
	EXPECT_EQ(listeners[0], e->getGUI());
	EXPECT_EQ(listeners[1], TestApp::instance);

	// Ctrl+Tab reaches the application while the profiler is off, not while it is on.
	e->onKeyboardKeyDown(17);
	e->onKeyboardKeyDown(9);
	Console::processCommand("vprof 1");
	e->onKeyboardKeyDown(9);
	Console::processCommand("vprof 0");
	EXPECT_EQ(TestApp::instance->keysDown, (std::vector<int>{17, 9}));

	// Ctrl+F11 switches the profiler and goes no further.
	e->onKeyboardKeyDown(122);
	EXPECT_TRUE(convar->getConVarByName("vprof", false)->getBool());
	// The profiler setting would otherwise stay on for later tests and keep Ctrl+Tab from their
	// application.
	Console::processCommand("vprof 0");
	EXPECT_EQ(TestApp::instance->keysDown.size(), 2u);

	// Losing the focus forgets held modifiers.
	e->onFocusLost();
	EXPECT_FALSE(e->getKeyboard()->isControlDown());
}

TEST_F(EngineTest, MessageBoxesGoThroughTheEnvironmentAndTheLogReachesTheConsoleBox) {
	HeadlessEngine e;
	e.loadApp();
	// The sink is shared by all tests, so it is emptied before boxes are counted.
	MessageBoxSink::clear();

	LogCapture log;
	Console::processCommand("errortest");
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].kind, MessageBoxSink::Kind::Error);
	EXPECT_EQ(boxes[0].title, "Error Test");
	EXPECT_TRUE(log.contains("ERROR: [Error Test] | This is an error message"));

	Engine::debugLog(0xff00ff00, "hello console\n");
	const auto entries = Engine::m_consoleBox->getLogEntries();
	ASSERT_FALSE(entries.empty());
	EXPECT_STREQ(entries.back().text.toUtf8(), "hello console"); // the overlay drops line feeds
	EXPECT_EQ(entries.back().color, 0xff00ff00u);

	// Null gamepads are refused with a box.
	MessageBoxSink::clear();
	e->addGamepad(nullptr);
	e->removeGamepad(nullptr);
	ASSERT_EQ(MessageBoxSink::boxes().size(), 2u);
	EXPECT_EQ(MessageBoxSink::boxes()[1].message, "removeGamepad(NULL)!");
	// The count is still that of the one gamepad the engine already had, so neither refused call
	// changed the list.
	EXPECT_EQ(e->getGamepads().size(), 1u);
}

// Loader threads log while the engine shuts down; a line that arrives while the console box is
// being deleted must not reach it (the sanitizer runs see the use after free this once was).
TEST_F(EngineTest, ALineLoggedFromAnotherThreadDuringTheShutdownReachesNoDeletedReceiver) {
	LogCapture log;  // keeps the flood of lines out of the test output
	HeadlessEngine e;
	e.loadApp();
	ASSERT_NE(Engine::m_consoleBox, nullptr);

	// Both values are shared between the test and the logging thread, so they are atomic; the
	// thread also captures them by reference and must be joined before they go out of scope.
	std::atomic<bool> stop{false};
	std::atomic<int> logged{0};
	// No ASSERT may stand between this line and the join: it would return early and destroy a
	// thread that is still joinable, which ends the whole process. The checks below therefore wait
	// until the thread is finished.
	std::thread logger([&] {
		while (!stop.load()) {
			Engine::debugLog("from a loader thread\n");
			logged++;
			std::this_thread::yield();
		}
	});
	while (logged.load() < 10) std::this_thread::yield();
	// At least ten lines have been logged by now, so the thread is known to be running when the
	// shutdown starts and its calls can overlap the deletion of the console box.
	e.destroy();
	// Waiting for ten more lines from this count shows that logging still works once the receivers
	// are gone, instead of stopping with the engine.
	const int afterShutdown = logged.load();
	while (logged.load() < afterShutdown + 10) std::this_thread::yield();
	stop = true;
	logger.join();

	EXPECT_EQ(Engine::m_consoleBox, nullptr);
	EXPECT_EQ(Engine::m_console, nullptr);
}

TEST_F(EngineTest, InformationCommandsLogTheirLines) {
	HeadlessEngine e;
	struct Case {
		const char *line;
		const char *logged;
	} cases[] = {
	    {"printsize", "Engine: screenSize = (1280.000000, 720.000000)\n"},
	    {"dpiinfo", "env->getDPI() = 96, env->getDPIScale() = 1.000000\n"},
	    {"opencl_listdevices", "OpenCL Devices:\n"},
	    {"debug_ghost 1", "setting it to 0\n"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.line);
		LogCapture log;
		Console::processCommand(c.line);
		// Only the start is compared, because a command may log more after it, such as the devices
		// found on the machine running the test.
		EXPECT_TRUE(log.text().starts_with(c.logged)) << log.text();
	}
	Console::processCommand("debug_ghost 0");

	// The crash command does nothing to the process.
	Console::processCommand("crash");
	EXPECT_TRUE(g_bRunning);
}

TEST_F(EngineTest, LoadingScreenDrawsOnlyWithItsFont) {
	HeadlessEngine e;
	// This screen is separate from the one the engine creates for itself, so it can be drawn
	// before any resource has been requested.
	EngineLoadingScreenApp loading;
	// Before the first phase there is no font: nothing is drawn, nothing leaks.
	loading.draw(e->getGraphics());
	// A size of 1 is the resting state of the world stack; a push left without its pop on the
	// early way out would make it larger.
	EXPECT_EQ(e->getGraphics()->getWorldStackSize(), 1u);

	e->loadApp();
	// This frame paints the engine's own loading screen after the first phase, so the same balance
	// is checked on the path that really draws.
	e.frame();
	EXPECT_EQ(e->getGraphics()->getWorldStackSize(), 1u);
}

}  // namespace
