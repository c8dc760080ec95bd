// The room's beatmap in the real game: logged in to the loopback server, the game is put into a
// room whose beatmap it does not have; it asks the web API for the set, downloads it from the
// mirror, adds it to the library and shows the map's title in the room. The room is saved as
// "room_download.png" for a look.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "GameEndToEndFixture.h"
#include "data/Packet.h"
#include "online/ParloSession.h"
#include "support/AudioFixtures.h"
#include "support/BeatmapFiles.h"
#include "support/ParloTestServer.h"

namespace {

using RovaRoomDownloadEndToEnd = GameEndToEndTest;

constexpr int32_t OWN_ID = 4343;
constexpr int32_t BOT_ID = 77;

std::string payloadOf(Packet &packet) {
	std::string bytes(reinterpret_cast<const char *>(packet.memory), packet.pos);
	free(packet.memory);
	return bytes;
}

std::string presence(int32_t userId, const char *name) {
	Packet packet;
	write_u32(&packet, static_cast<uint32_t>(userId));
	write_string(&packet, name);
	write_u8(&packet, 0), write_u8(&packet, 0), write_u8(&packet, 0);
	write_f32(&packet, 0.0f), write_f32(&packet, 0.0f);
	write_u32(&packet, 1);
	return payloadOf(packet);
}

TEST_F(RovaRoomDownloadEndToEnd, ARoomWhoseBeatmapIsMissingDownloadsItsSetAndShowsItsTitle) {
	ParloTestServer server("room_download_end_to_end");
	ASSERT_TRUE(server.running());
	server.setLogin(OWN_ID, "tok-room");

	// The set the mirror serves: one difficulty and two seconds of music.
	const std::string setFolder = std::filesystem::absolute("room_download_set").string() + "/";
	std::filesystem::remove_all(setFolder);
	std::filesystem::create_directories(setFolder);
	TestBeatmap spec;
	spec.musicSeconds = 2.0;
	spec.circles = {{256, 192, 1000}};
	const std::string text = spec.text();
	std::ofstream(setFolder + "map.rova") << text;
	ASSERT_TRUE(AudioFixtures::writeSound(setFolder + "audio.wav", 44100, 2, 2 * 44100,
	                                      [](long frame, int) { return 0.1f * static_cast<float>(std::sin(frame * 0.03)); }));
	char md5[33];
	md5_hex(md5, text.data(), text.size());
	server.mirrorSet(60, setFolder);
	server.queueWebReply("/web/rova-search-set.php", 200, "a|b|c|d|e|f|g|60");

	const std::string mirror = "https://127.0.0.1:" + std::to_string(server.listeningPort()) + "/set/";
	const std::string config = "name tester\nmp_password room-secret\nmp_server " + server.serverName() + "\nmp_autologin 1\nbeatmap_mirror " +
	                           mirror + "\n";
	ASSERT_NO_FATAL_FAILURE(startGame("room-download-end-to-end.log", config, {"room_download_end_to_end/curl-ca-bundle.crt"}, GameProcess::Library::EMPTY,
	                                  GameProcess::STARTUP_MS));
	ASSERT_TRUE(game->waitForOutput("Logged in as user #4343.", 30000)) << game->output();

	// The server puts the player into the bot's room.
	Room room;
	room.id = 9;
	room.name = EngineString("Download test room");
	room.beatmap_id = 4242;
	room.beatmap_md5 = Md5HexDigest(md5);
	room.beatmap_name = EngineString("Rova Test - Test [Test]");
	room.host_id = BOT_ID;
	room.slots[0].status = 4, room.slots[0].user_id = BOT_ID;
	room.slots[1].status = 4, room.slots[1].user_id = OWN_ID;
	for (int i = 2; i < 16; i++) room.slots[i].status = 1;
	Packet packed;
	room.pack(&packed);
	server.queueReply({{USER_PRESENCE, presence(BOT_ID, "bot")}, {USER_PRESENCE, presence(OWN_ID, "tester")}, {ROOM_JOIN_SUCCESS, payloadOf(packed)}});

	ASSERT_TRUE(game->waitForOutput("Joined room #9", 10000)) << game->output();
	ASSERT_TRUE(game->waitForOutput("Finished loading beatmapset 60.", 15000)) << game->output();
	ASSERT_TRUE(game->waitForOutput("Map changed to ID 4242", 1000)) << game->output();
	EXPECT_TRUE(std::filesystem::exists(game->workingFolder() + "/maps/60/map.rova"));

	// The title and the map's lines are in; the frame after shows them.
	std::this_thread::sleep_for(std::chrono::milliseconds(400));
	EXPECT_EQ(xdotool("mousemove 5 5"), 0);
	ASSERT_TRUE(keepScreenshot("room_download.png", 0)) << game->output();

	expectCleanExit();
	std::filesystem::remove_all(setFolder);
	std::filesystem::remove_all("room_download_end_to_end");
}

}  // namespace
