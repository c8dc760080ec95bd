// The game as a player starts it, on the generated default skin of its run folder: the first skin
// reads the default skin's skin.ini, finds every sound, and has no skin.ini failure to report.
#include <string>

#include "GameEndToEndFixture.h"

namespace {

using RovaSkinEndToEnd = GameEndToEndTest;

TEST_F(RovaSkinEndToEnd, TheGeneratedDefaultSkinLoadsWithItsSkinIniAndEverySound) {
	// The run folder holds the default skin once the asset generator has written it.
	if (access("../run/materials/default/skin.ini", R_OK) != 0) GTEST_SKIP() << "no generated default skin in the run folder";
	ASSERT_NO_FATAL_FAILURE(startGame("rova-skin-end-to-end.log", {}, {}, GameProcess::Library::DEMO_SONGS, GameProcess::STARTUP_MS));
	EXPECT_TRUE(game->waitForOutput("RovaSkin: HitCircleOverlap = ", 30000)) << game->output();
	const std::string log = game->output();
	EXPECT_NE(log.find("RovaSkin: Version 2.500000\n"), std::string::npos) << log;
	EXPECT_EQ(log.find("RovaSkin Warning: NULL sound"), std::string::npos) << log;
	// The skin chosen as "default" may lack a file of its own; the default skin's file must read,
	// so neither notification has a cause.
	EXPECT_EQ(log.find("RovaSkin Error: Couldn't load .//materials/default/skin.ini"), std::string::npos) << log;
	EXPECT_EQ(log.find("Error: Couldn't load DEFAULT skin.ini!!!"), std::string::npos) << log;

	expectCleanExit();
}

}  // namespace
