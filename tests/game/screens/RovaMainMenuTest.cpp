// The main menu on the headless game: the version file and its banners, the layout of the menu
// buttons, opening, auto-close and exit, the keys, the updater's button, the beat pulse, the
// cube's rolls and the menu music's picks from song folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "Rova.h"
#include "RovaUpdateHandler.h"
#include "data/RovaDatabaseBeatmap.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaMainMenuSliderText.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/FolderEnvironment.h"
#include "support/LogCapture.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "ui/RovaUIButton.h"

namespace {

// The test window with the real disk: the menu reads version.txt and lists song folders.
using DiskTestEnvironment = WithFolders<RovaTestEnvironment>;

// A previewed beatmap whose music the test starts and ends: pausing and resuming go through the
// beatmap's own preview calls, as the menu makes them.
class PreviewBeatmap : public RecordingBeatmap {
public:
	explicit PreviewBeatmap(Rova *app) : RecordingBeatmap(app) {}
	bool isPreviewMusicPlaying() const override { return playing; }
	void pausePreviewMusic(bool toggle) override {
		if (playing) {
			playing = false;
			musicPaused = true;
		} else if (toggle && musicPaused) {
			playing = true;
			musicPaused = false;
		}
	}
	void deselect() override { deselects++; }
	// The song reached its end: neither playing nor paused.
	void end() { playing = musicPaused = false; }

	bool playing = false;
	bool musicPaused = false;
	int deselects = 0;
};

// Each test in a folder of its own (the working folder and `rova_folder`), removed after.
class RovaMainMenuTest : public ::testing::Test {
protected:
	void SetUp() override {
		home = std::filesystem::current_path();
		const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
		root = home / (std::string("mainmenu_") + info->name());
		std::filesystem::remove_all(root);
		songs = root / "rova!" / "Songs";
		std::filesystem::create_directories(songs);
		std::filesystem::current_path(root);
	}
	void TearDown() override {
		game.reset();
		std::filesystem::current_path(home);
		std::filesystem::remove_all(root);
	}

	void start() {
		auto *environment = new DiskTestEnvironment();
		environment->userDataPath = root.string();  // the game's folder: <root>/rova!/
		game = std::make_unique<RovaHeadless>(environment);
		menu = game->app->getMainMenu();
		ASSERT_NE(menu, nullptr);
	}

	static void writeFile(const std::filesystem::path &path, const std::string &bytes) {
		std::filesystem::create_directories(path.parent_path());
		std::ofstream(path, std::ios::binary) << bytes;
	}
	void addSong(const std::string &name) {
		writeFile(songs / name / "map.rova",
		          "rova file format v14\n\n[General]\nAudioFilename: audio.wav\n\n[Metadata]\nTitle:" + name +
		              "\nVersion:Normal\n\n[TimingPoints]\n0,500\n\n[HitObjects]\n256,192,1000,1,0\n");
	}
	void frames(double seconds, double frameTime = 0.05) {
		for (double t = 0.0; t < seconds; t += frameTime) game->frame(frameTime);
	}
	void key(int code) {
		KeyboardEvent e(code);
		menu->onKeyDown(e);
	}

	std::filesystem::path home;
	std::filesystem::path root;
	std::filesystem::path songs;
	std::unique_ptr<RovaHeadless> game;
	RovaMainMenu *menu = nullptr;
};

TEST_F(RovaMainMenuTest, TheVersionFileSetsTheArrowAndTheFlagsThatChooseTheBanner) {
	struct Case {
		const char *file;  // null: no version.txt
		bool arrow, below3301, below3304;
		const char *banner;  // with the le3300 and le3303 banners set
	};
	const Case cases[] = {
	    {nullptr, false, false, false, ""},
	    {"34.09\n", false, false, false, ""},
	    {"33.03\n", true, false, true, "from 33.03"},
	    {"32.9\n", true, true, true, "from 33.00"},
	    {"not a number\n", true, false, false, ""},
	    {"", true, false, false, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file != nullptr ? c.file : "(none)");
		std::filesystem::remove(root / "version.txt");
		if (c.file != nullptr) writeFile(root / "version.txt", c.file);
		start();
		ScopedConVar le3300("rova_main_menu_banner_ifupdatedfromoldversion_le3300_text", "from 33.00");
		ScopedConVar le3303("rova_main_menu_banner_ifupdatedfromoldversion_le3303_text", "from 33.03");
		EXPECT_EQ(menu->isArrowShown(), c.arrow);
		EXPECT_EQ(menu->wasUpdated(), c.arrow);
		EXPECT_EQ(menu->isBelow3301(), c.below3301);
		EXPECT_EQ(menu->isBelow3304(), c.below3304);
		EXPECT_EQ(std::string(menu->getBannerText().toUtf8()), std::string(c.banner));
		game.reset();
	}
}

TEST_F(RovaMainMenuTest, BannersGoInPriorityOrderAndEmptyTextsShowNone) {
	writeFile(root / "version.txt", "32.9\n");
	start();
	EXPECT_EQ(std::string(menu->getBannerText().toUtf8()), "");
	ScopedConVar le3303("rova_main_menu_banner_ifupdatedfromoldversion_le3303_text", "d");
	EXPECT_EQ(std::string(menu->getBannerText().toUtf8()), "d");
	ScopedConVar updated("rova_main_menu_banner_ifupdatedfromoldversion_text", "b");
	EXPECT_EQ(std::string(menu->getBannerText().toUtf8()), "b");
	ScopedConVar always("rova_main_menu_banner_always_text", "a");
	EXPECT_EQ(std::string(menu->getBannerText().toUtf8()), "a");
}

TEST_F(RovaMainMenuTest, TheVersionButtonClearsTheArrowAndWritesTheCurrentVersion) {
	writeFile(root / "version.txt", "33.5\n");
	start();
	EXPECT_EQ(std::string(menu->getVersionButton()->getText().toUtf8()), "Version 34.09");
	ASSERT_TRUE(menu->isArrowShown());
	menu->onVersionPressed();
	EXPECT_FALSE(menu->isArrowShown());
	std::ifstream in(root / "version.txt");
	std::string line;
	std::getline(in, line);
	EXPECT_EQ(line, "34.09");
}

TEST_F(RovaMainMenuTest, FourMenuButtonsShareTheCubeHeightWithTheSmallerSpacingAndSlideOutToTheRight) {
	start();
	game->frame();
	const std::vector<RovaMainMenuButton *> &buttons = menu->getMenuButtons();
	ASSERT_EQ(buttons.size(), 4u);
	const float size = menu->getCubeSize();
	const int spacing = static_cast<int>(size * 0.04f);
	const int height = static_cast<int>(size / 4.0f) - 3 * spacing;
	for (size_t i = 1; i < buttons.size(); i++)
		EXPECT_FLOAT_EQ(buttons[i]->getRelPos().y - buttons[i - 1]->getRelPos().y, static_cast<float>(height + spacing));
	EXPECT_FALSE(buttons[0]->isVisible()) << "hidden under the closed cube";

	key(0x0D);  // Enter opens the menu
	frames(1.0);
	ASSERT_TRUE(menu->isMenuOpen());
	EXPECT_FLOAT_EQ(menu->getSlideOffset(), size / 2.0f);
	// Cube and buttons together are centred: the cube's left edge and the buttons' right edge lie
	// a cube's width either side of the screen's centre.
	const float centre = static_cast<float>(Rova::getScreenWidth()) / 2.0f;
	for (RovaMainMenuButton *b : buttons) {
		EXPECT_TRUE(b->isVisible());
		EXPECT_NEAR(b->getRelPos().x + b->getSize().x, centre + size, 1.0f);
	}
}

TEST_F(RovaMainMenuTest, AnOpenMenuSlidesBackAfterSixSecondsAndEscapeClosesItAtOnce) {
	start();
	key(0x50);  // P
	ASSERT_TRUE(menu->isMenuOpen());
	frames(5.8);
	EXPECT_TRUE(menu->isMenuOpen());
	frames(0.4);
	EXPECT_FALSE(menu->isMenuOpen());
	frames(1.0);
	EXPECT_FLOAT_EQ(menu->getSlideOffset(), 0.0f);
	EXPECT_FALSE(menu->getMenuButtons()[0]->isVisible());

	key(0x50);
	ASSERT_TRUE(menu->isMenuOpen());
	key(0x1B);
	EXPECT_FALSE(menu->isMenuOpen());
}

TEST_F(RovaMainMenuTest, ExitShutsTheEngineDownWithinAThirdOfASecondAndWritesTheVersionAtDestruction) {
	start();
	key(0x0D);
	frames(0.5);
	ASSERT_TRUE(menu->isMenuOpen());
	key(0x58);  // X
	EXPECT_FALSE(menu->isMenuOpen());
	EXPECT_FALSE(std::filesystem::exists(root / "version.txt"));
	frames(0.3);
	EXPECT_TRUE(game->engine->isShuttingDown());
	game.reset();
	std::ifstream in(root / "version.txt");
	std::string line;
	std::getline(in, line);
	EXPECT_EQ(line, "34.09");
}

TEST_F(RovaMainMenuTest, KeysThatNeedTheOpenMenuDoNothingWhileItIsClosed) {
	start();
	for (int code : {0x58, 0x45, 0x4F, 0x1B}) key(code);
	frames(0.5);
	EXPECT_FALSE(menu->isMenuOpen());
	EXPECT_EQ(menu->getExitTime(), 0.0f);
	EXPECT_FALSE(game->engine->isShuttingDown());

	// With the menu open, Enter goes to the song browser.
	key(0x0D);
	key(0x0D);
	EXPECT_TRUE(RovaTestAccess::isSongBrowserToggleScheduled(game->app));
}

TEST_F(RovaMainMenuTest, TheUpdateButtonFollowsTheUpdaterAndHidesForGoodWhenIdle) {
	start();
	// The stand-in updater was idle at start-up, so the button is hidden for good; its text still
	// follows the status.
	EXPECT_FALSE(menu->getUpdateButton()->isVisible());
	RovaUpdateHandler *updater = game->app->getUpdateHandler();
	ASSERT_NE(updater, nullptr);
	struct Case {
		RovaUpdateHandler::STATUS status;
		const char *text;
	};
	const Case cases[] = {
	    {RovaUpdateHandler::STATUS_CHECKING_FOR_UPDATE, "Checking for updates ..."},
	    {RovaUpdateHandler::STATUS_DOWNLOADING_UPDATE, "Downloading ..."},
	    {RovaUpdateHandler::STATUS_INSTALLING_UPDATE, "Installing ..."},
	    {RovaUpdateHandler::STATUS_ERROR, "Update Error! Click to retry ..."},
	};
	for (const Case &c : cases) {
		updater->status = c.status;
		game->frame();
		EXPECT_EQ(std::string(menu->getUpdateButton()->getText().toUtf8()), std::string(c.text));
	}

	// Installed: the text swaps between the two lines with each flip.
	updater->status = RovaUpdateHandler::STATUS_SUCCESS_INSTALLATION;
	frames(0.5);
	EXPECT_EQ(std::string(menu->getUpdateButton()->getText().toUtf8()), "A new version of Velto is ready!");
	frames(3.0);
	EXPECT_EQ(std::string(menu->getUpdateButton()->getText().toUtf8()), "Click here to restart now!");

	updater->status = RovaUpdateHandler::STATUS_UP_TO_DATE;
	game->frame();
	EXPECT_FALSE(menu->getUpdateButton()->isVisible());
	updater->status = RovaUpdateHandler::STATUS_CHECKING_FOR_UPDATE;
	game->frame();
	EXPECT_FALSE(menu->getUpdateButton()->isVisible());
}

TEST(RovaMainMenuPulse, TheBeatPulseFoldsNegativePositionsAndGivesNothingForBeatsUnderAMillisecond) {
	struct Case {
		long t;
		int32_t offset;
		float beat;
		float pulse;
		long index;
	};
	const Case cases[] = {
	    {250, 0, 1000.0f, 0.25f, 0},    // a quarter through the first beat
	    {2750, 500, 500.0f, 0.5f, 4},   // after the point's offset
	    {-250, 0, 1000.0f, 0.75f, 0},   // before the first point: folded to 1 - |pulse|
	    {900, 0, 0.5f, 0.0f, 900},      // beat length under 1 ms
	    {900, 0, 0.0f, 0.0f, 900},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.t);
		const RovaMainMenu::Pulse p = RovaMainMenu::beatPulse(c.t, c.offset, c.beat);
		EXPECT_FLOAT_EQ(p.pulse, c.pulse);
		EXPECT_FLOAT_EQ(p.scale, c.pulse * 0.05f);
		EXPECT_EQ(p.beatIndex, c.index);
	}
}

TEST_F(RovaMainMenuTest, WithoutMusicTheCubeBreathesOnAOneAndAQuarterSecondCycle) {
	start();
	frames(1.0);
	const float a = menu->currentPulse().pulse;
	frames(1.25);
	EXPECT_NEAR(menu->currentPulse().pulse, a, 0.02f);
	frames(0.625);
	EXPECT_NEAR(std::abs(menu->currentPulse().pulse - a), 0.5f, 0.05f);
}

TEST_F(RovaMainMenuTest, TheCubesRollsUseFifteenBitsSoTurnsLastSecondsAndOneInFourTilts) {
	start();
	uint32_t roll = 0;
	// Rolls in order: kind, then (kind 0) three directions and three durations.
	std::vector<uint32_t> rolls;
	menu->setRandomSource([&] { return rolls.empty() ? 0u : (roll = rolls.front(), rolls.erase(rolls.begin()), roll << 17); });

	rolls = {1};  // 1 % 4 == 1: the tilt toward the mouse
	menu->animateCube();
	EXPECT_EQ(menu->getIdleAnimationKind(), 1);

	rolls = {0, 1, 0, 1, 32767, 32767, 32767};
	menu->animateCube();
	EXPECT_EQ(menu->getIdleAnimationKind(), 0);
	float x, y, z;
	menu->getCubeTurnTargets(x, y, z);
	EXPECT_EQ(x, 1.0f);
	EXPECT_EQ(y, -1.0f);
	EXPECT_EQ(z, 1.0f);
	frames(4.9);
	EXPECT_LT(menu->getIdleAnimationProgress(), 1.0f);
	frames(0.2);
	EXPECT_FLOAT_EQ(menu->getIdleAnimationProgress(), 1.0f) << "at most 3.5 + 1.5 s";

	// The next idle animation comes 10 to 15 s after the last.
	menu->setRandomSource(nullptr);
	const float before = static_cast<float>(engine->getTime());
	frames(16.0);
	EXPECT_GE(menu->getIdleInterval(), 10.0f);
	EXPECT_LE(menu->getIdleInterval(), 15.0f);
	EXPECT_GT(menu->getNextIdleAnimationTime(), before + 10.0f);
}

TEST_F(RovaMainMenuTest, TheFriendIsNeverRolledOffItsPlatformButShiftAndAMiddleClickForceIt) {
	start();
	menu->setRandomSource([] { return 1u << 17; });  // every roll 1: the friend's 1 in 24 each time
	for (int i = 0; i < 50; i++) menu->animateCube();
	EXPECT_FALSE(menu->isFriendUnlocked());

	frames(6.0);
	engine->getKeyboard()->onKeyDown(0x10);
	menu->onMiddleChange(true);
	engine->getKeyboard()->onKeyUp(0x10);
	EXPECT_TRUE(menu->isFriendForced());
	game->frame();
	EXPECT_TRUE(menu->isFriendShown());

	// Singleplayer clears it.
	menu->onPlayPressed();
	game->frame();
	EXPECT_FALSE(menu->isFriendShown());
}

TEST_F(RovaMainMenuTest, TheTitleIsWrittenAsFiveSlidersUnlessTurnedOff) {
	start();
	EXPECT_TRUE(menu->hasSliderText());
	std::unique_ptr<RovaMainMenuSliderText> text = RovaMainMenuSliderText::load(game->app);
	ASSERT_NE(text, nullptr);
	EXPECT_EQ(text->size(), 5u);
	EXPECT_NEAR(text->getRawHitcircleDiameter(), 55.0f, 0.5f);
	const Rect bounds = text->getBounds();
	EXPECT_LT(bounds.getX(), 0.0f) << "wider than the playfield";
	EXPECT_GT(bounds.getMaxX(), 512.0f);

	// The random mod does not scatter the letters, and is on again afterwards.
	ScopedConVar random("rova_mod_random", 1.0f);
	std::unique_ptr<RovaMainMenuSliderText> again = RovaMainMenuSliderText::load(game->app);
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(again->getBounds(), bounds);
	EXPECT_TRUE(convar->getConVarByName("rova_mod_random")->getBool());

	game.reset();
	ScopedConVar off("rova_main_menu_use_slider_text", 0.0f);
	start();
	EXPECT_FALSE(menu->hasSliderText());
}

TEST_F(RovaMainMenuTest, TheFallbackPickTakesADifficultyStraightFromASongFolder) {
	addSong("one");
	start();
	ASSERT_NE(menu->getFallbackDifficulty(), nullptr) << "the application's first pick";
	EXPECT_EQ(std::string(menu->getFallbackDifficulty()->title.toUtf8()), "one");
	EXPECT_TRUE(menu->isMusicAutoNext());

	// F2 picks again at once, from the only folder.
	RovaDatabaseBeatmap *first = menu->getFallbackDifficulty();
	key(0x71);
	ASSERT_NE(menu->getFallbackDifficulty(), nullptr);
	EXPECT_NE(menu->getFallbackDifficulty(), first);

	// Once the library has loaded, the song browser picks: no folder is read any more.
	RovaDatabase *db = game->app->getSongBrowser()->getDatabase();
	db->load();
	for (int i = 0; i < 2000 && !db->isFinished(); i++) game->frame();
	ASSERT_TRUE(db->isFinished());
	RovaDatabaseBeatmap *last = menu->getFallbackDifficulty();
	key(0x71);
	EXPECT_EQ(menu->getFallbackDifficulty(), last);
	EXPECT_TRUE(menu->isMusicAutoNext());
}

TEST_F(RovaMainMenuTest, TenBrokenFoldersLogOneRoundAndTheNextAutomaticPickWaitsFiveSeconds) {
	for (int i = 0; i < 3; i++) std::filesystem::create_directories(songs / ("broken" + std::to_string(i)));
	LogCapture log;
	start();
	game->play(false);  // a selected beatmap without music: the menu wants the next song
	auto failures = [&] {
		int n = 0;
		for (const std::string &line : log.lines()) n += line.find("Failed to pick random beatmap...") != std::string::npos ? 1 : 0;
		return n;
	};
	game->frame();
	const int afterFirst = failures();
	EXPECT_GE(afterFirst, 1);
	int loads = 0;
	for (const std::string &line : log.lines()) loads += line.find("Failed to load beatmap set") != std::string::npos ? 1 : 0;
	EXPECT_EQ(loads % 10, 0) << "ten attempts a round";

	frames(4.5);
	EXPECT_EQ(failures(), afterFirst) << "no retry within 5 s";
	frames(1.0);
	EXPECT_EQ(failures(), afterFirst + 1);

	// F2 picks at once.
	key(0x71);
	EXPECT_EQ(failures(), afterFirst + 2);
}

TEST_F(RovaMainMenuTest, PausingStopsTheAutomaticNextSongUntilF2) {
	start();
	game->play(false);
	ASSERT_TRUE(menu->isMusicAutoNext());
	key(0x43);  // C
	EXPECT_FALSE(menu->isMusicAutoNext());
	frames(6.0);
	EXPECT_FALSE(menu->isMusicAutoNext());
	EXPECT_TRUE(menu->getPauseButton()->isPaused());
	key(0x27);  // Right
	EXPECT_TRUE(menu->isMusicAutoNext());

	// The console command toggles the same state.
	convar->getConVarByName("rova_toggle_preview_music")->exec();
	EXPECT_FALSE(menu->isMusicAutoNext());
}

TEST_F(RovaMainMenuTest, PauseResumeAndTheSongsEndLeaveSilenceUntilF2) {
	addSong("one");
	start();
	PreviewBeatmap preview(game->app);
	preview.playing = true;
	game->app->getSongBrowser()->setSelectedBeatmap(&preview);
	game->frame();
	EXPECT_FALSE(menu->getPauseButton()->isPaused()) << "music plays: the two bars";

	key(0x73);  // F4 pauses
	game->frame();
	EXPECT_FALSE(preview.playing);
	EXPECT_TRUE(menu->getPauseButton()->isPaused());
	key(0x43);  // C resumes
	game->frame();
	EXPECT_TRUE(preview.playing);
	EXPECT_FALSE(menu->getPauseButton()->isPaused());

	// The resumed song ends: no next song, however long the menu waits.
	RovaDatabaseBeatmap *pick = menu->getFallbackDifficulty();
	ASSERT_NE(pick, nullptr);
	preview.end();
	frames(8.0);
	EXPECT_EQ(menu->getFallbackDifficulty(), pick);
	EXPECT_EQ(preview.deselects, 0);
	EXPECT_TRUE(menu->getPauseButton()->isPaused());

	// F2 picks at once (the browser's beatmap is deselected first, by the menu and again by the
	// selection) and re-arms the next song.
	key(0x71);
	EXPECT_NE(menu->getFallbackDifficulty(), pick);
	EXPECT_EQ(preview.deselects, 2);
	EXPECT_TRUE(menu->isMusicAutoNext());

	// A hidden menu still answers the pause toggle (the room's button sends it there).
	menu->setVisible(false);
	convar->getConVarByName("rova_toggle_preview_music")->exec();
	EXPECT_FALSE(menu->isMusicAutoNext());
	game->app->getSongBrowser()->setSelectedBeatmap(nullptr);
}

TEST_F(RovaMainMenuTest, AfterTheMenuIsGoneTheCommandAndTheMouseNoLongerReachIt) {
	start();
	game.reset();
	ConVar *command = convar->getConVarByName("rova_toggle_preview_music", false);
	ASSERT_NE(command, nullptr);
	command->exec();  // must not call into the deleted menu
	SUCCEED();
}

}  // namespace
