// Cost of building slider curves of each type at the gameplay and the star-calculation separation.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "play/RovaSliderCurves.h"

namespace {

struct Shape {
	char type;
	std::vector<Vector2> points;
	float pixelLength;
};

const Shape SHAPES[] = {
    {'L', {{100, 100}, {300, 100}}, 200.0f},
    {'P', {{100, 100}, {200, 200}, {300, 100}}, 314.0f},
    {'B', {{100, 100}, {150, 250}, {250, 250}, {300, 100}, {300, 100}, {400, 50}}, 420.0f},
    {'C', {{100, 100}, {150, 200}, {250, 150}, {350, 250}}, 330.0f},
};

void BM_CreateCurve(benchmark::State &state) {
	const Shape &shape = SHAPES[state.range(0)];
	const float separation = static_cast<float>(state.range(1)) / 10.0f;
	state.SetLabel(std::string(1, shape.type));
	for (auto _ : state) benchmark::DoNotOptimize(RovaSliderCurve::createCurve(shape.type, shape.points, shape.pixelLength, separation));
}
BENCHMARK(BM_CreateCurve)->ArgsProduct({{0, 1, 2, 3}, {25, 200}});

void BM_PointAt(benchmark::State &state) {
	const Shape &shape = SHAPES[2];
	auto curve = RovaSliderCurve::createCurve(shape.type, shape.points, shape.pixelLength, 2.5f);
	float t = 0.0f;
	for (auto _ : state) {
		benchmark::DoNotOptimize(curve->pointAt(t));
		t = t >= 1.0f ? 0.0f : t + 0.001f;
	}
}
BENCHMARK(BM_PointAt);

// What the star rating reads of a slider, at its separation: the position at a few progresses on
// the stacked path, from a curve that keeps only its path (arg 0, as the difficulty load builds
// them) or from no curve at all (arg 1, the path's points worked out along its pieces, as the
// rating of a map of very many sliders does).
void BM_StarRatingPoints(benchmark::State &state) {
	const Shape &shape = SHAPES[state.range(0)];
	const bool withoutCurve = state.range(1) != 0;
	state.SetLabel(std::string(1, shape.type) + (withoutCurve ? " without a curve" : " path-only curve"));
	constexpr float PROGRESSES[] = {1.0f, 0.25f, 0.5f, 0.75f};
	RovaSliderCurvePath path;
	for (auto _ : state) {
		if (withoutCurve) {
			path.build(shape.type, shape.points, shape.pixelLength, 20.0f);
			for (float t : PROGRESSES) benchmark::DoNotOptimize(path.pointAt(t, 3.0f));
		} else {
			auto curve = RovaSliderCurve::createCurve(shape.type, shape.points, shape.pixelLength, 20.0f, RovaSliderCurve::KEEP::PATH_ONLY);
			curve->updateStackPosition(3.0f, false);
			for (float t : PROGRESSES) benchmark::DoNotOptimize(curve->pointAt(t));
		}
	}
}
BENCHMARK(BM_StarRatingPoints)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});

}  // namespace

// A crafted slider: the most control points a curve uses, jumping across the coordinate range.
void BM_CreateCurveCrafted(benchmark::State &state) {
	std::vector<Vector2> zigzag;
	for (int i = 0; i < RovaSliderCurve::MAX_CONTROL_POINTS; i++)
		zigzag.emplace_back(i % 2 ? 32768.0f : -32768.0f, static_cast<float>((i * 7919) % 65536 - 32768));
	const char type = "BLC"[state.range(0)];
	state.SetLabel(std::string(1, type));
	for (auto _ : state) benchmark::DoNotOptimize(RovaSliderCurve::createCurve(type, zigzag, 32768.0f, 2.5f));
}
BENCHMARK(BM_CreateCurveCrafted)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same number of points packed into a short, tightly folded path: every Bezier piece is built
// and flattened, until the curve's budget of flattened points runs out.
void BM_CreateCurveCraftedFolded(benchmark::State &state) {
	std::vector<Vector2> wave;
	for (int i = 0; i < RovaSliderCurve::MAX_CONTROL_POINTS; i++) wave.emplace_back(static_cast<float>(i % 512), i % 2 ? 384.0f : 0.0f);
	for (auto _ : state) benchmark::DoNotOptimize(RovaSliderCurve::createCurve('B', wave, 32768.0f, 2.5f));
}
BENCHMARK(BM_CreateCurveCraftedFolded)->Unit(benchmark::kMillisecond);
