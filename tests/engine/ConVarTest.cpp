// ConVar values, flags, callbacks, the registry and the listing commands.
#include "ConVar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/MessageBoxSink.h"
#include "support/FakeGame.h"
#include "support/LogCapture.h"

// Registered settings of this test, with names nobody else uses. They register during static
// initialisation like every real ConVar.
static ConVar zqfps_a("zqfps_a", 1.0f, FCVAR_NONE);
// The int argument makes this an int setting, which the help and listcommands tests check by its
// printed type.
static ConVar zqfps_b("zqfps_b", 2, FCVAR_NONE, "second");
// Contains "zqfps" but does not begin with it, so suggestions must list it after the names that
// do, while the sorted output of find puts it first.
static ConVar x_zqfps("x_zqfps", false, FCVAR_NONE);
// This setting and the next share the prefix "zqfps" and must still stay out of suggestions, find
// and listcommands.
static ConVar zqfps_hidden("zqfps_hidden", 1.0f, FCVAR_HIDDEN);
static ConVar zqfps_dev("zqfps_dev", 1.0f, FCVAR_DEVELOPMENTONLY);
// Keep this above zqhelp. Initialisers within one file run from top to bottom, and the help test
// needs the longer name to be registered first.
static ConVar zqhelp_long("zqhelp_long", 1.0f, FCVAR_NONE, "the long one");
static ConVar zqhelp("zqhelp", 1.0f, FCVAR_NONE, "the exact one");
// Has no help text, so help answers with a message of its own, while listcommands still prints the
// value.
static ConVar zqnohelp("zqnohelp", "text", FCVAR_NONE);
// A command has a callback but no value, so the listings print it without the "= value" part.
static ConVar zqcommand("zqcommand", FCVAR_NONE, "runs something", ConVarCallback([] {}));
// isVanilla() looks at registered settings, so a value left changed here would alter the verdict
// in later tests; TearDown() puts the default back.
static ConVar zqnonvanilla("zqnonvanilla", 1.0f, FCVAR_NONVANILLA);
// Empty by default, whereas zqsecret_key below is not: between them they show that only a
// non-empty secret is masked.
static ConVar zqsecret_password("zqsecret_password", "", FCVAR_SECRET, "the room password");
static ConVar zqsecret_key("zqsecret_key", "builtin-key", FCVAR_SECRET);

namespace {

// Passing false makes an unknown name return null, without the placeholder and the warning box.
ConVar *byName(const char *name) { return convar->getConVarByName(name, false); }

std::string str(const EngineString &s) { return s.toUtf8(); }

// The line of 46 dashes that find and listcommands print before and after their entries.
const std::string SEPARATOR(46, '-');

// Restores every registered setting a test touches, so tests may also run in one process.
class ConVarTest : public ::testing::Test {
protected:
	// Boxes left over from an earlier test would upset the tests that expect exactly one box or
	// none.
	void SetUp() override { MessageBoxSink::clear(); }
	void TearDown() override {
		// TearDown() also runs after a failed ASSERT, so a test that stops while sv_cheats is 0
		// does not disturb the next one.
		byName("sv_cheats")->setValue(1.0f);
		zqnonvanilla.setValue(zqnonvanilla.getDefaultFloat());
		zqsecret_password.setValue(EngineString(""));
		MessageBoxSink::clear();
	}

	// Uses execArgs(), which hands the text to the command's argument callback and stores nothing
	// in the ConVar.
	static void run(const char *command, const char *args) { byName(command)->execArgs(args); }
};

// ---- registration --------------------------------------------------------------------------

TEST(ConVarRegistrationDeathTest, DuplicateNameEndsTheProcessWithCode100) {
	struct Case {
		const char *name;
		// When true, the child first registers the name itself and then repeats it; the other two
		// names were taken before the test started.
		bool constructFirst;  // false: the name is already taken by a registered ConVar
	} cases[] = {{"zq_duplicate", true}, {"sv_cheats", false}, {"zqfps_a", false}};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The expected text is a regular expression, so the literal parentheses are escaped.
		const std::string expected = std::string("FATAL: Duplicate ConVar name \\(\"") + c.name + "\"\\)";
		// EXPECT_EXIT runs the block in a child process, so neither the extra registration nor the
		// exit touches this process.
		EXPECT_EXIT(
		    {
			    // The line goes to the standard output; the death test reads the error output.
			    dup2(STDERR_FILENO, STDOUT_FILENO);
			    if (c.constructFirst) new ConVar(c.name, 1.0f, FCVAR_NONE);
			    new ConVar(c.name, 2.0f, FCVAR_NONE);
		    },
		    ::testing::ExitedWithCode(100), expected);
	}
}

TEST_F(ConVarTest, UnregisteredConVarMayShareANameAndIsFoundByNobody) {
	const int before = convar->getNumConVars();
	// The flag keeps this local object out of the registry. The registry holds plain pointers, so
	// a registered local would leave a dangling one behind when the test returns.
	ConVar shadow("sv_cheats", 7.0f, FCVAR_UNREGISTERED);

	EXPECT_EQ(convar->getNumConVars(), before);
	EXPECT_EQ(byName("sv_cheats")->getFloat(), 1.0f);
	EXPECT_NE(byName("sv_cheats"), &shadow);
	EXPECT_EQ(shadow.getFloat(), 7.0f);
}

TEST_F(ConVarTest, EngineConVarsAreRegisteredInConstructionOrder) {
	const std::vector<ConVar *> &all = convar->getConVarArray();
	std::vector<size_t> positions;
	for (const char *name : {"sv_cheats", "emptyDummyConVar", "find", "help", "listcommands"}) {
		ConVar *cv = byName(name);
		ASSERT_NE(cv, nullptr) << name;
		// Turns each pointer into its index in the registry, so that order can be compared as
		// plain numbers.
		positions.push_back(std::find(all.begin(), all.end(), cv) - all.begin());
	}
	// The names above are given in construction order, so rising indexes mean that new entries are
	// appended.
	EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
	EXPECT_EQ(static_cast<int>(all.size()), convar->getNumConVars());

	const ConVar *cheats = byName("sv_cheats");
	EXPECT_EQ(cheats->getType(), ConVar::CONVAR_TYPE_BOOL);
	EXPECT_TRUE(cheats->getBool());
	EXPECT_FALSE(byName("find")->hasValue());
	EXPECT_FALSE(byName("listcommands")->hasValue());
}

TEST_F(ConVarTest, LookupIsExactAndCaseSensitive) {
	EXPECT_EQ(byName("zqfps_a"), &zqfps_a);
	EXPECT_EQ(byName("ZQFPS_A"), nullptr);
	// A prefix is not enough here, unlike in getConVarsStartingWith(), and the empty name below
	// finds nothing either.
	EXPECT_EQ(byName("zqfps_"), nullptr);
	EXPECT_EQ(byName(""), nullptr);
}

TEST_F(ConVarTest, UnknownNameWithWarningGivesThePlaceholderAndAWarningBox) {
	LogCapture log;
	// The second argument is left at its default, which asks for the warning.
	ConVar *dummy = convar->getConVarByName("zq_no_such_setting");

	ASSERT_NE(dummy, nullptr);
	// The placeholder is a registered setting itself, so a caller can read the result without a
	// null check.
	EXPECT_EQ(dummy, byName("emptyDummyConVar"));
	EXPECT_EQ(dummy->getFloat(), 42.0f);
	EXPECT_EQ(dummy->getType(), ConVar::CONVAR_TYPE_FLOAT);

	const std::string message = "ENGINE: ConVar \"zq_no_such_setting\" does not exist...\n";
	// The text is logged twice, first as a line of its own and then by the warning box. The
	// message already ends in a line break and the box adds another.
	EXPECT_EQ(log.text(), message + "WARNING: [Engine Error] | " + message + "\n");
	const auto boxes = MessageBoxSink::boxes();
	// ASSERT rather than EXPECT, because boxes[0] is read next and does not exist when the list is
	// empty.
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].kind, MessageBoxSink::Kind::Warning);
	EXPECT_EQ(boxes[0].title, "Engine Error");
	EXPECT_EQ(boxes[0].message, message);
}

TEST_F(ConVarTest, UnknownNameWithoutWarningGivesNullSilently) {
	LogCapture log;
	EXPECT_EQ(convar->getConVarByName("zq_no_such_setting", false), nullptr);
	EXPECT_EQ(log.text(), "");
	EXPECT_TRUE(MessageBoxSink::boxes().empty());
}

TEST_F(ConVarTest, AReferenceFindsAnotherFilesSettingOnceOrReadsItsFallback) {
	const ConVarRef existing("zqfps_b");
	const ConVarRef missing("zq_no_such_setting");
	LogCapture log;
	EXPECT_EQ(existing.get(), &zqfps_b);
	// The fallbacks here differ from the stored 2, so a failed lookup would show up as -1.
	EXPECT_EQ(existing.getInt(-1), 2);
	EXPECT_FLOAT_EQ(existing.getFloat(-1.0f), 2.0f);
	EXPECT_TRUE(existing.getBool(false));
	zqfps_b.setValue(0.0f);  // the value is read each time, the ConVar found once
	EXPECT_FALSE(existing.getBool(true));
	// Put back by hand: TearDown() does not restore this setting, and the help and listcommands
	// tests expect it to print 2.
	zqfps_b.setValue(2.0f);

	EXPECT_EQ(missing.get(), nullptr);
	// With nothing found, each getter hands back its own argument.
	EXPECT_EQ(missing.getInt(7), 7);
	EXPECT_FLOAT_EQ(missing.getFloat(1.5f), 1.5f);
	EXPECT_TRUE(missing.getBool(true));
	// A missing setting is no warning: the game's settings are missing while the engine runs alone.
	EXPECT_EQ(log.text(), "");
	EXPECT_TRUE(MessageBoxSink::boxes().empty());
}

// ---- typed values --------------------------------------------------------------------------

TEST_F(ConVarTest, ConstructorsStoreTypedDefaultsAndTheirText) {
	struct Case {
		const char *label;
		// Rows reuse names such as "f" and "i", which works only because all of them are
		// unregistered; registered duplicates would end the process.
		ConVar cv;
		bool hasValue;
		int type;
		float defaultFloat;
		// The text is the "%g" form with six significant digits: 1234567 becomes "1.23457e+06",
		// while the number itself keeps its full value.
		const char *defaultString;
		float value;
	};
	Case cases[] = {
	    {"float", {"f", 0.5f, FCVAR_UNREGISTERED}, true, ConVar::CONVAR_TYPE_FLOAT, 0.5f, "0.5", 0.5f},
	    {"float 1e6", {"f", 1000000.0f, FCVAR_UNREGISTERED}, true, ConVar::CONVAR_TYPE_FLOAT, 1e6f, "1e+06", 1e6f},
	    {"int", {"i", 3, FCVAR_UNREGISTERED}, true, ConVar::CONVAR_TYPE_INT, 3.0f, "3", 3.0f},
	    {"big int", {"i", 1234567, FCVAR_UNREGISTERED}, true, ConVar::CONVAR_TYPE_INT, 1234567.0f, "1.23457e+06", 1234567.0f},
	    {"bool", {"b", true, FCVAR_UNREGISTERED}, true, ConVar::CONVAR_TYPE_BOOL, 1.0f, "1", 1.0f},
	    {"bool off", {"b", false, FCVAR_UNREGISTERED}, true, ConVar::CONVAR_TYPE_BOOL, 0.0f, "0", 0.0f},
	    // A string's number follows its text while its default number stays 0.
	    {"string", {"s", "2.5abc", FCVAR_UNREGISTERED}, true, ConVar::CONVAR_TYPE_STRING, 0.0f, "2.5abc", 2.5f},
	    {"empty string", {"s", "", FCVAR_UNREGISTERED}, true, ConVar::CONVAR_TYPE_STRING, 0.0f, "", 0.0f},
	    {"command", ConVar("c", FCVAR_UNREGISTERED, ConVarCallback()), false, ConVar::CONVAR_TYPE_STRING, 0.0f, "", 0.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		EXPECT_EQ(c.cv.hasValue(), c.hasValue);
		EXPECT_EQ(c.cv.getType(), c.type);
		EXPECT_EQ(c.cv.getDefaultFloat(), c.defaultFloat);
		EXPECT_EQ(str(c.cv.getDefaultString()), c.defaultString);
		EXPECT_EQ(c.cv.getFloat(), c.value);
		// A new setting's text is its default text, so one column serves both checks.
		EXPECT_EQ(str(c.cv.getString()), c.defaultString);
		EXPECT_EQ(c.cv.getFlags(), FCVAR_UNREGISTERED);
	}
}

TEST_F(ConVarTest, ConstructionRunsNoCallback) {
	int changes = 0;
	ConVar cv("zq_quiet", 3.0f, FCVAR_UNREGISTERED, "help", [&](EngineString, EngineString) { changes++; });
	// The constructor already receives the callback, so a call made during construction would be
	// counted here.
	EXPECT_EQ(changes, 0);
	EXPECT_EQ(str(cv.getHelpstring()), "help");
	cv.setValue(4.0f);
	EXPECT_EQ(changes, 1);
}

TEST_F(ConVarTest, GettersConvertTheEffectiveFloat) {
	// The int is cut toward zero, held at the int range and 0 for NaN. The bool means greater than
	// zero: 0.5 is true although its int is 0, and -1 is false although its int is not.
	struct Case {
		const char *text;
		int asInt;
		bool asBool;
	} cases[] = {
	    {"2.9", 2, true}, {"-2.9", -2, false}, {"0.5", 0, true}, {"0", 0, false},
	    {"-1", -1, false}, {"nan", 0, false}, {"1e20", 2147483647, true}, {"-1e20", -2147483647 - 1, false},
	};
	ConVar cv("zq_number", 0.0f, FCVAR_UNREGISTERED);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		// Set as text, so each row also goes through the parser, including "nan" and the exponent
		// forms.
		cv.setValue(EngineString(c.text));
		EXPECT_EQ(cv.getInt(), c.asInt);
		EXPECT_EQ(cv.getBool(), c.asBool);
	}
}

TEST_F(ConVarTest, FloatPathStoresTheGText) {
	ConVar cv("zq_int", 0, FCVAR_UNREGISTERED);
	// The declared type does not round what is stored: the int setting keeps 2.9, and only
	// getInt() cuts it to 2.
	cv.setValue(2.9f);
	EXPECT_EQ(cv.getInt(), 2);
	EXPECT_EQ(str(cv.getString()), "2.9");
	cv.setValue(1234567.0f);
	// Six digits are all that the text keeps, so reading it back would give 1234570, not 1234567.
	EXPECT_EQ(str(cv.getString()), "1.23457e+06");
}

TEST_F(ConVarTest, TextPathKeepsTheNumberOnEmptyText) {
	ConVar cv("zq_float", 1.5f, FCVAR_UNREGISTERED);
	// Empty text holds no number to parse, so the text is replaced while the number stays at 1.5.
	cv.setValue(EngineString(""));
	EXPECT_EQ(cv.getFloat(), 1.5f);
	EXPECT_EQ(str(cv.getString()), "");

	cv.setValue(EngineString("abc"));
	// Text that is not empty but starts with no number does replace the number, with 0.
	EXPECT_EQ(cv.getFloat(), 0.0f);
	EXPECT_EQ(str(cv.getString()), "abc");
}

TEST_F(ConVarTest, HardcodedRefusesValuesAndDefaultsButNotTheInternalPaths) {
	// The four public setters below are refused without an error, so a caller learns of it only by
	// reading the value back.
	ConVar cv("zq_hard", 1.0f, FCVAR_UNREGISTERED | FCVAR_HARDCODED);
	cv.setValue(5.0f);
	cv.setValue(EngineString("6"));
	cv.setDefaultFloat(7.0f);
	cv.setDefaultString("seven");
	EXPECT_EQ(cv.getFloat(), 1.0f);
	EXPECT_EQ(cv.getDefaultFloat(), 1.0f);
	EXPECT_EQ(str(cv.getDefaultString()), "1");

	// The internal setters ignore the flag and really change the setting.
	cv.setValueInternal(5.0f);
	cv.setDefaultFloatInternal(0.25f);
	EXPECT_EQ(cv.getFloat(), 5.0f);
	// Setting the default as a float also rewrites the default text, here to "0.25".
	EXPECT_EQ(str(cv.getDefaultString()), "0.25");
	cv.setDefaultStringInternal("quarter");
	// The reverse does not hold: new default text is not parsed, so the default number stays at
	// 0.25.
	EXPECT_EQ(cv.getDefaultFloat(), 0.25f);
	EXPECT_EQ(str(cv.getDefaultString()), "quarter");
}

TEST_F(ConVarTest, SetDefaultLeavesTheValue) {
	ConVar cv("zq_default", 1.0f, FCVAR_UNREGISTERED);
	cv.setValue(3.0f);
	cv.setDefaultFloat(0.5f);
	// A new default does not reset a value that was already set.
	EXPECT_EQ(cv.getFloat(), 3.0f);
	EXPECT_EQ(cv.getDefaultFloat(), 0.5f);
	EXPECT_EQ(str(cv.getDefaultString()), "0.5");

	cv.setDefaultString("text only");
	EXPECT_EQ(cv.getDefaultFloat(), 0.5f);
	EXPECT_EQ(str(cv.getDefaultString()), "text only");
}

// ---- callbacks -----------------------------------------------------------------------------

struct CallbackRecorder {
	// One list for all three callbacks, so the tests can compare the order between them and not
	// just how often each ran.
	std::vector<std::string> calls;

	// The callbacks capture this recorder by pointer, so it must still exist whenever cv changes
	// or is executed.
	void attach(ConVar &cv) {
		// setCallback() is overloaded on the callback's type and each type has its own slot, so
		// the three calls add up instead of replacing one another. The explicit wrappers select
		// the overload.
		cv.setCallback(ConVarCallback([this] { calls.push_back("exec"); }));
		cv.setCallback(ConVarChangeCallback(
		    [this](EngineString oldValue, EngineString newValue) { calls.push_back("change " + str(oldValue) + " -> " + str(newValue)); }));
		cv.setCallback(ConVarArgsCallback([this](EngineString args) { calls.push_back("args " + str(args)); }));
	}
};

TEST_F(ConVarTest, ChangeRunsCommandThenChangeThenArgumentCallback) {
	ConVar cv("zq_order", 1.0f, FCVAR_UNREGISTERED);
	CallbackRecorder rec;
	rec.attach(cv);

	cv.setValue(2.5f);
	// The old text reported for this change is the "2.5" that the float path stored just before.
	cv.setValue(EngineString("abc"));
	cv.setValue(EngineString(""));

	const std::vector<std::string> expected = {
	    "exec", "change 1 -> 2.5", "args 2.5",  // float path: old text is "%g" of the old float
	    "exec", "change 2.5 -> abc", "args abc",
	    "exec", "change abc -> ", "args ",
	};
	EXPECT_EQ(rec.calls, expected);
}

TEST_F(ConVarTest, ExecAndExecArgsRunOnlyTheirOwnCallback) {
	ConVar cv("zq_cmd", FCVAR_UNREGISTERED, ConVarCallback());
	CallbackRecorder rec;
	rec.attach(cv);

	// exec() reaches the plain callback and execArgs() the argument one; neither counts as a
	// change, so the change callback stays silent.
	cv.exec();
	cv.execArgs("x y");
	EXPECT_EQ(rec.calls, (std::vector<std::string>{"exec", "args x y"}));
	EXPECT_EQ(str(cv.getString()), "");  // running stores nothing
}

TEST_F(ConVarTest, EmptyCallbacksAreSkipped) {
	ConVar cv("zq_none", 1.0f, FCVAR_UNREGISTERED);
	// One slot gets an empty callback and the other two are never set; all three must be passed
	// over when the value changes.
	cv.setCallback(ConVarCallback());
	cv.setValue(2.0f);
	cv.exec();
	cv.execArgs("x");
	EXPECT_EQ(cv.getFloat(), 2.0f);
}

TEST_F(ConVarTest, NestedChangeRunsWholeBeforeOuterContinues) {
	ConVar cv("zq_nested", 1.0f, FCVAR_UNREGISTERED);
	std::vector<std::string> calls;
	// Reads the setting from inside its own callback. It already sees the new text, because the
	// value is stored before any callback runs.
	cv.setCallback(ConVarCallback([&] { calls.push_back("exec " + str(cv.getString())); }));
	cv.setCallback(ConVarChangeCallback([&](EngineString oldValue, EngineString newValue) {
		calls.push_back("change " + str(oldValue) + " -> " + str(newValue));
		// Like a time scale that resets itself.
		if (newValue == EngineString("2")) cv.setValue(3.0f);
		calls.push_back("change done " + str(newValue));
	}));
	cv.setCallback(ConVarArgsCallback([&](EngineString args) { calls.push_back("args " + str(args)); }));

	// The outer change to 2 runs exec and enters the change callback, where the change to 3 runs
	// its own exec, change and args from start to finish. The outer one then continues with its
	// own text, so "args 2" comes last although the setting already holds 3.
	cv.setValue(2.0f);

	const std::vector<std::string> expected = {
	    "exec 2", "change 1 -> 2", "exec 3", "change 2 -> 3", "change done 3", "args 3", "change done 2", "args 2",
	};
	EXPECT_EQ(calls, expected);
	// The inner value survives: the outer change stores nothing more after its callbacks.
	EXPECT_EQ(cv.getFloat(), 3.0f);
}

TEST_F(ConVarTest, ArgumentCallbackGetsACopy) {
	ConVar cv("zq_copy", "a", FCVAR_UNREGISTERED);
	std::vector<std::string> seen;
	cv.setCallback(ConVarArgsCallback([&](EngineString args) {
		args.append(u'!');  // the callee owns its copy
		seen.push_back(str(args));
	}));
	cv.setValue(cv.getString());  // the argument aliases the value it replaces
	EXPECT_EQ(seen, std::vector<std::string>{"a!"});
	// The mark was added to the callback's copy alone; the stored text is still "a", even though
	// the argument referred to the setting's own text.
	EXPECT_EQ(str(cv.getString()), "a");
}

// ---- cheat rule ----------------------------------------------------------------------------

TEST_F(ConVarTest, CheatConVarReadsDefaultAndRefusesEverythingWithoutSvCheats) {
	ConVar *cheats = byName("sv_cheats");
	ConVar var("zq_cheat_var", 1.0f, FCVAR_UNREGISTERED | FCVAR_CHEAT);
	// Counts the plain and the argument callback together, so 2 means that each ran once.
	int runs = 0;
	ConVar cmd("zq_cheat_cmd", FCVAR_UNREGISTERED | FCVAR_CHEAT, ConVarCallback([&] { runs++; }));
	cmd.setCallback(ConVarArgsCallback([&](EngineString) { runs++; }));

	// sv_cheats on (its default): normal behaviour.
	var.setValue(5.0f);
	EXPECT_EQ(var.getFloat(), 5.0f);
	EXPECT_EQ(str(var.getString()), "5");
	cmd.exec();
	cmd.execArgs("");
	EXPECT_EQ(runs, 2);

	// From here the variable reads as its default 1, while the 5 set above stays stored
	// underneath.
	cheats->setValue(0.0f);
	EXPECT_EQ(var.getFloat(), 1.0f);
	EXPECT_EQ(var.getInt(), 1);
	EXPECT_EQ(str(var.getString()), "1");
	var.setValue(9.0f);
	var.setValue(EngineString("10"));
	cmd.exec();
	cmd.execArgs("");
	// A refused setValue() must not run the callbacks either; the unchanged count below shows
	// that.
	cmd.setValue(EngineString("arg"));
	EXPECT_EQ(runs, 2);

	cheats->setValue(1.0f);
	EXPECT_EQ(var.getFloat(), 5.0f);  // the refused writes changed nothing
	EXPECT_EQ(str(cmd.getString()), "");
}

TEST_F(ConVarTest, SvCheatsIsNotACheatItself) {
	ConVar *cheats = byName("sv_cheats");
	// If this setting carried the cheat flag itself, switching it off would make it refuse the
	// write that switches it on again.
	cheats->setValue(0.0f);
	EXPECT_FALSE(cheats->getBool());
	cheats->setValue(1.0f);
	EXPECT_TRUE(cheats->getBool());
}

// ---- forced vanilla ------------------------------------------------------------------------

TEST_F(ConVarTest, NonvanillaConVarReadsDefaultOnlyWhileInARoom) {
	ConVar cv("zq_nonvanilla", 1.0f, FCVAR_UNREGISTERED | FCVAR_NONVANILLA);
	cv.setValue(2.0f);
	EXPECT_EQ(cv.getFloat(), 2.0f);  // no game at all

	// The fake takes effect by existing: the reads below change with its fields and no further
	// call is needed.
	FakeGame game;
	game.gamePresent = false;  // the online session alone holds the room
	EXPECT_EQ(cv.getFloat(), 2.0f);

	game.roomOccupiedSlots = 3;
	EXPECT_EQ(cv.getFloat(), 1.0f);
	EXPECT_EQ(str(cv.getString()), "1");
	cv.setValue(4.0f);  // still accepted, just not read
	EXPECT_EQ(cv.getFloat(), 1.0f);

	game.roomOccupiedSlots = 0;
	// The 4 written while in the room appears as soon as the room is left.
	EXPECT_EQ(cv.getFloat(), 4.0f);
	EXPECT_EQ(str(cv.getString()), "4");
}

TEST_F(ConVarTest, VanillaVerdictOfModCombinations) {
	using Mods = ConVarGameLink::ModFlags;
	// Target practice and nightmare each end the vanilla verdict alone. EZ with HR does too, and
	// so does DT or NC together with HT or DC; a pair from the same side, such as DT and NC, does
	// not.
	struct Case {
		const char *label;
		Mods mods;
		bool vanilla;
	} cases[] = {
	    {"no mods", {}, true},
	    {"target practice", {.targetPractice = true}, false},
	    {"nightmare", {.nightmare = true}, false},
	    {"EZ", {.ez = true}, true},
	    {"HR", {.hr = true}, true},
	    {"EZ HR", {.ez = true, .hr = true}, false},
	    {"DT", {.dt = true}, true},
	    {"NC", {.nc = true}, true},
	    {"HT", {.ht = true}, true},
	    {"DC", {.dc = true}, true},
	    {"DT HT", {.dt = true, .ht = true}, false},
	    {"DT DC", {.dt = true, .dc = true}, false},
	    {"NC HT", {.nc = true, .ht = true}, false},
	    {"NC DC", {.nc = true, .dc = true}, false},
	    {"DT NC", {.dt = true, .nc = true}, true},
	    {"HT DC", {.ht = true, .dc = true}, true},
	};
	FakeGame game;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		game.mods = c.mods;
		game.gamePresent = true;
		EXPECT_EQ(convar->isVanilla(), c.vanilla);
		game.gamePresent = false;  // without the game only the settings count
		// The mods come from the game, so while it is absent even a row with nightmare set counts
		// as vanilla.
		EXPECT_TRUE(convar->isVanilla());
	}
}

TEST_F(ConVarTest, ChangedNonvanillaSettingMakesThePlayNonVanillaOutsideARoom) {
	// The verdict covers the whole registry, so this also shows that no earlier test left a
	// setting changed.
	EXPECT_TRUE(convar->isVanilla());
	zqnonvanilla.setValue(2.0f);
	EXPECT_FALSE(convar->isVanilla());

	FakeGame game;
	game.roomOccupiedSlots = 1;  // in a room it reads as its default
	EXPECT_TRUE(convar->isVanilla());
	game.roomOccupiedSlots = 0;
	EXPECT_FALSE(convar->isVanilla());

	// Writing the default value back is enough: what counts is the current value, not whether the
	// setting was ever changed.
	zqnonvanilla.setValue(1.0f);
	EXPECT_TRUE(convar->isVanilla());
}

TEST_F(ConVarTest, ExecPassesTheVerdictToBeatmapAndWarningLabel) {
	ConVar cv("zq_any", 1.0f, FCVAR_UNREGISTERED);
	FakeGame game;

	// Running a setting passes the verdict on even when no value has changed.
	cv.exec();
	EXPECT_TRUE(game.beatmapVanilla);
	EXPECT_FALSE(game.warningVisible);
	// One exec() gives exactly one update of the label.
	EXPECT_EQ(game.warningUpdates, 1);

	game.mods.targetPractice = true;
	cv.setValue(2.0f);  // a change runs exec too
	EXPECT_FALSE(game.beatmapVanilla);
	EXPECT_TRUE(game.warningVisible);

	// Back to vanilla: the warning goes, the beatmap's flag never comes back here.
	game.mods.targetPractice = false;
	cv.exec();
	EXPECT_FALSE(game.beatmapVanilla);
	EXPECT_FALSE(game.warningVisible);

	// No score submission: no warning about losing it.
	game.mods.nightmare = true;
	// The warning needs both a non-vanilla play and a score that could be submitted.
	game.canSubmit = false;
	cv.exec();
	EXPECT_FALSE(game.warningVisible);
}

TEST_F(ConVarTest, ExecSkipsGameChecksWhenTheirObjectsAreMissing) {
	int runs = 0;
	ConVar cv("zq_any", FCVAR_UNREGISTERED, ConVarCallback([&] { runs++; }));
	ConVar cheat("zq_cheat", FCVAR_UNREGISTERED | FCVAR_CHEAT, ConVarCallback([&] { runs++; }));
	FakeGame game;
	game.mods.nightmare = true;

	game.hasWarningLabel = false;
	cv.exec();
	EXPECT_EQ(game.warningUpdates, 0);
	// The missing label stops only its own update; the beatmap is still told.
	EXPECT_FALSE(game.beatmapVanilla);

	// Raised by hand, because exec() does not set it back to true. If it is still true below, the
	// beatmap was not told.
	game.beatmapVanilla = true;
	game.hasWarningLabel = true;
	game.gamePresent = false;
	cv.exec();
	EXPECT_TRUE(game.beatmapVanilla);
	EXPECT_EQ(game.warningUpdates, 0);

	// A cheat command refused by sv_cheats does no vanilla update either.
	game.gamePresent = false;
	// Switched off while the game is absent: this setValue() runs the vanilla checks itself, and
	// with nightmare on and the game present it would already clear beatmapVanilla.
	byName("sv_cheats")->setValue(0.0f);
	game.gamePresent = true;
	cheat.exec();
	EXPECT_TRUE(game.beatmapVanilla);
	EXPECT_EQ(game.warningUpdates, 0);
	// Both runs come from the plain command above; the refused cheat command adds none.
	EXPECT_EQ(runs, 2);
}

// ---- names of types and flags --------------------------------------------------------------

TEST(ConVarNames, TypeAndFlagNames) {
	// 4 and -1 lie outside the four types and give an empty name rather than an error.
	const std::pair<int, const char *> types[] = {{0, "bool"}, {1, "int"}, {2, "float"}, {3, "string"}, {4, ""}, {-1, ""}};
	for (const auto &[type, name] : types) EXPECT_EQ(str(ConVar::typeToString(type)), name) << type;

	// The value is a set of bits, named in rising order: 48 = 16 + 32 gives "cheat nonvanilla" and
	// 127 has all seven. A bit without a name is left out, so 128 gives empty text; "no flags" is
	// kept for exactly 0.
	const std::pair<int, const char *> flags[] = {
	    {0, "no flags"},
	    {1, "unregistered"},
	    {16, "cheat"},
	    {48, "cheat nonvanilla"},
	    {64, "secret"},
	    {127, "unregistered developmentonly hardcoded hidden cheat nonvanilla secret"},
	    {128, ""},
	    {2 | 128, "developmentonly"},
	};
	for (const auto &[value, name] : flags) EXPECT_EQ(str(ConVar::flagsToString(value)), name) << value;
}

// ---- suggestions ---------------------------------------------------------------------------

std::vector<std::string> namesOf(const std::vector<ConVar *> &list) {
	// Keeps the order of the list, since the suggestion tests check the order as well as the
	// content.
	std::vector<std::string> names;
	for (const ConVar *cv : list) names.push_back(str(cv->getName()));
	return names;
}

TEST_F(ConVarTest, SuggestionsListPrefixMatchesFirstThenOtherMatches) {
	// x_zqfps comes last because it matches only further in. The hidden and the development-only
	// setting are absent although their names begin with the text.
	EXPECT_EQ(namesOf(convar->getConVarsStartingWith("zqfps")), (std::vector<std::string>{"zqfps_a", "zqfps_b", "x_zqfps"}));
	EXPECT_EQ(namesOf(convar->getConVarsStartingWith("zqfps_b")), std::vector<std::string>{"zqfps_b"});
	// Empty input suggests nothing rather than everything.
	EXPECT_TRUE(convar->getConVarsStartingWith("").empty());
	EXPECT_TRUE(convar->getConVarsStartingWith("ZQFPS").empty());

	// One unit: only names starting with it.
	const std::vector<std::string> x = namesOf(convar->getConVarsStartingWith("x"));
	// Searched for rather than compared as a whole list, because other registered names may also
	// start with x.
	EXPECT_NE(std::find(x.begin(), x.end(), "x_zqfps"), x.end());
	for (const std::string &name : x) EXPECT_EQ(name[0], 'x') << name;
}

// ---- listing commands ----------------------------------------------------------------------

TEST_F(ConVarTest, FindListsMatchingNamesSorted) {
	// The output is compared to the last character: the usage line of find ends without a line
	// break, the other answers with one. Matches are sorted by name alone, so x_zqfps comes before
	// zqfps_a.
	struct Case {
		const char *args;
		std::string output;
	} cases[] = {
	    {"", "Usage:  find <string>"},
	    {"zq_nothing_matches", "No commands found containing \"zq_nothing_matches\".\n"},
	    {"zqfps", SEPARATOR + "\n[ find : zqfps ]\nx_zqfps\nzqfps_a\nzqfps_b\n" + SEPARATOR + "\n"},
	    {"ZQ", "No commands found containing \"ZQ\".\n"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.args);
		// A new capture for each row, so the text compared below comes from this one command.
		LogCapture log;
		run("find", c.args);
		EXPECT_EQ(log.text(), c.output);
	}
}

TEST_F(ConVarTest, HelpShowsOneConVar) {
	const std::string usage = "Usage:  help <cvarname>\nTo get a list of all available commands, type \"listcommands\".\n";
	// Spaces and tabs around the argument are dropped, and an argument of nothing else counts as
	// empty. An exact name is tried before a prefix, so "zqhelp_l" still finds zqhelp_long. A
	// hidden setting is reported as not existing.
	struct Case {
		const char *args;
		std::string output;
	} cases[] = {
	    {"", usage},
	    {" \t ", usage},
	    {"zq_nothing", "ConVar \"zq_nothing\" does not exist.\n"},
	    // "zqhelp_long" registered first and starts with "zqhelp" too: the exact name wins.
	    {"zqhelp", "zqhelp = 1 ( def. \"1\" , float, no flags ) - the exact one"},
	    {"  zqhelp\t", "zqhelp = 1 ( def. \"1\" , float, no flags ) - the exact one"},
	    {"zqhelp_l", "zqhelp_long = 1 ( def. \"1\" , float, no flags ) - the long one"},
	    {"zqnohelp", "ConVar \"zqnohelp\" does not have a helpstring.\n"},
	    {"zqcommand", "zqcommand - runs something"},
	    {"zqfps_b", "zqfps_b = 2 ( def. \"2\" , int, no flags ) - second"},
	    {"zqfps_hidden", "ConVar \"zqfps_hidden\" does not exist.\n"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.args);
		LogCapture log;
		run("help", c.args);
		EXPECT_EQ(log.text(), c.output);
	}
}

TEST_F(ConVarTest, ListcommandsListsEveryVisibleConVarSortedByName) {
	LogCapture log;
	byName("listcommands")->exec();
	const std::vector<std::string> lines = log.lines();

	// Two separators and at least one entry; fewer lines would also make front(), back() and the
	// range below invalid.
	ASSERT_GE(lines.size(), 3u);
	EXPECT_EQ(lines.front(), SEPARATOR);
	EXPECT_EQ(lines.back(), SEPARATOR);
	const std::vector<std::string> entries(lines.begin() + 1, lines.end() - 1);

	// A sample, not the full list: other settings registered in the process are printed too, so
	// each line is searched for on its own.
	const std::vector<std::string> expected = {
	    "emptyDummyConVar = 42 ( def. \"42\" , float, no flags ) - this placeholder convar is returned by "
	    "convar->getConVarByName() if no matching convar is found",
	    "find",
	    "listcommands",
	    "sv_cheats = 1 ( def. \"1\" , bool, no flags )",
	    "x_zqfps = 0 ( def. \"0\" , bool, no flags )",
	    "zqcommand - runs something",
	    "zqfps_b = 2 ( def. \"2\" , int, no flags ) - second",
	    "zqnohelp = text ( def. \"text\" , string, no flags )",
	    "zqnonvanilla = 1 ( def. \"1\" , float, nonvanilla )",
	};
	for (const std::string &line : expected) EXPECT_NE(std::find(entries.begin(), entries.end(), line), entries.end()) << line;

	std::vector<std::string> names;
	for (const std::string &line : entries) {
		// The name ends at the first space. A line without one, such as "find", is kept whole,
		// because find() then returns npos.
		names.push_back(line.substr(0, line.find(' ')));
		EXPECT_NE(names.back(), "zqfps_hidden");
		EXPECT_NE(names.back(), "zqfps_dev");
	}
	EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

	size_t visible = 0;
	// Adds 1 for each setting that has neither of the two flags. With the count equal to the
	// number of entries, a visible setting cannot be dropped without something else being printed
	// in its place.
	for (const ConVar *cv : convar->getConVarArray()) visible += (cv->getFlags() & (FCVAR_HIDDEN | FCVAR_DEVELOPMENTONLY)) == 0;
	EXPECT_EQ(entries.size(), visible);
}

// ---- secret values -------------------------------------------------------------------------

TEST_F(ConVarTest, SecretValuesAreNeverShown) {
	// TearDown() empties this again, which the test of the empty secret relies on.
	zqsecret_password.setValue(EngineString("hunter2"));
	EXPECT_EQ(str(zqsecret_password.getString()), "hunter2");  // the code that needs it reads it
	// The mask is a fixed text and does not give away the length: seven characters show as eight
	// stars.
	EXPECT_EQ(str(zqsecret_password.getDisplayString()), ConVar::SECRET_MASK);
	EXPECT_EQ(str(zqsecret_key.getDisplayString()), ConVar::SECRET_MASK);
	// A built-in default can be secret too, so it has a masked form of its own.
	EXPECT_EQ(str(zqsecret_key.getDefaultDisplayString()), ConVar::SECRET_MASK);

	LogCapture log;
	// All the listings go into one capture, so the searches below cover every one of them.
	byName("listcommands")->exec();
	run("help", "zqsecret_password");
	run("help", "zqsecret_key");
	run("find", "zqsecret");
	const std::string text = log.text();

	EXPECT_EQ(text.find("hunter2"), std::string::npos);
	EXPECT_EQ(text.find("builtin-key"), std::string::npos);
	// The empty default is printed as empty, while the non-empty default of zqsecret_key on the
	// next line is masked.
	EXPECT_NE(text.find("zqsecret_password = ******** ( def. \"\" , string, secret ) - the room password\n"), std::string::npos);
	EXPECT_NE(text.find("zqsecret_key = ******** ( def. \"********\" , string, secret )\n"), std::string::npos);
	EXPECT_NE(text.find("\nzqsecret_key\nzqsecret_password\n"), std::string::npos);  // find shows names only
}

TEST_F(ConVarTest, EmptySecretShowsEmpty) {
	// An empty secret is not masked, so a listing still shows whether one is set.
	EXPECT_EQ(str(zqsecret_password.getDisplayString()), "");
	EXPECT_EQ(str(zqsecret_password.getDefaultDisplayString()), "");
	// Without the secret flag the display text is simply the value's text.
	EXPECT_EQ(str(zqfps_a.getDisplayString()), "1");
}

}  // namespace
