// Slider curves: the factory, the equal-distance resampling, the chain curves and the arc.
//
//   settings, helpers (shapes, cutting a chain into pieces, positions on a resampled chain)
//   RovaSliderCurve (base, factory)
//   RovaSliderCurveEqualDistanceMulti (resampling, positions)
//   RovaSliderCurveLinearBezier, RovaSliderCurveCatmull (chains of pieces)
//   RovaSliderCurveCircumscribedCircle (arc)
//   RovaSliderCurvePath (positions without a curve), RovaKeptSliderPath (what a caller keeps of one)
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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The separation setting clamped to [1, 100].
float clampSeparation(float separation) {
	if (std::isnan(separation)) return 1.0f;
	return std::clamp(separation, 1.0f, 100.0f);
}

// Toward zero, saturating at the int range, NaN as 0.
int truncateToInt(float value) {
	// The largest float below 2^31 already counts as the maximum here: curve point counts, and so
	// the stars of absurdly long sliders, have always been computed with this edge.
	if (value >= 2147483520.0f) return std::numeric_limits<int>::max();
	return saturatingCast<int>(value);
}

// A length that is not a number cannot be walked; it counts as no length at all.
float walkableLength(float pixelLength) { return std::isfinite(pixelLength) ? pixelLength : 0.0f; }

// The control points a curve uses (see MAX_CONTROL_POINTS).
std::span<const Vector2> usedControlPoints(std::span<const Vector2> controlPoints) {
	if (controlPoints.size() <= static_cast<size_t>(RovaSliderCurve::MAX_CONTROL_POINTS)) return controlPoints;
	Engine::debugLog("RovaSliderCurve::createCurve() Warning: %i control points, using the first %i\n",
	                 static_cast<int>(std::min<size_t>(controlPoints.size(), std::numeric_limits<int>::max())), RovaSliderCurve::MAX_CONTROL_POINTS);
	return controlPoints.first(RovaSliderCurve::MAX_CONTROL_POINTS);
}

enum class Shape { ARC, LINEAR_BEZIER, LINE, CATMULL };

// The curve a type letter and its control points make: three points of 'P' that are not on one
// line an arc, on one line a Bezier; 'C' a Catmull-Rom chain; 'L' lines; anything else a Bezier.
Shape shapeOf(char type, std::span<const Vector2> points) {
	if (type == 'P' && points.size() == 3) {
		const Vector2 &p0 = points[0];
		const Vector2 &p1 = points[1];
		const Vector2 &p2 = points[2];
		const bool collinear = std::abs((p1.y - p0.y) * (p1.x - p2.x) - (p1.y - p2.y) * (p1.x - p0.x)) < 0.00001f;
		return collinear ? Shape::LINEAR_BEZIER : Shape::ARC;
	}
	if (type == 'C') return Shape::CATMULL;
	return type == 'L' ? Shape::LINE : Shape::LINEAR_BEZIER;
}

// Steps of a chain's equal-distance resampling: the pixel length over the separation, at most the
// point limit.
int resampleSteps(float pixelLength, float curvePointsSeparation) {
	const int max = rova_slider_curve_max_points.getInt();
	return std::min(max, truncateToInt(pixelLength / clampSeparation(curvePointsSeparation)));
}

// How far along the chain point i of its resampling lies, in whole units.
float resampleDistance(int i, float pixelLength, int steps) {
	// With no steps at all there is nothing to divide by; the target is the start.
	if (steps <= 0) return 0.0f;
	const float distance = static_cast<float>(i) * pixelLength / static_cast<float>(steps);
	// Above 0 and below 2^23 the int conversion truncates as trunc does and the whole part converts
	// back exactly (+0 below 1, as trunc gives it): the same bits without the rounding steps.
	if (distance > 0.0f && distance < 8388608.0f) return static_cast<float>(static_cast<int32_t>(distance));
	return std::trunc(distance);
}

// The first index from k on whose walked distance is not short of target, where there is one (the
// last distance is not). The distances short of target all come first (see RovaSliderCurvePath
// below), and all before k are short, so among any eight in a row from k or before, the count of
// short ones (SSE2's compare is the scalar one) says where the first that is not lies: eight are
// compared at a time, without a branch on each, the last eight once the end is near.
size_t firstNotShort(std::span<const float> walked, size_t k, float target) {
#if defined(__SSE2__)
	if (walked.size() >= 8) {
		const __m128 targets = _mm_set1_ps(target);
		const size_t lastFrom = walked.size() - 8;
		for (;;) {
			const size_t from = std::min(k, lastFrom);
			const int shortOnes = _mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(&walked[from]), targets)) |
			                      _mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(&walked[from + 4]), targets)) << 4;
			if (shortOnes != 0xff) return from + static_cast<size_t>(__builtin_ctz(~shortOnes));
			k = from + 8;
		}
	}
#endif
	while (walked[k] < target) k++;
	return k;
}

// The chains stop cutting pieces once those they have already reach past the pixel length by this
// margin (the first piece is always cut): the resampling never walks further, and a crafted path
// with thousands of far-apart points would otherwise be sampled in full.
bool piecesReachPixelLength(const RovaSliderCurvePieces &pieces, float pixelLength) {
	return !pieces.ends.empty() && pieces.totalDistance > pixelLength + std::max(16.0f, pixelLength * 0.05f);
}

// A 'B' or 'L' path (or a collinear 'P') cut into its Bezier pieces, flattened. With line every
// control point ends a straight piece; without, a repeated control point ends one piece and starts
// the next, and a piece that grows to MAX_BEZIER_PIECE_POINTS ends there and starts the next at its
// last point. Every piece is a run of consecutive control points.
void cutLinearBezier(std::span<const Vector2> controlPoints, bool line, float pixelLength, RovaSliderCurvePieces &pieces) {
	pieces.clear();
	long long budget = RovaSliderCurveLinearBezier::MAX_BEZIER_OUTPUT_POINTS;
	auto addPiece = [&](size_t first, size_t end) { pieces.addBezier(controlPoints.subspan(first, end - first), budget); };

	// The piece being gathered runs from first to the point before i.
	size_t first = 0;
	for (size_t i = 0; i < controlPoints.size() && !piecesReachPixelLength(pieces, pixelLength); i++) {
		if (line) {
			if (i > 0) {
				addPiece(first, i + 1);
				first = i;
			}
		} else if (i > 0 && controlPoints[i] == controlPoints[i - 1]) {
			if (i - first >= 2) addPiece(first, i);
			first = i;
		} else if (i - first >= static_cast<size_t>(RovaSliderCurveLinearBezier::MAX_BEZIER_PIECE_POINTS)) {
			addPiece(first, i);
			first = i - 1;
		}
	}
	if (!line && controlPoints.size() - first >= 2 && !piecesReachPixelLength(pieces, pixelLength)) addPiece(first, controlPoints.size());
}

// A 'C' path cut into Catmull-Rom spans: one per four consecutive points of the control points,
// with the first and the last point doubled (unless already repeated) so that the first and last
// real spans start and end there.
void cutCatmull(std::span<const Vector2> controlPoints, float pixelLength, RovaSliderCurvePieces &pieces) {
	pieces.clear();
	Vector2 window[4];
	int filled = 0;
	auto push = [&](const Vector2 &p) {
		window[filled++] = p;
		if (filled == 4) {
			pieces.addCatmullRom(window);
			std::copy(window + 1, window + 4, window);
			filled = 3;
		}
	};

	const std::span<const Vector2> cps = controlPoints;
	if (cps.size() >= 2 && cps[0] != cps[1]) window[filled++] = cps[0];
	for (size_t i = 0; i < cps.size() && !piecesReachPixelLength(pieces, pixelLength); i++) push(cps[i]);
	if (cps.size() >= 2 && cps[cps.size() - 1] != cps[cps.size() - 2] && !piecesReachPixelLength(pieces, pixelLength)) push(cps.back());
}

// The pieces of the chain curve being built on this thread (a curve is built to its end before
// the next one starts on the same thread); their lists keep their capacity from curve to curve.
RovaSliderCurvePieces &threadPieces() {
	thread_local RovaSliderCurvePieces pieces;
	return pieces;
}

// Position at progress t on a resampled chain of steps steps, count points long, whose point i is
// point(i): between the two points around steps x t, or the last point at and past the end.
template <class Point>
Vector2 resampledPointAt(int steps, int count, float t, Point point, const char *caller) {
	auto logIllegal = [caller](int index) { Engine::debugLog("%s Error: Illegal index %i!!!\n", caller, index); };

	if (count == 0) return Vector2(0.0f, 0.0f);

	const float indexF = static_cast<float>(steps) * t;
	const int index = truncateToInt(indexF);

	if (index < steps) {
		if (index >= 0 && index + 1 < count) {
			const Vector2 a = point(index);
			const Vector2 b = point(index + 1);
			return a + (b - a) * (indexF - static_cast<float>(index));
		}
		logIllegal(index);
		return Vector2(0.0f, 0.0f);
	}
	if (steps >= 0 && steps < count) return point(steps);
	logIllegal(steps);
	return Vector2(0.0f, 0.0f);
}

// Position at progress t on a resampled chain of steps steps whose points (steps + 1 of them, or
// none) are point(i) of resampled, as resampledPointAt gives it. The usual read lies between two
// of them: with steps x t from 0 up to below the steps (and 2^23), the int conversion is
// truncateToInt's and both points are there, so resampledPointAt would take this very lerp.
template <class Points, class Point>
Vector2 chainPointAt(int steps, const Points &resampled, float t, Point point, const char *caller) {
	const float indexF = static_cast<float>(steps) * t;
	if (indexF >= 0.0f && indexF < static_cast<float>(steps) && indexF < 8388608.0f && static_cast<size_t>(steps) < resampled.size()) {
		const int index = static_cast<int>(indexF);
		const Vector2 a = point(static_cast<size_t>(index));
		const Vector2 b = point(static_cast<size_t>(index) + 1);
		return a + (b - a) * (indexF - static_cast<float>(index));
	}
	return resampledPointAt(steps, static_cast<int>(resampled.size()), t, [&](int i) { return point(static_cast<size_t>(i)); }, caller);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RovaSliderCurve
// ---------------------------------------------------------------------------------------------

std::unique_ptr<RovaSliderCurve> RovaSliderCurve::createCurve(char type, const std::vector<Vector2> &controlPoints, float pixelLength) {
	return createCurve(type, controlPoints, pixelLength, rova_slider_curve_points_separation.getFloat());
}

std::unique_ptr<RovaSliderCurve> RovaSliderCurve::createCurve(char type, const std::vector<Vector2> &controlPoints, float pixelLength,
                                                              float curvePointsSeparation, KEEP keep) {
	const std::span<const Vector2> points = usedControlPoints(controlPoints);
	switch (shapeOf(type, points)) {
	case Shape::ARC: return std::make_unique<RovaSliderCurveCircumscribedCircle>(points, pixelLength, curvePointsSeparation, keep);
	case Shape::CATMULL: return std::make_unique<RovaSliderCurveCatmull>(points, pixelLength, curvePointsSeparation, keep);
	case Shape::LINE: return std::make_unique<RovaSliderCurveLinearBezier>(points, pixelLength, true, curvePointsSeparation, keep);
	case Shape::LINEAR_BEZIER: break;
	}
	return std::make_unique<RovaSliderCurveLinearBezier>(points, pixelLength, false, curvePointsSeparation, keep);
}

RovaSliderCurve::RovaSliderCurve(float pixelLength, KEEP keep) : m_fPixelLength(walkableLength(pixelLength)), m_keep(keep) {}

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

// ---------------------------------------------------------------------------------------------
// RovaSliderCurveEqualDistanceMulti
// ---------------------------------------------------------------------------------------------

RovaSliderCurveEqualDistanceMulti::RovaSliderCurveEqualDistanceMulti(float pixelLength, float curvePointsSeparation, KEEP keep)
    : RovaSliderCurve(pixelLength, keep), m_iNCurve(resampleSteps(m_fPixelLength, curvePointsSeparation)) {}

void RovaSliderCurveEqualDistanceMulti::init(const RovaSliderCurvePieces &pieces) {
	// Every piece has at least two points (a flattened Bezier piece its ends, a span its two end
	// samples), so a chain with pieces has points.
	if (pieces.ends.empty()) {
		Engine::debugLog("RovaSliderCurveEqualDistanceMulti::init() Error: curvesList.size() == 0!!!\n");
		return;
	}
	const RovaPathPoints &points = pieces.points;
	const RovaPathDistances &walked = pieces.walked;
	const bool drawing = m_keep == KEEP::FOR_DRAWING;

	// Walk along the pieces: distanceAt is the distance reached, lastDistanceAt the distance before
	// the last step, k the point reached (in piece), lastCurve the last point passed.
	size_t piece = 0;
	size_t k = 0;
	float distanceAt = 0.0f;
	float lastDistanceAt = 0.0f;
	Vector2 lastCurve = points[0];
	std::vector<Vector2> curCurvePoints;
	Vector2 joint(0.0f, 0.0f);

	if (m_iNCurve >= 0) {
		// Room for every point once: the path and, reused segment after segment, the drawing segment
		// being filled (a finished one leaves as an exact-sized copy).
		m_curvePoints.reserve(static_cast<size_t>(m_iNCurve) + 1);
		if (drawing) curCurvePoints.reserve(static_cast<size_t>(m_iNCurve) + 1);
	}
	for (int i = 0; i <= m_iNCurve; i++) {
		const float prefDistance = resampleDistance(i, m_fPixelLength, m_iNCurve);

		while (distanceAt < prefDistance) {
			lastDistanceAt = distanceAt;
			lastCurve = points[k];

			k++;
			if (k >= pieces.ends[piece]) {
				if (drawing && !curCurvePoints.empty()) {
					m_curvePointSegments.push_back(curCurvePoints);
					curCurvePoints.clear();
					// Consecutive drawing segments share their joint.
					if (!m_curvePoints.empty()) curCurvePoints.push_back(joint);
				}

				if (piece + 1 < pieces.ends.size()) {
					// The next piece starts right here.
					piece++;
				} else {
					// The path ran out of points before the target.
					k = points.size() - 1;
					break;
				}
			}

			// The distance of points[k] from the one before added on, as walked is summed.
			distanceAt = walked[k];
		}

		const Vector2 thisCurve = points[k];

		if (distanceAt - lastDistanceAt > 1.0f) {
			const float t = (prefDistance - lastDistanceAt) / (distanceAt - lastDistanceAt);
			m_curvePoints.push_back(lastCurve + (thisCurve - lastCurve) * t);
		} else {
			m_curvePoints.push_back(thisCurve);
		}

		if (drawing) curCurvePoints.push_back(thisCurve);
		joint = thisCurve;
	}

	if (!curCurvePoints.empty()) m_curvePointSegments.push_back(std::move(curCurvePoints));

	if (m_curvePoints.empty()) {
		Engine::debugLog("RovaSliderCurveEqualDistanceMulti::init() Error: m_curvePoints.size() == 0!!!\n");
		return;
	}

	if (drawing) {
		// Trim the drawing segments to the pixel length: walk back from the end, dropping points and
		// shortening the last one kept, until the excess is used up.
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
	}

	m_originalCurvePoints = m_curvePoints;
	m_originalCurvePointSegments = m_curvePointSegments;
}

Vector2 RovaSliderCurveEqualDistanceMulti::pointAt(float t) {
	return resampledPointAt(m_iNCurve, static_cast<int>(m_curvePoints.size()), t, [this](int i) { return m_curvePoints[i]; },
	                        "RovaSliderCurveEqualDistanceMulti::pointAt()");
}

Vector2 RovaSliderCurveEqualDistanceMulti::originalPointAt(float t) {
	return resampledPointAt(m_iNCurve, static_cast<int>(m_originalCurvePoints.size()), t, [this](int i) { return m_originalCurvePoints[i]; },
	                        "RovaSliderCurveEqualDistanceMulti::originalPointAt()");
}

// ---------------------------------------------------------------------------------------------
// Chain curves
// ---------------------------------------------------------------------------------------------

RovaSliderCurveLinearBezier::RovaSliderCurveLinearBezier(std::span<const Vector2> controlPoints, float pixelLength, bool line,
                                                         float curvePointsSeparation, KEEP keep)
    : RovaSliderCurveEqualDistanceMulti(pixelLength, curvePointsSeparation, keep) {
	RovaSliderCurvePieces &pieces = threadPieces();
	cutLinearBezier(controlPoints, line, m_fPixelLength, pieces);
	init(pieces);
}

RovaSliderCurveCatmull::RovaSliderCurveCatmull(std::span<const Vector2> controlPoints, float pixelLength, float curvePointsSeparation, KEEP keep)
    : RovaSliderCurveEqualDistanceMulti(pixelLength, curvePointsSeparation, keep) {
	RovaSliderCurvePieces &pieces = threadPieces();
	cutCatmull(controlPoints, m_fPixelLength, pieces);
	init(pieces);
}

// ---------------------------------------------------------------------------------------------
// RovaSliderCurveCircumscribedCircle
// ---------------------------------------------------------------------------------------------

RovaSliderCurveCircumscribedCircle::RovaSliderCurveCircumscribedCircle(std::span<const Vector2> controlPoints, float pixelLength,
                                                                       float curvePointsSeparation, KEEP keep)
    : RovaSliderCurve(pixelLength, keep), m_arc(fit(controlPoints, m_fPixelLength)), m_vCircleCenter(m_arc.center) {
	if (!(m_arc.radius > 0.0f)) return;
	m_fStartAngle = m_arc.startTangent;
	m_fEndAngle = m_arc.endTangent;
	if (keep == KEEP::PATH_ONLY) return;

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

RovaSliderCurveCircumscribedCircle::Arc RovaSliderCurveCircumscribedCircle::fit(std::span<const Vector2> controlPoints, float pixelLength) {
	Arc arc;
	if (controlPoints.size() != 3) {
		Engine::debugLog("RovaSliderCurveCircumscribedCircle() Error: controlPoints.size() != 3\n");
		return arc;
	}

	const Vector2 start = controlPoints[0];
	const Vector2 mid = controlPoints[1];
	const Vector2 end = controlPoints[2];

	// The centre is where the perpendicular bisectors of start-mid and mid-end meet.
	const Vector2 mida = (start + mid) * 0.5f;
	const Vector2 midb = (end + mid) * 0.5f;
	const Vector2 nora(-(mid - start).y, (mid - start).x);
	const Vector2 norb(-(mid - end).y, (mid - end).x);

	arc.center = intersect(mida, nora, midb, norb);

	const Vector2 startAngPoint = start - arc.center;
	const Vector2 midAngPoint = mid - arc.center;
	const Vector2 endAngPoint = end - arc.center;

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
			return arc;
		}
	}

	const float radius = startAngPoint.length();
	// A centre on the start point (the parallel-lines fallback) gives no circle to walk along.
	if (!(radius > 0.0f) || !std::isfinite(radius)) {
		Engine::debugLog("RovaSliderCurveCircumscribedCircle() Error: radius %f\n", static_cast<double>(radius));
		return arc;
	}
	arc.radius = radius;
	const double arcAng = pixelLength / radius;
	endAng = startAng < endAng ? startAng + arcAng : startAng - arcAng;

	arc.startAngle = static_cast<float>(startAng);
	arc.endAngle = static_cast<float>(endAng);

	// Tangents at the ends.
	if (arc.startAngle > arc.endAngle) {
		arc.endTangent = degrees(arc.endAngle + HALF_PI);
		arc.startTangent = degrees(arc.startAngle - HALF_PI);
	} else {
		arc.endTangent = degrees(arc.endAngle - HALF_PI);
		arc.startTangent = degrees(arc.startAngle + HALF_PI);
	}
	return arc;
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
	m_vCircleCenter = m_arc.center - Vector2(stackMulStackOffset, HR ? -stackMulStackOffset : stackMulStackOffset);
}

Vector2 RovaSliderCurveCircumscribedCircle::pointAt(float t) { return pointOnArc(m_arc, m_vCircleCenter, t); }

Vector2 RovaSliderCurveCircumscribedCircle::originalPointAt(float t) { return pointOnArc(m_arc, m_arc.center, t); }

Vector2 RovaSliderCurveCircumscribedCircle::pointOnArc(const Arc &arc, Vector2 center, float t) {
	return pointOnArc(arc, center, t, maxCoordinate());
}

float RovaSliderCurveCircumscribedCircle::maxCoordinate() { return rova_slider_curve_max_length.getFloat(); }

Vector2 RovaSliderCurveCircumscribedCircle::pointOnArc(const Arc &arc, Vector2 center, float t, float bound) {
	const float angle = (1.0f - t) * arc.startAngle + t * arc.endAngle;
	const float x = std::cos(angle) * arc.radius + center.x;
	const float y = std::sin(angle) * arc.radius + center.y;
	return Vector2(std::clamp(x, -bound, bound), std::clamp(y, -bound, bound));
}

// ---------------------------------------------------------------------------------------------
// RovaSliderCurvePath
// ---------------------------------------------------------------------------------------------
//
// The equal-distance resampling (RovaSliderCurveEqualDistanceMulti::init) walks the flattened
// points p[0..m] once, for i = 0..steps in turn, while the distance it has reached is short of the
// target T(i) = resampleDistance(i). On stepping onto p[k] it has reached D[k], the pieces' walked
// distance (D[0] = 0 and D[k] = D[k-1] + the distance of p[k] from the point before it in its
// piece, 0 at a piece's start). It stops on the first point k with !(D[k] < T(i)), or on p[m]
// when there is none; the distance before the last step is then D[k-1], the last point passed
// p[k-1]. That first k does not depend on where the walk came from: T(i) never decreases with i
// (each step of its computation keeps order for a length of 0 or more), and D never decreases
// until it turns NaN, which it then stays, so the points before the k where the last walk
// stopped all have D below the earlier target and so below this one. Point i is therefore a
// function of p, D and T(i) alone:
//   none:        p[m]  (the walk ran out; it sets the distance before the last step to D[m] too)
//   k == 0:      p[0]  (T(i) is 0 and the walk never stepped)
//   otherwise:   lerp(p[k-1], p[k], (T(i) - D[k-1]) / (D[k] - D[k-1])) if D[k] - D[k-1] > 1, else p[k]
// computed below with the very float operations of the walk, for all the points once the pieces
// are there (a slider has a few of them, against several times as many flattened points).

void RovaSliderCurvePath::build(char type, std::span<const Vector2> controlPoints, float pixelLength, float curvePointsSeparation) {
	const std::span<const Vector2> points = usedControlPoints(controlPoints);
	m_fPixelLength = walkableLength(pixelLength);
	const Shape shape = shapeOf(type, points);
	m_bArc = shape == Shape::ARC;
	m_pieces.clear();
	m_resampled.clear();
	if (m_bArc) {
		m_arc = RovaSliderCurveCircumscribedCircle::fit(points, m_fPixelLength);
		m_fArcBound = RovaSliderCurveCircumscribedCircle::maxCoordinate();
		return;
	}

	m_iNCurve = resampleSteps(m_fPixelLength, curvePointsSeparation);
	if (shape == Shape::CATMULL)
		cutCatmull(points, m_fPixelLength, m_pieces);
	else
		cutLinearBezier(points, shape == Shape::LINE, m_fPixelLength, m_pieces);
	resample();
}

void RovaSliderCurvePath::resample() {
	// The curve has steps + 1 points, or none without pieces or with a negative step count.
	if (m_pieces.points.empty() || m_iNCurve < 0) return;
	m_resampled.resize(static_cast<size_t>(m_iNCurve) + 1);
	// The lists as spans: the points written below are then known not to move them.
	const std::span<const Vector2> p = m_pieces.points;
	const std::span<const float> walked = m_pieces.walked;
	const std::span<Vector2> resampled = m_resampled;
	const float pixelLength = m_fPixelLength;
	const int steps = m_iNCurve;

	// One walk for all the points: the points before the k of point i - 1 all lie short of T(i)
	// (see above), so the search for the k of point i starts where the one before stopped. There is
	// no such k exactly when the last point lies short of T(i) (D then has no NaN and none of its
	// values lies further), so the search needs no bound of its own.
	const float last = walked.back();
	size_t k = 0;
	for (int i = 0; i <= steps; i++) {
		const float target = resampleDistance(i, pixelLength, steps);
		Vector2 &point = resampled[static_cast<size_t>(i)];
		if (last < target) {
			point = p.back();
			continue;
		}
		k = firstNotShort(walked, k, target);
		if (k == 0) {
			point = p[0];
		} else {
			const float distanceAt = walked[k];
			const float lastDistanceAt = walked[k - 1];
			if (distanceAt - lastDistanceAt > 1.0f) {
				const float t = (target - lastDistanceAt) / (distanceAt - lastDistanceAt);
				point = p[k - 1] + (p[k] - p[k - 1]) * t;
			} else {
				point = p[k];
			}
		}
	}
}

Vector2 RovaSliderCurvePath::resampledPoint(int i) const {
	if (i < 0 || static_cast<size_t>(i) >= m_resampled.size()) return Vector2(0.0f, 0.0f);
	return m_resampled[static_cast<size_t>(i)];
}

Vector2 RovaSliderCurvePath::pointAt(float t, float stackMulStackOffset) const {
	const Vector2 offset(stackMulStackOffset, stackMulStackOffset);
	if (m_bArc) return RovaSliderCurveCircumscribedCircle::pointOnArc(m_arc, m_arc.center - offset, t, m_fArcBound);
	return chainPointAt(m_iNCurve, m_resampled, t, [&](size_t i) { return m_resampled[i] - offset; }, "RovaSliderCurvePath::pointAt()");
}

RovaKeptSliderPath RovaSliderCurvePath::keep(std::span<Vector2> out) const {
	if (m_bArc) {
		out[0] = m_arc.center;
		out[1] = Vector2(m_arc.radius, m_arc.startAngle);
		out[2] = Vector2(m_arc.endAngle, m_fArcBound);
	} else {
		std::copy(m_resampled.begin(), m_resampled.end(), out.begin());
	}
	// An arc is read from its figures alone; it has no resampling steps.
	return RovaKeptSliderPath{m_bArc, m_bArc ? 0 : m_iNCurve, out.first(keptSize())};
}

// ---------------------------------------------------------------------------------------------
// RovaKeptSliderPath
// ---------------------------------------------------------------------------------------------

namespace {

// The arc of a kept path and its coordinate clamp (the second of the pair).
std::pair<RovaSliderCurveCircumscribedCircle::Arc, float> keptArc(std::span<const Vector2> points) {
	RovaSliderCurveCircumscribedCircle::Arc arc;
	arc.center = points[0];
	arc.radius = points[1].x;
	arc.startAngle = points[1].y;
	arc.endAngle = points[2].x;
	return {arc, points[2].y};
}

}  // namespace

Vector2 RovaKeptSliderPath::pointAt(float t, float stackMulStackOffset) const {
	const Vector2 offset(stackMulStackOffset, stackMulStackOffset);
	if (arc) {
		const auto [kept, bound] = keptArc(points);
		return RovaSliderCurveCircumscribedCircle::pointOnArc(kept, kept.center - offset, t, bound);
	}
	return chainPointAt(steps, points, t, [&](size_t i) { return points[i] - offset; }, "RovaKeptSliderPath::pointAt()");
}

Vector2 RovaKeptSliderPath::originalPointAt(float t) const {
	if (arc) {
		const auto [kept, bound] = keptArc(points);
		return RovaSliderCurveCircumscribedCircle::pointOnArc(kept, kept.center, t, bound);
	}
	return chainPointAt(steps, points, t, [&](size_t i) { return points[i]; }, "RovaKeptSliderPath::originalPointAt()");
}
