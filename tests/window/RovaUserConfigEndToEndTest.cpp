// The user configuration file across two starts of the real game: a setting changed in the first
// run is saved when the game is asked to quit (SIGTERM) and is back in the second run, which reads
// the saved file through the console at start-up.
#include <filesystem>
#include <fstream>
#include <string>

#include "GameEndToEndFixture.h"
#include "support/ReadFile.h"

namespace {

using RovaUserConfigEndToEnd = GameEndToEndTest;

TEST_F(RovaUserConfigEndToEnd, ASettingChangedInOneRunIsBackInTheNext) {
	const std::string saved = "usercfg-end-to-end.cfg";
	ASSERT_NO_FATAL_FAILURE(startGame("usercfg-end-to-end-1.log", {}, {}, GameProcess::Library::DEMO_SONGS));
	EXPECT_TRUE(typeConsoleLine("rova_skin_mipmaps 1"));
	EXPECT_TRUE(game->waitForOutput("rova_skin_mipmaps : 1", 5000)) << game->output();

	ASSERT_NO_FATAL_FAILURE(expectCleanExit());
	EXPECT_NE(game->output().find("Rova: Saving user config file ..."), std::string::npos);
	const std::string text = readFile(game->workingFolder() + "/cfg/rova.cfg");
	EXPECT_NE(text.find("\nrova_skin_mipmaps 1\n"), std::string::npos) << text;
	std::ofstream(saved) << text;

	ASSERT_NO_FATAL_FAILURE(startGame("usercfg-end-to-end-2.log", {}, {saved + ":cfg/rova.cfg"}, GameProcess::Library::DEMO_SONGS));
	EXPECT_TRUE(game->output().find("rova_skin_mipmaps : 1") != std::string::npos) << game->output();
	EXPECT_TRUE(typeConsoleLine("rova_skin_mipmaps"));
	EXPECT_TRUE(game->waitForOutput("rova_skin_mipmaps = 1 ( def. \"0\"", 5000)) << game->output();
	ASSERT_NO_FATAL_FAILURE(expectCleanExit());
	std::filesystem::remove(saved);
}

}  // namespace
