// The sound engine on SDL's dummy driver: device list and start-up, the volume setting, playing
// effects on several voices, pitch, pause and stop by reloading, device switches and the
// settings of the drivers this platform lacks.
#include "audio/SoundEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "ConVar.h"
#include "audio/AudioChannel.h"
#include "audio/AudioMixer.h"
#include "audio/Sound.h"
#include "platform/MessageBoxSink.h"
#include "support/AudioFixtures.h"
#include "support/FakeSoundGame.h"
#include "support/LogCapture.h"

using namespace AudioFixtures;

namespace {

// Also turns seconds into frame indices for the disk test: 0.2 s is 0.2 * 44100 = 8820 frames.
constexpr int RATE = 44100;

// Callers use the result without a null check, so the name has to be a registered setting.
ConVar *cvar(const char *name) { return convar->getConVarByName(name, false); }

// Gives the tests a clock they move by hand and puts the shared settings back to their defaults.
// The engine is left to each test, because several of them check what happens before a device is
// open.
class SoundEngineTest : public ::testing::Test {
protected:
	void SetUp() override {
		// Has to be set before an engine opens its device. The last argument replaces a value
		// already in the environment, including the "disk" that the disk driver test leaves
		// behind.
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		MessageBoxSink::clear();
		// The lambda reads the member at call time, so a test moves engine time just by changing
		// it.
		SoundEngine::setTimeSource([this] { return now; });
		// Settings outlive a test, and opening a device writes its name into snd_output_device.
		// Without the reset, a later test would find its device by name and never take the path
		// for "Default".
		for (const char *name : {"volume", "snd_output_device", "snd_restrict_play_frame"}) {
			ConVar *c = cvar(name);
			c->setValue(c->getDefaultString());
		}
	}
	void TearDown() override {
		// The time source holds a pointer to this fixture, so it must be gone before the fixture
		// is destroyed.
		SoundEngine::setTimeSource(nullptr);
		MessageBoxSink::clear();
	}
	// Starts the engine as the game does: list the devices, open the wanted one.
	void startEngine(SoundEngine &soundEngine) {
		// The list comes first, because the wanted device is looked up in it. The helper returns
		// void since ASSERT_TRUE leaves the function with a plain return.
		soundEngine.updateOutputDevices();
		ASSERT_TRUE(soundEngine.initializeOutputDevice(soundEngine.getWantedDevice()));
	}
	// Seconds. It stands still until a test adds to it, so two plays without a step in between
	// fall into the same frame.
	double now = 10.0;
};

}  // namespace

TEST_F(SoundEngineTest, StartsOnNoSoundThenOpensTheWantedDeviceWithItsLogLines) {
	LogCapture log;
	SoundEngine soundEngine;
	EXPECT_FALSE(soundEngine.isReady());
	EXPECT_EQ(soundEngine.getCurrentOutputDevice().name, EngineString("No sound"));
	EXPECT_EQ(soundEngine.getOutputDriver(), SoundEngine::OUTPUT_DRIVER_NONE);

	soundEngine.updateOutputDevices();
	const auto devices = soundEngine.getOutputDevices();
	ASSERT_EQ(devices.size(), 2u);
	EXPECT_EQ(devices[0].name, EngineString("No sound"));
	EXPECT_EQ(devices[0].driver, SoundEngine::OUTPUT_DRIVER_NONE);
	EXPECT_EQ(devices[1].name, EngineString("System audio output device"));  // the dummy driver's one
	EXPECT_EQ(devices[1].driver, SoundEngine::OUTPUT_DRIVER_SDL);
	EXPECT_TRUE(devices[1].isDefault);
	EXPECT_TRUE(log.contains("ASIO: not available on this platform\n"));
	EXPECT_TRUE(log.contains("WASAPI: not available on this platform\n"));

	// The fresh configuration's "Default" names no device: the default one is taken.
	const SoundEngine::OUTPUT_DEVICE wanted = soundEngine.getWantedDevice();
	EXPECT_TRUE(log.contains("Could not find sound device 'Default', initializing default one instead.\n"));
	EXPECT_EQ(wanted.name, devices[1].name);
	ASSERT_TRUE(soundEngine.initializeOutputDevice(wanted));
	EXPECT_TRUE(soundEngine.isReady());
	EXPECT_TRUE(log.contains("SoundEngine: Output Device = \"System audio output device\"\n"));
	// Opening writes the real name back into the setting, which is what lets the next lookup
	// succeed by name.
	EXPECT_EQ(cvar("snd_output_device")->getString(), EngineString("System audio output device"));
	EXPECT_EQ(cvar("rova_universal_offset_hardcoded")->getFloat(), 0.0f) << "measured for the dummy driver";

	// Now the setting names the device, so it is found without the fallback line.
	log.clear();
	EXPECT_EQ(soundEngine.getWantedDevice().name, devices[1].name);
	EXPECT_FALSE(log.contains("Could not find sound device"));
}

TEST_F(SoundEngineTest, VolumeSettingIsAppliedOnceADeviceIsReady) {
	SoundEngine soundEngine;
	soundEngine.setVolume(0.5f);
	EXPECT_EQ(soundEngine.getVolume(), 1.0f) << "not ready: nothing changes, not even the stored volume";
	// The engine does not take this over yet; the value waits in the setting until startEngine()
	// opens a device.
	cvar("volume")->setValue(0.25f);  // as a configuration file read before the device opens
	EXPECT_EQ(soundEngine.getVolume(), 1.0f);
	startEngine(soundEngine);
	EXPECT_FLOAT_EQ(soundEngine.getVolume(), 0.25f);
	EXPECT_FLOAT_EQ(soundEngine.getMixer()->getMasterVolume(), 0.25f);
	// Once a device is open a change of the setting reaches the engine directly, and 2.0 is
	// limited to full volume.
	cvar("volume")->setValue(2.0f);
	EXPECT_FLOAT_EQ(soundEngine.getVolume(), 1.0f);
}

TEST_F(SoundEngineTest, OverlayableSoundStartsOncePerFrameOnUpToFiveVoices) {
	SoundEngine soundEngine;
	startEngine(soundEngine);
	// The second argument chooses a stream (true) or a sample (false), the third whether the sound
	// may overlap itself. An overlayable sample gets five voices, any other sample one.
	auto hit = loadSound(toneWav("hit", 3.0), false, true);
	ASSERT_TRUE(hit->isReady());

	EXPECT_TRUE(soundEngine.play(hit.get()));
	// The clock has not moved since the first start, so this one is refused and no voice is added.
	EXPECT_FALSE(soundEngine.play(hit.get())) << "a second start in the same frame";
	EXPECT_EQ(hit->getSample()->getPlayingVoices().size(), 1u);

	// With the restriction off, the same frame accepts another start, which shows that the refusal
	// above came from the frame check and not from a lack of voices.
	cvar("snd_restrict_play_frame")->setValue(0.0f);
	EXPECT_TRUE(soundEngine.play(hit.get()));
	EXPECT_EQ(hit->getSample()->getPlayingVoices().size(), 2u);
	cvar("snd_restrict_play_frame")->setValue(1.0f);

	// Two voices are busy already, so frames 0 to 2 fill the third to fifth and frames 3 to 5 must
	// reuse one. The tone lasts 3 s, far longer than the loop takes, so no voice runs out and
	// frees itself.
	for (int frame = 0; frame < 6; frame++) {
		now += 0.016;
		EXPECT_TRUE(soundEngine.play(hit.get())) << frame;
	}
	EXPECT_EQ(hit->getSample()->getPlayingVoices().size(), 5u) << "the sixth start takes over a busy voice";
	EXPECT_TRUE(hit->isPlaying());
	EXPECT_DOUBLE_EQ(hit->getLastPlayTime(), now);
}

TEST_F(SoundEngineTest, PitchSetsTheChannelRateBySemitones) {
	SoundEngine soundEngine;
	startEngine(soundEngine);
	// The expected rates follow (pitch - 1) * 60 semitones: 0.5 gives -30, so 2^-2.5 * 44100,
	// about 7796; 2.0 gives +60, five octaves, so 32 times the rate. 5.0 ends at the same rate as
	// 2.0 because the pitch is limited there.
	struct Case {
		float pitch;
		float expectedRate;
	} cases[] = {{1.0f, (float)RATE}, {0.5f, (float)(std::pow(2.0, -30.0 / 12.0) * RATE)}, {2.0f, 32.0f * RATE},
	             {5.0f, 32.0f * RATE}};
	for (const Case &c : cases) {
		// A fresh sound for each case: the clock stands still here, so a second start of the same
		// one would be refused as a repeat in the frame. With one voice per sound, the voice read
		// below is the one just started.
		auto hit = loadSound(toneWav("pitch", 3.0), false, false);
		ASSERT_TRUE(soundEngine.play(hit.get(), 0.0f, c.pitch));
		const auto voices = hit->getSample()->getPlayingVoices();
		ASSERT_EQ(voices.size(), 1u);
		EXPECT_NEAR(voices[0]->getFrequency(), c.expectedRate, 1.0f) << c.pitch;
	}
}

TEST_F(SoundEngineTest, NonOverlayableSoundDoesNotStartTwice) {
	SoundEngine soundEngine;
	startEngine(soundEngine);
	auto music = loadSound(toneWav("music_twice", 3.0), true);
	EXPECT_TRUE(soundEngine.play(music.get()));
	now += 1.0;
	// A second has passed, so the frame check cannot be the reason; the sound is refused because
	// it is still playing.
	EXPECT_FALSE(soundEngine.play(music.get()));
	EXPECT_FALSE(soundEngine.play(nullptr));
}

TEST_F(SoundEngineTest, PauseKeepsThePlaceAndIsNotFinishedStopIsFinished) {
	SoundEngine soundEngine;
	startEngine(soundEngine);
	auto music = loadSound(toneWav("pause", 3.0), true);
	ASSERT_TRUE(music->isReady());
	// Place, pan and speed are set to values other than the defaults, so a pause that lost one of
	// them would show.
	music->setPositionMS(1200);
	music->setPan(-0.5f);
	music->setSpeed(1.25f);
	ASSERT_TRUE(soundEngine.play(music.get()));
	// Read after the start, because the device runs in real time on its own and the place moves on
	// between the calls. The 200 ms window below leaves room for that.
	const unsigned long before = music->getPositionMS();

	soundEngine.pause(music.get());
	EXPECT_TRUE(music->isPaused());
	EXPECT_FALSE(music->isPlaying());
	EXPECT_FALSE(music->isFinished()) << "a paused stream is not finished";
	EXPECT_GE(music->getPositionMS(), before);
	EXPECT_LT(music->getPositionMS(), before + 200);
	EXPECT_EQ(music->getPan(), -0.5f);
	EXPECT_EQ(music->getSpeed(), 1.25f);

	// Playing again clears the pause; a stop reloads the stream at its start.
	now += 1.0;
	// The clock was moved on first so that the frame check cannot refuse this start.
	ASSERT_TRUE(soundEngine.play(music.get()));
	EXPECT_FALSE(music->isPaused());
	soundEngine.stop(music.get());
	EXPECT_FALSE(music->isPlaying());
	// Together with the check after the pause this fixes the difference: both leave the music
	// silent, but a stop counts as finished and a pause does not.
	EXPECT_TRUE(music->isFinished());
	EXPECT_EQ(music->getPositionMS(), 0u);
}

TEST_F(SoundEngineTest, PauseOnASampleIsAProgrammerError) {
	SoundEngine soundEngine;
	startEngine(soundEngine);
	auto hit = loadSound(toneWav("pause_sample", 3.0), false, true);
	// The sink was emptied in SetUp(), so the single box counted below must come from this call.
	soundEngine.pause(hit.get());
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].title, "Programmer Error");
	EXPECT_EQ(boxes[0].message, "Called pause on a sample!");
}

TEST_F(SoundEngineTest, DeviceSwitchKeepsTheMusicAtItsPlaceAndRefreshesTheGame) {
	// Declared before the engine so that it is destroyed after it.
	FakeSoundGame game;
	game.selectMusic(toneWav("switch_music", 5.0));
	SoundEngine soundEngine;
	startEngine(soundEngine);
	ASSERT_TRUE(soundEngine.play(game.music.get()));
	game.music->setPositionMS(2500);
	// Read back instead of assuming 2500, since the device may already have moved on.
	const unsigned long before = game.music->getPositionMS();

	const auto devices = soundEngine.getOutputDevices();
	// The target is the device that is already open, yet the full round still runs: unload,
	// reselect, skin reload and notification.
	ASSERT_TRUE(soundEngine.switchOutputDevice(devices[1]));
	EXPECT_EQ(game.unloads, 1);
	EXPECT_EQ(game.reselects, 1);
	EXPECT_EQ(game.skinReloads, 1);
	EXPECT_EQ(game.deviceChanges, 1);
	EXPECT_EQ(game.deviceLabel, devices[1].name);
	EXPECT_GE(game.layoutUpdates, 2);
	// The music is fetched through the game again, because unloading and reselecting may have
	// replaced the object played before.
	ASSERT_NE(game.music, nullptr);
	EXPECT_NEAR((double)game.music->getPositionMS(), (double)before, 50.0);

	// While a beatmap is being played the music is left alone.
	game.inPlayMode = true;
	// The reselect count stays at 1 while the skin reload count rises to 2: effects are reloaded
	// on a switch even during play.
	ASSERT_TRUE(soundEngine.switchOutputDevice(devices[0]));
	EXPECT_EQ(game.reselects, 1);
	EXPECT_EQ(game.skinReloads, 2);
	EXPECT_EQ(soundEngine.getCurrentOutputDevice().name, EngineString("No sound"));
	EXPECT_EQ(game.deviceLabel, EngineString("No sound"));
}

TEST_F(SoundEngineTest, DriversOfOtherPlatformsFailAndTheSwitchFallsBack) {
	FakeSoundGame game;
	SoundEngine soundEngine;
	startEngine(soundEngine);
	const SoundEngine::OUTPUT_DEVICE before = soundEngine.getCurrentOutputDevice();
	for (auto driver : {SoundEngine::OUTPUT_DRIVER_WASAPI, SoundEngine::OUTPUT_DRIVER_ASIO}) {
		SoundEngine::OUTPUT_DEVICE device;
		device.name = "Speakers";
		device.driver = driver;
		// A new capture for each driver, so the line logged for WASAPI cannot satisfy the check
		// for ASIO.
		LogCapture log;
		EXPECT_FALSE(soundEngine.switchOutputDevice(device));
		EXPECT_TRUE(log.contains("output is not available on this platform"));
		EXPECT_TRUE(soundEngine.isReady()) << "the previous device is open again";
		EXPECT_EQ(soundEngine.getCurrentOutputDevice().name, before.name);
	}
	// One reload for each of the two failed switches, since falling back to the previous device
	// refreshes the game as well. The first start goes through initializeOutputDevice() and adds
	// none.
	EXPECT_EQ(game.skinReloads, 2);
	EXPECT_EQ(game.deviceLabel, before.name);
}

TEST_F(SoundEngineTest, OutputParameterChangesBelowHalfAMillisecondAreNoChange) {
	struct Case {
		const char *from, *to;
		// Values are compared as numbers: 0.011 to 0.0112 differs by 0.0002 and is ignored, 0.011
		// to 0.012 differs by 0.001 and counts. No engine exists in this test, so the log line is
		// the sign that a change was accepted.
		bool logged;
	} cases[] = {{"0.011", "0.0112", false}, {"0.011", "0.012", true}, {"-1", "-1", false}, {"-1", "256", true}};
	for (const Case &c : cases) {
		LogCapture log;
		SoundEngine::onOutputParamChanged(c.from, c.to);
		EXPECT_EQ(log.contains("not available on this platform"), c.logged) << c.from << " -> " << c.to;
	}
}

TEST(SnapAsioBufferSize, SnapsToTheDriversGrid) {
	// The fields are the smallest, largest and preferred size, then the granularity, where -1
	// stands for powers of two.
	const SoundEngine::ASIO_BUFFER_INFO powers{64, 2048, 512, -1};
	// Sizes go up from the minimum in steps of 32, so a request of 100 becomes 64 + 32 = 96.
	const SoundEngine::ASIO_BUFFER_INFO steps{64, 2048, 512, 32};
	// Granularity 0 accepts any size within the limits: 777 stays, 9999 drops to 2048.
	const SoundEngine::ASIO_BUFFER_INFO any{64, 2048, 512, 0};
	struct Case {
		const SoundEngine::ASIO_BUFFER_INFO *info;
		int requested;
		unsigned int expected;
	} cases[] = {
	    {&powers, 1500, 1024}, {&powers, 2048, 2048}, {&powers, 100, 64}, {&powers, 5000, 2048},
	    {&powers, -1, 512},    {&powers, 64, 64},     {&steps, 100, 96},  {&steps, 10, 64},
	    {&any, 777, 777},      {&any, 9999, 2048},
	};
	for (const Case &c : cases) EXPECT_EQ(snapAsioBufferSize(*c.info, c.requested), c.expected) << c.requested;
	// With the minimum above the maximum there is no grid to snap to, so the preferred size comes
	// back whatever was requested.
	const SoundEngine::ASIO_BUFFER_INFO broken{2048, 64, 256, -1};
	EXPECT_EQ(snapAsioBufferSize(broken, 100), 256u);
}

TEST_F(SoundEngineTest, MissingSystemDeviceShowsASoundErrorAndTheSwitchFallsBack) {
	SoundEngine soundEngine;
	startEngine(soundEngine);
	SoundEngine::OUTPUT_DEVICE gone;
	gone.id = 99;  // unplugged since the list was made
	gone.name = "USB Headset";
	gone.driver = SoundEngine::OUTPUT_DRIVER_SDL;
	EXPECT_FALSE(soundEngine.switchOutputDevice(gone));
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].title, "Sound Error");
	// rfind() with position 0 tests for a prefix; the text SDL puts in the parentheses is left
	// open.
	EXPECT_EQ(boxes[0].message.rfind("SDL_OpenAudioDevice() failed (", 0), 0u) << boxes[0].message;
	EXPECT_TRUE(soundEngine.isReady());
	EXPECT_EQ(soundEngine.getCurrentOutputDevice().name, EngineString("System audio output device"));
}

// End to end on SDL's disk driver: an effect started through the engine is in the written mix
// from the first block rendered after the start, with silence before it.
TEST_F(SoundEngineTest, DiskDriverMixHasTheEffectFromItsStartAndSilenceBefore) {
	const std::string file = scratchDir() + "/engine_disk.raw";
	// Replaces the dummy driver from SetUp(), so both variables must be set before the engine is
	// created. SDL then writes the mixed samples to the file instead of playing them.
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
	auto hit = loadSound(toneWav("disk_hit", 0.2), false, true);
	// The rendered frame count is taken on both sides of play(), because the device thread keeps
	// rendering during the call. The effect must begin between the two, give or take one block.
	uint64_t startedBefore = 0, startedAfter = 0;
	{
		// The scope closes the engine, and with it the file, before the samples are read back.
		SoundEngine soundEngine;
		startEngine(soundEngine);
		// Lets some silence be written first; otherwise there would be nothing ahead of the effect
		// to check.
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		startedBefore = soundEngine.getMixer()->getRenderedFrames();
		ASSERT_TRUE(soundEngine.play(hit.get()));
		startedAfter = soundEngine.getMixer()->getRenderedFrames();
		// Polls every 10 ms for at most 300 rounds, so a sound that never ends fails the check
		// below instead of hanging the test.
		for (int i = 0; i < 300 && hit->isPlaying(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
		EXPECT_FALSE(hit->isPlaying()) << "0.2 s of sound should have played within 3 s";
		// Gives the device time to write some silence after the effect.
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	std::vector<float> written;
	if (FILE *f = std::fopen(file.c_str(), "rb")) {
		float buffer[1024];
		while (size_t got = std::fread(buffer, sizeof(float), 1024, f)) written.insert(written.end(), buffer, buffer + got);
		std::fclose(f);
	}
	const long onset = findOnset(written);
	ASSERT_GE(onset, 0);
	EXPECT_GE(onset, (long)startedBefore);
	// The 1024 frames allow for a block already being mixed when play() returned.
	EXPECT_LE(onset, (long)startedAfter + 1024);
	EXPECT_EQ(peak(written, 0, onset), 0.0f);
	EXPECT_NEAR(peak(written, onset, onset + (long)(0.2 * RATE)), 0.5f, 0.01f);
	// The file holds two floats per frame, so half its size is the frame count. The extra frame
	// keeps rounding at the end of the tone out of the silence check.
	EXPECT_EQ(peak(written, onset + (long)(0.2 * RATE) + 1, (long)written.size() / 2), 0.0f);
}
