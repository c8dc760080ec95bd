// Carousel buttons on the application's song browser with the generated default skin: the hit
// area inside the image's border, the hover sound throttle, pushing neighbours apart, right
// clicks, and the folder button's title and collection menu.
#include <gtest/gtest.h>

#include "Keyboard.h"
#include "KeyboardKeys.h"
#include "Mouse.h"
#include "SongBrowserFixture.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"

namespace {

using Access = RovaSongBrowserTestAccess;
using RovaCarouselButton = SongBrowserFixture;

TEST_F(RovaCarouselButton, SizesItselfFromTheSkinAndTakesTheMouseOnlyInsideTheNinePixelBorder) {
	showLoaded();
	RovaUISongBrowserButton *button = addButton(0.0f);
	frames(0.2);
	ASSERT_TRUE(button->isVisible());
	RovaSkin *skin = app->getSkin();
	Image *image = skin->menuButtonBackground;
	ASSERT_NE(image, nullptr);
	ASSERT_NE(image, RovaSkin::missingTexture);

	// The image keeps its aspect ratio; its 9-pixel border (in 1x pixels) is the inset.
	const Vector2 size = button->getSize();
	EXPECT_NEAR(size.x / size.y, static_cast<float>(image->getWidth()) / image->getHeight(), 0.05f);
	const float f = skin->isMenuButtonBackground2x ? 2.0f : 1.0f;
	const Vector2 inset = button->getActualOffset();
	// The border scales with the button and is cut to whole pixels: at scale 0.7 a 1x image gives
	// 9 * 0.7 = 6.3, so 6, and a 2x image gives 12.6, so 12.
	EXPECT_EQ(inset.x, static_cast<float>(static_cast<int>(f * button->getScale() * 9)));
	EXPECT_EQ(inset.y, inset.x) << "a 103-pixel image keeps the same border at the top and bottom";
	EXPECT_GT(inset.x, 0.0f);

	struct Case {
		float dx, dy;
		bool inside;
	};
	bool propagate = true;
	const Vector2 pos = button->getPos();
	// The points lie 2 pixels to either side of the left inset, then in the border strips at the
	// top and bottom. The centre comes last and must be inside again after three misses.
	for (const Case &c : {Case{inset.x + 2, size.y / 2, true}, Case{inset.x - 2, size.y / 2, false}, Case{size.x / 2, inset.y - 2, false},
	                      Case{size.x / 2, size.y - inset.y + 2, false}, Case{size.x / 2, size.y / 2, true}}) {
		moveMouse(pos + Vector2(c.dx, c.dy));
		propagate = true;
		// The points are relative to pos, so the button is put back there before its update.
		// propagate is set again as well, because update gets it by pointer and a change would
		// carry over to the next case.
		button->setPos(pos);
		button->update(&propagate);
		EXPECT_EQ(button->isMouseInside(), c.inside) << c.dx << " " << c.dy;
	}
	// The element's own bounds come back after the hit test.
	EXPECT_EQ(button->getSize().x, size.x);
}

// Sweeping across buttons plays at most one click every 0.05 s; without focus none plays, but the
// throttle still moves on.
TEST_F(RovaCarouselButton, HoversWithinFiftyMillisecondsShareOneClickAndTheThrottleMovesOnWithoutFocus) {
	showLoaded();
	std::vector<RovaUISongBrowserButton *> row;
	for (int i = 0; i < 5; i++) row.push_back(addButton(i * 60.0f));
	frames(0.2);

	// The throttle time is static, shared by the buttons, so it is reset here. Zero lies more than
	// 0.05 s back, as the frames above have moved the clock on, and the first hover is free to
	// play.
	RovaUISongBrowserButton::setLastHoverSoundTime(0.0f);
	const float first = static_cast<float>(engine->getTime());
	// The hovers come 0, 8, 16, 24 and 32 ms after the first, inside its 50 ms window, so the
	// stored time must not move. With the 20 ms frame after the loop, the next hover is 60 ms away
	// and stores its own time.
	for (RovaUISongBrowserButton *button : row) {
		button->onMouseInside();
		button->onMouseOutside();
		headless->frame(0.008);
	}
	EXPECT_FLOAT_EQ(RovaUISongBrowserButton::getLastHoverSoundTime(), first) << "five hovers in 0.04 s: one sound";
	headless->frame(0.02);
	row[0]->onMouseInside();
	EXPECT_FLOAT_EQ(RovaUISongBrowserButton::getLastHoverSoundTime(), static_cast<float>(engine->getTime()));

	engine->onFocusLost();
	headless->frame(0.1);
	row[1]->onMouseInside();
	EXPECT_FLOAT_EQ(RovaUISongBrowserButton::getLastHoverSoundTime(), static_cast<float>(engine->getTime()));
	engine->onFocusGained();
}

TEST_F(RovaCarouselButton, HoveringTheThirdOfSixPushesTwoUpAndThreeDownByAnEighthOfTheirHeight) {
	showLoaded();
	std::vector<RovaUISongBrowserButton *> row;
	for (int i = 0; i < 6; i++) row.push_back(addButton(i * 60.0f));
	frames(0.2);
	for (RovaUISongBrowserButton *button : row) ASSERT_TRUE(button->isVisible());

	row[2]->onMouseInside();
	// At half time a steady motion would stand at -0.5. A value between -1 and -0.5 shows that the
	// move starts fast and slows down.
	frames(0.35);
	EXPECT_GT(row[0]->getHoverMoveAwayAnimation(), -1.0f) << "still moving at half time";
	EXPECT_LT(row[0]->getHoverMoveAwayAnimation(), -0.5f);
	frames(0.45);
	const std::vector<float> expected{-1, -1, 0, 1, 1, 1};
	for (size_t i = 0; i < row.size(); i++) {
		EXPECT_FLOAT_EQ(row[i]->getHoverMoveAwayAnimation(), expected[i]) << i;
		// The animation value is multiplied by an eighth of the height: for a button 80 pixels
		// high, -1 puts it 10 pixels above its target and 1 puts it 10 below.
		EXPECT_NEAR(row[i]->getRelPos().y, row[i]->getTargetRelPosY() + 0.125f * row[i]->getSize().y * expected[i], 0.01f) << i;
	}
	EXPECT_GT(row[2]->getHoverOffsetAnimation(), 0.9f) << "the hovered button leans out (over a second)";

	// Leaving for empty space brings every one back, each after a short delay.
	moveMouse(Vector2(0, 0));
	row[2]->onMouseOutside();
	headless->frame(0.03);
	EXPECT_FLOAT_EQ(row[0]->getHoverMoveAwayAnimation(), -1.0f) << "not before 0.05 s";
	frames(0.9);
	for (RovaUISongBrowserButton *button : row) EXPECT_FLOAT_EQ(button->getHoverMoveAwayAnimation(), 0.0f);
}

TEST_F(RovaCarouselButton, AClickSelectsAndASecondClickReachesTheButtonAsAlreadySelected) {
	// Logs the first argument of the selection callback; the inherited constructors let addButton
	// build it like the plain button.
	struct Recording : RovaUISongBrowserButton {
		using RovaUISongBrowserButton::RovaUISongBrowserButton;
		void onSelected(bool wasSelected, bool, bool) override { calls.push_back(wasSelected); }
		std::vector<bool> calls;
	};
	showLoaded();
	Recording *button = addButton<Recording>(0.0f);
	button->onClicked();
	button->onClicked();
	EXPECT_TRUE(button->isSelected());
	EXPECT_EQ(button->calls, (std::vector<bool>{false, true}));
	// Deselecting first makes the next select a real change, so the count stays at two because of
	// the false argument and not because the button was already selected.
	button->deselect();
	button->select(false);
	EXPECT_EQ(button->calls.size(), 2u) << "select without callbacks";
}

// The right press and its release must both be inside the button; only the Collections grouping
// has a folder menu.
TEST_F(RovaCarouselButton, AFolderMenuOpensOnlyForARightClickInsideInTheCollectionsGrouping) {
	showLoaded();
	auto *folder = addButton<RovaUISongBrowserCollectionButton>(0.0f, EngineString("Mine"), std::vector<RovaUISongBrowserButton *>{});
	frames(1.0);
	ASSERT_TRUE(folder->isVisible());
	const Vector2 inside = folder->getPos() + folder->getSize() * 0.5f;
	const Vector2 outside = folder->getPos() + Vector2(folder->getSize().x * 0.5f, folder->getSize().y + 40.0f);
	struct Case {
		int group;
		bool pressInside, releaseInside, opens;
	};
	Mouse *mouse = engine->getMouse();
	// Group 8 is the collections grouping and is tried with the press or the release outside.
	// Groups 0 and 1 repeat the full click inside, so there only the grouping can keep the menu
	// shut.
	for (const Case &c : {Case{8, true, true, true}, Case{8, false, true, false}, Case{8, true, false, false}, Case{0, true, true, false},
	                      Case{1, true, true, false}}) {
		// The first case opens the menu; without hiding it, the cases that expect none would find
		// the old one.
		browser->getContextMenu()->setMenuVisible(false);
		Access::setGroup(browser, c.group);
		moveMouse(c.pressInside ? inside : outside);
		// A frame runs after each mouse change, so the move, the press and the release reach the
		// button as separate steps.
		headless->frame();
		mouse->onRightChange(true);
		headless->frame();
		moveMouse(c.releaseInside ? inside : outside);
		headless->frame();
		mouse->onRightChange(false);
		headless->frame();
		EXPECT_EQ(browser->getContextMenu()->isMenuVisible(), c.opens) << c.group << c.pressInside << c.releaseInside;
		if (c.opens) {
			// Entries read as label, slash, id. Ids 1 and 2 are the ones the rename and delete
			// tests pass to onContextMenu; the separator has -1.
			EXPECT_EQ(menuEntries(), (std::vector<std::string>{"[...]      Rename Collection/1", "---/-1", "[-]         Delete Collection/2"}));
		}
	}
}

TEST_F(RovaCarouselButton, AFolderCountsItsMatchingDifficultiesInItsTitle) {
	auto leaf = [&](bool match) {
		RovaUISongBrowserButton *b = addButton(0.0f);
		b->setIsSearchMatch(match);
		return b;
	};
	using List = std::vector<RovaUISongBrowserButton *>;
	auto set = [&](List difficulties) { return addButton<RovaUISongBrowserCollectionButton>(0.0f, EngineString("set"), difficulties); };
	struct Case {
		List children;
		const char *title;
	};
	// A plain button counts as one if it matches; a folder counts as the sum of its children and
	// adds nothing for itself. In the last case the inner set gives 2 and the button beside it 1,
	// so 3. Zero takes the plural.
	const std::vector<Case> cases{{{}, "Mine (0 maps)"},
	                              {{leaf(true)}, "Mine (1 map)"},
	                              {{leaf(true), leaf(false)}, "Mine (1 map)"},
	                              {{leaf(false)}, "Mine (0 maps)"},
	                              {{leaf(true), leaf(true)}, "Mine (2 maps)"},
	                              {{set({leaf(true), leaf(true), leaf(false)}), leaf(true)}, "Mine (3 maps)"}};
	for (const Case &c : cases) {
		auto *folder = addButton<RovaUISongBrowserCollectionButton>(0.0f, EngineString("Mine"), c.children);
		EXPECT_EQ(folder->buildTitleString().toUtf8(), std::string(c.title));
	}
}

TEST_F(RovaCarouselButton, ARenameToAnEmptyOrTakenNameChangesNothing) {
	RovaDatabase *database = browser->getDatabase();
	ASSERT_TRUE(database->addCollection("Mine"));
	ASSERT_TRUE(database->addCollection("Theirs"));
	auto *folder = addButton<RovaUISongBrowserCollectionButton>(0.0f, EngineString("Mine"), std::vector<RovaUISongBrowserButton *>{});
	// Sorted, so the comparison does not depend on the order in which the database lists its
	// collections.
	auto names = [&] {
		std::vector<std::string> out;
		for (const auto &c : database->getCollections()) out.push_back(c.name.toUtf8());
		std::sort(out.begin(), out.end());
		return out;
	};
	struct Case {
		const char *text;
		const char *folderName;
		std::vector<std::string> collections;
	};
	// The refused names come first because the accepted one changes the folder and the database,
	// and the cases before it expect Mine and Theirs.
	for (const Case &c : {Case{"", "Mine", {"Mine", "Theirs"}}, Case{"Theirs", "Mine", {"Mine", "Theirs"}},
	                      Case{"Ours", "Ours", {"Ours", "Theirs"}}}) {
		folder->onRenameCollectionConfirmed(c.text, 1);
		EXPECT_EQ(folder->getCollectionName().toUtf8(), std::string(c.folderName)) << c.text;
		EXPECT_EQ(names(), c.collections) << c.text;
	}

	// The rename dialog holds the current name.
	Access::setGroup(browser, RovaSongBrowser::GROUP_COLLECTIONS);
	folder->onContextMenu("", 1);
	const auto entries = menuEntries();
	ASSERT_FALSE(entries.empty());
	EXPECT_EQ(entries.front(), "Enter Collection Name:/-1");
	EXPECT_EQ(entries.back(), "(Press ENTER to confirm.)/1");
}

TEST_F(RovaCarouselButton, ADeleteAsksForConfirmationUnlessShiftIsHeld) {
	auto *folder = addButton<RovaUISongBrowserCollectionButton>(0.0f, EngineString("Mine"), std::vector<RovaUISongBrowserButton *>{});
	Access::setGroup(browser, RovaSongBrowser::GROUP_COLLECTIONS);
	// An empty begin and end clears the menu, so the entries read afterwards come from the
	// onContextMenu call.
	browser->getContextMenu()->begin();
	browser->getContextMenu()->end();
	folder->onContextMenu("", 2);
	// Yes has 2, the same id as the delete entry, while No has -1 like the question and the
	// separator.
	EXPECT_EQ(menuEntries(), (std::vector<std::string>{"Really delete collection?/-1", "---/-1", "Yes/2", "No/-1"}));

	browser->getContextMenu()->begin();
	browser->getContextMenu()->end();
	// Shift has to be down while onContextMenu runs, and is released right after it so that it
	// does not stay held.
	engine->getKeyboard()->onKeyDown(KEY_SHIFT);
	folder->onContextMenu("", 2);
	engine->getKeyboard()->onKeyUp(KEY_SHIFT);
	EXPECT_TRUE(menuEntries().empty()) << "deleted at once, no confirmation";
}

}  // namespace
