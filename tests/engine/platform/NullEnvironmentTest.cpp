// The headless environment's fixed answers.
#include <gtest/gtest.h>

#include <memory>

#include "ContextMenu.h"
#include "Environment.h"
#include "Graphics.h"
#include "platform/MessageBoxSink.h"
#include "platform/NullEnvironment.h"

namespace {

// Pins down what the environment without a window answers, so that tests built on it can rely on
// fixed sizes, paths and results. Calls that would touch the desktop or the disk give a constant
// or do nothing, message boxes go to the sink, and shutdown and restart only show in the global
// running flag.
TEST(NullEnvironment, AnswersAHeadlessDesktop) {
	NullEnvironment environment;
	EXPECT_EQ(environment.getOS(), 0);
	EXPECT_EQ(environment.getWindowSize(), Vector2(1280, 720));
	EXPECT_EQ(environment.getNativeScreenSize(), Vector2(1920, 1080));
	EXPECT_EQ(environment.getDesktopRect().maxX, 1920.0f);
	EXPECT_EQ(environment.getDPI(), 96);
	EXPECT_FLOAT_EQ(environment.getDPIScale(), 1.0f);
	EXPECT_STREQ(environment.getUsername().toUtf8(), "<NULL>");
	EXPECT_EQ(environment.getUserDataPath(), "<NULL>");
	// The current folder does exist on the disk. The answer is a fixed no, so nothing run on this
	// environment can depend on real files.
	EXPECT_FALSE(environment.fileExists("."));
	EXPECT_FALSE(environment.createDirectory("./x"));
	EXPECT_TRUE(environment.getFilesInFolder(".").empty());
	EXPECT_TRUE(environment.isWindowResizable());
	EXPECT_STREQ(environment.keyCodeToString(65).toUtf8(), "65");
	// Has no result to check. The call only has to return.
	environment.openDirectory(".");
}

TEST(NullEnvironment, MakesTheNullRendererAndAMenuThatAnswersMinusOne) {
	NullEnvironment environment;
	// The caller owns the renderer and, below, the menu.
	std::unique_ptr<Graphics> renderer(environment.createRenderer());
	EXPECT_STREQ(renderer->getModel().toUtf8(), "<NULL>");

	std::unique_ptr<ContextMenu> menu(environment.createContextMenu());
	menu->begin();
	menu->addItem("A", 1);
	menu->addSeparator();
	// With nobody to pick an item, the menu ends at once with -1, which differs from the id 1
	// given to its item.
	EXPECT_EQ(menu->end(), -1);
}

TEST(NullEnvironment, ShutdownAndRestartEndTheFrameLoop) {
	NullEnvironment environment;
	for (void (NullEnvironment::*stop)() : {&NullEnvironment::shutdown, &NullEnvironment::restart}) {
		// Set again on each round, because the stop before it has left the flag false and the
		// second check would pass by itself.
		g_bRunning = true;
		(environment.*stop)();
		EXPECT_FALSE(g_bRunning);
	}
	// The flag is global, so it is put back for the tests that follow in this process.
	g_bRunning = true;
}

TEST(NullEnvironment, MessageBoxesGoToTheSink) {
	MessageBoxSink::clear();
	NullEnvironment environment;
	environment.showMessageInfo("a", "1");
	environment.showMessageWarning("b", "2");
	environment.showMessageError("c", "3");
	environment.showMessageErrorFatal("d", "4");
	const auto boxes = MessageBoxSink::boxes();
	// Stops the test on a wrong count before boxes[3] is read.
	ASSERT_EQ(boxes.size(), 4u);
	EXPECT_EQ(boxes[3].kind, MessageBoxSink::Kind::Fatal);
	EXPECT_EQ(boxes[3].title, "d");
	MessageBoxSink::clear();
}

}  // namespace
