// The shared-ownership container: slot order of adds and inserts, who deletes an element, the
// parent links, the search by name through nested containers, and the warning and error lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/CBaseUIContainerBase.h"
#include "support/LogCapture.h"
#include "support/WidgetFixture.h"

namespace {

using Log = std::vector<std::string>;

// Counts its own destruction.
class DyingElement : public RecordingElement {
public:
	DyingElement(const char *name, Log *log, int *deaths) : RecordingElement(0, 0, 10, 10, name, log), m_deaths(deaths) {}
	~DyingElement() override { (*m_deaths)++; }

private:
	int *m_deaths;
};

// Writes down what it is told was added.
class NotingContainer : public CBaseUIContainerBase {
public:
	using CBaseUIContainerBase::CBaseUIContainerBase;
	void onElementAdded(CBaseUIElement *element) override { added.push_back(element->getName().toUtf8()); }
	std::vector<std::string> added;
};

struct ContainerBaseTest : WidgetFixture {
	NotingContainer container{"outer"};
	int deaths = 0;

	DyingElement *make(const char *name) {
		auto *e = new DyingElement(name, &log, &deaths);
		e->only = {"update", "draw"};
		return e;
	}

	Log order() const {
		Log names;
		for (const auto &slot : container.getSlots()) names.push_back(slot->getName().toUtf8());
		return names;
	}
};

}  // namespace

// ---- adding and inserting ---------------------------------------------------------------------

TEST_F(ContainerBaseTest, AddsGoToTheEndOrTheFrontAndSetTheParent) {
	DyingElement *a = make("A");
	EXPECT_EQ(container.addSlot(a), &container);
	container.addSlot(make("B"))->addSlot(make("F"), true);
	EXPECT_EQ(order(), (Log{"F", "A", "B"}));
	EXPECT_EQ(a->getParent(), &container);
	EXPECT_EQ(container.added, (Log{"A", "B", "F"}));

	EXPECT_EQ(container.addSlot(static_cast<CBaseUIElement *>(nullptr)), &container);
	EXPECT_EQ(container.addSlot(std::shared_ptr<CBaseUIElement>()), &container);
	EXPECT_EQ(order(), (Log{"F", "A", "B"}));
	EXPECT_EQ(container.added.size(), 3u);
}

// Every form of insert puts the new slot before the index element, or directly behind it.
TEST_F(ContainerBaseTest, InsertPlacesTheElementBeforeOrBehindTheIndexInEveryForm) {
	struct Case {
		const char *what;
		bool sharedElement;
		bool sharedIndex;
		bool after;
		Log expected;
	};
	const Case cases[] = {
	    {"plain, plain, after", false, false, true, {"A", "B", "D", "C"}},
	    {"plain, plain, before", false, false, false, {"A", "D", "B", "C"}},
	    {"shared, plain, after", true, false, true, {"A", "B", "D", "C"}},
	    {"plain, shared, before", false, true, false, {"A", "D", "B", "C"}},
	    {"shared, shared, after", true, true, true, {"A", "B", "D", "C"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		container.clear();
		auto b = std::shared_ptr<CBaseUIElement>(make("B"));
		container.addSlot(make("A"))->addSlot(b)->addSlot(make("C"));

		DyingElement *d = make("D");
		if (c.sharedElement && c.sharedIndex)
			container.insertSlot(std::shared_ptr<CBaseUIElement>(d), b, c.after);
		else if (c.sharedElement)
			container.insertSlot(std::shared_ptr<CBaseUIElement>(d), b.get(), c.after);
		else if (c.sharedIndex)
			container.insertSlot(d, b, c.after);
		else
			container.insertSlot(d, b.get(), c.after);
		EXPECT_EQ(order(), c.expected);
		EXPECT_EQ(d->getParent(), &container);
		EXPECT_EQ(container.added.back(), "D");
	}
}

// Only the two forms whose element and index are alike warn; a plain element that did not go in
// stays the caller's.
TEST_F(ContainerBaseTest, InsertWithAnUnlistedIndexChangesNothingAndWarnsForLikeForms) {
	container.addSlot(make("A"));
	auto x = std::shared_ptr<CBaseUIElement>(make("X"));
	DyingElement *d = make("D");

	LogCapture capture;
	container.insertSlot(d, x.get(), false);
	EXPECT_TRUE(capture.contains("Warning: outer::insertSlot() couldn't find index: X\n"));
	capture.clear();
	container.insertSlot(std::shared_ptr<CBaseUIElement>(make("E")), x, true);
	EXPECT_TRUE(capture.contains("Warning: outer::insertSlot() couldn't find index: X\n"));
	capture.clear();
	container.insertSlot(d, x, false);
	container.insertSlot(std::shared_ptr<CBaseUIElement>(make("G")), x.get(), false);
	EXPECT_EQ(capture.text(), "");

	EXPECT_EQ(order(), (Log{"A"}));
	EXPECT_EQ(d->getParent(), nullptr);
	EXPECT_EQ(deaths, 2); // E and G went with their temporary shares; D was never taken
	delete d;
}

TEST_F(ContainerBaseTest, InsertWithANullElementOrIndexDoesNothing) {
	DyingElement *a = make("A");
	container.addSlot(a);
	container.insertSlot(static_cast<CBaseUIElement *>(nullptr), a, true);
	// A rejected insert takes nothing over: the element stays the caller's.
	std::unique_ptr<DyingElement> b(make("B"));
	container.insertSlot(b.get(), static_cast<CBaseUIElement *>(nullptr), true);
	EXPECT_EQ(order(), (Log{"A"}));
	EXPECT_EQ(deaths, 0);
	EXPECT_EQ(b->getParent(), nullptr);
}

// ---- ownership ----------------------------------------------------------------------------------

TEST_F(ContainerBaseTest, RemovingTheLastShareDeletesTheElementWhileACallerShareKeepsIt) {
	DyingElement *only = make("only");
	auto kept = std::shared_ptr<CBaseUIElement>(make("kept"));
	container.addSlot(only)->addSlot(kept);

	container.removeElement(only);
	EXPECT_EQ(deaths, 1);
	container.removeElement(kept);
	EXPECT_EQ(deaths, 1);
	EXPECT_EQ(kept->getParent(), nullptr);
	EXPECT_TRUE(container.getSlots().empty());

	LogCapture capture;
	container.removeElement(kept);
	EXPECT_TRUE(capture.contains("Warning: CBaseUIContainerBase::removeElement() couldn't find element\n"));
}

// One element in two containers: it lives until both have let go, and its parent is the one
// that added it last.
TEST_F(ContainerBaseTest, AnElementInTwoContainersLivesUntilBothLetGo) {
	auto second = std::make_unique<CBaseUIContainerBase>("second");
	DyingElement *shared = make("shared");
	container.addSlot(shared);
	second->addSlot(shared); // the same plain pointer again joins the existing share
	EXPECT_EQ(shared->getParent(), second.get());

	container.clear();
	EXPECT_EQ(deaths, 0);
	EXPECT_EQ(shared->getParent(), nullptr);
	second.reset(); // the destructor drops its share without touching the parent
	EXPECT_EQ(deaths, 1);
}

TEST_F(ContainerBaseTest, ClearAndTheDestructorDropEveryShare) {
	auto kept = std::shared_ptr<CBaseUIElement>(make("kept"));
	{
		CBaseUIContainerBase scoped("scoped");
		scoped.addSlot(make("a"))->addSlot(kept);
		EXPECT_EQ(kept->getParent(), &scoped);
	}
	EXPECT_EQ(deaths, 1);
	EXPECT_EQ(kept.use_count(), 1);

	container.addSlot(make("b"))->addSlot(kept);
	container.clear();
	EXPECT_EQ(deaths, 2);
	EXPECT_EQ(kept->getParent(), nullptr);
}

// ---- finding by name ----------------------------------------------------------------------------

// [N (holding X), Y]: the nested search ends inside N whatever it finds there.
TEST_F(ContainerBaseTest, NestedSearchStopsInTheFirstNestedContainer) {
	auto *nested = new CBaseUIContainerBase("N");
	DyingElement *x = make("X");
	nested->addSlot(x);
	DyingElement *y = make("Y");
	container.addSlot(nested)->addSlot(y);

	EXPECT_EQ(container.getSlotByElementName("X", true), x);
	EXPECT_EQ(container.getSharedSlotByElementName("X", true).get(), x);
	EXPECT_EQ(container.getSlotByElementName("N", true), nested);
	EXPECT_EQ(container.getSlotByElementName("Y", false), y);

	LogCapture capture;
	EXPECT_EQ(container.getSlotByElementName("Y", true), nullptr);
	EXPECT_EQ(capture.lines(), (Log{"Error: CBaseUIContainerBase::getSlotByElementName() \"Y\" does not exist!!!"}));
	capture.clear();
	EXPECT_EQ(container.getSharedSlotByElementName("X", false), nullptr);
	EXPECT_EQ(capture.lines(), (Log{"Error: CBaseUIContainerBase::getSlotByElementName() \"X\" does not exist!!!"}));
}

// ---- frame --------------------------------------------------------------------------------------

TEST_F(ContainerBaseTest, UpdateAndDrawGoToEverySlotInOrderWhileVisible) {
	DyingElement *hidden = make("hidden");
	hidden->setVisible(false);
	hidden->setDrawManually(true); // the container tests neither flag of its children
	container.addSlot(make("a"))->addSlot(hidden);

	mouse.frame(&container);
	container.draw(&g);
	EXPECT_EQ(log, (Log{"a update", "hidden update", "a draw", "hidden draw"}));
	EXPECT_TRUE(g.named("pushclip").empty());

	log.clear();
	container.setVisible(false);
	mouse.frame(&container);
	container.draw(&g);
	EXPECT_TRUE(log.empty());
}

TEST_F(ContainerBaseTest, ClippingWrapsTheChildrenInTheContainerRectangle) {
	container.setPos(10, 20)->setSize(100, 50);
	container.addSlot(make("a"));
	container.setClipping(true);
	container.draw(&g);
	EXPECT_EQ(g.calls, (Log{"pushclip 11 21 99 50", "popclip"}));
	EXPECT_EQ(log, (Log{"a draw"}));
}

TEST_F(ContainerBaseTest, MovingOrResizingLeavesTheChildrenWhereTheyAre) {
	DyingElement *a = make("a");
	a->setPos(5, 5);
	container.addSlot(a);
	container.setPos(10, 10)->setSize(200, 200);
	EXPECT_EQ(a->getPos(), Vector2(5, 5));
}
