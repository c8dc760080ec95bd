// The console interpreter's line syntax and the configuration-file reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConVar.h"
#include "gui/Console.h"
#include "support/LogCapture.h"

namespace {

// The tests hand lines to Console::processCommand, or write files into ./cfg and run them through
// Console::execConfigFile, then read the outcome from the console variables below, from this list
// of callback calls and from a LogCapture. The variables and the list live as long as the process,
// so one test's values would reach the next. SetUp therefore resets the list and the two text
// variables, while tests that change consoletest_number put it back to 2.5 themselves.
std::vector<std::string> commandCalls;

ConVar consoletest_text("consoletest_text", "", FCVAR_NONE);
// EchoesAndErrors expects the default, the type and the help text given here word for word in the
// logged line.
ConVar consoletest_number("consoletest_number", 2.5f, FCVAR_NONE, "a number for the console tests");
ConVar consoletest_other("consoletest_other", "", FCVAR_NONE);
ConVar consoletest_command("consoletest_command", FCVAR_NONE, [] { commandCalls.push_back("exec"); });

class ConsoleTest : public ::testing::Test {
protected:
	void SetUp() override {
		commandCalls.clear();
		consoletest_text.setValue(EngineString(""));
		consoletest_other.setValue(EngineString(""));
		// This callback joins the one given to the constructor instead of replacing it, so
		// "consoletest_command go" records "exec" and then "args:go".
		consoletest_command.setCallback(ConVarArgsCallback([](EngineString args) { commandCalls.push_back("args:" + std::string(args.toUtf8())); }));
		std::filesystem::create_directories("./cfg");
	}
	// Console logging is switched back on after every test, even a failed one; left at 0, the
	// echoes other tests compare would be missing.
	void TearDown() override {
		ConVar *logging = convar->getConVarByName("console_logging", false);
		logging->setValue(1.0f);
	}

	// Binary mode puts the bytes on disk as given, so "\r\n" and the byte order mark reach the
	// reader unchanged on every platform. The stream closes on return, so the file is complete
	// before it is run. The name is simply appended to "./cfg/", so one starting with "../" lands
	// beside the folder.
	static void writeConfig(const std::string &name, const std::string &contents) {
		std::ofstream out("./cfg/" + name, std::ios::binary);
		out << contents;
	}

	static std::string text() { return consoletest_text.getString().toUtf8(); }
};

TEST_F(ConsoleTest, LinesAreSplitIntoNameAndArgument) {
	struct Case {
		const char *line;
		const char *expectedText;
	} cases[] = {
	    {"consoletest_text word", "word"},
	    {" consoletest_text word", "word"},                     // one leading space is forgiven
	    {"consoletest_text two  spaces ", "two  spaces "},      // the rest verbatim
	    {"consoletest_text a;consoletest_other b", "a"},        // ";" separates lines
	    {"consoletest_text x; echo y", "x; echo y"},            // but never a line with echo
	    {"consoletest_text http://host/path", "http://host/path"},  // no comments on the console
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.line);
		Console::processCommand(c.line);
		EXPECT_EQ(text(), c.expectedText);
	}
	// The fourth case set this, and the two after it leave it alone: in "x; echo y" the whole rest
	// went to consoletest_text.
	EXPECT_STREQ(consoletest_other.getString().toUtf8(), "b");
}

TEST_F(ConsoleTest, SemicolonPiecesRunInOrderAndEmptyOnesDoNothing) {
	LogCapture log;
	// The third piece starts with a space, which is forgiven here too, and the empty pieces after
	// it log nothing, not even an unknown command.
	Console::processCommand("consoletest_text first;consoletest_text second; consoletest_other third;;");
	EXPECT_EQ(text(), "second");
	EXPECT_STREQ(consoletest_other.getString().toUtf8(), "third");
	EXPECT_EQ(log.lines(), (std::vector<std::string>{"consoletest_text : first", "consoletest_text : second",
	                                                 "consoletest_other : third"}));
}

TEST_F(ConsoleTest, EchoesAndErrors) {
	struct Case {
		const char *line;
		const char *logged;
	} cases[] = {
	    {"consoletest_number", "consoletest_number = 2.5 ( def. \"2.5\" , float, no flags ) - a number for the console tests\n"},
	    {"consoletest_number 4", "consoletest_number : 4\n"},
	    {"consoletest_command", ""},
	    {"consoletest_command now", ""},
	    {"nosuchcommand 1", "Unknown command: nosuchcommand\n"},
	    {"  consoletest_number", "Unknown command: \n"},
	    {"echo hello; world", "hello; world\n"},
	    {"echo  word", " word\n"},
	    {"echo", ""},
	};
	// The order matters: the first case needs the number still at 2.5, before the second sets it
	// to 4. With two leading spaces only one is dropped, so the name ends at once and is empty.
	// After echo one space is the separator and a second belongs to the text.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.line);
		LogCapture log;
		Console::processCommand(c.line);
		EXPECT_EQ(log.text(), c.logged);
	}
	consoletest_number.setValue(2.5f);
}

TEST_F(ConsoleTest, ACommandWithoutArgumentRunsBothCallbacks) {
	Console::processCommand("consoletest_command");
	Console::processCommand("consoletest_command go");
	EXPECT_EQ(commandCalls, (std::vector<std::string>{"exec", "args:", "exec", "args:go"}));
}

TEST_F(ConsoleTest, WithoutConsoleLoggingOnlyErrorsAreLogged) {
	// This runs before the capture starts, so anything the switch itself logs stays out of the
	// comparison.
	Console::processCommand("console_logging 0");
	LogCapture log;
	Console::processCommand("consoletest_text quiet");
	Console::processCommand("consoletest_number");
	Console::processCommand("nosuchcommand");
	EXPECT_EQ(log.text(), "Unknown command: nosuchcommand\n");
	EXPECT_EQ(text(), "quiet");
}

TEST_F(ConsoleTest, ConfigFilesHandleByteOrderMarkLineEndsAndComments) {
	// The byte order mark is a literal of its own because a hex escape takes in every hex digit
	// that follows, and the "c" of consoletest_text is one. The last line has no line end and must
	// still run.
	writeConfig("consoletest_format.cfg",
	            "\xEF\xBB\xBF"
	            "consoletest_text word // a comment\r\n"
	            "\r\n"
	            "// only a comment\r\n"
	            "consoletest_other http://host/path\r\n"
	            "consoletest_number 7");
	LogCapture log;
	Console::execConfigFile("consoletest_format");
	// The comment is cut at "//", but the space before it stays in the value.
	EXPECT_EQ(text(), "word ");
	EXPECT_STREQ(consoletest_other.getString().toUtf8(), "http://host/path");  // "//" inside a word is no comment
	EXPECT_FLOAT_EQ(consoletest_number.getFloat(), 7.0f);
	EXPECT_EQ(log.lines(), (std::vector<std::string>{"consoletest_text : word ", "consoletest_other : http://host/path",
	                                                 "consoletest_number : 7"}));
	consoletest_number.setValue(2.5f);
}

TEST_F(ConsoleTest, ExecFindsTheFileWithOrWithoutItsEnding) {
	writeConfig("consoletest_exec.cfg", "consoletest_text ran\n");
	for (const char *line : {"exec consoletest_exec", "exec consoletest_exec.cfg"}) {
		SCOPED_TRACE(line);
		// Cleared for each spelling, so the second cannot pass on the value left by the first.
		consoletest_text.setValue(EngineString(""));
		Console::processCommand(line);
		EXPECT_EQ(text(), "ran");
	}

	LogCapture log;
	Console::processCommand("exec");
	Console::processCommand("exec consoletest_missing");
	// A bare exec passes an empty name, which becomes "./cfg/.cfg".
	EXPECT_EQ(log.lines(), (std::vector<std::string>{"Console::execConfigFile() error, file \"./cfg/.cfg\" not found!",
	                                                 "Console::execConfigFile() error, file \"./cfg/consoletest_missing.cfg\" not found!"}));
}

TEST_F(ConsoleTest, ExecOpensOnlyFilesInsideTheConfigFolder) {
	// The file really exists one level above ./cfg, so following the path would change
	// consoletest_text and fail the check after the loop.
	writeConfig("../consoletest_outside.cfg", "consoletest_text escaped\n");
	for (const char *name : {"../consoletest_outside", "sub/file", "sub\\file", "/etc/passwd", ".."}) {
		SCOPED_TRACE(name);
		LogCapture log;
		Console::execConfigFile(name);
		EXPECT_EQ(log.text(), std::string("Console::execConfigFile() error, invalid file name \"") + name + "\"!\n");
	}
	EXPECT_EQ(text(), "");
	std::filesystem::remove("./consoletest_outside.cfg");
}

TEST_F(ConsoleTest, AFileThatIsAlreadyRunningIsNotRunAgain) {
	writeConfig("consoletest_ping.cfg", "consoletest_text ping\nexec consoletest_pong\n");
	writeConfig("consoletest_pong.cfg", "consoletest_other pong\nexec consoletest_ping\n");
	// Five lines that run the file itself would multiply to 5^16 runs within the depth limit.
	writeConfig("consoletest_self.cfg", "consoletest_number 3\nexec consoletest_self\nexec consoletest_self\nexec consoletest_self\n"
	                                    "exec consoletest_self\nexec consoletest_self\n");

	struct Case {
		const char *name;
		const char *refused;
		int refusals;
	};
	// ping runs pong, whose exec of ping is refused once. The self file is refused at each of its
	// five exec lines, which shows that a refusal does not end the file containing it.
	for (const Case &c : {Case{"consoletest_ping", "./cfg/consoletest_ping.cfg", 1}, Case{"consoletest_self", "./cfg/consoletest_self.cfg", 5}}) {
		SCOPED_TRACE(c.name);
		LogCapture log;
		Console::execConfigFile(c.name);
		const std::string refusal = std::string("Console::execConfigFile() error, file \"") + c.refused + "\" is already running, stopping!";
		std::vector<std::string> expected(static_cast<size_t>(c.refusals), refusal);
		std::vector<std::string> errors;
		// The variables' own echoes are in the log as well, so only the reader's errors are
		// compared.
		for (const std::string &line : log.lines())
			if (line.rfind("Console::execConfigFile() error", 0) == 0) errors.push_back(line);
		EXPECT_EQ(errors, expected);
	}
	EXPECT_EQ(text(), "ping");
	EXPECT_STREQ(consoletest_other.getString().toUtf8(), "pong");
	EXPECT_FLOAT_EQ(consoletest_number.getFloat(), 3.0f);
	consoletest_number.setValue(2.5f);
}

TEST_F(ConsoleTest, AChainOfDistinctFilesStopsAtTheDepthLimit) {
	// chain0 runs chain1, which runs chain2, ... : the 17th file is refused, the first 16 run.
	for (int i = 0; i <= Console::MAX_EXEC_DEPTH; i++)
		writeConfig("consoletest_chain" + std::to_string(i) + ".cfg", "consoletest_text " + std::to_string(i) + "\nexec consoletest_chain" +
		                                                                  std::to_string(i + 1) + "\n");
	LogCapture log;
	Console::execConfigFile("consoletest_chain0");
	// Each file stores its own number before running the next, so the value left is that of the
	// deepest file that ran, 15.
	EXPECT_EQ(text(), std::to_string(Console::MAX_EXEC_DEPTH - 1));
	EXPECT_TRUE(log.contains("Console::execConfigFile() error, file \"./cfg/consoletest_chain16.cfg\" nests deeper than 16 files, stopping!"));
	for (int i = 0; i <= Console::MAX_EXEC_DEPTH; i++) std::filesystem::remove("./cfg/consoletest_chain" + std::to_string(i) + ".cfg");
}

TEST_F(ConsoleTest, FizzbuzzCountsToAHundred) {
	LogCapture log;
	Console::processCommand("fizzbuzz");
	const std::vector<std::string> lines = log.lines();
	// An assertion, since the indexes below would run past the end of a shorter list. Index i
	// holds the line for i + 1.
	ASSERT_EQ(lines.size(), 100u);
	EXPECT_EQ(lines[0], "1");
	EXPECT_EQ(lines[2], "3 fizz");
	EXPECT_EQ(lines[4], "5 buzz");
	EXPECT_EQ(lines[14], "15 fizzbuzz");
	EXPECT_EQ(lines[99], "100 buzz");
}

}  // namespace
