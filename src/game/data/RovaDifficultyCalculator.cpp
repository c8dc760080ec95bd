// Star rating and performance points: difficulty preprocessing, strain skills, peaks, totals and pp.
//
//   calculateStars            movement preprocessing, strains, skill values, total
//   computeSliderTravel       the cursor path along a slider
//   speed / rhythm / aim      the per-object evaluations of the three skills
//   walkSections              strain peaks per 400 ms section, of every skill in one walk
//   weightedPeaks             a skill's value from its peaks (skillDifficulty: both, for one skill)
//   calculatePP               aim, speed and accuracy pp of one play
#include "data/RovaDifficultyCalculator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <span>
#include <utility>

#include "ConVar.h"
#include "RovaGameServices.h"
#include "data/RovaGameRules.h"
#include "play/RovaSliderCurves.h"

ConVar rova_stars_and_pp_zirra_relax_autopilot_nerf_disabled(
    "rova_stars_and_pp_zirra_relax_autopilot_nerf_disabled", true, FCVAR_NONE,
    "generally disables all nerfs for relax/autopilot in both star/pp algorithms. since velto has always allowed these, the default is to "
    "not nerf them.");

namespace {

using DiffObject = RovaDifficultyHitObject;
using StrainObject = RovaDifficultyCalculator::StrainObject;

// The legacy mod bits the pp read.
constexpr int MOD_NOFAIL = 0x1;
constexpr int MOD_HIDDEN = 0x8;
constexpr int MOD_RELAX = 0x80;
constexpr int MOD_FLASHLIGHT = 0x400;
constexpr int MOD_SPUNOUT = 0x1000;
constexpr int MOD_SCOREV2 = 0x20000000;


// Settings of other files, looked up once (a missing one reads as its usual default).
const ConVarRef rova_stars_quorin_angles_sliders("rova_stars_quorin_angles_sliders");
const ConVarRef rova_slider_scorev2("rova_slider_scorev2");

bool newAlgorithmEnabled() { return rova_stars_quorin_angles_sliders.getBool(true); }

bool relaxNerfDisabled() { return rova_stars_and_pp_zirra_relax_autopilot_nerf_disabled.getBool(); }

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// A working list that its thread keeps from rating to rating, so that a rating writes into memory
// its caches may still hold instead of fresh blocks. Cleared when taken; one grown past a few
// megabytes (a map of some tens of thousands of objects) is let go again when the rating ends.
template <typename T>
class KeptList {
public:
	explicit KeptList(std::vector<T> &list) : m_list(list) { m_list.clear(); }
	~KeptList() {
		if (m_list.capacity() * sizeof(T) > MAX_KEPT_BYTES) std::vector<T>().swap(m_list);
	}
	KeptList(const KeptList &) = delete;
	KeptList &operator=(const KeptList &) = delete;

	std::vector<T> &operator*() const { return m_list; }

private:
	static constexpr size_t MAX_KEPT_BYTES = size_t{4} << 20;
	std::vector<T> &m_list;
};

// The working lists a thread keeps, one of each use.
enum class WorkingList { OBJECTS, RHYTHM_STEPS, PEAKS, AIM_PEAKS, AIM_NO_SLIDERS_PEAKS, NOTE_STRAINS, SORT_COPY };

// The calling thread's list of one use, cleared, held until the returned guard ends.
template <WorkingList USE, typename T>
KeptList<T> takeKeptList() {
	thread_local std::vector<T> list;
	return KeptList<T>(list);
}

// Starts fetching what the movement pass reads of a slider beside its record: the scoring times
// and the travel path's points, which live wherever the load allocated them.
void prefetchSliderLists(const DiffObject &o) {
	if (!o.isSlider()) return;
	__builtin_prefetch(o.scoringTimes.data());
	if (o.hasTravelPath) __builtin_prefetch(o.pathPoints.data() + o.pathHeadPoints);
}

// The position where a slider ends on its path: its tail on an odd span count, its head on an even.
Vector2 sliderTail(const DiffObject &o) {
	if (o.hasTravelPath) return o.travelTail;
	return o.keptPathPointAt(o.repeats % 2 != 0 ? 1.0f : 0.0f);
}

// Where the cursor leaves an object: a slider's lazy cursor end (computed on demand), else its pos.
Vector2 lastCursorOf(StrainObject &o, float radius) {
	if (o.isSlider()) {
		RovaDifficultyCalculator::computeSliderTravel(o, radius);
		return o.cursorEndPos;
	}
	return o.obj().pos;
}

double sinSquared(double x) {
	const double s = std::sin(x);
	return s * s;
}

// The aim bonus factor of an angle: 0 up to 30 degrees, rising to 1 at 150.
double wideAngleFactorOf(double angle) {
	return sinSquared(0.75 * (std::clamp(angle, std::numbers::pi / 6.0, 5.0 * std::numbers::pi / 6.0) - std::numbers::pi / 6.0));
}

// The factors of every angle the clamp above takes to its ends.
const double NARROW_ANGLE_FACTOR = wideAngleFactorOf(0.0);
const double WIDE_ANGLE_FACTOR = wideAngleFactorOf(std::numbers::pi);

// The wide-angle factor of the angle between two moves, from the dot product and the determinant
// of their vectors; NaN where the angle is not a number. An angle clearly outside 30..150 degrees
// is told from the two alone: a determinant at most half the dot product in size puts the angle
// within 26.6 degrees of 0 (a positive dot product) or of 180 (a negative one), a margin atan2's
// rounding never crosses, and the clamp gives such an angle the factor of its end, bit for bit.
double wideAngleFactorBetween(double dot, double det) {
	if (std::isfinite(det) && 2.0 * std::fabs(det) <= std::fabs(dot)) {
		if (dot > 0.0) return NARROW_ANGLE_FACTOR;
		if (dot < 0.0) return WIDE_ANGLE_FACTOR;
	}
	const double angle = std::fabs(std::atan2(det, dot));
	return std::isnan(angle) ? angle : wideAngleFactorOf(angle);
}

// Whether an object has an angle that is a number (atan2 gives NaN for no other operands).
bool hasAngle(const StrainObject &o) { return !std::isnan(o.angleDot) && !std::isnan(o.angleDet); }

// The wide-angle factor of an object's angle, worked out on its first reading.
double wideAngleFactorOf(StrainObject &o) {
	if (!o.wideAngleFactorKnown) {
		o.wideAngleFactor = wideAngleFactorBetween(o.angleDot, o.angleDet);
		o.wideAngleFactorKnown = true;
	}
	return o.wideAngleFactor;
}

// How much a change of strain time from one object to the next counts in the rhythm evaluation.
double rhythmRatioOf(double previousStrainTime, double strainTime) {
	const double s = sinSquared(std::numbers::pi / (std::min(previousStrainTime, strainTime) / std::max(previousStrainTime, strainTime)));
	return s < 0.5 ? 1.0 + 6.0 * s : 4.0;
}

// The rhythm ratios of the pairs of strain times met last: a map has few distinct gaps, and each
// ratio costs a sine.
class RhythmRatios {
public:
	double operator()(double previousStrainTime, double strainTime) {
		const uint64_t hash = std::bit_cast<uint64_t>(previousStrainTime) * 0x9E3779B97F4A7C15ull ^ std::bit_cast<uint64_t>(strainTime);
		Entry &e = m_entries[(hash ^ hash >> 29) % SIZE];
		if (e.previous != previousStrainTime || e.current != strainTime)
			e = {previousStrainTime, strainTime, rhythmRatioOf(previousStrainTime, strainTime)};
		return e.ratio;
	}

private:
	static constexpr size_t SIZE = 64;
	struct Entry {
		double previous = std::numeric_limits<double>::quiet_NaN();  // NaN: no pair yet
		double current = std::numeric_limits<double>::quiet_NaN();
		double ratio = 0.0;
	};
	Entry m_entries[SIZE];
};

// What the rhythm evaluation reads of an object it looks back at (c, with p and l the two before
// it), worked out once per object rather than by each of the up to 32 objects that look back.
struct RhythmStep {
	int32_t time = 0;
	bool change = false;      // the strain time moved by more than a quarter against p's
	bool longer = false;      // c's strain time above 1.25 x p's
	bool shorter = false;     // p's strain time above 1.25 x c's
	bool steadyRise = false;  // each of the last two gaps more than 10 ms shorter than the one before
	double effective = 0.0;        // the rhythm ratio after the hit-window penalty
	double effectiveSliders = 0.0;  // the same, cut for sliders as a change while speeding up is
};

RhythmStep rhythmStepOf(const StrainObject &l, const StrainObject &p, const StrainObject &c, double window) {
	RhythmStep step;
	step.time = c.obj().time;
	step.longer = c.strainTime > 1.25 * p.strainTime;
	step.shorter = p.strainTime > 1.25 * c.strainTime;
	step.change = step.shorter || step.longer;
	step.steadyRise = l.strainTime > p.strainTime + 10.0 && p.strainTime > c.strainTime + 10.0;

	// Rhythm changes inside the hit window do not count.
	const double excess = std::max(0.0, std::fabs(p.strainTime - c.strainTime) - window);
	double penalty;
	if (window > 0.0)
		penalty = std::min(1.0, excess / window);
	else
		penalty = excess > 0.0 ? 1.0 : 0.0;
	step.effective = penalty * c.rhythmRatio;

	step.effectiveSliders = step.effective;
	if (c.isSlider()) step.effectiveSliders *= 0.125;
	if (p.isSlider()) step.effectiveSliders *= 0.25;
	return step;
}

// sqrt(4 + island) for the island sizes 0..7.
const std::array<double, 8> &islandRoots() {
	static const std::array<double, 8> roots = [] {
		std::array<double, 8> r{};
		for (size_t i = 0; i < r.size(); i++) r[i] = std::sqrt(4.0 + static_cast<double>(i));
		return r;
	}();
	return roots;
}

// How far back the rhythm evaluation looks.
constexpr int64_t RHYTHM_HISTORY_MS = 5000;

// Where the walks of the rhythm evaluation over a list in time order stand: the first step less
// than 5 s before the object at hand, and the first step from the oldest one a walk passes on that
// shortens the gap (or the step after the last one written, without such a step). Both only move on
// from object to object, as the walk's oldest step does.
struct RhythmWalk {
	int32_t firstWithin = 0;
	int32_t firstShorter = 0;
};

// The rhythm complexity of an object from the rhythm steps of the up to 32 objects before it within
// 5 s: the islands of equal gaps and how their sizes change. On a list in time order, walk says
// where the steps within 5 s start (the steps from there on are the ones a walk back from the object
// would pass); without it the walk back is made.
double rhythmEvaluate(const StrainObject &cur, const std::vector<RhythmStep> &steps, RhythmWalk *walk) {
	if (cur.prevIndex < 3) return 1.0;

	const int n = std::min(cur.prevIndex, 32);
	auto back = [&](int k) -> const RhythmStep & { return steps[static_cast<size_t>(cur.prevIndex - k)]; };
	const int64_t curTime = cur.obj().time;

	int start = 0;
	if (walk)
		start = std::clamp(cur.prevIndex - walk->firstWithin + 1, 0, n - 2);
	else
		while (start < n - 2 && curTime - back(start).time < RHYTHM_HISTORY_MS) start++;
	if (start == 0) return 1.0;

	// The walk from the oldest step on: while not speeding up, a step changes nothing unless it
	// shortens the gap, which starts a speed-up; while speeding up, each change of gap adds to the sum
	// and a longer gap ends the speed-up. A walk over a list in time order takes its first step that
	// shortens the gap from walk (the steps before it change nothing).
	const int last = cur.prevIndex;  // the step of the object before this one
	int j = last - start + 1;
	if (walk) {
		int32_t &shorter = walk->firstShorter;
		if (shorter < j) shorter = j;
		while (shorter <= last && !steps[static_cast<size_t>(shorter)].shorter) shorter++;
		j = shorter;
	}

	const std::array<double, 8> &roots = islandRoots();
	int island = 1;
	int lastIsland = 0;
	double lastRatio = 0.0;
	double sum = 0.0;

	while (true) {
		while (j <= last && !steps[static_cast<size_t>(j)].shorter) j++;
		if (j > last) break;
		island = 1;
		lastRatio = steps[static_cast<size_t>(j)].effective;
		for (j++; j <= last; j++) {
			const RhythmStep &c = steps[static_cast<size_t>(j)];
			if (!c.change) {
				if (island < 7) island++;
				continue;
			}
			// k counts the steps from this one to the object, as the walk back counts them.
			const int k = last - j + 1;
			const double decay =
			    std::min(static_cast<double>(n - k) / n, (5000.0 - static_cast<double>(curTime - c.time)) / 5000.0);
			double effective = c.effectiveSliders;
			if (lastIsland == island) effective *= 0.25;
			if (lastIsland % 2 == island % 2) effective *= 0.5;
			if (c.steadyRise) effective *= 0.125;

			sum += std::sqrt(effective * lastRatio) * decay * roots[island] / 2.0 * roots[lastIsland] / 2.0;
			lastRatio = effective;
			lastIsland = island;
			island = 1;
			if (c.longer) {
				j++;
				break;
			}
		}
	}

	return std::sqrt(4.0 + sum * 0.75) / 2.0;
}

// pow(base, x) where a base of exactly 1 (a tap gap equal to the last, a slider without repeats, a
// jump at the distance cap) or an exponent of exactly 0 (a tap gap of a whole hit window or more)
// needs no call: the result is 1, whatever the other operand.
double powUnlessOne(double base, double exponent) { return base == 1.0 || exponent == 0.0 ? 1.0 : std::pow(base, exponent); }

// x^3 where an x of exactly 0 or 1 (an angle factor at either end of its clamp) is its own cube, as
// std::pow gives it (a zero keeps its sign).
double cubeOf(double x) { return x == 0.0 || x == 1.0 ? x : std::pow(x, 3.0); }

// std::min(x, cubeOf(y)) for the aim evaluation's angle factors, which often leaves the cube unused:
// y * y * y is within just over 2^-52 of the cube (two roundings), std::pow(y, 3.0) within one unit
// in the last place of it, so an x below y * y * y by a relative 2^-48 (rounding of that bound
// included) is below the cube std::pow gives, min gives x, and the call is left out. Products too
// small to be normal numbers, and every x near the cube or not a number, take the cube itself,
// worked out once for both aim variants.
class MinWithCube {
public:
	explicit MinWithCube(double y) : m_y(y) {}

	double operator()(double x) {
		if (!m_known) {
			const double estimate = m_y * m_y * m_y;
			if (estimate >= 0x1p-900 && x < estimate * (1.0 - 0x1p-48)) return x;
			m_cube = cubeOf(m_y);
			m_known = true;
		}
		return std::min(x, m_cube);
	}

private:
	double m_y;
	double m_cube = 0.0;
	bool m_known = false;
};

// The factor of a slider's travel for its span count, (1 + (repeats - 1) / 2.5)^(1 / 2.5): the
// same few counts come back slider after slider, so the usual ones are worked out once.
double repeatTravelFactor(int repeats) {
	auto factorOf = [](int r) { return powUnlessOne(1.0 + (r - 1) / 2.5, 1.0 / 2.5); };
	static const std::array<double, 16> usual = [&] {
		std::array<double, 16> f{};
		for (size_t r = 0; r < f.size(); r++) f[r] = factorOf(static_cast<int>(r));
		return f;
	}();
	return repeats >= 0 && static_cast<size_t>(repeats) < usual.size() ? usual[static_cast<size_t>(repeats)] : factorOf(repeats);
}

// base^(ms / 1000), the decay of a strain over a gap. The gaps of a map are whole milliseconds (the
// times are) and mostly short, so a table of the first few seconds holds the very values std::pow
// gives for them; any other gap is computed.
class DecayTable {
public:
	explicit DecayTable(double base) : m_base(base), m_values(SIZE) {
		for (size_t ms = 0; ms < SIZE; ms++) m_values[ms] = std::pow(base, static_cast<double>(ms) / 1000.0);
	}

	double operator()(int64_t ms) const {
		if (ms >= 0 && ms < static_cast<int64_t>(SIZE)) return m_values[static_cast<size_t>(ms)];
		return std::pow(m_base, static_cast<double>(ms) / 1000.0);
	}

private:
	static constexpr size_t SIZE = 8192;
	double m_base;
	std::vector<double> m_values;
};

const DecayTable &speedDecay() {
	static const DecayTable table(0.3);
	return table;
}

const DecayTable &aimDecay() {
	static const DecayTable table(0.15);
	return table;
}

// Sorts finite, non-zero values from the largest to the smallest. A map has about as many 400 ms
// peaks as objects, so this runs over a few hundred values per skill. Strain peaks are positive,
// and the bits of positive doubles, read as unsigned integers, order as the values do; equal
// values have equal bits, so the order is exactly that of a comparison sort. A list with any
// other value, too short for buckets to pay or too long for 16-bit bucket counts, is sorted by
// comparison.
//
// The values are spread over two to four times as many buckets as there are values, by the high
// bits of their bits' offset from the largest value's (a scale of the value's logarithm), placed
// bucket by bucket, and each bucket is then sorted on its own: a few steps per value, where a
// byte-wise radix sort takes eight passes and a comparison sort some log2(n) compares. Values
// crowded into one bucket are sorted by comparison there: no list sorts worse than by comparison.
void sortDescending(std::span<double> values) {
	auto bySorting = [&] { std::sort(values.begin(), values.end(), std::greater<double>()); };
	const size_t n = values.size();
	if (n < 64 || n > std::numeric_limits<uint16_t>::max()) return bySorting();
	constexpr uint64_t INFINITY_BITS = 0x7FF0000000000000;
	uint64_t lowest = std::numeric_limits<uint64_t>::max(), highest = 0;
	for (double v : values) {
		const uint64_t bits = std::bit_cast<uint64_t>(v);
		lowest = std::min(lowest, bits);
		highest = std::max(highest, bits);
	}
	// A zero, a negative value (sign bit set), an infinity or a NaN bound the bits outside.
	if (lowest == 0 || highest >= INFINITY_BITS) return bySorting();
	if (lowest == highest) return;  // all equal

	// The bucket of a value is its bits' offset below the highest shifted down to bucketBits bits:
	// the largest values first.
	constexpr int MAX_BUCKET_BITS = 13;
	const int bucketBits = std::min(MAX_BUCKET_BITS, static_cast<int>(std::bit_width(n)) + 1);
	const int shift = std::max(0, static_cast<int>(std::bit_width(highest - lowest)) - bucketBits);
	const size_t buckets = size_t{1} << bucketBits;
	auto bucketOf = [&](double v) { return (highest - std::bit_cast<uint64_t>(v)) >> shift; };
	const auto copyList = takeKeptList<WorkingList::SORT_COPY, double>();
	std::vector<double> &copy = *copyList;
	copy.assign(values.begin(), values.end());
	std::array<uint16_t, (size_t{1} << MAX_BUCKET_BITS) + 1> starts;
	std::memset(starts.data(), 0, (buckets + 1) * sizeof(uint16_t));
	for (double v : copy) starts[bucketOf(v) + 1]++;
	uint16_t largestBucket = 0, start = 0;
	for (size_t b = 1; b <= buckets; b++) {
		largestBucket = std::max(largestBucket, starts[b]);
		start = static_cast<uint16_t>(start + starts[b]);
		starts[b] = start;
	}
	// Placing a value moves its bucket's start on: afterwards starts[b] is where bucket b ends.
	for (double v : copy) values[starts[bucketOf(v)]++] = v;

	// Every value of a bucket is larger than every value of the buckets after it, so an insertion
	// sort over the whole list moves values within their buckets only, each as far as the larger
	// ones of its bucket placed after it: little while every bucket is small. A larger bucket is
	// sorted on its own first. The largest value goes first, in bucket 0, so that no walk back
	// needs to watch for the list's start.
	constexpr uint16_t SMALL_BUCKET = 16;
	if (largestBucket > SMALL_BUCKET) {
		uint16_t begin = 0;
		for (size_t b = 0; b < buckets; b++) {
			const uint16_t end = starts[b];
			if (end - begin > SMALL_BUCKET) std::sort(values.begin() + begin, values.begin() + end, std::greater<double>());
			begin = end;
		}
	}
	std::iter_swap(values.begin(), std::find(values.begin(), values.begin() + starts[0], std::bit_cast<double>(highest)));
	for (size_t i = 1; i < n; i++) {
		const double v = values[i];
		size_t j = i;
		for (; values[j - 1] < v; j--) values[j] = values[j - 1];
		values[j] = v;
	}
}

// A long map sorts only this many of its largest strain peaks, the rest only where they might
// still count (see skillDifficulty).
constexpr size_t SORTED_HEAD_PEAKS = 512;

// The weighted difficulty of a skill value that came out of skillDifficulty: (5 x stars - 4)^3 / 1e5.
double baseValue(double skill) {
	const double b = 5.0 * std::max(1.0, skill / RovaDifficultyCalculator::STAR_SCALING_FACTOR) - 4.0;
	return b * b * b / 100000.0;
}

// The strain of an object in a skill: speed with the rhythm factor.
double strainOf(int skill, const StrainObject &o) {
	return skill == RovaDifficultyCalculator::SKILL_SPEED ? o.strains[RovaDifficultyCalculator::SKILL_SPEED] * o.rhythm : o.strains[skill];
}

// One skill's share of the walk over the 400 ms sections: the peak of the section at hand, the
// non-zero peaks before it (those of exactly 0 counted), the strain graph's list of every peak if
// asked for, and the strains of the objects themselves if asked for.
//
// A section whose peak is exactly 0 (the strain has decayed to nothing, as over a long break) adds
// nothing to the weighted sum: only the other peaks are kept for the sort, the zero ones are
// counted. Two objects 2^31 ms apart would otherwise sort millions of zeros per skill.
struct SkillSections {
	int skill = 0;
	const DecayTable *decay = nullptr;
	std::vector<double> *peaks = nullptr;
	std::vector<double> *graph = nullptr;
	std::vector<double> *noteStrains = nullptr;
	size_t zeroPeaks = 0;
	double currentPeak = 0.0;

	void addPeak(double peak) {
		if (peak == 0.0)
			zeroPeaks++;
		else
			peaks->push_back(peak);
		if (graph && graph->size() < RovaDifficultyCalculator::MAX_STRAIN_GRAPH_SECTIONS) graph->push_back(peak);
	}
};

constexpr double SECTION_LENGTH = 400.0;

// The end of the first 400 ms section: a whole number of milliseconds, as the times are (exact in a
// double), so the decays over the gaps to it are whole too.
double firstSectionEnd(const std::vector<StrainObject> &objects) {
	return std::ceil(static_cast<double>(objects[0].obj().time) / SECTION_LENGTH) * SECTION_LENGTH;
}

// Walks the 400 ms sections of a non-empty list once for every skill given, each skill's peaks as
// a walk of its own would find them; false when the dead flag stopped the walk.
//
// The lists are reserved once, from a guess at their size: a section every 400 ms from the first
// object to the last, but no more than four per object (a long break can add more, which the list
// then grows for).
template <size_t N>
bool walkSections(const std::vector<StrainObject> &objects, std::span<SkillSections, N> skills, const std::atomic<bool> &dead) {
	double sectionEnd = firstSectionEnd(objects);
	const double sectionCount =
	    std::max(0.0, std::ceil((static_cast<double>(objects.back().obj().time) - sectionEnd) / SECTION_LENGTH)) + 1.0;
	for (SkillSections &s : skills) {
		s.peaks->reserve(static_cast<size_t>(std::min(sectionCount, 4.0 * static_cast<double>(objects.size()))));
		if (s.noteStrains) s.noteStrains->reserve(objects.size());
		if (s.graph) {
			s.graph->clear();
			s.graph->reserve(static_cast<size_t>(std::min(sectionCount, static_cast<double>(RovaDifficultyCalculator::MAX_STRAIN_GRAPH_SECTIONS))));
		}
	}

	uint32_t sections = 0;
	for (size_t i = 0; i < objects.size(); i++) {
		const StrainObject &o = objects[i];
		const double time = static_cast<double>(o.obj().time);
		while (time > sectionEnd) {
			for (SkillSections &s : skills) s.addPeak(s.currentPeak);
			if (++sections % 65536 == 0 && dead.load()) return false;
			if (i == 0) {
				for (SkillSections &s : skills) s.currentPeak = 0.0;
			} else {
				const StrainObject &prev = objects[i - 1];
				const int64_t gap = static_cast<int64_t>(sectionEnd) - prev.obj().time;
				for (SkillSections &s : skills) s.currentPeak = strainOf(s.skill, prev) * (*s.decay)(gap);
			}
			sectionEnd += SECTION_LENGTH;
		}
		for (SkillSections &s : skills) {
			const double strain = strainOf(s.skill, o);
			s.currentPeak = std::max(s.currentPeak, strain);
			if (s.noteStrains) s.noteStrains->push_back(strain);
		}
	}
	for (SkillSections &s : skills) s.addPeak(s.currentPeak);
	return true;
}

// The count of notes that matter for speed, from the strains of the objects.
double relevantNoteCount(const std::vector<double> &noteStrains) {
	double count = 0.0;
	const double maxStrain = noteStrains.empty() ? 0.0 : *std::max_element(noteStrains.begin(), noteStrains.end());
	if (maxStrain > 0.0 && newAlgorithmEnabled()) {
		for (double s : noteStrains) count += 1.0 / (1.0 + std::exp(-(s / maxStrain * 12.0 - 6.0)));
	}
	return count;
}

// A skill's difficulty value from its non-zero section peaks (reordered) and its count of zero ones.
double weightedPeaks(int skill, std::vector<double> &peaks, size_t zeroPeaks) {
	constexpr int SKILL_SPEED = RovaDifficultyCalculator::SKILL_SPEED;
	// In descending order the full list is the positive peaks, the zero ones, then any negative
	// ones (strains never are, but ranks and weights stay those of the full list). The hardest few
	// sections count less, so that one spike cannot carry a whole map.
	//
	// Far down that order the weight has fallen so far that the peaks there no longer change the
	// sum: a list of many positive peaks is split at its SORTED_HEAD_PEAKS largest (a head, every
	// peak of it at least the largest of the rest), and only the head is sorted. The head's peaks
	// no smaller than the largest of the rest are the first ones of the full order, and are summed
	// in it. Every later peak of the order is at most that largest one, and its weight at most the
	// weight reached: their product bounds every later term, all of them 0 or more. If adding the
	// bound leaves the sum as it is, adding any of them does too (rounding keeps order), and the
	// sum is final. Otherwise the rest is sorted and merged in and the whole order summed. That is
	// only a safety net: the head's last known peak has at least 500 before it, its weight is below
	// 1e-22, and the sum is at least three quarters of the largest peak, far more than 2^53 times
	// the bound.
	size_t head = peaks.size();
	auto positiveAndFinite = [](double p) { return p > 0.0 && std::isfinite(p); };
	if (peaks.size() > 2 * SORTED_HEAD_PEAKS && std::all_of(peaks.begin(), peaks.end(), positiveAndFinite)) {
		head = SORTED_HEAD_PEAKS;
		std::nth_element(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(head), peaks.end(), std::greater<double>());
	}
	const auto headEnd = peaks.begin() + static_cast<std::ptrdiff_t>(head);
	sortDescending(std::span<double>(peaks.begin(), headEnd));
	const size_t positives =
	    head < peaks.size() ? peaks.size()
	                        : static_cast<size_t>(std::lower_bound(peaks.begin(), peaks.end(), 0.0, std::greater<double>()) - peaks.begin());
	auto rankOf = [&](size_t j) { return j < positives ? j : j + zeroPeaks; };
	const size_t reducedSections = skill == SKILL_SPEED ? 5 : 10;
	size_t reduced = 0;
	for (; reduced < head && rankOf(reduced) < reducedSections; reduced++) {
		const double scale =
		    std::log10(1.0 + 9.0 * std::min(1.0, static_cast<double>(rankOf(reduced)) / static_cast<double>(reducedSections)));
		peaks[reduced] *= 0.75 + 0.25 * scale;
	}
	// Only the few reduced peaks moved: sort them and merge them back into the sorted rest.
	const auto reducedEnd = peaks.begin() + static_cast<std::ptrdiff_t>(reduced);
	std::sort(peaks.begin(), reducedEnd, std::greater<double>());
	std::inplace_merge(peaks.begin(), reducedEnd, headEnd, std::greater<double>());

	double value = 0.0;
	double weight = 1.0;
	auto addPeaks = [&](size_t end) {
		for (size_t j = 0; j < end; j++) {
			if (j == positives) {
				// The zero peaks pass their weights on (until the weight stops changing).
				for (size_t z = 0; z < zeroPeaks && weight * 0.9 != weight; z++) weight *= 0.9;
			}
			value += peaks[j] * weight;
			weight *= 0.9;
		}
	};
	if (head == peaks.size()) {
		addPeaks(peaks.size());
	} else {
		const double largestOfRest = peaks[head];
		const size_t known =
		    static_cast<size_t>(std::upper_bound(peaks.begin(), headEnd, largestOfRest, std::greater<double>()) - peaks.begin());
		addPeaks(known);
		if (value + largestOfRest * weight != value) {
			sortDescending(std::span<double>(headEnd, peaks.end()));
			std::inplace_merge(peaks.begin(), headEnd, peaks.end(), std::greater<double>());
			value = 0.0;
			weight = 1.0;
			addPeaks(peaks.size());
		}
	}
	return value * (skill == SKILL_SPEED ? 1.04 : 1.06);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// calculateStars
// ---------------------------------------------------------------------------------------------

double RovaDifficultyCalculator::calculateStars(std::vector<RovaDifficultyHitObject> &difficultyHitObjects, float CS, float OD,
                                                float speedMultiplier, bool relax, bool touchDevice, double *aim, double *aimSliderFactor,
                                                double *speed, double *speedNotes, int upToObjectIndex,
                                                std::vector<double> *outAimStrains, std::vector<double> *outSpeedStrains) {
	static const std::atomic<bool> neverDead{false};
	return calculateStars(difficultyHitObjects, CS, OD, speedMultiplier, relax, touchDevice, aim, aimSliderFactor, speed, speedNotes,
	                      upToObjectIndex, outAimStrains, outSpeedStrains, neverDead);
}

double RovaDifficultyCalculator::calculateStars(std::vector<RovaDifficultyHitObject> &difficultyHitObjects, float CS, float OD,
                                                float speedMultiplier, bool relax, bool touchDevice, double *aim, double *aimSliderFactor,
                                                double *speed, double *speedNotes, int upToObjectIndex,
                                                std::vector<double> *outAimStrains, std::vector<double> *outSpeedStrains,
                                                const std::atomic<bool> &dead) {
	const bool newAlgorithm = newAlgorithmEnabled();

	const size_t numObjects = upToObjectIndex < 0 ? difficultyHitObjects.size()
	                                              : std::min(difficultyHitObjects.size(), static_cast<size_t>(upToObjectIndex) + 1);

	// Too few objects: nothing to rate. A lone slider still runs (and ends at the zero-skill stars).
	if (numObjects < 2 && !(numObjects == 1 && difficultyHitObjects[0].isSlider())) {
		if (aim) *aim = 0.0;
		if (aimSliderFactor) *aimSliderFactor = 1.0;
		if (speed) *speed = 0.0;
		if (speedNotes) *speedNotes = 0.0;
		if (outAimStrains) outAimStrains->clear();
		if (outSpeedStrains) outSpeedStrains->clear();
		return 0.0;
	}

	// Circle radius from CS, clamped so that it stays positive.
	if (!std::isfinite(CS)) CS = 5.0f;
	CS = std::clamp(CS, 0.0f, 12.142f);
	const float diameter = (1.0f - 0.7f * (CS - 5.0f) / 5.0f) / 2.0f * 128.0f;
	float radius = diameter / 2.0f;
	if (!(radius > 0.0f)) radius = 0.0f;

	// A speed that is not a positive number cannot divide the window; it plays as 1.
	if (!(speedMultiplier > 0.0f) || !std::isfinite(speedMultiplier)) speedMultiplier = 1.0f;
	if (!std::isfinite(OD)) OD = 5.0f;
	const double hitWindow300 = RovaGameRules::getRawHitWindow300(OD);
	const double fullWindow = 2.0 * hitWindow300 / speedMultiplier;

	// Everything is measured against a circle of radius 50; small circles get a bonus.
	float scalingFactor = radius > 0.0f ? 50.0f / radius : 0.0f;
	if (radius < 30.0f) {
		const float smallCircleBonus = 1.0f + std::min(30.0f - radius, 5.0f) / 50.0f;
		scalingFactor *= smallCircleBonus;
	}

	const auto objectsList = takeKeptList<WorkingList::OBJECTS, StrainObject>();
	std::vector<StrainObject> &objects = *objectsList;
	objects.reserve(numObjects);
	bool inTimeOrder = true;
	// This loop reads the records first, and over a library they come from memory (it holds far
	// more of them than the last-level cache). The processor's own prefetching of the list stops at
	// each page boundary, so every line of the records some objects ahead is asked for here, and
	// the passes after this one find them in the caches.
	constexpr size_t RECORD_PREFETCH_AHEAD = 32;
	constexpr size_t CACHE_LINE = 64;
	const char *const records = reinterpret_cast<const char *>(difficultyHitObjects.data());
	size_t fetchedBytes = 0;  // the records' bytes before this have been asked for
	for (size_t i = 0; i < numObjects; i++) {
		if (dead.load()) return 0.0;
		const size_t aheadBytes = std::min(numObjects, i + RECORD_PREFETCH_AHEAD) * sizeof(DiffObject);
		for (; fetchedBytes < aheadBytes; fetchedBytes += CACHE_LINE) __builtin_prefetch(records + fetchedBytes);
		if (i > 0 && difficultyHitObjects[i].time < difficultyHitObjects[i - 1].time) inTimeOrder = false;
		objects.emplace_back(&difficultyHitObjects[i], &objects, static_cast<int32_t>(i), scalingFactor);
	}

	// Movement: jumps from where the cursor left the previous object, slider travel and angles. The
	// lists of the slider a few objects ahead are fetched meanwhile (a rating takes some hundred
	// nanoseconds per object, time enough for memory to answer). It reads and writes only the object
	// and the two before it.
	constexpr size_t SLIDER_PREFETCH_AHEAD = 4;
	auto movement = [&](size_t i, int64_t strainTimeMs) {
		StrainObject &cur = objects[i];
		StrainObject &prev = objects[i - 1];
		if (i + SLIDER_PREFETCH_AHEAD < objects.size()) prefetchSliderLists(*objects[i + SLIDER_PREFETCH_AHEAD].record);

		// A lazily built curve is made (and its travel path taken) when its slider is the previous
		// object.
		prev.record->buildPendingCurve();

		if (cur.isSlider()) {
			// A lazily built curve is only made once its slider is the previous object, so such a
			// slider has no travel of its own here. A travel path an earlier call left behind is
			// passed over too, so that every call on a list gives the same stars.
			if (!cur.record->scheduledCurveAlloc) computeSliderTravel(cur, radius);
			cur.travelDistance = cur.cursorTravel * repeatTravelFactor(cur.obj().repeats);
			cur.travelTime = std::max(cur.trackingTime, 25.0);
		}

		if (cur.isSpinner() || prev.isSpinner()) return;

		const Vector2 lastCursor = lastCursorOf(prev, radius);
		cur.jumpDistance = ((cur.obj().pos - lastCursor) * scalingFactor).length();
		cur.minJumpDistance = cur.jumpDistance;
		cur.minJumpTime = static_cast<double>(strainTimeMs);

		if (prev.isSlider()) {
			cur.minJumpTime = std::max(25.0, static_cast<double>(strainTimeMs) - std::max(25.0, prev.trackingTime));
			// The follow circle is assumed at radius 90 around the cursor, at most 120 from the tail.
			const double tailJump = (cur.obj().pos - sliderTail(prev.obj())).length() * scalingFactor;
			cur.minJumpDistance = std::max(0.0, std::min(cur.jumpDistance - 30.0000076, tailJump - 120.0000076));
		}

		if (i >= 2) {
			StrainObject &prev2 = objects[i - 2];
			if (!prev2.isSpinner()) {
				const Vector2 lastLastCursor = lastCursorOf(prev2, radius);

				const Vector2 v1 = lastLastCursor - prev.obj().pos;
				const Vector2 v2 = cur.obj().pos - lastCursor;
				cur.angleDot = static_cast<double>(v1.x) * v2.x + static_cast<double>(v1.y) * v2.y;
				cur.angleDet = static_cast<double>(v1.x) * v2.y - static_cast<double>(v1.y) * v2.x;
			}
		}
	};

	// Strains: each decays over time and grows by the object's evaluation. An object's evaluations
	// read the movement of the object and the two before it only, so one pass works out both.
	const DecayTable &speedDecayOf = speedDecay();
	const DecayTable &aimDecayOf = aimDecay();
	RhythmRatios rhythmRatios;
	const double rhythmWindow = 0.3 * fullWindow;
	const auto rhythmStepsList = takeKeptList<WorkingList::RHYTHM_STEPS, RhythmStep>();
	std::vector<RhythmStep> &rhythmSteps = *rhythmStepsList;
	// Each object's step is added as the pass reaches it; the first two have a time only.
	rhythmSteps.reserve(objects.size());
	for (size_t i = 0; i < std::min<size_t>(2, objects.size()); i++) rhythmSteps.emplace_back().time = objects[i].obj().time;
	RhythmWalk rhythmWalk;
	for (size_t i = 1; i < objects.size(); i++) {
		if (dead.load()) return 0.0;
		StrainObject &cur = objects[i];
		const StrainObject &prev = objects[i - 1];

		const int64_t deltaMs = static_cast<int64_t>(cur.obj().time) - prev.obj().time;
		const int64_t strainMs = std::max<int64_t>(25, deltaMs);
		if (newAlgorithm) movement(i, strainMs);

		cur.deltaTime = static_cast<double>(deltaMs);
		cur.strainTime = static_cast<double>(strainMs);
		cur.rhythmRatio = rhythmRatios(prev.strainTime, cur.strainTime);
		if (i >= 2) rhythmSteps.push_back(rhythmStepOf(objects[i - 2], prev, cur, rhythmWindow));

		if (cur.obj().type == DiffObject::TYPE::INVALID) continue;

		// Strains stay finite whatever a caller's records hold (a position that is not a number
		// counts as no strain), so the peaks can be sorted and summed.

		const double oldDivisor = std::max(50.0, cur.deltaTime);

		double speedValue = speedEvaluate(cur, fullWindow, newAlgorithm);
		if (newAlgorithm) {
			// In time order the steps within 5 s of an object start where those of the object before
			// it did or later.
			if (inTimeOrder) {
				const int64_t time = cur.obj().time;
				while (rhythmWalk.firstWithin <= cur.prevIndex &&
				       time - rhythmSteps[static_cast<size_t>(rhythmWalk.firstWithin)].time >= RHYTHM_HISTORY_MS)
					rhythmWalk.firstWithin++;
			}
			cur.rhythm = cur.isSpinner() ? 0.0 : finiteOr(rhythmEvaluate(cur, rhythmSteps, inTimeOrder ? &rhythmWalk : nullptr), 1.0);
		} else {
			cur.rhythm = 1.0;
			speedValue /= oldDivisor;
		}
		cur.strains[SKILL_SPEED] = finiteOr(prev.strains[SKILL_SPEED] * speedDecayOf(strainMs) + speedValue * 1375.0, 0.0);

		const double aimDecay = aimDecayOf(deltaMs);
		AimValues aimValues = aimEvaluate(cur, newAlgorithm);
		if (!newAlgorithm) aimValues.withSliders /= oldDivisor;
		cur.strains[SKILL_AIM_SLIDERS] = finiteOr(prev.strains[SKILL_AIM_SLIDERS] * aimDecay + aimValues.withSliders * 23.55, 0.0);

		if (newAlgorithm)
			cur.strains[SKILL_AIM_NO_SLIDERS] =
			    finiteOr(prev.strains[SKILL_AIM_NO_SLIDERS] * aimDecay + aimValues.withoutSliders * 23.55, 0.0);
	}

	// Skill values. The peak lists reach the caller only once nothing can stop the calculation.
	// All skills take their section peaks from one walk over the objects.
	std::vector<double> aimStrains, speedStrains;
	const auto speedPeaks = takeKeptList<WorkingList::PEAKS, double>();
	const auto aimPeaks = takeKeptList<WorkingList::AIM_PEAKS, double>();
	const auto aimNoSlidersPeaks = takeKeptList<WorkingList::AIM_NO_SLIDERS_PEAKS, double>();
	const auto noteStrains = takeKeptList<WorkingList::NOTE_STRAINS, double>();
	std::array<SkillSections, 3> sections{};
	sections[0] = {SKILL_SPEED, &speedDecayOf, &*speedPeaks, outSpeedStrains ? &speedStrains : nullptr, &*noteStrains};
	sections[1] = {SKILL_AIM_SLIDERS, &aimDecayOf, &*aimPeaks, outAimStrains ? &aimStrains : nullptr, nullptr};
	sections[2] = {SKILL_AIM_NO_SLIDERS, &aimDecayOf, &*aimNoSlidersPeaks, nullptr, nullptr};
	// The old algorithm has no aim without sliders: its walk leaves the last skill out.
	const bool walked = newAlgorithm ? walkSections(objects, std::span(sections), dead)
	                                 : walkSections(objects, std::span(sections).first<2>(), dead);
	if (!walked || dead.load()) return 0.0;
	const double relevantNotes = relevantNoteCount(*noteStrains);
	const double aimNoSlidersValue = newAlgorithm ? weightedPeaks(SKILL_AIM_NO_SLIDERS, *aimNoSlidersPeaks, sections[2].zeroPeaks) : 0.0;
	const double aimValue = weightedPeaks(SKILL_AIM_SLIDERS, *aimPeaks, sections[1].zeroPeaks);
	const double speedValue = weightedPeaks(SKILL_SPEED, *speedPeaks, sections[0].zeroPeaks);
	if (dead.load()) return 0.0;
	if (outAimStrains) *outAimStrains = std::move(aimStrains);
	if (outSpeedStrains) *outSpeedStrains = std::move(speedStrains);

	double aimStars = std::sqrt(aimValue) * STAR_SCALING_FACTOR;
	double speedStars = std::sqrt(speedValue) * STAR_SCALING_FACTOR;
	double sliderFactor = 1.0;
	if (aimStars > 0.0 && newAlgorithm) sliderFactor = (std::sqrt(aimNoSlidersValue) * STAR_SCALING_FACTOR) / aimStars;

	if (touchDevice) aimStars = std::pow(aimStars, 0.8);
	if (relax && !relaxNerfDisabled()) {
		aimStars *= 0.9;
		speedStars = 0.0;
	}

	aimStars = finiteOr(aimStars, 0.0);
	speedStars = finiteOr(speedStars, 0.0);
	if (aim) *aim = aimStars;
	if (aimSliderFactor) *aimSliderFactor = finiteOr(sliderFactor, 1.0);
	if (speed) *speed = speedStars;
	if (speedNotes) *speedNotes = finiteOr(relevantNotes, 0.0);

	return calculateTotalStarsFromSkills(aimStars, speedStars);
}

double RovaDifficultyCalculator::calculateTotalStarsFromSkills(double aim, double speed) {
	const double baseAim = baseValue(aim);
	const double baseSpeed = baseValue(speed);
	const double base = std::pow(std::pow(baseAim, 1.1) + std::pow(baseSpeed, 1.1), 1.0 / 1.1);
	// 53252.05447199813 = 100000 / 2^(1/1.1); 0.02820538602414 = 0.027 x cbrt(1.14).
	const double stars = base > 0.00001 ? (std::cbrt(base * 53252.05447199813) + 4.0) * 0.02820538602414 : 0.0;
	return finiteOr(stars, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Slider travel
// ---------------------------------------------------------------------------------------------

void RovaDifficultyCalculator::computeSliderTravel(StrainObject &slider, float radius) {
	if (slider.travelComputed) return;
	DiffObject &o = *slider.record;
	if (!o.takeTravelPath()) return;
	const DiffObject::TravelPath path = *o.travelPath();

	slider.trackingTime = o.scoringTimes.empty() ? 0.0 : static_cast<double>(static_cast<int64_t>(o.scoringTimes.back().time) - o.time);
	slider.cursorEndPos = path.cursorEnd;

	Vector2 cursor = o.pos;
	const float scale = radius > 0.0f ? 50.0f / radius : 0.0f;

	for (size_t i = 0; i < o.scoringTimes.size(); i++) {
		const DiffObject::SLIDER_SCORING_TIME &st = o.scoringTimes[i];
		Vector2 movement = path.atScoringTimes[i] - cursor;
		double required;
		if (i + 1 == o.scoringTimes.size()) {
			// The last point only has to be reached as far as the cursor's end.
			const Vector2 toEnd = slider.cursorEndPos - cursor;
			if (toEnd.length() < movement.length()) movement = toEnd;
			required = 90.0;
		} else {
			required = st.type == DiffObject::SLIDER_SCORING_TIME::TYPE::REPEAT ? 50.0 : 90.0;
		}

		const double length = static_cast<double>(movement.length()) * scale;
		if (length > required) {
			const double f = (length - required) / length;
			cursor += movement * static_cast<float>(f);
			slider.cursorTravel += length * f;
		}
	}
	if (!o.scoringTimes.empty()) slider.cursorEndPos = cursor;

	slider.travelComputed = true;
}

// ---------------------------------------------------------------------------------------------
// Evaluations
// ---------------------------------------------------------------------------------------------

double RovaDifficultyCalculator::speedEvaluate(const StrainObject &cur, double fullWindow, bool newAlgorithm) {
	const std::vector<StrainObject> &objects = *cur.objects;
	const StrainObject &prev = objects[cur.prevIndex];

	if (!newAlgorithm) {
		const double d = (cur.norm - prev.norm).length();
		if (d > 125.0) return 2.5;
		if (d > 110.0) return 1.6 + 0.9 * (d - 110.0) / 15.0;
		if (d > 90.0) return 1.2 + 0.4 * (d - 90.0) / 20.0;
		if (d > 45.0) return 0.95 + 0.25 * (d - 45.0) / 45.0;
		return 0.95;
	}

	if (cur.isSpinner()) return 0.0;

	// Notes close to the 300 window are capped at it.
	double t = cur.strainTime;
	const double r = t / fullWindow / 0.93;
	if (r < 0.92)
		t /= 0.92;
	else if (r <= 1.0)
		t /= r;

	// Doubles (one short gap after a long one) are easier to tap than their spacing says.
	double tapFactor = 1.0;
	const size_t next = static_cast<size_t>(cur.prevIndex) + 2;
	if (next < objects.size()) {
		const double dc = std::max(1.0, cur.deltaTime);
		const double dn = std::max(1.0, static_cast<double>(static_cast<int64_t>(objects[next].obj().time) - cur.obj().time));
		const double w = std::min(1.0, dc / fullWindow);
		tapFactor = powUnlessOne(dc / std::max(dc, std::fabs(dn - dc)), 1.0 - w * w);
	}

	double bonus = 1.0;
	if (t < 75.0) {
		const double k = (75.0 - t) / 40.0;
		bonus = 1.0 + 0.75 * k * k;
	}

	const double distance = std::min(125.0, prev.travelDistance + cur.minJumpDistance);
	return (bonus + bonus * powUnlessOne(distance / 125.0, 3.5)) * tapFactor / t;
}

RovaDifficultyCalculator::AimValues RovaDifficultyCalculator::aimEvaluate(StrainObject &cur, bool newAlgorithm) {
	std::vector<StrainObject> &objects = *cur.objects;
	StrainObject &prev = objects[cur.prevIndex];

	if (!newAlgorithm) return {std::pow((cur.norm - prev.norm).length(), 0.99), 0.0};

	if (cur.isSpinner() || cur.prevIndex < 2 || prev.isSpinner()) return {0.0, 0.0};
	StrainObject &prev2 = objects[cur.prevIndex - 1];

	// The two variants differ only in the velocities: with sliders, a slider's travel counts as
	// movement too. Everything else is worked out once for both.
	struct Variant {
		double vCur, vPrev;
		double wideBonus = 0.0, acuteBonus = 0.0, changeBonus = 0.0;
	};
	Variant with{cur.jumpDistance / cur.strainTime, prev.jumpDistance / prev.strainTime};
	Variant without = with;
	if (prev.isSlider()) with.vCur = std::max(with.vCur, prev.travelDistance / prev.travelTime + cur.minJumpDistance / cur.minJumpTime);
	if (prev2.isSlider()) with.vPrev = std::max(with.vPrev, prev2.travelDistance / prev2.travelTime + prev.minJumpDistance / prev.minJumpTime);

	const double minSt = std::min(cur.strainTime, prev.strainTime);
	const double maxSt = std::max(cur.strainTime, prev.strainTime);
	if (minSt * 1.25 > maxSt && hasAngle(cur) && hasAngle(prev) && hasAngle(prev2)) {
		const double wide = wideAngleFactorOf(cur);
		MinWithCube minWithPrevWideCubed(wideAngleFactorOf(prev));
		// Only fast notes get the acute bonus. Other notes keep an acute bonus of 0, which the cut by
		// the angle two objects back leaves at 0 (that angle's cube is 0 to 1), so their angle there
		// is not needed.
		const bool fast = cur.strainTime <= 100.0;
		if (fast) {
			const double acuteAngles = (1.0 - wide) * (1.0 - wideAngleFactorOf(prev));
			const double fastEnough = sinSquared(std::numbers::pi / 2.0 * std::min(1.0, (100.0 - cur.strainTime) / 25.0));
			const double farEnough = sinSquared(std::numbers::pi / 2.0 * (std::clamp(cur.jumpDistance, 50.0, 100.0) - 50.0) / 50.0);
			MinWithCube minWithPrev2AcuteCubed(1.0 - wideAngleFactorOf(prev2));
			for (Variant *v : {&with, &without}) {
				v->acuteBonus = acuteAngles * std::min(std::min(v->vCur, v->vPrev), 125.0 / cur.strainTime) * fastEnough * farEnough;
				v->acuteBonus *= 0.5 + 0.5 * (1.0 - minWithPrev2AcuteCubed(v->acuteBonus));
			}
		}
		for (Variant *v : {&with, &without}) {
			const double base = std::min(v->vCur, v->vPrev);
			v->wideBonus = wide;
			v->wideBonus *= base * (1.0 - minWithPrevWideCubed(v->wideBonus));
		}
	}

	const double p = (prev.jumpDistance + prev2.travelDistance) / prev.strainTime;
	const double c = (cur.jumpDistance + prev.travelDistance) / cur.strainTime;
	const double hi = std::max(p, c);
	if (hi > 0.0) {
		const double dist = std::fabs(p - c);
		const double ratio = minSt / maxSt;
		const double changeBonus = sinSquared(std::numbers::pi / 2.0 * dist / hi) * std::min(125.0 / minSt, dist) * ratio * ratio;
		for (Variant *v : {&with, &without})
			if (std::max(v->vPrev, v->vCur) != 0.0) v->changeBonus = changeBonus;
	}

	auto total = [](const Variant &v) { return v.vCur + std::max(v.acuteBonus * 1.95, v.wideBonus * 1.5 + v.changeBonus * 0.75); };
	AimValues values{total(with), total(without)};
	if (prev.isSlider()) values.withSliders += prev.travelDistance / prev.travelTime * 1.35;
	return values;
}

// ---------------------------------------------------------------------------------------------
// Strain peaks
// ---------------------------------------------------------------------------------------------

double RovaDifficultyCalculator::skillDifficulty(int skill, const std::vector<StrainObject> &objects, std::vector<double> *outStrains,
                                                 double *outRelevantNotes, const std::atomic<bool> &dead) {
	if (objects.empty()) {
		if (outStrains) outStrains->clear();
		if (outRelevantNotes) *outRelevantNotes = 0.0;
		return 0.0;
	}

	const auto peaksList = takeKeptList<WorkingList::PEAKS, double>();
	const auto noteStrainsList = takeKeptList<WorkingList::NOTE_STRAINS, double>();
	std::array<SkillSections, 1> sections{};
	sections[0].skill = skill;
	sections[0].decay = skill == SKILL_SPEED ? &speedDecay() : &aimDecay();
	sections[0].peaks = &*peaksList;
	sections[0].graph = outStrains;
	sections[0].noteStrains = outRelevantNotes ? &*noteStrainsList : nullptr;
	if (!walkSections(objects, std::span(sections), dead)) return 0.0;
	if (outRelevantNotes) *outRelevantNotes = relevantNoteCount(*noteStrainsList);
	return weightedPeaks(skill, *peaksList, sections[0].zeroPeaks);
}

// ---------------------------------------------------------------------------------------------
// Performance points
// ---------------------------------------------------------------------------------------------

double RovaDifficultyCalculator::calculatePP(int modsLegacy, double speedMultiplier, double AR, double OD, double aim,
                                             double aimSliderFactor, double speed, double speedNotes, int numHitObjects, int numCircles,
                                             int numSliders, int numSpinners, int maxPossibleCombo, int combo, int misses, int c300,
                                             int c100, int c50) {
	if (!(speedMultiplier > 0.0) || !std::isfinite(speedMultiplier)) speedMultiplier = 1.0;
	aim = finiteOr(aim, 0.0);
	speed = finiteOr(speed, 0.0);
	aimSliderFactor = finiteOr(aimSliderFactor, 1.0);
	speedNotes = std::max(0.0, finiteOr(speedNotes, 0.0));

	// AR and OD as the speed makes them feel (not clamped: DT goes above 10).
	const double ODs =
	    finiteOr(RovaGameRules::getOverallDifficultyForSpeedMultiplier(static_cast<float>(OD), static_cast<float>(speedMultiplier)), 5.0);
	const double ARs =
	    finiteOr(RovaGameRules::getApproachRateForSpeedMultiplier(static_cast<float>(AR), static_cast<float>(speedMultiplier)), 5.0);

	// Counts are never negative: a c300 derived from too small an object count plays as 0.
	misses = std::max(0, misses);
	c100 = std::max(0, c100);
	c50 = std::max(0, c50);
	if (c300 < 0) c300 = numHitObjects - c100 - c50 - misses;
	c300 = std::max(0, c300);
	if (combo < 0) combo = maxPossibleCombo;
	if (combo <= 0) return 0.0;

	const bool relax = (modsLegacy & MOD_RELAX) != 0;
	const bool nerfDisabled = relaxNerfDisabled();
	const bool hidden = (modsLegacy & MOD_HIDDEN) != 0;

	const int64_t hits = static_cast<int64_t>(c300) + c100 + c50 + misses;
	const double dHits = static_cast<double>(hits);
	const double accuracy =
	    hits > 0 ? static_cast<double>(static_cast<int64_t>(c300) * 300 + static_cast<int64_t>(c100) * 100 + static_cast<int64_t>(c50) * 50) /
	                   static_cast<double>(hits * 300)
	             : 0.0;
	const int64_t objectsWithAccuracy = (modsLegacy & MOD_SCOREV2) != 0 ? hits : std::max(0, numCircles);

	// Misses as the combo suggests (slider breaks leave no miss count).
	double comboBasedMisses = 0.0;
	if (numSliders > 0) {
		const double threshold = maxPossibleCombo - 0.1 * numSliders;
		if (combo < threshold) comboBasedMisses = threshold / std::max(1, combo);
	}
	double effectiveMisses =
	    std::max(static_cast<double>(misses), std::min(comboBasedMisses, static_cast<double>(c100) + c50 + misses));

	double multiplier = 1.14;
	if ((modsLegacy & MOD_NOFAIL) != 0) multiplier = 1.14 * std::max(0.9, 1.0 - 0.02 * effectiveMisses);
	if ((modsLegacy & MOD_SPUNOUT) != 0 && hits > 0) multiplier *= 1.0 - std::pow(std::max(0, numSpinners) / dHits, 0.85);

	if (relax && !nerfDisabled) {
		double okShare = 1.0, mehShare = 1.0;
		if (ODs > 0.0) {
			const double q = ODs / 13.33;
			okShare = std::max(0.0, 1.0 - std::pow(q, 1.8));
			mehShare = std::max(0.0, 1.0 - std::pow(q, 5.0));
		}
		effectiveMisses = std::min(effectiveMisses + okShare * c100 + mehShare * c50, dHits);
	}

	double lengthBonus = 0.95 + 0.4 * std::min(1.0, dHits / 2000.0);
	if (hits > 2000) lengthBonus += 0.5 * std::log10(dHits / 2000.0);

	const double comboScale =
	    maxPossibleCombo > 0 ? std::min(1.0, std::pow(static_cast<double>(combo), 0.8) / std::pow(static_cast<double>(maxPossibleCombo), 0.8))
	                         : 1.0;
	const double missShare = hits > 0 ? std::max(0.0, 1.0 - std::pow(effectiveMisses / dHits, 0.775)) : 1.0;
	const double hiddenBonus = hidden && ARs <= 12.0 ? 1.0 + 0.04 * (12.0 - ARs) : 1.0;

	// Aim.
	double aimValue = baseValue(aim) * lengthBonus;
	if (effectiveMisses > 0.0 && hits > 0) aimValue *= 0.97 * std::pow(missShare, effectiveMisses);
	aimValue *= comboScale;
	{
		double arFactor = 0.0;
		if (ARs > 10.33)
			arFactor = 0.3 * (ARs - 10.33);
		else if (ARs < 8.0)
			arFactor = 0.05 * (8.0 - ARs);
		if (relax && !nerfDisabled) arFactor = 0.0;
		aimValue *= 1.0 + arFactor * lengthBonus;
	}
	aimValue *= hiddenBonus;
	if (numSliders > 0) {
		const double hardSliders = 0.15 * numSliders;
		const double dropped =
		    std::clamp(std::min(static_cast<double>(c100) + c50 + misses, static_cast<double>(maxPossibleCombo) - combo), 0.0, hardSliders);
		const double k = 1.0 - dropped / hardSliders;
		aimValue *= (1.0 - aimSliderFactor) * k * k * k + aimSliderFactor;
	}
	aimValue *= accuracy * (0.98 + ODs * ODs / 2500.0);

	// Speed.
	double speedValue = 0.0;
	if (!relax || nerfDisabled) {
		speedValue = baseValue(speed) * lengthBonus;
		if (effectiveMisses > 0.0 && hits > 0) speedValue *= 0.97 * std::pow(missShare, std::pow(effectiveMisses, 0.875));
		speedValue *= comboScale;
		const double arFactor = ARs > 10.33 ? 0.3 * (ARs - 10.33) : 0.0;
		speedValue *= 1.0 + arFactor * lengthBonus;
		speedValue *= hiddenBonus;

		// Accuracy on the notes that make the speed difficulty.
		const double d = dHits - speedNotes;
		const double good = std::max(0.0, c300 - d);
		const double ok = std::max(0.0, c100 - std::max(0.0, d - c300));
		const double meh = std::max(0.0, c50 - std::max(0.0, d - c300 - c100));
		const double relevantAccuracy = speedNotes > 0.0 ? (6.0 * good + 2.0 * ok + meh) / (6.0 * speedNotes) : 0.0;

		const double exponent = ODs < 8.0 ? 3.25 : (14.5 - ODs) / 2.0;
		speedValue *= (0.95 + ODs * ODs / 750.0) * std::pow(std::max(0.0, (accuracy + relevantAccuracy) / 2.0), exponent);
		const double allowed50s = dHits / 500.0;
		speedValue *= std::pow(0.99, c50 < allowed50s ? 0.0 : c50 - allowed50s);
	}

	// Accuracy.
	double accuracyValue = 0.0;
	if (objectsWithAccuracy > 0) {
		const double n = static_cast<double>(objectsWithAccuracy);
		const double betterAccuracy = std::max(0.0, ((c300 - (dHits - n)) * 6.0 + c100 * 2.0 + c50) / (6.0 * n));
		accuracyValue = std::pow(1.52163, ODs) * std::pow(betterAccuracy, 24.0) * 2.83 * std::min(1.15, std::pow(n / 1000.0, 0.3));
		if (hidden) accuracyValue *= 1.08;
		if ((modsLegacy & MOD_FLASHLIGHT) != 0) accuracyValue *= 1.02;
	}

	aimValue = std::max(0.0, finiteOr(aimValue, 0.0));
	speedValue = std::max(0.0, finiteOr(speedValue, 0.0));
	accuracyValue = std::max(0.0, finiteOr(accuracyValue, 0.0));
	const double pp = std::pow(std::pow(aimValue, 1.1) + std::pow(speedValue, 1.1) + std::pow(accuracyValue, 1.1), 1.0 / 1.1) * multiplier;
	return std::max(0.0, finiteOr(pp, 0.0));
}

double RovaDifficultyCalculator::calculatePPForBeatmap(const RovaPlayedBeatmap *beatmap, int liveScoreModsLegacy, float speedMultiplier,
                                                       double aim, double aimSliderFactor, double speed, double speedNotes,
                                                       int numHitObjects, int numCircles, int numSliders, int numSpinners,
                                                       int maxPossibleCombo, int combo, int misses, int c300, int c100, int c50) {
	if (beatmap == nullptr) return 0.0;
	int mods = liveScoreModsLegacy;
	if (rova_slider_scorev2.getBool(false)) mods |= MOD_SCOREV2;
	return calculatePP(mods, speedMultiplier, beatmap->getAR(), beatmap->getOD(), aim, aimSliderFactor, speed, speedNotes, numHitObjects,
	                   numCircles, numSliders, numSpinners, maxPossibleCombo, combo, misses, c300, c100, c50);
}
