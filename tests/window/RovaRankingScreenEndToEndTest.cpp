// The ranking screen in the real game on an X server of the test's own: Auto plays a short
// beatmap written by the test (clicked twice in the carousel) to its end, the play ends on the ranking screen (its black top bar over the header),
// F12 saves a screenshot of it (kept as ranking_screen.png in the tests' working folder, to look
// at), and Escape returns to the song browser's carousel.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameEndToEndFixture.h"
#include "support/AudioFixtures.h"
#include "support/BeatmapFiles.h"

namespace {

using RovaRankingScreenEndToEnd = GameEndToEndTest;

struct Picture {
	unsigned width = 0, height = 0;
	std::vector<unsigned char> rgb;
	const unsigned char *at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 3]; }
	// Pixels of the rectangle for which the test holds.
	template <typename Test>
	int count(int x0, int y0, int x1, int y1, Test test) const {
		int n = 0;
		for (int y = std::max(0, y0); y < std::min(static_cast<int>(height), y1); y++)
			for (int x = std::max(0, x0); x < std::min(static_cast<int>(width), x1); x++)
				if (test(at(x, y))) n++;
		return n;
	}
};

bool isBlack(const unsigned char *p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }
bool isPink(const unsigned char *p) { return p[0] > 170 && p[1] < 120 && p[2] > 100 && p[2] < 200; }

// Six circles over four seconds of music, in a folder of the tests' scratch space: the files to
// copy into the game's song folder.
std::vector<std::string> shortBeatmapFiles() {
	TestBeatmap spec;
	for (int i = 0; i < 6; i++) spec.circles.push_back({100 + 60 * i, 192, 1000 + 400 * i});
	spec.musicSeconds = 4.0;
	const std::string dir = AudioFixtures::scratchDir() + "/ranking_end_to_end/";
	std::filesystem::create_directories(dir);
	std::ofstream(dir + "map.rova") << spec.text();
	const long frames = static_cast<long>(spec.musicSeconds * 44100.0);
	AudioFixtures::writeSound(dir + "audio.wav", 44100, 2, frames, [](long, int) { return 0.0f; });
	return {dir + "map.rova:data/Songs/Ranking Test/map.rova", dir + "audio.wav:data/Songs/Ranking Test/audio.wav"};
}

TEST_F(RovaRankingScreenEndToEnd, AnAutoPlayOfTheDemoEndsOnTheRankingScreenAndEscapeReturnsToTheSongBrowser) {
	ASSERT_NO_FATAL_FAILURE(startGame("rova-ranking-screen-end-to-end.log", "rova_mods auto\nrova_options_save_on_back 0", shortBeatmapFiles(),
	                                  GameProcess::Library::EMPTY, GameProcess::STARTUP_MS));
	ASSERT_TRUE(openSongBrowser(window));
	ASSERT_TRUE(game->waitForOutput("RovaSongBrowser::onDatabaseLoadingFinished()", 20000)) << game->output();
	pause(1500);

	auto carouselRow = [](const Picture &shot) {
		const int w = static_cast<int>(shot.width);
		for (int row = 0; row < static_cast<int>(shot.height); row++)
			if (shot.count(w * 3 / 4, row, w, row + 1, isPink) > w / 8) return row;
		return -1;
	};

	// The selected difficulty's row is white; a click on it plays it (a click on another, pink, row
	// selects that one first). Auto plays it through.
	auto selectedRow = [](const Picture &shot) {
		const int w = static_cast<int>(shot.width);
		for (int row = static_cast<int>(shot.height) / 5; row < static_cast<int>(shot.height) * 4 / 5; row++)
			if (shot.count(w * 3 / 4, row, w, row + 1, [](const unsigned char *p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }) > w / 8)
				return row;
		return -1;
	};
	Picture shot;
	bool started = false;
	for (int attempt = 0; attempt < 6 && !started; attempt++) {
		ASSERT_TRUE(screenshot(shot, 0)) << game->output();
		const int row = selectedRow(shot) >= 0 ? selectedRow(shot) : carouselRow(shot);
		if (row < 0) {
			pause(500);
			continue;
		}
		EXPECT_EQ(xdotool("mousemove " + std::to_string(window.x + window.w * 7 / 8) + " " + std::to_string(window.y + row + 20)), 0);
		pause(300);
		EXPECT_EQ(xdotool("mousedown 1"), 0);
		pause(150);
		EXPECT_EQ(xdotool("mouseup 1"), 0);
		started = game->waitForOutput("Rova::onPlayStart()", 1500);
	}
	ASSERT_TRUE(started) << game->output();
	ASSERT_TRUE(game->waitForOutput("Rova::onPlayEnd()", 60000)) << game->output();
	// The pointer in the right half, so that no tooltip covers the panel.
	EXPECT_EQ(xdotool("mousemove " + std::to_string(window.x + window.w - 10) + " " + std::to_string(window.y + window.h / 2)), 0);
	pause(1500);

	ASSERT_TRUE(screenshot(shot, 0)) << game->output();
	std::error_code ignored;
	std::filesystem::copy_file(lastScreenshot(), "ranking_screen.png", std::filesystem::copy_options::overwrite_existing, ignored);
	const int w = static_cast<int>(shot.width), h = static_cast<int>(shot.height);
	// The black top bar: the band between the header's text and the title image is black.
	EXPECT_GT(shot.count(w / 2, 1, w / 2 + w / 8, 4, isBlack), w / 8 * 3 * 9 / 10) << "the top bar";
	// The panel's digits and hit images stand on the left, below the bar.
	EXPECT_GT(shot.count(0, h / 8, w / 2, h * 3 / 4, [](const unsigned char *p) { return p[0] + p[1] + p[2] > 3 * 200; }), 500);

	EXPECT_EQ(xdotool("key Escape"), 0);
	bool carousel = false;
	for (int attempt = 0; attempt < 10 && !carousel; attempt++) {
		pause(700);
		ASSERT_TRUE(screenshot(shot, 0)) << game->output();
		carousel = carouselRow(shot) >= 0;
	}
	EXPECT_TRUE(carousel) << "the song browser's carousel after Escape";

	expectCleanExit();
}

}  // namespace
