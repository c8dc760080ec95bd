// The score list in the real game over the demo songs, with a score file of an earlier run (written
// by the library itself) that holds two plays of every demo difficulty: once a click on a set has
// selected a difficulty, its plays stand at the left edge under the info panel, the better one
// first. Saves scores.png.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameEndToEndFixture.h"
#include "Md5.h"
#include "data/RovaDatabase.h"
#include "support/ReadFile.h"
#include "support/ScoreRecords.h"
#include "support/WorkFolder.h"

namespace {

struct Picture {
	unsigned width = 0, height = 0;
	std::vector<unsigned char> rgb;
	int bright(int x0, int y0, int x1, int y1) const {
		int n = 0;
		for (int y = std::max(0, y0); y < std::min(static_cast<int>(height), y1); y++)
			for (int x = std::max(0, x0); x < std::min(static_cast<int>(width), x1); x++) {
				const unsigned char *p = &rgb[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 3];
				if (p[0] + p[1] + p[2] > 3 * 150) n++;
			}
		return n;
	}
	int pink(int x0, int y0, int x1, int y1) const {
		int n = 0;
		for (int y = std::max(0, y0); y < std::min(static_cast<int>(height), y1); y++)
			for (int x = std::max(0, x0); x < std::min(static_cast<int>(width), x1); x++) {
				const unsigned char *p = &rgb[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 3];
				if (p[0] > 170 && p[1] < 120 && p[2] > 100 && p[2] < 200) n++;
			}
		return n;
	}
};

struct DemoBeatmap {
	std::string md5;  // as the library keys its scores
	float AR = 5.0f, CS = 5.0f, OD = 5.0f, HP = 5.0f;
};

// Every demo beatmap file: its MD5 and its difficulty values.
std::vector<DemoBeatmap> demoBeatmaps() {
	std::vector<DemoBeatmap> beatmaps;
	const std::filesystem::path songs = std::filesystem::path(GameProcess::BINARY).parent_path() / "data" / "Songs";
	for (const auto &entry : std::filesystem::recursive_directory_iterator(songs)) {
		if (!entry.is_regular_file() || entry.path().extension() != ".rova") continue;
		const std::string bytes = readFile(entry.path());
		Md5 md5;
		md5.update(bytes.data(), static_cast<unsigned>(bytes.size()));
		DemoBeatmap beatmap{md5.finalize().hexdigest()};
		auto value = [&](const char *key, float &out) {
			const size_t at = bytes.find(key);
			if (at != std::string::npos) out = std::stof(bytes.substr(at + std::strlen(key)));
		};
		value("\nApproachRate:", beatmap.AR);
		value("\nCircleSize:", beatmap.CS);
		value("\nOverallDifficulty:", beatmap.OD);
		value("\nHPDrainRate:", beatmap.HP);
		beatmaps.push_back(beatmap);
	}
	return beatmaps;
}

using RovaScoreListEndToEnd = GameEndToEndTest;

}  // namespace

TEST_F(RovaScoreListEndToEnd, TheSelectedDemoDifficultysStoredPlaysListAtTheLeftEdge) {
	const std::vector<DemoBeatmap> beatmaps = demoBeatmaps();
	ASSERT_FALSE(beatmaps.empty()) << "the demo songs are generated with the build";
	{
		WorkFolder folder("score_list_end_to_end_db");
		RovaDatabase earlier(nullptr);
		earlier.load();  // without an engine the load runs at once
		const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
		for (const DemoBeatmap &beatmap : beatmaps) {
			const Md5HexDigest md5(beatmap.md5.c_str());
			RovaDatabase::Score better = makeScore(now - 120, 950000, "Alice", 180);
			better.comboMax = 180;
			better.pp = 150.0f;
			better.maxPossibleCombo = 180;
			better.speedMultiplier = 1.0f;
			better.AR = beatmap.AR;
			better.CS = beatmap.CS;
			better.OD = beatmap.OD;
			better.HP = beatmap.HP;
			RovaDatabase::Score worse = makeScore(now - 3 * 3600, 410000, "Bob", 120);
			worse.num100s = 40;
			worse.comboMax = 90;
			worse.pp = 60.0f;
			worse.maxPossibleCombo = 180;
			worse.speedMultiplier = 1.0f;
			worse.AR = beatmap.AR;
			worse.CS = beatmap.CS;
			worse.OD = beatmap.OD;
			worse.HP = beatmap.HP;
			ASSERT_GE(earlier.addScore(md5, worse), 0);
			ASSERT_GE(earlier.addScore(md5, better), 0);
		}
		std::filesystem::copy_file(folder.root / "scores.db", folder.home / "score_list_end_to_end.db", std::filesystem::copy_options::overwrite_existing);
	}

	ASSERT_NO_FATAL_FAILURE(startGame("rova-score-list-end-to-end.log", {}, {"score_list_end_to_end.db:scores.db"}, GameProcess::Library::DEMO_SONGS, GameProcess::STARTUP_MS));
	ASSERT_GT(window.w, 0);
	ASSERT_TRUE(openSongBrowser(window));


	// A click on the first set in the carousel selects one of its difficulties.
	Picture shot;
	int setRow = -1;
	for (int attempt = 0; attempt < 10 && setRow < 0; attempt++) {
		ASSERT_TRUE(screenshot(shot)) << game->output();
		for (int row = 0; row < static_cast<int>(shot.height) && setRow < 0; row++)
			if (shot.pink(static_cast<int>(shot.width) * 3 / 4, row, static_cast<int>(shot.width), row + 1) > static_cast<int>(shot.width) / 8) setRow = row + 20;
	}
	ASSERT_GE(setRow, 0) << "the demo sets in the carousel\n" << game->output();
	EXPECT_EQ(xdotool("mousemove " + std::to_string(window.x + window.w * 7 / 8) + " " + std::to_string(window.y + setRow)), 0);
	pause(300);
	EXPECT_EQ(xdotool("mousedown 1"), 0);
	pause(150);
	EXPECT_EQ(xdotool("mouseup 1"), 0);
	// The pointer goes right, off the rows, so that no tooltip covers them.
	EXPECT_EQ(xdotool("mousemove " + std::to_string(window.x + window.w - 5) + " " + std::to_string(window.y + window.h / 2)), 0);

	// The two rows stand directly below the top-left panel, in the left quarter of the screen; below
	// them the list is empty.
	const int sw = static_cast<int>(window.w), sh = static_cast<int>(window.h);
	bool listed = false;
	for (int attempt = 0; attempt < 10 && !listed; attempt++) {
		ASSERT_TRUE(screenshot(shot)) << game->output();
		const int top = sh * 17 / 72;  // the lower edge of the top bar with its info label and sort button
		const int firstRow = shot.bright(0, top, sw / 4, top + sh / 14);
		const int secondRow = shot.bright(0, top + sh / 14, sw / 4, top + 2 * sh / 14);
		const int below = shot.bright(0, top + 3 * sh / 14, sw / 4, sh * 2 / 3);
		listed = firstRow > 150 && secondRow > 150 && below < 50;
	}
	std::rename(lastScreenshot().c_str(), "scores.png");
	EXPECT_TRUE(listed) << "two rows at the left edge\n" << game->output();
	EXPECT_NE(game->output().find("RovaSongBrowser::onDatabaseLoadingFinished()"), std::string::npos);

	expectCleanExit();
	std::filesystem::remove("score_list_end_to_end.db");
}
