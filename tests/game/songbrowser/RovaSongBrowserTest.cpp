// The song browser screen on the application object: what it builds, its layout at two screen
// shapes, its drawing, the loading state, right-button drag scrolling, its menus, its settings'
// callbacks and the web button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Mouse.h"
#include "SongBrowserFixture.h"
#include "data/RovaDatabaseBeatmap.h"
#include "support/LibraryFiles.h"
#include "support/RecordingGraphics.h"

namespace {

// Matches at the start of a line only: rfind with position 0 can find the prefix nowhere else.
// "text Loading beatmaps" thus finds a line such as "text Loading beatmaps ... (12 %)", whatever
// number follows.
bool contains(const std::vector<std::string> &lines, const std::string &prefix) {
	return std::any_of(lines.begin(), lines.end(), [&](const std::string &l) { return l.rfind(prefix, 0) == 0; });
}

std::vector<std::string> texts(const RecordingGraphics &g) { return g.named("text"); }

using Access = RovaSongBrowserTestAccess;

using RovaSongBrowserScreen = SongBrowserFixture;

// Numbers and names are joined into one string per entry, so a single comparison pins the id, the
// label and the order. The numbers have gaps (no 2 or 4 among the groupings, no 6 among the
// sortings), so they must not be taken for list positions.
TEST_F(RovaSongBrowserScreen, BuildsItsGroupingsSortingsTabsAndSelectionButtonsInOrder) {
	std::vector<std::string> groupings;
	for (const auto &g : browser->getGroupingList()) {
		EXPECT_EQ(g.type, g.id);
		groupings.push_back(std::to_string(g.id) + " " + g.name.toUtf8());
	}
	EXPECT_EQ(groupings, (std::vector<std::string>{"0 No Grouping", "1 By Artist", "3 By Creator", "5 By Difficulty", "6 By Length",
	                                               "7 By Title", "8 Collections"}));
	std::vector<std::string> sortings;
	for (const auto &s : browser->getSortingList()) {
		EXPECT_NE(s.comparator, nullptr);
		sortings.push_back(std::to_string(s.type) + " " + s.name.toUtf8());
	}
	EXPECT_EQ(sortings, (std::vector<std::string>{"0 By Artist", "1 By BPM", "2 By Creator", "3 By Date Added", "4 By Difficulty",
	                                              "5 By Length", "7 By Title"}));

	std::vector<std::string> tabs;
	for (CBaseUIButton *tab : Access::groupTabs(browser)) tabs.push_back(tab->getText().toUtf8());
	EXPECT_EQ(tabs, (std::vector<std::string>{"Collections", "By Artist", "By Difficulty", "No Grouping"}));
	EXPECT_EQ(Access::groupButton(browser)->getText().toUtf8(), std::string("No Grouping"));
	EXPECT_EQ(Access::sortButton(browser)->getText().toUtf8(), std::string("By Date Added"));
	EXPECT_EQ(Access::scoreSortButton(browser)->getText().toUtf8(), std::string("Sort By Score"));
	EXPECT_EQ(Access::selectionButtons(browser).size(), 4u);
	// The state before the screen is first shown: hidden and without a menu, yet already reporting
	// that it loads.
	EXPECT_FALSE(browser->isVisible());
	EXPECT_TRUE(browser->isLoadingBeatmaps());
	EXPECT_FALSE(browser->getContextMenu()->isMenuVisible());
	EXPECT_NE(browser->getDatabase(), nullptr);
}

// Showing the screen resumes the selection's preview, ends the play state and swallows the click
// that opened it; hiding it closes an open menu.
TEST_F(RovaSongBrowserScreen, ShowingResumesThePreviewAndSwallowsTheOpeningClickHidingClosesTheMenu) {
	// The override counts and does not call the base class, so the test sees that a reselect was
	// asked for without one being carried out.
	struct ReselectCounter : RecordingBeatmap {
		using RecordingBeatmap::RecordingBeatmap;
		void reselect() override { reselects++; }
		int reselects = 0;
	} beatmap(app);
	browser->setSelectedBeatmap(&beatmap);
	// The play state and both mouse buttons are set to the opposite of what is expected after
	// showing. Without this the three EXPECT_FALSE checks below would hold even if setVisible did
	// nothing.
	browser->setHasSelectedAndIsPlaying(true);
	engine->getMouse()->onLeftChange(true);
	engine->getMouse()->onRightChange(true);

	browser->setVisible(true);
	EXPECT_EQ(beatmap.reselects, 1);
	EXPECT_FALSE(browser->hasSelectedAndIsPlaying());
	EXPECT_FALSE(engine->getMouse()->isLeftDown());
	EXPECT_FALSE(engine->getMouse()->isRightDown());
	EXPECT_TRUE(browser->isLoadingBeatmaps()) << "an empty set list starts the load";

	browser->onGroupClicked(Access::groupButton(browser));
	ASSERT_TRUE(browser->getContextMenu()->isMenuVisible());
	browser->setVisible(false);
	EXPECT_FALSE(browser->getContextMenu()->isMenuVisible());
	// Still one: only showing the screen reselects, hiding it does not.
	EXPECT_EQ(beatmap.reselects, 1);
	// The beatmap lives on this function's stack and is destroyed when the body ends, before the
	// fixture's TearDown. The browser must let go of it here or it would keep a dangling pointer.
	browser->setSelectedBeatmap(nullptr);
}

// A reload of the library replaces every set: the screen's own list takes the new ones, so it
// never keeps a set the library has deleted, and the selection follows by MD5.
TEST_F(RovaSongBrowserScreen, AReloadLeavesTheScreenNoSetOfTheOldLibrary) {
	LegacyBeatmapEntry first;
	first.md5hash = std::string(32, '1');
	first.beatmapSetID = 10;
	first.folderName = "10 Artist - First";
	// A copy of the first entry, so the two share every field that is not overwritten here. The
	// MD5, the set id and the folder differ, which gives two sets of one difficulty each.
	LegacyBeatmapEntry second = first;
	second.title = "Second";
	second.md5hash = std::string(32, '2');
	second.beatmapSetID = 20;
	second.folderName = "20 Artist - Second";
	// Written before showLoaded, because the load that it waits for has to find the file.
	writeBytesToFile(root / "rova!.db", legacyBeatmapDatabaseBytes(20240411, {first, second}));
	showLoaded();
	RovaDatabase *db = browser->getDatabase();
	ASSERT_EQ(Access::beatmapSets(browser).size(), 2u);
	browser->setSelectedDifficulty(db->getBeatmapDifficulty(second.md5hash.c_str()));
	// A copy of the old list, kept for its addresses only. After the reload these pointers may be
	// compared but not followed, as their sets are gone.
	const std::vector<RovaDatabaseBeatmap *> before = Access::beatmapSets(browser);

	db->load();
	// Frames have to run while waiting, since the load is completed by the game's update as well
	// as its loader. The count bounds the wait: 5000 rounds of at least a millisecond each, after
	// which the assertion below fails instead of the test hanging.
	for (int i = 0; i < 5000 && (db->isLoading() || !db->isFinished()); i++) {
		headless->frame();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	ASSERT_TRUE(db->isFinished());
	EXPECT_EQ(Access::beatmapSets(browser), db->getDatabaseBeatmaps());
	EXPECT_NE(Access::beatmapSets(browser), before);
	ASSERT_NE(browser->getSelectedDifficulty(), nullptr);
	// The difficulty is looked up again by its hash, because the pointer selected before the
	// reload belonged to the old library.
	EXPECT_EQ(browser->getSelectedDifficulty(), db->getBeatmapDifficulty(second.md5hash.c_str()));
	browser->setSelectedDifficulty(nullptr);
}

// The first selection button stands further right on screens wider than 4:3.
TEST_F(RovaSongBrowserScreen, TheFirstSelectionButtonStandsAt120At4To3And140OnWiderScreens) {
	// The base is the length before scaling. 1024x768 and 800x600 both have the ratio 1.33 and
	// expect 120; 1280x720 and 1366x768 have about 1.78 and expect 140.
	struct Case {
		Vector2 resolution;
		float base;
	};
	for (const Case &c : {Case{{1024, 768}, 120.0f}, Case{{800, 600}, 120.0f}, Case{{1280, 720}, 140.0f}, Case{{1366, 768}, 140.0f}}) {
		// The resolution comes first: updateLayout places the elements for the size set at that
		// moment, and the expected value below is scaled by the same size.
		RovaTestAccess::setInternalResolution(c.resolution);
		browser->updateLayout();
		const auto &selection = Access::selectionButtons(browser);
		EXPECT_FLOAT_EQ(selection[0]->getRelPos().x, Rova::getResolutionScaledLength(app, c.base)) << c.resolution.x;
		// Each next button stands to the right of the one before.
		for (size_t i = 1; i < selection.size(); i++) EXPECT_GT(selection[i]->getRelPos().x, selection[i - 1]->getRelPos().x);
		// The bottom bar spans the screen at the bottom edge.
		CBaseUIContainer *bar = Access::bottomBar(browser);
		EXPECT_FLOAT_EQ(bar->getPos().y + bar->getSize().y, c.resolution.y);
		EXPECT_FLOAT_EQ(bar->getSize().x, c.resolution.x);
	}
	// Puts back the size that the drawing tests below count on, for example in "fill 0 0 1280
	// 720".
	RovaTestAccess::setInternalResolution(Vector2(1280, 720));
}

// The hidden placeholders keep the rows in the tab columns.
TEST_F(RovaSongBrowserScreen, TheGroupButtonStandsInColumnTwoTheSortButtonInColumnFourWithTheirLabelsBeside) {
	browser->updateLayout();
	const auto &tabs = Access::groupTabs(browser);
	ASSERT_EQ(tabs.size(), 4u);
	CBaseUIButton *group = Access::groupButton(browser);
	CBaseUIButton *sort = Access::sortButton(browser);
	// Indices count from zero, so tabs[1] is column two and tabs[3] column four.
	EXPECT_FLOAT_EQ(group->getRelPos().x, tabs[1]->getRelPos().x);
	EXPECT_FLOAT_EQ(sort->getRelPos().x, tabs[3]->getRelPos().x);
	EXPECT_FLOAT_EQ(group->getRelPos().y, sort->getRelPos().y);
	EXPECT_GT(group->getSize().x, 0.0f);

	CBaseUILabel *groupLabel = Access::groupLabel(browser);
	// The label's right edge meets the button's left edge without a gap. Vertically the two are
	// compared by their centres, with half a pixel allowed for rounding.
	EXPECT_FLOAT_EQ(groupLabel->getRelPos().x + groupLabel->getSize().x, group->getRelPos().x) << "beside the group button, not the first tab";
	EXPECT_NEAR(groupLabel->getRelPos().y + groupLabel->getSize().y / 2, group->getRelPos().y + group->getSize().y / 2, 0.5f);
	CBaseUILabel *sortLabel = Access::sortLabel(browser);
	EXPECT_FLOAT_EQ(sortLabel->getRelPos().x + sortLabel->getSize().x, sort->getRelPos().x);

	// The carousel fills the space right of the top-left bar, between the top-right and bottom bars.
	CBaseUIContainer *left = Access::topBarLeft(browser);
	CBaseUIContainer *right = Access::topBarRight(browser);
	CBaseUIContainer *bottom = Access::bottomBar(browser);
	EXPECT_GT(carousel->getPos().x, left->getPos().x + left->getSize().x);
	// The two offsets of 2 pixels work differently: the carousel begins 2 pixels below the
	// top-right bar, but ends 2 pixels past the top edge of the bottom bar, so it reaches slightly
	// under it.
	EXPECT_FLOAT_EQ(carousel->getPos().y, right->getPos().y + right->getSize().y + 2);
	EXPECT_FLOAT_EQ(carousel->getPos().y + carousel->getSize().y, bottom->getPos().y + 2);
}

TEST_F(RovaSongBrowserScreen, WhileTheLibraryLoadsItShowsTheProgressAndTakesOnlyEscapeAndThePauseKey) {
	// The pause key is bound to a letter so that it is told apart from Escape, which is taken as
	// well. Key codes are stored in the setting as a float.
	ScopedConVar pause("rova_key_game_pause", static_cast<float>('P'));
	browser->setVisible(true);
	ASSERT_TRUE(browser->isLoadingBeatmaps());

	RecordingGraphics g;
	browser->draw(&g);
	const auto lines = texts(g);
	// Exactly one text: nothing else is written while loading. The percentage itself stays
	// unchecked, as it depends on how far the load has come.
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].rfind("text Loading beatmaps ... (", 0), 0u) << lines[0];
	EXPECT_NE(lines[0].find(" %)"), std::string::npos) << lines[0];

	struct Case {
		int key;
		bool takesIt;
	};
	for (const Case &c : {Case{'A', false}, Case{KEY_ENTER, false}, Case{KEY_F1, false}, Case{KEY_ESCAPE, true}, Case{'P', true}}) {
		// A fresh event for each key, because a consumed event stays consumed and would carry over
		// to the next case.
		KeyboardEvent e(c.key);
		browser->onKeyDown(e);
		EXPECT_EQ(e.isConsumed(), c.takesIt) << c.key;
	}
}

TEST_F(RovaSongBrowserScreen, AnEmptyLibraryShowsTheRedAndGreenMessageAboveTheBarsAndButtons) {
	showLoaded();
	RecordingGraphics g;
	browser->draw(&g);
	const std::vector<std::string> &calls = g.calls;
	// Gives the index of the first call with this prefix, or calls.size() if there is none. The
	// two assertions below must therefore come before the results are used as indices.
	auto at = [&](const std::string &prefix) {
		return std::find_if(calls.begin(), calls.end(), [&](const std::string &l) { return l.rfind(prefix, 0) == 0; }) - calls.begin();
	};
	const auto red = at("text Invalid rova! folder (or no beatmaps found): ");
	const auto green = at("text Go to Options -> rova!folder");
	ASSERT_LT(red, static_cast<long>(calls.size()));
	ASSERT_LT(green, static_cast<long>(calls.size()));
	// The recorder keeps calls in drawing order, so the entry right before a text is the colour it
	// was drawn with.
	EXPECT_EQ(calls[red - 1], "color ffff0000");
	EXPECT_EQ(calls[green - 1], "color ff00ff00");
	EXPECT_EQ(calls[0], "color ff000000");
	EXPECT_EQ(calls[1], "fill 0 0 1280 720");
	EXPECT_FALSE(contains(texts(g), "text Loading beatmaps"));
	// The bars' images are drawn before the message.
	EXPECT_LT(at("image"), red);
}

TEST_F(RovaSongBrowserScreen, TheSelectionFlashRisesFromNothingAtTheTopToAtMost25AtTheBottom) {
	showLoaded();
	struct Case {
		float alpha;
		const char *line;
	};
	// The colours are written alpha first, the two top corners before the two bottom ones. At full
	// flash the bottom alpha is hex 19, which is 25; at 0.5 it is hex 0c, which is 12, half of 25
	// rounded down. At 0 no gradient is drawn at all, not even a transparent one.
	for (const Case &c : {Case{1.0f, "gradient 0 0 1280 720 00ffffff 00ffffff 19ffffff 19ffffff"},
	                      Case{0.5f, "gradient 0 0 1280 720 00ffffff 00ffffff 0cffffff 0cffffff"}, Case{0.0f, nullptr}}) {
		browser->setFlashAlpha(c.alpha);
		RecordingGraphics g;
		browser->draw(&g);
		const auto gradients = g.named("gradient");
		if (c.line == nullptr) {
			EXPECT_TRUE(gradients.empty());
			continue;
		}
		ASSERT_FALSE(gradients.empty()) << c.alpha;
		EXPECT_EQ(gradients.back(), c.line);
		EXPECT_EQ(g.calls.back(), c.line) << "the flash is drawn last";
	}
}

// A drag that starts over a button leaves the carousel alone; one that starts on empty carousel
// area scrolls it, and keeps scrolling when the mouse then passes over buttons.
TEST_F(RovaSongBrowserScreen, ARightDragScrollsOnlyWhenItStartsOnEmptyCarouselArea) {
	showLoaded();
	RovaUISongBrowserButton *top = addButton(0.0f);
	// The far button makes the list much longer than the view, so that a drag has somewhere to go
	// once the scroll size is taken from the content.
	addButton(4000.0f);
	carousel->setScrollSizeToContent();
	frames(1.0);
	ASSERT_TRUE(top->isVisible());
	Mouse *mouse = engine->getMouse();

	moveMouse(top->getPos() + top->getSize() * 0.5f);
	mouse->onRightChange(true);
	// The browser notices a press or a release only in its update, so each change of the mouse is
	// followed by a frame. The release below needs one too, or the next press would not count as a
	// new drag.
	headless->frame();
	EXPECT_FALSE(browser->isRightClickScrolling()) << "started over a button";
	mouse->onRightChange(false);
	headless->frame();

	// A point 20 pixels above the carousel's lower edge, in the same column as the first button
	// but clear of it, so the drag starts on empty area.
	const float below = carousel->getPos().y + carousel->getSize().y - 20.0f;
	moveMouse(Vector2(top->getPos().x + top->getSize().x / 2, below));
	mouse->onRightChange(true);
	headless->frame();
	EXPECT_TRUE(browser->isRightClickScrolling());
	// Scroll positions grow more negative further down the list, hence "less than" for a target
	// near the end.
	EXPECT_LT(carousel->getScrollTarget().y, -1000.0f) << "near the bottom of the view: near the end of the list";
	moveMouse(top->getPos() + top->getSize() * 0.5f);
	headless->frame();
	EXPECT_TRUE(browser->isRightClickScrolling()) << "still scrolling over a button";

	// A carousel without height maps nothing: the scroll stays where it was.
	carousel->setSizeY(0.0f);
	// Read after the height was set to zero, so the comparison covers only what the mouse move and
	// the frame do.
	const float target = carousel->getScrollTarget().y;
	moveMouse(Vector2(top->getPos().x, below));
	headless->frame();
	EXPECT_EQ(carousel->getScrollTarget().y, target);

	mouse->onRightChange(false);
	headless->frame();
	EXPECT_FALSE(browser->isRightClickScrolling());
}

TEST_F(RovaSongBrowserScreen, TheMenusOpenWithTheirEntriesAndTheActiveOneGreen) {
	showLoaded();
	browser->onGroupClicked(Access::groupButton(browser));
	EXPECT_TRUE(browser->getContextMenu()->isMenuVisible());
	EXPECT_EQ(menuEntries(), (std::vector<std::string>{"No Grouping/0", "By Artist/1", "By Creator/3", "By Difficulty/5", "By Length/6",
	                                                   "By Title/7", "Collections/8"}));

	browser->onSortClicked(Access::sortButton(browser));
	// Every sorting entry carries -1, so its number does not tell which one was chosen; only its
	// text does. The grouping entries above carry their own ids.
	EXPECT_EQ(menuEntries(), (std::vector<std::string>{"By Artist/-1", "By BPM/-1", "By Creator/-1", "By Date Added/-1", "By Difficulty/-1",
	                                                   "By Length/-1", "By Title/-1"}));
	// The sorting menu stays inside the top-right bar.
	CBaseUIContainer *right = Access::topBarRight(browser);
	RovaUIContextMenu *menu = browser->getContextMenu();
	EXPECT_LE(menu->getPos().x + menu->getSize().x, right->getPos().x + right->getSize().x);

	browser->onScoreSortClicked(Access::scoreSortButton(browser));
	std::vector<std::string> expected{"Online Leaderboard/-1"};
	for (const auto &method : browser->getDatabase()->getScoreSortingMethods()) expected.push_back(std::string(method.name.toUtf8()) + "/-1");
	EXPECT_EQ(menuEntries(), expected);
	// Makes sure that the database offers at least one sorting method. With an empty list the
	// comparison above would pass on the leaderboard entry alone.
	EXPECT_GT(expected.size(), 1u);

	browser->onModeClicked();
	EXPECT_EQ(menuEntries(), (std::vector<std::string>{"Standard/0", "FPRova/2"}));
	// Centred over the mode button, ending at its top.
	RovaUISelectionButton *mode = Access::selectionButtons(browser)[0];
	EXPECT_NEAR(menu->getPos().y + menu->getSize().y, mode->getPos().y, 0.5f);
	EXPECT_NEAR(menu->getPos().x + menu->getSize().x / 2, mode->getPos().x + mode->getSize().x / 2, 0.5f);

	// The active entry is drawn green: "No Grouping" in the grouping menu (its shadow first).
	browser->onGroupClicked(Access::groupButton(browser));
	frames(0.5);
	RecordingGraphics g;
	menu->draw(&g);
	// Searches backwards: first the last drawing of the entry, then the nearest colour set before
	// it. For the sequence shadow colour, text, green, text it returns green. The " at" after the
	// entry keeps a longer label with the same beginning from matching.
	auto colourOfLast = [&](const std::string &entry) {
		const auto &calls = g.calls;
		const auto text = std::find_if(calls.rbegin(), calls.rend(), [&](const std::string &l) { return l.rfind("text " + entry + " at", 0) == 0; });
		if (text == calls.rend()) return std::string("not drawn");
		const auto colour = std::find_if(text, calls.rend(), [](const std::string &l) { return l.rfind("color", 0) == 0; });
		return colour == calls.rend() ? std::string("no colour") : *colour;
	};
	EXPECT_EQ(colourOfLast("No Grouping"), "color ff00ff00");
	EXPECT_EQ(colourOfLast("By Artist"), "color ffffffff");
}

TEST_F(RovaSongBrowserScreen, OnlyTheExactTextFprovaSwitchesTheFirstPersonModeOn) {
	ConVar *fprova = convar->getConVarByName("rova_mod_fprova", false);
	ASSERT_NE(fprova, nullptr);
	ConVar *gamemode = convar->getConVarByName("rova_gamemode", false);
	struct Case {
		const char *value;
		bool on;
	};
	for (const Case &c : {Case{"fprova", true}, Case{"FPRova", false}, Case{"std", false}, Case{"fprova ", false}}) {
		// Starts from the opposite value, so a case passes only if the change of rova_gamemode
		// really wrote the setting. "FPRova" and "fprova " with a trailing space have to switch it
		// off, not merely leave it alone.
		fprova->setValue(c.on ? 0.0f : 1.0f);
		gamemode->setValue(EngineString(c.value));
		EXPECT_EQ(fprova->getBool(), c.on) << c.value;
	}
	// The game-mode menu: its id 2 or the text "fprova".
	browser->onModeMenuSelected("FPRova", 2);
	EXPECT_TRUE(fprova->getBool());
	browser->onModeMenuSelected("Standard", 0);
	EXPECT_FALSE(fprova->getBool());
	gamemode->setValue(EngineString("std"));
}

TEST_F(RovaSongBrowserScreen, AHardcodedFilterOfOneWhiteSpaceCharacterBecomesEmpty) {
	ConVar *filter = convar->getConVarByName("rova_songbrowser_search_hardcoded_filter", false);
	ASSERT_NE(filter, nullptr);
	struct Case {
		const char *value;
		const char *stored;
	};
	// Only a length of exactly one counts: a single space or tab is cleared, while two spaces are
	// stored unchanged.
	for (const Case &c : {Case{" ", ""}, Case{"\t", ""}, Case{"  ", "  "}, Case{"a", "a"}, Case{"stars>5", "stars>5"}}) {
		// The setting's own callback replaces the value during this call, so the result can be
		// read straight afterwards without running a frame.
		filter->setValue(EngineString(c.value));
		EXPECT_EQ(filter->getString().toUtf8(), std::string(c.stored)) << "[" << c.value << "]";
	}
	filter->setValue(EngineString(""));
}

// The page lives on the community server; without one, or without a beatmap id, nothing opens.
TEST_F(RovaSongBrowserScreen, TheWebButtonOpensTheBeatmapPageOnTheCommunityServerOnly) {
	struct Case {
		const char *server;
		long id;
		const char *url;
	};
	// Each refusal has its own case: no server with a valid id, then a server with the ids 0 and
	// -5. Only a server together with a positive id gives an address, built as https, the server,
	// /b/ and the id.
	for (const Case &c : {Case{"", 129, nullptr}, Case{"rova.test", 0, nullptr}, Case{"rova.test", -5, nullptr},
	                      Case{"rova.test", 129, "https://rova.test/b/129"}}) {
		// The recorded addresses add up over the loop, so they are cleared before each case.
		environment->urls.clear();
		ScopedConVar server("mp_server", std::string(c.server));
		Access::infoLabel(browser)->setBeatmapID(c.id);
		browser->onWebClicked();
		if (c.url == nullptr)
			EXPECT_TRUE(environment->urls.empty()) << c.server << " " << c.id;
		else
			EXPECT_EQ(environment->urls, std::vector<std::string>{c.url});
	}
}

TEST_F(RovaSongBrowserScreen, TheRandomButtonAsksForARandomPickThatTheNextUpdateCarriesOut) {
	showLoaded();
	browser->onRandomClicked();
	// The click only sets a flag, and the next update clears it. The library is empty here, so
	// this also shows that a request with nothing to pick from does not stay pending.
	EXPECT_TRUE(Access::randomRequested(browser));
	headless->frame();
	EXPECT_FALSE(Access::randomRequested(browser));
}

// The strain graph guards its divisions: no list width, no sections, a speed that is not a
// positive number.
TEST_F(RovaSongBrowserScreen, TheStrainGraphDrawsNothingForBrokenInputAndTreatsABadSpeedAsOne) {
	showLoaded();
	const std::vector<double> aim{1.0, 3.0, 2.0}, speed{2.0, 1.0, 1.0};
	// Counts the filled rectangles of one call. Each call gets a new recorder, so the counts do
	// not add up: three sections with two bars each give 6.
	auto bars = [&](const std::vector<double> &a, const std::vector<double> &s) {
		RecordingGraphics g;
		browser->drawStrainGraph(&g, a, s);
		return g.named("fill").size();
	};
	Access::scoreList(browser)->setSizeX(300.0f);
	EXPECT_EQ(bars(aim, speed), 6u) << "an aim and a speed bar per section";
	EXPECT_EQ(bars(aim, {2.0, 1.0}), 0u) << "lists of different lengths";
	EXPECT_EQ(bars({}, {}), 0u);
	// The sections are there but their highest strain is zero, which could not serve as a divisor
	// for the bar heights. One such list is enough to leave out both kinds of bar.
	EXPECT_EQ(bars({0.0, 0.0, 0.0}, speed), 0u) << "no aim strain";
	EXPECT_EQ(bars(aim, {0.0, 0.0, 0.0}), 0u) << "no speed strain";

	// The four values need different guards: NaN compares false with everything, so a test for
	// "zero or less" alone lets it through, and infinity is greater than zero but not finite. Each
	// must give the same 6 bars as a normal speed.
	for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
		ScopedConVar override("rova_speed_override", bad);
		EXPECT_EQ(bars(aim, speed), 6u) << bad;
	}
	// Comes last because the checks above need the width of 300; with no width even valid strains
	// draw nothing.
	Access::scoreList(browser)->setSizeX(0.0f);
	EXPECT_EQ(bars(aim, speed), 0u) << "a score list without width";
}

}  // namespace
