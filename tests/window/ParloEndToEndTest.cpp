// The game as a player starts it, configured to log in to the loopback server: it logs in, and a
// termination request logs it out before it ends.
#include <algorithm>
#include <filesystem>
#include <string>

#include "GameEndToEndFixture.h"
#include "Md5.h"
#include "online/ParloSession.h"
#include "support/ParloTestServer.h"

namespace {

using ParloEndToEnd = GameEndToEndTest;

TEST_F(ParloEndToEnd, TheGameLogsInAtStartAndOutOnTermination) {
	// The server's CA goes into a folder of the test's own, and from there into the game's.
	ParloTestServer server("parlo_end_to_end");
	ASSERT_TRUE(server.running());
	server.setLogin(4242, "tok-end-to-end");

	const std::string password = "correct horse";
	const std::string config = "name tester\nmp_password " + password + "\nmp_server " + server.serverName() + "\nmp_autologin 1\n";
	ASSERT_NO_FATAL_FAILURE(startGame("parlo-end-to-end.log", config, {"parlo_end_to_end/curl-ca-bundle.crt"}, GameProcess::Library::DEMO_SONGS,
	                                  GameProcess::STARTUP_MS));
	ASSERT_TRUE(game->waitForOutput("Logged in as user #4242.", 30000)) << game->output();

	ASSERT_NO_FATAL_FAILURE(expectCleanExit());

	const auto requests = server.requests();
	ASSERT_FALSE(requests.empty());
	EXPECT_TRUE(requests.front().login);
	const bool loggedOut = std::any_of(requests.begin(), requests.end(), [](const ParloTestServer::Request &r) {
		return r.frameIds == std::vector<uint16_t>{LOGOUT} && r.hasHeader("rova-token: tok-end-to-end");
	});
	EXPECT_TRUE(loggedOut);

	const std::string log = game->output();
	EXPECT_EQ(log.find(password), std::string::npos);
	EXPECT_EQ(log.find(md5(password)), std::string::npos);
	EXPECT_EQ(log.find("tok-end-to-end"), std::string::npos);
	std::filesystem::remove_all("parlo_end_to_end");
}

}  // namespace
