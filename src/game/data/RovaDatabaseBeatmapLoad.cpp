// The full beatmap load: the whole beatmap text turned into what a play or a difficulty
// calculation needs.
//
// Four static steps of RovaDatabaseBeatmap, in two chains:
//   play:       load = loadMetadata, parseBeatmapObjects, computeSliderTimesAndTicks, then the
//               objects' data with the position mods applied
//   difficulty: loadDifficultyHitObjects = parseBeatmapObjects, computeSliderTimesAndTicks, then
//               difficulty records, stacked (RovaDifficultyStacking) and scaled by the playback speed
// Every step stops at its first error with a result code (LOAD_RESULT_*). The parse, the timing
// and the difficulty chain run on loader threads too: they share nothing but the settings they
// read, and poll the caller's dead flag so that a job can be abandoned at any moment.
//
//   settings and small helpers
//   beatmap text lines
//   parseBeatmapObjects
//   computeSliderTimesAndTicks
//   loadDifficultyHitObjects (records, stacking, speed)
//   load
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string_view>
#include <tuple>
#include <utility>

#include "ConVar.h"
#include "Engine.h"
#include "File.h"
#include "Rova.h"
#include "SaturatingCast.h"
#include "data/RovaBeatmapText.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDifficultyCalculator.h"
#include "data/RovaDifficultyHitObject.h"
#include "data/RovaDifficultyStacking.h"
#include "data/RovaGameRules.h"
#include "play/RovaBeatmap.h"
#include "play/RovaScore.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Settings and small helpers
// ---------------------------------------------------------------------------------------------

// Settings of other files this load reads, looked up once (the record's own settings are shared
// through its header). A setting whose owner is not part of the build reads as its usual default.
const ConVarRef rova_slider_curve_max_length("rova_slider_curve_max_length");
const ConVarRef rova_stars_quorin_angles_sliders("rova_stars_quorin_angles_sliders");
const ConVarRef rova_slider_end_inside_check_offset("rova_slider_end_inside_check_offset");

// Every beatmap may produce at most this many slider judgement points (ticks and repeats) in all.
// The per-slider limits alone would still let 40000 maximal sliders ask for tens of gigabytes.
constexpr long long MAX_TOTAL_SLIDER_SCORING_TIMES = 1LL << 22;

// Times are 32-bit milliseconds: derived values saturate, and what is not a number is 0.
long clampTime(double value) { return saturatingCast<int32_t>(value); }

int truncateToInt(double value) { return saturatingCast<int32_t>(value); }

long clampLong32(long value) {
	return std::clamp<long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

// A text that is only a sign and at most maxDigits decimal digits (no blank, point or exponent).
[[gnu::always_inline]] inline bool plainDecimal(std::string_view text, size_t maxDigits, bool &negative, int64_t &magnitude) {
	negative = false;
	if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
		negative = text[0] == '-';
		text.remove_prefix(1);
	}
	if (text.empty() || text.size() > maxDigits) return false;
	magnitude = 0;
	for (char ch : text) {
		if (!RovaBeatmapText::LineScanner::isDigit(ch)) return false;
		magnitude = magnitude * 10 + (ch - '0');
	}
	return true;
}

// Runs f on the text as a C string: the piece of a line it is, up to a NUL byte it may hold.
template <typename F>
auto withCString(std::string_view text, F &&f) {
	char buffer[64];
	if (text.size() < sizeof(buffer)) {
		std::memcpy(buffer, text.data(), text.size());
		buffer[text.size()] = '\0';
		return f(buffer);
	}
	const std::string copy(text);
	return f(copy.c_str());
}

// strtof of the text, 0 for an empty one. A plain integer of up to seven digits (nearly every
// coordinate) is exact in a float, so it is that value without the conversion.
float textToFloat(std::string_view text) {
	if (text.empty()) return 0.0f;
	bool negative = false;
	int64_t magnitude = 0;
	if (plainDecimal(text, 7, negative, magnitude)) {
		const float value = static_cast<float>(magnitude);
		return negative ? -value : value;
	}
	return withCString(text, [](const char *c) { return std::strtof(c, nullptr); });
}

// strtol of the text in base 0 (hexadecimal, octal or decimal), saturated to 32 bits; 0 for an
// empty text. A plain decimal of up to nine digits without a leading zero is read directly.
int textToInt(std::string_view text) {
	if (text.empty()) return 0;
	const std::string_view digits = (text[0] == '+' || text[0] == '-') ? text.substr(1) : text;
	bool negative = false;
	int64_t magnitude = 0;
	if ((digits.size() == 1 || (!digits.empty() && digits[0] != '0')) && plainDecimal(text, 9, negative, magnitude))
		return static_cast<int>(negative ? -magnitude : magnitude);
	const long value = withCString(text, [](const char *c) { return std::strtol(c, nullptr, 0); });
	return static_cast<int>(clampLong32(value));
}

// The pieces of a text between the delimiters, empty ones kept; an empty text has none.
class Pieces {
public:
	Pieces(std::string_view text, char delimiter) : m_text(text), m_delimiter(delimiter), m_done(text.empty()) {}

	// The pieces of a line are short: a plain walk to the delimiter costs less than a call of
	// memchr for each.
	bool next(std::string_view &piece) {
		if (m_done) return false;
		size_t at = m_start;
		while (at != m_text.size() && m_text[at] != m_delimiter) at++;
		if (at == m_text.size()) {
			piece = m_text.substr(m_start);
			m_done = true;
		} else {
			piece = m_text.substr(m_start, at - m_start);
			m_start = at + 1;
		}
		return true;
	}

	// How many pieces the whole text has.
	static size_t count(std::string_view text, char delimiter) {
		return text.empty() ? 0 : static_cast<size_t>(std::count(text.begin(), text.end(), delimiter)) + 1;
	}

private:
	std::string_view m_text;
	char m_delimiter;
	size_t m_start = 0;
	bool m_done;
};

// A slider multiplier, tick rate or stack leniency the file gives must be a usable number; else
// the default stands (a zero or negative multiplier would make every slider endless).
float positiveOr(float value, float fallback) { return std::isfinite(value) && value > 0.0f ? value : fallback; }

// 32-bit PCG hash: the position offsets of the random mod.
uint32_t pcgHash(uint32_t input) {
	const uint32_t state = input * 747796405u + 2891336453u;
	const uint32_t word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
	return (word >> 22u) ^ word;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// parseBeatmapObjects
// ---------------------------------------------------------------------------------------------

RovaDatabaseBeatmap::ParsedObjects RovaDatabaseBeatmap::parseBeatmapObjects(const std::string &filePath, bool filePathIsInMemoryBeatmap) {
	const std::atomic<bool> dead{false};
	return parseBeatmapObjects(filePath, filePathIsInMemoryBeatmap, dead);
}

RovaDatabaseBeatmap::ParsedObjects RovaDatabaseBeatmap::parseBeatmapObjects(const std::string &filePath, bool filePathIsInMemoryBeatmap,
                                                                             const std::atomic<bool> &dead) {
	ParsedObjects c;

	const float maxLength = rova_slider_curve_max_length.getFloat(32768.0f);
	const int maxRepeats = rova_slider_max_repeats.getInt();
	const long long maxObjects = rova_beatmap_max_num_hitobjects.getInt();

	std::unique_ptr<File> file;
	std::string_view text;
	if (!RovaBeatmapText::readBeatmapText(filePath, filePathIsInMemoryBeatmap, file, text)) {
		c.errorCode = LOAD_RESULT_FILE_UNREADABLE;
		return c;
	}

	enum class Section { NONE, GENERAL, DIFFICULTY, EVENTS, TIMINGPOINTS, COLOURS, HITOBJECTS };
	Section section = Section::NONE;

	uint64_t timingPointSortHack = 0;
	int comboNumber = 1;
	int colorCounter = 1;
	int colorOffset = 0;
	int objectIndex = 0;

	// Coordinates and lengths of sliders stay within the curve bound.
	auto clampCoordinate = [maxLength](float v) { return std::trunc(std::clamp(v, -maxLength, maxLength)); };

	// The circle and slider lists grow to the count the rest of the text projects at their density
	// so far, not by doubling: a doubled list leaves its old blocks behind, which raises the load's
	// peak of memory by nearly the list's size again, and moves every object once more. (The
	// allocator hands a peak of more than twice a load's largest list back to the system after
	// every load, and the next load faults it all in again.)
	const char *hitObjectsStart = nullptr;
	auto makeRoom = [&](auto &list, const char *at) {
		const size_t size = list.size();
		if (size < list.capacity()) return;
		if (size < 256 || hitObjectsStart == nullptr || at <= hitObjectsStart) {
			list.reserve(std::max<size_t>(256, 2 * size));
			return;
		}
		const size_t read = static_cast<size_t>(at - hitObjectsStart), left = static_cast<size_t>(text.data() + text.size() - at);
		const size_t projected = std::max(size + size * left / read + size / 16, size + size / 8);
		// A projection from a dense start is capped by what the rest could hold (an object's line
		// takes more than 8 bytes) and by the object limit, at which the parse stops.
		const size_t cap = std::min(size + left / 8, static_cast<size_t>(std::max(0LL, maxObjects))) + 1;
		list.reserve(std::max(std::min(projected, cap), size + 1));
	};

	RovaBeatmapText::BracketLines brackets(text);
	RovaBeatmapText::forEachLine(text, !filePathIsInMemoryBeatmap, [&](std::string_view lineView) {
		if (dead.load()) {
			c.errorCode = LOAD_RESULT_INTERRUPTED;
			return false;
		}

		if (RovaBeatmapText::isComment(lineView)) return true;

		// Only a line with a bracket can name a section.
		if (brackets.has(lineView)) {
			using RovaBeatmapText::contains;
			if (contains(lineView, "[General]"))
				section = Section::GENERAL;
			else if (contains(lineView, "[Difficulty]"))
				section = Section::DIFFICULTY;
			else if (contains(lineView, "[Events]"))
				section = Section::EVENTS;
			else if (contains(lineView, "[TimingPoints]"))
				section = Section::TIMINGPOINTS;
			else if (contains(lineView, "[Colours]"))
				section = Section::COLOURS;
			else if (contains(lineView, "[HitObjects]")) {
				section = Section::HITOBJECTS;
				if (hitObjectsStart == nullptr) hitObjectsStart = lineView.data();
			}
		}

		switch (section) {
			case Section::NONE: {
				int version = 0;
				if (RovaBeatmapText::parseVersionLine(lineView, version)) c.version = version;
				break;
			}

			case Section::GENERAL: {
				float value = 0.0f;
				if (RovaBeatmapText::keyFloat(lineView, "StackLeniency", value)) c.stackLeniency = value;
				break;
			}

			case Section::DIFFICULTY: {
				float value = 0.0f;
				if (RovaBeatmapText::keyFloat(lineView, "SliderMultiplier", value)) c.sliderMultiplier = positiveOr(value, 1.0f);
				if (RovaBeatmapText::keyFloat(lineView, "SliderTickRate", value)) c.sliderTickRate = positiveOr(value, 1.0f);
				break;
			}

			case Section::EVENTS: {
				RovaBeatmapText::LineScanner scan(lineView);
				int32_t v[3] = {};
				if (scan.readInts(v, 3) && v[0] == 2) c.breaks.push_back(BreakData{v[1], v[2]});
				break;
			}

			case Section::TIMINGPOINTS: {
				TimingPoint tp;
				if (RovaBeatmapText::parseTimingPointLine(lineView, timingPointSortHack, tp, text.data() + text.size())) {
					c.timingpoints.push_back(tp);
					timingPointSortHack++;
				}
				break;
			}

			case Section::COLOURS: {
				RovaBeatmapText::LineScanner scan(lineView);
				int32_t index = 0, r = 0, g = 0, b = 0;
				if (scan.space().literal("Combo") && scan.readInt(index) && scan.separator(":") && scan.readInt(r) && scan.separator(",") &&
				    scan.readInt(g) && scan.separator(",") && scan.readInt(b))
					c.combocolors.push_back(COLOR(255, r, g, b));
				break;
			}

			case Section::HITOBJECTS: {
				// x, y, time, type, hitSound; x and y may be written as decimals.
				int32_t v[5] = {};
				if (!RovaBeatmapText::readHitObjectFields(lineView, v, text.data() + text.size())) {
					RovaBeatmapText::LineScanner floats(lineView);
					float fx = 0.0f, fy = 0.0f;
					if (!(floats.readFloat(fx) && floats.separator(",") && floats.readFloat(fy) && floats.separator(",") &&
					      floats.readInts(v + 2, 3)))
						break;
					v[0] = truncateToInt(fx);
					v[1] = truncateToInt(fy);
				}
				const int x = v[0], y = v[1], type = v[3], hitSound = v[4];
				const long time = v[2];

				if (!(type & 0x8)) {
					const int index = objectIndex++;
					if (type & 0x4) {
						if (index > 0) colorCounter++;
						comboNumber = 1;
						colorOffset += (type >> 4) & 7;
					}
				} else if (type & 0x4) {
					comboNumber = 1;
					colorOffset += (type >> 4) & 7;
				}

				if (type & 0x1) {
					makeRoom(c.hitcircles, lineView.data());
					c.hitcircles.push_back(HitCircleData{x, y, time, hitSound, comboNumber, colorCounter, colorOffset, false});
					comboNumber++;
				} else if (type & (0x2 | 0x8)) {
					// Sliders and spinners read the rest of the line in its comma-separated pieces, in place;
					// the first nine are all they use, and how many of them there are (a line of more
					// pieces counts as nine) all they ask of the count.
					size_t tokenCount = 0;
					std::string_view tokens[9];
					{
						Pieces pieces(lineView, ',');
						while (tokenCount < std::size(tokens) && pieces.next(tokens[tokenCount])) tokenCount++;
					}
					// A line that is refused is logged as a C string would print it.
					const auto lineText = [lineView] { return std::string(lineView); };
					if (type & 0x2) {
						if (tokenCount < 8) {
							Engine::debugLog("Invalid slider in beatmap: %s\n\ncurLine = %s\n", filePath.c_str(), lineText().c_str());
							break;
						}

						const std::string_view curve = tokens[5];
						if (curve.empty()) {
							Engine::debugLog("Invalid slider tokens: %s\n\nIn beatmap: %s\n", lineText().c_str(), filePath.c_str());
							break;
						}

						// The curve type, then its points "x:y".
						SliderData sd;
						const size_t curvePieces = Pieces::count(curve, '|');
						sd.points.reserve(curvePieces + 1);
						Pieces pieces(curve, '|');
						std::string_view piece;
						pieces.next(piece);
						sd.type = piece.empty() ? '\0' : piece[0];
						while (pieces.next(piece)) {
							// "x:y": one colon, and no exponent in either number; one walk over the piece.
							size_t colon = 0, colons = 0;
							bool exponent = false;
							for (size_t i = 0; i < piece.size(); i++) {
								if (piece[i] == ':') {
									if (colons++ == 0) colon = i;
								} else if (piece[i] == 'E' || piece[i] == 'e') {
									exponent = true;
								}
							}
							const bool valid = colons == 1 && !exponent;
							const float px = valid ? textToFloat(piece.substr(0, colon)) : 0.0f;
							const float py = valid ? textToFloat(piece.substr(colon + 1)) : 0.0f;
							// Text that is no number is no coordinate either.
							if (!valid || std::isnan(px) || std::isnan(py)) {
								Engine::debugLog("Invalid slider positions: %s\n\nIn Beatmap: %s\n", lineText().c_str(), filePath.c_str());
								continue;
							}
							sd.points.emplace_back(clampCoordinate(px), clampCoordinate(py));
						}

						// The slider starts at its own position.
						const Vector2 head(clampCoordinate(static_cast<float>(x)), clampCoordinate(static_cast<float>(y)));
						if (sd.points.empty())
							sd.points.push_back(head);
						else if (sd.points[0] != head)
							sd.points.insert(sd.points.begin(), head);
						if (curvePieces == 1) sd.points.push_back(sd.points[0]);

						sd.repeat = std::clamp(truncateToInt(textToFloat(tokens[6])), -maxRepeats, maxRepeats);
						if (sd.repeat < 0) sd.repeat = 0;

						const float pixelLength = textToFloat(tokens[7]);
						sd.pixelLength = std::isnan(pixelLength) ? 0.0f : std::clamp(pixelLength, -maxLength, maxLength);

						if (tokenCount > 8) {
							Pieces edges(tokens[8], '|');
							for (std::string_view edge; edges.next(edge);) sd.hitSounds.push_back(textToInt(edge));
						}

						sd.x = x;
						sd.y = y;
						sd.time = time;
						sd.sampleType = hitSound;
						sd.comboNumber = comboNumber++;
						sd.colorCounter = colorCounter;
						sd.colorOffset = colorOffset;
						makeRoom(c.sliders, lineView.data());
						c.sliders.push_back(std::move(sd));
					} else {
						if (tokenCount < 6) {
							Engine::debugLog("Invalid spinner in beatmap: %s\n\ncurLine = %s\n", filePath.c_str(), lineText().c_str());
							break;
						}
						const float endTime = textToFloat(tokens[5]);
						c.spinners.push_back(SpinnerData{x, y, time, hitSound, std::isnan(endTime) ? time : clampTime(endTime)});
					}
				}

				// Stop as soon as the limit is passed: the outcome is the same error, without first
				// holding a crafted file's millions of objects.
				if (static_cast<long long>(c.hitcircles.size() + c.sliders.size() + c.spinners.size()) > maxObjects) {
					c.errorCode = LOAD_RESULT_TOO_MANY_HITOBJECTS;
					return false;
				}
				break;
			}
		}
		return true;
	});

	if (c.errorCode == LOAD_RESULT_OK) RovaBeatmapText::sortTimingPoints(c.timingpoints);
	return c;
}

// ---------------------------------------------------------------------------------------------
// computeSliderTimesAndTicks
// ---------------------------------------------------------------------------------------------

int RovaDatabaseBeatmap::computeSliderTimesAndTicks(int version, std::vector<SliderData> &sliders, const std::vector<TimingPoint> &timingpoints,
                                                    float sliderMultiplier, float sliderTickRate) {
	const std::atomic<bool> dead{false};
	return computeSliderTimesAndTicks(version, sliders, timingpoints, sliderMultiplier, sliderTickRate, dead);
}

int RovaDatabaseBeatmap::computeSliderTimesAndTicks(int version, std::vector<SliderData> &sliders, const std::vector<TimingPoint> &timingpoints,
                                                    float sliderMultiplier, float sliderTickRate, const std::atomic<bool> &dead) {
	if (timingpoints.empty()) return LOAD_RESULT_NO_TIMINGPOINTS;

	sliderMultiplier = positiveOr(sliderMultiplier, 1.0f);
	sliderTickRate = positiveOr(sliderTickRate, 1.0f);

	const int maxTicks = rova_slider_max_ticks.getInt();
	const long long maxScoringTimes = rova_beatmap_max_num_slider_scoringtimes.getInt();
	const bool scoringTimes = rova_stars_quorin_angles_sliders.getBool(true);
	const long endInsideCheckOffset = rova_slider_end_inside_check_offset.getInt(36);

	uint64_t scoringTimeSortHack = 0;
	long long totalScoringTimes = 0;
	const TimingLookup timing(timingpoints);

	for (SliderData &s : sliders) {
		if (dead.load()) return LOAD_RESULT_INTERRUPTED;

		s.ticks.clear();
		s.scoringTimesForStarCalculation.clear();

		const TimingInfo t = timing.at(static_cast<uint32_t>(s.time));

		// A zero, negative or broken beat length cannot stretch a slider without bound: the
		// duration of one span is at least 1 ms and stays within the 32-bit time range.
		const double span = static_cast<double>(t.beatLength) * (s.pixelLength / sliderMultiplier) / 100.0;
		s.sliderTimeWithoutRepeats = std::isfinite(span) ? static_cast<float>(std::clamp(span, 1.0, 2147483647.0)) : 1.0f;
		s.sliderTime = static_cast<float>(std::min(static_cast<double>(s.sliderTimeWithoutRepeats) * s.repeat, 2147483647.0));

		// Ticks keep their beat spacing under inherited velocity changes from version 8 on.
		float tickDistance = (100.0f * sliderMultiplier) / sliderTickRate;
		if (version >= 8) {
			const float divisor = t.beatLengthBase == 0.0f ? t.beatLength : t.beatLength / t.beatLengthBase;
			if (std::isfinite(divisor) && divisor != 0.0f) tickDistance /= divisor;
		}
		const float tickFraction = s.pixelLength == 0.0f ? tickDistance : tickDistance / s.pixelLength;

		const double ticksFit = std::ceil(static_cast<double>(s.pixelLength) / tickDistance) - 1.0;
		const int tickCount = std::min(maxTicks, std::isfinite(ticksFit) ? truncateToInt(ticksFit) : 0);
		if (tickCount > 0 && !t.isNaN && !std::isnan(s.pixelLength) && !std::isnan(tickDistance)) {
			// No tick within the last 10 ms of the slider.
			const float velocity = t.beatLength > 0.0f ? sliderMultiplier * 100.0f * 1000.0f / t.beatLength : sliderMultiplier * 100.0f;
			const float minDistanceFromEnd = velocity * 0.01f;

			float remaining = s.pixelLength;
			float fraction = 0.0f;
			while (static_cast<int>(s.ticks.size()) < tickCount) {
				remaining -= tickDistance;
				if (remaining <= minDistanceFromEnd) break;
				fraction += tickFraction;
				s.ticks.push_back(fraction);
			}
		}

		const long long judgements = static_cast<long long>(s.ticks.size()) * std::abs(s.repeat);
		if (judgements > maxScoringTimes) return LOAD_RESULT_TOO_MANY_HITOBJECTS;
		totalScoringTimes += judgements + std::max(0, s.repeat - 1);
		if (totalScoringTimes > MAX_TOTAL_SLIDER_SCORING_TIMES) return LOAD_RESULT_TOO_MANY_HITOBJECTS;

		if (!scoringTimes) continue;

		const double spanTime = s.sliderTimeWithoutRepeats;
		auto add = [&](SliderScoringTime::TYPE type, double time) {
			s.scoringTimesForStarCalculation.push_back(SliderScoringTime{type, clampTime(time), scoringTimeSortHack++});
		};
		for (int j = 1; j < s.repeat; j++) add(SliderScoringTime::TYPE::REPEAT, static_cast<double>(s.time) + clampTime(j * spanTime));
		for (int j = 0; j < s.repeat; j++) {
			const long spanStart = s.time + clampTime(j * spanTime);
			for (const float f : s.ticks) {
				const float g = j % 2 == 0 ? f : 1.0f - f;
				add(SliderScoringTime::TYPE::TICK, static_cast<double>(clampTime(spanTime * g)) + spanStart);
			}
		}
		const long sliderEnd = clampTime(static_cast<double>(s.time) + clampTime(s.sliderTime));
		const long halfWay = clampTime(static_cast<double>(s.time) + clampTime(s.sliderTime) / 2);
		add(SliderScoringTime::TYPE::END, static_cast<double>(std::max(sliderEnd - endInsideCheckOffset, halfWay)));

		std::sort(s.scoringTimesForStarCalculation.begin(), s.scoringTimesForStarCalculation.end(),
		          [](const SliderScoringTime &a, const SliderScoringTime &b) { return a.time != b.time ? a.time < b.time : a.sortHack < b.sortHack; });
	}

	return LOAD_RESULT_OK;
}

// ---------------------------------------------------------------------------------------------
// loadDifficultyHitObjects
// ---------------------------------------------------------------------------------------------

namespace {

using DiffObject = RovaDifficultyHitObject;

// Circles and spinners count once; a slider counts its head, each repeat, its end and every tick
// of every span.
int maxPossibleComboOf(size_t circles, const std::vector<RovaDatabaseBeatmap::SliderData> &sliders, size_t spinners) {
	long long combo = static_cast<long long>(circles + spinners);
	for (const RovaDatabaseBeatmap::SliderData &s : sliders)
		combo += (s.repeat < 1 ? 2 : static_cast<long long>(s.repeat) + 1) + static_cast<long long>(s.ticks.size()) * (s.repeat < 1 ? 1 : s.repeat);
	return static_cast<int>(std::min<long long>(combo, std::numeric_limits<int>::max()));
}

// The largest ScoreV2 combo part: every object judged perfectly in time order (creation order,
// circles before sliders before spinners, on equal times). A slider's repeats and ticks raise the
// combo before its end is scored.
uint64_t scoreV2ComboPortionMaximumOf(const RovaDatabaseBeatmap::ParsedObjects &c) {
	struct Entry {
		long time;
		long long judgements;  // repeats and ticks of a slider; -1 for a circle or a spinner
	};
	std::vector<Entry> entries;
	entries.reserve(c.hitcircles.size() + c.sliders.size() + c.spinners.size());
	for (const RovaDatabaseBeatmap::HitCircleData &h : c.hitcircles) entries.push_back({h.time, -1});
	for (const RovaDatabaseBeatmap::SliderData &s : c.sliders) {
		// The slider's judged events: a repeat between spans and every tick of every span.
		const long long spans = std::max(0, s.repeat);
		entries.push_back({s.time, std::max(0LL, spans - 1) + static_cast<long long>(s.ticks.size()) * spans});
	}
	for (const RovaDatabaseBeatmap::SpinnerData &sp : c.spinners) entries.push_back({sp.time, -1});
	std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.time < b.time; });

	double total = 0.0;
	long long combo = 0;
	for (const Entry &e : entries) {
		if (e.judgements < 0) {
			total += std::trunc(300.0 * (1.0 + static_cast<double>(std::max(0LL, combo - 1)) / 10.0));
			combo++;
		} else {
			total += std::trunc(300.0 * (1.0 + static_cast<double>(std::max(0LL, combo + e.judgements)) / 10.0));
			combo += e.judgements + 2;
		}
	}
	return total >= 18446744073709551616.0 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(total);
}

// One list's objects in time order, ties in file order: the list's own order, which nearly always
// is time order already, else an order of its indices sorted once.
template <class List>
class TimeOrder {
public:
	explicit TimeOrder(List &list) : m_objects(list.data()), m_count(list.size()) {
		auto earlier = [](const auto &a, const auto &b) { return timeOf(a) < timeOf(b); };
		if (!std::is_sorted(list.begin(), list.end(), earlier)) {
			m_sorted.resize(list.size());
			for (size_t i = 0; i < list.size(); i++) m_sorted[i] = static_cast<uint32_t>(i);
			std::stable_sort(m_sorted.begin(), m_sorted.end(), [&](uint32_t a, uint32_t b) { return earlier(list[a], list[b]); });
			m_order = m_sorted.data();
		}
		findNext();
	}

	// The time of the next object, past every object's time once all are taken.
	int64_t nextTime() const { return m_nextTime; }
	// The next object; the order moves on.
	auto &take() {
		auto &object = m_objects[indexOf(m_taken)];
		m_taken++;
		findNext();
		return object;
	}

private:
	static int32_t timeOf(const auto &object) { return static_cast<int32_t>(object.time); }
	size_t indexOf(size_t k) const { return m_order != nullptr ? m_order[k] : k; }
	void findNext() { m_nextTime = m_taken < m_count ? timeOf(m_objects[indexOf(m_taken)]) : std::numeric_limits<int64_t>::max(); }

	typename List::value_type *m_objects;
	size_t m_count;
	std::vector<uint32_t> m_sorted;
	const uint32_t *m_order = nullptr;  // into m_sorted; none: the list's own order
	size_t m_taken = 0;
	int64_t m_nextTime = 0;
};

}  // namespace

RovaDatabaseBeatmap::DifficultyObjectsResult RovaDatabaseBeatmap::loadDifficultyHitObjects(const std::string &filePath, float AR, float CS,
                                                                                           float speedMultiplier, bool calculateStarsInaccurately) {
	const std::atomic<bool> dead{false};
	return loadDifficultyHitObjects(filePath, AR, CS, speedMultiplier, calculateStarsInaccurately, dead);
}

RovaDatabaseBeatmap::DifficultyObjectsResult RovaDatabaseBeatmap::loadDifficultyHitObjects(const std::string &filePath, float AR, float CS,
                                                                                           float speedMultiplier, bool calculateStarsInaccurately,
                                                                                           const std::atomic<bool> &dead) {
	DifficultyObjectsResult result;

	ParsedObjects c = parseBeatmapObjects(filePath, false, dead);
	if (c.errorCode != LOAD_RESULT_OK) {
		result.errorCode = c.errorCode;
		return result;
	}
	result.errorCode = computeSliderTimesAndTicks(c.version, c.sliders, c.timingpoints, c.sliderMultiplier, c.sliderTickRate, dead);
	if (result.errorCode != LOAD_RESULT_OK) return result;

	result.maxPossibleCombo = maxPossibleComboOf(c.hitcircles.size(), c.sliders, c.spinners.size());

	// The records in time order, ties in the order circles, sliders, spinners, each in file order:
	// the three lists in time order merged, each record made once, in its place.
	TimeOrder circles(c.hitcircles);
	TimeOrder sliders(c.sliders);
	TimeOrder spinners(c.spinners);
	std::vector<DiffObject> &objects = result.diffobjects;
	const size_t count = c.hitcircles.size() + c.sliders.size() + c.spinners.size();
	objects.reserve(count);
	// Beatmaps with very many sliders get their curves one at a time during the star calculation.
	const bool calculateCurves = c.sliders.size() < 5000;
	const bool stacking = rova_stars_stacking.getBool() && !calculateStarsInaccurately;
	const bool scaling = speedMultiplier > 0.0f && speedMultiplier != 1.0f && std::isfinite(speedMultiplier);
	RovaDifficultyStackingInput stackingInput;
	if (stacking) stackingInput.reserve(count);
	// Each record as it is made, while it is at hand: what the stacking reads of it, then its times
	// divided by the speed. The stacking works in the beatmap's own times from its own lists, and
	// moves only positions, so the list is walked once.
	auto finish = [&](DiffObject &o) {
		if (stacking) stackingInput.add(o);
		if (!scaling) return;
		o.time = static_cast<int32_t>(clampTime(o.time / speedMultiplier));
		o.endTime = static_cast<int32_t>(clampTime(o.endTime / speedMultiplier));
		if (!calculateStarsInaccurately) {
			o.spanDuration /= speedMultiplier;
			for (DiffObject::SLIDER_SCORING_TIME &st : o.scoringTimes) st.time = static_cast<int32_t>(clampTime(st.time / speedMultiplier));
		}
	};
	while (objects.size() < count) {
		if (dead.load()) {
			result.errorCode = LOAD_RESULT_INTERRUPTED;
			return result;
		}
		if (circles.nextTime() <= sliders.nextTime() && circles.nextTime() <= spinners.nextTime()) {
			const HitCircleData &h = circles.take();
			finish(objects.emplace_back(DiffObject::TYPE::CIRCLE, Vector2(static_cast<float>(h.x), static_cast<float>(h.y)),
			                            static_cast<int32_t>(h.time)));
		} else if (sliders.nextTime() <= spinners.nextTime()) {
			SliderData &s = sliders.take();
			std::vector<DiffObject::SLIDER_SCORING_TIME> scoringTimes;
			std::vector<Vector2> points;
			if (!calculateStarsInaccurately) {
				scoringTimes.reserve(s.scoringTimesForStarCalculation.size());
				for (const SliderScoringTime &st : s.scoringTimesForStarCalculation)
					scoringTimes.push_back(DiffObject::SLIDER_SCORING_TIME{static_cast<DiffObject::SLIDER_SCORING_TIME::TYPE>(st.type),
					                                                      static_cast<int32_t>(st.time)});
				points = std::move(s.points);
			}
			const int32_t endTime = static_cast<int32_t>(clampTime(static_cast<double>(s.time) + clampTime(s.sliderTime)));
			finish(objects.emplace_back(DiffObject::TYPE::SLIDER, Vector2(static_cast<float>(s.x), static_cast<float>(s.y)),
			                            static_cast<int32_t>(s.time), endTime, s.sliderTimeWithoutRepeats, s.type, points, s.pixelLength,
			                            std::move(scoringTimes), s.repeat, !calculateStarsInaccurately && calculateCurves));
		} else {
			const SpinnerData &sp = spinners.take();
			finish(objects.emplace_back(DiffObject::TYPE::SPINNER, Vector2(static_cast<float>(sp.x), static_cast<float>(sp.y)),
			                            static_cast<int32_t>(sp.time), static_cast<int32_t>(sp.endTime)));
		}
	}

	if (stacking && !stackDifficultyObjects(objects, std::move(stackingInput), c.version, AR, CS, c.stackLeniency, dead)) {
		result.errorCode = LOAD_RESULT_INTERRUPTED;
		return result;
	}

	return result;
}

// ---------------------------------------------------------------------------------------------
// load
// ---------------------------------------------------------------------------------------------

RovaDatabaseBeatmap::GameplayLoadResult RovaDatabaseBeatmap::load(RovaDatabaseBeatmap *difficulty, RovaBeatmap *beatmap) {
	(void)beatmap;
	GameplayLoadResult result;

	if (!difficulty->loadMetadata()) {
		result.errorCode = LOAD_RESULT_METADATA_FAILED;
		return result;
	}

	ParsedObjects c = parseBeatmapObjects(difficulty->filePath, difficulty->filePathIsInMemoryBeatmap);
	if (c.errorCode != LOAD_RESULT_OK) {
		result.errorCode = c.errorCode;
		return result;
	}

	result.breaks = std::move(c.breaks);
	result.combocolors = std::move(c.combocolors);

	difficulty->timingpoints = c.timingpoints;
	difficulty->version = c.version;
	difficulty->sliderMultiplier = c.sliderMultiplier;
	difficulty->sliderTickRate = c.sliderTickRate;
	difficulty->stackLeniency = c.stackLeniency;

	if (difficulty->timingpoints.empty()) {
		result.errorCode = LOAD_RESULT_NO_TIMINGPOINTS;
		return result;
	}

	difficulty->numCircles = static_cast<int>(c.hitcircles.size());
	difficulty->numSliders = static_cast<int>(c.sliders.size());
	difficulty->numSpinners = static_cast<int>(c.spinners.size());
	difficulty->numObjects = difficulty->numCircles + difficulty->numSliders + difficulty->numSpinners;
	if (difficulty->numObjects < 1) {
		result.errorCode = LOAD_RESULT_NO_HITOBJECTS;
		return result;
	}

	result.errorCode = computeSliderTimesAndTicks(c.version, c.sliders, c.timingpoints, c.sliderMultiplier, c.sliderTickRate);
	if (result.errorCode != LOAD_RESULT_OK) return result;

	const int fixedSeed = rova_mod_random_seed.getInt();
	result.randomSeed = fixedSeed != 0 ? fixedSeed : static_cast<int>(std::random_device{}());

	// The position mods change the data the objects are created from.
	const bool random = rova_mod_random.getBool();
	const uint32_t seed = static_cast<uint32_t>(result.randomSeed);
	auto hash = [seed](long v) { return pcgHash(static_cast<uint32_t>(v) + seed); };

	if (random) {
		const float px = rova_mod_random_circle_offset_x_percent.getFloat();
		const float py = rova_mod_random_circle_offset_y_percent.getFloat();
		for (HitCircleData &h : c.hitcircles) {
			h.x = std::clamp(h.x - truncateToInt(px * static_cast<float>(hash(h.x) & 511) / 8.0f), 0, 512);
			h.y = std::clamp(h.y - truncateToInt(py * static_cast<float>(hash(h.y) % 384) / 8.0f), 0, 384);
		}
	}

	const bool removeTicks = rova_mod_strict_tracking.getBool() && rova_mod_strict_tracking_remove_slider_ticks.getBool();
	const bool reverse = rova_mod_reverse_sliders.getBool();
	for (SliderData &sd : c.sliders) {
		if (removeTicks) sd.ticks.clear();
		if (random) {
			const float px = rova_mod_random_slider_offset_x_percent.getFloat();
			const float py = rova_mod_random_slider_offset_y_percent.getFloat();
			for (Vector2 &p : sd.points) {
				const float dx = static_cast<float>(truncateToInt(px * static_cast<float>(hash(truncateToInt(p.x)) & 511) / 3.0f));
				const float dy = static_cast<float>(truncateToInt(py * static_cast<float>(hash(truncateToInt(p.y)) % 384) / 3.0f));
				p.x = static_cast<float>(std::clamp(truncateToInt(p.x - dx), 0, 512));
				p.y = static_cast<float>(std::clamp(truncateToInt(p.y - dy), 0, 384));
			}
		}
		if (reverse) std::reverse(sd.points.begin(), sd.points.end());
	}

	if (random) {
		const float px = rova_mod_random_spinner_offset_x_percent.getFloat();
		const float py = rova_mod_random_spinner_offset_y_percent.getFloat();
		for (SpinnerData &sp : c.spinners) {
			uint32_t h = hash(sp.x);
			float d = static_cast<float>(h & 511) / 1.25f;
			if (h & 1) d = -d;
			sp.x = std::clamp(sp.x - truncateToInt(px * d), 0, 512);
			h = hash(sp.y);
			d = static_cast<float>(h % 384) / 1.25f;
			if (h & 1) d = -d;
			sp.y = std::clamp(sp.y - truncateToInt(py * d), 0, 384);
		}
	}

	result.maxPossibleCombo = maxPossibleComboOf(c.hitcircles.size(), c.sliders, c.spinners.size());

	if (m_rova_debug_pp_ref != nullptr && m_rova_debug_pp_ref->getBool() && beatmap != nullptr) showDebugPP(difficulty, beatmap, result);

	// The play length, when nothing else knew it: the end of the last object.
	if (difficulty->lengthMS == 0) {
		long lastTime = std::numeric_limits<long>::min();
		long lastEnd = 0;
		auto consider = [&](long time, long end) {
			if (time >= lastTime) {
				lastTime = time;
				lastEnd = end;
			}
		};
		for (const HitCircleData &h : c.hitcircles) consider(h.time, h.time);
		for (const SliderData &sd : c.sliders) consider(sd.time, clampTime(static_cast<double>(sd.time) + clampTime(sd.sliderTime)));
		for (const SpinnerData &sp : c.spinners) consider(sp.time, sp.endTime);
		difficulty->lengthMS = static_cast<uint32_t>(std::max<long>(0, lastEnd));
	}

	result.scoreV2ComboPortionMaximum = scoreV2ComboPortionMaximumOf(c);

	result.hitcircles = std::move(c.hitcircles);
	result.sliders = std::move(c.sliders);
	result.spinners = std::move(c.spinners);

	Engine::debugLog("RovaDatabaseBeatmap::load() loaded %i hitobjects\n", difficulty->numObjects);
	return result;
}

// The stars and the full-combo pp of the difficulty as it is about to be played, in a message box.
void RovaDatabaseBeatmap::showDebugPP(RovaDatabaseBeatmap *difficulty, RovaBeatmap *beatmap, const GameplayLoadResult &result) {
	Rova *app = beatmap->getApp();
	const float speed = app != nullptr ? app->getSpeedMultiplier() : 1.0f;
	DifficultyObjectsResult diff = loadDifficultyHitObjects(difficulty->filePath, beatmap->getAR(), beatmap->getCS(), speed);
	double aim = 0.0, aimSliderFactor = 0.0, speedStars = 0.0, speedNotes = 0.0;
	const bool relax = app != nullptr && app->getModRelax();
	const bool touchDevice = app != nullptr && app->getModTD();
	const double stars = RovaDifficultyCalculator::calculateStars(diff.diffobjects, beatmap->getCS(), beatmap->getOD(), speed, relax, touchDevice,
	                                                              &aim, &aimSliderFactor, &speedStars, &speedNotes);
	const int modsLegacy = app != nullptr && app->getScore() != nullptr ? static_cast<int>(app->getScore()->getModsLegacy()) : 0;
	const double pp = RovaDifficultyCalculator::calculatePPForBeatmap(beatmap, modsLegacy, speed, aim, aimSliderFactor, speedStars, speedNotes,
	                                                                  difficulty->numObjects, difficulty->numCircles, difficulty->numSliders,
	                                                                  difficulty->numSpinners, result.maxPossibleCombo, -1, 0, -1, 0, 0);
	Engine::showMessageInfo("PP", EngineString::format("pp = %f, stars = %f, aimstars = %f, speedstars = %f, %i circles, %i sliders, %i spinners, "
	                                                   "%i hitobjects, maxcombo = %i",
	                                                   pp, stars, aim, speedStars, difficulty->numCircles, difficulty->numSliders,
	                                                   difficulty->numSpinners, difficulty->numObjects, result.maxPossibleCombo));
}
