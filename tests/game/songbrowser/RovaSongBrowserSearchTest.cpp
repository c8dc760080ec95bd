// The search: tokens against small records (expressions, words, the NaN rule, two passes over a
// set's difficulties), and the job on the real loader threads over the demo library, whose
// verdicts equal a plain match over the same records and rebuild the visible list; the collection
// folders and the menus' collection edits over the same library. The game runs
// headless (RovaHeadless, through the song-browser fixture) with its real loader threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "ConVar.h"
#include "Mouse.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "songbrowser/RovaSongBrowserBackgroundSearchMatcher.h"
#include "SongBrowserFixture.h"
#include "songbrowser/RovaUISongBrowserCollectionButton.h"
#include "support/LogCapture.h"
#include "ui/RovaNotificationOverlay.h"

namespace fs = std::filesystem;

namespace {

using Access = RovaSongBrowserTestAccess;

struct Difficulty {
	std::unique_ptr<RovaDatabaseBeatmap> beatmap;
	RovaSearchTexts texts;
	RovaSearchRecord record;
};

Difficulty make(const char *title, float ar, float stars, uint32_t lengthMS, int objects, int circles, int id) {
	Difficulty d;
	d.beatmap = std::make_unique<RovaDatabaseBeatmap>(nullptr, std::string(), std::string());
	d.beatmap->title = title;
	d.beatmap->artist = "Rova Demo";
	d.beatmap->difficultyName = "Hard";
	d.beatmap->tags = "electronic synth";
	d.beatmap->AR = ar;
	d.beatmap->starsNoMod = stars;
	d.beatmap->lengthMS = lengthMS;
	d.beatmap->numObjects = objects;
	d.beatmap->numCircles = circles;
	d.beatmap->numSliders = objects - circles;
	d.beatmap->beatmapID = id;
	d.texts = RovaSearchTexts(*d.beatmap);
	d.record = RovaSearchRecord(*d.beatmap, &d.texts);
	return d;
}

TEST(RovaSearchQuery, TokensAreExpressionsOrWordsAndMatchTheirRecords) {
	const Difficulty a = make("Night Drive", 9.5f, 5.246f, 119999, 100, 60, 123456);
	const Difficulty b = make("First Light", 9.0f, 5.256f, 120000, 200, 90, 0);
	const Difficulty none = make("Empty", 5.0f, 1.0f, 0, 0, 0, 0);
	struct Case {
		const char *text;
		bool a, b, none;
	};
	const Case cases[] = {
	    {"ar>9", true, false, false},         {"ar>=9", true, true, false},           {"AR>9", false, false, false},
	    {"stars=5.25", true, false, false},   {"stars==5.26", false, true, false},    {"length<120", true, false, true},
	    {"circles>50%", true, false, false},  {"circles>50", true, true, false},      {"ar>", false, false, false},
	    {"ar>5>6", false, false, false},      {"night  drive", true, false, false},   {"NIGHT", true, false, false},
	    {"345", true, false, false},          {"   ", true, true, true},              {"", true, true, true},
	    {"circles>0%", true, true, false},    {"circles!=0%", true, true, true},      {"synth ar<9.2", false, true, true},
	    {"cpm>0", true, true, false},         {"ar!=9", true, false, true},           {"hard light", false, true, false},
	};
	for (const Case &c : cases) {
		const RovaSearchQuery query(c.text, 1.0f);
		EXPECT_EQ(query.matches(a.record), c.a) << '"' << c.text << "\" against A";
		EXPECT_EQ(query.matches(b.record), c.b) << '"' << c.text << "\" against B";
		EXPECT_EQ(query.matches(none.record), c.none) << '"' << c.text << "\" against no objects";
	}
	// Over a set, the expressions and the words may be met by different difficulties.
	const RovaSearchQuery split("ar<9.2 night", 1.0f);
	EXPECT_FALSE(split.matches(a.record));
	EXPECT_FALSE(split.matches(b.record));
	EXPECT_TRUE(split.matches(std::vector<const RovaSearchRecord *>{&a.record, &b.record}));
	// The per-minute values follow the speed.
	EXPECT_FALSE(RovaSearchQuery("opm>60", 1.0f).matches(a.record));  // 100 in 2 minutes
	EXPECT_TRUE(RovaSearchQuery("opm>60", 1.5f).matches(a.record));
}

// The song browser over a copy of the demo songs.
class RovaSongBrowserSearchTest : public SongBrowserFixture {
protected:
	void SetUp() override {
		home = fs::current_path();
		SongBrowserFixture::SetUp();
		std::ifstream underride(fs::path(ROVA_BUILD_DIR) / "run" / "cfg" / "underride.cfg");
		std::string line;
		ASSERT_TRUE(std::getline(underride, line));
		fs::copy(fs::path(line.substr(line.find(' ') + 1)) / "Songs", root / "Songs", fs::copy_options::recursive);
		// The game reads and writes its collections file in the working folder: the test's own
		// folder, so that tests running side by side never see each other's collections.
		fs::current_path(root);
	}
	void TearDown() override {
		SongBrowserFixture::TearDown();
		fs::current_path(home);
	}
	fs::path home;
	void search(const char *text) {
		Access::setSearchText(browser, text);
		browser->startSearch();
		for (int i = 0; i < 20000 && !browser->getSearchMatcher()->isDead(); i++) {
			headless->frame();
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		ASSERT_TRUE(browser->getSearchMatcher()->isDead()) << "the search was picked up";
	}
	// Every button's verdict is what a plain match over the difficulty's record as it is now gives;
	// the number of matching difficulties.
	size_t expectPlainMatch(const char *text) {
		const RovaSearchQuery query(text, app->getSpeedMultiplier());
		size_t matching = 0;
		for (const RovaUISongBrowserButton *set : browser->getSongButtons()) {
			std::vector<const RovaUISongBrowserButton *> decided;
			if (set->getChildren().empty())
				decided.push_back(set);
			else
				decided.assign(set->getChildren().begin(), set->getChildren().end());
			for (const RovaUISongBrowserButton *b : decided) {
				const RovaSearchTexts texts(*b->getDatabaseBeatmap());
				const bool expected = query.matches(RovaSearchRecord(*b->getDatabaseBeatmap(), &texts));
				EXPECT_EQ(b->isSearchMatch(), expected) << '"' << text << "\" against " << b->getDatabaseBeatmap()->difficultyName.toUtf8();
				matching += expected ? 1 : 0;
			}
		}
		return matching;
	}
	std::vector<RovaDatabaseBeatmap *> difficulties() const {
		std::vector<RovaDatabaseBeatmap *> all;
		for (RovaDatabaseBeatmap *set : Access::beatmapSets(browser))
			for (RovaDatabaseBeatmap *d : set->getDifficulties()) all.push_back(d);
		return all;
	}
	std::vector<std::string> visibleNames() const {
		std::vector<std::string> names;
		for (const RovaUISongBrowserButton *b : browser->getVisibleButtons()) {
			const RovaDatabaseBeatmap *d = b->getDatabaseBeatmap();
			names.push_back(b->getChildren().empty() && d != nullptr ? std::string(d->difficultyName.toUtf8()) : std::string("set"));
		}
		return names;
	}
};

TEST_F(RovaSongBrowserSearchTest, TheJobsVerdictsAreAPlainMatchAndRebuildTheVisibleList) {
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	showLoaded();
	ASSERT_EQ(browser->getVisibleButtons().size(), 2u);

	for (const char *text : {"hard", "light", "ar>6", "cruise", "nothing-like-this"}) {
		SCOPED_TRACE(text);
		search(text);
		const size_t matching = expectPlainMatch(text);
		EXPECT_EQ(browser->getVisibleButtons().size() <= matching, true);
	}

	// A set of which only one difficulty matches shows as that difficulty, and a single result is selected.
	search("hard");
	EXPECT_EQ(visibleNames(), (std::vector<std::string>{"Hard"}));
	EXPECT_TRUE(browser->getVisibleButtons().front()->isSelected());
	search("light");
	EXPECT_EQ(visibleNames(), (std::vector<std::string>{"set"})) << "all three match: the set";

	// Cleared: every button matches again, the whole library shows.
	search("");
	EXPECT_FALSE(Access::inSearch(browser));
	EXPECT_EQ(browser->getVisibleButtons().size(), 2u);
	for (const RovaUISongBrowserButton *set : browser->getSongButtons())
		for (const RovaUISongBrowserButton *child : set->getChildren()) EXPECT_TRUE(child->isSearchMatch());
}

// The search keeps its own copy of the library's numbers: what was written into the records
// since the last search (star results of the walk over the library, the values a play loads
// into the selected difficulty) is what the next one reads.
TEST_F(RovaSongBrowserSearchTest, EachSearchReadsTheNumbersAsTheyAreAtItsStart) {
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	showLoaded();
	const std::vector<RovaDatabaseBeatmap *> all = difficulties();
	ASSERT_GE(all.size(), 3u);
	for (RovaDatabaseBeatmap *d : all) d->starsNoMod = 0.0f;
	search("stars>0");
	EXPECT_EQ(expectPlainMatch("stars>0"), 0u);

	// The walk rates every difficulty, one result per update.
	convar->getConVarByName("rova_songbrowser_background_star_calculation")->setValue(1.0f);
	const auto rated = [&all] { return std::all_of(all.begin(), all.end(), [](const RovaDatabaseBeatmap *d) { return d->starsNoMod > 0.0f; }); };
	for (int i = 0; i < 20000 && !rated(); i++) {
		headless->frame();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	ASSERT_TRUE(rated());
	convar->getConVarByName("rova_songbrowser_background_star_calculation")->setValue(0.0f);
	search("stars>0.001");
	EXPECT_EQ(expectPlainMatch("stars>0.001"), all.size());

	// A play loads the selected difficulty's counts afresh: read while it is selected, and after
	// the selection moved on.
	RovaDatabaseBeatmap *played = all[0], *next = all[1];
	browser->onDifficultySelected(played, false);
	played->numObjects = 100000;
	search("objects>99999");
	EXPECT_EQ(expectPlainMatch("objects>99999"), 1u);
	played->numObjects = 200000;
	browser->onDifficultySelected(next, false);
	search("objects>199999");
	EXPECT_EQ(expectPlainMatch("objects>199999"), 1u);
	const auto expectPlayedMatches = [&](const RovaUISongBrowserButton *b) {
		if (b->getDatabaseBeatmap() == played) {
			EXPECT_TRUE(b->isSearchMatch()) << "the one played";
		}
	};
	for (const RovaUISongBrowserButton *set : browser->getSongButtons()) {
		if (set->getChildren().empty()) expectPlayedMatches(set);
		for (const RovaUISongBrowserButton *b : set->getChildren()) expectPlayedMatches(b);
	}
}

TEST_F(RovaSongBrowserSearchTest, ARefreshDuringASearchStopsItAndTheNewLibraryMatchesEverything) {
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	showLoaded();
	Access::setSearchText(browser, "hard");
	browser->startSearch();
	browser->refreshBeatmaps();
	showLoaded();
	for (int i = 0; i < 20; i++) headless->frame();
	for (const RovaUISongBrowserButton *set : browser->getSongButtons())
		for (const RovaUISongBrowserButton *child : set->getChildren()) EXPECT_TRUE(child->isSearchMatch());
	EXPECT_EQ(browser->getVisibleButtons().size(), 2u);
}

}  // namespace

namespace {

TEST_F(RovaSongBrowserSearchTest, ACollectionFolderHoldsTheSetWhenAllItsDifficultiesAreInItElseTheDifficulties) {
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	showLoaded();
	RovaDatabase *db = browser->getDatabase();
	const RovaDatabaseBeatmap *firstLight = nullptr;
	for (const RovaDatabaseBeatmap *set : db->getDatabaseBeatmaps())
		if (set->getDifficulties().size() == 3) firstLight = set;
	ASSERT_NE(firstLight, nullptr);
	const std::vector<RovaDatabaseBeatmap *> &three = firstLight->getDifficulties();
	ASSERT_TRUE(db->addCollection("Two"));
	ASSERT_TRUE(db->addCollection("All"));
	ASSERT_TRUE(db->addCollection("Elsewhere"));
	db->addBeatmapToCollection("Two", three[0]->md5hash, false);
	db->addBeatmapToCollection("Two", three[2]->md5hash, false);
	for (const RovaDatabaseBeatmap *d : three) db->addBeatmapToCollection("All", d->md5hash, false);
	db->addBeatmapToCollection("Elsewhere", Md5HexDigest("0123456789abcdef0123456789abcdef"), false);

	browser->recreateCollectionsButtons();
	std::map<std::string, std::vector<const RovaUISongBrowserButton *>> folders;
	for (const RovaUISongBrowserCollectionButton *folder : browser->getCollectionFolders())
		folders[folder->getCollectionName().toUtf8()].assign(folder->getChildren().begin(), folder->getChildren().end());
	EXPECT_EQ(folders.count("Elsewhere"), 0u) << "nothing of it in the library: no folder";
	ASSERT_EQ(folders["All"].size(), 1u);
	EXPECT_FALSE(folders["All"][0]->getChildren().empty()) << "the set button";
	ASSERT_EQ(folders["Two"].size(), 2u);
	EXPECT_EQ(folders["Two"][0]->getDatabaseBeatmap(), three[0]);
	EXPECT_EQ(folders["Two"][1]->getDatabaseBeatmap(), three[2]);
}

RovaUISongBrowserCollectionButton *folderNamed(RovaSongBrowser *browser, const char *name) {
	for (RovaUISongBrowserCollectionButton *folder : browser->getCollectionFolders())
		if (folder->getCollectionName() == EngineString(name)) return folder;
	return nullptr;
}

int savesIn(LogCapture &log) {
	int n = 0;
	for (const std::string &line : log.lines()) n += line.find("Rova: Saving collections ...") != std::string::npos ? 1 : 0;
	return n;
}

// The song button's menu actions in the Collections grouping: a whole set into a new collection
// (one save), a refused name, removing one difficulty and then the rest from the open folder,
// which stays open with the scroll where it was until it empties.
TEST_F(RovaSongBrowserSearchTest, CollectionEditsFromASongButtonRebuildTheFoldersAndKeepTheOpenOneOpen) {
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	ScopedConVar immediately("rova_collections_save_immediately", 1.0f);
	showLoaded();
	RovaDatabase *db = browser->getDatabase();
	RovaUISongBrowserButton *setOfThree = nullptr, *single = nullptr;
	for (RovaUISongBrowserButton *song : browser->getSongButtons()) (song->getChildren().size() == 3 ? setOfThree : single) = song;
	ASSERT_NE(setOfThree, nullptr);
	ASSERT_NE(single, nullptr);
	browser->onGroupCollections(false);
	ASSERT_EQ(browser->getCurrentGroupId(), RovaSongBrowser::GROUP_COLLECTIONS);

	// (gtest writes to the standard output too: the checks follow the capture.)
	int saves = 0;
	std::string logged;
	{
		LogCapture log;
		browser->onSongButtonCollectionAction(setOfThree, "Mix", -4);
		saves = savesIn(log);
		logged = log.text();
	}
	// The database writes the new collection, then the three adds are written once.
	EXPECT_EQ(saves, 2) << "added without saving in between, saved once\n" << logged;
	ASSERT_EQ(db->getCollections().size(), 1u);
	EXPECT_EQ(db->getCollections()[0].entries.size(), 3u);
	RovaUISongBrowserCollectionButton *mix = folderNamed(browser, "Mix");
	ASSERT_NE(mix, nullptr) << "the new folder is shown";
	ASSERT_EQ(mix->getChildren().size(), 1u);
	EXPECT_EQ(mix->getChildren()[0], setOfThree) << "all three: the set button";

	// A taken or empty name: the error, and nothing rebuilt.
	for (const char *name : {"Mix", ""}) {
		SCOPED_TRACE(name);
		browser->onSongButtonCollectionAction(single, name, -2);
		EXPECT_EQ(app->getNotificationOverlay()->getCurrent().text, EngineString("Error: Collection name already exists or is invalid."));
		EXPECT_EQ(app->getNotificationOverlay()->getCurrent().textColor, 0xffffff00);
		EXPECT_EQ(folderNamed(browser, "Mix"), mix);
		EXPECT_EQ(db->getCollections().size(), 1u);
	}
	browser->onSongButtonCollectionAction(single, "Mix", 7);
	EXPECT_EQ(folderNamed(browser, "Mix"), mix) << "an unknown action does nothing";

	// Open the folder, then remove its set's hardest difficulty from it: the folder is rebuilt, open
	// again, with the two others as its children.
	mix->select(true);
	for (int i = 0; i < 5; i++) headless->frame();
	ASSERT_EQ(browser->getSelectedCollectionFolder(), mix);
	const float scroll = carousel->getScrollPos().y;
	RovaUISongBrowserButton *hardest = setOfThree->getChildren().back();
	const RovaDatabaseBeatmap *removed = hardest->getDatabaseBeatmap();
	browser->onSongButtonCollectionAction(hardest, "", 3);
	mix = folderNamed(browser, "Mix");
	ASSERT_NE(mix, nullptr);
	EXPECT_EQ(browser->getSelectedCollectionFolder(), mix) << "the same folder is open again";
	EXPECT_TRUE(mix->isSelected());
	EXPECT_NEAR(carousel->getScrollPos().y, scroll, 1.0f) << "the scroll is kept (to the pixel)";
	ASSERT_EQ(mix->getChildren().size(), 2u);
	for (const RovaUISongBrowserButton *child : mix->getChildren()) EXPECT_NE(child->getDatabaseBeatmap(), removed);
	EXPECT_EQ(db->getCollections()[0].entries.size(), 2u);

	// Adding it back with action 1 restores the set button.
	browser->onSongButtonCollectionAction(hardest, "Mix", 1);
	ASSERT_NE(folderNamed(browser, "Mix"), nullptr);
	EXPECT_EQ(folderNamed(browser, "Mix")->getChildren(), (std::vector<RovaUISongBrowserButton *>{setOfThree}));

	// The whole set out of the open collection: no folder is left.
	{
		LogCapture log;
		browser->onSongButtonCollectionAction(setOfThree, "", 4);
		saves = savesIn(log);
		logged = log.text();
	}
	EXPECT_EQ(saves, 1) << logged;
	EXPECT_TRUE(db->getCollections()[0].entries.empty());
	EXPECT_TRUE(browser->getCollectionFolders().empty());
	EXPECT_EQ(browser->getSelectedCollectionFolder(), nullptr);
}

// The folder's menu: a rename re-sorts the folders by name, a delete of an unknown name does
// nothing, and deleting the last collection in the Collections grouping empties the carousel.
TEST_F(RovaSongBrowserSearchTest, AFoldersRenameResortsAndDeletingTheLastCollectionEmptiesTheCarousel) {
	ScopedConVar walk("rova_songbrowser_background_star_calculation", 0.0f);
	ScopedConVar sorting("rova_songbrowser_sortingtype", "By Title");
	showLoaded();
	RovaDatabase *db = browser->getDatabase();
	for (const char *name : {"Alpha", "Beta"}) {
		ASSERT_TRUE(db->addCollection(name));
		db->addBeatmapToCollection(name, browser->getSongButtons().front()->getChildren().empty()
		                                     ? browser->getSongButtons().front()->getDatabaseBeatmap()->md5hash
		                                     : browser->getSongButtons().front()->getChildren()[0]->getDatabaseBeatmap()->md5hash,
		                           false);
	}
	browser->recreateCollectionsButtons();
	browser->onGroupCollections(false);
	const auto names = [this] {
		std::vector<std::string> out;
		for (const RovaUISongBrowserCollectionButton *f : browser->getCollectionFolders()) out.push_back(f->getCollectionName().toUtf8());
		return out;
	};
	ASSERT_EQ(names(), (std::vector<std::string>{"Alpha", "Beta"}));

	folderNamed(browser, "Alpha")->onRenameCollectionConfirmed("Zulu", 0);
	EXPECT_EQ(names(), (std::vector<std::string>{"Beta", "Zulu"})) << "re-sorted by the new name";

	browser->onCollectionFolderAction(nullptr, "Nowhere", 2);
	EXPECT_EQ(names().size(), 2u);

	browser->onCollectionFolderAction(folderNamed(browser, "Beta"), "Beta", 2);
	EXPECT_EQ(names(), (std::vector<std::string>{"Zulu"}));
	EXPECT_EQ(browser->getVisibleButtons().size(), 1u);
	headless->frame();  // the deleted folder is freed once its handling returned
	browser->onCollectionFolderAction(folderNamed(browser, "Zulu"), "Zulu", 2);
	headless->frame();
	EXPECT_TRUE(db->getCollections().empty());
	EXPECT_TRUE(browser->getCollectionFolders().empty());
	EXPECT_TRUE(browser->getVisibleButtons().empty());
	EXPECT_TRUE(carousel->getContainer()->getElements().empty()) << "an empty carousel";
	EXPECT_EQ(browser->getCurrentGroupId(), RovaSongBrowser::GROUP_COLLECTIONS);
}

}  // namespace
