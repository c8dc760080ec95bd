// Curve segments: Bezier pieces by adaptive subdivision and Catmull-Rom spans by sampling.
#include "play/RovaSliderCurveTypes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine.h"

namespace {

// Output points one Bezier piece may use when no curve-wide budget is given.
constexpr long long DEFAULT_BEZIER_BUDGET = 1LL << 20;
// A piece counts as flat after this many halvings. Playfield-sized curves are flat long before;
// far out (around 1e9) the spacing of floats exceeds the tolerance, and halving alone would never
// make a piece flat.
constexpr int MAX_BEZIER_HALVINGS = 32;

}  // namespace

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

RovaSliderBezierApproximator::RovaSliderBezierApproximator(std::vector<Vector2> controlPoints)
    : m_controlPoints(std::move(controlPoints)), m_iCount(static_cast<int>(m_controlPoints.size())) {}

std::vector<Vector2> RovaSliderBezierApproximator::createBezier() {
	long long budget = DEFAULT_BEZIER_BUDGET;
	return createBezier(budget);
}

std::vector<Vector2> RovaSliderBezierApproximator::createBezier(long long &budget) {
	std::vector<Vector2> output;
	if (m_iCount == 0) return output;

	m_subdivisionBuffer1.assign(m_iCount, Vector2());
	m_subdivisionBuffer2.assign(2 * m_iCount - 1, Vector2());

	// Left halves are flattened first (the right half is pushed below its parent), so the output
	// runs from start to end. Lists of flattened pieces are kept for reuse as right halves.
	std::vector<std::vector<Vector2>> toFlatten;
	std::vector<int> halvings;  // of each piece in toFlatten
	std::vector<std::vector<Vector2>> freeBuffers;
	toFlatten.push_back(m_controlPoints);
	halvings.push_back(0);

	while (!toFlatten.empty()) {
		std::vector<Vector2> parent = std::move(toFlatten.back());
		toFlatten.pop_back();
		const int depth = halvings.back();
		halvings.pop_back();

		if (budget <= 0) {
			// Out of budget: this piece keeps only its start; the last control point still ends
			// the output below, so the path stays connected.
			if (!parent.empty()) output.push_back(parent[0]);
			continue;
		}

		if (parent.empty() || depth >= MAX_BEZIER_HALVINGS || isFlatEnough(parent)) {
			const size_t before = output.size();
			approximate(parent, output);
			budget -= static_cast<long long>(output.size() - before);
			freeBuffers.push_back(std::move(parent));
			continue;
		}

		std::vector<Vector2> rightChild;
		if (!freeBuffers.empty()) {
			rightChild = std::move(freeBuffers.back());
			freeBuffers.pop_back();
		} else {
			rightChild.assign(m_iCount, Vector2());
		}
		subdivide(parent, m_subdivisionBuffer2, rightChild);

		// The left half back into the parent's list.
		std::copy_n(m_subdivisionBuffer2.begin(), m_iCount, parent.begin());

		toFlatten.push_back(std::move(rightChild));
		toFlatten.push_back(std::move(parent));
		halvings.push_back(depth + 1);
		halvings.push_back(depth + 1);
	}

	output.push_back(m_controlPoints[m_iCount - 1]);
	return output;
}

bool RovaSliderBezierApproximator::isFlatEnough(const std::vector<Vector2> &points) {
	// 4 x 0.0625: a second difference longer than 0.5 playfield units is still curved.
	constexpr float TOLERANCE_SQ = 0.25f * 0.25f * 4.0f;
	for (size_t i = 1; i + 1 < points.size(); i++) {
		const Vector2 v = points[i - 1] - points[i] * 2.0f + points[i + 1];
		if (v.lengthSquared() > TOLERANCE_SQ) return false;
	}
	return true;
}

// de Casteljau at t = 1/2. r may be m_subdivisionBuffer1 itself: each r[k] is written once, from
// the midpoint list entry that is final at that moment.
void RovaSliderBezierApproximator::subdivide(const std::vector<Vector2> &controlPoints, std::vector<Vector2> &l, std::vector<Vector2> &r) {
	std::vector<Vector2> &midpoints = m_subdivisionBuffer1;
	if (&controlPoints != &midpoints) std::copy_n(controlPoints.begin(), m_iCount, midpoints.begin());

	for (int i = 0; i < m_iCount; i++) {
		l[i] = midpoints[0];
		r[m_iCount - i - 1] = midpoints[m_iCount - i - 1];
		for (int j = 0; j < m_iCount - i - 1; j++) midpoints[j] = (midpoints[j] + midpoints[j + 1]) * 0.5f;
	}
}

// Points of a flat piece: its start and the interior points of the joined halves, smoothed.
void RovaSliderBezierApproximator::approximate(const std::vector<Vector2> &controlPoints, std::vector<Vector2> &output) {
	if (controlPoints.empty()) return;
	std::vector<Vector2> &l = m_subdivisionBuffer2;
	std::vector<Vector2> &r = m_subdivisionBuffer1;
	subdivide(controlPoints, l, r);

	for (int i = 0; i < m_iCount - 1; i++) l[m_iCount + i] = r[i + 1];

	output.push_back(controlPoints[0]);
	for (int i = 1; i < m_iCount - 1; i++) {
		const int index = 2 * i;
		output.push_back((l[index - 1] + l[index] * 2.0f + l[index + 1]) * 0.25f);
	}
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

	// Coinciding points still give the span a small positive length.
	float approxLength = 0.0f;
	for (int i = 1; i < 4; i++) {
		float len = m_points[i - 1].distance(m_points[i]);
		if (len <= 0.0f) len += 0.0001f;
		approxLength += len;
	}

	// Bounded even for coordinates far outside the playfield (or not finite at all).
	float steps = approxLength * 0.5f * 0.25f;
	steps = std::isfinite(steps) ? std::clamp(steps, 0.0f, static_cast<float>(MAX_SAMPLES - 2)) : 0.0f;
	const int n = static_cast<int>(steps);

	m_curvePoints.reserve(n + 2);
	for (int i = 0; i < n + 2; i++) m_curvePoints.push_back(pointAt(static_cast<float>(i) / static_cast<float>(n + 1)));
	calculateCurveDistances();
}

Vector2 RovaSliderCurveTypeCentripetalCatmullRom::pointAt(float t) {
	if (m_points.size() != 4) return Vector2(0.0f, 0.0f);
	const float *k = m_time;
	const float u = k[1] + (k[2] - k[1]) * t;

	const Vector2 a1 = (m_points[0] * (k[1] - u) + m_points[1] * (u - k[0])) / (k[1] - k[0]);
	const Vector2 a2 = (m_points[1] * (k[2] - u) + m_points[2] * (u - k[1])) / (k[2] - k[1]);
	const Vector2 a3 = (m_points[2] * (k[3] - u) + m_points[3] * (u - k[2])) / (k[3] - k[2]);

	const Vector2 b1 = (a1 * (k[2] - u) + a2 * (u - k[0])) / (k[2] - k[0]);
	const Vector2 b2 = (a2 * (k[3] - u) + a3 * (u - k[1])) / (k[3] - k[1]);

	return (b1 * (k[2] - u) + b2 * (u - k[1])) / (k[2] - k[1]);
}
