// Slider curves: a slider's path on the playfield from its control points, type letter and pixel
// length.
//
// A curve is built once (by its slider, or by whatever else draws one) and then answers the
// position at a progress 0..1 and the point lists the body renderer draws; the difficulty
// calculation reads the same positions from a RovaSliderCurvePath, or from what it keeps of one
// (RovaKeptSliderPath). Stacking moves a curve by an offset without rebuilding it. Curves touch
// no shared state, so loader threads build them too. All coordinates are playfield units
// (512 x 384).
//
//   RovaSliderCurve                        common base and the factory createCurve
//   RovaSliderCurveEqualDistanceMulti      resamples a chain of segments into evenly spaced points
//     RovaSliderCurveLinearBezier          'B', 'L' and collinear 'P'
//     RovaSliderCurveCatmull               'C'
//   RovaSliderCurveCircumscribedCircle     'P' with three points: a circular arc
//   RovaSliderCurvePath                    the same positions without a curve, for one-off reads
//   RovaKeptSliderPath                     what a caller keeps of a built path, to read it later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Vectors.h"
#include "play/RovaSliderCurveTypes.h"

class RovaSliderCurve {
public:
	// What a curve keeps: all the slider body draws from, or only what the positions along the path
	// need: then there are no drawing segments and no end angles, and an arc has no point list.
	enum class KEEP : uint8_t {
		FOR_DRAWING,
		PATH_ONLY,
	};

	// The factory with the gameplay point separation (rova_slider_curve_points_separation).
	static std::unique_ptr<RovaSliderCurve> createCurve(char type, const std::vector<Vector2> &controlPoints, float pixelLength);
	static std::unique_ptr<RovaSliderCurve> createCurve(char type, const std::vector<Vector2> &controlPoints, float pixelLength, float curvePointsSeparation,
	                                                    KEEP keep = KEEP::FOR_DRAWING);

	// A curve uses at most this many control points; a crafted slider cannot make it do more work.
	static constexpr int MAX_CONTROL_POINTS = 16384;

	virtual ~RovaSliderCurve() = default;

	// Stacked lists = unstacked lists - (o, o), or (o, -o) with HR (the flipped playfield).
	virtual void updateStackPosition(float stackMulStackOffset, bool HR);

	// Position on the stacked / unstacked path at progress t (0 start, 1 end of the pixel length).
	virtual Vector2 pointAt(float t) = 0;
	virtual Vector2 originalPointAt(float t) = 0;

	const std::vector<Vector2> &getPoints() const { return m_curvePoints; }
	const std::vector<Vector2> &getOriginalPoints() const { return m_originalCurvePoints; }
	const std::vector<std::vector<Vector2>> &getPointSegments() const { return m_curvePointSegments; }
	const std::vector<std::vector<Vector2>> &getOriginalPointSegments() const { return m_originalCurvePointSegments; }
	float getStartAngle() const { return m_fStartAngle; }
	float getEndAngle() const { return m_fEndAngle; }
	float getPixelLength() const { return m_fPixelLength; }

protected:
	RovaSliderCurve(float pixelLength, KEEP keep);

	float m_fPixelLength;
	KEEP m_keep;
	std::vector<std::vector<Vector2>> m_curvePointSegments;
	std::vector<std::vector<Vector2>> m_originalCurvePointSegments;
	std::vector<Vector2> m_curvePoints;
	std::vector<Vector2> m_originalCurvePoints;
	float m_fStartAngle = 0.0f;
	float m_fEndAngle = 0.0f;
};

class RovaSliderCurveEqualDistanceMulti : public RovaSliderCurve {
public:
	Vector2 pointAt(float t) override;
	Vector2 originalPointAt(float t) override;

	int getNumSteps() const { return m_iNCurve; }

protected:
	RovaSliderCurveEqualDistanceMulti(float pixelLength, float curvePointsSeparation, KEEP keep);

	// Fills the point lists from the chain's pieces.
	void init(const RovaSliderCurvePieces &pieces);

	int m_iNCurve;
};

class RovaSliderCurveLinearBezier final : public RovaSliderCurveEqualDistanceMulti {
public:
	// With line set every control point ends a straight piece; without, a repeated control point
	// ends one Bezier piece and starts the next.
	RovaSliderCurveLinearBezier(std::span<const Vector2> controlPoints, float pixelLength, bool line, float curvePointsSeparation,
	                            KEEP keep = KEEP::FOR_DRAWING);

	// A Bezier piece with more control points is cut into pieces of this many (sharing their ends):
	// flattening costs grow with the square of a piece's point count.
	static constexpr int MAX_BEZIER_PIECE_POINTS = 256;
	// Flattened Bezier points one curve may produce in all.
	static constexpr long long MAX_BEZIER_OUTPUT_POINTS = 1 << 17;
};

class RovaSliderCurveCatmull final : public RovaSliderCurveEqualDistanceMulti {
public:
	RovaSliderCurveCatmull(std::span<const Vector2> controlPoints, float pixelLength, float curvePointsSeparation, KEEP keep = KEEP::FOR_DRAWING);
};

class RovaSliderCurveCircumscribedCircle final : public RovaSliderCurve {
public:
	RovaSliderCurveCircumscribedCircle(std::span<const Vector2> controlPoints, float pixelLength, float curvePointsSeparation,
	                                   KEEP keep = KEEP::FOR_DRAWING);

	void updateStackPosition(float stackMulStackOffset, bool HR) override;
	Vector2 pointAt(float t) override;
	Vector2 originalPointAt(float t) override;

	// Intersection of the lines a + ta * s and b + tb * u; (0, 0) for parallel lines.
	static Vector2 intersect(Vector2 a, Vector2 ta, Vector2 b, Vector2 tb);

	Vector2 getCircleCenter() const { return m_vCircleCenter; }
	Vector2 getOriginalCircleCenter() const { return m_arc.center; }
	float getRadius() const { return m_arc.radius; }

	// The circle through three points and the stretch of it a pixel length covers from the first.
	// Where there is none (no three points, no angles that pass the middle point, no radius), the
	// radius and the angles stay 0 and the arc is the one point at the centre found so far.
	struct Arc {
		Vector2 center;
		float radius = 0.0f;
		// Where the stretch starts and ends on the circle, in radians.
		float startAngle = 0.0f;
		float endAngle = 0.0f;
		// Directions of the path at its ends, in degrees.
		float startTangent = 0.0f;
		float endTangent = 0.0f;
	};
	static Arc fit(std::span<const Vector2> controlPoints, float pixelLength);
	// Position at progress t along the arc around center (the stacked or the unstacked one), each
	// coordinate clamped to +-maxCoordinate() (rova_slider_curve_max_length), or to +-bound as read
	// once by a caller that reads several positions.
	static Vector2 pointOnArc(const Arc &arc, Vector2 center, float t);
	static Vector2 pointOnArc(const Arc &arc, Vector2 center, float t, float bound);
	static float maxCoordinate();

private:
	Arc m_arc;  // around the unstacked centre
	Vector2 m_vCircleCenter;
};

// A built path as a caller keeps it, to read positions along it later without the path or a
// curve (a difficulty record keeps its slider's, in a block of points of its own): a chain's
// resampled points, or an arc in three points (its centre; its radius and start angle; its end
// angle and coordinate clamp). Written by RovaSliderCurvePath::keep; the reads give exactly what
// the path's own reads give, and so what the curve's give.
struct RovaKeptSliderPath {
	bool arc = false;
	int steps = 0;  // of a chain's resampling
	std::span<const Vector2> points;

	// Stacked by stackMulStackOffset on both axes: RovaSliderCurvePath::pointAt.
	Vector2 pointAt(float t, float stackMulStackOffset) const;
	// Unstacked: the curve's originalPointAt.
	Vector2 originalPointAt(float t) const;
};

// The positions along a slider's path without its curve, for a caller that reads a handful of them
// and keeps none (the star rating, which reads a slider's tail and its position at each scoring
// time once): pointAt(t, s) gives exactly what pointAt(t) of the curve createCurve builds from the
// same arguments gives after updateStackPosition(s, false). A chain's equal-distance resampling is
// worked out from its flattened pieces in one walk, without the curve's drawing segments, angles
// and copies (see RovaSliderCurves.cpp). Built for one slider after another, it keeps its lists'
// capacity.
class RovaSliderCurvePath {
public:
	void build(char type, std::span<const Vector2> controlPoints, float pixelLength, float curvePointsSeparation);

	Vector2 pointAt(float t, float stackMulStackOffset) const;

	// Point i (0 to steps) of the chain's equal-distance resampling, unstacked: the curve's
	// getOriginalPoints()[i]; (0, 0) past them.
	Vector2 resampledPoint(int i) const;
	bool isArc() const { return m_bArc; }
	int getNumSteps() const { return m_iNCurve; }

	// The points a caller keeps of the built path (see RovaKeptSliderPath), and the kept path once
	// keep has written them to out (keptSize() points, which the kept path then views).
	size_t keptSize() const { return m_bArc ? 3 : m_resampled.size(); }
	RovaKeptSliderPath keep(std::span<Vector2> out) const;

private:
	// The resampled points from the pieces.
	void resample();

	bool m_bArc = false;
	float m_fPixelLength = 0.0f;
	RovaSliderCurveCircumscribedCircle::Arc m_arc;
	float m_fArcBound = 0.0f;  // the arc's coordinate clamp, read at the build

	int m_iNCurve = 0;
	RovaSliderCurvePieces m_pieces;
	RovaPathPoints m_resampled;  // steps + 1 points, none without pieces or steps
};
