// Curve segments: Bezier pieces by adaptive subdivision and Catmull-Rom spans by sampling.
#include "play/RovaSliderCurveTypes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Output points one Bezier piece may use when no curve-wide budget is given.
constexpr long long DEFAULT_BEZIER_BUDGET = 1LL << 20;
// A piece counts as flat after this many halvings. Playfield-sized curves are flat long before;
// far out (around 1e9) the spacing of floats exceeds the tolerance, and halving alone would never
// make a piece flat.
constexpr int MAX_BEZIER_HALVINGS = 32;
// 4 x 0.0625: a second difference longer than 0.5 playfield units is still curved.
constexpr float FLATNESS_TOLERANCE_SQ = 0.25f * 0.25f * 4.0f;

// ---- Bezier flattening ------------------------------------------------------------------------
//
// The pieces still to flatten lie one after another on a stack, the next one on top. A piece that
// is not flat yet gives way to its right half, with its left half above it, so left halves are
// flattened first and the output runs from start to end. A piece of depth d (halvings) sits at
// most d places up the stack, and pieces of MAX_BEZIER_HALVINGS count as flat, so the stack never
// holds more than MAX_BEZIER_HALVINGS + 1 pieces.
//
// The functions take the piece's point count as the template argument N when it is known at
// compile time (N > 0: the three and four point pieces nearly every slider is made of, whose loops
// the compiler unrolls), else as count (N == 0). The arithmetic is the same either way.

constexpr int MAX_STACKED_PIECES = MAX_BEZIER_HALVINGS + 1;

// Room for the stack (MAX_STACKED_PIECES pieces) and the halvings of each, the midpoints of one
// subdivision (count; fixed sizes need none) and a flat piece's joined halves (2 count - 1).
struct BezierBuffers {
	Vector2 *pieces;
	int *halvings;
	Vector2 *midpoints;
	Vector2 *halves;
};

template <int N>
int pointCount(int count) {
	return N > 0 ? N : count;
}

// Every second difference of the control polygon within tolerance.
template <int N>
bool isFlatEnough(const Vector2 *piece, int runtimeCount) {
	const int count = pointCount<N>(runtimeCount);
#pragma GCC unroll 4
	for (int i = 1; i + 1 < count; i++) {
		const Vector2 v = piece[i - 1] - piece[i] * 2.0f + piece[i + 1];
		if (v.lengthSquared() > FLATNESS_TOLERANCE_SQ) return false;
	}
	return true;
}

// de Casteljau at t = 1/2 of a piece: its left half into l, its right half into r, with the
// midpoints worked out in scratch (any count) or in an array of its own (N > 0, which the
// compiler keeps in registers). r may be the piece itself; l and r may share one point, as r[0]
// and l[count - 1] are the same midpoint.
template <int N>
void subdivide(const Vector2 *piece, int runtimeCount, Vector2 *l, Vector2 *r, Vector2 *scratch) {
	const int count = pointCount<N>(runtimeCount);
	Vector2 fixed[N > 0 ? N : 1];
	Vector2 *midpoints = N > 0 ? fixed : scratch;
	std::copy_n(piece, count, midpoints);

#pragma GCC unroll 4
	for (int i = 0; i < count; i++) {
		l[i] = midpoints[0];
		r[count - i - 1] = midpoints[count - i - 1];
#pragma GCC unroll 4
		for (int j = 0; j < count - i - 1; j++) midpoints[j] = (midpoints[j] + midpoints[j + 1]) * 0.5f;
	}
}

// Points of a flat piece: its start and the interior points of the joined halves, smoothed.
template <int N, class Output>
void approximate(const Vector2 *piece, int runtimeCount, const BezierBuffers &buffers, Output &output) {
	const int count = pointCount<N>(runtimeCount);
	// The right half goes straight after the left one, sharing its first point (the midpoint both
	// halves meet at), so l holds the joined halves.
	Vector2 *l = buffers.halves;
	subdivide<N>(piece, count, l, l + count - 1, buffers.midpoints);

	output.push_back(piece[0]);
#pragma GCC unroll 4
	for (int i = 1; i < count - 1; i++) {
		const int index = 2 * i;
		output.push_back((l[index - 1] + l[index] * 2.0f + l[index + 1]) * 0.25f);
	}
}

template <int N, class Output>
void flatten(std::span<const Vector2> controlPoints, long long &budget, Output &output, const BezierBuffers &buffers) {
	const int count = pointCount<N>(static_cast<int>(controlPoints.size()));
	std::copy_n(controlPoints.data(), count, buffers.pieces);
	int top = 0;  // the piece on top of the stack
	buffers.halvings[0] = 0;
	while (top >= 0) {
		Vector2 *parent = buffers.pieces + static_cast<ptrdiff_t>(top) * count;
		const int depth = buffers.halvings[top];

		if (budget <= 0) {
			// Out of budget: this piece keeps only its start; the last control point still ends
			// the output below, so the path stays connected.
			output.push_back(parent[0]);
			top--;
			continue;
		}

		if (depth >= MAX_BEZIER_HALVINGS || isFlatEnough<N>(parent, count)) {
			const size_t before = output.size();
			approximate<N>(parent, count, buffers, output);
			budget -= static_cast<long long>(output.size() - before);
			top--;
			continue;
		}

		// The right half takes the parent's place; the left half goes on top of it.
		subdivide<N>(parent, count, parent + count, parent, buffers.midpoints);
		buffers.halvings[top] = depth + 1;
		buffers.halvings[++top] = depth + 1;
	}

	output.push_back(controlPoints[static_cast<size_t>(count) - 1]);
}

// The stack and the halvings of the Bezier flattenings on one thread, kept from one flattening to
// the next (a flattening runs to its end before the next one starts on the same thread), with
// room for pieces of count points.
BezierBuffers stackBuffers(size_t count) {
	thread_local std::vector<Vector2> pieces;
	thread_local std::vector<int> halvings(MAX_STACKED_PIECES);
	if (pieces.size() < MAX_STACKED_PIECES * count) pieces.resize(MAX_STACKED_PIECES * count);
	return BezierBuffers{pieces.data(), halvings.data(), nullptr, nullptr};
}

// A piece of N points: its joined halves in a small array of its own.
template <int N, class Output>
void flattenFixed(std::span<const Vector2> controlPoints, long long &budget, Output &output) {
	Vector2 halves[2 * N - 1];
	BezierBuffers buffers = stackBuffers(N);
	buffers.halves = halves;
	flatten<N>(controlPoints, budget, output, buffers);
}

#if defined(__SSE2__)
// ---- Bezier flattening of three- and four-point pieces, packed ----------------------------
//
// A piece lies in two SSE2 registers, two points (x, y, x, y) in each (a three-point piece has its
// last point twice), and every step works on two points at once. Each lane does exactly the float
// operations the plain form above does for its coordinate, in the same order (the adds,
// multiplies and compares of SSE2 are the IEEE ones of scalar floats, and the build forbids
// contracting any of them into fused multiply-adds), so the points are the same to the bit; a test compares the two
// forms. Some midpoints are worked out twice, by the same operations on the same inputs, and the
// lanes nothing reads hold whatever those operations give. The helpers are forced inline: as calls
// they would pass their registers through memory.

// The constants of the packed steps, each in all four lanes, read from memory by the operation
// that uses them (_mm_set1_ps costs a load and a shuffle wherever the compiler does not keep it).
alignas(16) constexpr float TWOS[4] = {2.0f, 2.0f, 2.0f, 2.0f};
alignas(16) constexpr float HALVES[4] = {0.5f, 0.5f, 0.5f, 0.5f};
alignas(16) constexpr float QUARTERS[4] = {0.25f, 0.25f, 0.25f, 0.25f};
alignas(16) constexpr float TOLERANCES[4] = {FLATNESS_TOLERANCE_SQ, FLATNESS_TOLERANCE_SQ, FLATNESS_TOLERANCE_SQ, FLATNESS_TOLERANCE_SQ};

struct PackedPiece {
	__m128 front;  // p0, p1
	__m128 back;   // p2, p3 (p2, p2 for three points)
};

// One point into the low half.
[[gnu::always_inline]] inline __m128 loadPoint(const Vector2 *point) {
	return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64 *>(&point->x));
}

template <int N>
[[gnu::always_inline]] inline PackedPiece loadPiece(const Vector2 *points) {
	if constexpr (N == 4) return {_mm_loadu_ps(&points[0].x), _mm_loadu_ps(&points[2].x)};
	const __m128 last = loadPoint(&points[2]);
	return {_mm_loadu_ps(&points[0].x), _mm_movelh_ps(last, last)};
}

// The lanes (a0, a1, b2, b3): the low point of a and the high point of b.
[[gnu::always_inline]] inline __m128 lowHigh(__m128 a, __m128 b) { return _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 2, 1, 0)); }

// p1, p2.
[[gnu::always_inline]] inline __m128 middle(const PackedPiece &piece) { return _mm_shuffle_ps(piece.front, piece.back, _MM_SHUFFLE(1, 0, 3, 2)); }

// isFlatEnough<N>: the second differences p0 - p1 * 2 + p2 and (four points) p1 - p2 * 2 + p3
// side by side, each squared length x * x + y * y in the low lane of its pair.
template <int N>
[[gnu::always_inline]] inline bool isFlatEnoughPacked(const PackedPiece &piece) {
	const __m128 v = _mm_add_ps(_mm_sub_ps(piece.front, _mm_mul_ps(middle(piece), _mm_load_ps(TWOS))), piece.back);
	const __m128 squares = _mm_mul_ps(v, v);
	const __m128 lengths = _mm_add_ps(squares, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(2, 3, 0, 1)));
	return (_mm_movemask_ps(_mm_cmpgt_ps(lengths, _mm_load_ps(TOLERANCES))) & (N == 4 ? 0b0101 : 0b0001)) == 0;
}

// The midpoints of one de Casteljau subdivision at t = 1/2, level by level. Four points: (m01,
// m12), (m12, m23), (m012, m123) and m0123 in the low half of last. Three points: (m01, m12) and
// m012 in the low half of last.
struct PackedMidpoints {
	__m128 first, second, third, last;
};

template <int N>
[[gnu::always_inline]] inline PackedMidpoints midpointsOf(const PackedPiece &piece) {
	const __m128 half = _mm_load_ps(HALVES);
	const __m128 mid = middle(piece);
	PackedMidpoints m;
	m.first = _mm_mul_ps(_mm_add_ps(piece.front, mid), half);
	if constexpr (N == 4) {
		m.second = _mm_mul_ps(_mm_add_ps(mid, piece.back), half);
		m.third = _mm_mul_ps(_mm_add_ps(m.first, m.second), half);
		m.last = _mm_mul_ps(_mm_add_ps(m.third, _mm_movehl_ps(m.third, m.third)), half);
	} else {
		m.second = m.third = m.first;
		m.last = _mm_mul_ps(_mm_add_ps(m.first, _mm_movehl_ps(m.first, m.first)), half);
	}
	return m;
}

// subdivide<N>: four points, the left half (p0, m01, m012, m0123) and the right half (m0123,
// m123, m23, p3); three points, (p0, m01, m012) and (m012, m12, p2).
template <int N>
[[gnu::always_inline]] inline void subdividePacked(const PackedPiece &piece, PackedPiece &left, PackedPiece &right) {
	const PackedMidpoints m = midpointsOf<N>(piece);
	if constexpr (N == 4) {
		right = {lowHigh(m.last, m.third), _mm_shuffle_ps(m.second, piece.back, _MM_SHUFFLE(3, 2, 3, 2))};
		left = {_mm_movelh_ps(piece.front, m.first), _mm_movelh_ps(m.third, m.last)};
	} else {
		right = {lowHigh(m.last, m.first), piece.back};
		left = {_mm_movelh_ps(piece.front, m.first), _mm_movelh_ps(m.last, m.last)};
	}
}

// approximate<N>: p0, then (l[i - 1] + l[i] * 2 + l[i + 1]) * 0.25 for the interior points of the
// joined halves, l = (p0, m01, m012, m0123, m123, m23, p3) for four points (two interior points,
// both at once) and l = (p0, m01, m012, m12, p2) for three (one). Writes N - 1 points to out.
template <int N>
[[gnu::always_inline]] inline void approximatePacked(const PackedPiece &piece, float *out) {
	const PackedMidpoints m = midpointsOf<N>(piece);
	_mm_storel_pi(reinterpret_cast<__m64 *>(out), piece.front);
	if constexpr (N == 4) {
		const __m128 before = _mm_movelh_ps(m.first, m.last);  // m01, m0123
		const __m128 after = lowHigh(m.last, m.second);        // m0123, m23
		const __m128 smoothed = _mm_mul_ps(_mm_add_ps(_mm_add_ps(before, _mm_mul_ps(m.third, _mm_load_ps(TWOS))), after), _mm_load_ps(QUARTERS));
		_mm_storeu_ps(out + 2, smoothed);
	} else {
		const __m128 after = _mm_movehl_ps(m.first, m.first);  // m12
		const __m128 smoothed = _mm_mul_ps(_mm_add_ps(_mm_add_ps(m.first, _mm_mul_ps(m.last, _mm_load_ps(TWOS))), after), _mm_load_ps(QUARTERS));
		_mm_storel_pi(reinterpret_cast<__m64 *>(out + 2), smoothed);
	}
}

// Which of two different NaNs an operation hands on depends on the order the compiler puts its
// operands in, in either form; only the NaN the arithmetic makes itself (from infinities) is always
// the same one. A piece with a coordinate that is not a number is left to the plain form.
bool packable(std::span<const Vector2> controlPoints) {
	const size_t count = controlPoints.size();
	if (count != 3 && count != 4) return false;
	// The piece as the packed form loads it; a lane is unordered with itself only when it holds NaN.
	const PackedPiece piece = count == 4 ? loadPiece<4>(controlPoints.data()) : loadPiece<3>(controlPoints.data());
	return _mm_movemask_ps(_mm_or_ps(_mm_cmpunord_ps(piece.front, piece.front), _mm_cmpunord_ps(piece.back, piece.back))) == 0;
}

// flatten<N> on packed pieces: the same stack, budget and points. They are gathered in a run on
// the stack, as x, y pairs, and handed to take(run, count) a run at a time.
template <int N, class Take>
void flattenPacked(std::span<const Vector2> controlPoints, long long &budgetLeft, Take take) {
	long long budget = budgetLeft;  // kept in a register until the piece is done
	PackedPiece pieces[MAX_STACKED_PIECES];
	int halvings[MAX_STACKED_PIECES];
	constexpr int RUN = 96;
	float run[2 * (RUN + 1)];  // and the last control point; each point is written before it is read
	int filled = 0;

	// The piece at hand stays in registers: a piece that is not flat yet leaves its right half on
	// the stack and goes on with its left half, as flatten<4> takes its left half off the top next.
	PackedPiece piece = loadPiece<N>(controlPoints.data());
	int depth = 0;
	int top = -1;  // the piece on top of the stack
	for (;;) {
		if (budget > 0 && depth < MAX_BEZIER_HALVINGS && !isFlatEnoughPacked<N>(piece)) {
			PackedPiece left;
			subdividePacked<N>(piece, left, pieces[++top]);
			halvings[top] = ++depth;
			piece = left;
			continue;
		}

		if (filled > RUN - 3) {
			take(run, filled);
			filled = 0;
		}
		if (budget <= 0) {
			_mm_storel_pi(reinterpret_cast<__m64 *>(run + 2 * filled++), piece.front);
		} else {
			approximatePacked<N>(piece, run + 2 * filled);
			filled += N - 1;
			budget -= N - 1;
		}

		if (top < 0) break;
		piece = pieces[top];
		depth = halvings[top--];
	}
	run[2 * filled] = controlPoints[N - 1].x;
	run[2 * filled + 1] = controlPoints[N - 1].y;
	take(run, filled + 1);
	budgetLeft = budget;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ROVA_BEZIER_PAIRED_FORM 1
// ---- Bezier flattening of three- and four-point pieces, two pieces at a time (AVX) ------------
//
// Two pieces of the same depth, each laid out as in the packed form above, lie in the two halves
// of a pair of AVX registers (front: both pieces' p0, p1; back: both pieces' p2, p3). Every step of
// the packed form works within one half of the registers, and the AVX steps below are exactly
// those steps done in both halves at once: the same adds, multiplies and compares on the same
// lanes (AVX arithmetic is IEEE single precision as SSE2's, under the same rounding and denormal
// modes; no fused multiply-add is ever used), and shuffles that move each half's lanes as the
// SSE2 shuffle does. So each piece gets the bits it gets in the packed form, and so in the plain
// one. The functions are compiled for AVX alone; they only run where the processor has it.
//
// The pieces go two at a time: the left and right halves of one piece (siblings, of one depth)
// form a pair. Visiting a pair follows flatten<N>'s order: its left piece first (flattened in full,
// its own halves the next pair, while the right piece waits on the stack), then its right piece.
// A right piece that waits is already split, since its halves came with its sibling's, unless it
// was flat; whether it is split once its turn comes depends only on the budget left then (its
// depth and flatness are known), and when the budget has run out it gives its first point, which
// is its left half's first point. So the stack holds pairs of halves still to visit, and right
// pieces that are flat, visited again as the right piece of their pair. The stack never holds more
// than one entry per depth, as the plain stack holds one piece per depth.

#define ROVA_AVX_INLINE __attribute__((always_inline, target("avx"))) inline

struct PairedPieces {
	__m256 front;  // p0, p1 of the left piece | p0, p1 of the right piece
	__m256 back;   // p2, p3 | p2, p3 (p2, p2 for three points)
};

// _mm_movehl_ps and _mm_movelh_ps in each half.
ROVA_AVX_INLINE __m256 highsOf(__m256 a, __m256 b) { return _mm256_shuffle_ps(b, a, _MM_SHUFFLE(3, 2, 3, 2)); }
ROVA_AVX_INLINE __m256 lowsOf(__m256 a, __m256 b) { return _mm256_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 1, 0)); }

ROVA_AVX_INLINE __m256 broadcastOf(const float *four) { return _mm256_broadcast_ps(reinterpret_cast<const __m128 *>(four)); }

// midpointsOf<N> in each half.
struct PairedMidpoints {
	__m256 first, second, third, last;
};

template <int N>
ROVA_AVX_INLINE PairedMidpoints pairedMidpointsOf(const PairedPieces &pair) {
	const __m256 half = broadcastOf(HALVES);
	const __m256 mid = _mm256_shuffle_ps(pair.front, pair.back, _MM_SHUFFLE(1, 0, 3, 2));
	PairedMidpoints m;
	m.first = _mm256_mul_ps(_mm256_add_ps(pair.front, mid), half);
	if constexpr (N == 4) {
		m.second = _mm256_mul_ps(_mm256_add_ps(mid, pair.back), half);
		m.third = _mm256_mul_ps(_mm256_add_ps(m.first, m.second), half);
		m.last = _mm256_mul_ps(_mm256_add_ps(m.third, highsOf(m.third, m.third)), half);
	} else {
		m.second = m.third = m.first;
		m.last = _mm256_mul_ps(_mm256_add_ps(m.first, highsOf(m.first, m.first)), half);
	}
	return m;
}

// isFlatEnoughPacked<N> in each half: the bits of PAIRED_LEFT set when the left piece is not flat,
// those of PAIRED_RIGHT when the right one is not.
template <int N>
constexpr int PAIRED_LEFT = N == 4 ? 0b0101 : 0b0001;
template <int N>
constexpr int PAIRED_RIGHT = PAIRED_LEFT<N> << 4;

template <int N>
ROVA_AVX_INLINE int pairedCurvedOnes(const PairedPieces &pair) {
	const __m256 mid = _mm256_shuffle_ps(pair.front, pair.back, _MM_SHUFFLE(1, 0, 3, 2));
	const __m256 v = _mm256_add_ps(_mm256_sub_ps(pair.front, _mm256_mul_ps(mid, broadcastOf(TWOS))), pair.back);
	const __m256 squares = _mm256_mul_ps(v, v);
	const __m256 lengths = _mm256_add_ps(squares, _mm256_shuffle_ps(squares, squares, _MM_SHUFFLE(2, 3, 0, 1)));
	// Greater and ordered, as SSE2's compare.
	return _mm256_movemask_ps(_mm256_cmp_ps(lengths, broadcastOf(TOLERANCES), _CMP_GT_OQ));
}

// subdividePacked<N> in each half: both pieces' left halves, and both pieces' right halves.
template <int N>
ROVA_AVX_INLINE void pairedHalves(const PairedPieces &pair, const PairedMidpoints &m, PairedPieces &lefts, PairedPieces &rights) {
	// _mm256_blend_ps(a, b, 0b11001100) is lowHigh in each half.
	if constexpr (N == 4) {
		rights = {_mm256_blend_ps(m.last, m.third, 0b11001100), _mm256_shuffle_ps(m.second, pair.back, _MM_SHUFFLE(3, 2, 3, 2))};
		lefts = {lowsOf(pair.front, m.first), lowsOf(m.third, m.last)};
	} else {
		rights = {_mm256_blend_ps(m.last, m.first, 0b11001100), pair.back};
		lefts = {lowsOf(pair.front, m.first), lowsOf(m.last, m.last)};
	}
}

// The halves of one piece of the pair as a pair of their own: the left piece's (high false) or the
// right one's.
ROVA_AVX_INLINE PairedPieces halvesOf(const PairedPieces &lefts, const PairedPieces &rights, bool high) {
	if (high) return {_mm256_permute2f128_ps(lefts.front, rights.front, 0x31), _mm256_permute2f128_ps(lefts.back, rights.back, 0x31)};
	return {_mm256_permute2f128_ps(lefts.front, rights.front, 0x20), _mm256_permute2f128_ps(lefts.back, rights.back, 0x20)};
}

// The smoothed points of approximatePacked<N> in each half.
template <int N>
ROVA_AVX_INLINE __m256 pairedSmoothed(const PairedMidpoints &m) {
	const __m256 twos = broadcastOf(TWOS);
	const __m256 quarters = broadcastOf(QUARTERS);
	if constexpr (N == 4) {
		const __m256 before = lowsOf(m.first, m.last);
		const __m256 after = _mm256_blend_ps(m.last, m.second, 0b11001100);
		return _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(before, _mm256_mul_ps(m.third, twos)), after), quarters);
	} else {
		const __m256 after = highsOf(m.first, m.first);
		return _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(m.first, _mm256_mul_ps(m.last, twos)), after), quarters);
	}
}

// Where the paired flattening puts its points. piece(front, smoothed, budget) takes one piece's:
// its first point (the low half of front), then its smoothed points (N - 1 of them, from the
// low lanes of smoothed) unless the budget has run out, when it spends them; last(point) takes
// the last control point, which ends the points.

// The points gathered in a run and handed to take a run at a time, as flattenPacked does.
template <int N, class Take>
struct PairedRunSink {
	static constexpr int RUN = 96;
	float run[2 * (RUN + 1)];  // each point is written before it is read
	int filled = 0;
	Take take;

	explicit PairedRunSink(Take take) : take(take) {}

	[[gnu::always_inline]] void piece(__m128 front, __m128 smoothed, long long &budget) {
		if (filled > RUN - 3) {
			take(run, filled);
			filled = 0;
		}
		float *out = run + 2 * filled;
		_mm_storel_pi(reinterpret_cast<__m64 *>(out), front);
		if (budget <= 0) {
			filled++;
			return;
		}
		if constexpr (N == 4)
			_mm_storeu_ps(out + 2, smoothed);
		else
			_mm_storel_pi(reinterpret_cast<__m64 *>(out + 2), smoothed);
		filled += N - 1;
		budget -= N - 1;
	}

	void last(Vector2 point) {
		run[2 * filled] = point.x;
		run[2 * filled + 1] = point.y;
		take(run, filled + 1);
	}
};

// The points added straight to a chain's lists and measured as they come, as addMeasured does:
// each point's distance from the one before it (none for the piece's first point), added to the
// piece's own sum and to the walked one, point after point. A piece's distances are worked out
// together, two to a register: the differences from the points before, their squared lengths
// in the low lane of each pair and their roots (correctly rounded, as std::sqrt's), each lane the
// float operations of Vector2::distance. The lists grow a run of points at a time, and are cut
// to the points written at the end.
template <int N>
struct PairedMeasuringSink {
	static constexpr size_t RUN = 96;
	RovaPathPoints &points;
	RovaPathDistances &walked;
	float &pieceDistanceOut;
	size_t count;  // the points written
	size_t room;   // the lists' size
	float pieceDistance;
	float walkedSoFar;
	__m128 before = _mm_setzero_ps();  // the last point written, in the low half
	bool started = false;

	PairedMeasuringSink(RovaPathPoints &points, RovaPathDistances &walked, float &pieceDistance)
	    : points(points),
	      walked(walked),
	      pieceDistanceOut(pieceDistance),
	      count(points.size()),
	      room(count),
	      pieceDistance(pieceDistance),
	      walkedSoFar(count > 0 ? walked[count - 1] : 0.0f) {}

	[[gnu::always_inline]] void add(float distance, float *walkedTo) {
		pieceDistance += distance;
		walkedSoFar += distance;
		*walkedTo = walkedSoFar;
	}

	// Roots of the squared lengths of at - from, in lanes 0 and 2.
	[[gnu::always_inline]] static __m128 distances(__m128 at, __m128 from) {
		const __m128 difference = _mm_sub_ps(at, from);
		const __m128 squares = _mm_mul_ps(difference, difference);
		return _mm_sqrt_ps(_mm_add_ps(squares, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(2, 3, 0, 1))));
	}

	[[gnu::always_inline]] void piece(__m128 front, __m128 smoothed, long long &budget) {
		if (count + N > room) {
			room = count + RUN;
			points.resize(room);
			walked.resize(room);
		}
		float *to = &points[count].x;
		float *walkedTo = &walked[count];
		// p0 and the first smoothed point, each against the point before it.
		const __m128 near = distances(_mm_movelh_ps(front, smoothed), _mm_movelh_ps(before, front));
		_mm_storel_pi(reinterpret_cast<__m64 *>(to), front);
		if (started)
			add(_mm_cvtss_f32(near), walkedTo);
		else
			*walkedTo = walkedSoFar;
		started = true;
		if (budget <= 0) {
			before = front;
			count++;
			return;
		}
		add(_mm_cvtss_f32(_mm_movehl_ps(near, near)), walkedTo + 1);
		if constexpr (N == 4) {
			_mm_storeu_ps(to + 2, smoothed);
			add(_mm_cvtss_f32(distances(_mm_movehl_ps(smoothed, smoothed), smoothed)), walkedTo + 2);
			before = _mm_movehl_ps(smoothed, smoothed);
		} else {
			_mm_storel_pi(reinterpret_cast<__m64 *>(to + 2), smoothed);
			before = smoothed;
		}
		count += N - 1;
		budget -= N - 1;
	}

	[[gnu::always_inline]] void last(Vector2 point) {
		if (count + 1 > room) {
			room = count + 1;
			points.resize(room);
			walked.resize(room);
		}
		points[count] = point;
		add(point.distance(points[count - 1]), &walked[count]);
		count++;
		points.resize(count);
		walked.resize(count);
		pieceDistanceOut = pieceDistance;
	}
};

// flatten<N>, two pieces at a time (see above): the same points and budget as flattenPacked,
// put in sink.
template <int N, class Sink>
__attribute__((target("avx"))) void flattenPaired(std::span<const Vector2> controlPoints, long long &budgetLeft, Sink sink) {
	long long budget = budgetLeft;  // kept in a register until the piece is done
	// A waiting entry: the halves of a right piece, split when its turn comes (unless the budget
	// has run out by then), or a flat right piece and its sibling, to visit it again.
	struct Waiting {
		PairedPieces pair;
		int depth;
		bool split;
	};
	Waiting stack[MAX_STACKED_PIECES];
	int top = -1;

	// The whole piece starts as the right piece of a pair whose left one is done.
	const PackedPiece whole = loadPiece<N>(controlPoints.data());
	PairedPieces pair{_mm256_set_m128(whole.front, whole.front), _mm256_set_m128(whole.back, whole.back)};
	int depth = 0;
	bool leftDone = true;
	for (;;) {
		const int curved = depth < MAX_BEZIER_HALVINGS ? pairedCurvedOnes<N>(pair) : 0;
		const PairedMidpoints m = pairedMidpointsOf<N>(pair);

		if (!leftDone) {
			if (budget > 0 && (curved & PAIRED_LEFT<N>) != 0) {
				PairedPieces lefts, rights;
				pairedHalves<N>(pair, m, lefts, rights);
				Waiting &waiting = stack[++top];
				if ((curved & PAIRED_RIGHT<N>) != 0)
					waiting = {halvesOf(lefts, rights, true), depth + 1, true};
				else
					waiting = {pair, depth, false};
				pair = halvesOf(lefts, rights, false);
				depth++;
				continue;
			}
			sink.piece(_mm256_castps256_ps128(pair.front), _mm256_castps256_ps128(pairedSmoothed<N>(m)), budget);
		}

		// The right piece.
		if (budget > 0 && (curved & PAIRED_RIGHT<N>) != 0) {
			PairedPieces lefts, rights;
			pairedHalves<N>(pair, m, lefts, rights);
			pair = halvesOf(lefts, rights, true);
			depth++;
			leftDone = false;
			continue;
		}
		sink.piece(_mm256_extractf128_ps(pair.front, 1), _mm256_extractf128_ps(pairedSmoothed<N>(m), 1), budget);

		// The next waiting entry; a split one past the budget gives just its first point.
		while (budget <= 0 && top >= 0 && stack[top].split)
			sink.piece(_mm256_castps256_ps128(stack[top--].pair.front), _mm_setzero_ps(), budget);
		if (top < 0) break;
		pair = stack[top].pair;
		depth = stack[top].depth;
		leftDone = !stack[top].split;
		top--;
	}
	sink.last(controlPoints[N - 1]);
	budgetLeft = budget;
}
#endif
#endif

// A piece of any size.
template <class Output>
void flattenAny(std::span<const Vector2> controlPoints, long long &budget, Output &output) {
	thread_local std::vector<Vector2> midpoints, halves;
	const size_t count = controlPoints.size();
	if (midpoints.size() < count) midpoints.resize(count);
	if (halves.size() < 2 * count - 1) halves.resize(2 * count - 1);
	BezierBuffers buffers = stackBuffers(count);
	buffers.midpoints = midpoints.data();
	buffers.halves = halves.data();
	flatten<0>(controlPoints, budget, output, buffers);
}

// A three- or four-point piece without NaN flattened by the packed or the paired form (form says
// which; one the processor cannot run gives way to the widest it can), its points handed to take
// a run at a time. False, with nothing done, for the plain form and for any other piece.
template <class Take>
bool flattenWide(std::span<const Vector2> controlPoints, long long &budget, RovaBezierForm form, Take take) {
#if defined(__SSE2__)
	if (form == RovaBezierForm::PLAIN || !packable(controlPoints)) return false;
	const bool four = controlPoints.size() == 4;
#if defined(ROVA_BEZIER_PAIRED_FORM)
	if (form == RovaBezierForm::PAIRED && widestBezierForm() == RovaBezierForm::PAIRED) {
		if (four)
			flattenPaired<4>(controlPoints, budget, PairedRunSink<4, Take>(take));
		else
			flattenPaired<3>(controlPoints, budget, PairedRunSink<3, Take>(take));
		return true;
	}
#endif
	if (four)
		flattenPacked<4>(controlPoints, budget, take);
	else
		flattenPacked<3>(controlPoints, budget, take);
	return true;
#else
	(void)controlPoints, (void)budget, (void)form, (void)take;
	return false;
#endif
}

// ---- Catmull-Rom ------------------------------------------------------------------------------

constexpr float CATMULL_KNOTS[4] = {0.0f, 1.0f, 2.0f, 3.0f};

}  // namespace

RovaBezierForm widestBezierForm() {
#if defined(ROVA_BEZIER_PAIRED_FORM)
	// AVX needs both the processor and the system (which saves its registers); the check asks both.
	// The processor is read first, as a static constructor may be the first to ask.
	static const RovaBezierForm widest = [] {
		__builtin_cpu_init();
		return __builtin_cpu_supports("avx") ? RovaBezierForm::PAIRED : RovaBezierForm::PACKED;
	}();
	return widest;
#elif defined(__SSE2__)
	return RovaBezierForm::PACKED;
#else
	return RovaBezierForm::PLAIN;
#endif
}

// ---------------------------------------------------------------------------------------------
// RovaSliderCurvePieces
// ---------------------------------------------------------------------------------------------

void RovaSliderCurvePieces::clear() {
	points.clear();
	walked.clear();
	ends.clear();
	totalDistance = 0.0f;
}

void RovaSliderCurvePieces::addBezier(std::span<const Vector2> controlPoints, long long &budget) {
	addBezier(controlPoints, budget, widestBezierForm());
}

void RovaSliderCurvePieces::addBezier(std::span<const Vector2> controlPoints, long long &budget, RovaBezierForm form) {
	startPiece();
	// Adding a NaN to a running sum that is already another NaN keeps one of the two, which one
	// depending on the order each measuring loop's compiled code puts them in; once the chain's
	// sum is not a number every piece is left to the plain form, so that all forms keep the same.
	const bool sumIsNumber = walked.empty() || !std::isnan(walked.back());
#if defined(ROVA_BEZIER_PAIRED_FORM)
	if (sumIsNumber && form == RovaBezierForm::PAIRED && widestBezierForm() == RovaBezierForm::PAIRED && packable(controlPoints)) {
		// Measured point by point as they are flattened, straight into the lists.
		if (controlPoints.size() == 4)
			flattenPaired<4>(controlPoints, budget, PairedMeasuringSink<4>(points, walked, m_pieceDistance));
		else
			flattenPaired<3>(controlPoints, budget, PairedMeasuringSink<3>(points, walked, m_pieceDistance));
		endPiece();
		return;
	}
#endif
	// Each run of flattened points is measured as it arrives, while it is still at hand.
	auto take = [this](const float *run, int count) { addMeasured(run, static_cast<size_t>(count)); };
	if (!sumIsNumber || !flattenWide(controlPoints, budget, form, take)) {
		// Decided once: any other piece goes straight to the plain arithmetic.
		RovaSliderBezierApproximator(controlPoints).appendBezierPlain(budget, points);
		measureFrom(m_pieceFirst);
	}
	endPiece();
}

void RovaSliderCurvePieces::addCatmullRom(std::span<const Vector2, 4> span) {
	startPiece();
	RovaSliderCurveTypeCentripetalCatmullRom::appendSamples(span, points);
	measureFrom(m_pieceFirst);
	endPiece();
}

void RovaSliderCurvePieces::startPiece() {
	m_pieceFirst = points.size();
	m_pieceDistance = 0.0f;
}

void RovaSliderCurvePieces::measureFrom(size_t from) {
	const size_t end = points.size();
	walked.resize(end);
	// A piece's first point is 0 from the point before: it adds nothing to either sum (which are
	// never -0, where adding 0 would change a bit).
	float walkedSoFar = from > 0 ? walked[from - 1] : 0.0f;
	for (size_t i = from; i < end; i++) {
		if (i > m_pieceFirst) {
			const float d = points[i].distance(points[i - 1]);
			m_pieceDistance += d;
			walkedSoFar += d;
		}
		walked[i] = walkedSoFar;
	}
}

#if defined(__SSE2__)
void RovaSliderCurvePieces::addMeasured(const float *run, size_t count) {
	// measureFrom of the points once added, copying and measuring in one loop, two points at a
	// time: the differences from the point before each side by side, their squared lengths in the
	// low lane of each pair and both roots at once (the SSE2 root is the correctly rounded one, as
	// std::sqrt's), then added to the two sums one point after the other, as measureFrom does.
	const size_t from = points.size();
	points.resize(from + count);
	walked.resize(from + count);
	Vector2 *to = points.data() + from;
	float *walkedTo = walked.data() + from;
	float pieceDistance = m_pieceDistance;
	float walkedSoFar = from > 0 ? walked[from - 1] : 0.0f;
	size_t i = 0;
	if (from == m_pieceFirst) {
		to[0] = Vector2(run[0], run[1]);
		walkedTo[0] = walkedSoFar;
		i = 1;
	}
	__m128 before = loadPoint(&to[static_cast<std::ptrdiff_t>(i) - 1]);
	for (; i + 1 < count; i += 2) {
		const __m128 next = _mm_loadu_ps(run + 2 * i);  // p[i], p[i + 1]
		_mm_storeu_ps(&to[i].x, next);
		const __m128 difference = _mm_sub_ps(next, _mm_movelh_ps(before, next));
		const __m128 squares = _mm_mul_ps(difference, difference);
		const __m128 lengths = _mm_sqrt_ps(_mm_add_ps(squares, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(2, 3, 0, 1))));
		const float first = _mm_cvtss_f32(lengths);
		const float second = _mm_cvtss_f32(_mm_movehl_ps(lengths, lengths));
		pieceDistance += first;
		walkedSoFar += first;
		walkedTo[i] = walkedSoFar;
		pieceDistance += second;
		walkedSoFar += second;
		walkedTo[i + 1] = walkedSoFar;
		before = _mm_movehl_ps(next, next);
	}
	if (i < count) {
		to[i] = Vector2(run[2 * i], run[2 * i + 1]);
		const float d = to[i].distance(to[static_cast<std::ptrdiff_t>(i) - 1]);
		pieceDistance += d;
		walkedSoFar += d;
		walkedTo[i] = walkedSoFar;
	}
	m_pieceDistance = pieceDistance;
}
#endif

void RovaSliderCurvePieces::endPiece() {
	if (points.size() <= m_pieceFirst) return;
	totalDistance += m_pieceDistance;
	ends.push_back(points.size());
}

// ---------------------------------------------------------------------------------------------
// RovaSliderCurveType
// ---------------------------------------------------------------------------------------------

void RovaSliderCurveType::init(float approxLength) {
	calculateIntermediaryPoints(approxLength);
	calculateCurveDistances();
}

void RovaSliderCurveType::initCurve(std::vector<Vector2> points) {
	m_curvePoints = std::move(points);
	calculateCurveDistances();
}

void RovaSliderCurveType::calculateIntermediaryPoints(float approxLength) {
	// The sample count is bounded like the Catmull-Rom spans: a length is never trusted blindly.
	float count = std::isfinite(approxLength) ? approxLength / 4.0f : 0.0f;
	count = std::clamp(count, 0.0f, static_cast<float>(RovaSliderCurveTypeCentripetalCatmullRom::MAX_SAMPLES));
	const int samples = static_cast<int>(count) + 2;
	m_curvePoints.clear();
	m_curvePoints.reserve(samples);
	for (int i = 0; i < samples; i++) m_curvePoints.push_back(pointAt(static_cast<float>(i) / static_cast<float>(samples - 1)));
}

void RovaSliderCurveType::calculateCurveDistances() {
	m_fTotalDistance = 0.0f;
	m_curveDistances.clear();
	m_curveDistances.reserve(m_curvePoints.size());
	for (size_t i = 0; i < m_curvePoints.size(); i++) {
		const float d = i == 0 ? 0.0f : m_curvePoints[i].distance(m_curvePoints[i - 1]);
		m_curveDistances.push_back(d);
		m_fTotalDistance += d;
	}
}

// ---------------------------------------------------------------------------------------------
// Bezier
// ---------------------------------------------------------------------------------------------

RovaSliderCurveTypeBezier2::RovaSliderCurveTypeBezier2(const std::vector<Vector2> &points) {
	long long budget = DEFAULT_BEZIER_BUDGET;
	initCurve(RovaSliderBezierApproximator(points).createBezier(budget));
}

RovaSliderCurveTypeBezier2::RovaSliderCurveTypeBezier2(const std::vector<Vector2> &points, long long &budget) {
	initCurve(RovaSliderBezierApproximator(points).createBezier(budget));
}

RovaSliderBezierApproximator::RovaSliderBezierApproximator(std::span<const Vector2> controlPoints) : m_controlPoints(controlPoints) {}

std::vector<Vector2> RovaSliderBezierApproximator::createBezier() {
	long long budget = DEFAULT_BEZIER_BUDGET;
	return createBezier(budget);
}

std::vector<Vector2> RovaSliderBezierApproximator::createBezier(long long &budget) {
	std::vector<Vector2> output;
	appendBezier(budget, output);
	return output;
}

namespace {

template <class Output>
void appendPlain(std::span<const Vector2> controlPoints, long long &budget, Output &output) {
	switch (controlPoints.size()) {
	case 0: return;
	case 2: return flattenFixed<2>(controlPoints, budget, output);
	case 3: return flattenFixed<3>(controlPoints, budget, output);
	case 4: return flattenFixed<4>(controlPoints, budget, output);
	default: return flattenAny(controlPoints, budget, output);
	}
}

}  // namespace

void RovaSliderBezierApproximator::appendBezier(long long &budget, std::vector<Vector2> &output) const {
	appendBezier(budget, output, widestBezierForm());
}

void RovaSliderBezierApproximator::appendBezier(long long &budget, std::vector<Vector2> &output, RovaBezierForm form) const {
	auto take = [&](const float *run, int count) {
		for (int i = 0; i < count; i++) output.emplace_back(run[2 * i], run[2 * i + 1]);
	};
	if (!flattenWide(m_controlPoints, budget, form, take)) appendPlain(m_controlPoints, budget, output);
}

void RovaSliderBezierApproximator::appendBezierPlain(long long &budget, std::vector<Vector2> &output) const {
	appendPlain(m_controlPoints, budget, output);
}

void RovaSliderBezierApproximator::appendBezierPlain(long long &budget, RovaPathPoints &output) const {
	appendPlain(m_controlPoints, budget, output);
}

// ---------------------------------------------------------------------------------------------
// Catmull-Rom
// ---------------------------------------------------------------------------------------------

RovaSliderCurveTypeCentripetalCatmullRom::RovaSliderCurveTypeCentripetalCatmullRom(const std::vector<Vector2> &points) {
	if (points.size() != 4) {
		Engine::debugLog("RovaSliderCurveTypeCentripetalCatmullRom() Error: points.size() != 4!!!\n");
		return;
	}
	m_points = points;
	appendSamples(std::span<const Vector2, 4>(m_points.data(), 4), m_curvePoints);
	calculateCurveDistances();
}

int RovaSliderCurveTypeCentripetalCatmullRom::sampleCount(std::span<const Vector2, 4> points) {
	// Coinciding points still give the span a small positive length.
	float approxLength = 0.0f;
	for (int i = 1; i < 4; i++) {
		float len = points[i - 1].distance(points[i]);
		if (len <= 0.0f) len += 0.0001f;
		approxLength += len;
	}

	// Bounded even for coordinates far outside the playfield (or not finite at all).
	float steps = approxLength * 0.5f * 0.25f;
	steps = std::isfinite(steps) ? std::clamp(steps, 0.0f, static_cast<float>(MAX_SAMPLES - 2)) : 0.0f;
	return static_cast<int>(steps) + 2;
}

Vector2 RovaSliderCurveTypeCentripetalCatmullRom::pointAt(float t) {
	if (m_points.size() != 4) return Vector2(0.0f, 0.0f);
	return pointOnSpan(std::span<const Vector2, 4>(m_points.data(), 4), t);
}

Vector2 RovaSliderCurveTypeCentripetalCatmullRom::pointOnSpan(std::span<const Vector2, 4> points, float t) {
	const float *k = CATMULL_KNOTS;
	const float u = k[1] + (k[2] - k[1]) * t;

	const Vector2 a1 = (points[0] * (k[1] - u) + points[1] * (u - k[0])) / (k[1] - k[0]);
	const Vector2 a2 = (points[1] * (k[2] - u) + points[2] * (u - k[1])) / (k[2] - k[1]);
	const Vector2 a3 = (points[2] * (k[3] - u) + points[3] * (u - k[2])) / (k[3] - k[2]);

	const Vector2 b1 = (a1 * (k[2] - u) + a2 * (u - k[0])) / (k[2] - k[0]);
	const Vector2 b2 = (a2 * (k[3] - u) + a3 * (u - k[1])) / (k[3] - k[1]);

	return (b1 * (k[2] - u) + b2 * (u - k[1])) / (k[2] - k[1]);
}
