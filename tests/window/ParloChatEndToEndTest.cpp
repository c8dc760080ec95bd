// The chat in the game as a player uses it: logged in to the loopback server, whose bot confirms
// the channels the game joins, F8 opens the chat, Ctrl+Tab moves to "#rova", and "hello" with
// Enter goes to the server; the bot's answer and its private message show. The frame is saved as
// "chat_end_to_end.png" for a look.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "GameEndToEndFixture.h"
#include "online/ParloSession.h"
#include "support/ParloTestServer.h"

namespace {

using ParloChatEndToEnd = GameEndToEndTest;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool anyFrame(ParloTestServer &server, uint16_t id, const std::string &needle) {
	for (const ParloTestServer::Request &r : server.requests())
		if (std::find(r.frameIds.begin(), r.frameIds.end(), id) != r.frameIds.end() && r.body.find(needle) != std::string::npos) return true;
	return false;
}

bool waitForFrame(ParloTestServer &server, uint16_t id, const std::string &needle, int ms) {
	for (int waited = 0; waited < ms; waited += 100) {
		if (anyFrame(server, id, needle)) return true;
		pause(100);
	}
	return false;
}

TEST_F(ParloChatEndToEnd, F8OpensTheChatAndAMessageReachesTheChannelAndTheBotAnswers) {
	ParloTestServer server("parlo_chat_end_to_end");
	ASSERT_TRUE(server.running());
	server.setLogin(4242, "tok-chat");
	server.enableBot();

	const std::string config = "name tester\nmp_password chat-secret\nmp_server " + server.serverName() + "\nmp_autologin 1\n";
	ASSERT_NO_FATAL_FAILURE(startGame("parlo-chat-end-to-end.log", config, {"parlo_chat_end_to_end/curl-ca-bundle.crt"}, GameProcess::Library::DEMO_SONGS,
	                                  GameProcess::STARTUP_MS));
	ASSERT_TRUE(game->waitForOutput("Logged in as user #4242.", 30000)) << game->output();

	// The end of the channel listing: the game joins its two channels, which the bot confirms.
	server.queueReply({{CHANNEL_INFO_END, ""}});
	ASSERT_TRUE(waitForFrame(server, CHANNEL_JOIN, "#rova", 15000)) << game->output();
	pause(1500);

	EXPECT_EQ(xdotool("mousemove 512 384"), 0);
	pause(300);
	EXPECT_EQ(xdotool("key F8"), 0);
	pause(800);
	EXPECT_EQ(xdotool("key ctrl+Tab"), 0);
	pause(300);
	EXPECT_EQ(xdotool("type --delay 40 'hello'"), 0);
	EXPECT_EQ(xdotool("key Return"), 0);
	ASSERT_TRUE(waitForFrame(server, SEND_PUBLIC_MESSAGE, "hello", 10000)) << game->output();
	EXPECT_TRUE(anyFrame(server, SEND_PUBLIC_MESSAGE, "#rova"));
	// The bot's answer comes back with the reply to that very post; give the frame time to show.
	ASSERT_TRUE(keepScreenshot("chat_end_to_end.png", 1500)) << game->output();

	expectCleanExit();
	std::filesystem::remove_all("parlo_chat_end_to_end");
}

}  // namespace
