// The full load of a beatmap file as a play starts it, then what the song browser and the
// ranking screen compute from the same file: the difficulty records, the stars with and without
// a speed change, and the pp of a perfect and of a poor play. No result may be NaN or infinite.
// Every line of the input is also read as a hit-object line by the scanner alone and where the
// shortcut for the usual shape may take it: the two agree.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/RovaBeatmapText.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDifficultyCalculator.h"
#include "support/FuzzSupport.h"

namespace {

using Calc = RovaDifficultyCalculator;

void checkHitObjectLines(std::string_view text) {
	RovaBeatmapText::forEachLine(text, true, [&](std::string_view line) {
		int32_t scanned[5] = {}, shortcut[5] = {};
		RovaBeatmapText::LineScanner scanner(line);
		const bool scannedOk = scanner.readInts(scanned, 5);
		FUZZ_CHECK(RovaBeatmapText::readHitObjectFields(line, shortcut, text.data() + text.size()) == scannedOk);
		if (scannedOk)
			for (int i = 0; i < 5; i++) FUZZ_CHECK(scanned[i] == shortcut[i]);
		return true;
	});
}

void rate(const std::string &path, const RovaDatabaseBeatmap &map, float speed) {
	RovaDatabaseBeatmap::DifficultyObjectsResult records =
	    RovaDatabaseBeatmap::loadDifficultyHitObjects(path, map.AR, map.CS, speed);
	if (records.errorCode != RovaDatabaseBeatmap::LOAD_RESULT_OK) return;

	double aim = 0, aimSliderFactor = 0, speedSkill = 0, speedNotes = 0;
	std::vector<double> aimStrains, speedStrains;
	const double stars = Calc::calculateStars(records.diffobjects, map.CS, map.OD, speed, false, false, &aim, &aimSliderFactor,
	                                          &speedSkill, &speedNotes, -1, &aimStrains, &speedStrains);
	FUZZ_CHECK(std::isfinite(stars) && std::isfinite(aim) && std::isfinite(speedSkill));

	const int objects = static_cast<int>(records.diffobjects.size());
	const double perfect = Calc::calculatePP(0, speed, map.AR, map.OD, aim, aimSliderFactor, speedSkill, speedNotes, objects,
	                                         map.numCircles, map.numSliders, map.numSpinners, records.maxPossibleCombo, -1, 0, -1, 0, 0);
	const double poor = Calc::calculatePP(0, speed, map.AR, map.OD, aim, aimSliderFactor, speedSkill, speedNotes, objects, map.numCircles,
	                                      map.numSliders, map.numSpinners, records.maxPossibleCombo, records.maxPossibleCombo / 3,
	                                      objects / 4, -1, objects / 4, objects / 8);
	FUZZ_CHECK(std::isfinite(perfect) && std::isfinite(poor));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	checkHitObjectLines(std::string_view(reinterpret_cast<const char *>(data), size));

	const std::string path = fuzz::writeScratchFile("load.rova", data, size);

	RovaDatabaseBeatmap map(nullptr, path, fuzz::scratchFolder());
	const RovaDatabaseBeatmap::GameplayLoadResult play = RovaDatabaseBeatmap::load(&map, nullptr);
	if (play.errorCode != RovaDatabaseBeatmap::LOAD_RESULT_OK) return 0;

	rate(path, map, 1.0f);
	rate(path, map, 1.5f);
	return 0;
}
