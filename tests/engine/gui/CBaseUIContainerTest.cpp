// The container: ownership, child placement from the container position, list-order passes,
// lookups and the warnings of the list operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyboardEvent.h"
#include "gui/CBaseUIContainer.h"
#include "support/LogCapture.h"
#include "support/WidgetFixture.h"

namespace {

using Log = std::vector<std::string>;

// Notes its own destruction.
class DyingElement : public RecordingElement {
public:
	using RecordingElement::RecordingElement;
	// Counts through the pointer, so deaths must be set before the element is deleted, and the
	// counter must outlive it.
	~DyingElement() override { (*deaths)++; }
	int *deaths = nullptr;
};

// Appends a sibling to its container the first time it is updated.
class SpawningElement : public RecordingElement {
public:
	SpawningElement(CBaseUIContainer *container, Log *log)
	    : RecordingElement(0, 0, 1, 1, "spawner", log), m_container(container), m_spawnLog(log) {}
	void update(bool *propagateClicks) override {
		RecordingElement::update(propagateClicks);
		if (m_bSpawned) return;
		// Set before the add, so that later updates do not append again.
		m_bSpawned = true;
		auto *child = new RecordingElement(0, 0, 1, 1, "spawned", m_spawnLog);
		// The filter is set before the add, so that nothing the add triggers on the child reaches
		// the log.
		child->only = {"update"};
		// This grows the container's list while the container is still walking it, and hands the
		// child over to be deleted by it.
		m_container->addBaseUIElement(child);
	}

private:
	CBaseUIContainer *m_container;
	Log *m_spawnLog;
	bool m_bSpawned = false;
};

struct UIContainerTest : WidgetFixture {
	CBaseUIContainer container{100, 50, 400, 300, "container"};

	// The container owns the element, so the returned pointer is good until the container deletes
	// it. Adding may itself write to the log, which is why tests set a filter and clear the log
	// afterwards.
	RecordingElement *add(const char *name, float x = 10, float y = 20) {
		auto *e = new RecordingElement(x, y, 50, 50, name, &log);
		container.addBaseUIElement(e);
		return e;
	}
};

}  // namespace

// ---- placement ----------------------------------------------------------------------------------

TEST_F(UIContainerTest, ChildrenSitAtTheContainerPositionPlusTheirRelativePosition) {
	// The position is 100 + 10 and 50 + 20; the relative position keeps the values given to the
	// constructor.
	RecordingElement *child = add("child");
	EXPECT_EQ(child->getPos(), Vector2(110, 70));
	EXPECT_EQ(child->getRelPos(), Vector2(10, 20));
	container.setPos(0, 0);
	EXPECT_EQ(child->getPos(), Vector2(10, 20));

	auto *placed = new RecordingElement(300, 300, 5, 5, "placed", &log);
	container.setPos(100, 50);
	// The position passed here replaces the 300, 300 of the constructor, as a place relative to
	// the container.
	container.addBaseUIElement(placed, 5, 5);
	EXPECT_EQ(placed->getPos(), Vector2(105, 55));
	EXPECT_EQ(placed->getRelPos(), Vector2(5, 5));
}

TEST_F(UIContainerTest, AManuallyPositionedChildStaysWhenTheContainerMoves) {
	RecordingElement *manual = add("manual");
	manual->setPositionManually(true);
	container.setPos(0, 0);
	EXPECT_EQ(manual->getPos(), Vector2(110, 70));
	// The manual flag holds back the layout done on a move, but not this direct call, which gives
	// 0 + 10 and 0 + 20.
	container.updateChildPosition(manual);
	EXPECT_EQ(manual->getPos(), Vector2(10, 20));
}

// Both onResized and onMoved lay the children out; an unchanged position lays out nothing. A
// centred child shows every layout: its anchored position never equals the stored one.
TEST_F(UIContainerTest, AResizeLaysTheChildrenOutTwiceAndAnUnchangedMoveNotAtAll) {
	RecordingElement *child = add("child");
	// Half of the 50 by 50 child is 25, which each layout takes off the relative position 10, 20.
	child->setAnchorAbsolute(0.5f, 0.5f);
	child->setPos(0, 0);
	child->only = {"onMoved"};
	log.clear();
	// The size changes but the position does not, and still both layout passes run, hence two
	// entries.
	container.setSize(500, 500);
	EXPECT_EQ(log, (Log{"child onMoved", "child onMoved"}));
	log.clear();
	container.setPos(100, 50);
	EXPECT_TRUE(log.empty());
	container.setPos(0, 0);
	EXPECT_EQ(log, (Log{"child onMoved"}));
	// The result is 0 + 10 - 25 = -15 and 0 + 20 - 25 = -5: it comes from the relative position,
	// not from the 0, 0 set on the child above.
	EXPECT_EQ(child->getPos(), Vector2(-15, -5));
}

// A child's anchor applies twice when it is added with relPos differing from pos.
TEST_F(UIContainerTest, AnAnchoredChildAddedAtAPositionIsCompensatedTwice) {
	auto *child = new RecordingElement(0, 0, 10, 10, "child", &log);
	child->setAnchorAbsolute(1, 1);
	container.addBaseUIElement(child, 20, 20);
	// The anchor is worth the full size, 10. The first compensation gives 20 - 10 = 10 as the
	// relative position, the second 100 + 10 - 10 = 100 and 50 + 10 - 10 = 50 as the position.
	EXPECT_EQ(child->getRelPos(), Vector2(10, 10));
	EXPECT_EQ(child->getPos(), Vector2(100, 50));
}

// ---- passes -----------------------------------------------------------------------------------

TEST_F(UIContainerTest, UpdatesDrawsAndKeysGoToTheChildrenInListOrder) {
	RecordingElement *b = add("b");
	RecordingElement *a = new RecordingElement(0, 0, 5, 5, "a", &log);
	container.addBaseUIElementFront(a);
	RecordingElement *manual = add("manual");
	// Drawing by hand takes the child out of the draw pass alone; it is still updated and still
	// hears keys.
	manual->setDrawManually(true);
	for (RecordingElement *e : {a, b, manual}) e->only = {"update", "draw", "onKeyDown", "onKeyUp", "onChar"};
	log.clear();

	mouse.frame(&container);
	container.draw(&g);
	KeyboardEvent key(65);
	key.consume(); // consumed or not, every visible child hears it
	container.onKeyDown(key);
	container.onKeyUp(key);
	container.onChar(key);
	EXPECT_EQ(log, (Log{"a update", "b update", "manual update", "a draw", "b draw", "a onKeyDown", "b onKeyDown",
	                    "manual onKeyDown", "a onKeyUp", "b onKeyUp", "manual onKeyUp", "a onChar", "b onChar",
	                    "manual onChar"}));

	log.clear();
	// A hidden child is passed over for keys, while its visible siblings still get them.
	b->setVisible(false);
	KeyboardEvent again(66);
	container.onKeyDown(again);
	EXPECT_EQ(log, (Log{"a onKeyDown", "manual onKeyDown"}));
}

TEST_F(UIContainerTest, AHiddenContainerNeitherUpdatesNorDrawsNorPollsAndIsNeverActiveOrBusy) {
	RecordingElement *child = add("child");
	child->only = {"update", "draw"};
	child->setBusy(true);
	child->setActive(true);
	log.clear();
	EXPECT_TRUE(container.isActive());
	EXPECT_TRUE(container.isBusy());

	container.setVisible(false);
	// The point lies inside the container, which spans 100 to 500 and 50 to 350, so a poll would
	// have found the mouse there.
	mouse.moveTo(200, 200).frame(&container);
	container.draw(&g);
	EXPECT_TRUE(log.empty());
	EXPECT_FALSE(container.isActive());
	EXPECT_FALSE(container.isBusy());
	// No frame follows, so the answer below is the state left by the hidden frame. Showing the
	// container first rules out that it says no merely for being hidden.
	container.setVisible(true);
	EXPECT_FALSE(container.isMouseInside()); // its own mouse state was not polled either
}

TEST_F(UIContainerTest, AChildAppendedDuringThePassIsUpdatedInTheSamePass) {
	auto *spawner = new SpawningElement(&container, &log);
	spawner->only = {"update"};
	container.addBaseUIElement(spawner);
	mouse.frame(&container);
	// The pass must test the list's current length as it goes. A length taken at the start would
	// leave the new child for the next frame.
	EXPECT_EQ(log, (Log{"spawner update", "spawned update"}));
}

// A press outside the container takes the press from all its children.
TEST_F(UIContainerTest, APressOutsideTheContainerStealsTheFocusOfEveryChild) {
	RecordingElement *child = add("child");
	// Without this flag a layout by the container could pull the child back inside it.
	child->setPositionManually(true);
	child->setPos(0, 0); // outside the container, and under the mouse
	// The press and release callbacks are in the filter so that their absence from the log is
	// tested too.
	child->only = {"onMouseDownInside", "onFocusStolen", "onMouseUpInside"};
	log.clear();
	// The mouse at 20, 20 is over the 50 by 50 child but outside the container, which starts at
	// 100, 50.
	mouse.moveTo(20, 20).frame(&container);
	mouse.press().frame(&container);
	mouse.release().frame(&container);
	EXPECT_EQ(log, (Log{"child onFocusStolen"}));
}

TEST_F(UIContainerTest, EnablingAndDisablingReachesEveryChild) {
	RecordingElement *a = add("a");
	RecordingElement *b = add("b");
	a->only = b->only = {"onEnabled", "onDisabled"};
	log.clear();
	container.setEnabled(false);
	EXPECT_FALSE(b->isEnabled());
	container.setEnabled(true);
	EXPECT_EQ(log, (Log{"a onDisabled", "b onDisabled", "a onEnabled", "b onEnabled"}));
}

// ---- list operations ----------------------------------------------------------------------------

TEST_F(UIContainerTest, LookupByNameFindsTheFirstAndReportsAMissingOne) {
	RecordingElement *first = add("twin");
	add("twin");
	EXPECT_EQ(container.GetBaseUIElement("twin"), first);

	LogCapture capture;
	// Names are compared with regard to case, so "Twin" does not match "twin".
	EXPECT_EQ(container.GetBaseUIElement("Twin"), nullptr);
	EXPECT_EQ(capture.text(), "CBaseUIContainer ERROR: GetBaseUIElement() \"Twin\" does not exist!!!\n");
}

TEST_F(UIContainerTest, InsertingBeforeOrAfterAnIndexAndTheWarningWhenItIsMissing) {
	auto *lonely = new RecordingElement(0, 0, 5, 5, "lonely", &log);
	{
		LogCapture capture;
		// The element serves as its own index. It is not in the list, so the search for it must
		// fail.
		container.insertBaseUIElement(lonely, lonely);
		// The element is placed before the index is looked up: 100 + 0 and 50 + 0, although the
		// insert then fails.
		EXPECT_EQ(lonely->getPos(), Vector2(100, 50)); // placed all the same, and still the caller's
		container.insertBaseUIElementBack(lonely, lonely);
		EXPECT_EQ(capture.text(), "Warning: CBaseUIContainer::insertBaseUIElement() couldn't find index\n"
		                          "Warning: CBaseUIContainer::insertBaseUIElementBack() couldn't find index\n");
	}
	EXPECT_TRUE(container.getElements().empty());

	RecordingElement *a = add("a");
	RecordingElement *c = add("c");
	container.insertBaseUIElement(lonely, c);
	auto *d = new RecordingElement(0, 0, 5, 5, "d", &log);
	// Back means directly behind the index, not at the end: a, c became a, lonely, c, and d now
	// goes between a and lonely.
	container.insertBaseUIElementBack(d, a);
	EXPECT_EQ(container.getElements(), (std::vector<CBaseUIElement *>{a, d, lonely, c}));
}

TEST_F(UIContainerTest, RemovingAnElementListedTwiceRemovesTheFirstEntryOnly) {
	RecordingElement *a = add("a");
	RecordingElement *b = add("b");
	// Adding does not look for duplicates: the list is now a, b, a.
	container.addBaseUIElement(a);
	container.removeBaseUIElement(a);
	EXPECT_EQ(container.getElements(), (std::vector<CBaseUIElement *>{b, a}));

	// The second entry has to go as well before a is deleted below, or the container would keep a
	// pointer to a dead element.
	container.removeBaseUIElement(a);
	LogCapture capture;
	container.removeBaseUIElement(a);
	// An element that is not listed is not deleted, so a is still alive for the delete at the end.
	container.deleteBaseUIElement(a);
	EXPECT_EQ(capture.text(), "Warning: CBaseUIContainer::removeBaseUIElement() couldn't find element\n"
	                          "Warning: CBaseUIContainer::deleteBaseUIElement() couldn't find element\n");
	EXPECT_EQ(container.getElements(), (std::vector<CBaseUIElement *>{b}));
	delete a; // handed back
}

TEST_F(UIContainerTest, TheContainerDeletesItsChildrenButNotThoseItWasEmptiedOf) {
	int deaths = 0;
	auto make = [&](const char *name) {
		auto *e = new DyingElement(0, 0, 5, 5, name, &log);
		e->deaths = &deaths;
		return e;
	};
	// Both are made outside the block because they outlive the owner.
	DyingElement *kept = make("kept");
	DyingElement *forgotten = make("forgotten");
	{
		CBaseUIContainer owner;
		owner.addBaseUIElement(make("a"));
		DyingElement *b = make("b");
		owner.addBaseUIElement(b);
		owner.deleteBaseUIElement(b);
		EXPECT_EQ(deaths, 1);
		// A null element is ignored, so the list still holds just "a", which clear() then deletes
		// as the second death.
		owner.addBaseUIElement(nullptr);
		EXPECT_EQ(owner.getElements().size(), 1u);
		owner.clear();
		EXPECT_EQ(deaths, 2);
		owner.addBaseUIElement(forgotten);
		owner.addBaseUIElement(kept);
		// Removing hands the element back alive, which is why it can be added again on the next
		// line.
		owner.removeBaseUIElement(kept);
		owner.addBaseUIElement(kept);
		// This drops the entries without deleting them, unlike clear(), and the container can be
		// used again afterwards: "d" goes in next and dies with the owner.
		owner.empty();
		owner.addBaseUIElement(make("d"));
	}
	EXPECT_EQ(deaths, 3); // "d"; the two it was emptied of are still ours
	delete kept;
	delete forgotten;
}

TEST_F(UIContainerTest, TheDebugOutlineIsFourWhiteLinesOnTheBounds) {
	CBaseUIContainer box(10.5f, 20.9f, 100, 50);
	box.drawDebug(&g);
	// The corners are cut to whole pixels, not rounded: 10.5 and 20.9 give 10 and 20, and the far
	// edges 110.5 and 70.9 give 110 and 70.
	EXPECT_EQ(g.calls, (Log{"color ffffffff", "line 10 20 110 20", "line 10 20 10 70",
	                        "line 10 70 110 70", "line 110 20 110 70"}));
}
