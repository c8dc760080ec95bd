// The engine's scope profiler: where each frame's time goes.
//
// Code marks scopes with a static name and a budget group ("Update", "Draw", ...), usually through
// VPROF_BUDGET. While `vprof` is on the profiler keeps a tree of scope nodes with their times, and
// the visual profiler overlay reads the tree, the per-group sums and the group table. Profiling
// starts at the frame begin after `vprof` is switched on; switching it off mid-frame lets the open
// scopes close as the frame unwinds. While off, a scope mark costs one test.
//
// Nodes are matched by the address of their name, not its text: two scopes with equal text in
// different static strings are two nodes. All nodes come from a fixed pool; nothing allocates.
// Main thread only.
#pragma once

#define VPROF_MAX_NUM_BUDGETGROUPS 32
#define VPROF_MAX_NUM_NODES 32

class Profiler;

class ProfilerNode {
public:
	ProfilerNode() = default;
	ProfilerNode(const char *name, int groupId, ProfilerNode *parent) : name(name), groupId(groupId), parent(parent) {}

	// Only the outermost entry of a nested scope takes the time.
	void enterScope(double now);
	// True when the outermost entry was left; the elapsed time is then stored.
	bool exitScope(double now);

	const char *getName() const { return name; }
	int getGroupId() const { return groupId; }
	const ProfilerNode *getParent() const { return parent; }
	const ProfilerNode *getFirstChild() const { return child; }
	const ProfilerNode *getNextSibling() const { return sibling; }
	int getNesting() const { return nesting; }
	// Elapsed time of the last completed outermost scope, and its copy taken at the last frame begin.
	double getLastTime() const { return lastTime; }
	double getFrameTime() const { return frameTime; }

private:
	friend class Profiler;

	const char *name = nullptr;
	int groupId = 0;
	ProfilerNode *parent = nullptr;
	ProfilerNode *child = nullptr;    // newest child first
	ProfilerNode *sibling = nullptr;
	int nesting = 0;
	double startTime = 0.0;           // start of the outermost entry, then its elapsed time
	double lastTime = 0.0;
	double frameTime = 0.0;
};

class Profiler {
public:
	// Seconds from any fixed origin.
	using Clock = double (*)();

	// With deferStart, switching on waits for the next beginFrame(). A null clock uses the
	// process's monotonic clock.
	explicit Profiler(bool deferStart, Clock clock = nullptr);
	Profiler(const Profiler &) = delete;
	Profiler &operator=(const Profiler &) = delete;

	void setClock(Clock clock);

	// Group id of the name (compared by text), appended when new. The 33rd group is fatal.
	int findOrAddGroup(const char *name);

	// The frame loop calls this at the start of every iteration.
	void beginFrame();

	// Scope marks; every enter is paired with an exit in the same function.
	void enterScope(const char *name, const char *group) {
		if (isRunning() || !atRoot)
			enterScopeInternal(name, group);
	}
	void exitScope() {
		if (!atRoot)
			exitScopeInternal();
	}

	// What `vprof` switching on or off does.
	void onEnabledChange(bool on);

	// Frame time of a group as the overlay shows it (group 0: the whole frame).
	double sumTimeForGroup(int groupId) const;

	bool isEnabled() const { return enabledCount > 0; }
	bool isRunning() const { return enabledCount != 0 && !startPending; }
	bool isAtRoot() const { return atRoot; }

	int getNumGroups() const { return numGroups; }
	const char *getGroupName(int groupId) const;
	const ProfilerNode *getRoot() const { return &root; }
	int getNumNodes() const { return numNodesInUse; }

private:
	void enterScopeInternal(const char *name, const char *group);
	void exitScopeInternal();
	ProfilerNode *getSubNode(ProfilerNode *parent, const char *name, const char *group);
	double now() const { return clock(); }
	static double sumTimeForGroupRecursive(const ProfilerNode *first, int groupId);

	int numGroups;
	const char *groupNames[VPROF_MAX_NUM_BUDGETGROUPS];
	bool deferStart;
	int enabledCount = 0;
	bool startPending = false;
	bool atRoot = true;
	ProfilerNode root;
	ProfilerNode *current;
	int numNodesInUse = 0;
	ProfilerNode nodes[VPROF_MAX_NUM_NODES];
	Clock clock;
};

// The engine's profiler, constructed by static initialisation (with deferred start).
extern Profiler *profiler;

// Enters a profiler scope for the rest of the enclosing block.
class ProfilerScope {
public:
	ProfilerScope(const char *name, const char *group) { profiler->enterScope(name, group); }
	~ProfilerScope() { profiler->exitScope(); }
	ProfilerScope(const ProfilerScope &) = delete;
	ProfilerScope &operator=(const ProfilerScope &) = delete;
};

#define VPROF_CONCAT_INNER(a, b) a##b
#define VPROF_CONCAT(a, b) VPROF_CONCAT_INNER(a, b)
#define VPROF_BUDGET(name, group) ProfilerScope VPROF_CONCAT(vprofScope, __LINE__)(name, group)
#define VPROF(name) VPROF_BUDGET(name, "Root")
