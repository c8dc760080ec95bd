// The resource manager's registration, loader threads, completion on the main thread and
// deferred destruction, with a resource that records what ran where.
#include "resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ConVar.h"
#include "audio/Sound.h"
#include "platform/MessageBoxSink.h"
#include "resources/Resource.h"
#include "support/LogCapture.h"

namespace {

// A gate a test opens to let a blocked first half return.
struct Gate {
	// Guards open; entered is atomic instead, so a test can poll it without the lock.
	std::mutex mutex;
	std::condition_variable cv;
	bool open = false;
	std::atomic<bool> entered{false};

	// Announces the arrival before blocking, so a test can tell that the loader is inside the
	// first half. If release() came earlier, the predicate is already true and the call returns at
	// once.
	void wait() {
		entered = true;
		std::unique_lock<std::mutex> lock(mutex);
		cv.wait(lock, [this] { return open; });
	}
	// The gate stays open afterwards, so later waits pass straight through.
	void release() {
		std::lock_guard<std::mutex> lock(mutex);
		open = true;
		cv.notify_all();
	}
};

// Kept outside the resource so a test can still read it after the resource is deleted. The
// counters and the flag are atomic because loader threads and the test both touch them;
// asyncThread is plain and is written before asyncCalls rises, so read it only after seeing that
// counter move.
struct Record {
	std::atomic<int> asyncCalls{0};
	std::atomic<int> initCalls{0};
	std::atomic<bool> deleted{false};
	std::thread::id asyncThread;
	std::thread::id initThread;
	// Stays -1 if the main-thread half never ran.
	int initOrder = -1;
};

// Hands out increasing numbers to the main-thread halves across all resources; SetUp() restarts it
// at 0.
int g_initCounter = 0;

// Stands in for a real resource: it loads nothing and only notes the thread, count and order of
// its two halves. An optional gate holds the first half open, so a test can act while loading is
// in progress.
class RecordingResource : public Resource {
public:
	RecordingResource(Record &record, Gate *gate = nullptr) : record(record), gate(gate) {}
	~RecordingResource() override {
		// Called here because a virtual call from the base destructor would no longer reach this
		// class.
		destroy();
		record.deleted = true;
	}

protected:
	void initAsync() override {
		record.asyncThread = std::this_thread::get_id();
		// The wait comes before the counter, so asyncCalls stays 0 for as long as the gate is
		// closed.
		if (gate != nullptr) gate->wait();
		record.asyncCalls++;
		m_bAsyncReady = true;
	}
	void init() override {
		record.initThread = std::this_thread::get_id();
		record.initOrder = g_initCounter++;
		record.initCalls++;
		m_bReady = true;
	}
	void destroy() override {}

private:
	Record &record;
	Gate *gate;
};

ConVar *cv(const char *name) { return convar->getConVarByName(name, false); }

// Waits (bounded) until every record's first half has returned.
// Waits until the loader threads have finished the first half of these records' resources and
// marked their work done, so the next update sees them finished. The record's own counter moves
// inside the first half, a moment before the manager marks the item.
bool waitForAsync(const ResourceManager &rm, std::initializer_list<Record *> records) {
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (std::chrono::steady_clock::now() < deadline) {
		bool all = true;
		for (Record *r : records) all = all && r->asyncCalls.load() > 0;
		// Both conditions are needed: the counter shows that the first half ran, the manager's
		// number that the work is marked done. That number covers the whole manager, not just
		// these records.
		if (all && rm.getNumLoadingWorkDone() >= records.size()) return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return false;
}

// Drains the work list the way the skin loader does, bounded.
void drain(ResourceManager &rm) {
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	// The destroy queue is checked as well, because a resource destroyed during loading is deleted
	// by a later update. On timeout this returns silently, so callers must check the outcome
	// themselves.
	while ((rm.isLoading() || rm.getNumAsyncDestroyQueue() > 0) && std::chrono::steady_clock::now() < deadline) {
		rm.update();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

// Tests build their own ResourceManager, so a console variable set beforehand is in place when the
// manager is constructed.
class ResourceManagerTest : public ::testing::Test {
protected:
	void SetUp() override { g_initCounter = 0; }
	void TearDown() override {
		// Console variables outlive a test, so these return to their defaults. sv_cheats is not in
		// the list; a test that turns it on must turn it off.
		for (const char *name : {"rm_numthreads", "rm_warnings", "debug_rm", "rm_interrupt_on_destroy"}) cv(name)->setValue(cv(name)->getDefaultString());
	}
};

TEST_F(ResourceManagerTest, SynchronousLoadRunsBothHalvesInsideTheCall) {
	ResourceManager rm;
	Record record;
	auto *resource = new RecordingResource(record);
	rm.loadResource(resource, true);

	EXPECT_EQ(record.asyncCalls, 1);
	EXPECT_EQ(record.initCalls, 1);
	// Without an async request even the first half runs on the caller's thread, and no update() is
	// needed.
	EXPECT_EQ(record.asyncThread, std::this_thread::get_id());
	EXPECT_TRUE(resource->isReady());
	ASSERT_EQ(rm.getResources().size(), 1u);
	EXPECT_FALSE(rm.isLoading());
}

TEST_F(ResourceManagerTest, NoLoaderThreadsMakesAsyncRequestsSynchronous) {
	// A negative thread count is treated like 0.
	for (int threads : {0, -2}) {
		cv("rm_numthreads")->setValue(static_cast<float>(threads));
		ResourceManager rm;
		EXPECT_EQ(rm.getNumThreads(), 0u);
		Record record;
		// The request has no loader thread to go to, so the load completes inside the call.
		rm.requestNextLoadAsync();
		rm.loadResource(new RecordingResource(record), true);
		EXPECT_EQ(record.initCalls, 1) << threads;
		EXPECT_EQ(record.asyncThread, std::this_thread::get_id()) << threads;
		EXPECT_FALSE(rm.isLoading());
	}
}

TEST_F(ResourceManagerTest, ItemsAreDealtToThreadsInTurnAndFinishedOnePerUpdate) {
	ResourceManager rm;
	ASSERT_EQ(rm.getNumThreads(), 3u);

	Record records[4];
	for (Record &record : records) {
		// A request covers one load, so it is repeated for each item.
		rm.requestNextLoadAsync();
		rm.loadResource(new RecordingResource(record), true);
	}
	EXPECT_TRUE(rm.isLoading());
	ASSERT_TRUE(waitForAsync(rm, {&records[0], &records[1], &records[2], &records[3]}));

	for (Record &record : records) {
		EXPECT_NE(record.asyncThread, std::this_thread::get_id());
		EXPECT_EQ(record.initCalls, 0);  // the main-thread half waits for update
	}
	// With three threads, items 0, 1 and 2 go to different ones and item 3 returns to the thread
	// of item 0.
	EXPECT_EQ(records[0].asyncThread, records[3].asyncThread);
	EXPECT_NE(records[0].asyncThread, records[1].asyncThread);
	EXPECT_NE(records[1].asyncThread, records[2].asyncThread);
	EXPECT_NE(records[0].asyncThread, records[2].asyncThread);

	// Default limit: one main-thread half per update, in work-list order.
	for (int frame = 0; frame < 4; frame++) {
		rm.update();
		int done = 0;
		// Sums the second halves over all records: 1 after the first update, 4 after the last.
		for (Record &record : records) done += record.initCalls;
		EXPECT_EQ(done, frame + 1);
	}
	for (int i = 0; i < 4; i++) {
		// The order follows the calls to loadResource(), whichever thread finished first.
		EXPECT_EQ(records[i].initOrder, i);
		EXPECT_EQ(records[i].initThread, std::this_thread::get_id());
	}
	EXPECT_FALSE(rm.isLoading());
	EXPECT_EQ(rm.getResources().size(), 4u);
}

TEST_F(ResourceManagerTest, UnlimitedInitsFinishEverythingInOneUpdate) {
	ResourceManager rm;
	// Zero means no limit, not that nothing is finished.
	rm.setNumResourceInitPerFrameLimit(0);
	Record records[3];
	for (Record &record : records) {
		rm.requestNextLoadAsync();
		rm.loadResource(new RecordingResource(record), true);
	}
	// update() completes only items whose first half is done, so a single update proves the point
	// only after this wait.
	ASSERT_TRUE(waitForAsync(rm, {&records[0], &records[1], &records[2]}));
	rm.update();
	for (Record &record : records) EXPECT_EQ(record.initCalls, 1);
	EXPECT_FALSE(rm.isLoading());
}

TEST_F(ResourceManagerTest, UnmanagedRequestsAreConsumedOnePerCall) {
	ResourceManager rm;
	Record a, b, c;
	auto *ra = new RecordingResource(a);
	auto *rb = new RecordingResource(b);
	// Requests are counted rather than kept as a flag: two in a row cover the next two loads, and
	// the third is managed again.
	rm.requestNextLoadUnmanaged();
	rm.requestNextLoadUnmanaged();
	rm.loadResource(ra, true);
	rm.loadResource(rb, true);
	rm.loadResource(new RecordingResource(c), false);

	ASSERT_EQ(rm.getResources().size(), 1u);
	EXPECT_EQ(c.initCalls, 0);  // load false: registered only

	// Unmanaged resources are not in the list but can still be destroyed through the manager; with
	// no loading in progress they are deleted at once.
	rm.destroyResource(ra);
	rm.destroyResource(rb);
	EXPECT_TRUE(a.deleted);
	EXPECT_TRUE(b.deleted);
	EXPECT_EQ(rm.getResources().size(), 1u);
}

TEST_F(ResourceManagerTest, ResourceDestroyedWhileLoadingIsDeletedLaterWithoutItsMainThreadHalf) {
	// Turns on the log lines that the test looks for.
	cv("debug_rm")->setValue(1.0f);
	ResourceManager rm;
	Record record;
	Gate gate;
	auto *resource = new RecordingResource(record, &gate);
	resource->setName("job");
	rm.requestNextLoadAsync();
	rm.loadResource(resource, true);

	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (!gate.entered && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
	// Destroying only after the loader has entered the gate makes sure that the first half is
	// really under way.
	ASSERT_TRUE(gate.entered);

	LogCapture log;
	// The resource is interrupted and leaves the list at once, but deletion is put off because a
	// loader thread is still running its code.
	rm.destroyResource(resource);
	EXPECT_TRUE(resource->isInterrupted());
	EXPECT_TRUE(rm.getResources().empty());
	EXPECT_FALSE(record.deleted);
	EXPECT_TRUE(log.contains("Resource Manager: Scheduled async destroy of job\n"));

	// The gate is still closed, so this update finds the work unfinished and must leave the
	// resource alive.
	rm.update();
	EXPECT_TRUE(log.contains("Resource Manager: Waiting for async destroy of #0 ...\n"));
	EXPECT_FALSE(record.deleted);

	gate.release();
	// Opening the gate only lets the first half continue. The work must also be marked done before
	// the next update can delete the resource.
	ASSERT_TRUE(waitForAsync(rm, {&record}));
	rm.update();
	EXPECT_TRUE(log.contains("Resource Manager: Async destroy of #0\n"));
	EXPECT_TRUE(record.deleted);
	EXPECT_EQ(record.initCalls, 0);
	EXPECT_FALSE(rm.isLoading());
	EXPECT_EQ(rm.getNumAsyncDestroyQueue(), 0u);
}

TEST_F(ResourceManagerTest, InterruptOnDestroyCanBeTurnedOff) {
	// A cheat setting: it keeps its default (interrupt) unless cheats are on.
	ConVar *cheats = cv("sv_cheats");
	ASSERT_NE(cheats, nullptr);
	// Cheats go on first, otherwise the next line would leave the setting at its default.
	cheats->setValue(1.0f);
	cv("rm_interrupt_on_destroy")->setValue(0.0f);

	ResourceManager rm;
	Record record;
	Gate gate;
	auto *resource = new RecordingResource(record, &gate);
	rm.requestNextLoadAsync();
	rm.loadResource(resource, true);
	// There is no wait for the loader here: whether or not it has started, the closed gate keeps
	// the first half from finishing before the destroy.
	rm.destroyResource(resource);
	EXPECT_FALSE(resource->isInterrupted());
	gate.release();
	drain(rm);
	EXPECT_TRUE(record.deleted);
	cheats->setValue(0.0f);
}

TEST_F(ResourceManagerTest, ShutdownJoinsLoaderThreadsAndDeletesEverything) {
	// Declared outside the block so that they outlive the manager, whose destructor still runs
	// code that writes to them.
	Record loading, managed;
	Gate gate;
	{
		auto rm = std::make_unique<ResourceManager>();
		rm->loadResource(new RecordingResource(managed), true);
		rm->requestNextLoadAsync();
		rm->loadResource(new RecordingResource(loading, &gate), true);
		// Opens the gate from another thread, because the main thread blocks in reset() joining
		// the loaders and would otherwise wait forever.
		std::thread opener([&gate] {
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
			gate.release();
		});
		rm.reset();
		// A std::thread destroyed while still joinable ends the program.
		opener.join();
	}
	EXPECT_TRUE(managed.deleted);
	EXPECT_TRUE(loading.deleted);
	// Shutdown deletes a loaded item without running its main-thread half.
	EXPECT_EQ(loading.initCalls, 0);
}

TEST_F(ResourceManagerTest, DestroyingNullWarnsOnlyWithWarningsOn) {
	ResourceManager rm;
	for (bool warnings : {false, true}) {
		cv("rm_warnings")->setValue(warnings ? 1.0f : 0.0f);
		// A new capture on each pass, so a message from one setting cannot count for the other.
		LogCapture log;
		rm.destroyResource(nullptr);
		EXPECT_EQ(log.contains("RESOURCE MANAGER Warning: destroyResource(NULL)!\n"), warnings);
	}
}

TEST_F(ResourceManagerTest, ReloadRunsBothHalvesAgainOnTheCallingThread) {
	ResourceManager rm;
	Record record;
	auto *resource = new RecordingResource(record);
	rm.loadResource(resource, true);
	rm.reloadResources({resource});
	// Both counters go from 1 to 2 before the call returns, without an update().
	EXPECT_EQ(record.asyncCalls, 2);
	EXPECT_EQ(record.initCalls, 2);
}

TEST_F(ResourceManagerTest, NamedLoadReusesAnExistingNameAndConsumesTheRequests) {
	cv("rm_warnings")->setValue(1.0f);
	ResourceManager rm;
	// The file does not exist, yet the sound object is still created and registered under its
	// name.
	Sound *first = rm.loadSoundAbs("no_such_sound.wav", "SOUND");
	ASSERT_NE(first, nullptr);
	ASSERT_EQ(rm.getResources().size(), 1u);

	LogCapture log;
	rm.requestNextLoadUnmanaged();
	rm.requestNextLoadAsync();
	// The name is found, so other.wav is not loaded, and the two pending requests are spent
	// although nothing new was created.
	EXPECT_EQ(rm.loadSoundAbs("other.wav", "SOUND"), first);
	EXPECT_TRUE(log.contains("RESOURCE MANAGER: Resource \"SOUND\" already loaded!\n"));
	EXPECT_EQ(rm.getResources().size(), 1u);

	// Both requests were used up: the next load is managed and synchronous.
	Record record;
	rm.loadResource(new RecordingResource(record), true);
	EXPECT_EQ(rm.getResources().size(), 2u);
	EXPECT_EQ(record.asyncThread, std::this_thread::get_id());
	EXPECT_EQ(rm.getSound("SOUND"), first);
}

TEST_F(ResourceManagerTest, NamesOfAnotherTypeGiveNullAndMissingNamesWarn) {
	ResourceManager rm;
	Record record;
	auto *job = new RecordingResource(record);
	job->setName("JOB");
	rm.loadResource(job, true);

	EXPECT_EQ(rm.loadSoundAbs("x.wav", "JOB"), nullptr);  // nothing is created either
	EXPECT_EQ(rm.getResources().size(), 1u);
	EXPECT_EQ(rm.getSound("JOB"), nullptr);

	MessageBoxSink::clear();
	EXPECT_EQ(rm.getSound("job"), nullptr);  // names are case-sensitive
	// Warnings are off by default, so a missing name gives null without a box.
	EXPECT_TRUE(MessageBoxSink::boxes().empty());

	cv("rm_warnings")->setValue(1.0f);
	EXPECT_EQ(rm.getSound("NOPE"), nullptr);
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].kind, MessageBoxSink::Kind::Warning);
	EXPECT_EQ(boxes[0].title, "RESOURCE MANAGER: ");
	EXPECT_EQ(boxes[0].message, "Resource \"NOPE\" does not exist!");
}

}  // namespace
