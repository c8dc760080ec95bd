// Small beatmaps for gameplay tests: a beatmap text and its music (a WAV) written into a folder of
// the test scratch space, and the difficulty record that points at them.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Rova;
class RovaDatabaseBeatmap;

struct TestBeatmap {
	struct Circle {
		int x = 256, y = 192;
		long time = 1000;
		bool newCombo = false;
	};

	int version = 14;
	float AR = 9.0f, OD = 5.0f, CS = 4.0f, HP = 5.0f;
	float stackLeniency = 0.7f;
	int previewTime = -1;
	std::vector<Circle> circles;
	// Breaks {start, end} in ms, written into [Events].
	std::vector<std::pair<long, long>> breaks;
	// Lines added to [Events] as they are (breaks: "2,start,end").
	std::vector<std::string> eventLines;
	// Lines added to [HitObjects] as they are (sliders, spinners, junk).
	std::vector<std::string> extraObjectLines;
	bool timingPoints = true;

	// The music: seconds of a quiet tone (0 writes no file at all).
	double musicSeconds = 10.0;
	// The name the beatmap text gives its music.
	std::string audioFileName = "audio.wav";
	// With a name, the beatmap's background: a 160 x 120 PNG, a blue-to-orange diagonal gradient.
	std::string backgroundFileName;

	// The beatmap text as written.
	std::string text() const;
};

// A stream of circles over the playfield, 150 ms apart from 1 s, a new combo every fourth, with
// AR 8, CS 4, OD 7, HP 5 and no music: enough objects for a pp value.
TestBeatmap circleStream(int circles);

// Writes "<scratch>/<folder>/map.rova" and the music, and returns the difficulty of it (not yet
// loaded). The folder is emptied first.
std::unique_ptr<RovaDatabaseBeatmap> writeTestBeatmap(Rova *app, const std::string &folder, const TestBeatmap &beatmap);
