// The headless game logged in to the loopback server with its own screens taking the server's
// packets, for the tests of the multiplayer room and its matches: room records, a tiny beatmap
// set written at test time and served by the server's mirror, and frames of the real game.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>

#include "LoggedInGame.h"
#include "Rova.h"
#include "data/Packet.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "online/ParloEvents.h"
#include "online/ParloSession.h"
#include "online/RovaRoom.h"
#include "online/RovaUsers.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/AudioFixtures.h"
#include "support/BeatmapFiles.h"
#include "support/FolderEnvironment.h"

// The bot of parlo_server.py.
constexpr int32_t BOT_ID = 77;
// The user id of the loopback server's default login.
constexpr int32_t OWN_ID = 1000;

// One beatmap set on disk: one difficulty and its music, with the difficulty's MD5.
struct TestSet {
	std::string folder;  // ends in "/"
	Md5HexDigest md5;
	std::string name;  // as the room names it: "artist - title [difficulty]"
};

// A set of one hand-written difficulty and a WAV of the music, written with libsndfile, in a
// scratch folder of its own.
inline TestSet writeTestSet(Rova *app, const std::string &name, const TestBeatmap &spec) {
	writeTestBeatmap(app, name, spec);
	TestSet set;
	set.folder = AudioFixtures::scratchDir() + "/" + name + "/";
	const std::string text = spec.text();
	char md5[33];
	md5_hex(md5, text.data(), text.size());
	set.md5 = Md5HexDigest(md5);
	set.name = "Rova Test - Test [Test]";
	return set;
}

// Two circles after a four-second intro over five seconds of music: skippable at the start.
inline TestBeatmap matchBeatmap() {
	TestBeatmap spec;
	spec.musicSeconds = 5.0;
	spec.circles = {{200, 150, 4000}, {320, 240, 4300}};
	return spec;
}

// The beatmap library lists and reads real folders.
using RoomEnvironment = WithFolders<RovaTestEnvironment>;

class RoomGame : public LoggedInGame<ParloEvents, RoomEnvironment> {
protected:
	void TearDown() override {
		parlo.in_match = false;
		parlo.room = Room();
		LoggedInGame<ParloEvents, RoomEnvironment>::TearDown();
	}

	RovaRoom *room() { return game->app->getRoom(); }
	RovaDatabase *library() { return game->app->getSongBrowser()->getDatabase(); }

	// A room of these users in slot order, each not ready, the other slots open.
	static Room roomOf(std::initializer_list<int32_t> users, int32_t host) {
		Room record;
		record.id = 5;
		record.name = EngineString("Friday match");
		record.host_id = host;
		int i = 0;
		for (int32_t user : users) {
			record.slots[i].status = 4;
			record.slots[i].user_id = user;
			i++;
		}
		for (; i < 16; i++) record.slots[i].status = 1;
		record.player_count = static_cast<uint8_t>(users.size());
		return record;
	}
	// Joins a room of the player and the bot, the player host.
	void join(Room record = roomOf({OWN_ID, BOT_ID}, OWN_ID)) {
		get_user_info(OWN_ID)->name = EngineString("tester");
		get_user_info(BOT_ID)->name = EngineString("bot");
		room()->onRoomJoinSuccess(record);
	}

	// Frames of the real game (updates that also handle the server's packets and replies, and
	// draws) until the condition holds, at most `seconds`.
	bool frameUntil(const std::function<bool()> &condition, double seconds = 10.0) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
		auto last = std::chrono::steady_clock::now();
		while (std::chrono::steady_clock::now() < end) {
			const auto now = std::chrono::steady_clock::now();
			game->frame(std::chrono::duration<double>(now - last).count());
			last = now;
			if (condition()) return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		return false;
	}

	// A packet to read, with the bytes as its payload; its memory goes with it.
	struct Incoming {
		Packet packet;
		Incoming(uint16_t id, const std::string &payload) {
			packet.id = id;
			write_bytes(&packet, reinterpret_cast<const uint8_t *>(payload.data()), payload.size());
			packet.size = packet.pos;
			packet.pos = 0;
		}
		~Incoming() { free(packet.memory); }
		Incoming(const Incoming &) = delete;
		Incoming &operator=(const Incoming &) = delete;
	};

	std::string mirror() const { return "https://127.0.0.1:" + std::to_string(server->listeningPort()) + "/set/"; }
};
