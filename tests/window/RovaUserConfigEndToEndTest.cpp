// The user configuration file across two starts of the real game: a setting changed in the first
// run is saved when the game is asked to quit (SIGTERM) and is back in the second run, which reads
// the saved file through the console at start-up.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ConsoleKeys.h"
#include "support/GameProcess.h"
#include "support/PrivateXServer.h"
#include "support/ReadFile.h"

namespace {

TEST(RovaUserConfigEndToEnd, ASettingChangedInOneRunIsBackInTheNext) {
	PrivateXServer xserver;
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();
	ASSERT_EQ(access(GameProcess::BINARY, X_OK), 0) << "build the game first";

	const std::string saved = "usercfg-end-to-end.cfg";
	{
		GameProcess game("usercfg-end-to-end-1.log");
		ASSERT_TRUE(game.isRunning());
		ASSERT_TRUE(game.waitForOutput("Engine: Loading app done.", 15000));
		EXPECT_TRUE(typeConsoleLine("rova_skin_mipmaps 1"));
		EXPECT_TRUE(game.waitForOutput("rova_skin_mipmaps : 1", 5000)) << game.output();

		const int status = game.terminate();
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), 0);
		EXPECT_NE(game.output().find("Rova: Saving user config file ..."), std::string::npos);
		const std::string text = readFile(game.workingFolder() + "/cfg/rova.cfg");
		EXPECT_NE(text.find("\nrova_skin_mipmaps 1\n"), std::string::npos) << text;
		std::ofstream(saved) << text;
	}

	GameProcess game("usercfg-end-to-end-2.log", {}, {saved + ":cfg/rova.cfg"});
	ASSERT_TRUE(game.isRunning());
	ASSERT_TRUE(game.waitForOutput("Engine: Loading app done.", 15000));
	EXPECT_TRUE(game.output().find("rova_skin_mipmaps : 1") != std::string::npos) << game.output();
	EXPECT_TRUE(typeConsoleLine("rova_skin_mipmaps"));
	EXPECT_TRUE(game.waitForOutput("rova_skin_mipmaps = 1 ( def. \"0\"", 5000)) << game.output();
	const int status = game.terminate();
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
	std::filesystem::remove(saved);
}

}  // namespace
