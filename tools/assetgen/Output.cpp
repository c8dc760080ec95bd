// Writing the generator's files: folders, WAV and OGG through libsndfile, and the default skin
// as a whole (its images, sounds and skin.ini).
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "AssetGen.h"
#include "Canvas.h"
#include "Text.h"

namespace AssetGen {

bool makeFolders(const std::string &path) {
	for (size_t i = 1; i <= path.size(); i++) {
		if (i != path.size() && path[i] != '/') continue;
		const std::string part = path.substr(0, i);
		if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
			std::fprintf(stderr, "assetgen: cannot create %s\n", part.c_str());
			return false;
		}
	}
	return true;
}

namespace {

bool writeSndfile(const std::string &path, int format, int channels, const std::vector<float> &interleaved, double quality) {
	SF_INFO info{};
	info.samplerate = SAMPLE_RATE;
	info.channels = channels;
	info.format = format;
	// libsndfile keeps the state of its serial-number generator in a global without a lock, so
	// files are opened one at a time; the writing itself runs in parallel.
	static std::mutex openLock;
	SNDFILE *file;
	{
		std::lock_guard<std::mutex> hold(openLock);
		file = sf_open(path.c_str(), SFM_WRITE, &info);
	}
	if (file == nullptr) {
		std::fprintf(stderr, "assetgen: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
		return false;
	}
	if (quality >= 0) sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
	// In blocks: the Vorbis encoder does not take a minute of audio in one call.
	const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels));
	bool ok = true;
	for (sf_count_t done = 0; ok && done < frames; done += 4096) {
		const sf_count_t block = std::min<sf_count_t>(4096, frames - done);
		ok = sf_writef_float(file, interleaved.data() + done * channels, block) == block;
	}
	return sf_close(file) == 0 && ok;
}

// The CRC of Ogg pages: polynomial 0x04c11db7, no reflection, initial value 0.
uint32_t oggCrc(const unsigned char *data, size_t size) {
	static const auto table = [] {
		std::vector<uint32_t> t(256);
		for (uint32_t i = 0; i < 256; i++) {
			uint32_t r = i << 24;
			for (int k = 0; k < 8; k++) r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
			t[i] = r;
		}
		return t;
	}();
	uint32_t crc = 0;
	for (size_t i = 0; i < size; i++) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
	return crc;
}

// libsndfile draws the Ogg stream serial number from the clock; give every page a fixed one and
// recompute the page checksums, so that the file depends only on the samples.
bool fixOggSerial(const std::string &path, uint32_t serial) {
	std::vector<unsigned char> bytes;
	{
		std::ifstream in(path, std::ios::binary);
		bytes.assign(std::istreambuf_iterator<char>(in), {});
	}
	size_t pos = 0;
	while (pos + 27 <= bytes.size()) {
		if (bytes[pos] != 'O' || bytes[pos + 1] != 'g' || bytes[pos + 2] != 'g' || bytes[pos + 3] != 'S') return false;
		const size_t segments = bytes[pos + 26];
		if (pos + 27 + segments > bytes.size()) return false;
		size_t body = 0;
		for (size_t i = 0; i < segments; i++) body += bytes[pos + 27 + i];
		const size_t size = 27 + segments + body;
		if (pos + size > bytes.size()) return false;
		for (int i = 0; i < 4; i++) {
			bytes[pos + 14 + i] = static_cast<unsigned char>(serial >> (8 * i));
			bytes[pos + 22 + i] = 0;
		}
		const uint32_t crc = oggCrc(&bytes[pos], size);
		for (int i = 0; i < 4; i++) bytes[pos + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
		pos += size;
	}
	if (pos != bytes.size()) return false;
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
	return static_cast<bool>(out);
}

bool writeImage(const std::string &folder, const SkinImage &image, Fonts &fonts) {
	auto render = [&](const std::string &file, int scale, int frame) {
		Canvas canvas(image.width, image.height, scale);
		image.draw(canvas, fonts, frame);
		const std::string path = folder + file;
		const bool ok = image.output == ImageOutput::OnceJpeg ? writeJpeg(path, canvas, 90) : writePng(path, canvas);
		if (!ok) std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
		return ok;
	};
	switch (image.output) {
		case ImageOutput::Pair:
			return render(image.name + ".png", 1, 0) && render(image.name + "@2x.png", 2, 0);
		case ImageOutput::Once:
			return render(image.name + ".png", 1, 0);
		case ImageOutput::OnceJpeg:
			return render(image.name + ".jpg", 1, 0);
		case ImageOutput::Frames:
			for (int i = 0; i < image.frames; i++)
				if (!render(image.name + std::to_string(i) + ".png", 1, i) || !render(image.name + std::to_string(i) + "@2x.png", 2, i)) return false;
			return true;
	}
	return false;
}

}  // namespace

bool writeWavMono(const std::string &path, const std::vector<float> &samples) {
	return writeSndfile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, samples, -1);
}

bool writeOggStereo(const std::string &path, const std::vector<float> &interleaved, double quality) {
	return writeSndfile(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, interleaved, quality) && fixOggSerial(path, 0x526f7661u);
}

std::string skinIniText() {
	return "// The default skin of Rova, made by its asset generator.\n"
	       "[General]\n"
	       "Name: Rova Default\n"
	       "Author: Rova\n"
	       "Version: latest\n"
	       "CursorCentre: 1\n"
	       "CursorRotate: 1\n"
	       "CursorExpand: 1\n"
	       "SliderBallFlip: 1\n"
	       "\n"
	       "[Colours]\n"
	       "Combo1: 255,112,150\n"
	       "Combo2: 80,200,255\n"
	       "Combo3: 255,200,80\n"
	       "Combo4: 150,120,255\n"
	       "SliderBorder: 255,255,255\n"
	       "SongSelectActiveText: 20,22,40\n"
	       "SongSelectInactiveText: 255,255,255\n"
	       "InputOverlayText: 20,22,40\n"
	       "\n"
	       "[Fonts]\n"
	       "HitCirclePrefix: default\n"
	       "HitCircleOverlap: 3\n"
	       "ScorePrefix: score\n"
	       "ScoreOverlap: 3\n"
	       "ComboPrefix: score\n"
	       "ComboOverlap: 3\n";
}

bool generateSkin(const std::string &materialsDir, const std::string &fontsDir) {
	const std::string folder = materialsDir + "/default/";
	if (!makeFolders(folder)) return false;
	Fonts fonts(fontsDir);
	if (!fonts.ok()) {
		std::fprintf(stderr, "assetgen: cannot open the DejaVu fonts in %s\n", fontsDir.c_str());
		return false;
	}
	// Every image and sound is its own job, so a few threads share them; each thread has its
	// own fonts, and no file depends on the order in which the jobs run.
	const size_t images = skinImages().size(), jobs = images + skinSounds().size();
	std::atomic<size_t> nextJob{0};
	std::atomic<bool> ok{true};
	auto worker = [&] {
		Fonts own(fontsDir);
		for (size_t job = nextJob++; job < jobs && ok; job = nextJob++) {
			const bool done = job < images ? writeImage(folder, skinImages()[job], own)
			                               : writeWavMono(folder + skinSounds()[job - images].name + ".wav",
			                                              synthesiseSound(skinSounds()[job - images].name));
			if (!done) ok = false;
		}
	};
	const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
	std::vector<std::thread> pool;
	for (unsigned i = 1; i < threads; i++) pool.emplace_back(worker);
	worker();
	for (std::thread &t : pool) t.join();
	if (!ok) return false;
	std::ofstream ini(folder + "skin.ini", std::ios::binary | std::ios::trunc);
	ini << skinIniText();
	return static_cast<bool>(ini);
}

}  // namespace AssetGen
