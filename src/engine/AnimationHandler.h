// Moves floats owned by other objects toward a target over time, along one of nine easing curves.
//
// Every fading, sliding or scaling widget animates this way: it hands the handler a pointer to one
// of its own floats and reads the float when it draws. The engine updates the handler once per
// frame with the engine time. An owner must remove its float's animations before the float goes
// away. Main thread only.
#pragma once

#include <vector>

class AnimationHandler {
public:
	// Engine time in seconds.
	using Clock = double (*)();

	enum ANIMATION_TYPE : int {
		ANIMATION_TYPE_LINEAR = 0,
		ANIMATION_TYPE_SMOOTH_END = 1,
		ANIMATION_TYPE_QUADRATIC_INOUT = 2,
		ANIMATION_TYPE_QUADRATIC_IN = 3,
		ANIMATION_TYPE_QUADRATIC_OUT = 4,
		ANIMATION_TYPE_CUBIC_IN = 5,
		ANIMATION_TYPE_CUBIC_OUT = 6,
		ANIMATION_TYPE_QUARTIC_IN = 7,
		ANIMATION_TYPE_QUARTIC_OUT = 8,
	};

	// Above this many animations the handler warns every frame.
	static constexpr int WARNING_THRESHOLD = 512;

	// Stores itself in `anim`. A null clock uses the process's monotonic clock.
	explicit AnimationHandler(Clock clock = nullptr);
	~AnimationHandler();
	AnimationHandler(const AnimationHandler &) = delete;
	AnimationHandler &operator=(const AnimationHandler &) = delete;

	void setClock(Clock clock);

	// The per-frame step: writes every running animation's value into its target.
	void update();

	// Starters. A delayed animation takes its start value when the delay is over. With
	// overrideExisting, the target's other animations are removed first (its value stays).
	void moveLinear(float *target, float endValue, float duration, float delay = 0.0f, bool overrideExisting = false);
	void moveQuadIn(float *target, float endValue, float duration, float delay = 0.0f, bool overrideExisting = false);
	void moveQuadOut(float *target, float endValue, float duration, float delay = 0.0f, bool overrideExisting = false);
	void moveQuadInOut(float *target, float endValue, float duration, float delay = 0.0f, bool overrideExisting = false);
	void moveCubicIn(float *target, float endValue, float duration, float delay = 0.0f, bool overrideExisting = false);
	void moveCubicOut(float *target, float endValue, float duration, float delay = 0.0f, bool overrideExisting = false);
	void moveQuartIn(float *target, float endValue, float duration, float delay = 0.0f, bool overrideExisting = false);
	void moveQuartOut(float *target, float endValue, float duration, float delay = 0.0f, bool overrideExisting = false);

	// Without a delay; these keep a bool from silently becoming a one-second delay.
	void moveLinear(float *t, float e, float d, bool overrideExisting) { moveLinear(t, e, d, 0.0f, overrideExisting); }
	void moveQuadIn(float *t, float e, float d, bool overrideExisting) { moveQuadIn(t, e, d, 0.0f, overrideExisting); }
	void moveQuadOut(float *t, float e, float d, bool overrideExisting) { moveQuadOut(t, e, d, 0.0f, overrideExisting); }
	void moveQuadInOut(float *t, float e, float d, bool overrideExisting) { moveQuadInOut(t, e, d, 0.0f, overrideExisting); }
	void moveCubicIn(float *t, float e, float d, bool overrideExisting) { moveCubicIn(t, e, d, 0.0f, overrideExisting); }
	void moveCubicOut(float *t, float e, float d, bool overrideExisting) { moveCubicOut(t, e, d, 0.0f, overrideExisting); }
	void moveQuartIn(float *t, float e, float d, bool overrideExisting) { moveQuartIn(t, e, d, 0.0f, overrideExisting); }
	void moveQuartOut(float *t, float e, float d, bool overrideExisting) { moveQuartOut(t, e, d, 0.0f, overrideExisting); }

	// 1 - (1 - t)^smoothFactor; writes the end value as soon as the value reaches the end value's
	// whole number. Always replaces the target's animations.
	void moveSmoothEnd(float *target, float endValue, float duration, int smoothFactor = 20, float delay = 0.0f);

	// The general starter behind the named ones.
	void addAnimation(float *target, float endValue, float duration, float delay, bool overrideExisting, int curve,
	                  float factor);

	// Removes every animation of the target, running or still waiting; the value stays.
	void deleteExistingAnimation(float *target);
	void overrideExistingAnimation(float *target) { deleteExistingAnimation(target); }

	bool isAnimating(const float *target) const;
	// Seconds left (delay included) of the target's first animation; 0 when it has none.
	float getRemainingDuration(const float *target) const;
	int getNumActiveAnimations() const { return static_cast<int>(animations.size()); }

private:
	struct Animation {
		float *target;
		float endValue;
		float duration;
		float startValue;
		float startTime;
		int curve;
		float factor;
		bool started;
	};

	static float ease(int curve, float factor, float t);

	std::vector<Animation> animations;
	Clock clock;
};

extern AnimationHandler *anim;
