// The web API: its queue rule, the leaderboard reader, the submission's texts, and the three
// kinds of request against the loopback server, which decrypts and checks every submission.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "ConVar.h"
#include "LoggedInGame.h"
#include "RecordingParloEvents.h"
#include "data/RovaDatabaseBeatmap.h"
#include "Rova.h"
#include "online/ParloSession.h"
#include "online/ParloWebApi.h"
#include "online/RovaParloEvents.h"
#include "songbrowser/RovaSongBrowser.h"
#include "online/RovaUsers.h"
#include "play/RovaReplayFile.h"
#include "support/LogCapture.h"
#include "support/ParloTestServer.h"
#include "support/ReadFile.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "support/WorkFolder.h"

namespace {

// Two digests that share no position, so a request or a cached list can be traced to one beatmap
// and not the other.
constexpr const char *MD5_A = "0123456789abcdef0123456789abcdef";
constexpr const char *MD5_B = "fedcba9876543210fedcba9876543210";
// The 32 bytes are 13 before the placeholder, 8 digits of the build number and 11 after it. A
// longer or shorter text would make build_submission refuse.
constexpr const char *KEY_TEMPLATE = "loopback-key-%d-abcdefghij";  // 32 bytes with the build number
const std::vector<std::string> FRAGMENTS = {"f1-", "f2-", "f3-", "f4-", "f5-", "f6-"};


// The content depends on the count alone, so compressing the same count twice can be compared byte
// for byte. The first value of a frame grows by 16, matching the constant 16 beside it.
std::vector<RovaReplayFile::Frame> someFrames(int count) {
	std::vector<RovaReplayFile::Frame> frames;
	for (int i = 0; i < count; i++) frames.push_back({i * 16, 16, 100.0f + i, 200.0f - i, static_cast<uint8_t>(i % 2 ? 5 : 0)});
	return frames;
}

// The application's side as the tests see it: the leaderboard cache, the rebuilds, the watched
// replays, and a replay compressor of the tests' own.
class WebEvents : public RecordingParloEvents {
public:
	bool isInPlayMode() override { return playing; }
	// 0x48 is 72 in decimal, which is the form the leaderboard request carries as "mods=72".
	uint32_t getModFlags() override { return 0x48; }
	void setOnlineScores(const Md5HexDigest &md5, std::vector<RovaDatabase::Score> scores) override {
		cache[std::string(md5.hash)] = std::move(scores);
	}
	void clearOnlineScores() override {
		cache.clear();
		calls.push_back("clearOnlineScores");
	}
	void rebuildScoreButtons() override { calls.push_back("rebuildScoreButtons"); }
	std::vector<uint8_t> compressReplay(const std::vector<RovaReplayFile::Frame> &frames) override {
		// Zero is a real size to test, an empty compressed replay, so a negative value is what
		// selects the actual compressor. The made-up bytes are not a valid replay and serve the
		// size check alone.
		return replaySize >= 0 ? std::vector<uint8_t>(static_cast<size_t>(replaySize), 0x5d) : RovaReplayFile::compressFrames(frames);
	}
	void watchReplay(const RovaDatabase::Score &score) override { calls.push_back("watch " + std::to_string(score.unixTimestamp)); }

	bool playing = false;
	int replaySize = -1;  // a compressed replay of this size instead of the real one
	std::map<std::string, std::vector<RovaDatabase::Score>> cache;
};

// A passed play that the client accepts for submission. Grade 3 is written as "S" and mods 0x18 as
// 24 in the score text. The 200 frames keep the really compressed replay above the 25-byte
// minimum, and perfect is left unset.
RovaDatabase::Score finishedPlay() {
	RovaDatabase::Score score;
	score.md5hash = Md5HexDigest(MD5_A);
	score.unixTimestamp = 1700000000;
	score.passed = true;
	score.grade = 3;
	score.playTimeMS = 61234;
	score.num300s = 120, score.num100s = 7, score.num50s = 2, score.numGekis = 30, score.numKatus = 4, score.numMisses = 1;
	score.score = 1234567;
	score.comboMax = 300;
	score.modsLegacy = 0x18;
	score.replay = someFrames(200);
	return score;
}

// ---- without a server -------------------------------------------------------------------------

class ParloWebApiQueueTest : public ::testing::Test {
protected:
	// send_api_request refuses while logged out, so a user id is set without a session. Nothing is
	// sent, and the queue can be read back as it stands.
	void SetUp() override { parlo.user_id = 7; }
	void TearDown() override {
		clear_api_queues();
		parlo.user_id = 0;
	}
	static void queue(int32_t type, const std::string &path) {
		APIRequest request;
		request.type = type;
		request.path = path;
		send_api_request(std::move(request));
	}
};

// Nine requests go in and six remain. "/b" removes "/a", "/replay2" removes "/replay1", and the
// second mark for %23rova removes the first, while %23announce and both submissions stay. A
// replacement joins the end of the queue and does not take the old place, which is why %23rova
// comes last.
TEST_F(ParloWebApiQueueTest, ANewerRequestReplacesOnlyWhatItShould) {
	queue(GET_MAP_LEADERBOARD, "/a");
	queue(SUBMIT_SCORE, "/s");
	queue(MARK_AS_READ, "/r?channel=%23rova");
	queue(GET_REPLAY, "/replay1");
	queue(MARK_AS_READ, "/r?channel=%23announce");
	queue(GET_MAP_LEADERBOARD, "/b");  // A gives way
	queue(SUBMIT_SCORE, "/s");         // a second finished play keeps the first
	queue(GET_REPLAY, "/replay2");
	queue(MARK_AS_READ, "/r?channel=%23rova");  // only the same channel's gives way
	const std::vector<std::pair<int32_t, std::string>> expected = {
	    {SUBMIT_SCORE, "/s"}, {MARK_AS_READ, "/r?channel=%23announce"}, {GET_MAP_LEADERBOARD, "/b"}, {SUBMIT_SCORE, "/s"},
	    {GET_REPLAY, "/replay2"}, {MARK_AS_READ, "/r?channel=%23rova"},
	};
	EXPECT_EQ(queued_api_requests(), expected);
}

TEST_F(ParloWebApiQueueTest, LoggedOutRequestsAndUnknownRepliesAreOnlyLogged) {
	LogCapture log;
	// Undoes the login from SetUp for this test, so the request is turned away with a log line and
	// leaves the queue empty.
	parlo.user_id = 0;
	queue(GET_REPLAY, "/x");
	EXPECT_TRUE(queued_api_requests().empty());
	EXPECT_TRUE(log.contains("Cannot send API request of type 2 since we are not logged in.\n"));

	APIResponse response;
	response.type = 5;
	response.ok = true;
	response.extra = std::string("freed with the reply");
	handle_api_response(response);
	EXPECT_TRUE(log.contains("No handler for API response type 5!\n"));
}

TEST(ParloLeaderboardTest, ScoreLinesFillTheRecordField_by_field) {
	parlo.server = EngineString("example.test");
	// A complete line has 15 fields. Counting from one, the misses are the 8th, perfect the 11th,
	// mods the 12th, the user id the 13th, the replay flag the 14th and the time the 15th. Bob's
	// id is 2^33 + 1, which would shrink to 1 if it passed through 32 bits.
	struct Case {
		const char *line;
		bool complete;
		uint64_t id, score, time;
		const char *name;
		int combo, misses;
		bool perfect, replay;
		uint32_t mods;
	} cases[] = {
	    {"11|alice|5000000000|300|1|2|250|3|4|5|1|72|42|1|1700000000", true, 11, 5000000000ull, 1700000000, "alice", 300, 3, true, true, 72},
	    // Perfect is only "1"; any non-zero replay value has one; 64-bit ids and times stay whole.
	    {"8589934593|bob|10|20|0|0|1|0|0|0|2|0|43|5|6000000000", true, 8589934593ull, 10, 6000000000ull, "bob", 20, 0, false, true, 0},
	    // Runs of separators count as one; a short line keeps the fresh values after it.
	    {"12||carol|99|7", false, 12, 99, 0, "carol", 7, 0, false, false, 0},
	    {"", false, 0, 0, 0, "", 0, 0, false, false, 0},
	};
	for (const Case &c : cases) {
		RovaDatabase::Score score;
		score.numMisses = 99;  // a fresh record, whatever was there
		// The return value says whether the line was complete, but the record is filled either
		// way: carol's short line still gives id 12, score 99 and combo 7.
		EXPECT_EQ(parse_score_line(score, c.line), c.complete) << c.line;
		EXPECT_EQ(score.onlineScoreID, c.id) << c.line;
		EXPECT_EQ(score.score, c.score) << c.line;
		EXPECT_EQ(score.unixTimestamp, c.time) << c.line;
		EXPECT_EQ(score.playerName, c.name) << c.line;
		EXPECT_EQ(score.comboMax, c.combo) << c.line;
		EXPECT_EQ(score.numMisses, c.misses) << c.line;
		EXPECT_EQ(score.perfect, c.perfect) << c.line;
		EXPECT_EQ(score.hasReplay, c.replay) << c.line;
		EXPECT_EQ(score.modsLegacy, c.mods) << c.line;
		EXPECT_TRUE(score.isLegacyScore && score.isImportedLegacyScore);
		// The parser does not work out a grade: even a line with full hit counts gets 9, the "N"
		// of grade_letter.
		EXPECT_EQ(score.grade, 9);
		EXPECT_EQ(score.speedMultiplier, 1.0f);
		EXPECT_EQ(score.server, "example.test");
	}
	// Complete lines name their user.
	EXPECT_EQ(std::string(get_user_info(42)->name.toUtf8()), "alice");
	EXPECT_EQ(get_user_info(42)->privileges & 0x01, 0x01);
}

TEST(ParloLeaderboardTest, TheReplyKeepsTheServersOrderAfterFiveLines) {
	const Md5HexDigest md5(MD5_A);
	// The first line holds the counts and the beatmap id, its second field. Scores start at the
	// sixth line, so a reply of five lines has none.
	const LeaderboardReply none = parse_leaderboard("0|0|123|456|1\n\n\n\n\n", md5);
	EXPECT_EQ(none.beatmap_id, 0u);
	EXPECT_TRUE(none.scores.empty());

	// x, y, z and w fill lines two to five, whatever they hold. The blank line between the two
	// scores yields no record, and "low" with 10 points stays ahead of "high" with 20 because the
	// order is the server's.
	const LeaderboardReply two = parse_leaderboard("2|4096|7|8\nx\ny\nz\nw\n5|low|10|1|0|0|1|0|0|0|0|0|1|0|1\n\n9|high|20|1|0|0|1|0|0|0|0|0|2|0|2", md5);
	EXPECT_EQ(two.beatmap_id, 4096u);
	ASSERT_EQ(two.scores.size(), 2u);
	EXPECT_EQ(two.scores[0].playerName, "low");
	EXPECT_EQ(two.scores[1].playerName, "high");
	EXPECT_TRUE(two.scores[1].md5hash == md5);
	EXPECT_TRUE(parse_leaderboard("", md5).scores.empty());
}

TEST(ParloLeaderboardTest, EveryQueryValueIsEscaped) {
	// The request names the file without its folder, so "Songs/1 Set/" is cut from the front. The
	// bare beatmap has no folder, keeps its full name, and reports a set id of -1 since none was
	// assigned.
	RovaDatabaseBeatmap plain(nullptr, "Songs/1 Set/Artist - Song (me) [Hard & Fast].rova", "Songs/1 Set/");
	plain.md5hash = Md5HexDigest(MD5_A);
	plain.beatmapSetID = 321;
	RovaDatabaseBeatmap bare(nullptr, "lonely.rova", "");
	bare.md5hash = Md5HexDigest(MD5_B);
	parlo.username = EngineString("Tom & Jerry");
	std::strcpy(parlo.password_md5, "5f933566e6a228758725650790720349");

	std::string path;
	ASSERT_TRUE(leaderboard_path(&plain, 0x48, path));
	// The ampersand in the title and in the user name becomes %26. Left as it is, it would start a
	// new parameter and cut the value short.
	EXPECT_EQ(path, std::string("/web/rova-rvz2-getscores.php?s=0&vv=4&v=1&c=") + MD5_A +
	                    "&f=Artist%20-%20Song%20%28me%29%20%5BHard%20%26%20Fast%5D.rova&m=0&i=321&mods=72&h=&a=0&us=Tom%20%26%20Jerry"
	                    "&ha=5f933566e6a228758725650790720349");
	ASSERT_TRUE(leaderboard_path(&bare, 0, path));
	EXPECT_NE(path.find("&f=lonely.rova&m=0&i=-1&mods=0&"), std::string::npos) << path;
	parlo.username = EngineString();
}

TEST(ParloSubmissionTest, TheScoreTextAndItsChecksumAgree) {
	// The date is written in local time, so the zone is fixed to UTC: 1700000000 is 14 November
	// 2023, 22:13:20, as two digits per part.
	setenv("TZ", "UTC", 1);
	tzset();
	EXPECT_EQ(submission_date(1700000000), "231114221320");
	const char *letters[] = {"XH", "SH", "X", "S", "A", "B", "C", "D", "F", "N"};
	for (int grade = 0; grade < 10; grade++) EXPECT_STREQ(grade_letter(grade), letters[grade]);

	RovaDatabase::Score score = finishedPlay();
	score.grade = 8;
	score.perfect = true;
	score.score = 5000000000ull;  // above 2^31 - 1: the whole value in both places
	// Single letters make the place of a fragment visible in the expected text.
	const std::string fragments[6] = {"a", "b", "c", "d", "e", "f"};
	const std::string checksum = score_checksum(score, "tester", "231114221320", "h1:h2:", fragments);
	// After "a" comes 127, the sum of 120 and 7 for the 300s and 100s. After "b" come 2 and 30 for
	// the 50s and gekis, after "c" 4 and 1 for katus and misses. Then follow digest, combo,
	// perfect, name, score, grade, mods, passed, build number, date and hashes, without
	// separators.
	const std::string expected = std::string("a127b230c41d") + MD5_A + "300Truetester5000000000F24eTruef20240411231114221320h1:h2:";
	char digest[33];
	EXPECT_EQ(checksum, md5_hex(digest, expected.data(), expected.size()));
	// The readable text repeats the values with colons, and there 120 and 7 stay apart. Score,
	// date and name must match those in the checksum, or a server that computes it again would get
	// another digest.
	EXPECT_EQ(score_text(score, "tester", checksum, "231114221320"),
	          std::string(MD5_A) + ":tester:" + checksum + ":120:7:2:30:4:1:5000000000:300:True:F:24:True:0:231114221320:velto");
}

// ---- against the loopback server --------------------------------------------------------------

// The logged-in game, with the server checking submissions against the test's protocol constants.
class ParloWebApiTest : public LoggedInGame<WebEvents> {
protected:
	void SetUp() override {
		ASSERT_TRUE(server->running());
		// The server is given the finished key, with the two characters "%d" replaced by the build
		// number, while the client gets the template and fills it in itself. Both must reach the
		// same 32 bytes for a submission to decrypt.
		server->configureSubmissions(std::string(KEY_TEMPLATE).replace(std::string(KEY_TEMPLATE).find("%d"), 2, "20240411"), FRAGMENTS);
		LoggedInGame<WebEvents>::SetUp();
	}
	void TearDown() override {
		LoggedInGame<WebEvents>::TearDown();
		// The request queue is global, so what a test left unsent is removed once the session has
		// ended.
		clear_api_queues();
	}

	std::vector<ParloTestServer::WebRequest> webRequestsTo(const std::string &route) {
		std::vector<ParloTestServer::WebRequest> found;
		for (const ParloTestServer::WebRequest &r : server->webRequests())
			if (r.path.rfind(route, 0) == 0) found.push_back(r);
		return found;
	}
	void requestReplay(const RovaDatabase::Score &score) {
		APIRequest request;
		request.type = GET_REPLAY;
		request.path = "/web/rova-getreplay.php?u=tester&h=x&m=0&c=" + std::to_string(static_cast<int32_t>(score.onlineScoreID));
		// The score travels with the request, so that the reply can be saved under that score's
		// server and timestamp.
		request.extra = score;
		send_api_request(std::move(request));
	}

	// As members these are set before SetUp runs, so the client has its key template and the six
	// fragments from the start. They match, in order, what the server is given.
	ScopedConVar keyTemplate{"mp_score_key_template", std::string(KEY_TEMPLATE)};
	ScopedConVar f1{"mp_score_checksum_1", FRAGMENTS[0]}, f2{"mp_score_checksum_2", FRAGMENTS[1]}, f3{"mp_score_checksum_3", FRAGMENTS[2]},
	    f4{"mp_score_checksum_4", FRAGMENTS[3]}, f5{"mp_score_checksum_5", FRAGMENTS[4]}, f6{"mp_score_checksum_6", FRAGMENTS[5]};
};

TEST_F(ParloWebApiTest, ALeaderboardReplyIsCachedInTheServersOrderAndOnlyTheNewestRequestGoesOut) {
	// The thread is held up by a slow request while A and then B are queued.
	server->queueWebReply("/web/rova-markasread.php", 200, "", 1.5);
	APIRequest slow;
	slow.type = MARK_AS_READ;
	slow.path = "/web/rova-markasread.php?channel=%23rova";
	send_api_request(std::move(slow));
	// The slow request must have reached the server before A and B are queued. Otherwise the
	// thread might take A at once, and B would have nothing left to replace.
	ASSERT_TRUE(waitFor([&] { return !webRequestsTo("/web/rova-markasread.php").empty(); }));

	RovaDatabaseBeatmap a(nullptr, "Songs/a.rova", "Songs/"), b(nullptr, "Songs/b.rova", "Songs/");
	a.md5hash = Md5HexDigest(MD5_A);
	b.md5hash = Md5HexDigest(MD5_B);
	server->queueWebReply("/web/rova-rvz2-getscores.php", 200,
	                      "2|777|0|0\n\n\n\n\n1|first|300|1|0|0|1|0|0|0|1|0|10|1|5\n2|second|900|1|0|0|1|0|0|0|0|0|11|0|6\n");
	fetch_online_scores(&a);
	fetch_online_scores(&b);
	ASSERT_TRUE(waitFor([&] { return events->cache.count(MD5_B) == 1; })) << log.text();

	const auto asked = webRequestsTo("/web/rova-rvz2-getscores.php");
	// One request in total: A was dropped from the queue before it was sent, and not merely
	// ignored when its answer came.
	ASSERT_EQ(asked.size(), 1u);
	EXPECT_NE(asked[0].path.find(std::string("&c=") + MD5_B), std::string::npos) << asked[0].path;
	EXPECT_NE(asked[0].path.find("&mods=72&"), std::string::npos) << asked[0].path;
	EXPECT_EQ(events->cache.count(MD5_A), 0u);
	const std::vector<RovaDatabase::Score> &list = events->cache[MD5_B];
	ASSERT_EQ(list.size(), 2u);
	EXPECT_EQ(list[0].playerName, "first");  // not re-sorted by score
	EXPECT_EQ(list[1].playerName, "second");
	EXPECT_TRUE(log.contains("Received online leaderbord for Beatmap ID 777\n"));
	EXPECT_EQ(events->matching("rebuildScoreButtons").size(), 1u);
}

TEST_F(ParloWebApiTest, ALeaderboardDuringAPlayOrFromAFailedTransferIsNotCached) {
	RovaDatabaseBeatmap a(nullptr, "Songs/a.rova", "Songs/");
	a.md5hash = Md5HexDigest(MD5_A);
	// The request still goes out during a play, as the count of 1 below shows. It is the reply
	// that is thrown away.
	events->playing = true;
	fetch_online_scores(&a);
	// Replies are handled in order: once the later replay request has failed, the leaderboard's
	// reply was handled too.
	RovaDatabase::Score missing;
	missing.onlineScoreID = 404;
	requestReplay(missing);
	ASSERT_TRUE(waitFor([&] { return !events->matching("notification Failed to download replay").empty(); }));
	EXPECT_EQ(webRequestsTo("/web/rova-rvz2-getscores.php").size(), 1u);
	EXPECT_TRUE(events->cache.empty());
	EXPECT_FALSE(log.contains("Received online leaderbord"));

	events->playing = false;
	server->hangUpWebRequest("/web/rova-rvz2-getscores.php");
	fetch_online_scores(&a);
	// Clears the first notification, so that the next wait ends on the second replay failure and
	// not at once on the old one.
	events->calls.clear();
	requestReplay(missing);
	ASSERT_TRUE(waitFor([&] { return !events->matching("notification Failed to download replay").empty(); }));
	EXPECT_EQ(webRequestsTo("/web/rova-rvz2-getscores.php").size(), 2u);
	EXPECT_TRUE(events->cache.empty()) << log.text();
	EXPECT_TRUE(events->matching("rebuildScoreButtons").empty());

	// The next rebuild asks again, and this time the list arrives.
	fetch_online_scores(&a);
	ASSERT_TRUE(waitFor([&] { return events->cache.count(MD5_A) == 1; }));
	// An empty list is stored too, so the beatmap has an entry and can be told from one whose
	// scores never arrived.
	EXPECT_TRUE(events->cache[MD5_A].empty());
}

TEST_F(ParloWebApiTest, TwoQuickSubmissionsToASlowServerBothArriveAndPassItsChecks) {
	// Configured again with a delay of one second, so the second play is submitted while the first
	// is still under way.
	server->configureSubmissions(std::string(KEY_TEMPLATE).replace(std::string(KEY_TEMPLATE).find("%d"), 2, "20240411"), FRAGMENTS, 1.0);
	// A cached list for a beatmap that was not played. It must be gone at the end, since a
	// submission's result clears the whole cache.
	events->cache[MD5_B] = {};
	RovaDatabase::Score first = finishedPlay();
	RovaDatabase::Score second = finishedPlay();
	second.unixTimestamp += 100;
	second.passed = false;
	second.grade = 8;
	second.score = 5000000000ull;
	submit_score(first);
	submit_score(second);
	ASSERT_TRUE(waitFor([&] { return events->matching("clearOnlineScores").size() == 2; })) << log.text();

	const auto submitted = webRequestsTo("/web/rova-submit-modular-selector.php");
	ASSERT_EQ(submitted.size(), 2u);
	for (const ParloTestServer::WebRequest &r : submitted) {
		EXPECT_EQ(r.verdict, "ok") << r.scoreText;
		EXPECT_TRUE(r.hasHeader("token: tok-loopback-1")) << r.headers;
	}
	// The first "False" is perfect, which finishedPlay leaves unset, and "S" stands for grade 3.
	// The later "True" is passed; in the second submission it reads "False", with grade "F".
	EXPECT_NE(submitted[0].scoreText.find(":1234567:300:False:S:24:True:0:"), std::string::npos) << submitted[0].scoreText;
	EXPECT_NE(submitted[1].scoreText.find(":5000000000:300:False:F:24:False:0:"), std::string::npos) << submitted[1].scoreText;
	EXPECT_TRUE(log.contains("Submitting score...\n"));
	EXPECT_TRUE(log.contains("Score submit result: ok\n"));
	EXPECT_TRUE(events->cache.empty());
	// Neither the key, the fragments nor the score text reach the log.
	EXPECT_FALSE(log.contains("loopback-key")) << log.text();
	EXPECT_FALSE(log.contains("f4-"));
	EXPECT_FALSE(log.contains(":velto"));
}

TEST_F(ParloWebApiTest, TheServerRefusesATamperedSubmissionAndTheClientRefusesIncompleteOnes) {
	RovaDatabase::Score score = finishedPlay();
	APIRequest request;
	// Built without sending, so that the parts can be inspected and one of them altered before the
	// request goes out.
	ASSERT_TRUE(build_submission(score, request));
	ASSERT_EQ(request.mime.size(), 12u);
	// The order counts as well as the names, because two parts are called "score": the one at
	// index 10 is the encrypted score text, the last one is the replay file.
	const char *names[] = {"x", "ft", "st", "fs", "bmk", "c1", "pass", "rovaver", "iv", "s", "score", "score"};
	for (size_t i = 0; i < 12; i++) EXPECT_EQ(request.mime[i].name, names[i]);
	EXPECT_EQ(request.mime[1].data, "0");  // passed: the play time goes in "st"
	EXPECT_EQ(request.mime[2].data, "61234");
	EXPECT_TRUE(request.mime[11].isFile);
	EXPECT_EQ(request.mime[11].fileName, "replay");

	// One character of the encrypted score's Base64 changed: one ciphertext byte differs.
	std::string &cipher = request.mime[10].data;
	// The replacement differs from the original whatever stood there, and both letters belong to
	// the Base64 alphabet. The text still decodes at the same length, so the refusal comes from
	// the content.
	cipher[5] = cipher[5] == 'A' ? 'B' : 'A';
	send_api_request(std::move(request));
	ASSERT_TRUE(waitFor([&] { return log.contains("Score submit result: error: "); })) << log.text();
	const auto submitted = webRequestsTo("/web/rova-submit-modular-selector.php");
	ASSERT_EQ(submitted.size(), 1u);
	EXPECT_EQ(submitted[0].verdict.rfind("error: ", 0), 0u) << submitted[0].verdict;

	// A replay that compresses below 25 bytes, or settings left empty or too short: nothing is
	// sent. 25 bytes are enough.
	log.clear();
	// A size of 100 passes the replay check, so those cases fail for their setting alone.
	// "short-%d" expands to 6 + 8 = 14 bytes, which is a set template of the wrong length and gets
	// its own message.
	struct Case {
		int replaySize;
		const char *setting;
		const char *value;
		const char *logged;
	} cases[] = {
	    {24, nullptr, nullptr, "Replay too small to submit! Compressed size: 24 bytes\n"},
	    {0, nullptr, nullptr, "Replay too small to submit! Compressed size: 0 bytes\n"},
	    {100, "mp_score_checksum_3", "", "Score submission is not configured for this server.\n"},
	    {100, "mp_score_key_template", "", "Score submission is not configured for this server.\n"},
	    {100, "mp_score_key_template", "short-%d", "Score submission is not configured for this server: its key must be 32 bytes long.\n"},
	};
	for (const Case &c : cases) {
		events->replaySize = c.replaySize;
		// Held by pointer because the two size cases change no setting. It ends with the round, so
		// the next case starts from the configured values.
		std::unique_ptr<ScopedConVar> changed;
		if (c.setting != nullptr) changed = std::make_unique<ScopedConVar>(c.setting, std::string(c.value));
		APIRequest refused;
		EXPECT_FALSE(build_submission(score, refused)) << c.logged;
		EXPECT_TRUE(log.contains(c.logged)) << c.logged;
		log.clear();
	}
	// The boundary from above: 24 was refused, 25 is accepted.
	events->replaySize = 25;
	APIRequest accepted;
	EXPECT_TRUE(build_submission(score, accepted));
}

TEST_F(ParloWebApiTest, AFailedSubmissionTransferIsReportedAsAFailure) {
	// Set after the login, so just this transfer fails. Without an answer from the server there is
	// no result line, and the cached lists are kept.
	server->fault("wrong_cert");
	submit_score(finishedPlay());
	ASSERT_TRUE(waitFor([&] { return log.contains("Score submit failed: "); })) << log.text();
	EXPECT_FALSE(log.contains("Score submit result:"));
	EXPECT_TRUE(events->matching("clearOnlineScores").empty());
}

TEST_F(ParloWebApiTest, AReplayIsSavedOnlyFromA200WithABody) {
	// The frames are compressed twice, once for the bytes and once for their count, so this relies
	// on the compressor giving equal output for equal input. The pointer stays valid because
	// temporaries live to the end of the full statement.
	const std::string replay(reinterpret_cast<const char *>(RovaReplayFile::compressFrames(someFrames(30)).data()), RovaReplayFile::compressFrames(someFrames(30)).size());
	server->serveReplay(501, replay);
	server->serveReplay(502, "");

	// The score database's writer makes the folders through the game's environment, which these
	// tests do not have.
	std::filesystem::create_directories("replays/.._.._evil_..");
	RovaDatabase::Score score;
	// Slashes in the server name become underscores, so "../../evil/.." turns into the single
	// folder ".._.._evil_.." inside replays and cannot climb out of it.
	score.server = "../../evil/..";
	score.onlineScoreID = 501;
	score.unixTimestamp = 1700000123;
	requestReplay(score);
	ASSERT_TRUE(waitFor([&] { return !events->matching("watch ").empty(); })) << log.text();
	const std::string path = RovaDatabase::getReplayPath(score.server, score.unixTimestamp);
	EXPECT_EQ(path, "./replays/.._.._evil_../1700000123.replay.lzma");
	// The body is stored exactly as received, still compressed.
	EXPECT_EQ(readFile(path), replay);
	EXPECT_EQ(events->matching("watch 1700000123").size(), 1u);

	// A 404 page, an empty 200 and a failed transfer write nothing.
	for (uint64_t id : {404u, 502u, 503u}) {
		events->calls.clear();
		score.onlineScoreID = id;
		// A timestamp of its own for each id gives a path of its own, so the file saved for 501
		// cannot answer the existence check below.
		score.unixTimestamp = 1800000000 + id;
		if (id == 503) server->hangUpWebRequest("/web/rova-getreplay.php");
		requestReplay(score);
		ASSERT_TRUE(waitFor([&] { return !events->matching("notification ").empty(); })) << id;
		EXPECT_EQ(events->matching("notification Failed to download replay").size(), 1u) << id;
		EXPECT_FALSE(std::filesystem::exists(RovaDatabase::getReplayPath(score.server, score.unixTimestamp))) << id;
		EXPECT_TRUE(events->matching("watch ").empty());
	}
}

// The application's side: the song browser's database caches the lists, a submission's result
// drops them, and the score database's replay compressor is the one a submission uses.
TEST_F(ParloWebApiTest, TheApplicationCachesListsInTheDatabaseAndSubmitsWithItsReplayCompressor) {
	// Removes the recording receiver before the application's own one takes its place in the
	// global parlo_events.
	events.reset();
	RovaParloEvents appEvents(game->app);
	parlo_events = &appEvents;
	RovaDatabase *database = game->app->getSongBrowser()->getDatabase();
	database->setReplayCompressor([](const std::vector<RovaReplayFile::Frame> &frames) { return RovaReplayFile::compressFrames(frames); });

	RovaDatabaseBeatmap a(nullptr, "Songs/a.rova", "Songs/");
	a.md5hash = Md5HexDigest(MD5_A);
	// The header's first field says 0, yet one score line follows and is expected in the cache:
	// the list comes from the lines, not from that number.
	server->queueWebReply("/web/rova-rvz2-getscores.php", 200, "0|5|0|0\n\n\n\n\n1|only|300|1|0|0|1|0|0|0|1|0|10|1|5\n");
	fetch_online_scores(&a);
	ASSERT_TRUE(waitFor([&] { return database->getOnlineScores().count(Md5HexDigest(MD5_A)) == 1; })) << log.text();
	EXPECT_EQ(database->getOnlineScores()[Md5HexDigest(MD5_A)].at(0).playerName, "only");

	submit_score(finishedPlay());
	ASSERT_TRUE(waitFor([&] { return log.contains("Score submit result: ok\n"); })) << log.text();
	EXPECT_TRUE(database->getOnlineScores().empty());
	// appEvents is a local, so the global pointer is cleared before it goes out of scope and
	// nothing can call through it afterwards. The compressor set above is taken out of the
	// database as well.
	parlo_events = nullptr;
	database->setReplayCompressor(nullptr);
}

}  // namespace
