// The console window: the log as labels (from any thread), the command line, `clear`, the layout
// and its registration with the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/CBaseUITextbox.h"
#include "gui/Console.h"
#include "support/HeadlessEngine.h"
#include "support/ScriptedMouse.h"

namespace {

// Drives a real Console on a headless engine through a hand-moved clock and a scripted mouse. A
// test calls make() first, which opens the window, moves the clock on, runs one frame and clears
// the log. Logged lines wait in a queue until frame() updates the window and turns them into
// labels, so checks on labels() come after a frame. The clock is a global because the animation
// handler is given a plain function, which can't carry a fixture pointer.
double g_clock = 0.0;
double testClock() { return g_clock; }

// The order of the members matters: the mouse is built from the engine's mouse, so headless has to
// be declared, and so constructed, before it.
class ConsoleWindowTest : public ::testing::Test {
protected:
	ConsoleWindowTest() : mouse(headless->getMouse()) {
		// The clock is a global and keeps the last test's value, so each fixture starts it from
		// zero again.
		g_clock = 0.0;
		headless.loadApp();
		anim->setClock(&testClock);
	}
	// The window goes while the engine and the mouse are still alive, since members are destroyed
	// only after this body has run.
	~ConsoleWindowTest() override { console.reset(); }

	// Moves the clock a whole second before updating the animations, so that an animation of up to
	// a second begun by open() has ended before a test reads positions or sends clicks.
	void make() {
		console = std::make_unique<Console>();
		console->open();
		g_clock += 1.0;
		anim->update();
		// Start from an empty log (without an autoexec.cfg its error line is the first one).
		frame();
		console->clear();
	}

	void frame() { mouse.frame(console.get()); }

	// The cast is unchecked and holds only while the log view's container has nothing but labels
	// in it. The pointers belong to the view, so a list taken before a clear must not be used
	// after it.
	std::vector<CBaseUILabel *> labels() const {
		std::vector<CBaseUILabel *> result;
		for (CBaseUIElement *e : console->getLogView()->getContainer()->getElements()) result.push_back(static_cast<CBaseUILabel *>(e));
		return result;
	}

	HeadlessEngine headless;
	ScriptedMouse mouse;
	std::unique_ptr<Console> console;
};

TEST_F(ConsoleWindowTest, RegistersWithTheEngineAndRunsAutoexec) {
	// A folder of this test's own: tests running beside it share the working directory.
	const std::filesystem::path home = std::filesystem::current_path();
	// The process id keeps the folder name apart from that of another test process running in the
	// same directory at the same time.
	const std::filesystem::path own = home / ("consolewindow-" + std::to_string(::getpid()));
	std::filesystem::create_directories(own / "cfg");
	// The stream is a temporary, so the file is flushed and closed at the end of this statement,
	// before make() builds the console that reads it.
	std::ofstream(own / "cfg" / "autoexec.cfg") << "vprof_graph_width 321\n";
	// The working directory belongs to the whole process. It has to point here while the console
	// is built, and is put back before the checks so that later tests find their own files.
	std::filesystem::current_path(own);
	make();
	std::filesystem::current_path(home);
	std::filesystem::remove_all(own);

	EXPECT_EQ(Engine::m_console, console.get());
	EXPECT_EQ(console->getTitle(), EngineString("Console"));
	EXPECT_EQ(console->getPos(), Vector2(350, 100));
	EXPECT_EQ(console->getSize(), Vector2(620, 550));
	// The value can only come from the autoexec.cfg written above, so it shows that the file was
	// found and its line was run as a command.
	EXPECT_EQ(convar->getConVarByName("vprof_graph_width")->getInt(), 321);

	// The log view fills the content above the 20-pixel command line.
	const float bar = static_cast<float>(console->getTitleBarHeight());
	CBaseUIScrollView *log = console->getLogView();
	EXPECT_EQ(log->getName(), EngineString("consolelog"));
	// The content sits 6 pixels inside the window: 350 + 6 = 356 across, and 620 - 12 = 608 wide.
	EXPECT_EQ(log->getPos(), Vector2(356, 100 + bar));
	EXPECT_EQ(log->getSize(), Vector2(608, 550 - bar - 33));
	// The title bar's height cancels out, which leaves 100 + 550 - 26 = 624. With its 20 pixels
	// the box ends at 644, 6 pixels above the window's bottom edge at 650.
	EXPECT_EQ(console->getTextbox()->getPos(), Vector2(356, 100 + bar + 550 - bar - 26));
	EXPECT_EQ(console->getTextbox()->getSize(), Vector2(608, 20));

	console.reset();
	// Destroying the window must also take back the engine's pointer, or later log calls would go
	// to a dead object.
	EXPECT_EQ(Engine::m_console, nullptr);
}

TEST_F(ConsoleWindowTest, TheDebugLogBecomesLabelsAtTheNextUpdate) {
	make();
	Engine::debugLog(0xff00ff00, "first line\n");
	Engine::debugLog("second\nline\n");
	// Logging only queues. No label may appear before the window's next update, whichever thread
	// logged.
	EXPECT_TRUE(labels().empty());

	frame();
	const auto all = labels();
	ASSERT_EQ(all.size(), 2u);
	EXPECT_EQ(all[0]->getText(), EngineString("first line"));
	// Line breaks are dropped and don't split a message: "second\nline\n" gives the single label
	// "secondline".
	EXPECT_EQ(all[1]->getText(), EngineString("secondline"));
	EXPECT_EQ(all[0]->getName(), EngineString("first line"));
	// One row every 13 pixels, each sized to its text.
	EXPECT_FLOAT_EQ(all[1]->getRelPos().y - all[0]->getRelPos().y, 13.0f);
	EXPECT_FLOAT_EQ(all[0]->getSize().x, all[0]->getStringWidth() + 2);
	EXPECT_FLOAT_EQ(all[0]->getSize().y, all[0]->getStringHeight() + 8);
}

// Four threads log 100 lines each, tagged with thread and line number. Lines of different threads
// may mix freely, but each thread's own lines have to keep their order.
TEST_F(ConsoleWindowTest, LinesLoggedFromManyThreadsAllArriveInTheirThreadsOrder) {
	make();
	constexpr int kThreads = 4;
	constexpr int kLines = 100;
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([this, t] {
			for (int i = 0; i < kLines; i++) console->log(EngineString::format("%d %d", t, i));
		});
	}
	// The main thread keeps building labels while the others log.
	for (int i = 0; i < 20; i++) frame();
	// The threads must be finished before the last frame, otherwise lines queued after that frame
	// would never become labels and the count would fall short of 400.
	for (std::thread &thread : threads) thread.join();
	frame();

	const auto all = labels();
	ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kLines));
	std::vector<int> next(kThreads, 0);
	for (CBaseUILabel *label : all) {
		int t = -1, i = -1;
		// Stops the test on text that doesn't parse, because t would stay -1 and be used as an
		// index on the next line.
		ASSERT_EQ(std::sscanf(label->getText().toUtf8(), "%d %d", &t, &i), 2);
		// Thread 2's lines are expected as "2 0", "2 1" and so on: next[2] starts at 0 and goes up
		// with each of its labels. Together with the total of 400 this rules out lost, doubled and
		// swapped lines.
		EXPECT_EQ(i, next[static_cast<size_t>(t)]++);
	}
}

TEST_F(ConsoleWindowTest, ALineTypedIntoTheCommandLineRuns) {
	make();
	CBaseUITextbox *box = console->getTextbox();
	// Clicking the middle gives the box the focus it needs for typing. Move, press and release
	// each get a frame of their own so that the window sees them as separate states.
	const Vector2 middle = box->getPos() + box->getSize() / 2.0f;
	mouse.moveTo(middle);
	frame();
	mouse.press();
	frame();
	mouse.release();
	frame();

	for (char c : std::string("vprof_graph_height 77")) {
		KeyboardEvent e(c);
		console->onChar(e);
	}
	EXPECT_EQ(box->getText(), EngineString("vprof_graph_height 77"));
	KeyboardEvent enter(KEY_ENTER);
	console->onKeyDown(enter);
	frame();

	EXPECT_EQ(convar->getConVarByName("vprof_graph_height")->getInt(), 77);
	// Running a line also empties the box, ready for the next command.
	EXPECT_EQ(box->getText(), EngineString(""));
}

TEST_F(ConsoleWindowTest, ClearEmptiesTheLogOnlyWhileAWindowExists) {
	make();
	console->log("one");
	console->log("two");
	frame();
	ASSERT_EQ(labels().size(), 2u);

	// This line is still in the queue when `clear` runs. Were only the labels removed, the next
	// frame would turn it into a new one.
	console->log("queued, never shown");
	// The command is given without a window object, so it has to find the open window by itself
	// and cope with there being none, as at the end of this test.
	Console::processCommand("clear");
	frame();
	EXPECT_TRUE(labels().empty());

	console.reset();
	Console::processCommand("clear");  // nothing left to clear
}

TEST_F(ConsoleWindowTest, ResizingKeepsTheCommandLineUnderTheLog) {
	make();
	console->setSize(400, 300);
	const float bar = static_cast<float>(console->getTitleBarHeight());
	CBaseUIScrollView *log = console->getLogView();
	CBaseUITextbox *box = console->getTextbox();
	EXPECT_EQ(log->getSize(), Vector2(388, 300 - bar - 12 - 20 - 1));
	EXPECT_EQ(box->getSize(), Vector2(388, 20));
	// The log's height leaves off 33 pixels and the box starts 26 from the bottom, so the gap
	// between them is 33 - 26 = 7 at any window size.
	EXPECT_FLOAT_EQ(box->getPos().y, log->getPos().y + log->getSize().y + 7);
	// Resizing leaves the window where it stood, so the left edge is still 350 + 6.
	EXPECT_FLOAT_EQ(box->getPos().x, 356);
}

}  // namespace
