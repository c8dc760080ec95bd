// The song browser in the real game on an X server of the test's own, over an empty Songs/
// folder: P opens the main menu, P again the song browser, and the screenshot key's picture shows
// the bars, the selection buttons and the red and green message about the library. Saves
// songbrowser_empty.png.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "GameEndToEndFixture.h"

namespace {

using RovaSongBrowserEndToEnd = GameEndToEndTest;

struct Picture {
	unsigned width = 0, height = 0;
	std::vector<unsigned char> rgb;

	// Pixels in the rectangle that are mostly one channel: 'r' red, 'g' green; 'w' bright ones.
	int count(char kind, int x0, int y0, int x1, int y1) const {
		int n = 0;
		for (int y = std::max(0, y0); y < std::min(static_cast<int>(height), y1); y++)
			for (int x = std::max(0, x0); x < std::min(static_cast<int>(width), x1); x++) {
				const unsigned char *p = &rgb[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 3];
				if (kind == 'r' && p[0] > 150 && p[1] < 60 && p[2] < 60) n++;
				if (kind == 'g' && p[1] > 150 && p[0] < 60 && p[2] < 60) n++;
				if (kind == 'w' && p[0] + p[1] + p[2] > 3 * 120) n++;
				// The carousel's bar colours: a closed set (pink), a difficulty of the open set (blue).
				if (kind == 'p' && p[0] > 170 && p[1] < 120 && p[2] > 100 && p[2] < 200) n++;
				if (kind == 'b' && p[0] < 70 && p[1] > 100 && p[1] < 190 && p[2] > 180) n++;
			}
		return n;
	}
};

std::vector<std::pair<int, int>> bandsOf(const Picture &shot, char kind, int x0, int minCount);

TEST_F(RovaSongBrowserEndToEnd, TheMainMenuOpensTheSongBrowserWhichShowsTheEmptyLibraryMessage) {
	ASSERT_NO_FATAL_FAILURE(startGame("rova-songbrowser-end-to-end.log", {}, {}, GameProcess::Library::EMPTY));
	EXPECT_TRUE(openSongBrowser(window));

	// The empty library loads at once; the message shows once it has.
	Picture shot;
	int number = 0;
	for (; number < 10; number++) {
		ASSERT_TRUE(screenshot(shot, 500)) << game->output();
		if (shot.count('r', 0, static_cast<int>(shot.height) / 2, static_cast<int>(shot.width), static_cast<int>(shot.height) * 2 / 3) > 200) break;
	}
	ASSERT_LT(number, 10) << "no song browser message\n" << game->output();
	std::rename(lastScreenshot().c_str(), "songbrowser_empty.png");

	const int sw = static_cast<int>(shot.width), sh = static_cast<int>(shot.height);
	// Red first line just below the middle, green second line below it.
	EXPECT_GT(shot.count('r', sw / 4, sh / 2, sw * 3 / 4, sh / 2 + sh / 18), 200) << "the red line";
	EXPECT_GT(shot.count('g', sw / 4, sh / 2 + sh / 18, sw * 3 / 4, sh / 2 + sh / 8), 200) << "the green line";
	// The grouping and sorting controls at the top right; the selection buttons and the back button
	// in the bottom bar.
	EXPECT_GT(shot.count('w', sw * 2 / 5, 0, sw, sh / 8), 300) << "the top-right controls";
	const int barTop = sh - static_cast<int>(0.116f * static_cast<float>(sh));
	EXPECT_GT(shot.count('w', sw / 8, barTop, sw / 2, sh), 300) << "the selection buttons";
	EXPECT_GT(shot.count('w', 0, barTop - sh / 20, sw / 10, sh), 100) << "the back button";

	expectCleanExit();
}

// The real game over the demo songs: the song browser lists the two demo sets as pink bars; a
// click on the one of three difficulties opens it, two of them blue and the hardest selected.
// Saves carousel.png.
TEST_F(RovaSongBrowserEndToEnd, TheDemoSetsStandInTheCarouselAndAClickOpensOneIntoItsDifficulties) {
	ASSERT_NO_FATAL_FAILURE(startGame("rova-carousel-end-to-end.log", {}, {}, GameProcess::Library::DEMO_SONGS));
	const int x = window.x, y = window.y;
	EXPECT_TRUE(openSongBrowser(window));

	// The bands of pink rows down the right part of the picture: the closed sets.
	auto pinkBands = [](const Picture &shot) {
		std::vector<std::pair<int, int>> bands;
		const int x0 = static_cast<int>(shot.width) * 3 / 4, x1 = static_cast<int>(shot.width);
		int start = -1;
		for (int row = 0; row < static_cast<int>(shot.height); row++) {
			const bool pink = shot.count('p', x0, row, x1, row + 1) > (x1 - x0) / 2;
			if (pink && start < 0) start = row;
			if (!pink && start >= 0) {
				if (row - start > 10) bands.emplace_back(start, row);
				start = -1;
			}
		}
		return bands;
	};

	// The two closed sets stand one below the other as one pink region; each is one half of it.
	// (The main menu's pick from a song folder may have opened the set of three already.)
	Picture shot;
	std::vector<std::pair<int, int>> bands;
	bool openedByThePick = false;
	for (int attempt = 0; attempt < 10; attempt++) {
		ASSERT_TRUE(screenshot(shot)) << game->output();
		bands = pinkBands(shot);
		if (!bands.empty() && bands.front().second - bands.back().first > 100) break;
		openedByThePick = bandsOf(shot, 'b', static_cast<int>(shot.width) * 3 / 4, static_cast<int>(shot.width) / 8).size() == 2;
		if (openedByThePick) break;
	}
	if (bands.empty() && !openedByThePick) std::rename(lastScreenshot().c_str(), "carousel.png");
	ASSERT_TRUE(!bands.empty() || openedByThePick) << "the demo sets in the carousel\n" << game->output();
	if (bands.empty()) bands.emplace_back(0, 0);
	const int regionTop = bands.front().first, regionBottom = bands.back().second;
	bands = {{regionTop, (regionTop + regionBottom) / 2}, {(regionTop + regionBottom) / 2, regionBottom}};

	// One of the two is the set of three; the other a single difficulty, which turns white and
	// scrolls to the middle. The set still pink is looked for again after every click.
	const int sw = static_cast<int>(shot.width), sh = static_cast<int>(shot.height);
	bool opened = openedByThePick;
	for (int attempt = 0; attempt < 3 && !opened; attempt++) {
		if (attempt > 0) {
			const std::vector<std::pair<int, int>> pink = pinkBands(shot);
			if (pink.empty()) break;
			bands = {pink.back()};
		}
		const auto [top, bottom] = bands[attempt == 0 ? 1 : 0];
		const int clickX = x + sw * 7 / 8, clickY = y + (top + bottom) / 2;
		// Press and release in frames of their own, as a player clicks.
		EXPECT_EQ(xdotool("mousemove " + std::to_string(clickX) + " " + std::to_string(clickY)), 0);
		pause(300);
		EXPECT_EQ(xdotool("mousedown 1"), 0);
		pause(150);
		EXPECT_EQ(xdotool("mouseup 1"), 0);
		ASSERT_TRUE(screenshot(shot)) << game->output();
		std::vector<std::pair<int, int>> blue;
		int start = -1;
		for (int row = 0; row < sh; row++) {
			const bool isBlue = shot.count('b', sw * 3 / 4, row, sw, row + 1) > sw / 8;
			if (isBlue && start < 0) start = row;
			if (!isBlue && start >= 0) {
				if (row - start > 10) blue.emplace_back(start, row);
				start = -1;
			}
		}
		if (blue.size() == 2) opened = true;
	}
	EXPECT_TRUE(opened) << "no set opened into two blue difficulties and a selected one\n" << game->output();
	std::rename(lastScreenshot().c_str(), "carousel.png");

	expectCleanExit();
}

}  // namespace

namespace {

// The bands of rows (at least 10 high) in which more than minCount pixels right of x0 are of the
// kind; 'W' counts the near-white bar of the selected difficulty.
std::vector<std::pair<int, int>> bandsOf(const Picture &shot, char kind, int x0, int minCount) {
	std::vector<std::pair<int, int>> bands;
	int start = -1;
	for (int row = 0; row <= static_cast<int>(shot.height); row++) {
		int n = 0;
		if (row < static_cast<int>(shot.height)) {
			if (kind == 'W') {
				for (int x = x0; x < static_cast<int>(shot.width); x++) {
					const unsigned char *p = &shot.rgb[(static_cast<size_t>(row) * shot.width + static_cast<size_t>(x)) * 3];
					if (p[0] > 200 && p[1] > 200 && p[2] > 200) n++;
				}
			} else {
				n = shot.count(kind, x0, row, static_cast<int>(shot.width), row + 1);
			}
		}
		if (n > minCount && start < 0) start = row;
		if (n <= minCount && start >= 0) {
			if (row - start > 10) bands.emplace_back(start, row);
			start = -1;
		}
	}
	return bands;
}

}  // namespace

// The main road from selection to play in the real game over the demo songs: the set of three
// opens, a click selects its Normal difficulty, and a second click with Control held starts the
// play with autoplay. A screenshot a few seconds in is saved as demo_play.png.
TEST_F(RovaSongBrowserEndToEnd, TheDemosNormalDifficultyClickedTwiceWithControlHeldPlaysItselfWithTheHUD) {
	// The library walk logs each difficulty it rates.
	ASSERT_NO_FATAL_FAILURE(startGame("rova-play-start-end-to-end.log", "rova_debug_background_star_calc 1\n", {}, GameProcess::Library::DEMO_SONGS, GameProcess::STARTUP_MS));
	ASSERT_TRUE(openSongBrowser(window));
	// The library walk rates the four demo difficulties first, so that an opened set lists them by stars.
	const auto rated = [this] {
		const std::string out = game->output();
		int n = 0;
		for (size_t at = out.find("diffToCalc = "); at != std::string::npos; at = out.find("diffToCalc = ", at + 1)) n++;
		return n;
	};
	for (int i = 0; i < 200 && rated() < 4; i++) pause(50);
	ASSERT_GE(rated(), 4) << game->output();
	pause(500);

	auto click = [&](int x, int y, bool control) {
		EXPECT_EQ(xdotool("mousemove " + std::to_string(window.x + x) + " " + std::to_string(window.y + y)), 0);
		pause(300);
		if (control) {
			EXPECT_EQ(xdotool("keydown ctrl"), 0);
		}
		EXPECT_EQ(xdotool("mousedown 1"), 0);
		pause(150);
		EXPECT_EQ(xdotool("mouseup 1"), 0);
		if (control) {
			EXPECT_EQ(xdotool("keyup ctrl"), 0);
		}
	};

	// The two sets (the main menu's pick may have opened one already); a click on each closed
	// (pink) one in turn until the set of three opens into two blue rows and the selected (white)
	// hardest one: Easy, Normal, then Hard.
	Picture shot;
	std::vector<std::pair<int, int>> pink, blue;
	int sw = 0;
	for (int attempt = 0; attempt < 10; attempt++) {
		ASSERT_TRUE(screenshot(shot)) << game->output();
		sw = static_cast<int>(shot.width);
		pink = bandsOf(shot, 'p', sw * 3 / 4, sw / 8);
		blue = bandsOf(shot, 'b', sw * 3 / 4, sw / 8);
		if (!pink.empty()) break;
		// The set the main menu picked is open and may have scrolled the other one up under the
		// top bar: the wheel brings it back.
		EXPECT_EQ(xdotool("mousemove " + std::to_string(window.x + sw * 7 / 8) + " " + std::to_string(window.y + window.h / 2)), 0);
		pause(200);
		EXPECT_EQ(xdotool("click --repeat 3 4"), 0);
	}
	if (pink.empty()) std::rename(lastScreenshot().c_str(), "demo_play.png");
	ASSERT_FALSE(pink.empty()) << game->output();
	// A selected single difficulty turns white and moves (and a set opened before the walk closes),
	// so the set still pink is looked for again after every click, and opened by one; the two
	// closed sets stand as one pink region at first.
	blue.clear();
	for (int attempt = 0; attempt < 3 && blue.size() != 2 && !pink.empty(); attempt++) {
		const auto [top, bottom] = pink.back();
		click(sw * 7 / 8, attempt == 0 ? (top + 3 * bottom) / 4 : (top + bottom) / 2, false);
		ASSERT_TRUE(screenshot(shot)) << game->output();
		blue = bandsOf(shot, 'b', sw * 3 / 4, sw / 8);
		pink = bandsOf(shot, 'p', sw * 3 / 4, sw / 8);
	}
	ASSERT_EQ(blue.size(), 2u) << "no set opened into its difficulties\n" << game->output();

	// The three rows of the open set go up in stars; Normal, the middle one, becomes the selection.
	std::vector<std::pair<int, int>> rows = bandsOf(shot, 'W', sw * 3 / 4, sw / 8);
	rows.insert(rows.end(), blue.begin(), blue.end());
	std::sort(rows.begin(), rows.end());
	ASSERT_EQ(rows.size(), 3u) << game->output();
	click(sw * 7 / 8, (rows[1].first + rows[1].second) / 2, false);
	std::vector<std::pair<int, int>> white;
	for (int attempt = 0; attempt < 5; attempt++) {
		ASSERT_TRUE(screenshot(shot)) << game->output();
		white = bandsOf(shot, 'W', sw * 3 / 4, sw / 8);
		blue = bandsOf(shot, 'b', sw * 3 / 4, sw / 8);
		if (white.size() == 1 && blue.size() == 2 && white[0].first > blue[0].second && white[0].second < blue[1].first) break;
	}
	ASSERT_EQ(white.size(), 1u) << game->output();
	ASSERT_EQ(blue.size(), 2u);
	EXPECT_TRUE(white[0].first > blue[0].second && white[0].second < blue[1].first) << "the middle row is the selected one";
	EXPECT_EQ(game->output().find("Rova::onPlayStart()"), std::string::npos) << "a first click only previews";

	// The second click, with Control held: the play starts, played by the autoplay.
	click(sw * 7 / 8, (white[0].first + white[0].second) / 2, true);
	ASSERT_TRUE(game->waitForOutput("Rova::onPlayStart()", 10000)) << game->output();
	// The first circle is due almost ten seconds into the song.
	const int sh = static_cast<int>(shot.height);
	pause(6000);
	for (int attempt = 0; attempt < 12; attempt++) {
		ASSERT_TRUE(screenshot(shot)) << game->output();
		if (shot.count('w', sw / 5, sh / 8, sw * 4 / 5, sh * 7 / 8) > 500) break;
	}
	std::rename(lastScreenshot().c_str(), "demo_play.png");

	// The browser is gone (no pink back button at the bottom left); the score stands at the top
	// right, and the playfield holds circles.
	EXPECT_LT(shot.count('p', 0, sh - sh / 10, sw / 6, sh), 200) << "the song browser's back button";
	EXPECT_GT(shot.count('w', sw * 3 / 4, 0, sw, sh / 10), 100) << "the score";
	EXPECT_GT(shot.count('w', sw / 5, sh / 8, sw * 4 / 5, sh * 7 / 8), 500) << "the circles";

	expectCleanExit();
}

// Typing in the real game over the demo songs: "hard" narrows the carousel to the one Hard
// difficulty, selected (a single result is), and no set bar is left. Saves search.png.
TEST_F(RovaSongBrowserEndToEnd, TypingHardLeavesOnlyTheHardDifficultyInTheCarousel) {
	ASSERT_NO_FATAL_FAILURE(startGame("rova-search-end-to-end.log", {}, {}, GameProcess::Library::DEMO_SONGS, GameProcess::STARTUP_MS));
	ASSERT_TRUE(openSongBrowser(window));

	// The library is in once the closed sets stand in the carousel as pink bars (or the main
	// menu's pick has opened one into blue rows).
	Picture shot;
	int sw = 0;
	for (int attempt = 0; attempt < 10; attempt++) {
		ASSERT_TRUE(screenshot(shot)) << game->output();
		sw = static_cast<int>(shot.width);
		if (!bandsOf(shot, 'p', sw * 3 / 4, sw / 8).empty() || !bandsOf(shot, 'b', sw * 3 / 4, sw / 8).empty()) break;
	}
	ASSERT_FALSE(bandsOf(shot, 'p', sw * 3 / 4, sw / 8).empty() && bandsOf(shot, 'b', sw * 3 / 4, sw / 8).empty()) << game->output();

	ASSERT_EQ(xdotool("type --delay 80 hard"), 0);
	// The search starts half a second after the last key.
	std::vector<std::pair<int, int>> pink, blue, white;
	for (int attempt = 0; attempt < 8; attempt++) {
		ASSERT_TRUE(screenshot(shot)) << game->output();
		pink = bandsOf(shot, 'p', sw * 3 / 4, sw / 8);
		blue = bandsOf(shot, 'b', sw * 3 / 4, sw / 8);
		white = bandsOf(shot, 'W', sw * 3 / 4, sw / 8);
		if (pink.empty() && blue.empty() && white.size() == 1) break;
	}
	std::rename(lastScreenshot().c_str(), "search.png");
	EXPECT_TRUE(pink.empty()) << "no set is left";
	EXPECT_TRUE(blue.empty()) << "no other difficulty is left";
	EXPECT_EQ(white.size(), 1u) << "the Hard difficulty, selected\n" << game->output();

	expectCleanExit();
}
