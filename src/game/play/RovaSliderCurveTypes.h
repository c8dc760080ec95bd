// Curve segments: the pieces a slider path is cut into before it is resampled.
//
// A segment holds its sampled points in path order and, per point, the distance from the point
// before it. The chain curves (RovaSliderCurves.h) build one segment per Bezier piece or per
// Catmull-Rom span and hand the list to the equal-distance resampling, which consumes it.
#pragma once

#include <span>
#include <vector>

#include "Vectors.h"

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

private:
	float m_time[4] = {0.0f, 1.0f, 2.0f, 3.0f};
	std::vector<Vector2> m_points;
};

// The working object of one Bezier flattening (de Casteljau halving until flat). It reads the
// caller's control points in place and works in buffers its thread keeps from one flattening to
// the next, so a map of thousands of sliders does not allocate them anew for every piece.
class RovaSliderBezierApproximator {
public:
	explicit RovaSliderBezierApproximator(std::span<const Vector2> controlPoints);

	std::vector<Vector2> createBezier();
	// Same, spending at most budget output points before the rest degrades (see above).
	std::vector<Vector2> createBezier(long long &budget);

private:
	// Every second difference of the control polygon within tolerance.
	static bool isFlatEnough(std::span<const Vector2> points);
	// The halves of a piece at t = 1/2 into l and r; r may be the piece itself.
	void subdivide(std::span<const Vector2> controlPoints, std::span<Vector2> l, std::span<Vector2> r);
	void approximate(std::span<const Vector2> controlPoints, std::vector<Vector2> &output);

	std::span<const Vector2> m_controlPoints;
	int m_iCount = 0;
	std::vector<Vector2> &m_subdivisionBuffer1;
	std::vector<Vector2> &m_subdivisionBuffer2;
	// The pieces still to flatten, and the halvings of each (see createBezier).
	std::vector<Vector2> &m_pieces;
	std::vector<int> &m_halvings;
	std::vector<Vector2> &m_output;
};
