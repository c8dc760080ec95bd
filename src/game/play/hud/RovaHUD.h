// The HUD: everything drawn over a play (score, combo, health, hit-error bar, input overlay ...)
// and the cursor with its trail and ripples.
//
// Stand-in until the HUD issues (37, 38, 39) build it: it draws the frame-rate counter and the
// cursor as a dot; everything else does nothing.
#pragma once

#include "Rect.h"
#include "Vectors.h"
#include "screens/RovaScreen.h"

class KlFont;
class RovaBeatmap;

class RovaHUD : public RovaScreen {
public:
	explicit RovaHUD(Rova *app) : RovaScreen(app) {}

	void draw(Graphics *g) override { (void)g; }

	// The frame rate as a whole number with "fps", right-aligned in the bottom-right corner.
	void drawFps(Graphics *g, KlFont *font, float fps);
	// A white dot at the position, with the alpha; the trail arguments matter once the trail exists.
	void drawCursor(Graphics *g, Vector2 pos, float alphaMultiplier = 1.0f, bool secondTrail = false, bool updateAndDrawTrail = true);
	void drawCursorTrail(Graphics *g, Vector2 pos, float alphaMultiplier = 1.0f, bool secondTrail = false) {
		(void)g, (void)pos, (void)alphaMultiplier, (void)secondTrail;
	}
	void drawCursorRipples(Graphics *g) { (void)g; }
	void addCursorRipple(Vector2 pos) { (void)pos; }
	void animateCursorExpand() {}
	void animateCursorShrink() {}

	void drawLoadingSmall(Graphics *g) { (void)g; }
	void drawPlayfieldBorder(Graphics *g, Vector2 playfieldCenter, Vector2 playfieldSize, float hitcircleDiameter) {
		(void)g, (void)playfieldCenter, (void)playfieldSize, (void)hitcircleDiameter;
	}
	void drawHitErrorBar(Graphics *g, RovaBeatmap *beatmap) { (void)g, (void)beatmap; }
	void drawSkinnedScorebarBg(Graphics *g, float alpha, float breakAnim) { (void)g, (void)alpha, (void)breakAnim; }

	// The skip button's rectangle; empty while there is no skip button.
	Rect getSkipClickRect() const { return Rect(); }

	void addHitError(long delta, bool miss = false, bool misaim = false) { (void)delta, (void)miss, (void)misaim; }
	void resetHitErrorBar() {}
	void addTarget(float delta, float angle) { (void)delta, (void)angle; }
	void animateCombo() {}
	void animateInputoverlay(int key, bool down) { (void)key, (void)down; }
	void animateKiBulge() {}
	void animateKiExplode() {}
	void resetScoreboard() {}
	void updateScoreboard(bool animate) { (void)animate; }
};
