// The record of one beatmap difficulty (one `.rova` file) or of one beatmap set (the difficulties
// of one folder).
//
// A set is a record whose `difficulties` list is not empty; it owns those records and carries
// their summary (longest length, largest difficulty values, tempo range, newest modification
// time). The record is plain data plus the timing lookup, the set summary and the parsers:
//   - RovaDatabaseBeatmap.cpp: construction, the set summary, the timing lookup, `loadMetadata`
//     (header, [General], [Metadata], [Difficulty], the background of [Events], [TimingPoints]);
//   - RovaDatabaseBeatmapLoad.cpp: the full load (hit objects, breaks, combo colours, slider timing).
// Its MD5 (`md5hash`) is the key of the beatmap everywhere: scores, collections, star cache and
// online requests.
//
// Fields are public and named as the beatmap format and the databases name them; the database
// readers and the song browser fill the ones a file scan does not.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Color.h"
#include "EngineString.h"
#include "Vectors.h"
#include "data/RovaDifficultyHitObject.h"

class ConVar;
class Rova;
class RovaBeatmap;

class RovaDatabaseBeatmap {
public:
	struct TimingPoint {
		int32_t offset = 0;      // ms, rounded half away from zero from the file's value
		float msPerBeat = 0.0f;  // negative for inherited points: -100 / msPerBeat is the velocity multiplier
		int sampleType = 0;
		int sampleSet = 0;
		int volume = 100;         // percent
		bool timingChange = true; // uninherited
		bool kiai = false;
		uint64_t sortHack = 0;    // position among the timing lines of its file
	};

	// The timing that governs a music position.
	struct TimingInfo {
		int32_t offset = 0;           // of the governing uninherited point
		float beatLengthBase = 1.0f;  // ms per beat of that point
		float beatLength = 1.0f;      // with the inherited velocity multiplier applied
		float volume = 100.0f;
		int sampleType = 0;
		int sampleSet = 0;
		bool isNaN = false;
	};

	// The default of `lastModificationTime` for records found by a folder scan (plus `sortHack`):
	// newer than any time the main client's database stores.
	static constexpr int64_t LAST_MODIFICATION_TIME_UNKNOWN = 4611686018427387903LL;

	// A difficulty. filePath is the `.rova` file, or the whole beatmap text when
	// filePathIsInMemoryBeatmap is set; folder ends with a path separator.
	RovaDatabaseBeatmap(Rova *app, std::string filePath, std::string folder, bool filePathIsInMemoryBeatmap = false);
	// A set of difficulties, which it takes over.
	RovaDatabaseBeatmap(Rova *app, std::vector<RovaDatabaseBeatmap *> difficulties);
	~RovaDatabaseBeatmap();
	RovaDatabaseBeatmap(const RovaDatabaseBeatmap &) = delete;
	RovaDatabaseBeatmap &operator=(const RovaDatabaseBeatmap &) = delete;

	// Takes over the list (records no longer listed are deleted), copies title, artist, creator and
	// background image from the first difficulty and recomputes the summary.
	void setDifficulties(std::vector<RovaDatabaseBeatmap *> difficulties);
	// Recomputes the summary after a difficulty's values changed.
	void updateSetHeuristics();
	// minBPM, maxBPM and mostCommonBPM of the timing points in the order they are listed (the
	// main client's database lists them in its own order, which its summary follows).
	void computeTempoSummaryInListOrder();

	// Reads the metadata, the timing points and the tempo summary from the file and its MD5 from
	// its bytes. False for a set, an unreadable file, a too new version, a mode other than 0, or a
	// file without timing points; the record then holds what was read so far.
	bool loadMetadata();

	TimingInfo getTimingInfoForTime(uint32_t positionMS) const;
	// Positions and offsets compare as unsigned 32-bit numbers: a negative position counts every
	// point with a non-negative offset.
	static TimingInfo getTimingInfoForTimeAndTimingPoints(uint32_t positionMS, const std::vector<TimingPoint> &timingpoints);

	// The same answers for many positions over one list (every slider of a file): an index built
	// once in O(n log n), then each position by binary search. The list must outlive the lookup.
	class TimingLookup {
	public:
		explicit TimingLookup(const std::vector<TimingPoint> &timingpoints);
		TimingInfo at(uint32_t positionMS) const;

	private:
		const std::vector<TimingPoint> &timingpoints;
		// The offsets as unsigned numbers in ascending order and, for each prefix of that order,
		// the highest list index in it: of any point, of an uninherited and of an inherited one
		// (0 where there is none, as in the scan).
		std::vector<uint32_t> keys;
		std::vector<uint32_t> lastAny, lastUninherited, lastInherited;
	};

	bool isSet() const { return !difficulties.empty(); }
	const std::vector<RovaDatabaseBeatmap *> &getDifficulties() const { return difficulties; }

	// ---- the record ----
	int version;
	int gameMode = 0;
	int32_t beatmapID = 0;
	int beatmapSetID = -1;

	EngineString title;
	EngineString artist;
	EngineString creator;
	EngineString difficultyName;  // the "Version" key
	std::string source;
	std::string tags;
	std::string backgroundImageFileName;
	std::string audioFileName;

	uint32_t lengthMS = 0;
	int previewTime = -1;

	float AR = 5.0f;
	float CS = 5.0f;
	float HP = 5.0f;
	float OD = 5.0f;
	float stackLeniency = 0.7f;
	float sliderTickRate = 1.0f;
	float sliderMultiplier = 1.0f;

	std::vector<TimingPoint> timingpoints;

	std::string fullSoundFilePath;            // folder + audioFileName
	std::string fullBackgroundImageFilePath;  // folder + backgroundImageFileName

	float starsNoMod = 0.0f;
	int minBPM = 0;
	int maxBPM = 0;
	int mostCommonBPM = 0;

	int numObjects = 0;
	int numCircles = 0;
	int numSliders = 0;
	int numSpinners = 0;

	int64_t lastModificationTime;

	int32_t localoffset = 0;
	int32_t onlineOffset = 0;

	Rova *app;  // not owned

	std::string folder;
	std::string filePath;
	bool filePathIsInMemoryBeatmap;

	uint64_t sortHack;  // creation number, breaks ties in sorts

	Md5HexDigest md5hash;

	// ---- settings the parsers read, looked up by name at the first construction ----
	// (null when no such setting exists in this build)
	static ConVar *m_rova_slider_curve_max_length_ref;
	static ConVar *m_rova_stars_quorin_angles_sliders_ref;
	static ConVar *m_rova_stars_stacking_ref;
	static ConVar *m_rova_debug_pp_ref;
	static ConVar *m_rova_slider_end_inside_check_offset_ref;

	// ---- full load (RovaDatabaseBeatmapLoad.cpp) ----
	// Result codes of the four steps below (the play start shows and logs them).
	enum LOAD_RESULT : int {
		LOAD_RESULT_OK = 0,
		LOAD_RESULT_METADATA_FAILED = 1,
		LOAD_RESULT_FILE_UNREADABLE = 2,
		LOAD_RESULT_NO_TIMINGPOINTS = 3,
		LOAD_RESULT_NO_HITOBJECTS = 4,
		LOAD_RESULT_TOO_MANY_HITOBJECTS = 5,
		LOAD_RESULT_INTERRUPTED = 6,
	};

	struct BreakData {
		long startTime = 0;
		long endTime = 0;
	};

	struct HitCircleData {
		int x = 0, y = 0;
		long time = 0;
		int sampleType = 0;
		int comboNumber = 0;
		int colorCounter = 0;
		int colorOffset = 0;
		bool clicked = false;
	};

	struct SliderScoringTime {
		enum class TYPE : int { TICK = 0, REPEAT = 1, END = 2 };
		TYPE type = TYPE::TICK;
		long time = 0;
		uint64_t sortHack = 0;
	};

	struct SliderData {
		int x = 0, y = 0;
		char type = 'B';
		int repeat = 1;
		float pixelLength = 0.0f;
		long time = 0;
		int sampleType = 0;
		int comboNumber = 0;
		int colorCounter = 0;
		int colorOffset = 0;
		std::vector<Vector2> points;
		std::vector<int> hitSounds;

		// Filled by computeSliderTimesAndTicks.
		float sliderTime = 0.0f;
		float sliderTimeWithoutRepeats = 0.0f;
		std::vector<float> ticks;
		std::vector<SliderScoringTime> scoringTimesForStarCalculation;
	};

	struct SpinnerData {
		int x = 0, y = 0;
		long time = 0;
		int sampleType = 0;
		long endTime = 0;
	};

	struct ParsedObjects {
		int errorCode = LOAD_RESULT_OK;
		std::vector<HitCircleData> hitcircles;
		std::vector<SliderData> sliders;
		std::vector<SpinnerData> spinners;
		std::vector<BreakData> breaks;
		std::vector<TimingPoint> timingpoints;
		std::vector<Color> combocolors;
		float stackLeniency = 0.7f;
		float sliderMultiplier = 1.0f;
		float sliderTickRate = 1.0f;
		int version = 14;
	};

	struct DifficultyObjectsResult {
		int errorCode = LOAD_RESULT_OK;
		std::vector<RovaDifficultyHitObject> diffobjects;
		int maxPossibleCombo = 0;
	};

	// What a play is built from: the objects' data with the position mods applied, in the order
	// circles, sliders, spinners (the gameplay objects are created from it).
	struct GameplayLoadResult {
		int errorCode = LOAD_RESULT_OK;
		std::vector<HitCircleData> hitcircles;
		std::vector<SliderData> sliders;
		std::vector<SpinnerData> spinners;
		std::vector<BreakData> breaks;
		std::vector<Color> combocolors;
		int randomSeed = 0;
		int maxPossibleCombo = 0;
	};

	// The whole beatmap text: objects, breaks, colours and timing. dead ends it early (code 6).
	static ParsedObjects parseBeatmapObjects(const std::string &filePath, bool filePathIsInMemoryBeatmap, const std::atomic<bool> &dead);
	static ParsedObjects parseBeatmapObjects(const std::string &filePath, bool filePathIsInMemoryBeatmap);

	// Slider durations, tick positions and (for the star calculation) scoring times, in place.
	static int computeSliderTimesAndTicks(int version, std::vector<SliderData> &sliders, const std::vector<TimingPoint> &timingpoints,
	                                      float sliderMultiplier, float sliderTickRate, const std::atomic<bool> &dead);
	static int computeSliderTimesAndTicks(int version, std::vector<SliderData> &sliders, const std::vector<TimingPoint> &timingpoints,
	                                      float sliderMultiplier, float sliderTickRate);

	// The difficulty records of a beatmap file, stacked, with times divided by the speed. AR and CS
	// are the values as played.
	static DifficultyObjectsResult loadDifficultyHitObjects(const std::string &filePath, float AR, float CS, float speedMultiplier,
	                                                        bool calculateStarsInaccurately, const std::atomic<bool> &dead);
	static DifficultyObjectsResult loadDifficultyHitObjects(const std::string &filePath, float AR, float CS, float speedMultiplier,
	                                                        bool calculateStarsInaccurately = false);

	// The play's load on the main thread: metadata, objects, timing; updates the difficulty.
	static GameplayLoadResult load(RovaDatabaseBeatmap *difficulty, RovaBeatmap *beatmap);

private:
	void computeTempoSummary();

	std::vector<RovaDatabaseBeatmap *> difficulties;  // owned; empty for a difficulty

	static std::atomic<uint64_t> sortHackCounter;
};

// The settings of the beatmap record's source file, shared with the full load.
extern ConVar rova_mod_random;
extern ConVar rova_mod_random_seed;
extern ConVar rova_mod_random_circle_offset_x_percent;
extern ConVar rova_mod_random_circle_offset_y_percent;
extern ConVar rova_mod_random_slider_offset_x_percent;
extern ConVar rova_mod_random_slider_offset_y_percent;
extern ConVar rova_mod_random_spinner_offset_x_percent;
extern ConVar rova_mod_random_spinner_offset_y_percent;
extern ConVar rova_mod_reverse_sliders;
extern ConVar rova_mod_strict_tracking;
extern ConVar rova_mod_strict_tracking_remove_slider_ticks;
extern ConVar rova_show_approach_circle_on_first_hidden_object;
extern ConVar rova_stars_stacking;
extern ConVar rova_slider_max_repeats;
extern ConVar rova_slider_max_ticks;
extern ConVar rova_number_max;
extern ConVar rova_ignore_beatmap_combo_numbers;
extern ConVar rova_beatmap_version;
extern ConVar rova_beatmap_max_num_hitobjects;
extern ConVar rova_beatmap_max_num_slider_scoringtimes;
