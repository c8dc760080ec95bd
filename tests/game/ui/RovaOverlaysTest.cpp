// The notification, tooltip and volume overlays on the headless engine: their timelines (engine
// time drives the animations here), what they draw into the recording renderer, the key capture,
// the hand-off of messages from other threads, and, inside the application, the console command,
// the themed widgets' tooltips and the volume wheel, keys and focus rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "Mouse.h"
#include "Rova.h"
#include "audio/SoundEngine.h"
#include "gui/Console.h"
#include "options/RovaOptionsMenu.h"
#include "play/RovaBeatmap.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "screens/RovaPauseMenu.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/HeadlessEngine.h"
#include "support/RecordingGraphics.h"
#include "support/ScopedConVar.h"
#include "support/ScriptedEnvironment.h"
#include "support/ScriptedMouse.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaTooltipOverlay.h"
#include "ui/RovaUIButton.h"
#include "ui/RovaUIVolumeSlider.h"
#include "ui/RovaVolumeOverlay.h"

namespace {

using Lines = std::vector<std::string>;

// Animations normally follow their own clock. Reading engine time instead ties them to the dt
// passed to each frame, so a test can skip seconds without waiting and get the same fade values on
// every run.
double engineClock() { return engine->getTime(); }

// A headless engine (with the game when a factory is given) whose animations run on engine
// time, so the overlays' "visible until" times and their fades move together, and whose cursor
// the test places.
class OverlayTest : public ::testing::Test {
protected:
	// Members are initialised in declaration order: environment has to exist before headless
	// receives it, and headless before its mouse is handed to the ScriptedMouse.
	explicit OverlayTest(AppFactory factory = nullptr) : headless(environment, factory), mouse(headless->getMouse()) {
		headless.loadApp(); // the default fonts, and the game when there is one
		anim->setClock(&engineClock);
	}

	// Lets engine time pass in frames of at most 50 ms.
	void step(double seconds) {
		// The tolerance absorbs what repeated subtraction of 0.05 leaves behind, which would
		// otherwise add one more tiny frame. step(0.12) runs frames of 0.05, 0.05 and 0.02 s; zero
		// or a negative time runs none.
		while (seconds > 1e-9) {
			const double dt = seconds < 0.05 ? seconds : 0.05;
			headless.frame(dt);
			seconds -= dt;
		}
	}
	// The cursor as the environment reports it, picked up by the next frame.
	void cursorTo(float x, float y) {
		// The position is set in two places, the environment that the engine asks for it and the
		// scripted mouse, so that both agree.
		environment->mouse = Vector2(x, y);
		mouse.moveTo(x, y);
	}

	ScriptedEnvironment *environment = new ScriptedEnvironment();
	HeadlessEngine headless;
	ScriptedMouse mouse;
	RecordingGraphics g;
};

// ---- notifications -------------------------------------------------------------------------------------

TEST_F(OverlayTest, ANotificationShowsAtFullOpacityForItsDurationThenFadesOverFourTenths) {
	// One timeline per duration, with both ends of the fade bracketed by small steps. The test
	// does not call update, so the overlay's visibility has to follow from engine time and the
	// animations alone.
	struct Case {
		float duration;
		double fullUntil; // full opacity up to here
		double goneAt;    // hidden from here on
	};
	// -1 stands for the setting's 1.25 s; 0 still shows for the fade.
	const Case cases[] = {{-1.0f, 1.25, 1.65}, {0.0f, 0.0, 0.4}, {2.0f, 2.0, 2.4}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.duration);
		RovaNotificationOverlay overlay(nullptr);
		overlay.addNotification("Hello", 0xffffffff, false, c.duration);
		EXPECT_TRUE(overlay.isVisible());
		EXPECT_FLOAT_EQ(overlay.getCurrent().alpha, 1.0f);

		// For duration 0 there is no stretch of full opacity to look at, and the extra 0.05 s step
		// would shift the later checks along the fade.
		if (c.fullUntil > 0.05) {
			step(c.fullUntil - 0.05);
			EXPECT_FLOAT_EQ(overlay.getCurrent().alpha, 1.0f);
			step(0.05);
		}
		step(0.2);
		EXPECT_TRUE(overlay.isVisible());
		EXPECT_GT(overlay.getCurrent().alpha, 0.0f);
		EXPECT_LT(overlay.getCurrent().alpha, 1.0f);
		// Stops 0.02 s before the end of the fade, and the next step passes it by 0.02 s. For the
		// default duration that is 1.25 + 0.2 + 0.18 = 1.63 s, still visible, then 1.67 s, hidden.
		step(c.goneAt - c.fullUntil - 0.2 - 0.02);
		EXPECT_TRUE(overlay.isVisible());
		step(0.04);
		EXPECT_FALSE(overlay.isVisible());
		EXPECT_FLOAT_EQ(overlay.getCurrent().alpha, 0.0f);
	}
}

TEST_F(OverlayTest, ASecondNotificationPushesTheFirstDownInWhiteHalfOpaqueAndFadesIt) {
	RovaNotificationOverlay overlay(nullptr);
	overlay.addNotification("first", 0xffff0000);
	step(0.5);
	// Half a second in, the first message is still at full opacity, so it counts as showing and
	// moves to the previous slot.
	overlay.addNotification("second", 0xff00ff00);

	EXPECT_EQ(overlay.getPrevious().text, EngineString("first"));
	EXPECT_EQ(overlay.getPrevious().textColor, 0xffffffffu) << "the old colour is not kept";
	EXPECT_FLOAT_EQ(overlay.getPrevious().alpha, 0.5f);
	EXPECT_EQ(overlay.getCurrent().text, EngineString("second"));
	EXPECT_FLOAT_EQ(overlay.getCurrent().alpha, 1.0f);

	// A quarter of a second is enough for the pushed message to finish both its fall and its fade,
	// while the new one stays opaque.
	step(0.25);
	EXPECT_FLOAT_EQ(overlay.getPrevious().alpha, 0.0f);
	EXPECT_FLOAT_EQ(overlay.getPrevious().fallAnim, 1.0f);
	EXPECT_FLOAT_EQ(overlay.getCurrent().alpha, 1.0f) << "the first one's fade no longer touches the new text";

	// Without an overlay still showing, nothing moves down.
	step(2.0);
	RovaNotificationOverlay fresh(nullptr);
	fresh.addNotification("alone");
	EXPECT_TRUE(fresh.getPrevious().text.length() == 0);
}

TEST_F(OverlayTest, TheNotificationDrawsAHalfOpenBandAcrossTheMiddleAndShadowedText) {
	RovaNotificationOverlay overlay(nullptr);
	KlFont *font = engine->getResourceManager()->getFont("FONT_DEFAULT");
	ASSERT_NE(font, nullptr);
	overlay.addNotification("Hi", 0xff00ff00);
	overlay.draw(&g);

	// 800 x 600: the band opens from half of twice the font height, centred on y 300.
	const int h = static_cast<int>(font->getHeight() * 2.0f * 0.5f);
	char band[64];
	std::snprintf(band, sizeof band, "fill 0 %d 800 %d", 300 - h / 2, h);
	EXPECT_EQ(g.named("fill"), (Lines{"fill 0 300 800 0", band})) << "the empty previous slot, then the current band";
	const Lines texts = g.named("text");
	// Both slots draw a shadow and then the text, which makes four calls. Entries 2 and 3 belong
	// to the current message.
	ASSERT_EQ(texts.size(), 4u);
	// The width is cut to an int before it is halved, whereas y is cut only after the sum. The
	// added 1 is the shadow's offset; the text itself lies one pixel up and to the left.
	const int x = 400 - static_cast<int>(font->getStringWidth("Hi")) / 2 + 1;
	const int y = static_cast<int>(300 + font->getHeight() * 0.5f + 1);
	char shadow[64], text[64];
	std::snprintf(shadow, sizeof shadow, "text Hi at %d %d", x, y);
	std::snprintf(text, sizeof text, "text Hi at %d %d", x - 1, y - 1);
	EXPECT_EQ(texts[2], shadow);
	EXPECT_EQ(texts[3], text);
	const Lines colors = g.named("color");
	// The last two colours show the order: black for the shadow first, then the message's own
	// colour over it.
	EXPECT_EQ(colors[colors.size() - 2], "color ff000000");
	EXPECT_EQ(colors.back(), "color ff00ff00");

	g.clear();
	step(2.0);
	overlay.draw(&g);
	EXPECT_TRUE(g.calls.empty()) << "nothing once hidden";
}

// Notes the key codes it is given and leaves the events alone, so a consumed event in these tests
// was consumed by the overlay and not by the listener.
struct RecordingListener : RovaNotificationOverlayKeyListener {
	std::vector<int> keys;
	void onKey(KeyboardEvent &e) override { keys.push_back(e.getKeyCode()); }
};

TEST_F(OverlayTest, AKeyCaptureWaitsForOneKeyAndSwallowsItsCharacter) {
	RovaNotificationOverlay overlay(nullptr);
	RecordingListener listener;
	overlay.setKeyListener(&listener);
	overlay.addNotification("Press new key for Left click:", 0xffffffff, true);

	// Far beyond the 1.65 s after which an ordinary message is gone, so a capture has to suspend
	// the timeout.
	step(10.0);
	EXPECT_TRUE(overlay.isVisible()) << "waits as long as it takes";
	EXPECT_TRUE(overlay.isWaitingForKey());

	KeyboardEvent release(65);
	overlay.onKeyUp(release);
	EXPECT_TRUE(release.isConsumed()) << "releases are consumed while waiting";

	// One key press ends the wait, reaches the listener and arms the swallowing of the next
	// character. Without that last part, the captured key would also type into whatever takes text
	// behind the overlay.
	KeyboardEvent press(75);
	overlay.onKeyDown(press);
	EXPECT_TRUE(press.isConsumed());
	EXPECT_EQ(listener.keys, (std::vector<int>{75}));
	EXPECT_FALSE(overlay.isWaitingForKey());
	EXPECT_TRUE(overlay.isConsumingNextChar());

	KeyboardEvent ch('k');
	overlay.onChar(ch);
	EXPECT_TRUE(ch.isConsumed());
	KeyboardEvent next('l');
	overlay.onChar(next);
	EXPECT_FALSE(next.isConsumed()) << "only the captured key's character";
	// The release of the captured key comes after the wait has ended, so it passes through, unlike
	// the release before the press.
	KeyboardEvent lateRelease(75);
	overlay.onKeyUp(lateRelease);
	EXPECT_FALSE(lateRelease.isConsumed());
	KeyboardEvent second(76);
	overlay.onKeyDown(second);
	EXPECT_FALSE(second.isConsumed());
	EXPECT_EQ(listener.keys.size(), 1u);
}

TEST_F(OverlayTest, EscapeOrARefusedLeftClickEndsACaptureWithoutBinding) {
	// Key 27 is Escape and key 1 the left mouse button. All three cases consume the event and end
	// the wait; bound tells whether the listener gets the key, and the next character is swallowed
	// only in that case, since a cancelled capture has none to hide.
	struct Case {
		const char *what;
		int key;
		bool disallowLeftClick;
		bool bound;
	};
	const Case cases[] = {
	    {"Escape cancels", 27, false, false},
	    {"a left click under the restriction", 1, true, false},
	    {"a left click without it", 1, false, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		RovaNotificationOverlay overlay(nullptr);
		RecordingListener listener;
		overlay.setKeyListener(&listener);
		overlay.addNotification("Press new key", 0xffffffff, true);
		overlay.setDisallowWaitForKeyLeftClick(c.disallowLeftClick);

		KeyboardEvent e(c.key);
		overlay.onKeyDown(e);
		EXPECT_TRUE(e.isConsumed());
		EXPECT_FALSE(overlay.isWaitingForKey());
		EXPECT_EQ(listener.keys.size(), c.bound ? 1u : 0u);
		EXPECT_EQ(overlay.isConsumingNextChar(), c.bound);
	}

	// Escape over a plain message is left for the screens behind.
	RovaNotificationOverlay overlay(nullptr);
	// The third argument is left out, so no capture is running and the overlay has no claim on
	// Escape.
	overlay.addNotification("just a message");
	KeyboardEvent escape(27);
	overlay.onKeyDown(escape);
	EXPECT_FALSE(escape.isConsumed());
}

TEST_F(OverlayTest, ANotificationFromAnotherThreadWaitsForTheMainThreadsUpdate) {
	RovaNotificationOverlay overlay(nullptr);
	// addNotification may be called from any thread, but off the main thread it only queues the
	// message. Joining first means that all 50 are queued before the checks, so the result does
	// not depend on timing.
	std::thread loader([&overlay] {
		for (int i = 0; i < 50; i++) overlay.addNotification(EngineString::format("loaded %i", i));
	});
	loader.join();
	EXPECT_FALSE(overlay.isVisible()) << "nothing touched off the main thread";
	EXPECT_TRUE(overlay.getCurrent().text.length() == 0);

	bool propagate = true;
	overlay.setVisible(true);
	// A single update empties the whole queue in the order of arrival. Every message pushes the
	// one before it down, which leaves 49 in the current slot and 48 in the previous one.
	overlay.update(&propagate);
	EXPECT_TRUE(overlay.isVisible());
	EXPECT_EQ(overlay.getCurrent().text, EngineString("loaded 49"));
	EXPECT_EQ(overlay.getPrevious().text, EngineString("loaded 48"));
}

// ---- tooltips --------------------------------------------------------------------------------------------

// One frame of a widget hovering: refill, then the overlay's own update.
void hoverFrame(RovaTooltipOverlay &overlay, const char *line) {
	// begin drops the lines collected so far and end starts the fade-in, so a widget has to make
	// all its addLine calls between the two.
	overlay.begin();
	overlay.addLine(line);
	overlay.end();
}

TEST_F(OverlayTest, ATooltipFadesInWhileRefilledAndOutOnItsOwnInTheTimeItTookToShow) {
	struct Case {
		double hovered;
		double fadeOut;
	};
	const Case cases[] = {{0.4, 0.4}, {0.2, 0.2}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.hovered);
		RovaTooltipOverlay overlay(nullptr);
		bool propagate = true;
		// Eight frames for 0.4 s and four for 0.2 s; the small tolerance keeps rounding in t from
		// adding another. Refilling before each update is what keeps the tooltip fading in.
		for (double t = 0; t < c.hovered - 1e-9; t += 0.05) {
			hoverFrame(overlay, "tip");
			overlay.update(&propagate);
			step(0.05);
		}
		// The full fade-in takes 0.4 s, so 0.2 s of hovering reaches an alpha of 0.5.
		EXPECT_NEAR(overlay.getAlpha(), c.hovered / 0.4, 1e-3);

		overlay.update(&propagate); // nobody refilled it this frame
		// The fade-out starts from the alpha that was reached, so it is shorter after a short
		// hover: from 0.5 it is still visible at 0.15 s and gone by 0.21 s.
		step(c.fadeOut - 0.05);
		EXPECT_GT(overlay.getAlpha(), 0.0f);
		step(0.06);
		EXPECT_FLOAT_EQ(overlay.getAlpha(), 0.0f);
		EXPECT_EQ(overlay.getLines().size(), 1u) << "the text stays readable while it fades";
	}
}

TEST_F(OverlayTest, OfTwoWidgetsHoveredInOneFrameTheOneUpdatedLaterWins) {
	RovaTooltipOverlay overlay(nullptr);
	hoverFrame(overlay, "first");
	// There is no update between the two fills. The second begin discards the line of the first
	// widget, so their texts are not mixed.
	overlay.begin();
	overlay.addLine("second");
	overlay.addLine("line two");
	overlay.end();
	EXPECT_EQ(overlay.getLines(), (std::vector<EngineString>{"second", "line two"}));
}

TEST_F(OverlayTest, TheTooltipBoxSitsBesideTheCursorAndStaysOnePixelInsideTheScreen) {
	KlFont *font = engine->getResourceManager()->getFont("FONT_DEFAULT");
	const float s = Rova::getUIScale(nullptr);
	// Margins, line spacing and cursor offset grow with the interface scale and are cut to whole
	// pixels one by one. Adding them up first and rounding once could end up a pixel away from the
	// recorded box.
	const int margin = static_cast<int>(s * 5);
	const int width = static_cast<int>(font->getStringWidth("a tooltip")) + 2 * margin;
	const int height = static_cast<int>(s * 3 + font->getHeight()) + 2 * margin;
	const int offset = static_cast<int>(s * 10);

	struct Case {
		const char *where;
		float x, y;
		int boxX, boxY;
	};
	const Case cases[] = {
	    {"beside the cursor", 100, 50, 100 + offset, 50 + offset},
	    {"bottom-right corner: up and to the left", 799, 599, 800 - 1 - width, 600 - 1 - height},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.where);
		RovaTooltipOverlay overlay(nullptr);
		hoverFrame(overlay, "a tooltip");
		// Longer than the 0.4 s fade-in, so the box is drawn at full alpha.
		step(0.5);
		cursorTo(c.x, c.y);
		g.clear();
		overlay.draw(&g);
		char box[64];
		std::snprintf(box, sizeof box, "%d %d %d %d", c.boxX, c.boxY, width, height);
		EXPECT_EQ(g.named("fill"), (Lines{std::string("fill ") + box}));
		EXPECT_EQ(g.named("rect"), (Lines{std::string("rect ") + box}));
		ASSERT_EQ(g.named("text").size(), 1u);
	}
}

// ---- the volume slider -----------------------------------------------------------------------------------

TEST_F(OverlayTest, AVolumeSliderShowsItsIconAndPercentAndTheCrossedOutIconBelowOnePercent) {
	struct Case {
		int type;
		float value;
		const char *icon;
		const char *label;
	};
	// The label rounds to the nearest percent while the icon looks at the value itself, so the two
	// can disagree: 0.005 reads 1% but is still below one percent and gets the crossed-out icon.
	// 0.125 is 12.5% and reads 13%.
	const Case cases[] = {
	    {RovaUIVolumeSlider::MASTER, 1.0f, "ROVA_UI_VOLUME_SLIDER_BLOCK_1", "100%"},
	    {RovaUIVolumeSlider::MASTER, 0.005f, "ROVA_UI_VOLUME_SLIDER_BLOCK_0", "1%"},
	    {RovaUIVolumeSlider::MUSIC, 0.004f, "ROVA_UI_VOLUME_SLIDER_MUSIC_0", "0%"},
	    {RovaUIVolumeSlider::MUSIC, 0.4f, "ROVA_UI_VOLUME_SLIDER_MUSIC_1", "40%"},
	    {RovaUIVolumeSlider::EFFECTS, 0.0f, "ROVA_UI_VOLUME_SLIDER_EFFECTS_0", "0%"},
	    {RovaUIVolumeSlider::EFFECTS, 0.125f, "ROVA_UI_VOLUME_SLIDER_EFFECTS_1", "13%"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.icon);
		RovaUIVolumeSlider slider(nullptr, 0, 0, 300, 50, "v");
		slider.setBlockSize(57, 50);
		slider.setType(c.type);
		slider.setValue(c.value, false);
		Image *icon = slider.getIcon();
		ASSERT_NE(icon, nullptr) << "the icons under ./materials/ load";
		EXPECT_EQ(icon, engine->getResourceManager()->getImage(c.icon));
		g.clear();
		slider.draw(&g);
		const Lines texts = g.named("text");
		ASSERT_EQ(texts.size(), 2u) << "shadow and label";
		// The recorded call also holds the position, so it is cut at " at" and only the label is
		// compared.
		EXPECT_EQ(texts[1].substr(0, texts[1].find(" at")), std::string("text ") + c.label);
		EXPECT_EQ(g.named("image").size(), 1u);
	}
}

}  // namespace

// ---- inside the application -----------------------------------------------------------------------------


namespace {

App *createRova() { return new Rova(0); }

}  // namespace

// The application with its overlays in their places.
class RovaOverlayInGameTest : public OverlayTest {
protected:
	RovaOverlayInGameTest() : OverlayTest(createRova) {}

	// A wheel movement the next frame sees.
	void wheel(int delta) {
		// One notch is 120 units and moves the volume by 0.05. The event is fed to the mouse
		// first, and the frame that follows lets the overlay react to it.
		engine->getMouse()->onWheelVertical(delta);
		headless.frame(1.0 / 60.0);
	}
	static float master() { return convar->getConVarByName("rova_volume_master")->getFloat(); }
	static float music() { return convar->getConVarByName("rova_volume_music")->getFloat(); }

	// These are set after the base class has loaded the application and are destroyed before it
	// shuts down. Known start values make the expected steps exact: 0.95 for master and 0.35 for
	// music after one notch.
	ScopedConVar masterVolume{"rova_volume_master", 1.0f};
	ScopedConVar musicVolume{"rova_volume_music", 0.4f};
	ScopedConVar effectsVolume{"rova_volume_effects", 1.0f};
};

TEST_F(RovaOverlayInGameTest, TheConsoleCommandShowsANotificationInTheOverlay) {
	ASSERT_NE(rova, nullptr);
	Console::processCommand("rova_notification Hello");
	RovaNotificationOverlay *overlay = rova->getNotificationOverlay();
	EXPECT_TRUE(overlay->isVisible());
	EXPECT_EQ(overlay->getCurrent().text, EngineString("Hello"));
	EXPECT_EQ(overlay->getCurrent().textColor, 0xffffffffu);
	// Past the default 1.25 s and the 0.4 s fade, so a message from the console uses the same
	// timeline as any other.
	step(1.7);
	EXPECT_FALSE(overlay->isVisible());
}

TEST_F(RovaOverlayInGameTest, AHoveredThemedButtonFillsTheTooltipOverlay) {
	RovaUIButton button(rova, 0, 0, 100, 30, "b", "B");
	// The line break splits the text into two tooltip lines. The cursor position below is the
	// middle of the 100 x 30 button.
	button.setTooltipText("first line\nsecond line");
	mouse.moveTo(50, 15).frame(&button);
	mouse.frame(&button);
	EXPECT_EQ(rova->getTooltipOverlay()->getLines(), (std::vector<EngineString>{"first line", "second line"}));
}

TEST_F(RovaOverlayInGameTest, OneWheelNotchInTheMainMenuLowersMasterAndShowsTheSlidersForOnePointTwoSeconds) {
	RovaVolumeOverlay *overlay = rova->getVolumeOverlay();
	ASSERT_EQ(rova->getScreens().front(), static_cast<RovaScreen *>(overlay)) << "first in the screen list";
	wheel(-120);
	EXPECT_FLOAT_EQ(master(), 0.95f);
	// Without a usable sound output there is no engine volume to compare; the setting itself is
	// checked either way.
	if (engine->getSound()->isReady()) {
		EXPECT_FLOAT_EQ(engine->getSound()->getVolume(), 0.95f);
	}
	EXPECT_TRUE(overlay->isVisible());
	// The sliders stay for 1.2 s after the change, so they are still there at 1.15 s and gone at
	// 1.25 s.
	step(1.15);
	EXPECT_TRUE(overlay->isVisible());
	step(0.1);
	EXPECT_FALSE(overlay->isVisible());

	// Two notches from 0.95 would give 1.05.
	wheel(240);
	EXPECT_FLOAT_EQ(master(), 1.0f) << "clamped at 1";
}

TEST_F(RovaOverlayInGameTest, TheWheelChangesNothingOverTheSongBrowserOrOptionsUnlessAltIsHeld) {
	struct Case {
		const char *what;
		CBaseUIElement *screen;
	};
	const Case cases[] = {{"song browser", rova->getSongBrowser()}, {"options menu", rova->getOptionsMenu()}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		c.screen->setVisible(true);
		wheel(-120);
		EXPECT_FLOAT_EQ(master(), 1.0f);
		EXPECT_FALSE(rova->getVolumeOverlay()->isVisible());

		// Key 18 is Alt. It is released right after the wheel frame so that the next case does not
		// start with it held.
		engine->getKeyboard()->onKeyDown(18);
		wheel(-120);
		engine->getKeyboard()->onKeyUp(18);
		EXPECT_FLOAT_EQ(master(), 0.95f) << "Alt held";
		// The next case expects to start from volume 1 with the overlay hidden. The value is put
		// back here, and the 1.5 s step below outlasts the 1.2 s for which the sliders show.
		convar->getConVarByName("rova_volume_master")->setValue(1.0f);
		c.screen->setVisible(false);
		step(1.5);
	}
}

TEST_F(RovaOverlayInGameTest, DuringPlayTheWheelSettingBlocksTheWheelUntilThePauseMenuShows) {
	ScopedConVar disable("rova_disable_mousewheel", 1.0f);
	RovaBeatmap beatmap(rova);
	// The song browser keeps a pointer to this local beatmap, so it has to be deselected before
	// the test returns, as the last lines do.
	rova->getSongBrowser()->setSelectedBeatmap(&beatmap);
	rova->getSongBrowser()->setHasSelectedAndIsPlaying(true);

	wheel(-120);
	EXPECT_FLOAT_EQ(master(), 1.0f);
	// The setting and the playing state are unchanged from the blocked attempt; the visible pause
	// menu alone lets the wheel through.
	rova->getPauseMenu()->setVisible(true);
	wheel(-120);
	EXPECT_FLOAT_EQ(master(), 0.95f);

	rova->getPauseMenu()->setVisible(false);
	rova->getSongBrowser()->setHasSelectedAndIsPlaying(false);
	rova->getSongBrowser()->setSelectedBeatmap(nullptr);
}

namespace {

// Stands in for a loaded song and notes each volume it is told, so a test can see which changes
// reach the beatmap and how often.
struct VolumeRecordingBeatmap : RovaBeatmap {
	using RovaBeatmap::RovaBeatmap;
	std::vector<float> volumes;
	void setVolume(float volume) override { volumes.push_back(volume); }
};

}  // namespace

TEST_F(RovaOverlayInGameTest, VolumeKeysStepTheSelectedSliderAndArrowsMoveTheSelection) {
	RovaVolumeOverlay *overlay = rova->getVolumeOverlay();
	VolumeRecordingBeatmap beatmap(rova);
	rova->getSongBrowser()->setSelectedBeatmap(&beatmap);

	KeyboardEvent up(38);
	overlay->onKeyDown(up);
	EXPECT_TRUE(up.isConsumed());
	// A key at the limit changes no value, yet it is consumed and opens the overlay. The arrow
	// keys below depend on that, because they need the sliders to be showing.
	EXPECT_FLOAT_EQ(master(), 1.0f) << "Up at 1 stays 1";
	EXPECT_TRUE(overlay->isVisible()) << "but still shows the overlay";

	// Left walks master, effects, music; right walks back.
	KeyboardEvent right(39);
	overlay->onKeyDown(right);
	EXPECT_TRUE(right.isConsumed());
	EXPECT_TRUE(overlay->getMusicSlider()->isSelected());
	EXPECT_FALSE(overlay->getMasterSlider()->isSelected());

	KeyboardEvent down(40);
	overlay->onKeyDown(down);
	EXPECT_FLOAT_EQ(music(), 0.35f);
	// The list holds exactly one entry: neither selecting the beatmap nor the Up key on the master
	// slider had sent it a volume.
	EXPECT_EQ(beatmap.volumes, (std::vector<float>{0.35f})) << "music goes to the selected beatmap";
	EXPECT_FLOAT_EQ(master(), 1.0f);

	KeyboardEvent left(37);
	overlay->onKeyDown(left);
	EXPECT_TRUE(overlay->getMasterSlider()->isSelected());
	KeyboardEvent other(65);
	overlay->onKeyDown(other);
	EXPECT_FALSE(other.isConsumed());

	KeyboardEvent left2(37);
	overlay->onKeyDown(left2);
	EXPECT_TRUE(overlay->getEffectsSlider()->isSelected());
	// Effects is still selected when the sliders time out. The selection then returns to master,
	// so the next volume key does not change a channel picked long before.
	step(1.5);
	EXPECT_FALSE(overlay->isVisible());
	EXPECT_TRUE(overlay->getMasterSlider()->isSelected()) << "master is selected again once the overlay has faded";
	EXPECT_FALSE(overlay->getEffectsSlider()->isSelected());

	KeyboardEvent hiddenArrow(37);
	overlay->onKeyDown(hiddenArrow);
	EXPECT_FALSE(hiddenArrow.isConsumed()) << "arrows only move the selection while the sliders show";
	// The beatmap is a local object, so the browser has to let go of it before it is destroyed.
	rova->getSongBrowser()->setSelectedBeatmap(nullptr);
}

TEST_F(RovaOverlayInGameTest, HoveringASliderSelectsItAndKeepsTheOverlayOpen) {
	RovaVolumeOverlay *overlay = rova->getVolumeOverlay();
	wheel(-120);
	headless.frame(1.0 / 60.0);
	RovaUIVolumeSlider *music = overlay->getMusicSlider();
	// The slider's place is read only after the overlay has been opened and run for two frames,
	// and the cursor then goes to its middle.
	const Vector2 centre = music->getPos() + music->getSize() * 0.5f;
	cursorTo(centre.x, centre.y);
	step(0.1);
	EXPECT_TRUE(music->isSelected());
	EXPECT_FALSE(overlay->getMasterSlider()->isSelected());
	// More than twice the 1.2 s for which the overlay would stay without a cursor over it.
	step(3.0);
	EXPECT_TRUE(overlay->isVisible()) << "stays while the mouse is over it";

	cursorTo(5, 5);
	step(1.5);
	EXPECT_FALSE(overlay->isVisible());
	EXPECT_TRUE(overlay->getMasterSlider()->isSelected());
}

TEST_F(RovaOverlayInGameTest, FocusLossLowersTheEngineVolumeAndFocusGainBlendsItBack) {
	if (!engine->getSound()->isReady()) GTEST_SKIP() << "no sound output";
	convar->getConVarByName("rova_volume_master")->setValue(0.8f);
	rova->onFocusLost();
	// The background level is 0.2 whatever the master setting says; the setting keeps its 0.8,
	// which is the level the return aims at.
	EXPECT_FLOAT_EQ(engine->getSound()->getVolume(), 0.2f);
	step(1.0);
	EXPECT_FLOAT_EQ(engine->getSound()->getVolume(), 0.2f) << "stays down in the background";

	rova->onFocusGained();
	step(0.1);
	// The blend starts slowly. An even rise from 0.2 to 0.8 over 0.4 s would already be at 0.35
	// after 0.1 s and fail this bound.
	EXPECT_LT(engine->getSound()->getVolume(), 0.3f);
	step(0.3);
	EXPECT_FLOAT_EQ(engine->getSound()->getVolume(), 0.8f) << "back within 0.4 s";

	// A wheel change during the return cuts it short at the new value.
	rova->onMinimized();
	rova->onFocusGained();
	// One frame into the return the wheel lowers master from 0.8 to 0.75, and the engine takes
	// that at once. The check after another 0.5 s shows that the blend has been dropped; left
	// running, it would have ended at 0.8.
	wheel(-120);
	EXPECT_FLOAT_EQ(engine->getSound()->getVolume(), 0.75f);
	step(0.5);
	EXPECT_FLOAT_EQ(engine->getSound()->getVolume(), 0.75f);
}
