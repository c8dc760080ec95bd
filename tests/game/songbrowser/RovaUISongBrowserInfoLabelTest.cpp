// The info label's lines from a difficulty record under the live speed and mods, their colours,
// the offset line that only shows when there is an offset, the tooltip's times and windows, and
// the search box: its result line, its fixed-filter form and its widening for a long text. The game
// runs headless on the working folder's fonts; drawing goes to a recording renderer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaBeatmap.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISearchOverlay.h"
#include "songbrowser/RovaUISongBrowserInfoLabel.h"
#include "support/HUDTestSupport.h"
#include "support/RecordingGraphics.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

// A beatmap with a difficulty selected and nothing loaded.
class SelectedBeatmap : public RovaBeatmap {
public:
	// Puts the difficulty straight into the base class without loading anything. The pointer is
	// the caller's, so the record has to outlive this object.
	SelectedBeatmap(Rova *app, RovaDatabaseBeatmap *difficulty) : RovaBeatmap(app) { m_selectedDifficulty = difficulty; }
};

class RovaUISongBrowserInfoLabelTest : public ::testing::Test {
protected:
	RovaUISongBrowserInfoLabelTest() {
		difficulty.artist = "Artist";
		difficulty.title = "Song";
		difficulty.difficultyName = "Insane";
		difficulty.creator = "Mapper";
		difficulty.lengthMS = 185000;
		difficulty.minBPM = difficulty.maxBPM = difficulty.mostCommonBPM = 120;
		difficulty.numObjects = 300;
		difficulty.numCircles = 200;
		difficulty.numSliders = 95;
		difficulty.numSpinners = 5;
		difficulty.CS = 4.0f;
		difficulty.AR = 9.0f;
		difficulty.OD = 8.0f;
		difficulty.HP = 6.0f;
		difficulty.starsNoMod = 5.25f;
		difficulty.beatmapID = 42;
		difficulty.beatmapSetID = 7;
		label.setFromBeatmap(nullptr, &difficulty);
	}
	// Two tests give the song browser a beatmap from their own stack, which is gone by the time
	// this runs. Clearing the pointer here, while game still exists, keeps the browser from
	// reaching it during shutdown.
	~RovaUISongBrowserInfoLabelTest() override { game.app->getSongBrowser()->setSelectedBeatmap(nullptr); }

	// Lines drawn in the label's colour (every one comes after its black shadow).
	std::vector<std::string> drawnLines() {
		RecordingGraphics g;
		label.draw(&g);
		std::vector<std::string> lines;
		// A recorded call is the word text, the string, then at and the position. Five characters
		// are skipped in front, and the cut is made at the last " at ", so a string that contains
		// those letters stays whole.
		for (const std::string &call : g.named("text")) lines.push_back(call.substr(5, call.rfind(" at ") - 5));
		std::vector<std::string> coloured;
		for (size_t i = 1; i < lines.size(); i += 2) coloured.push_back(lines[i]);
		return coloured;
	}
	void setMods(const std::string &mods) {
		convar->getConVarByName("rova_mods")->setValue(EngineString(mods.c_str()));
		game.app->updateMods();
	}

	// The order matters: difficulty and label are built from game.app, so game comes first and, as
	// members are destroyed in reverse, goes last.
	RovaHeadless game{new DiskRovaTestEnvironment()};
	RovaDatabaseBeatmap difficulty{game.app, "", ""};
	RovaUISongBrowserInfoLabel label{game.app, 10, 10, 500, 120, ""};
};

TEST_F(RovaUISongBrowserInfoLabelTest, TheSongLineScalesLengthAndBPMWithTheSpeedAndTakesItsColour) {
	struct Case {
		float speed;
		int minBPM, maxBPM;
		const char *line;
		Color color;
	};
	// At speed 1.5 the 185 s become 123.3, shown as 02:03, and 120 BPM becomes 180. At 0.75 they
	// become 246.7 s, shown as 04:06; 100 to 200 BPM reads 75-150, and the fixture's most common
	// BPM of 120 gives the 90 in brackets.
	const Case cases[] = {
	    {1.0f, 120, 120, "Length: 03:05 BPM: 120 Objects: 300", 0xffffffff},
	    {1.5f, 120, 120, "Length: 02:03 BPM: 180 Objects: 300", 0xFFFF7F7F},
	    {0.75f, 100, 200, "Length: 04:06 BPM: 75-150 (90) Objects: 300", 0xFFADD8E6},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.line);
		ScopedConVar speed("rova_speed_override", c.speed);
		difficulty.minBPM = c.minBPM;
		difficulty.maxBPM = c.maxBPM;
		label.setFromBeatmap(nullptr, &difficulty);
		EXPECT_EQ(std::string(label.buildSongInfoString().toUtf8()), c.line);
		EXPECT_EQ(label.getSongInfoColor(), c.color);
	}
	EXPECT_EQ(std::string(label.buildTitleString().toUtf8()), "Artist - Song [Insane]");
	EXPECT_EQ(std::string(label.buildSubTitleString().toUtf8()), "Mapped by Mapper");
}

TEST_F(RovaUISongBrowserInfoLabelTest, TheDifficultyLineMarksAPendingCalculationAndTakesTheModsColour) {
	EXPECT_EQ(std::string(label.buildDiffInfoString().toUtf8()), "CS:4 AR:9 OD:8 HP:6 Stars:5.25 *") << "nothing calculated yet";
	{
		ScopedConVar off("rova_songbrowser_dynamic_star_recalc", 0.0f);
		EXPECT_EQ(std::string(label.buildDiffInfoString().toUtf8()), "CS:4 AR:9 OD:8 HP:6 Stars:5.25");
	}
	struct Case {
		const char *mods;
		Color color;
	};
	// With both mods on, the colour of ez wins over that of hr.
	for (const Case &c : {Case{"", 0xffffffff}, Case{"hr", 0xFFFF7F7F}, Case{"ez", 0xFFADD8E6}, Case{"ezhr", 0xFFADD8E6}}) {
		setMods(c.mods);
		EXPECT_EQ(label.getDiffInfoColor(), c.color) << c.mods;
	}
	setMods("");

	// With a selected beatmap the values are the effective ones: double time shortens the
	// approach and the windows, which read as higher AR and OD.
	SelectedBeatmap beatmap(game.app, &difficulty);
	game.app->getSongBrowser()->setSelectedBeatmap(&beatmap);
	ScopedConVar speed("rova_speed_override", 1.5f);
	// On the usual scales AR 9 is 600 ms, which speed 1.5 shortens to 400: 5 + (1200 - 400) / 150
	// = 10.33. OD 8 is a window of 32 ms, shortened to 21.33: (80 - 21.33) / 6 = 9.78. CS and HP
	// do not change with the speed.
	EXPECT_EQ(std::string(label.buildDiffInfoString().toUtf8()), "CS:4 AR:10.3 OD:9.78 HP:6 Stars:5.25 *");
}

TEST_F(RovaUISongBrowserInfoLabelTest, TheOffsetLineShowsOnlyWithAnOffset) {
	EXPECT_EQ(drawnLines().size(), 4u);
	difficulty.localoffset = 15;
	label.setFromBeatmap(nullptr, &difficulty);
	const std::vector<std::string> lines = drawnLines();
	// One offset other than zero is enough: the line then gives both, the online one as 0. The
	// size is asserted because lines[4] is read next.
	ASSERT_EQ(lines.size(), 5u);
	EXPECT_EQ(lines[4], "Your Offset: 15 ms / Online Offset: 0 ms");
}

TEST_F(RovaUISongBrowserInfoLabelTest, TheTooltipGivesTheTimesAndWindowsAtTheSpeedPlayed) {
	EXPECT_TRUE(label.buildTooltipLines().empty()) << "no selected beatmap, no tooltip";
	SelectedBeatmap beatmap(game.app, &difficulty);
	game.app->getSongBrowser()->setSelectedBeatmap(&beatmap);
	struct Case {
		float speed;
		std::vector<std::string> lines;
	};
	// The approach time and the windows are divided by the speed, as in 31.5 / 1.5 = 21, while the
	// spinner value and the radius stay. The rates per minute grow with it and are cut, not
	// rounded: 200 circles in 185 s are 64.86 a minute, so 64, and at 1.5 they are 97.3, so 97.
	const Case cases[] = {
	    {1.0f,
	     {"Approach time: 600.00ms", "300: +-31.50ms", "100: +-75.50ms", " 50: +-119.50ms", "Spinner difficulty: 6.50",
	      "Hit object radius: 36.49", "Circles: 200, Sliders: 95, Spinners: 5", "OPM: 97, CPM: 64, SPM: 30", "ID: 42, SetID: 7"}},
	    {1.5f,
	     {"Approach time: 400.00ms", "300: +-21.00ms", "100: +-50.33ms", " 50: +-79.67ms", "Spinner difficulty: 6.50",
	      "Hit object radius: 36.49", "Circles: 200, Sliders: 95, Spinners: 5", "OPM: 145, CPM: 97, SPM: 46", "ID: 42, SetID: 7"}},
	};
	for (const Case &c : cases) {
		ScopedConVar speed("rova_speed_override", c.speed);
		std::vector<std::string> lines;
		for (const EngineString &line : label.buildTooltipLines()) lines.push_back(line.toUtf8());
		// The extra line is the MD5 one at the end, which is checked by its prefix and left out of
		// the exact comparison.
		ASSERT_EQ(lines.size(), c.lines.size() + 1) << c.speed;
		EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), c.lines) << c.speed;
		EXPECT_EQ(lines.back().substr(0, 5), "MD5: ");
	}
	// The change shows in the tooltip without another setFromBeatmap call. Index 7 is the line
	// with the rates, where the length is the divisor and zero needs its own answer.
	difficulty.lengthMS = 0;
	EXPECT_EQ(std::string(label.buildTooltipLines()[7].toUtf8()), "OPM: 0, CPM: 0, SPM: 0") << "no length, no rates";
}

// ---- the search box --------------------------------------------------------------------------------------------

class RovaUISearchOverlayTest : public ::testing::Test {
protected:
	// The box's fill and the coloured texts (each after its black shadow).
	struct Drawn {
		std::string box;
		std::vector<std::string> texts;
	};
	Drawn draw() {
		RecordingGraphics g;
		overlay.draw(&g);
		Drawn out;
		const std::vector<std::string> fills = g.named("fill");
		// The first fill is taken as the box. If nothing was filled, the string stays empty and
		// the sscanf checks on it fail.
		if (!fills.empty()) out.box = fills.front();
		const std::vector<std::string> texts = g.named("text");
		for (size_t i = 1; i < texts.size(); i += 2) out.texts.push_back(texts[i]);
		return out;
	}
	float fh() const { return engine->getResourceManager()->getFont("FONT_DEFAULT")->getHeight(); }

	RovaHeadless game{new DiskRovaTestEnvironment()};
	RovaUISearchOverlay overlay{game.app, 700, 100, 500, 400, ""};
};

TEST_F(RovaUISearchOverlayTest, TheResultLineCountsTheMatchesInTheSingularForOne) {
	// With a search text set, the box draws the label, the text and the result line in that order,
	// so index 2 is the result.
	overlay.setSearchString("night");
	struct Case {
		int found;
		bool searching;
		const char *line;
	};
	// A count of -1 gives the reset hint without claiming that nothing was found, unlike 0. The
	// last case shows that a running search hides the count of 3.
	for (const Case &c : {Case{-1, false, "Hit ESC to reset."}, Case{0, false, "No matches found. Hit ESC to reset."},
	                      Case{1, false, "1 match found!"}, Case{12, false, "12 matches found!"}, Case{3, true, "Searching, please wait ..."}}) {
		overlay.setNumFoundResults(c.found);
		overlay.setSearching(c.searching);
		const Drawn drawn = draw();
		ASSERT_EQ(drawn.texts.size(), 3u) << c.line;
		EXPECT_EQ(drawn.texts[2].substr(5, drawn.texts[2].rfind(" at ") - 5), c.line);
	}
	overlay.setDrawNumResults(false);
	EXPECT_EQ(draw().texts.size(), 2u) << "no result line";
}

TEST_F(RovaUISearchOverlayTest, AnEmptySearchWithAFixedFilterShowsItBesideTheLabelInAFaintTallerBox) {
	overlay.setHardcodedSearchString("stars>5");
	RecordingGraphics g;
	overlay.draw(&g);
	const std::vector<std::string> colors = g.named("color");
	// The first colour set is the box's: black with an alpha of hex 1e, which is 30 of 255.
	EXPECT_EQ(colors.front(), "color 1e000000");
	int x = 0, y = 0, w = 0, h = 0;
	ASSERT_EQ(std::sscanf(g.named("fill").front().c_str(), "fill %d %d %d %d", &x, &y, &w, &h), 4);
	EXPECT_EQ(h, static_cast<int>(fh() * 4.5f));
	const Drawn drawn = draw();
	ASSERT_EQ(drawn.texts.size(), 3u);
	float labelY = 0, filterY = 0, typeY = 0, dummy = 0;
	char text[64];
	ASSERT_EQ(std::sscanf(drawn.texts[0].c_str(), "text Search: at %f %f", &dummy, &labelY), 2);
	// The limit of 63 leaves room for the terminator in text. Reading stops at a space, so this
	// works for a filter of one word.
	ASSERT_EQ(std::sscanf(drawn.texts[1].c_str(), "text %63s at %f %f", text, &dummy, &filterY), 3);
	EXPECT_STREQ(text, "stars>5");
	EXPECT_FLOAT_EQ(filterY, labelY) << "the filter follows the label on its line";
	EXPECT_NE(drawn.texts[2].find("Type to search!"), std::string::npos);
	ASSERT_EQ(std::sscanf(drawn.texts[2].c_str(), "text Type to search! at %f %f", &dummy, &typeY), 2);
	EXPECT_FLOAT_EQ(typeY, labelY + 1.5f * fh()) << "the text a line below";
}

TEST_F(RovaUISearchOverlayTest, ASearchWiderThanTheScreenWidensTheBoxToTheLeft) {
	overlay.setNumFoundResults(4);
	overlay.setSearchString("short");
	int x1 = 0, w1 = 0, x2 = 0, w2 = 0, y = 0, h = 0;
	ASSERT_EQ(std::sscanf(draw().box.c_str(), "fill %d %d %d %d", &x1, &y, &w1, &h), 4);
	overlay.setSearchString(std::string(200, 'w').c_str());
	ASSERT_EQ(std::sscanf(draw().box.c_str(), "fill %d %d %d %d", &x2, &y, &w2, &h), 4);
	EXPECT_GT(w2, w1);
	// The box grows to the left alone: one that spans 600 to 800 and has to be 500 wide would span
	// 300 to 800.
	EXPECT_EQ(x1 + w1, x2 + w2) << "the right edge stays";
	EXPECT_EQ(x2, x1 - (w2 - w1));
	EXPECT_LE(x2 + w2, Rova::getScreenWidth());
}

}  // namespace
