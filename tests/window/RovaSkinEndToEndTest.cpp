// The game as a player starts it, on the generated default skin of its run folder: the first skin
// reads the default skin's skin.ini, finds every sound, and has no skin.ini failure to report.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/GameProcess.h"
#include "support/PrivateXServer.h"

namespace {

TEST(RovaSkinEndToEnd, TheGeneratedDefaultSkinLoadsWithItsSkinIniAndEverySound) {
	// The run folder holds the default skin once the asset generator has written it.
	if (access("../run/materials/default/skin.ini", R_OK) != 0) GTEST_SKIP() << "no generated default skin in the run folder";
	PrivateXServer xserver;
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();
	ASSERT_EQ(access(GameProcess::BINARY, X_OK), 0) << "build the game first";

	GameProcess game("rova-skin-end-to-end.log");
	ASSERT_TRUE(game.isRunning());
	EXPECT_TRUE(game.waitForOutput("RovaSkin: HitCircleOverlap = ", 30000)) << game.output();
	const std::string log = game.output();
	EXPECT_NE(log.find("RovaSkin: Version 2.500000\n"), std::string::npos) << log;
	EXPECT_EQ(log.find("RovaSkin Warning: NULL sound"), std::string::npos) << log;
	// The skin chosen as "default" may lack a file of its own; the default skin's file must read,
	// so neither notification has a cause.
	EXPECT_EQ(log.find("RovaSkin Error: Couldn't load .//materials/default/skin.ini"), std::string::npos) << log;
	EXPECT_EQ(log.find("Error: Couldn't load DEFAULT skin.ini!!!"), std::string::npos) << log;

	const int status = game.terminate();
	ASSERT_NE(status, -1);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
