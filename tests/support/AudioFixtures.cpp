// Test sound fixtures (see AudioFixtures.h).
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "audio/AudioMixer.h"
#include "audio/Sound.h"

namespace AudioFixtures {

// Makes sound files for tests and measures what comes back as audio. A Signal is a function of
// frame and channel; writeSound samples it into interleaved floats for libsndfile, and
// renderFrames pulls a mixer's stereo output that findOnset and peak then scan. The tone starts at
// phase 0.5, so its onset frame is already about 0.24 (0.5 * sin 0.5), above findOnset's default
// 0.05, and the onset is found on the exact frame.
Signal toneFrom(long onsetFrame, int rate) {
	return [onsetFrame, rate](long frame, int) -> float {
		if (frame < onsetFrame) return 0.0f;
		return 0.5f * (float)std::sin(2.0 * M_PI * 440.0 * (double)(frame - onsetFrame) / rate + 0.5);
	};
}

namespace {
// The scratch folder's path, in storage that outlives every destructor, for the exit handler.
char g_scratchDir[512];
void removeScratchDir() {
	// The error_code overload reports a failed removal here; a filesystem exception leaving an
	// exit handler would end the process.
	std::error_code ignored;
	std::filesystem::remove_all(g_scratchDir, ignored);
}
}  // namespace

std::string scratchDir() {
	static const std::string dir = [] {
		std::string path = std::filesystem::temp_directory_path().string() + "/rova_audio_" + std::to_string(getpid());
		std::filesystem::create_directories(path);
		std::snprintf(g_scratchDir, sizeof(g_scratchDir), "%s", path.c_str());
		// Registered before `dir` finishes construction, so at exit `dir` is destroyed first and
		// the handler has to read the char array.
		std::atexit(removeScratchDir);
		return path;
	}();
	return dir;
}

bool writeSound(const std::string &path, int rate, int channels, long frames, const Signal &signal) {
	SF_INFO info{};
	info.samplerate = rate;
	info.channels = channels;
	auto endsWith = [&](const std::string &ending) {
		// The size test comes first so that the unsigned subtraction cannot wrap on a short path.
		return path.size() > ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
	};
	if (endsWith(".flac"))
		info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
	else if (endsWith(".opus"))
		info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
	else
		info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
	SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
	if (file == nullptr) return false;
	std::vector<float> data((size_t)frames * channels);
	for (long i = 0; i < frames; i++)
		for (int c = 0; c < channels; c++) data[(size_t)i * channels + c] = signal(i, c);
	// This call counts frames, not single samples, so the result compares directly with `frames`;
	// a short write returns false.
	const sf_count_t written = sf_writef_float(file, data.data(), frames);
	sf_close(file);
	return written == frames;
}

std::string toneWav(const std::string &name, double seconds, int channels) {
	constexpr int rate = 44100;
	const std::string path = scratchDir() + "/" + name + ".wav";
	// A failed write marks the test as failed but does not stop it, and the path is returned
	// either way.
	EXPECT_TRUE(writeSound(path, rate, channels, (long)(seconds * rate), toneFrom(0)));
	return path;
}

std::unique_ptr<Sound> loadSound(const std::string &path, bool stream, bool overlayable) {
	auto sound = std::make_unique<Sound>(path, stream, overlayable, false, false, true);
	sound->loadAsync();
	sound->load();
	return sound;
}

std::vector<float> renderFrames(AudioMixer &mixer, long frames, long block) {
	std::vector<float> out((size_t)frames * 2);
	// `block` must be positive or the loop never advances. The last call takes the remainder: 1000
	// frames in blocks of 512 render 512, then 488.
	for (long done = 0; done < frames; done += block)
		mixer.render(out.data() + done * 2, (size_t)std::min(block, frames - done));
	return out;
}

static bool run(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool encodeOgg(const std::string &wavPath, const std::string &oggPath) {
	return run("oggenc -Q -q 6 -o '" + oggPath + "' '" + wavPath + "'");
}

bool encodeMp3(const std::string &wavPath, const std::string &mp3Path) {
	return run("lame --quiet -b 192 '" + wavPath + "' '" + mp3Path + "'");
}

bool writeBytes(const std::string &path, size_t size) {
	FILE *f = std::fopen(path.c_str(), "wb");
	if (f == nullptr) return false;
	// A fixed pattern, the same on each run: 3, 10, 17 and so on, repeating after 256 bytes.
	for (size_t i = 0; i < size; i++) std::fputc((int)(i * 7 + 3) & 0xFF, f);
	std::fclose(f);
	return true;
}

long findOnset(const std::vector<float> &stereo, float threshold, long from, int channel) {
	const long frames = (long)stereo.size() / 2;
	for (long i = std::max(from, 0L); i < frames; i++)
		if (std::fabs(stereo[(size_t)i * 2 + channel]) > threshold) return i;
	return -1;
}

float peak(const std::vector<float> &stereo, long begin, long end, int channel) {
	float result = 0.0f;
	const long frames = (long)stereo.size() / 2;
	// The range is clamped to the buffer, and an empty one gives 0.
	for (long i = std::max(begin, 0L); i < std::min(end, frames); i++)
		result = std::max(result, std::fabs(stereo[(size_t)i * 2 + channel]));
	return result;
}

}  // namespace AudioFixtures
