// The playfield of the beatmap being played: the mapping from playfield coordinates to screen
// pixels with every mod that moves it, and the drawing of a play (background, border, follow
// points, hit objects in their two passes).
#include <algorithm>
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "audio/Sound.h"
#include "data/RovaBackgroundImageCache.h"
#include "data/RovaBackgroundStarCacheLoader.h"
#include "data/RovaGameRules.h"
#include "online/ParloSession.h"
#include "play/RovaBeatmap.h"
#include "play/RovaBeatmapSettings.h"
#include "play/RovaHitObject.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"

namespace {

// Settings of the HUD's files, looked up once.
const ConVarRef rova_draw_scorebarbg_ref("rova_draw_scorebarbg");
const ConVarRef rova_hud_scorebar_hide_during_breaks_ref("rova_hud_scorebar_hide_during_breaks");
const ConVarRef fprova_draw_scorebarbg_on_top_ref("fprova_draw_scorebarbg_on_top");

// With y growing downwards a positive angle turns clockwise on screen: (1, 0) about the origin by
// 90 degrees becomes (0, 1).
Vector2 rotateAbout(Vector2 p, Vector2 centre, float degrees) {
	const float r = degrees * static_cast<float>(M_PI) / 180.0f;
	const float c = std::cos(r), s = std::sin(r);
	const Vector2 d = p - centre;
	return Vector2(centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c);
}

// The square playfield mapped onto a disc (offsets from the middle, half sizes hw and hh).
void mapOntoDisc(float &dx, float &dy, float hw, float hh) {
	// Offsets beyond the half size are clamped, so the square roots below never see less than 0.5.
	// A corner (u = v = 1) is pulled in to about 0.707 of each half size, while the middle of an
	// edge (u = 1, v = 0) stays where it is.
	const float u = std::clamp(dx / hw, -1.0f, 1.0f), v = std::clamp(dy / hh, -1.0f, 1.0f);
	dx = hw * u * std::sqrt(1.0f - v * v / 2.0f);
	dy = hh * v * std::sqrt(1.0f - u * u / 2.0f);
}

}  // namespace

// Hard Rock flips the playfield vertically; the mirror settings flip it again on either axis.
Vector2 RovaBeatmap::flipPlayfield(Vector2 coords) const {
	// The horizontal mirror flips y and the vertical one flips x, as each is named after its axis.
	// Hard Rock together with the horizontal mirror cancels out.
	const float W = RovaGameRules::PLAYFIELD_WIDTH, H = RovaGameRules::PLAYFIELD_HEIGHT;
	if (m_rova != nullptr && m_rova->getModHR()) coords.y = H - coords.y;
	if (rova_playfield_mirror_horizontal.getBool()) coords.y = H - coords.y;
	if (rova_playfield_mirror_vertical.getBool()) coords.x = W - coords.x;
	return coords;
}

void RovaBeatmap::updatePlayfieldMetrics() {
	// The playfield lives in the game's own internal resolution, as the rules and the mouse do.
	const Vector2 screen = rovaGetScreenSize();
	// The coordinate conversions below read these stored values and not the screen, so this has to
	// run again after the resolution changes and before anything is converted.
	m_fScaleFactor = RovaGameRules::getPlayfieldScaleFactor(screen);
	m_vPlayfieldSize = RovaGameRules::getPlayfieldSize(screen);
	m_vPlayfieldOffset = RovaGameRules::getPlayfieldOffset(screen);
	m_vPlayfieldCenter = RovaGameRules::getPlayfieldCenter(screen);
}

// The order of the steps matters: flip, wobble, rotation, clamp to the edges, fail animation,
// disc, stretch, and last the scale and offset to pixels. From the clamp on, the work is done on
// offsets from the middle.
Vector2 RovaBeatmap::rovaCoords2Pixels(Vector2 coords) const {
	const float W = RovaGameRules::PLAYFIELD_WIDTH, H = RovaGameRules::PLAYFIELD_HEIGHT;
	const Vector2 middle(W / 2.0f, H / 2.0f);
	coords = flipPlayfield(coords);

	const bool wobble = rova_mod_wobble.getBool(), wobble2 = rova_mod_wobble2.getBool();
	if (wobble || wobble2) {
		const float speed = getSpeedMultiplier();
		// The music position advances at the play's speed, so dividing by it keeps the wobble at
		// the same pace in real time: at 1.5x, 1.5 s of music pass in one second and f * t is
		// still 1. Below a speed of 0.05 the factor is held at 20, which also avoids dividing by
		// zero.
		const float f = m_music == nullptr ? 1.0f : (speed < 0.05f ? 20.0f : 1.0f / speed);
		const float t = static_cast<float>(m_iCurMusicPos) / 1000.0f;
		const float A = rova_mod_wobble_strength.getFloat(), F = rova_mod_wobble_frequency.getFloat();
		if (wobble) {
			coords.x += A * std::sin(F * f * t * 5.0f);
			coords.y += A * std::sin(F * t * 4.0f * f);
		}
		// This shift grows with the distance from the middle, so the middle itself stays still:
		// 100 units away, with A * sin at 0.4, a point moves by 10. With both wobbles on it works
		// on coordinates the first has already moved.
		if (wobble2) {
			coords.x += A * std::sin(F * f * t * 5.0f) * (coords.x - middle.x) * 0.25f;
			coords.y += A * std::sin(F * t * 3.0f * f) * (coords.y - middle.y) * 0.25f;
		}
	}

	const float rotation = rova_playfield_rotation.getFloat() + m_fWobbleRotation;
	if (rotation != 0.0f) coords = rotateAbout(coords, middle, rotation);

	float dx = coords.x - middle.x, dy = coords.y - middle.y;
	// A wobble can push objects out of the playfield, so they are held at its edge here, after the
	// rotation. Without a wobble, coordinates outside the playfield are left as they are.
	if (wobble || wobble2) {
		if (coords.x < 0.0f) dx = -middle.x;
		if (coords.x > W) dx = middle.x;
		if (coords.y < 0.0f) dy = -middle.y;
		if (coords.y > H) dy = middle.y;
	}

	if (m_bFailed) {
		// The square makes the fall start slowly and speed up as m_fFailAnim goes from 1 to 0. At
		// 0.5, a is 0.25, giving a turn of 15 degrees and a drop of 0.3125 H; at 0 it is 60
		// degrees and 1.25 H.
		const float a = (1.0f - m_fFailAnim) * (1.0f - m_fFailAnim);
		const Vector2 turned = rotateAbout(Vector2(dx, dy), Vector2(), a * 60.0f);
		dx = turned.x + a * W * 0.25f;
		dy = turned.y + a * H * 1.25f;
	}

	if (rova_playfield_circular.getBool()) mapOntoDisc(dx, dy, middle.x, middle.y);

	// A stretch setting of 0 means normal size, hence the + 1. The middle is added back after the
	// stretch, so the playfield grows around its middle and not from its corner.
	return Vector2(m_fScaleFactor * ((rova_playfield_stretch_x.getFloat() + 1.0f) * dx + middle.x) + m_vPlayfieldOffset.x,
	               m_fScaleFactor * ((rova_playfield_stretch_y.getFloat() + 1.0f) * dy + middle.y) + m_vPlayfieldOffset.y);
}

// Applies just the flip, the disc and the stretch, and returns offsets from the playfield's middle
// in playfield units. Wobble, rotation, fail animation, scale and screen offset are left out, so
// the result can't be mixed with that of rovaCoords2Pixels.
Vector2 RovaBeatmap::rovaCoords2VertexSpace(Vector2 coords) const {
	const Vector2 middle(RovaGameRules::PLAYFIELD_WIDTH / 2.0f, RovaGameRules::PLAYFIELD_HEIGHT / 2.0f);
	coords = flipPlayfield(coords);
	float dx = coords.x - middle.x, dy = coords.y - middle.y;
	if (rova_playfield_circular.getBool()) mapOntoDisc(dx, dy, middle.x, middle.y);
	return Vector2((rova_playfield_stretch_x.getFloat() + 1.0f) * dx, (rova_playfield_stretch_y.getFloat() + 1.0f) * dy);
}

// Undoes the scale and the offset alone. It is the inverse of rovaCoords2Pixels when no flip,
// wobble, rotation, disc, stretch or fail animation is active. A scale of zero, as before the
// metrics are set, gives the default vector instead of a division by zero.
Vector2 RovaBeatmap::pixels2RovaCoords(Vector2 pixels) const {
	if (m_fScaleFactor == 0.0f) return Vector2();
	return (pixels - m_vPlayfieldOffset) / m_fScaleFactor;
}

// ---- drawing ----------------------------------------------------------------------------------------------

void RovaBeatmap::draw(Graphics *g) {
	if (!(m_bIsPlaying || m_bIsPaused || m_bContinueScheduled || m_bIsWaiting) || m_selectedDifficulty == nullptr || m_music == nullptr) return;

	drawBackground(g);
	RovaHUD *hud = m_rova != nullptr ? m_rova->getHUD() : nullptr;
	// While loading, the background and the progress texts are all that is drawn; the return at
	// the end of this block keeps the hit objects off the screen.
	if (isLoading()) {
		if (hud != nullptr) hud->drawLoadingSmall(g);
		KlFont *font = m_rova != nullptr ? m_rova->getSubTitleFont() : nullptr;
		const Vector2 screen = rovaGetScreenSize();
		// Positions are cut to whole pixels to keep the text sharp. The font is used unchecked in
		// here, so callers test it for null first.
		const auto centred = [&](const EngineString &text, float y) {
			g->pushTransform();
			g->translate(static_cast<float>(static_cast<int>(screen.x / 2.0f - font->getStringWidth(text) / 2.0f)), static_cast<float>(static_cast<int>(y)));
			g->drawString(font, text);
			g->popTransform();
		};
		const bool starCacheLoading = isLiveStarsDrawn() && isStarCacheLoading();
		// The message waits for the timeout, so a short calculation doesn't make it flash up.
		if (font != nullptr && starCacheLoading && engine->getTimeRunning() > m_fPPLiveTimeoutTime) {
			const size_t count = m_hitObjects.size();
			// Progress is counted in hit objects: 50 of 200 gives 25%. An empty beatmap counts as
			// done, which avoids dividing by zero.
			const int percent = count == 0 ? 100 : static_cast<int>(std::lround(100.0 * m_starCacheLoader->getProgress() / static_cast<double>(count)));
			g->setColor(0x44ffffff);
			centred(EngineString::format("Calculating stars for realtime pp/stars (%i%%) ...", percent), screen.y - font->getHeight() - 25.0f);
			centred(EngineString("(To get rid of this delay, disable [Draw Statistics: pp/Stars***])"), screen.y - 15.0f);
		}
		// Once our own loading is done, a match still waits for the other players.
		if (font != nullptr && !isLoadingItself() && parlo.is_playing_a_multi_map() && !parlo.room.all_players_loaded) {
			g->setColor(0x44ffffff);
			centred(EngineString("Waiting for players ..."), screen.y - font->getHeight() - 15.0f);
		}
		return;
	}

	if (hud != nullptr && rova_draw_playfield_border.getBool() && !rova_mod_fps.getBool())
		hud->drawPlayfieldBorder(g, m_vPlayfieldCenter, m_vPlayfieldSize, m_fHitcircleDiameter);
	if (hud != nullptr && !(m_rova_mod_fprova_ref != nullptr && m_rova_mod_fprova_ref->getBool())) hud->drawHitErrorBar(g, this);
	if (rova_mod_fps.getBool()) {
		g->setColor(0xff777777);
		// Both bars are 31 pixels long, 15 to either side of the centre pixel, so the cross has a
		// true middle.
		const int cx = static_cast<int>(m_vPlayfieldCenter.x), cy = static_cast<int>(m_vPlayfieldCenter.y);
		g->fillRect(cx - 15, cy, 31, 1);
		g->fillRect(cx, cy - 15, 1, 31);
	}
	// Follow points go first so that the hit objects cover them.
	if (rova_draw_followpoints.getBool() && !rova_mod_orvane.getBool()) drawFollowPoints(g);
	if (rova_draw_hitobjects.getBool()) drawHitObjects(g);
}

void RovaBeatmap::drawBackground(Graphics *g) {
	const Vector2 screen = rovaGetScreenSize();

	// The beatmap's own image, dimmed, lighter during breaks, covering the screen.
	RovaBackgroundImageCache *images = m_rova != nullptr ? m_rova->getBackgroundImageCache() : nullptr;
	if (rova_draw_beatmap_background_image.getBool() && images != nullptr) {
		Image *image = images->getLoadBackgroundImage(m_selectedDifficulty);
		const float dim = rova_background_dim.getFloat();
		// A fully dimmed image would be black, so it is skipped unless a break is lightening it.
		if (image != nullptr && image->isReady() && image->getWidth() > 0 && image->getHeight() > 0 && (dim < 1.0f || m_fBreakBackgroundFade > 0.0f)) {
			// A break adds less light the stronger the dim is: at dim 0.7 the image has 0.3
			// outside a break and 0.3 + 0.6 = 0.9 at full fade, while at dim 1.0 it reaches 0.3.
			const float grey = std::clamp(1.0f - dim + m_fBreakBackgroundFade * std::clamp(1.0f - (dim - 0.3f), 0.0f, 1.0f), 0.0f, 1.0f);
			const int level = static_cast<int>(grey * 255.0f);
			g->setColor(COLOR(255, level, level, level));
			// The larger ratio covers the whole screen and lets the rest run over: a 1000 x 1000
			// image on 1920 x 1080 is scaled by 1.92.
			const float scale = std::max(screen.x / static_cast<float>(image->getWidth()), screen.y / static_cast<float>(image->getHeight()));
			g->pushTransform();
			g->scale(scale, scale);
			g->translate(static_cast<float>(static_cast<int>(screen.x / 2.0f)), static_cast<float>(static_cast<int>(screen.y / 2.0f)));
			g->drawImage(image);
			g->popTransform();
		}
	}

	const float b = rova_background_brightness.getFloat();
	// This plain colour is painted over the image. With a break fade of 0 it is opaque and hides
	// the image, and it becomes clear as the fade nears 1.
	if (b > 0.0f) {
		const auto channel = [b](const ConVar &cv) { return std::clamp(static_cast<int>(cv.getFloat() * b), 0, 255); };
		g->setColor(COLOR(255, channel(rova_background_color_r), channel(rova_background_color_g), channel(rova_background_color_b)));
		g->setAlpha(1.0f - m_fBreakBackgroundFade);
		g->fillRect(0, 0, static_cast<int>(screen.x), static_cast<int>(screen.y));
	}
	RovaHUD *hud = m_rova != nullptr ? m_rova->getHUD() : nullptr;
	const bool drawHud = m_rova_draw_hud_ref == nullptr || m_rova_draw_hud_ref->getBool();
	const bool firstPersonOnTop = (m_rova_mod_fprova_ref != nullptr && m_rova_mod_fprova_ref->getBool()) &&
	                              fprova_draw_scorebarbg_on_top_ref.getBool(false);
	// Drawn as part of the background, the scorebar's backing ends up beneath the hit objects.
	// When first person wants it on top, it is left out here.
	if (hud != nullptr && drawHud && rova_draw_scorebarbg_ref.getBool(true) && !firstPersonOnTop)
		hud->drawSkinnedScorebarBg(g, 1.0f, rova_hud_scorebar_hide_during_breaks_ref.getBool(true) ? m_fBreakBackgroundFade : 0.0f);
}

void RovaBeatmap::drawHitObjects(Graphics *g) {
	const long c = m_iJudgingTime;
	const bool pvs = rova_pvs.getBool();
	const long W = getVisibleWindow();
	// An object leaves the window once it is finished and ended more than W ago: at c = 10000 and
	// W = 1000, one that ended at 8900 is dropped. An unfinished object is kept however old it is.
	const auto before = [&](const RovaHitObject *o) { return pvs && o->isFinished() && o->getEndTime() < c - W; };
	const auto after = [&](const RovaHitObject *o) { return pvs && o->getTime() > c + W; };
	const std::vector<RovaHitObject *> &objects = m_hitObjectsSortedByEndTime;

	// First pass from the last to the first, so that earlier objects end up on top.
	if (!rova_draw_reverse_order.getBool()) {
		for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
			if (after(*it)) continue;
			// The list is sorted by end time, so the objects still to come on this backward walk
			// end no later than this one.
			if (before(*it)) break;
			(*it)->draw(g);
		}
	} else {
		for (RovaHitObject *o : objects) {
			if (before(o)) continue;
			if (after(o)) break;
			o->draw(g);
		}
	}
	// The second pass starts after the first is complete, so what draw2 paints lies over
	// everything from draw, whichever order that used.
	for (RovaHitObject *o : objects) {
		if (before(o)) continue;
		if (after(o)) break;
		o->draw2(g);
	}
}

void RovaBeatmap::drawFollowPoints(Graphics *g) {
	RovaSkin *skin = getSkin();
	// A line needs two objects, and a negative start index would wrap to a huge number in the cast
	// to size_t below.
	if (skin == nullptr || skin->followPoint == nullptr || m_hitObjects.size() < 2 || m_iFollowPointStartIndex < 0) return;

	const float speed = m_rova != nullptr ? m_rova->getSpeedMultiplier() : 1.0f;
	const float animationSpeed = m_rova != nullptr ? m_rova->getAnimationSpeedMultiplier() : 1.0f;
	// Turns real durations into music time: at 1.5x with normal animation speed, 800 ms become
	// 1200 ms of music, which still take 800 ms to pass.
	const float r = animationSpeed != 0.0f ? speed / animationSpeed : 1.0f;
	float approach = rova_followpoints_approachtime.getFloat();
	if (rova_followpoints_clamp.getBool()) approach = std::min(approach, RovaGameRules::getApproachTime(*this));
	const long fadeIn = static_cast<long>(approach * r);
	const float fadeOut = rova_followpoints_prevfadetime.getFloat() * r;
	// The lower limit of 0.1 keeps the step above zero. Should rounding still give 0, the check
	// before the inner loop skips the pair, as a zero step would never end.
	const float spacing = std::round(Rova::getResolutionScaledLength(m_rova, 32.0f) * std::max(0.1f, rova_followpoints_separation_multiplier.getFloat()));
	const long c = m_iJudgingTime;
	const Vector2 screen = rovaGetScreenSize();
	const float baseWidth = skin->followPoint->getSizeBaseRaw().x;
	// A point is an eighth of the circle's diameter wide: with a diameter of 128 and an image 16
	// wide, the scale is 1.
	const float scale = baseWidth > 0.0f ? m_fHitcircleDiameter * 0.125f / baseWidth * rova_followpoints_scale_multiplier.getFloat() : 1.0f;

	for (size_t i = static_cast<size_t>(m_iFollowPointStartIndex); i + 1 < m_hitObjects.size(); i++) {
		RovaHitObject *previous = m_hitObjects[i];
		RovaHitObject *next = m_hitObjects[i + 1];
		if (next->getTime() >= c + fadeIn) break;
		if ((next->isSpinner() || previous->isSpinner()) && !rova_followpoints_connect_spinners.getBool()) continue;
		if (previous->isEndOfCombo() && !rova_followpoints_connect_combos.getBool()) continue;

		const long previousEnd = previous->getEndTime();
		const Vector2 from = rovaCoords2Pixels(previous->getRawPosAt(previousEnd + 1));
		const Vector2 to = rovaCoords2Pixels(next->getRawPosAt(next->getTime()));
		const Vector2 d = to - from;
		const float distance = d.length();
		if (distance <= 0.0f || spacing <= 0.0f) continue;
		const float degrees = std::atan2(d.y, d.x) * 180.0f / static_cast<float>(M_PI);

		// Leaves a gap at both circles: with a spacing of 32 and a distance of 200, points sit at
		// 48, 80, 112 and 144, since 176 is past the limit of 168.
		for (float j = 1.5f * spacing; j < distance - spacing; j += spacing) {
			const float p = j / distance;
			// T is the moment the play would pass this point. Between 1000 and 1600, the point at
			// 48 of 200 gets 1000 + 0.24 * 600 = 1144. It fades in during the fadeIn ms before T
			// and fades out after it.
			const long T = std::lround(static_cast<double>(previousEnd) + p * static_cast<double>(next->getTime() - previousEnd));
			float alpha;
			if (c < T - fadeIn || static_cast<float>(c) > static_cast<float>(T) + fadeOut) continue;
			if (c <= T)
				alpha = fadeIn > 0 ? static_cast<float>(c - (T - fadeIn)) / static_cast<float>(fadeIn) : 1.0f;
			else
				alpha = fadeOut > 0.0f ? 1.0f - static_cast<float>(c - T) / fadeOut : 0.0f;
			Vector2 pos = from + d * p;
			float pointScale = scale;
			if (rova_followpoints_anim.getBool() && c <= T && fadeIn > 0) {
				const float t = std::clamp(static_cast<float>(c - (T - fadeIn)) / static_cast<float>(fadeIn), 0.0f, 1.0f);
				// Ease-out: halfway through the fade-in, e is 0.75, so the point lags by 2.5% of
				// the line and is 1.125 times its size. At T it has reached its own place and
				// size.
				const float e = -(t - 2.0f) * t;
				pos = pos - d * (0.1f * (1.0f - e));
				pointScale *= 1.5f - 0.5f * e;
			}
			if (pos.x < -screen.x || pos.x > 2.0f * screen.x || pos.y < -screen.y || pos.y > 2.0f * screen.y) continue;
			// All points share one skin image, so its time offset has to be set again before each
			// draw.
			skin->followPoint->setAnimationTimeOffset(skin->animationSpeedMultiplier, T);
			g->setColor(0xffffffff);
			g->setAlpha(std::clamp(alpha, 0.0f, 1.0f));
			g->pushTransform();
			g->rotate(degrees);
			skin->followPoint->draw(g, pos, pointScale);
			g->popTransform();
		}
	}
}
