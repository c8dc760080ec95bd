// The beatmap record's metadata parse (header, [General], [Metadata], [Difficulty], the
// background, [TimingPoints] and the tempo summary), from memory and from a file, then the
// timing lookup over the points it read. Every line of the input is also read as a timing line
// by the scanner alone and where the shortcut for the usual shape may take it: the two agree.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "data/RovaBeatmapText.h"
#include "data/RovaDatabaseBeatmap.h"
#include "support/FuzzSupport.h"

namespace {

void checkTimingLines(std::string_view text) {
	RovaBeatmapText::forEachLine(text, true, [&](std::string_view line) {
		RovaDatabaseBeatmap::TimingPoint scanned, shortcut;
		const bool scannedOk = RovaBeatmapText::parseTimingPointLine(line, 3, scanned);
		const bool shortcutOk = RovaBeatmapText::parseTimingPointLine(line, 3, shortcut, text.data() + text.size());
		FUZZ_CHECK(scannedOk == shortcutOk);
		if (scannedOk) {
			FUZZ_CHECK(scanned.offset == shortcut.offset);
			FUZZ_CHECK(std::memcmp(&scanned.msPerBeat, &shortcut.msPerBeat, sizeof(float)) == 0);
			FUZZ_CHECK(scanned.sampleType == shortcut.sampleType && scanned.sampleSet == shortcut.sampleSet);
			FUZZ_CHECK(scanned.volume == shortcut.volume && scanned.timingChange == shortcut.timingChange);
			FUZZ_CHECK(scanned.kiai == shortcut.kiai && scanned.sortHack == shortcut.sortHack);
		}
		return true;
	});
}

void checkRecord(RovaDatabaseBeatmap &map) {
	if (!map.loadMetadata()) return;
	FUZZ_CHECK(!map.timingpoints.empty());
	for (uint32_t position : {0u, 1000u, map.lengthMS, 0x7fffffffu, 0xffffffffu}) {
		const RovaDatabaseBeatmap::TimingInfo info = map.getTimingInfoForTime(position);
		(void)info;
	}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string text(reinterpret_cast<const char *>(data), size);
	checkTimingLines(text);

	RovaDatabaseBeatmap inMemory(nullptr, text, "", true);
	checkRecord(inMemory);

	const std::string path = fuzz::writeScratchFile("metadata.rova", data, size);
	RovaDatabaseBeatmap onDisk(nullptr, path, fuzz::scratchFolder());
	checkRecord(onDisk);
	return 0;
}
