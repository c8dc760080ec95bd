// The slider's judging: construction of its events, the per-frame update (progress, ball, tracking,
// events, end), the head by click, the part results, misses and resets.
#include "play/RovaSlider.h"

#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Rova.h"
#include "data/RovaGameRules.h"
#include "play/RovaSliderCurves.h"
#include "play/skin/RovaSkin.h"
#include "renderer/VertexArrayObject.h"

// update() places this check at the end time minus the offset, but not before half the duration.
// With the default 36, a slider from 1000 lasting 300 ms is checked from 1264 on; one lasting 50
// ms from 1025, the later of 1014 and 1025.
ConVar rova_slider_end_inside_check_offset("rova_slider_end_inside_check_offset", 36, FCVAR_CHEAT,
                                           "offset in milliseconds going backwards from the end point, at which \"being inside the "
                                           "slider\" is checked. (rova bug behaviour)");
ConVar rova_slider_end_miss_breaks_combo("rova_slider_end_miss_breaks_combo", false, FCVAR_NONE,
                                         "should a missed sliderend break combo (aka cause a regular sliderbreak)");
ConVar rova_slider_break_epilepsy("rova_slider_break_epilepsy", false, FCVAR_NONE);
ConVar rova_slider_scorev2("rova_slider_scorev2", false, FCVAR_CHEAT);

extern ConVar rova_timingpoints_force;
extern ConVar rova_relax_offset;
extern ConVar rova_slider_body_fade_out_time_multiplier;

namespace {

// Settings of other files, looked up once.
struct OtherSettings {
	ConVar *strictTracking = nullptr;
	ConVar *autoCursordance = nullptr;
	ConVar *drainType = nullptr;
	ConVar *epilepsy = nullptr;
	ConVar *tickPulseTime = nullptr;
	ConVar *no100s = nullptr;
	ConVar *no50s = nullptr;
	ConVar *dovrek = nullptr;
};

// The lookup runs on the first call and the pointers are kept from then on, while the values
// behind them are read afresh at each use. A pointer may be null, so readers go through on() or
// test it first.
const OtherSettings &others() {
	static const OtherSettings s = [] {
		OtherSettings o;
		o.strictTracking = convar->getConVarByName("rova_mod_strict_tracking", false);
		o.autoCursordance = convar->getConVarByName("rova_auto_cursordance", false);
		o.drainType = convar->getConVarByName("rova_drain_type", false);
		o.epilepsy = convar->getConVarByName("epilepsy", false);
		o.tickPulseTime = convar->getConVarByName("rova_slider_followcircle_tick_pulse_time", false);
		o.no100s = convar->getConVarByName("rova_mod_no100s", false);
		o.no50s = convar->getConVarByName("rova_mod_no50s", false);
		o.dovrek = convar->getConVarByName("rova_mod_dovrek", false);
		return o;
	}();
	return s;
}

// A setting that was not found reads as off.
bool on(const ConVar *cv) { return cv != nullptr && cv->getBool(); }

float degreesOf(Vector2 d) { return std::atan2(d.y, d.x) * 180.0f / static_cast<float>(M_PI); }

}  // namespace

RovaSlider::RovaSlider(char curveType, int repeat, float pixelLength, std::vector<Vector2> points, std::vector<int> hitSounds,
                       const std::vector<float> &ticks, float sliderTime, float sliderTimeWithoutRepeats, long time, int sampleType,
                       int comboNumber, bool isEndOfCombo, int colorCounter, int colorOffset, RovaBeatmap *beatmap)
    : RovaHitObject(time, sampleType, comboNumber, isEndOfCombo, colorCounter, colorOffset, beatmap),
      m_cCurveType(curveType),
      m_iRepeat(repeat),
      m_fPixelLength(pixelLength),
      m_points(std::move(points)),
      m_hitSounds(std::move(hitSounds)),
      m_fSliderTime(sliderTime),
      m_fSliderTimeWithoutRepeats(sliderTimeWithoutRepeats) {
	(void)others();
	// One entry per tick position, as a fraction of a single span; m_clicks below gets one event
	// for each tick on each span.
	for (float percent : ticks) m_ticks.push_back({percent, false});
	// Built from the members, because the points parameter has already been moved from.
	m_curve = RovaSliderCurve::createCurve(m_cCurveType, m_points, m_fPixelLength);

	// Repeats first (the first at the end point, the second back at the head ...), then the ticks
	// span by span, backwards on odd spans.
	for (int k = 1; k < m_iRepeat; k++)
		m_clicks.push_back({time + static_cast<long>(static_cast<float>(k) * m_fSliderTimeWithoutRepeats), false, false, (k % 2) == 1, 0, 0});
	// Example: time 1000, spans of 400 ms, 3 spans, one tick at 0.25. The repeats come at 1400 and
	// 1800, the ticks at 1100, 1700 (1400 + 0.75 * 400) and 1900. The list therefore holds 1400,
	// 1800, 1100, 1700, 1900 and is not in time order; getJudgedPoints() sorts its own copy.
	for (int s = 0; s < m_iRepeat; s++) {
		for (size_t i = 0; i < m_ticks.size(); i++) {
			const float q = (s % 2) == 0 ? m_ticks[i].percent : 1.0f - m_ticks[i].percent;
			const long at = time + static_cast<long>(m_fSliderTimeWithoutRepeats * static_cast<float>(s)) +
			                static_cast<long>(m_fSliderTimeWithoutRepeats * q);
			m_clicks.push_back({at, false, false, false, 1, static_cast<int>(i)});
		}
	}

	// At least 1 ms, so the end always lies after the head, even for a slider without any length
	// in time.
	m_iDuration = std::max(1L, static_cast<long>(m_fSliderTime));
}

RovaSlider::~RovaSlider() {
	// Stops the slide sound and removes the animations that point at this object's floats, which
	// would otherwise be written to after it is gone. The beatmap must still be alive here, since
	// onReset() asks it for the skin.
	onReset(0);
	releaseVertexBuffer();
}

float RovaSlider::getT(long pos, bool raw) {
	// Counts spans since the start. With time 1000 and spans of 400 ms, position 1500 gives 1.25;
	// raw returns that, otherwise the odd span is folded back to 2 - 1.25 = 0.75. Position 1900
	// gives 2.25, an even span, so 0.25. The span length must not be zero.
	const float t = static_cast<float>(pos - m_iTime) / m_fSliderTimeWithoutRepeats;
	if (raw) return t;
	const float f = std::floor(t);
	return (static_cast<long>(f) % 2 != 0) ? f + 1.0f - t : t - f;
}

int RovaSlider::getCombo() {
	// The head, one edge at the close of each span and the ticks of each span: 3 spans with one
	// tick give 3 + 1 + 3 = 7.
	const int spans = std::max(m_iRepeat, 1);
	return spans + 1 + spans * static_cast<int>(m_ticks.size());
}

// ---- helpers --------------------------------------------------------------------------------------

bool RovaSlider::isClickHeldSlider() const {
	// While a key is marked as held over from the head, only the other key can track the slider;
	// update() clears the mark once the marked key is up.
	switch (m_iFatFingerKey) {
		case 1: return m_beatmap->isKey2Down();
		case 2: return m_beatmap->isKey1Down();
		default: return m_beatmap->isClickHeld();
	}
}

void RovaSlider::flash() {
	if (!rova_slider_break_epilepsy.getBool()) return;
	// update() switches the setting off again once this time has passed; 0 means that no flash is
	// running.
	m_fSliderBreakFlashEndTime = static_cast<float>(engine->getTime()) + 0.15f;
	if (others().epilepsy != nullptr) others().epilepsy->setValue(1.0f);
}

void RovaSlider::onSliderBreak() {
	// Reports the break and flashes, but submits no judgement: callers hand in the matching hit
	// result themselves.
	m_beatmap->addSliderBreak();
	flash();
}

float RovaSlider::getPan() const {
	const Vector2 p = m_beatmap->pixels2RovaCoords(m_beatmap->rovaCoords2Pixels(m_vCurPointRaw));
	// Maps the ball's x to -0.4 at the left edge of the playfield, 0 in the middle and 0.4 at the
	// right edge.
	return (p.x / RovaGameRules::PLAYFIELD_WIDTH - 0.5f) * 0.8f;
}

void RovaSlider::playEdgeHitSound() {
	// The counter is the index of the edge: 0 for the head, then the repeats, then the end. Missed
	// edges advance it too, or later edges would play the sound of an earlier one. Ticks leave it
	// alone. An edge without an entry of its own uses the object's sample type.
	const size_t i = static_cast<size_t>(m_iCurRepeatCounterForHitSounds);
	const int sampleType = (m_iCurRepeatCounterForHitSounds >= 0 && i < m_hitSounds.size()) ? m_hitSounds[i] : m_iSampleType;
	m_beatmap->playHitCircleSound(sampleType, getPan());
}

void RovaSlider::setHoldingSlider(bool holding) {
	if (Rova *app = m_beatmap->getApp()) app->setHoldingSlider(holding);
}

// ---- per frame --------------------------------------------------------------------------------------

void RovaSlider::update(long curPos) {
	RovaHitObject::update(curPos);
	Rova *app = m_beatmap->getApp();
	RovaSkin *skin = m_beatmap->getSkin();
	const bool modAuto = app != nullptr && app->getModAuto();
	const bool modRelax = app != nullptr && app->getModRelax();

	if (m_fSliderBreakFlashEndTime != 0.0f && m_fSliderBreakFlashEndTime < static_cast<float>(engine->getTime())) {
		m_fSliderBreakFlashEndTime = 0.0f;
		if (others().epilepsy != nullptr) others().epilepsy->setValue(0.0f);
	}

	if ((m_beatmap->isPaused() || !m_beatmap->isPlaying() || m_beatmap->isFailed()) && skin != nullptr) skin->stopSliderSlideSound(-2);

	// Stands before the early return, so a finished slider still gets this call each frame
	// although its judging has stopped.
	updateAnimations(curPos);
	if (m_bFinished) return;

	// Progress over the whole slider. A slider without spans has no time to run through: it is
	// complete from its own time on.
	m_fSlidePercent = 0.0f;
	if (curPos > m_iTime) {
		if (m_fSliderTime > 0.0f)
			m_fSlidePercent = std::clamp(static_cast<float>(std::min(curPos - m_iTime, static_cast<long>(m_fSliderTime))) / m_fSliderTime, 0.0f, 1.0f);
		else
			m_fSlidePercent = 1.0f;
	}
	// The range test is negated so that NaN, which fails both comparisons, also ends up as 1.
	if (!(m_fSlidePercent >= 0.0f && m_fSlidePercent <= 1.0f)) m_fSlidePercent = 1.0f;
	// Keeps the progress over all spans, since m_fSlidePercent is turned into the position on the
	// current span below. The repeat and tick handlers need the whole progress to work out a time.
	m_fActualSlidePercent = m_fSlidePercent;
	updateDrawingValues(curPos);

	// The span the ball is in, and which reverse arrows show.
	if (m_fSlidePercent > 0.0f || m_bVisible) {
		m_bInReverse = false;
		m_bHideNumberAfterFirstRepeatHit = false;
		if (m_iRepeat > 1) {
			if (m_fSlidePercent > 0.0f && m_bStartFinished) m_bHideNumberAfterFirstRepeatHit = true;
			// With 3 spans and progress 0.4 this is span 1; the position in it is (0.4 - 1/3) * 3
			// = 0.2, turned to 0.8 because odd spans run backwards. At progress 1 the product is
			// 3, and the minimum keeps it on span 2, the last one.
			m_iCurRepeat = std::min(static_cast<int>(static_cast<float>(m_iRepeat) * m_fSlidePercent), m_iRepeat - 1);
			float position = (m_fSlidePercent - static_cast<float>(m_iCurRepeat) / static_cast<float>(m_iRepeat)) * static_cast<float>(m_iRepeat);
			if (m_iCurRepeat % 2 == 1) {
				position = 1.0f - position;
				m_bInReverse = true;
			}
			m_fSlidePercent = std::clamp(position, 0.0f, 1.0f);
			// With 4 spans and the ball off the head or end point, spans 0 and 1 give 3, span 2
			// gives 2 and the last span 0, as no turn is left.
			m_iReverseArrowPos = (m_iCurRepeat % 2 == 1) ? 1 : 2;
			if (m_iCurRepeat == m_iRepeat - 1) m_iReverseArrowPos = 0;
			else if (m_iCurRepeat < m_iRepeat - 2 && m_iRepeat != 2 && position > 0.0f) m_iReverseArrowPos = 3;
		}
	}

	if (m_curve) {
		m_vCurPointRaw = m_curve->pointAt(m_fSlidePercent);
		m_vCurPoint = m_beatmap->rovaCoords2Pixels(m_vCurPointRaw);
	}

	// A key already held when the head was hit does not count until it is let go.
	if ((m_iFatFingerKey == 1 && !m_beatmap->isKey1Down()) || (m_iFatFingerKey == 2 && !m_beatmap->isKey2Down())) m_iFatFingerKey = 0;

	// The follow radius: the circle's until the cursor is inside, then the follow circle's.
	const float radius = (m_bCursorLeft ? m_beatmap->getHitcircleDiameter() : m_beatmap->getSliderFollowCircleDiameter()) / 2.0f;
	bool inside = (m_beatmap->getCursorPos() - m_vCurPoint).length() < radius;
	// With cursordance on, auto's cursor has to be near the ball like a player's for this flag;
	// the events and the end still succeed for auto either way.
	if (modAuto && !on(others().autoCursordance)) inside = true;
	m_bCursorLeft = !inside;
	m_bCursorInside = inside;

	// The head.
	if (!m_bStartFinished) {
		if (modAuto) {
			// m_startResult stays unset for auto, which is fine because the end gives auto a 300
			// without looking at it.
			if (curPos >= m_iTime) {
				onHit(RovaScore::HIT_300, 0, false);
				setHoldingSlider(true);
			}
		} else {
			const long delta = curPos - m_iTime;
			// Relax needs no click: from the offset on, the head is tried anew each frame until
			// the cursor lies in the circle and the timing earns a result, or the window has run
			// out.
			if (modRelax && curPos >= m_iTime + rova_relax_offset.getInt() && !m_beatmap->isPaused() && !m_beatmap->isContinueScheduled() && m_curve) {
				const Vector2 head = m_beatmap->rovaCoords2Pixels(m_curve->pointAt(0.0f));
				const Vector2 cursor = m_beatmap->getCursorPos();
				const float half = m_beatmap->getHitcircleDiameter() / 2.0f;
				const float distance = (cursor - head).length();
				if (distance < half) {
					const RovaScore::HIT r = RovaGameRules::getHitResult(delta, *m_beatmap);
					if (r != RovaScore::HIT_NULL) {
						m_startResult = r;
						onHit(r, delta, false, half > 0.0f ? distance / half : 0.0f, degreesOf(cursor - head));
						setHoldingSlider(true);
					}
				}
			}
			// Asked again because relax may have just hit the head. The miss comes only once the
			// 50 window has fully passed, so a late click can still count until then.
			if (!m_bStartFinished && delta >= 0 && delta > static_cast<long>(RovaGameRules::getHitWindow50(*m_beatmap))) {
				m_startResult = RovaScore::HIT_MISS;
				onHit(RovaScore::HIT_MISS, delta, false);
				setHoldingSlider(false);
			}
		}
	}

	if (m_bEndFinished) return;

	// Strict tracking waits until the head is judged or the slider's time has come, so holding a
	// key early and letting go again costs nothing.
	const bool strict = on(others().strictTracking) && !(!m_bStartFinished && curPos < m_iTime);

	// Tracking, and the end lenience: the end counts as held when it is held and inside at the
	// first check at or after E.
	const long endCheck = std::max(m_iTime + m_iDuration - static_cast<long>(rova_slider_end_inside_check_offset.getInt()), m_iTime + m_iDuration / 2);
	const bool held = isClickHeldSlider() || modRelax;
	if (held && inside) {
		// 0 means that the slider was never tracked, so a position of exactly 0 is stored as 1.
		if (strict) m_iStrictTrackingModLastClickHeldTime = curPos != 0 ? curPos : 1;
		// Must come before the check flag is set, or the end could never be earned. The first
		// frame at or after the check position decides: a key pressed later cannot win the end,
		// and one let go later does not lose it.
		if (curPos >= endCheck && !m_bHeldTillEndForLenienceHackCheck) m_bHeldTillEndForLenienceHack = true;
		if (curPos >= endCheck) m_bHeldTillEndForLenienceHackCheck = true;
	} else {
		// Letting go counts as leaving the ball: the next frame uses the small circle radius
		// again, and the cursor has to come back within it.
		m_bCursorLeft = true;
		if (curPos >= endCheck) m_bHeldTillEndForLenienceHackCheck = true;
		// Strict tracking fails a slider that was tracked and then lost before its end was earned.
		// The miss is submitted right here, and the stored m_endResult both stops this from
		// happening twice and tells the end below not to submit it again.
		if (strict && m_iStrictTrackingModLastClickHeldTime != 0 && !m_bHeldTillEndForLenienceHack && m_endResult == RovaScore::HIT_NULL) {
			onSliderBreak();
			m_bHeldTillEnd = m_bHeldTillEndForLenienceHack = false;
			m_bHeldTillEndForLenienceHackCheck = true;
			m_endResult = RovaScore::HIT_MISS;
			addHitResult(RovaScore::HIT_MISS, 0, m_bIsEndOfCombo, getRawPosAt(m_iTime + m_iDuration), -1.0f, 0.0f, true, true, false, true);
		}
	}

	// The events whose time has come, in list order.
	for (SliderClick &click : m_clicks) {
		if (click.finished || click.time > curPos) continue;
		// Set before the handlers run, because onTickHit() looks for events of the same tick that
		// are still open. If a long frame passes several events, all of them are judged by the
		// cursor and keys of this frame.
		click.finished = true;
		// A player needs key and cursor, relax only the cursor, auto neither.
		click.successful = (isClickHeldSlider() && inside) || modAuto || (modRelax && inside);
		if (click.type == 1) {
			if (!m_points.empty()) onTickHit(click.successful, click.tickIndex);
		} else {
			onRepeatHit(click.successful, click.sliderend);
		}
	}

	// The end.
	if (curPos >= m_iTime + m_iDuration) {
		RovaScore::HIT result = RovaScore::HIT_NULL;
		bool fromStrict = false;
		if (modAuto) {
			m_bHeldTillEnd = true;
			result = RovaScore::HIT_300;
		} else {
			// The end can arrive while the head is still open, when the slider is shorter than the
			// 50 window. The head then counts as missed and is submitted as a slider break here,
			// as onHit() will not run for it any more.
			if (m_startResult == RovaScore::HIT_NULL) {
				onSliderBreak();
				m_beatmap->addHitResult(this, RovaScore::HIT_MISS_SLIDERBREAK, 0, false, true, true, true, true, false);
				m_startResult = RovaScore::HIT_MISS;
			}
			if (m_endResult != RovaScore::HIT_NULL) {
				result = m_endResult;
				fromStrict = true;
			} else {
				m_bHeldTillEnd = m_bHeldTillEndForLenienceHack;
				int good = (m_startResult != RovaScore::HIT_MISS ? 1 : 0) + (m_bHeldTillEnd ? 1 : 0);
				for (const SliderClick &click : m_clicks)
					if (click.successful) good++;
				// The parts are the events plus head and end. With 3 spans and one tick that is 5
				// + 2 = 7: all 7 give 1 and a 300, 6 give 0.857 and a 100, 3 give 0.43 and a 50,
				// none a miss. The 0.999 leaves room for rounding.
				const float share = static_cast<float>(good) / static_cast<float>(m_clicks.size() + 2);
				const bool scoreV2 = rova_slider_scorev2.getBool() || (app != nullptr && app->getModScorev2());
				const bool headGood = m_startResult == RovaScore::HIT_100 || m_startResult == RovaScore::HIT_300;
				// Under score v2 a head of 50 or a miss allows a 50 at best, and a 300 needs a 300
				// on the head. Without 100s, anything short of a 300 is a miss, as the 50 is
				// barred as well; without 50s, a share under one half is a miss; dovrek turns a
				// would-be 100 into a 50.
				const bool no100s = on(others().no100s), no50s = on(others().no50s), dovrek = on(others().dovrek);
				if (scoreV2 && !headGood)
					result = (share > 0.0f && !no100s && !no50s) ? RovaScore::HIT_50 : RovaScore::HIT_MISS;
				else if (share >= 0.999f && (!scoreV2 || m_startResult == RovaScore::HIT_300))
					result = RovaScore::HIT_300;
				else if (share >= 0.5f && !dovrek && !no100s)
					result = RovaScore::HIT_100;
				else if (share > 0.0f && !no100s && !no50s)
					result = RovaScore::HIT_50;
				else
					result = RovaScore::HIT_MISS;
				m_endResult = result;
				if (!m_bHeldTillEnd && rova_slider_end_miss_breaks_combo.getBool()) onSliderBreak();
			}
		}
		m_endResult = result;
		onHit(result, 0, true, 0.0f, 0.0f, fromStrict);
		setHoldingSlider(false);
	}

	// The slide sound follows the ball while the slider is tracked.
	const bool tracked = m_bStartFinished && !m_bEndFinished && m_bCursorInside && m_iDelta <= 0 && (isClickHeldSlider() || modAuto || modRelax);
	if (tracked) {
		if (m_beatmap->isPlaying() && !m_beatmap->isPaused() && !m_beatmap->isWaiting() && skin != nullptr) {
			skin->playSliderSlideSound(getPan());
			// Remembers which set the sound was started in, so the stop below still reaches it if
			// the skin has switched sets in the meantime.
			m_iPrevSliderSlideSoundSampleSet = skin->sampleSet;
		}
		return;
	}
	if (skin != nullptr) skin->stopSliderSlideSound(m_iPrevSliderSlideSoundSampleSet);
	m_iPrevSliderSlideSoundSampleSet = -1;
}

// ---- the head by click ---------------------------------------------------------------------------

void RovaSlider::onClickEvent(std::vector<RovaBeatmap::Click> &clicks) {
	if (m_points.empty() || m_bBlocked || m_bStartFinished || clicks.empty() || !m_curve) return;
	const RovaBeatmap::Click &click = clicks[0];
	const Vector2 head = m_beatmap->rovaCoords2Pixels(m_curve->pointAt(0.0f));
	const float half = m_beatmap->getHitcircleDiameter() / 2.0f;
	const float distance = (click.pos - head).length();
	if (!(distance < half)) return;

	// Judged by the position stored with the click and not by that of the frame, so the result
	// does not depend on the frame rate.
	const long delta = click.musicPos - m_iTime;
	const RovaScore::HIT r = RovaGameRules::getHitResult(delta, *m_beatmap);
	// A click outside the circle or without a result stays in the list for other objects to take.
	if (r == RovaScore::HIT_NULL) return;

	// Worked out before the erase, because click refers into the list and no longer means the same
	// click afterwards.
	const float angle = degreesOf(click.pos - head);
	clicks.erase(clicks.begin());
	m_startResult = r;
	onHit(r, delta, false, half > 0.0f ? distance / half : 0.0f, angle);
	setHoldingSlider(true);
}

// ---- results --------------------------------------------------------------------------------------

void RovaSlider::onHit(RovaScore::HIT result, long delta, bool isEnd, float targetDelta, float targetAngle, bool isEndResultFromStrictTrackingMod) {
	if (m_points.empty()) return;
	Rova *app = m_beatmap->getApp();
	const float fadeOut = RovaGameRules::getFadeOutTime(app != nullptr ? app->getAnimationSpeedMultiplier() : 1.0f);

	if (result == RovaScore::HIT_MISS) {
		// A strict tracking miss has already broken the combo when the ball was lost.
		if (!isEndResultFromStrictTrackingMod) onSliderBreak();
	} else {
		if (rova_timingpoints_force.getBool()) m_beatmap->updateTimingPointSamples(isEnd ? m_iTime + m_iDuration : m_iTime);
		playEdgeHitSound();
		float *animation = (!isEnd || m_iRepeat % 2 == 0) ? &m_fStartHitAnimation : &m_fEndHitAnimation;
		*animation = 0.001f;
		anim->moveQuadOut(animation, 1.0f, fadeOut, true);
	}

	if (!isEnd) {
		m_bStartFinished = true;
		// With both keys down, the one pressed earlier is marked and ignored until it is let go,
		// so only the newer press can hold the slider.
		if (m_beatmap->isKey1Down() && m_beatmap->isKey2Down()) m_iFatFingerKey = m_beatmap->isLastKeyDownKey1() ? 2 : 1;
		if (app != nullptr && app->getModTarget())
			addHitResult(result, delta, false, m_curve ? m_curve->pointAt(0.0f) : Vector2(), targetDelta, targetAngle, false, false, true, false);
		else
			m_beatmap->addHitResult(this, result, delta, false, false, true, false, true, true);
		// The head hands in two results: its timing result above, and here that of the head as a
		// slider part.
		const bool good = result != RovaScore::HIT_MISS;
		if (good) {
			m_beatmap->addHitResult(this, RovaScore::HIT_SLIDER30, 0, false, true, true, true, true, false);
			m_beatmap->addScorePoints(30, false);
		} else {
			m_beatmap->addHitResult(this, RovaScore::HIT_MISS_SLIDERBREAK, 0, false, true, true, true, true, false);
		}
		m_iCurRepeatCounterForHitSounds++;
		return;
	}

	m_fEndSliderBodyFadeAnimation = 0.001f;
	anim->moveQuadOut(&m_fEndSliderBodyFadeAnimation, 1.0f, fadeOut * rova_slider_body_fade_out_time_multiplier.getFloat(), true);
	if (RovaSkin *skin = m_beatmap->getSkin()) skin->stopSliderSlideSound(-2);
	// The head is closed as well, since it may still be open when the end comes and must not be
	// judged afterwards.
	m_bStartFinished = m_bEndFinished = m_bFinished = true;
	// The miss was submitted when tracking was lost, so only the edge counter still has to move
	// on.
	if (isEndResultFromStrictTrackingMod) {
		m_iCurRepeatCounterForHitSounds++;
		return;
	}
	const bool drainType3 = others().drainType != nullptr && others().drainType->getInt() == 3;
	addHitResult(result, delta, m_bIsEndOfCombo, getRawPosAt(m_iTime + m_iDuration), -1.0f, 0.0f, true, !m_bHeldTillEnd, drainType3, true);
	// The end as a part is judged apart from the whole: a slider can score a 100 while its end is
	// handed in as missed.
	if (m_bHeldTillEnd) {
		m_beatmap->addHitResult(this, RovaScore::HIT_SLIDER30, 0, false, true, true, true, true, false);
		m_beatmap->addScorePoints(30, false);
	} else {
		m_beatmap->addHitResult(this, RovaScore::HIT_MISS_SLIDERBREAK, 0, false, true, true, true, true, false);
	}
	m_iCurRepeatCounterForHitSounds++;
}

void RovaSlider::onRepeatHit(bool successful, bool sliderend) {
	if (m_points.empty()) return;
	Rova *app = m_beatmap->getApp();
	if (successful) {
		// The time follows the ball's progress in this frame, not the event's own time: a start of
		// 1000, a duration of 1200 and a progress of 0.5 give 1600.
		if (rova_timingpoints_force.getBool())
			m_beatmap->updateTimingPointSamples(m_iTime + static_cast<long>(static_cast<float>(m_iDuration) * m_fActualSlidePercent));
		playEdgeHitSound();
		const float speed = app != nullptr ? app->getSpeedMultiplier() : 1.0f;
		const float animationSpeed = app != nullptr ? app->getAnimationSpeedMultiplier() : 1.0f;
		const float pulse = others().tickPulseTime != nullptr ? others().tickPulseTime->getFloat() : 0.2f;
		m_fFollowCircleTickAnimationScale = 0.0f;
		// A pulse of 0.2 at speed 1.5 and animation speed 1 lasts 0.3. An animation speed of 0
		// would divide by zero, so the pulse is then left unscaled.
		anim->moveLinear(&m_fFollowCircleTickAnimationScale, 1.0f, pulse * (animationSpeed != 0.0f ? speed / animationSpeed : 1.0f), true);
		float *animation = sliderend ? &m_fEndHitAnimation : &m_fStartHitAnimation;
		*animation = 0.001f;
		anim->moveQuadOut(animation, 1.0f, RovaGameRules::getFadeOutTime(animationSpeed), true);
		m_beatmap->addHitResult(this, RovaScore::HIT_SLIDER30, 0, false, true, true, false, true, false);
		m_beatmap->addScorePoints(30, false);
	} else {
		onSliderBreak();
		m_beatmap->addHitResult(this, RovaScore::HIT_MISS_SLIDERBREAK, 0, false, true, true, true, true, false);
	}
	m_iCurRepeatCounterForHitSounds++;
}

void RovaSlider::onTickHit(bool successful, int tickIndex) {
	if (m_points.empty()) return;
	if (tickIndex >= 0 && static_cast<size_t>(tickIndex) < m_ticks.size()) {
		// A tick is passed once per span, so it is finished only when none of its events is open:
		// with 3 spans, after the third pass.
		const bool open = std::any_of(m_clicks.begin(), m_clicks.end(),
		                              [&](const SliderClick &c) { return c.type == 1 && c.tickIndex == tickIndex && !c.finished; });
		if (!open) m_ticks[static_cast<size_t>(tickIndex)].finished = true;
	}
	Rova *app = m_beatmap->getApp();
	if (successful) {
		if (rova_timingpoints_force.getBool())
			m_beatmap->updateTimingPointSamples(m_iTime + static_cast<long>(static_cast<float>(m_iDuration) * m_fActualSlidePercent));
		if (RovaSkin *skin = m_beatmap->getSkin()) skin->playSliderTickSound(getPan());
		const float speed = app != nullptr ? app->getSpeedMultiplier() : 1.0f;
		const float animationSpeed = app != nullptr ? app->getAnimationSpeedMultiplier() : 1.0f;
		const float pulse = others().tickPulseTime != nullptr ? others().tickPulseTime->getFloat() : 0.2f;
		m_fFollowCircleTickAnimationScale = 0.0f;
		anim->moveLinear(&m_fFollowCircleTickAnimationScale, 1.0f, pulse * (animationSpeed != 0.0f ? speed / animationSpeed : 1.0f), true);
		m_beatmap->addHitResult(this, RovaScore::HIT_SLIDER10, 0, false, true, true, false, true, false);
		m_beatmap->addScorePoints(10, false);
	} else {
		onSliderBreak();
		m_beatmap->addHitResult(this, RovaScore::HIT_MISS_SLIDERBREAK, 0, false, true, true, true, true, false);
	}
}

// Closes whatever is still open in order: head, remaining events, end. Each open event goes
// through its handler and so breaks the combo and submits its own result. A finished slider is
// left as it is.
void RovaSlider::miss(long curPos) {
	if (m_bFinished) return;
	if (!m_bStartFinished) {
		m_startResult = RovaScore::HIT_MISS;
		onHit(RovaScore::HIT_MISS, curPos - m_iTime, false);
		setHoldingSlider(false);
	}
	if (!m_bEndFinished) {
		for (SliderClick &click : m_clicks) {
			if (click.finished) continue;
			click.finished = true;
			click.successful = false;
			if (click.type == 1)
				onTickHit(false, click.tickIndex);
			else
				onRepeatHit(false, click.sliderend);
		}
		// An end already earned stays earned: its part result still brings 30 points although the
		// slider as a whole is a miss.
		m_bHeldTillEnd = m_bHeldTillEndForLenienceHack;
		if (!m_bHeldTillEnd && rova_slider_end_miss_breaks_combo.getBool()) onSliderBreak();
		m_endResult = RovaScore::HIT_MISS;
		onHit(RovaScore::HIT_MISS, 0, true);
		setHoldingSlider(false);
	}
}

void RovaSlider::onReset(long curPos) {
	RovaHitObject::onReset(curPos);
	if (RovaSkin *skin = m_beatmap->getSkin()) skin->stopSliderSlideSound(-2);
	m_iStrictTrackingModLastClickHeldTime = 0;
	m_bHeldTillEnd = m_bHeldTillEndForLenienceHack = m_bHeldTillEndForLenienceHackCheck = false;
	m_iFatFingerKey = 0;
	m_startResult = m_endResult = RovaScore::HIT_NULL;
	m_iCurRepeatCounterForHitSounds = 0;
	m_iPrevSliderSlideSoundSampleSet = -1;
	m_bCursorLeft = true;
	// The animations go before the values are set below, or a running one would overwrite them.
	if (anim != nullptr) {
		anim->deleteExistingAnimation(&m_fFollowCircleTickAnimationScale);
		anim->deleteExistingAnimation(&m_fStartHitAnimation);
		anim->deleteExistingAnimation(&m_fEndHitAnimation);
		anim->deleteExistingAnimation(&m_fEndSliderBodyFadeAnimation);
	}

	// For a slider from 1000 lasting 600 ms, a reset to 900 opens everything, one to 1300 leaves
	// only the head done, and one to 1600 or later finishes it.
	if (curPos < m_iTime) {
		m_bStartFinished = m_bEndFinished = m_bFinished = false;
		m_fStartHitAnimation = m_fEndHitAnimation = m_fEndSliderBodyFadeAnimation = 0.0f;
	} else if (curPos < m_iTime + m_iDuration) {
		m_bStartFinished = true;
		m_bEndFinished = m_bFinished = false;
		m_fStartHitAnimation = 1.0f;
		m_fEndHitAnimation = m_fEndSliderBodyFadeAnimation = 0.0f;
	} else {
		m_bStartFinished = m_bEndFinished = m_bFinished = true;
		m_fStartHitAnimation = m_fEndHitAnimation = m_fEndSliderBodyFadeAnimation = 1.0f;
	}

	// Events before the new position count as successful, so jumping over them does not lower the
	// share at the end. One exactly at the position stays open for the next update().
	for (SliderClick &click : m_clicks) click.finished = click.successful = click.time < curPos;
	for (size_t i = 0; i < m_ticks.size(); i++)
		m_ticks[i].finished = std::none_of(m_clicks.begin(), m_clicks.end(), [&](const SliderClick &c) {
			return c.type == 1 && c.tickIndex == static_cast<int>(i) && !c.finished;
		});

	m_fSliderBreakFlashEndTime = 0.0f;
	// With the end time cleared, update() would not switch off a flash that was still running, so
	// it is done here.
	if (others().epilepsy != nullptr && others().epilepsy->getBool()) others().epilepsy->setValue(0.0f);
}

// ---- positions --------------------------------------------------------------------------------------

Vector2 RovaSlider::getRawPosAt(long pos) {
	if (!m_curve) return Vector2();
	if (pos <= m_iTime) return m_curve->pointAt(0.0f);
	// Past the end the folding in getT() would go on bouncing, so the point is fixed: the far end
	// after an odd number of spans, the head after an even one. A slider time of 0 is also settled
	// by these two checks and does not reach the division in getT().
	if (pos >= m_iTime + static_cast<long>(m_fSliderTime)) return m_curve->pointAt(m_iRepeat % 2 != 0 ? 1.0f : 0.0f);
	return m_curve->pointAt(getT(pos, false));
}

Vector2 RovaSlider::getOriginalRawPosAt(long pos) {
	if (!m_curve) return Vector2();
	if (pos <= m_iTime) return m_curve->originalPointAt(0.0f);
	// The same cases as in getRawPosAt(), and they have to stay alike so both give the same place
	// along the path for a given time.
	if (pos >= m_iTime + static_cast<long>(m_fSliderTime)) return m_curve->originalPointAt(m_iRepeat % 2 != 0 ? 1.0f : 0.0f);
	return m_curve->originalPointAt(getT(pos, false));
}

Vector2 RovaSlider::getAutoCursorPos(long curPos) {
	(void)curPos;
	// The ball's point from the last update() that got that far; the position passed in has no
	// influence, and once the slider is finished the point stays where it was.
	return m_vCurPoint;
}

void RovaSlider::updateStackPosition(float stackOffset) {
	if (m_curve) m_curve->updateStackPosition(static_cast<float>(m_iStack) * stackOffset, m_beatmap->getApp() != nullptr && m_beatmap->getApp()->getModHR());
}

std::vector<RovaHitObject::JudgedPoint> RovaSlider::getJudgedPoints() const {
	std::vector<JudgedPoint> points;
	points.reserve(m_clicks.size());
	for (const SliderClick &click : m_clicks) points.push_back({click.time, click.type == 1});
	// Puts repeats and ticks in time order, as the list 1400, 1800, 1100, 1700, 1900 becomes 1100,
	// 1400, 1700, 1800, 1900. At equal times the stable sort keeps repeats before ticks, the order
	// in which update() judges them. Head and end are not included.
	std::stable_sort(points.begin(), points.end(), [](const JudgedPoint &a, const JudgedPoint &b) { return a.time < b.time; });
	return points;
}
