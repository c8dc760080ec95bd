// The mixer rendered directly, frame by frame: where sounds start, how loud, on which side, and
// which position a stream reports for what is being heard.
#include "audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/AudioChannel.h"
#include "support/AudioFixtures.h"

using namespace AudioFixtures;

namespace {

constexpr int RATE = 44100;

// A stereo WAV of `seconds` whose tone starts at `onsetFrame`.
std::shared_ptr<AudioStream> openToneStream(const std::string &name, long onsetFrame, double seconds = 2.0) {
	const std::string path = scratchDir() + "/" + name + ".wav";
	EXPECT_TRUE(writeSound(path, RATE, 2, (long)(seconds * RATE), toneFrom(onsetFrame)));
	AUDIO_ERROR error = AUDIO_OK;
	auto stream = AudioStream::openFile(path, error);
	EXPECT_NE(stream, nullptr);
	return stream;
}

std::shared_ptr<AudioSample> loadToneSample(const std::string &name, long frames, int voices) {
	const std::string path = scratchDir() + "/" + name + ".wav";
	EXPECT_TRUE(writeSound(path, RATE, 1, frames, toneFrom(0)));
	AUDIO_ERROR error = AUDIO_OK;
	auto sample = AudioSample::loadFile(path, voices, error);
	EXPECT_NE(sample, nullptr);
	return sample;
}

}  // namespace

TEST(AudioMixer, StreamStartsExactlyWhereItsToneIsAndIsSilentBefore) {
	AudioMixer mixer(RATE);
	auto stream = openToneStream("onset", 11025);
	stream->setRamp(false);
	ASSERT_TRUE(mixer.play(stream));
	EXPECT_FALSE(mixer.play(stream)) << "a playing channel cannot start twice";
	const auto out = renderFrames(mixer, RATE);
	EXPECT_EQ(findOnset(out, 0.05f, 0, 0), 11025);
	EXPECT_EQ(findOnset(out, 0.05f, 0, 1), 11025);
	EXPECT_EQ(peak(out, 0, 11025), 0.0f);
	EXPECT_NEAR(peak(out, 11025, RATE), 0.5f, 0.01f);
	EXPECT_NEAR(stream->getPositionSeconds(), 1.0, 1e-6);
}

TEST(AudioMixer, StreamEndsDetachesAndReportsItsLength) {
	AudioMixer mixer(RATE);
	auto stream = openToneStream("short", 0, 0.1);
	mixer.play(stream);
	renderFrames(mixer, RATE / 2);
	EXPECT_FALSE(stream->isPlaying());
	EXPECT_EQ(mixer.getNumPlaying(), 0u);
	EXPECT_NEAR(stream->getPositionSeconds(), 0.1, 1e-6);
}

TEST(AudioMixer, VolumePanAndMasterVolumeScaleEachSide) {
	struct Case {
		float volume, pan, master, left, right;
	} cases[] = {
	    {1.0f, 0.0f, 1.0f, 0.5f, 0.5f},   {0.5f, 0.0f, 1.0f, 0.25f, 0.25f}, {1.0f, -1.0f, 1.0f, 0.5f, 0.0f},
	    {1.0f, 1.0f, 1.0f, 0.0f, 0.5f},   {1.0f, 0.5f, 1.0f, 0.25f, 0.5f},  {1.0f, 0.0f, 0.5f, 0.25f, 0.25f},
	    {2.0f, -3.0f, 1.0f, 0.5f, 0.0f},  // clamped to 1 and -1
	};
	for (const Case &c : cases) {
		AudioMixer mixer(RATE);
		mixer.setMasterVolume(c.master);
		auto stream = openToneStream("gains", 0, 0.5);
		stream->setVolume(c.volume);
		stream->setPan(c.pan);
		mixer.play(stream);
		const auto out = renderFrames(mixer, RATE / 4);
		// Past the start ramp the peak is the tone's amplitude times the side's gain.
		EXPECT_NEAR(peak(out, 1000, RATE / 4, 0), c.left, 0.01f) << c.volume << " " << c.pan;
		EXPECT_NEAR(peak(out, 1000, RATE / 4, 1), c.right, 0.01f) << c.volume << " " << c.pan;
	}
}

TEST(AudioMixer, RampFadesInWhileNoRampStartsSharp) {
	for (bool ramp : {true, false}) {
		AudioMixer mixer(RATE);
		auto stream = openToneStream("ramp", 0, 0.5);
		stream->setRamp(ramp);
		mixer.play(stream);
		const auto out = renderFrames(mixer, 1024);
		const float first = std::fabs(out[0]);
		if (ramp) {
			EXPECT_LT(first, 0.01f);
		} else {
			EXPECT_NEAR(first, 0.5f * std::sin(0.5f), 1e-3f);
		}
	}
}

TEST(AudioMixer, FrequencyChangesSpeedAndPitchAndPositionFollows) {
	AudioMixer mixer(RATE);
	auto stream = openToneStream("rate", 22050);
	stream->setRamp(false);
	stream->setFrequency(2.0f * RATE);  // twice as fast: the tone arrives after half the frames
	EXPECT_FLOAT_EQ(stream->getFrequency(), 2.0f * RATE);
	mixer.play(stream);
	const auto out = renderFrames(mixer, RATE / 2);
	EXPECT_NEAR(findOnset(out), 11025, 1);
	EXPECT_NEAR(stream->getPositionSeconds(), 1.0, 1e-3);

	stream->setFrequency(0.0f);  // back to the file's own rate
	EXPECT_FLOAT_EQ(stream->getFrequency(), (float)RATE);
}

TEST(AudioMixer, FileAtAnotherRateIsConvertedToTheMixerRate) {
	// A 48 kHz file on a 44.1 kHz mixer: the tone at 0.25 s still sounds at 0.25 s.
	const std::string path = scratchDir() + "/rate48k.wav";
	ASSERT_TRUE(writeSound(path, 48000, 2, 48000, toneFrom(12000, 48000)));
	AUDIO_ERROR error = AUDIO_OK;
	auto stream = AudioStream::openFile(path, error);
	ASSERT_NE(stream, nullptr);
	stream->setRamp(false);
	AudioMixer mixer(RATE);
	mixer.play(stream);
	const auto out = renderFrames(mixer, RATE / 2);
	EXPECT_NEAR(findOnset(out), 11025, 1);
	EXPECT_NEAR(stream->getPositionSeconds(), 0.5, 1e-3);
	EXPECT_EQ(stream->getFrequency(), 48000.0f);
}

TEST(AudioMixer, TempoStageKeepsPitchChangesDurationAndMapsPositionBack) {
	AudioMixer mixer(RATE);
	auto stream = openToneStream("tempo", 44100, 3.0);
	stream->setRamp(false);
	stream->setTempo(50.0f);  // one and a half times as fast, same pitch
	mixer.play(stream);
	const auto out = renderFrames(mixer, RATE * 3 / 2);
	// The tone at 1.0 s of the file sounds at about 0.667 s of output. The tempo stage cuts the
	// signal into overlapping sequences of ~50-70 ms, so an edge lands up to ~20 ms (in file time)
	// off its exact place; on average the mapping has no drift.
	const long onset = findOnset(out, 0.1f);
	EXPECT_NEAR(onset, RATE / 1.5, 0.025 * RATE);

	// The pitch stays 440 Hz: count zero crossings over 0.5 s of steady tone.
	int crossings = 0;
	const long from = onset + 2000;
	for (long i = from; i < from + RATE / 2; i++)
		if ((out[(size_t)i * 2] < 0) != (out[(size_t)(i + 1) * 2] < 0)) crossings++;
	EXPECT_NEAR(crossings, 440, 15);

	// After 1.5 s of output, 2.25 s of the file have been played.
	EXPECT_NEAR(stream->getPositionSeconds(), 2.25, 0.01);
}

TEST(AudioMixer, TempoOnsetPositionIsTheFilePosition) {
	// The position reported at the moment the tone is heard is where the tone is in the file.
	AudioMixer mixer(RATE);
	auto stream = openToneStream("tempo_pos", 44100, 3.0);
	stream->setRamp(false);
	stream->setTempo(-25.0f);
	mixer.play(stream);
	std::vector<float> block(256 * 2);
	double positionAtOnset = -1.0;
	for (int i = 0; i < 2000 && positionAtOnset < 0; i++) {
		const double before = stream->getPositionSeconds();
		mixer.render(block.data(), 256);
		if (findOnset(block, 0.1f) >= 0) positionAtOnset = before + findOnset(block, 0.1f) * 0.75 / RATE;
	}
	EXPECT_NEAR(positionAtOnset, 1.0, 0.025);  // the tempo stage's sequence granularity
}

TEST(AudioMixer, SeekingMovesPlaybackAndRefusesPastTheLength) {
	AudioMixer mixer(RATE);
	auto stream = openToneStream("seek", 33075, 1.0);
	stream->setRamp(false);
	EXPECT_FALSE(stream->setPositionFrames(RATE + 1));
	EXPECT_EQ(stream->getPositionFrames(), 0.0);
	ASSERT_TRUE(stream->setPositionFrames(22050));
	EXPECT_EQ(stream->getPositionFrames(), 22050.0);
	mixer.play(stream);
	const auto out = renderFrames(mixer, RATE / 2);
	EXPECT_EQ(findOnset(out), 11025);

	// Exactly at the length: accepted, and the stream ends at once.
	ASSERT_TRUE(stream->setPositionFrames(RATE));
	mixer.play(stream);
	renderFrames(mixer, 512);
	EXPECT_FALSE(stream->isPlaying());
	EXPECT_EQ(stream->getPositionFrames(), (double)RATE);
}

TEST(AudioMixer, LoopingStreamGoesRoundAndWrapsItsPosition) {
	AudioMixer mixer(RATE);
	auto stream = openToneStream("loop", 0, 0.5);
	stream->setLoop(true);
	mixer.play(stream);
	renderFrames(mixer, RATE * 3 / 4);
	EXPECT_TRUE(stream->isPlaying());
	EXPECT_NEAR(stream->getPositionSeconds(), 0.25, 1e-3);
}

TEST(AudioMixer, RealtimeClockSubtractsTheDeviceBuffer) {
	AudioMixer mixer(RATE);
	auto stream = openToneStream("clock", 0, 2.0);
	mixer.setRealtimeClock(2048);
	mixer.play(stream);
	EXPECT_EQ(stream->getPositionFrames(), 0.0);
	std::vector<float> block(1024 * 2);
	for (int i = 0; i < 4; i++) mixer.render(block.data(), 1024);
	// Four blocks rendered, the last one began at 3072; 2048 of them still wait in the device.
	const double position = stream->getPositionFrames();
	EXPECT_GE(position, 1024.0);
	EXPECT_LE(position, 2048.0);
	EXPECT_LT(position, 1024.0 + 0.05 * RATE) << "only the time since the last pull may be added";
	mixer.clearRealtimeClock();
	EXPECT_EQ(stream->getPositionFrames(), 4096.0);
}

TEST(AudioMixer, SampleVoicesOverlapUpToTheLimitThenReplaceTheFurthestAlong) {
	AudioMixer mixer(RATE);
	auto sample = loadToneSample("voices", RATE, 5);
	std::vector<std::shared_ptr<AudioVoice>> started;
	for (int i = 0; i < 5; i++) {
		auto voice = sample->getVoice();
		ASSERT_NE(voice, nullptr);
		voice->setRamp(false);
		ASSERT_TRUE(mixer.play(voice));
		started.push_back(voice);
		renderFrames(mixer, 1024 * (i + 1));  // each voice gets further than the next one
	}
	EXPECT_EQ(sample->getPlayingVoices().size(), 5u);
	// All busy: the first voice (furthest along) is taken over and restarts.
	auto reused = sample->getVoice();
	EXPECT_EQ(reused, started[0]);
	EXPECT_FALSE(reused->isPlaying());
	EXPECT_EQ(reused->getPositionFrames(), 0u);
	EXPECT_EQ(sample->getPlayingVoices().size(), 4u);

	sample->stopAll();
	EXPECT_EQ(mixer.getNumPlaying(), 0u);
	EXPECT_TRUE(sample->getPlayingVoices().empty());
}

TEST(AudioMixer, SampleVoiceAtHalfFrequencyPlaysTwiceAsLong) {
	AudioMixer mixer(RATE);
	auto sample = loadToneSample("halfrate", RATE / 10, 1);
	auto voice = sample->getVoice();
	voice->setRamp(false);
	voice->setFrequency(RATE / 2.0f);
	mixer.play(voice);
	const auto out = renderFrames(mixer, RATE / 2, 256);
	EXPECT_EQ(findOnset(out), 0);
	// 0.1 s of sample at half rate: 0.2 s of sound, then silence.
	EXPECT_GT(peak(out, RATE / 5 - 300, RATE / 5 - 100), 0.1f);
	EXPECT_EQ(peak(out, RATE / 5 + 2, RATE / 2), 0.0f);
	EXPECT_FALSE(voice->isPlaying());
}
