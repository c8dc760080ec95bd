// The mod selector on a real window with the generated default skin: the grid of icons with two
// mods on, a crossed-out cell, the multiplier label and the two buttons below, the override rows
// above with one override and one lock on, and the experimental panel open at the left edge.
#include <algorithm>
#include <memory>

#include "GameWindowFixture.h"
#include "RovaWindowFixture.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/CBaseUISlider.h"
#include "screens/RovaModSelectorOverrideSlider.h"
#include "songbrowser/RovaSongBrowser.h"
#include "gui/CBaseUILabel.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaUIModSelectorModButton.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "ui/RovaUIButton.h"

namespace {

class RovaModSelectorWindowTest : public GameWindowTest {
protected:
	void SetUp() override {
		GameWindowTest::SetUp();
		if (HasFatalFailure()) return;
		selector = app->getModSelector();
	}
	// The song browser lets go of the play before the play goes, both before the application.
	void TearDown() override {
		if (beatmap != nullptr) app->getSongBrowser()->setSelectedBeatmap(nullptr);
		beatmap.reset();
		GameWindowTest::TearDown();
	}

	// The brightest pixel of a cell's middle third.
	int cellBrightness(const std::vector<unsigned char> &shot, const RovaUIModSelectorModButton *cell) const {
		int best = 0;
		const Vector2 p = cell->getPos();
		const Vector2 s = cell->getSize();
		for (int y = static_cast<int>(p.y + s.y / 3); y < static_cast<int>(p.y + 2 * s.y / 3); y += 2)
			for (int x = static_cast<int>(p.x + s.x / 3); x < static_cast<int>(p.x + 2 * s.x / 3); x += 2)
				best = std::max(best, brightness(shotPixel(shot, x, y)));
		return best;
	}

	RovaModSelector *selector = nullptr;
	std::unique_ptr<RovaDatabaseBeatmap> difficulty;
	std::unique_ptr<RecordingBeatmap> beatmap;
};

TEST_F(RovaModSelectorWindowTest, TheGridShowsItsIconsWithTheChosenModsTiltedAndACrossedOutCell) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	ScopedConVar touch("rova_mod_touchdevice", 1.0f);
	// A checked experimental mod opens the panel with the selector.
	ScopedConVar wobble("rova_mod_wobble", 1.0f);
	difficulty = std::make_unique<RovaDatabaseBeatmap>(nullptr, "", "");
	difficulty->AR = 9.0f;
	difficulty->OD = 8.0f;
	difficulty->CS = 4.0f;
	difficulty->HP = 6.0f;
	difficulty->minBPM = 120;
	difficulty->maxBPM = 180;
	difficulty->mostCommonBPM = 150;
	beatmap = std::make_unique<RecordingBeatmap>(app);
	beatmap->setSelectedDifficulty(difficulty.get());
	app->getSongBrowser()->setSelectedBeatmap(beatmap.get());
	app->getMainMenu()->setVisible(false);
	app->toggleModSelection(false);
	run(0.2);
	ASSERT_TRUE(selector->isVisible());
	selector->getModButton(3, 1)->onClicked();  // hidden
	selector->getModButton(2, 1)->onClicked();  // double time
	const auto &rows = selector->getOverrideSliders();
	rows[0].slider->setValue(7.0f, false, true);  // CS 6
	rows[1].lock->onClicked();                     // AR kept at 9 through the speed change
	run(0.3);

	const std::vector<unsigned char> shot = drawGame("mod_selector.png");

	// Every mod's icon lights its cell; the two empty cells stay dark.
	for (int x = 0; x < 6; x++) {
		for (int y = 0; y < 3; y++) {
			RovaUIModSelectorModButton *cell = selector->getModButton(x, y);
			if (cell->isVisible()) {
				EXPECT_GT(cellBrightness(shot, cell), 60) << x << "," << y;
			}
		}
	}
	EXPECT_FALSE(selector->getModButton(3, 0)->isVisible());

	// The touch-device cell is crossed: white lines through its corners' diagonal.
	const RovaUIModSelectorModButton *td = selector->getModButton(5, 1);
	EXPECT_FALSE(td->available);
	const int s = static_cast<int>(std::max(td->getSize().x, td->getSize().y));
	const int x0 = static_cast<int>(td->getPos().x), y0 = static_cast<int>(td->getPos().y);
	EXPECT_GT(brightness(shotPixel(shot, x0 + s / 8, y0 + s / 8)), 200);

	// The rows stand above the grid, the panel at the left edge.
	ASSERT_EQ(rows.size(), 5u);
	EXPECT_LT(rows[4].slider->getPos().y + rows[4].slider->getSize().y, selector->getModButton(0, 0)->getPos().y);
	EXPECT_EQ(rows[0].label->getText().toUtf8(), std::string("CS: 4 -> 6"));
	EXPECT_EQ(rows[1].label->getText().toUtf8(), std::string("AR: 10.33 -> 9"));
	EXPECT_EQ(rows[4].label->getText().toUtf8(), std::string("x 1.5  (BPM: 180-270 (225))"));
	EXPECT_TRUE(selector->isExperimentalPanelOut());
	const Vector2 panel = selector->getExperimentalView()->getSize();
	EXPECT_GT(panel.x, 100.0f);
	// The panel's backdrop darkens the left edge; the middle of the top stays black.
	int lit = 0;
	for (int y = 0; y < height; y += 4)
		if (brightness(shotPixel(shot, static_cast<int>(panel.x / 2), y)) > 100) lit++;
	EXPECT_GT(lit, 10) << "checkbox texts in the panel";

	EXPECT_TRUE(selector->getResetButton()->isVisible());
	EXPECT_TRUE(selector->getCloseButton()->isVisible());
	EXPECT_EQ(std::string(selector->getScoreMultiplierLabel()->getText().toUtf8()).rfind("Score Multiplier: ", 0), 0u);
}

}  // namespace

namespace {

// The play fills the screen white, so the selector's band shows as grey.
class WhitePlay : public RecordingBeatmap {
public:
	explicit WhitePlay(Rova *app) : RecordingBeatmap(app) { fill = 0xffffffff; }
};
using RovaModSelectorInPlayWindowTest = RovaAppWindowTest<WhitePlay>;

TEST_F(RovaModSelectorInPlayWindowTest, DuringAPlayTheGridStandsOnADarkBandAtTheBottom) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	RovaModSelector *selector = app->getModSelector();
	app->getMainMenu()->setVisible(false);
	app->toggleModSelection(false);
	for (int i = 0; i < 10; i++) {
		engine->setFrameTime(1.0 / 30.0);
		engine->onUpdate();
		app->update();
	}
	ASSERT_TRUE(selector->isVisible());
	ASSERT_FLOAT_EQ(selector->getSlideAnimation(), 1.0f);

	const std::vector<unsigned char> shot = drawGame("mod_selector_play.png");

	// The band's translucent black over the play's white stands above the grid; the top half
	// of the screen shows the play untouched.
	const RovaUIModSelectorModButton *first = selector->getModButton(0, 0);
	const int bandY = static_cast<int>(first->getPos().y) - 5;
	const int bandX = static_cast<int>(first->getPos().x) + 2;
	EXPECT_GT(bandY, height / 2);
	const Color band = shotPixel(shot, bandX, bandY);
	EXPECT_LT(COLOR_GET_Ri(band), 160);
	EXPECT_GT(COLOR_GET_Ri(band), 80);
	EXPECT_GT(COLOR_GET_Ri(shotPixel(shot, bandX, height / 4)), 240);
	EXPECT_FALSE(selector->getResetButton()->isVisible());
}

}  // namespace
