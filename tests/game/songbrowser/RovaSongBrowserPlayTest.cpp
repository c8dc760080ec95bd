// From selection to play over the generator's demo library, in the headless game: the first
// selection previews, a second one plays (autoplay with Control held), a play that cannot load
// leaves the browser as it was, the dynamic star calculation waits out a play that shows none of
// its results, the walk over the library rates every difficulty on the real loader threads, and
// the main menu's pick from a song folder becomes the library's record once the library is in. The game
// runs headless (RovaHeadless, through the song-browser fixture) with its real loader threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "AssetGen.h"
#include "Keyboard.h"
#include "Rova.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDatabaseBeatmapStarCalculator.h"
#include "online/ParloSession.h"
#include "play/RovaBeatmap.h"
#include "resources/ResourceManager.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaModSelector.h"
#include "Mouse.h"
#include "SongBrowserFixture.h"

namespace fs = std::filesystem;

namespace {

using Access = RovaSongBrowserTestAccess;
constexpr int VK_CONTROL = 0x11;

// The song browser over a copy of the demo songs (and whatever a test adds before loading).
class RovaSongBrowserPlayTest : public SongBrowserFixture {
protected:
	void SetUp() override {
		SongBrowserFixture::SetUp();
		std::ifstream underride(fs::path(ROVA_BUILD_DIR) / "run" / "cfg" / "underride.cfg");
		std::string line;
		ASSERT_TRUE(std::getline(underride, line));
		fs::copy(fs::path(line.substr(line.find(' ') + 1)) / "Songs", root / "Songs", fs::copy_options::recursive);
	}
	void TearDown() override {
		if (RovaBeatmap *beatmap = browser->getSelectedBeatmap(); beatmap != nullptr && beatmap->isPlaying()) beatmap->stop(true);
		SongBrowserFixture::TearDown();
	}

	// The demo difficulty of that set and name, from the loaded library.
	RovaDatabaseBeatmap *demo(size_t set, const std::string &name) {
		for (RovaDatabaseBeatmap *s : browser->getDatabase()->getDatabaseBeatmaps())
			if (s->title.toUtf8() == AssetGen::demoSets()[set].title)
				for (RovaDatabaseBeatmap *d : s->getDifficulties())
					if (d->difficultyName.toUtf8() == name) return d;
		ADD_FAILURE() << "no demo difficulty " << name;
		return nullptr;
	}
	// Frames, a millisecond of real time apart, until the condition holds (at most 20 s).
	template <class Condition>
	bool framesUntil(Condition done) {
		for (int i = 0; i < 20000; i++) {
			if (done()) return true;
			headless->frame();
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return done();
	}
	// The run's results are in and it has left the loader queue.
	bool calculated(RovaDatabaseBeatmapStarCalculator *calc) {
		return !calc->isDead() && calc->isAsyncReady() && !engine->getResourceManager()->isLoadingResource(calc);
	}

	// A set without difficulties, outliving the game that is handed it.
	std::unique_ptr<RovaDatabaseBeatmap> emptySet;
};

TEST_F(RovaSongBrowserPlayTest, TheFirstSelectionPreviewsAndOnlyANewDifficultyJoinsTheRandomHistory) {
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	showLoaded();
	ASSERT_EQ(browser->getSelectedBeatmap(), nullptr);
	RovaDatabaseBeatmap *normal = demo(0, "Normal"), *hard = demo(0, "Hard");

	browser->onDifficultySelected(normal, false);
	RovaBeatmap *beatmap = browser->getSelectedBeatmap();
	ASSERT_NE(beatmap, nullptr);
	EXPECT_EQ(beatmap->getSelectedDifficulty(), normal);
	EXPECT_TRUE(beatmap->isPreviewMusicPlaying()) << "the new beatmap starts its preview itself";
	EXPECT_FALSE(beatmap->isPlaying());
	EXPECT_TRUE(browser->isVisible());
	EXPECT_FLOAT_EQ(Access::flashAlpha(browser), 1.0f);
	EXPECT_EQ(Access::infoLabel(browser)->buildTitleString().toUtf8(),
	          normal->artist.toUtf8() + std::string(" - ") + normal->title.toUtf8() + " [Normal]");
	EXPECT_EQ(Access::webButton(browser)->isVisible(), normal->beatmapID > 0);

	browser->onDifficultySelected(hard, false);
	browser->onDifficultySelected(hard, false);
	EXPECT_EQ(browser->getSelectedBeatmap(), beatmap) << "kept from the first selection on";
	EXPECT_EQ(beatmap->getSelectedDifficulty(), hard);
	EXPECT_EQ(browser->getPreviousRandomBeatmaps(), (std::vector<RovaDatabaseBeatmap *>{normal, hard}));

	frames(0.6);
	EXPECT_FLOAT_EQ(Access::flashAlpha(browser), 0.0f) << "the flash is over after 0.55 s";
}

TEST_F(RovaSongBrowserPlayTest, ASecondChoicePlaysAndControlHeldSwitchesAutoplayOn) {
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	showLoaded();
	RovaDatabaseBeatmap *normal = demo(0, "Normal");
	for (bool control : {false, true}) {
		SCOPED_TRACE(control ? "with Control" : "without Control");
		app->getModSelector()->resetMods();
		browser->setVisible(true);
		browser->onDifficultySelected(normal, false);
		if (control) engine->getKeyboard()->onKeyDown(VK_CONTROL);
		browser->onDifficultySelected(normal, true);
		if (control) engine->getKeyboard()->onKeyUp(VK_CONTROL);

		RovaBeatmap *beatmap = browser->getSelectedBeatmap();
		ASSERT_TRUE(beatmap->isPlaying());
		EXPECT_TRUE(browser->hasSelectedAndIsPlaying());
		EXPECT_TRUE(app->isInPlayMode());
		EXPECT_FALSE(browser->isVisible());
		EXPECT_EQ(app->getModAuto(), control);

		beatmap->stop(true);
		EXPECT_FALSE(browser->hasSelectedAndIsPlaying());
		EXPECT_EQ(Access::infoLabel(browser)->buildTitleString().toUtf8(),
		          normal->artist.toUtf8() + std::string(" - ") + normal->title.toUtf8() + " [Normal]");
	}
	app->getModSelector()->resetMods();
}

TEST_F(RovaSongBrowserPlayTest, APlayThatCannotLoadKeepsTheBrowserButStillFlashesAndRestartsTheStars) {
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	showLoaded();
	RovaDatabaseBeatmap *easy = demo(0, "Easy");
	browser->onDifficultySelected(easy, false);
	ASSERT_TRUE(framesUntil([&] { return calculated(browser->getDynamicStarCalculator()); }));
	// The file loses its objects after the scan.
	std::ofstream(easy->filePath, std::ios::trunc) << "rova file format v14\n\n[General]\nMode: 0\n\n[TimingPoints]\n0,500,4,1,0,100,1,0\n";
	browser->setFlashAlpha(0.0f);

	browser->onDifficultySelected(easy, true);
	EXPECT_FALSE(browser->getSelectedBeatmap()->isPlaying());
	EXPECT_FALSE(browser->hasSelectedAndIsPlaying());
	EXPECT_TRUE(browser->isVisible());
	EXPECT_FLOAT_EQ(Access::flashAlpha(browser), 1.0f);
	RovaDatabaseBeatmapStarCalculator *calc = browser->getDynamicStarCalculator();
	EXPECT_TRUE(!calc->isDead() || Access::dynamicRecalcRequested(browser)) << "the star calculation starts again, or waits to";
	EXPECT_TRUE(framesUntil([&] { return calculated(calc); }));
}

TEST_F(RovaSongBrowserPlayTest, DuringAPlayWithoutItsDisplaysAModChangeRecalculatesOnlyAfterThePlay) {
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	showLoaded();
	RovaDatabaseBeatmap *normal = demo(0, "Normal");
	RovaDatabaseBeatmapStarCalculator *calc = browser->getDynamicStarCalculator();
	browser->onDifficultySelected(normal, false);
	ASSERT_TRUE(framesUntil([&] { return calculated(calc); }));
	const double atNormalSpeed = calc->getTotalStars();

	for (const char *display : {"", "rova_draw_statistics_totalstars", "rova_draw_statistics_perfectpp", "rova_draw_scrubbing_timeline_strain_graph"}) {
		SCOPED_TRACE(display);
		const bool shows = *display != '\0';
		std::unique_ptr<ScopedConVar> shown;
		if (shows) shown = std::make_unique<ScopedConVar>(display, 1.0f);
		browser->setVisible(true);
		browser->onDifficultySelected(normal, true);
		ASSERT_TRUE(browser->getSelectedBeatmap()->isPlaying());
		ASSERT_TRUE(framesUntil([&] { return calculated(calc) || calc->isDead(); }));

		// Faster during the play: the map rates higher once it is calculated again.
		ScopedConVar faster("rova_speed_override", 1.5f);
		browser->recalculateStarsForSelectedBeatmap(true);
		if (!shows) {
			// The run armed as the play started returns; nothing new starts.
			ASSERT_TRUE(framesUntil([&] { return !engine->getResourceManager()->isLoadingResource(calc); }));
			frames(0.1);
			EXPECT_TRUE(Access::dynamicRecalcRequested(browser)) << "nothing shows the stars: it waits";
			EXPECT_TRUE(calc->isDead() || calc->getTotalStars() < atNormalSpeed * 1.01) << "no run at the new speed";
			browser->getSelectedBeatmap()->stop(true);
			ASSERT_FALSE(engine->getResourceManager()->isLoadingResource(calc));
			// The browser's first update after the play, before anything shows it again.
			bool propagateClicks = true;
			browser->update(&propagateClicks);
			EXPECT_FALSE(Access::dynamicRecalcRequested(browser));
			EXPECT_FALSE(calc->isDead());
			EXPECT_TRUE(engine->getResourceManager()->isLoadingResource(calc)) << "the first frame after the play starts it";
		}
		ASSERT_TRUE(framesUntil([&] { return calculated(calc) && !Access::dynamicRecalcRequested(browser); }));
		EXPECT_GT(calc->getTotalStars(), atNormalSpeed * 1.2);
		EXPECT_EQ(browser->getSelectedBeatmap()->isPlaying(), shows) << "calculated during the play when it shows";
		if (browser->getSelectedBeatmap()->isPlaying()) browser->getSelectedBeatmap()->stop(true);
	}
}

TEST_F(RovaSongBrowserPlayTest, TheLibraryWalkRatesEveryDifficultyOnceAndMovesPastAnEmptySet) {
	// A difficulty without objects rates 0 stars.
	fs::create_directories(root / "Songs" / "Silence");
	std::ofstream(root / "Songs" / "Silence" / "silence.rova")
	    << "rova file format v14\n\n[General]\nMode: 0\n\n[Metadata]\nTitle:Silence\nArtist:Nobody\nVersion:Quiet\n\n"
	       "[TimingPoints]\n0,500,4,1,0,100,1,0\n\n[HitObjects]\n";
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	showLoaded();
	std::vector<RovaDatabaseBeatmap *> sets = browser->getDatabase()->getDatabaseBeatmaps();
	ASSERT_EQ(sets.size(), AssetGen::demoSets().size() + 1);
	emptySet = std::make_unique<RovaDatabaseBeatmap>(app, "", "");
	sets.insert(sets.begin(), emptySet.get());
	browser->buildCarousel(sets);
	std::vector<RovaDatabaseBeatmap *> difficulties;
	for (RovaDatabaseBeatmap *set : sets)
		for (RovaDatabaseBeatmap *d : set->getDifficulties()) {
			d->starsNoMod = 0.0f;
			difficulties.push_back(d);
		}

	ScopedConVar on("rova_songbrowser_background_star_calculation", 1.0f);
	bool textShown = false;
	ASSERT_TRUE(framesUntil([&] {
		textShown = textShown || Access::starTextUntil(browser) > engine->getTime();
		return std::all_of(difficulties.begin(), difficulties.end(), [](RovaDatabaseBeatmap *d) { return d->starsNoMod > 0.0f; });
	})) << "the walk stopped at set " << Access::backgroundStarIndex(browser);
	EXPECT_TRUE(textShown) << "\"Calculating stars\" while it works";

	for (RovaDatabaseBeatmap *d : difficulties) {
		SCOPED_TRACE(d->difficultyName.toUtf8());
		if (d->title.toUtf8() == std::string("Silence")) {
			EXPECT_FLOAT_EQ(d->starsNoMod, 0.0001f) << "rated, though at 0 stars";
			continue;
		}
		EXPECT_GT(d->starsNoMod, 0.5f);
		EXPECT_GT(d->numObjects, 0);
		EXPECT_EQ(d->numCircles + d->numSliders + d->numSpinners, d->numObjects);
		EXPECT_GT(d->lengthMS, 0u);
	}

	// Everything rated: the walk goes round without starting anything.
	RovaDatabaseBeatmapStarCalculator *calc = Access::backgroundStarCalculator(browser);
	frames(0.2);
	const float lastText = Access::starTextUntil(browser);
	for (int i = 0; i < 30; i++) {
		headless->frame();
		EXPECT_TRUE(calc->isDead());
	}
	EXPECT_EQ(Access::starTextUntil(browser), lastText);
	browser->buildCarousel(browser->getDatabase()->getDatabaseBeatmaps());
}

TEST_F(RovaSongBrowserPlayTest, SwitchedOffAndOnAgainTheWalkResumesAtTheSameSet) {
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	showLoaded();
	const std::vector<RovaDatabaseBeatmap *> &sets = browser->getDatabase()->getDatabaseBeatmaps();
	ASSERT_GE(sets.size(), 2u);
	for (RovaDatabaseBeatmap *set : sets)
		for (RovaDatabaseBeatmap *d : set->getDifficulties()) d->starsNoMod = 0.0f;
	Access::backgroundStarIndex(browser) = 1;
	frames(0.2);
	EXPECT_EQ(Access::backgroundStarIndex(browser), 1);
	EXPECT_TRUE(Access::backgroundStarCalculator(browser)->isDead());

	ScopedConVar on("rova_songbrowser_background_star_calculation", 1.0f);
	headless->frame();
	EXPECT_EQ(Access::backgroundStarSet(browser), sets[1]);
	EXPECT_FALSE(Access::backgroundStarCalculator(browser)->isDead());
}

TEST_F(RovaSongBrowserPlayTest, TheInfoLabelShowsTheRecalculatedStarsOnceTheyDifferFromTheStoredOnes) {
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	// A long tail of circles after the Hard maps' last object, so that a calculation of their stars
	// outlasts a read of the label (the demo map alone is rated within one, under the sanitizers).
	for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root / "Songs")) {
		if (entry.path().filename().string().find("[Hard]") == std::string::npos) continue;
		std::ofstream map(entry.path(), std::ios::app);
		map << "\n";
		for (int i = 0; i < 30000; i++) map << 64 + (i * 37) % 384 << ',' << 48 + (i * 53) % 288 << ',' << 70000 + i * 10 << ",1,0\n";
	}
	showLoaded();
	RovaDatabaseBeatmap *hard = demo(0, "Hard");
	RovaUISongBrowserInfoLabel *label = Access::infoLabel(browser);
	// The calculation runs on a loader thread and may end at any moment, on a small map even before
	// the label is read: the label counts as read while it computes only if the calculation was
	// still running after the read; otherwise the stars are computed again.
	bool readWhileComputing = false;
	for (int attempt = 0; attempt < 50 && !readWhileComputing; attempt++) {
		if (attempt == 0)
			browser->onDifficultySelected(hard, false);
		else
			browser->recalculateStarsForSelectedBeatmap(true);
		const std::string text = label->buildDiffInfoString().toUtf8();
		if (browser->getDynamicStarCalculator()->isAsyncReady()) continue;
		readWhileComputing = true;
		EXPECT_EQ(text.back(), '*') << "while it computes";
	}
	EXPECT_TRUE(readWhileComputing);
	RovaDatabaseBeatmapStarCalculator *calc = browser->getDynamicStarCalculator();
	ASSERT_TRUE(framesUntil([&] { return calculated(calc); }));

	// The stored stars as computed: only the pp join them.
	hard->starsNoMod = static_cast<float>(calc->getTotalStars());
	browser->onDifficultySelected(hard, false);
	ASSERT_TRUE(framesUntil([&] { return calculated(calc); }));
	std::string line = label->buildDiffInfoString().toUtf8();
	EXPECT_EQ(line.find("->"), std::string::npos) << line;
	EXPECT_EQ(line.substr(line.size() - 3), "pp)") << line;

	// Faster, the map rates higher.
	ScopedConVar speed("rova_speed_override", 1.5f);
	browser->recalculateStarsForSelectedBeatmap(true);
	ASSERT_TRUE(framesUntil([&] { return calculated(calc); }));
	line = label->buildDiffInfoString().toUtf8();
	EXPECT_NE(line.find("->"), std::string::npos) << line;
}

TEST_F(RovaSongBrowserPlayTest, TheMainMenusPickFromASongFolderBecomesTheLibrarysRecord) {
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	RovaMainMenu *menu = app->getMainMenu();
	menu->selectRandomBeatmap();
	RovaDatabaseBeatmap *picked = menu->getFallbackDifficulty();
	ASSERT_NE(picked, nullptr);
	ASSERT_EQ(browser->getSelectedBeatmap()->getSelectedDifficulty(), picked);
	const Md5HexDigest md5 = picked->md5hash;

	showLoaded();
	EXPECT_EQ(menu->getFallbackDifficulty(), nullptr) << "the menu's copy went";
	RovaDatabaseBeatmap *record = browser->getDatabase()->getBeatmapDifficulty(md5);
	ASSERT_NE(record, nullptr);
	EXPECT_EQ(browser->getSelectedBeatmap()->getSelectedDifficulty(), record);
	EXPECT_EQ(browser->getSelectedDifficulty(), record);
	for (RovaDatabaseBeatmap *previous : browser->getPreviousRandomBeatmaps()) EXPECT_NE(previous, picked);
}

}  // namespace

namespace {

TEST_F(RovaSongBrowserPlayTest, InAMultiplayerRoomTheSecondChoiceBecomesTheRoomsMapInsteadOfAPlay) {
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	showLoaded();
	RovaDatabaseBeatmap *hard = demo(0, "Hard");
	browser->onDifficultySelected(hard, false);
	parlo.room.player_count = 1;
	browser->onDifficultySelected(hard, true);
	parlo.room.player_count = 0;
	// The room looks its new beatmap up again (this one has no online id, so it names none).
	EXPECT_TRUE(browser->getSelectedBeatmap() == nullptr || !browser->getSelectedBeatmap()->isPlaying()) << "no local play";
	EXPECT_FALSE(browser->hasSelectedAndIsPlaying());
	EXPECT_FALSE(browser->isVisible());
	EXPECT_EQ(std::string(parlo.room.beatmap_name.toUtf8()),
	          hard->artist.toUtf8() + std::string(" - ") + hard->title.toUtf8() + " [" + hard->difficultyName.toUtf8() + "]");
	EXPECT_TRUE(parlo.room.beatmap_md5 == hard->md5hash);
	EXPECT_EQ(parlo.room.beatmap_id, hard->beatmapID);
	parlo.room = Room();
}

}  // namespace
