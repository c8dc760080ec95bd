// The control bar headless at 96 and 192 DPI: where the widgets sit before and after a resize,
// the toggles and the volume setting, and how the buttons and toggles draw.
#include "musicplayer/SFControlBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ConVar.h"
#include "musicplayer/MusicPlayerFixture.h"
#include "resources/ResourceManager.h"

namespace {

ConVar *cvar(const char *name) { return convar->getConVarByName(name, false); }

struct Layout {
	int dpi;
	float x, m;               // toggle and button size
	float play, prev, next;   // x of the three buttons
	float infoRight;          // where the time display ends before the first resize
	float repeat, shuffle;    // x of the upper toggles
};

void PrintTo(const Layout &l, std::ostream *os) { *os << l.dpi << " DPI"; }

class ControlBarAtDpi : public MusicPlayerFixture, public ::testing::WithParamInterface<Layout> {
public:
	ControlBarAtDpi() : MusicPlayerFixture(GetParam().dpi) {}

	std::unique_ptr<SFControlBar> makeBar(int width = 1000) {
		KlFont *font = headless->getResourceManager()->loadFont("DejaVuSans.ttf", "SF_TEST_FONT", 15, true, GetParam().dpi);
		const int height = static_cast<int>(44.0f * environment->getDPIScale());
		return std::make_unique<SFControlBar>(0, 0, width, height, font);
	}
};

TEST_P(ControlBarAtDpi, LaysOutTheRowAndKeepsItAfterAResize) {
	const Layout &l = GetParam();
	auto bar = makeBar();
	EXPECT_EQ(bar->getPlayButton()->getSize(), Vector2(l.m, l.m));
	EXPECT_EQ(bar->getRepeatCheckbox()->getSize(), Vector2(l.x, l.x));
	EXPECT_EQ(bar->getPlayButton()->getRelPos().x, l.play);
	EXPECT_EQ(bar->getPrevButton()->getRelPos().x, l.prev);
	EXPECT_EQ(bar->getNextButton()->getRelPos().x, l.next);
	EXPECT_EQ(bar->getVolumeSlider()->getSize().x, l.prev);
	EXPECT_EQ(bar->getInfoButton()->getRelPos().x, l.next + l.m);
	EXPECT_EQ(bar->getInfoButton()->getRelPos().x + bar->getInfoButton()->getSize().x, l.infoRight);
	EXPECT_EQ(bar->getRepeatCheckbox()->getRelPos(), Vector2(l.repeat, 0));
	EXPECT_EQ(bar->getShuffleCheckbox()->getRelPos(), Vector2(l.shuffle, 0));
	EXPECT_EQ(bar->getToggle3()->getRelPos(), Vector2(l.repeat, l.x));
	EXPECT_EQ(bar->getToggle4()->getRelPos(), Vector2(l.shuffle, l.x));
	EXPECT_EQ(bar->getRepeatCheckbox()->getText(), EngineString("r"));
	EXPECT_EQ(bar->getShuffleCheckbox()->getText(), EngineString(""));

	// Moving the bar moves the widgets with it; a resize keeps play centred and the toggles at the
	// right end, with the time display one pixel wider than at construction.
	bar->setPos(5, 300);
	EXPECT_EQ(bar->getPlayButton()->getPos(), Vector2(5 + l.play, 300));
	bar->setSizeX(600);
	const float play = 300 - l.m / 2;
	EXPECT_EQ(bar->getPlayButton()->getPos(), Vector2(5 + play, 300));
	EXPECT_EQ(bar->getPrevButton()->getPos().x, 5 + play - l.m);
	EXPECT_EQ(bar->getVolumeSlider()->getSize().x, play - l.m);
	EXPECT_EQ(bar->getShuffleCheckbox()->getPos(), Vector2(5 + 600 - l.x, 300));
	EXPECT_EQ(bar->getToggle4()->getPos(), Vector2(5 + 600 - l.x, 300 + l.x));
	EXPECT_EQ(bar->getInfoButton()->getSize().x, (600 - 2 * l.x) - (play + 2 * l.m) + 1);
}

INSTANTIATE_TEST_SUITE_P(Dpi, ControlBarAtDpi,
                         ::testing::Values(Layout{96, 22, 44, 478, 434, 522, 956, 956, 978},
                                           Layout{192, 44, 88, 456, 368, 544, 912, 912, 956}));

class ControlBarTest : public ControlBarAtDpi {};

TEST_P(ControlBarTest, TogglesWriteTheirSettingsAndStartUncheckedWhateverTheyHold) {
	cvar("sf_repeat")->setValue(1.0f);
	auto bar = makeBar();
	EXPECT_FALSE(bar->getRepeatCheckbox()->isChecked());

	bar->getRepeatCheckbox()->setChecked(true);
	bar->getShuffleCheckbox()->setChecked(true);
	EXPECT_TRUE(cvar("sf_repeat")->getBool());
	EXPECT_TRUE(cvar("sf_shuffle")->getBool());
	bar->getRepeatCheckbox()->setChecked(false);
	EXPECT_FALSE(cvar("sf_repeat")->getBool());
	EXPECT_TRUE(cvar("sf_shuffle")->getBool());
}

TEST_P(ControlBarTest, VolumeSettingMovesTheSliderClampedAndReportsIt) {
	cvar("sf_volume")->setValue(0.25f);
	auto bar = makeBar();
	EXPECT_FLOAT_EQ(bar->getVolumeSlider()->getFloat(), 0.25f);

	struct Listener {
		void onChange(CBaseUISlider *slider) { values.push_back(slider->getFloat()); }
		std::vector<float> values;
	} listener;
	bar->getVolumeSlider()->setChangeCallback(SliderChangeCallback(&listener, &Listener::onChange));
	cvar("sf_volume")->setValue(2.0f);
	EXPECT_FLOAT_EQ(bar->getVolumeSlider()->getFloat(), 1.0f);
	ASSERT_FALSE(listener.values.empty());
	EXPECT_FLOAT_EQ(listener.values.back(), 1.0f);
}

// The setting keeps its callback after the bar is gone; it must not call into the freed bar, and
// an older bar's destruction must not take the callback from a newer one.
TEST_P(ControlBarTest, VolumeSettingOutlivesTheBarThatListenedToIt) {
	auto older = makeBar();
	auto newer = makeBar();
	older.reset();
	cvar("sf_volume")->setValue(0.5f);
	EXPECT_FLOAT_EQ(newer->getVolumeSlider()->getFloat(), 0.5f);
	newer.reset();
	EXPECT_FALSE(cvar("sf_volume")->hasChangeCallback());
	cvar("sf_volume")->setValue(0.75f);
}

TEST_P(ControlBarTest, PressedButtonTextSinksOnePixelAndCheckedTogglesDrawGreen) {
	auto bar = makeBar();
	SFControlBarButton *next = bar->getNextButton();
	const auto textLines = [&] {
		g.clear();
		next->draw(&g);
		return g.named("text");
	};
	const std::vector<std::string> atRest = textLines();
	next->setActive(true);
	const std::vector<std::string> pressed = textLines();
	ASSERT_EQ(atRest.size(), 2u);  // shadow, then text
	ASSERT_EQ(pressed.size(), 2u);
	const auto origin = [](const std::string &line) {
		float x = 0, y = 0;
		std::sscanf(line.c_str(), "text >> at %f %f", &x, &y);
		return Vector2(x, y);
	};
	EXPECT_EQ(origin(atRest[0]) - origin(atRest[1]), Vector2(1, 1));  // the shadow one pixel down and right
	EXPECT_EQ(origin(pressed[0]) - origin(atRest[0]), Vector2(1, 1));
	EXPECT_EQ(origin(pressed[1]) - origin(atRest[1]), Vector2(1, 1));

	const auto gradientOf = [&](CBaseUIElement *toggle) {
		g.clear();
		toggle->draw(&g);
		return g.named("gradient").at(0);
	};
	EXPECT_NE(gradientOf(bar->getShuffleCheckbox()).find("fff4f4f4 fff4f4f4 ffdddddd ffdddddd"), std::string::npos);
	bar->getShuffleCheckbox()->setChecked(true);
	EXPECT_NE(gradientOf(bar->getShuffleCheckbox()).find("ffb2edab ffb2edab ff75d372 ff75d372"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Dpi, ControlBarTest, ::testing::Values(Layout{96, 22, 44, 478, 434, 522, 956, 956, 978}));

}  // namespace
