// Scope profiler: node tree, budget groups and the `vprof` switch.
#include "Profiler.h"

#include <cstring>

#include "ConVar.h"
#include "Engine.h"
#include "EngineString.h"
#include "Timer.h"

namespace {

// A fatal profiler limit: tell the user and ask the engine to quit; the frame finishes without
// the new scope.
void fatalLimit(const char *message) {
	Engine::showMessageErrorFatal(EngineString("Engine"), EngineString(message));
	// Quitting is a request the engine object answers; without an engine there is nobody to ask.
	if (engine != nullptr) engine->shutdown();
}

Profiler g_profiler(true);

}  // namespace

Profiler *profiler = &g_profiler;

// Defined after g_profiler, so the profiler is constructed before this switch can call it. A value
// of 1 switches on; 0 or -1 switches off.
ConVar vprof("vprof", false, FCVAR_NONE, "enables/disables the visual profiler",
             [](EngineString /*oldValue*/, EngineString newValue) { profiler->onEnabledChange(newValue.toFloat() > 0.0f); });

// ---- nodes ---------------------------------------------------------------------------------------------

void ProfilerNode::enterScope(double now) {
	if (nesting++ == 0)
		startTime = now;
}

bool ProfilerNode::exitScope(double now) {
	// When a scope re-enters itself, nesting goes 1, 2, 1, 0. The inner exit returns false, so the
	// profiler stays on this node, and only the last exit stores a time.
	if (--nesting == 0) {
		const double elapsed = now - startTime;
		startTime = elapsed;
		lastTime = elapsed;
		return true;
	}
	return false;
}

// ---- profiler ------------------------------------------------------------------------------------------

Profiler::Profiler(bool deferStart, Clock clock)
    : numGroups(6), groupNames{"Root", "Sleep", "WndProc", "Update", "Draw", "SwapBuffers"}, deferStart(deferStart),
      root("Root", 0, nullptr), current(&root), clock(clock != nullptr ? clock : &Timer::monotonicSeconds) {}

// An open scope keeps the start time read from the old clock, so change clocks only while no scope
// is open.
void Profiler::setClock(Clock newClock) { clock = newClock != nullptr ? newClock : &Timer::monotonicSeconds; }

const char *Profiler::getGroupName(int groupId) const {
	if (groupId < 0 || groupId >= numGroups)
		return nullptr;
	return groupNames[groupId];
}

int Profiler::findOrAddGroup(const char *name) {
	if (name != nullptr) {
		for (int i = 0; i < numGroups; i++) {
			if (groupNames[i] != nullptr && std::strcmp(groupNames[i], name) == 0)
				return i;
		}
	}
	if (numGroups >= VPROF_MAX_NUM_BUDGETGROUPS) {
		fatalLimit("Increase VPROF_MAX_NUM_BUDGETGROUPS");
		return -1;
	}
	// Only the pointer is stored, so the text must outlive the profiler. The first group added
	// after the six built-in ones gets id 6.
	groupNames[numGroups] = name;
	return numGroups++;
}

ProfilerNode *Profiler::getSubNode(ProfilerNode *parent, const char *name, const char *group) {
	for (ProfilerNode *child = parent->child; child != nullptr; child = child->sibling) {
		if (child->name == name)
			return child;
	}
	// The search covers only this parent's children, so one name under two parents takes two
	// nodes. Nodes are never given back, so the pool must hold every distinct position reached
	// during the run.
	if (numNodesInUse >= VPROF_MAX_NUM_NODES) {
		fatalLimit("Increase VPROF_MAX_NUM_NODES");
		return nullptr;
	}
	ProfilerNode *node = &nodes[numNodesInUse++];
	*node = ProfilerNode(name, findOrAddGroup(group), parent);
	node->sibling = parent->child;
	parent->child = node;
	return node;
}

void Profiler::enterScopeInternal(const char *name, const char *group) {
	// Direct recursion stays on the current node and only deepens its nesting; any other name
	// moves down to a child.
	if (current->name != name) {
		ProfilerNode *sub = getSubNode(current, name, group);
		if (sub == nullptr)
			return;
		current = sub;
	}
	current->enterScope(now());
	atRoot = (current == &root);
}

void Profiler::exitScopeInternal() {
	if (current->exitScope(now()))
		current = current->parent;
	// After switching off mid-frame, this stays false until the open scopes have unwound. Until
	// then new marks are still recorded, which keeps enters and exits paired.
	atRoot = (current == &root);
}

void Profiler::beginFrame() {
	if (startPending) {
		startPending = false;
		root.enterScope(now());
	}
	// Readers get times that hold still for the whole frame while lastTime keeps changing. A node
	// not entered since the last copy keeps its earlier time.
	if (enabledCount > 0) {
		for (int i = 0; i < numNodesInUse; i++)
			nodes[i].frameTime = nodes[i].lastTime;
	}
}

void Profiler::onEnabledChange(bool on) {
	// A pending start counts as on, so repeated requests are ignored and enabledCount moves only
	// between 0 and 1.
	const bool currentlyOn = (enabledCount != 0) || startPending;
	if (on == currentlyOn)
		return;

	if (on) {
		enabledCount++;
		if (deferStart)
			startPending = true;
		else
			root.enterScope(now());
		return;
	}

	enabledCount--;
	if (enabledCount == 0) {
		// A start still pending has not entered the root; exiting it here would take its nesting
		// from 0 to -1.
		if (!startPending)
			root.exitScope(now());
		startPending = false;
	}
}

double Profiler::sumTimeForGroupRecursive(const ProfilerNode *first, int groupId) {
	double sum = 0.0;
	for (const ProfilerNode *node = first; node != nullptr; node = node->sibling) {
		if (node->groupId == groupId) {
			// A group's time is counted at its outermost node; what lies inside or beside it in
			// this list is not added again.
			sum += node->frameTime;
			break;
		}
		// For siblings Draw (5 ms, no children) and Update (3 ms), asking for Update gets 0 from
		// below Draw, then adds 3 and stops.
		sum += sumTimeForGroupRecursive(node->child, groupId);
	}
	return sum;
}

double Profiler::sumTimeForGroup(int groupId) const {
	// The root stays open while profiling runs and beginFrame() copies only pool nodes, so the
	// newest top-level node's time is used instead.
	if (groupId == root.groupId)
		return root.child != nullptr ? root.child->frameTime : root.frameTime;
	return sumTimeForGroupRecursive(root.child, groupId);
}
