// The background pp recalculation: which scores of which player it takes, what it writes back
// into the live records (and only there, only at the end), the import of the main client's
// scores, interruptions, and a game shut down while it runs. Headless, with the application
// object and beatmap files written by the gameplay fixture writer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "Rova.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "resources/ResourceManager.h"
#include "screens/RovaUserStatsScreenBackgroundPPRecalculator.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/BeatmapFiles.h"
#include "support/FolderEnvironment.h"
#include "support/ReadFile.h"
#include "support/RovaTestSupport.h"
#include "support/ScoreRecords.h"

namespace {

using Recalculator = RovaUserStatsScreenBackgroundPPRecalculator;

// Bits of modsLegacy. An import turns them into values: HR raises AR, CS and OD, and DT gives a
// speed of 1.5.
constexpr uint32_t MOD_HR = 0x10;
constexpr uint32_t MOD_DT = 0x40;


// Each test gets a game and a database of its own. The tests add records to the live score lists,
// run the recalculation, and look the records up again by time stamp.
class RovaPPRecalculatorTest : public ::testing::Test {
protected:
	RovaDatabase *db() const { return game.app->getSongBrowser()->getDatabase(); }

	// A beatmap of the library; its MD5.
	Md5HexDigest addBeatmap(const char *folder, int circles = 200) {
		// The written object only supplies the folder. The database reads its own set from there,
		// so the object may go at the end of this function.
		std::unique_ptr<RovaDatabaseBeatmap> written = writeTestBeatmap(game.app, folder, circleStream(circles));
		RovaDatabaseBeatmap *set = db()->addBeatmap(written->folder);
		// Not fatal, because ASSERT macros only work in functions that return void. A failed load
		// gives back an empty digest instead of reading through null.
		EXPECT_NE(set, nullptr);
		return set != nullptr ? set->getDifficulties().front()->md5hash : Md5HexDigest();
	}
	// Returns a reference into the live list. Another addScore for the same beatmap can move the
	// records, so a caller has to finish its changes before adding the next one.
	RovaDatabase::Score &addScore(const Md5HexDigest &md5, const char *player, bool legacy, uint64_t timestamp, uint32_t mods = 0) {
		RovaDatabase::Score s = playedScore(md5, player, legacy, timestamp);
		s.sortHack = timestamp;
		s.modsLegacy = mods;
		s.version = 20210101;
		db()->addScoreRaw(md5, s);
		return db()->getScores()[md5].back();
	}
	// Returns the first record with this time stamp, so the result is only clear while no two
	// records of the beatmap share one.
	const RovaDatabase::Score &scoreAt(const Md5HexDigest &md5, uint64_t timestamp) {
		for (const RovaDatabase::Score &s : db()->getScores()[md5])
			if (s.unixTimestamp == timestamp) return s;
		// Static, so the reference returned after a failed search stays valid while the test goes
		// on.
		static RovaDatabase::Score none;
		ADD_FAILURE() << "no score at " << timestamp;
		return none;
	}
	// Both halves on this thread, as a load without loader threads runs them.
	static void run(Recalculator &r) {
		// The order matters: loadAsync picks the scores and computes their values, and load then
		// writes them into the live records and makes the job ready.
		r.loadAsync();
		r.load();
	}

	RovaHeadless game{new WithFolders<RovaTestEnvironment>()};
};

TEST_F(RovaPPRecalculatorTest, OnlyThePlayersOwnScoresAreRecalculatedAndOnlyAtTheEnd) {
	const Md5HexDigest map = addBeatmap("pprecalc_one");
	// These records start with a pp of 1, so 1 afterwards means untouched and anything above it
	// recalculated.
	addScore(map, "Ana", false, 1);
	addScore(map, "Ana", true, 2);   // the main client's: left alone without the import
	addScore(map, "Ben", false, 3);  // another player
	addScore(Md5HexDigest("ffffffffffffffffffffffffffffffff"), "Ana", false, 4);  // its beatmap is gone

	Recalculator r(game.app, "Ana", false);
	r.loadAsync();
	// Two scores qualify, time stamps 1 and 4: both are Ana's and neither is legacy. Only the
	// first has a beatmap to calculate from, hence 1 of 2 and 50 percent.
	EXPECT_EQ(r.getNumScoresToRecalculate(), 2);
	EXPECT_EQ(r.getNumScoresRecalculated(), 1) << "the missing beatmap's score is not counted";
	EXPECT_EQ(r.getPercent(), 50);
	EXPECT_FALSE(r.isReady());
	EXPECT_FLOAT_EQ(scoreAt(map, 1).pp, 1.0f) << "nothing is written from the loader thread";

	r.load();
	EXPECT_TRUE(r.isReady());
	EXPECT_GT(scoreAt(map, 1).pp, 1.0f);
	EXPECT_EQ(scoreAt(map, 1).version, Recalculator::RECALCULATED_SCORE_VERSION);
	EXPECT_FLOAT_EQ(scoreAt(map, 2).pp, 1.0f);
	EXPECT_TRUE(scoreAt(map, 2).isLegacyScore);
	EXPECT_FLOAT_EQ(scoreAt(map, 3).pp, 1.0f);
	// A score without its beatmap keeps its old pp instead of losing it.
	EXPECT_FLOAT_EQ(db()->getScores()[Md5HexDigest("ffffffffffffffffffffffffffffffff")].front().pp, 1.0f);
}

TEST_F(RovaPPRecalculatorTest, OwnScoresKeepTheirValuesAndImportedOnesTakeThemFromTheirMods) {
	const Md5HexDigest map = addBeatmap("pprecalc_values");
	addScore(map, "Ana", false, 1);
	RovaDatabase::Score &fast = addScore(map, "Ana", false, 2);
	// Set before the next addScore, which may move the records and leave this reference dangling.
	fast.speedMultiplier = 1.5f;
	addScore(map, "Ana", true, 3, MOD_HR | MOD_DT);

	Recalculator r(game.app, "Ana", true);
	run(r);
	EXPECT_EQ(r.getNumScoresRecalculated(), 3);
	EXPECT_GT(scoreAt(map, 2).pp, scoreAt(map, 1).pp) << "the stored speed is the one played";
	EXPECT_FLOAT_EQ(scoreAt(map, 2).speedMultiplier, 1.5f);
	// An own score keeps the AR stored with it. The speed of 1.5 raises its pp but isn't folded
	// into the AR.
	EXPECT_FLOAT_EQ(scoreAt(map, 2).AR, 8.0f);

	const RovaDatabase::Score &imported = scoreAt(map, 3);
	// The record changes sides: it stops being a legacy score and is marked as imported, which is
	// how a later import recognises it.
	EXPECT_FALSE(imported.isLegacyScore);
	EXPECT_TRUE(imported.isImportedLegacyScore);
	EXPECT_FLOAT_EQ(imported.speedMultiplier, 1.5f);
	// The beatmap has AR 8, CS 4 and OD 7. HR gives AR 11.2, cut to 10, then CS 5.2 and OD 9.8. DT
	// shows only in the speed multiplier.
	EXPECT_FLOAT_EQ(imported.AR, 10.0f) << "8 x 1.4, clamped";
	EXPECT_FLOAT_EQ(imported.CS, 4.0f * 1.3f);
	EXPECT_FLOAT_EQ(imported.OD, 9.8f);
	// The beatmap is 200 circles and nothing else, so objects, circles and the highest combo are
	// all 200.
	EXPECT_EQ(imported.numHitObjects, 200);
	EXPECT_EQ(imported.numCircles, 200);
	EXPECT_EQ(imported.maxPossibleCombo, 200);
	EXPECT_GT(imported.starsKemTotal, 0.0f);
	EXPECT_GT(imported.pp, 0.0f);
}

// The beatmap file as it reads now decides: one changed since the library was loaded is read
// again, and one the metadata read refuses leaves its scores alone. Each beatmap has an own score
// and an imported HR score, whose AR comes from the file (x 1.4, at most 10).
TEST_F(RovaPPRecalculatorTest, TheBeatmapFileAsItReadsNowDecides) {
	// Builds an edit that swaps the first match. Both strings are captured by value, as the inner
	// function outlives this call. A missing match fails the test, so a case can't pass on an
	// unedited file.
	const auto replace = [](std::string from, std::string to) {
		return [from, to](std::string text) {
			const size_t at = text.find(from);
			if (at == std::string::npos) {
				ADD_FAILURE() << "no \"" << from << "\" in the beatmap";
				return text;
			}
			return text.replace(at, from.size(), to);
		};
	};
	// Turns each line feed into a carriage return and a line feed. The files are then written in
	// binary, so the pair reaches the disk unchanged.
	const auto crlf = [](const std::string &text) {
		std::string out;
		for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
		return out;
	};
	struct Case {
		const char *name;
		std::function<std::string(std::string)> edit;
		// How many of the two scores are recalculated: both or neither. The AR below it is only
		// compared when this is above 0.
		int counted;
		float importedAR;
	};
	// The AR values follow from HR: 8 x 1.4 is cut to 10, 5 x 1.4 is 7, and without an AR line the
	// OD of 7 gives 9.8. An empty edit result means that the file is deleted.
	const Case cases[] = {
	    {"as written", [](std::string text) { return text; }, 2, 10.0f},
	    {"crlf", crlf, 2, 10.0f},
	    {"ar5", replace("ApproachRate:8", "ApproachRate:5"), 2, 7.0f},
	    {"ar5crlf", [&](std::string text) { return crlf(replace("ApproachRate:8", "ApproachRate:5")(text)); }, 2, 7.0f},
	    {"noar", replace("ApproachRate:8\n", ""), 2, 9.8f},  // AR is OD then
	    {"mode1", replace("Mode: 0", "Mode: 1"), 0, 0.0f},
	    {"notiming", replace("0,500,4,1,0,70,1,0\n", ""), 0, 0.0f},
	    {"newer", replace("format v14", "format v9999"), 0, 0.0f},
	    {"gone", [](std::string) { return std::string(); }, 0, 0.0f},
	};
	int circles = 200;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A length of its own, so that no two beatmaps share an MD5.
		const Md5HexDigest map = addBeatmap((std::string("pprecalc_file_") + c.name).c_str(), circles++);
		// The file is edited after the library has read it, so the scores stay filed under the MD5
		// of the unedited text.
		const std::string path = db()->getBeatmapDifficulty(map)->filePath;
		const std::string edited = c.edit(readFile(path));
		if (edited.empty()) {
			std::filesystem::remove(path);
		} else {
			// The temporary stream closes at the end of this statement, so the whole text is on
			// disk before the recalculation opens the file.
			std::ofstream(path, std::ios::binary) << edited;
		}
		addScore(map, "Ana", false, 1);
		addScore(map, "Ana", true, 2, MOD_HR);

		Recalculator r(game.app, "Ana", true);
		run(r);
		EXPECT_EQ(r.getNumScoresRecalculated(), c.counted);
		EXPECT_EQ(scoreAt(map, 1).pp > 1.0f, c.counted > 0);
		EXPECT_EQ(scoreAt(map, 2).isImportedLegacyScore, c.counted > 0);
		if (c.counted > 0) {
			EXPECT_FLOAT_EQ(scoreAt(map, 2).AR, c.importedAR);
		}
		// The recalculation covers all of Ana's scores in the database. Without this, the scores
		// of one case would be counted again in the next.
		db()->getScores()[map].clear();
	}
}

TEST_F(RovaPPRecalculatorTest, ASecondImportSkipsEveryImportedTwin) {
	const Md5HexDigest map = addBeatmap("pprecalc_twins");
	addScore(map, "Ana", true, 1);
	{
		Recalculator first(game.app, "Ana", true);
		run(first);
		ASSERT_TRUE(scoreAt(map, 1).isImportedLegacyScore);
	}
	// The main client's file read again brings the legacy record back beside its twin.
	RovaDatabase::Score &again = addScore(map, "Ana", true, 1);
	// The imported record has a sortHack of 1, so this one differs from its twin and the match has
	// to be found without that field.
	again.sortHack = 99;
	Recalculator second(game.app, "Ana", true);
	run(second);
	// Both records are candidates, the imported one and the legacy one. The skipped twin stays in
	// this total but not in the count below.
	EXPECT_EQ(second.getNumScoresToRecalculate(), 2);
	EXPECT_EQ(second.getNumScoresRecalculated(), 1) << "only the imported one, recalculated";
	int legacy = 0;
	for (const RovaDatabase::Score &s : db()->getScores()[map]) legacy += s.isLegacyScore ? 1 : 0;
	EXPECT_EQ(legacy, 1) << "the twin stays a legacy record";
}

TEST_F(RovaPPRecalculatorTest, AnInterruptionKeepsTheCountReachedAndTheLaterScoresAsTheyWere) {
	const Md5HexDigest map = addBeatmap("pprecalc_interrupt");
	addScore(map, "Ana", false, 1);
	addScore(map, "Ana", false, 2);
	Recalculator r(game.app, "Ana", false);
	// Interrupted before it starts: the request has to outlast the start of loadAsync, which still
	// counts the candidates but calculates none.
	r.interruptLoad();
	run(r);
	EXPECT_EQ(r.getNumScoresToRecalculate(), 2);
	EXPECT_EQ(r.getNumScoresRecalculated(), 0);
	EXPECT_TRUE(r.isReady()) << "it still finishes";
	EXPECT_FLOAT_EQ(scoreAt(map, 1).pp, 1.0f);
	EXPECT_FLOAT_EQ(scoreAt(map, 2).pp, 1.0f);
}

TEST_F(RovaPPRecalculatorTest, ARecordDeletedWhileTheJobRanIsLeftAlone) {
	const Md5HexDigest map = addBeatmap("pprecalc_deleted");
	addScore(map, "Ana", false, 1);
	addScore(map, "Ana", false, 2);
	Recalculator r(game.app, "Ana", false);
	r.loadAsync();
	// Deleted between the two halves, when a result for it already exists. The second record moves
	// to the front of the list, so writing back by position would hit the wrong one.
	db()->deleteScore(map, 1);
	r.load();
	ASSERT_EQ(db()->getScores()[map].size(), 1u);
	EXPECT_GT(scoreAt(map, 2).pp, 1.0f);
}

TEST_F(RovaPPRecalculatorTest, OnALoaderThreadItReportsProgressAndFinishesInTheManagersUpdate) {
	const Md5HexDigest map = addBeatmap("pprecalc_async");
	for (uint64_t t = 1; t <= 4; t++) addScore(map, "Ana", false, t);
	ResourceManager *resources = engine->getResourceManager();
	auto r = std::make_unique<Recalculator>(game.app, "Ana", false);
	// Both requests apply to the next loadResource call, so they have to come right before it. The
	// object belongs to the unique_ptr here.
	resources->requestNextLoadAsync();
	resources->requestNextLoadUnmanaged();
	resources->loadResource(r.get(), true);
	// The manager's update has to be called in the loop, as the half that writes the results runs
	// there. The loop gives up after 5000 rounds, and the ASSERT below then reports it.
	for (int i = 0; i < 5000 && !r->isReady(); i++) {
		resources->update();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	ASSERT_TRUE(r->isReady());
	EXPECT_EQ(r->getNumScoresRecalculated(), 4);
	EXPECT_EQ(r->getPercent(), 100);
	for (uint64_t t = 1; t <= 4; t++) EXPECT_GT(scoreAt(map, t).pp, 1.0f);
}

TEST(RovaPPRecalculatorShutdown, AGameShutDownWhileItRunsLeavesTheScoreFileAsItWas) {
	// A relative path, so a file may already lie in the working directory. Its presence and its
	// bytes are noted before the game starts.
	const std::string scoresFile = "scores.db";
	const bool existed = std::filesystem::exists(scoresFile);
	const std::string before = existed ? readFile(scoresFile) : std::string();
	{
		// The inner block ends the game before the file is checked, so whatever its shutdown
		// writes is included.
		RovaHeadless game{new WithFolders<RovaTestEnvironment>()};
		RovaDatabase *db = game.app->getSongBrowser()->getDatabase();
		// Twelve beatmaps with 4000 circles each leave plenty of work open when the first score
		// has been counted.
		for (int m = 0; m < 12; m++) {
			std::unique_ptr<RovaDatabaseBeatmap> written =
			    writeTestBeatmap(game.app, "pprecalc_large_" + std::to_string(m), circleStream(4000));
			RovaDatabaseBeatmap *set = db->addBeatmap(written->folder);
			ASSERT_NE(set, nullptr);
			db->addScoreRaw(set->getDifficulties().front()->md5hash, fullComboScore("Ana", static_cast<uint64_t>(m + 1), 4000));
		}
		ResourceManager *resources = engine->getResourceManager();
		auto *r = new Recalculator(game.app, "Ana", false);
		resources->requestNextLoadAsync();
		resources->requestNextLoadUnmanaged();
		resources->loadResource(r, true);
		// Waits for the first counted score without updating the manager, so the results aren't
		// written back in the meantime.
		for (int i = 0; i < 2000 && r->getNumScoresRecalculated() < 1; i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
		// The owner lets go mid-way, as the screen's destructor does at exit, and the game ends.
		r->interruptLoad();
		// Comes after the interruption, so the loader is already told to stop when the object is
		// given up. The pointer must not be used after this.
		resources->destroyResource(r);
	}
	// A file that wasn't there must not appear either, so existence is compared before the
	// contents.
	EXPECT_EQ(std::filesystem::exists(scoresFile), existed);
	if (existed) {
		EXPECT_EQ(readFile(scoresFile), before);
	}
}

}  // namespace
