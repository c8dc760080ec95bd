// The HUD over a play: what it draws in which order under which switches, where the skin digits
// of score, accuracy and combo land, the score bar's colours, end pictures and smoothing, the
// frame-rate counter and the values the statistics are given. The game runs headless on the
// generated default skin, whose images really decode, with a beatmap and score set by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AnimationHandler.h"
#include "Engine.h"
#include "data/RovaDifficultyCalculator.h"
#include "play/RovaScore.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"
#include "support/HUDTestSupport.h"
#include "support/RecordingGraphics.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

// One image as drawn: its element's file name (without "@2x" and ".png"), centre, scale and
// the colour and alpha set before it.
struct Drawn {
	std::string name;
	float x, y, scale;
	float w, h;  // on screen
	Color color;
	// Kept apart from the colour because setAlpha changes only this value: white followed by
	// setAlpha(0.25) is recorded as color ffffffff with alpha 0.25.
	float alpha;
};

// Every override calls its base first, so the base's list of text lines stays complete beside the
// drawn images. The named() below hides the base's function of that name, which is why tests that
// want the text lines write RecordingGraphics::named.
class ImageGraphics : public RecordingGraphics {
public:
	std::vector<Drawn> drawn;

	void setColor(Color c) override {
		RecordingGraphics::setColor(c);
		color = c;
		// A new colour replaces the alpha as well, from its top byte, so a setAlpha counts only
		// until the next setColor.
		alpha = static_cast<float>(COLOR_GET_Ai(c)) / 255.0f;
	}
	void setAlpha(float a) override {
		RecordingGraphics::setAlpha(a);
		alpha = a;
	}
	void drawImage(Image *image) override {
		RecordingGraphics::drawImage(image);
		// The placeholder is told by its pointer before a file path is asked for, so it shows up
		// in a list as MISSING and fails the comparison there.
		std::string name = image == RovaSkin::missingTexture ? "MISSING" : image->getFilePath();
		// With no slash in the path find_last_of gives npos, and npos + 1 wraps to 0, which keeps
		// the whole name.
		name = name.substr(name.find_last_of('/') + 1);
		for (const char *cut : {"@2x", ".png"})
			if (name.find(cut) != std::string::npos) name.erase(name.find(cut), std::string(cut).size());
		const Matrix4 world = getWorldMatrix();
		// The first matrix entry is the plain scale only while nothing is turned. Under a rotation
		// it is scale times the cosine of the angle, which the spinner test relies on.
		const float scale = world[0];
		drawn.push_back({name, world[12], world[13], scale, static_cast<float>(image->getWidth()) * scale,
		                 static_cast<float>(image->getHeight()) * scale, color, alpha});
	}
	// Empties both records but leaves the current colour and alpha as they were, so a test that
	// needs a certain colour sets it after the reset.
	void reset() {
		clear();
		drawn.clear();
	}
	// The element names in draw order, runs of the same name written once.
	std::vector<std::string> elements() const {
		std::vector<std::string> out;
		for (const Drawn &d : drawn) {
			// Folding the ten digit names into one keeps the expected lists independent of the
			// numbers shown: score-4, score-2, score-x becomes digits, score-x.
			const std::string name = isDigit(d.name) ? "digits" : d.name;
			if (out.empty() || out.back() != name) out.push_back(name);
		}
		return out;
	}
	std::vector<Drawn> named(const std::string &prefix) const {
		std::vector<Drawn> out;
		for (const Drawn &d : drawn)
			if (d.name.rfind(prefix, 0) == 0) out.push_back(d);
		return out;
	}
	// The length test comes first so that name[6] exists. It also drops score-dot and
	// score-percent; score-x has the right length but fails isdigit.
	static bool isDigit(const std::string &name) { return name.size() == 7 && name.rfind("score-", 0) == 0 && std::isdigit(name[6]); }

private:
	Color color = 0xffffffff;
	float alpha = 1.0f;
};

double engineClock() { return engine->getTime(); }

// Builds the line in the form the recorder writes, eight hex digits with leading zeros, so colours
// can be compared as text.
std::string colorLine(Color c) {
	char line[32];
	snprintf(line, sizeof line, "color %08x", c);
	return line;
}

// GoogleTest builds a new fixture, and with it a new game and HUD, for each test, so animation
// state and smoothed values start afresh every time.
class RovaHUDTest : public ::testing::Test {
protected:
	RovaHUDTest() {
		// Animations run on the engine's time from here on, so the frame lengths given to frames()
		// decide how far they get.
		anim->setClock(&engineClock);
		// The skin becomes ready over several frames. The limit of 2000 lets a skin that never
		// loads end in a failed check instead of an endless loop.
		for (int i = 0; i < 2000 && !(skin() != nullptr && skin()->isReady()); i++) game.frame();
		game.app->getSongBrowser()->setSelectedBeatmap(&beatmap);
		game.app->getSongBrowser()->setHasSelectedAndIsPlaying(true);
	}

	RovaSkin *skin() const { return game.app->getSkin(); }
	RovaHUD *hud() const { return game.app->getHUD(); }
	void score(uint64_t total, int combo, float accuracy) { RovaScoreTestAccess::set(game.app->getScore(), total, combo, accuracy); }
	// Draws without running a frame, so no animation moves on between two calls. The record also
	// stays in g for named() and elements().
	std::vector<Drawn> draw() {
		g.reset();
		hud()->draw(&g);
		return g.drawn;
	}
	// Frames of that length, with the HUD's update in each.
	void frames(int n, double frameTime) {
		for (int i = 0; i < n; i++) game.frame(frameTime);
	}

	// Must stay ahead of beatmap: members are built in the order they are declared, and beatmap
	// takes game.app.
	RovaHeadless game{new DiskRovaTestEnvironment()};
	RecordingHUDBeatmap beatmap{game.app};
	ImageGraphics g;
};

using ScopedElement = ScopedSkinMember<RovaSkinImage>;

// The other tests lean on these facts: real digit images, a marker that selects the marker style
// of the score bar, and digit files that double the overlap. If this one fails, look here before
// at the others.
TEST_F(RovaHUDTest, TheDefaultSkinIsLoadedWithItsTwoTimesDigits) {
	ASSERT_NE(skin(), nullptr);
	ASSERT_TRUE(skin()->isReady());
	EXPECT_NE(skin()->score0, RovaSkin::missingTexture);
	EXPECT_FALSE(skin()->scorebarMarker->isMissingTexture());
	EXPECT_TRUE(skin()->isScore02x);
}

// ---- draw order and conditions -------------------------------------------------------------------------

TEST_F(RovaHUDTest, ThePlayDrawFollowsItsSwitchesAndOrder) {
	using Names = std::vector<std::string>;
	const Names overlay = {"inputoverlay-background", "inputoverlay-key"};
	// The score has no entry of its own: its digits stand directly beside those of another
	// element, and elements() writes such a run once.
	const Names full = {"inputoverlay-background", "inputoverlay-key", "scorebar-colour", "scorebar-marker", "digits", "score-x",
	                    "circularmetre", "digits", "score-dot", "digits", "score-percent"};
	struct Case {
		const char *what;
		bool hud, togglesEverything;
		bool skippable;
		// Selects which switch governs the skip button: index 0 is the intro, a later index a
		// break. The cases at index 4 set the two switches opposite ways to show that only the
		// break switch counts there.
		int index;
		bool intro, breaks, scheduled;
		float sectionPass;
		Names expected;
	};
	Names withSkip = full;
	// The skip button is drawn after everything else, so it goes at the end of the list.
	withSkip.push_back("play-skip");
	const Case cases[] = {
	    {"everything on, nothing to skip", true, true, false, 0, true, true, false, 0.0f, full},
	    {"the intro is skipped", true, true, true, 0, true, true, false, 0.0f, withSkip},
	    {"intro skipping off", true, true, true, 0, false, true, false, 0.0f, full},
	    {"a later break", true, true, true, 4, false, true, false, 0.0f, withSkip},
	    {"break skipping off", true, true, true, 4, true, false, false, 0.0f, full},
	    {"a skip already scheduled", true, true, true, 0, true, true, true, 0.0f, full},
	    {"HUD off hides everything but the skip", false, true, true, 0, true, true, false, 0.0f, {"play-skip"}},
	    {"HUD off without the toggle keeps the input overlay", false, false, false, 0, true, true, false, 0.0f, overlay},
	    {"the section pass shows without the HUD", false, true, false, 0, true, true, false, 0.5f, {"section-pass"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ScopedConVar hudOn("rova_draw_hud", c.hud ? 1.0f : 0.0f);
		ScopedConVar toggles("rova_hud_shift_tab_toggles_everything", c.togglesEverything ? 1.0f : 0.0f);
		ScopedConVar intro("rova_skip_intro_enabled", c.intro ? 1.0f : 0.0f);
		ScopedConVar breaks("rova_skip_breaks_enabled", c.breaks ? 1.0f : 0.0f);
		// The beatmap is shared by all cases, so each one writes all three fields, also those it
		// leaves at zero.
		beatmap.skippable = c.skippable;
		beatmap.hitObjectIndex = c.index;
		beatmap.sectionPass = c.sectionPass;
		if (c.scheduled) RovaTestAccess::scheduleSkip(game.app);
		draw();
		EXPECT_EQ(g.elements(), c.expected);
		// Without this frame the skip would still be scheduled in the next case, which expects the
		// button to be there.
		if (c.scheduled) game.frame();  // carries the skip out
	}
}

TEST_F(RovaHUDTest, EachElementHasItsOwnSwitchAndNothingIsDrawnWithoutABeatmap) {
	const auto count = [&](const char *prefix) {
		draw();
		// The word digits is no file name prefix, and score- would match the x, dot and percent
		// images too, so digits are counted one by one through isDigit.
		if (std::string(prefix) != "digits") return g.named(prefix).size();
		return static_cast<size_t>(std::count_if(g.drawn.begin(), g.drawn.end(), [](const Drawn &d) { return ImageGraphics::isDigit(d.name); }));
	};
	struct Case {
		const char *setting;
		// Combo and accuracy each have a sign image of their own to look for. The score has none,
		// so its switch is judged by the digit count, which falls from 7 to 6 for a score of 0.
		const char *prefix;
		size_t on, off;
	};
	// Score 0, combo 0 and accuracy 100.00 make seven digits.
	const Case cases[] = {{"rova_draw_scorebar", "scorebar-", 2, 0},
	                      {"rova_draw_score", "digits", 7, 6},
	                      {"rova_draw_combo", "score-x", 1, 0},
	                      {"rova_draw_accuracy", "score-percent", 1, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.setting);
		// Counted before the switch is turned off, which also shows that the previous case's
		// switch is back on.
		EXPECT_EQ(count(c.prefix), c.on);
		ScopedConVar off(c.setting, 0.0f);
		EXPECT_EQ(count(c.prefix), c.off);
	}

	// Comes last because the selection is not put back afterwards.
	game.app->getSongBrowser()->setSelectedBeatmap(nullptr);
	EXPECT_TRUE(draw().empty());
}

TEST_F(RovaHUDTest, TheSkipButtonSitsInTheLowerRightCornerOfItsClickRect) {
	// A scale other than 1 shows that the picture and the click area grow together; at 1 a
	// forgotten factor in either would go unnoticed.
	ScopedConVar scale("rova_hud_scale", 1.5f);
	beatmap.skippable = true;
	draw();
	const std::vector<Drawn> skip = g.named("play-skip");
	ASSERT_EQ(skip.size(), 1u);
	const Rect rect = hud()->getSkipClickRect();
	EXPECT_FLOAT_EQ(rect.getX() + rect.getWidth(), 1280.0f);
	EXPECT_FLOAT_EQ(rect.getY() + rect.getHeight(), 720.0f);
	// The recorded position is the image's centre, so it is compared with the middle of the
	// rectangle and not with its corner.
	EXPECT_NEAR(skip[0].x, rect.getX() + rect.getWidth() / 2.0f, 0.01f);
	EXPECT_NEAR(skip[0].y, rect.getY() + rect.getHeight() / 2.0f, 0.01f);
	EXPECT_NEAR(skip[0].w, rect.getWidth(), 0.01f);
	EXPECT_NEAR(rect.getWidth(), skin()->playSkip->getSize().x * 1.5f, 0.01f);
}

TEST_F(RovaHUDTest, SectionPicturesAreCentredWithTheirAlpha) {
	// The value serves directly as the picture's alpha. The section pass value is left at 0, for
	// which no picture is drawn at all.
	beatmap.sectionFail = 0.25f;
	draw();
	const std::vector<Drawn> fail = g.named("section-fail");
	ASSERT_EQ(fail.size(), 1u);
	EXPECT_FLOAT_EQ(fail[0].x, 640.0f);
	EXPECT_FLOAT_EQ(fail[0].y, 360.0f);
	EXPECT_FLOAT_EQ(fail[0].alpha, 0.25f);
	EXPECT_TRUE(g.named("section-pass").empty());
}

// ---- skin digits -----------------------------------------------------------------------------------------

TEST_F(RovaHUDTest, TheScoreEndsAtTheTopRightCorner) {
	// With combo and accuracy off, the score- prefix finds nothing but the score's own digits.
	ScopedConVar noCombo("rova_draw_combo", 0.0f);
	ScopedConVar noAccuracy("rova_draw_accuracy", 0.0f);
	ScopedConVar noBar("rova_draw_scorebar", 0.0f);
	const std::pair<uint64_t, std::string> cases[] = {{0, "0"}, {7, "7"}, {12345678, "12345678"}};
	for (const auto &[value, text] : cases) {
		SCOPED_TRACE(text);
		score(value, 0, 1.0f);
		draw();
		const std::vector<Drawn> digits = g.named("score-");
		ASSERT_EQ(digits.size(), text.size());
		for (size_t i = 0; i < text.size(); i++) EXPECT_EQ(digits[i].name, std::string("score-") + text[i]);
		// Adding half the width to the centre gives the right edge, on a screen 1280 wide.
		EXPECT_NEAR(digits.back().x + digits.back().w / 2.0f, 1280.0f, 0.01f) << "the last digit touches the right edge";
		EXPECT_NEAR(digits.front().y - digits.front().h / 2.0f, 0.0f, 0.01f) << "the top edge";
		EXPECT_NEAR(digits.front().scale, hud()->getScoreScale(), 1e-5f);
	}
}

TEST_F(RovaHUDTest, TheAccuracyIsWrittenWithTwoWholeDigitsAndEndsFivePixelsFromTheEdge) {
	ScopedConVar noCombo("rova_draw_combo", 0.0f);
	ScopedConVar noScore("rova_draw_score", 0.0f);
	ScopedConVar noBar("rova_draw_scorebar", 0.0f);
	// Digits past the second decimal are cut, not rounded, so 99.996 stays 99.99 and does not pass
	// for a perfect 100.00. Below ten a zero fills the first place: 5.5 becomes 05.50.
	const std::pair<float, std::string> cases[] = {{100.0f, "100.00%"}, {5.5f, "05.50%"}, {99.996f, "99.99%"}, {0.0f, "00.00%"}};
	for (const auto &[value, text] : cases) {
		SCOPED_TRACE(text);
		draw();  // lay out once so the score height is known
		g.reset();
		hud()->drawAccuracy(&g, value);
		std::string written;
		// Dropping the six characters of score- leaves the digit itself. Dot and percent are
		// looked for first, since the same cut would turn them into words.
		for (const Drawn &d : g.drawn) written += d.name == "score-dot" ? "." : d.name == "score-percent" ? "%" : d.name.substr(6);
		EXPECT_EQ(written, text);
		const Drawn &percent = g.drawn.back();
		EXPECT_NEAR(percent.x + percent.w / 2.0f, 1275.0f, 0.01f);
		EXPECT_NEAR(g.drawn.front().y - g.drawn.front().h / 2.0f, 10.0f, 0.01f) << "10 pixels below the top with the score off";
	}
}

TEST_F(RovaHUDTest, DigitSlotsOverlapByTheSkinsOverlapDoubledForTwoTimesFiles) {
	const float w = static_cast<float>(skin()->score0->getWidth());
	struct Case {
		int overlap;
		bool twoTimes;
		// An overlap of 3 takes 6 image pixels off the advance for @2x files and 3 for others. A
		// negative one spreads the digits: -4 gives w + 8.
		float gapInPixels;  // the advance from one digit to the next, in image pixels
	};
	const Case cases[] = {{3, true, w - 6.0f}, {3, false, w - 3.0f}, {0, true, w}, {-4, true, w + 8.0f}};
	// The test writes to the loaded skin itself, so both values are remembered here and put back
	// after the loop.
	const int overlap = skin()->scoreOverlap;
	const bool twoTimes = skin()->isScore02x;
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.overlap << (c.twoTimes ? " 2x" : ""));
		skin()->scoreOverlap = c.overlap;
		skin()->isScore02x = c.twoTimes;
		g.reset();
		hud()->drawScoreNumber(&g, 4321, 2.0f);
		ASSERT_EQ(g.drawn.size(), 4u);
		// The advance is in image pixels and the number is drawn at scale 2, hence the factor:
		// overlap 3 with @2x files gives (w - 6) x 2 on screen.
		EXPECT_NEAR(g.drawn[1].x - g.drawn[0].x, c.gapInPixels * 2.0f, 0.01f);
		EXPECT_NEAR(g.drawn[3].x - g.drawn[2].x, c.gapInPixels * 2.0f, 0.01f);
	}
	skin()->scoreOverlap = overlap;
	skin()->isScore02x = twoTimes;

	// The doubling of the largest overlap a skin.ini can give stays a large gap, not a wrapped one.
	skin()->scoreOverlap = std::numeric_limits<int>::max();
	g.reset();
	hud()->drawScoreNumber(&g, 12, 1.0f);
	ASSERT_EQ(g.drawn.size(), 2u);
	// Twice 2147483647 is about 4.29e9, so the second digit lands that far to the left. Wrapped to
	// 32 bits the product would be -2, and the digit would stand a little to the right of the
	// first.
	EXPECT_LT(g.drawn[1].x, -1e9f);
	skin()->scoreOverlap = overlap;
}

TEST_F(RovaHUDTest, WithoutADotTheAccuracyLeavesNoRoomForIt) {
	// The skin is changed only around the one call, so the pointer is kept and put back at once,
	// ahead of the checks.
	Image *dot = skin()->scoreDot;
	skin()->scoreDot = RovaSkin::missingTexture;
	hud()->drawAccuracy(&g, 98.76f);
	skin()->scoreDot = dot;
	std::string written;
	for (const Drawn &d : g.drawn) written += d.name == "score-percent" ? "%" : d.name.substr(6);
	EXPECT_EQ(written, "9876%");
	// Placed as if the dot were there with no width: its overlap is still counted.
	const float overlap = static_cast<float>(skin()->scoreOverlap) * 2.0f * g.drawn[0].scale;
	EXPECT_NEAR(g.drawn.back().x + g.drawn.back().w / 2.0f, 1275.0f + overlap, 0.01f);
}

TEST_F(RovaHUDTest, TheComboSitsAtTheBottomLeftAndPopsWithAGhost) {
	// Calls the combo's own draw, so the list holds its images alone: one per digit and the x,
	// preceded by the same again while the ghost lives.
	const auto combo = [&] {
		g.reset();
		hud()->drawCombo(&g, 0);
		return g.drawn;
	};
	std::vector<Drawn> atRest = combo();
	ASSERT_EQ(atRest.size(), 2u);
	EXPECT_EQ(atRest[0].name, "score-0");
	EXPECT_EQ(atRest[1].name, "score-x");
	EXPECT_NEAR(atRest[0].x - atRest[0].w / 2.0f, 5.0f, 0.01f);
	EXPECT_NEAR(atRest[0].y + atRest[0].h / 2.0f, 720.0f, 0.01f);

	// Right after a combo increment the ghost is drawn first, half again as large at alpha 0.65.
	hud()->animateCombo();
	std::vector<Drawn> popped = combo();
	// Ghost digit, ghost x, main digit, main x: index 0 belongs to the ghost and index 2 to the
	// combo proper.
	ASSERT_EQ(popped.size(), 4u);
	EXPECT_FLOAT_EQ(popped[0].alpha, 0.65f);
	EXPECT_NEAR(popped[0].scale, atRest[0].scale * 1.5f, 1e-4f);
	// The larger ghost still stands on the bottom edge, so it grows upwards and not about its
	// centre.
	EXPECT_NEAR(popped[0].y + popped[0].h / 2.0f, 720.0f, 0.01f);
	EXPECT_FLOAT_EQ(popped[2].alpha, 1.0f);
	EXPECT_NEAR(popped[2].scale, atRest[0].scale, 1e-4f) << "the bump starts from rest";

	// Halfway through the bump the main combo is 7.5 % larger; the ghost is gone after 0.4 s.
	frames(9, 0.075 / 9);
	std::vector<Drawn> bumped = combo();
	// The last image is the x of the main combo in both lists, whether or not a ghost was drawn
	// before it.
	EXPECT_NEAR(bumped.back().scale / atRest.back().scale, 1.075f, 0.003f);
	// Together with the 0.075 s already run this makes 0.425 s, just past the ghost's 0.4.
	frames(30, 0.35 / 30);
	EXPECT_EQ(combo().size(), 2u);
}

TEST_F(RovaHUDTest, ThePlainFormsWriteAtTheCallersOriginAndColour) {
	g.reset();
	g.setColor(0xff00ff00);
	hud()->drawAccuracySimple(&g, 5.5f, 1.0f);
	// 5.5 is written 05.50%, six images with the dot at index 2.
	ASSERT_EQ(g.drawn.size(), 6u);
	EXPECT_EQ(g.drawn[0].color, 0xff00ff00u) << "digits in the caller's colour";
	EXPECT_EQ(g.drawn[2].color, 0xffffffffu) << "the dot in white";
	// No translation was set, so the origin is x = 0 and the first digit's left edge lies on it.
	EXPECT_NEAR(g.drawn[0].x, g.drawn[0].w / 2.0f, 0.01f);

	g.reset();
	g.setColor(0xff0000ff);
	hud()->drawComboSimple(&g, 12, 1.0f);
	ASSERT_EQ(g.drawn.size(), 3u);
	EXPECT_EQ(g.drawn[2].name, "score-x");
	// Unlike the dot of the accuracy, the x keeps the caller's colour.
	EXPECT_EQ(g.drawn[2].color, 0xff0000ffu);
}

// ---- score bar ---------------------------------------------------------------------------------------------

TEST_F(RovaHUDTest, TheMarkerStyleBarWarnsByColourAndDropsTheMarkerBelowAFifth) {
	struct Case {
		double health;
		// Below 0.2 the red sinks as health nears the limit: at 0.19 it is 255 x (1 - 0.19 / 0.2)
		// = 12.75, cut to 0c. From 0.2 a grey rises to white at 0.5: at 0.2 it is 255 x 0.4 = 102,
		// or 66, and at 0.49 it is 249, or f9.
		Color fill;
		bool marker;
	};
	const Case cases[] = {{0.0, 0xffff0000, false}, {0.19, 0xff0c0000, false}, {0.2, 0xff666666, true},
	                      {0.49, 0xfff9f9f9, true}, {0.5, 0xffffffff, true}, {1.0, 0xffffffff, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.health);
		g.reset();
		hud()->drawHPBar(&g, c.health, 1.0f, 0.0f);
		// Read from the recorded colour lines because a partly filled bar is a cut quad and leaves
		// no entry among the images. The fill's colour is the first one set.
		EXPECT_EQ(g.RecordingGraphics::named("color").front(), colorLine(c.fill));
		EXPECT_EQ(g.named("scorebar-marker").size(), c.marker ? 1u : 0u);
	}

	// At full health the marker stands at the fill's right end.
	g.reset();
	hud()->drawHPBar(&g, 1.0, 1.0f, 0.0f);
	// At full health the fill is drawn as an image, so its position and width can be read here.
	const Drawn fill = g.named("scorebar-colour").at(0);
	const Drawn marker = g.named("scorebar-marker").at(0);
	EXPECT_NEAR(marker.x, fill.x + fill.w / 2.0f, 0.01f);
}

TEST_F(RovaHUDTest, TheKiStyleShowsTheKiForTheHealthUnlessAnOwnFillMeetsTheDefaultKi) {
	// An element name with no file behind it gives a missing image. It is declared ahead of the
	// scoped swap so that it outlives it.
	RovaSkinImage noMarker(skin(), "hud-test-no-such-element", Vector2(24, 24), 15, "-", true);
	ASSERT_TRUE(noMarker.isMissingTexture());
	// A missing marker is what switches the bar to the ki style. The swap lasts to the end of the
	// test, so the own-fill part below runs in that style too.
	ScopedElement ki(skin()->scorebarMarker, &noMarker);

	const std::pair<double, const char *> cases[] = {{1.0, "scorebar-ki"}, {0.3, "scorebar-kidanger"}, {0.1, "scorebar-kidanger2"}};
	for (const auto &[health, element] : cases) {
		SCOPED_TRACE(element);
		g.reset();
		hud()->drawHPBar(&g, health, 1.0f, 0.0f);
		// A partial fill is drawn as a cut quad, not as an image: the last image is the end picture.
		ASSERT_FALSE(g.drawn.empty());
		EXPECT_EQ(g.drawn.back().name, element);
		EXPECT_EQ(g.drawn.back().color, 0xffffffffu) << "no warning colours in ki style";
	}

	// A skin of its own with its own fill and the default ki: no end picture. The played skin's
	// folder holds nothing, so its ki is the default one; the fill comes from a skin whose own
	// folder has one.
	ASSERT_TRUE(skin()->scorebarKi->isFromDefaultSkin());
	// Loading the default folder as a skin in its own right makes its images count as the skin's
	// own, though they are the same files.
	RovaSkin ownSkin(nullptr, "HudTestOwnFill", RovaSkin::getDefaultSkinFolder(), false);
	// This skin is not the played one, so it is loaded by updating the resource manager directly,
	// again with a limit on the tries.
	for (int i = 0; i < 2000 && !ownSkin.isReady(); i++) engine->getResourceManager()->update();
	ASSERT_FALSE(ownSkin.scorebarColour->isFromDefaultSkin());
	ScopedElement ownFill(skin()->scorebarColour, ownSkin.scorebarColour);
	g.reset();
	hud()->drawHPBar(&g, 1.0, 1.0f, 0.0f);
	EXPECT_EQ(g.elements(), std::vector<std::string>{"scorebar-colour"});
}

TEST_F(RovaHUDTest, TheShownHealthRisesAQuarterAndFallsASixthOfTheGapPerFrame) {
	// From full to empty at 60 fps the bar passes the half after about four frames.
	beatmap.health = 0.0;
	int framesToHalf = 0;
	// The second condition ends the loop if the shown health never moves, and the count of 100
	// then fails the check.
	while (hud()->getDisplayedHealth() > 0.5 && framesToHalf < 100) {
		frames(1, 1.0 / 60.0);
		framesToHalf++;
	}
	// Each frame leaves five sixths of the gap: 1, 0.833, 0.694, 0.579, 0.482.
	EXPECT_EQ(framesToHalf, 4);

	const double low = hud()->getDisplayedHealth();
	beatmap.health = 1.0;
	frames(1, 1.0 / 60.0);
	EXPECT_NEAR(hud()->getDisplayedHealth(), low + (1.0 - low) * 0.25, 1e-4);

	// A 30 fps frame counts double.
	const double before = hud()->getDisplayedHealth();
	frames(1, 1.0 / 30.0);
	// The share grows in proportion to the frame time, a quarter becoming a half; two separate 60
	// fps steps would close only 0.4375 of the gap.
	EXPECT_NEAR(hud()->getDisplayedHealth(), before + (1.0 - before) * 0.5, 1e-4);
}

TEST_F(RovaHUDTest, InABreakTheBarSlidesUpAndFadesAndComesBackAfterIt) {
	beatmap.inBreak = true;
	// One frame for the update to notice the break and start the slide; the 40 after it run 0.6 s,
	// enough to finish.
	frames(1, 1.0 / 60.0);
	frames(40, 0.6 / 40);
	EXPECT_FLOAT_EQ(hud()->getScoreBarBreakAnim(), 1.0f);
	g.reset();
	// The break value is passed in by hand, 1 for hidden and 0 for shown, so the position is
	// checked apart from the animation.
	hud()->drawHPBar(&g, 1.0, 1.0f, 1.0f);
	const Drawn hidden = g.named("scorebar-colour").at(0);
	g.reset();
	hud()->drawHPBar(&g, 1.0, 1.0f, 0.0f);
	const Drawn shown = g.named("scorebar-colour").at(0);
	EXPECT_NEAR(shown.y - hidden.y, 20.0f * Rova::getImageScale(Vector2(1, 1), 1.0f), 0.01f) << "20 base pixels up";
	EXPECT_FLOAT_EQ(hidden.alpha, 0.0f);

	beatmap.inBreak = false;
	frames(1, 1.0 / 60.0);
	frames(40, 0.6 / 40);
	EXPECT_FLOAT_EQ(hud()->getScoreBarBreakAnim(), 0.0f);

	// Waiting for the music, nothing moves.
	beatmap.inBreak = true;
	beatmap.waiting = true;
	// A full second, longer than the slide needs, so a value still at 0 means that it never
	// started.
	frames(10, 0.1);
	EXPECT_FLOAT_EQ(hud()->getScoreBarBreakAnim(), 0.0f);
}

TEST_F(RovaHUDTest, TheKiBulgesOnAHealthGainAndSettlesAtEightTenths) {
	EXPECT_FLOAT_EQ(hud()->getKiScale(), 0.8f);
	hud()->animateKiBulge();
	// The jump to 1.2 needs no frame; only the way back to 0.8 takes time, 0.2 s.
	EXPECT_FLOAT_EQ(hud()->getKiScale(), 1.2f);
	frames(20, 0.2 / 20);
	EXPECT_FLOAT_EQ(hud()->getKiScale(), 0.8f);
}

TEST_F(RovaHUDTest, TheBackgroundIsSkippedOnlyWhenTheSkinHasNone) {
	hud()->drawSkinnedScorebarBg(&g, 0.5f, 0.0f);
	const std::vector<Drawn> bg = g.named("scorebar-bg");
	ASSERT_EQ(bg.size(), 1u);
	EXPECT_NEAR(bg[0].x - bg[0].w / 2.0f, 0.0f, 0.01f) << "top left corner";
	EXPECT_NEAR(bg[0].y - bg[0].h / 2.0f, 0.0f, 0.01f);
	EXPECT_FLOAT_EQ(bg[0].alpha, 0.5f);

	RovaSkinImage none(skin(), "hud-test-no-such-element", Vector2(695, 44), 27.5f, "-", true);
	ScopedElement missing(skin()->scorebarBg, &none);
	g.reset();
	hud()->drawSkinnedScorebarBg(&g, 1.0f, 0.0f);
	// Not even the placeholder image is drawn, which would have been recorded as MISSING.
	EXPECT_TRUE(g.drawn.empty());
}

// ---- frame rate ---------------------------------------------------------------------------------------------

TEST_F(RovaHUDTest, TheFrameRateCounterColoursAndRoundsItsRate) {
	struct Case {
		float fps;
		const char *fpsText;
		// A thousand divided by the rate, to one decimal: 119.4 gives 8.375, shown as 8.4. For
		// zero, infinity and NaN both texts read zero, so no division result leaks onto the
		// screen.
		const char *msText;
		bool pulsingRed;
		Color color;
	};
	const Case cases[] = {
	    {199.6f, "200 fps", "5.0 ms", false, 0xffffffff},
	    {150.0f, "150 fps", "6.7 ms", false, 0xffdddd00},
	    {119.4f, "119 fps", "8.4 ms", true, 0},
	    {0.0f, "0 fps", "0.0 ms", true, 0},
	    {std::numeric_limits<float>::infinity(), "0 fps", "0.0 ms", true, 0},
	    {std::numeric_limits<float>::quiet_NaN(), "0 fps", "0.0 ms", true, 0},
	};
	KlFont *font = engine->getResourceManager()->getFont("FONT_DEFAULT");
	ASSERT_NE(font, nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.fpsText);
		g.reset();
		hud()->drawFps(&g, font, c.fps);
		const std::vector<std::string> texts = g.RecordingGraphics::named("text");
		// Both lines are written twice, first as the shadow and then in colour, so index 2 and 3
		// are the coloured ones.
		ASSERT_EQ(texts.size(), 4u);
		// The recorded line goes on with the position, so it is cut at the word at.
		EXPECT_EQ(texts[2].substr(0, texts[2].find(" at ")), std::string("text ") + c.fpsText);
		EXPECT_EQ(texts[3].substr(0, texts[3].find(" at ")), std::string("text ") + c.msText);
		const std::vector<std::string> colors = g.RecordingGraphics::named("color");
		ASSERT_EQ(colors.size(), 2u);
		EXPECT_EQ(colors[0], "color ff000000") << "the shadow";
		if (c.pulsingRed) {
			// Only full alpha and full red are fixed; green and blue depend on the moment of the
			// pulse.
			EXPECT_EQ(colors[1].substr(0, 10), "color ffff");
		} else {
			EXPECT_EQ(colors[1], colorLine(c.color));
		}
	}
}

TEST_F(RovaHUDTest, TheSmoothedRateClosesNinetyFivePercentOfItsGapPerSecond) {
	// From the starting 60 at 100 fps for one second: 60 + 0.95 x 40.
	frames(100, 0.01);
	EXPECT_NEAR(hud()->getDisplayedFps(), 98.0f, 2.0f);

	ScopedConVar raw("rova_hud_fps_smoothing", 0.0f);
	frames(1, 0.004);
	// With smoothing at 0 the last frame alone counts: 1 / 0.004 s = 250.
	EXPECT_FLOAT_EQ(hud()->getDisplayedFps(), 250.0f);
}

// ---- sample HUD and spinners --------------------------------------------------------------------------------

TEST_F(RovaHUDTest, TheSampleHUDIgnoresTheHUDSwitchAndShowsMadeUpValues) {
	ScopedConVar hudOff("rova_draw_hud", 0.0f);
	// Without a selected beatmap the normal draw shows nothing, so everything found below comes
	// from the sample HUD itself.
	game.app->getSongBrowser()->setSelectedBeatmap(nullptr);
	hud()->drawDummy(&g);
	std::string digits;
	for (const Drawn &d : g.drawn)
		if (ImageGraphics::isDigit(d.name)) digits += d.name.substr(6);
	// A combo of 420, a score of 12345678 and an accuracy of 100.00, whose dot is not a digit and
	// so is left out.
	EXPECT_EQ(digits, "42012345678" "10000") << "combo, score, accuracy";
	EXPECT_EQ(g.named("play-skip").size(), 1u);
	EXPECT_EQ(g.named("scorebar-bg").size(), 1u);
	const Drawn fill = g.named("scorebar-colour").at(0);
	const Drawn marker = g.named("scorebar-marker").at(0);
	EXPECT_EQ(fill.color, 0xffffffffu);
	EXPECT_NEAR(marker.x, fill.x + fill.w / 2.0f, 0.01f) << "a full bar";
}

TEST_F(RovaHUDTest, TheLoadingSpinnersTurnHalfARevolutionPerSecondAtTheScreenCentre) {
	// Each drawing method is paired with its image and the size that image is scaled to, from
	// which the expected scale is worked out.
	const std::pair<void (RovaHUD::*)(Graphics *), std::pair<Image *, float>> spinners[] = {
	    {&RovaHUD::drawLoadingSmall, {skin()->loadingSpinner, 29.0f}},
	    {&RovaHUD::drawBeatmapImportSpinner, {skin()->beatmapImportSpinner, 100.0f}},
	};
	for (const auto &[drawSpinner, image] : spinners) {
		SCOPED_TRACE(image.second);
		g.reset();
		(hud()->*drawSpinner)(&g);
		ASSERT_EQ(g.drawn.size(), 1u);
		EXPECT_FLOAT_EQ(g.drawn[0].x, 640.0f);
		EXPECT_FLOAT_EQ(g.drawn[0].y, 360.0f);
		// No frame runs between the draw and this line, so both see the same time. At a quarter of
		// a second the angle is 45 degrees and the recorded scale is 0.707 of the full one.
		const double angle = std::fmod(engine->getTime() * 180.0, 360.0) * M_PI / 180.0;
		const float expected = Rova::getImageScale(image.first, image.second) * static_cast<float>(std::cos(angle));
		EXPECT_NEAR(g.drawn[0].scale, expected, 1e-3f);
	}
}

// ---- the values given to the statistics and the timeline ---------------------------------------------------

TEST(RovaHUDValues, TheLiveStarsReadTheEntryAtTheCurrentIndexClampedToTheLast) {
	const std::vector<double> aim = {1.0, 2.0, 3.0};
	const std::vector<double> speed = {0.5, 1.5, 2.5};
	// Index 0 counts as nothing played yet: both skills are taken as 0, although the first entries
	// are 1.0 and 0.5.
	EXPECT_EQ(RovaHUD::getLiveStars(aim, speed, 0), RovaDifficultyCalculator::calculateTotalStarsFromSkills(0.0, 0.0));
	EXPECT_EQ(RovaHUD::getLiveStars(aim, speed, 1), RovaDifficultyCalculator::calculateTotalStarsFromSkills(2.0, 1.5));
	EXPECT_EQ(RovaHUD::getLiveStars(aim, speed, 99), RovaDifficultyCalculator::calculateTotalStarsFromSkills(3.0, 2.5));
	// The two lists are looked up separately, so an empty one gives 0 without touching the other's
	// value.
	EXPECT_EQ(RovaHUD::getLiveStars({}, speed, 2), RovaDifficultyCalculator::calculateTotalStarsFromSkills(0.0, 2.5));
}

TEST(RovaHUDValues, BreakFractionsAreOfThePlayableEndAndNoneWhenItIsZero) {
	struct BreakBeatmap : RecordingBeatmap {
		using RecordingBeatmap::RecordingBeatmap;
		const std::vector<Break> &getBreaks() const override { return breaks; }
		std::vector<Break> breaks = {{2000, 4000}, {9000, 9500}, {12000, 13000}};
	} beatmap(nullptr);
	beatmap.startTime = 1000;
	// The playable end is 1000 + 9000 = 10000 ms, so the break from 2000 to 4000 becomes 0.2 to
	// 0.4, and the one starting at 12000 lies beyond it.
	beatmap.lengthPlayable = 9000;
	const std::vector<Vector2> fractions = RovaHUD::getBreakFractions(&beatmap);
	ASSERT_EQ(fractions.size(), 2u) << "the break after the last object is left out";
	EXPECT_FLOAT_EQ(fractions[0].x, 0.2f);
	EXPECT_FLOAT_EQ(fractions[0].y, 0.4f);
	EXPECT_FLOAT_EQ(fractions[1].y, 0.95f);

	beatmap.startTime = 0;
	beatmap.lengthPlayable = 0;
	// With an end of 0 there is nothing to divide by, so the list is empty even though the beatmap
	// still has its breaks.
	EXPECT_TRUE(RovaHUD::getBreakFractions(&beatmap).empty());
}

}  // namespace
