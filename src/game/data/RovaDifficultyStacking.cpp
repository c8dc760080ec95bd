// Stacking of the difficulty records: the walk of the stacking rule, with a spot grid and a time
// tree standing in for its object-by-object steps.
#include "data/RovaDifficultyStacking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <unordered_map>

#include "SaturatingCast.h"
#include "data/RovaGameRules.h"

namespace {

using DiffObject = RovaDifficultyHitObject;

// Two spots count as one when they are less than 3 playfield units apart.
bool isNear(Vector2 a, Vector2 b) { return a.distance(b) < 3.0f; }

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

// Before version 6, forward: each object gathers the later ones on its start (its level goes up)
// or on the end of a slider (theirs go down), as long as each next one comes within the stack
// time of the last one gathered.
bool stackForward(std::vector<DiffObject> &objects, const std::vector<Vector2> &pos, const std::vector<Vector2> &end, float stackThreshold,
                  const std::atomic<bool> &dead) {
	const int n = static_cast<int>(objects.size());
	std::vector<float> starts(objects.size());
	for (size_t i = 0; i < objects.size(); i++) starts[i] = static_cast<float>(objects[i].time) - stackThreshold;
	const ValueTree startTree(starts);
	const SpotGrid grid(pos, [](size_t) { return true; });

	// Where a run of objects on exactly one spot ends, each within the stack time of the one before:
	// once the walk gathers the first of them it gathers them all, in the same way.
	std::vector<int> runEnd(objects.size());
	for (int i = n - 1; i >= 0; i--) {
		const size_t at = static_cast<size_t>(i);
		const bool continues = i + 1 < n && pos[at + 1].x == pos[at].x && pos[at + 1].y == pos[at].y &&
		                       !(starts[at + 1] > static_cast<float>(objects[at].endTime));
		runEnd[at] = continues ? runEnd[at + 1] : i;
	}

	for (int i = 0; i < n; i++) {
		if (dead.load()) return false;
		DiffObject &cur = objects[static_cast<size_t>(i)];
		if (cur.stack != 0 && !cur.isSlider()) continue;

		float startTime = static_cast<float>(cur.endTime);
		if (i + 1 < n && starts[static_cast<size_t>(i) + 1] > startTime) continue;

		int sliderStack = 0;
		const Vector2 curPos = pos[static_cast<size_t>(i)];
		const Vector2 curEnd = cur.isSlider() ? end[static_cast<size_t>(i)] : curPos;
		for (int low = i + 1; low < n;) {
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

// From version 6 on, backward: each object that is not stacked yet pulls the earlier ones on its
// spot up by one level each, following the chain; a circle that meets the end of an earlier
// slider pushes the objects after that slider on its end down instead, and stops.
bool stackBackward(std::vector<DiffObject> &objects, const std::vector<Vector2> &pos, const std::vector<Vector2> &end, float stackThreshold,
                   const std::atomic<bool> &dead) {
	const size_t n = objects.size();
	constexpr float NEVER = std::numeric_limits<float>::infinity();  // spinners never end the walk
	std::vector<float> times(n), endTimes(n);
	std::vector<Vector2> tails(n);
	for (size_t i = 0; i < n; i++) {
		const DiffObject &o = objects[i];
		times[i] = o.isSpinner() ? NEVER : static_cast<float>(o.time);
		endTimes[i] = o.isSpinner() ? NEVER : static_cast<float>(o.endTime);
		tails[i] = o.endTime != o.time ? end[i] : pos[i];
	}
	const ValueTree timeTree(times), endTimeTree(endTimes);
	auto notSpinner = [&](size_t i) { return !objects[i].isSpinner(); };
	const SpotGrid starts(pos, notSpinner);
	const SpotGrid ends(end, [&](size_t i) { return notSpinner(i) && objects[i].endTime != objects[i].time; });
	const SpotGrid tailSpots(tails, notSpinner);
	const SpotGrid everyStart(pos, [](size_t) { return true; });

	for (int i = static_cast<int>(n) - 1; i >= 0; i--) {
		if (dead.load()) return false;
		if (objects[static_cast<size_t>(i)].stack != 0 || objects[static_cast<size_t>(i)].isSpinner()) continue;

		int cur = i;
		if (objects[static_cast<size_t>(cur)].isCircle()) {
			for (int high = i - 1; high >= 0;) {
				const DiffObject &c = objects[static_cast<size_t>(cur)];
				const Vector2 p = pos[static_cast<size_t>(cur)];
				// The walk stops at the first earlier object that ended before the stack time; of the
				// objects after it, the latest on p decides (its end checked before its start).
				const int stop = endTimeTree.lastBelow(high, static_cast<float>(c.time) - stackThreshold);
				const int onEnd = ends.highestNear(p, stop, high);
				const int onStart = starts.highestNear(p, std::max(stop, onEnd), high);
				if (onStart >= 0) {
					objects[static_cast<size_t>(onStart)].stack = c.stack + 1;
					cur = onStart;
					high = onStart - 1;
					continue;
				}
				if (onEnd >= 0) {
					const int offset = c.stack - objects[static_cast<size_t>(onEnd)].stack + 1;
					everyStart.forEachNear(end[static_cast<size_t>(onEnd)], onEnd, i,
					                       [&](int j) { objects[static_cast<size_t>(j)].stack -= offset; });
				}
				break;
			}
		} else if (objects[static_cast<size_t>(cur)].isSlider()) {
			for (int high = i - 1; high >= 0;) {
				const DiffObject &c = objects[static_cast<size_t>(cur)];
				const int stop = timeTree.lastBelow(high, static_cast<float>(c.time) - stackThreshold);
				const int k = tailSpots.highestNear(pos[static_cast<size_t>(cur)], stop, high);
				if (k < 0) break;
				objects[static_cast<size_t>(k)].stack = c.stack + 1;
				cur = k;
				high = k - 1;
			}
		}
	}
	return true;
}

}  // namespace

bool stackDifficultyObjects(std::vector<DiffObject> &objects, int version, float AR, float CS, float stackLeniency,
                            const std::atomic<bool> &dead) {
	const float stackThreshold = RovaGameRules::getApproachTimeForStacking(AR) * stackLeniency;

	// Unstacked spots at the start and the end of each object: along the path for a slider.
	std::vector<Vector2> pos(objects.size()), end(objects.size());
	for (size_t i = 0; i < objects.size(); i++) {
		if (dead.load()) return false;
		pos[i] = objects[i].getOriginalRawPosAt(objects[i].time);
		end[i] = objects[i].getOriginalRawPosAt(objects[i].endTime);
	}

	const bool done = version < 6 ? stackForward(objects, pos, end, stackThreshold, dead) : stackBackward(objects, pos, end, stackThreshold, dead);
	if (!done) return false;

	const float stackOffset = RovaGameRules::getRawHitCircleDiameter(CS) / 128.0f / 1.00041f * 6.4f;
	for (DiffObject &o : objects) {
		if (dead.load()) return false;
		if (o.stack != 0) o.updateStackPosition(stackOffset);
	}
	return true;
}
