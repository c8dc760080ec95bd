// The engine's debug log and message boxes.
#include <gtest/gtest.h>

#include <string>

#include "Engine.h"
#include "EngineString.h"
#include "platform/MessageBoxSink.h"
#include "support/LogCapture.h"

namespace {

// The expected string is all four calls joined with nothing between them: "%%" prints one percent
// sign, 1.5 under "%.2f" becomes 1.50, and the empty string adds nothing. The accented text
// therefore follows "green 1.50" on the same line, its UTF-8 bytes unchanged.
TEST(EngineLog, DebugLogWritesTheFormattedTextToStdout) {
	LogCapture log;
	Engine::debugLog("Engine: %s %i%%\n", "started", 50);
	Engine::debugLog(0xff00ff00, "green %.2f", 1.5);
	Engine::debugLog("%s", "");
	Engine::debugLog("\xc3\xa9t\xc3\xa9\n");
	EXPECT_EQ(log.text(), "Engine: started 50%\ngreen 1.50\xc3\xa9t\xc3\xa9\n");
}

TEST(EngineLog, MessageBoxesLogTheirLineAndReachTheSink) {
	using Show = void (*)(const EngineString &, const EngineString &);
	struct Case {
		Show show;
		const char *line;
		MessageBoxSink::Kind kind;
	} cases[] = {
	    {Engine::showMessageInfo, "INFO: [Title] | Some text\n", MessageBoxSink::Kind::Info},
	    {Engine::showMessageWarning, "WARNING: [Title] | Some text\n", MessageBoxSink::Kind::Warning},
	    {Engine::showMessageError, "ERROR: [Title] | Some text\n", MessageBoxSink::Kind::Error},
	    {Engine::showMessageErrorFatal, "FATAL ERROR: [Title] | Some text\n", MessageBoxSink::Kind::Fatal},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.line);
		// Emptying the sink on each pass is what makes the count of exactly one box hold; without
		// it the second case would also find the first case's box.
		MessageBoxSink::clear();
		LogCapture log;
		c.show("Title", "Some text");
		EXPECT_EQ(log.text(), c.line);
		const auto boxes = MessageBoxSink::boxes();
		ASSERT_EQ(boxes.size(), 1u);
		EXPECT_EQ(boxes[0].kind, c.kind);
		EXPECT_EQ(boxes[0].title, "Title");
		EXPECT_EQ(boxes[0].message, "Some text");
	}
	MessageBoxSink::clear();
}

}  // namespace
