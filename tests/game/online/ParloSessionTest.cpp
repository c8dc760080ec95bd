// The online client against the loopback server: login, the batches it posts, the faults a
// server can throw at it, and logout.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "RecordingParloEvents.h"
#include "Md5.h"
#include "data/Packet.h"
#include "online/ParloSession.h"
#include "online/RovaStoredLogin.h"
#include "options/RovaOptionsMenu.h"
#include "gui/Console.h"
#include "ConVar.h"
#include "support/LogCapture.h"
#include "support/ParloTestServer.h"
#include "support/ReadFile.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "support/WorkFolder.h"

namespace {

// Distinctive on purpose: later tests search the log and the files on disk for this text and for
// its digest.
constexpr const char *PASSWORD = "hunter2-secret";

class ParloSessionTest : public ::testing::Test {
protected:
	// Each test in a folder of its own: the server writes its CA there, where the client looks
	// for the bundle, and tests run in parallel.
	ParloSessionTest() : folder(std::string("parlo_session_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
		// Set before RovaHeadless is built on the environment, so the game starts with this data
		// folder.
		environment->userDataPath = std::filesystem::absolute("parlo-session-data").string();
		game = std::make_unique<RovaHeadless>(environment);
		events = std::make_unique<RecordingParloEvents>();
		server = std::make_unique<ParloTestServer>();
	}
	~ParloSessionTest() override {
		// Explicit resets end the recorder and the game while the server still runs. Left to
		// member order, the server would go first, since it is declared after them.
		events.reset();
		game.reset();
	}

	// Runs the main thread's half (as each update does) until the condition holds, for at most
	// ten seconds.
	bool waitFor(const std::function<bool()> &condition) {
		for (int i = 0; i < 1000; i++) {
			// Received packets are handled inside this call, on the test's own thread, so a
			// condition may read parlo and the recorded events right after it. 1000 rounds of 10
			// ms make the ten seconds.
			receive_packets();
			if (condition()) return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}
	bool waitForRequests(size_t count) {
		// Compared with >= because idle polls also count as requests and may push the number past
		// the one asked for.
		return waitFor([&] { return server->requests().size() >= count; });
	}
	void logIn() {
		reconnect();
		// A failed ASSERT returns from this helper alone; the calling test would carry on. A
		// positive user id is the sign of a login, as refusals leave zero or a negative code.
		ASSERT_TRUE(waitFor([] { return parlo.user_id > 0; })) << log.text();
	}
	// Posts a chat message, mostly as a way to make the client send a batch now. Replies and
	// faults prepared on the server beforehand come back with that batch. send_packet leaves the
	// packet's memory with the caller, hence the free.
	void sendNotificationRequest(const std::string &text) {
		Packet packet;
		packet.id = SEND_PUBLIC_MESSAGE;
		write_string(&packet, text.c_str());
		send_packet(packet);
		free(packet.memory);
	}

	WorkFolder folder;
	LogCapture log;
	RovaTestEnvironment *environment = new RovaTestEnvironment();
	std::unique_ptr<RovaHeadless> game;
	std::unique_ptr<RecordingParloEvents> events;
	std::unique_ptr<ParloTestServer> server;
	ScopedConVar name{"name", std::string("tester")};
	ScopedConVar password{"mp_password", std::string(PASSWORD)};
	ScopedConVar autologin{"mp_autologin", 0.0f};
	ScopedConVar logoutTimeout{"mp_logout_timeout", 2.0f};
	std::unique_ptr<ScopedConVar> serverName;

	void SetUp() override {
		ASSERT_TRUE(server->running());
		// Built here and not as a plain member, because the value comes from the running server.
		serverName = std::make_unique<ScopedConVar>("mp_server", server->serverName());
	}
	void TearDown() override {
		// Logs out while mp_server still names the loopback server, and only then gives the
		// setting back.
		disconnect();
		serverName.reset();
	}
};

TEST_F(ParloSessionTest, LoginPostsTheBodyAndLaterBatchesCarryTheToken) {
	logIn();
	EXPECT_TRUE(log.contains("Logged in as user #1000.\n"));
	ConVar *autologinVar = convar->getConVarByName("mp_autologin", false);
	EXPECT_TRUE(autologinVar->getBool());

	// Queued before the message is sent, so that the reply to that batch can carry it and trigger
	// the channel joins.
	server->queueReply({{CHANNEL_INFO_END, ""}});
	sendNotificationRequest("hi");
	// Idle PINGs may go out between these batches, so they are found by their first frame.
	const auto firstWith = [](const std::vector<ParloTestServer::Request> &requests, uint16_t id) -> const ParloTestServer::Request * {
		for (const ParloTestServer::Request &r : requests)
			if (!r.frameIds.empty() && r.frameIds.front() == id) return &r;
		return nullptr;
	};
	// Declared outside the lambda because firstWith returns pointers into this vector. The last
	// copy, for which both batches were found, must stay unchanged while login, batch and joins
	// are in use.
	std::vector<ParloTestServer::Request> requests;
	ASSERT_TRUE(waitFor([&] {
		requests = server->requests();
		return firstWith(requests, SEND_PUBLIC_MESSAGE) != nullptr && firstWith(requests, CHANNEL_JOIN) != nullptr;
	}));

	const ParloTestServer::Request &login = requests[0];
	EXPECT_TRUE(login.login);
	EXPECT_TRUE(login.hasHeader("x-velto-ver: 34.09-release")) << login.headers;
	EXPECT_TRUE(login.hasHeader("user-agent: rova!")) << login.headers;
	// rfind with position 0 tests for a prefix. The rest of the body is left out because it holds
	// the time zone offset and the machine's hashes.
	EXPECT_EQ(login.body.rfind(std::string("tester\n") + md5(PASSWORD) + "\nb20240411.1|", 0), 0u) << login.body;

	// The game's message, then the closing PING; the token came from the login reply.
	const ParloTestServer::Request &batch = *firstWith(requests, SEND_PUBLIC_MESSAGE);
	EXPECT_TRUE(batch.hasHeader("rova-token: tok-loopback-1")) << batch.headers;
	// The first frame is id 1, a zero, length 4 and the string "hi" as 0x0b, its length 2 and two
	// letters: 7 + 4 = 11 bytes. The second is a PING with no payload.
	EXPECT_EQ(batch.body, std::string("\x01\x00\x00\x04\x00\x00\x00\x0b\x02hi", 11) + std::string("\x04\x00\x00\x00\x00\x00\x00", 7));

	// CHANNEL_INFO_END in a reply: the two channels are joined in one batch.
	const ParloTestServer::Request &joins = *firstWith(requests, CHANNEL_JOIN);
	// "#announce" has 9 letters, so its payload is 2 + 9 = 11 bytes (0x0b) and its frame 18.
	// "#rova" gives 7 and 14.
	EXPECT_EQ(joins.body, std::string("\x3f\x00\x00\x0b\x00\x00\x00\x0b\x09#announce", 18) + std::string("\x3f\x00\x00\x07\x00\x00\x00\x0b\x05#rova", 14) +
	                          std::string("\x04\x00\x00\x00\x00\x00\x00", 7));
}

TEST_F(ParloSessionTest, AFailedPostKeepsTheLoginAndTheNextBatchGoesOut) {
	logIn();
	struct Case {
		const char *fault;
		const char *logged;
	} cases[] = {{"status500", "Failed to send packet, HTTP 500\n"}, {"drop", "Failed to send packet, cURL error "}};
	// The faulted post counts as a request too, so after it the total goes up by one before the
	// next message is awaited. The count is read afresh at the end of each round, since idle polls
	// may have added to it.
	size_t posted = server->requests().size();
	for (const Case &c : cases) {
		log.clear();
		server->fault(c.fault);
		sendNotificationRequest(c.fault);
		ASSERT_TRUE(waitFor([&] { return log.contains(c.logged); })) << c.fault << "\n" << log.text();
		EXPECT_EQ(parlo.user_id, 1000) << c.fault;
		posted += 1;

		sendNotificationRequest("after");
		ASSERT_TRUE(waitForRequests(posted + 1)) << c.fault;
		posted = server->requests().size();
		EXPECT_TRUE(server->requests().back().hasHeader("rova-token: tok-loopback-1")) << c.fault;
	}
	// A failure while logged in is no login failure.
	EXPECT_TRUE(events->matching("notification Failed to log in").empty());
}

TEST_F(ParloSessionTest, PacketsBeforeABrokenFrameAreStillHandled) {
	logIn();
	for (const char *fault : {"truncated", "oversized"}) {
		events->calls.clear();
		// This sound frame goes out ahead of the broken one. Its payload is 0x0b, the length 3 and
		// "one", so the notification shows that the split kept what came before the fault.
		server->queueReply({{NOTIFICATION, std::string("\x0b\x03one", 5)}});
		server->fault(fault);
		sendNotificationRequest(fault);
		ASSERT_TRUE(waitFor([&] { return !events->matching("notification one").empty(); })) << fault;
		EXPECT_EQ(parlo.user_id, 1000) << fault;
	}
	EXPECT_TRUE(waitFor([&] { return log.contains("Received a packet over 10Mb! Dropping response.\n"); }));
}

TEST_F(ParloSessionTest, RefusedAndUnreachableLoginsSayWhy) {
	server->setLogin(-1, "incorrect-password");
	reconnect();
	ASSERT_TRUE(waitFor([&] { return !events->matching("notification ").empty(); })) << log.text();
	EXPECT_EQ(events->matching("notification "), std::vector<std::string>{"notification Incorrect password."});
	EXPECT_EQ(parlo.user_id, -1);

	events->calls.clear();
	// With the wrong certificate the connection itself fails and no login reply arrives. Just the
	// start of the notification is compared, as the rest is the transfer's own error text.
	server->fault("wrong_cert");
	reconnect();
	ASSERT_TRUE(waitFor([&] { return !events->matching("notification ").empty(); })) << log.text();
	const auto shown = events->matching("notification ");
	EXPECT_EQ(shown.front().rfind("notification Failed to log in: ", 0), 0u) << shown.front();
	// The notification is the last event recorded, so "loading off" came before it.
	EXPECT_EQ(events->calls.back(), shown.back());
	EXPECT_NE(std::find(events->calls.begin(), events->calls.end(), "loading off"), events->calls.end());
	EXPECT_LE(parlo.user_id, 0);
}

TEST_F(ParloSessionTest, ARefusalWithoutAReasonNeverShowsTheLastSessionsToken) {
	logIn();
	disconnect();
	server->setLogin(-1, "unused");
	server->fault("no_token");
	reconnect();
	ASSERT_TRUE(waitFor([&] { return !events->matching("notification ").empty(); })) << log.text();
	// The two spaces before the bracket surround an empty reason. The token from the first login
	// must not turn up there, although the client held one until it logged out.
	EXPECT_EQ(events->matching("notification "), std::vector<std::string>{"notification Failed to log in:  (code -1)\n"});
	EXPECT_EQ(parlo.user_id, -1);
}

TEST_F(ParloSessionTest, AServerNameWithAPathIsRefusedBeforeAnyPost) {
	ScopedConVar bad("mp_server", std::string("localhost/evil?x="));
	reconnect();
	// Checked without waitFor: the refusal is shown inside reconnect() itself. The short sleep
	// that follows gives the network thread time to post, so the empty request list means
	// something.
	EXPECT_EQ(events->matching("notification "), std::vector<std::string>{"notification Failed to log in: invalid server name"});
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_TRUE(server->requests().empty());
}

TEST_F(ParloSessionTest, TheFeaturesHeaderSetsThePolicyOnTheMainThread) {
	logIn();
	// The reply carries a header and no packets, so the policy has to change from the header
	// alone.
	server->queueReply({}, {{"x-velto-features", "submit=1, fprova=1"}});
	sendNotificationRequest("x");
	ASSERT_TRUE(waitFor([] { return parlo.score_submission_policy == 1; }));
	EXPECT_TRUE(parlo.can_submit_scores());
	EXPECT_TRUE(parlo.fprova_allowed);
	EXPECT_FALSE(parlo.mirror_allowed);
	EXPECT_TRUE(log.contains("Server wants score submission! :D\n"));
	disconnect();
	// Logging out does not keep the server's answer: the policy becomes 2 and the fprova
	// permission is withdrawn, so a later server has to grant it again.
	EXPECT_EQ(parlo.score_submission_policy, 2);
	EXPECT_FALSE(parlo.fprova_allowed);
}

TEST_F(ParloSessionTest, AServerRestartLogsInAgainAtMostOncePerFiveSeconds) {
	logIn();
	const auto logins = [&] {
		const auto requests = server->requests();
		return std::count_if(requests.begin(), requests.end(), [](const ParloTestServer::Request &r) { return r.login; });
	};
	// Each restart rides with a notification, which tells when the batch has been handled.
	const auto restart = [&](const char *marker) {
		// The string payload is 0x0b, one length byte and the text. One byte is enough because the
		// markers are short.
		server->queueReply({{SERVER_RESTART, ParloTestServer::int32(0)}, {NOTIFICATION, std::string("\x0b") + char(std::strlen(marker)) + marker}});
		sendNotificationRequest(marker);
		return waitFor([&] { return !events->matching(std::string("notification ") + marker).empty(); });
	};

	ASSERT_TRUE(restart("first"));
	ASSERT_TRUE(waitFor([&] { return logins() == 2 && parlo.user_id > 0; })) << log.text();

	// A second restart soon after keeps the new login.
	ASSERT_TRUE(restart("second"));
	// Runs the main thread's half for about 200 ms more, so that an unwanted third login would
	// have time to reach the server. The comma makes the call and the sleep one loop body.
	for (int i = 0; i < 20; i++) receive_packets(), std::this_thread::sleep_for(std::chrono::milliseconds(10));
	EXPECT_EQ(logins(), 2);
	EXPECT_EQ(parlo.user_id, 1000);
}

TEST_F(ParloSessionTest, ALogoutToAHangingServerEndsAtItsTimeoutAndTheLogHoldsNoSecret) {
	logIn();
	// The server holds its answer for 6 seconds while mp_logout_timeout is 2, so the logout has to
	// give up first.
	server->fault("slow", 6.0);
	disconnect();
	EXPECT_EQ(parlo.user_id, 0);
	const auto requests = server->requests();
	ASSERT_FALSE(requests.empty());
	// The logout goes out alone, without the closing PING that ends the message batches.
	EXPECT_EQ(requests.back().frameIds, std::vector<uint16_t>{LOGOUT});
	EXPECT_TRUE(requests.back().hasHeader("rova-token: tok-loopback-1"));

	// Shutting down with the thread in a slow post cancels it.
	game.reset();

	// Read after the game has shut down, so lines logged during shutdown are searched as well.
	const std::string text = log.text();
	EXPECT_EQ(text.find(PASSWORD), std::string::npos);
	EXPECT_EQ(text.find(md5(PASSWORD)), std::string::npos);
	EXPECT_EQ(text.find("tok-loopback-1"), std::string::npos);
	EXPECT_EQ(text.find("https://"), std::string::npos);
}

// Every file under the folder whose bytes hold the text.
std::vector<std::string> filesHolding(const std::filesystem::path &folder, const std::string &text) {
	std::vector<std::string> found;
	for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
		if (!entry.is_regular_file()) continue;
		const std::string bytes = readFile(entry.path());
		if (bytes.find(text) != std::string::npos) found.push_back(entry.path().string());
	}
	return found;
}

TEST_F(ParloSessionTest, TheStoredLoginOutlivesARestartWithoutThePasswordInAnyFile) {
	// An old configuration line with the password still logs in once.
	std::filesystem::create_directories("cfg");
	// The temporary stream is closed at the end of this statement, so the lines are on disk before
	// the configuration is run.
	std::ofstream("cfg/rova.cfg") << "my own line\nmp_password " << PASSWORD << "\n";
	// Empties the fixture's password first, so that the login below can draw it from the
	// configuration file alone.
	ScopedConVar typed("mp_password", std::string(""));
	ScopedConVar saving("rova_options_save_on_back", 1.0f);
	Console::execConfigFile("rova");
	logIn();
	// Saving removes the password line from the file but must leave the user's own first line,
	// which is read back below.
	game->app->getOptionsMenu()->save();

	EXPECT_EQ(filesHolding(".", PASSWORD), std::vector<std::string>{}) << log.text();
	EXPECT_EQ(log.text().find(PASSWORD), std::string::npos);
	std::ifstream config("cfg/rova.cfg");
	std::string first;
	std::getline(config, first);
	EXPECT_EQ(first, "my own line");
	const std::string store = RovaStoredLogin::path();
	ASSERT_TRUE(std::filesystem::exists(store)) << store;
	// Masked with perms::all and compared for equality, so a single extra permission bit fails:
	// the file must be 0600 and its folder 0700.
	EXPECT_EQ(std::filesystem::status(store).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
	EXPECT_EQ(std::filesystem::status(std::filesystem::path(store).parent_path()).permissions() & std::filesystem::perms::all,
	          std::filesystem::perms::owner_all);

	// The next start: no password anywhere, yet the automatic login works from the stored digest.
	disconnect();
	ConVar *passwordVar = convar->getConVarByName("mp_password", false);
	passwordVar->setValue(EngineString(""));
	// Drops the login held in memory and reads it back from disk, which is what a new start does.
	// With mp_password empty, the digest in the file is the one remaining source.
	RovaStoredLogin::reset();
	RovaStoredLogin::load();
	// Counted after disconnect(), so the logout post is not mistaken for the first request of the
	// new login.
	const size_t before = server->requests().size();
	logIn();
	const auto requests = server->requests();
	ASSERT_GT(requests.size(), before);
	EXPECT_TRUE(requests[before].login);
	EXPECT_EQ(requests[before].body.rfind(std::string("tester\n") + md5(PASSWORD) + "\n", 0), 0u) << requests[before].body;

	// Another name on the same server has no stored login: nothing is posted.
	disconnect();
	{
		// Holds the other name for this block alone. The request count is taken again inside it,
		// because the disconnect just before posted a logout.
		ScopedConVar other("name", std::string("someone-else"));
		const size_t count = server->requests().size();
		reconnect();
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		EXPECT_EQ(server->requests().size(), count);
		EXPECT_EQ(parlo.user_id, 0);
	}

	// A typed password wins and replaces the stored digest at the next save.
	passwordVar->setValue(EngineString("a-new-password"));
	game->app->getOptionsMenu()->save();
	// Stops the test if nothing is stored, since the next line dereferences the optional.
	ASSERT_TRUE(RovaStoredLogin::current().has_value());
	EXPECT_EQ(RovaStoredLogin::current()->passwordMd5, md5("a-new-password"));
	EXPECT_EQ(filesHolding(".", "a-new-password"), std::vector<std::string>{});
	// The stored login is static state, so it is dropped here and does not carry into another
	// test.
	RovaStoredLogin::reset();
}

}  // namespace
