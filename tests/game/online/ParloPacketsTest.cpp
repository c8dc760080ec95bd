// The packet frame splitter, the idle poll schedule, the login's pieces and the effect of server
// packets on the screens.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "RecordingParloEvents.h"
#include "Md5.h"
#include "data/Packet.h"
#include "online/ParloSession.h"
#include "platform/MachineId.h"
#include "support/LogCapture.h"
#include "support/ScopedConVar.h"

namespace {

// Builds a frame with the client's own append_frame, so the splitting cases below run on its
// framing, while the first test pins that framing against literal bytes. A payload of "ab" under
// id 0x0141 gives 9 bytes: two for the id with the low byte first, one zero, four for the length,
// then the text.
std::string frame(uint16_t id, const std::string &payload) {
	std::vector<uint8_t> out;
	append_frame(out, id, reinterpret_cast<const uint8_t *>(payload.data()), static_cast<uint32_t>(payload.size()));
	return std::string(out.begin(), out.end());
}

// Payloads are held as strings, so a case compares with == and no packet buffer outlives split().
struct Split {
	FrameSplit result;
	std::vector<std::pair<uint16_t, std::string>> packets;
};

Split split(const std::string &body) {
	std::vector<Packet> packets;
	Split out{split_frames(reinterpret_cast<const uint8_t *>(body.data()), body.size(), packets), {}};
	// split_frames already ran while out was initialised, so the vector is filled here, and after
	// a fault it still holds the packets that came before it. Their memory belongs to the caller
	// and is freed once copied.
	for (Packet &packet : packets) {
		out.packets.emplace_back(packet.id, std::string(reinterpret_cast<char *>(packet.memory), packet.size));
		free(packet.memory);
	}
	return out;
}

TEST(ParloFrames, AFrameIsIdZeroByteLengthAndPayload) {
	// The literal is cut before "ab" because a hex escape takes in all the hex digits that follow
	// it, so "\x00ab" would be read as a single character. The explicit length is needed as well,
	// since the text holds zero bytes.
	EXPECT_EQ(frame(0x0141, "ab"), std::string("\x41\x01\x00\x02\x00\x00\x00" "ab", 9));
	EXPECT_EQ(frame(PING, ""), std::string("\x04\x00\x00\x00\x00\x00\x00", 7));
}

TEST(ParloFrames, SplittingKeepsThePacketsBeforeAFault) {
	const std::string three = frame(24, "one") + frame(5, le32(9)) + frame(8, "");
	// The header reads id 0x0018, a zero, then the length 0x00a00001, which is 10485761. Just four
	// payload bytes follow, so the length also runs past the body; OVERSIZED is expected because
	// the size limit takes precedence over truncation.
	const std::string oversized = std::string("\x18\x00\x00\x01\x00\xa0\x00", 7) + "xxxx";  // 10 MiB + 1
	// For the case with a length past the body, a whole frame of "two" is 7 + 3 = 10 bytes.
	// Cutting it to 9 leaves a complete header that promises three bytes with two present.
	struct Case {
		const char *name;
		std::string body;
		FrameSplit result;
		std::vector<std::pair<uint16_t, std::string>> packets;
	} cases[] = {
	    {"three in order, the last empty", three, FrameSplit::COMPLETE, {{24, "one"}, {5, le32(9)}, {8, ""}}},
	    {"an empty body", "", FrameSplit::COMPLETE, {}},
	    {"a second packet over 10 MiB", frame(24, "one") + oversized, FrameSplit::OVERSIZED, {{24, "one"}}},
	    {"a length past the body", frame(24, "one") + frame(24, "two").substr(0, 9), FrameSplit::TRUNCATED, {{24, "one"}}},
	    {"fewer than 7 header bytes left", frame(24, "one") + std::string("\x18\x00\x00", 3), FrameSplit::TRUNCATED, {{24, "one"}}},
	};
	LogCapture log;
	for (const Case &c : cases) {
		const Split got = split(c.body);
		EXPECT_EQ(got.result, c.result) << c.name;
		EXPECT_EQ(got.packets, c.packets) << c.name;
	}
	EXPECT_TRUE(log.contains("Received a packet over 10Mb! Dropping response.\n"));
}

// The seconds (on a clock that starts at the thread's start) at which idle polls go out.
std::vector<int> pollTimes(int seconds, bool lobby, bool room) {
	PollSchedule schedule;
	std::vector<int> times;
	// Second 0 counts as the time of a post, so the first poll time is also the first gap.
	time_t lastPost = 0;
	for (int now = 0; now <= seconds; now++) {
		// Clamping comes before the due check, so the lobby or room limit already applies to the
		// poll decided in the same second. Nothing else in this loop touches the schedule, so the
		// growing gaps come from its own calls.
		schedule.clamp(lobby, room);
		if (schedule.idle_poll_due(now - lastPost)) {
			times.push_back(now);
			lastPost = now;
		}
	}
	return times;
}

TEST(ParloPollSchedule, IdlePollsBackOffByASecondUpToThirty) {
	// Due when the whole seconds exceed the interval: 2 s, then 3 s, 4 s ... later.
	const std::vector<int> times = pollTimes(600, false, false);
	// Stops the test here if there are too few polls, because begin() + 4 and gaps.back() below
	// would otherwise reach outside their vectors.
	ASSERT_GE(times.size(), 5u);
	EXPECT_EQ(std::vector<int>(times.begin(), times.begin() + 4), (std::vector<int>{2, 5, 9, 14}));
	std::vector<int> gaps;
	for (size_t i = 1; i < times.size(); i++) gaps.push_back(times[i] - times[i - 1]);
	// A gap of 31 is the first whole second above an interval of 30. The gaps 2, 3 ... 31 add up
	// to 495, so 600 seconds leave room for further polls at 526, 557 and 588, which show that the
	// gap stays there.
	EXPECT_EQ(gaps.back(), 31);  // the interval stops at 30
	EXPECT_EQ(*std::max_element(gaps.begin(), gaps.end()), 31);
}

TEST(ParloPollSchedule, TheLobbyPollsEveryTwoSecondsAndARoomAtMostEveryFour) {
	const std::vector<int> lobby = pollTimes(20, true, false);
	EXPECT_EQ(lobby, (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20}));
	const std::vector<int> room = pollTimes(40, false, true);
	// A room is held to an upper bound and not to exact times, so its early polls may come closer
	// together.
	for (size_t i = 1; i < room.size(); i++) EXPECT_LE(room[i] - room[i - 1], 4);

	PollSchedule schedule;
	// 17 stands for a schedule that has backed off. After a received packet the interval is 1.0
	// again, so the next idle poll is due once 2 whole seconds have passed.
	schedule.interval = 17.0;
	schedule.on_packet_received();
	EXPECT_EQ(schedule.interval, 1.0);
}

TEST(ParloLogin, ServerNamesAreHostAndPortOnly) {
	// A port is optional but must lie in 1 to 65535 when given, hence the refusals of 0, 65536 and
	// an empty one. Characters that could turn the name into a path, a query or a user part of a
	// URL are refused too.
	struct Case {
		const char *name;
		bool valid;
	} cases[] = {{"localhost:4430", true},  {"play.example-server.net", true}, {"127.0.0.1:1", true}, {"", false},
	             {"host:", false},          {"host:0", false},                 {"host:65536", false}, {"a/b", false},
	             {"evil.net/?x=", false},   {"host:80:90", false},             {"-host", false},      {"..", false},
	             {"user@host", false},      {"host name", false}};
	for (const Case &c : cases) EXPECT_EQ(is_valid_server_name(c.name), c.valid) << c.name;
}

TEST(ParloLogin, Md5HexIsLowerCaseAndTerminated) {
	char out[33];
	EXPECT_STREQ(md5_hex(out, "", 0), "d41d8cd98f00b204e9800998ecf8427e");
	// The length leaves out the terminator: "runningunderwine" has 16 characters. The buffer needs
	// 33 bytes, for 32 digits and the closing zero.
	EXPECT_STREQ(md5_hex(out, "runningunderwine", 16), md5("runningunderwine").c_str());
}

TEST(ParloLogin, TheBodyCarriesNameDigestVersionOffsetAndHashes) {
	const char *oldTz = getenv("TZ");
	// Copied before the first setenv, which may invalidate the text getenv returned. Afterwards
	// oldTz serves just to tell an unset variable from an empty one.
	const std::string saved = oldTz != nullptr ? oldTz : "";
	// POSIX zone strings count hours west of UTC as positive, so the sign turns round: "AHEAD-10"
	// is UTC+10 and "BEHIND+5" is UTC-5. The offset is sent in whole hours, so 5:30 becomes 5.
	struct Case {
		const char *tz;
		const char *offset;
	} cases[] = {{"AHEAD-10", "10"}, {"BEHIND+5", "-5"}, {"HALF-5:30", "5"}, {"UTC0", "0"}};
	parlo.username = EngineString("tester");
	md5_hex(parlo.password_md5, "secret", 6);
	for (const Case &c : cases) {
		setenv("TZ", c.tz, 1);
		tzset();
		Packet body = build_login_body();
		// The text ends at pos, the count of bytes written, and the body's memory is the caller's
		// to free.
		const std::string text(reinterpret_cast<char *>(body.memory), body.pos);
		free(body.memory);
		const std::string hashes = parlo.client_hashes.toUtf8();
		EXPECT_EQ(text, std::string("tester\n") + parlo.password_md5 + "\nb20240411.1|" + c.offset + "|0|" + hashes + "|0\n") << c.tz;
	}
	if (oldTz != nullptr)
		setenv("TZ", saved.c_str(), 1);
	else
		unsetenv("TZ");
	tzset();

	// Five fields, each closed by ":"; without an environment the serial is the failure text.
	const std::string hashes = parlo.client_hashes.toUtf8();
	char serial[33];
	md5_hex(serial, "error getting disk uuid", 23);
	// The first field, 32 hex digits and its colon, is skipped by substr(33) and not compared. The
	// failure text has 23 characters, and its digest fills both of the last two fields.
	EXPECT_EQ(hashes.substr(33), std::string("runningunderwine:") + md5("runningunderwine") + ":" + serial + ":" + serial + ":");
}

TEST(ParloLogin, TheMachineIdIsMadeOnceWithMode0600) {
	namespace fs = std::filesystem;
	const fs::path folder = fs::absolute("parlo-machine-id/deeper");
	// Removing the parent first means that get() has to make two levels of folders, and that the
	// first id cannot come from an earlier run.
	fs::remove_all(folder.parent_path());
	const std::string first = MachineId::get(folder.string());
	ASSERT_EQ(first.size(), 32u);
	struct stat info;
	ASSERT_EQ(stat((folder / "machine-id").c_str(), &info), 0);
	// The mask drops the file type bits that st_mode also carries. The second get() on the next
	// line must then return the stored id and not a new one.
	EXPECT_EQ(info.st_mode & 0777, 0600u);
	EXPECT_EQ(MachineId::get(folder.string()), first);
	EXPECT_EQ(MachineId::get(""), "");
	fs::remove_all(folder.parent_path());
}

// ---- server packets -----------------------------------------------------------------------------------

class ParloPacketsTest : public ::testing::Test {
protected:
	void TearDown() override {
		// Logged out without a post: the queued frames go too.
		parlo.user_id = 0;
		disconnect();
		parlo.room = Room();
		parlo_reset_channels();
		// The reason from reply headers is kept until a login reply uses it, so it is cleared here
		// lest a refusal test's reason reach the next test.
		handle_reply_headers(nullptr, nullptr);
	}
	void handle(uint16_t id, const std::string &payload = "") {
		// The packet is a named local so that its payload stays alive while handle_packet reads
		// it. The call is direct: no server and no network thread take part.
		ReceivedPacket received(id, payload);
		handle_packet(&received.packet);
	}
	ScopedConVar autologin{"mp_autologin", 0.0f};
	ScopedConVar cheats{"sv_cheats", 1.0f};
	RecordingParloEvents events;
	LogCapture log;
};

TEST_F(ParloPacketsTest, AnyProtocolVersionButNineteenLogsOut) {
	struct Case {
		int32_t version;
		bool rejected;
	} cases[] = {{19, false}, {18, true}, {20, true}};
	for (const Case &c : cases) {
		events.calls.clear();
		handle(PROTOCOL_VERSION, le32(static_cast<uint32_t>(c.version)));
		EXPECT_EQ(events.matching("notification Server uses an unsupported protocol version.").size(), c.rejected ? 1u : 0u) << c.version;
		EXPECT_EQ(events.matching("loading off").size(), c.rejected ? 1u : 0u) << c.version;  // disconnect ran
	}
}

TEST_F(ParloPacketsTest, ALoginRefusalShowsTheReasonTheCodeOrTheHeaderGives) {
	// The code -6 has its own text that wins over the reason "incorrect-password", and -3 needs no
	// reason. With -1 the reason picks the text, and a pair without a text of its own, such as 0
	// with "odd", falls back to the general line.
	struct Case {
		int32_t code;
		const char *reason;
		const char *text;
	} cases[] = {
	    {-1, "incorrect-password", "Incorrect password."},
	    {-6, "incorrect-password", "You need a paid membership to connect to this server."},
	    {-3, "", "You are banned from this server."},
	    {-1, "unknown-username", "No account by the username 'tester' exists."},
	    {-1, "user-already-logged-in", "Already logged in on another client."},
	    {0, "odd", "Failed to log in: odd (code 0)\n"},
	};
	parlo.username = EngineString("tester");
	for (const Case &c : cases) {
		events.calls.clear();
		const std::string reason = c.reason;
		// The headers go in before the packet, because the login reply is what turns the reason
		// into a notification.
		handle_reply_headers(&reason, nullptr);
		handle(LOGIN_REPLY, le32(static_cast<uint32_t>(c.code)));
		EXPECT_EQ(parlo.user_id, c.code);
		EXPECT_EQ(events.matching("notification "), std::vector<std::string>{std::string("notification ") + c.text}) << c.code;
	}
	EXPECT_TRUE(log.contains("Failed to log in, server returned code -6.\n"));
}

TEST_F(ParloPacketsTest, TheChannelListingAnnouncesEachChannelOnceThenJoinsTheTwoDefaults) {
	parlo.user_id = 5;
	handle(LOGIN_REPLY, le32(5));
	ASSERT_TRUE(log.contains("Logged in as user #5.\n"));
	const std::string info = wireString("#lobby") + wireString("talk") + le32(3);
	// #lobby is announced from this listing with its count of 3. The auto-join entry for the same
	// channel, with 4, adds no second line, and neither does #late, which arrives after the
	// listing has ended.
	handle(CHANNEL_INFO, info);
	handle(CHANNEL_AUTO_JOIN, wireString("#lobby") + wireString("new topic") + le32(4));
	handle(CHANNEL_INFO_END);
	handle(CHANNEL_INFO, wireString("#late") + wireString("x") + le32(1));
	EXPECT_EQ(events.matching("chat "), std::vector<std::string>{"chat #rova 0 #lobby (3): talk"});

	handle(CHANNEL_JOIN_SUCCESS, wireString("#rova"));
	EXPECT_EQ(events.matching("addChannel "), std::vector<std::string>{"addChannel #rova"});
	EXPECT_EQ(events.matching("chat #rova 0 Joined"), std::vector<std::string>{"chat #rova 0 Joined channel."});
}

TEST_F(ParloPacketsTest, RoomUpdatesGoToTheLobbyOrTheCurrentRoomOnly) {
	Room update;
	update.id = 9;
	Packet packed;
	update.pack(&packed);
	const std::string bytes(reinterpret_cast<char *>(packed.memory), packed.pos);
	free(packed.memory);

	// The same bytes are delivered three times and two events result: the visible lobby takes the
	// update, then a client whose room id is not 9 drops it, then the matching room takes it.
	events.lobbyVisible = true;
	handle(ROOM_UPDATED, bytes);
	events.lobbyVisible = false;
	handle(ROOM_UPDATED, bytes);  // another room: dropped
	parlo.room.id = 9;
	handle(ROOM_UPDATED, bytes);
	EXPECT_EQ(events.calls, (std::vector<std::string>{"updateRoom 9", "onRoomUpdate 9"}));
}

TEST_F(ParloPacketsTest, SmallPacketsReadTheirFieldsAndNothingElse) {
	handle(MATCH_PLAYER_SKIPPED, le32(12));  // nobody playing counts as everyone skipped
	// Slot 3 is now playing and has not skipped, so player 13's skip is reported without an
	// onMatchSkip.
	parlo.room.slots[3].status = RoomSlot::PLAYING;
	handle(MATCH_PLAYER_SKIPPED, le32(13));
	EXPECT_EQ(events.calls, (std::vector<std::string>{"onPlayerSkipped 12", "onMatchSkip", "onPlayerSkipped 13"}));

	events.calls.clear();
	handle(FRIENDS_LIST, le16(0));
	handle(FRIENDS_LIST, le16(2) + le32(4) + le32(6));
	// The count says three but four bytes follow, which is one id, so reading stops after user 8.
	handle(FRIENDS_LIST, le16(3) + le32(8));  // a short list: only what is there
	EXPECT_EQ(events.calls, (std::vector<std::string>{"onFriend 4", "onFriend 6", "onFriend 8"}));

	events.calls.clear();
	parlo.user_id = 5;
	handle(USER_LOGOUT, le32(6) + "\x00");
	EXPECT_EQ(parlo.user_id, 5);
	log.clear();
	// These ids are accepted in silence. The empty log sets them apart from 999, which is reported
	// with its id and size.
	for (uint16_t quiet : {8, 23, 50, 42, 43, 71}) handle(quiet, le32(1));
	EXPECT_EQ(log.text(), "");
	handle(999, "abc");
	EXPECT_TRUE(log.contains("Unknown packet ID 999 (3 bytes)!\n"));
}

}  // namespace
