// The hit-error bar and the target-practice heat map: how entries live and die, where each
// judgement's line lands on the scale of the hit windows, which zones the judgement mods leave,
// the four screen edges, the unstable-rate text, and the heat map's colours and markers. The game
// runs headless at 1280 x 720 on the generated default skin; OD 5 gives windows of 50/100/150 ms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AnimationHandler.h"
#include "Engine.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "support/HUDTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

// A plain function whose address can be handed over as the animation clock.
double engineClock() { return engine->getTime(); }

// The bar's geometry at 1280 x 720 with the default settings.
constexpr float ZONE_HEIGHT = 720.0f * 0.007f;
// 192 pixels. The zone height above is 5.04 pixels, drawn as 5.
constexpr float BAR_WIDTH = 1280.0f * 0.15f;
// About 3.02 pixels wide and 17.14 high; the bar draws whole pixels, so these become 3 and 17.
constexpr float ENTRY_WIDTH = 0.6f * ZONE_HEIGHT;
constexpr float ENTRY_HEIGHT = 3.4f * ZONE_HEIGHT;

class RovaHUDHitErrorBarTest : public ::testing::Test {
protected:
	RovaHUDHitErrorBarTest() {
		// The animations then follow the engine time that game.frame moves on, so a fade advances
		// by exactly the frames a test runs.
		anim->setClock(&engineClock);
		for (int i = 0; i < 2000 && !(game.app->getSkin() != nullptr && game.app->getSkin()->isReady()); i++) game.frame();
		game.app->getSongBrowser()->setSelectedBeatmap(&beatmap);
		game.app->getSongBrowser()->setHasSelectedAndIsPlaying(true);
		hud()->resetHitErrorBar();
	}

	RovaHUD *hud() const { return game.app->getHUD(); }
	// One bar at the origin with the OD 5 windows.
	void drawBar(float miss = 400.0f) {
		// Clearing first makes the recorder describe a single bar, however often a test draws.
		g.reset();
		// Drawn without a transform, the bar is centred on x = 0: early hits have negative
		// positions and late ones positive.
		hud()->drawHitErrorBarInternal(&g, 50.0f, 100.0f, 150.0f, miss);
	}
	// The zones are the rectangles one zone high; entries and the centre line are taller.
	std::vector<PlacedGraphics::Placed> zones() const {
		std::vector<PlacedGraphics::Placed> out;
		// Height is the only thing that tells the fills apart: zones are 5 pixels high, entry
		// lines at least 17.
		for (const auto &p : g.of("fill"))
			if (p.h == static_cast<int>(ZONE_HEIGHT)) out.push_back(p);
		return out;
	}
	std::vector<PlacedGraphics::Placed> entries() const {
		std::vector<PlacedGraphics::Placed> out;
		const std::vector<PlacedGraphics::Placed> fills = g.of("fill");
		// Relies on the centre line being drawn last. Writing i + 1 < size() also keeps an empty
		// list from wrapping round, as size() - 1 would.
		for (size_t i = 0; i + 1 < fills.size(); i++)  // the last is the centre line
			if (fills[i].h != static_cast<int>(ZONE_HEIGHT)) out.push_back(fills[i]);
		return out;
	}

	RovaHeadless game{new DiskRovaTestEnvironment()};
	RecordingHUDBeatmap beatmap{game.app};
	PlacedGraphics g;
};

// ---- entries ----------------------------------------------------------------------------------------

TEST_F(RovaHUDHitErrorBarTest, ALoweredCapRemovesOneEntryPerAddAndExpiredEntriesGo) {
	for (int i = 0; i < 32; i++) hud()->addHitError(i);
	ASSERT_EQ(hud()->getHitErrors().size(), 32u);
	{
		// The cap falls far below the 32 entries held. The next add makes 33 and removes one, so
		// the list does not shrink to 10 at once.
		ScopedConVar cap("rova_hud_hiterrorbar_max_entries", 10.0f);
		hud()->addHitError(100);
		EXPECT_EQ(hud()->getHitErrors().size(), 32u) << "one in, one out";
		EXPECT_EQ(hud()->getHitErrors().front().delta, 1) << "the oldest went";
		EXPECT_EQ(hud()->getHitErrors().back().delta, 100);
	}

	// A miss fades in 4 s, a hit in 6 s: after 5 s only the hits are left, after 7 s none.
	hud()->resetHitErrorBar();
	hud()->addHitError(-20, true, false);
	hud()->addHitError(15, false, true);
	hud()->addHitError(5);
	for (int i = 0; i < 50; i++) game.frame(0.1);
	// The miss and the misaim, with 4 s to live, have ended, while the hit of 5 has a second left.
	// The new entry makes two.
	hud()->addHitError(7);
	ASSERT_EQ(hud()->getHitErrors().size(), 2u);
	EXPECT_EQ(hud()->getHitErrors()[0].delta, 5);
	// Two more seconds: the 5 is now 7 s old and past its 6 s, the 7 only 2 s old.
	for (int i = 0; i < 20; i++) game.frame(0.1);
	hud()->addHitError(9);
	ASSERT_EQ(hud()->getHitErrors().size(), 2u) << "the 5 has expired, the 7 not yet";
	EXPECT_EQ(hud()->getHitErrors()[0].delta, 7);
}

TEST_F(RovaHUDHitErrorBarTest, EachEntryLandsAtItsShareOfTheReferenceWindowInItsColour) {
	struct Case {
		const char *what;
		long delta;
		bool miss, misaim, showMissWindow;
		int x;          // left edge of the line
		float height;   // in line heights
		Color color;    // without alpha
	};
	// The bar is wider when the miss window is shown: 512 pixels instead of 192.
	const float missBarWidth = 1280.0f * 0.4f;
	// A line lies at its share of the reference window times half the bar, less half its own
	// width: 90 ms gives 0.6 * 96 - 1.5, cut to 56. Ten windows late is held at 5, so the line
	// stays at 478 instead of running further off the bar. The casts cut towards zero, which puts
	// the centre line's left edge at -1.
	const Case cases[] = {
	    {"centre", 0, false, false, false, static_cast<int>(-ENTRY_WIDTH / 2), 1.0f, 0x32bce7},
	    {"early 300", -50, false, false, false, static_cast<int>(-50.0f / 150.0f * BAR_WIDTH / 2 - ENTRY_WIDTH / 2), 1.0f, 0x32bce7},
	    {"late 100", 90, false, false, false, static_cast<int>(0.6f * BAR_WIDTH / 2 - ENTRY_WIDTH / 2), 1.0f, 0x57e313},
	    {"50", 140, false, false, false, static_cast<int>(140.0f / 150.0f * BAR_WIDTH / 2 - ENTRY_WIDTH / 2), 1.0f, 0xdaae46},
	    {"ten 50 windows late, drawn at 5", 1500, false, false, false, static_cast<int>(5.0f * BAR_WIDTH / 2 - ENTRY_WIDTH / 2), 1.0f,
	     0xdaae46},
	    {"miss", -100, true, false, false, static_cast<int>(-100.0f / 150.0f * BAR_WIDTH / 2 - ENTRY_WIDTH / 2), 1.5f, 0xcd0000},
	    {"misaim", 20, false, true, false, static_cast<int>(20.0f / 150.0f * BAR_WIDTH / 2 - ENTRY_WIDTH / 2), 4.0f, 0xcd0000},
	    {"against the miss window", 200, false, false, true, static_cast<int>(0.5f * missBarWidth / 2 - ENTRY_WIDTH / 2), 1.0f,
	     0xdaae46},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ScopedConVar missWindow("rova_hud_hiterrorbar_showmisswindow", c.showMissWindow ? 1.0f : 0.0f);
		hud()->resetHitErrorBar();
		hud()->addHitError(c.delta, c.miss, c.misaim);
		drawBar();
		const std::vector<PlacedGraphics::Placed> lines = entries();
		ASSERT_EQ(lines.size(), 1u);
		EXPECT_EQ(lines[0].x, c.x);
		EXPECT_EQ(lines[0].w, static_cast<int>(ENTRY_WIDTH));
		EXPECT_EQ(lines[0].h, static_cast<int>(ENTRY_HEIGHT * c.height));
		// Taller lines grow equally up and down, so they stay centred on the bar.
		EXPECT_EQ(lines[0].y, static_cast<int>(-ENTRY_HEIGHT * c.height / 2));
		EXPECT_EQ(lines[0].color & 0xffffff, c.color);
		EXPECT_NEAR(lines[0].alpha, 0.75f, 1e-4f) << "a fresh entry at the entry alpha";
		EXPECT_EQ(lines[0].blend, Graphics::BLEND_MODE_ADDITIVE);
		if (c.showMissWindow) {
			// The widest zone is drawn first, and here that is the miss zone.
			EXPECT_EQ(zones().front().w, static_cast<int>(missBarWidth)) << "the miss zone spans the bar";
		}
	}
	EXPECT_EQ(g.blend, Graphics::BLEND_MODE_ALPHA) << "blending is put back";
}

TEST_F(RovaHUDHitErrorBarTest, EntriesFadeSquaredAndAZeroFadeTimeShowsThemGone) {
	hud()->addHitError(0);
	for (int i = 0; i < 30; i++) game.frame(0.1);  // half of the 6 s
	drawBar();
	ASSERT_EQ(entries().size(), 1u);
	// Half of the life left, squared, is a quarter: 0.75 * 0.25 = 0.1875.
	EXPECT_NEAR(entries()[0].alpha, 0.75f * 0.25f, 0.01f);

	// A fade time of 0 has nothing to fade over: the line shows fully faded, not as a division by 0.
	hud()->resetHitErrorBar();
	hud()->addHitError(0);
	ScopedConVar noFade("rova_hud_hiterrorbar_entry_hit_fade_time", 0.0f);
	// The entry was added under the normal fade time and the setting changed afterwards, so it is
	// the drawing that has to cope with a time of 0.
	drawBar();
	ASSERT_EQ(entries().size(), 1u);
	EXPECT_EQ(entries()[0].alpha, 0.0f);
}

// ---- zones and visibility -------------------------------------------------------------------------------

TEST_F(RovaHUDHitErrorBarTest, TheZonesFollowTheJudgementMods) {
	struct Case {
		const char *mod;
		std::vector<int> widths;  // widest first
		std::vector<int> lefts;
		Color between300And100;   // colour of a hit at 75 ms
	};
	// 192, 128 and 64 pixels, with left edges at -96, -64 and -32 below.
	const int w50 = static_cast<int>(BAR_WIDTH), w100 = static_cast<int>(BAR_WIDTH * 100.0f / 150.0f),
	          w300 = static_cast<int>(BAR_WIDTH * 50.0f / 150.0f);
	const int l50 = static_cast<int>(-BAR_WIDTH / 2), l100 = static_cast<int>(-BAR_WIDTH * 100.0f / 150.0f / 2),
	          l300 = static_cast<int>(-BAR_WIDTH * 50.0f / 150.0f / 2);
	// Without 100s the 50 zone goes too, as hits there no longer count. The dovrek mod drops the
	// 100 zone alone, so a hit at 75 ms is coloured as a 50. Half windows keep the left edge and
	// half the width, leaving only the early side, while the 300 zone stays whole.
	const Case cases[] = {
	    {nullptr, {w50, w100, w300}, {l50, l100, l300}, 0x57e313},
	    {"rova_mod_no100s", {w300}, {l300}, 0x57e313},
	    {"rova_mod_no50s", {w100, w300}, {l100, l300}, 0x57e313},
	    {"rova_mod_dovrek", {w50, w300}, {l50, l300}, 0xdaae46},
	    {"rova_mod_halfwindow", {w50 / 2, w100 / 2, w300}, {l50, l100, l300}, 0x57e313},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mod != nullptr ? c.mod : "no mod");
		// The case without a mod sets the bar's alpha to 1 instead, so that one scoped setting
		// serves for every case.
		ScopedConVar mod(c.mod != nullptr ? c.mod : "rova_hud_hiterrorbar_alpha", 1.0f);
		hud()->resetHitErrorBar();
		hud()->addHitError(75);
		drawBar();
		std::vector<int> widths, lefts;
		for (const auto &z : zones()) {
			widths.push_back(z.w);
			lefts.push_back(z.x);
		}
		// The order counts as well: wide zones come first so that the narrower ones are painted
		// over them.
		EXPECT_EQ(widths, c.widths);
		EXPECT_EQ(lefts, c.lefts);
		ASSERT_EQ(entries().size(), 1u);
		EXPECT_EQ(entries()[0].color & 0xffffff, c.between300And100);
	}

	// With half windows the 300 zone halves too unless 300s are allowed in full.
	ScopedConVar half("rova_mod_halfwindow", 1.0f);
	ScopedConVar full300("rova_mod_halfwindow_allow_300s", 0.0f);
	drawBar();
	EXPECT_EQ(zones().back().w, w300 / 2);
}

TEST_F(RovaHUDHitErrorBarTest, NothingIsDrawnWithoutAlphaOrAReferenceWindow) {
	// With an entry present, an empty recording shows that drawing was stopped, not that there was
	// nothing to draw.
	hud()->addHitError(10);
	{
		ScopedConVar alpha("rova_hud_hiterrorbar_alpha", 0.0f);
		g.reset();
		// This level places the bars on the screen edges and adds the text, so the alpha has to
		// stop both.
		hud()->drawHitErrorBarInt(&g, 50.0f, 100.0f, 150.0f, 400.0f, 70);
		EXPECT_TRUE(g.placed.empty()) << "neither the bar nor the UR text";
	}
	// Cheat settings can make the 50 window 0 or negative: no scale, no bar (and no division).
	for (float reference : {0.0f, -20.0f}) {
		g.reset();
		hud()->drawHitErrorBarInternal(&g, 50.0f, 100.0f, reference, 400.0f);
		EXPECT_TRUE(g.placed.empty()) << reference;
	}
	ScopedConVar missWindow("rova_hud_hiterrorbar_showmisswindow", 1.0f);
	drawBar(0.0f);
	EXPECT_TRUE(g.placed.empty()) << "the miss window as the reference";

	// Zone alpha 0 leaves the entries and the centre line.
	ScopedConVar noMissWindow("rova_hud_hiterrorbar_showmisswindow", 0.0f);
	ScopedConVar barAlpha("rova_hud_hiterrorbar_bar_alpha", 0.0f);
	drawBar();
	EXPECT_TRUE(zones().empty());
	// The entry and the centre line.
	EXPECT_EQ(g.of("fill").size(), 2u);
}

TEST_F(RovaHUDHitErrorBarTest, ThePlaysBarFollowsItsSwitchesAndTheBeatmapsOD) {
	struct Case {
		const char *what;
		const char *setting;
		float value;
		bool spinner, loading;
		bool drawn;
	};
	// The rows that test only the beatmap's state set the alpha to 1, which hides nothing.
	const Case cases[] = {
	    {"default", "rova_hud_hiterrorbar_alpha", 1.0f, false, false, true},
	    {"bar off", "rova_draw_hiterrorbar", 0.0f, false, false, false},
	    {"HUD off hides it", "rova_draw_hud", 0.0f, false, false, false},
	    {"during a spinner", "rova_hud_hiterrorbar_alpha", 1.0f, true, false, false},
	    {"during a spinner when allowed", "rova_hud_hiterrorbar_hide_during_spinner", 0.0f, true, false, true},
	    {"while loading", "rova_hud_hiterrorbar_alpha", 1.0f, false, true, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ScopedConVar setting(c.setting, c.value);
		beatmap.spinnerActive = c.spinner;
		beatmap.loading = c.loading;
		g.reset();
		// Takes the hit windows from the beatmap, unlike the calls above that pass them in.
		hud()->drawHitErrorBar(&g, &beatmap);
		EXPECT_EQ(!g.placed.empty(), c.drawn);
	}
	beatmap.spinnerActive = false;
	beatmap.loading = false;

	// OD 10: 20/60/100 ms; the 300 zone is a fifth of the bar.
	beatmap.od = 10.0f;
	g.reset();
	hud()->drawHitErrorBar(&g, &beatmap);
	// 192 * 20 / 100 = 38.4, drawn as 38.
	EXPECT_EQ(zones().back().w, static_cast<int>(BAR_WIDTH * 20.0f / 100.0f));
	beatmap.od = 5.0f;
}

TEST_F(RovaHUDHitErrorBarTest, EachEdgeHasItsBarAndOnlyTheBottomOneItsUnstableRate) {
	// The distance of the bar's centre line from its screen edge, about 10.8 pixels.
	const float d = 2.15f * ZONE_HEIGHT;
	struct Case {
		const char *edge;
		float x, y;             // where the bar's centre line lands
		float xx, xy, yx, yy;   // the 2 x 2 part of its transform
		bool ur;
	};
	// The first two matrix values are where the bar's x axis points, the next two where its y axis
	// points. In every case y points at the nearest screen edge: down, up, left and right. On both
	// side bars x points down the screen, so late hits are below the middle.
	const Case cases[] = {
	    {"rova_draw_hiterrorbar_bottom", 640.0f, 720.0f - d, 1, 0, 0, 1, true},
	    {"rova_draw_hiterrorbar_top", 640.0f, d, 1, 0, 0, -1, false},
	    {"rova_draw_hiterrorbar_left", d, 360.0f, 0, 1, -1, 0, false},
	    {"rova_draw_hiterrorbar_right", 1280.0f - d, 360.0f, 0, 1, 1, 0, false},
	};
	// Turned off so that each case shows one bar. The first case turns it on again for itself.
	ScopedConVar bottomOff("rova_draw_hiterrorbar_bottom", 0.0f);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.edge);
		ScopedConVar edge(c.edge, 1.0f);
		g.reset();
		hud()->drawHitErrorBarInt(&g, 50.0f, 100.0f, 150.0f, 400.0f, 70);
		const PlacedGraphics::Placed centre = g.of("fill").back();
		EXPECT_NEAR(centre.world[12], c.x, 0.01f);
		EXPECT_NEAR(centre.world[13], c.y, 0.01f);
		EXPECT_NEAR(centre.world[0], c.xx, 1e-5f);
		EXPECT_NEAR(centre.world[1], c.xy, 1e-5f);
		EXPECT_NEAR(centre.world[4], c.yx, 1e-5f);
		EXPECT_NEAR(centre.world[5], c.yy, 1e-5f);
		// Two texts are one label, its shadow and the text itself.
		EXPECT_EQ(g.texts().size(), c.ur ? 2u : 0u);
	}
}

TEST_F(RovaHUDHitErrorBarTest, TheUnstableRateSitsAboveTheBottomBarWithAShadow) {
	g.reset();
	hud()->drawHitErrorBarInt(&g, 50.0f, 100.0f, 150.0f, 400.0f, 73);
	const std::vector<PlacedGraphics::Placed> texts = g.of("text");
	ASSERT_EQ(texts.size(), 2u);
	EXPECT_EQ(texts[0].text, "73 UR");
	EXPECT_EQ(texts[0].color & 0xffffff, 0x000000u) << "the shadow first";
	EXPECT_EQ(texts[1].color & 0xffffff, 0xffffffu);
	EXPECT_NEAR(texts[0].alpha, 0.5f, 1e-4f);
	EXPECT_FLOAT_EQ(texts[0].world[12] - texts[1].world[12], 1.0f) << "a pixel to the lower right";
	EXPECT_FLOAT_EQ(texts[0].world[13] - texts[1].world[13], 1.0f);
	// Centred over the bar and above its entry lines.
	KlFont *font = game.app->getSongBrowserFont();
	// The scale at which the text is drawn.
	const float k = 0.5f;
	// Text starts at its left edge, so half its drawn width leads to the middle. The tolerance
	// allows for positions on whole pixels.
	const float centre = texts[1].world[12] + font->getStringWidth(EngineString("73 UR")) * k / 2.0f;
	EXPECT_NEAR(centre, 640.0f, 1.5f);
	// The limit is the upper end of an ordinary entry line: y grows downwards, so a smaller value
	// is higher on the screen.
	EXPECT_LT(texts[1].world[13], 720.0f - 2.15f * ZONE_HEIGHT - ENTRY_HEIGHT / 2.0f);

	ScopedConVar urOff("rova_draw_hiterrorbar_ur", 0.0f);
	g.reset();
	hud()->drawHitErrorBarInt(&g, 50.0f, 100.0f, 150.0f, 400.0f, 73);
	EXPECT_TRUE(g.texts().empty());
	EXPECT_FALSE(g.of("fill").empty());
}

// ---- target-practice heat map ---------------------------------------------------------------------------

TEST(RovaHUDTargetColor, CyanAtTheCentreRedAtTheEdgeAndBlendsBetween) {
	struct Case {
		float distance;
		Color color;
	};
	// Cyan turns to green from 0.35 to 0.65. At 0.5 half the blue is left, 127; at 0.6 it is 255 *
	// 0.05 / 0.3, about 42 or 0x2a. Between there and orange, red rises while green falls to 0xa5.
	const Case cases[] = {
	    {0.0f, 0xff00ffff},
	    {0.34f, 0xff00ffff},
	    {0.5f, 0xff00ff7f},   // halfway from cyan to green
	    // The default rings overlap, leaving no plain green band: the cyan blend runs to 0.65.
	    {0.6f, 0xff00ff2a},
	    {0.66f, 0xff5dde00},
	    {0.7f, 0xff7fd200},   // halfway from green to orange
	    {0.9f, 0xffffa500},
	    {0.95f, 0xffff0000},
	    {1.0f, 0xffff0000},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.distance);
		const Color got = RovaHUD::getTargetColor(c.distance);
		EXPECT_EQ(COLOR_GET_Ai(got), 255);
		// One step of tolerance for the rounding of a blended channel.
		EXPECT_NEAR(COLOR_GET_Ri(got), COLOR_GET_Ri(c.color), 1);
		EXPECT_NEAR(COLOR_GET_Gi(got), COLOR_GET_Gi(c.color), 1);
		EXPECT_NEAR(COLOR_GET_Bi(got), COLOR_GET_Bi(c.color), 1);
	}
}

TEST_F(RovaHUDHitErrorBarTest, MarkersSitOnTheDarkCircleAtTheirAngleAndDistanceAndFade) {
	// Adds the matrix and alpha of each image to what the base class records. The two lists are
	// filled together, so the same index means the same draw.
	class ImageGraphics : public PlacedGraphics {
	public:
		std::vector<std::pair<Image *, Matrix4>> images;
		std::vector<float> alphas;
		void drawImage(Image *image) override {
			PlacedGraphics::drawImage(image);
			images.emplace_back(image, getWorldMatrix());
			alphas.push_back(alpha);
		}
	} images;

	const float diameter = 80.0f;
	// The centre of the circle: half the diameter plus a margin of 5, cut to a whole pixel, here
	// 45.
	const float c = static_cast<float>(static_cast<int>(diameter / 2.0f + 5.0f));
	hud()->addTarget(0.0f, 0.0f);
	// The distance is a share of the circle's radius and the angle is in degrees: a hit on the
	// very edge, 40 pixels from the centre.
	hud()->addTarget(1.0f, 90.0f);
	for (int i = 0; i < 7; i++) game.frame(0.25);  // half of 3.5 s
	hud()->drawTargetHeatmap(&images, diameter);

	Image *full = game.app->getSkin()->circleFull;
	std::vector<std::pair<Image *, Matrix4>> markers;
	std::vector<float> alphas;
	for (size_t i = 0; i < images.images.size(); i++)
		if (images.images[i].first == full) {
			markers.push_back(images.images[i]);
			alphas.push_back(images.alphas[i]);
		}
	ASSERT_EQ(markers.size(), 2u);
	EXPECT_NE(images.images.front().first, full) << "the circle is drawn first";
	EXPECT_NEAR(markers[0].second[12], c, 0.01f);
	EXPECT_NEAR(markers[0].second[13], c, 0.01f);
	EXPECT_NEAR(markers[1].second[12], c, 0.01f) << "90 degrees points down";
	// Screen y grows downwards, so the marker lies at 45 + 40 = 85.
	EXPECT_NEAR(markers[1].second[13], c + diameter / 2.0f, 0.01f);
	// A marker is 7.5 % of the diameter in whole pixels, here 6, whatever the size of its image.
	EXPECT_NEAR(markers[0].second[0] * static_cast<float>(full->getWidth()), static_cast<float>(static_cast<int>(diameter * 0.075f)), 0.01f);
	// Half the life is left and the alpha is a half: the markers fade evenly, not squared like the
	// lines of the bar.
	EXPECT_NEAR(alphas[0], 0.5f, 0.01f);
}

}  // namespace
