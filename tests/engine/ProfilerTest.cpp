// The profiler's node tree, its start and stop at frame boundaries, group sums and limits.
#include <gtest/gtest.h>

#include "ConVar.h"
#include "Profiler.h"
#include "platform/MessageBoxSink.h"
#include "support/HeadlessEngine.h"
#include "support/ProfilerScopes.h"
#include "support/LogCapture.h"

namespace {

using namespace profiler_test;

// Searches direct children only and compares name pointers, not text, so callers must pass the
// same constant they gave to enterScope. Returns null when there is no such child.
const ProfilerNode *child(const ProfilerNode *node, const char *name) {
	for (const ProfilerNode *c = node->getFirstChild(); c != nullptr; c = c->getNextSibling())
		if (c->getName() == name)
			return c;
	return nullptr;
}

// Drives a profiler with a clock that moves only when a test changes g_now, so expected times are
// exact. The error boxes are shared between tests and are cleared here, so that counts start from
// zero.
class ProfilerTest : public ::testing::Test {
protected:
	ProfilerTest() {
		g_now = 0.0;
		MessageBoxSink::clear();
	}

	// One frame of the engine's loop: 1 s update, 2 s paint with 0.5 s of buffer swap inside the
	// app's 1 s draw, 0.25 s of sleeping.
	void runFrame(Profiler &p) {
		// Creates six nodes when recording. The kPaint scope lasts 0.5 + 0.5 + 0.5 + 0.5 = 2 s,
		// and the kMain scope 1 + 2 + 0.25 = 3.25 s. The steps are binary fractions, so the sums
		// have no rounding error.
		p.beginFrame();
		p.enterScope(kMain, "Root");
		p.enterScope(kUpdate, "Update");
		g_now += 1.0;
		p.exitScope();
		p.enterScope(kPaint, "Draw");
		g_now += 0.5;
		p.enterScope(kAppDraw, "Draw");
		g_now += 0.5;
		p.enterScope(kSwap, "SwapBuffers");
		g_now += 0.5;
		p.exitScope();
		p.exitScope();
		g_now += 0.5;
		p.exitScope();
		p.enterScope(kLimiter, "Sleep");
		g_now += 0.25;
		p.exitScope();
		p.exitScope();
	}

	// With true, switching on takes effect only at the next beginFrame.
	Profiler p{true, &fakeClock};
};

}  // namespace

// The six groups exist before any scope is entered, so groups added later start at index 6.
TEST_F(ProfilerTest, OffRecordsNothing) {
	runFrame(p);
	runFrame(p);
	EXPECT_EQ(p.getNumNodes(), 0);
	EXPECT_TRUE(p.isAtRoot());
	EXPECT_EQ(p.getNumGroups(), 6);
	EXPECT_STREQ(p.getGroupName(5), "SwapBuffers");
}

TEST_F(ProfilerTest, SwitchingOnMidFrameWaitsForTheNextFrameBegin) {
	p.beginFrame();
	p.enterScope(kMain, "Root");
	// isEnabled tells what was asked for, isRunning whether recording has begun. Starting here
	// would record exits for scopes whose entry was never seen.
	p.onEnabledChange(true);
	EXPECT_TRUE(p.isEnabled());
	EXPECT_FALSE(p.isRunning());
	p.enterScope(kUpdate, "Update");
	p.exitScope();
	p.exitScope();
	EXPECT_EQ(p.getNumNodes(), 0);

	runFrame(p);
	EXPECT_TRUE(p.isRunning());
	EXPECT_EQ(p.getNumNodes(), 6);
	const ProfilerNode *main = child(p.getRoot(), kMain);
	ASSERT_NE(main, nullptr);
	// The last time is stored when the scope closes, and beginFrame then publishes it as the frame
	// time. Readers thus see the values of a completed frame.
	EXPECT_DOUBLE_EQ(main->getLastTime(), 3.25);
	EXPECT_EQ(main->getFrameTime(), 0.0);  // frame times are taken at the next frame begin
	p.beginFrame();
	EXPECT_DOUBLE_EQ(main->getFrameTime(), 3.25);
	EXPECT_EQ(p.getRoot()->getFrameTime(), 0.0);
}

TEST_F(ProfilerTest, GroupSumsCountEachGroupAtItsOutermostNode) {
	p.onEnabledChange(true);
	runFrame(p);
	p.beginFrame();
	EXPECT_DOUBLE_EQ(p.sumTimeForGroup(0), 3.25);  // the whole frame
	EXPECT_DOUBLE_EQ(p.sumTimeForGroup(p.findOrAddGroup("Update")), 1.0);
	// kPaint (2 s) contains kAppDraw (1 s) and both belong to "Draw"; adding both would give 3 s.
	// Different groups do overlap: the 0.5 s of "SwapBuffers" also lies within "Draw", so the
	// group sums can exceed the frame.
	EXPECT_DOUBLE_EQ(p.sumTimeForGroup(p.findOrAddGroup("Draw")), 2.0);  // App::draw not added again
	EXPECT_DOUBLE_EQ(p.sumTimeForGroup(p.findOrAddGroup("SwapBuffers")), 0.5);
	EXPECT_DOUBLE_EQ(p.sumTimeForGroup(p.findOrAddGroup("Sleep")), 0.25);
	EXPECT_DOUBLE_EQ(p.sumTimeForGroup(p.findOrAddGroup("WndProc")), 0.0);

	// A profiler that never ran has no child nodes to sum and must still answer with zero.
	const Profiler fresh(true, &fakeClock);
	EXPECT_EQ(fresh.sumTimeForGroup(0), 0.0);
}

TEST_F(ProfilerTest, SwitchingOffMidFrameLetsOpenScopesClose) {
	p.onEnabledChange(true);
	runFrame(p);
	p.beginFrame();
	p.enterScope(kMain, "Root");
	p.enterScope(kUpdate, "Update");
	// The two open scopes still have exits to come, so recording goes on until the last of them
	// returns to the root, although isEnabled is already false.
	p.onEnabledChange(false);
	EXPECT_FALSE(p.isEnabled());
	EXPECT_FALSE(p.isAtRoot());
	g_now += 7.0;
	p.exitScope();
	p.exitScope();
	EXPECT_TRUE(p.isAtRoot());
	// The 7 s replace the 1 s that runFrame left in this node.
	EXPECT_DOUBLE_EQ(child(child(p.getRoot(), kMain), kUpdate)->getLastTime(), 7.0);
	EXPECT_EQ(p.getRoot()->getNesting(), 0);

	// Back at the root nothing more is recorded.
	const char kLate[] = "late";
	// Had this been recorded, it would have added a seventh node.
	p.enterScope(kLate, "Update");
	p.exitScope();
	EXPECT_TRUE(p.isAtRoot());
	EXPECT_EQ(p.getNumNodes(), 6);

	// Exits without a matching entry at the root do nothing.
	p.exitScope();
	EXPECT_TRUE(p.isAtRoot());
}

TEST_F(ProfilerTest, WithoutDeferredStartTheRootStartsAtOnce) {
	Profiler immediate(false, &fakeClock);
	immediate.onEnabledChange(true);
	EXPECT_TRUE(immediate.isRunning());
	EXPECT_EQ(immediate.getRoot()->getNesting(), 1);
	// A second start would raise the root's nesting to 2, and the single switch-off below would
	// then leave it open.
	immediate.onEnabledChange(true);  // already on: nothing
	EXPECT_EQ(immediate.getRoot()->getNesting(), 1);
	g_now = 4.0;
	immediate.onEnabledChange(false);
	EXPECT_EQ(immediate.getRoot()->getNesting(), 0);
	EXPECT_DOUBLE_EQ(immediate.getRoot()->getLastTime(), 4.0);
}

// Entering the current scope again raises its nesting instead of adding a child. The inner exit at
// 2 s only lowers the count, so the last time is still 0; the outer exit at 3 s stores the full 3
// s since the entry at 0.
TEST_F(ProfilerTest, RecursiveScopeKeepsOneNodeAndTimesTheOutermostEntry) {
	p.onEnabledChange(true);
	p.beginFrame();
	p.enterScope(kMain, "Root");
	g_now = 1.0;
	p.enterScope(kMain, "Root");
	EXPECT_EQ(p.getNumNodes(), 1);
	EXPECT_EQ(child(p.getRoot(), kMain)->getNesting(), 2);
	g_now = 2.0;
	p.exitScope();
	EXPECT_EQ(child(p.getRoot(), kMain)->getLastTime(), 0.0);
	g_now = 3.0;
	p.exitScope();
	EXPECT_DOUBLE_EQ(child(p.getRoot(), kMain)->getLastTime(), 3.0);
	EXPECT_TRUE(p.isAtRoot());
}

// Nodes are told apart by the address of their name: kScopeA and kScopeB hold equal text but give
// two nodes.
TEST_F(ProfilerTest, EqualTextInDifferentStringsMakesTwoNodes) {
	p.onEnabledChange(true);
	p.beginFrame();
	p.enterScope(kScopeA, "Update");
	p.exitScope();
	p.enterScope(kScopeB, "Update");
	p.exitScope();
	p.enterScope(kScopeA, "Update");
	p.exitScope();
	EXPECT_EQ(p.getNumNodes(), 2);
	// Newest child first.
	EXPECT_EQ(p.getRoot()->getFirstChild()->getName(), kScopeB);
	// Entering kScopeA again reuses its node and does not move it to the front.
	EXPECT_EQ(p.getRoot()->getFirstChild()->getNextSibling()->getName(), kScopeA);
}

TEST_F(ProfilerTest, GroupTableHolds32AndThe33rdIsFatal) {
	// Static storage keeps the names valid for as long as the profiler may refer to them.
	static char names[27][8];
	for (int i = 0; i < 26; i++) {
		std::snprintf(names[i], sizeof(names[i]), "g%d", i);
		EXPECT_EQ(p.findOrAddGroup(names[i]), 6 + i);
	}
	EXPECT_EQ(p.getNumGroups(), 32);
	// The literal is a different string from names[25], yet it finds index 31: groups are matched
	// by text, unlike nodes.
	EXPECT_EQ(p.findOrAddGroup("g25"), 31);  // by text
	EXPECT_EQ(p.findOrAddGroup("Draw"), 4);
	EXPECT_TRUE(MessageBoxSink::boxes().empty());

	LogCapture log;
	std::snprintf(names[26], sizeof(names[26]), "g26");
	EXPECT_EQ(p.findOrAddGroup(names[26]), -1);
	// A null name fails the same way in the full table and raises its own box, which is why two
	// are expected below.
	EXPECT_EQ(p.findOrAddGroup(nullptr), -1);
	EXPECT_TRUE(log.contains("FATAL ERROR: [Engine] | Increase VPROF_MAX_NUM_BUDGETGROUPS\n"));
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 2u);
	EXPECT_EQ(boxes[0].kind, MessageBoxSink::Kind::Fatal);
	EXPECT_EQ(boxes[0].title, "Engine");
	EXPECT_EQ(boxes[0].message, "Increase VPROF_MAX_NUM_BUDGETGROUPS");
}

TEST_F(ProfilerTest, The33rdNodeIsFatalAndItsScopeIsNotEntered) {
	// Each node needs a buffer of its own. Rewriting a single one would keep the address the same,
	// and every pass would find the first node again.
	static char names[33][8];
	p.onEnabledChange(true);
	p.beginFrame();
	for (int i = 0; i < 32; i++) {
		std::snprintf(names[i], sizeof(names[i]), "n%d", i);
		p.enterScope(names[i], "Update");
		p.exitScope();
	}
	EXPECT_EQ(p.getNumNodes(), 32);
	EXPECT_TRUE(MessageBoxSink::boxes().empty());

	LogCapture log;
	p.enterScope(names[0], "Update");  // an existing node is still found
	std::snprintf(names[32], sizeof(names[32]), "n32");
	// names[0] is open at this point, so the new node would become its child. The refusal leaves
	// names[0] current with nesting 1 and the count at 32.
	p.enterScope(names[32], "Update");
	EXPECT_EQ(child(p.getRoot(), names[0])->getNesting(), 1);
	EXPECT_TRUE(log.contains("FATAL ERROR: [Engine] | Increase VPROF_MAX_NUM_NODES\n"));
	ASSERT_EQ(MessageBoxSink::boxes().size(), 1u);
	EXPECT_EQ(MessageBoxSink::boxes()[0].message, "Increase VPROF_MAX_NUM_NODES");
	EXPECT_EQ(p.getNumNodes(), 32);
	MessageBoxSink::clear();
}

TEST(ProfilerGlobal, VprofSwitchesTheEngineProfiler) {
	ConVar *vprof = convar->getConVarByName("vprof", false);
	ASSERT_NE(vprof, nullptr);
	EXPECT_STREQ(vprof->getHelpstring().toUtf8(), "enables/disables the visual profiler");
	// The profiler is global, so the test relies on it being off at the start and switches it off
	// again at the end.
	ASSERT_FALSE(profiler->isEnabled());

	vprof->setValue(1.0f);
	EXPECT_TRUE(profiler->isEnabled());
	EXPECT_FALSE(profiler->isRunning());  // deferred to the next frame begin
	profiler->beginFrame();
	EXPECT_TRUE(profiler->isRunning());
	{
		// The macro's scope lasts until the end of the block, which returns the profiler to the
		// root.
		VPROF_BUDGET("ProfilerGlobalTest", "Update");
		EXPECT_FALSE(profiler->isAtRoot());
	}
	EXPECT_TRUE(profiler->isAtRoot());

	vprof->setValue(0.0f);
	EXPECT_FALSE(profiler->isEnabled());
	// No scope is open when it is switched off, so the root closes at once.
	EXPECT_EQ(profiler->getRoot()->getNesting(), 0);
}

// With an engine present, a full table also requests shutdown. The 26 names fill the table beside
// the six built-in groups without triggering it; only the next one does.
TEST(ProfilerFatal, ALimitAsksTheEngineToShutDown) {
	HeadlessEngine headless;
	Profiler p(false, fakeClock);
	static char names[27][8];
	for (int i = 0; i < 26; i++) {
		std::snprintf(names[i], sizeof(names[i]), "f%d", i);
		p.findOrAddGroup(names[i]);
	}
	EXPECT_FALSE(headless->isShuttingDown());
	std::snprintf(names[26], sizeof(names[26]), "f26");
	EXPECT_EQ(p.findOrAddGroup(names[26]), -1);
	EXPECT_TRUE(headless->isShuttingDown());
}
