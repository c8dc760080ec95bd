// The drain rate searches of drain types 2 and 3.
#include "play/RovaDrainCalculator.h"

#include <algorithm>
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "play/RovaBeatmapSettings.h"
#include "play/RovaScore.h"

namespace {

// Piecewise linear around HP 5: the value at HP 0, 5 and 10 (HP above 10 extrapolates the upper rule).
double aroundFive(double HP, double at0, double at5, double at10) {
	// Both branches give at5 at HP 5, so there is no jump. With 195, 160 and 60, HP 2.5 gives
	// 177.5 and HP 7.5 gives 110.
	if (HP < 5.0) return at5 + (at0 - at5) * (5.0 - HP) / 5.0;
	return at5 - (at5 - at10) * (HP - 5.0) / 5.0;
}

// Limits an attempt must satisfy: health stays above lowest, and reaches comboEnd and end at those
// points. recovery is the average surplus of health needed per object.
struct StableTargets {
	double lowest, comboEnd, end, recovery;
};

enum class Outcome { DONE, RETRY };

// The increases of one attempt, in health points, for the multipliers under test.
struct Increases {
	double spin, slider30, slider10, hit300, hit300g;
	Increases(double HP, double normal, double combo) {
		const auto inc = [&](RovaScore::HIT hit) { return RovaScore::getHealthIncrease(hit, HP, normal, combo, 1.0); };
		spin = inc(RovaScore::HIT_SPINNERSPIN);
		slider30 = inc(RovaScore::HIT_SLIDER30);
		slider10 = inc(RovaScore::HIT_SLIDER10);
		hit300 = inc(RovaScore::HIT_300);
		hit300g = inc(RovaScore::HIT_300G);
	}
};

// Carried from one attempt to the next, so corrections accumulate. testDrop is in health points
// per millisecond; lowestSeen starts afresh in each attempt.
struct StableState {
	double testDrop = 0.05;
	double normal = 1.0;
	double combo = 1.0;
	double lowestSeen = 0.0;
};

constexpr int MAX_COUNTED_ROTATIONS = 100000;

// Spinner rotations the stable search credits a spinner with.
int stableSpinnerRotations(float OD, long duration) {
	const double od = OD;
	// Gives 3 spins per second at OD 0, 5 at OD 5 and 7.5 at OD 10. Two seconds at OD 5 make 10
	// rotations, and fractions are cut off.
	const double spinsPerSecond = od > 5.0 ? 5.0 + 2.5 * (od - 5.0) / 5.0 : 5.0 - 2.0 * (5.0 - od) / 5.0;
	return static_cast<int>(spinsPerSecond * static_cast<double>(duration) / 1000.0);
}

// One simulation of the whole map; on a retry the state holds the adjusted values.
Outcome attemptStable(const RovaDrainCalculator::Input &in, const StableTargets &targets, StableState &s) {
	const double hpMax = in.hpBarMaximum;
	// The increases and the drop are fixed for the whole attempt, so changes made to s on failure
	// take effect only in the next one. in.objects must not be empty.
	const Increases inc(in.HP, s.normal, s.combo);
	const double testDrop = s.testDrop;

	long lastTime = in.objects.front().time - in.leadIn;
	double health = hpMax, available = hpMax;
	int comboEndFailures = 0;
	size_t breakIndex = 0;
	s.lowestSeen = hpMax;
	// health stops at the full bar while available keeps counting past it, so the recovery check
	// also sees healing that a full bar could not take.
	const auto add = [&](double amount) {
		health = std::min(hpMax, health + amount);
		available += amount;
	};

	for (size_t i = 0; i < in.objects.size(); i++) {
		const RovaDrainCalculator::Object &o = in.objects[i];
		long breakTime = 0;
		if (breakIndex < in.breaks.size() && in.breaks[breakIndex].startTime >= lastTime && in.breaks[breakIndex].endTime <= o.time) {
			const RovaDrainCalculator::Break &b = in.breaks[breakIndex];
			// With the last object ending at 1000, a break from 1500 to 4000 and the next object
			// at 5000, versions above 7 drain for 1000 ms, since the time before the break is free
			// too. Older ones drain for 1500 ms.
			breakTime = in.version > 7 ? b.endTime - lastTime : b.endTime - b.startTime;
			breakIndex++;
		}
		const double drop = static_cast<double>(o.time - lastTime - breakTime) * testDrop;
		health = std::clamp(health - drop, 0.0, hpMax);
		available = std::max(0.0, available - drop);
		lastTime = o.endTime;
		s.lowestSeen = std::min(s.lowestSeen, health);
		if (health <= targets.lowest) {
			s.testDrop *= 0.96;
			return Outcome::RETRY;
		}

		const double objectDrop = static_cast<double>(o.endTime - o.time) * testDrop;
		const double before = health;
		health = std::clamp(health - objectDrop, 0.0, hpMax);
		available = std::max(0.0, available - objectDrop);
		// Keeps the drain that the clamp at 0 swallowed: 10 health against a drop of 30 leaves 20.
		// The check after the rewards subtracts it, so a long object cannot hide that the bar ran
		// empty.
		const double overshoot = std::max(0.0, objectDrop - before);

		if (o.isSpinner) {
			// Rotation by rotation, as a player earns them; a crafted spinner lasting weeks gets the
			// rotations past the first MAX_COUNTED_ROTATIONS in one step, so the search cannot stall.
			const int rotations = stableSpinnerRotations(in.OD, o.endTime - o.time);
			const int counted = std::min(rotations, MAX_COUNTED_ROTATIONS);
			for (int r = 0; r < counted; r++) add(inc.spin);
			if (rotations > counted) add(inc.spin * static_cast<double>(rotations - counted));
		} else if (o.isSlider) {
			add(inc.slider30);
			for (const RovaHitObject::JudgedPoint &p : o.points) add(p.isTick ? inc.slider10 : inc.slider30);
			add(inc.slider30);
		}
		if (overshoot > 0.0 && health - overshoot <= targets.lowest) {
			s.testDrop *= 0.96;
			return Outcome::RETRY;
		}

		add(inc.hit300);
		// The last object counts as a combo end even without the flag.
		if (i + 1 == in.objects.size() || o.isEndOfCombo) {
			add(inc.hit300g);
			// Two weak combo ends are tolerated and the third forces a retry. This raises the
			// multipliers and leaves the drain as it is.
			if (health < targets.comboEnd && ++comboEndFailures > 2) {
				s.combo *= 1.07;
				s.normal *= 1.03;
				return Outcome::RETRY;
			}
		}
	}

	if (health < targets.end) {
		s.testDrop *= 0.94;
		s.combo *= 1.01;
		s.normal *= 1.01;
		return Outcome::RETRY;
	}
	// available starts at the full bar, so only the surplus over it is averaged across the
	// objects.
	if ((available - hpMax) / static_cast<double>(in.objects.size()) < targets.recovery) {
		s.testDrop *= 0.96;
		s.combo *= 1.02;
		s.normal *= 1.01;
		return Outcome::RETRY;
	}
	return Outcome::DONE;
}

StableTargets stableTargets(double HP) {
	return {aroundFive(HP, 195.0, 160.0, 60.0), aroundFive(HP, 198.0, 170.0, 80.0), aroundFive(HP, 198.0, 180.0, 80.0),
	        aroundFive(HP, 8.0, 4.0, 0.0)};
}

}  // namespace

RovaDrainCalculator::Result RovaDrainCalculator::computeStable(const Input &in) {
	Result result;
	if (in.objects.empty() || in.hpBarMaximum <= 0.0) return result;
	const StableTargets targets = stableTargets(in.HP);
	StableState s;
	Outcome outcome = Outcome::RETRY;
	// Each retry continues from the values the failed attempt adjusted. The limit ends searches
	// that do not settle, and the last values are then kept and marked as bounded.
	while (outcome == Outcome::RETRY && result.attempts < MAX_STABLE_ATTEMPTS) {
		result.attempts++;
		outcome = attemptStable(in, targets, s);
	}
	if (outcome == Outcome::RETRY) {
		result.bounded = true;
		engine->debugLog("RovaBeatmap: Drain search stopped after %i attempts, keeping %f\n", result.attempts, s.testDrop);
	}
	// Converts points per millisecond to a share of the bar per second: 0.05 with a maximum of 200
	// gives 0.25.
	result.drainRate = s.testDrop / in.hpBarMaximum * 1000.0;
	result.objectMultiplier = s.normal;
	result.comboMultiplier = s.combo;
	return result;
}

double RovaDrainCalculator::simulateStableOnce(const Input &in, double testDrop) {
	if (in.objects.empty() || in.hpBarMaximum <= 0.0) return 0.0;
	StableState s;
	s.testDrop = testDrop;
	// A target nothing reaches, so the pass runs to the end.
	const StableTargets none{-1e300, -1e300, -1e300, -1e300};
	attemptStable(in, none, s);
	return s.lowestSeen;
}

RovaDrainCalculator::Result RovaDrainCalculator::computeZirra(const Input &in) {
	Result result;
	if (in.objects.empty()) return result;

	struct Entry {
		long time;
		double increase;
	};
	// The increase is taken at a fixed HP of 5 and is the same for every entry. The map's HP acts
	// only through the target below.
	const double increase = RovaScore::getHealthIncrease(RovaScore::HIT_300, 5.0, 1.0, 1.0, 200.0);
	std::vector<Entry> entries;
	for (const Object &o : in.objects) {
		if (o.isSlider) {
			entries.push_back({o.time, increase});
			for (const RovaHitObject::JudgedPoint &p : o.points) entries.push_back({p.time, increase});
		}
		entries.push_back({o.endTime, increase});
	}
	// Overlapping objects can add entries out of order, and simulate needs rising times, as a
	// negative gap would heal instead of drain.
	std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.time < b.time; });

	const double min = rova_drain_zirra_health_min.getFloat();
	const double mid = rova_drain_zirra_health_mid.getFloat();
	const double max = rova_drain_zirra_health_max.getFloat();
	double target = mid;
	if (in.hasSelection) {
		const double HP = in.HP;
		target = HP < 5.0 ? mid + (min - mid) * (5.0 - HP) / 5.0 : mid + (max - mid) * (HP - 5.0) / 5.0;
	}

	// Returns the lowest health on a bar from 0 to 1, measured before each increase. Time up to
	// the end of the latest finished break is free: from 1000, with a break ending at 4000, an
	// entry at 5000 drains for 1000 ms. Below 0 it stops early, so the value is then only a
	// partial minimum.
	const auto simulate = [&](double rate) {
		double health = 1.0, lowest = 1.0;
		long previous = in.objects.front().time;
		for (const Entry &e : entries) {
			long start = previous;
			for (const Break &b : in.breaks)
				if (b.endTime < e.time) start = std::max(start, b.endTime);
			health -= static_cast<double>(e.time - start) * rate;
			lowest = std::min(lowest, health);
			health = std::min(1.0, health + e.increase);
			previous = e.time;
			if (lowest < 0.0) break;
		}
		return lowest;
	};

	double rate = 1.0, divisor = 1.0;
	double d = simulate(rate) - target;
	while (std::abs(d) > 0.01) {
		if (result.halvings >= MAX_ZIRRA_HALVINGS) {
			result.bounded = true;
			engine->debugLog("RovaBeatmap: Drain bisection stopped after %i halvings, keeping %f\n", result.halvings, rate);
			break;
		}
		result.halvings++;
		divisor *= 2.0;
		// Too much health left raises the rate, too little lowers it, by half the previous step:
		// from 1.0 to 0.5, then to 0.25 or 0.75. The cap on halvings is needed because some maps
		// do not get within 0.01 of the target.
		rate += d > 0.0 ? 1.0 / divisor : -1.0 / divisor;
		d = simulate(rate) - target;
	}
	result.drainRate = rate * 1000.0;
	return result;
}
