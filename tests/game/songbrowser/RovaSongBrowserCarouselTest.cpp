// The library in the carousel: which buttons the sets become and where they are filed, the seven
// sortings, the stacked layout, opening a set, the scroll anchor, the random pick and the walk
// back. The sets are built in memory (SyntheticLibrary); the application runs headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ConVar.h"
#include "KeyboardEvent.h"
#include "Mouse.h"
#include "SongBrowserFixture.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaScore.h"
#include "play/skin/RovaSkin.h"
#include "songbrowser/RovaUISongBrowserSongButton.h"
#include "support/SyntheticLibrary.h"

namespace {

using Access = RovaSongBrowserTestAccess;
using Difficulty = RovaUISongBrowserSongDifficultyButton;
using SetButton = RovaUISongBrowserSongButton;

// Adds an in-memory library to the headless screen fixture. A test fills library, calls build(),
// then reads the result through content() and titles().
class RovaSongBrowserCarousel : public SongBrowserFixture {
protected:
	// The base teardown goes first because buttons keep plain pointers to the library's beatmaps.
	// Emptying the library before it would leave those pointers dangling while the fixture is
	// still being taken down.
	void TearDown() override {
		SongBrowserFixture::TearDown();
		library = SyntheticLibrary();
	}

	// The screen shown and loaded (empty), then the carousel built from the library.
	void build() {
		showLoaded();
		browser->buildCarousel(library.sets);
	}

	// Reads what really stands in the scroll container, in container order, and skips elements of
	// other types. This differs from getSongButtons(), which still holds the song buttons while a
	// grouping shows folders or an open set hides its own button.
	std::vector<RovaUISongBrowserButton *> content() const {
		std::vector<RovaUISongBrowserButton *> out;
		for (CBaseUIElement *e : carousel->getContainer()->getElements())
			if (auto *b = dynamic_cast<RovaUISongBrowserButton *>(e)) out.push_back(b);
		return out;
	}

	// Dereferences the beatmap without a check, so it is meant for buttons that have one.
	static std::vector<std::string> titles(const std::vector<RovaUISongBrowserButton *> &buttons) {
		std::vector<std::string> out;
		for (const RovaUISongBrowserButton *b : buttons) out.push_back(b->getDatabaseBeatmap()->title.toUtf8());
		return out;
	}

	// Fields not passed here, such as the creator, keep the SyntheticSet defaults. A test that
	// needs another value changes the returned set before adding it.
	static SyntheticSet set(std::string title, std::vector<SyntheticDifficulty> difficulties, std::string artist = "Artist") {
		SyntheticSet s;
		s.title = std::move(title);
		s.artist = std::move(artist);
		s.difficulties = std::move(difficulties);
		return s;
	}
	// Length, BPM and time stay at the SyntheticDifficulty defaults. The folder test relies on
	// that default length when it counts the length folders.
	static SyntheticDifficulty stars(float value, std::string name = "Diff") {
		SyntheticDifficulty d;
		d.stars = value;
		d.name = std::move(name);
		return d;
	}

	SyntheticLibrary library;
};

// The character index is 0 for a digit, 1 to 26 for a letter in either case and 27 for anything
// else, including a leading space or a non-ASCII letter. Empty text gives -1, which means no
// folder at all.
TEST(RovaSongBrowserFolders, CharactersStarsAndLengthsPickTheirFolders) {
	const std::pair<const char *, int> characters[] = {{"9Lives", 0}, {"alpha", 1}, {"Alpha", 1}, {"zeta", 26}, {"Z", 26},
	                                                   {"_under", 27}, {"\xc3\x89mile", 27}, {" space", 27}, {"", -1}};
	for (const auto &[text, index] : characters) EXPECT_EQ(RovaSongBrowser::getCharacterFolderIndex(text), index) << text;

	// The index is the whole part of the value, held between 0 and 11: 10.99 gives 10, 25 gives 11
	// and -3 gives 0. NaN and 1e30 are here because converting them straight to int is undefined
	// in C++, so they must be dealt with before the cast.
	const std::pair<float, int> starCases[] = {{0.0f, 0},   {0.99f, 0},  {1.0f, 1},   {4.2f, 4},
	                                           {10.99f, 10}, {11.0f, 11}, {25.0f, 11}, {-3.0f, 0},
	                                           {std::numeric_limits<float>::quiet_NaN(), 0}, {1e30f, 11}};
	for (const auto &[value, index] : starCases) EXPECT_EQ(RovaSongBrowser::getStarFolderIndex(value), index) << value;

	// Upper bounds belong to the lower folder: 60000 ms is still 0 and 60001 is 1. Folders 0 to 4
	// span one minute each, 5 runs from 300001 to 600000, and 6 takes the rest. UINT32_MAX would
	// expose a rounding-up addition that wraps round to zero.
	const std::pair<uint32_t, int> lengths[] = {{0, 0}, {60000, 0}, {60001, 1}, {300000, 4}, {300001, 5}, {600000, 5}, {600001, 6}, {UINT32_MAX, 6}};
	for (const auto &[value, index] : lengths) EXPECT_EQ(RovaSongBrowser::getLengthFolderIndex(value), index) << value;
}

// The artists are picked to hit the two outer folders: "_under" goes to 27 and "9Lives" to 0.
// "alpha" would go to 1, but its set has no difficulties and so makes no button.
TEST_F(RovaSongBrowserCarousel, SetsBecomeSetOrStandaloneButtonsFiledInEveryGrouping) {
	library.add(set("Single", {stars(2.5f)}, "_under"));
	library.add(set("Triple", {stars(1.0f, "Easy"), stars(4.0f, "Hard"), stars(2.0f, "Normal")}, "9Lives"));
	library.add(set("Empty", {}, "alpha"));
	// Title, artist and creator are all blank, so no character folder can be derived from any of
	// them. The set still has one difficulty and must therefore still appear in the star and
	// length folders.
	SyntheticSet nameless = set("", {stars(0.5f)}, "");
	nameless.creator = "";
	library.add(nameless);
	build();

	const std::vector<RovaUISongBrowserButton *> &songs = browser->getSongButtons();
	ASSERT_EQ(songs.size(), 3u);  // the empty set makes none
	int standalone = 0, sets = 0;
	for (RovaUISongBrowserButton *b : songs) {
		// Difficulty is asked for first because it derives from SetButton. A cast to SetButton
		// would succeed for a standalone difficulty too and count it as a set.
		if (auto *d = dynamic_cast<Difficulty *>(b)) {
			EXPECT_EQ(d->getParentSetButton(), nullptr);
			EXPECT_FALSE(b->isHiddenIfSelected());
			standalone++;
		} else {
			ASSERT_NE(dynamic_cast<SetButton *>(b), nullptr);
			EXPECT_EQ(b->getChildren().size(), 3u);
			// A selected set gives its place to its difficulties, so its own button must hide. A
			// standalone difficulty has nothing to replace it and stays visible.
			EXPECT_TRUE(b->isHiddenIfSelected());
			sets++;
		}
	}
	EXPECT_EQ(standalone, 2);
	EXPECT_EQ(sets, 1);

	auto &artists = Access::folders(browser, RovaSongBrowser::GROUP_ARTIST);
	// One folder for digits, 26 for letters and one for the rest. Positions in this list are the
	// values getCharacterFolderIndex() returns, so the order may not change on its own.
	ASSERT_EQ(artists.size(), 28u);
	EXPECT_EQ(artists[0]->getCollectionName().toUtf8(), std::string("0-9"));
	EXPECT_EQ(artists[1]->getCollectionName().toUtf8(), std::string("A"));
	EXPECT_EQ(artists[27]->getCollectionName().toUtf8(), std::string("Other"));
	EXPECT_EQ(titles(artists[0]->getChildren()), (std::vector<std::string>{"Triple"}));
	EXPECT_EQ(titles(artists[27]->getChildren()), (std::vector<std::string>{"Single"}));
	size_t filedByArtist = 0, filedByTitle = 0;
	for (auto *f : artists) filedByArtist += f->getChildren().size();
	for (auto *f : Access::folders(browser, RovaSongBrowser::GROUP_TITLE)) filedByTitle += f->getChildren().size();
	EXPECT_EQ(filedByArtist, 2u);  // the nameless set is filed nowhere by artist or title
	EXPECT_EQ(filedByTitle, 2u);

	// Stars and lengths file every difficulty: the triple set stands in three star folders.
	auto &starFolders = Access::folders(browser, RovaSongBrowser::GROUP_DIFFICULTY);
	ASSERT_EQ(starFolders.size(), 12u);
	const char *starNames[] = {"Below 1 star", "1 star", "2 stars", "10 stars", "Above 10 stars"};
	const int starIdx[] = {0, 1, 2, 10, 11};
	for (int i = 0; i < 5; i++) EXPECT_EQ(starFolders[starIdx[i]]->getCollectionName().toUtf8(), std::string(starNames[i]));
	// The five difficulties spread as follows: 0.5 into folder 0, 1.0 into 1, 2.0 and 2.5 into 2,
	// and 4.0 into 4.
	EXPECT_EQ(starFolders[1]->getChildren().size(), 1u);
	EXPECT_EQ(starFolders[2]->getChildren().size(), 2u);  // "Normal" and "Single"
	EXPECT_EQ(starFolders[4]->getChildren().size(), 1u);
	EXPECT_EQ(starFolders[0]->getChildren().size(), 1u);
	// Group 6 is the grouping by length. 120 s is 120000 ms, the inclusive upper end of folder 1,
	// so all five difficulties land there.
	EXPECT_EQ(Access::folders(browser, 6).size(), 7u);
	EXPECT_EQ(Access::folders(browser, 6)[1]->getChildren().size(), 5u);  // every difficulty is 120 s long

	// A grouping shows all its folders, empty ones too.
	browser->onGroupChange("By Artist", -1);
	EXPECT_EQ(browser->getCurrentGroupId(), 1);
	EXPECT_EQ(browser->getVisibleButtons().size(), 28u);
	EXPECT_EQ(content().size(), 28u);
	browser->onGroupChange("By Length", 6);
	EXPECT_EQ(content().size(), 7u);
	browser->onGroupChange("", 0);
	EXPECT_EQ(content().size(), 3u);
}

// The cases run one after another on the same browser, and their order matters. "B" comes after
// group 1 and "Nonsense" after group 5, so ending at 0 shows that an unmatched request resets the
// grouping instead of keeping the last one.
TEST_F(RovaSongBrowserCarousel, GroupChangesMatchByIdOrLongerNameAndColourTheTabs) {
	library.add(set("One", {stars(1.0f)}));
	build();
	struct Case {
		const char *name;
		int id;
		int group;
	} cases[] = {{"By Artist", -1, 1}, {"B", -1, 0}, {"", 5, 5}, {"Nonsense", 42, 0}, {"Collections", -1, 8}, {"By Title", 7, 7}};
	for (const Case &c : cases) {
		browser->onGroupChange(c.name, c.id);
		EXPECT_EQ(browser->getCurrentGroupId(), c.group) << c.name;
		const std::string active = browser->getGroupingList()[0].name.toUtf8();
		// A tab has no id of its own here. It counts as active when its text is the name of a
		// grouping entry whose id is the current group.
		for (CBaseUIButton *tab : Access::groupTabs(browser)) {
			const bool isActive = std::any_of(browser->getGroupingList().begin(), browser->getGroupingList().end(), [&](const auto &g) {
				return g.id == c.group && g.name == tab->getText();
			});
			EXPECT_EQ(tab->getTextColor(), isActive ? 0xff00ff00u : 0xffffffffu) << c.name << " " << tab->getText().toUtf8();
		}
		// Only groups 0, 1, 5 and 8 have a tab to turn green. For another group, such as 7, the
		// highlight goes to the group button, so the user can still see that a grouping is on.
		const bool tabbed = c.group == 0 || c.group == 1 || c.group == 5 || c.group == 8;
		EXPECT_EQ(Access::groupButton(browser)->getTextColor(), tabbed ? 0xffffffffu : 0xff00ff00u) << c.name;
		(void)active;
	}
}

// The pointer taken from the library is the same object the button shows. Changing its fields
// moves nothing by itself; updateSongButtonGroups() has to be called to refile the button.
TEST_F(RovaSongBrowserCarousel, ANewStarValueMovesTheButtonToTheEndOfItsFolder) {
	library.add(set("Rated", {stars(4.5f)}));
	RovaDatabaseBeatmap *unrated = library.add(set("Unrated", {stars(0.0f)}))->getDifficulties()[0];
	build();
	auto &starFolders = Access::folders(browser, RovaSongBrowser::GROUP_DIFFICULTY);
	ASSERT_EQ(starFolders[0]->getChildren().size(), 1u);
	unrated->starsNoMod = 4.2f;
	unrated->lengthMS = 600001;
	browser->updateSongButtonGroups(unrated);
	EXPECT_TRUE(starFolders[0]->getChildren().empty());
	ASSERT_EQ(starFolders[4]->getChildren().size(), 2u);
	// The moved button is appended and not sorted in: 4.2 stands behind 4.5. The length changed as
	// well, so the same call also moves it from length folder 1 to 6.
	EXPECT_EQ(starFolders[4]->getChildren().back()->getDatabaseBeatmap(), unrated);
	EXPECT_EQ(Access::folders(browser, 6)[6]->getChildren().back()->getDatabaseBeatmap(), unrated);
}

// The titles and artists mix upper and lower case on purpose. A plain byte comparison would put
// "B-second" before "alpha" and "b-first" and fail the title order.
TEST_F(RovaSongBrowserCarousel, EachSortingOrdersByItsKeysWithTotalTieBreaks) {
	auto d = [](float s, int bpm, uint32_t len, int64_t time) {
		SyntheticDifficulty x;
		x.stars = s;
		x.bpm = bpm;
		x.lengthMS = len;
		x.lastModificationTime = time;
		return x;
	};
	// Created in this order: the sort counters rise down the list.
	library.add(set("b-first", {d(2.0f, 180, 1000, 50), d(0.0f, 200, 900, 10)}, "beta"));
	library.add(set("B-second", {d(5.3f, 100, 3000, 50)}, "Beta"));
	library.add(set("alpha", {d(3.0f, 150, 2000, 70)}, "alpha"));
	library.add(set("zulu", {d(1.0f, 90, 500, 20)}, "zulu"));
	build();

	// A set is sorted by the highest value among its difficulties. By date, b-first counts as 50
	// and not 10, which ties it with B-second and keeps it ahead of zulu at 20. By BPM it counts
	// as 200, behind alpha at 150.
	struct Case {
		const char *sorting;
		std::vector<std::string> order;
	} cases[] = {
	    {"By Artist", {"alpha", "b-first", "B-second", "zulu"}},
	    {"By Title", {"alpha", "b-first", "B-second", "zulu"}},
	    {"By BPM", {"zulu", "B-second", "alpha", "b-first"}},           // b-first counts its 200 BPM
	    {"By Length", {"zulu", "b-first", "alpha", "B-second"}},
	    {"By Date Added", {"alpha", "B-second", "b-first", "zulu"}},    // equal times: the later-created first
	    {"By Difficulty", {"zulu", "b-first", "alpha", "B-second"}},   // 1, 2 (its 0 counts not), 3, 5.3
	    {"Sort By Score", {"alpha", "B-second", "b-first", "zulu"}},    // unknown: by date added
	};
	for (const Case &c : cases) {
		// One call must reorder both the browser's own list and the container, which is why both
		// are compared.
		browser->onSortChange(c.sorting, false);
		EXPECT_EQ(titles(browser->getSongButtons()), c.order) << c.sorting;
		EXPECT_EQ(titles(content()), c.order) << c.sorting;
	}
	// The last case was a sorting name the browser does not know. The setting must then hold the
	// name of the sorting really used, not the unknown text, and its type is 3.
	EXPECT_EQ(std::string(ConVarRef("rova_songbrowser_sortingtype").get()->getString().toUtf8()), std::string("By Date Added"));
	EXPECT_EQ(browser->getCurrentSortType(), 3);

	// Folder children follow the sorting, the folders keep their fixed order.
	browser->onSortChange("By Title", false);
	auto &artists = Access::folders(browser, RovaSongBrowser::GROUP_ARTIST);
	EXPECT_EQ(titles(artists[2]->getChildren()), (std::vector<std::string>{"b-first", "B-second"}));
	EXPECT_EQ(artists[0]->getCollectionName().toUtf8(), std::string("0-9"));
}

// The entries differ mainly in BPM, so the heuristic order follows BPM: N with 1, C with 10, A
// with 100, U with 150, B with 200.
TEST_F(RovaSongBrowserCarousel, DifficultyOrderFallsBackToTheHeuristicForTheWholeListWhenAnyEntryIsUnrated) {
	auto h = [](float s, int bpm, float ar) {
		SyntheticDifficulty x;
		x.stars = s;
		x.bpm = bpm;
		x.ar = ar;
		return x;
	};
	// Stars and heuristic disagree: by stars A < B < C, by heuristic C < A < B; the unrated one in
	// the middle by heuristic. A pairwise rule would make a cycle here.
	library.add(set("A", {h(1.0f, 100, 5.0f)}));
	library.add(set("B", {h(2.0f, 200, 5.0f)}));
	library.add(set("C", {h(3.0f, 10, 5.0f)}));
	// U is what forces the heuristic. If only pairs containing U used it, B would precede C by
	// stars, C would precede U by heuristic and U would precede B by heuristic. std::sort requires
	// a consistent order and has undefined behaviour on such a cycle.
	library.add(set("U", {h(0.0f, 150, 5.0f)}));
	library.add(set("N", {h(std::numeric_limits<float>::quiet_NaN(), 0, 0.0f)}));  // NaN counts as 0, BPM 0 as 1
	build();
	browser->onSortChange("By Difficulty", false);
	EXPECT_EQ(titles(browser->getSongButtons()), (std::vector<std::string>{"N", "C", "A", "U", "B"}));
}

// Over random lists with NaN, 0 stars, equal keys and case variants, every sorting gives one
// order whatever the input order was, and neighbours are in key order.
TEST_F(RovaSongBrowserCarousel, EverySortingIsATotalOrderOverRandomLists) {
	// The fixed seed makes the generated library the same on each run, so a failure can be
	// repeated.
	std::mt19937 random(7);
	// Few distinct values over 60 sets guarantee many equal keys, which is what puts the tie
	// breaks to work. Pairs such as "abc" and "ABC" are equal only when case is ignored. The 1.5
	// stands twice among the star values to make ties likelier.
	const char *names[] = {"abc", "ABC", "Abd", "abd", "", "\xc3\x89t\xc3\xa9", "_x", "9"};
	const float starValues[] = {0.0f, 1.5f, 1.5f, std::numeric_limits<float>::quiet_NaN(), 4.0f, -1.0f};
	for (int i = 0; i < 60; i++) {
		SyntheticSet s = set(names[random() % 8], {}, names[random() % 8]);
		s.creator = names[random() % 8];
		// The bound is drawn again on each pass. It lies between 1 and 3, so the first pass always
		// runs and a fourth never does, giving one to three difficulties per set.
		for (unsigned n = 0; n < 1 + random() % 3; n++) {
			SyntheticDifficulty x;
			x.stars = starValues[random() % 6];
			x.bpm = static_cast<int>(random() % 3) * 60;
			x.lengthMS = static_cast<uint32_t>(random() % 3) * 1000;
			x.lastModificationTime = static_cast<int64_t>(random() % 3);
			s.difficulties.push_back(x);
		}
		library.add(s);
	}
	build();
	std::vector<RovaUISongBrowserButton *> buttons = browser->getSongButtons();
	for (int type : {0, 1, 2, 3, 4, 5, 7}) {
		std::vector<RovaUISongBrowserButton *> first = buttons, second = buttons;
		std::shuffle(first.begin(), first.end(), random);
		std::reverse(second.begin(), second.end());
		RovaSongBrowser::sortButtons(first, type);
		RovaSongBrowser::sortButtons(second, type);
		// The vectors hold pointers, so equality means the very same buttons in the same places.
		// Two input orders can only end alike if the comparison never leaves two different buttons
		// tied.
		EXPECT_EQ(first, second) << "sorting " << type;
		for (size_t i = 1; i < first.size(); i++) {
			const RovaDatabaseBeatmap *a = first[i - 1]->getDatabaseBeatmap(), *b = first[i]->getDatabaseBeatmap();
			if (type == 0) {
				// The check is that the later entry is not smaller, which lets equal neighbours
				// through. Types 1, 2 and 4 have no key check here and are covered by the equality
				// above.
				EXPECT_FALSE(b->artist.lessThanIgnoreCase(a->artist));
			} else if (type == 7) {
				EXPECT_FALSE(b->title.lessThanIgnoreCase(a->title));
			} else if (type == 3) {
				EXPECT_GE(a->lastModificationTime, b->lastModificationTime);
			} else if (type == 5) {
				EXPECT_LE(a->lengthMS, b->lengthMS);
			}
		}
	}
}

TEST_F(RovaSongBrowserCarousel, CollectionFoldersSortIgnoringCaseThenExactlyThenByCreation) {
	showLoaded();
	auto &collections = Access::folders(browser, RovaSongBrowser::GROUP_COLLECTIONS);
	for (const char *name : {"Abe", "abc", "ABD", "abc", "ABC"})
		collections.push_back(new RovaUISongBrowserCollectionButton(app, browser, carousel, browser->getContextMenu(), 0, 0, 0, 0, "", name, {}));
	// Both pointers are taken before the sort, while the two "abc" folders are still at positions
	// 1 and 3. Afterwards they show which of the identical names came first.
	const RovaUISongBrowserCollectionButton *firstAbc = collections[1], *secondAbc = collections[3];
	// The collection folders are sorted by name even though the chosen sorting is by artist.
	// Ignoring case gives the abc group, then ABD, then Abe; within the group "ABC" precedes "abc"
	// because capitals have lower byte values.
	browser->onSortChange("By Artist", false);
	std::vector<std::string> names;
	for (auto *f : collections) names.push_back(f->getCollectionName().toUtf8());
	EXPECT_EQ(names, (std::vector<std::string>{"ABC", "abc", "abc", "ABD", "Abe"}));
	EXPECT_EQ(collections[1], firstAbc);
	EXPECT_EQ(collections[2], secondAbc);
}

TEST_F(RovaSongBrowserCarousel, TheFirstButtonStartsAtAQuarterOfTheViewWithTwoAndAtHalfWithOne) {
	library.add(set("One", {stars(1.0f)}));
	build();
	// Positions are cut to whole pixels by the layout. The expected values go through the same
	// cast to int, so an exact comparison of floats is possible.
	const float H = carousel->getSize().y;
	ASSERT_GT(H, 0.0f);
	ASSERT_EQ(content().size(), 1u);
	EXPECT_EQ(content()[0]->getTargetRelPosY(), static_cast<float>(static_cast<int>(H * 0.5f)));

	library.add(set("Two", {stars(2.0f)}));
	browser->buildCarousel(library.sets);
	ASSERT_EQ(content().size(), 2u);
	EXPECT_EQ(content()[0]->getTargetRelPosY(), static_cast<float>(static_cast<int>(H * 0.25f)));
	// Unselected neighbours overlap by twice the skin's offset.
	RovaUISongBrowserButton *top = content()[0];
	EXPECT_EQ(content()[1]->getTargetRelPosY(),
	          static_cast<float>(static_cast<int>(top->getTargetRelPosY() + top->getSize().y - 2.0f * top->getActualOffset().y)));
}

// The fillers on both sides put the set inside a long list, so there is room to scroll in both
// directions when it opens.
TEST_F(RovaSongBrowserCarousel, SelectingASetOpensItsSortedDifficultiesAndSelectsTheHardest) {
	for (int i = 0; i < 12; i++) library.add(set("Filler " + std::to_string(i), {stars(1.0f)}));
	library.add(set("Open", {stars(3.0f, "Hard"), stars(1.0f, "Easy"), stars(2.0f, "Normal")}));
	for (int i = 0; i < 12; i++) library.add(set("After " + std::to_string(i), {stars(1.0f)}));
	build();
	browser->onSortChange("By Date Added", false);
	SetButton *open = nullptr;
	// The set named "Open" is the only one with more than one difficulty, so it is the only button
	// with children, wherever the sorting has placed it.
	for (RovaUISongBrowserButton *b : browser->getSongButtons())
		if (!b->getChildren().empty()) open = dynamic_cast<SetButton *>(b);
	ASSERT_NE(open, nullptr);

	// The anchor: the view stays still while the set opens, then glides.
	carousel->scrollToY(static_cast<int>(carousel->getSize().y * 0.5f - open->getRelPos().y) + 40, false);
	// Both values must be read before select(), which changes the layout and the scroll offset.
	const float offsetBefore = carousel->getScrollPos().y;
	const float yBefore = open->getRelPos().y;
	open->select(true, true, true);

	std::vector<RovaUISongBrowserButton *> shown = content();
	EXPECT_EQ(std::find(shown.begin(), shown.end(), open), shown.end());
	std::vector<std::string> diffs;
	for (RovaUISongBrowserButton *b : shown)
		if (auto *d = dynamic_cast<Difficulty *>(b); d != nullptr && d->getParentSetButton() == open) diffs.push_back(d->getDiffName().toUtf8());
	// The difficulties were added as 3, 1, 2 stars and appear as 1, 2, 3, although the list itself
	// is sorted by date. This is why the hardest one can be taken from the back of the children.
	EXPECT_EQ(diffs, (std::vector<std::string>{"Easy", "Normal", "Hard"}));
	auto *hardest = dynamic_cast<Difficulty *>(open->getChildren().back());
	ASSERT_NE(hardest, nullptr);
	EXPECT_TRUE(hardest->isSelected());
	EXPECT_EQ(browser->getSelectedDifficultyButton(), hardest);
	EXPECT_EQ(browser->getSelectedSetButton(), open);
	EXPECT_EQ(browser->getSelectedDifficulty(), hardest->getDatabaseBeatmap());
	// The offset moves by as much as the selected button lies from where the set button stood, in
	// the other direction. With the set at 1000, an offset of -700 and the hardest at 1150, the
	// offset becomes -850, and the screen position is 300 both times.
	EXPECT_EQ(carousel->getScrollPos().y, static_cast<float>(static_cast<int>(offsetBefore - (hardest->getRelPos().y - yBefore))));

	// The open set's difficulties stand a tenth of a button apart.
	auto *easy = dynamic_cast<Difficulty *>(open->getChildren().front());
	auto *normal = dynamic_cast<Difficulty *>(open->getChildren()[1]);
	const float h = easy->getSize().y;
	// With a height of 100 and an offset of 5 the step is 100 - 10 + 10 = 100. The tolerance of
	// one pixel allows for both positions being cut to whole numbers.
	EXPECT_NEAR(normal->getTargetRelPosY() - easy->getTargetRelPosY(), h - 2.0f * easy->getActualOffset().y + 0.1f * h, 1.0f);

	// A standalone difficulty closes the open set.
	auto *standalone = dynamic_cast<Difficulty *>(browser->getSongButtons().front());
	ASSERT_NE(standalone, nullptr);
	standalone->select(true, true, true);
	EXPECT_FALSE(open->isSelected());
	EXPECT_FALSE(hardest->isSelected());
	// As many elements as song buttons means that the set button is back and its three
	// difficulties are gone.
	EXPECT_EQ(content().size(), browser->getSongButtons().size());
}

TEST_F(RovaSongBrowserCarousel, ARebuildSelectsTheSameDifficultyAgain) {
	library.add(set("First", {stars(1.0f)}));
	// The easy difficulty is wanted, because opening a set selects the hardest by itself. With the
	// hardest one the test would pass even if the rebuild forgot the selection.
	RovaDatabaseBeatmap *wanted = library.add(set("Second", {stars(1.0f, "Easy"), stars(2.0f, "Hard")}))->getDifficulties()[0];
	build();
	// Only the beatmap pointer is set, without selecting a button. The rebuild creates new buttons
	// and has to find the matching one from this pointer alone.
	Access::setSelectedDifficulty(browser, wanted);
	browser->buildCarousel(library.sets);
	ASSERT_NE(browser->getSelectedDifficultyButton(), nullptr);
	EXPECT_EQ(browser->getSelectedDifficultyButton()->getDatabaseBeatmap(), wanted);
	EXPECT_TRUE(browser->getSelectedSetButton()->isSelected());
}

TEST_F(RovaSongBrowserCarousel, TheRandomPickNeverChoosesAFolderOrTheOpenSetsDifficulties) {
	library.add(set("Only", {stars(1.0f, "Easy"), stars(2.0f, "Hard"), stars(3.0f, "Insane")}));
	build();
	browser->getSongButtons()[0]->select(true, true, true);
	RovaUISongBrowserButton *selected = browser->getSelectedDifficultyButton();
	ASSERT_NE(selected, nullptr);
	// The stack size is kept as well as the selection, since a pick that failed must not leave an
	// entry for the walk back. The twenty tries are there because one random pick could miss a
	// wrong candidate by luck.
	const size_t stack = Access::previousRandom(browser).size();
	for (int i = 0; i < 20; i++) browser->selectRandomBeatmap();
	EXPECT_EQ(browser->getSelectedDifficultyButton(), selected);
	EXPECT_EQ(Access::previousRandom(browser).size(), stack);

	// All folders closed: nothing to pick.
	browser->onGroupChange("By Artist", -1);
	for (int i = 0; i < 20; i++) browser->selectRandomBeatmap();
	EXPECT_EQ(browser->getSelectedDifficultyButton(), selected);

	// Over standalone buttons every pick is a song button of the view.
	browser->onGroupChange("", 0);
	for (int i = 0; i < 5; i++) library.add(set("Extra " + std::to_string(i), {stars(1.0f)}));
	browser->buildCarousel(library.sets);
	for (int i = 0; i < 30; i++) {
		browser->selectRandomBeatmap();
		ASSERT_NE(browser->getSelectedDifficultyButton(), nullptr);
		EXPECT_EQ(dynamic_cast<RovaUISongBrowserCollectionButton *>(browser->getSelectedDifficultyButton()), nullptr);
	}
}

TEST_F(RovaSongBrowserCarousel, TheWalkBackReturnsToEarlierDifficultiesAndKeepsALoneEntry) {
	for (int i = 0; i < 3; i++) library.add(set("Set " + std::to_string(i), {stars(1.0f)}));
	build();
	// A copy of the list, so the three buttons keep their indices whatever the browser does to its
	// own vector.
	const std::vector<RovaUISongBrowserButton *> songs = browser->getSongButtons();
	songs[0]->select(true, true, true);
	// One entry that is the current difficulty: popped, the selection stays.
	ASSERT_EQ(Access::previousRandom(browser).size(), 1u);
	browser->selectPreviousRandomBeatmap();
	EXPECT_EQ(browser->getSelectedDifficultyButton(), songs[0]);

	// Two more selections put songs[1] and songs[2] on the stack. The step back passes over
	// songs[2], as it is the current one, selects songs[1] and leaves that on top, ready for a
	// further step.
	songs[1]->select(true, true, true);
	songs[2]->select(true, true, true);
	browser->selectPreviousRandomBeatmap();
	EXPECT_EQ(browser->getSelectedDifficultyButton(), songs[1]);
	EXPECT_EQ(Access::previousRandom(browser).back(), songs[1]->getDatabaseBeatmap());
}

TEST(RovaSongBrowserStars, TheStarRowClampsHugeAndBrokenValues) {
	struct Case {
		float stars;
		int full;
		float partial;
		int empty;
	} cases[] = {{4.3f, 4, 0.5f, 5}, {4.7f, 4, 0.7f, 5}, {30.0f, 25, 1.0f, 0}, {1e30f, 25, 1.0f, 0}, {5.0f, 5, 0.5f, 4}};
	for (const Case &c : cases) {
		const auto slots = Difficulty::starSlots(c.stars);
		int full = 0, empty = 0;
		float partial = -1.0f;
		for (const auto &slot : slots) {
			if (slot.empty)
				empty++;
			else if (slot.index < c.full)
				full++;
			else
				partial = slot.scale;
		}
		EXPECT_EQ(full, c.full) << c.stars;
		EXPECT_NEAR(partial, c.partial, 1e-4) << c.stars;
		EXPECT_EQ(empty, c.empty) << c.stars;
	}
	EXPECT_TRUE(Difficulty::starSlots(0.0f).empty());
	EXPECT_TRUE(Difficulty::starSlots(-2.0f).empty());
	EXPECT_TRUE(Difficulty::starSlots(std::numeric_limits<float>::quiet_NaN()).empty());
	// Full stars grow by 1.5 % each, up to 17.5 %.
	const auto many = Difficulty::starSlots(20.0f);
	// Index 1 gives 1 + 0.015. Index 19 would give 1.285 and is held at 1.175, a limit first
	// reached at index 12.
	EXPECT_FLOAT_EQ(many[1].scale, 1.015f);
	EXPECT_FLOAT_EQ(many[19].scale, 1.175f);
}

TEST_F(RovaSongBrowserCarousel, TextsStartAfterTheThumbnailBoxFromSkinVersion2Point2) {
	library.add(set("One", {stars(1.0f)}));
	build();
	auto *button = dynamic_cast<Difficulty *>(browser->getSongButtons()[0]);
	ASSERT_NE(button, nullptr);
	RovaSkin *skin = app->getSkin();
	const float saved = skin->version;
	const Vector2 offset = button->getActualOffset();
	// The inner size leaves out the skin's offset on both sides; the text and grade positions are
	// fractions of it. With 500 by 90, text starts at 20 before version 2.2 and at about 10 + 120
	// = 130 from it on, with the grade at about 126.
	const float iw = button->getSize().x - 2.0f * offset.x, ih = button->getSize().y - 2.0f * offset.y;
	skin->version = 2.1f;
	button->updateLayout();
	EXPECT_NEAR(button->getTextXOffset(), 0.04f * iw, 0.01f);
	skin->version = 2.2f;
	button->updateLayout();
	EXPECT_NEAR(button->getTextXOffset(), 0.02f * iw + ih * 1.333333f, 0.01f);
	EXPECT_NEAR(button->getGradeXOffset(), ih * 1.333333f + 0.0125f * iw, 0.01f);
	// The skin belongs to the application and not to this button, so the changed version has to be
	// put back.
	skin->version = saved;
}

TEST_F(RovaSongBrowserCarousel, F5RefreshesForgettingEveryButtonAndThePreviewedBeatmap) {
	library.add(set("One", {stars(1.0f, "Easy"), stars(2.0f, "Hard")}));
	build();
	browser->getSongButtons()[0]->select(true, true, true);
	headless->play(false);
	KeyboardEvent f5(116);
	browser->onKeyDown(f5);
	EXPECT_TRUE(f5.isConsumed());
	EXPECT_EQ(browser->getSelectedBeatmap(), nullptr);
	EXPECT_TRUE(browser->getSongButtons().empty());
	EXPECT_TRUE(browser->getVisibleButtons().empty());
	EXPECT_EQ(browser->getSelectedSetButton(), nullptr);
	EXPECT_TRUE(content().empty());
	EXPECT_TRUE(browser->isLoadingBeatmaps());
	// A carousel build selects the stored difficulty again, as the rebuild test shows. Clearing it
	// leaves the running load nothing to look for.
	Access::setSelectedDifficulty(browser, nullptr);
	// Waits for the load to end before the teardown. The limit of 5000 passes, at least five
	// seconds of sleep, keeps a stuck load from hanging the whole run.
	for (int i = 0; i < 5000 && browser->isLoadingBeatmaps(); i++) {
		headless->frame();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

}  // namespace

namespace {

// No hits at all count as a full score. At the exact limits 9 of 10 still earns S and 7 of 10
// still earns B, while 8 of 10 misses A and 6 of 10 misses C. One 50 in a hundred hits already
// rules out S, and misses turn the B of 7 of 10 into C.
TEST(RovaScoreGrade, TheGradeFollowsTheRatiosAtTheirSinglePrecisionLimits) {
	struct Case {
		int n300, n100, n50, misses;
		bool hidden;
		RovaScore::GRADE grade;
	} cases[] = {
	    {0, 0, 0, 0, false, RovaScore::GRADE_X},   {0, 0, 0, 0, true, RovaScore::GRADE_XH},  {10, 0, 0, 0, true, RovaScore::GRADE_XH},
	    {9, 1, 0, 0, false, RovaScore::GRADE_S},   {9, 1, 0, 0, true, RovaScore::GRADE_SH},  {8, 2, 0, 0, false, RovaScore::GRADE_B},
	    {7, 3, 0, 0, false, RovaScore::GRADE_B},   {6, 4, 0, 0, false, RovaScore::GRADE_D},  {99, 0, 1, 0, false, RovaScore::GRADE_A},
	    {18, 1, 0, 1, false, RovaScore::GRADE_A},  {95, 3, 2, 0, false, RovaScore::GRADE_A}, {7, 0, 0, 3, false, RovaScore::GRADE_C},
	};
	for (const Case &c : cases)
		EXPECT_EQ(RovaScore::calculateGrade(c.n300, c.n100, c.n50, c.misses, c.hidden, false), c.grade)
		    << c.n300 << "/" << c.n100 << "/" << c.n50 << "/" << c.misses;
}

TEST_F(RovaSongBrowserCarousel, ADifficultyShowsTheGradeOfItsFirstLocalScoreAndMakesRoomForIt) {
	RovaDatabaseBeatmap *played = library.add(set("Played", {stars(1.0f)}))->getDifficulties()[0];
	library.add(set("Fresh", {stars(1.0f)}));
	build();
	RovaDatabase::Score score;
	score.num300s = 9;
	score.num100s = 1;
	score.modsLegacy = 1u << 3;  // hidden
	score.unixTimestamp = 5;
	// Scores are filed under the beatmap's hash, so only the button with that hash may show a
	// grade. The other set serves as the comparison.
	browser->getDatabase()->addScoreRaw(played->md5hash, score);
	Difficulty *withScore = nullptr, *without = nullptr;
	for (RovaUISongBrowserButton *b : browser->getSongButtons())
		(b->getDatabaseBeatmap() == played ? withScore : without) = dynamic_cast<Difficulty *>(b);
	ASSERT_NE(withScore, nullptr);
	ASSERT_NE(without, nullptr);
	withScore->updateGrade();
	without->updateGrade();
	EXPECT_TRUE(withScore->hasGrade());
	// 9 of 10 without misses is S, and the hidden flag turns it into SH.
	EXPECT_EQ(withScore->getGrade(), RovaScore::GRADE_SH);
	EXPECT_FALSE(without->hasGrade());
	withScore->updateLayout();
	without->updateLayout();
	// Two otherwise equal buttons are compared, so the difference is exactly the room made for the
	// grade.
	EXPECT_NEAR(withScore->getTextXOffset() - without->getTextXOffset(), withScore->getGradeWidth(), 0.01f);

	ScopedConVar scoresOff("rova_scores_enabled", 0.0f);
	// The grade shown before must disappear: updateGrade() has to clear the old result when scores
	// are switched off, not just skip the lookup.
	withScore->updateGrade();
	EXPECT_FALSE(withScore->hasGrade());
}

TEST_F(RovaSongBrowserCarousel, OutsideTheCollectionsGroupingTheMenuOffersOnlyTheAddEntries) {
	library.add(set("Single", {stars(1.0f)}));
	library.add(set("Pair", {stars(1.0f), stars(2.0f)}));
	build();
	// The cast succeeds for both buttons, since a difficulty is also a SetButton. Entries read as
	// text, a slash and the id; a set gets only the entry for the whole set because it stands for
	// no single difficulty.
	for (RovaUISongBrowserButton *b : browser->getSongButtons()) {
		auto *song = dynamic_cast<SetButton *>(b);
		ASSERT_NE(song, nullptr);
		song->triggerContextMenu(Vector2(400, 300));
		if (dynamic_cast<Difficulty *>(song) != nullptr)
			EXPECT_EQ(menuEntries(), (std::vector<std::string>{"[+]         Add to Collection/1", "[+Set]   Add to Collection/2"}));
		else
			EXPECT_EQ(menuEntries(), (std::vector<std::string>{"[+Set]   Add to Collection/2"}));
	}
	browser->onGroupChange("Collections", -1);
	// The order of the two buttons depends on the sorting, so the standalone one is found by its
	// lack of children and not by a fixed index.
	auto *single = dynamic_cast<SetButton *>(browser->getSongButtons()[0]->getChildren().empty() ? browser->getSongButtons()[0]
	                                                                                               : browser->getSongButtons()[1]);
	single->triggerContextMenu(Vector2(400, 300));
	EXPECT_EQ(menuEntries(), (std::vector<std::string>{"[+]         Add to Collection/1", "[+Set]   Add to Collection/2", "---/-1",
	                                                   "[-]          Remove from Collection/3", "[-Set]    Remove from Collection/4"}));
}

}  // namespace
