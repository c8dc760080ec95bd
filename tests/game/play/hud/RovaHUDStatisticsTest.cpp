// The statistics column, the input overlay and the progress pie: which lines show with which
// texts and where, the keys' labels, colours and press animations, and the pie's slices. The game
// runs headless at 1280 x 720 on the generated default skin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AnimationHandler.h"
#include "Engine.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/VertexArrayObject.h"
#include "resources/KlFont.h"
#include "support/HUDTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

// A plain function, as the animation handler takes a function pointer. It ties the key animations
// to the engine time that frames() advances.
double engineClock() { return engine->getTime(); }

// Listed in the order in which the lines are drawn, one switch for each text expected when all of
// them are on.
const char *const LINE_SWITCHES[] = {
    "rova_draw_statistics_pp",        "rova_draw_statistics_perfectpp",  "rova_draw_statistics_misses",
    "rova_draw_statistics_sliderbreaks", "rova_draw_statistics_maxpossiblecombo", "rova_draw_statistics_livestars",
    "rova_draw_statistics_totalstars", "rova_draw_statistics_bpm",        "rova_draw_statistics_ar",
    "rova_draw_statistics_cs",        "rova_draw_statistics_od",         "rova_draw_statistics_hp",
    "rova_draw_statistics_hitwindow300", "rova_draw_statistics_nps",      "rova_draw_statistics_nd",
    "rova_draw_statistics_ur",        "rova_draw_statistics_hitdelta",
};

// Nothing has to be played here: the tests pass sample values straight into the HUD's drawing
// methods and look at what the recording graphics received. Only the key animations depend on
// time, which the tests advance in small frames.
class RovaHUDStatisticsTest : public ::testing::Test {
protected:
	RovaHUDStatisticsTest() {
		anim->setClock(&engineClock);
		// Bounded, so a skin that never becomes ready cannot hang the run; the pointer itself may
		// be null in the first frames.
		for (int i = 0; i < 2000 && !(game.app->getSkin() != nullptr && game.app->getSkin()->isReady()); i++) game.frame();
		game.app->getSongBrowser()->setSelectedBeatmap(&beatmap);
		game.app->getSongBrowser()->setHasSelectedAndIsPlaying(true);
	}
	RovaHUD *hud() const { return game.app->getHUD(); }
	// The texts of the enabled lines for the sample values, drawn.
	std::vector<PlacedGraphics::Placed> drawSample(float pp = 123.0f, float ar = 9.0f, int hitdeltaMin = -5, int hitdeltaMax = 15) {
		g.reset();
		// The sample values differ from line to line wherever their texts could be confused, so a
		// swapped argument shows up in the texts. The four parameters are the values whose
		// formatting the tests vary.
		hud()->drawStatistics(&g, 3, 2, 727, 2.3f, 5.5f, 180, ar, 4.0f, 8.0f, 6.0f, 4, 6, 90, pp, 1234.0f, 25.0f, hitdeltaMin,
		                      hitdeltaMax);
		std::vector<PlacedGraphics::Placed> white;
		// Each line is drawn as a black shadow and a white text. Keeping the white ones gives one
		// entry per line, in drawing order; tests that need the shadows read g afterwards.
		for (const auto &t : g.of("text"))
			if ((t.color & 0xffffff) == 0xffffff) white.push_back(t);
		return white;
	}
	// Advances the clock in n steps of t seconds, so animations see the time in between and not
	// just one jump.
	void frames(int n, double t) {
		for (int i = 0; i < n; i++) game.frame(t);
	}

	// Built first and destroyed last, because the beatmap below takes game.app.
	RovaHeadless game{new DiskRovaTestEnvironment()};
	RecordingHUDBeatmap beatmap{game.app};
	PlacedGraphics g;
};

// ---- statistics -------------------------------------------------------------------------------------------

TEST_F(RovaHUDStatisticsTest, EveryLineHasItsTextInItsOrder) {
	std::vector<std::unique_ptr<ScopedConVar>> all;
	// Each ScopedConVar holds its value only while it lives, so they are kept in the vector until
	// the test ends. A local one inside the loop would be undone before anything is drawn.
	for (const char *name : LINE_SWITCHES) all.push_back(std::make_unique<ScopedConVar>(name, 1.0f));
	std::vector<std::string> texts;
	for (const auto &t : drawSample()) texts.push_back(t.text);
	const std::vector<std::string> expected = {"123pp",    "SS: 1234pp", "Miss: 3", "SBrk: 2", "FC: 727x", "2.3***",
	                                           "5.5*",     "BPM: 180",   "AR: 9",   "CS: 4",   "OD: 8",    "HP: 6",
	                                           "300: +-25ms", "NPS: 4",   "ND: 6",   "UR: 90",  "-5ms +15ms"};
	// Compares the whole list, so a missing line, an extra one or two in the wrong order all fail.
	EXPECT_EQ(texts, expected);
}

TEST_F(RovaHUDStatisticsTest, NumbersAreFormattedForThePlayer) {
	struct Case {
		const char *what;
		const char *line;
		float pp, ar;
		int decimals;
		int hitdeltaMin, hitdeltaMax;
		const char *text;
	};
	const Case cases[] = {
	    {"pp rounds half away from zero", "rova_draw_statistics_pp", 99.5f, 9.0f, 0, 0, 0, "100pp"},
	    {"one decimal", "rova_draw_statistics_pp", 99.5f, 9.0f, 1, 0, 0, "99.5pp"},
	    {"more than two decimals show two", "rova_draw_statistics_pp", 99.5f, 9.0f, 5, 0, 0, "99.50pp"},
	    {"AR to two decimals", "rova_draw_statistics_ar", 0.0f, 9.333f, 0, 0, 0, "AR: 9.33"},
	    {"a whole AR without zeros", "rova_draw_statistics_ar", 0.0f, 10.0f, 0, 0, 0, "AR: 10"},
	    {"the hit delta range with fixed signs", "rova_draw_statistics_hitdelta", 0.0f, 9.0f, 0, -12, 8, "-12ms +8ms"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Both settings end with the iteration, so exactly one line is on in each case and
		// texts[0] is the one meant.
		ScopedConVar line(c.line, 1.0f);
		ScopedConVar decimals("rova_hud_statistics_pp_decimal_places", static_cast<float>(c.decimals));
		const std::vector<PlacedGraphics::Placed> texts = drawSample(c.pp, c.ar, c.hitdeltaMin, c.hitdeltaMax);
		ASSERT_EQ(texts.size(), 1u);
		EXPECT_EQ(texts[0].text, c.text);
	}
}

TEST_F(RovaHUDStatisticsTest, ALineThatIsOffTakesNoRoomAndEachHasItsShadow) {
	EXPECT_TRUE(drawSample().empty()) << "all lines are off by default";
	// Not even a shadow or a background is drawn when no line is on.
	EXPECT_TRUE(g.placed.empty());

	KlFont *font = game.app->getTitleFont();
	const float basePixel = Rova::getImageScale(Vector2(1, 1), 1.0f);
	// The font height is cut to whole pixels first, then the scaled margin of 50 is added.
	const float firstY = static_cast<float>(static_cast<int>(font->getHeight())) + 50.0f * basePixel;
	// The cut to whole pixels comes after the factor: a font 18 high would give 1.1 x 28 = 30.8,
	// so a step of 30.
	const float step = static_cast<float>(static_cast<int>(1.1f * (font->getHeight() + 10.0f)));

	ScopedConVar ur("rova_draw_statistics_ur", 1.0f);
	std::vector<PlacedGraphics::Placed> texts = drawSample();
	ASSERT_EQ(texts.size(), 1u);
	EXPECT_EQ(texts[0].text, "UR: 90") << "the only line is the first";
	// The white text lies a pixel up and left of its shadow, which stands at the line's place.
	const std::vector<PlacedGraphics::Placed> all = g.of("text");
	// One line gives two texts. The shadow comes first so that the white text lies over it.
	ASSERT_EQ(all.size(), 2u);
	EXPECT_EQ(all[0].color & 0xffffff, 0u);
	EXPECT_NEAR(all[0].world[12], 5.0f, 0.01f);
	EXPECT_NEAR(all[0].world[13], firstY, 0.01f);
	EXPECT_NEAR(all[1].world[12], 4.0f, 0.01f);

	ScopedConVar misses("rova_draw_statistics_misses", 1.0f);
	// UR is still on and now stands second, below the misses, so this shift must move only the
	// lower of the two texts.
	ScopedConVar shift("rova_hud_statistics_ur_offset_x", 30.0f);
	texts = drawSample();
	ASSERT_EQ(texts.size(), 2u);
	EXPECT_EQ(texts[0].text, "Miss: 3");
	EXPECT_NEAR(texts[1].world[13] - texts[0].world[13], step, 0.01f);
	EXPECT_NEAR(texts[1].world[12] - texts[0].world[12], 30.0f, 0.01f) << "its own shift, not the next line's";

	// Twice the size: the column and its steps scale, the shifts stay screen pixels.
	ScopedConVar scale("rova_hud_statistics_scale", 2.0f);
	texts = drawSample();
	// Element 0 of the world matrix is the horizontal scale.
	EXPECT_NEAR(texts[1].world[0], 2.0f, 1e-5f);
	// The scale goes in before the cut to whole pixels, so the step is not simply doubled: with a
	// font 18 high, 2.2 x 28 = 61.6 gives 61, not twice 30.
	EXPECT_NEAR(texts[1].world[13] - texts[0].world[13], static_cast<float>(static_cast<int>(2.2f * (font->getHeight() + 10.0f))), 0.01f);
}

// ---- input overlay -----------------------------------------------------------------------------------------

TEST_F(RovaHUDStatisticsTest, AKeyShowsItsNameUntilItsFirstPressThenItsCountInBold) {
	g.reset();
	// The counts are for K1, K2, M1 and M2 in that order. A count of 0 shows the key's name, so
	// the second and third keys show numbers.
	hud()->drawInputOverlay(&g, 0, 1, 12, 0);
	const std::vector<PlacedGraphics::Placed> labels = g.of("text");
	// One text per key: unlike the statistics, these labels have no shadow.
	ASSERT_EQ(labels.size(), 4u);
	EXPECT_EQ(labels[0].text, "K1");
	EXPECT_EQ(labels[1].text, "1");
	EXPECT_EQ(labels[2].text, "12");
	EXPECT_EQ(labels[3].text, "M2");
	EXPECT_EQ(labels[0].font, game.app->getSongBrowserFont());
	EXPECT_EQ(labels[1].font, game.app->getSongBrowserFontBold());
	EXPECT_EQ(labels[0].color, game.app->getSkin()->inputOverlayTextColor);
	// Stacked downwards at the right edge.
	for (size_t i = 1; i < labels.size(); i++) EXPECT_GT(labels[i].world[13], labels[i - 1].world[13]);
	EXPECT_GT(labels[0].world[12], 1200.0f);
}

TEST_F(RovaHUDStatisticsTest, APressShrinksAndColoursTheKeyAndAQuickReleaseWaitsForIt) {
	// Keys are numbered from 1 here but from 0 in the getters, so key 3 is index 2.
	hud()->animateInputoverlay(3, true);
	// No frame has run yet. The colour jumps to full at once, while the scale still has to move
	// from 1 towards 0.8.
	EXPECT_FLOAT_EQ(hud()->getInputOverlayScale(2), 1.0f);
	EXPECT_FLOAT_EQ(hud()->getInputOverlayColor(2), 1.0f);
	EXPECT_FLOAT_EQ(hud()->getInputOverlayScale(0), 1.0f) << "only M1";

	// Released after 0.05 s: the return waits out the press's 0.11 s and lasts 0.16 - 1.4 x 0.11 s.
	frames(5, 0.01);
	// The clock stands at 0.05 s. The scale's return therefore starts at 0.05 + 0.11 = 0.16 s and,
	// lasting 0.16 - 0.154 = 0.006 s, ends at 0.166 s.
	hud()->animateInputoverlay(3, false);
	frames(5, 0.01);
	// At 0.10 s, half of the colour's fade is over.
	EXPECT_NEAR(hud()->getInputOverlayColor(2), 0.5f, 0.02f) << "the colour fades in 0.1 s";
	frames(5, 0.01);
	EXPECT_LT(hud()->getInputOverlayScale(2), 0.82f) << "still pressed in";
	// A shorter step stops at 0.159 s, just before the return begins. A full 0.01 s would land
	// right on its start.
	frames(1, 0.009);
	EXPECT_NEAR(hud()->getInputOverlayScale(2), 0.8f, 0.01f) << "the press has ended";
	// Now at 0.169 s, past the end at 0.166 s.
	frames(1, 0.01);
	EXPECT_FLOAT_EQ(hud()->getInputOverlayScale(2), 1.0f) << "and the short return too";
	EXPECT_FLOAT_EQ(hud()->getInputOverlayColor(2), 0.0f);

	// Key colours: K1 turns yellow, M1 pink.
	hud()->animateInputoverlay(1, true);
	// Neither press is followed by a frame, so both colours are at their full value when drawn.
	hud()->animateInputoverlay(3, true);
	struct Recorder : PlacedGraphics {
		std::vector<Color> keyColors;
		// The base method still runs, so the image is recorded as usual. Then the colour in force
		// for that image is noted, in drawing order.
		void drawImage(Image *image) override {
			PlacedGraphics::drawImage(image);
			keyColors.push_back(color);
		}
	} rec;
	hud()->drawInputOverlay(&rec, 0, 0, 0, 0);
	ASSERT_EQ(rec.keyColors.size(), 5u) << "the background and four keys";
	// Allows each channel to be off by one, since blending between colours may round. The casts to
	// int keep a difference below zero from wrapping in unsigned arithmetic.
	const auto near = [](Color got, Color want) {
		for (int shift : {24, 16, 8, 0})
			if (std::abs(static_cast<int>((got >> shift) & 0xff) - static_cast<int>((want >> shift) & 0xff)) > 1) return false;
		return true;
	};
	// Index 0 is the background, so the keys K1, K2, M1 and M2 are at 1 to 4. K2 was not pressed
	// and stays white.
	EXPECT_PRED2(near, rec.keyColors[1], 0xffffde00u) << "yellow";
	EXPECT_PRED2(near, rec.keyColors[2], 0xffffffffu);
	EXPECT_PRED2(near, rec.keyColors[3], 0xfff8009eu) << "pink";

	// Without the overlay (or with the HUD switched off entirely) presses do not animate.
	frames(30, 0.01);
	hud()->animateInputoverlay(1, false);
	frames(30, 0.01);
	ScopedConVar off("rova_draw_inputoverlay", 0.0f);
	hud()->animateInputoverlay(2, true);
	// K2 had not been pressed before in this test, so any value above 0 would come from the press
	// just made with the overlay off.
	EXPECT_FLOAT_EQ(hud()->getInputOverlayColor(1), 0.0f);
}

// ---- progress pie --------------------------------------------------------------------------------------------

TEST_F(RovaHUDStatisticsTest, ThePieHasOneThreeDegreeSliceForEveryThreeDegreesOfProgress) {
	struct Case {
		float percent;
		size_t slices;
	};
	// The slices are the whole threes in 360 x percent. 0.0083 gives 2.988 degrees and no slice,
	// 0.0084 gives 3.024 and one. Above 1 the pie stays full at 120, and negative progress counts
	// as none.
	const Case cases[] = {{0.5f, 60}, {1.0f, 120}, {2.0f, 120}, {0.0f, 0}, {-0.5f, 0}, {0.0083f, 0}, {0.0084f, 1}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.percent);
		g.reset();
		hud()->drawProgressPie(&g, c.percent, false);
		VertexArrayObject *vao = hud()->getProgressPieVAO();
		ASSERT_NE(vao, nullptr);
		// Each slice is a triangle of its own and shares no vertices, so a full pie has 360.
		EXPECT_EQ(vao->getVertices().size(), 3 * c.slices);
		EXPECT_EQ(vao->getPrimitive(), Graphics::PRIMITIVE_TRIANGLES);
	}

	// The first slice starts at 12 o'clock and turns clockwise; the last one closes the circle.
	g.reset();
	hud()->drawProgressPie(&g, 1.0f, true);
	const std::vector<Vector3> &v = hud()->getProgressPieVAO()->getVertices();
	// Each triangle starts with the centre, followed by its two points on the rim.
	const Vector3 centre = v[0];
	// Screen y grows downwards, so a point above the centre has the smaller y. If the first point
	// is not above it, r is 0 and the next check fails.
	const float r = v[1].y < centre.y ? centre.y - v[1].y : 0.0f;
	EXPECT_GT(r, 1.0f);
	EXPECT_NEAR(v[1].x, centre.x, 1e-3f) << "straight up";
	EXPECT_GT(v[2].x, centre.x) << "then to the right";
	// The last vertex is the far rim point of slice 120, at 120 x 3 = 360 degrees, so it meets the
	// first rim point again.
	EXPECT_NEAR(v.back().x, centre.x, 0.01f);
	EXPECT_NEAR(v.back().y, centre.y - r, 0.01f);
	EXPECT_NEAR(r, Rova::getResolutionScaledLength(10.5f), 0.01f);
	// Waiting makes it green; the metre image comes on top in white.
	std::vector<std::string> colors = g.named("color");
	// Colours are recorded in the order they were set, so the pie's own comes first and the one
	// for the image on top comes last.
	EXPECT_EQ(colors.front(), "color aa00f200");
	EXPECT_EQ(colors.back(), "color ffffffff");
}

}  // namespace
