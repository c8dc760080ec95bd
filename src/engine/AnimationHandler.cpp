// Animation records, easing curves and the per-frame step.
#include "AnimationHandler.h"

#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "Timer.h"

// Keeps a list of records, each pairing a caller's float with an end value, a time span and a
// curve, and writes interpolated values through those pointers. The named starters all go through
// addAnimation(), which appends a record; update() then walks the list, skips records whose delay
// is running, writes the others and drops the finished ones. List order counts: when several
// records share a target, the last one written in a frame wins. All times come from one
// replaceable clock. This pointer refers to the handler constructed last.
AnimationHandler *anim = nullptr;

ConVar debug_anim("debug_anim", false, FCVAR_NONE);

AnimationHandler::AnimationHandler(Clock clock) : clock(clock != nullptr ? clock : &Timer::monotonicSeconds) { anim = this; }

AnimationHandler::~AnimationHandler() {
	animations.clear();
	// A handler constructed later may have taken over the pointer; it must not be cleared then.
	if (anim == this)
		anim = nullptr;
}

void AnimationHandler::setClock(Clock newClock) { clock = newClock != nullptr ? newClock : &Timer::monotonicSeconds; }

// Maps progress t to the fraction of the way covered. update() calls it with t below 1, as
// finished animations are written directly.
float AnimationHandler::ease(int curve, float factor, float t) {
	switch (curve) {
		case ANIMATION_TYPE_SMOOTH_END: {
			// Rises steeply at first: with factor 20, t = 0.1 already gives about 0.88.
			const float e = 1.0f - std::pow(1.0f - t, factor);
			return e < 0.0f ? 0.0f : (e > 1.0f ? 1.0f : e);
		}
		case ANIMATION_TYPE_QUADRATIC_INOUT: {
			// Two parabolas that meet at t = 0.5 with value 0.5; t = 0.75 gives 0.875.
			const float u = 2.0f * t;
			if (u < 1.0f)
				return u * u / 2.0f;
			return -((u - 1.0f) * (u - 3.0f) - 1.0f) / 2.0f;
		}
		case ANIMATION_TYPE_QUADRATIC_IN:
			return t * t;
		case ANIMATION_TYPE_QUADRATIC_OUT:
			return -t * (t - 2.0f);
		case ANIMATION_TYPE_CUBIC_IN:
			return t * t * t;
		case ANIMATION_TYPE_CUBIC_OUT: {
			const float u = t - 1.0f;
			return u * u * u + 1.0f;
		}
		case ANIMATION_TYPE_QUARTIC_IN:
			return t * t * t * t;
		case ANIMATION_TYPE_QUARTIC_OUT: {
			const float u = t - 1.0f;
			return 1.0f - u * u * u * u;
		}
		// The linear curve, and also any curve number not listed above.
		default:
			return t;
	}
}

void AnimationHandler::update() {
	// Read once, so every record in this pass sees the same time.
	const double now = clock();

	// The index advances by hand, because erasing a record moves the next one into its place.
	for (size_t i = 0; i < animations.size();) {
		Animation &a = animations[i];
		if (static_cast<double>(a.startTime) > now) {
			i++;  // still waiting for its delay
			continue;
		}
		if (!a.started) {
			// A delayed animation starts from whatever the value is when its delay ends.
			a.startValue = *a.target;
			a.started = true;
		}

		const double elapsed = now - static_cast<double>(a.startTime);
		// A zero duration ends at once (and must not divide 0 by 0).
		float t = a.duration > 0.0f ? static_cast<float>(elapsed / static_cast<double>(a.duration)) : 1.0f;
		if (t < 0.0f)
			t = 0.0f;
		if (debug_anim.getBool())
			Engine::debugLog("animation #%i, percent = %f\n", static_cast<int>(i), static_cast<double>(t > 1.0f ? 1.0f : t));

		// Writes the exact end value rather than an interpolated one, so no rounding error remains
		// on the target.
		if (t >= 1.0f) {
			*a.target = a.endValue;
			if (debug_anim.getBool())
				Engine::debugLog("removing animation #%i, dtime = %f\n", static_cast<int>(i), elapsed);
			// Invalidates the reference a, so nothing may use it after this. Erasing keeps the
			// order of the remaining records.
			animations.erase(animations.begin() + static_cast<std::ptrdiff_t>(i));
			continue;  // the next record now sits at this index
		}

		float value = a.startValue + ease(a.curve, a.factor, t) * (a.endValue - a.startValue);
		// Skips the curve's long tail: moving from 100 to 0, the target jumps to 0 once the value
		// falls below 1. The record itself stays until its duration is over, so isAnimating()
		// remains true.
		if (a.curve == ANIMATION_TYPE_SMOOTH_END && static_cast<int>(value) == static_cast<int>(a.endValue))
			value = a.endValue;
		*a.target = value;
		i++;
	}

	if (animations.size() > static_cast<size_t>(WARNING_THRESHOLD))
		Engine::debugLog("WARNING: AnimationHandler has %i animations!\n", static_cast<int>(animations.size()));
}

void AnimationHandler::addAnimation(float *target, float endValue, float duration, float delay, bool overrideExisting,
                                    int curve, float factor) {
	if (target == nullptr)
		return;
	// Has to happen before the push_back below, or the new record would be removed too.
	if (overrideExisting)
		deleteExistingAnimation(target);

	Animation a;
	a.target = target;
	a.endValue = endValue;
	// A negative duration would hold the animation at its start for ever; it ends at once instead.
	a.duration = duration > 0.0f ? duration : 0.0f;
	a.startValue = *target;
	a.startTime = static_cast<float>(clock() + static_cast<double>(delay));
	a.curve = curve;
	a.factor = factor;
	// Without a delay the start value read above is final; otherwise update() reads it again when
	// the delay ends.
	a.started = (delay == 0.0f);
	animations.push_back(a);
}

// The factor of 0 here and in the next starters is unused; ease() reads it just for the smooth-end
// curve.
void AnimationHandler::moveLinear(float *target, float endValue, float duration, float delay, bool overrideExisting) {
	addAnimation(target, endValue, duration, delay, overrideExisting, ANIMATION_TYPE_LINEAR, 0.0f);
}

// Slow start: a quarter of the way at half time.
void AnimationHandler::moveQuadIn(float *target, float endValue, float duration, float delay, bool overrideExisting) {
	addAnimation(target, endValue, duration, delay, overrideExisting, ANIMATION_TYPE_QUADRATIC_IN, 0.0f);
}

// Slow finish: three quarters of the way at half time.
void AnimationHandler::moveQuadOut(float *target, float endValue, float duration, float delay, bool overrideExisting) {
	addAnimation(target, endValue, duration, delay, overrideExisting, ANIMATION_TYPE_QUADRATIC_OUT, 0.0f);
}

void AnimationHandler::moveQuadInOut(float *target, float endValue, float duration, float delay, bool overrideExisting) {
	addAnimation(target, endValue, duration, delay, overrideExisting, ANIMATION_TYPE_QUADRATIC_INOUT, 0.0f);
}

// A later start than the quadratic: one eighth of the way at half time.
void AnimationHandler::moveCubicIn(float *target, float endValue, float duration, float delay, bool overrideExisting) {
	addAnimation(target, endValue, duration, delay, overrideExisting, ANIMATION_TYPE_CUBIC_IN, 0.0f);
}

// Mirrors moveCubicIn: seven eighths at half time.
void AnimationHandler::moveCubicOut(float *target, float endValue, float duration, float delay, bool overrideExisting) {
	addAnimation(target, endValue, duration, delay, overrideExisting, ANIMATION_TYPE_CUBIC_OUT, 0.0f);
}

// One sixteenth of the way at half time.
void AnimationHandler::moveQuartIn(float *target, float endValue, float duration, float delay, bool overrideExisting) {
	addAnimation(target, endValue, duration, delay, overrideExisting, ANIMATION_TYPE_QUARTIC_IN, 0.0f);
}

// Fifteen sixteenths at half time.
void AnimationHandler::moveQuartOut(float *target, float endValue, float duration, float delay, bool overrideExisting) {
	addAnimation(target, endValue, duration, delay, overrideExisting, ANIMATION_TYPE_QUARTIC_OUT, 0.0f);
}

void AnimationHandler::moveSmoothEnd(float *target, float endValue, float duration, int smoothFactor, float delay) {
	addAnimation(target, endValue, duration, delay, true, ANIMATION_TYPE_SMOOTH_END, static_cast<float>(smoothFactor));
}

void AnimationHandler::deleteExistingAnimation(float *target) {
	std::erase_if(animations, [target](const Animation &a) { return a.target == target; });
}

// Records still waiting for their delay count as well.
bool AnimationHandler::isAnimating(const float *target) const {
	for (const Animation &a : animations) {
		if (a.target == target)
			return true;
	}
	return false;
}

float AnimationHandler::getRemainingDuration(const float *target) const {
	for (const Animation &a : animations) {
		if (a.target == target) {
			// startTime already includes the delay: asked right after starting with delay 1 and
			// duration 2, this gives about 3.
			const float remaining = a.startTime + a.duration - static_cast<float>(clock());
			return remaining > 0.0f ? remaining : 0.0f;
		}
	}
	return 0.0f;
}
