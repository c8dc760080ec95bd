// The music player on a real window of an X server of the test's own, hosted in-process by the
// test application: xdotool clicks through the columns from "/" to a folder of generated tones and
// plays one (the disk driver's output is not silent), presses Right for the next one and the
// window is saved to sonaflux.png; and Space plays and pauses before the window closes and the
// engine ends cleanly.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>
#include <lodepng.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "TestWindow.h"
#include "audio/Sound.h"
#include "gui/CBaseUIButton.h"
#include "musicplayer/SFControlBar.h"
#include "musicplayer/SFMusicBrowser.h"
#include "musicplayer/SFTitleBar.h"
#include "musicplayer/Sonaflux.h"
#include "platform/MessageBoxSink.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLMain.h"
#include "support/AudioFixtures.h"
#include "support/PrivateXServer.h"
#include "support/SonafluxHost.h"

using namespace AudioFixtures;

namespace {

int xdotool(const std::string &args) { return std::system(("xdotool " + args).c_str()); }

class SonafluxOnScreen : public ::testing::Test {
protected:
	void SetUp() override {
		const char *driver = std::getenv("SDL_VIDEODRIVER");
		ASSERT_TRUE(driver != nullptr && std::string(driver) == "x11") << "window tests run under scripts/with-xvfb.sh";
		ASSERT_TRUE(xserver.isRunning()) << xserver.error();

		char pattern[] = "/tmp/sonaflux_XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		tree = std::string(pattern) + "/";
		for (const char *name : {"first.wav", "second.wav"})
			ASSERT_TRUE(writeSound(tree + name, 44100, 2, 44100 * 3, toneFrom(0)));

		diskFile = tree + "disk-output.raw";
		setenv("SDL_AUDIODRIVER", "disk", 1);
		setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);

		ASSERT_NO_FATAL_FAILURE(openTestWindow(window));
		g_bRunning = true;
		Engine::setAppFactory(&SonafluxHost::create);
		new Engine(new SDLEnvironment(window, true), "");
		engine->loadApp();
		loop = std::make_unique<SDLMain::FrameLoop>(window);
		ASSERT_TRUE(iterateUntil([] { return SonafluxHost::instance != nullptr; }));
		player = SonafluxHost::instance->player;
		// The pointer over the window: without a window manager it then also gets the keys.
		pointAt(Vector2(500, 400));
		iterateFor(0.5);
	}

	void TearDown() override {
		loop.reset();
		delete engine;
		Engine::setAppFactory(nullptr);
		closeTestWindow(window);
		MessageBoxSink::clear();
		g_bRunning = true;
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		std::error_code ignored;
		std::filesystem::remove_all(tree, ignored);
	}

	bool iterateUntil(const std::function<bool()> &condition, double seconds = 5.0) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
		while (!condition()) {
			if (std::chrono::steady_clock::now() > end) return false;
			loop->iterate();
		}
		return true;
	}
	void iterateFor(double seconds) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
		while (std::chrono::steady_clock::now() < end) loop->iterate();
	}

	// SDL's pointer query follows its own warps at once, an absolute xdotool move only with the
	// next relative motion; the X server's pointer moves either way, so xdotool's clicks land there.
	void pointAt(Vector2 local) { SDL_WarpMouseInWindow(window, static_cast<int>(local.x), static_cast<int>(local.y)); }
	// A click at the element's centre, as the player makes it.
	void click(CBaseUIElement *element) {
		ASSERT_NE(element, nullptr);
		pointAt(element->getPos() + element->getSize() / 2.0f);
		iterateFor(0.1);
		// Down and up in separate frames: the widgets poll the button once a frame.
		xdotool("mousedown 1");
		iterateFor(0.1);
		xdotool("mouseup 1");
		iterateFor(0.15);
	}

	SFMusicBrowser *browser() const { return player->getMusicBrowser(); }
	// The entry of the last column with that full path, brought into its column's view first.
	SFMusicBrowserButton *entry(const std::string &path) {
		const SFMusicBrowser::COLUMN &column = browser()->getColumns().back();
		for (SFMusicBrowserButton *b : column.buttons) {
			if (b->getName() != EngineString(path.c_str())) continue;
			const float d = b->getPos().y - column.view->getPos().y;
			if (d <= 0 || d + b->getSize().y >= column.view->getSize().y) {
				column.view->scrollToElement(b, static_cast<int>(column.view->getSize().y / 2), true);
				iterateFor(0.4);
			}
			return b;
		}
		ADD_FAILURE() << "no entry " << path;
		return nullptr;
	}
	// Clicks the folder and waits for its column to swing in and the view to slide.
	void openFolder(const std::string &path) {
		const size_t before = browser()->getColumns().size();
		click(entry(path));
		EXPECT_TRUE(iterateUntil([&] { return browser()->getColumns().size() == before + 1; }));
		iterateFor(0.5);
	}

	std::string title() const { return player->getTitleBar()->getTitle().toUtf8(); }
	std::string playButton() const { return player->getControlBar()->getPlayButton()->getText().toUtf8(); }

	// The engine's frame up to the moment before the buffer swap, read back and saved.
	void savePng(const char *path) {
		Graphics *g = engine->getGraphics();
		const int width = static_cast<int>(g->getResolution().x);
		const int height = static_cast<int>(g->getResolution().y);
		g->beginScene();
		engine->getApp()->draw(g);
		std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
		glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
		g->endScene();
		std::vector<unsigned char> flipped(rgba.size());
		const size_t row = static_cast<size_t>(width) * 4;
		for (int y = 0; y < height; y++)
			std::memcpy(flipped.data() + static_cast<size_t>(y) * row, rgba.data() + static_cast<size_t>(height - 1 - y) * row, row);
		for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
		EXPECT_EQ(lodepng::encode(path, flipped, static_cast<unsigned>(width), static_cast<unsigned>(height)), 0u);
	}

	PrivateXServer xserver{"1280x800x24"};
	std::string tree;
	std::string diskFile;
	SDL_Window *window = nullptr;
	std::unique_ptr<SDLMain::FrameLoop> loop;
	Sonaflux *player = nullptr;
};

TEST_F(SonafluxOnScreen, ClicksThroughTheFoldersPlayAFileAndRightPlaysTheNext) {
	ASSERT_TRUE(player->isVisible());
	EXPECT_EQ(title(), "Ready");
	EXPECT_EQ(player->getControlBar()->getInfoButton()->getText(), EngineString("  0:00 / 0:00"));

	// From the drive "/" down the folders of the tree's path.
	const SFMusicBrowser::COLUMN &drives = browser()->getColumns()[0];
	ASSERT_EQ(drives.buttons.size(), 1u);
	EXPECT_EQ(drives.buttons[0]->getText(), EngineString("/"));
	openFolder("/");
	std::string path = "/";
	for (const auto &part : std::filesystem::path(tree).relative_path()) {
		if (part.empty()) continue;
		path += part.string() + "/";
		openFolder(path);
	}
	ASSERT_EQ(browser()->getColumns().back().buttons.size(), 3u);  // two tones and the disk output

	click(entry(tree + "first.wav"));
	ASSERT_TRUE(iterateUntil([&] { return title() == "first.wav"; })) << title();
	EXPECT_EQ(playButton(), "II");
	iterateFor(0.5);
	const std::string time = player->getControlBar()->getInfoButton()->getText().toUtf8();
	EXPECT_EQ(time.substr(time.size() - 6), "/ 0:03") << time;  // the tone's length

	std::vector<float> written;
	if (FILE *f = std::fopen(diskFile.c_str(), "rb")) {
		float buffer[4096];
		while (size_t got = std::fread(buffer, sizeof(float), 4096, f)) written.insert(written.end(), buffer, buffer + got);
		std::fclose(f);
	}
	ASSERT_FALSE(written.empty());
	EXPECT_GT(peak(written, 0, static_cast<long>(written.size() / 2)), 0.3f) << "the disk output is silent";

	xdotool("key Right");
	ASSERT_TRUE(iterateUntil([&] { return title() == "second.wav"; })) << title();
	EXPECT_TRUE(player->getStream()->isPlaying());
	iterateFor(0.5);
	savePng("sonaflux.png");
}

TEST_F(SonafluxOnScreen, SpacePlaysAndPausesAndTheWindowClosesCleanly) {
	browser()->updateFolder(tree, 0);
	iterateFor(0.5);
	click(entry(tree + "first.wav"));
	ASSERT_TRUE(iterateUntil([&] { return playButton() == "II"; }));
	click(player->getControlBar()->getPlayButton());
	ASSERT_EQ(playButton(), ">");

	xdotool("key space");
	EXPECT_TRUE(iterateUntil([&] { return playButton() == "II"; }));
	EXPECT_TRUE(player->getStream()->isPlaying());
	xdotool("key space");
	EXPECT_TRUE(iterateUntil([&] { return playButton() == ">"; }));
	EXPECT_FALSE(player->getStream()->isPlaying());

	click(player->getCloseButton());
	EXPECT_TRUE(iterateUntil([&] { return !player->isVisible(); }));

	// The engine ends as the window-close path ends it; the volume setting outlives the player.
	SDLMain::onCloseRequest();
	EXPECT_FALSE(g_bRunning);
	loop.reset();
	delete engine;
	EXPECT_EQ(engine, nullptr);
	convar->getConVarByName("sf_volume")->setValue(0.5f);
	convar->getConVarByName("sf_volume")->setValue(1.0f);
}

}  // namespace
