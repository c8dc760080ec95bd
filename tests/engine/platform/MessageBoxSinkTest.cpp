// The message-box sink and the log capture that every later test leans on.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "platform/MessageBoxSink.h"
#include "support/LogCapture.h"

// Checks the two recorders that tests read in place of a screen: the list of message boxes and the
// captured standard output, both of which must keep order and take entries from other threads.
TEST(MessageBoxSink, IsActiveUnderTestAndRecordsInOrder) {
	ASSERT_TRUE(MessageBoxSink::isActive()) << "the test runner must set ROVA_MESSAGEBOX_SINK";
	MessageBoxSink::clear();
	MessageBoxSink::record(MessageBoxSink::Kind::Warning, "Engine Error", "first");
	// Joined at once, so this record is sure to come second.
	std::thread([] { MessageBoxSink::record(MessageBoxSink::Kind::Fatal, "Engine", "second"); }).join();
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 2u);
	EXPECT_EQ(boxes[0].kind, MessageBoxSink::Kind::Warning);
	EXPECT_EQ(boxes[0].title, "Engine Error");
	EXPECT_EQ(boxes[1].message, "second");
	MessageBoxSink::clear();
	EXPECT_TRUE(MessageBoxSink::boxes().empty());
}

TEST(LogCapture, SeesStdoutFromAnyThreadAndClears) {
	LogCapture log;
	std::printf("one\n");
	std::thread([] { std::printf("two"); }).join();
	// The last line counts even without a line break at its end.
	EXPECT_EQ(log.lines(), (std::vector<std::string>{"one", "two"}));
	log.clear();
	std::printf("three\n");
	EXPECT_EQ(log.text(), "three\n");
	EXPECT_FALSE(log.contains("one"));
}
