// The presence reporter: the status packet's fields and cut, the window title of a play, the
// result line, and the mod change that drops the online leaderboards.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "RecordingParloEvents.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "online/ParloSession.h"
#include "online/RovaPresenceReporter.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/LogCapture.h"
#include "support/ParloTestServer.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "support/WorkFolder.h"

namespace {

class LeaderboardEvents : public RecordingParloEvents {
public:
	void clearOnlineScores() override { calls.push_back("clearOnlineScores"); }
	void rebuildScoreButtons() override { calls.push_back("rebuildScoreButtons"); }
};

}  // namespace

TEST(RovaPresenceReporterTest, TheStatusIsCutAtACharacterBoundary) {
	const std::string a1021(1021, 'a');
	struct Case {
		std::string text;
		size_t expectedBytes;
	} cases[] = {
	    {std::string(1022, 'a'), 1022},
	    {std::string(1100, 'a'), 1022},
	    {a1021 + "\xc3\xa9", 1021},           // a two-byte character across the limit goes whole
	    {a1021 + "\xe2\x82\xac" + "x", 1021},  // so does a three-byte one
	    {std::string(1020, 'a') + "\xc3\xa9", 1022},
	};
	for (const Case &c : cases)
		EXPECT_EQ(std::string(RovaPresenceReporter::cutUtf8(EngineString(c.text.c_str()), 1022).toUtf8()).size(), c.expectedBytes);
}

class RovaPresenceReporterServerTest : public ::testing::Test {
protected:
	RovaPresenceReporterServerTest() : folder(std::string("presence_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
		environment->userDataPath = std::filesystem::absolute("presence-data").string();
		game = std::make_unique<RovaHeadless>(environment);
		events = std::make_unique<LeaderboardEvents>();
		server = std::make_unique<ParloTestServer>();
	}
	~RovaPresenceReporterServerTest() override {
		game->app->getSongBrowser()->setSelectedDifficulty(nullptr);
		events.reset();
		game.reset();
	}
	void SetUp() override {
		ASSERT_TRUE(server->running());
		serverName = std::make_unique<ScopedConVar>("mp_server", server->serverName());
		reconnect();
		ASSERT_TRUE(waitFor([] { return parlo.user_id > 0; }));
	}
	void TearDown() override {
		disconnect();
		serverName.reset();
	}
	bool waitFor(const std::function<bool()> &condition) {
		for (int i = 0; i < 1000; i++) {
			receive_packets();
			if (condition()) return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}
	// The CHANGE_ACTION frames' payloads the server received so far, in order.
	std::vector<std::string> statusPayloads() {
		std::vector<std::string> payloads;
		for (const ParloTestServer::Request &r : server->requests()) {
			size_t at = 0;
			while (at + 7 <= r.body.size()) {
				const uint16_t id = static_cast<uint16_t>(static_cast<uint8_t>(r.body[at]) | (static_cast<uint8_t>(r.body[at + 1]) << 8));
				uint32_t length = 0;
				for (int i = 0; i < 4; i++) length |= static_cast<uint32_t>(static_cast<uint8_t>(r.body[at + 3 + i])) << (8 * i);
				if (r.login) break;
				if (id == CHANGE_ACTION) payloads.push_back(r.body.substr(at + 7, length));
				at += 7 + length;
			}
		}
		return payloads;
	}
	std::string waitForStatus(size_t index) {
		std::vector<std::string> payloads;
		waitFor([&] { return (payloads = statusPayloads()).size() > index; });
		return payloads.size() > index ? payloads[index] : std::string();
	}

	WorkFolder folder;
	LogCapture log;
	RovaTestEnvironment *environment = new RovaTestEnvironment();
	std::unique_ptr<RovaHeadless> game;
	std::unique_ptr<LeaderboardEvents> events;
	std::unique_ptr<ParloTestServer> server;
	ScopedConVar name{"name", std::string("tester")};
	ScopedConVar password{"mp_password", std::string("hunter2-secret")};
	ScopedConVar autologin{"mp_autologin", 0.0f};
	ScopedConVar logoutTimeout{"mp_logout_timeout", 2.0f};
	std::unique_ptr<ScopedConVar> serverName;
};

TEST_F(RovaPresenceReporterServerTest, StatusesCarryTheSelectionAndModsAndAPlaySetsTheTitle) {
	// Nothing selected: an empty MD5 (the single byte 0) and beatmap id 0.
	RovaPresenceReporter::onMainMenu(game->app);
	const std::string prefix = "[Velto]\nMain Menu";
	EXPECT_EQ(waitForStatus(0), std::string("\x01\x0b") + static_cast<char>(prefix.size()) + prefix + std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 10));

	RovaDatabaseBeatmap difficulty(game->app, "Songs/x.rova", "Songs/");
	difficulty.md5hash = Md5HexDigest("0123456789abcdef0123456789abcdef");
	difficulty.beatmapID = 0x01020304;
	difficulty.artist = EngineString("Lumen Tide");
	difficulty.title = EngineString("Night Ferry");
	difficulty.difficultyName = EngineString("Hard");
	game->app->getSongBrowser()->setSelectedDifficulty(&difficulty);
	RovaPresenceReporter::onPlayStart(game->app);
	const std::string text = "[Velto]\nLumen Tide - Night Ferry [Hard]";
	EXPECT_EQ(waitForStatus(1), std::string("\x02\x0b") + static_cast<char>(text.size()) + text + "\x0b\x20" + "0123456789abcdef0123456789abcdef" +
	                                std::string("\x00\x00\x00\x00\x00\x04\x03\x02\x01", 9));
	EXPECT_EQ(environment->title, "Velto - Lumen Tide - Night Ferry [Hard]");

	// A quit play reports nothing; a mod change resends the status and drops the leaderboards.
	RovaPresenceReporter::onPlayEnd(game->app, true);
	RovaPresenceReporter::onModsChanged(game->app);
	EXPECT_EQ(waitForStatus(2), waitForStatus(1));
	EXPECT_EQ(statusPayloads().size(), 3u);
	EXPECT_EQ(events->calls.size() >= 2 ? events->calls[events->calls.size() - 2] : "", "clearOnlineScores");
	EXPECT_EQ(events->calls.back(), "rebuildScoreButtons");

	// The result of a finished play.
	RovaPresenceReporter::onPlayEnd(game->app, false);
	EXPECT_EQ(RovaPresenceReporter::getLastAction(), RovaPresenceReporter::RESULT);
	EXPECT_EQ(std::string(RovaPresenceReporter::getLastStatus().toUtf8()).rfind("[Velto]\n0pp 0x ", 0), 0u) << RovaPresenceReporter::getLastStatus().toUtf8();
}
