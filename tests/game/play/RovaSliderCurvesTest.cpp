// Slider curves: equal-distance resampling, positions by progress, the curve types and the arc,
// stacking, and the limits that keep crafted sliders cheap.
#include "play/RovaSliderCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "ConVar.h"
#include "play/RovaSliderCurveTypes.h"
#include "support/LogCapture.h"
#include "support/ScopedConVar.h"

namespace {

float pathLength(const std::vector<std::vector<Vector2>> &segments) {
	float sum = 0.0f;
	for (const auto &s : segments)
		for (size_t i = 1; i < s.size(); i++) sum += s[i].distance(s[i - 1]);
	return sum;
}

#define EXPECT_VEC_NEAR(a, b, eps)        \
	do {                                  \
		const Vector2 va_ = (a);          \
		const Vector2 vb_ = (b);          \
		EXPECT_NEAR(va_.x, vb_.x, (eps)); \
		EXPECT_NEAR(va_.y, vb_.y, (eps)); \
	} while (0)

const std::vector<Vector2> LINE_200 = {{0, 0}, {200, 0}};

// Equal to the last bit (NaN payloads and signed zeros included).
bool sameBits(Vector2 a, Vector2 b) {
	return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) && std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y);
}

// A random slider of the kinds beatmaps hold and the kinds crafted ones do: a few whole
// playfield points, long paths of several hundred points (cut into pieces of the maximum size),
// repeated points (piece ends), fractional points far out, an infinite point; arcs mostly of three
// points; lengths short, long, zero and negative; separations of play and of the star rating.
struct RandomSlider {
	char type;
	std::vector<Vector2> points;
	float pixelLength;
	float separation;
};

RandomSlider randomSlider(std::mt19937 &rng) {
	auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
	RandomSlider s;
	s.type = "BLCPX"[uniform(0, 4)];
	const int kind = uniform(0, 9);
	int count = kind == 0 ? uniform(250, 700) : uniform(1, 8);
	if (s.type == 'P' && uniform(0, 3) != 0) count = 3;
	for (int i = 0; i < count; i++) {
		if (kind == 1 && !s.points.empty() && uniform(0, 2) == 0) {
			s.points.push_back(s.points.back());
		} else if (kind == 2) {
			s.points.emplace_back(std::uniform_real_distribution<float>(-1e5f, 1e5f)(rng), std::uniform_real_distribution<float>(-1e5f, 1e5f)(rng));
		} else {
			s.points.emplace_back(static_cast<float>(uniform(-50, 560)), static_cast<float>(uniform(-50, 430)));
		}
	}
	if (kind == 3 && !s.points.empty()) s.points[static_cast<size_t>(uniform(0, count - 1))].x = INFINITY;
	s.pixelLength = std::uniform_real_distribution<float>(0.0f, kind == 0 ? 6000.0f : 700.0f)(rng);
	if (kind == 4) s.pixelLength = static_cast<float>(uniform(-30, 0));
	const float separations[] = {20.0f, 2.5f, 1.0f, 7.3f};
	s.separation = separations[uniform(0, 3)];
	return s;
}

}  // namespace

// ---- equal-distance resampling -------------------------------------------------------------

TEST(RovaSliderCurveTest, PointCountFollowsPixelLengthSeparationAndLimit) {
	struct Case {
		float pixelLength;
		float separation;
		float maxPoints;
		size_t points;
	} cases[] = {
	    {100.0f, 2.5f, 9999.0f, 41},  // 40 steps
	    {100.0f, 2.5f, 10.0f, 11},    // capped by the setting
	    {100.0f, 0.5f, 9999.0f, 101}, // separation below 1 behaves as 1
	    {100.0f, 500.0f, 9999.0f, 2}, // above 100 as 100
	    {2.0f, 2.5f, 9999.0f, 1},     // shorter than one step: only the start
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.pixelLength << " / " << c.separation << " max " << c.maxPoints);
		ScopedConVar max("rova_slider_curve_max_points", c.maxPoints);
		auto curve = RovaSliderCurve::createCurve('L', LINE_200, c.pixelLength, c.separation);
		EXPECT_EQ(curve->getPoints().size(), c.points);
		EXPECT_EQ(curve->getOriginalPoints(), curve->getPoints());
	}
	// The gameplay form reads the separation setting (2.5).
	EXPECT_EQ(RovaSliderCurve::createCurve('L', LINE_200, 100.0f)->getPoints().size(), 41u);
}

TEST(RovaSliderCurveTest, PointsAreEvenlySpacedAndPointAtHitsThemExactly) {
	auto curve = RovaSliderCurve::createCurve('L', LINE_200, 100.0f, 2.5f);
	const auto &points = curve->getPoints();
	ASSERT_EQ(points.size(), 41u);
	// Targets are whole distances: 0, 2, 5, 7, 10, ...
	for (size_t i = 0; i < points.size(); i++) EXPECT_VEC_NEAR(points[i], Vector2(std::trunc(2.5f * i), 0.0f), 1e-4f);

	EXPECT_EQ(curve->pointAt(1.0f), points.back());
	EXPECT_EQ(curve->pointAt(0.5f), points[20]);
	EXPECT_EQ(curve->pointAt(0.0f), points[0]);
	EXPECT_VEC_NEAR(curve->pointAt(0.25f), Vector2(25.0f, 0.0f), 1e-4f);
	EXPECT_EQ(curve->originalPointAt(1.0f), points.back());
	// Progress past the end stays at the end.
	EXPECT_EQ(curve->pointAt(3.0f), points.back());

	EXPECT_NEAR(curve->getStartAngle(), 0.0f, 1e-4f);
	EXPECT_NEAR(curve->getEndAngle(), 180.0f, 1e-4f);
}

TEST(RovaSliderCurveTest, PathShorterThanPixelLengthRepeatsItsLastPoint) {
	auto curve = RovaSliderCurve::createCurve('L', {{0, 0}, {50, 0}}, 100.0f, 2.5f);
	const auto &points = curve->getPoints();
	ASSERT_EQ(points.size(), 41u);
	EXPECT_VEC_NEAR(points[19], Vector2(47.0f, 0.0f), 1e-4f);
	for (size_t i = 20; i < points.size(); i++) EXPECT_EQ(points[i], Vector2(50.0f, 0.0f)) << i;
}

TEST(RovaSliderCurveTest, ShortAndNegativeLengthsGiveOneOrNoPoint) {
	{
		auto curve = RovaSliderCurve::createCurve('L', {{10, 20}, {200, 20}}, 2.0f, 2.5f);
		ASSERT_EQ(curve->getPoints().size(), 1u);
		EXPECT_EQ(curve->getPoints()[0], Vector2(10.0f, 20.0f));
		EXPECT_EQ(curve->getStartAngle(), 0.0f);
		EXPECT_EQ(curve->getEndAngle(), 0.0f);
		EXPECT_EQ(curve->pointAt(0.7f), Vector2(10.0f, 20.0f));
	}
	{
		LogCapture log;
		auto curve = RovaSliderCurve::createCurve('L', LINE_200, -100.0f, 2.5f);
		EXPECT_TRUE(curve->getPoints().empty());
		EXPECT_TRUE(log.contains("RovaSliderCurveEqualDistanceMulti::init() Error: m_curvePoints.size() == 0!!!"));
		EXPECT_EQ(curve->pointAt(0.5f), Vector2(0.0f, 0.0f));
	}
	// A length that is not a number counts as none.
	for (float length : {NAN, INFINITY, -INFINITY}) {
		auto curve = RovaSliderCurve::createCurve('B', LINE_200, length, 2.5f);
		ASSERT_EQ(curve->getPoints().size(), 1u) << length;
		EXPECT_EQ(curve->pointAt(1.0f), Vector2(0.0f, 0.0f));
	}
}

TEST(RovaSliderCurveTest, DegenerateControlPointsNeverCrashAndStayFinite) {
	const std::vector<std::vector<Vector2>> inputs = {{}, {{5, 5}}, {{5, 5}, {5, 5}}, {{5, 5}, {5, 5}, {5, 5}}};
	for (char type : {'B', 'L', 'C', 'P', 'X'}) {
		for (const auto &points : inputs) {
			SCOPED_TRACE(testing::Message() << type << " with " << points.size() << " points");
			LogCapture log;
			auto curve = RovaSliderCurve::createCurve(type, points, 100.0f, 2.5f);
			for (float t : {0.0f, 0.5f, 1.0f}) {
				const Vector2 p = curve->pointAt(t);
				EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
			}
		}
	}
}

TEST(RovaSliderCurveTest, StackOffsetMovesStackedListsOnly) {
	struct Case {
		bool hr;
		Vector2 shift;
	} cases[] = {{false, {-4, -4}}, {true, {-4, 4}}};
	for (const Case &c : cases) {
		auto curve = RovaSliderCurve::createCurve('B', {{0, 0}, {100, 0}, {100, 100}}, 150.0f, 2.5f);
		curve->updateStackPosition(4.0f, c.hr);
		ASSERT_EQ(curve->getPoints().size(), curve->getOriginalPoints().size());
		for (size_t i = 0; i < curve->getPoints().size(); i++) EXPECT_EQ(curve->getPoints()[i], curve->getOriginalPoints()[i] + c.shift);
		ASSERT_EQ(curve->getPointSegments().size(), curve->getOriginalPointSegments().size());
		for (size_t s = 0; s < curve->getPointSegments().size(); s++) {
			for (size_t i = 0; i < curve->getPointSegments()[s].size(); i++)
				EXPECT_EQ(curve->getPointSegments()[s][i], curve->getOriginalPointSegments()[s][i] + c.shift);
		}
		EXPECT_EQ(curve->pointAt(0.3f), curve->originalPointAt(0.3f) + c.shift);
	}
}

TEST(RovaSliderCurveTest, DrawingSegmentsAreTrimmedToThePixelLength) {
	// Two straight pieces of 100 each; the body must stop half way up the second.
	auto curve = RovaSliderCurve::createCurve('B', {{0, 0}, {100, 0}, {100, 0}, {100, 100}}, 150.0f, 2.5f);
	const auto &segments = curve->getPointSegments();
	ASSERT_EQ(segments.size(), 2u);
	EXPECT_NEAR(pathLength(segments), 150.0f, 1e-3f);
	EXPECT_VEC_NEAR(segments.back().back(), Vector2(100.0f, 50.0f), 1e-3f);
	EXPECT_VEC_NEAR(curve->pointAt(1.0f), Vector2(100.0f, 50.0f), 1e-3f);
}

// ---- curve types ---------------------------------------------------------------------------

TEST(RovaSliderCurveTypeTest, BezierOfTwoPointsIsItsEnds) {
	RovaSliderCurveTypeBezier2 bezier({{0, 0}, {30, 40}});
	EXPECT_EQ(bezier.getCurvePoints(), (std::vector<Vector2>{{0, 0}, {30, 40}}));
	EXPECT_EQ(bezier.getCurveDistances(), (std::vector<float>{0.0f, 50.0f}));
	EXPECT_FLOAT_EQ(bezier.getTotalDistance(), 50.0f);
}

TEST(RovaSliderCurveTypeTest, QuadraticBezierIsFlattenedWithinTolerance) {
	const Vector2 p0(0, 0), p1(50, 100), p2(100, 0);
	RovaSliderCurveTypeBezier2 bezier({p0, p1, p2});
	const auto &points = bezier.getCurvePoints();
	ASSERT_GT(points.size(), 8u);
	EXPECT_EQ(points.front(), p0);
	EXPECT_EQ(points.back(), p2);
	// Every point lies on the parabola y = 2x - x^2/50, in path order.
	for (size_t i = 0; i < points.size(); i++) {
		const float x = points[i].x;
		EXPECT_NEAR(points[i].y, 2.0f * x - x * x / 50.0f, 0.5f) << i;
		if (i > 0) {
			EXPECT_GT(points[i].x, points[i - 1].x);
		}
	}
}

// The wide forms of flattening three- and four-point pieces this processor runs: two points to a
// register, and (with AVX) two pieces at a time, the default where it runs. Asking for a form the
// processor lacks gives the widest it has, so each is named once.
std::vector<RovaBezierForm> wideBezierForms() {
	std::vector<RovaBezierForm> forms;
	if (widestBezierForm() >= RovaBezierForm::PACKED) forms.push_back(RovaBezierForm::PACKED);
	if (widestBezierForm() >= RovaBezierForm::PAIRED) forms.push_back(RovaBezierForm::PAIRED);
	return forms;
}

const char *formName(RovaBezierForm form) { return form == RovaBezierForm::PAIRED ? "paired" : form == RovaBezierForm::PACKED ? "packed" : "plain"; }

// Three- and four-point pieces are flattened by a wide form where the target allows; the points
// and the budget left must be those of the plain arithmetic to the bit, for every kind of
// coordinate and with the budget running out anywhere in the piece (the budgets below run out in
// pieces that keep splitting, while halves still wait their turn). Only a NaN may be another NaN:
// which of two NaNs an operation hands on is the compiler's choice of operand order.
TEST(RovaSliderCurveTypeTest, PackedBezierGivesThePlainArithmeticsBits) {
	auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b)); };
	std::mt19937 rng(64);
	auto within = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
	struct Kind {
		const char *name;
		std::function<Vector2()> point;
	};
	const Kind kinds[] = {
	    {"playfield", [&] { return Vector2(std::round(within(-50, 560)), std::round(within(-50, 430))); }},
	    {"fractional far out", [&] { return Vector2(within(-1e5f, 1e5f), within(-1e5f, 1e5f)); }},
	    {"never flat (1e9)", [&] { return Vector2(within(1e9f, 2e9f), within(-2e9f, 2e9f)); }},
	    {"denormal", [&] { return Vector2(within(-1e-38f, 1e-38f), within(-1e-38f, 1e-38f)); }},
	    {"signed zeros and one", [&] { return Vector2(within(0, 1) < 0.5f ? -0.0f : 1.0f, within(0, 1) < 0.5f ? 0.0f : -1.0f); }},
	    {"infinite", [&] { return Vector2(within(0, 1) < 0.3f ? -INFINITY : within(0, 512), within(0, 384)); }},
	    {"not a number", [&] { return Vector2(within(0, 1) < 0.3f ? NAN : within(0, 512), within(0, 384)); }},
	    {"not a number of other signs and payloads",
	     [&] {
		     const uint32_t nan = 0x7f800001u | std::uniform_int_distribution<uint32_t>(0, 0x807fffffu)(rng);
		     return Vector2(within(0, 1) < 0.5f ? std::bit_cast<float>(nan) : within(0, 512), within(0, 1) < 0.5f ? -NAN : within(0, 384));
	     }},
	};
	for (const Kind &kind : kinds) {
		SCOPED_TRACE(kind.name);
		for (int c = 0; c < 300; c++) {
			std::vector<Vector2> points(c % 2 == 0 ? 4 : 3);
			for (Vector2 &p : points) p = kind.point();
			if (c % 7 == 0) points[2] = points[1];  // a repeated middle point
			const long long budgets[] = {1LL << 14, std::uniform_int_distribution<long long>(-2, 200)(rng)};
			for (long long start : budgets) {
				long long plainBudget = start;
				std::vector<Vector2> plain = {{7, 7}};  // appended after what is there
				RovaSliderBezierApproximator(points).appendBezierPlain(plainBudget, plain);
				for (RovaBezierForm form : wideBezierForms()) {
					SCOPED_TRACE(formName(form));
					long long packedBudget = start;
					std::vector<Vector2> packed = {{7, 7}};
					RovaSliderBezierApproximator(points).appendBezier(packedBudget, packed, form);
					ASSERT_EQ(packedBudget, plainBudget) << "piece " << c << ", budget " << start;
					ASSERT_EQ(packed.size(), plain.size()) << "piece " << c << ", budget " << start;
					for (size_t i = 0; i < plain.size(); i++)
						ASSERT_TRUE(same(packed[i].x, plain[i].x) && same(packed[i].y, plain[i].y)) << "piece " << c << ", point " << i;
				}
			}
		}
	}
}

// What a chain of Bezier pieces must hold, from the plain arithmetic: each piece's flattened points
// in order (the budget carried from piece to piece), the distance walked at every point as the
// plain sum of the distances from the point before (none at a piece's start), added one after
// another, and the total as the sum of each piece's own sum.
struct PlainWalk {
	std::vector<Vector2> points;
	std::vector<float> walked;
	std::vector<size_t> ends;
	float total = 0.0f;
	long long budgetLeft = 0;
};

PlainWalk plainWalk(const std::vector<std::vector<Vector2>> &chain, long long budget) {
	PlainWalk walk;
	float walkedSoFar = 0.0f;
	for (const std::vector<Vector2> &controlPoints : chain) {
		std::vector<Vector2> flat;
		RovaSliderBezierApproximator(controlPoints).appendBezierPlain(budget, flat);
		float pieceSum = 0.0f;
		for (size_t i = 0; i < flat.size(); i++) {
			if (i > 0) {
				const float d = flat[i].distance(flat[i - 1]);
				pieceSum += d;
				walkedSoFar += d;
			}
			walk.points.push_back(flat[i]);
			walk.walked.push_back(walkedSoFar);
		}
		walk.total += pieceSum;
		walk.ends.push_back(walk.points.size());
	}
	walk.budgetLeft = budget;
	return walk;
}

// The chain's pieces by one form against the plain walk, every value to the bit.
void expectThePlainWalk(const std::vector<std::vector<Vector2>> &chain, long long budget, RovaBezierForm form) {
	RovaSliderCurvePieces pieces;
	pieces.points.push_back({1, 1});  // left over from an earlier path: cleared first
	pieces.clear();
	long long piecesBudget = budget;
	for (const std::vector<Vector2> &controlPoints : chain) pieces.addBezier(controlPoints, piecesBudget, form);
	const PlainWalk plain = plainWalk(chain, budget);
	ASSERT_EQ(pieces.ends, plain.ends);
	EXPECT_EQ(piecesBudget, plain.budgetLeft);
	ASSERT_EQ(pieces.points.size(), plain.points.size());
	ASSERT_EQ(pieces.walked.size(), plain.walked.size());
	for (size_t i = 0; i < plain.points.size(); i++) {
		ASSERT_TRUE(sameBits(pieces.points[i], plain.points[i])) << i;
		ASSERT_EQ(std::bit_cast<uint32_t>(pieces.walked[i]), std::bit_cast<uint32_t>(plain.walked[i])) << i;
	}
	EXPECT_EQ(std::bit_cast<uint32_t>(pieces.totalDistance), std::bit_cast<uint32_t>(plain.total));
}

// The same by each wide form.
void expectThePlainWalk(const std::vector<std::vector<Vector2>> &chain, long long budget) {
	for (RovaBezierForm form : wideBezierForms()) {
		SCOPED_TRACE(formName(form));
		expectThePlainWalk(chain, budget, form);
		if (::testing::Test::HasFatalFailure()) return;
	}
}

// Three- and four-point pieces are measured as they are flattened, a run at a time (the far-out
// pieces below give several runs), the others after; either way a chain walks the plain sums.
TEST(RovaSliderCurveTypeTest, PiecesWalkThePlainSumsOfTheirDistances) {
	const std::vector<std::vector<Vector2>> chain = {
	    {{0, 0}, {40, 90}, {120, -30}, {160, 40}},
	    {{160, 40}, {200, 0}, {240, 80}},
	    {{240, 80}, {1e4f, 3e4f}, {-2e4f, 1.5e4f}, {5e3f, -1e4f}},  // hundreds of points
	    {{5e3f, -1e4f}, {5e3f, -1e4f}, {5e3f, -1e4f}, {5e3f, -1e4f}},  // all four the same
	    {{5e3f, -1e4f}, {0.5f, 0.25f}},
	    {{0.5f, 0.25f}, {1.0f, 3.0f}, {2.0f, -1.0f}, {7.0f, 7.0f}, {9.0f, 0.0f}},
	};
	ASSERT_GT(plainWalk(chain, 1 << 17).points.size(), 400u);
	expectThePlainWalk(chain, 1 << 17);

	// A NaN of its own in one piece, then infinities in the next, whose distances are the NaN the
	// arithmetic makes. Which of two NaNs a sum keeps depends on how its code was compiled (this
	// test's plain walk may keep the other one), so here the wide forms are held to the library's
	// plain form: every form keeps the same NaN.
	const float ownNaN = std::bit_cast<float>(0x7fc00001u);
	for (size_t infinities : {3u, 4u}) {
		SCOPED_TRACE(infinities);
		const std::vector<std::vector<Vector2>> nanChain = {{{ownNaN, 0}, {1, 0}}, std::vector<Vector2>(infinities, Vector2(INFINITY, 0))};
		auto walkedBy = [&nanChain](RovaBezierForm form) {
			RovaSliderCurvePieces pieces;
			long long budget = 100;
			for (const std::vector<Vector2> &controlPoints : nanChain) pieces.addBezier(controlPoints, budget, form);
			std::vector<uint32_t> bits;
			for (float walked : pieces.walked) bits.push_back(std::bit_cast<uint32_t>(walked));
			return bits;
		};
		const std::vector<uint32_t> plain = walkedBy(RovaBezierForm::PLAIN);
		ASSERT_TRUE(std::isnan(std::bit_cast<float>(plain.back())));
		for (RovaBezierForm form : wideBezierForms()) EXPECT_EQ(walkedBy(form), plain) << formName(form);
	}
}

// The same over chains of awkward coordinates: pieces that never flatten and spend the budget,
// denormal distances, infinite points whose distances are infinite or not a number.
TEST(RovaSliderCurveTypeTest, PiecesOfAwkwardCoordinatesWalkThePlainSums) {
	std::mt19937 rng(65);
	auto within = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
	struct Kind {
		const char *name;
		std::function<Vector2()> point;
		long long budget;
	};
	const Kind kinds[] = {
	    {"never flat (1e9), the budget running out", [&] { return Vector2(within(1e9f, 2e9f), within(-2e9f, 2e9f)); }, 3000},
	    {"fractional far out", [&] { return Vector2(within(-1e5f, 1e5f), within(-1e5f, 1e5f)); }, 1 << 17},
	    {"denormal", [&] { return Vector2(within(-1e-38f, 1e-38f), within(-1e-38f, 1e-38f)); }, 1 << 17},
	    {"infinite", [&] { return Vector2(within(0, 1) < 0.2f ? -INFINITY : within(0, 512), within(0, 1) < 0.1f ? INFINITY : within(0, 384)); }, 1 << 17},
	};
	for (const Kind &kind : kinds) {
		SCOPED_TRACE(kind.name);
		for (int c = 0; c < 40; c++) {
			std::vector<std::vector<Vector2>> chain;
			Vector2 at = kind.point();
			for (int piece = 0; piece < 5; piece++) {
				std::vector<Vector2> controlPoints = {at};
				const int count = 2 + (c + piece) % 4;  // two to five points
				for (int k = 1; k < count; k++) controlPoints.push_back(kind.point());
				at = controlPoints.back();
				chain.push_back(std::move(controlPoints));
			}
			expectThePlainWalk(chain, kind.budget);
			if (HasFatalFailure()) return;
		}
	}
}

TEST(RovaSliderCurveTypeTest, CatmullRomSpanRunsFromSecondToThirdPoint) {
	RovaSliderCurveTypeCentripetalCatmullRom span({{0, 0}, {0, 0}, {80, 0}, {80, 0}});
	ASSERT_EQ(span.getCurvePoints().size(), 12u);  // int(80 / 8) + 2
	EXPECT_EQ(span.getCurvePoints().front(), Vector2(0, 0));
	EXPECT_VEC_NEAR(span.getCurvePoints().back(), Vector2(80, 0), 1e-4f);

	// Coinciding points still make a span of positive length with two samples.
	RovaSliderCurveTypeCentripetalCatmullRom point({{7, 7}, {7, 7}, {7, 7}, {7, 7}});
	EXPECT_EQ(point.getCurvePoints().size(), 2u);

	LogCapture log;
	RovaSliderCurveTypeCentripetalCatmullRom wrong({{0, 0}, {1, 1}, {2, 2}});
	EXPECT_TRUE(wrong.getCurvePoints().empty());
	EXPECT_TRUE(log.contains("RovaSliderCurveTypeCentripetalCatmullRom() Error: points.size() != 4!!!"));
}

TEST(RovaSliderCurveTest, ChainsFollowTheirPieces) {
	// A point on the path at a given progress, for paths of length 141.42 (two 45-degree lines, or
	// whatever the type makes of the same three points).
	struct Case {
		const char *name;
		char type;
		std::vector<Vector2> points;
		Vector2 middle;
	} cases[] = {
	    {"repeated point splits the Bezier", 'B', {{0, 0}, {50, 50}, {50, 50}, {100, 0}}, {50, 50}},
	    {"linear pieces", 'L', {{0, 0}, {50, 50}, {100, 0}}, {50, 50}},
	    {"one quadratic Bezier", 'B', {{0, 0}, {50, 50}, {100, 0}}, {50, 25}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		auto curve = RovaSliderCurve::createCurve(c.type, c.points, c.type == 'B' && c.points.size() == 3 ? 114.78f : 141.4213f, 2.5f);
		EXPECT_VEC_NEAR(curve->pointAt(0.0f), Vector2(0, 0), 1e-3f);
		EXPECT_VEC_NEAR(curve->pointAt(0.5f), c.middle, 0.6f);
		EXPECT_VEC_NEAR(curve->pointAt(1.0f), Vector2(100, 0), 0.6f);
	}
}

TEST(RovaSliderCurveTest, CatmullOfTwoPointsIsTheirLine) {
	auto curve = RovaSliderCurve::createCurve('C', {{10, 10}, {110, 10}}, 100.0f, 2.5f);
	ASSERT_EQ(curve->getPoints().size(), 41u);
	for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) EXPECT_VEC_NEAR(curve->pointAt(t), Vector2(10 + 100 * t, 10), 0.05f);

	// Through three points: one span to the middle point, one from it, the path passing through it.
	auto bend = RovaSliderCurve::createCurve('C', {{0, 0}, {100, 0}, {100, 100}}, 500.0f, 2.5f);
	float closest = 1e9f;
	for (const Vector2 &p : bend->getPoints()) closest = std::min(closest, p.distance(Vector2(100, 0)));
	EXPECT_LT(closest, 1.5f);
	EXPECT_VEC_NEAR(bend->getPoints().back(), Vector2(100, 100), 1e-3f);
}

// ---- circular arc --------------------------------------------------------------------------

TEST(RovaSliderCurveArcTest, ThreePointsMakeTheirCircle) {
	auto curve = RovaSliderCurve::createCurve('P', {{0, 0}, {50, 50}, {100, 0}}, 157.08f, 2.5f);
	auto *arc = dynamic_cast<RovaSliderCurveCircumscribedCircle *>(curve.get());
	ASSERT_NE(arc, nullptr);
	EXPECT_VEC_NEAR(arc->getCircleCenter(), Vector2(50, 0), 1e-4f);
	EXPECT_NEAR(arc->getRadius(), 50.0f, 1e-4f);
	EXPECT_NEAR(arc->getStartAngle(), 90.0f, 1e-3f);
	EXPECT_NEAR(arc->getEndAngle(), 90.0f, 1e-3f);

	EXPECT_VEC_NEAR(arc->pointAt(0.0f), Vector2(0, 0), 1e-3f);
	EXPECT_VEC_NEAR(arc->pointAt(0.5f), Vector2(50, 50), 1e-3f);
	EXPECT_VEC_NEAR(arc->pointAt(1.0f), Vector2(100, 0), 1e-3f);

	// 62.8 steps: 64 points, the last at t = 1, all on the circle.
	ASSERT_EQ(arc->getPoints().size(), 64u);
	for (const Vector2 &p : arc->getPoints()) EXPECT_NEAR(p.distance(Vector2(50, 0)), 50.0f, 1e-3f);
	EXPECT_EQ(arc->getPoints().back(), arc->pointAt(1.0f));
	ASSERT_EQ(arc->getPointSegments().size(), 1u);

	arc->updateStackPosition(4.0f, false);
	EXPECT_VEC_NEAR(arc->getCircleCenter(), Vector2(46, -4), 1e-4f);
	EXPECT_VEC_NEAR(arc->getOriginalCircleCenter(), Vector2(50, 0), 1e-4f);
	EXPECT_VEC_NEAR(arc->pointAt(0.5f), Vector2(46, 46), 1e-3f);
}

TEST(RovaSliderCurveArcTest, CollinearAndNearlyCollinearPointsFallBack) {
	{
		auto curve = RovaSliderCurve::createCurve('P', {{0, 0}, {50, 0}, {100, 0}}, 100.0f, 2.5f);
		EXPECT_EQ(dynamic_cast<RovaSliderCurveCircumscribedCircle *>(curve.get()), nullptr);
		EXPECT_VEC_NEAR(curve->pointAt(0.5f), Vector2(50, 0), 1e-3f);
	}
	{
		// Not collinear for the factory, but too flat to intersect the bisectors: the centre falls
		// back to (0, 0) and no arc through the points exists around it.
		LogCapture log;
		auto curve = RovaSliderCurve::createCurve('P', {{1, 0}, {2, 0.00003f}, {3, 0}}, 100.0f, 2.5f);
		auto *arc = dynamic_cast<RovaSliderCurveCircumscribedCircle *>(curve.get());
		ASSERT_NE(arc, nullptr);
		EXPECT_EQ(arc->getCircleCenter(), Vector2(0, 0));
		EXPECT_TRUE(arc->getPoints().empty());
		EXPECT_TRUE(log.contains("RovaSliderCurveCircumscribedCircle::intersect() Error: Vectors are parallel!!!"));
		EXPECT_TRUE(log.contains("RovaSliderCurveCircumscribedCircle() Error: Cannot find angles between midAng"));
	}
	{
		// 'P' with another point count is a Bezier.
		auto curve = RovaSliderCurve::createCurve('P', {{0, 0}, {50, 50}, {50, 50}, {100, 0}}, 141.4213f, 2.5f);
		EXPECT_EQ(dynamic_cast<RovaSliderCurveCircumscribedCircle *>(curve.get()), nullptr);
	}
}

TEST(RovaSliderCurveArcTest, CoordinatesAreClampedToTheMaximumLength) {
	auto curve = RovaSliderCurve::createCurve('P', {{30000, 0}, {32000, 2000}, {34000, 0}}, 6283.185f, 2.5f);
	float maxX = 0.0f;
	for (const Vector2 &p : curve->getPoints()) maxX = std::max(maxX, p.x);
	EXPECT_EQ(maxX, 32768.0f);
	EXPECT_EQ(curve->pointAt(1.0f).x, 32768.0f);
}

// ---- positions without a curve -------------------------------------------------------------

// A path gives what the curve of the same slider gives, to the bit: every point of the chain's
// resampling, and the position at any progress (outside 0..1 too) under any stack offset. A
// curve that keeps only its path has the points of a full one.
TEST(RovaSliderCurvePathTest, PositionsAreTheCurvesToTheBit) {
	std::mt19937 rng(20261227);
	RovaSliderCurvePath path;  // rebuilt slider after slider, as the star rating does
	int chains = 0, arcs = 0, checked = 0;
	for (int c = 0; c < 4000; c++) {
		const RandomSlider s = randomSlider(rng);
		SCOPED_TRACE(testing::Message() << "slider " << c << ": " << s.type << ", " << s.points.size() << " points, length " << s.pixelLength
		                                << ", separation " << s.separation);
		LogCapture log;  // degenerate sliders log
		auto full = RovaSliderCurve::createCurve(s.type, s.points, s.pixelLength, s.separation);
		auto pathOnly = RovaSliderCurve::createCurve(s.type, s.points, s.pixelLength, s.separation, RovaSliderCurve::KEEP::PATH_ONLY);
		path.build(s.type, s.points, s.pixelLength, s.separation);
		ASSERT_EQ(path.isArc(), dynamic_cast<RovaSliderCurveCircumscribedCircle *>(full.get()) != nullptr);
		(path.isArc() ? arcs : chains)++;

		if (!path.isArc()) {
			const std::vector<Vector2> &points = full->getOriginalPoints();
			ASSERT_EQ(pathOnly->getOriginalPoints().size(), points.size());
			for (size_t i = 0; i < points.size(); i++) {
				ASSERT_TRUE(sameBits(path.resampledPoint(static_cast<int>(i)), points[i])) << "point " << i;
				ASSERT_TRUE(sameBits(pathOnly->getOriginalPoints()[i], points[i])) << "point " << i;
				checked++;
			}
		}

		const float shift = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? 0.0f : std::uniform_real_distribution<float>(-20, 20)(rng);
		full->updateStackPosition(shift, false);
		pathOnly->updateStackPosition(shift, false);
		std::vector<float> progresses = {0.0f, -0.0f, 1.0f, 0.5f, -0.25f, 1.5f, 0.999999f};
		for (int i = 0; i < 12; i++) progresses.push_back(std::uniform_real_distribution<float>(0.0f, 1.0f)(rng));
		for (float t : progresses) {
			ASSERT_TRUE(sameBits(path.pointAt(t, shift), full->pointAt(t))) << "at " << t;
			ASSERT_TRUE(sameBits(pathOnly->pointAt(t), full->pointAt(t))) << "at " << t;
			ASSERT_TRUE(sameBits(pathOnly->originalPointAt(t), full->originalPointAt(t))) << "at " << t;
		}
	}
	// The mix really covers both kinds, with long resamplings among the chains.
	EXPECT_GT(arcs, 300);
	EXPECT_GT(chains, 2500);
	EXPECT_GT(checked, 100000);
}

// ---- limits against crafted sliders --------------------------------------------------------

TEST(RovaSliderCurveLimitsTest, HugeZigzagPathsStayBounded) {
	// Control points jumping across the whole coordinate range: every piece is as curved and as
	// long as it can be. Construction must finish with at most max_points + 1 path points.
	std::vector<Vector2> zigzag;
	for (int i = 0; i < 40000; i++) zigzag.emplace_back(i % 2 ? 32768.0f : -32768.0f, static_cast<float>((i * 7919) % 65536 - 32768));

	for (char type : {'B', 'L', 'C'}) {
		SCOPED_TRACE(type);
		LogCapture log;
		auto curve = RovaSliderCurve::createCurve(type, zigzag, 32768.0f, 2.5f);
		EXPECT_LE(curve->getPoints().size(), 10000u);
		EXPECT_FALSE(curve->getPoints().empty());
		EXPECT_TRUE(log.contains("RovaSliderCurve::createCurve() Warning: 40000 control points, using the first 16384"));
	}

	// One Bezier piece of many points, short enough to be flattened in full.
	std::vector<Vector2> wave;
	for (int i = 0; i < 3000; i++) wave.emplace_back(static_cast<float>(i) * 0.1f, i % 2 ? 3.0f : -3.0f);
	auto curve = RovaSliderCurve::createCurve('B', wave, 300.0f, 2.5f);
	EXPECT_EQ(curve->getPoints().size(), 121u);
}

TEST(RovaSliderCurveLimitsTest, BezierFarOutOnThePlayfieldEndsWithinItsBudget) {
	// Around 1e9 neighbouring floats are 64 apart, more than the flatness tolerance: halving alone
	// never makes a piece flat there. Flattening still ends, within its budget, at the last point.
	const std::vector<Vector2> farOut = {{1e9f, 1e9f}, {1.2e9f, 2e9f}, {1.6e9f, -1e9f}, {2e9f, 1e9f}};
	long long budget = 1 << 14;
	const std::vector<Vector2> points = RovaSliderBezierApproximator(farOut).createBezier(budget);
	EXPECT_LE(points.size(), (1u << 14) + 64u);
	EXPECT_EQ(points.front(), farOut.front());
	EXPECT_EQ(points.back(), farOut.back());
}
