// The decoders: every format reports its exact length and seeks to the exact frame.
#include "audio/AudioDecoder.h"

#include <gtest/gtest.h>

#include <vector>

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
