// The beatmap record: construction, the set summary, the timing lookup and the metadata parser.
#include "data/RovaDatabaseBeatmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "ConVar.h"
#include "Engine.h"
#include "File.h"
#include "Md5.h"
#include "SaturatingCast.h"
#include "data/RovaBeatmapText.h"

// Builds beatmap records, fills them from the beatmap text, summarises a set of difficulties and
// answers which timing applies at a position. A load reads the whole text once, hashes it, walks
// its lines with a current section that decides how each line is parsed, then sorts the timing
// points and derives the tempo range from them. Set values come from the difficulties' own, so
// these must be loaded first, or updateSetHeuristics called afterwards. Timing can be asked by a
// plain scan or through a prebuilt index; both pick list indices and hand them to the same helper,
// so their answers agree.
ConVar rova_mod_random("rova_mod_random", false, FCVAR_NONVANILLA);
ConVar rova_mod_random_seed("rova_mod_random_seed", 0, FCVAR_NONE,
                            "0 = random seed every reload, any other value will force that value to be used as the seed");
ConVar rova_mod_random_circle_offset_x_percent("rova_mod_random_circle_offset_x_percent", 1.0f, FCVAR_NONE,
                                               "how much the randomness affects things");
ConVar rova_mod_random_circle_offset_y_percent("rova_mod_random_circle_offset_y_percent", 1.0f, FCVAR_NONE,
                                               "how much the randomness affects things");
ConVar rova_mod_random_slider_offset_x_percent("rova_mod_random_slider_offset_x_percent", 1.0f, FCVAR_NONE,
                                               "how much the randomness affects things");
ConVar rova_mod_random_slider_offset_y_percent("rova_mod_random_slider_offset_y_percent", 1.0f, FCVAR_NONE,
                                               "how much the randomness affects things");
ConVar rova_mod_random_spinner_offset_x_percent("rova_mod_random_spinner_offset_x_percent", 1.0f, FCVAR_NONE,
                                                "how much the randomness affects things");
ConVar rova_mod_random_spinner_offset_y_percent("rova_mod_random_spinner_offset_y_percent", 1.0f, FCVAR_NONE,
                                                "how much the randomness affects things");
ConVar rova_mod_reverse_sliders("rova_mod_reverse_sliders", false, FCVAR_NONVANILLA);
ConVar rova_mod_strict_tracking("rova_mod_strict_tracking", false, FCVAR_NONVANILLA);
ConVar rova_mod_strict_tracking_remove_slider_ticks(
    "rova_mod_strict_tracking_remove_slider_ticks", false, FCVAR_CHEAT,
    "whether the strict tracking mod should remove slider ticks or not, this changed after its initial implementation in zirra");
ConVar rova_show_approach_circle_on_first_hidden_object("rova_show_approach_circle_on_first_hidden_object", true, FCVAR_NONE);
ConVar rova_stars_stacking("rova_stars_stacking", true, FCVAR_NONE, "respect hitobject stacking before calculating stars/pp");
ConVar rova_slider_max_repeats("rova_slider_max_repeats", 9000, FCVAR_CHEAT,
                               "maximum number of repeats allowed per slider (clamp range)");
ConVar rova_slider_max_ticks("rova_slider_max_ticks", 2048, FCVAR_CHEAT,
                             "maximum number of ticks allowed per slider (clamp range)");
ConVar rova_number_max("rova_number_max", 0, FCVAR_NONE,
                       "0 = disabled, 1/2/3/4/etc. limits visual circle numbers to this number");
ConVar rova_ignore_beatmap_combo_numbers("rova_ignore_beatmap_combo_numbers", false, FCVAR_NONE,
                                         "may be used in conjunction with rova_number_max");
// Besides being the limit loadMetadata checks, this is the version a new record starts with, so a
// text without a version line keeps it. At the default, 128 still loads and 129 is refused.
ConVar rova_beatmap_version("rova_beatmap_version", 128, FCVAR_NONE,
                            "maximum supported .rova file version, above this will simply not load (this was 14 but got "
                            "bumped to 128 due to zirra backports)");
ConVar rova_beatmap_max_num_hitobjects(
    "rova_beatmap_max_num_hitobjects", 40000, FCVAR_NONE,
    "maximum number of total allowed hitobjects per beatmap (prevent crashing on deliberate game-breaking beatmaps)");
ConVar rova_beatmap_max_num_slider_scoringtimes(
    "rova_beatmap_max_num_slider_scoringtimes", 32768, FCVAR_NONE,
    "maximum number of slider score increase events allowed per slider (prevent crashing on deliberate game-breaking "
    "beatmaps)");

// These stay null until the first record is constructed, so code that reads them earlier, or reads
// a setting that does not exist, has to handle null.
ConVar *RovaDatabaseBeatmap::m_rova_slider_curve_max_length_ref = nullptr;
ConVar *RovaDatabaseBeatmap::m_rova_stars_quorin_angles_sliders_ref = nullptr;
ConVar *RovaDatabaseBeatmap::m_rova_stars_stacking_ref = nullptr;
ConVar *RovaDatabaseBeatmap::m_rova_debug_pp_ref = nullptr;
ConVar *RovaDatabaseBeatmap::m_rova_slider_end_inside_check_offset_ref = nullptr;

// Records are created on loader threads as well as on the main thread.
std::atomic<uint64_t> RovaDatabaseBeatmap::sortHackCounter{0};

namespace {

// Null either when the registry pointer itself is unset or when the lookup finds nothing.
ConVar *findConVar(const char *name) { return convar != nullptr ? convar->getConVarByName(name, false) : nullptr; }

const ConVarRef rova_debug("rova_debug");

bool isDebug() { return rova_debug.getBool(false); }

// Halves round away from zero, so 187.5 becomes 188. The quotient passed in can exceed the int
// range when a beat length is tiny (60000 / 0.000001 is 6e10), and a plain cast of such a value
// would be undefined behaviour.
int roundToInt(float value) { return saturatingCast<int32_t>(std::round(static_cast<double>(value))); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the set summary
// ---------------------------------------------------------------------------------------------

RovaDatabaseBeatmap::RovaDatabaseBeatmap(Rova *app, std::string filePath, std::string folder, bool filePathIsInMemoryBeatmap)
    : version(rova_beatmap_version.getInt()),
      app(app),
      folder(std::move(folder)),
      filePath(std::move(filePath)),
      filePathIsInMemoryBeatmap(filePathIsInMemoryBeatmap),
      sortHack(sortHackCounter++) {
	// Adding the creation number gives records without a known time distinct values in creation
	// order: the later one counts as newer. It is done in the body, after sortHack has been
	// initialised.
	lastModificationTime = LAST_MODIFICATION_TIME_UNKNOWN + static_cast<int64_t>(sortHack);

	// A function-local static is initialised once even when several threads construct records at
	// the same time, so the shared pointers are written by a single thread while the others wait.
	static const bool lookedUp = [] {
		m_rova_slider_curve_max_length_ref = findConVar("rova_slider_curve_max_length");
		m_rova_stars_quorin_angles_sliders_ref = findConVar("rova_stars_quorin_angles_sliders");
		m_rova_stars_stacking_ref = findConVar("rova_stars_stacking");
		m_rova_debug_pp_ref = findConVar("rova_debug_pp");
		m_rova_slider_end_inside_check_offset_ref = findConVar("rova_slider_end_inside_check_offset");
		return true;
	}();
	(void)lookedUp;
}

RovaDatabaseBeatmap::RovaDatabaseBeatmap(Rova *app, std::vector<RovaDatabaseBeatmap *> difficulties)
    : RovaDatabaseBeatmap(app, std::string(), std::string(), false) {
	// The delegated constructor has already set every plain field, with empty paths. An empty list
	// leaves a record for which isSet() is false and which keeps those defaults.
	setDifficulties(std::move(difficulties));
}

RovaDatabaseBeatmap::~RovaDatabaseBeatmap() {
	// Deleting the listed records is what ownership of the list means here: a pointer to a
	// difficulty must not be used once its set is gone.
	for (RovaDatabaseBeatmap *difficulty : difficulties) delete difficulty;
}

void RovaDatabaseBeatmap::setDifficulties(std::vector<RovaDatabaseBeatmap *> newDifficulties) {
	// Records present in both lists survive, which allows a caller to pass the current list with
	// entries added or removed. This has to run before the member is overwritten, while the old
	// pointers are still known.
	for (RovaDatabaseBeatmap *old : difficulties) {
		if (std::find(newDifficulties.begin(), newDifficulties.end(), old) == newDifficulties.end()) delete old;
	}
	difficulties = std::move(newDifficulties);
	// With no difficulties there is nothing to summarise, so the earlier texts and numbers stay as
	// they were.
	if (difficulties.empty()) return;

	const RovaDatabaseBeatmap *first = difficulties[0];
	title = first->title;
	artist = first->artist;
	creator = first->creator;
	backgroundImageFileName = first->backgroundImageFileName;

	lengthMS = 0;
	// The maxima below need a start below the real values. Without this reset the field default of
	// 5 would win: difficulties with CS 3 and 4 would give a set CS of 5.
	AR = CS = HP = OD = 0.0f;
	starsNoMod = 0.0f;
	minBPM = std::numeric_limits<int>::max();
	maxBPM = 0;
	mostCommonBPM = 0;
	// Must be cleared as well, because the constructor's placeholder time is huge and would beat
	// every stored time in the maximum below.
	lastModificationTime = 0;
	for (const RovaDatabaseBeatmap *d : difficulties) {
		lengthMS = std::max(lengthMS, d->lengthMS);
		CS = std::max(CS, d->CS);
		AR = std::max(AR, d->AR);
		HP = std::max(HP, d->HP);
		OD = std::max(OD, d->OD);
		starsNoMod = std::max(starsNoMod, d->starsNoMod);
		// A difficulty whose tempo was never computed has 0 here and pulls the set's minimum down
		// to 0.
		minBPM = std::min(minBPM, d->minBPM);
		maxBPM = std::max(maxBPM, d->maxBPM);
		// The highest of the difficulties' most common tempos; their durations are not weighed
		// against each other.
		mostCommonBPM = std::max(mostCommonBPM, d->mostCommonBPM);
		lastModificationTime = std::max(lastModificationTime, d->lastModificationTime);
	}
}

// The argument is a copy of the member list, so each old record is found in the new list and none
// is deleted; only the copied texts and the summary are renewed.
void RovaDatabaseBeatmap::updateSetHeuristics() { setDifficulties(difficulties); }

// ---------------------------------------------------------------------------------------------
// Timing lookup
// ---------------------------------------------------------------------------------------------

RovaDatabaseBeatmap::TimingInfo RovaDatabaseBeatmap::getTimingInfoForTime(uint32_t positionMS) const {
	// Scans the whole list on each call. For many positions over one list, TimingLookup is the
	// cheaper way.
	return getTimingInfoForTimeAndTimingPoints(positionMS, timingpoints);
}

namespace {

// The timing of a position from the governing points: the last point at or before it (by list
// index), the last uninherited one and the last inherited one.
RovaDatabaseBeatmap::TimingInfo timingInfoFrom(const std::vector<RovaDatabaseBeatmap::TimingPoint> &timingpoints, size_t last,
                                               size_t lastUninherited, size_t lastInherited) {
	using TimingPoint = RovaDatabaseBeatmap::TimingPoint;
	// The three indices must be valid, so callers deal with an empty list first. An index of 0 may
	// also mean that no point of that kind was found, in which case u or inh is simply the first
	// point, whatever its kind.
	RovaDatabaseBeatmap::TimingInfo ti;
	const TimingPoint &u = timingpoints[lastUninherited];
	const TimingPoint &inh = timingpoints[lastInherited];
	ti.offset = u.offset;
	ti.beatLengthBase = u.msPerBeat;

	float multiplier = 1.0f;
	// An inherited point counts only if it is listed after the governing uninherited one, since a
	// new uninherited point resets the velocity. With a base of 500 ms, an inherited -50 gives the
	// multiplier 0.5 and a beat length of 250 ms; -2000 would give 20 and is clamped to 10.
	if (lastInherited > lastUninherited && inh.msPerBeat < 0.0f) {
		multiplier = std::clamp(-inh.msPerBeat / 100.0f, 0.1f, 10.0f);
	}
	ti.beatLength = ti.beatLengthBase * multiplier;
	// A NaN inherited value fails the comparison above and leaves the multiplier at 1, so this
	// flag is what tells the caller about it. It is also set when the NaN point precedes the
	// uninherited one.
	ti.isNaN = std::isnan(u.msPerBeat) || std::isnan(inh.msPerBeat);

	// Volume and samples come from the latest point of either kind, unlike the beat length.
	const TimingPoint &a = timingpoints[last];
	ti.volume = static_cast<float>(a.volume);
	ti.sampleType = a.sampleType;
	ti.sampleSet = a.sampleSet;
	return ti;
}

}  // namespace

RovaDatabaseBeatmap::TimingInfo RovaDatabaseBeatmap::getTimingInfoForTimeAndTimingPoints(
    uint32_t positionMS, const std::vector<TimingPoint> &timingpoints) {
	// The defaults give a beat length of 1 ms and full volume.
	if (timingpoints.empty()) return TimingInfo();

	// Zero doubles as the fallback: a position before all points gets the timing of the first
	// listed one.
	size_t last = 0, lastUninherited = 0, lastInherited = 0;
	for (size_t i = 0; i < timingpoints.size(); i++) {
		// The cast makes negative offsets very large: -100 becomes 4294967196, so position 0 skips
		// that point. The loop goes on after a skip because the list need not be sorted, and the
		// highest matching index wins.
		if (positionMS < static_cast<uint32_t>(timingpoints[i].offset)) continue;
		last = i;
		if (timingpoints[i].timingChange) {
			lastUninherited = i;
		} else {
			lastInherited = i;
		}
	}
	return timingInfoFrom(timingpoints, last, lastUninherited, lastInherited);
}

RovaDatabaseBeatmap::TimingLookup::TimingLookup(const std::vector<TimingPoint> &timingpoints) : timingpoints(timingpoints) {
	// No order of the list is assumed: the points are ordered by their unsigned offsets here.
	std::vector<uint32_t> order(timingpoints.size());
	// Sorting indices instead of points leaves the caller's list untouched and keeps the list
	// positions, which decide which point wins.
	for (size_t i = 0; i < order.size(); i++) order[i] = static_cast<uint32_t>(i);
	auto key = [&](uint32_t i) { return static_cast<uint32_t>(timingpoints[i].offset); };
	// The order among equal offsets does not matter, because a lookup takes in all points with the
	// same key together.
	std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });

	keys.reserve(order.size());
	lastAny.reserve(order.size());
	lastUninherited.reserve(order.size());
	lastInherited.reserve(order.size());
	uint32_t any = 0, uninherited = 0, inherited = 0;
	for (uint32_t i : order) {
		// Running maxima reproduce the scan, which ends on the highest matching list index, not on
		// the latest offset. For offsets listed as 1000, 500 the keys are 500, 1000 and lastAny is
		// 1, 1: at position 1000 both methods pick index 1.
		any = std::max(any, i);
		if (timingpoints[i].timingChange)
			uninherited = std::max(uninherited, i);
		else
			inherited = std::max(inherited, i);
		keys.push_back(key(i));
		lastAny.push_back(any);
		lastUninherited.push_back(uninherited);
		lastInherited.push_back(inherited);
	}
}

RovaDatabaseBeatmap::TimingInfo RovaDatabaseBeatmap::TimingLookup::at(uint32_t positionMS) const {
	if (timingpoints.empty()) return TimingInfo();
	// The points that apply are those with offset <= position: a prefix of the key order.
	const size_t applying = static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), positionMS) - keys.begin());
	// No point applies yet, so the first listed one is used for all three roles, as in the scan.
	// This also keeps applying - 1 from wrapping around.
	if (applying == 0) return timingInfoFrom(timingpoints, 0, 0, 0);
	return timingInfoFrom(timingpoints, lastAny[applying - 1], lastUninherited[applying - 1], lastInherited[applying - 1]);
}

// ---------------------------------------------------------------------------------------------
// Metadata parser
// ---------------------------------------------------------------------------------------------

namespace {

// NONE lasts until the first known header and is the only state in which the version line is
// looked for.
enum class Section { NONE, GENERAL, METADATA, DIFFICULTY, EVENTS, TIMINGPOINTS, COLOURS, HITOBJECTS };

// The section a header line switches to; the current one for any other line.
Section sectionOf(std::string_view line, Section current) {
	using RovaBeatmapText::contains;
	// Every header has a bracket; most lines have none.
	if (line.find('[') == std::string_view::npos) return current;
	// The names are searched anywhere in the line. A bracketed text that is none of them, such as
	// "Version:[Hard]", falls through and keeps the current section.
	if (contains(line, "[General]")) return Section::GENERAL;
	if (contains(line, "[Metadata]")) return Section::METADATA;
	if (contains(line, "[Difficulty]")) return Section::DIFFICULTY;
	if (contains(line, "[Events]")) return Section::EVENTS;
	if (contains(line, "[TimingPoints]")) return Section::TIMINGPOINTS;
	if (contains(line, "[Colours]")) return Section::COLOURS;
	if (contains(line, "[HitObjects]")) return Section::HITOBJECTS;
	return current;
}

// The lines from the one starting at `from` up to the next line that starts with a bracket.
size_t linesBeforeNextSection(std::string_view text, size_t from) {
	// Starts at 1 for the line at `from`, then adds one per newline not followed by a bracket:
	// "a\nb\n[X]" gives 2. A newline at the very end counts one line too many, which is harmless
	// as the result only sizes a reservation.
	size_t lines = 1;
	const char *const end = text.data() + text.size();
	for (const char *at = text.data() + from; (at = RovaBeatmapText::findNewline(at, end)) != nullptr; at++) {
		if (at + 1 < end && at[1] == '[') break;
		lines++;
	}
	return lines;
}

using RovaBeatmapText::keyFloat;
using RovaBeatmapText::keyInt;
using RovaBeatmapText::keyText;
using RovaBeatmapText::LineScanner;

EngineString trimmedText(const std::string &value) { return EngineString(value.c_str(), static_cast<int>(value.size())).trim(); }

}  // namespace

bool RovaDatabaseBeatmap::loadMetadata() {
	// A set has no file of its own; its values come from setDifficulties.
	if (isSet()) return false;

	// Clearing lets a record be loaded again without doubling its points. Other fields are not
	// reset, so a key absent from the text keeps its earlier value.
	timingpoints.clear();
	if (isDebug()) Engine::debugLog("RovaDatabaseBeatmap::loadMetadata() : %s\n", filePath.c_str());

	// One read serves both the MD5 and the lines.
	std::unique_ptr<File> file;
	// This is a view and owns nothing, so `file` is declared at method level to outlive every use
	// of the text.
	std::string_view text;
	if (!RovaBeatmapText::readBeatmapText(filePath, filePathIsInMemoryBeatmap, file, text)) {
		Engine::debugLog("Rova Error: Couldn't read file %s\n", filePath.c_str());
		return false;
	}
	// Hashed over the entire text before any parsing, so the MD5 is set even if the load then
	// fails on version, mode or timing points.
	Md5 digest;
	digest.update(text.data(), static_cast<unsigned>(text.size()));
	md5hash = Md5HexDigest(digest.finalize().hexdigest().c_str());

	Section section = Section::NONE;
	// Tells an absent ApproachRate from one that happens to equal the default.
	bool foundAR = false;
	// Returning false from the line callback only ends the walk, which also happens normally at
	// the hit objects, so a refusal needs its own flag.
	bool refused = false;
	// Counts accepted timing lines only, so rejected lines leave no gaps in the numbering.
	uint64_t timingLine = 0;
	RovaBeatmapText::BracketLines brackets(text);
	// What a key's value is read into; each is used only where its key matched.
	std::string s;
	float f = 0.0f;
	int32_t i = 0;
	RovaBeatmapText::forEachLine(text, !filePathIsInMemoryBeatmap, [&](std::string_view line) {
		if (RovaBeatmapText::isComment(line)) return true;
		// The header line itself goes on into the switch under its new section. That is why
		// [HitObjects] ends the walk at once and why the [TimingPoints] header is tried, and
		// dropped, as a timing point.
		if (brackets.has(line)) section = sectionOf(line, section);

		switch (section) {
			case Section::NONE:
				if (int v = 0; RovaBeatmapText::parseVersionLine(line, v)) {
					version = v;
					if (version > rova_beatmap_version.getInt()) {
						Engine::debugLog("Ignoring unknown/invalid beatmap version %i\n", version);
						refused = true;
						return false;
					}
				}
				break;
			case Section::GENERAL:
				if (keyText(line, "AudioFilename", true, s)) {
					RovaBeatmapText::trimSpaces(s);
					audioFileName = s;
				}
				if (keyFloat(line, "StackLeniency", f)) stackLeniency = f;
				if (keyInt(line, "PreviewTime", i)) previewTime = i;
				if (keyInt(line, "Mode", i)) gameMode = i;
				break;
			case Section::METADATA:
				if (keyText(line, "Title", false, s)) title = trimmedText(s);
				if (keyText(line, "Artist", false, s)) artist = trimmedText(s);
				if (keyText(line, "Creator", false, s)) creator = trimmedText(s);
				if (keyText(line, "Version", false, s)) difficultyName = trimmedText(s);
				if (keyText(line, "Source", false, s)) {
					RovaBeatmapText::trimSpaces(s);
					source = s;
				}
				if (keyText(line, "Tags", false, s)) {
					RovaBeatmapText::trimSpaces(s);
					tags = s;
				}
				if (LineScanner sc(line); sc.key("BeatmapID", true) && sc.readDecimalLong(i)) beatmapID = i;
				if (keyInt(line, "BeatmapSetID", i)) beatmapSetID = i;
				break;
			case Section::DIFFICULTY:
				if (keyFloat(line, "CircleSize", f)) CS = f;
				if (keyFloat(line, "ApproachRate", f)) {
					AR = f;
					// Set only when a value was actually read, so a malformed ApproachRate line
					// still gets the fallback.
					foundAR = true;
				}
				if (keyFloat(line, "HPDrainRate", f)) HP = f;
				if (keyFloat(line, "OverallDifficulty", f)) OD = f;
				if (keyFloat(line, "SliderMultiplier", f)) sliderMultiplier = f;
				if (keyFloat(line, "SliderTickRate", f)) sliderTickRate = f;
				break;
			case Section::EVENTS:
				if (RovaBeatmapText::parseBackgroundLine(line, s)) {
					backgroundImageFileName = s;
					// Plain concatenation, which relies on folder ending with a separator.
					fullBackgroundImageFilePath = folder + backgroundImageFileName;
				}
				break;
			case Section::TIMINGPOINTS:
				// Room for every line up to the next section, counted once, instead of regrowing.
				if (timingpoints.empty() && timingpoints.capacity() == 0)
					timingpoints.reserve(linesBeforeNextSection(text, static_cast<size_t>(line.data() - text.data())));
				// Read into its place in the list; a line that is no timing point gives it back.
				if (RovaBeatmapText::parseTimingPointLine(line, timingLine, timingpoints.emplace_back(), text.data() + text.size()))
					timingLine++;
				else
					timingpoints.pop_back();
				break;
			case Section::COLOURS:
				break;
			case Section::HITOBJECTS:
				// Nothing from here on is needed for the metadata, so the usually longest part of
				// the text is not walked. Sections placed after the hit objects are not seen
				// either.
				return false;
		}
		return true;
	});
	if (refused) return false;

	// Checked only after the walk, so a record of another mode still holds its title, artist and
	// other metadata, but no tempo summary.
	if (gameMode != 0) return false;

	if (timingpoints.empty()) {
		if (isDebug()) Engine::debugLog("RovaDatabaseBeatmap::loadMetadata() : no timingpoints in beatmap!\n");
		return false;
	}

	fullSoundFilePath = folder + audioFileName;

	if (isDebug()) Engine::debugLog("RovaDatabaseBeatmap::loadMetadata() : calculating BPM range ...\n");
	// This also leaves timingpoints sorted, which later users of the record get to see.
	computeTempoSummary();

	// Done after the walk so that the place of OverallDifficulty in the text does not matter: OD 7
	// without an ApproachRate gives AR 7.
	if (!foundAR) AR = OD;
	return true;
}

// The tempo range and the tempo that lasts longest, from the uninherited points.
void RovaDatabaseBeatmap::computeTempoSummary() {
	// Durations are measured between neighbours and up to the last entry, so file order has to be
	// put right first.
	RovaBeatmapText::sortTimingPoints(timingpoints);
	computeTempoSummaryInListOrder();
}

void RovaDatabaseBeatmap::computeTempoSummaryInListOrder() {
	// Covers the empty list and removes the values of an earlier run.
	minBPM = maxBPM = mostCommonBPM = 0;
	if (timingpoints.empty()) return;

	// Total duration per beat length (to three decimals), in the order the lengths first appear.
	struct Tempo {
		double key;
		int64_t duration;
		float msPerBeat;  // the beat length the entry was made from: the same one has the same key
	};
	std::vector<Tempo> tempos;
	// The offset of the last listed point of either kind, which in an unsorted list need not be
	// the latest. 64 bits keep the subtractions below from overflowing.
	const int64_t lastTime = timingpoints.back().offset;
	// An uninherited point lasts from its offset (the first one from 0) to the next one's, the last
	// one to the offset of the last point.
	const auto addTempo = [&](const TimingPoint &p, bool first, int64_t end) {
		int64_t duration = 0;
		// Points beyond lastTime add no duration, and the clamp to 0 covers a following point with
		// a smaller offset. With points at 1000 and 61000 and the list ending at 91000, the first
		// lasts 61000 ms (counted from 0) and the second 30000 ms.
		if (p.offset <= lastTime) {
			const int64_t start = first ? 0 : p.offset;
			duration = std::max<int64_t>(0, end - start);
		}
		// A map has few tempos: plain loops over them, the same beat length first.
		for (Tempo &t : tempos) {
			// An exact match is enough here and saves the rounding; values that merely lie close
			// together are merged by the key below.
			if (t.msPerBeat == p.msPerBeat) {
				t.duration += duration;
				return;
			}
		}
		// Beat lengths that differ only by noise share an entry: 333.33325 and 333.3333 both give
		// 333.333.
		const double key = std::round(static_cast<double>(p.msPerBeat) * 1000.0) / 1000.0;
		for (Tempo &t : tempos) {
			if (t.key == key) {
				t.duration += duration;
				return;
			}
		}
		// Added even with a duration of 0, so a list with a single point still yields a most
		// common tempo.
		tempos.push_back({key, duration, p.msPerBeat});
	};

	// One pass over the uninherited points: each is added once the next one is known.
	float maxMs = 0.0f;
	float minMs = std::numeric_limits<float>::max();
	const TimingPoint *previous = nullptr;
	bool previousIsFirst = true;
	for (const TimingPoint &tp : timingpoints) {
		// The sign decides, not the timingChange flag. Written as a negation so that NaN is
		// skipped too, as it fails every comparison.
		if (!(tp.msPerBeat >= 0.0f)) continue;
		maxMs = std::max(maxMs, tp.msPerBeat);
		minMs = std::min(minMs, tp.msPerBeat);
		// A point's length is known only when the next uninherited one turns up, so the work lags
		// one step behind.
		if (previous != nullptr) {
			addTempo(*previous, previousIsFirst, tp.offset);
			previousIsFirst = false;
		}
		previous = &tp;
	}
	// The final uninherited point has no successor and is closed with the end of the list.
	if (previous != nullptr) addTempo(*previous, previousIsFirst, lastTime);
	// The longest beat gives the lowest tempo: 500 ms is 120 BPM, 400 ms is 150. The zero checks
	// avoid a division by zero.
	minBPM = (maxMs == 0.0f) ? 0 : roundToInt(60000.0f / maxMs);
	maxBPM = (minMs == 0.0f || previous == nullptr) ? 0 : roundToInt(60000.0f / minMs);

	mostCommonBPM = 0;
	const Tempo *winner = nullptr;
	for (const Tempo &t : tempos) {
		// On equal durations the shorter beat, thus the faster tempo, wins: 400 ms and 500 ms with
		// 30000 ms each give 150 BPM. Keys are unique, so the result does not depend on the order
		// of the entries.
		if (winner == nullptr || t.duration > winner->duration || (t.duration == winner->duration && t.key < winner->key)) winner = &t;
	}
	// A beat length under 0.0005 ms rounds to key 0; the tempo then stays 0 instead of being
	// divided by zero.
	if (winner != nullptr && winner->key != 0.0) mostCommonBPM = roundToInt(static_cast<float>(60000.0 / winner->key));
}
