// The pause menu headless inside the real application: a recording play is paused, fails and is
// continued, retried and left through the menu's buttons, the game click keys and the keyboard
// selection; the layout is checked against the button images.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "Mouse.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"
#include "screens/RovaPauseMenu.h"
#include "support/LogCapture.h"
#include "support/RecordingGraphics.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

constexpr int KEY_ENTER = 0x0D;
constexpr int KEY_ESCAPE = 0x1B;
constexpr int KEY_UP = 0x26;
constexpr int KEY_DOWN = 0x28;
constexpr int KEY_A = 'A';

// A play that the menu can pause, fail, restart and end.
class PausablePlay : public RecordingBeatmap {
public:
	using RecordingBeatmap::RecordingBeatmap;

	void pause(bool quitIfWaiting) override {
		calls.push_back(quitIfWaiting ? "pause" : "pause keep waiting");
		paused = !paused;
	}
	// Like the real play: it stops playing before the application hears of the end.
	void stop(bool quit) override {
		calls.push_back(quit ? "stop quit" : "stop");
		playing = false;
		m_rova->onPlayEnd(quit);
	}
	bool isPlaying() const override { return playing; }
	bool isFailed() const override { return failed; }

	bool playing = true;
	bool failed = false;
};

class RovaPauseMenuTest : public ::testing::Test {
protected:
	RovaPauseMenuTest() {
		app = game.app;
		menu = app->getPauseMenu();
		beatmap = std::make_unique<PausablePlay>(app);
		app->getSongBrowser()->setSelectedBeatmap(beatmap.get());
		app->getSongBrowser()->setHasSelectedAndIsPlaying(true);
	}
	~RovaPauseMenuTest() override {
		app->getSongBrowser()->setSelectedBeatmap(nullptr);
		app->getSongBrowser()->setHasSelectedAndIsPlaying(false);
	}

	// Pauses the play the way the pause key does, and lets the fade finish.
	void pauseAndSettle() {
		beatmap->paused = true;
		menu->setVisible(true);
		frames(0.3);
	}
	void frames(double seconds, double frameTime = 1.0 / 60.0) {
		for (double t = 0.0; t < seconds; t += frameTime) game.frame(frameTime);
	}
	void hover(const CBaseUIElement *element) {
		game.environment->mouse = element->getPos() + element->getSize() / 2.0f;
		game.frame();
	}
	// A key straight to the menu; true when the menu consumed it.
	bool keyDown(int code) {
		KeyboardEvent e(code);
		menu->onKeyDown(e);
		return e.isConsumed();
	}
	void keyUp(int code) {
		KeyboardEvent e(code);
		menu->onKeyUp(e);
	}
	RovaUIPauseMenuButton *button(int i) const { return menu->getButtons()[static_cast<size_t>(i)]; }

	std::unique_ptr<PausablePlay> beatmap;  // outlives the game's pointer to it
	RovaHeadless game;
	Rova *app = nullptr;
	RovaPauseMenu *menu = nullptr;
};

TEST_F(RovaPauseMenuTest, ShowingFadesInOverTheAnimationDurationAndAFailTakesTheContinueButtonAway) {
	menu->setVisible(true);
	EXPECT_TRUE(menu->isVisible());
	EXPECT_TRUE(menu->isContinueEnabled());
	EXPECT_TRUE(button(0)->isVisible());
	frames(0.075);
	EXPECT_GT(menu->getFadeAnim(), 0.3f);
	EXPECT_LT(menu->getFadeAnim(), 1.0f);
	frames(0.1);
	EXPECT_FLOAT_EQ(menu->getFadeAnim(), 1.0f);

	menu->setVisible(false);
	frames(0.2);
	EXPECT_FLOAT_EQ(menu->getFadeAnim(), 0.0f);

	beatmap->failed = true;
	menu->setVisible(true);
	EXPECT_FALSE(menu->isContinueEnabled());
	EXPECT_FALSE(button(0)->isVisible());
	EXPECT_TRUE(button(1)->isVisible());

	// Outside play a fail means nothing: the menu offers continue again.
	app->getSongBrowser()->setHasSelectedAndIsPlaying(false);
	menu->setVisible(true);
	EXPECT_TRUE(menu->isContinueEnabled());
	EXPECT_TRUE(button(0)->isVisible());
}

TEST_F(RovaPauseMenuTest, EachButtonActsOnThePlayAndTheMenuHidesOnTheNextUpdate) {
	struct Case {
		int button;
		std::vector<std::string> calls;
		bool stillPlaying;
	};
	const std::vector<Case> cases = {
	    {0, {"pause"}, true},
	    {1, {"restart"}, true},
	    {2, {"stop quit"}, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.button);
		beatmap->calls.clear();
		beatmap->playing = true;
		app->getSongBrowser()->setHasSelectedAndIsPlaying(true);
		pauseAndSettle();
		ASSERT_TRUE(menu->isVisible());

		button(c.button)->onClicked();
		EXPECT_EQ(beatmap->controlCalls(), c.calls);
		// Back ends the play, whose end hides the menu at once; the others wait for the update.
		if (c.stillPlaying) {
			EXPECT_TRUE(menu->isVisible());
		}
		game.frame();
		EXPECT_FALSE(menu->isVisible());
		EXPECT_EQ(beatmap->controlCalls(), c.calls) << "one action per click";
	}
}

TEST_F(RovaPauseMenuTest, ClicksDuringTheFadeDoNothing) {
	beatmap->paused = true;
	menu->setVisible(true);
	game.frame();
	ASSERT_LT(menu->getFadeAnim(), 1.0f);
	for (int i = 0; i < 3; i++) button(i)->onClicked();
	EXPECT_TRUE(beatmap->controlCalls().empty());
	frames(0.3);
	EXPECT_TRUE(menu->isVisible());

	// Continue does nothing after a fail either, even once the fade is over.
	beatmap->failed = true;
	pauseAndSettle();
	button(0)->onClicked();
	EXPECT_TRUE(beatmap->controlCalls().empty());
	EXPECT_TRUE(menu->isVisible());
}

TEST_F(RovaPauseMenuTest, WithoutASelectedBeatmapTheButtonsOnlyHideTheMenu) {
	pauseAndSettle();
	app->getSongBrowser()->setSelectedBeatmap(nullptr);
	button(2)->onClicked();
	game.frame();
	EXPECT_FALSE(menu->isVisible());
	EXPECT_TRUE(beatmap->controlCalls().empty());
}

TEST_F(RovaPauseMenuTest, AHeldClickKeyOverRetryRestartsOnceUntilItIsReleased) {
	pauseAndSettle();
	hover(button(1));
	ASSERT_TRUE(button(1)->isMouseInside());

	const int left = RovaKeyBindings::LEFT_CLICK.getInt();
	EXPECT_TRUE(keyDown(left));
	EXPECT_TRUE(keyDown(left));  // key repeat
	EXPECT_EQ(beatmap->controlCalls(), (std::vector<std::string>{"restart"}));

	// The other click key is a press of its own; its release and the first key's are separate too.
	game.frame();
	pauseAndSettle();
	hover(button(1));
	EXPECT_TRUE(keyDown(left));  // still held: nothing
	EXPECT_EQ(beatmap->controlCalls().size(), 1u);
	keyUp(left);
	EXPECT_TRUE(keyDown(RovaKeyBindings::RIGHT_CLICK.getInt()));
	EXPECT_EQ(beatmap->controlCalls(), (std::vector<std::string>{"restart", "restart"}));
}

TEST_F(RovaPauseMenuTest, UpAndDownWalkTheVisibleButtonsAndEnterClicksTheSelection) {
	struct Case {
		bool failed;
		std::vector<int> keys;
		int selected;
	};
	const std::vector<Case> cases = {
	    {false, {KEY_DOWN}, 0},
	    {true, {KEY_DOWN}, 1},
	    {false, {KEY_UP}, 2},
	    {true, {KEY_UP}, 2},
	    {false, {KEY_DOWN, KEY_DOWN, KEY_DOWN}, 2},
	    {false, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN}, 0},
	    {true, {KEY_UP, KEY_UP, KEY_UP}, 2},
	    {false, {KEY_UP, KEY_DOWN}, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "failed " << c.failed << ", " << c.keys.size() << " keys");
		beatmap->failed = c.failed;
		pauseAndSettle();
		for (int key : c.keys) EXPECT_TRUE(keyDown(key));
		EXPECT_EQ(menu->getSelectedButton(), button(c.selected));
	}

	beatmap->failed = false;
	beatmap->calls.clear();
	pauseAndSettle();
	EXPECT_EQ(menu->getSelectedButton(), nullptr) << "showing forgets the selection";
	EXPECT_TRUE(keyDown(KEY_ENTER));  // nothing selected: nothing clicked
	keyDown(KEY_DOWN);
	keyDown(KEY_DOWN);
	keyDown(KEY_ENTER);
	EXPECT_EQ(beatmap->controlCalls(), (std::vector<std::string>{"restart"}));
}

TEST_F(RovaPauseMenuTest, TheArrowsSlideInFromTheLeftAndFadeInOverAThirdOfASecond) {
	pauseAndSettle();
	keyDown(KEY_DOWN);
	const float target = button(0)->getPos().x;
	const float start = target - Rova::getResolutionScaledLength(app, 170.0f);
	EXPECT_FLOAT_EQ(menu->getArrowPos().x, start);
	EXPECT_FLOAT_EQ(menu->getArrowAlpha(), 0.0f);

	frames(0.15);
	EXPECT_GT(menu->getArrowPos().x, start);
	EXPECT_LT(menu->getArrowPos().x, target);
	EXPECT_GT(menu->getArrowAlpha(), 0.3f);
	EXPECT_LT(menu->getArrowAlpha(), 0.7f);

	frames(0.2);
	EXPECT_FLOAT_EQ(menu->getArrowPos().x, target);
	EXPECT_FLOAT_EQ(menu->getArrowAlpha(), 1.0f);
	EXPECT_FLOAT_EQ(menu->getArrowPos().y, button(0)->getPos().y);

	// A later selection moves the arrows down, without a second slide.
	keyDown(KEY_DOWN);
	EXPECT_FLOAT_EQ(menu->getArrowPos().x, button(1)->getPos().x);
	frames(0.15);
	EXPECT_FLOAT_EQ(menu->getArrowPos().y, button(1)->getPos().y);
}

TEST_F(RovaPauseMenuTest, EscapeThePauseKeyAndTheOffsetKeysGoOnAndEverythingElseIsSwallowed) {
	pauseAndSettle();
	for (int key : {KEY_ESCAPE, RovaKeyBindings::GAME_PAUSE.getInt(), RovaKeyBindings::INCREASE_LOCAL_OFFSET.getInt(),
	                RovaKeyBindings::DECREASE_LOCAL_OFFSET.getInt()})
		EXPECT_FALSE(keyDown(key)) << key;
	EXPECT_TRUE(keyDown(KEY_A));
	EXPECT_TRUE(keyDown(RovaKeyBindings::LEFT_CLICK.getInt()));
	KeyboardEvent typed('a');
	menu->onChar(typed);
	EXPECT_TRUE(typed.isConsumed());

	// A hidden menu takes nothing.
	menu->setVisible(false);
	EXPECT_FALSE(keyDown(KEY_A));
	KeyboardEvent later('a');
	menu->onChar(later);
	EXPECT_FALSE(later.isConsumed());
}

TEST_F(RovaPauseMenuTest, TheButtonsAreStackedWithoutGapsInTheMiddleAtTheLargestImageSize) {
	pauseAndSettle();
	const Vector2 screen = Rova::getInternalResolution();
	RovaSkin *skin = app->getSkin();
	ASSERT_NE(skin, nullptr);
	const float scale = Rova::getResolutionScaledLength(app, 256.0f) / (skin->isPauseContinue2x ? 822.0f : 411.0f);
	float widest = 0.0f;
	float tallest = 0.0f;
	for (Image *image : {skin->pauseContinue, skin->pauseRetry, skin->pauseBack}) {
		widest = std::max(widest, static_cast<float>(image->getWidth()) * scale);
		tallest = std::max(tallest, static_cast<float>(image->getHeight()) * scale);
	}
	const float slot = static_cast<float>(static_cast<int>(screen.y)) / 3.0f;
	for (int i = 0; i < 3; i++) {
		SCOPED_TRACE(i);
		EXPECT_FLOAT_EQ(button(i)->getSize().x, widest);
		EXPECT_FLOAT_EQ(button(i)->getSize().y, tallest);
		EXPECT_FLOAT_EQ(button(i)->getPos().x, static_cast<float>(static_cast<int>(screen.x)) / 2.0f - widest / 2.0f);
	}
	if (tallest < slot) {
		EXPECT_FLOAT_EQ(button(0)->getPos().y + tallest, button(1)->getPos().y);
		EXPECT_FLOAT_EQ(button(1)->getPos().y + tallest, button(2)->getPos().y);
		EXPECT_FLOAT_EQ(button(1)->getPos().y, screen.y / 2.0f - tallest / 2.0f);
	}
}

TEST_F(RovaPauseMenuTest, AButtonWithoutAnImageIsLaidOutAtTheMissingTexturesSize) {
	RovaPauseMenu bare(nullptr);
	auto *none = bare.addButton([] { return static_cast<Image *>(nullptr); });
	bare.onResolutionChange(Rova::getInternalResolution());
	Image *missing = engine->getResourceManager()->getImage("MISSING_TEXTURE");
	ASSERT_NE(missing, nullptr);
	const float scale = Rova::getResolutionScaledLength(256.0f) / 411.0f;
	EXPECT_FLOAT_EQ(none->getSize().x, static_cast<float>(missing->getWidth()) * scale);
	EXPECT_FLOAT_EQ(none->getSize().y, static_cast<float>(missing->getHeight()) * scale);
}

TEST_F(RovaPauseMenuTest, TheDimmingFollowsItsSettingsAndTheOverlayOrTheFailBackgroundIsDrawn) {
	RovaSkin *skin = app->getSkin();
	ASSERT_NE(skin, nullptr);
	const Vector2 screen = Rova::getInternalResolution();
	const std::string dimFill = "fill 0 0 " + std::to_string(static_cast<int>(screen.x)) + " " + std::to_string(static_cast<int>(screen.y));
	const auto drawn = [&] {
		RecordingGraphics g;
		menu->draw(&g);
		return g.calls;
	};
	const auto count = [](const std::vector<std::string> &calls, const std::string &prefix) {
		return std::count_if(calls.begin(), calls.end(), [&](const std::string &c) { return c.rfind(prefix, 0) == 0; });
	};
	const auto imageOf = [](Image *image) { return "image " + std::to_string(image->getWidth()) + "x" + std::to_string(image->getHeight()); };
	pauseAndSettle();

	std::vector<std::string> calls = drawn();
	// 0.58 of full opacity over RGB 0x131313, truncated: 0x93.
	ASSERT_GE(calls.size(), 2u);
	EXPECT_EQ(calls[0], "color 93131313");
	EXPECT_EQ(calls[1], dimFill);
	const bool overlay = skin->pauseOverlay != RovaSkin::missingTexture;
	EXPECT_EQ(count(calls, "image "), (overlay ? 1 : 0) + 3);
	if (overlay) {
		EXPECT_EQ(count(calls, imageOf(skin->pauseOverlay)), 1);
	}

	{
		ScopedConVar noDim("rova_pause_dim_background", 0.0f);
		calls = drawn();
		EXPECT_EQ(count(calls, "fill "), 0);
		EXPECT_EQ(count(calls, "image "), (overlay ? 1 : 0) + 3) << "only the overlay and the buttons";
	}

	beatmap->failed = true;
	pauseAndSettle();
	calls = drawn();
	const bool fail = skin->failBackground != RovaSkin::missingTexture;
	EXPECT_EQ(count(calls, "image "), (fail ? 1 : 0) + 2) << "no continue button after a fail";
	if (fail) {
		EXPECT_EQ(count(calls, imageOf(skin->failBackground)), 1);
	}

	// Hidden and faded out: nothing at all.
	menu->setVisible(false);
	frames(0.3);
	EXPECT_TRUE(drawn().empty());
}

// The whole path through the application's keys: Escape pauses and shows the menu, Down (the
// default volume-down key) and Enter continue, and after a second Escape the back button ends the play and asks for the song browser.
TEST_F(RovaPauseMenuTest, ThroughTheApplicationsKeysEscapeShowsTheMenuEnterContinuesAndBackEndsThePlay) {
	Keyboard *keyboard = game.engine->getKeyboard();
	const auto tap = [&](int key) {
		keyboard->onKeyDown(key);
		keyboard->onKeyUp(key);
	};
	tap(KEY_ESCAPE);
	EXPECT_TRUE(beatmap->paused);
	ASSERT_TRUE(menu->isVisible());
	frames(0.3);

	// Down is also the default volume key; over the menu it moves the selection instead.
	const float volume = convar->getConVarByName("rova_volume_master")->getFloat();
	tap(KEY_DOWN);
	EXPECT_FLOAT_EQ(convar->getConVarByName("rova_volume_master")->getFloat(), volume);
	EXPECT_EQ(menu->getSelectedButton(), button(0));
	tap(KEY_ENTER);
	EXPECT_FALSE(beatmap->paused);
	game.frame();
	EXPECT_FALSE(menu->isVisible());

	tap(KEY_ESCAPE);
	ASSERT_TRUE(menu->isVisible());
	frames(0.3);
	LogCapture log;
	button(2)->onClicked();
	EXPECT_TRUE(log.contains("Rova::onPlayEnd()"));
	EXPECT_FALSE(menu->isVisible());
	EXPECT_TRUE(RovaTestAccess::isSongBrowserToggleScheduled(app));
	EXPECT_EQ(beatmap->controlCalls(), (std::vector<std::string>{"pause", "pause", "pause", "stop quit"}));
}

}  // namespace
