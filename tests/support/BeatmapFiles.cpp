// Test beatmap files.
#include "support/BeatmapFiles.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/RovaDatabaseBeatmap.h"
#include "support/AudioFixtures.h"

std::string TestBeatmap::text() const {
	std::ostringstream out;
	out << "rova file format v" << version << "\n\n[General]\nAudioFilename: " << audioFileName << "\nAudioLeadIn: 0\nPreviewTime: " << previewTime
	    << "\nStackLeniency: " << stackLeniency << "\nMode: 0\n\n[Metadata]\nTitle:Test\nArtist:Rova Test\nCreator:Rova\nVersion:Test\n\n"
	    << "[Difficulty]\nHPDrainRate:" << HP << "\nCircleSize:" << CS << "\nOverallDifficulty:" << OD << "\nApproachRate:" << AR
	    << "\nSliderMultiplier:1.4\nSliderTickRate:1\n\n[Events]\n\n[TimingPoints]\n";
	if (timingPoints) out << "0,500,4,1,0,70,1,0\n";
	out << "\n[HitObjects]\n";
	bool first = true;
	for (const Circle &c : circles) {
		out << c.x << "," << c.y << "," << c.time << "," << ((c.newCombo || first) ? 5 : 1) << ",0\n";
		first = false;
	}
	for (const std::string &line : extraObjectLines) out << line << "\n";
	return out.str();
}

std::unique_ptr<RovaDatabaseBeatmap> writeTestBeatmap(Rova *app, const std::string &folder, const TestBeatmap &beatmap) {
	namespace fs = std::filesystem;
	const std::string dir = AudioFixtures::scratchDir() + "/" + folder + "/";
	fs::remove_all(dir);
	fs::create_directories(dir);
	std::ofstream(dir + "map.rova") << beatmap.text();
	if (beatmap.musicSeconds > 0.0) {
		const long frames = static_cast<long>(beatmap.musicSeconds * 44100.0);
		// A quiet tone, so the music is audible in the written mix without covering hitsounds.
		AudioFixtures::writeSound(dir + "audio.wav", 44100, 2, frames,
		                          [](long frame, int) { return 0.1f * static_cast<float>(std::sin(frame * 2.0 * M_PI * 220.0 / 44100.0)); });
	}
	return std::make_unique<RovaDatabaseBeatmap>(app, dir + "map.rova", dir);
}
