// The application object headless: what its construction leaves behind, its shutdown answers,
// the links it installs, and its internal resolution and scale rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "ConVarGameLink.h"
#include "Engine.h"
#include "Mouse.h"
#include "Rova.h"
#include "RovaGameServices.h"
#include "RovaUpdateHandler.h"
#include "audio/SoundGameLink.h"
#include "gui/Console.h"
#include "online/ParloSession.h"
#include "online/RovaChat.h"
#include "online/RovaLobby.h"
#include "online/RovaRoom.h"
#include "online/RovaUIUserContextMenuScreen.h"
#include "options/RovaOptionsMenu.h"
#include "play/hud/RovaHUD.h"
#include "renderer/RenderTarget.h"
#include "screens/RovaChangelog.h"
#include "screens/RovaEditor.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaPauseMenu.h"
#include "screens/RovaPromptScreen.h"
#include "screens/RovaRankingScreen.h"
#include "screens/RovaUserStatsScreen.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaTooltipOverlay.h"
#include "ui/RovaVolumeOverlay.h"
#include "play/skin/RovaSkin.h"
#include "resources/KlFont.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaScreen.h"
#include "support/LogCapture.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "ui/RovaIcons.h"

namespace {

// The result may be null for an unknown name; a test that is unsure of the name has to check it
// before use.
ConVar *cvar(const char *name) { return convar->getConVarByName(name, false); }

// The inner block is the application's lifetime. The global links are compared inside it and must
// all be null again after it, or a later user of a link would reach a destroyed object.
TEST(RovaConstruction, BuildsEveryScreenInListOrderAndInstallsItsLinksForItsLifetime) {
	{
		RovaHeadless game;
		Rova *app = game.app;
		ASSERT_NE(app, nullptr);
		EXPECT_EQ(rova, app);
		// The casts matter with several base classes: the address of a base part may differ from
		// that of the whole object, so each global is compared with the pointer converted to its
		// own type.
		EXPECT_EQ(rovaAppServices, static_cast<RovaAppServices *>(app));
		EXPECT_EQ(convarGameLink, static_cast<ConVarGameLink *>(app));
		EXPECT_EQ(soundGameLink, static_cast<SoundGameLink *>(app));

		// The position in this list is what is tested, so a screen added to the application needs
		// its entry here at the same place and a new count below.
		const std::vector<RovaScreen *> expected = {
		    static_cast<RovaScreen *>(app->getVolumeOverlay()),      static_cast<RovaScreen *>(app->getPromptScreen()),
		    static_cast<RovaScreen *>(app->getModSelector()),        static_cast<RovaScreen *>(app->getUserContextMenu()),
		    static_cast<RovaScreen *>(app->getRoom()),               static_cast<RovaScreen *>(app->getChat()),
		    static_cast<RovaScreen *>(app->getNotificationOverlay()), static_cast<RovaScreen *>(app->getOptionsMenu()),
		    static_cast<RovaScreen *>(app->getUserStatsScreen()),    static_cast<RovaScreen *>(app->getRankingScreen()),
		    static_cast<RovaScreen *>(app->getPauseMenu()),          static_cast<RovaScreen *>(app->getHUD()),
		    static_cast<RovaScreen *>(app->getSongBrowser()),        static_cast<RovaScreen *>(app->getLobby()),
		    static_cast<RovaScreen *>(app->getChangelog()),          static_cast<RovaScreen *>(app->getEditor()),
		    static_cast<RovaScreen *>(app->getMainMenu()),           static_cast<RovaScreen *>(app->getTooltipOverlay()),
		};
		// Stops the test on a wrong count, because the loop below indexes the application's list
		// by the length of the expected one.
		ASSERT_EQ(app->getScreens().size(), 18u);
		for (size_t i = 0; i < expected.size(); i++) {
			EXPECT_EQ(app->getScreens()[i], expected[i]) << "screen " << i;
			// Only the main menu shows at start, and the user menu, which draws nothing but its
			// popup until a menu is opened.
			const bool shown = expected[i] == static_cast<RovaScreen *>(app->getMainMenu()) ||
			                   expected[i] == static_cast<RovaScreen *>(app->getUserContextMenu());
			EXPECT_EQ(app->getScreens()[i]->isVisible(), shown) << i;
		}

		ASSERT_NE(app->getSkin(), nullptr);
		EXPECT_EQ(app->getSkin()->getName(), std::string("default"));
		EXPECT_TRUE(app->getSkin()->isDefault());
		EXPECT_NE(app->getScore(), nullptr);
		EXPECT_NE(app->getFrameBuffer(), nullptr);
		// One buffer has a fixed size of 64 by 64, while the slider buffer takes the size of the
		// screen.
		EXPECT_EQ(app->getFPRovaBuffer()->getSize(), Vector2(64, 64));
		EXPECT_EQ(app->getSliderFrameBuffer()->getSize(), app->getScreenSize());
	}
	EXPECT_EQ(rova, nullptr);
	EXPECT_EQ(rovaAppServices, nullptr);
	EXPECT_EQ(convarGameLink, nullptr);
	EXPECT_EQ(soundGameLink, nullptr);
}

TEST(RovaConstruction, SetsTheWindowAndEngineDefaults) {
	RovaHeadless game;
	ASSERT_NE(game.app, nullptr);
	EXPECT_EQ(game.environment->title, "Velto");
	EXPECT_FALSE(game.environment->cursorVisible);
	EXPECT_EQ(cvar("fps_max")->getInt(), 420);
	// The default is checked along with the value, so that resetting the setting leads back to 420
	// and not to an engine default.
	EXPECT_EQ(cvar("fps_max")->getDefaultFloat(), 420.0f);
	EXPECT_EQ(cvar("vsync")->getInt(), 0);
	EXPECT_FLOAT_EQ(cvar("snd_change_check_interval")->getFloat(), 0.5f);
	EXPECT_EQ(cvar("rova_folder")->getString(), EngineString("/home/player/.local/share/velto/rova!/"));
	EXPECT_EQ(Rova::getVersionText(), EngineString("34.09-release"));
}

TEST(RovaConstruction, NoHostIsBuiltInAndThePasswordIsASecret) {
	RovaHeadless game;
	EXPECT_EQ(cvar("mp_server")->getString(), EngineString(""));
	EXPECT_EQ(cvar("beatmap_mirror")->getString(), EngineString(""));
	// The flag marks the setting's value as one to be kept secret, and it has to be in place from
	// construction on.
	EXPECT_TRUE(cvar("mp_password")->isFlagSet(FCVAR_SECRET));
	const std::string agent = Rova::getUserAgent().toUtf8();
	EXPECT_EQ(agent, "Mozilla/5.0 (compatible; Velto/34.09-release)");
	// The agent names the program and its version only; the search makes sure that no web address
	// slips into it.
	EXPECT_EQ(agent.find("http"), std::string::npos);
}

// The callbacks exist before the configuration files run, so a stored internal resolution applies.
TEST(RovaConstruction, AStoredResolutionInTheConfigurationRunsItsCallback) {
	{
		// Written before the game is built, as the start reads it from the working folder. The
		// block closes the stream, so the text is on disk by then.
		std::ofstream cfg("cfg/rova.cfg");
		cfg << "rova_resolution 800x600\n";
	}
	std::string text;
	{
		// The capture opens before the game, since the callback may already log while the
		// application is being constructed.
		LogCapture log;
		RovaHeadless game;
		game.frame();
		text = log.text();
	}
	// Removed before the check: the working folder is shared, and a later test would start with
	// 800x600 if the file stayed.
	std::remove("cfg/rova.cfg");
	EXPECT_NE(text.find("Rova::onResolutionChanged(800, 600), minimized = 0"), std::string::npos) << text;
}

TEST(RovaConstruction, LoadsTheSixFontsInOrderAndTheIconFontHoldsOnlyTheIcons) {
	RovaHeadless game;
	const std::vector<KlFont *> &fonts = game.app->getFonts();
	ASSERT_EQ(fonts.size(), 6u);
	// Code that walks the list and code that uses the getters must mean the same fonts, so the
	// positions are compared by pointer.
	EXPECT_EQ(fonts[0], game.app->getFontDefault());
	EXPECT_EQ(fonts[1], game.app->getTitleFont());
	EXPECT_EQ(fonts[2], game.app->getSubTitleFont());
	EXPECT_EQ(fonts[3], game.app->getSongBrowserFont());
	EXPECT_EQ(fonts[4], game.app->getSongBrowserFontBold());
	EXPECT_EQ(fonts[5], game.app->getFontIcons());
	EXPECT_EQ(game.app->getTitleFont()->getSize(), 60);
	EXPECT_EQ(game.app->getSubTitleFont()->getSize(), 21);
	EXPECT_EQ(game.app->getSongBrowserFont()->getSize(), 35);
	EXPECT_EQ(game.app->getSongBrowserFontBold()->getSize(), 30);

	KlFont *icons = game.app->getFontIcons();
	// Equality in full, not just inclusion: an icon added to the shared list has to reach the
	// font, and nothing else may.
	EXPECT_EQ(icons->getGlyphs(), RovaIcons::icons);
	for (char16_t icon : RovaIcons::icons) EXPECT_TRUE(icons->hasGlyph(icon)) << std::hex << static_cast<int>(icon);
	// An ordinary letter must be missing, which shows that the usual character range was not
	// loaded along with the icons.
	EXPECT_FALSE(icons->hasGlyph(u'A'));
	// Starts at 1, so the expected height cannot fall below that even if no icon were taller.
	float tallest = 1.0f;
	for (char16_t icon : RovaIcons::icons) {
		EngineString text;
		text.append(icon);
		tallest = std::max(tallest, icons->getStringHeight(text));
	}
	// The font's height is that of its tallest icon, measured one glyph at a time above, so that
	// each icon fits into the height.
	EXPECT_FLOAT_EQ(icons->getHeight(), tallest);
}

// A large font keeps every glyph: the title font's glyphs all fit into its atlas.
TEST(RovaConstruction, TheTitleFontRendersEveryCharacter) {
	// Held by pointer so that the capture can end before the checks do. It starts before the game
	// because the fonts load during construction.
	auto log = std::make_unique<LogCapture>();
	RovaHeadless game;
	const std::string text = log->text();
	log.reset();
	EXPECT_EQ(text.find("impossible fit"), std::string::npos) << text;
	// Five letters wider than 60, the font's own size, so the glyphs have real widths and not only
	// a quiet log.
	EXPECT_GT(game.app->getTitleFont()->getStringWidth("Velto"), 60.0f);
}

TEST(RovaConstruction, AUIScaleOfOneAndAHalfLoadsTheFontsAtDPI144) {
	ConVarSnapshot keep;
	// Set before the game exists, so the start itself has to take the scale into account: 96 DPI *
	// 1.5 = 144.
	cvar("rova_ui_scale")->setValue(1.5f);
	RovaHeadless game;
	game.frame();  // the font reload the construction scheduled
	// Each font is checked, because one left out of the reload would keep the old DPI and look too
	// small beside the others.
	for (KlFont *font : game.app->getFonts()) EXPECT_EQ(font->getDPI(), 144);
}

// ---- shutdown ----------------------------------------------------------------------------------------

struct ShutdownCase {
	const char *name;
	bool playing;
	bool altF4Quits;
	bool installing;
	// What onShutdown returns: false keeps the application running.
	bool allowed;
	// The exact control calls the beatmap has to receive; an empty list means that it is left
	// alone.
	std::vector<std::string> beatmapCalls;
};

// A refused shutdown has two different causes. During an install nothing is touched, while during
// a play the beatmap is stopped as a quit and the application stays open.
TEST(RovaShutdown, RefusesDuringAnInstallOrStopsThePlayFirstElseQuits) {
	const ShutdownCase cases[] = {
	    {"outside a play", false, false, false, true, {}},
	    {"during a play, quitting while playing", true, true, false, true, {}},
	    {"during a play, stopping first", true, false, false, false, {"stop quit"}},
	    {"while an update installs", true, false, true, false, {}},
	};
	for (const ShutdownCase &c : cases) {
		SCOPED_TRACE(c.name);
		RovaHeadless game;
		// A shutdown saves the user config file, which would then be read by every later start in
		// the shared working folder.
		ScopedConVar noSave("rova_options_save_on_back", 0.0f);
		ScopedConVar altF4("rova_alt_f4_quits_even_while_playing", c.altF4Quits ? 1.0f : 0.0f);
		if (c.playing) game.play();
		// The state is set by hand, so no update has to run for the refusal to be tested.
		if (c.installing) game.app->getUpdateHandler()->status = RovaUpdateHandler::STATUS_INSTALLING_UPDATE;
		// Opened after the play has started, so the text holds only what the shutdown logs.
		auto log = std::make_unique<LogCapture>();
		const bool allowed = game.app->onShutdown();
		const std::string text = log->text();
		log.reset();
		EXPECT_EQ(allowed, c.allowed);
		EXPECT_NE(text.find("Rova::onShutdown()"), std::string::npos);
		EXPECT_EQ(game.beatmap->controlCalls(), c.beatmapCalls);
		// Put back before the game is destroyed at the end of the row, so the teardown does not
		// find an install in progress.
		game.app->getUpdateHandler()->status = RovaUpdateHandler::STATUS_UP_TO_DATE;
	}
}

// The refusal only ends the play. Closing the program takes a second request, which must then
// succeed although the setting is still off.
TEST(RovaShutdown, TheSecondCloseRequestAfterStoppingThePlayQuits) {
	RovaHeadless game;
	ScopedConVar noSave("rova_options_save_on_back", 0.0f);
	ScopedConVar altF4("rova_alt_f4_quits_even_while_playing", 0.0f);
	game.play();
	// The first request: the play is stopped and the answer is no.
	EXPECT_FALSE(game.app->onShutdown());
	game.play(false);  // the stopped play left the play state
	EXPECT_TRUE(game.app->onShutdown());
}

// ---- internal resolution -----------------------------------------------------------------------------

struct ResolutionCase {
	const char *value;
	const char *logged;  // null: nothing is logged
};

// A rejected text must have no effect at all: no resolution callback, the resampler still off and
// the screen still at 1280 by 720.
TEST(RovaResolution, InvalidResolutionTextsAreLoggedAndChangeNothing) {
	RovaHeadless game;
	// 299 is already too narrow and 239 already too low. A wrong separator gets the message about
	// the parameter count, while a lone number is ignored without a word.
	const ResolutionCase cases[] = {
	    {"299x500", "Error: Invalid values for resolution for command 'rova_resolution'!"},
	    {"1280x239", "Error: Invalid values for resolution for command 'rova_resolution'!"},
	    {"1280*720", "Error: Invalid parameter count for command 'rova_resolution'!"},
	    {"1280", nullptr},
	};
	for (const ResolutionCase &c : cases) {
		SCOPED_TRACE(c.value);
		auto log = std::make_unique<LogCapture>();
		cvar("rova_resolution")->setValue(EngineString(c.value));
		const std::string text = log->text();
		log.reset();
		// A null text asks for a completely empty log, which is stricter than the absence of an
		// error message.
		if (c.logged != nullptr)
			EXPECT_NE(text.find(c.logged), std::string::npos) << text;
		else
			EXPECT_EQ(text, "");
		EXPECT_EQ(text.find("Rova::onResolutionChanged"), std::string::npos);
		EXPECT_FALSE(cvar("rova_resolution_enabled")->getBool());
		EXPECT_EQ(game.app->getScreenSize(), Vector2(1280, 720));
	}
}

// The request is accepted first and undone right after: outside fullscreen the resampler has no
// use, so the screen ends at the window's 1280 by 720.
TEST(RovaResolution, InAWindowTheResamplerSwitchesItselfOffAgain) {
	RovaHeadless game;
	auto log = std::make_unique<LogCapture>();
	cvar("rova_resolution")->setValue("800x600");
	const std::string text = log->text();
	log.reset();
	const size_t changed = text.find("Rova::onResolutionChanged(800, 600), minimized = 0");
	const size_t disabled = text.find("Internal resolution == Engine resolution || !Fullscreen, disabling resampler (0, 1)");
	// Both positions must be valid before they are compared. A missing second text would be npos,
	// the largest value, and the order check would pass by accident.
	ASSERT_NE(changed, std::string::npos) << text;
	ASSERT_NE(disabled, std::string::npos) << text;
	EXPECT_LT(changed, disabled);
	EXPECT_FALSE(cvar("rova_resolution_enabled")->getBool());
	EXPECT_EQ(game.app->getScreenSize(), Vector2(1280, 720));
}

// Our fullscreen is borderless: resampling stays on below the monitor's height and goes at it.
TEST(RovaResolution, InFullscreenTheResamplerStaysOnUnlessAtTheMonitorHeight) {
	// Configured before the game is built, so that construction already sees a fullscreen window.
	// The environment is then handed to the game, and the test does not delete it.
	auto *environment = new RovaTestEnvironment();
	environment->fullscreen = true;
	environment->nativeScreenSize = Vector2(1280, 720);
	RovaHeadless game(environment);

	cvar("rova_resolution")->setValue("800x600");
	// 600 is below the monitor's 720, so resampling has work to do and stays on.
	EXPECT_TRUE(cvar("rova_resolution_enabled")->getBool());
	EXPECT_EQ(game.app->getScreenSize(), Vector2(800, 600));
	// A request above the window is clamped to it.
	cvar("rova_resolution")->setValue("1920x1080");
	// The clamped request equals the engine's own 1280 by 720, so there is nothing left to
	// resample and it switches off.
	EXPECT_FALSE(cvar("rova_resolution_enabled")->getBool());
	EXPECT_EQ(game.app->getScreenSize(), Vector2(1280, 720));

	// Narrower than the monitor but just as high: the height alone decides, and 720 is enough to
	// switch the resampler off.
	cvar("rova_resolution")->setValue("960x720");
	EXPECT_FALSE(cvar("rova_resolution_enabled")->getBool()) << "at the monitor's height";
}

TEST(RovaResolution, TheLetterboxedImageGivesTheMouseItsOffsetAndScale) {
	auto *environment = new RovaTestEnvironment();
	environment->fullscreen = true;
	RovaHeadless game(environment);
	Mouse *mouse = game.engine->getMouse();

	cvar("rova_resolution")->setValue("800x600");
	// Without the resampler there is no letterbox, and the numbers below would have nothing to
	// describe.
	ASSERT_TRUE(cvar("rova_resolution_enabled")->getBool());
	// The image is centred, so half of the free space lies before it: (1280 - 800) / 2 = 240 and
	// (720 - 600) / 2 = 60. The offset is negative because it is taken away from the window
	// position.
	EXPECT_EQ(mouse->getOffset(), Vector2(-240, -60));
	// Window distances shrink to image distances by 800 / 1280 = 0.625 across and 600 / 720 down.
	EXPECT_EQ(mouse->getScale(), Vector2(800.0f / 1280.0f, 600.0f / 720.0f));

	cvar("rova_letterboxing_offset_x")->setValue(0.5f);
	// An offset of 0.5 moves the image halfway from the centre to the right edge: 240 + 0.5 * 240
	// = 360. The vertical offset stays.
	EXPECT_EQ(mouse->getOffset(), Vector2(-360, -60));

	cvar("rova_letterboxing")->setValue(0.0f);
	// The mouse settings are refreshed by hand after letterboxing goes off; the mouse then maps
	// one to one again.
	game.app->updateMouseSettings();
	EXPECT_EQ(mouse->getOffset(), Vector2(0, 0));
	EXPECT_EQ(mouse->getScale(), Vector2(1, 1));
}

TEST(RovaResolution, EveryScreenHearsOfTheChangeAndTheRenderTargetsFollow) {
	RovaHeadless game;
	game.app->onResolutionChanged(Vector2(1024, 768));
	EXPECT_EQ(game.app->getScreenSize(), Vector2(1024, 768));
	// The frame buffer and the slider buffer must match the new size, or the next frame would be
	// drawn into targets of the old one. The 64 by 64 buffer below does not depend on the screen.
	EXPECT_EQ(game.app->getFrameBuffer()->getSize(), Vector2(1024, 768));
	EXPECT_EQ(game.app->getSliderFrameBuffer()->getSize(), Vector2(1024, 768));
	EXPECT_EQ(game.app->getOrvaneBuffer()->getSize(), Vector2(64, 64));
	EXPECT_FLOAT_EQ(cvar("ui_scrollview_scrollbarwidth")->getFloat(), 15.0f);
}

// ---- scale helpers -------------------------------------------------------------------------------------

struct AreaCase {
	Vector2 internal;
	Vector2 area;
	// What a length of 32 becomes, given a base height of 480.
	float scaledLength32;
};

TEST(RovaScale, TheBaseAreaIsTheLargestFourByThreeRectangleInside) {
	RovaHeadless game;
	// Wide screens are limited by height, 1080 * 4 / 3 = 1440, and 1280 by 1024 by its width, 1280
	// * 3 / 4 = 960. In the last row 721 * 4 / 3 = 961.33 is cut to 961.
	const AreaCase cases[] = {
	    {{1920, 1080}, {1440, 1080}, 72.0f},
	    {{1280, 1024}, {1280, 960}, 64.0f},
	    {{640, 480}, {640, 480}, 32.0f},
	    {{1281, 721}, {961, 721}, 32.0f * 721.0f / 480.0f},
	};
	for (const AreaCase &c : cases) {
		// The internal resolution belongs to the class and not to one game, so the test has to put
		// 1280 by 720 back at its end.
		RovaTestAccess::setInternalResolution(c.internal);
		EXPECT_EQ(Rova::getBaseArea(), c.area) << c.internal.x << "x" << c.internal.y;
		EXPECT_FLOAT_EQ(Rova::getResolutionScaledLength(game.app, 32.0f), c.scaledLength32);
	}
	RovaTestAccess::setInternalResolution(Vector2(1920, 1080));
	// An image of 100 x 50 drawn 32 base pixels long: the larger of the two fits.
	EXPECT_FLOAT_EQ(Rova::getImageScale(game.app, Vector2(100, 50), 32.0f), 32.0f * 2.25f / 50.0f);
	// The ratios are 400 / 100 = 4 and 400 / 50 = 8. Fitting takes the smaller, so nothing sticks
	// out; filling takes the larger, so no gap is left.
	EXPECT_FLOAT_EQ(Rova::getImageScaleToFitResolution(Vector2(100, 50), Vector2(400, 400)), 4.0f);
	EXPECT_FLOAT_EQ(Rova::getImageScaleToFillResolution(Vector2(100, 50), Vector2(400, 400)), 8.0f);
	RovaTestAccess::setInternalResolution(Vector2(1280, 720));
}

TEST(RovaScale, TheUIScaleFollowsTheDPIOnlyAboveTheMinimumSize) {
	auto *environment = new RovaTestEnvironment();
	environment->dpi = 144;
	RovaHeadless game(environment);
	RovaTestAccess::setInternalResolution(Vector2(2560, 1440));
	// 144 DPI over the base of 96 gives 1.5, as the screen is large enough.
	EXPECT_FLOAT_EQ(Rova::getUIScale(game.app), 1.5f);
	{
		ScopedConVar off("rova_ui_scale_to_dpi", 0.0f);
		EXPECT_FLOAT_EQ(Rova::getUIScale(game.app), 1.0f);
	}
	// At this size the DPI no longer counts although it is still 144, so the scale drops to 1.
	RovaTestAccess::setInternalResolution(Vector2(1920, 1080));
	EXPECT_FLOAT_EQ(Rova::getUIScale(game.app), 1.0f);
	{
		ScopedConVar scale("rova_ui_scale", 1.25f);
		// The user's own scale still applies below the minimum size; only the DPI part is left
		// out.
		EXPECT_FLOAT_EQ(Rova::getUIScale(game.app), 1.25f);
	}
	RovaTestAccess::setInternalResolution(Vector2(1280, 720));
}

// A UI scale that moved with the resolution reloads the fonts and fires the change again.
TEST(RovaScale, AResolutionChangeThatMovesTheUIScaleSchedulesTheDPIChange) {
	auto *environment = new RovaTestEnvironment();
	// Twice the base of 96. At the starting size of 1280 by 720 the DPI does not count, so the
	// larger resolution moves the scale from 1 to 2.
	environment->dpi = 192;
	RovaHeadless game(environment);
	game.app->onResolutionChanged(Vector2(2560, 1440));
	// Only scheduled at this point: the fonts are reloaded in the next frame, not inside the
	// resolution change.
	EXPECT_TRUE(RovaTestAccess::isDPIChangeScheduled(game.app));
	game.frame();
	// The request is cleared once it has run, so the fonts are not reloaded in each frame that
	// follows.
	EXPECT_FALSE(RovaTestAccess::isDPIChangeScheduled(game.app));
	for (KlFont *font : game.app->getFonts()) EXPECT_EQ(font->getDPI(), 192);
}

// ---- small rules ---------------------------------------------------------------------------------------

TEST(RovaFindIgnoreCase, MatchesBytesWithoutCase) {
	// An empty needle is found in "abc" but not in an empty text. "aab" with "ab" needs the search
	// to start again at the second letter after the first attempt fails halfway.
	struct Case {
		const char *haystack;
		const char *needle;
		bool found;
	} cases[] = {
	    {"Hidden HardRock", "hardrock", true}, {"abc", "ABC", true}, {"abc", "abcd", false}, {"", "", false},
	    {"", "a", false},                      {"abc", "", true},    {"aab", "ab", true},    {"flashlight", "fl", true},
	};
	for (const Case &c : cases) EXPECT_EQ(findIgnoreCase(c.haystack, c.needle), c.found) << c.haystack << " / " << c.needle;
}

// The same write is tried logged out and logged in, so the user id is the only difference between
// keeping the value and losing it.
TEST(RovaCheats, CheatsSwitchBackOffWhileLoggedIn) {
	RovaHeadless game;
	ConVar *cheats = cvar("sv_cheats");
	ASSERT_NE(cheats, nullptr);
	cheats->setValue(1.0f);
	EXPECT_TRUE(cheats->getBool()) << "logged out";
	// Back to off, so the next write is a real change and a value left over from the first half
	// cannot be mistaken for its result.
	cheats->setValue(0.0f);

	parlo.user_id = 7;
	cheats->setValue(1.0f);
	EXPECT_FALSE(cheats->getBool()) << "logged in";
	// The session is process-wide and no cleaner guards this test, so the login has to be undone
	// by hand.
	parlo.user_id = 0;
}

}  // namespace
