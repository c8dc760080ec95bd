// The stored scores: "scores.db" read from a file laid out byte by byte and written back byte for
// byte, its version gates, damaged and cut files, a file of a newer version, failed saves, the
// six orders, adding and deleting, replay files and their paths, the export and the rename
// command, and the whole road from a load through the console to a read-back after shutdown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <set>
#include <tuple>

#include "gui/Console.h"
#include "support/LibraryFiles.h"
#include "support/LibraryFixture.h"
#include "support/LogCapture.h"
#include "support/ScopedConVar.h"
#include "support/ScoreRecords.h"

namespace {

using Score = RovaDatabase::Score;

const char *const MD5_A = "0123456789abcdef0123456789abcdef";
const char *const MD5_B = "fedcba9876543210fedcba9876543210";

// One record by the file's table, rows 1 to 15; the optional rows follow the record version.
struct Laid {
	uint8_t marker = 0;
	uint32_t version = 20240412;
	int extraByte = -1;  // row 3, laid only when 0 or 1
	uint64_t timestamp = 0;
	std::string name = "Alice";
	uint16_t counts[6] = {10, 2, 1, 3, 4, 0};
	uint64_t score = 1000;
	uint16_t combo = 100;
	uint32_t mods = 0;
	uint16_t sliderBreaks = 0;
	float floats[12] = {12.5f, 80.0f, -10.0f, 12.0f, 5.5f, 2.5f, 2.25f, 1.0f, 4.0f, 9.0f, 8.0f, 6.0f};
	int32_t beatmapCounts[3] = {150, 120, 80};
	uint32_t onlineId = 0;
	std::string server;
	std::string experimental;

	Bytes bytes() const {
		Bytes b;
		b.u8(marker).u32(version);
		if (extraByte >= 0) b.u8(static_cast<uint8_t>(extraByte));
		b.u64(timestamp).str(name);
		for (const uint16_t count : counts) b.u16(count);
		b.u64(score).u16(combo).u32(mods).u16(sliderBreaks);
		for (const float value : floats) b.f32(value);
		if (version > 20180722)
			for (const int32_t value : beatmapCounts) b.u32(static_cast<uint32_t>(value));
		if (version > 20240411) b.u32(onlineId).str(server);
		b.str(experimental);
		return b;
	}
};

Bytes header(uint32_t version, uint32_t numBeatmaps) { return Bytes().u32(version).u32(numBeatmaps); }
Bytes beatmap(const std::string &md5, uint32_t numScores) { return Bytes().str(md5).u32(numScores); }

// The four records of the golden file's first beatmap: before and after the beatmap counts, a
// new play with its server, and an imported one.
Laid goldenOld() {
	Laid r;
	r.version = 20180722;
	r.timestamp = 1000;
	r.score = 5000;
	r.combo = 150;
	r.mods = 0x18;
	r.sliderBreaks = 1;
	return r;
}
Laid goldenCounts() {
	Laid r;
	r.version = 20180723;
	r.timestamp = 2000;
	r.counts[5] = 1;
	r.score = 7000;
	r.combo = 150;
	r.experimental = "rova_mod_wobble;";
	return r;
}
Laid goldenOnline() {
	Laid r;
	r.version = 20240412;
	r.timestamp = 3000;
	r.name = "Bob";
	r.score = 9000;
	r.combo = 149;
	r.onlineId = 0x89abcdef;
	r.server = "scores.example";
	return r;
}
Laid goldenImported() {
	Laid r;
	r.marker = 0xA9;
	r.version = 20190104;
	r.timestamp = 4000;
	r.score = 3000;
	return r;
}

// Beatmap A with the four records; a beatmap of a short MD5 whose record is dropped; beatmap B
// with one record.
std::string goldenFile() {
	Laid dropped;
	dropped.version = 20180722;
	dropped.timestamp = 5000;
	Laid other;
	other.timestamp = 6000;
	other.name = "Carol";
	return header(20210110, 3)
	    .add(beatmap(MD5_A, 4))
	    .add(goldenOld().bytes())
	    .add(goldenCounts().bytes())
	    .add(goldenOnline().bytes())
	    .add(goldenImported().bytes())
	    .add(beatmap("abc", 1))
	    .add(dropped.bytes())
	    .add(beatmap(MD5_B, 1))
	    .add(other.bytes())
	    .out;
}

std::vector<uint64_t> timestamps(const std::vector<Score> &list) {
	std::vector<uint64_t> out;
	for (const Score &s : list) out.push_back(s.unixTimestamp);
	return out;
}

}  // namespace

class RovaDatabaseScores : public LibraryFixture {
protected:
	// The library after a load with this "scores.db" in the working folder.
	void loadWith(const std::string &scoresFile) {
		writeFile(root / "scores.db", scoresFile);
		runLoad();
	}

	// A fresh library's reading of the file on disk.
	RovaDatabase::ScoreMap readBack() {
		RovaDatabase fresh(nullptr);
		RovaDatabase::ScoresRead read;
		fresh.loadScores(read);
		return std::move(read.scores);
	}
};

// ---- reading and writing ----------------------------------------------------------------------

TEST_F(RovaDatabaseScores, GoldenFileReadsEveryFieldByItsVersionGates) {
	LogCapture log;
	loadWith(goldenFile());
	EXPECT_TRUE(log.contains("RovaDatabase::loadScores()\n"));
	EXPECT_TRUE(log.contains("Custom scores: version = 20210110, numBeatmaps = 3\n"));
	EXPECT_TRUE(log.contains("Loaded 5 scores from Velto and 0 scores from rova!stable.\n"));

	auto &scores = db->getScores();
	EXPECT_EQ(scores.size(), 2u);  // the short MD5's record is gone, and B was read after it
	const std::vector<Score> &a = scores[MD5_A];
	ASSERT_EQ(timestamps(a), (std::vector<uint64_t>{1000, 2000, 3000, 4000}));  // file order

	const Score &old = a[0];
	EXPECT_EQ(old.version, 20180722);
	EXPECT_EQ(old.playerName, "Alice");
	EXPECT_EQ(old.num300s, 10);
	EXPECT_EQ(old.num100s, 2);
	EXPECT_EQ(old.num50s, 1);
	EXPECT_EQ(old.numGekis, 3);
	EXPECT_EQ(old.numKatus, 4);
	EXPECT_EQ(old.numMisses, 0);
	EXPECT_EQ(old.score, 5000u);
	EXPECT_EQ(old.comboMax, 150);
	EXPECT_EQ(old.modsLegacy, 0x18u);
	EXPECT_EQ(old.numSliderBreaks, 1);
	const float floats[12] = {old.pp, old.unstableRate, old.hitErrorAvgMin, old.hitErrorAvgMax, old.starsKemTotal, old.starsKemAim,
	                          old.starsKemSpeed, old.speedMultiplier, old.CS, old.AR, old.OD, old.HP};
	for (int i = 0; i < 12; i++) EXPECT_EQ(floats[i], Laid().floats[i]) << "float " << i;
	EXPECT_EQ(old.maxPossibleCombo, -1);
	EXPECT_EQ(old.numHitObjects, -1);
	EXPECT_EQ(old.numCircles, -1);
	EXPECT_TRUE(old.perfect);  // from the newer record's maximum combo of 150
	EXPECT_FALSE(old.hasReplay);

	const Score &counts = a[1];
	EXPECT_EQ(counts.maxPossibleCombo, 150);
	EXPECT_EQ(counts.numHitObjects, 120);
	EXPECT_EQ(counts.numCircles, 80);
	EXPECT_TRUE(counts.perfect);
	EXPECT_EQ(counts.experimentalModsConVars, "rova_mod_wobble;");
	EXPECT_TRUE(counts.server.empty());

	const Score &online = a[2];
	EXPECT_EQ(online.playerName, "Bob");
	EXPECT_EQ(online.onlineScoreID, 0x89abcdefu);
	EXPECT_EQ(online.server, "scores.example");
	EXPECT_TRUE(online.hasReplay);
	EXPECT_FALSE(online.perfect);  // 149 of 150

	EXPECT_TRUE(a[3].isImportedLegacyScore);
	for (int i = 0; i < 3; i++) EXPECT_FALSE(a[i].isImportedLegacyScore);

	for (const Score &s : a) {
		EXPECT_EQ(s.md5hash, Md5HexDigest(MD5_A));
		EXPECT_FALSE(s.isLegacyScore);
	}
	for (int i = 1; i < 4; i++) EXPECT_GT(a[i].sortHack, a[i - 1].sortHack);
	ASSERT_EQ(scores[MD5_B].size(), 1u);
	EXPECT_EQ(scores[MD5_B][0].playerName, "Carol");
}

TEST_F(RovaDatabaseScores, WrittenFileIsTheTableByteForByteInSortedOrder) {
	loadWith(goldenFile());
	const std::vector<Score> records = db->getScores()[MD5_A];
	std::filesystem::remove(root / "scores.db");
	makeDatabase();
	runLoad();

	for (Score record : records) ASSERT_GE(db->addScore(MD5_A, record), 0);

	const std::string expected = header(20210110, 1)
	                                 .add(beatmap(MD5_A, 4))
	                                 .add(goldenOnline().bytes())
	                                 .add(goldenCounts().bytes())
	                                 .add(goldenOld().bytes())
	                                 .add(goldenImported().bytes())
	                                 .out;
	EXPECT_EQ(readFile(root / "scores.db"), expected);
	EXPECT_FALSE(db->scoresChanged());
}

TEST_F(RovaDatabaseScores, VersionGatesDecideTheExtraByteAndTheImportMark) {
	struct Case {
		uint32_t fileVersion;
		uint32_t recordVersion;
		uint8_t marker;
		int extraByte;
		bool kept;
		bool imported;
	};
	const Case cases[] = {
	    {20210103, 20200101, 0, 1, true, true},         // the flag as its own byte
	    {20210103, 20190103, 0, -1, true, false},       // too old a record for the byte
	    {20210103, 20200101, 0xA9, 0, false, false},    // a marked record of such a file is dropped
	    {20210110, 20200101, 0xA9, -1, true, true},     // the marker carries the mark
	    {20210110, 20200101, 0x01, -1, true, true},     // any of the mark's bits
	    {20210110, 20190103, 0xA9, -1, false, false},   // too old a record for the mark
	    {20210110, 20190103, 0, -1, true, false},
	};
	for (const Case &c : cases) {
		Laid record;
		record.marker = c.marker;
		record.version = c.recordVersion;
		record.extraByte = c.extraByte;
		record.timestamp = 1;
		Laid next;  // a plain record behind it shows the stream stayed in step
		next.version = c.recordVersion;
		next.extraByte = c.extraByte >= 0 ? 0 : -1;
		next.timestamp = 2;
		writeFile(root / "scores.db", header(c.fileVersion, 1).add(beatmap(MD5_A, 2)).add(record.bytes()).add(next.bytes()).out);

		const RovaDatabase::ScoreMap scores = readBack();
		const std::vector<Score> &list = scores.at(MD5_A);
		SCOPED_TRACE(testing::Message() << c.fileVersion << " " << c.recordVersion << " marker " << int(c.marker));
		ASSERT_EQ(list.size(), c.kept ? 2u : 1u);
		EXPECT_EQ(list.back().unixTimestamp, 2u);
		if (c.kept) {
			EXPECT_EQ(list.front().isImportedLegacyScore, c.imported);
		}
	}
}

TEST_F(RovaDatabaseScores, DamagedFilesKeepTheRecordsBeforeTheDamage) {
	Laid first;
	first.timestamp = 1;
	Laid second;
	second.timestamp = 2;
	struct Case {
		const char *what;
		std::string file;
		size_t numKept;
	};
	const Case cases[] = {
	    {"an MD5 longer than 32 characters stops the read",
	     header(20210110, 3).add(beatmap(MD5_A, 1)).add(first.bytes()).add(beatmap(std::string(MD5_B) + "x", 1)).add(second.bytes()).out, 1},
	    {"a score count the bytes cannot hold",
	     header(20210110, 2).add(beatmap(MD5_A, 1)).add(first.bytes()).add(beatmap(MD5_B, 1000000)).add(second.bytes()).out, 1},
	    {"a beatmap count the bytes cannot hold", header(20210110, 0xffffffff).add(beatmap(MD5_A, 1)).add(first.bytes()).out, 0},
	    {"a record cut in half", header(20210110, 2).add(beatmap(MD5_A, 1)).add(first.bytes()).add(beatmap(MD5_B, 1)).out + "\x00\x01", 1},
	};
	for (const Case &c : cases) {
		writeFile(root / "scores.db", c.file);
		size_t numKept = 0;
		for (const auto &[md5, list] : readBack()) numKept += list.size();
		EXPECT_EQ(numKept, c.numKept) << c.what;
	}
}

TEST_F(RovaDatabaseScores, FileCutAtEveryByteKeepsAPrefixOfItsRecords) {
	const std::string file = goldenFile();
	const std::vector<uint64_t> fileOrder = {1000, 2000, 3000, 4000, 6000};
	size_t previous = 0;
	for (size_t length = 0; length <= file.size(); length++) {
		writeFile(root / "scores.db", file.substr(0, length));
		std::set<uint64_t> kept;
		for (const auto &[md5, list] : readBack())
			for (const Score &s : list) kept.insert(s.unixTimestamp);
		ASSERT_GE(kept.size(), previous) << "cut at " << length;
		EXPECT_EQ(kept, std::set<uint64_t>(fileOrder.begin(), fileOrder.begin() + static_cast<long>(kept.size()))) << "cut at " << length;
		previous = kept.size();
	}
	EXPECT_EQ(previous, fileOrder.size());
}

TEST_F(RovaDatabaseScores, NewerFileIsNeitherReadNorOverwritten) {
	const std::string newer = header(20210111, 1).add(beatmap(MD5_A, 1)).add(Laid().bytes()).out;
	LogCapture log;
	loadWith(newer);
	EXPECT_TRUE(log.contains("Newer scores.db version is not backwards compatible with old clients.\n"));
	EXPECT_TRUE(db->getScores().empty());

	Score s = makeScore(50, 100);
	EXPECT_EQ(db->addScore(MD5_A, s), -1);  // the end of play then says the score was not saved
	EXPECT_EQ(db->getScores()[MD5_A].size(), 1u);
	db->save();
	EXPECT_TRUE(db->scoresChanged());
	EXPECT_EQ(readFile(root / "scores.db"), newer);
	EXPECT_TRUE(log.contains("not saving, scores.db is of a newer version"));
}

TEST_F(RovaDatabaseScores, FailedSaveStaysPendingAndTheShutdownSaveWritesIt) {
	runLoad();
	std::filesystem::create_directory(root / "scores.db");  // nothing can be renamed over a folder

	Score s = makeScore(77, 500);
	EXPECT_EQ(db->addScore(MD5_A, s), -1);
	EXPECT_TRUE(db->scoresChanged());
	ASSERT_EQ(db->getScores()[MD5_A].size(), 1u);

	std::filesystem::remove(root / "scores.db");
	db->save();
	EXPECT_FALSE(db->scoresChanged());
	EXPECT_EQ(timestamps(readBack().at(MD5_A)), std::vector<uint64_t>{77});
}

TEST_F(RovaDatabaseScores, NewPlaysRoundTripServerOnlineIdAndReplayFlag) {
	runLoad();
	Score s = makeScore(1700000000, 123456);
	s.server = "scores.example";
	s.onlineScoreID = 0x1122334455667788ull;
	s.maxPossibleCombo = 300;
	s.comboMax = 300;
	s.experimentalModsConVars = "rova_mod_a;";
	ASSERT_EQ(db->addScore(MD5_A, s), 0);

	const Score back = readBack().at(MD5_A).at(0);
	EXPECT_EQ(back.version, 20240412);
	EXPECT_EQ(back.server, "scores.example");
	EXPECT_EQ(back.onlineScoreID, 0x55667788u);  // the file keeps the low half
	EXPECT_TRUE(back.hasReplay);
	EXPECT_TRUE(back.perfect);
	EXPECT_EQ(back.experimentalModsConVars, "rova_mod_a;");
	EXPECT_EQ(back.score, 123456u);
}

TEST_F(RovaDatabaseScores, CustomScoresSwitchedOffAreNotReadAndNotOverwritten) {
	ScopedConVar off("rova_scores_custom_enabled", 0.0f);
	loadWith(goldenFile());
	EXPECT_TRUE(db->getScores().empty());
	Score s = makeScore(9, 1);
	EXPECT_EQ(db->addScore(MD5_A, s), -1);
	EXPECT_EQ(readFile(root / "scores.db"), goldenFile());
}

// ---- orders -------------------------------------------------------------------------------------

TEST_F(RovaDatabaseScores, SortingMethodsAreTheSixInMenuOrder) {
	std::vector<std::string> names;
	for (const auto &method : db->getScoreSortingMethods()) names.push_back(method.name.toUtf8());
	EXPECT_EQ(names, (std::vector<std::string>{"Sort By Accuracy", "Sort By Combo", "Sort By Date", "Sort By Misses", "Sort By pp (Kl)",
	                                           "Sort By Score"}));
}

TEST_F(RovaDatabaseScores, ComparatorsDecideByTheirFirstDifference) {
	struct Case {
		const char *method;
		const char *why;
		Score a;  // expected first
		Score b;
	};
	const auto with = [](uint64_t score, uint64_t timestamp, uint64_t sortHack, const std::function<void(Score &)> &edit = nullptr) {
		Score s;
		s.score = score;
		s.unixTimestamp = timestamp;
		s.sortHack = sortHack;
		s.num300s = 100;
		if (edit) edit(s);
		return s;
	};
	const auto legacy = [](Score &s) { s.isLegacyScore = true; };
	const Case cases[] = {
	    {"Sort By Score", "higher score", with(2, 1, 1), with(1, 9, 9)},
	    {"Sort By Score", "equal score: later", with(5, 2, 1), with(5, 1, 9)},
	    {"Sort By Score", "equal score and time: higher sortHack", with(5, 1, 2), with(5, 1, 1)},
	    {"Sort By Score", "64-bit scores compare unsigned", with(1ull << 63, 1, 1), with(1, 1, 2)},
	    {"Sort By Accuracy", "higher accuracy before higher score", with(1, 1, 1),
	     with(9, 1, 1, [](Score &s) { s.num100s = 1; })},
	    {"Sort By Accuracy", "accuracy truncated to 1/10000: score decides", with(2, 1, 1, [](Score &s) { s.num300s = 20000; }),
	     with(1, 1, 1, [](Score &s) {
		     s.num300s = 20000;
		     s.num100s = 1;
	     })},
	    {"Sort By Combo", "higher combo before higher score", with(1, 1, 1, [](Score &s) { s.comboMax = 10; }), with(9, 1, 1)},
	    {"Sort By Date", "later before higher score", with(1, 2, 1), with(9, 1, 9)},
	    {"Sort By Date", "equal time: higher sortHack before higher score", with(1, 1, 2), with(9, 1, 1)},
	    {"Sort By Misses", "fewer misses before higher score", with(1, 1, 1), with(9, 1, 1, [](Score &s) { s.numMisses = 1; })},
	    {"Sort By Misses", "equal misses: higher score", with(9, 1, 1), with(1, 1, 1)},
	    {"Sort By pp (Kl)", "higher pp before higher score", with(1, 1, 1, [](Score &s) { s.pp = 200.0f; }),
	     with(9, 1, 1, [](Score &s) { s.pp = 100.0f; })},
	    {"Sort By pp (Kl)", "pp truncated to 1/100: score decides", with(9, 1, 1, [](Score &s) { s.pp = 100.001f; }),
	     with(1, 1, 1, [](Score &s) { s.pp = 100.004f; })},
	    {"Sort By pp (Kl)", "negative pp counts as 0", with(9, 1, 1, [](Score &s) { s.pp = -5.0f; }), with(1, 1, 1)},
	    {"Sort By pp (Kl)", "NaN pp counts as 0", with(9, 1, 1, [](Score &s) { s.pp = std::nanf(""); }), with(1, 1, 1)},
	    {"Sort By pp (Kl)", "pp past the 64-bit range: score decides", with(9, 1, 1, [](Score &s) { s.pp = INFINITY; }),
	     with(1, 1, 1, [](Score &s) { s.pp = 1e30f; })},
	    {"Sort By pp (Kl)", "legacy against own: sortHack alone", with(1, 1, 2, legacy),
	     with(9, 9, 1, [](Score &s) { s.pp = 500.0f; })},
	    {"Sort By pp (Kl)", "two legacy records: by pp", with(1, 1, 1, [&](Score &s) {
		     legacy(s);
		     s.pp = 2.0f;
	     }),
	     with(1, 1, 2, legacy)},
	};
	for (const Case &c : cases) {
		const RovaDatabase::SCORE_SORTING_COMPARATOR *before = nullptr;
		for (const auto &method : db->getScoreSortingMethods())
			if (method.name == EngineString(c.method)) before = method.comparator.get();
		ASSERT_NE(before, nullptr) << c.method;
		EXPECT_TRUE((*before)(c.a, c.b)) << c.method << ": " << c.why;
		EXPECT_FALSE((*before)(c.b, c.a)) << c.method << ": " << c.why;
		EXPECT_FALSE((*before)(c.a, c.a)) << c.method << ": " << c.why;
	}
}

TEST_F(RovaDatabaseScores, SortFollowsTheSettingAndLeavesOnlineAndUnknownOrdersAlone) {
	struct Case {
		const char *type;
		std::vector<uint64_t> order;
	};
	const Case cases[] = {
	    {"Sort By Score", {3, 1, 2}},  // scores 30, 20, 10
	    {"Sort By Date", {3, 2, 1}},
	    {"Online Leaderboard", {1, 2, 3}},
	    {"Sort By Nonsense", {1, 2, 3}},
	};
	for (const Case &c : cases) {
		db->getScores().clear();
		db->addScoreRaw(MD5_A, makeScore(1, 20));
		db->addScoreRaw(MD5_A, makeScore(2, 10));
		db->addScoreRaw(MD5_A, makeScore(3, 30));
		ScopedConVar type("rova_songbrowser_scores_sortingtype", c.type);
		db->sortScores(MD5_A);
		EXPECT_EQ(timestamps(db->getScores()[MD5_A]), c.order) << c.type;
	}
}

TEST_F(RovaDatabaseScores, PpOrderOverMixedOwnAndLegacyRecordsKeepsEveryRecord) {
	// Own records by pp, legacy ones by sortHack against them: no consistent order exists, and
	// the sort must still stay inside the list and lose nothing.
	ScopedConVar type("rova_songbrowser_scores_sortingtype", "Sort By pp (Kl)");
	std::vector<Score> &list = db->getScores()[MD5_A];
	uint32_t seed = 12345;
	const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
	for (uint64_t i = 0; i < 1000; i++) {
		Score s = makeScore(i, next() % 1000);
		s.isLegacyScore = next() % 3 == 0;
		s.pp = static_cast<float>(next() % 500);
		s.sortHack = next() % 2000;
		list.push_back(s);
	}
	db->sortScores(MD5_A);

	std::vector<uint64_t> order = timestamps(db->getScores()[MD5_A]);
	std::sort(order.begin(), order.end());
	std::vector<uint64_t> all(1000);
	std::iota(all.begin(), all.end(), uint64_t{0});
	EXPECT_EQ(order, all);
}

// ---- adding and deleting ------------------------------------------------------------------------

TEST_F(RovaDatabaseScores, AddScoreReturnsTheIndexInTheSortedListAndSavesAtOnce) {
	runLoad();
	for (const auto &[timestamp, score, index] : std::vector<std::tuple<uint64_t, uint64_t, int>>{{1, 100, 0}, {2, 300, 0}, {3, 200, 1}}) {
		Score s = makeScore(timestamp, score);
		EXPECT_EQ(db->addScore(MD5_A, s), index) << "score " << score;
	}
	EXPECT_EQ(timestamps(db->getScores()[MD5_A]), (std::vector<uint64_t>{2, 3, 1}));
	EXPECT_EQ(timestamps(readBack().at(MD5_A)), (std::vector<uint64_t>{2, 3, 1}));

	ScopedConVar later("rova_scores_save_immediately", 0.0f);
	Score s = makeScore(4, 50);
	EXPECT_EQ(db->addScore(MD5_A, s), 3);
	EXPECT_TRUE(db->scoresChanged());
	EXPECT_EQ(readBack().at(MD5_A).size(), 3u);
}

TEST_F(RovaDatabaseScores, AnOwnRecordWithTheBeatmapsMaximumComboMarksOlderAndLegacyRecordsPerfect) {
	Score oldFull = makeScore(1, 10);
	oldFull.version = 20180722;
	oldFull.comboMax = 200;
	Score legacyShort = makeScore(2, 10);
	legacyShort.isLegacyScore = true;
	legacyShort.comboMax = 199;
	legacyShort.perfect = true;
	Score legacyZero = makeScore(3, 10);
	legacyZero.isLegacyScore = true;
	legacyZero.maxPossibleCombo = 0;
	legacyZero.perfect = true;
	Score current = makeScore(4, 10);
	current.maxPossibleCombo = 200;
	current.comboMax = 150;

	db->addScoreRaw(MD5_A, oldFull);
	db->addScoreRaw(MD5_A, legacyShort);
	db->addScoreRaw(MD5_A, legacyZero);
	EXPECT_FALSE(db->getScores()[MD5_A][0].perfect);  // nothing to compare with yet
	db->addScoreRaw(MD5_A, current);

	const std::vector<Score> &list = db->getScores()[MD5_A];
	EXPECT_TRUE(list[0].perfect);
	EXPECT_FALSE(list[1].perfect);
	EXPECT_FALSE(list[2].perfect);  // no combo at all is never perfect
	EXPECT_FALSE(list[3].perfect);  // carries its own value
}

TEST_F(RovaDatabaseScores, DeleteRemovesTheFirstRecordOfThatTimeOnly) {
	db->addScoreRaw(MD5_A, makeScore(5, 1));
	db->addScoreRaw(MD5_A, makeScore(7, 2));
	db->addScoreRaw(MD5_A, makeScore(5, 3));

	db->deleteScore(MD5_A, 6);
	db->deleteScore(MD5_B, 5);
	EXPECT_FALSE(db->scoresChanged());
	EXPECT_EQ(db->getScores().count(MD5_B), 0u);

	db->deleteScore(MD5_A, 5);
	EXPECT_TRUE(db->scoresChanged());
	ASSERT_EQ(db->getScores()[MD5_A].size(), 2u);
	EXPECT_EQ(db->getScores()[MD5_A][0].score, 2u);
	EXPECT_EQ(db->getScores()[MD5_A][1].score, 3u);
}

// ---- replays ------------------------------------------------------------------------------------

TEST_F(RovaDatabaseScores, ReplayPathIsOneSafeFolderBelowReplays) {
	struct Case {
		const char *server;
		const char *path;
	};
	const Case cases[] = {
	    {"", "./replays/42.replay.lzma"},
	    {"scores.example", "./replays/scores.example/42.replay.lzma"},
	    {"my-server_2", "./replays/my-server_2/42.replay.lzma"},
	    {"../x", "./replays/.._x/42.replay.lzma"},
	    {"..", "./replays/_/42.replay.lzma"},
	    {".", "./replays/_/42.replay.lzma"},
	    {"a b/c\\d:e", "./replays/a_b_c_d_e/42.replay.lzma"},
	    {"h\xc3\xa9", "./replays/h__/42.replay.lzma"},
	};
	for (const Case &c : cases) EXPECT_EQ(RovaDatabase::getReplayPath(c.server, 42), c.path) << c.server;
}

TEST_F(RovaDatabaseScores, AddScoreWritesTheCompressedReplayAndFailsWhenItCannot) {
	runLoad();
	std::vector<size_t> framesSeen;
	db->setReplayCompressor([&](const std::vector<RovaReplayFile::Frame> &frames) {
		framesSeen.push_back(frames.size());
		return std::vector<uint8_t>{'R', 'P', 'L'};
	});

	Score s = makeScore(123, 1);
	s.server = "../x";
	s.replay.resize(3);
	EXPECT_EQ(db->addScore(MD5_A, s), 0);
	EXPECT_EQ(framesSeen, std::vector<size_t>{3});
	EXPECT_EQ(readFile(root / "replays" / ".._x" / "123.replay.lzma"), "RPL");
	EXPECT_FALSE(std::filesystem::exists(root / "x"));

	std::filesystem::remove_all(root / "replays");
	writeFile(root / "replays", "a file where the folder belongs");
	Score t = makeScore(124, 2);
	EXPECT_EQ(db->addScore(MD5_A, t), -1);
	EXPECT_EQ(db->getScores()[MD5_A].size(), 2u);  // stored all the same
	EXPECT_EQ(timestamps(readBack().at(MD5_A)), (std::vector<uint64_t>{124, 123}));
}

// ---- export and rename --------------------------------------------------------------------------

TEST_F(RovaDatabaseScores, ExportWritesOwnRecordsWithIdsAndQuotesTextThatNeedsIt) {
	const std::string text =
	    "rova file format v14\n\n[General]\nMode: 0\n\n[Metadata]\nTitle:T\nVersion:V\nBeatmapID:123\nBeatmapSetID:45\n\n[TimingPoints]\n0,500\n";
	writeFile(root / "Songs" / "a" / "map.rova", text);
	const std::string md5 = ::md5(text);
	runLoad();

	Score first = makeScore(1700000000, 1234567, "Al,\"ice\"");
	first.isImportedLegacyScore = true;
	first.num300s = 300;
	first.num100s = 20;
	first.num50s = 5;
	first.numGekis = 40;
	first.numKatus = 10;
	first.numMisses = 2;
	first.comboMax = 321;
	first.perfect = true;
	first.modsLegacy = 24;
	first.numSliderBreaks = 3;
	first.pp = 250.5f;
	first.unstableRate = 85.25f;
	first.hitErrorAvgMin = -12.5f;
	first.hitErrorAvgMax = 14.75f;
	first.starsKemTotal = 6.123456f;
	first.starsKemAim = 3.0f;
	first.starsKemSpeed = 0.0000001f;
	first.speedMultiplier = 1.5f;
	first.CS = 4.0f;
	first.AR = 9.2f;
	first.OD = 8.0f;
	first.HP = 6.0f;
	first.maxPossibleCombo = 400;
	first.numHitObjects = 350;
	first.numCircles = 200;
	first.experimentalModsConVars = "rova_mod_a;rova_mod_b;";
	db->addScoreRaw(md5.c_str(), first);
	Score legacy = makeScore(5, 5, "Old");
	legacy.isLegacyScore = true;
	db->addScoreRaw(md5.c_str(), legacy);
	Score unloaded = makeScore(7, 8, "Bo\nb");
	unloaded.version = 20180722;
	db->addScoreRaw(MD5_B, unloaded);

	Console::processCommand("rova_scores_export");

	const std::vector<std::string> expected = {
	    "#beatmapMD5hash,beatmapID,beatmapSetID,isImportedLegacyScore,version,unixTimestamp,playerName,num300s,num100s,num50s,numGekis,"
	    "numKatus,numMisses,score,comboMax,perfect,modsLegacy,numSliderBreaks,pp,unstableRate,hitErrorAvgMin,hitErrorAvgMax,starsKemTotal,"
	    "starsKemAim,starsKemSpeed,speedMultiplier,CS,AR,OD,HP,maxPossibleCombo,numHitObjects,numCircles,experimentalModsConVars",
	    md5 + ",123,45,1,20240412,1700000000,\"Al,\"\"ice\"\"\",300,20,5,40,10,2,1234567,321,1,24,3,250.5,85.25,-12.5,14.75,6.12346,3,"
	          "1e-07,1.5,4,9.2,8,6,400,350,200,rova_mod_a;rova_mod_b;",
	    std::string(MD5_B) + ",-1,-1,0,20180722,7,\"Bo\nb\",10,0,0,0,0,0,8,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,-1,-1,-1,",
	};
	const std::string csv = readFile(root / "scores.csv");
	ASSERT_FALSE(csv.empty());
	ASSERT_EQ(csv.back(), '\n');
	const size_t headerEnd = csv.find('\n');
	EXPECT_EQ(csv.substr(0, headerEnd), expected[0]);
	// The beatmaps come in the map's order.
	const std::string body = csv.substr(headerEnd + 1);
	EXPECT_TRUE(body == expected[1] + "\n" + expected[2] + "\n" || body == expected[2] + "\n" + expected[1] + "\n") << body;
}

TEST_F(RovaDatabaseScores, RenameChangesTheActivePlayersOwnRecordsAndSaysHowMany) {
	ScopedConVar name("name", "Alice");
	struct Case {
		const char *command;
		const char *notification;
		int renamed;
	};
	const Case cases[] = {
	    {"rova_scores_rename", "Usage: rova_scores_rename MyNewName", 0},
	    {"rova_scores_rename X", "Usage: rova_scores_rename MyNewName", 0},
	    {"rova_scores_rename Alicia", "Renamed 2 scores.", 2},
	    {"rova_scores_rename Alicia", "No (pp) scores for active user.", 0},  // `name` is still Alice
	};
	db->addScoreRaw(MD5_A, makeScore(1, 1, "Alice"));
	db->addScoreRaw(MD5_A, makeScore(2, 1, "Bob"));
	db->addScoreRaw(MD5_B, makeScore(3, 1, "Alice"));
	Score legacy = makeScore(4, 1, "Alice");
	legacy.isLegacyScore = true;
	db->addScoreRaw(MD5_B, legacy);

	bool renamedAny = false;
	for (const Case &c : cases) {
		notifications.clear();
		Console::processCommand(c.command);
		ASSERT_EQ(notifications.size(), 1u) << c.command;
		EXPECT_EQ(notifications[0].text, c.notification);
		EXPECT_EQ(notifications[0].color, 0xffffffffu);
		EXPECT_LT(notifications[0].duration, 0.0f);
		renamedAny = renamedAny || c.renamed > 0;
		EXPECT_EQ(db->scoresChanged(), renamedAny) << c.command;
	}
	EXPECT_EQ(db->getScores()[MD5_A][0].playerName, "Alicia");
	EXPECT_EQ(db->getScores()[MD5_A][1].playerName, "Bob");
	EXPECT_EQ(db->getScores()[MD5_B][0].playerName, "Alicia");
	EXPECT_EQ(db->getScores()[MD5_B][1].playerName, "Alice");  // the main client's record stays
	EXPECT_EQ(std::string(convar->getConVarByName("name")->getString().toUtf8()), "Alice");
}

// ---- the whole road -----------------------------------------------------------------------------

TEST_F(RovaDatabaseScores, LoadAddExportFromTheConsoleAndReadBackAfterShutdown) {
	ScopedConVar later("rova_scores_save_immediately", 0.0f);
	Laid stored;
	stored.timestamp = 10;
	loadWith(header(20210110, 1).add(beatmap(MD5_A, 1)).add(stored.bytes()).out);
	ASSERT_EQ(db->getScores()[MD5_A].size(), 1u);

	Score s = makeScore(20, 99999, "Dana");
	ASSERT_EQ(db->addScore(MD5_A, s), 0);
	Console::processCommand("rova_scores_export");
	const std::string csv = readFile(root / "scores.csv");
	EXPECT_NE(csv.find(std::string(MD5_A) + ",-1,-1,0,20240412,20,Dana,"), std::string::npos);
	EXPECT_NE(csv.find(std::string(MD5_A) + ",-1,-1,0,20240412,10,Alice,"), std::string::npos);

	// The application's shutdown saves the library, then the engine goes.
	db->save();
	db.reset();
	headless.reset();
	headless = std::make_unique<HeadlessEngine>(new FolderEnvironment());
	makeDatabase();
	runLoad();
	EXPECT_EQ(timestamps(db->getScores()[MD5_A]), (std::vector<uint64_t>{20, 10}));  // as saved, by score
	EXPECT_EQ(db->getScores()[MD5_A][0].playerName, "Dana");
}
