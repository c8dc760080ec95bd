// The beatmap record's metadata parse (header, [General], [Metadata], [Difficulty], the
// background, [TimingPoints] and the tempo summary), from memory and from a file, then the
// timing lookup over the points it read.
#include <cmath>
#include <cstdint>
#include <string>

#include "data/RovaDatabaseBeatmap.h"
#include "support/FuzzSupport.h"

namespace {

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

	RovaDatabaseBeatmap inMemory(nullptr, text, "", true);
	checkRecord(inMemory);

	const std::string path = fuzz::writeScratchFile("metadata.rova", data, size);
	RovaDatabaseBeatmap onDisk(nullptr, path, fuzz::scratchFolder());
	checkRecord(onDisk);
	return 0;
}
