// The default skin the generator wrote into the build tree: its element list against the skin's
// catalogue, the files' sizes and borders, the digits against their overlaps, the sounds and
// their loops (also as the mixer plays them), and two fresh runs of the generator byte for byte.
#include <gtest/gtest.h>

#include <lodepng.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "AssetGen.h"
#include "audio/AudioChannel.h"
#include "audio/AudioMixer.h"
#include "play/skin/RovaSkinCatalogue.h"
#include "support/AudioFixtures.h"
#include "support/ReadFile.h"
#include "support/SkinFiles.h"

extern char **environ;

namespace fs = std::filesystem;

namespace {

const std::string SKIN = std::string(ROVA_BUILD_DIR) + "/generated/materials/default/";

// The catalogue's images and animated elements in load order under the default skin's prefixes
// (HitCirclePrefix "default", ScorePrefix and ComboPrefix "score"): names repeat where the
// catalogue loads the same files twice.
std::vector<std::string> catalogueImages() {
	std::vector<std::string> names;
	for (const RovaSkinElement &element : rovaSkinCatalogue())
		if (element.kind != RovaSkinElement::KIND::SOUND) names.push_back(SkinFiles::elementStem(element));
	return names;
}

struct Png {
	std::vector<unsigned char> rgba;
	unsigned width = 0, height = 0;
	unsigned alpha(unsigned x, unsigned y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

Png readPng(const std::string &path) {
	Png png;
	EXPECT_EQ(lodepng::decode(png.rgba, png.width, png.height, path), 0u) << path;
	return png;
}

std::vector<float> readWav(const std::string &path, SF_INFO &info) {
	info = SF_INFO{};
	SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
	if (file == nullptr) return {};
	std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
	sf_readf_float(file, samples.data(), info.frames);
	sf_close(file);
	return samples;
}

float largestStep(const std::vector<float> &s) {
	float step = 0;
	for (size_t i = 1; i < s.size(); i++) step = std::max(step, std::fabs(s[i] - s[i - 1]));
	return step;
}

// Every file under a folder, by its path relative to it.
std::map<std::string, std::string> folderContents(const fs::path &root) {
	std::map<std::string, std::string> files;
	for (const auto &entry : fs::recursive_directory_iterator(root))
		if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = readFile(entry.path());
	return files;
}

int runGenerator(const std::vector<std::string> &args) {
	std::vector<char *> argv;
	argv.push_back(const_cast<char *>(ROVA_ASSETGEN));
	for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	pid_t pid = -1;
	if (posix_spawn(&pid, ROVA_ASSETGEN, nullptr, nullptr, argv.data(), environ) != 0) return -1;
	int status = 0;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int iniValue(const std::string &key) {
	std::ifstream in(SKIN + "skin.ini");
	for (std::string line; std::getline(in, line);)
		if (line.rfind(key + ":", 0) == 0) return std::stoi(line.substr(key.size() + 1));
	return -1000;
}

}  // namespace

TEST(DefaultSkin, ElementListIsTheCatalogueWithoutTheSkinOnlyParticles) {
	std::vector<std::string> expected;
	for (const std::string &name : catalogueImages())
		if (name.rfind("particle", 0) != 0 && std::find(expected.begin(), expected.end(), name) == expected.end()) expected.push_back(name);
	std::vector<std::string> generated;
	for (const AssetGen::SkinImage &image : AssetGen::skinImages()) generated.push_back(image.name);
	EXPECT_EQ(generated, expected);

	std::vector<std::string> sounds, catalogueSounds;
	for (const AssetGen::SkinSound &sound : AssetGen::skinSounds()) sounds.push_back(sound.name);
	for (const RovaSkinElement &element : rovaSkinCatalogue())
		if (element.kind == RovaSkinElement::KIND::SOUND) catalogueSounds.push_back(element.name);
	EXPECT_EQ(sounds, catalogueSounds);
	EXPECT_EQ(sounds.size(), 33u);
	// The sounds the skin plays as loops are the ones the generator made to loop.
	for (const RovaSkinElement &element : rovaSkinCatalogue()) {
		if (element.kind != RovaSkinElement::KIND::SOUND) continue;
		const auto it = std::find_if(AssetGen::skinSounds().begin(), AssetGen::skinSounds().end(),
		                             [&](const AssetGen::SkinSound &sound) { return sound.name == element.name; });
		ASSERT_NE(it, AssetGen::skinSounds().end());
		EXPECT_EQ(it->loops, (element.flags & RovaSkinElement::LOOP) != 0) << element.name;
	}
}

TEST(DefaultSkin, EveryImageFileExistsAtItsSizeAndItsDoubleSize) {
	using Out = AssetGen::ImageOutput;
	for (const AssetGen::SkinImage &image : AssetGen::skinImages()) {
		SCOPED_TRACE(image.name);
		const unsigned w = static_cast<unsigned>(image.width), h = static_cast<unsigned>(image.height);
		auto expectSize = [](const std::string &path, unsigned width, unsigned height) {
			const Png png = readPng(path);
			EXPECT_EQ(png.width, width) << path;
			EXPECT_EQ(png.height, height) << path;
		};
		switch (image.output) {
			case Out::Pair:
				expectSize(SKIN + image.name + ".png", w, h);
				expectSize(SKIN + image.name + "@2x.png", 2 * w, 2 * h);
				break;
			case Out::Once:
				expectSize(SKIN + image.name + ".png", w, h);
				EXPECT_FALSE(fs::exists(SKIN + image.name + "@2x.png"));
				break;
			case Out::OnceJpeg: {
				const std::string bytes = readFile(SKIN + image.name + ".jpg");
				ASSERT_GE(bytes.size(), 3u);
				EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
				EXPECT_FALSE(fs::exists(SKIN + image.name + ".png"));
				break;
			}
			case Out::Frames:
				ASSERT_GT(image.frames, 1);
				// One animation from frame 0 to the last, with no single image beside it.
				for (int i = 0; i < image.frames; i++) {
					expectSize(SKIN + image.name + std::to_string(i) + ".png", w, h);
					expectSize(SKIN + image.name + std::to_string(i) + "@2x.png", 2 * w, 2 * h);
				}
				EXPECT_FALSE(fs::exists(SKIN + image.name + std::to_string(image.frames) + ".png"));
				EXPECT_FALSE(fs::exists(SKIN + image.name + ".png"));
				break;
		}
	}
	// Exactly the listed files, the sounds and skin.ini: nothing stale or unlisted.
	size_t files = 0;
	for (const auto &entry : fs::directory_iterator(SKIN)) files += entry.is_regular_file() ? 1 : 0;
	size_t expected = AssetGen::skinSounds().size() + 1;
	for (const AssetGen::SkinImage &image : AssetGen::skinImages())
		expected += image.output == Out::Pair ? 2 : (image.output == Out::Frames ? 2 * static_cast<size_t>(image.frames) : 1);
	EXPECT_EQ(files, expected);
}

TEST(DefaultSkin, SizesTheGameScalesByAreTheCataloguesBaseSizes) {
	// Every animated element's 1x file (its first frame) at the catalogue's base size.
	for (const RovaSkinElement &element : rovaSkinCatalogue()) {
		if (element.kind != RovaSkinElement::KIND::ANIMATED) continue;
		const std::string stem = SkinFiles::elementStem(element);
		const std::string file = SKIN + stem + (element.flags & RovaSkinElement::NO_SEPARATOR ? "0" : "") + ".png";
		const Png png = readPng(file);
		EXPECT_EQ(png.width, static_cast<unsigned>(element.baseWidth)) << file;
		EXPECT_EQ(png.height, static_cast<unsigned>(element.baseHeight)) << file;
	}
	// The still circle family at 128, the ripple at the size the cursor code scales for, the
	// carousel bar at its reference size.
	const struct {
		const char *file;
		unsigned w, h;
	} cases[] = {
	    {"hitcircle", 128, 128},      {"approachcircle", 128, 128}, {"sliderstartcircle", 128, 128},
	    {"sliderendcircle", 128, 128}, {"reversearrow", 128, 128},  {"cursor-ripple", 520, 520},
	    {"menu-button-background", 699, 103},
	};
	for (const auto &c : cases) {
		const Png png = readPng(SKIN + c.file + ".png");
		EXPECT_EQ(png.width, c.w) << c.file;
		EXPECT_EQ(png.height, c.h) << c.file;
	}
}

TEST(DefaultSkin, CarouselBarHasATransparentNinePixelBorder) {
	for (const unsigned scale : {1u, 2u}) {
		const Png png = readPng(SKIN + (scale == 1 ? "menu-button-background.png" : "menu-button-background@2x.png"));
		ASSERT_EQ(png.width, 699 * scale);
		const unsigned border = 9 * scale;
		unsigned visibleInBorder = 0;
		for (unsigned y = 0; y < png.height; y++)
			for (unsigned x = 0; x < png.width; x++)
				if ((x < border || y < border || x >= png.width - border || y >= png.height - border) && png.alpha(x, y) != 0) visibleInBorder++;
		EXPECT_EQ(visibleInBorder, 0u) << "scale " << scale;
		// Just inside the border the bar is there, edge to edge.
		EXPECT_GT(png.alpha(border + 2, png.height / 2), 200u);
		EXPECT_GT(png.alpha(png.width - border - 3, png.height / 2), 200u);
		EXPECT_GT(png.alpha(png.width / 2, border + 1), 200u);
		EXPECT_GT(png.alpha(png.width / 2, png.height - border - 2), 200u);
	}
}

TEST(DefaultSkin, DigitOverlapsLeaveTheGlyphsApart) {
	// Drawn side by side with the overlap of skin.ini, two digits' ink must not touch: each
	// file's transparent columns on both sides together exceed the overlap.
	const struct {
		const char *prefix, *key;
	} fonts[] = {{"default", "HitCircleOverlap"}, {"score", "ScoreOverlap"}, {"score", "ComboOverlap"}};
	for (const auto &font : fonts) {
		const int overlap = iniValue(font.key);
		ASSERT_GE(overlap, 0) << font.key;
		for (int d = 0; d < 10; d++) {
			const Png png = readPng(SKIN + font.prefix + "-" + std::to_string(d) + ".png");
			auto emptyColumn = [&](unsigned x) {
				for (unsigned y = 0; y < png.height; y++)
					if (png.alpha(x, y) > 8) return false;
				return true;
			};
			unsigned left = 0, right = 0;
			while (left < png.width && emptyColumn(left)) left++;
			while (right < png.width && emptyColumn(png.width - 1 - right)) right++;
			EXPECT_GT(static_cast<int>(left + right), overlap) << font.prefix << "-" << d;
			EXPECT_LT(left, png.width / 2) << "digit " << d << " is drawn";
		}
	}
}

TEST(DefaultSkin, SoundsAreMonoWavesAtCdRateAndTheSetsSoundApart) {
	for (const AssetGen::SkinSound &sound : AssetGen::skinSounds()) {
		SF_INFO info;
		const std::vector<float> samples = readWav(SKIN + sound.name + ".wav", info);
		ASSERT_FALSE(samples.empty()) << sound.name;
		EXPECT_EQ(info.samplerate, 44100) << sound.name;
		EXPECT_EQ(info.channels, 1) << sound.name;
		EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV) << sound.name;
		float peak = 0;
		for (const float v : samples) peak = std::max(peak, std::fabs(v));
		EXPECT_GT(peak, 0.2f) << sound.name;
		EXPECT_LT(peak, 0.99f) << sound.name << " clips";
	}
	// The hit sounds of the three sets lie far apart in brightness: zero crossings per second.
	auto crossings = [](const std::string &name) {
		SF_INFO info;
		const std::vector<float> s = readWav(SKIN + name + ".wav", info);
		int count = 0;
		for (size_t i = 1; i < s.size(); i++) count += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
		return count * 44100.0 / static_cast<double>(s.size());
	};
	for (const char *kind : {"hitnormal", "hitwhistle", "hitclap"}) {
		SCOPED_TRACE(kind);
		const double normal = crossings(std::string("normal-") + kind), soft = crossings(std::string("soft-") + kind),
		             drum = crossings(std::string("drum-") + kind);
		const double low = std::min({normal, soft, drum});
		const double mid = normal + soft + drum - low - std::max({normal, soft, drum});
		EXPECT_GT(mid / low, 1.25);
		EXPECT_GT(std::max({normal, soft, drum}) / mid, 1.25);
	}
}

TEST(DefaultSkin, LoopsJoinWithoutAStepAndOneShotsEndInSilence) {
	std::vector<std::string> loops;
	for (const AssetGen::SkinSound &sound : AssetGen::skinSounds()) {
		SF_INFO info;
		const std::vector<float> s = readWav(SKIN + sound.name + ".wav", info);
		ASSERT_GT(s.size(), 2u);
		if (sound.loops) {
			loops.push_back(sound.name);
			// The step from the last sample back to the first is no bigger than any step inside.
			EXPECT_LE(std::fabs(s.front() - s.back()), largestStep(s) + 1.0f / 32768) << sound.name;
		} else {
			EXPECT_LT(std::fabs(s.back()), 0.01f) << sound.name;
		}
	}
	EXPECT_EQ(loops, (std::vector<std::string>{"normal-sliderslide", "soft-sliderslide", "drum-sliderslide", "spinnerspin"}));
}

TEST(DefaultSkin, EverySoundPlaysThroughTheMixerAndLoopsKeepPlaying) {
	for (const AssetGen::SkinSound &sound : AssetGen::skinSounds()) {
		SCOPED_TRACE(sound.name);
		AUDIO_ERROR error = AUDIO_OK;
		auto sample = AudioSample::loadFile(SKIN + sound.name + ".wav", 1, error);
		ASSERT_NE(sample, nullptr);
		EXPECT_EQ(sample->getSampleRate(), 44100);
		const long length = static_cast<long>(sample->getLengthFrames());
		AudioMixer mixer(44100);
		auto voice = sample->getVoice();
		ASSERT_NE(voice, nullptr);
		voice->setRamp(false);
		voice->setLoop(sound.loops);
		ASSERT_TRUE(mixer.play(voice));
		const std::vector<float> out = AudioFixtures::renderFrames(mixer, sound.loops ? 3 * length : length + 4096);
		EXPECT_GE(AudioFixtures::findOnset(out, 0.02f), 0);
		EXPECT_GT(AudioFixtures::peak(out, 0, length), 0.1f);
		if (sound.loops) {
			EXPECT_TRUE(voice->isPlaying());
			// Around both wraps the output moves no more than inside the first pass.
			std::vector<float> left;
			for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
			const float inside = largestStep(std::vector<float>(left.begin(), left.begin() + length));
			for (const long wrap : {length, 2 * length})
				EXPECT_LE(std::fabs(left[static_cast<size_t>(wrap)] - left[static_cast<size_t>(wrap - 1)]), inside + 1e-4f);
		} else {
			EXPECT_FALSE(voice->isPlaying());
		}
	}
}

TEST(AssetGenerator, TwoRunsWriteTheSameBytesAsTheBuild) {
	char pattern[] = "/tmp/rova_assetgen_XXXXXX";
	ASSERT_NE(mkdtemp(pattern), nullptr);
	const fs::path scratch = pattern;
	const std::string fonts = std::string(ROVA_SOURCE_DIR) + "/resources/fonts";
	for (const char *run : {"a", "b"})
		ASSERT_EQ(runGenerator({"--fonts", fonts, "--materials", (scratch / run / "materials").string(), "--songs", (scratch / run / "Songs").string()}),
		          0);
	const auto a = folderContents(scratch / "a"), b = folderContents(scratch / "b");
	EXPECT_GT(a.size(), 300u);
	EXPECT_TRUE(a == b) << "two runs differ";
	// And the build's own default skin is the same (the build's materials folder also holds the
	// committed images of resources/materials beside it).
	EXPECT_TRUE(folderContents(scratch / "a" / "materials" / "default") ==
	            folderContents(fs::path(ROVA_BUILD_DIR) / "generated" / "materials" / "default"));
	fs::remove_all(scratch);
}

TEST(AssetGenerator, RefusesUnknownOptionsAndAMissingFontFolder) {
	char pattern[] = "/tmp/rova_assetgen_XXXXXX";
	ASSERT_NE(mkdtemp(pattern), nullptr);
	const fs::path scratch = pattern;
	EXPECT_EQ(runGenerator({"--colour", "red"}), 2);
	EXPECT_EQ(runGenerator({"--materials", (scratch / "m").string()}), 2);
	EXPECT_EQ(runGenerator({"--fonts", (scratch / "no-fonts").string(), "--materials", (scratch / "m").string()}), 1);
	fs::remove_all(scratch);
}
