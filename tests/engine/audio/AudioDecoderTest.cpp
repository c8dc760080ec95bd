// The decoders: every format reports its exact length and seeks to the exact frame; rates the
// pipeline cannot play are refused, and a header's length is only a hint.
#include "audio/AudioDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "audio/AudioChannel.h"
#include "audio/AudioMixer.h"
#include "audio/Sound.h"
#include "support/AudioFixtures.h"

using namespace AudioFixtures;

namespace {

struct FormatCase {
	const char *extension;
	int channels;
	long tolerance;  // frames of onset error allowed (lossy codecs smear the edge)
};

class AudioDecoderFormats : public ::testing::TestWithParam<FormatCase> {};

// One second of audio whose tone starts at frame 11025 (0.25 s), in the case's format.
std::string makeFile(const FormatCase &c) {
	const std::string base = scratchDir() + "/decoder_" + std::to_string(c.channels) + "ch";
	const std::string wav = base + ".wav";
	const std::string ext = c.extension;
	if (ext == "flac") {
		EXPECT_TRUE(writeSound(base + ".flac", 44100, c.channels, 44100, toneFrom(11025)));
		return base + ".flac";
	}
	EXPECT_TRUE(writeSound(wav, 44100, c.channels, 44100, toneFrom(11025)));
	if (ext == "ogg") {
		EXPECT_TRUE(encodeOgg(wav, base + ".ogg"));
	} else if (ext == "mp3") {
		EXPECT_TRUE(encodeMp3(wav, base + ".mp3"));
	}
	return base + "." + ext;
}

std::vector<float> readAllStereo(AudioDecoder &decoder) {
	std::vector<float> out;
	std::vector<float> buffer(4096 * decoder.getChannels());
	while (size_t got = decoder.read(buffer.data(), 4096)) {
		for (size_t i = 0; i < got; i++) {
			out.push_back(buffer[i * decoder.getChannels()]);
			out.push_back(buffer[i * decoder.getChannels() + (decoder.getChannels() > 1 ? 1 : 0)]);
		}
	}
	return out;
}

}  // namespace

TEST_P(AudioDecoderFormats, ReportsExactLengthAndOnsetAndSeeksExactly) {
	const FormatCase c = GetParam();
	AUDIO_ERROR error = AUDIO_OK;
	auto decoder = AudioDecoder::openFile(makeFile(c), error);
	ASSERT_NE(decoder, nullptr) << "error " << error;
	EXPECT_EQ(decoder->getSampleRate(), 44100);
	EXPECT_EQ(decoder->getChannels(), c.channels);
	EXPECT_EQ(decoder->getLengthFrames(), 44100u);

	const std::vector<float> all = readAllStereo(*decoder);
	EXPECT_EQ(all.size() / 2, 44100u);
	EXPECT_NEAR(findOnset(all), 11025, c.tolerance);
	EXPECT_LT(peak(all, 0, 11025 - c.tolerance - 1), 0.02f);

	// After seeking to 11000 the tone starts 25 frames in.
	ASSERT_TRUE(decoder->seek(11000));
	const std::vector<float> rest = readAllStereo(*decoder);
	EXPECT_EQ(rest.size() / 2, 44100u - 11000u);
	EXPECT_NEAR(findOnset(rest), 25, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioDecoderFormats,
                         ::testing::Values(FormatCase{"wav", 1, 0}, FormatCase{"wav", 2, 0}, FormatCase{"flac", 2, 0},
                                           FormatCase{"ogg", 2, 8}, FormatCase{"mp3", 2, 8}, FormatCase{"mp3", 1, 8}),
                         [](const auto &info) {
	                         return std::string(info.param.extension) + "_" + std::to_string(info.param.channels) + "ch";
                         });

TEST(AudioDecoder, RefusesMissingTruncatedAndJunkFiles) {
	AUDIO_ERROR error = AUDIO_OK;
	EXPECT_EQ(AudioDecoder::openFile(scratchDir() + "/does_not_exist.wav", error), nullptr);
	EXPECT_EQ(error, AUDIO_ERROR_FILEOPEN);

	for (const char *name : {"/junk.ogg", "/junk.wav", "/junk.mp3"}) {
		const std::string path = scratchDir() + name;
		ASSERT_TRUE(writeBytes(path, 10));
		EXPECT_EQ(AudioDecoder::openFile(path, error), nullptr) << name;
		EXPECT_NE(error, AUDIO_OK) << name;
	}
}

namespace {

// The file's bytes, changed by `patch`, written back.
void patchFile(const std::string &path, const std::function<void(std::vector<unsigned char> &)> &patch) {
	std::vector<unsigned char> bytes;
	if (FILE *f = std::fopen(path.c_str(), "rb")) {
		int c;
		while ((c = std::fgetc(f)) != EOF) bytes.push_back((unsigned char)c);
		std::fclose(f);
	}
	patch(bytes);
	FILE *f = std::fopen(path.c_str(), "wb");
	ASSERT_NE(f, nullptr);
	std::fwrite(bytes.data(), 1, bytes.size(), f);
	std::fclose(f);
}

// A one-second mono FLAC whose header gives `totalSamples` (36 bits) as its length.
std::string flacClaiming(const std::string &name, uint64_t totalSamples) {
	const std::string path = scratchDir() + "/" + name + ".flac";
	EXPECT_TRUE(writeSound(path, 44100, 1, 44100, toneFrom(0)));
	// "fLaC", the block header, then STREAMINFO: 10 bytes of block and frame sizes, 20 bits of
	// rate, 3 of channels, 5 of bits per sample, 36 of total samples.
	patchFile(path, [&](std::vector<unsigned char> &b) {
		ASSERT_GT(b.size(), 26u);
		b[21] = (unsigned char)((b[21] & 0xF0) | ((totalSamples >> 32) & 0x0F));
		for (int i = 0; i < 4; i++) b[22 + i] = (unsigned char)(totalSamples >> (24 - 8 * i));
	});
	return path;
}

}  // namespace

TEST(AudioDecoder, RefusesSampleRatesThePipelineCannotPlay) {
	struct Case {
		const char *name;
		uint32_t rate;  // written into the WAV header
		AUDIO_ERROR expected;
	} cases[] = {
	    {"at_the_limit", 192000, AUDIO_OK},
	    {"above_the_limit", 192001, AUDIO_ERROR_FORMAT},
	    {"two_billion", 2000000000u, AUDIO_ERROR_FORMAT},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const std::string path = scratchDir() + "/rate_" + c.name + ".wav";
		ASSERT_TRUE(writeSound(path, 44100, 2, 4096, toneFrom(0)));
		patchFile(path, [&](std::vector<unsigned char> &b) {
			for (int i = 0; i < 4; i++) b[24 + i] = (unsigned char)(c.rate >> (8 * i));               // sample rate
			for (int i = 0; i < 4; i++) b[28 + i] = (unsigned char)((uint64_t)c.rate * 4 >> (8 * i));  // byte rate
		});
		AUDIO_ERROR error = AUDIO_OK;
		auto stream = AudioStream::openFile(path, error);
		EXPECT_EQ(error, c.expected);
		EXPECT_EQ(AudioSample::loadFile(path, 1, error) != nullptr, c.expected == AUDIO_OK);
		EXPECT_EQ(error, c.expected);
		if (stream == nullptr) continue;

		// The highest rate still goes through the tempo stage.
		AudioMixer mixer(48000);
		stream->setTempo(50.0f);
		ASSERT_TRUE(mixer.play(stream));
		const std::vector<float> out = renderFrames(mixer, 2048);
		EXPECT_GT(peak(out, 0, 2048), 0.1f);
	}
}

TEST(AudioDecoder, AHeaderLengthIsOnlyAHint) {
	// A FLAC without a total (as streaming encoders write it) and one claiming 2^36 - 1 frames both
	// hold one second of audio.
	const std::string unknown = flacClaiming("length_unknown", 0);
	const std::string huge = flacClaiming("length_huge", (1ULL << 36) - 1);

	AUDIO_ERROR error = AUDIO_OK;
	auto decoder = AudioDecoder::openFile(unknown, error);
	ASSERT_NE(decoder, nullptr);
	EXPECT_FALSE(decoder->isLengthKnown());
	EXPECT_EQ(decoder->getLengthFrames(), 0u);
	decoder = AudioDecoder::openFile(huge, error);
	ASSERT_NE(decoder, nullptr);
	EXPECT_TRUE(decoder->isLengthKnown());
	EXPECT_EQ(decoder->getLengthFrames(), (1ULL << 36) - 1);

	// Effects decode what is there.
	for (const std::string &path : {unknown, huge}) {
		SCOPED_TRACE(path);
		auto sample = AudioSample::loadFile(path, 1, error);
		ASSERT_NE(sample, nullptr) << "error " << error;
		EXPECT_EQ(sample->getLengthFrames(), 44100u);
	}

	// A stream of unknown length says so, plays, and its position counts on.
	auto stream = AudioStream::openFile(unknown, error);
	ASSERT_NE(stream, nullptr);
	EXPECT_FALSE(stream->isLengthKnown());
	EXPECT_EQ(stream->getLengthSeconds(), 0.0);
	AudioMixer mixer(44100);
	ASSERT_TRUE(mixer.play(stream));
	renderFrames(mixer, 22050);
	EXPECT_GT(stream->getPositionFrames(), 11025.0);
	EXPECT_TRUE(stream->setPositionFrames(30000));
	EXPECT_NEAR(stream->getPositionFrames(), 30000.0, 1.0);
	EXPECT_EQ(loadSound(unknown, true)->getLengthMS(), 0u);
}

TEST(AudioDecoder, EffectsLongerThanTheLimitFailToDecode) {
	// At 8 Hz the ten-minute limit is 4800 frames.
	const long limit = AudioSample::MAX_SECONDS * 8;
	for (const long frames : {limit, limit + 1}) {
		SCOPED_TRACE(frames);
		const std::string path = scratchDir() + "/effect_" + std::to_string(frames) + ".wav";
		ASSERT_TRUE(writeSound(path, 8, 1, frames, toneFrom(0, 8)));
		AUDIO_ERROR error = AUDIO_OK;
		auto sample = AudioSample::loadFile(path, 1, error);
		EXPECT_EQ(error, frames <= limit ? AUDIO_OK : AUDIO_ERROR_DECODE);
		EXPECT_EQ(sample != nullptr, frames <= limit);
	}
}

TEST(AudioDecoder, OggThatIsNotVorbisGoesToLibsndfileWhileBrokenVorbisIsRefused) {
	AUDIO_ERROR error = AUDIO_OK;
	const std::string opus = scratchDir() + "/not_vorbis.opus";
	ASSERT_TRUE(writeSound(opus, 48000, 1, 48000, toneFrom(0, 48000)));
	auto decoder = AudioDecoder::openFile(opus, error);
	ASSERT_NE(decoder, nullptr) << "error " << error;
	EXPECT_EQ(decoder->getSampleRate(), 48000);

	// A Vorbis identification packet with nothing usable after it.
	const std::string wav = scratchDir() + "/broken_vorbis.wav";
	const std::string ogg = scratchDir() + "/broken_vorbis.ogg";
	ASSERT_TRUE(writeSound(wav, 44100, 1, 4410, toneFrom(0)));
	ASSERT_TRUE(encodeOgg(wav, ogg));
	patchFile(ogg, [](std::vector<unsigned char> &b) {
		ASSERT_GT(b.size(), 100u);
		for (size_t i = 80; i < b.size(); i++) b[i] = 0x5a;
	});
	EXPECT_EQ(AudioDecoder::openFile(ogg, error), nullptr);
	EXPECT_EQ(error, AUDIO_ERROR_FORMAT);
}
