// skin.ini: the reader as a table of file texts to the values they change, and the part of the
// skin load that reads its own file or the default skin's, with the notifications of a failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ConVar.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinIni.h"
#include "renderer/Image.h"
#include "support/LogCapture.h"
#include "support/SkinFixture.h"

namespace {

// Every value that differs from a fresh skin's, as "name=value" separated by blanks.
std::string changes(const RovaSkinIniValues &v) {
	// Comparison with a default-constructed object means that a value set and then set back to its
	// default prints nothing. Cases such as "SliderStyle: 1" followed by "SliderStyle: 3" rely on
	// this.
	const RovaSkinIniValues d;
	std::string out;
	auto add = [&out](const std::string &item) { out += (out.empty() ? "" : " ") + item; };
	// %g prints 2.5 rather than 2.500000, which keeps the expected texts short.
	auto number = [](double value) {
		char text[32];
		std::snprintf(text, sizeof(text), "%g", value);
		return std::string(text);
	};
	// Eight hex digits with alpha first, so the opaque colour 1,2,3 reads ff010203.
	auto color = [](Color c) {
		char text[16];
		std::snprintf(text, sizeof(text), "%08x", static_cast<unsigned>(c));
		return std::string(text);
	};
	// The order of the output is fixed by these lines, not by the file. A text that sets rotate,
	// expand and centre is expected as centre, rotate, expand. A NaN that got through the parser
	// would also show, because it compares unequal to any default.
	if (v.version != d.version) add("version=" + number(v.version));
	if (v.animationFramerate != d.animationFramerate) add("animationFramerate=" + number(v.animationFramerate));
	if (v.cursorCentre != d.cursorCentre) add("cursorCentre=" + std::to_string(v.cursorCentre));
	if (v.cursorRotate != d.cursorRotate) add("cursorRotate=" + std::to_string(v.cursorRotate));
	if (v.cursorExpand != d.cursorExpand) add("cursorExpand=" + std::to_string(v.cursorExpand));
	if (v.sliderBallFlip != d.sliderBallFlip) add("sliderBallFlip=" + std::to_string(v.sliderBallFlip));
	if (v.allowSliderBallTint != d.allowSliderBallTint) add("allowSliderBallTint=" + std::to_string(v.allowSliderBallTint));
	if (v.sliderStyle != d.sliderStyle) add("sliderStyle=" + std::to_string(v.sliderStyle));
	if (v.hitCircleOverlayAboveNumber != d.hitCircleOverlayAboveNumber)
		add("hitCircleOverlayAboveNumber=" + std::to_string(v.hitCircleOverlayAboveNumber));
	// The list is printed whenever it is not empty, because a fresh object holds no combo colours.
	// The four usual ones appear only after a skin load, not from the parser.
	if (!v.comboColors.empty()) {
		std::string list;
		for (Color c : v.comboColors) list += (list.empty() ? "" : ",") + color(c);
		add("comboColors=" + list);
	}
	if (v.spinnerApproachCircleColor != d.spinnerApproachCircleColor) add("spinnerApproachCircle=" + color(v.spinnerApproachCircleColor));
	if (v.sliderBorderColor != d.sliderBorderColor) add("sliderBorder=" + color(v.sliderBorderColor));
	// The flag decides here, not the colour, so an override that happens to equal the default
	// colour would still be reported.
	if (v.sliderTrackOverrideSet) add("sliderTrackOverride=" + color(v.sliderTrackOverride));
	if (v.sliderBallColor != d.sliderBallColor) add("sliderBall=" + color(v.sliderBallColor));
	if (v.songSelectActiveTextColor != d.songSelectActiveTextColor) add("songSelectActiveText=" + color(v.songSelectActiveTextColor));
	if (v.songSelectInactiveTextColor != d.songSelectInactiveTextColor)
		add("songSelectInactiveText=" + color(v.songSelectInactiveTextColor));
	if (v.inputOverlayTextColor != d.inputOverlayTextColor) add("inputOverlayText=" + color(v.inputOverlayTextColor));
	// The quotes make blanks at the end visible, as in 'numbers ', where the trailing blank is
	// part of the value.
	if (v.comboPrefix != d.comboPrefix) add("comboPrefix='" + v.comboPrefix + "'");
	if (v.scorePrefix != d.scorePrefix) add("scorePrefix='" + v.scorePrefix + "'");
	if (v.hitCirclePrefix != d.hitCirclePrefix) add("hitCirclePrefix='" + v.hitCirclePrefix + "'");
	if (v.comboOverlap != d.comboOverlap) add("comboOverlap=" + std::to_string(v.comboOverlap));
	if (v.scoreOverlap != d.scoreOverlap) add("scoreOverlap=" + std::to_string(v.scoreOverlap));
	if (v.hitCircleOverlap != d.hitCircleOverlap) add("hitCircleOverlap=" + std::to_string(v.hitCircleOverlap));
	return out;
}

// Each call starts from fresh values, so no row of the table can inherit anything from the row
// before it.
std::string parsed(const std::string &text) {
	RovaSkinIniValues values;
	RovaSkinIni::parse(text, values);
	return changes(values);
}

}  // namespace

TEST(RovaSkinIniParse, FileTextsSetTheirValues) {
	// Version accepts any text containing "latest", and exactly "User"; both give 2.5. The match
	// is case-sensitive, so "user" is handled like other text that is no number and gives 0, as do
	// nan and inf. A blank version is ignored. A frame rate behaves differently: nan, inf and
	// 1e999 keep the earlier value, while -3 puts the default back.
	struct Case {
		// Integers follow the C prefixes: 0x10 is 16 and 010 is 8. Switches count any non-zero
		// number as on, but a negative one as off, so -5 turns CursorRotate off, and a value that
		// is no number leaves the switch alone.
		const char *text;
		// Colour parts keep their low byte: 300 becomes 2c (300 - 256 = 44) and -1 becomes ff.
		// Combo colours are appended in file order, whatever number follows the word, so two
		// Combo1 lines give two colours. A blank before the colon is accepted there but not for
		// SliderBorder.
		const char *changes;
	};
	// A header that is not recognised leaves the current section in force, so keys after [Extra]
	// still count as [Fonts], and keys after [colours] as [General]. In prefixes backslashes
	// become slashes. A whole path component of ".." is refused, while names that merely contain
	// dots, such as a..b, are kept. A refused prefix leaves the earlier value, so "ok" survives a
	// later "\abs".
	const Case cases[] = {
	    // [General], the section before any header.
	    {"", ""},
	    {"Version: latest", "version=2.5"},
	    {"Version: User", "version=2.5"},
	    {"Version: my latest skin", "version=2.5"},
	    {"Version: user", "version=0"},
	    {"Version: 2.7", "version=2.7"},
	    {"  Version  :2.7 beta", "version=2.7"},
	    {"Version:", ""},
	    {"Version:   ", ""},
	    {"Version: new", "version=0"},
	    {"Version: nan", "version=0"},
	    {"Version: inf", "version=0"},
	    {"Version: 1e999", "version=0"},
	    {"version: 2", ""},
	    {"CursorRotate: 0", "cursorRotate=0"},
	    {"CursorRotate: -5\nCursorExpand: 0x0\nCursorCentre: 00", "cursorCentre=0 cursorRotate=0 cursorExpand=0"},
	    {"CursorRotate: 0\nCursorRotate: 0x10", ""},
	    {"CursorRotate: 0 // off", "cursorRotate=0"},
	    {"CursorRotate: off", ""},
	    {"SliderBallFlip: 0\nAllowSliderBallTint: 1", "sliderBallFlip=0 allowSliderBallTint=1"},
	    {"HitCircleOverlayAboveNumer: 0", "hitCircleOverlayAboveNumber=0"},
	    {"HitCircleOverlayAboveNumber: 0", "hitCircleOverlayAboveNumber=0"},
	    {"SliderStyle: 1", "sliderStyle=1"},
	    {"SliderStyle: 1\nSliderStyle: 3", ""},
	    {"AnimationFramerate: 24.5", "animationFramerate=24.5"},
	    {"AnimationFramerate: 5\nAnimationFramerate: -3", ""},
	    {"AnimationFramerate: 5\nAnimationFramerate: nan", "animationFramerate=5"},
	    {"AnimationFramerate: 5\nAnimationFramerate: inf", "animationFramerate=5"},
	    {"AnimationFramerate: 5\nAnimationFramerate: 1e999", "animationFramerate=5"},
	    // A byte-order mark and carriage returns.
	    {"\xEF\xBB\xBF" "CursorExpand: 0\r\n", "cursorExpand=0"},
	    {"[Fonts]\r\nScorePrefix: s\r\n", "scorePrefix='s'"},
	    // Comments: "//" at byte 0, 1 or 2 only.
	    {"//[Fonts]\nScorePrefix: s", ""},
	    {"  //[Fonts]\nScorePrefix: s", ""},
	    {"   //[Fonts]\nScorePrefix: s", "scorePrefix='s'"},
	    {"x //[Fonts]\nScorePrefix: s", ""},
	    // [Colours]
	    {"[Colours]\nSliderBorder : 1,2,3", ""},
	    {"[Colours]\nSliderBorder: 1 , 2 , 3", "sliderBorder=ff010203"},
	    {"[Colours]\nCombo1: 1,2,3\nCombo1 : 4 , 5 , 6", "comboColors=ff010203,ff040506"},
	    {"[Colours]\nCombo2: 300,-1,0", "comboColors=ff2cff00"},
	    {"[Colours]\nCombo1: 99999999999,0,-99999999999", "comboColors=ffff0000"},
	    {"[Colours]\nCombo1: 0x10,010,nan", ""},
	    {"[Colours]\nCombo: 1,2,3\nCombo1: 1,2", ""},
	    {"[Colours]\nSpinnerApproachCircle: 1,2,3\nSliderBall: 4,5,6", "spinnerApproachCircle=ff010203 sliderBall=ff040506"},
	    {"[Colours]\nSliderTrackOverride: 7,8,9", "sliderTrackOverride=ff070809"},
	    {"[Colours]\nSongSelectActiveText: 1,1,1\nSongSelectInactiveText: 2,2,2\nInputOverlayText: 3,3,3",
	     "songSelectActiveText=ff010101 songSelectInactiveText=ff020202 inputOverlayText=ff030303"},
	    {"[Colors]\nSliderBall: 4,5,6", "sliderBall=ff040506"},
	    {"[colours]\nSliderBall: 4,5,6", ""},
	    {"[Colours]\nCursorCentre: 0", ""},
	    {"[Fonts]\n[General]\nCursorCentre: 0", "cursorCentre=0"},
	    // [Fonts]
	    {"[Fonts]\nComboOverlap: 0x10\nScoreOverlap: 010\nHitCircleOverlap: -3", "comboOverlap=16 scoreOverlap=8 hitCircleOverlap=-3"},
	    {"[Fonts]\n[Extra]\nScorePrefix: s", "scorePrefix='s'"},
	    {"[Fonts]\nScorePrefix: numbers ", "scorePrefix='numbers '"},
	    {"[Fonts]\nHitCirclePrefix: fonts\\circle", "hitCirclePrefix='fonts/circle'"},
	    {"[Fonts]\nComboPrefix: sub\\score", "comboPrefix='sub/score'"},
	    {"[Fonts]\nComboPrefix: a..b/..c", "comboPrefix='a..b/..c'"},
	    // Prefixes that would leave the skin folder are refused.
	    {"[Fonts]\nScorePrefix: ..\\..\\x", ""},
	    {"[Fonts]\nScorePrefix: sub/../../x", ""},
	    {"[Fonts]\nScorePrefix: ..", ""},
	    {"[Fonts]\nComboPrefix: /abs", ""},
	    {"[Fonts]\nHitCirclePrefix: C:\\x", ""},
	    {"[Fonts]\nHitCirclePrefix: c:x", ""},
	    {"[Fonts]\nScorePrefix: ok\nScorePrefix: \\abs", "scorePrefix='ok'"},
	};
	// The loop uses EXPECT, so one failing text does not hide the others, and the message prints
	// the text that failed.
	for (const Case &c : cases) EXPECT_EQ(parsed(c.text), c.changes) << "skin.ini: \"" << c.text << "\"";
}

TEST(RovaSkinIniParse, TextValuesAreCutAt1023BytesAndRefusedPrefixesAreLogged) {
	RovaSkinIniValues values;
	// One value lies well above the limit and one exactly on it: 2000 bytes are cut to 1023, and
	// 1023 bytes must arrive whole.
	RovaSkinIni::parse("[Fonts]\nScorePrefix: " + std::string(2000, 'a') + "\nComboPrefix: " + std::string(1023, 'b'), values);
	EXPECT_EQ(values.scorePrefix, std::string(1023, 'a'));
	EXPECT_EQ(values.comboPrefix, std::string(1023, 'b'));

	// The capture begins after the first parse, so what it holds belongs to the refused prefix
	// alone.
	LogCapture log;
	RovaSkinIni::parse("[Fonts]\nHitCirclePrefix: ..\\other\\default", values);
	// The message shows forward slashes although the file has backslashes, so the conversion
	// happens before the prefix is judged.
	EXPECT_TRUE(log.contains("HitCirclePrefix \"../other/default\""));
	EXPECT_TRUE(values.hitCirclePrefix.empty());
}

// ---- reading the skin's file during the load ----------------------------------------------------

using RovaSkinIniLoadTest = SkinFixture;

TEST_F(RovaSkinIniLoadTest, TheSkinsFileOrTheDefaultOneIsReadAndAFailureIsNotified) {
	struct Case {
		const char *label;
		// Null and empty are different cases. An empty file is found and read, so the default file
		// is not consulted and the version stays 1, while a missing file leads on to the default
		// one.
		const char *skinIni;     // null: no file
		const char *defaultIni;  // null: no file
		const char *selected;    // rova_skin
		// This is the last path tried, even when it could not be opened: with neither file present
		// it still names the default one.
		const char *readPath;
		float version;
		const char *notification;  // empty: none
	};
	const Case cases[] = {
	    {"own file", "Version: 2.2", "Version: latest", "own", "./Skins/own/skin.ini", 2.2f, ""},
	    {"own empty file", "", "Version: latest", "own", "./Skins/own/skin.ini", 1.0f, ""},
	    {"default file", nullptr, "Version: latest", "own", ".//materials/default/skin.ini", 2.5f, "Error: Couldn't load skin.ini!"},
	    {"chosen as default", nullptr, "Version: latest", "default", ".//materials/default/skin.ini", 2.5f, ""},
	    {"neither file", nullptr, nullptr, "own", ".//materials/default/skin.ini", 1.0f, "Error: Couldn't load DEFAULT skin.ini!!!"},
	};
	// This setting does not choose the folder, since every case loads "own". It decides whether a
	// missing skin.ini is worth a notification: with "default" selected, falling back is silent
	// for the player.
	ConVar *selected = standInConVar("rova_skin", "default");
	const EngineString previous = selected->getString();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		// Both files are removed first, so each case starts from none. Removing a file that does
		// not exist is no error, which covers the first pass.
		std::filesystem::remove(skinFile("own", "skin.ini"));
		std::filesystem::remove(defaultFile("skin.ini"));
		if (c.skinIni != nullptr) {
			ASSERT_TRUE(SkinFiles::writeText(skinFile("own", "skin.ini"), c.skinIni));
		}
		if (c.defaultIni != nullptr) {
			ASSERT_TRUE(SkinFiles::writeText(defaultFile("skin.ini"), c.defaultIni));
		}
		selected->setValue(EngineString(c.selected));
		// The host lives through the whole loop, so notifications from the previous case would
		// spoil the count below.
		host.notifications.clear();

		LogCapture log;
		std::unique_ptr<RovaSkin> skin = load("own", &host);
		EXPECT_EQ(skin->getSkinIniFilePath(), c.readPath);
		EXPECT_FLOAT_EQ(skin->version, c.version);
		// None of the files sets a combo colour, so the load supplies its own four. They are
		// expected in every case, including the one without any file.
		EXPECT_EQ(skin->comboColors, (std::vector<Color>{0xffffc000, 0xff00ca00, 0xff127cff, 0xfff21839}));
		EXPECT_TRUE(log.contains("RovaSkin: Version "));
		// The log line depends on the missing file alone. It is written for "chosen as default"
		// too, where no notification follows.
		EXPECT_EQ(log.contains("RovaSkin Error: Couldn't load ./Skins/own/skin.ini\n"), c.skinIni == nullptr);
		if (std::string(c.notification).empty()) {
			EXPECT_TRUE(host.notifications.empty());
		} else {
			// The count is asserted because the lines below index the first entry.
			ASSERT_EQ(host.notifications.size(), 1u);
			EXPECT_EQ(host.notifications[0].text, c.notification);
			EXPECT_EQ(host.notifications[0].color, 0xffff0000u);
			EXPECT_FALSE(host.notifications[0].waitForKey);
			EXPECT_LT(host.notifications[0].duration, 0.0f);
		}
	}
	selected->setValue(previous);
}

TEST_F(RovaSkinIniLoadTest, NumberPrefixesFromSkinIniNameSubFoldersButNeverLeaveTheSkin) {
	for (const char *file : {"fonts/score-0.png", "fonts/score-x.png", "circle-1.png"}) {
		ASSERT_TRUE(SkinFiles::writePng(skinFile("fonts", file)));
	}
	// This file sits where the combo prefix would lead if it were followed. Without it, a prefix
	// that escaped would look the same as a file that was not found.
	ASSERT_TRUE(SkinFiles::writePng(skinFile("other", "combo-2.png")));
	// The skin has no score-2.png of its own, so this digit can only come from the default folder.
	ASSERT_TRUE(SkinFiles::writePng(defaultFile("score-2.png")));
	// The prefixes use single backslashes in the written file; the doubled ones here are C++
	// escapes. The combo prefix points one folder up, into the other skin.
	ASSERT_TRUE(SkinFiles::writeText(skinFile("fonts", "skin.ini"),
	                                  "[Colours]\nCombo1: 10,20,30\n[Fonts]\nScorePrefix: fonts\\score\nHitCirclePrefix: circle\n"
	                                  "ComboPrefix: ..\\other\\combo\nHitCircleOverlap: 3\n"));

	LogCapture log;
	std::unique_ptr<RovaSkin> skin = load("fonts");
	finishLoading();
	EXPECT_EQ(skin->scorePrefix, "fonts/score");
	// "fonts" appears twice because the first is the skin's folder and the second comes from the
	// prefix.
	EXPECT_EQ(skin->score0->getFilePath(), "./Skins/fonts/fonts/score-0.png");
	EXPECT_EQ(skin->scoreX->getFilePath(), "./Skins/fonts/fonts/score-x.png");
	EXPECT_EQ(skin->default1->getFilePath(), "./Skins/fonts/circle-1.png");
	// The refused combo prefix is the fixed one: combo digits come from the score files.
	EXPECT_TRUE(skin->comboPrefix.empty());
	// With an empty combo prefix the digit falls back to the score digit. The skin lacks
	// fonts/score-2.png, so the default folder answers, under the plain name without the sub
	// folder.
	EXPECT_EQ(skin->combo2->getFilePath(), ".//materials/default/score-2.png");
	// 10, 20, 30 are 0a, 14, 1e. One colour from the file replaces the four built-in ones instead
	// of joining them.
	EXPECT_EQ(skin->comboColors, (std::vector<Color>{0xff0a141e}));
	EXPECT_TRUE(log.contains("RovaSkin: HitCircleOverlap = 3\n"));
	EXPECT_TRUE(log.contains("ComboPrefix \"../other/combo\""));
}
