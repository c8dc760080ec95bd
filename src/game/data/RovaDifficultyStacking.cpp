// Stacking of the difficulty records: the walk of the stacking rule, object by object while the
// stack time holds few objects, by jumps through spot grids and time trees where it holds many.
//
// Why both ways give the same levels: one object's walk visits the others one after the other
// (forward or backward in time order), and at each one it either ends, or moves on (a level
// changes, the object it follows or the stack time left changes), or passes the object over
// without changing anything. What happens at an object depends only on the walk's state and that
// object. A jump asks the grids and the trees for the next object at which the walk ends or moves
// on, so it skips exactly the objects the walk would pass over, and lands where the walk would
// have come with the same state. So a walk can visit its first PLAIN_STEPS objects one by one and
// go on by jumps from the first object it has not visited: what it does is what either way alone
// does. The grids and trees hold only the unstacked spots, the types and the times, which
// stacking does not change, so building them the first time a walk needs them changes nothing
// either. Each walk, in its plain steps, asks the same questions in the same order as the rule
// (for a circle walking back: the stack time, then the end of an earlier slider, then its start).
#include "data/RovaDifficultyStacking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>

#include "SaturatingCast.h"
#include "data/RovaGameRules.h"

namespace {

using DiffObject = RovaDifficultyHitObject;

// What the walks read and write of an object, in a list of their own beside the records: the
// walks over many objects so read a short list, and the records are touched again only where an
// object ends up stacked.
using StackObject = RovaDifficultyStackingInput::Object;

// Two spots count as one when they are less than 3 playfield units apart. The distance is the
// root of the squared length, correctly rounded, which is below 3 exactly when the squared length
// is below 9: from 9 on the root is 3 or more, and the largest float below 9 (9 - 2^-20) has a
// root of about 3 - 1.6e-7, which rounds to the float below 3 (3 - 2^-22), not to 3; a NaN passes
// neither test. So the root itself is never taken.
bool isNear(Vector2 a, Vector2 b) { return (a - b).lengthSquared() < 9.0f; }

bool isFinite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The objects' spots on a grid of cells wider than the near distance (with room for the rounding
// of the distance), so that every spot near a point lies in the point's cell or one of its eight
// neighbours. Each cell lists its objects in ascending order. Spots that are not finite are never
// near anything and stay out.
class SpotGrid {
public:
	template <typename Include>
	SpotGrid(const std::vector<Vector2> &spots, Include include) : spots(spots) {
		// Spots that keep to a box of at most MAX_TABLE_CELLS cells (every ordinary map, with room
		// well outside the playfield) go into a table: each cell's indices, in order, in one array.
		// A map spread wider, as crafted coordinates are, keeps its lists in a hash map.
		int64_t minX = std::numeric_limits<int64_t>::max(), minY = minX, maxX = std::numeric_limits<int64_t>::min(), maxY = maxX;
		for (size_t i = 0; i < spots.size(); i++) {
			if (!include(i) || !isFinite(spots[i])) continue;
			const Cell c = cellOf(spots[i]);
			minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
			minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
		}
		if (minX > maxX) {
			tableWidth = 0;  // nothing to hold
			return;
		}
		// Halved first, so that the spans of saturated coordinates cannot overflow.
		if (maxX / 2 - minX / 2 >= MAX_TABLE_CELLS / 2 || maxY / 2 - minY / 2 >= MAX_TABLE_CELLS / 2 ||
		    (maxX - minX + 1) * (maxY - minY + 1) > MAX_TABLE_CELLS) {
			tableWidth = -1;
			for (size_t i = 0; i < spots.size(); i++)
				if (include(i) && isFinite(spots[i])) cells[cellOf(spots[i])].push_back(static_cast<int>(i));
			return;
		}
		tableX = minX, tableY = minY, tableLastX = maxX, tableLastY = maxY;
		tableWidth = maxX - minX + 1;
		cellStart.assign(static_cast<size_t>(tableWidth * (maxY - minY + 1)) + 1, 0);
		auto slotOf = [&](size_t i) { const Cell c = cellOf(spots[i]); return static_cast<size_t>((c.y - tableY) * tableWidth + (c.x - tableX)); };
		for (size_t i = 0; i < spots.size(); i++)
			if (include(i) && isFinite(spots[i])) cellStart[slotOf(i) + 1]++;
		for (size_t k = 1; k < cellStart.size(); k++) cellStart[k] += cellStart[k - 1];
		cellIndices.resize(cellStart.back());
		std::vector<uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
		for (size_t i = 0; i < spots.size(); i++)
			if (include(i) && isFinite(spots[i])) cellIndices[fill[slotOf(i)]++] = static_cast<int>(i);
	}

	// The highest index in (low, high] whose spot is near p; -1 when there is none.
	int highestNear(Vector2 p, int low, int high) const {
		int best = -1;
		forEachCellAround(p, [&](std::span<const int> list) {
			const int floor = std::max(low, best);
			for (auto it = std::upper_bound(list.begin(), list.end(), high); it != list.begin();) {
				--it;
				if (*it <= floor) break;
				if (isNear(spots[static_cast<size_t>(*it)], p)) {
					best = *it;
					break;
				}
			}
		});
		return best;
	}

	// The lowest index in [low, high) whose spot is near p or near q; -1 when there is none.
	int lowestNear(Vector2 p, Vector2 q, int low, int high) const {
		int best = high;
		auto scan = [&](std::span<const int> list) {
			for (auto it = std::lower_bound(list.begin(), list.end(), low); it != list.end() && *it < best; ++it) {
				const Vector2 spot = spots[static_cast<size_t>(*it)];
				if (isNear(spot, p) || isNear(spot, q)) {
					best = *it;
					break;
				}
			}
		};
		forEachCellAround(p, scan);
		forEachCellAround(q, scan);
		return best < high ? best : -1;
	}

	// Calls f(index) for every index in (low, high] whose spot is near p, in no particular order.
	template <typename F>
	void forEachNear(Vector2 p, int low, int high, F f) const {
		forEachCellAround(p, [&](std::span<const int> list) {
			for (auto it = std::upper_bound(list.begin(), list.end(), low); it != list.end() && *it <= high; ++it)
				if (isNear(spots[static_cast<size_t>(*it)], p)) f(*it);
		});
	}

private:
	struct Cell {
		int64_t x, y;
		bool operator==(const Cell &other) const { return x == other.x && y == other.y; }
	};
	struct CellHash {
		size_t operator()(const Cell &c) const {
			return std::hash<int64_t>()(c.x) ^ (std::hash<int64_t>()(c.y) * 0x9e3779b97f4a7c15ULL);
		}
	};

	static constexpr double CELL_SIZE = 4.0;

	static int64_t cellCoordinate(float v) { return saturatingCast<int64_t>(std::floor(static_cast<double>(v) / CELL_SIZE)); }
	static Cell cellOf(Vector2 v) { return Cell{cellCoordinate(v.x), cellCoordinate(v.y)}; }

	template <typename F>
	void forEachCellAround(Vector2 p, F f) const {
		if (!isFinite(p)) return;
		const Cell centre = cellOf(p);
		constexpr int64_t MIN = std::numeric_limits<int64_t>::min(), MAX = std::numeric_limits<int64_t>::max();
		for (int dx = -1; dx <= 1; dx++) {
			if ((dx < 0 && centre.x == MIN) || (dx > 0 && centre.x == MAX)) continue;
			for (int dy = -1; dy <= 1; dy++) {
				if ((dy < 0 && centre.y == MIN) || (dy > 0 && centre.y == MAX)) continue;
				const Cell c{centre.x + dx, centre.y + dy};
				if (tableWidth >= 0) {
					if (c.x < tableX || c.y < tableY || c.x > tableLastX || c.y > tableLastY) continue;
					const size_t slot = static_cast<size_t>((c.y - tableY) * tableWidth + (c.x - tableX));
					if (cellStart[slot] != cellStart[slot + 1])
						f(std::span<const int>(cellIndices.data() + cellStart[slot], cellStart[slot + 1] - cellStart[slot]));
				} else {
					const auto it = cells.find(c);
					if (it != cells.end()) f(std::span<const int>(it->second));
				}
			}
		}
	}

	const std::vector<Vector2> &spots;
	static constexpr int64_t MAX_TABLE_CELLS = int64_t{1} << 18;

	// The table's box of cells (tableWidth -1 when the hash map holds the lists) and, row by row,
	// where each cell's indices start in cellIndices.
	int64_t tableX = 0, tableY = 0, tableLastX = -1, tableLastY = -1, tableWidth = 0;
	std::vector<uint32_t> cellStart;
	std::vector<int> cellIndices;
	std::unordered_map<Cell, std::vector<int>, CellHash> cells;
};

// One float per object, for the two questions of the stack time: the last object at or before an
// index whose value is below a limit, and the first at or after one whose value is above it.
// The comparisons are those of the rule (so NaN never matches).
class ValueTree {
public:
	explicit ValueTree(const std::vector<float> &values) : values(values) {
		while (leaves < values.size()) leaves *= 2;
		mins.assign(2 * leaves, std::numeric_limits<float>::infinity());
		maxs.assign(2 * leaves, -std::numeric_limits<float>::infinity());
		for (size_t i = 0; i < values.size(); i++) {
			if (std::isnan(values[i])) continue;
			mins[leaves + i] = maxs[leaves + i] = values[i];
		}
		for (size_t node = leaves - 1; node >= 1; node--) {
			mins[node] = std::min(mins[2 * node], mins[2 * node + 1]);
			maxs[node] = std::max(maxs[2 * node], maxs[2 * node + 1]);
		}
	}

	// The largest i <= high with limit > values[i]; -1 when there is none.
	int lastBelow(int high, float limit) const { return high < 0 ? -1 : lastBelow(1, 0, leaves - 1, static_cast<size_t>(high), limit); }
	// The smallest i >= low with values[i] > limit; the number of values when there is none.
	int firstAbove(int low, float limit) const {
		const int found = static_cast<size_t>(low) >= values.size() ? -1 : firstAbove(1, 0, leaves - 1, static_cast<size_t>(low), limit);
		return found < 0 ? static_cast<int>(values.size()) : found;
	}

private:
	int lastBelow(size_t node, size_t from, size_t to, size_t high, float limit) const {
		if (from > high || !(limit > mins[node])) return -1;
		if (from == to) return static_cast<int>(from);
		const size_t middle = from + (to - from) / 2;
		const int right = lastBelow(2 * node + 1, middle + 1, to, high, limit);
		return right >= 0 ? right : lastBelow(2 * node, from, middle, high, limit);
	}

	int firstAbove(size_t node, size_t from, size_t to, size_t low, float limit) const {
		if (to < low || !(maxs[node] > limit)) return -1;
		if (from == to) return static_cast<int>(from);
		const size_t middle = from + (to - from) / 2;
		const int left = firstAbove(2 * node, from, middle, low, limit);
		return left >= 0 ? left : firstAbove(2 * node + 1, middle + 1, to, low, limit);
	}

	const std::vector<float> &values;
	size_t leaves = 1;
	std::vector<float> mins, maxs;
};

// How many objects a walk visits one by one before it jumps. Both ways visit the same objects in
// the same order and stop at the same one (see the file's head), so where a walk switches changes
// no level, only the cost. On an ordinary map the stack time holds a handful of objects and every
// walk ends within these steps, so the grids and trees are never built. A walk whose first object
// looks crowded (the object this many places away still lies within the stack time by the walk's
// own test) jumps from its first step, as it would soon have to anyway. That look is only a guess at
// the cost (it ignores spinners, which the walk skips): it decides how the walk goes, never where.
constexpr int PLAIN_STEPS = 16;

// The jumps of the forward walk, built by the first walk that runs past its plain steps.
struct ForwardJumps {
	ForwardJumps(const std::vector<StackObject> &objects, const std::vector<Vector2> &pos, const std::vector<float> &starts)
	    : startTree(starts), grid(pos, [](size_t) { return true; }), runEnd(objects.size()) {
		// Where a run of objects on exactly one spot ends, each within the stack time of the one
		// before: once the walk gathers the first of them it gathers them all, in the same way.
		const int n = static_cast<int>(objects.size());
		for (int i = n - 1; i >= 0; i--) {
			const size_t at = static_cast<size_t>(i);
			const bool continues = i + 1 < n && pos[at + 1].x == pos[at].x && pos[at + 1].y == pos[at].y &&
			                       !(starts[at + 1] > static_cast<float>(objects[at].endTime));
			runEnd[at] = continues ? runEnd[at + 1] : i;
		}
	}

	const ValueTree startTree;
	const SpotGrid grid;
	std::vector<int> runEnd;
};

// Before version 6, forward: each object gathers the later ones on its start (its level goes up)
// or on the end of a slider (theirs go down), as long as each next one comes within the stack
// time of the last one gathered.
bool stackForward(std::vector<StackObject> &objects, const std::vector<Vector2> &pos, const std::vector<Vector2> &end, float stackThreshold,
                  const std::atomic<bool> &dead) {
	const int n = static_cast<int>(objects.size());
	std::vector<float> starts(objects.size());
	for (size_t i = 0; i < objects.size(); i++) starts[i] = static_cast<float>(objects[i].time) - stackThreshold;
	std::optional<ForwardJumps> jumps;

	for (int i = 0; i < n; i++) {
		if (dead.load()) return false;
		StackObject &cur = objects[static_cast<size_t>(i)];
		if (cur.stack != 0 && !cur.isSlider()) continue;

		float startTime = static_cast<float>(cur.endTime);
		if (i + 1 < n && starts[static_cast<size_t>(i) + 1] > startTime) continue;

		int sliderStack = 0;
		const Vector2 curPos = pos[static_cast<size_t>(i)];
		const Vector2 curEnd = cur.isSlider() ? end[static_cast<size_t>(i)] : curPos;
		const bool crowded = i + PLAIN_STEPS < n && !(starts[static_cast<size_t>(i + PLAIN_STEPS)] > startTime);
		int low = i + 1;
		for (; !crowded && low < n && low - i <= PLAIN_STEPS; low++) {
			const size_t j = static_cast<size_t>(low);
			if (starts[j] > startTime) break;
			if (isNear(pos[j], curPos)) {
				cur.stack++;
				startTime = static_cast<float>(objects[j].endTime);
			} else if (isNear(pos[j], curEnd)) {
				sliderStack++;
				objects[j].stack -= sliderStack;
				startTime = static_cast<float>(objects[j].endTime);
			}
		}
		if (low >= n || starts[static_cast<size_t>(low)] > startTime) continue;

		if (!jumps) jumps.emplace(objects, pos, starts);
		const ValueTree &startTree = jumps->startTree;
		const SpotGrid &grid = jumps->grid;
		const std::vector<int> &runEnd = jumps->runEnd;
		while (low < n) {
			if (starts[static_cast<size_t>(low)] > startTime) break;
			// The next object itself, else the first one on either spot before the stack time ends.
			int j = low;
			const Vector2 next = pos[static_cast<size_t>(low)];
			if (!isNear(next, curPos) && !isNear(next, curEnd)) {
				j = grid.lowestNear(curPos, curEnd, low + 1, startTree.firstAbove(low, startTime));
				if (j < 0) break;
			}
			const int last = runEnd[static_cast<size_t>(j)];
			if (isNear(pos[static_cast<size_t>(j)], curPos)) {
				cur.stack += last - j + 1;
			} else {
				for (int k = j; k <= last; k++) {
					sliderStack++;
					objects[static_cast<size_t>(k)].stack -= sliderStack;
				}
			}
			startTime = static_cast<float>(objects[static_cast<size_t>(last)].endTime);
			low = last + 1;
		}
	}
	return true;
}

// What the backward walk compares, one entry per object: its start and end time (spinners, ending
// at no time, never end a walk) and its tail, the end of an object with a duration, else its start.
struct BackwardTimes {
	static constexpr float NEVER = std::numeric_limits<float>::infinity();

	BackwardTimes(const std::vector<StackObject> &objects, const std::vector<Vector2> &pos, const std::vector<Vector2> &end)
	    : times(objects.size()), endTimes(objects.size()), tails(objects.size()) {
		for (size_t i = 0; i < objects.size(); i++) {
			const StackObject &o = objects[i];
			times[i] = o.isSpinner() ? NEVER : static_cast<float>(o.time);
			endTimes[i] = o.isSpinner() ? NEVER : static_cast<float>(o.endTime);
			tails[i] = o.endTime != o.time ? end[i] : pos[i];
		}
	}

	std::vector<float> times, endTimes;
	std::vector<Vector2> tails;
};

// The jumps of the backward walk, built by the first walk that runs past its plain steps.
// Spinners are on no grid but the one of every start.
struct BackwardJumps : BackwardTimes {
	BackwardJumps(const std::vector<StackObject> &objects, const std::vector<Vector2> &pos, const std::vector<Vector2> &end)
	    : BackwardTimes(objects, pos, end), timeTree(times), endTimeTree(endTimes),
	      starts(pos, [&](size_t i) { return !objects[i].isSpinner(); }),
	      ends(end, [&](size_t i) { return !objects[i].isSpinner() && objects[i].endTime != objects[i].time; }),
	      tailSpots(tails, [&](size_t i) { return !objects[i].isSpinner(); }), everyStart(pos, [](size_t) { return true; }) {}

	const ValueTree timeTree, endTimeTree;
	const SpotGrid starts, ends, tailSpots, everyStart;
};

// From version 6 on, backward: each object that is not stacked yet pulls the earlier ones on its
// spot up by one level each, following the chain; a circle that meets the end of an earlier
// slider pushes the objects after that slider on its end down instead, and stops.
class BackwardWalk {
public:
	BackwardWalk(std::vector<StackObject> &objects, const std::vector<Vector2> &pos, const std::vector<Vector2> &end, float stackThreshold)
	    : objects(objects), pos(pos), end(end), stackThreshold(stackThreshold) {}

	bool run(const std::atomic<bool> &dead) {
		for (int i = static_cast<int>(objects.size()) - 1; i >= 0; i--) {
			if (dead.load()) return false;
			const StackObject &o = object(i);
			if (o.stack != 0 || o.isSpinner()) continue;
			if (o.isCircle())
				fromCircle(i);
			else if (o.isSlider())
				fromSlider(i);
		}
		return true;
	}

private:
	StackObject &object(int i) { return objects[static_cast<size_t>(i)]; }
	Vector2 startOf(int i) const { return pos[static_cast<size_t>(i)]; }
	Vector2 endOf(int i) const { return end[static_cast<size_t>(i)]; }
	static bool hasDuration(const StackObject &o) { return o.endTime != o.time; }
	// Objects that ended (a circle's walk) or started (a slider's) before this end the walk from i.
	float stackTimeStartOf(int i) { return static_cast<float>(object(i).time) - stackThreshold; }

	const BackwardJumps &jumps() {
		if (!builtJumps) builtJumps.emplace(objects, pos, end);
		return *builtJumps;
	}

	// What a plain step decides at an earlier object: the walk ends, follows it (it goes one level
	// above the object the walk follows, and the walk goes on from it) or passes it over.
	enum class Step { END, FOLLOW, PASS };

	// A walk's plain steps back from object i, unless the stack time looks crowded (the object
	// PLAIN_STEPS back still lies within it; the jumps then take over at once): spinners are
	// skipped, an object whose timeOf lies before the stack time ends the walk, and decide says
	// what happens at the others. Returns the object the jumps go on from, or -1 where the walk
	// has ended; cur is the object the walk follows.
	template <typename TimeOf, typename Decide>
	[[gnu::always_inline]] int plainSteps(int i, int &cur, TimeOf timeOf, Decide decide) {
		float stackTimeStart = stackTimeStartOf(cur);
		const bool crowded = i >= PLAIN_STEPS && !(stackTimeStart > static_cast<float>(timeOf(object(i - PLAIN_STEPS))));
		// The plain steps go down to the first object, or to PLAIN_STEPS objects back; none when crowded.
		const int stop = crowded ? i - 1 : std::max(-1, i - 1 - PLAIN_STEPS);
		int k = i - 1;
		for (; k > stop; k--) {
			const StackObject &n = object(k);
			if (n.isSpinner()) continue;
			if (stackTimeStart > static_cast<float>(timeOf(n))) return -1;
			const Step step = decide(k, n);
			if (step == Step::END) return -1;
			if (step == Step::FOLLOW) {
				object(k).stack = object(cur).stack + 1;
				cur = k;
				stackTimeStart = stackTimeStartOf(cur);
			}
		}
		return k;
	}

	// Walks back from circle i, ending at the first earlier object that ended before the stack time.
	void fromCircle(int i) {
		int cur = i;
		const int k = plainSteps(i, cur, [](const StackObject &n) { return n.endTime; }, [&](int at, const StackObject &n) {
			if (hasDuration(n) && isNear(endOf(at), startOf(cur))) {
				pushDownAfter(at, object(cur).stack - n.stack + 1, i);
				return Step::END;
			}
			return isNear(startOf(at), startOf(cur)) ? Step::FOLLOW : Step::PASS;
		});
		if (k < 0) return;

		const BackwardJumps &j = jumps();
		for (int high = k; high >= 0;) {
			const StackObject &c = object(cur);
			const Vector2 p = startOf(cur);
			// Of the objects after the first that ended before the stack time, the latest on p
			// decides (its end checked before its start).
			const int stop = j.endTimeTree.lastBelow(high, stackTimeStartOf(cur));
			const int onEnd = j.ends.highestNear(p, stop, high);
			const int onStart = j.starts.highestNear(p, std::max(stop, onEnd), high);
			if (onStart >= 0) {
				object(onStart).stack = c.stack + 1;
				cur = onStart;
				high = onStart - 1;
				continue;
			}
			if (onEnd >= 0) pushDownAfter(onEnd, c.stack - object(onEnd).stack + 1, i);
			return;
		}
	}

	// Every object after slider k up to i whose start is on k's end goes down by offset levels.
	void pushDownAfter(int k, int offset, int i) {
		if (i - k <= PLAIN_STEPS) {
			for (int j = k + 1; j <= i; j++)
				if (isNear(startOf(j), endOf(k))) object(j).stack -= offset;
		} else {
			jumps().everyStart.forEachNear(endOf(k), k, i, [&](int j) { object(j).stack -= offset; });
		}
	}

	// Walks back from slider i, ending at the first earlier object that started before the stack time.
	void fromSlider(int i) {
		int cur = i;
		const int k = plainSteps(i, cur, [](const StackObject &n) { return n.time; }, [&](int at, const StackObject &n) {
			return isNear(hasDuration(n) ? endOf(at) : startOf(at), startOf(cur)) ? Step::FOLLOW : Step::PASS;
		});
		if (k < 0) return;

		const BackwardJumps &j = jumps();
		for (int high = k; high >= 0;) {
			const StackObject &c = object(cur);
			const int stop = j.timeTree.lastBelow(high, stackTimeStartOf(cur));
			const int next = j.tailSpots.highestNear(startOf(cur), stop, high);
			if (next < 0) return;
			object(next).stack = c.stack + 1;
			cur = next;
			high = next - 1;
		}
	}

	std::vector<StackObject> &objects;
	const std::vector<Vector2> &pos, &end;
	const float stackThreshold;
	std::optional<BackwardJumps> builtJumps;
};

bool stackBackward(std::vector<StackObject> &objects, const std::vector<Vector2> &pos, const std::vector<Vector2> &end, float stackThreshold,
                   const std::atomic<bool> &dead) {
	return BackwardWalk(objects, pos, end, stackThreshold).run(dead);
}

}  // namespace

void RovaDifficultyStackingInput::reserve(size_t count) {
	pos.reserve(count);
	end.reserve(count);
	objects.reserve(count);
}

void RovaDifficultyStackingInput::add(const DiffObject &o) {
	// Unstacked spots at the start and the end of the object: along the path for a slider, the
	// object's one spot for the others (what getOriginalRawPosAt gives them, read directly).
	if (o.isSlider()) {
		pos.push_back(o.getOriginalRawPosAt(o.time));
		end.push_back(o.getOriginalRawPosAt(o.endTime));
	} else {
		pos.push_back(o.originalPos);
		end.push_back(o.originalPos);
	}
	objects.push_back(StackObject{o.time, o.endTime, o.stack, o.type});
	cameStacked |= o.stack != 0;
}

bool stackDifficultyObjects(std::vector<DiffObject> &objects, int version, float AR, float CS, float stackLeniency,
                            const std::atomic<bool> &dead) {
	RovaDifficultyStackingInput input;
	input.reserve(objects.size());
	for (const DiffObject &o : objects) {
		if (dead.load()) return false;
		input.add(o);
	}
	return stackDifficultyObjects(objects, std::move(input), version, AR, CS, stackLeniency, dead);
}

bool stackDifficultyObjects(std::vector<DiffObject> &objects, RovaDifficultyStackingInput input, int version, float AR, float CS,
                            float stackLeniency, const std::atomic<bool> &dead) {
	const float stackThreshold = RovaGameRules::getApproachTimeForStacking(AR) * stackLeniency;
	std::vector<StackObject> &walked = input.objects;
	const bool done = version < 6 ? stackForward(walked, input.pos, input.end, stackThreshold, dead)
	                              : stackBackward(walked, input.pos, input.end, stackThreshold, dead);
	if (!done) return false;

	// The levels go to the records; a record that came with level 0 and keeps it is not touched.
	const float stackOffset = RovaGameRules::getRawHitCircleDiameter(CS) / 128.0f / 1.00041f * 6.4f;
	for (size_t i = 0; i < objects.size(); i++) {
		if (dead.load()) return false;
		const int32_t stack = walked[i].stack;
		if (stack == 0 && !input.cameStacked) continue;
		DiffObject &o = objects[i];
		o.stack = stack;
		if (stack != 0) o.updateStackPosition(stackOffset);
	}
	return true;
}
