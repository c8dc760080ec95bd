// The drain rate of a play, computed once from the beatmap's objects: how fast health falls with
// time so that a player who hits everything still survives. Two models: the stable search (drain
// type 2) and the bisection of the 2020 model (drain type 3); the other types do not drain.
//
// The calculation works on plain records so that it runs without a play; RovaBeatmap builds them
// from its hit objects.
#pragma once

#include <vector>

#include "play/RovaHitObject.h"

class RovaDrainCalculator {
public:
	struct Object {
		long time = 0;
		long endTime = 0;
		bool isSlider = false;
		bool isSpinner = false;
		bool isEndOfCombo = false;
		// A slider's repeats and ticks between its head and its end.
		std::vector<RovaHitObject::JudgedPoint> points;
	};
	struct Break {
		long startTime = 0;
		long endTime = 0;
	};
	struct Input {
		std::vector<Object> objects;  // in file order
		std::vector<Break> breaks;    // in file order
		float HP = 5.0f;              // effective HP (0..10, more from an override)
		float OD = 5.0f;              // effective OD
		bool hasSelection = true;     // without a selected difficulty type 3 aims at the middle value
		long leadIn = 0;              // how long before the first object the stable search starts (ms)
		int version = 14;             // beatmap format version
		double hpBarMaximum = 200.0;  // stable: health points of a full bar
	};
	struct Result {
		double drainRate = 0.0;  // health (0..1) per second
		double objectMultiplier = 1.0;
		double comboMultiplier = 1.0;
		int attempts = 0;   // stable: simulations run
		int halvings = 0;   // 2020: step halvings
		bool bounded = false;  // the search stopped at its limit and kept its last value
	};

	// The stable search gives up after this many simulations, the bisection after this many
	// halvings; either keeps the value it reached.
	static constexpr int MAX_STABLE_ATTEMPTS = 1000;
	static constexpr int MAX_ZIRRA_HALVINGS = 64;

	static Result computeStable(const Input &input);
	static Result computeZirra(const Input &input);

	// One stable simulation with a fixed drop (health points per ms) and multipliers: the lowest
	// health seen, for measuring what one pass costs.
	static double simulateStableOnce(const Input &input, double testDrop);
};
