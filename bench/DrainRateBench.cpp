// Cost of the drain rate at play start: the stable search (drain type 2) and the 2020 bisection
// (drain type 3) on a 2,000-object map of circles, sliders with repeats and ticks, spinners and
// breaks, against one bare stable simulation pass over the same map. Counters "attempts" and
// "halvings" (how many passes the search took) and "ms" per computation; a play start should
// spend well under 50 ms here.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ConVar.h"
#include "play/RovaDrainCalculator.h"

namespace {

RovaDrainCalculator::Input twoThousandObjects(float HP) {
	RovaDrainCalculator::Input input;
	input.HP = HP;
	input.OD = 8.0f;
	input.leadIn = 600;
	long t = 2000;
	for (int i = 0; i < 2000; i++) {
		RovaDrainCalculator::Object o;
		o.time = t;
		o.isEndOfCombo = i % 8 == 7;
		if (i % 50 == 49) {
			o.isSpinner = true;
			o.endTime = t + 3000;
		} else if (i % 3 == 0) {
			o.isSlider = true;
			o.endTime = t + 600;
			for (long p = t + 150; p < o.endTime; p += 150) o.points.push_back({p, p != t + 300});
		} else {
			o.endTime = t;
		}
		input.objects.push_back(o);
		t = o.endTime + 250;
		if (i % 400 == 399) {
			input.breaks.push_back({t + 200, t + 6000});
			t += 6500;
		}
	}
	return input;
}

void setDrainType(int type) {
	if (ConVar *cv = convar->getConVarByName("rova_drain_type", false)) cv->setValue(static_cast<float>(type));
}

// range(0): 2 for the stable search, 3 for the bisection, 0 for one bare stable pass; range(1): HP.
void BM_DrainRate(benchmark::State &state) {
	const int type = static_cast<int>(state.range(0));
	const RovaDrainCalculator::Input input = twoThousandObjects(static_cast<float>(state.range(1)));
	setDrainType(type == 3 ? 3 : 2);

	RovaDrainCalculator::Result result;
	long runs = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state) {
		if (type == 0)
			benchmark::DoNotOptimize(RovaDrainCalculator::simulateStableOnce(input, 0.05));
		else
			result = type == 2 ? RovaDrainCalculator::computeStable(input) : RovaDrainCalculator::computeZirra(input);
		runs++;
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	state.counters["ms"] = runs > 0 ? seconds * 1000.0 / static_cast<double>(runs) : 0.0;
	state.counters["attempts"] = result.attempts;
	state.counters["halvings"] = result.halvings;
	state.counters["bounded"] = result.bounded ? 1 : 0;
	setDrainType(2);
}
BENCHMARK(BM_DrainRate)->Args({0, 5})->Args({2, 0})->Args({2, 5})->Args({2, 10})->Args({3, 5})->Unit(benchmark::kMillisecond);

}  // namespace
