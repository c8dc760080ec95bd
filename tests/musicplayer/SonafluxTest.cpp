// The music player hosted headless, as a test application of the engine, playing through SDL's
// dummy driver: the browser on a folder tree of its own (generated tones, a text file, a FIFO,
// nested folders, names in several cases), the probe, playback from click to end of file, the
// keys, the volume and the layout after a resize.
#include "musicplayer/Sonaflux.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ConVar.h"
#include "Mouse.h"
#include "audio/Sound.h"
#include "gui/CBaseUIContainer.h"
#include "musicplayer/MusicPlayerFixture.h"
#include "musicplayer/SFControlBar.h"
#include "musicplayer/SFMusicBrowser.h"
#include "musicplayer/SFTitleBar.h"
#include "support/AudioFixtures.h"
#include "support/SonafluxHost.h"

using namespace AudioFixtures;

namespace {

ConVar *cvar(const char *name) { return convar->getConVarByName(name, false); }

// A fresh folder under the scratch folder, ending with "/".
std::string makeFolder(const std::string &name) {
	static int counter = 0;
	const std::string path = scratchDir() + "/" + name + "_" + std::to_string(counter++) + "/";
	std::filesystem::create_directories(path);
	return path;
}

void writeText(const std::string &path, const char *text) { std::ofstream(path) << text; }

void writeTone(const std::string &path, double seconds) {
	ASSERT_TRUE(writeSound(path, 44100, 2, static_cast<long>(seconds * 44100), toneFrom(0))) << path;
}

// A folder as a player keeps one: sub-folders b, A and "...", the entries track10, Track2 and
// notes.txt, and a FIFO nobody writes to.
std::string makeExampleFolder(double toneSeconds) {
	const std::string folder = makeFolder("example");
	for (const char *sub : {"b", "A", "..."}) std::filesystem::create_directory(folder + sub);
	writeTone(folder + "A/inner.wav", toneSeconds);
	writeTone(folder + "track10.wav", toneSeconds);
	writeTone(folder + "Track2.wav", toneSeconds);
	writeText(folder + "notes.txt", "not a sound\n");
	EXPECT_EQ(mkfifo((folder + "pipe.wav").c_str(), 0600), 0);
	return folder;
}

class HostedPlayer : public MusicPlayerFixture {
public:
	HostedPlayer() : MusicPlayerFixture(96, &SonafluxHost::create) {
		cvar("sf_browser_animspeed")->setValue(0.05f);
		headless.loadApp();
		player = SonafluxHost::instance->player;
		browser = player->getMusicBrowser();
		frames(30);  // the open animation
	}

	// Frames of 1/60 s of engine time, with a little real time for the audio device in between.
	void frames(int count) {
		for (int i = 0; i < count; i++) {
			headless.frame(1.0 / 60.0);
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
	}
	// Frames until the condition holds, for at most the given real time.
	bool framesUntil(const std::function<bool()> &condition, double seconds = 5.0) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
		while (!condition()) {
			if (std::chrono::steady_clock::now() > end) return false;
			headless.frame(1.0 / 60.0);
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return true;
	}

	void click(CBaseUIElement *element) {
		const Vector2 centre = element->getPos() + element->getSize() / 2.0f;
		environment->mouse = centre;
		frames(1);
		headless->getMouse()->onLeftChange(true);
		frames(1);
		headless->getMouse()->onLeftChange(false);
		frames(1);
	}
	void key(int code) {
		headless->onKeyboardKeyDown(code);
		headless->onKeyboardKeyUp(code);
		frames(1);
	}

	// Opens the folder in a column after the drives, as a click on it in a listing would.
	void openFolder(const std::string &folder) {
		browser->updateFolder(folder, 0);
		frames(20);
	}
	SFMusicBrowserButton *entry(const std::string &text) {
		for (SFMusicBrowserButton *b : browser->getColumns().back().buttons)
			if (b->getText() == EngineString(text.c_str())) return b;
		ADD_FAILURE() << "no entry " << text;
		return nullptr;
	}
	// Clicks an entry of the last column and lets the title turn.
	void play(const std::string &text) {
		click(entry(text));
		frames(35);
	}

	std::string title() const { return player->getTitleBar()->getTitle().toUtf8(); }
	std::string playButton() const { return player->getControlBar()->getPlayButton()->getText().toUtf8(); }
	std::string streamFile() const { return env->getFileNameFromFilePath(player->getStream()->getFilePath()); }

	Sonaflux *player;
	SFMusicBrowser *browser;
};

TEST_F(HostedPlayer, ShowsReadyAnEmptyTimeAndTheDriveColumnAndSpaceDoesNothing) {
	EXPECT_TRUE(player->isVisible());
	EXPECT_EQ(player->getTitle(), EngineString("Sonaflux"));
	EXPECT_EQ(title(), "Ready");
	EXPECT_EQ(player->getControlBar()->getInfoButton()->getText(), EngineString("  0:00 / 0:00"));
	ASSERT_EQ(browser->getColumns().size(), 1u);
	ASSERT_EQ(browser->getColumns()[0].buttons.size(), 1u);
	EXPECT_EQ(browser->getColumns()[0].buttons[0]->getName(), EngineString("/"));
	EXPECT_EQ(browser->getColumns()[0].buttons[0]->getText(), EngineString("/"));

	key(0x20);
	EXPECT_EQ(playButton(), ">");
	EXPECT_EQ(cvar("sf_percent")->getFloat(), 0.0f);
}

TEST_F(HostedPlayer, FolderListsFoldersFirstEachInNaturalOrderWithoutDotEntries) {
	const std::string folder = makeExampleFolder(0.2);
	openFolder(folder);
	ASSERT_EQ(browser->getColumns().size(), 2u);
	std::vector<std::string> rows, names;
	auto buttons = browser->getColumns()[1].buttons;
	std::sort(buttons.begin(), buttons.end(), [](auto *a, auto *b) { return a->getPos().y < b->getPos().y; });
	for (SFMusicBrowserButton *b : buttons) {
		rows.push_back(b->getText().toUtf8());
		names.push_back(b->getName().toUtf8());
	}
	EXPECT_EQ(rows, (std::vector<std::string>{"...", "A", "b", "notes.txt", "pipe.wav", "Track2.wav", "track10.wav"}));
	EXPECT_EQ(names[1], folder + "A/");
	EXPECT_EQ(names[5], folder + "Track2.wav");

	// A nested folder opens in a further column; opening one in an earlier column drops it again.
	click(entry("A"));
	frames(20);
	ASSERT_EQ(browser->getColumns().size(), 3u);
	EXPECT_EQ(browser->getColumns()[2].buttons.at(0)->getText(), EngineString("inner.wav"));
	EXPECT_TRUE(browser->getColumns()[1].buttons[1]->selected);
	browser->updateFolder(folder, 0);
	EXPECT_EQ(browser->getColumns().size(), 2u);
}

// What plays is what a decoder opens, whatever the name says; anything but a regular file is
// refused before it is opened.
TEST_F(HostedPlayer, ProbeAcceptsEveryDecodedFormatAndRefusesTheRest) {
	const std::string folder = makeExampleFolder(0.2);
	writeTone(folder + "tone.flac", 0.2);
	ASSERT_TRUE(encodeOgg(folder + "Track2.wav", folder + "tone.ogg"));
	ASSERT_TRUE(encodeMp3(folder + "Track2.wav", folder + "tone.mp3"));
	std::filesystem::copy_file(folder + "Track2.wav", folder + "wav-named.txt");
	const struct {
		const char *name;
		bool plays;
	} cases[] = {{"Track2.wav", true}, {"tone.flac", true}, {"tone.ogg", true},  {"tone.mp3", true},
	             {"wav-named.txt", true}, {"notes.txt", false}, {"pipe.wav", false}, {"A", false},
	             {"missing.wav", false}};
	for (const auto &c : cases) EXPECT_EQ(Sonaflux::tryPlayFile(folder + c.name), c.plays) << c.name;
	EXPECT_FALSE(Sonaflux::tryPlayFile("/dev/zero"));
}

TEST_F(HostedPlayer, ClickingAFilePlaysItAndTheTitleAndTimeFollow) {
	const std::string folder = makeExampleFolder(2.5);
	openFolder(folder);
	play("Track2.wav");
	EXPECT_EQ(playButton(), "II");
	EXPECT_TRUE(player->getStream()->isPlaying());
	EXPECT_EQ(title(), "Track2.wav");
	EXPECT_TRUE(entry("Track2.wav")->isPlaying);
	EXPECT_EQ(browser->getPlaylist(),
	          (std::vector<std::string>{folder + "notes.txt", folder + "pipe.wav", folder + "Track2.wav", folder + "track10.wav"}));

	EXPECT_TRUE(framesUntil([&] { return cvar("sf_percent")->getFloat() > 0.0f; }));
	EXPECT_EQ(player->getControlBar()->getInfoButton()->getText().toUtf8(), std::string("  0:00 / 0:02"));

	key(0x20);  // pause
	EXPECT_EQ(playButton(), ">");
	EXPECT_FALSE(player->getStream()->isPlaying());
	key(0x0D);  // and on again
	EXPECT_EQ(playButton(), "II");
	EXPECT_TRUE(player->getStream()->isPlaying());

	// Opened again, the folder shows the playing file highlighted.
	openFolder(folder);
	EXPECT_TRUE(entry("Track2.wav")->isPlaying);
	EXPECT_FALSE(entry("track10.wav")->isPlaying);
}

TEST_F(HostedPlayer, InvalidClicksShowTheStatusOnceAndLeaveThePlayingFile) {
	const std::string folder = makeExampleFolder(4.0);
	openFolder(folder);
	play("Track2.wav");
	const std::vector<std::string> playlist = browser->getPlaylist();

	click(entry("notes.txt"));
	EXPECT_EQ(player->getTitleBar()->getNextTitle(), EngineString("Not a valid audio file!"));
	frames(30);
	click(entry("pipe.wav"));  // a FIFO: refused at once, not opened
	EXPECT_EQ(title(), "Not a valid audio file!");
	EXPECT_EQ(streamFile(), "Track2.wav");
	EXPECT_TRUE(player->getStream()->isPlaying());
	EXPECT_TRUE(entry("Track2.wav")->isPlaying);
	EXPECT_FALSE(entry("notes.txt")->isPlaying);
	EXPECT_FALSE(entry("pipe.wav")->isPlaying);
	EXPECT_EQ(browser->getPlaylist(), playlist);

	// 1.5 s after the first invalid click, not after the second, the name turns back in.
	frames(60);
	EXPECT_EQ(player->getTitleBar()->getNextTitle(), EngineString("Track2.wav"));
	EXPECT_EQ(player->getTitleBar()->getTurnState(), 2);
	frames(35);
	EXPECT_EQ(title(), "Track2.wav");
}

TEST_F(HostedPlayer, AtTheEndTheNextPlayableFileStartsWrappingAround) {
	const std::string folder = makeExampleFolder(0.3);
	openFolder(folder);
	play("track10.wav");
	// The last entry: the step wraps past the text file and the FIFO to the first playable one.
	ASSERT_TRUE(framesUntil([&] { return streamFile() == "Track2.wav"; })) << streamFile();
	EXPECT_EQ(playButton(), "II");
	EXPECT_EQ(player->getTitleBar()->getTurnState(), 1);  // forward
	EXPECT_TRUE(entry("Track2.wav")->isPlaying);
	EXPECT_FALSE(entry("track10.wav")->isPlaying);
	ASSERT_TRUE(framesUntil([&] { return streamFile() == "track10.wav"; }));
}

TEST_F(HostedPlayer, RepeatToggleReplaysTheFileAndALoneFileReplaysAfterALap) {
	const std::string folder = makeFolder("lone");
	writeTone(folder + "one.wav", 0.3);
	writeText(folder + "readme.txt", "text");
	openFolder(folder);
	play("one.wav");

	const auto restarted = [&] {
		// Played through to the end, then started again from the front.
		bool sawEnd = framesUntil([&] { return cvar("sf_percent")->getFloat() > 0.5f; });
		return sawEnd && framesUntil([&] { return player->getStream()->isPlaying() && player->getStream()->getPosition() < 0.5f; });
	};
	EXPECT_TRUE(restarted());
	EXPECT_EQ(streamFile(), "one.wav");

	click(player->getControlBar()->getRepeatCheckbox());
	EXPECT_TRUE(cvar("sf_repeat")->getBool());
	EXPECT_TRUE(restarted());
	EXPECT_EQ(playButton(), "II");
}

// Nothing left to play: the stream waits paused at its start instead of ending again every frame.
TEST_F(HostedPlayer, WithNothingLeftToPlayTheStreamWaitsPausedAtItsStart) {
	const std::string folder = makeFolder("vanishing");
	writeTone(folder + "gone.wav", 0.3);
	openFolder(folder);
	play("gone.wav");
	std::filesystem::remove(folder + "gone.wav");
	ASSERT_TRUE(framesUntil([&] { return playButton() == ">"; }));
	frames(10);
	EXPECT_TRUE(player->getStream()->isPaused());
	EXPECT_FALSE(player->getStream()->isFinished());
	EXPECT_EQ(player->getStream()->getPositionMS(), 0u);
	EXPECT_EQ(cvar("sf_percent")->getFloat(), 0.0f);
}

TEST_F(HostedPlayer, KeysStepThroughThePlaylistAndLeaveTheVolumeSliderAlone) {
	const std::string folder = makeExampleFolder(3.0);
	openFolder(folder);
	play("Track2.wav");

	key(0x27);  // Right
	EXPECT_EQ(streamFile(), "track10.wav");
	frames(35);
	key(0x44);  // D: wraps to the first playable
	EXPECT_EQ(streamFile(), "Track2.wav");
	frames(35);

	SFControlBarSlider *slider = player->getControlBar()->getVolumeSlider();
	environment->mouse = slider->getPos() + slider->getSize() / 2.0f;
	frames(2);
	const float volume = slider->getFloat();
	key(0x25);  // Left, backwards with wrap-around
	EXPECT_EQ(streamFile(), "track10.wav");
	EXPECT_EQ(player->getTitleBar()->getTurnState(), 2);
	EXPECT_EQ(slider->getFloat(), volume);
	key(0x26);  // Up
	EXPECT_EQ(streamFile(), "Track2.wav");
}

TEST_F(HostedPlayer, VolumeSettingReachesThePlayingStream) {
	const std::string folder = makeExampleFolder(3.0);
	openFolder(folder);
	cvar("sf_volume")->setValue(0.5f);
	play("Track2.wav");
	EXPECT_FLOAT_EQ(player->getStream()->getVolume(), 0.5f);
	cvar("sf_volume")->setValue(2.0f);
	EXPECT_FLOAT_EQ(player->getControlBar()->getVolumeSlider()->getFloat(), 1.0f);
	EXPECT_FLOAT_EQ(player->getStream()->getVolume(), 1.0f);
}

TEST_F(HostedPlayer, FilesFollowEachOtherWhileTheWindowIsClosed) {
	const std::string folder = makeExampleFolder(0.3);
	openFolder(folder);
	play("Track2.wav");
	player->close();
	ASSERT_TRUE(framesUntil([&] { return !player->isVisible(); }));
	EXPECT_TRUE(framesUntil([&] { return streamFile() == "track10.wav"; }));
}

TEST_F(HostedPlayer, ResizeKeepsTheTitleBarWiderAndTheControlBarAtTheBottom) {
	player->setSize(600, 400);
	const float windowTitleBar = static_cast<float>(player->getTitleBarHeight());
	EXPECT_EQ(player->getTitleBar()->getSize().x, 602.0f);
	SFControlBar *bar = player->getControlBar();
	EXPECT_EQ(bar->getSize().x, 600.0f);
	EXPECT_EQ(bar->getRelPos().y, 400.0f - windowTitleBar - bar->getSize().y);
	EXPECT_EQ(bar->getPos().y + bar->getSize().y, player->getPos().y + 400.0f);
	EXPECT_EQ(browser->getSize(), Vector2(600.0f, 400.0f - 2 * 44.0f - windowTitleBar));
	EXPECT_EQ(player->getMinimumSize(), Vector2(240.0f, 160.0f));
}

}  // namespace
