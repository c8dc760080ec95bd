// Test beatmap files.
#include "support/BeatmapFiles.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "data/RovaDatabaseBeatmap.h"
#include "renderer/Image.h"
#include "support/AudioFixtures.h"

// Turns a TestBeatmap description into beatmap text and puts it on disk with optional music and
// background. text() does the formatting alone, circleStream fills in a ready-made description,
// and writeTestBeatmap writes the files before it builds the record that points at them.
std::string TestBeatmap::text() const {
	std::ostringstream out;
	out << "rova file format v" << version << "\n\n[General]\nAudioFilename: " << audioFileName << "\nAudioLeadIn: 0\nPreviewTime: " << previewTime
	    << "\nStackLeniency: " << stackLeniency << "\nMode: 0\n\n[Metadata]\nTitle:Test\nArtist:Rova Test\nCreator:Rova\nVersion:Test\n\n"
	    << "[Difficulty]\nHPDrainRate:" << HP << "\nCircleSize:" << CS << "\nOverallDifficulty:" << OD << "\nApproachRate:" << AR
	    << "\nSliderMultiplier:1.4\nSliderTickRate:1\n\n[Events]\n";
	if (!backgroundFileName.empty()) out << "0,0,\"" << backgroundFileName << "\",0,0\n";
	for (const auto &[start, end] : breaks) out << "2," << start << "," << end << "\n";
	for (const std::string &line : eventLines) out << line << "\n";
	out << "\n[TimingPoints]\n";
	if (timingPoints) out << "0,500,4,1,0,70,1,0\n";
	out << "\n[HitObjects]\n";
	bool first = true;
	for (const Circle &c : circles) {
		// The first circle is written as 5, like a new combo, whatever its own flag says.
		out << c.x << "," << c.y << "," << c.time << "," << ((c.newCombo || first) ? 5 : 1) << ",0\n";
		first = false;
	}
	// These follow the circles in the order given; nothing is sorted by time.
	for (const std::string &line : extraObjectLines) out << line << "\n";
	return out.str();
}

TestBeatmap circleStream(int circles) {
	TestBeatmap spec;
	// Zero makes writeTestBeatmap skip the audio file, though the text still names one.
	spec.musicSeconds = 0.0;
	spec.AR = 8.0f;
	spec.CS = 4.0f;
	spec.OD = 7.0f;
	spec.HP = 5.0f;
	// The remainders keep x in 64 to 447 and y in 48 to 335, and neighbours land well apart.
	// Circle 0 is at (64, 48) at 1000 ms, circle 1 at (161, 109) at 1150 ms, and circle 4 at (68,
	// 292) at 1600 ms with a new combo.
	for (int i = 0; i < circles; i++) spec.circles.push_back({64 + (i * 97) % 384, 48 + (i * 61) % 288, 1000 + i * 150L, i % 4 == 0});
	return spec;
}

std::unique_ptr<RovaDatabaseBeatmap> writeTestBeatmap(Rova *app, const std::string &folder, const TestBeatmap &beatmap) {
	namespace fs = std::filesystem;
	const std::string dir = AudioFixtures::scratchDir() + "/" + folder + "/";
	// Clears what an earlier call with the same folder name left behind.
	fs::remove_all(dir);
	fs::create_directories(dir);
	// The temporary stream closes at the end of this statement, so the text is on disk before the
	// record is made.
	std::ofstream(dir + "map.rova") << beatmap.text();
	if (beatmap.musicSeconds > 0.0) {
		const long frames = static_cast<long>(beatmap.musicSeconds * 44100.0);
		// A quiet tone, so the music is audible in the written mix without covering hitsounds.
		AudioFixtures::writeSound(dir + "audio.wav", 44100, 2, frames,
		                          [](long frame, int) { return 0.1f * static_cast<float>(std::sin(frame * 2.0 * M_PI * 220.0 / 44100.0)); });
	}
	if (!beatmap.backgroundFileName.empty()) {
		constexpr unsigned W = 160, H = 120;
		std::vector<unsigned char> rgb(W * H * 3);
		for (unsigned y = 0; y < H; y++)
			for (unsigned x = 0; x < W; x++) {
				// Runs from 0 at the top left to 1 at the bottom right, where x + y is 159 + 119 =
				// 278. The colour goes from (40, 80, 230) to (255, 140, 30), so no channel leaves
				// the byte range.
				const float t = static_cast<float>(x + y) / static_cast<float>(W + H - 2);
				unsigned char *p = &rgb[(y * W + x) * 3];
				p[0] = static_cast<unsigned char>(40 + 215 * t);
				p[1] = static_cast<unsigned char>(80 + 60 * t);
				p[2] = static_cast<unsigned char>(230 - 200 * t);
			}
		Image::saveToImage(rgb.data(), W, H, EngineString((dir + beatmap.backgroundFileName).c_str()));
	}
	return std::make_unique<RovaDatabaseBeatmap>(app, dir + "map.rova", dir);
}
