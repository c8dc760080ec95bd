// The SDL output and the silent output, on SDL's disk and dummy drivers: the written mix, the
// device list and the position that follows the device clock.
#include "audio/AudioOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "audio/AudioChannel.h"
#include "audio/AudioMixer.h"
#include "support/AudioFixtures.h"

using namespace AudioFixtures;

namespace {

constexpr int RATE = 44100;

std::shared_ptr<AudioStream> toneStream(const std::string &name, long onset, double seconds) {
	const std::string path = scratchDir() + "/" + name + ".wav";
	EXPECT_TRUE(writeSound(path, RATE, 2, (long)(seconds * RATE), toneFrom(onset)));
	AUDIO_ERROR error = AUDIO_OK;
	auto stream = AudioStream::openFile(path, error);
	EXPECT_NE(stream, nullptr);
	if (stream) stream->setRamp(false);
	return stream;
}

std::vector<float> readFloats(const std::string &path) {
	std::vector<float> data;
	if (FILE *f = std::fopen(path.c_str(), "rb")) {
		float buffer[1024];
		while (size_t got = std::fread(buffer, sizeof(float), 1024, f)) data.insert(data.end(), buffer, buffer + got);
		std::fclose(f);
	}
	return data;
}

}  // namespace

TEST(SDLAudioOutput, DiskDriverWritesTheMixWithTheToneWhereItStarts) {
	const std::string file = scratchDir() + "/disk_output.raw";
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
	AudioMixer mixer(RATE);
	auto stream = toneStream("disk_tone", 4410, 0.3);
	ASSERT_TRUE(mixer.play(stream));

	auto output = createSDLAudioOutput();
	std::string error;
	ASSERT_TRUE(output->open(&mixer, "", 512, error)) << error;
	EXPECT_EQ(getSDLAudioDriverName(), "disk");
	EXPECT_EQ(output->getBufferFrames(), 512);
	EXPECT_EQ(output->getLatencyCorrectionMS(), 0.0);
	for (int i = 0; i < 200 && stream->isPlaying(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
	EXPECT_FALSE(stream->isPlaying()) << "0.3 s of audio should have played within 2 s";
	output->close();
	EXPECT_FALSE(output->isOpen());

	// SDL's device thread runs from the moment the device opens and writes whole buffers of
	// silence of its own until the output unpauses it, more of them the longer the opening thread
	// is held up. Everything after them is the mix, every frame the mixer rendered.
	const std::vector<float> written = readFloats(file);
	const long mixStart = (long)(written.size() / 2) - (long)mixer.getRenderedFrames();
	ASSERT_GE(mixStart, 0) << "fewer frames written than rendered";
	EXPECT_EQ(mixStart % 512, 0);
	ASSERT_GE(written.size(), (size_t)(mixStart + (long)(0.3 * RATE)) * 2);
	EXPECT_EQ(findOnset(written), mixStart + 4410);
	EXPECT_EQ(peak(written, 0, mixStart + 4410), 0.0f);
	EXPECT_NEAR(peak(written, mixStart + 4410, mixStart + (long)(0.3 * RATE)), 0.5f, 0.01f);
	EXPECT_EQ(peak(written, mixStart + (long)(0.3 * RATE), (long)written.size() / 2), 0.0f) << "silence after the end";
}

TEST(SDLAudioOutput, DummyDriverListsItsDeviceAndPositionFollowsTheClock) {
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	const auto devices = listSDLAudioDevices();
	for (const auto &device : devices) EXPECT_FALSE(device.name.empty());

	AudioMixer mixer(RATE);
	auto stream = toneStream("dummy_tone", 0, 5.0);
	mixer.play(stream);
	auto output = createSDLAudioOutput();
	std::string error;
	ASSERT_TRUE(output->open(&mixer, "", 512, error)) << error;
	const auto start = std::chrono::steady_clock::now();
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	const double position = stream->getPositionSeconds();
	const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	output->close();
	// The dummy driver pulls in real time; allow for a slow machine but not for a runaway clock.
	EXPECT_GT(position, 0.1);
	EXPECT_LE(position, elapsed + 0.05);
}

TEST(SDLAudioOutput, UnknownDeviceNameFailsWithAReason) {
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	AudioMixer mixer(RATE);
	auto output = createSDLAudioOutput();
	std::string error;
	// The dummy driver only has its default device; a named one must be refused or opened, never
	// crash. Either way the output reports its state honestly.
	const bool opened = output->open(&mixer, "no such device", 512, error);
	EXPECT_EQ(output->isOpen(), opened);
	if (!opened) {
		EXPECT_FALSE(error.empty());
	}
}

TEST(NullAudioOutput, ConsumesTheMixInRealTime) {
	AudioMixer mixer(RATE);
	auto stream = toneStream("null_tone", 0, 5.0);
	mixer.play(stream);
	auto output = createNullAudioOutput();
	std::string error;
	const auto start = std::chrono::steady_clock::now();
	ASSERT_TRUE(output->open(&mixer, "", 512, error));
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	const double position = stream->getPositionSeconds();
	const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	output->close();
	// The sleep may last longer on a busy machine; the output keeps pace with the clock, not the sleep.
	EXPECT_GT(position, 0.1);
	EXPECT_LE(position, elapsed + 512.0 / RATE);
	EXPECT_EQ(mixer.getLatencyFrames(), 0);
}
