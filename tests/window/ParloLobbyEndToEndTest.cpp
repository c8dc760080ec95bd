// The lobby as a player uses it: logged in to the loopback server, which lists one room, the main
// menu's "Multiplayer" opens the lobby, the room shows in the list, and a click on its
// "Join room" reaches the server. The lobby is saved before and after the click as
// "lobby_end_to_end.png" and "lobby_joining.png" for a look.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "GameEndToEndFixture.h"
#include "online/ParloSession.h"
#include "support/ParloTestServer.h"

namespace {

using ParloLobbyEndToEnd = GameEndToEndTest;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The number of requests that carried a frame with the id.
size_t requestsWith(ParloTestServer &server, uint16_t id) {
	size_t count = 0;
	for (const ParloTestServer::Request &r : server.requests())
		if (std::find(r.frameIds.begin(), r.frameIds.end(), id) != r.frameIds.end()) count++;
	return count;
}

// Waits until the condition holds, at most `ms` milliseconds.
template <class Condition>
bool waitUntil(Condition condition, int ms) {
	for (int waited = 0; waited < ms; waited += 50) {
		if (condition()) return true;
		pause(50);
	}
	return condition();
}

size_t occurrences(const std::string &text, const std::string &needle) {
	size_t count = 0;
	for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) count++;
	return count;
}

// A press held for a few frames, after the pointer came to rest: the game polls its buttons once
// a frame.
void clickHeld() {
	pause(200);
	EXPECT_EQ(xdotool("mousedown 1"), 0);
	pause(100);
	EXPECT_EQ(xdotool("mouseup 1"), 0);
}

// F12 saves the frame as the first free "screenshots/screenshot<n>.png"; the file is moved to
// `name` in the tests' folder, so the next one is number 0 again.
bool saveScreenshot(GameProcess &game, size_t count, const std::string &name) {
	const int number = 0;
	if (xdotool("key F12") != 0) return false;
	const std::string line = "Saving image to screenshots/screenshot" + std::to_string(number) + ".png";
	// Every save logs the same line: wait for this one.
	if (!waitUntil([&] { return occurrences(game.output(), line) > count; }, 5000)) return false;
	const std::string path = game.workingFolder() + "/screenshots/screenshot" + std::to_string(number) + ".png";
	// The file is complete once its size stops growing.
	waitUntil([&] { return std::filesystem::exists(path) && std::filesystem::file_size(path) > 0; }, 2000);
	pause(200);
	return std::rename(path.c_str(), name.c_str()) == 0;
}

TEST_F(ParloLobbyEndToEnd, MultiplayerOpensTheLobbyWithTheServersRoomAndJoinRoomReachesTheServer) {
	ParloTestServer server("parlo_lobby_end_to_end");
	ASSERT_TRUE(server.running());
	server.setLogin(4242, "tok-lobby");
	server.listRoom(7, "Evening maps", "", {5}, 5);

	const std::string config = "name tester\nmp_password lobby-secret\nmp_server " + server.serverName() + "\nmp_autologin 1\n";
	ASSERT_NO_FATAL_FAILURE(startGame("parlo-lobby-end-to-end.log", config, {"parlo_lobby_end_to_end/curl-ca-bundle.crt"}, GameProcess::Library::DEMO_SONGS,
	                                  GameProcess::STARTUP_MS));
	ASSERT_TRUE(game->waitForOutput("Logged in as user #4242.", 30000)) << game->output();

	// P brings the menu's buttons out; "Multiplayer" is the second of four.
	EXPECT_EQ(xdotool("mousemove " + std::to_string(window.x + window.w / 2) + " " + std::to_string(window.y + window.h / 2)), 0);
	pause(300);
	EXPECT_EQ(xdotool("key p"), 0);
	pause(700);
	int bx = 0, by = 0;
	mainMenuButtonCentre(window, 1, 4, bx, by);
	EXPECT_EQ(xdotool("mousemove " + std::to_string(bx) + " " + std::to_string(by)), 0);
	clickHeld();

	// The server answers JOIN_LOBBY with its room; the request after it shows the reply was read.
	ASSERT_TRUE(waitUntil([&] { return requestsWith(server, JOIN_LOBBY) > 0; }, 5000)) << game->output();
	const size_t joined = server.requests().size();
	ASSERT_TRUE(waitUntil([&] { return server.requests().size() > joined; }, 5000)) << game->output();
	pause(300);
	ASSERT_TRUE(saveScreenshot(*game, 0, "lobby_end_to_end.png")) << game->output();

	// The room list fills the right 40 %; the first entry's "Join room" is 10 + 10 pixels in and
	// 10 + 65 down, 120 x 30.
	const int listX = static_cast<int>(std::lround(window.w * 0.6));
	EXPECT_EQ(xdotool("mousemove " + std::to_string(window.x + listX + 20 + 60) + " " + std::to_string(window.y + 10 + 65 + 15)), 0);
	clickHeld();
	ASSERT_TRUE(waitUntil([&] { return server.roomRequests().find("{\"join\": 7, \"password\": \"\"}") != std::string::npos; }, 5000))
	    << server.roomRequests() << "\n"
	    << game->output();
	ASSERT_TRUE(saveScreenshot(*game, 1, "lobby_joining.png")) << game->output();

	const int status = game->terminate();
	ASSERT_NE(status, -1);
	EXPECT_TRUE(WIFEXITED(status));
	std::filesystem::remove_all("parlo_lobby_end_to_end");
}

}  // namespace
