// Fuzz target of the song browser's search text: the input is typed text, split into tokens and
// matched against a few fixed difficulty records. Every token must end up as an expression or a
// word, and no text may make the matcher read outside its records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "EngineString.h"
#include "data/RovaDatabaseBeatmap.h"
#include "songbrowser/RovaSongBrowserBackgroundSearchMatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static RovaDatabaseBeatmap *difficulties[2] = {nullptr, nullptr};
	static RovaSearchTexts texts[2];
	static RovaSearchRecord records[2];
	if (difficulties[0] == nullptr) {
		for (int i = 0; i < 2; i++) {
			difficulties[i] = new RovaDatabaseBeatmap(nullptr, std::string(), std::string());
			difficulties[i]->title = i == 0 ? "Night Drive" : "";
			difficulties[i]->tags = "synth";
			difficulties[i]->numObjects = i == 0 ? 100 : 0;
			difficulties[i]->numCircles = i == 0 ? 60 : 0;
			difficulties[i]->lengthMS = i == 0 ? 120000 : 0;
			difficulties[i]->beatmapID = i == 0 ? 123 : 0;
			texts[i] = RovaSearchTexts(*difficulties[i]);
			records[i] = RovaSearchRecord(*difficulties[i], &texts[i]);
		}
	}
	const std::string text(reinterpret_cast<const char *>(data), size);
	const RovaSearchQuery query(EngineString(text.c_str()), 1.0f);
	for (const std::u16string &word : query.getWords())
		if (word.empty()) std::abort();
	(void)query.matches(records[0]);
	(void)query.matches(std::vector<const RovaSearchRecord *>{&records[0], &records[1]});
	return 0;
}
