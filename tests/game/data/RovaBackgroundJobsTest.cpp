// The background jobs on the resource manager's loader threads: the star calculator of one
// difficulty, the background-name lookup, and the live star data of a play.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "RovaGameServices.h"
#include "data/RovaBackgroundStarCacheLoader.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDatabaseBeatmapBackgroundImagePathLoader.h"
#include "data/RovaDatabaseBeatmapStarCalculator.h"
#include "data/RovaDifficultyCalculator.h"
#include "resources/ResourceManager.h"
#include "support/HeadlessEngine.h"
#include "support/LogCapture.h"
#include "support/ScopedConVar.h"

namespace {

using DB = RovaDatabaseBeatmap;

// Fixtures are found from the source tree, whatever the working directory, while writeMap() below
// writes into the working directory. fixture("") gives the folder itself with its trailing slash,
// the form a record's folder argument takes.
std::string fixture(const char *name) { return std::string(ROVA_SOURCE_DIR) + "/tests/game/data/fixtures/" + name; }

// A map of `objects` objects 300 ms apart from 1000 ms, every fifth one a short slider and the
// others circles, then (with spinnerEnd) a spinner ending at spinnerEnd.
std::string writeMap(const std::string &name, int objects, int spinnerEnd) {
	// The stream is closed when the function returns, so the file is complete on disk before a
	// caller hands its path to a job.
	std::ofstream out(name);
	out << "rova file format v14\n[Difficulty]\nCircleSize:4\nOverallDifficulty:7\nApproachRate:8\nSliderMultiplier:1.4\n"
	    << "[TimingPoints]\n0,500,4,2,0,100,1,0\n[HitObjects]\n";
	int t = 1000;
	// After the loop t stands one step past the last object, which is where the spinner starts: 40
	// objects leave t at 1000 + 40 * 300 = 13000.
	for (int i = 0; i < objects; i++, t += 300) {
		// The remainders keep positions within 0..511 and 0..383 while the distances between
		// neighbours vary, for example i = 6 gives x = 582 % 512 = 70 and y = 366.
		const int x = (i * 97) % 512, y = (i * 61) % 384;
		// Indices 4, 9, 14 and so on are sliders, so 40 objects make 8 sliders and 32 circles. The
		// counts expected further down rest on this rule.
		if (i % 5 == 4)
			out << x << "," << y << "," << t << ",2,0,L|" << (x + 60) % 512 << ":" << y << ",1,60\n";
		else
			out << x << "," << y << "," << t << ",1,0\n";
	}
	// With spinnerEnd 0 the map holds exactly `objects` objects, otherwise one more. Tests that
	// compare list sizes or object counts depend on that extra one.
	if (spinnerEnd > 0) out << "256,192," << t << ",12,0," << spinnerEnd << "\n";
	return name;
}

// Jobs are unmanaged resources their owner hands back to the resource manager.
struct ViaResourceManager {
	// Going through the manager matters because a loader thread may still hold the job when its
	// owner drops it, for instance after a failed assertion. The plain delete serves a job that
	// outlives the engine.
	void operator()(Resource *resource) const {
		if (engine != nullptr) engine->getResourceManager()->destroyResource(resource);
		else delete resource;
	}
};
// Declare a Job after the HeadlessEngine of its test: locals are destroyed in reverse order, so
// the manager is then still there to take the job back.
template <typename T>
using Job = std::unique_ptr<T, ViaResourceManager>;

// Puts a job on a loader thread without giving the manager ownership. Both requests apply to the
// next load, so they have to come before loadResource(). The job must already have its settings
// and, for the jobs that can be killed, be revived.
void queue(Resource *job) {
	ResourceManager *rm = engine->getResourceManager();
	rm->requestNextLoadAsync();
	rm->requestNextLoadUnmanaged();
	rm->loadResource(job);
}

// Frames until done() holds; false after 30 s of wall time.
template <typename F>
bool frameUntil(HeadlessEngine &e, F done) {
	// The limit is wall time because the loader threads run in real time, whatever time the
	// engine's frames simulate.
	const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	// The condition is tested before the time limit, so a job that is already done succeeds
	// without running a frame.
	while (!done()) {
		if (std::chrono::steady_clock::now() > giveUp) return false;
		// A load ends with a half that runs on the main thread inside the engine's frame. Without
		// frames a job would get as far as isAsyncReady() but not isReady().
		e.frame();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

// The selected beatmap and play settings the pp of a perfect play read.
class FakePlayedBeatmap : public RovaPlayedBeatmap {
public:
	// AR 9 and OD 8 differ from the 8 and 7 that the rating test gives its calculator, so pp
	// computed from the calculator's own values would not match.
	float getAR() const override { return 9.0f; }
	float getOD() const override { return 8.0f; }
	bool hasSelectedDifficulty() const override { return true; }
	uint32_t getLength() const override { return 90000; }
};

// Installs itself as the global services for its lifetime and puts the previous ones back
// afterwards, so instances must end in the reverse order of their creation. It has to stay alive
// while a job may still ask for the play settings.
class FakePlaySettings : public RovaAppServices {
public:
	FakePlaySettings() : previous(rovaAppServices) { rovaAppServices = this; }
	~FakePlaySettings() override { rovaAppServices = previous; }
	Vector2 getScreenSize() const override { return Vector2(640, 480); }
	// A null pointer stands for "nothing selected", the case in which the calculator reports 0 pp.
	const RovaPlayedBeatmap *getSelectedPlayedBeatmap() const override { return selected ? &beatmap : nullptr; }
	float getPlaySpeedMultiplier() const override { return speed; }
	int getLiveScoreModsLegacy() const override { return mods; }

	FakePlayedBeatmap beatmap;
	bool selected = true;
	float speed = 1.0f;
	int mods = 0;

private:
	RovaAppServices *previous;
};

// Everything starts at zero, and rateDirectly() fills the fields through pointers. They are the
// reference values the jobs' results are compared with.
struct Rating {
	double stars = 0, aim = 0, factor = 0, speed = 0, notes = 0;
};

// The rating of the objects 0..upTo of a file, computed here on the calling thread.
Rating rateDirectly(const std::string &path, float AR, float CS, float OD, float speed, int upTo = -1) {
	// The speed goes into both the loading and the rating: loading already divides the object
	// times by it. Both calls must get the same value or the reference describes another map.
	DB::DifficultyObjectsResult loaded = DB::loadDifficultyHitObjects(path, AR, CS, speed);
	Rating r;
	// upTo is the index of the last object included: 29 rates the 30 objects 0..29, and -1 rates
	// the whole map. The two false flags match those the tests pass to setBeatmapDifficulty().
	r.stars = RovaDifficultyCalculator::calculateStars(loaded.diffobjects, CS, OD, speed, false, false, &r.aim, &r.factor, &r.speed,
	                                                   &r.notes, upTo);
	return r;
}

}  // namespace

// ---- star calculator --------------------------------------------------------------------------

TEST(RovaDatabaseBeatmapStarCalculatorTest, RatesTheDifficultyOnALoaderThreadAndAddsThePPOfAPerfectPlay) {
	HeadlessEngine e;
	FakePlaySettings play;
	// The play's speed stays at 1.5 through all cases while the calculator's changes, so the last
	// two cases tell apart which of the two speeds the pp use.
	play.speed = 1.5f;
	const std::string path = writeMap("starcalc_90s.rova", 40, 90000);
	DB difficulty(nullptr, path, "./");

	struct Case {
		float speed;
		int lengthMS;
	} cases[] = {
	    // The records' times are divided by the speed: the spinner ends at 60000 at 1.5.
	    {1.5f, 90000},
	    {1.0f, 90000},
	    {0.75f, 90000},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.speed);
		Job<RovaDatabaseBeatmapStarCalculator> calc(new RovaDatabaseBeatmapStarCalculator());
		// The order is settings, revive, queue. Once queued, the job refuses new settings until
		// its run has ended.
		ASSERT_TRUE(calc->setBeatmapDifficulty(&difficulty, 8.0f, 4.0f, 7.0f, c.speed, false, false));
		EXPECT_EQ(calc->getFilePath(), path);
		calc->revive();
		queue(calc.get());
		ASSERT_TRUE(frameUntil(e, [&] { return calc->isReady(); }));

		EXPECT_EQ(calc->getErrorCode(), 0);
		// The length is expected in the map's own time at every speed: at 0.75 the loaded spinner
		// ends at 120000, and multiplying by 0.75 gives 90000 again.
		EXPECT_EQ(calc->getLengthMS(), c.lengthMS);
		// The 40 objects from the loop plus the spinner.
		EXPECT_EQ(calc->getNumObjects(), 41);
		EXPECT_EQ(calc->getNumCircles(), 32);
		EXPECT_EQ(calc->getNumSliders(), 8);
		EXPECT_EQ(calc->getNumSpinners(), 1);
		EXPECT_EQ(calc->getMaxPossibleCombo(), DB::loadDifficultyHitObjects(path, 8.0f, 4.0f, c.speed).maxPossibleCombo);
		EXPECT_FALSE(calc->getAimStrains().empty());
		EXPECT_FALSE(calc->getSpeedStrains().empty());

		const Rating direct = rateDirectly(path, 8.0f, 4.0f, 7.0f, c.speed);
		EXPECT_DOUBLE_EQ(calc->getTotalStars(), direct.stars);
		EXPECT_DOUBLE_EQ(calc->getAimStars(), direct.aim);
		EXPECT_DOUBLE_EQ(calc->getAimSliderFactor(), direct.factor);
		EXPECT_DOUBLE_EQ(calc->getSpeedStars(), direct.speed);
		EXPECT_DOUBLE_EQ(calc->getSpeedNotes(), direct.notes);

		// The pp follow the play settings of the moment (speed 1.5), not the calculator's speed.
		const double pp = RovaDifficultyCalculator::calculatePPForBeatmap(
		    &play.beatmap, 0, 1.5f, direct.aim, direct.factor, direct.speed, direct.notes, 41, 32, 8, 1, calc->getMaxPossibleCombo(), -1,
		    0, -1, 0, 0);
		// Without this check a pp of 0 on both sides would pass the comparison below.
		EXPECT_GT(pp, 0.0);
		EXPECT_DOUBLE_EQ(calc->getPPv2(), pp);
	}
}

TEST(RovaDatabaseBeatmapStarCalculatorTest, FailedLoadsLeaveZeroResultsAndNoPP) {
	HeadlessEngine e;
	FakePlaySettings play;
	DB noTiming(nullptr, fixture("no_timing.rova"), fixture(""));
	DB missing(nullptr, fixture("does_not_exist.rova"), fixture(""));
	// An in-memory beatmap's text is not a path.
	DB inMemory(nullptr, "rova file format v14\n[TimingPoints]\n0,500,4,2,0,100,1,0\n[HitObjects]\n1,1,1000,1,0\n", "", true);

	struct Case {
		const char *name;
		DB *difficulty;
		int code;
	} cases[] = {
	    {"no timing points", &noTiming, DB::LOAD_RESULT_NO_TIMINGPOINTS},
	    {"missing file", &missing, DB::LOAD_RESULT_FILE_UNREADABLE},
	    {"in-memory beatmap", &inMemory, DB::LOAD_RESULT_FILE_UNREADABLE},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Job<RovaDatabaseBeatmapStarCalculator> calc(new RovaDatabaseBeatmapStarCalculator());
		calc->setBeatmapDifficulty(c.difficulty, 5, 5, 5, 1, false, false);
		calc->revive();
		queue(calc.get());
		// A failed load still has to become ready, or whoever waits for the calculator would wait
		// forever. The error code is what tells failure from success.
		ASSERT_TRUE(frameUntil(e, [&] { return calc->isReady(); }));
		EXPECT_TRUE(calc->isAsyncReady());
		EXPECT_EQ(calc->getErrorCode(), c.code);
		EXPECT_EQ(calc->getTotalStars(), 0.0);
		EXPECT_EQ(calc->getAimStars(), 0.0);
		EXPECT_EQ(calc->getSpeedStars(), 0.0);
		EXPECT_EQ(calc->getNumObjects(), 0);
		EXPECT_EQ(calc->getPPv2(), 0.0);
	}
}

TEST(RovaDatabaseBeatmapStarCalculatorTest, WithoutASelectedBeatmapThereIsNoPP) {
	HeadlessEngine e;
	FakePlaySettings play;
	play.selected = false;
	DB difficulty(nullptr, writeMap("starcalc_nosel.rova", 20, 0), "./");
	Job<RovaDatabaseBeatmapStarCalculator> calc(new RovaDatabaseBeatmapStarCalculator());
	calc->setBeatmapDifficulty(&difficulty, 5, 5, 5, 1, false, false);
	calc->revive();
	queue(calc.get());
	ASSERT_TRUE(frameUntil(e, [&] { return calc->isReady(); }));
	// The stars need only the file, so they are there even though the pp, which need a selected
	// beatmap, are not.
	EXPECT_GT(calc->getTotalStars(), 0.0);
	EXPECT_EQ(calc->getPPv2(), 0.0);
}

TEST(RovaDatabaseBeatmapStarCalculatorTest, KilledWhileQueuedEndsWithCode6AndIsNotReArmedUntilItsRunEnds) {
	HeadlessEngine e;
	FakePlaySettings play;
	DB difficulty(nullptr, writeMap("starcalc_kill.rova", 200, 0), "./");
	DB other(nullptr, writeMap("starcalc_other.rova", 10, 0), "./");

	// Every job waits on its loader thread first, so the kill lands before the rating starts.
	ScopedConVar delay("rm_debug_async_delay", 0.2f);
	Job<RovaDatabaseBeatmapStarCalculator> calc(new RovaDatabaseBeatmapStarCalculator());
	ASSERT_TRUE(calc->setBeatmapDifficulty(&difficulty, 5, 5, 5, 1, false, false));
	calc->revive();
	queue(calc.get());
	// The job is still within its 0.2 s wait here, so the kill marks it without taking it off the
	// queue. Its run has yet to come, which is why the next call must be refused.
	calc->kill();

	{
		LogCapture log;
		EXPECT_FALSE(calc->setBeatmapDifficulty(&other, 5, 5, 5, 1, false, false));
		EXPECT_TRUE(log.contains("RovaDatabaseBeatmapStarCalculator::setBeatmapDifficulty"));
	}
	// A refused call changes nothing: the job keeps the difficulty it was queued with, which its
	// loader thread may be about to read.
	EXPECT_EQ(calc->getBeatmapDifficulty(), &difficulty);

	ASSERT_TRUE(frameUntil(e, [&] { return calc->isReady(); }));
	EXPECT_EQ(calc->getErrorCode(), DB::LOAD_RESULT_INTERRUPTED);
	EXPECT_EQ(calc->getTotalStars(), 0.0);
	EXPECT_EQ(calc->getPPv2(), 0.0);

	// Once its run is over it takes the next difficulty.
	EXPECT_TRUE(calc->setBeatmapDifficulty(&other, 5, 5, 5, 1, false, false));
	EXPECT_EQ(calc->getFilePath(), other.filePath);
}

TEST(RovaDatabaseBeatmapStarCalculatorTest, KilledWhileRunningEndsWithCode6) {
	const std::string path = writeMap("starcalc_big.rova", 30000, 0);
	DB difficulty(nullptr, path, "./");
	RovaDatabaseBeatmapStarCalculator calc;
	calc.setBeatmapDifficulty(&difficulty, 5, 5, 5, 1, false, false);
	// Reviving comes before the thread starts. Done later, it could cancel the kill below and let
	// the rating run to its end.
	calc.revive();

	// No engine or manager is involved: the test runs the loader half on its own thread. The kill
	// may land before or during the work, and 30000 objects keep the rating busy long enough for
	// it to count in both cases.
	std::thread worker([&] { calc.loadAsync(); });
	calc.kill();
	worker.join();
	// Only the loader half has run, so isAsyncReady() is the state to check, not isReady().
	EXPECT_TRUE(calc.isAsyncReady());
	EXPECT_EQ(calc.getErrorCode(), DB::LOAD_RESULT_INTERRUPTED);
	EXPECT_EQ(calc.getTotalStars(), 0.0);
}

// ---- background-name lookup ---------------------------------------------------------------------

TEST(RovaDatabaseBeatmapBackgroundImagePathLoaderTest, ReadsTheLastBackgroundOfTheEventsSection) {
	using Loader = RovaDatabaseBeatmapBackgroundImagePathLoader;
	// The texts are parsed directly, without a file or an engine. Where a line both contains a
	// section name and has the form of a background, as in the "[Events].png" case, it switches
	// the section first and is then matched itself.
	struct Case {
		const char *name;
		const char *text;
		const char *background;
	} cases[] = {
	    {"two backgrounds: the second wins", "[Events]\n0,0,\"first.png\",0,0\n0,0,\"second.jpg\",0,0\n", "second.jpg"},
	    {"none", "[Events]\n2,5000,7000\n", ""},
	    {"no events section", "[General]\nAudioFilename: a.mp3\n", ""},
	    {"spaces and numbers in other bases", "[Events]\n 0 , 0x10 , \"bg with spaces.png\"\n", "bg with spaces.png"},
	    {"a video line is no background", "[Events]\n1,0,\"video.avi\"\n0,0,\"bg.png\"\n", "bg.png"},
	    {"lines before the section are not read", "0,0,\"early.png\"\n[Events]\n2,5000,7000\n", ""},
	    {"the line that opens the section is read too", "0,0,\"[Events].png\"\n", "[Events].png"},
	    {"comments are skipped", "[Events]\n// 0,0,\"comment.png\"\n0,0,\"bg.png\"\n", "bg.png"},
	    {"reading stops at the timing section", "[Events]\n0,0,\"bg.png\"\n[TimingPoints]\n0,0,\"late.png\"\n", "bg.png"},
	    {"and at the colours", "[Events]\n[Colours]\n0,0,\"late.png\"\n", ""},
	    {"and at the objects, even before the events", "[HitObjects]\n[Events]\n0,0,\"late.png\"\n", ""},
	    {"line ends with carriage returns", "[Events]\r\n0,0,\"bg.png\"\r\n", "bg.png"},
	    {"an unclosed quote takes the rest of the line", "[Events]\n0,0,\"open.png\n", "open.png"},
	    {"an empty name is no match", "[Events]\n0,0,\"bg.png\"\n0,0,\"\"\n", "bg.png"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(Loader::readBackgroundImageFileName(c.text), c.background);
	}
	// Names keep at most 1023 characters.
	EXPECT_EQ(Loader::readBackgroundImageFileName("[Events]\n0,0,\"" + std::string(2000, 'a') + "\"\n").size(), 1023u);
}

TEST(RovaDatabaseBeatmapBackgroundImagePathLoaderTest, BecomesReadyWithTheNameOrStaysUnfinishedForAnUnreadableFile) {
	HeadlessEngine e;
	Job<RovaDatabaseBeatmapBackgroundImagePathLoader> found(new RovaDatabaseBeatmapBackgroundImagePathLoader(fixture("curves.rova")));
	Job<RovaDatabaseBeatmapBackgroundImagePathLoader> none(new RovaDatabaseBeatmapBackgroundImagePathLoader(fixture("combos.rova")));
	Job<RovaDatabaseBeatmapBackgroundImagePathLoader> unreadable(
	    new RovaDatabaseBeatmapBackgroundImagePathLoader(fixture("does_not_exist.rova")));
	// The beatmap path given to the constructor is not reported as the resource's own file path.
	EXPECT_TRUE(found->getFilePath().empty());
	// The casts give the list's elements one common type, which the loop over the braces needs.
	for (Resource *job : {static_cast<Resource *>(found.get()), static_cast<Resource *>(none.get()), static_cast<Resource *>(unreadable.get())})
		queue(job);

	// The unreadable job never becomes ready, so waiting for it directly would run into the time
	// limit. The manager no longer loading anything is the sign that its run is over too.
	ASSERT_TRUE(frameUntil(e, [&] { return found->isReady() && none->isReady() && !e->getResourceManager()->isLoading(); }));
	EXPECT_EQ(found->getLoadedBackgroundImageFileName(), "bg.png");
	// Ready with an empty name means the file was read and has no background. A file that could
	// not be read shows up as not ready instead.
	EXPECT_EQ(none->getLoadedBackgroundImageFileName(), "");
	EXPECT_FALSE(unreadable->isAsyncReady());
	EXPECT_FALSE(unreadable->isReady());
}

// ---- live star data -------------------------------------------------------------------------------

namespace {

RovaBackgroundStarCacheLoader::PlaySettings settingsFor(const std::string &path) {
	RovaBackgroundStarCacheLoader::PlaySettings s;
	s.filePath = path;
	s.AR = 9.0f;
	s.CS = 4.0f;
	s.OD = 8.0f;
	s.speedMultiplier = 1.5f;
	return s;
}

}  // namespace

TEST(RovaBackgroundStarCacheLoaderTest, FillsOneValuePerObjectAndTheLastIsTheWholeMap) {
	HeadlessEngine e;
	const std::string path = writeMap("live_stars.rova", 60, 20000);
	Job<RovaBackgroundStarCacheLoader> loader(new RovaBackgroundStarCacheLoader());
	// A new loader starts out dead and would do no work when queued, so revive() is required even
	// before its first run.
	EXPECT_TRUE(loader->isDead());
	ASSERT_TRUE(loader->setPlaySettings(settingsFor(path)));
	loader->revive();
	queue(loader.get());
	ASSERT_TRUE(frameUntil(e, [&] { return loader->isReady(); }));

	RovaBackgroundStarCacheLoader::Results results;
	ASSERT_TRUE(loader->takeResults(results));
	// Progress ends at 60, the index of the last of the 61 objects (60 plus the spinner), so it
	// stays one below the list size.
	EXPECT_EQ(loader->getProgress(), 60);
	for (const std::vector<double> *list : {&results.aimStars, &results.aimSliderFactor, &results.speedStars, &results.speedNotes})
		EXPECT_EQ(list->size(), 61u);

	const Rating whole = rateDirectly(path, 9.0f, 4.0f, 8.0f, 1.5f);
	EXPECT_DOUBLE_EQ(results.aimStars.back(), whole.aim);
	EXPECT_DOUBLE_EQ(results.aimSliderFactor.back(), whole.factor);
	EXPECT_DOUBLE_EQ(results.speedStars.back(), whole.speed);
	EXPECT_DOUBLE_EQ(results.speedNotes.back(), whole.notes);
	// Element i rates the objects 0..i, so element 29 must equal a rating that stops after object
	// 29.
	const Rating prefix = rateDirectly(path, 9.0f, 4.0f, 8.0f, 1.5f, 29);
	EXPECT_DOUBLE_EQ(results.aimStars[29], prefix.aim);
	EXPECT_DOUBLE_EQ(results.speedStars[29], prefix.speed);

	// The lists are handed over once.
	RovaBackgroundStarCacheLoader::Results again;
	// The refused call also leaves the caller's lists untouched.
	EXPECT_FALSE(loader->takeResults(again));
	EXPECT_TRUE(again.aimStars.empty());
}

TEST(RovaBackgroundStarCacheLoaderTest, AKillMidWayHandsNothingOver) {
	const std::string path = writeMap("live_stars_big.rova", 3000, 0);
	RovaBackgroundStarCacheLoader loader;
	loader.setPlaySettings(settingsFor(path));
	loader.revive();

	std::thread worker([&] { loader.loadAsync(); });
	while (loader.getProgress() < 10 && !loader.isAsyncReady()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
	// Makes sure the kill below interrupts a computation still under way. Had it finished already,
	// the test would prove nothing about abandoned lists.
	ASSERT_FALSE(loader.isAsyncReady());
	loader.kill();
	worker.join();
	// No engine runs frames here, so the test calls this itself once the worker has been joined.
	// The loader is not ready before it.
	loader.load();  // the main-thread half
	ASSERT_TRUE(loader.isReady());

	RovaBackgroundStarCacheLoader::Results results;
	EXPECT_FALSE(loader.takeResults(results));
	// Reviving it without a new computation does not bring the abandoned lists back.
	loader.revive();
	EXPECT_FALSE(loader.takeResults(results));
	EXPECT_TRUE(results.aimStars.empty());
}

TEST(RovaBackgroundStarCacheLoaderTest, QueuedWhileDeadOrWithoutADifficultyItDoesNoWorkAndIsReadyAtOnce) {
	HeadlessEngine e;
	const std::string path = writeMap("live_stars_dead.rova", 3000, 0);
	// This one has settings but is never revived. The next one is the reverse: revived, but
	// without a file to rate.
	Job<RovaBackgroundStarCacheLoader> dead(new RovaBackgroundStarCacheLoader());
	dead->setPlaySettings(settingsFor(path));
	Job<RovaBackgroundStarCacheLoader> noDifficulty(new RovaBackgroundStarCacheLoader());
	noDifficulty->revive();
	queue(dead.get());
	queue(noDifficulty.get());

	// Rating 3000 prefixes takes far longer than a few frames.
	for (int i = 0; i < 5 && !(dead->isReady() && noDifficulty->isReady()); i++) {
		e.frame();
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	EXPECT_TRUE(dead->isReady());
	EXPECT_TRUE(noDifficulty->isReady());
	// Progress still at 0 shows that no prefix was rated, so the job was ready early because it
	// skipped the work, not because it was quick.
	EXPECT_EQ(dead->getProgress(), 0);

	RovaBackgroundStarCacheLoader::Results results;
	EXPECT_FALSE(dead->takeResults(results));
	EXPECT_FALSE(noDifficulty->takeResults(results));
}

TEST(RovaBackgroundStarCacheLoaderTest, IsNotReArmedWhileItsLastComputationIsQueued) {
	HeadlessEngine e;
	// The wait keeps the job pending while the new settings are tried.
	ScopedConVar delay("rm_debug_async_delay", 0.2f);
	const std::string path = writeMap("live_stars_rearm.rova", 10, 0);
	Job<RovaBackgroundStarCacheLoader> loader(new RovaBackgroundStarCacheLoader());
	loader->setPlaySettings(settingsFor(path));
	loader->revive();
	queue(loader.get());
	{
		LogCapture log;
		EXPECT_FALSE(loader->setPlaySettings(settingsFor("other.rova")));
		EXPECT_TRUE(log.contains("RovaBackgroundStarCacheLoader::setPlaySettings"));
	}
	ASSERT_TRUE(frameUntil(e, [&] { return loader->isReady(); }));
	RovaBackgroundStarCacheLoader::Results results;
	ASSERT_TRUE(loader->takeResults(results));
	// Ten values, one for each object of the first map, show that the refused settings did not
	// replace the path in use.
	EXPECT_EQ(results.aimStars.size(), 10u);
	// With the run over the loader accepts settings again. That "other.rova" was never written
	// does not matter, since nothing is queued with it.
	EXPECT_TRUE(loader->setPlaySettings(settingsFor("other.rova")));
}
