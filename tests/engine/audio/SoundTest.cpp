// Sound resources: loading and refusing files, the stream-only operations, speed, frequency,
// seeking and the start smoothing of the reported position. The mixer is rendered directly, so
// positions are exact.
#include "audio/Sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ConVar.h"
#include "audio/AudioChannel.h"
#include "audio/AudioMixer.h"
#include "audio/SoundEngine.h"
#include "platform/MessageBoxSink.h"
#include "support/AudioFixtures.h"
#include "support/FakeGame.h"
#include "support/LogCapture.h"

using namespace AudioFixtures;

namespace {

constexpr int RATE = 44100;

// Puts the sounds on a clock the tests set by hand. Most tests need no engine: they work on the
// sound alone or render a mixer themselves, so no device thread moves the position between two
// checks.
class SoundTest : public ::testing::Test {
protected:
	void SetUp() override {
		MessageBoxSink::clear();
		// Captures the fixture, so TearDown() has to remove it again.
		SoundEngine::setTimeSource([this] { return now; });
	}
	void TearDown() override {
		SoundEngine::setTimeSource(nullptr);
		MessageBoxSink::clear();
	}
	// Seconds. The smoothing test computes its times from this same 100.0, so the two must be
	// changed together.
	double now = 100.0;
};

}  // namespace

TEST_F(SoundTest, LoadsStreamsAndSamplesOfEveryFormat) {
	const std::string wav = toneWav("formats", 1.0);
	// Both are encoded from the one WAV file, so the three formats can be held to the same length.
	ASSERT_TRUE(encodeOgg(wav, scratchDir() + "/formats.ogg"));
	ASSERT_TRUE(encodeMp3(wav, scratchDir() + "/formats.mp3"));
	for (const std::string ext : {"wav", "ogg", "mp3"}) {
		auto stream = loadSound(scratchDir() + "/formats." + ext, true);
		ASSERT_TRUE(stream->isReady()) << ext;
		// Exact for MP3 too, although its frames of 1152 samples do not divide a second: 39 frames
		// are needed and last about 1018 ms, so the padding must not be counted.
		EXPECT_EQ(stream->getLengthMS(), 1000u) << ext;
		EXPECT_FALSE(stream->isPlaying());
		EXPECT_TRUE(stream->isFinished()) << "a loaded stream that does not play is finished";
		auto sample = loadSound(scratchDir() + "/formats." + ext, false, true);
		ASSERT_TRUE(sample->isReady()) << ext;
		EXPECT_EQ(sample->getSample()->getMaxVoices(), 5);
	}
	EXPECT_EQ(loadSound(wav, false, false)->getSample()->getMaxVoices(), 1);
}

TEST_F(SoundTest, TinyWavFilesAreRefusedBeforeTheDecoderOthersReachIt) {
	struct Case {
		const char *name;
		size_t size;
		bool refusedAsTiny;
	} cases[] = {{"tiny50.wav", 50, true}, {"tiny51.wav", 51, false}, {"TINY50.WAV", 50, true}, {"tiny10.ogg", 10, false}};
	for (const Case &c : cases) {
		const std::string path = scratchDir() + "/" + c.name;
		ASSERT_TRUE(writeBytes(path, c.size));
		LogCapture log;
		auto sound = loadSound(path, true);
		EXPECT_FALSE(sound->isReady()) << c.name;
		EXPECT_FALSE(sound->isAsyncReady()) << c.name;
		const std::string tiny = "Sound: Ignoring malformed/corrupt WAV file (" + std::to_string(c.size) + ") " + path;
		// Every case fails to load, so the log is what tells the two refusals apart; exactly one
		// of the two lines may appear.
		EXPECT_EQ(log.contains(tiny), c.refusedAsTiny) << log.text();
		EXPECT_EQ(log.contains("AudioStream::openFile() returned error"), !c.refusedAsTiny) << log.text();
	}
}

TEST_F(SoundTest, StreamOperationsOnASampleShowProgrammerErrorAndDoNothing) {
	auto sample = loadSound(toneWav("sample_misuse", 1.0), false, true);
	ASSERT_TRUE(sample->isReady());
	sample->setPosition(0.5);
	sample->setPositionMS(10);
	EXPECT_EQ(sample->getPosition(), 0.0f);
	EXPECT_EQ(sample->getPositionMS(), 0u);
	EXPECT_EQ(sample->getLengthMS(), 0u);
	sample->setSpeed(2.0f);
	sample->setLoop(true);
	EXPECT_EQ(sample->getFrequency(), 44100.0f);
	// Asking for the speed or the loop flag is allowed on a sample and shows no box, which is why
	// ten operations lead to eight boxes.
	EXPECT_EQ(sample->getSpeed(), 1.0f);
	EXPECT_FALSE(sample->isLooped());

	// In the order of the calls above; moving a call means moving its name here.
	const char *expected[] = {"setPosition", "setPositionMS", "getPosition", "getPositionMS",
	                          "getLengthMS", "setSpeed",      "setLoop",     "getFrequency"};
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 8u);
	for (size_t i = 0; i < 8; i++) {
		EXPECT_EQ(boxes[i].title, "Programmer Error");
		EXPECT_EQ(boxes[i].message, std::string("Called ") + expected[i] + " on a sample!");
	}
}

TEST_F(SoundTest, NotReadySoundDoesNothingButAnswersTheDefaultFrequency) {
	auto missing = loadSound(scratchDir() + "/missing.ogg", true);
	EXPECT_FALSE(missing->isReady());
	missing->setPositionMS(5);
	missing->setSpeed(3.0f);
	EXPECT_EQ(missing->getPositionMS(), 0u);
	EXPECT_EQ(missing->getLengthMS(), 0u);
	EXPECT_EQ(missing->getFrequency(), 44100.0f);
	EXPECT_EQ(missing->getSpeed(), 1.0f);
	EXPECT_FALSE(missing->isPlaying());
	// Unlike a loaded stream that does not play, a sound that failed to load does not count as
	// finished.
	EXPECT_FALSE(missing->isFinished());
	// The box is kept for calls on the wrong kind of sound; a failed load is passed over silently.
	EXPECT_TRUE(MessageBoxSink::boxes().empty());
}

TEST_F(SoundTest, SetSpeedClampsAndChoosesTempoOrRateByTheMods) {
	// setSpeed() reads the mods from this game to choose between changing the tempo and changing
	// the rate.
	FakeGame game;
	auto music = loadSound(toneWav("speed", 1.0), true);
	AudioStream *stream = music->getStream();

	// Speeds are held within 0.05 and 50, so zero cannot bring the stream to a standstill.
	music->setSpeed(100.0f);
	EXPECT_EQ(music->getSpeed(), 50.0f);
	music->setSpeed(0.0f);
	EXPECT_EQ(music->getSpeed(), 0.05f);

	music->setSpeed(1.5f);
	// The tempo is a change in percent: (1.5 - 1) * 100 = 50, with the rate, and so the pitch,
	// left as it was.
	EXPECT_FLOAT_EQ(stream->getTempo(), 50.0f);
	EXPECT_FLOAT_EQ(stream->getTempoFrequency(), (float)RATE);

	game.mods.nc = true;  // nightcore: faster and higher together
	music->setSpeed(1.5f);
	// The tempo set before must return to 0, or the speed would apply twice. The rate alone
	// carries it now: 1.5 * 44100 = 66150.
	EXPECT_FLOAT_EQ(stream->getTempo(), 0.0f);
	EXPECT_FLOAT_EQ(stream->getTempoFrequency(), 1.5f * RATE);

	game.mods.nc = false;
	game.mods.dc = true;
	music->setSpeed(0.75f);
	EXPECT_FLOAT_EQ(stream->getTempo(), 0.0f);
	EXPECT_FLOAT_EQ(stream->getTempoFrequency(), 0.75f * RATE);
	EXPECT_FLOAT_EQ(music->getFrequency(), (float)RATE) << "the channel's own rate is untouched";
}

TEST_F(SoundTest, SetFrequencyClampsOnPlayingChannels) {
	AudioMixer mixer(RATE);
	auto music = loadSound(toneWav("frequency", 1.0), true);
	ASSERT_TRUE(mixer.play(music->getChannel()));
	struct Case {
		float value, expected;
	} cases[] = {{50.0f, (float)RATE}, {150000.0f, 100000.0f}, {22050.0f, 22050.0f}, {99.0f, (float)RATE}, {100.0f, 100.0f}};
	for (const Case &c : cases) {
		music->setFrequency(c.value);
		EXPECT_FLOAT_EQ(music->getFrequency(), c.expected) << c.value;
	}
}

TEST_F(SoundTest, SeekingPastTheLengthDoesNothingExactlyAtTheLengthSeeks) {
	auto music = loadSound(toneWav("seek_ms", 1.0), true);
	music->setPositionMS(400);
	EXPECT_EQ(music->getPositionMS(), 400u);
	// One millisecond past the 1000 ms length: the seek is dropped, not clamped, so the place
	// stays at 400.
	music->setPositionMS(1001);
	EXPECT_EQ(music->getPositionMS(), 400u);
	music->setPositionMS(1000);
	EXPECT_EQ(music->getPositionMS(), 1000u);
	// Takes a fraction of the length and, unlike the seek in milliseconds, clamps what lies beyond
	// the end.
	music->setPosition(0.25);
	EXPECT_FLOAT_EQ(music->getPosition(), 0.25f);
	music->setPosition(7.0);  // clamped to the end
	EXPECT_FLOAT_EQ(music->getPosition(), 1.0f);
}

TEST_F(SoundTest, PositionFollowsEngineTimeRightAfterAStartThenBlendsToTheDevice) {
	AudioMixer mixer(RATE);
	auto music = loadSound(toneWav("smoothing", 3.0), true);
	ASSERT_TRUE(mixer.play(music->getChannel()));
	// The mixer was started directly, bypassing the engine, so the start time that the smoothing
	// counts from is set by hand.
	music->setLastPlayTime(now);

	// Engine time counts alone up to 0.375 s, then gives way to the device position until 0.75 s.
	// At 0.5625 s both weigh half: (562.5 + 500) / 2 = 531.25.
	struct Step {
		double engineSeconds;     // since the start
		long audioFrames;         // rendered by then
		unsigned long expected;   // reported milliseconds
	} steps[] = {
	    {0.200, RATE / 10, 200},                   // engine time alone (device lags behind)
	    {0.375, RATE / 4, 375},                    // end of the engine-time part
	    {0.5625, RATE / 2, 531},                   // half way: (562.5 + 500) / 2
	    {0.740, (long)(0.74 * RATE), 740},         // nearly there
	    {0.800, (long)(0.76 * RATE), 760},         // past the duration: the device position
	};
	long rendered = 0;
	for (const Step &s : steps) {
		// The table counts frames from the start, so just the difference is rendered: 4410 for the
		// first step, then 11025 - 4410 = 6615.
		renderFrames(mixer, s.audioFrames - rendered);
		rendered = s.audioFrames;
		now = 100.0 + s.engineSeconds;
		// within a millisecond: the result is truncated from doubles
		EXPECT_NEAR((double)music->getPositionMS(), (double)s.expected, 1.0) << s.engineSeconds;
	}
}

TEST_F(SoundTest, SeekNearTheStartSmoothsLikeAStartThereLaterSeeksDoNot) {
	auto music = loadSound(toneWav("seek_smooth", 3.0), true);
	music->setPositionMS(500);
	// The start time is moved back by the new place, 100 - 0.5 = 99.5, as if the music had started
	// at 0 half a second ago.
	EXPECT_DOUBLE_EQ(music->getLastPlayTime(), now - 0.5);
	music->setPositionMS(2000);
	// A start time of 0 lies 100 s back on this clock, well past the smoothing, so the device
	// position is reported directly.
	EXPECT_EQ(music->getLastPlayTime(), 0.0);
}
