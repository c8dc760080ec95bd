// Cost of building slider curves of each type at the gameplay and the star-calculation separation.
#include <benchmark/benchmark.h>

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

}  // namespace
