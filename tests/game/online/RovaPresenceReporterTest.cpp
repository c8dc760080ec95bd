// The presence reporter: the status packet's fields and cut, the window title of a play, the
// result line, and the mod change that drops the online leaderboards.
#include <gtest/gtest.h>

#include <string>

#include "LoggedInGame.h"
#include "RecordingParloEvents.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "online/ParloSession.h"
#include "online/RovaPresenceReporter.h"
#include "songbrowser/RovaSongBrowser.h"

namespace {

class LeaderboardEvents : public RecordingParloEvents {
public:
	void clearOnlineScores() override { calls.push_back("clearOnlineScores"); }
	void rebuildScoreButtons() override { calls.push_back("rebuildScoreButtons"); }
};

}  // namespace

TEST(RovaPresenceReporterTest, TheStatusIsCutAtACharacterBoundary) {
	const std::string a1021(1021, 'a');
	struct Case {
		std::string text;
		size_t expectedBytes;
	} cases[] = {
	    {std::string(1022, 'a'), 1022},
	    {std::string(1100, 'a'), 1022},
	    {a1021 + "\xc3\xa9", 1021},           // a two-byte character across the limit goes whole
	    {a1021 + "\xe2\x82\xac" + "x", 1021},  // so does a three-byte one
	    {std::string(1020, 'a') + "\xc3\xa9", 1022},
	};
	for (const Case &c : cases)
		EXPECT_EQ(std::string(RovaPresenceReporter::cutUtf8(EngineString(c.text.c_str()), 1022).toUtf8()).size(), c.expectedBytes);
}

class RovaPresenceReporterServerTest : public LoggedInGame<LeaderboardEvents> {
protected:
	~RovaPresenceReporterServerTest() override { game->app->getSongBrowser()->setSelectedDifficulty(nullptr); }
	std::string waitForStatus(size_t index) { return waitForFrame(CHANGE_ACTION, index); }
	std::vector<std::string> statusPayloads() { return framesWithId(CHANGE_ACTION); }
};

TEST_F(RovaPresenceReporterServerTest, StatusesCarryTheSelectionAndModsAndAPlaySetsTheTitle) {
	// Nothing selected: an empty MD5 (the single byte 0) and beatmap id 0.
	RovaPresenceReporter::onMainMenu(game->app);
	const std::string prefix = "[Velto]\nMain Menu";
	EXPECT_EQ(waitForStatus(0), std::string("\x01\x0b") + static_cast<char>(prefix.size()) + prefix + std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 10));

	RovaDatabaseBeatmap difficulty(game->app, "Songs/x.rova", "Songs/");
	difficulty.md5hash = Md5HexDigest("0123456789abcdef0123456789abcdef");
	difficulty.beatmapID = 0x01020304;
	difficulty.artist = EngineString("Lumen Tide");
	difficulty.title = EngineString("Night Ferry");
	difficulty.difficultyName = EngineString("Hard");
	game->app->getSongBrowser()->setSelectedDifficulty(&difficulty);
	RovaPresenceReporter::onPlayStart(game->app);
	const std::string text = "[Velto]\nLumen Tide - Night Ferry [Hard]";
	EXPECT_EQ(waitForStatus(1), std::string("\x02\x0b") + static_cast<char>(text.size()) + text + "\x0b\x20" + "0123456789abcdef0123456789abcdef" +
	                                std::string("\x00\x00\x00\x00\x00\x04\x03\x02\x01", 9));
	EXPECT_EQ(environment->title, "Velto - Lumen Tide - Night Ferry [Hard]");

	// A quit play reports nothing; a mod change resends the status and drops the leaderboards.
	RovaPresenceReporter::onPlayEnd(game->app, true);
	RovaPresenceReporter::onModsChanged(game->app);
	EXPECT_EQ(waitForStatus(2), waitForStatus(1));
	EXPECT_EQ(statusPayloads().size(), 3u);
	EXPECT_EQ(events->calls.size() >= 2 ? events->calls[events->calls.size() - 2] : "", "clearOnlineScores");
	EXPECT_EQ(events->calls.back(), "rebuildScoreButtons");

	// The result of a finished play.
	RovaPresenceReporter::onPlayEnd(game->app, false);
	EXPECT_EQ(RovaPresenceReporter::getLastAction(), RovaPresenceReporter::RESULT);
	EXPECT_EQ(std::string(RovaPresenceReporter::getLastStatus().toUtf8()).rfind("[Velto]\n0pp 0x ", 0), 0u) << RovaPresenceReporter::getLastStatus().toUtf8();
}
