// The popup menu on the headless engine: its size from the entries, the click report (after the
// menu hid, with the text box's text when it has one), Enter, Escape and a press outside, the
// clamping above the screen, and the deletion of the entries a new fill put aside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyboardEvent.h"
#include "Rova.h"
#include "gui/CBaseUIContainer.h"
#include "support/WidgetFixture.h"
#include "ui/RovaUIContextMenu.h"

namespace {

using Lines = std::vector<std::string>;

struct Report {
	std::string text;
	int id;
	bool menuWasVisible;
};

// Records every report; optionally refills the menu from inside the callback, as screens do when
// a choice opens a submenu.
struct Receiver {
	RovaUIContextMenu *menu = nullptr;
	std::vector<Report> reports;
	bool refill = false;

	void onClick(EngineString text, int id) {
		reports.push_back({text.toUtf8(), id, menu->isVisible()});
		if (refill) {
			menu->begin();
			menu->addButton("Sub", 9);
			menu->end();
		}
	}
};

// An entry that says when it is deleted.
struct Probe : CBaseUIElement {
	explicit Probe(bool *deleted) : CBaseUIElement(0, 0, 10, 10, "probe"), deleted(deleted) {}
	~Probe() override { *deleted = true; }
	void draw(Graphics *) override {}
	bool *deleted;
};

class ContextMenuTest : public WidgetFixture {
protected:
	ContextMenuTest() {
		headless.loadApp(); // the default font of the entries
		receiver.menu = &menu;
		EXPECT_FLOAT_EQ(Rova::getUIScale(nullptr), 1.0f) << "the sizes below are at UI scale 1";
	}

	// The owner's order: hide, fill, end, place, set the callback, show.
	void open(std::initializer_list<const char *> buttons, float x = 100, float y = 100) {
		menu.setVisible(false);
		menu.begin();
		int id = 0;
		for (const char *text : buttons) menu.addButton(text, id++);
		menu.end();
		menu.setPos(x, y);
		menu.setClickCallback(RovaUIContextMenuClickCallback(&receiver, &Receiver::onClick));
		menu.setVisible(true);
		mouse.moveTo(0, 0).frame(&menu);
	}

	void clickEntry(int index) {
		CBaseUIElement *entry = menu.getContainer()->getElements().at(index);
		const Vector2 centre = entry->getPos() + entry->getSize() * 0.5f;
		mouse.click(&menu, centre.x, centre.y);
	}

	RovaUIContextMenu menu{nullptr, 0, 0, 0, 0, "menu"};
	Receiver receiver;
};

TEST_F(ContextMenuTest, ThreeButtonsMakeAMenu108HighWithEveryButtonAsWideAsTheWidest) {
	open({"Play", "Delete collection", "Edit"});
	EXPECT_FLOAT_EQ(menu.getSize().y, 30 * 3 + 2 * 9);
	const std::vector<CBaseUIElement *> &entries = menu.getContainer()->getElements();
	ASSERT_EQ(entries.size(), 3u);
	for (CBaseUIElement *entry : entries) EXPECT_FLOAT_EQ(entry->getSize().x, menu.getSize().x - 2 * 9);
	EXPECT_FLOAT_EQ(entries[2]->getRelPos().y, 9 + 60);
	EXPECT_TRUE(menu.isVisible());

	// A minimum width wider than every entry holds.
	menu.begin(400);
	menu.addButton("x");
	menu.end();
	EXPECT_FLOAT_EQ(menu.getSize().x, 400);
	EXPECT_FLOAT_EQ(menu.getContainer()->getElements().front()->getSize().x, 400 - 18);
}

TEST_F(ContextMenuTest, AClickHidesTheMenuThenReportsTheEntryAndTheCallbackMayRefillIt) {
	open({"Play", "Delete", "Edit"});
	receiver.refill = true;
	clickEntry(1);
	ASSERT_EQ(receiver.reports.size(), 1u);
	EXPECT_EQ(receiver.reports[0].text, "Delete");
	EXPECT_EQ(receiver.reports[0].id, 1);
	EXPECT_FALSE(receiver.reports[0].menuWasVisible);

	// The refill from inside the click opened the submenu; the old entries are gone a frame later.
	EXPECT_TRUE(menu.isMenuVisible());
	ASSERT_EQ(menu.getContainer()->getElements().size(), 1u);
	mouse.frame(&menu);
	EXPECT_EQ(menu.getScheduledForDeletionCount(), 0u);
}

TEST_F(ContextMenuTest, BeginDropsACallbackSetBeforeIt) {
	menu.setClickCallback(RovaUIContextMenuClickCallback(&receiver, &Receiver::onClick));
	menu.begin();
	menu.addButton("Play", 4);
	menu.end();
	menu.setVisible(true);
	mouse.frame(&menu);
	clickEntry(0);
	EXPECT_TRUE(receiver.reports.empty());
	EXPECT_FALSE(menu.isVisible()) << "the click still closes it";
}

TEST_F(ContextMenuTest, WithATextBoxEveryButtonAndEnterReportTheTextBoxText) {
	menu.begin();
	RovaUIContextMenuTextbox *textbox = menu.addTextbox("New collection", 7);
	menu.addButton("Create", 1);
	menu.addButton("Cancel", 2);
	menu.end();
	menu.setClickCallback(RovaUIContextMenuClickCallback(&receiver, &Receiver::onClick));
	menu.setVisible(true);
	EXPECT_FLOAT_EQ(menu.getSize().y, 30 * 3 + 2 * 9);
	EXPECT_TRUE(textbox->isActive()) << "typing goes into it at once";
	textbox->setText("Favourites");
	mouse.frame(&menu);

	clickEntry(2);
	ASSERT_EQ(receiver.reports.size(), 1u);
	EXPECT_EQ(receiver.reports[0].text, "Favourites");
	EXPECT_EQ(receiver.reports[0].id, 2);

	menu.setMenuVisible(true);
	KeyboardEvent enter(13);
	menu.onKeyDown(enter);
	EXPECT_TRUE(enter.isConsumed());
	ASSERT_EQ(receiver.reports.size(), 2u);
	EXPECT_EQ(receiver.reports[1].text, "Favourites");
	EXPECT_EQ(receiver.reports[1].id, 7);
	EXPECT_FALSE(menu.isVisible());
}

TEST_F(ContextMenuTest, EscapeOrAPressOutsideClosesTheMenu) {
	open({"Play"});
	KeyboardEvent escape(27);
	menu.onKeyDown(escape);
	EXPECT_TRUE(escape.isConsumed());
	EXPECT_FALSE(menu.isVisible());
	EXPECT_EQ(menu.getSize(), Vector2(1, 1)) << "a closed menu shrinks so its parent no longer counts it";

	KeyboardEvent again(27);
	menu.onKeyDown(again);
	EXPECT_FALSE(again.isConsumed()) << "left for the screen behind a closed menu";

	open({"Play"});
	mouse.click(&menu, 500, 500);
	EXPECT_FALSE(menu.isVisible());
	EXPECT_TRUE(receiver.reports.empty());
}

TEST_F(ContextMenuTest, OpenedAboveTheScreenWithClampingItStartsAtTheTopShorterByTheOverflow) {
	menu.begin();
	for (int i = 0; i < 3; i++) menu.addButton("entry", i);
	menu.setPos(100, -40);
	menu.end(false, true);
	EXPECT_FLOAT_EQ(menu.getPos().y, 0);
	EXPECT_FLOAT_EQ(menu.getRelPos().y, 0);
	EXPECT_FLOAT_EQ(menu.getSize().y, 108 - 40);
	EXPECT_GT(menu.getScrollSize().y, menu.getSize().y) << "the rest scrolls";

	// Past the bottom it is cut one pixel above the edge.
	const float screenHeight = engine->getScreenSize().y;
	menu.begin();
	for (int i = 0; i < 3; i++) menu.addButton("entry", i);
	menu.setPos(100, screenHeight - 50);
	menu.end(false, true);
	EXPECT_FLOAT_EQ(menu.getSize().y, 49);

	// Owners placing a menu at the cursor pull it back inside instead.
	menu.begin();
	menu.addButton("entry");
	menu.end();
	menu.setPos(engine->getScreenSize().x - 5, screenHeight - 5);
	RovaUIContextMenu::clampToBottomScreenEdge(&menu);
	RovaUIContextMenu::clampToRightScreenEdge(&menu);
	EXPECT_FLOAT_EQ(menu.getPos().y, static_cast<int>(screenHeight - 48 - 1));
	EXPECT_FLOAT_EQ(menu.getPos().x + menu.getSize().x, static_cast<int>(engine->getScreenSize().x - 1));
}

TEST_F(ContextMenuTest, EntriesPutAsideByBeginAreDeletedByTheNextUpdateEvenClosedAndByTheDestructor) {
	bool deleted = false;
	menu.getContainer()->addBaseUIElement(new Probe(&deleted));
	menu.begin();
	EXPECT_FALSE(deleted) << "an entry may be running its own click right now";
	EXPECT_FALSE(menu.isVisible());
	mouse.frame(&menu);
	EXPECT_TRUE(deleted);

	bool deletedWithMenu = false;
	{
		RovaUIContextMenu other(nullptr, 0, 0, 0, 0, "other");
		other.getContainer()->addBaseUIElement(new Probe(&deletedWithMenu));
		other.begin();
	}
	EXPECT_TRUE(deletedWithMenu);
}

TEST_F(ContextMenuTest, TheMenuFlipsOpenOverAFifthOfASecondAndDrawsBoxOutlineAndEntries) {
	open({"Play"});
	EXPECT_LT(menu.getAnimation(), 1.0f);
	g.clear();
	menu.draw(&g);
	const Lines fills = g.named("fill");
	ASSERT_FALSE(fills.empty());
	EXPECT_EQ(g.named("color").front(), "color ff222222");
	advance(0.2);
	EXPECT_FLOAT_EQ(menu.getAnimation(), 1.0f);
	g.clear();
	menu.draw(&g);
	EXPECT_EQ(g.named("fill").front(), "fill 101 101 " + std::to_string(static_cast<int>(menu.getSize().x) - 1) + " 47");
	EXPECT_EQ(g.named("rect").front(), "rect 100 100 " + std::to_string(static_cast<int>(menu.getSize().x)) + " 48");
	EXPECT_EQ(g.named("text").size(), 2u) << "the entry's shadow and text";

	menu.setMenuVisible(false);
	g.clear();
	menu.draw(&g);
	EXPECT_TRUE(g.calls.empty());
}

}  // namespace
