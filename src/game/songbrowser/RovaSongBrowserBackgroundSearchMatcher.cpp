// The search tokens, the matcher and the background job.
#include "songbrowser/RovaSongBrowserBackgroundSearchMatcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/RovaDatabaseBeatmap.h"

namespace {

// The parameter is a copy, so lower-casing in place leaves the caller's string alone. Search words
// and searched texts both pass through here, which is why a plain find() later ignores case.
std::u16string lowered(EngineString text) {
	text.lowerCase();
	return std::u16string(text.wc_str(), static_cast<size_t>(text.length()));
}

// An id of 0 or below becomes empty text, which containsWord() skips, so the word "0" cannot hit a
// difficulty through an id it does not have.
std::u16string idText(long id) { return id > 0 ? lowered(EngineString::format("%i", static_cast<int>(id))) : std::u16string(); }

struct OperatorName {
	const char *text;
	RovaSearchQuery::Op op;
};
// In the order they are looked for: a two-character operator before its first character.
constexpr OperatorName OPERATORS[] = {{"<=", RovaSearchQuery::Op::LESS_EQUAL}, {">=", RovaSearchQuery::Op::GREATER_EQUAL},
                                      {"<", RovaSearchQuery::Op::LESS},        {">", RovaSearchQuery::Op::GREATER},
                                      {"!=", RovaSearchQuery::Op::NOT_EQUAL},  {"==", RovaSearchQuery::Op::EQUAL},
                                      {"=", RovaSearchQuery::Op::EQUAL}};

// Tokens are compared with these exactly as typed. A key added here also needs a branch in
// valueOf(), whose last return treats whatever is left as stars.
constexpr const char *KEYS[] = {"ar",      "cs",     "od",     "hp",     "bpm",     "opm",      "cpm", "spm",  "object", "objects",
                                "circle",  "circles", "slider", "sliders", "spinner", "spinners", "length", "len", "star", "stars"};

// The pieces of the text between every occurrence of the separator, empty ones included.
std::vector<std::string> split(const std::string &text, const std::string &separator) {
	// The result has at least one piece: empty text gives one empty piece. The separator must not
	// be empty, since find() would then keep returning the same position and the loop would not
	// end.
	std::vector<std::string> pieces;
	size_t start = 0;
	for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
		pieces.push_back(text.substr(start, at - start));
		start = at + separator.size();
	}
	pieces.push_back(text.substr(start));
	return pieces;
}

}  // namespace

// ---- records ---------------------------------------------------------------------------------------------------

RovaSearchTexts::RovaSearchTexts(const RovaDatabaseBeatmap &difficulty)
    : title(lowered(difficulty.title)),
      artist(lowered(difficulty.artist)),
      creator(lowered(difficulty.creator)),
      difficultyName(lowered(difficulty.difficultyName)),
      source(lowered(EngineString(difficulty.source.c_str()))),
      tags(lowered(EngineString(difficulty.tags.c_str()))),
      beatmapId(idText(difficulty.beatmapID)),
      beatmapSetId(idText(difficulty.beatmapSetID)) {}

// Only the pointer to the texts is kept, so they must outlive the record; the numbers are copied.
RovaSearchRecord::RovaSearchRecord(const RovaDatabaseBeatmap &difficulty, const RovaSearchTexts *texts)
    : texts(texts),
      AR(difficulty.AR),
      CS(difficulty.CS),
      OD(difficulty.OD),
      HP(difficulty.HP),
      mostCommonBPM(difficulty.mostCommonBPM),
      numObjects(difficulty.numObjects),
      numCircles(difficulty.numCircles),
      numSliders(difficulty.numSliders),
      numSpinners(difficulty.numSpinners),
      lengthMS(difficulty.lengthMS),
      stars(difficulty.starsNoMod) {}

// ---- tokens ----------------------------------------------------------------------------------------------------

RovaSearchQuery::RovaSearchQuery(const EngineString &text, float speedMultiplier) : m_fSpeedMultiplier(speedMultiplier) {
	for (const std::string &token : split(text.toUtf8(), " ")) {
		// Splitting yields at least one piece, so this is set even for empty text.
		m_bHasTokens = true;
		bool expression = false;
		for (const OperatorName &op : OPERATORS) {
			if (token.find(op.text) == std::string::npos) continue;
			// Table order matters here: "ar<=9" splits at "<=" into "ar" and "9", whereas "<"
			// would leave "=9" as the number.
			const std::vector<std::string> sides = split(token, op.text);
			if (sides.size() == 2 && !sides[0].empty() && !sides[1].empty() &&
			    std::find(std::begin(KEYS), std::end(KEYS), sides[0]) != std::end(KEYS)) {
				// "sliders>50%" stores 50 with percent set; whatever follows the percent sign is
				// dropped.
				const size_t percentAt = sides[1].find('%');
				const std::string number = percentAt == std::string::npos ? sides[1] : sides[1].substr(0, percentAt);
				m_expressions.push_back({sides[0], op.op, EngineString(number.c_str()).toFloat(), percentAt != std::string::npos});
				expression = true;
			}
			// The first operator found decides alone. If its split fails, as with the three sides
			// of "ar<5<6", no other operator is tried and the token becomes a word.
			break;
		}
		if (expression) continue;
		// Consecutive spaces produce empty tokens, which end here as empty words and are dropped.
		const std::u16string word = lowered(EngineString(token.c_str()).trim());
		if (!word.empty() && std::find(m_words.begin(), m_words.end(), word) == m_words.end()) m_words.push_back(word);
	}
}

float RovaSearchQuery::valueOf(const Expression &e, const RovaSearchRecord &d) const {
	const auto perMinute = [&](int count) {
		// A zero length would divide by zero, so the rate counts as 0 and satisfies a test such as
		// "opm<100".
		if (d.lengthMS == 0) return 0.0f;
		// 600 objects in 120000 ms are 2 minutes, so 300 per minute, or 450 at a multiplier of
		// 1.5.
		return static_cast<float>(count) / (static_cast<float>(d.lengthMS) / 1000.0f / 60.0f) * m_fSpeedMultiplier;
	};
	// A share of no objects is not a number, which only "!=" accepts.
	const auto share = [&](int count) {
		if (d.numObjects == 0) return count == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
		return static_cast<float>(count) / static_cast<float>(d.numObjects) * 100.0f;
	};
	const std::string &k = e.key;
	if (k == "ar") return d.AR;
	if (k == "cs") return d.CS;
	if (k == "od") return d.OD;
	if (k == "hp") return d.HP;
	if (k == "bpm") return static_cast<float>(d.mostCommonBPM);
	if (k == "opm") return perMinute(d.numObjects);
	if (k == "cpm") return perMinute(d.numCircles);
	if (k == "spm") return perMinute(d.numSliders);
	// The percent flag has an effect only for circles, sliders and spinners; for other keys the
	// sign is ignored.
	if (k == "object" || k == "objects") return static_cast<float>(d.numObjects);
	if (k == "circle" || k == "circles") return e.percent ? share(d.numCircles) : static_cast<float>(d.numCircles);
	if (k == "slider" || k == "sliders") return e.percent ? share(d.numSliders) : static_cast<float>(d.numSliders);
	if (k == "spinner" || k == "spinners") return e.percent ? share(d.numSpinners) : static_cast<float>(d.numSpinners);
	// Integer division drops the started second: 119999 ms counts as 119.
	if (k == "length" || k == "len") return static_cast<float>(d.lengthMS / 1000);
	// Rounding lets a typed number equal the value: 5.237 stars satisfy "stars=5.24".
	return std::round(d.stars * 100.0f) / 100.0f;  // "star", "stars": to two decimals
}

bool RovaSearchQuery::holds(const Expression &e, const RovaSearchRecord &d) const {
	const float v = valueOf(e, d), x = e.number;
	switch (e.op) {
		case Op::EQUAL: return v == x;
		case Op::LESS: return v < x;
		case Op::GREATER: return v > x;
		case Op::LESS_EQUAL: return v <= x;
		case Op::GREATER_EQUAL: return v >= x;
		// Written as a negated equality, this is true for NaN, while the other comparisons are
		// false for it.
		case Op::NOT_EQUAL: return !(v == x);
	}
	return false;
}

bool RovaSearchQuery::containsWord(const RovaSearchRecord &record, const std::u16string &word) {
	// A record without texts contains no word, yet its numbers can still satisfy expressions.
	if (record.texts == nullptr) return false;
	const RovaSearchTexts &d = *record.texts;
	// Each field is searched separately, so a word cannot match across the end of one and the
	// start of the next.
	for (const std::u16string *text : {&d.title, &d.artist, &d.creator, &d.difficultyName, &d.source, &d.tags, &d.beatmapId, &d.beatmapSetId})
		if (!text->empty() && text->find(word) != std::u16string::npos) return true;
	return false;
}

bool RovaSearchQuery::matches(const std::vector<const RovaSearchRecord *> &difficulties) const {
	if (difficulties.empty()) return false;
	if (m_bHasTokens) {
		// One difficulty must satisfy all expressions together. With no expressions all_of() is
		// true, so a search of words alone passes this step.
		const bool any = std::any_of(difficulties.begin(), difficulties.end(), [this](const RovaSearchRecord *d) {
			return std::all_of(m_expressions.begin(), m_expressions.end(), [&](const Expression &e) { return holds(e, *d); });
		});
		if (!any) return false;
	}
	if (m_words.empty()) return true;
	// This looks through the whole set again, so the words may be found in a different difficulty:
	// "ar=9 easy" accepts a set whose AR 9 difficulty is not the one named Easy.
	return std::any_of(difficulties.begin(), difficulties.end(), [this](const RovaSearchRecord *d) {
		return std::all_of(m_words.begin(), m_words.end(), [&](const std::u16string &w) { return containsWord(*d, w); });
	});
}

bool RovaSearchQuery::matches(const RovaSearchRecord &difficulty) const { return matches(std::vector<const RovaSearchRecord *>{&difficulty}); }

// ---- the job ---------------------------------------------------------------------------------------------------

void RovaSongBrowserBackgroundSearchMatcher::arm(EngineString searchString, EngineString filter, float speedMultiplier,
                                                  std::shared_ptr<const RovaSearchSnapshot> snapshot,
                                                  std::shared_ptr<const std::vector<RovaSearchRecord>> records) {
	m_sSearchString = std::move(searchString);
	m_sHardcodedFilter = std::move(filter);
	m_fSpeedMultiplier = speedMultiplier;
	m_snapshot = std::move(snapshot);
	m_records = std::move(records);
	// Sized before the job starts because initAsync() writes by index. Entries begin as 1, so
	// records a stopped job did not reach count as matches. The member is read because the
	// parameter has been moved from.
	m_results.assign(m_records != nullptr ? m_records->size() : 0, 1);
}

// The verdicts stay readable afterwards; only the shared ownership of the library and records is
// given up.
void RovaSongBrowserBackgroundSearchMatcher::releaseLibrary() {
	m_snapshot.reset();
	m_records.reset();
}

void RovaSongBrowserBackgroundSearchMatcher::initAsync() {
	// The job starts out dead and arm() does not change that, so revive() must come before the run
	// or no record is tested.
	if (!m_bDead.load() && m_records != nullptr) {
		// The text is parsed once per run, and the same query then serves all records.
		const RovaSearchQuery query(m_sSearchString, m_fSpeedMultiplier);
		const std::vector<RovaSearchRecord> &records = *m_records;
		for (size_t i = 0; i < records.size(); i++) {
			m_results[i] = query.matches(records[i]) ? 1 : 0;
			// Checked after each verdict, so a kill() takes effect after at most one more record.
			if (m_bDead.load()) break;
		}
	}
	// Set after a kill or without records too, so being ready does not prove that every record was
	// tested.
	m_bAsyncReady = true;
}
