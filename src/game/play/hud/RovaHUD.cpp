// The HUD's settings, construction, per-frame update and the play draw: which element is drawn
// when, and in what order, plus the small helpers other screens call (sample HUD, skip button,
// section pictures, frame-rate counter, loading spinners).
#include "play/hud/RovaHUD.h"
#include "play/hud/RovaScoreboardSlot.h"

#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Rova.h"
#include "SaturatingCast.h"
#include "resources/ResourceManager.h"
#include "data/RovaDatabaseBeatmapStarCalculator.h"
#include "data/RovaDifficultyCalculator.h"
#include "data/RovaGameRules.h"
#include "play/RovaBeatmap.h"
#include "play/RovaScore.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "songbrowser/RovaSongBrowser.h"

// ---- settings ------------------------------------------------------------------------------------

ConVar rova_draw_hud("rova_draw_hud", true, FCVAR_NONE);
// Matters only while rova_draw_hud is off. If true, the whole block of HUD elements disappears; if
// false, draw() still shows the input overlay and the first-person hit-error bar. Section
// pictures, warning arrows, the continue marker, the timeline and the skip button depend on
// neither setting.
ConVar rova_hud_shift_tab_toggles_everything("rova_hud_shift_tab_toggles_everything", true, FCVAR_NONE);
ConVar rova_hud_scale("rova_hud_scale", 1.0f, FCVAR_NONE);
ConVar rova_hud_score_scale("rova_hud_score_scale", 1.0f, FCVAR_NONE);
ConVar rova_hud_combo_scale("rova_hud_combo_scale", 1.0f, FCVAR_NONE);
ConVar rova_hud_accuracy_scale("rova_hud_accuracy_scale", 1.0f, FCVAR_NONE);
ConVar rova_hud_scorebar_scale("rova_hud_scorebar_scale", 1.0f, FCVAR_NONE);
ConVar rova_hud_statistics_scale("rova_hud_statistics_scale", 1.0f, FCVAR_NONE);
ConVar rova_hud_fps_smoothing("rova_hud_fps_smoothing", true, FCVAR_NONE);
ConVar rova_hud_scoreboard_offset_y_percent("rova_hud_scoreboard_offset_y_percent", 0.11f, FCVAR_NONE);
// A float, but drawDummy() reads it with getInt(), so a fraction is dropped: 5.9 gives a border 5
// pixels wide.
ConVar rova_hud_playfield_border_size("rova_hud_playfield_border_size", 5.0f, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_hide_during_spinner("rova_hud_hiterrorbar_hide_during_spinner", true, FCVAR_NONE);
ConVar rova_hud_scorebar_hide_during_breaks("rova_hud_scorebar_hide_during_breaks", true, FCVAR_NONE);
ConVar rova_hud_scorebar_hide_anim_duration("rova_hud_scorebar_hide_anim_duration", 0.5f, FCVAR_NONE);
ConVar rova_draw_inputoverlay("rova_draw_inputoverlay", true, FCVAR_NONE);
ConVar rova_draw_target_heatmap("rova_draw_target_heatmap", true, FCVAR_NONE);
ConVar rova_draw_scorebarbg("rova_draw_scorebarbg", true, FCVAR_NONE);
ConVar rova_draw_scorebar("rova_draw_scorebar", true, FCVAR_NONE);
ConVar rova_draw_hiterrorbar("rova_draw_hiterrorbar", true, FCVAR_NONE);
ConVar rova_draw_score("rova_draw_score", true, FCVAR_NONE);
ConVar rova_draw_combo("rova_draw_combo", true, FCVAR_NONE);
ConVar rova_draw_progressbar("rova_draw_progressbar", true, FCVAR_NONE);
ConVar rova_draw_accuracy("rova_draw_accuracy", true, FCVAR_NONE);
ConVar rova_draw_continue("rova_draw_continue", true, FCVAR_NONE);
ConVar rova_draw_scrubbing_timeline("rova_draw_scrubbing_timeline", true, FCVAR_NONE);
ConVar rova_draw_scrubbing_timeline_breaks("rova_draw_scrubbing_timeline_breaks", true, FCVAR_NONE);
ConVar rova_draw_cursor_ripples("rova_draw_cursor_ripples", false, FCVAR_NONE);
ConVar rova_cursor_trail_max_size("rova_cursor_trail_max_size", 2048, FCVAR_NONE,
                                  "maximum number of rendered trail images, array size limit");
ConVar rova_combo_anim1_duration("rova_combo_anim1_duration", 0.15f, FCVAR_NONE);
ConVar rova_combo_anim1_size("rova_combo_anim1_size", 0.15f, FCVAR_NONE);
ConVar rova_combo_anim2_duration("rova_combo_anim2_duration", 0.4f, FCVAR_NONE);
ConVar rova_combo_anim2_size("rova_combo_anim2_size", 0.5f, FCVAR_NONE);

extern ConVar rova_skip_intro_enabled;
extern ConVar rova_skip_breaks_enabled;

namespace {

// Settings of the gameplay's files; looked up once, their defaults until those files exist.
const ConVarRef rova_mod_fprova_ref("rova_mod_fprova");
// Read only after rova_draw_scorebarbg and first-person mode have both been found on, so it has no
// effect in a normal play.
const ConVarRef fprova_draw_scorebarbg_on_top_ref("fprova_draw_scorebarbg_on_top");

bool isFirstPerson() { return rova_mod_fprova_ref.getBool(false); }

}  // namespace

// ---- construction --------------------------------------------------------------------------------

RovaHUD::RovaHUD(Rova *app) : RovaScreen(app) {
	ResourceManager *resources = engine->getResourceManager();
	m_font = resources->getFont("FONT_DEFAULT");
	m_cursorTrailShader = resources->loadShader("cursortrail.vsh", "cursortrail.fsh", "cursortrail");

	// The clamp comes before the cast because a negative setting turned into size_t would become
	// an enormous number and reserve() would throw. The default of 2048 reserves 4096 points.
	const size_t trailReserve = 2 * static_cast<size_t>(std::max(0, rova_cursor_trail_max_size.getInt()));
	m_cursorTrail.reserve(trailReserve);
	// Only the system that drawFps() treats as handheld gets room for the second trail up front.
	// Elsewhere that list starts without reserved memory and grows if it is used.
	if (env != nullptr && env->getOS() == 4) m_cursorTrail2.reserve(trailReserve);

	m_cursorTrailVAO = resources->createVertexArrayObject(Graphics::PRIMITIVE_QUADS, Graphics::USAGE_DYNAMIC, false);
}

RovaHUD::~RovaHUD() {
	// The HUD owns its rows through this vector alone. The id map and the own-row pointer refer to
	// rows without owning them, so they are only reset; deleting through them as well would free a
	// row twice.
	for (RovaScoreboardSlot *slot : m_scoreboardSlots) delete slot;
	m_scoreboardSlots.clear();
	m_scoreboardSlotsById.clear();
	m_ownScoreboardSlot = nullptr;
	// The animation handler may already be gone at shutdown. If it still exists, it knows these
	// floats by their address, and an animation outliving the HUD would write into freed memory.
	if (anim == nullptr) return;
	anim->deleteExistingAnimation(&m_fCursorExpandAnim);
	for (int i = 0; i < 4; i++) {
		anim->deleteExistingAnimation(&m_fInputoverlayScale[i]);
		anim->deleteExistingAnimation(&m_fInputoverlayColor[i]);
	}
}

// Null without an app or without a loaded skin, so the draw helpers test the result before they
// touch an image.
RovaSkin *RovaHUD::skin() const { return m_rova != nullptr ? m_rova->getSkin() : nullptr; }

// ---- update --------------------------------------------------------------------------------------

void RovaHUD::update(bool *propagateClicks) {
	RovaScreen::update(propagateClicks);

	RovaBeatmap *beatmap = m_rova->getSelectedBeatmap();
	if (beatmap != nullptr) updateHealth(beatmap);

	RovaSkin *s = skin();
	// Taken from the digit 0 of the current skin on every update, so a change of skin or score
	// scale reaches the stored height one update later. Without a skin the last height stays.
	if (s != nullptr) m_fScoreHeight = getScoreScale() * static_cast<float>(s->score0->getHeight());

	updateFps();

	const float now = static_cast<float>(engine->getTime());
	// Only the front entry is examined, which relies on the oldest entry standing first. At most
	// one marker and one ripple leave per update; if several expire together, the others follow in
	// the next frames.
	if (m_rova->getModTarget() && !m_targets.empty() && now > m_targets.front().time) m_targets.erase(m_targets.begin());
	if (rova_draw_cursor_ripples.getBool() && !m_cursorRipples.empty() && now > m_cursorRipples.front().time)
		m_cursorRipples.erase(m_cursorRipples.begin());
}

// Keeps two rates: m_fCurFpsSmooth is the running average, fed on every frame with a length, and
// m_fCurFps is the number for display, copied from the average only now and then so that it stays
// readable.
void RovaHUD::updateFps() {
	// A paused clock (host_timescale 0) gives frames of no length: there is no rate to learn from.
	const double t = engine->getFrameTime();
	// Written as a negation so that a NaN frame time is turned away together with zero and
	// negative ones.
	if (!(t > 0.0)) return;
	const float rate = static_cast<float>(1.0 / t);

	if (!rova_hud_fps_smoothing.getBool()) {
		// The average is left alone here. When smoothing is switched on again it continues from
		// its old value and closes the gap over the next second or so.
		m_fCurFps = rate;
		return;
	}
	// k = 0.05^t: whatever the frame rate, the smoothed value closes 95 % of its gap per second.
	const float k = static_cast<float>(std::pow(0.05, t));
	// At 60 frames per second t is 0.0167 and k about 0.951, so one frame moves the average by
	// some 4.9 % of the gap. A single long frame of a whole second has k = 0.05 and moves it by 95
	// %.
	m_fCurFpsSmooth = rate * (1.0f - k) + k * m_fCurFpsSmooth;

	const float now = static_cast<float>(engine->getTime());
	// The displayed rate is renewed about four times a second, or at once when it is more than 2
	// off: with 60 shown and an average of 62.5 it jumps without waiting. Either way the quarter
	// second starts anew.
	if (now > m_fFpsUpdate || std::abs(m_fCurFps - m_fCurFpsSmooth) > 2.0f) {
		m_fCurFps = m_fCurFpsSmooth;
		m_fFpsUpdate = now + 0.25f;
	}
}

// ---- the play draw -------------------------------------------------------------------------------

float RovaHUD::getScorebarAlpha(const RovaBeatmap *beatmap) const {
	return rova_hud_scorebar_hide_during_breaks.getBool() ? 1.0f - beatmap->getBreakBackgroundFadeAnim() : 1.0f;
}

void RovaHUD::drawInputOverlayOfPlay(Graphics *g) {
	if (!rova_draw_inputoverlay.getBool() || m_rova->getModAuto() || m_rova->getModRelax()) return;
	const RovaScore *score = m_rova->getScore();
	// Key numbers start at 1, not 0, and follow the parameter order of drawInputOverlay(): K1, K2,
	// M1, M2.
	drawInputOverlay(g, score->getKeyCount(1), score->getKeyCount(2), score->getKeyCount(3), score->getKeyCount(4));
}

// Outside first-person mode the beatmap draws the hit-error bar itself.
void RovaHUD::drawFirstPersonHitErrorBar(Graphics *g, RovaBeatmap *beatmap) {
	if (!isFirstPerson() || !rova_draw_hiterrorbar.getBool()) return;
	if (beatmap->isSpinnerActive() && rova_hud_hiterrorbar_hide_during_spinner.getBool()) return;
	if (beatmap->isLoading()) return;
	const float od = beatmap->getOD();
	// The 300 window is asked of the beatmap, while the raw 100 and 50 windows follow from the OD
	// alone. The unstable rate goes through saturatingCast because a plain cast of a float outside
	// int's range is undefined behaviour.
	drawHitErrorBarInt(g, RovaGameRules::getHitWindow300(*beatmap), RovaGameRules::getRawHitWindow100(od),
	                   RovaGameRules::getRawHitWindow50(od), RovaGameRules::getHitWindowMiss(),
	                   saturatingCast<int>(m_rova->getScore()->getUnstableRate()));
}

double RovaHUD::getLiveStars(const std::vector<double> &aimStars, const std::vector<double> &speedStars, int hitObjectIndex) {
	const auto at = [hitObjectIndex](const std::vector<double> &stars) {
		if (stars.empty() || hitObjectIndex < 1) return 0.0;
		// Each list is clamped by itself, so the two may differ in length. With four entries,
		// index 2 reads entry 2 and index 9 stays at entry 3. The return for an empty list above
		// keeps size() - 1 from wrapping around.
		return stars[std::min(static_cast<size_t>(hitObjectIndex), stars.size() - 1)];
	};
	return RovaDifficultyCalculator::calculateTotalStarsFromSkills(at(aimStars), at(speedStars));
}

void RovaHUD::drawStatisticsOfPlay(Graphics *g, RovaBeatmap *beatmap) {
	const RovaScore *score = m_rova->getScore();

	// Confines the shift below to the statistics. There must be no return between here and
	// popTransform(), or everything drawn later would be displaced too.
	g->pushTransform();
	if (m_rova->getModTarget() && rova_draw_target_heatmap.getBool()) {
		// The statistics scale themselves by these two factors; a product of 0 leaves no room to make.
		const float scale = rova_hud_scale.getFloat() * rova_hud_statistics_scale.getFloat();
		// Makes room for the heat map, one circle diameter high. Since the later scaling also
		// multiplies this shift, it is divided out first: a diameter of 100 at a scale of 2 shifts
		// by 50 here and by 100 pixels on screen.
		if (scale != 0.0f) g->translate(0, beatmap->getHitcircleDiameter() / scale);
	}

	const float liveStars = static_cast<float>(getLiveStars(beatmap->getAimStars(), beatmap->getSpeedStars(),
	                                                        beatmap->getHitObjectIndexForCurrentTime()));
	// The selected difficulty's stars and perfect-play pp under the play's mods and speed.
	const RovaSongBrowser *browser = m_rova->getSongBrowser();
	// Without a song browser or calculator the total stars and the perfect-play pp are shown as 0;
	// the other statistics do not depend on it.
	const RovaDatabaseBeatmapStarCalculator *calc = browser != nullptr ? browser->getDynamicStarCalculator() : nullptr;
	const float totalStars = calc != nullptr ? static_cast<float>(calc->getTotalStars()) : 0.0f;
	const float perfectPP = calc != nullptr ? static_cast<float>(calc->getPPv2()) : 0.0f;
	const float speed = beatmap->getSpeedMultiplier();
	const float ar = RovaGameRules::getApproachRateForSpeedMultiplier(*beatmap, speed);
	const float od = RovaGameRules::getOverallDifficultyForSpeedMultiplier(*beatmap, speed);
	// The window is cut to whole milliseconds, reduced by half a millisecond and only then divided
	// by the speed. A window of 49.8 at a display speed of 1.5 gives (49 - 0.5) / 1.5, about 32.3.
	const float hitWindow300 = (static_cast<float>(static_cast<int>(RovaGameRules::getHitWindow300(*beatmap))) - 0.5f) /
	                           RovaGameRules::getDisplaySpeed(m_rova->getSpeedMultiplier());

	// Many neighbouring arguments are plain ints and floats that convert into each other silently,
	// so two swapped values would still compile. Keep this list in step with the declaration.
	drawStatistics(g, score->getNumMisses(), score->getNumSliderBreaks(), beatmap->getMaxPossibleCombo(), liveStars, totalStars,
	               beatmap->getMostCommonBPM(), ar, beatmap->getCS(), od, beatmap->getHP(), beatmap->getNPS(), beatmap->getND(),
	               saturatingCast<int>(score->getUnstableRate()), score->getPPv2(), perfectPP, hitWindow300,
	               saturatingCast<int>(score->getHitErrorAvgMin()), saturatingCast<int>(score->getHitErrorAvgMax()));
	g->popTransform();
}

std::vector<Vector2> RovaHUD::getBreakFractions(const RovaBeatmap *beatmap) {
	std::vector<Vector2> fractions;
	// Added as doubles so that the sum cannot wrap in an integer type. The result is the divisor
	// below, hence the return when it is not positive.
	const double end = static_cast<double>(beatmap->getStartTimePlayable()) + static_cast<double>(beatmap->getLengthPlayable());
	if (end <= 0.0) return fractions;
	for (const RovaBeatmap::Break &b : beatmap->getBreaks()) {
		// Only the start is tested, so a break that begins in time but ends later is kept with a y
		// above 1. With a playable end of 100000, a break from 25000 to 30000 becomes (0.25, 0.3).
		if (static_cast<double>(b.startTime) >= end) continue;
		fractions.emplace_back(static_cast<float>(static_cast<double>(b.startTime) / end),
		                       static_cast<float>(static_cast<double>(b.endTime) / end));
	}
	return fractions;
}

void RovaHUD::draw(Graphics *g) {
	RovaBeatmap *beatmap = m_rova->getSelectedBeatmap();
	RovaSkin *s = skin();
	// Beatmap and skin are dereferenced without further tests from here on, so nothing at all is
	// drawn when either is absent.
	if (beatmap == nullptr || s == nullptr) return;

	const RovaScore *score = m_rova->getScore();
	const bool firstPerson = isFirstPerson();
	const float scorebarAlpha = getScorebarAlpha(beatmap);

	// The order of the calls is the stacking order: a later element covers an earlier one where
	// they overlap.
	if (rova_draw_hud.getBool()) {
		drawInputOverlayOfPlay(g);
		drawScoreboard(g);
		drawStatisticsOfPlay(g, beatmap);

		// The HUD draws the background itself only in first-person mode with the on-top setting.
		// It has to come before drawHPBar(), or it would cover the bar's fill.
		if (rova_draw_scorebarbg.getBool() && firstPerson && fprova_draw_scorebarbg_on_top_ref.getBool(false) &&
		    !s->scorebarBg->isMissingTexture())
			drawScorebarBg(g, scorebarAlpha, m_fScoreBarBreakAnim);
		if (rova_draw_scorebar.getBool()) drawHPBar(g, m_fHealth, scorebarAlpha, m_fScoreBarBreakAnim);

		drawFirstPersonHitErrorBar(g, beatmap);

		if (rova_draw_score.getBool()) drawScore(g, score->getScore());
		if (rova_draw_combo.getBool()) drawCombo(g, score->getCombo());
		if (rova_draw_progressbar.getBool()) drawProgressPie(g, beatmap->getPercentFinishedPlayable(), beatmap->isWaiting());
		// The score keeps accuracy as a fraction, the display wants percent: 0.985 becomes 98.5.
		if (rova_draw_accuracy.getBool()) drawAccuracy(g, score->getAccuracy() * 100.0f);
		if (m_rova->getModTarget() && rova_draw_target_heatmap.getBool()) drawTargetHeatmap(g, beatmap->getHitcircleDiameter());
	} else if (!rova_hud_shift_tab_toggles_everything.getBool()) {
		drawInputOverlayOfPlay(g);
		drawFirstPersonHitErrorBar(g, beatmap);
	}

	// From here on the elements belong to the state of the play and not to the HUD switch, so they
	// appear even while the HUD is hidden.
	if (beatmap->getSectionPassAlpha() != 0.0f && !s->sectionPass->isMissingTexture()) drawSectionPass(g, beatmap->getSectionPassAlpha());
	if (beatmap->getSectionFailAlpha() != 0.0f && !s->sectionFail->isMissingTexture()) drawSectionFail(g, beatmap->getSectionFailAlpha());
	if (beatmap->isBreakEndWarning()) drawWarningArrows(g);
	if (beatmap->isContinueScheduled() && rova_draw_continue.getBool())
		drawContinue(g, beatmap->getContinuePos(), beatmap->getHitcircleDiameter());

	if (rova_draw_scrubbing_timeline.getBool() && m_rova->isSeeking()) {
		// Cleared first so that switching the breaks off hands the timeline an empty list and not
		// the breaks of an earlier draw.
		m_breaks.clear();
		if (rova_draw_scrubbing_timeline_breaks.getBool()) m_breaks = getBreakFractions(beatmap);
		// The beatmap's time can be negative, as in a lead-in before the music. Cast to unsigned
		// long without the clamp it would wrap to a huge position.
		drawScrubbingTimeline(g, static_cast<unsigned long>(std::max(0L, beatmap->getTime())), beatmap->getLength(),
		                      beatmap->getLengthPlayable(), beatmap->getStartTimePlayable(), beatmap->getPercentFinishedPlayable(),
		                      m_breaks);
	}

	const int index = beatmap->getHitObjectIndexForCurrentTime();
	// An index of 0 or below counts as the intro and a greater one as a break, each with its own
	// setting. Once a skip is scheduled the button is no longer drawn.
	if (!m_rova->isSkipScheduled() && beatmap->isInSkippableSection() &&
	    ((rova_skip_intro_enabled.getBool() && index <= 0) || (rova_skip_breaks_enabled.getBool() && index > 0)))
		drawSkip(g);
}

// ---- the sample HUD ------------------------------------------------------------------------------

void RovaHUD::drawDummy(Graphics *g) {
	// Needs a skin but no beatmap or score, so it also works when nothing is being played.
	RovaSkin *s = skin();
	if (s == nullptr) return;

	const Vector2 screen = Rova::getInternalResolution();
	const int width = static_cast<int>(screen.x);
	const int height = static_cast<int>(screen.y);
	const int bottom = static_cast<int>(static_cast<float>(height) * rova_playfield_border_bottom_percent.getFloat());
	const int top = static_cast<int>(static_cast<float>(height) * rova_playfield_border_top_percent.getFloat());
	// The smaller ratio lets the 512 by 384 playfield fit both ways. On 1920 by 1080 with borders
	// of 180 pixels together, the height decides: 900 / 384 = 2.34 against 3.75, giving 1200 by
	// 900 pixels.
	const float scale = std::min(static_cast<float>(width) / 512.0f, static_cast<float>(height - bottom - top) / 384.0f);
	// With a circle diameter of 0 the frame lies directly around the playfield, without the usual
	// enlargement by half a circle.
	drawPlayfieldBorderInt(g, RovaGameRules::getPlayfieldCenter(), Vector2(512.0f * scale, 384.0f * scale), 0.0f,
	                       static_cast<float>(rova_hud_playfield_border_size.getInt()));

	if (rova_draw_scorebarbg.getBool() && !s->scorebarBg->isMissingTexture()) drawScorebarBg(g, 1.0f, 0.0f);
	if (rova_draw_scorebar.getBool()) drawHPBar(g, 1.0, 1.0f, 0.0f);
	if (rova_draw_inputoverlay.getBool()) drawInputOverlay(g, 0, 0, 0, 0);
	drawSkip(g);
	// Fixed samples in parameter order: no misses or slider breaks, combo 727, 2.3 of 5.5 stars,
	// 180 BPM and so on. They are not tied to the other samples: the unstable rate is 90 here and
	// 70 at the hit-error bar.
	drawStatistics(g, 0, 0, 727, 2.3f, 5.5f, 180, 9.0f, 4.0f, 8.0f, 6.0f, 4, 6, 90, 123.0f, 1234.0f, 25.0f, -5, 15);
	drawWarningArrows(g);
	if (rova_draw_combo.getBool()) drawCombo(g, 420);
	if (rova_draw_score.getBool()) drawScore(g, 12345678);
	if (rova_draw_progressbar.getBool()) drawProgressPie(g, 0.25f, false);
	if (rova_draw_accuracy.getBool()) drawAccuracy(g, 100.0f);
	if (rova_draw_hiterrorbar.getBool()) drawHitErrorBarInt(g, 50.0f, 100.0f, 150.0f, 400.0f, 70);
}

// ---- skip button and section pictures -----------------------------------------------------------

void RovaHUD::drawSkip(Graphics *g) {
	RovaSkin *s = skin();
	if (s == nullptr) return;
	const Vector2 screen = Rova::getInternalResolution();
	const float scale = rova_hud_scale.getFloat();
	const Vector2 size = s->playSkip->getSize();
	g->setColor(0xffffffff);
	// The position is the picture's centre, so half the scaled size back from the corner puts it
	// flush with both edges. A picture 300 wide at scale 1 on a 1920 screen is centred at 1770 and
	// covers 1620 to 1920.
	s->playSkip->draw(g, Vector2(screen.x - size.x * scale / 2.0f, screen.y - size.y * scale / 2.0f), scale);
}

// Repeats the geometry of drawSkip() with a top-left corner in place of a centre. A change of
// scale or anchor must be made in both, or clicks will miss the visible button. Without a skin the
// rectangle is a default one.
Rect RovaHUD::getSkipClickRect() const {
	RovaSkin *s = skin();
	if (s == nullptr) return Rect();
	const Vector2 screen = Rova::getInternalResolution();
	const float scale = rova_hud_scale.getFloat();
	const Vector2 size = s->playSkip->getSize() * scale;
	return Rect(static_cast<float>(static_cast<int>(screen.x)) - size.x, static_cast<float>(static_cast<int>(screen.y)) - size.y, size.x,
	            size.y);
}

static void drawSectionPicture(Graphics *g, RovaSkinImage *picture, float alpha) {
	if (picture == nullptr || picture->isMissingTexture()) return;
	g->setColor(0xffffffff);
	// Must follow setColor(), whose colour carries full opacity of its own and would otherwise
	// replace the fade.
	g->setAlpha(alpha);
	picture->draw(g, Rova::getInternalResolution() / 2.0f);
}

void RovaHUD::drawSectionPass(Graphics *g, float alpha) {
	if (RovaSkin *s = skin()) drawSectionPicture(g, s->sectionPass, alpha);
}

void RovaHUD::drawSectionFail(Graphics *g, float alpha) {
	if (RovaSkin *s = skin()) drawSectionPicture(g, s->sectionFail, alpha);
}

// ---- frame-rate counter --------------------------------------------------------------------------

void RovaHUD::drawFps(Graphics *g, KlFont *font, float fps) {
	if (font == nullptr) return;

	// No frames of any length yet (a paused clock) show as 0 instead of an infinite rate.
	const float f = fps > 0.0f && std::isfinite(fps) ? std::round(fps) : 0.0f;
	const int shown = saturatingCast<int>(f);
	const EngineString fpsText = EngineString::format("%i fps", shown);
	// Derived from the rounded rate, so that the two lines agree with each other: 143.6 is shown
	// as 144 fps and 6.9 ms. The test for 0 avoids a division by zero.
	const EngineString msText = EngineString::format("%.1f ms", f > 0.0f ? 1000.0f / f : 0.0f);

	const float uiScale = Rova::getUIScale(m_rova);
	// Rounded to whole pixels to keep the text sharp: a UI scale of 1.5 gives a margin of 5 and a
	// shadow offset of 2.
	const int margin = static_cast<int>(std::round(3.0f * uiScale));
	const int shadow = static_cast<int>(std::round(uiScale));
	const Vector2 screen = Rova::getInternalResolution();
	const float right = static_cast<float>(static_cast<int>(screen.x));
	const float bottom = static_cast<float>(static_cast<int>(screen.y));
	const float fpsWidth = font->getStringWidth(fpsText);
	const float msWidth = font->getStringWidth(msText);

	// Draws both lines once, each right-aligned by its own width and moved by the offset. It sets
	// no colour, so the caller must choose one before each pass; the black shadow pass goes first
	// to lie beneath the text.
	const auto pass = [&](float offset) {
		g->pushTransform();
		g->translate(right - fpsWidth - static_cast<float>(margin) + offset,
		             bottom - static_cast<float>(margin) - font->getHeight() - static_cast<float>(margin) + offset);
		g->drawString(font, fpsText);
		g->popTransform();
		g->pushTransform();
		g->translate(right - msWidth - static_cast<float>(margin) + offset, bottom - static_cast<float>(margin) + offset);
		g->drawString(font, msText);
		g->popTransform();
	};

	g->setColor(0xff000000);
	pass(static_cast<float>(shadow));

	const bool handheld = env != nullptr && env->getOS() == 4;
	// The handheld limits are lower and are tested alongside the general ones: 144 is yellow
	// anywhere, while 55 is white on a handheld and red elsewhere.
	if (f >= 200.0f || (handheld && f >= 50.0f)) {
		g->setColor(0xffffffff);
	} else if (f >= 120.0f || (handheld && f >= 40.0f)) {
		g->setColor(0xffdddd00);
	} else {
		// Green and blue swing between 0 and 66, so the red brightens and darkens. The absolute
		// value makes the pulse repeat every pi / 4 seconds, about 0.79 s.
		const float pulse = std::abs(std::sin(4.0f * static_cast<float>(engine->getTime()))) * 0.26f;
		const int gb = static_cast<int>(pulse * 255.0f);
		g->setColor(COLOR(255, 255, gb, gb));
	}
	pass(0.0f);
}

// ---- loading spinners ------------------------------------------------------------------------------

void RovaHUD::drawSpinner(Graphics *g, Image *image, float baseLength) {
	if (image == nullptr) return;
	const float scale = Rova::getImageScale(m_rova, image, baseLength);
	const Vector2 screen = Rova::getInternalResolution();
	g->setColor(0xffffffff);
	g->pushTransform();
	// Rotation and scaling come before the move to the screen centre, so the image turns about its
	// own middle; moved first, it would swing around the screen's corner. The angle follows engine
	// time, which keeps the speed independent of the frame rate.
	g->rotate(static_cast<float>(engine->getTime()) * 180.0f, 0, 0, 1);
	g->scale(scale, scale);
	g->translate(static_cast<float>(static_cast<int>(screen.x) / 2), static_cast<float>(static_cast<int>(screen.y) / 2));
	g->drawImage(image);
	g->popTransform();
}

void RovaHUD::drawLoadingSmall(Graphics *g) {
	if (RovaSkin *s = skin()) drawSpinner(g, s->loadingSpinner, 29.0f);
}

void RovaHUD::drawBeatmapImportSpinner(Graphics *g) {
	if (RovaSkin *s = skin()) drawSpinner(g, s->beatmapImportSpinner, 100.0f);
}
