// Slider curves: a slider's path on the playfield from its control points, type letter and pixel
// length.
//
// A curve is built once (by the slider, or by the difficulty calculation) and then answers the
// position at a progress 0..1 and the point lists the body renderer draws. Stacking moves a curve
// by an offset without rebuilding it. Curves touch no shared state, so loader threads build them
// too. All coordinates are playfield units (512 x 384).
//
//   RovaSliderCurve                        common base and the factory createCurve
//   RovaSliderCurveEqualDistanceMulti      resamples a chain of segments into evenly spaced points
//     RovaSliderCurveLinearBezier          'B', 'L' and collinear 'P'
//     RovaSliderCurveCatmull               'C'
//   RovaSliderCurveCircumscribedCircle     'P' with three points: a circular arc
#pragma once

#include <memory>
#include <vector>

#include "Vectors.h"

class RovaSliderCurveType;

class RovaSliderCurve {
public:
	// The factory with the gameplay point separation (rova_slider_curve_points_separation).
	static std::unique_ptr<RovaSliderCurve> createCurve(char type, const std::vector<Vector2> &controlPoints, float pixelLength);
	static std::unique_ptr<RovaSliderCurve> createCurve(char type, const std::vector<Vector2> &controlPoints, float pixelLength, float curvePointsSeparation);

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
	RovaSliderCurve(std::vector<Vector2> controlPoints, float pixelLength);

	// The separation setting clamped to [1, 100].
	static float clampSeparation(float separation);
	// Toward zero, saturating at the int range, NaN as 0.
	static int truncateToInt(float value);

	float m_fPixelLength;
	std::vector<Vector2> m_controlPoints;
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
	RovaSliderCurveEqualDistanceMulti(std::vector<Vector2> controlPoints, float pixelLength, float curvePointsSeparation);

	// Fills the point lists from the segments; the segments are freed when it returns.
	void init(std::vector<std::unique_ptr<RovaSliderCurveType>> curvesList);

	// The chains stop cutting segments once those they have already reach past the pixel length
	// by this margin (the first segment is always cut): the resampling never walks further, and a
	// crafted path with thousands of far-apart points would otherwise be sampled in full.
	bool segmentsReachPixelLength(float totalDistance) const;

	int m_iNCurve;

private:
	Vector2 pointOn(const std::vector<Vector2> &points, float t, bool original) const;
};

class RovaSliderCurveLinearBezier final : public RovaSliderCurveEqualDistanceMulti {
public:
	// With line set every control point ends a straight piece; without, a repeated control point
	// ends one Bezier piece and starts the next.
	RovaSliderCurveLinearBezier(std::vector<Vector2> controlPoints, float pixelLength, bool line, float curvePointsSeparation);

	// A Bezier piece with more control points is cut into pieces of this many (sharing their ends):
	// flattening costs grow with the square of a piece's point count.
	static constexpr int MAX_BEZIER_PIECE_POINTS = 256;
	// Flattened Bezier points one curve may produce in all.
	static constexpr long long MAX_BEZIER_OUTPUT_POINTS = 1 << 17;
};

class RovaSliderCurveCatmull final : public RovaSliderCurveEqualDistanceMulti {
public:
	RovaSliderCurveCatmull(std::vector<Vector2> controlPoints, float pixelLength, float curvePointsSeparation);
};

class RovaSliderCurveCircumscribedCircle final : public RovaSliderCurve {
public:
	RovaSliderCurveCircumscribedCircle(std::vector<Vector2> controlPoints, float pixelLength, float curvePointsSeparation);

	void updateStackPosition(float stackMulStackOffset, bool HR) override;
	Vector2 pointAt(float t) override;
	Vector2 originalPointAt(float t) override;

	// Intersection of the lines a + ta * s and b + tb * u; (0, 0) for parallel lines.
	static Vector2 intersect(Vector2 a, Vector2 ta, Vector2 b, Vector2 tb);

	Vector2 getCircleCenter() const { return m_vCircleCenter; }
	Vector2 getOriginalCircleCenter() const { return m_vOriginalCircleCenter; }
	float getRadius() const { return m_fRadius; }

private:
	Vector2 pointAtCenter(Vector2 center, float t) const;

	Vector2 m_vCircleCenter;
	Vector2 m_vOriginalCircleCenter;
	float m_fRadius = 0.0f;
	float m_fCalculationStartAngle = 0.0f;
	float m_fCalculationEndAngle = 0.0f;
};
