// Slider curves: the factory, the equal-distance resampling, the chain curves and the arc.
//
//   settings
//   RovaSliderCurve (base, factory)
//   RovaSliderCurveEqualDistanceMulti (resampling, positions)
//   RovaSliderCurveLinearBezier, RovaSliderCurveCatmull (chains of segments)
//   RovaSliderCurveCircumscribedCircle (arc)
#include "play/RovaSliderCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "ConVar.h"
#include "Engine.h"
#include "SaturatingCast.h"
#include "play/RovaSliderCurveTypes.h"

static ConVar rova_slider_curve_points_separation("rova_slider_curve_points_separation", 2.5f, FCVAR_CHEAT,
                                                  "slider body curve approximation step width in rova!pixels, don't set this lower than around 1.5");
static ConVar rova_slider_curve_max_points("rova_slider_curve_max_points", 9999.0f, FCVAR_CHEAT);
static ConVar rova_slider_curve_max_length("rova_slider_curve_max_length", 32768, FCVAR_CHEAT);

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double HALF_PI = 1.5707963267948966;
// Arc points reserved up front; a longer arc (only with a raised point limit) grows as it goes.
constexpr int MAX_RESERVED_ARC_POINTS = 1 << 16;

float degrees(double radians) { return static_cast<float>(radians * 180.0 / std::numbers::pi); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// RovaSliderCurve
// ---------------------------------------------------------------------------------------------

std::unique_ptr<RovaSliderCurve> RovaSliderCurve::createCurve(char type, const std::vector<Vector2> &controlPoints, float pixelLength) {
	return createCurve(type, controlPoints, pixelLength, rova_slider_curve_points_separation.getFloat());
}

std::unique_ptr<RovaSliderCurve> RovaSliderCurve::createCurve(char type, const std::vector<Vector2> &controlPoints, float pixelLength,
                                                              float curvePointsSeparation) {
	std::vector<Vector2> points;
	if (controlPoints.size() > static_cast<size_t>(MAX_CONTROL_POINTS)) {
		Engine::debugLog("RovaSliderCurve::createCurve() Warning: %i control points, using the first %i\n",
		                 static_cast<int>(std::min<size_t>(controlPoints.size(), std::numeric_limits<int>::max())), MAX_CONTROL_POINTS);
		points.assign(controlPoints.begin(), controlPoints.begin() + MAX_CONTROL_POINTS);
	} else {
		points = controlPoints;
	}

	if (type == 'P' && points.size() == 3) {
		const Vector2 &p0 = points[0];
		const Vector2 &p1 = points[1];
		const Vector2 &p2 = points[2];
		const bool collinear = std::abs((p1.y - p0.y) * (p1.x - p2.x) - (p1.y - p2.y) * (p1.x - p0.x)) < 0.00001f;
		if (!collinear) return std::make_unique<RovaSliderCurveCircumscribedCircle>(std::move(points), pixelLength, curvePointsSeparation);
		return std::make_unique<RovaSliderCurveLinearBezier>(std::move(points), pixelLength, false, curvePointsSeparation);
	}
	if (type == 'C') return std::make_unique<RovaSliderCurveCatmull>(std::move(points), pixelLength, curvePointsSeparation);
	return std::make_unique<RovaSliderCurveLinearBezier>(std::move(points), pixelLength, type == 'L', curvePointsSeparation);
}

RovaSliderCurve::RovaSliderCurve(std::vector<Vector2> controlPoints, float pixelLength)
    // A length that is not a number cannot be walked; it counts as no length at all.
    : m_fPixelLength(std::isfinite(pixelLength) ? pixelLength : 0.0f), m_controlPoints(std::move(controlPoints)) {}

void RovaSliderCurve::updateStackPosition(float stackMulStackOffset, bool HR) {
	const Vector2 offset(stackMulStackOffset, HR ? -stackMulStackOffset : stackMulStackOffset);

	const size_t numPoints = std::min(m_curvePoints.size(), m_originalCurvePoints.size());
	for (size_t i = 0; i < numPoints; i++) m_curvePoints[i] = m_originalCurvePoints[i] - offset;

	const size_t numSegments = std::min(m_curvePointSegments.size(), m_originalCurvePointSegments.size());
	for (size_t s = 0; s < numSegments; s++) {
		std::vector<Vector2> &segment = m_curvePointSegments[s];
		const std::vector<Vector2> &original = m_originalCurvePointSegments[s];
		const size_t n = std::min(segment.size(), original.size());
		for (size_t i = 0; i < n; i++) segment[i] = original[i] - offset;
	}
}

float RovaSliderCurve::clampSeparation(float separation) {
	if (std::isnan(separation)) return 1.0f;
	return std::clamp(separation, 1.0f, 100.0f);
}

int RovaSliderCurve::truncateToInt(float value) {
	// The largest float below 2^31 already counts as the maximum here: curve point counts, and so
	// the stars of absurdly long sliders, have always been computed with this edge.
	if (value >= 2147483520.0f) return std::numeric_limits<int>::max();
	return saturatingCast<int>(value);
}

// ---------------------------------------------------------------------------------------------
// RovaSliderCurveEqualDistanceMulti
// ---------------------------------------------------------------------------------------------

RovaSliderCurveEqualDistanceMulti::RovaSliderCurveEqualDistanceMulti(std::vector<Vector2> controlPoints, float pixelLength,
                                                                     float curvePointsSeparation)
    : RovaSliderCurve(std::move(controlPoints), pixelLength) {
	const int max = rova_slider_curve_max_points.getInt();
	m_iNCurve = std::min(max, truncateToInt(m_fPixelLength / clampSeparation(curvePointsSeparation)));
}

bool RovaSliderCurveEqualDistanceMulti::segmentsReachPixelLength(float totalDistance) const {
	return totalDistance > m_fPixelLength + std::max(16.0f, m_fPixelLength * 0.05f);
}

void RovaSliderCurveEqualDistanceMulti::init(std::vector<std::unique_ptr<RovaSliderCurveType>> curvesList) {
	if (curvesList.empty()) {
		Engine::debugLog("RovaSliderCurveEqualDistanceMulti::init() Error: curvesList.size() == 0!!!\n");
		return;
	}
	if (curvesList[0]->getCurvePoints().empty()) {
		Engine::debugLog("RovaSliderCurveEqualDistanceMulti::init() Error: curCurve->getCurvePoints().size() == 0!!!\n");
		return;
	}

	// Walk along the segments: D is the distance reached, Dlast the distance before the last step,
	// k the point inside the current segment, L the last point passed.
	size_t curveIndex = 0;
	const RovaSliderCurveType *curCurve = curvesList[0].get();
	int k = 0;
	float distanceAt = 0.0f;
	float lastDistanceAt = 0.0f;
	Vector2 lastCurve = curCurve->getCurvePoints()[0];
	std::vector<Vector2> curCurvePoints;
	Vector2 joint(0.0f, 0.0f);

	auto validPoint = [](const RovaSliderCurveType *c, int index) { return index >= 0 && index < static_cast<int>(c->getCurvePoints().size()); };

	if (m_iNCurve >= 0) {
		// Room for every point once: the path and, reused segment after segment, the drawing segment
		// being filled (a finished one leaves as an exact-sized copy).
		m_curvePoints.reserve(static_cast<size_t>(m_iNCurve) + 1);
		curCurvePoints.reserve(static_cast<size_t>(m_iNCurve) + 1);
	}
	for (int i = 0; i <= m_iNCurve; i++) {
		// With no steps at all there is nothing to divide by; the target is the start.
		const float prefDistance =
		    m_iNCurve > 0 ? std::trunc(static_cast<float>(i) * m_fPixelLength / static_cast<float>(m_iNCurve)) : 0.0f;

		while (distanceAt < prefDistance) {
			lastDistanceAt = distanceAt;
			if (validPoint(curCurve, k)) lastCurve = curCurve->getCurvePoints()[k];

			k++;
			if (k >= static_cast<int>(curCurve->getCurvePoints().size())) {
				if (!curCurvePoints.empty()) {
					m_curvePointSegments.push_back(curCurvePoints);
					curCurvePoints.clear();
					// Consecutive drawing segments share their joint.
					if (!m_curvePoints.empty()) curCurvePoints.push_back(joint);
				}

				if (curveIndex + 1 < curvesList.size()) {
					curCurve = curvesList[++curveIndex].get();
					k = 0;
				} else {
					// The path ran out of points before the target.
					k = static_cast<int>(curCurve->getCurvePoints().size()) - 1;
					break;
				}
			}

			if (k >= 0 && k < static_cast<int>(curCurve->getCurveDistances().size())) distanceAt += curCurve->getCurveDistances()[k];
		}

		const Vector2 thisCurve = validPoint(curCurve, k) ? curCurve->getCurvePoints()[k] : Vector2(0.0f, 0.0f);

		if (distanceAt - lastDistanceAt > 1.0f) {
			const float t = (prefDistance - lastDistanceAt) / (distanceAt - lastDistanceAt);
			m_curvePoints.push_back(lastCurve + (thisCurve - lastCurve) * t);
		} else {
			m_curvePoints.push_back(thisCurve);
		}

		curCurvePoints.push_back(thisCurve);
		joint = thisCurve;
	}

	if (!curCurvePoints.empty()) m_curvePointSegments.push_back(std::move(curCurvePoints));

	if (m_curvePoints.empty()) {
		Engine::debugLog("RovaSliderCurveEqualDistanceMulti::init() Error: m_curvePoints.size() == 0!!!\n");
		return;
	}

	// Trim the drawing segments to the pixel length: walk back from the end, dropping points and
	// shortening the last one kept, until the excess is used up.
	{
		float totalDistance = 0.0f;
		for (const std::vector<Vector2> &segment : m_curvePointSegments) {
			for (size_t i = 1; i < segment.size(); i++) totalDistance += segment[i].distance(segment[i - 1]);
		}

		float excess = totalDistance - m_fPixelLength;
		if (m_curvePointSegments.size() >= 2 && totalDistance > m_fPixelLength && m_curvePointSegments[0].size() >= 2 && excess > 0.0f) {
			auto pointsRemain = [this] {
				return std::any_of(m_curvePointSegments.begin(), m_curvePointSegments.end(), [](const auto &s) { return !s.empty(); });
			};
			while (excess > 0.0f && pointsRemain()) {
				for (size_t s = m_curvePointSegments.size(); s-- > 0;) {
					std::vector<Vector2> &segment = m_curvePointSegments[s];
					for (size_t p = segment.size(); p-- > 0;) {
						if (p == 0) {
							segment.erase(segment.begin());
							continue;
						}
						const float d = segment[p].distance(segment[p - 1]);
						if (d >= excess) {
							Vector2 direction = segment[p - 1] - segment[p];
							direction.normalize();
							segment[p] += direction * excess;
							excess = 0.0f;
							break;
						}
						segment.erase(segment.begin() + static_cast<std::ptrdiff_t>(p));
						excess -= d;
					}
				}
			}
		}
	}

	// Angles of the path leaving its start and, from the end, pointing back into it. Steps
	// shorter than one unit say nothing about the direction and are skipped.
	const int n = static_cast<int>(m_curvePoints.size());
	if (n >= 2) {
		const int lastStart = std::min(m_iNCurve, n - 1);
		int index = 1;
		Vector2 v = m_curvePoints[1] - m_curvePoints[0];
		while (v.length() < 1.0f && index < lastStart) {
			index++;
			v = m_curvePoints[index] - m_curvePoints[0];
		}
		m_fStartAngle = degrees(std::atan2(v.y, v.x));

		if (m_iNCurve < n) {
			index = m_iNCurve - 1;
			v = m_curvePoints[index] - m_curvePoints[m_iNCurve];
			while (v.length() < 1.0f && index > 0) {
				index--;
				v = m_curvePoints[index] - m_curvePoints[m_iNCurve];
			}
			m_fEndAngle = degrees(std::atan2(v.y, v.x));
		}
	}

	m_originalCurvePoints = m_curvePoints;
	m_originalCurvePointSegments = m_curvePointSegments;
}

Vector2 RovaSliderCurveEqualDistanceMulti::pointAt(float t) {
	return pointOn(m_curvePoints, t, false);
}

Vector2 RovaSliderCurveEqualDistanceMulti::originalPointAt(float t) {
	return pointOn(m_originalCurvePoints, t, true);
}

Vector2 RovaSliderCurveEqualDistanceMulti::pointOn(const std::vector<Vector2> &points, float t, bool original) const {
	auto logIllegal = [original](int index) {
		if (original)
			Engine::debugLog("RovaSliderCurveEqualDistanceMulti::originalPointAt() Error: Illegal index %i!!!\n", index);
		else
			Engine::debugLog("RovaSliderCurveEqualDistanceMulti::pointAt() Error: Illegal index %i!!!\n", index);
	};

	if (points.empty()) return Vector2(0.0f, 0.0f);

	const int count = static_cast<int>(points.size());
	const float indexF = static_cast<float>(m_iNCurve) * t;
	const int index = truncateToInt(indexF);

	if (index < m_iNCurve) {
		if (index >= 0 && index + 1 < count) {
			const Vector2 a = points[index];
			const Vector2 b = points[index + 1];
			return a + (b - a) * (indexF - static_cast<float>(index));
		}
		logIllegal(index);
		return Vector2(0.0f, 0.0f);
	}
	if (m_iNCurve >= 0 && m_iNCurve < count) return points[m_iNCurve];
	logIllegal(m_iNCurve);
	return Vector2(0.0f, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Chain curves
// ---------------------------------------------------------------------------------------------

RovaSliderCurveLinearBezier::RovaSliderCurveLinearBezier(std::vector<Vector2> controlPoints, float pixelLength, bool line,
                                                         float curvePointsSeparation)
    : RovaSliderCurveEqualDistanceMulti(std::move(controlPoints), pixelLength, curvePointsSeparation) {
	std::vector<std::unique_ptr<RovaSliderCurveType>> beziers;
	long long budget = MAX_BEZIER_OUTPUT_POINTS;
	float totalDistance = 0.0f;

	auto addPiece = [&](const std::vector<Vector2> &points) {
		beziers.push_back(std::make_unique<RovaSliderCurveTypeBezier2>(points, budget));
		totalDistance += beziers.back()->getTotalDistance();
	};

	std::vector<Vector2> points;
	for (size_t i = 0; i < m_controlPoints.size() && !(!beziers.empty() && segmentsReachPixelLength(totalDistance)); i++) {
		const Vector2 &q = m_controlPoints[i];
		if (line) {
			if (i > 0) {
				points.push_back(q);
				addPiece(points);
				points.clear();
			}
		} else if (i > 0 && q == m_controlPoints[i - 1]) {
			// A repeated point ends one Bezier piece and starts the next.
			if (points.size() >= 2) addPiece(points);
			points.clear();
		} else if (static_cast<int>(points.size()) >= MAX_BEZIER_PIECE_POINTS) {
			addPiece(points);
			const Vector2 joint = points.back();
			points.clear();
			points.push_back(joint);
		}
		points.push_back(q);
	}
	if (!line && points.size() >= 2 && !(!beziers.empty() && segmentsReachPixelLength(totalDistance))) addPiece(points);

	init(std::move(beziers));
}

RovaSliderCurveCatmull::RovaSliderCurveCatmull(std::vector<Vector2> controlPoints, float pixelLength, float curvePointsSeparation)
    : RovaSliderCurveEqualDistanceMulti(std::move(controlPoints), pixelLength, curvePointsSeparation) {
	std::vector<std::unique_ptr<RovaSliderCurveType>> catmulls;
	float totalDistance = 0.0f;
	std::vector<Vector2> window;

	auto push = [&](const Vector2 &p) {
		window.push_back(p);
		if (window.size() == 4) {
			catmulls.push_back(std::make_unique<RovaSliderCurveTypeCentripetalCatmullRom>(window));
			totalDistance += catmulls.back()->getTotalDistance();
			window.erase(window.begin());
		}
	};

	const std::vector<Vector2> &cps = m_controlPoints;
	// The first and last real spans start and end at the first and last control points.
	if (cps.size() >= 2 && cps[0] != cps[1]) window.push_back(cps[0]);
	auto enough = [&] { return !catmulls.empty() && segmentsReachPixelLength(totalDistance); };
	for (size_t i = 0; i < cps.size() && !enough(); i++) push(cps[i]);
	if (cps.size() >= 2 && cps[cps.size() - 1] != cps[cps.size() - 2] && !enough()) push(cps.back());

	init(std::move(catmulls));
}

// ---------------------------------------------------------------------------------------------
// RovaSliderCurveCircumscribedCircle
// ---------------------------------------------------------------------------------------------

RovaSliderCurveCircumscribedCircle::RovaSliderCurveCircumscribedCircle(std::vector<Vector2> controlPoints, float pixelLength,
                                                                       float curvePointsSeparation)
    : RovaSliderCurve(std::move(controlPoints), pixelLength) {
	if (m_controlPoints.size() != 3) {
		Engine::debugLog("RovaSliderCurveCircumscribedCircle() Error: controlPoints.size() != 3\n");
		return;
	}

	const Vector2 start = m_controlPoints[0];
	const Vector2 mid = m_controlPoints[1];
	const Vector2 end = m_controlPoints[2];

	// The centre is where the perpendicular bisectors of start-mid and mid-end meet.
	const Vector2 mida = (start + mid) * 0.5f;
	const Vector2 midb = (end + mid) * 0.5f;
	const Vector2 nora(-(mid - start).y, (mid - start).x);
	const Vector2 norb(-(mid - end).y, (mid - end).x);

	m_vOriginalCircleCenter = intersect(mida, nora, midb, norb);
	m_vCircleCenter = m_vOriginalCircleCenter;

	const Vector2 startAngPoint = start - m_vCircleCenter;
	const Vector2 midAngPoint = mid - m_vCircleCenter;
	const Vector2 endAngPoint = end - m_vCircleCenter;

	double startAng = std::atan2(startAngPoint.y, startAngPoint.x);
	const double midAng = std::atan2(midAngPoint.y, midAngPoint.x);
	double endAng = std::atan2(endAngPoint.y, endAngPoint.x);

	auto isIn = [](double a, double b, double c) { return (b > a && b < c) || (b < a && b > c); };

	// Unwrap one bound so that the arc from start to end passes through the middle point.
	if (!isIn(startAng, midAng, endAng)) {
		if (std::abs(startAng + TWO_PI - endAng) < TWO_PI && isIn(startAng + TWO_PI, midAng, endAng))
			startAng += TWO_PI;
		else if (std::abs(startAng - (endAng + TWO_PI)) < TWO_PI && isIn(startAng, midAng, endAng + TWO_PI))
			endAng += TWO_PI;
		else if (std::abs(startAng - TWO_PI - endAng) < TWO_PI && isIn(startAng - TWO_PI, midAng, endAng))
			startAng -= TWO_PI;
		else if (std::abs(startAng - (endAng - TWO_PI)) < TWO_PI && isIn(startAng, midAng, endAng - TWO_PI))
			endAng -= TWO_PI;
		else {
			Engine::debugLog("RovaSliderCurveCircumscribedCircle() Error: Cannot find angles between midAng (%.3f %.3f %.3f)\n", startAng, midAng,
			                 endAng);
			return;
		}
	}

	m_fRadius = startAngPoint.length();
	// A centre on the start point (the parallel-lines fallback) gives no circle to walk along.
	if (!(m_fRadius > 0.0f) || !std::isfinite(m_fRadius)) {
		Engine::debugLog("RovaSliderCurveCircumscribedCircle() Error: radius %f\n", static_cast<double>(m_fRadius));
		m_fRadius = 0.0f;
		return;
	}
	const double arcAng = m_fPixelLength / m_fRadius;
	endAng = startAng < endAng ? startAng + arcAng : startAng - arcAng;

	m_fCalculationStartAngle = static_cast<float>(startAng);
	m_fCalculationEndAngle = static_cast<float>(endAng);

	// Tangents at the ends, in degrees.
	if (m_fCalculationStartAngle > m_fCalculationEndAngle) {
		m_fEndAngle = degrees(m_fCalculationEndAngle + HALF_PI);
		m_fStartAngle = degrees(m_fCalculationStartAngle - HALF_PI);
	} else {
		m_fEndAngle = degrees(m_fCalculationEndAngle - HALF_PI);
		m_fStartAngle = degrees(m_fCalculationStartAngle + HALF_PI);
	}

	const float steps = std::min(m_fPixelLength / clampSeparation(curvePointsSeparation), static_cast<float>(rova_slider_curve_max_points.getInt()));
	const int intSteps = truncateToInt(std::round(steps));
	m_curvePoints.reserve(static_cast<size_t>(std::clamp(intSteps, 0, MAX_RESERVED_ARC_POINTS)) + 2);
	for (int i = 0; i < intSteps + 2; i++) {
		// Without any step (no length) the arc is its start point.
		const float t = steps > 0.0f ? std::clamp(static_cast<float>(i) / steps, 0.0f, 1.0f) : 1.0f;
		m_curvePoints.push_back(pointAt(t));
		if (t >= 1.0f) break;
	}

	m_curvePointSegments.push_back(m_curvePoints);
	m_originalCurvePoints = m_curvePoints;
	m_originalCurvePointSegments = m_curvePointSegments;
}

Vector2 RovaSliderCurveCircumscribedCircle::intersect(Vector2 a, Vector2 ta, Vector2 b, Vector2 tb) {
	const float des = tb.x * ta.y - tb.y * ta.x;
	if (std::abs(des) < 0.0001f) {
		Engine::debugLog("RovaSliderCurveCircumscribedCircle::intersect() Error: Vectors are parallel!!!\n");
		return Vector2(0.0f, 0.0f);
	}
	const float u = ((b.y - a.y) * ta.x + (a.x - b.x) * ta.y) / des;
	return b + tb * u;
}

void RovaSliderCurveCircumscribedCircle::updateStackPosition(float stackMulStackOffset, bool HR) {
	RovaSliderCurve::updateStackPosition(stackMulStackOffset, HR);
	m_vCircleCenter = m_vOriginalCircleCenter - Vector2(stackMulStackOffset, HR ? -stackMulStackOffset : stackMulStackOffset);
}

Vector2 RovaSliderCurveCircumscribedCircle::pointAt(float t) { return pointAtCenter(m_vCircleCenter, t); }

Vector2 RovaSliderCurveCircumscribedCircle::originalPointAt(float t) { return pointAtCenter(m_vOriginalCircleCenter, t); }

Vector2 RovaSliderCurveCircumscribedCircle::pointAtCenter(Vector2 center, float t) const {
	const float angle = (1.0f - t) * m_fCalculationStartAngle + t * m_fCalculationEndAngle;
	const float bound = rova_slider_curve_max_length.getFloat();
	const float x = std::cos(angle) * m_fRadius + center.x;
	const float y = std::sin(angle) * m_fRadius + center.y;
	return Vector2(std::clamp(x, -bound, bound), std::clamp(y, -bound, bound));
}
