// The HUD: everything drawn over a play (score, combo, accuracy, health bar, skip button, section
// pictures ...) and the draw helpers other screens call with values of their own (frame-rate
// counter, loading spinners, the skin-digit numbers, the sample HUD behind the options menu).
//
//   RovaHUD.cpp          settings, construction, per-frame update, the play draw and its order,
//                        the sample HUD, skip button, section pictures, frame rate, spinners
//   RovaHUDDigits.cpp    the skin-digit writer and the score, combo and accuracy displays
//   RovaHUDScorebar.cpp  the score bar: background, fill, marker or ki, health smoothing
//   RovaHUDCursor.cpp    the skinned cursor, its classic and smooth trails, ripples, continue marker
//   RovaHUDPlayfield.cpp the playfield border and the break-end warning arrows
//   RovaHUDHitErrorBar.cpp the hit-error bar and the target-practice heat map
//   RovaHUDStatistics.cpp  the statistics column, the input overlay and the progress pie
//   RovaHUDScoreboard.cpp  the in-game scoreboard and its rows (RovaScoreboardSlot)
//   RovaHUDTimeline.cpp    the scrubbing timeline
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Color.h"
#include "EngineString.h"
#include "Rect.h"
#include "Vectors.h"
#include "screens/RovaScreen.h"

class Image;
class KlFont;
class RovaBeatmap;
class RovaScoreboardSlot;
class RovaSkin;
class Shader;
class VertexArrayObject;

class RovaHUD : public RovaScreen {
public:
	// One point of a cursor trail.
	struct CURSORTRAIL {
		Vector2 pos;
		float time;  // engine time at which the point has faded out
		float alpha;
		float scale;
	};
	struct CURSORRIPPLE {
		Vector2 pos;
		float time;  // engine time at which the ripple ends
	};
	struct HITERROR {
		float time;  // engine time at which the mark has faded out
		int delta;
		bool miss;
		bool misaim;
	};
	struct TARGET {
		float time;  // engine time at which the marker has faded out
		float delta;
		float angle;
	};

	explicit RovaHUD(Rova *app);
	~RovaHUD() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;

	// A sample HUD with made-up values, drawn behind the options menu whatever `rova_draw_hud` says.
	void drawDummy(Graphics *g);

	// ---- skip button, section pictures, frame rate, loading spinners ----------------------------
	void drawSkip(Graphics *g);
	// Where a click skips: the skip button's area at the lower right.
	Rect getSkipClickRect() const;
	void drawSectionPass(Graphics *g, float alpha);
	void drawSectionFail(Graphics *g, float alpha);
	// "%i fps" above "%.1f ms" in the lower right corner, coloured by the rate.
	void drawFps(Graphics *g, KlFont *font, float fps);
	void drawLoadingSmall(Graphics *g);
	void drawBeatmapImportSpinner(Graphics *g);

	// ---- skin digits (RovaHUDDigits.cpp) ---------------------------------------------------------
	// Writes the number with the score (combo) digits from the current origin to the right. The
	// caller scales the transform by scale; the writers only translate and never set a colour.
	void drawScoreNumber(Graphics *g, uint64_t number, float scale = 1.0f, bool drawLeadingZeroes = false);
	void drawComboNumber(Graphics *g, uint64_t number, float scale = 1.0f, bool drawLeadingZeroes = false);
	void drawScore(Graphics *g, uint64_t score);
	void drawCombo(Graphics *g, int combo);
	void drawAccuracy(Graphics *g, float accuracy);
	// The plain forms of the ranking screen and the options menu, at the current origin.
	void drawComboSimple(Graphics *g, int combo, float scale = 1.0f);
	void drawAccuracySimple(Graphics *g, float accuracy, float scale = 1.0f);
	// Restarts the combo's bump and ghost; the live score calls it after every combo increment.
	void animateCombo();
	float getScoreScale() const;

	// ---- score bar (RovaHUDScorebar.cpp) -----------------------------------------------------------
	void drawScorebarBg(Graphics *g, float alpha, float breakAnim);
	// The background only when the skin has its own or the default `scorebar-bg`.
	void drawSkinnedScorebarBg(Graphics *g, float alpha, float breakAnim);
	void drawHPBar(Graphics *g, double health, float alpha, float breakAnim);
	// The end image pops to 1.2 and shrinks back to 0.8 in 0.15 s; called on every health gain.
	void animateKiBulge();
	void animateKiExplode() {}

	// ---- cursor, trail, ripples and the continue marker (RovaHUDCursor.cpp) ----------------------
	// The cursor's size factor: the internal height over 768, times the circle-size factor while
	// a play runs with rova_automatic_cursor_size on.
	float getCursorScaleFactor() const;
	// Ripples, then (when updateAndDrawTrail) the trail of the chosen list, then the cursor.
	void drawCursor(Graphics *g, Vector2 pos, float alphaMultiplier = 1.0f, bool secondTrail = false, bool updateAndDrawTrail = true);
	// Updates and draws only the trail of the chosen list (the first-person mode's own cursor).
	void drawCursorTrail(Graphics *g, Vector2 pos, float alphaMultiplier = 1.0f, bool secondTrail = false);
	void drawCursorRipples(Graphics *g);
	void addCursorRipple(Vector2 pos);
	// Game key pressed: the cursor pops to rova_cursor_expand_scale_multiplier; released: back to 1.
	void animateCursorExpand();
	void animateCursorShrink();
	// The marker where the player must click to continue after the pause menu, with its pulse.
	void drawContinue(Graphics *g, Vector2 cursor, float hitcircleDiameter);

	// The cursor images only, without trail or ripples.
	void drawCursorRaw(Graphics *g, Vector2 pos, float alphaMultiplier);
	// Adds the position to the list, draws the list (classic images or the smooth vertex array)
	// and lets expired points go.
	void drawCursorTrailInt(Graphics *g, Shader *trailShader, std::vector<CURSORTRAIL> &trail, Vector2 pos, float alphaMultiplier,
	                        bool emptyTrailFrame);
	// The trail points a new cursor position brings: one classic point every spacing, or smooth
	// points every step along the path from the last point.
	void addCursorTrailPosition(std::vector<CURSORTRAIL> &trail, Vector2 pos, bool emptyTrailFrame);
	// One image of the classic trail.
	void drawCursorTrailRaw(Graphics *g, float alpha, Vector2 pos);
	// Whether the trail is drawn smooth: always with a `cursormiddle`, else when forced.
	bool isCursorTrailSmooth() const;

	const std::vector<CURSORTRAIL> &getCursorTrail(bool secondTrail = false) const { return secondTrail ? m_cursorTrail2 : m_cursorTrail; }
	const std::vector<CURSORRIPPLE> &getCursorRipples() const { return m_cursorRipples; }
	float getCursorExpandScale() const { return m_fCursorExpandAnim; }
	Shader *getCursorTrailShader() const { return m_cursorTrailShader; }
	VertexArrayObject *getCursorTrailVAO() const { return m_cursorTrailVAO; }

	// ---- playfield border and warning arrows (RovaHUDPlayfield.cpp) ----------------------------
	// The border with the width int(rova_hud_playfield_border_size).
	void drawPlayfieldBorder(Graphics *g, Vector2 playfieldCenter, Vector2 playfieldSize, float hitcircleDiameter);
	// A frame borderSize pixels wide around the playfield enlarged by half a circle on every side,
	// 0x44ffffff at its inner edge and transparent at its outer one.
	void drawPlayfieldBorderInt(Graphics *g, Vector2 playfieldCenter, Vector2 playfieldSize, float hitcircleDiameter, float borderSize);
	// One `play-warningarrow` in the caller's colour. originLeft puts the unmirrored picture's left
	// edge on pos.x, else its right edge; flipHorizontally mirrors it about that edge.
	void drawWarningArrow(Graphics *g, Vector2 pos, bool flipHorizontally, bool originLeft = true);
	// The four arrows of a nearing break end, 28 base pixels in from the sides.
	void drawWarningArrows(Graphics *g);
	// The border's four quads as last filled: top, left, right, bottom.
	VertexArrayObject *getPlayfieldBorderVAO(int side) const { return side >= 0 && side < 4 ? m_borderVAOs[side] : nullptr; }

	// ---- the scrubbing timeline (RovaHUDTimeline.cpp) ----------------------------------------------
	// The timeline across the screen while seeking or watching a replay (RovaHUDTimeline.cpp):
	// breaks, position and times, the quick-seek point, the time under the cursor and the optional
	// strain graph. Nothing for a beatmap without objects.
	void drawScrubbingTimeline(Graphics *g, unsigned long beatmapTime, unsigned long beatmapLength, unsigned long beatmapLengthPlayable,
	                           unsigned long beatmapStartTimePlayable, float beatmapPercentFinishedPlayable,
	                           const std::vector<Vector2> &breaks);
	// ---- hit-error bar and target-practice heat map (RovaHUDHitErrorBar.cpp) ---------------------
	// Adds a judgement's line (fading over the hit or the miss fade time), lets expired lines go
	// and, over the cap, the oldest one.
	void addHitError(long delta, bool miss = false, bool misaim = false);
	void resetHitErrorBar();
	// The bar of a play: the visibility rules, then the windows of the beatmap's OD.
	void drawHitErrorBar(Graphics *g, RovaBeatmap *beatmap);
	// The bar at every enabled screen edge, with the unstable rate above the bottom one.
	void drawHitErrorBarInt(Graphics *g, float hitWindow300, float hitWindow100, float hitWindow50, float hitWindowMiss, int ur);
	// One bar centred on the current origin: the zones, the entries, the centre line.
	void drawHitErrorBarInternal(Graphics *g, float hitWindow300, float hitWindow100, float hitWindow50, float hitWindowMiss);
	// "%i UR" above the bar centred at (x, y), with a one-pixel shadow.
	void drawHitErrorBarUR(Graphics *g, float x, float y, int ur);
	void addTarget(float delta, float angle);
	void drawTargetHeatmap(Graphics *g, float hitcircleDiameter);
	// The heat map's colour for a distance from the circle centre (0 centre, 1 edge).
	static Color getTargetColor(float distance);
	// The zone height of the bar in pixels.
	static float getHitErrorBarZoneHeight();
	const std::vector<HITERROR> &getHitErrors() const { return m_hiterrors; }
	const std::vector<TARGET> &getTargets() const { return m_targets; }

	// ---- statistics, input overlay and progress pie (RovaHUDStatistics.cpp) ----------------------
	void drawStatistics(Graphics *g, int misses, int sliderbreaks, int maxPossibleCombo, float liveStars, float totalStars, int bpm,
	                    float ar, float cs, float od, float hp, int nps, int nd, int ur, float pp, float ppfc, float hitWindow300,
	                    int hitdeltaMin, int hitdeltaMax);
	// The seventeen lines in their order, empty where a line is switched off.
	static std::vector<EngineString> getStatisticLines(int misses, int sliderbreaks, int maxPossibleCombo, float liveStars,
	                                                   float totalStars, int bpm, float ar, float cs, float od, float hp, int nps, int nd,
	                                                   int ur, float pp, float ppfc, float hitWindow300, int hitdeltaMin, int hitdeltaMax);
	// One line in the title font, with its shadow to the lower right.
	void drawStatisticText(Graphics *g, const EngineString &text);
	void drawInputOverlay(Graphics *g, int numK1, int numK2, int numM1, int numM2);
	// Key 1 = K1, 2 = K2, 3 = M1, 4 = M2 pressed (down) or released.
	void animateInputoverlay(int key, bool down);
	void drawProgressPie(Graphics *g, float percent, bool waiting);
	float getInputOverlayScale(int i) const { return m_fInputoverlayScale[i]; }
	float getInputOverlayColor(int i) const { return m_fInputoverlayColor[i]; }
	VertexArrayObject *getProgressPieVAO() const { return m_progressPieVAO; }

	// ---- in-game scoreboard (RovaHUDScoreboard.cpp) ------------------------------------------------
	// One row's data, built fresh for every update.
	struct SCOREBOARD_ENTRY {
		EngineString name;
		int entryId = 0;  // the user id in a room; 0 for the own row, -1, -2 ... for stored scores
		int playerId = 0;
		int combo = 0;
		uint64_t score = 0;
		float accuracy = 0.0f;
		bool dead = false;
		bool highlight = false;
	};
	// 1 by accuracy, 2 by combo, anything else by score; always the greater first.
	struct SCOREBOARD_SORTING_COMPARATOR {
		int sortType = 0;
		bool operator()(const SCOREBOARD_ENTRY &a, const SCOREBOARD_ENTRY &b) const;
	};
	std::vector<SCOREBOARD_ENTRY> getCurrentScores();
	// Builds one row per current entry for the difficulty selected now.
	void resetScoreboard();
	// Re-ranks the rows built by the last reset.
	void updateScoreboard(bool animate);
	void drawScoreboard(Graphics *g);
	const std::vector<RovaScoreboardSlot *> &getScoreboardSlots() const { return m_scoreboardSlots; }
	RovaScoreboardSlot *getOwnScoreboardSlot() const { return m_ownScoreboardSlot; }

	// ---- values the draw derives, open to the options menu and to tests ----------------------------
	// The live-stars statistic: each skill's entry at min(index, size - 1), 0 for an empty list or
	// an index below 1.
	static double getLiveStars(const std::vector<double> &aimStars, const std::vector<double> &speedStars, int hitObjectIndex);
	// The timeline's breaks as fractions of the playable end (start + length); none when that is 0.
	static std::vector<Vector2> getBreakFractions(const RovaBeatmap *beatmap);

	float getAccuracyX() const { return m_fAccuracyXOffset; }
	float getAccuracyY() const { return m_fAccuracyYOffset; }
	float getScoreHeight() const { return m_fScoreHeight; }
	float getDisplayedFps() const { return m_fCurFps; }
	double getDisplayedHealth() const { return m_fHealth; }
	float getScoreBarBreakAnim() const { return m_fScoreBarBreakAnim; }
	float getKiScale() const { return m_fKiScaleAnim; }
	float getComboPop1() const { return m_fComboAnim1; }
	float getComboPop2() const { return m_fComboAnim2; }

private:
	RovaSkin *skin() const;
	// 1 - the beatmap's break background fade while the score bar hides in breaks, else 1.
	float getScorebarAlpha(const RovaBeatmap *beatmap) const;
	void drawStatisticsOfPlay(Graphics *g, RovaBeatmap *beatmap);
	void drawInputOverlayOfPlay(Graphics *g);
	void drawFirstPersonHitErrorBar(Graphics *g, RovaBeatmap *beatmap);
	void updateHealth(RovaBeatmap *beatmap);
	void updateFps();
	void drawSpinner(Graphics *g, Image *image, float baseLength);

	RovaScoreboardSlot *m_ownScoreboardSlot = nullptr;
	std::vector<RovaScoreboardSlot *> m_scoreboardSlots;
	KlFont *m_font = nullptr;

	float m_fAccuracyXOffset = 0.0f;
	float m_fAccuracyYOffset = 0.0f;
	float m_fScoreHeight = 0.0f;
	float m_fComboAnim1 = 0.0f;
	float m_fComboAnim2 = 0.0f;

	float m_fCurFps = 60.0f;
	float m_fCurFpsSmooth = 60.0f;
	float m_fFpsUpdate = 0.0f;

	std::vector<HITERROR> m_hiterrors;
	// K1, K2, M1, M2.
	float m_fInputoverlayScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
	float m_fInputoverlayColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};

	float m_fCursorExpandAnim = 1.0f;
	std::vector<CURSORTRAIL> m_cursorTrail;
	std::vector<CURSORTRAIL> m_cursorTrail2;
	Shader *m_cursorTrailShader = nullptr;
	VertexArrayObject *m_cursorTrailVAO = nullptr;
	std::vector<CURSORRIPPLE> m_cursorRipples;
	std::vector<TARGET> m_targets;

	// The playfield border's quads, created at its first draw and refilled at every one.
	VertexArrayObject *m_borderVAOs[4] = {nullptr, nullptr, nullptr, nullptr};

	double m_fHealth = 1.0;
	float m_fScoreBarBreakAnim = 0.0f;
	float m_fKiScaleAnim = 0.8f;

	// The progress pie's slices, created at its first draw and refilled at every one.
	VertexArrayObject *m_progressPieVAO = nullptr;
	// The difficulty whose stored scores the scoreboard ranks, as of the last reset.
	Md5HexDigest m_scoreboardMD5;
	// The first row of each entry id, so that a re-rank of a long list stays linear.
	std::unordered_map<int, RovaScoreboardSlot *> m_scoreboardSlotsById;

	// The scrubbing timeline's breaks, refilled at every draw.
	std::vector<Vector2> m_breaks;
};
