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

// Working buffers of the Bezier flattenings on one thread. A flattening runs to its end before the
// next one starts on the same thread, and sizes every buffer before use, so they only lend capacity.
struct BezierScratch {
	std::vector<Vector2> subdivision1, subdivision2, pieces, output;
	std::vector<int> halvings;
};

BezierScratch &bezierScratch() {
	thread_local BezierScratch scratch;
	return scratch;
}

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

RovaSliderBezierApproximator::RovaSliderBezierApproximator(std::span<const Vector2> controlPoints)
    : m_controlPoints(controlPoints),
      m_iCount(static_cast<int>(m_controlPoints.size())),
      m_subdivisionBuffer1(bezierScratch().subdivision1),
      m_subdivisionBuffer2(bezierScratch().subdivision2),
      m_pieces(bezierScratch().pieces),
      m_halvings(bezierScratch().halvings),
      m_output(bezierScratch().output) {}

std::vector<Vector2> RovaSliderBezierApproximator::createBezier() {
	long long budget = DEFAULT_BEZIER_BUDGET;
	return createBezier(budget);
}

std::vector<Vector2> RovaSliderBezierApproximator::createBezier(long long &budget) {
	if (m_iCount == 0) return {};
	// Built in the thread's buffer, handed back as one exact-sized copy.
	std::vector<Vector2> &output = m_output;
	output.clear();
	const size_t count = static_cast<size_t>(m_iCount);

	m_subdivisionBuffer1.assign(count, Vector2());
	m_subdivisionBuffer2.assign(2 * count - 1, Vector2());

	// The pieces still to flatten lie one after another in one list, the next one last. A piece
	// that is not flat yet gives way to its right half, with its left half above it, so left
	// halves are flattened first and the output runs from start to end.
	// Each halving puts one more piece on the list, so it holds at most one piece per halving
	// level; room for the first few levels, and for a few flat pieces of output, saves regrowing.
	constexpr size_t USUAL_LEVELS = 8;
	std::vector<Vector2> &pieces = m_pieces;
	pieces.reserve(USUAL_LEVELS * count);
	pieces.assign(m_controlPoints.begin(), m_controlPoints.end());
	std::vector<int> &halvings = m_halvings;  // of each piece in the list
	halvings.clear();
	halvings.reserve(USUAL_LEVELS);
	halvings.push_back(0);
	output.reserve(USUAL_LEVELS * count);
	while (!halvings.empty()) {
		const int depth = halvings.back();
		const size_t top = (halvings.size() - 1) * count;
		const std::span<Vector2> parent(pieces.data() + top, count);
		auto pop = [&] {
			halvings.pop_back();
			pieces.resize(top);
		};

		if (budget <= 0) {
			// Out of budget: this piece keeps only its start; the last control point still ends
			// the output below, so the path stays connected.
			output.push_back(parent[0]);
			pop();
			continue;
		}

		if (depth >= MAX_BEZIER_HALVINGS || isFlatEnough(parent)) {
			const size_t before = output.size();
			approximate(parent, output);
			budget -= static_cast<long long>(output.size() - before);
			pop();
			continue;
		}

		subdivide(parent, m_subdivisionBuffer2, parent);
		halvings.back() = depth + 1;
		pieces.insert(pieces.end(), m_subdivisionBuffer2.begin(), m_subdivisionBuffer2.begin() + m_iCount);
		halvings.push_back(depth + 1);
	}

	output.push_back(m_controlPoints[count - 1]);
	return std::vector<Vector2>(output.begin(), output.end());
}

bool RovaSliderBezierApproximator::isFlatEnough(std::span<const Vector2> points) {
	// 4 x 0.0625: a second difference longer than 0.5 playfield units is still curved.
	constexpr float TOLERANCE_SQ = 0.25f * 0.25f * 4.0f;
	for (size_t i = 1; i + 1 < points.size(); i++) {
		const Vector2 v = points[i - 1] - points[i] * 2.0f + points[i + 1];
		if (v.lengthSquared() > TOLERANCE_SQ) return false;
	}
	return true;
}

// de Casteljau at t = 1/2. The piece is copied into m_subdivisionBuffer1 first (unless it is that
// buffer), so r may be the piece itself; r may also be m_subdivisionBuffer1: each r[k] is written
// once, from the midpoint list entry that is final at that moment.
void RovaSliderBezierApproximator::subdivide(std::span<const Vector2> controlPoints, std::span<Vector2> l, std::span<Vector2> r) {
	std::vector<Vector2> &midpoints = m_subdivisionBuffer1;
	if (controlPoints.data() != midpoints.data()) std::copy_n(controlPoints.begin(), m_iCount, midpoints.begin());

	for (int i = 0; i < m_iCount; i++) {
		l[i] = midpoints[0];
		r[m_iCount - i - 1] = midpoints[m_iCount - i - 1];
		for (int j = 0; j < m_iCount - i - 1; j++) midpoints[j] = (midpoints[j] + midpoints[j + 1]) * 0.5f;
	}
}

// Points of a flat piece: its start and the interior points of the joined halves, smoothed.
void RovaSliderBezierApproximator::approximate(std::span<const Vector2> controlPoints, std::vector<Vector2> &output) {
	if (controlPoints.empty()) return;
	// The right half goes straight after the left one, sharing its first point (the midpoint both
	// halves meet at), so l holds the joined halves.
	std::vector<Vector2> &l = m_subdivisionBuffer2;
	subdivide(controlPoints, l, std::span<Vector2>(l.data() + m_iCount - 1, static_cast<size_t>(m_iCount)));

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
