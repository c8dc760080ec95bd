// Curve segments: the pieces a slider path is cut into before it is resampled.
//
// A segment holds its sampled points in path order and, per point, the distance from the point
// before it. The chain curves (RovaSliderCurves.h) gather their Bezier pieces or Catmull-Rom spans
// one after another into a RovaSliderCurvePieces and resample that; the segment classes below
// give one piece on its own, by the same arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "Vectors.h"

// The allocator of lists that are always written before they are read (a path's flattened points
// and their distances): growing one leaves the new room as it is, where the plain allocator would
// first set every new point to zero, a pass of its own over points written right after.
template <class T>
struct RovaUnsetRoomAllocator {
	static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
	using value_type = T;

	RovaUnsetRoomAllocator() = default;
	template <class U>
	RovaUnsetRoomAllocator(const RovaUnsetRoomAllocator<U> &) noexcept {}

	T *allocate(size_t n) { return std::allocator<T>().allocate(n); }
	void deallocate(T *p, size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
	// New room (resize) stays unset; every other construction is the usual one.
	template <class U>
	void construct(U *) noexcept {}
	template <class U, class... Args>
	void construct(U *p, Args &&...args) {
		std::construct_at(p, std::forward<Args>(args)...);
	}

	friend bool operator==(const RovaUnsetRoomAllocator &, const RovaUnsetRoomAllocator &) { return true; }
};

using RovaPathPoints = std::vector<Vector2, RovaUnsetRoomAllocator<Vector2>>;
using RovaPathDistances = std::vector<float, RovaUnsetRoomAllocator<float>>;

// The arithmetic a three- or four-point Bezier piece is flattened by. Every form gives the same
// points to the bit (see RovaSliderCurveTypes.cpp); the curves use the widest the processor runs,
// the others are there to be compared with it.
enum class RovaBezierForm : uint8_t {
	PLAIN,   // float arithmetic, one coordinate at a time
	PACKED,  // SSE2, two points of a piece at a time
	PAIRED,  // AVX, two pieces at a time
};
// The widest form this build and processor run.
RovaBezierForm widestBezierForm();

// The pieces of one path, flattened, end to end: every piece's points, how far along the path each
// point lies, and where each piece ends. Cleared and refilled from one path to the next, its lists
// keep their capacity.
struct RovaSliderCurvePieces {
	RovaPathPoints points;
	// The distances of the points from the one before each (0 at a piece's start) added up from the
	// first point on, one after another: the distance the resampling has walked on reaching each.
	RovaPathDistances walked;
	std::vector<size_t> ends;  // one past each piece's last point
	// The pieces' lengths added up, each piece's own distances summed first.
	float totalDistance = 0.0f;

	void clear();
	// A Bezier piece flattened (see RovaSliderBezierApproximator), spending from budget.
	void addBezier(std::span<const Vector2> controlPoints, long long &budget);
	// Same, by the given form.
	void addBezier(std::span<const Vector2> controlPoints, long long &budget, RovaBezierForm form);
	// The middle span of four points (see RovaSliderCurveTypeCentripetalCatmullRom).
	void addCatmullRom(std::span<const Vector2, 4> points);

private:
	// A piece is gathered in three steps: started at the end of the points, its points measured
	// as they are added (possibly a few at a time), and ended, when it is counted in.
	void startPiece();
	void measureFrom(size_t from);
	// Points given as x, y pairs added to the piece and measured, in one pass (SSE2 targets).
	void addMeasured(const float *run, size_t count);
	void endPiece();

	size_t m_pieceFirst = 0;  // the first point of the piece being gathered
	float m_pieceDistance = 0.0f;  // its own distances summed so far
};

class RovaSliderCurveType {
public:
	virtual ~RovaSliderCurveType() = default;

	// The segment's own parametric form, t in [0, 1].
	virtual Vector2 pointAt(float t) = 0;

	const std::vector<Vector2> &getCurvePoints() const { return m_curvePoints; }
	const std::vector<float> &getCurveDistances() const { return m_curveDistances; }
	float getTotalDistance() const { return m_fTotalDistance; }

protected:
	// Samples pointAt at int(approxLength / 4) + 2 evenly spaced t from 0 to 1, then measures.
	void init(float approxLength);
	// Takes the points over and measures them.
	void initCurve(std::vector<Vector2> points);
	void calculateIntermediaryPoints(float approxLength);
	void calculateCurveDistances();

	std::vector<Vector2> m_curvePoints;
	float m_fTotalDistance = 0.0f;
	std::vector<float> m_curveDistances;
};

// A Bezier piece, flattened by adaptive subdivision.
//
// A crafted slider could give one piece an enormous number of points, or a shape that never gets
// flat, so the flattening shares a budget of output points with the other pieces of its curve:
// once it runs out, the remaining sub-pieces contribute only their first point. Ordinary sliders
// never come near it.
class RovaSliderCurveTypeBezier2 final : public RovaSliderCurveType {
public:
	explicit RovaSliderCurveTypeBezier2(const std::vector<Vector2> &points);
	// budget: output points still allowed for the whole curve; decreased by what this piece uses.
	RovaSliderCurveTypeBezier2(const std::vector<Vector2> &points, long long &budget);

	// The points come from the approximator, not from a parametric form.
	Vector2 pointAt(float) override { return Vector2(0.0f, 0.0f); }
};

// The middle span of four points, Barry-Goldman form with the knots 0, 1, 2, 3.
class RovaSliderCurveTypeCentripetalCatmullRom final : public RovaSliderCurveType {
public:
	explicit RovaSliderCurveTypeCentripetalCatmullRom(const std::vector<Vector2> &points);

	Vector2 pointAt(float t) override;

	// Samples of one span never exceed this, whatever coordinates a caller passes.
	static constexpr int MAX_SAMPLES = 65536;

	// The span's samples, evenly spaced t from 0 to 1 (their count from the span's rough length),
	// added to the end of output: the segment's points, and a chain's piece.
	template <class Output>
	static void appendSamples(std::span<const Vector2, 4> points, Output &output) {
		const int samples = sampleCount(points);
		for (int i = 0; i < samples; i++) output.push_back(pointOnSpan(points, static_cast<float>(i) / static_cast<float>(samples - 1)));
	}
	// The span's position at t.
	static Vector2 pointOnSpan(std::span<const Vector2, 4> points, float t);

private:
	static int sampleCount(std::span<const Vector2, 4> points);

	std::vector<Vector2> m_points;
};

// One Bezier flattening (de Casteljau halving until flat) of the caller's control points, read in
// place.
class RovaSliderBezierApproximator {
public:
	explicit RovaSliderBezierApproximator(std::span<const Vector2> controlPoints);

	std::vector<Vector2> createBezier();
	// Same, spending at most budget output points before the rest degrades (see above).
	std::vector<Vector2> createBezier(long long &budget);
	// The same points, added to the end of output.
	void appendBezier(long long &budget, std::vector<Vector2> &output) const;
	// Same, by the given form.
	void appendBezier(long long &budget, std::vector<Vector2> &output, RovaBezierForm form) const;
	// The same points by plain float arithmetic throughout: what appendBezier does where the
	// target has no SSE2 or the piece is not one for the packed forms, and what those forms of
	// three- and four-point pieces must give to the bit.
	void appendBezierPlain(long long &budget, std::vector<Vector2> &output) const;
	void appendBezierPlain(long long &budget, RovaPathPoints &output) const;

private:
	std::span<const Vector2> m_controlPoints;
};
