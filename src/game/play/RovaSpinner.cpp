// The spinner: rotation measurement and smoothing, counted turns, the end judgement, the spin
// sound and its drawing in the classic and the newer skin style.
#include "play/RovaSpinner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "audio/Sound.h"
#include "data/RovaGameRules.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

// Turns cursor movement, or a fixed automatic speed, into counted spinner turns. Each update
// measures an angle change, smooths it through a ring of recent samples and passes the average to
// rotate(), which adds to the total, awards full turns and retunes the spin sound. The total over
// the required rotations gives m_fPercent, from which onHit() picks the judgement once the end
// time is reached and draw() takes its growth and prompts. onReset() has to clear the samples
// together with their running sum, because the sum is only ever adjusted by differences.
ConVar rova_spinner_use_ar_fadein("rova_spinner_use_ar_fadein", false, FCVAR_NONE,
                                  "whether spinners should fade in with AR (same as circles), or with hardcoded 400 ms fadein time (vanilla)");

extern ConVar rova_timingpoints_force;

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;
// Caps only the smoothed m_fRPM that is displayed; the rotation that counts towards the
// requirement is not limited by it.
constexpr float RPM_MAX = 477.0f;
// Auto-play, Autopilot and Spun Out turn at this many radians per ms (477 RPM).
constexpr float AUTO_RADIANS_PER_MS = 0.05f;

float toDegrees(float radians) { return radians * 180.0f / PI; }

// A skin element can be null or the shared placeholder texture; both count as absent, so draw()
// can skip it or choose another style.
bool usable(const Image *image) { return image != nullptr && image != RovaSkin::missingTexture; }

// Scaling and rotating come before the translation, so the image turns about its own centre and
// the target position is not scaled.
void drawCentred(Graphics *g, Image *image, Vector2 at, float scale, float rotation) {
	if (!usable(image)) return;
	g->pushTransform();
	g->scale(scale, scale);
	g->rotate(rotation);
	g->translate(at.x, at.y);
	g->drawImage(image);
	g->popTransform();
}

}  // namespace

// The length of the sample ring is fixed here from the duration. The fade-in setting is also read
// only here, so changing it affects only spinners created afterwards.
RovaSpinner::RovaSpinner(int x, int y, long time, int sampleType, bool isEndOfCombo, long endTime, RovaBeatmap *beatmap)
    : RovaHitObject(time, sampleType, -1, isEndOfCombo, -1, -1, beatmap),
      m_vRawPos(static_cast<float>(x), static_cast<float>(y)),
      m_vOriginalRawPos(m_vRawPos) {
	m_iDuration = endTime - time;
	m_bMisAimed = true;
	m_bUseFadeInTimeAsApproachTime = !rova_spinner_use_ar_fadein.getBool();
	m_samples.assign(static_cast<size_t>(getSampleCountForDuration(m_iDuration)), 0.0f);
}

// The loop sound belongs to the skin and is not owned by the spinner, so it has to be stopped
// before the spinner goes away.
RovaSpinner::~RovaSpinner() { stopSpinSound(); }

// In 64 bits: the end time of a crafted file can be anything the parser accepts.
int RovaSpinner::getSampleCountForDuration(long durationMS) {
	// The averaging window grows with the duration: up to 2000 ms gives 12 samples, 3000 ms gives
	// (108000 - 72000) / 3000 + 12 = 24, and 5000 ms or more gives 48. The lower bound also covers
	// negative durations and keeps the ring from being empty, which the modulo and the average in
	// update() rely on.
	const int64_t count = (int64_t{36} * durationMS - 72000) / 3000 + 12;
	return static_cast<int>(std::clamp<int64_t>(count, 12, 48));
}

void RovaSpinner::stopSpinSound() {
	RovaSkin *skin = m_beatmap != nullptr ? m_beatmap->getSkin() : nullptr;
	if (skin != nullptr) skin->stopSpinnerSpinSound();
}

// ---- turning --------------------------------------------------------------------------------------

void RovaSpinner::update(long curPos) {
	RovaHitObject::update(curPos);

	if (m_beatmap->isPaused() || !m_beatmap->isPlaying() || m_beatmap->isFailed()) {
		stopSpinSound();
		return;
	}
	if (m_bFinished) return;
	// The end is judged before any new movement is measured, so onHit() uses the m_fPercent left
	// by the previous update.
	if (curPos >= m_iTime + m_iDuration) {
		onHit();
		return;
	}

	Rova *app = m_beatmap->getApp();
	const float speed = app != nullptr ? app->getSpeedMultiplier() : 1.0f;
	m_fMaxRotations = RovaGameRules::getSpinnerRotationsForSpeedMultiplier(*m_beatmap, m_iDuration, speed);
	m_fRemainingFraction =
	    m_iDuration > 0 ? 1.0f - std::clamp(static_cast<float>(curPos - m_iTime) / static_cast<float>(m_iDuration), 0.0f, 1.0f) : 0.0f;

	const bool autoTurn = app != nullptr && (app->getModAuto() || app->getModAutopilot() || app->getModSpunout());
	const float frameMS = static_cast<float>(engine->getFrameTime() * 1000.0);
	float d = 0.0f;
	if (autoTurn) {
		d = frameMS * AUTO_RADIANS_PER_MS * speed;
	} else {
		const Vector2 centre = m_beatmap->rovaCoords2Pixels(m_vRawPos);
		const Vector2 cursor = m_beatmap->getCursorPos();
		// The angle is tracked even before the start time, so the first counted frame measures
		// only its own movement and not a jump from an old angle.
		const float a = std::atan2(cursor.y - centre.y, cursor.x - centre.x);
		d = a - m_fLastAngle;
		// A change this small keeps the reference angle, so slow movements add up before counting.
		if (std::abs(d) > 0.001f)
			m_fLastAngle = a;
		else
			d = 0.0f;
	}

	if (curPos < m_iTime) return;

	// Turning and counting are separate: Autopilot turns by itself but still needs a held click,
	// while Relax counts without a click but leaves the turning to the player.
	const bool counting = m_beatmap->isClickHeld() || (app != nullptr && (app->getModAuto() || app->getModRelax() || app->getModSpunout()));

	m_fPendingTime += frameMS;
	// Takes the short way round where atan2 jumps between PI and -PI: moving from 3.0 to -3.0
	// gives -6.0, which becomes about 0.28. Two such angles differ by at most a full turn, so one
	// correction is enough.
	if (d < -PI)
		d += TWO_PI;
	else if (d > PI)
		d -= TWO_PI;
	// Movement from a frame without time stays pending here and is counted by the next frame that
	// has some.
	if (counting) m_fPendingRotation += d;

	// A frame without time (a stopped timescale, a coarse timer) samples nothing: the step would
	// never consume the pending time.
	if (frameMS > 0.0f) {
		const float step = frameMS;
		const float rate = 1000.0f / step;
		// The share of the old RPM kept by the smoothing depends on elapsed time, not on the
		// number of frames: after one second 1% of it is left at any frame rate.
		const float w = std::pow(0.01f, frameMS / 1000.0f);
		const int count = static_cast<int>(m_samples.size());
		while (m_fPendingTime >= step) {
			// A step below the float's resolution at this much pending time would never use it up.
			if (m_fPendingTime - step == m_fPendingTime) {
				m_fPendingTime = 0.0f;
				break;
			}
			float portion = 0.0f;
			if (counting) {
				// Takes the share of the pending rotation that belongs to this step. The loop
				// condition keeps the divisor at least as large as step, so it is never zero here.
				portion = m_fPendingRotation * step / m_fPendingTime;
				m_fPendingRotation -= portion;
			}
			m_fPendingTime -= step;
			// Replaces the oldest sample in the running sum, so the average needs no pass over the
			// ring. While nothing counts, zeros are fed in and the spinner coasts to a stop as the
			// older samples drop out.
			m_fRotationSum = m_fRotationSum - m_samples[static_cast<size_t>(m_iSampleIndex)] + portion;
			m_samples[static_cast<size_t>(m_iSampleIndex)] = portion;
			m_iSampleIndex = (m_iSampleIndex + 1) % count;

			const float avg = m_fRotationSum / static_cast<float>(count);
			// Radians per step become turns per minute: an average of 0.8 at 16 ms is 0.8 * 62.5 /
			// TWO_PI, about 7.96 turns a second or 477 RPM.
			m_fRPM = std::min(RPM_MAX, w * m_fRPM + (1.0f - w) * 60.0f * std::abs(avg * rate / TWO_PI));
			if (std::abs(avg) > 0.0001f) rotate(avg);
		}
	}

	// A spinner that needs no rotation has met its requirement.
	m_fPercent = m_fMaxRotations > 0.0f ? m_fTotalRotation / (m_fMaxRotations * 360.0f) : 1.0f;
}

// Direction matters only for the drawn angle; the counted total uses the absolute value, so
// turning back adds to it as well.
void RovaSpinner::rotate(float radians) {
	m_fDrawRotation += toDegrees(radians);
	const float t = m_fTotalRotation + std::abs(toDegrees(radians));

	// Only the new total is floored, so a turn counts once: 350 to 365 degrees gives 1 > 0.97 and
	// scores, while 360 to 370 gives 1 > 1 and does not.
	if (std::floor(t / 360.0f) > m_fTotalRotation / 360.0f) {
		const int turns = static_cast<int>(t / 360.0f);
		RovaScore::HIT result = RovaScore::HIT_SPINNERSPIN;
		int points = 100;
		// Bonus starts beyond the whole part of the requirement plus one: with 5.5 rotations
		// required, turn 6 still gives 100 points and turn 7 is the first to give 1100.
		if (turns > static_cast<int>(m_fMaxRotations) + 1) {
			if (RovaSkin *skin = m_beatmap->getSkin()) skin->playSpinnerBonusSound();
			result = RovaScore::HIT_SPINNERBONUS;
			points = 1100;
		}
		m_beatmap->addHitResult(this, result, 0, false, true, true, true, true, false);
		m_beatmap->addScorePoints(points, true);
	}

	updateSpinSoundFrequency();
	m_fTotalRotation = t;
}

// The spin loop runs faster as the requirement fills, up to two and a half times over it.
void RovaSpinner::updateSpinSoundFrequency() {
	RovaSkin *skin = m_beatmap->getSkin();
	if (skin == nullptr) return;
	// Requested on every rotation step, because update() stops the loop while paused and nothing
	// else here starts it again.
	skin->playSpinnerSpinSound();
	if (skin->spinnerSpinSound == nullptr) return;
	// The frequency is 20000 at no progress, 60000 when the requirement is just met and 120000
	// from 2.5 times the requirement on.
	float f = 0.0f;
	if (m_fPercent < 0.0f)
		f = 20000.0f;
	else if (m_fPercent > 2.5f)
		f = 120000.0f;
	else
		f = static_cast<float>(static_cast<int>(m_fPercent * 40000.0f) + 20000);
	skin->spinnerSpinSound->setFrequency(f);
}

// ---- judging --------------------------------------------------------------------------------------

void RovaSpinner::onHit() {
	Rova *app = m_beatmap->getApp();
	const bool autoPlay = app != nullptr && app->getModAuto();
	const bool dovrek = rova_mod_dovrek.getBool(), no100s = rova_mod_no100s.getBool(), no50s = rova_mod_no50s.getBool();

	RovaScore::HIT result = RovaScore::HIT_MISS;
	// The order lets a result fall through to the next: at 0.95, rova_mod_dovrek rules out the 100
	// and leaves a 50, while rova_mod_no100s rules out both and leaves a miss.
	if (m_fPercent >= 1.0f || autoPlay)
		result = RovaScore::HIT_300;
	else if (m_fPercent >= 0.9f && !dovrek && !no100s)
		result = RovaScore::HIT_100;
	else if (m_fPercent >= 0.75f && !no100s && !no50s)
		result = RovaScore::HIT_50;

	if (result != RovaScore::HIT_MISS) {
		// The sample settings are moved to the spinner's end time before the sound plays, since
		// that is when the hit happens.
		if (rova_timingpoints_force.getBool()) m_beatmap->updateTimingPointSamples(m_iTime + m_iDuration);
		const float x = m_beatmap->pixels2RovaCoords(m_beatmap->rovaCoords2Pixels(m_vRawPos)).x;
		// The second argument runs from -0.4 at the left edge of the playfield to 0.4 at the
		// right, and is 0 in the middle.
		m_beatmap->playHitCircleSound(m_iSampleType, (x / RovaGameRules::PLAYFIELD_WIDTH - 0.5f) * 0.8f);
	}

	addHitResult(result, 0, m_bIsEndOfCombo, m_vRawPos, -1.0f, 0.0f, false, false, false, true);
	m_bFinished = true;
	stopSpinSound();
}

void RovaSpinner::onClickEvent(std::vector<RovaBeatmap::Click> &clicks) {
	if (!m_bVisible || m_bFinished || m_bClickedOnce || clicks.empty()) return;
	// The spinner takes one click, so that it reaches no later object.
	clicks.erase(clicks.begin());
	m_bClickedOnce = true;
}

Vector2 RovaSpinner::getAutoCursorPos(long curPos) {
	Rova *app = m_beatmap->getApp();
	// The inner max keeps the upper bound from falling below the lower one when the duration is
	// negative, which std::clamp does not allow.
	const float elapsed = static_cast<float>(std::clamp(curPos - m_iTime, 0L, std::max(0L, m_iDuration)));
	const float k = (app != nullptr && (app->getModAuto() || app->getModAutopilot())) ? AUTO_RADIANS_PER_MS : 1.0f;
	// Subtracting a quarter turn starts the circle straight above the centre, as screen y grows
	// downwards.
	const float angle = k * elapsed - PI / 2.0f;
	const float radius = m_beatmap->getPlayfieldSize().y / 10.0f;
	const Vector2 centre = m_beatmap->rovaCoords2Pixels(m_vRawPos);
	return Vector2(centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius);
}

void RovaSpinner::onReset(long curPos) {
	RovaHitObject::onReset(curPos);
	stopSpinSound();
	m_bClickedOnce = false;
	m_bMisAimed = true;
	m_fRPM = m_fDrawRotation = m_fTotalRotation = m_fPendingTime = m_fRotationSum = m_fPendingRotation = m_fPercent = 0.0f;
	m_iSampleIndex = 0;
	std::fill(m_samples.begin(), m_samples.end(), 0.0f);
	// Seeking past the end marks the spinner finished without a judgement. Landing exactly on the
	// end leaves it open, so the next update judges it.
	m_bFinished = m_iTime + m_iDuration < curPos;
}

// ---- drawing --------------------------------------------------------------------------------------

void RovaSpinner::draw(Graphics *g) {
	RovaSkin *skin = m_beatmap->getSkin();
	if (skin == nullptr) return;
	Rova *app = m_beatmap->getApp();
	const long curPos = m_beatmap->getJudgingTime();

	const float animationSpeed = app != nullptr ? app->getAnimationSpeedMultiplier() : 1.0f;
	const long fadeOut =
	    static_cast<long>(RovaGameRules::getFadeOutTime(animationSpeed) * 1000.0f * rova_spinner_fade_out_time_multiplier.getFloat());
	const long e = m_iTime + m_iDuration - curPos;
	// e is the time left and turns negative after the end. A finished or invisible spinner is
	// still drawn until fadeOut has passed; with a fadeOut of 200, e = -50 gives f = 0.75.
	if ((m_bFinished || !m_bVisible) && !(-fadeOut <= e && e <= 0)) return;
	const float f = e < 0 && fadeOut > 0 ? std::clamp(1.0f - static_cast<float>(-e) / static_cast<float>(fadeOut), 0.0f, 1.0f) : 1.0f;

	const float H = m_beatmap->getPlayfieldSize().y;
	const Vector2 c = m_beatmap->rovaCoords2Pixels(m_vRawPos);
	const float A = f * m_fAlphaWithoutHidden;
	const float q = std::clamp(m_fPercent, 0.0f, 1.0f);
	// Grows from 0.8 to 1.0 and slows towards the end: half the requirement already gives 0.95.
	const float grow = 0.8f + 0.2f * q * (2.0f - q);
	const bool hidden = app != nullptr && app->getModHD();

	const auto white = [&](float alpha) {
		g->setColor(0xffffffff);
		g->setAlpha(alpha);
	};

	// A usable background image selects the classic style even in a skin of version 2 or later.
	// Images marked 2x get twice the divisor, so they come out the same size on screen.
	if (usable(skin->spinnerBackground) || skin->version < 2.0f) {
		white(A);
		drawCentred(g, skin->spinnerCircle, c, H / (skin->isSpinnerCircle2x ? 1334.0f : 667.0f), m_fDrawRotation);
	} else {
		const auto scaleFor = [&](bool is2x) { return grow * H / (is2x ? 1334.0f : 667.0f); };
		white(A);
		// The layers turn at different rates to suggest depth: while spinnerMiddle2 makes one full
		// turn, the top makes half of one and the bottom a seventh.
		drawCentred(g, skin->spinnerBottom, c, scaleFor(skin->isSpinnerBottom2x), m_fDrawRotation / 7.0f);
		drawCentred(g, skin->spinnerTop, c, scaleFor(skin->isSpinnerTop2x), m_fDrawRotation / 2.0f);
		drawCentred(g, skin->spinnerMiddle2, c, scaleFor(skin->isSpinnerMiddle22x), m_fDrawRotation);
		// White turning red as the time runs out.
		const int v = static_cast<int>(m_fRemainingFraction * 255.0f);
		g->setColor(COLOR(255, 255, v, v));
		g->setAlpha(A);
		drawCentred(g, skin->spinnerMiddle, c, scaleFor(skin->isSpinnerMiddle2x), m_fDrawRotation / 2.0f);
	}

	// The circle shrinks in proportion to the time left, and is skipped at zero, where its scale
	// would be zero too.
	if (!hidden && m_fRemainingFraction > 0.0f) {
		g->setColor(skin->spinnerApproachCircleColor);
		g->setAlpha(A);
		drawCentred(g, skin->spinnerApproachCircle, c, m_fRemainingFraction * H / (skin->isSpinnerApproachCircle2x ? 667.0f : 333.5f), 0.0f);
	}

	if (m_fPercent >= 1.0f && usable(skin->spinnerClear)) {
		white(f);
		drawCentred(g, skin->spinnerClear, Vector2(c.x, c.y - H * 0.25f), Rova::getImageScale(app, skin->spinnerClear, 80.0f), 0.0f);
	}
	if (m_fPercent < 0.03f && usable(skin->spinnerSpin)) {
		white(A);
		drawCentred(g, skin->spinnerSpin, Vector2(c.x, c.y + H * 0.3f), Rova::getImageScale(app, skin->spinnerSpin, 80.0f), 0.0f);
	}

	KlFont *font = engine->getResourceManager()->getFont("FONT_DEFAULT");
	if (curPos > m_iTime && font != nullptr) {
		const Vector2 screen = Rova::getInternalResolution();
		const float a = m_fAlphaWithoutHidden;
		// Centred by the width of a fixed three-digit text, so the readout does not shift sideways
		// as the number changes.
		const float x = static_cast<float>(static_cast<int>(static_cast<float>(static_cast<int>(screen.x) / 2) - font->getStringWidth("RPM: 477") / 2.0f));
		// Slides in from below: at full alpha the text sits 5 pixels above the bottom edge, and at
		// zero alpha it is lower by the font height plus 5.
		const float y = static_cast<float>(static_cast<int>(static_cast<float>(static_cast<int>(screen.y)) - 5.0f + (1.0f - a) * (font->getHeight() + 5.0f)));
		white(a * a * a * f);
		g->pushTransform();
		g->translate(x, y);
		g->drawString(font, EngineString::format("RPM: %i", static_cast<int>(m_fRPM + 0.4f)));
		g->popTransform();
	}
}
