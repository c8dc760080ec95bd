// The lobby as a player uses it: logged in to the loopback server, which lists one room, the main
// menu's "Multiplayer" opens the lobby, the room shows in the list, and a click on its
// "Join room" reaches the server. The lobby is saved before and after the click as
// "lobby_end_to_end.png" and "lobby_joining.png" for a look.
#include <algorithm>
#include <chrono>
#include <cmath>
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
	pause(200);
	ASSERT_TRUE(clickHeld()) << game->output();

	// The server answers JOIN_LOBBY with its room; the request after it shows the reply was read.
	ASSERT_TRUE(waitUntil([&] { return requestsWith(server, JOIN_LOBBY) > 0; }, 5000)) << game->output();
	const size_t joined = server.requests().size();
	ASSERT_TRUE(waitUntil([&] { return server.requests().size() > joined; }, 5000)) << game->output();
	ASSERT_TRUE(keepScreenshot("lobby_end_to_end.png", 300)) << game->output();

	// The room list fills the right 40 %; the first entry's "Join room" is 10 + 10 pixels in and
	// 10 + 65 down, 120 x 30.
	const int listX = static_cast<int>(std::lround(window.w * 0.6));
	EXPECT_EQ(xdotool("mousemove " + std::to_string(window.x + listX + 20 + 60) + " " + std::to_string(window.y + 10 + 65 + 15)), 0);
	pause(200);
	ASSERT_TRUE(clickHeld()) << game->output();
	ASSERT_TRUE(waitUntil([&] { return server.roomRequests().find("{\"join\": 7, \"password\": \"\"}") != std::string::npos; }, 5000))
	    << server.roomRequests() << "\n"
	    << game->output();
	ASSERT_TRUE(keepScreenshot("lobby_joining.png", 0)) << game->output();

	expectCleanExit();
	std::filesystem::remove_all("parlo_lobby_end_to_end");
}

}  // namespace
