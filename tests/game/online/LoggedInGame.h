// A headless game logged in to the loopback server, for the tests of what the online screens
// send: each test in a folder of its own, the frames the server received by id.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RecordingParloEvents.h"
#include "online/ParloSession.h"
#include "support/LogCapture.h"
#include "support/ParloTestServer.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "support/WorkFolder.h"

// Environment: the game's test environment, or one built on it (real folders, say).
template <class Events = RecordingParloEvents, class Environment = RovaTestEnvironment>
class LoggedInGame : public ::testing::Test {
protected:
	LoggedInGame() : folder(std::string("online_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
		environment->userDataPath = std::filesystem::absolute("online-data").string();
		game = std::make_unique<RovaHeadless>(environment);
		events = std::make_unique<Events>();
		server = std::make_unique<ParloTestServer>();
	}
	~LoggedInGame() override {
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

	// Runs the main thread's half of each update until the condition holds, at most ten seconds.
	bool waitFor(const std::function<bool()> &condition) {
		for (int i = 0; i < 1000; i++) {
			receive_api_responses();
			receive_packets();
			if (condition()) return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}
	// The payloads of the frames with the id the server received so far, in order.
	std::vector<std::string> framesWithId(uint16_t wanted) {
		std::vector<std::string> payloads;
		for (const ParloTestServer::Request &r : server->requests()) {
			if (r.login) continue;
			size_t at = 0;
			while (at + 7 <= r.body.size()) {
				const uint16_t id = static_cast<uint16_t>(static_cast<uint8_t>(r.body[at]) | (static_cast<uint8_t>(r.body[at + 1]) << 8));
				uint32_t length = 0;
				for (int i = 0; i < 4; i++) length |= static_cast<uint32_t>(static_cast<uint8_t>(r.body[at + 3 + i])) << (8 * i);
				if (id == wanted) payloads.push_back(r.body.substr(at + 7, length));
				at += 7 + length;
			}
		}
		return payloads;
	}
	// Waits until the server has received more than `index` frames with the id; that one.
	std::string waitForFrame(uint16_t id, size_t index) {
		std::vector<std::string> payloads;
		waitFor([&] { return (payloads = framesWithId(id)).size() > index; });
		return payloads.size() > index ? payloads[index] : std::string();
	}

	WorkFolder folder;
	LogCapture log;
	Environment *environment = new Environment();
	std::unique_ptr<RovaHeadless> game;
	std::unique_ptr<Events> events;
	std::unique_ptr<ParloTestServer> server;
	ScopedConVar name{"name", std::string("tester")};
	ScopedConVar password{"mp_password", std::string("hunter2-secret")};
	ScopedConVar autologin{"mp_autologin", 0.0f};
	ScopedConVar logoutTimeout{"mp_logout_timeout", 2.0f};
	std::unique_ptr<ScopedConVar> serverName;
};
