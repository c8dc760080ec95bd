// The player's cursor as the skin draws it: `cursor` with its rotation and press expansion,
// `cursormiddle` on top, a fading trail behind it and ripples where the game keys were pressed,
// and the continue marker shown after the pause menu.
//
// The trail has two forms. The classic trail lays one `cursortrail` image every few milliseconds
// of movement and draws each on its own. The smooth trail spaces points along the path by
// distance and draws them all as one vertex array through the "cursortrail" shader, which reads
// each vertex's z as its point's alpha. Skins with a `cursormiddle` get the smooth trail.
#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "play/RovaBeatmap.h"
#include "play/RovaFPRovaMode.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "renderer/Shader.h"
#include "renderer/VertexArrayObject.h"

// ---- settings ------------------------------------------------------------------------------------

ConVar rova_automatic_cursor_size("rova_automatic_cursor_size", false, FCVAR_NONE);
ConVar rova_cursor_alpha("rova_cursor_alpha", 1.0f, FCVAR_NONE);
ConVar rova_cursor_scale("rova_cursor_scale", 1.0f, FCVAR_NONE);
ConVar rova_cursor_expand_scale_multiplier("rova_cursor_expand_scale_multiplier", 1.3f, FCVAR_NONE);
ConVar rova_cursor_expand_duration("rova_cursor_expand_duration", 0.1f, FCVAR_NONE);
ConVar rova_cursor_trail_scale("rova_cursor_trail_scale", 1.0f, FCVAR_NONE);
ConVar rova_cursor_trail_length("rova_cursor_trail_length", 0.17f, FCVAR_NONE);
ConVar rova_cursor_trail_spacing("rova_cursor_trail_spacing", 0.015f, FCVAR_NONE);
ConVar rova_cursor_trail_alpha("rova_cursor_trail_alpha", 1.0f, FCVAR_NONE);
ConVar rova_cursor_trail_smooth_force("rova_cursor_trail_smooth_force", false, FCVAR_NONE);
ConVar rova_cursor_trail_smooth_length("rova_cursor_trail_smooth_length", 0.5f, FCVAR_NONE);
ConVar rova_cursor_trail_smooth_div("rova_cursor_trail_smooth_div", 4.0f, FCVAR_NONE);
ConVar rova_cursor_trail_expand("rova_cursor_trail_expand", true, FCVAR_NONE);
ConVar rova_cursor_ripple_duration("rova_cursor_ripple_duration", 0.7f, FCVAR_NONE);
ConVar rova_cursor_ripple_alpha("rova_cursor_ripple_alpha", 1.0f, FCVAR_NONE);
ConVar rova_cursor_ripple_additive("rova_cursor_ripple_additive", true, FCVAR_NONE);
ConVar rova_cursor_ripple_anim_start_scale("rova_cursor_ripple_anim_start_scale", 0.05f, FCVAR_NONE);
ConVar rova_cursor_ripple_anim_end_scale("rova_cursor_ripple_anim_end_scale", 0.5f, FCVAR_NONE);
ConVar rova_cursor_ripple_anim_start_fadeout_delay("rova_cursor_ripple_anim_start_fadeout_delay", 0.0f, FCVAR_NONE);
ConVar rova_cursor_ripple_tint_r("rova_cursor_ripple_tint_r", 255, FCVAR_NONE);
ConVar rova_cursor_ripple_tint_g("rova_cursor_ripple_tint_g", 255, FCVAR_NONE);
ConVar rova_cursor_ripple_tint_b("rova_cursor_ripple_tint_b", 255, FCVAR_NONE);
ConVar rova_draw_cursor_trail("rova_draw_cursor_trail", true, FCVAR_NONE);

// Settings of the HUD's main file.
extern ConVar rova_draw_cursor_ripples;
extern ConVar rova_cursor_trail_max_size;

namespace {

const ConVarRef rova_mod_fprova_cursor_ref("rova_mod_fprova");

float now() { return static_cast<float>(engine->getTime()); }

bool isMissing(const Image *image) { return image == nullptr || image == RovaSkin::missingTexture; }

// The trail's point limit; a negative setting holds no points.
size_t maxTrailSize() { return static_cast<size_t>(std::max(0, rova_cursor_trail_max_size.getInt())); }

}  // namespace

// ---- size --------------------------------------------------------------------------------------------

float RovaHUD::getCursorScaleFactor() const {
	float base = 1.0f;
	if (rova_automatic_cursor_size.getBool() && m_rova != nullptr && m_rova->isInPlayMode()) {
		if (const RovaBeatmap *beatmap = m_rova->getSelectedBeatmap()) base = 1.0f - (beatmap->getCS() - 4.0f) * 0.7f / 5.0f;
	}
	return base * static_cast<float>(static_cast<int>(Rova::getInternalResolution().y)) / 768.0f;
}

bool RovaHUD::isCursorTrailSmooth() const {
	const RovaSkin *s = skin();
	if (s == nullptr || isMissing(s->cursorMiddle)) return rova_cursor_trail_smooth_force.getBool();
	return true;
}

// ---- cursor --------------------------------------------------------------------------------------------

void RovaHUD::drawCursor(Graphics *g, Vector2 pos, float alphaMultiplier, bool secondTrail, bool updateAndDrawTrail) {
	const bool firstPersonPlay = rova_mod_fprova_cursor_ref.getBool(false) && m_rova->isInPlayMode();
	if (rova_draw_cursor_ripples.getBool() && !firstPersonPlay) drawCursorRipples(g);
	if (updateAndDrawTrail)
		drawCursorTrailInt(g, m_cursorTrailShader, secondTrail ? m_cursorTrail2 : m_cursorTrail, pos, alphaMultiplier, false);
	drawCursorRaw(g, pos, alphaMultiplier);
}

void RovaHUD::drawCursorTrail(Graphics *g, Vector2 pos, float alphaMultiplier, bool secondTrail) {
	// The first-person mode puts the cursor at the screen centre on frames where its view ray
	// misses the playfield; those frames add nothing to the trail.
	const RovaFPRovaMode *firstPerson = m_rova->getFPRovaMode();
	const bool emptyTrailFrame = rova_mod_fprova_cursor_ref.getBool(false) && m_rova->isInPlayMode() && firstPerson != nullptr &&
	                             !firstPerson->isViewRayOnPlayfield();
	drawCursorTrailInt(g, m_cursorTrailShader, secondTrail ? m_cursorTrail2 : m_cursorTrail, pos, alphaMultiplier, emptyTrailFrame);
}

void RovaHUD::drawCursorRaw(Graphics *g, Vector2 pos, float alphaMultiplier) {
	RovaSkin *s = skin();
	if (s == nullptr || s->cursor == nullptr) return;

	float f = getCursorScaleFactor();
	if (s->isCursor2x) f *= 0.5f;
	const float fe = s->cursorExpand ? f * m_fCursorExpandAnim : f;
	const float userScale = rova_cursor_scale.getFloat();
	const float alpha = rova_cursor_alpha.getFloat() * alphaMultiplier;

	g->setColor(0xffffffff);
	g->setAlpha(alpha);
	g->pushTransform();
	{
		g->scale(userScale * fe, userScale * fe);
		// Without CursorCentre the image's top-left corner is the hot spot, and it turns about it.
		if (!s->cursorCentre)
			g->translate(static_cast<float>(s->cursor->getWidth()) / 2.0f * userScale * fe,
			             static_cast<float>(s->cursor->getHeight()) / 2.0f * userScale * fe);
		if (s->cursorRotate) g->rotate(std::fmod(static_cast<float>(engine->getTime()) * 37.0f, 360.0f), 0, 0, 1);
		g->translate(pos.x, pos.y, 0.0f);
		g->drawImage(s->cursor);
	}
	g->popTransform();

	// The middle never expands and never turns.
	if (isMissing(s->cursorMiddle)) return;
	g->setColor(0xffffffff);
	g->setAlpha(alpha);
	g->pushTransform();
	{
		g->scale(userScale * f, userScale * f);
		g->translate(pos.x, pos.y, 0.05f);
		if (!s->cursorCentre)
			g->translate(static_cast<float>(s->cursorMiddle->getWidth()) / 2.0f * userScale * f,
			             static_cast<float>(s->cursorMiddle->getHeight()) / 2.0f * userScale * f);
		g->drawImage(s->cursorMiddle);
	}
	g->popTransform();
}

void RovaHUD::animateCursorExpand() {
	m_fCursorExpandAnim = 1.0f;
	anim->moveQuadOut(&m_fCursorExpandAnim, rova_cursor_expand_scale_multiplier.getFloat(), rova_cursor_expand_duration.getFloat(), 0.0f,
	                  true);
}

void RovaHUD::animateCursorShrink() {
	anim->moveQuadOut(&m_fCursorExpandAnim, 1.0f, rova_cursor_expand_duration.getFloat(), 0.0f, true);
}

// ---- trail ---------------------------------------------------------------------------------------------

void RovaHUD::addCursorTrailPosition(std::vector<CURSORTRAIL> &trail, Vector2 pos, bool emptyTrailFrame) {
	if (emptyTrailFrame) return;
	RovaSkin *s = skin();
	if (s == nullptr) return;

	// Far off-screen positions (a cursor parked outside the window) leave no trail.
	const Vector2 screen = Rova::getInternalResolution();
	const float w = static_cast<float>(static_cast<int>(screen.x));
	const float h = static_cast<float>(static_cast<int>(screen.y));
	if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
	if (pos.x < -w || pos.x > 2.0f * w || pos.y < -h || pos.y > 2.0f * h) return;

	const bool smooth = isCursorTrailSmooth();
	const float expand = s->cursorExpand && rova_cursor_trail_expand.getBool() ? m_fCursorExpandAnim : 1.0f;
	const float t = now();
	CURSORTRAIL point;
	point.pos = pos;
	point.alpha = 1.0f;
	point.scale = rova_cursor_trail_scale.getFloat() * expand;
	point.time = t + (smooth ? rova_cursor_trail_smooth_length.getFloat() : rova_cursor_trail_length.getFloat());

	const size_t max = maxTrailSize();
	if (trail.empty()) {
		trail.push_back(point);
	} else if (!smooth) {
		CURSORTRAIL &last = trail.back();
		// A new image once the spacing since the last one has passed; a resting cursor refreshes
		// its last image instead, so the newest one never fades while the cursor stands still.
		if (t > last.time - rova_cursor_trail_length.getFloat() + rova_cursor_trail_spacing.getFloat()) {
			if (last.pos == pos) {
				last.time = point.time;
				last.alpha = 1.0f;
				last.scale = point.scale;
			} else {
				trail.push_back(point);
			}
		}
	} else {
		const CURSORTRAIL last = trail.back();
		const Vector2 delta = pos - last.pos;
		const float dist = delta.length();

		float imageScale = getCursorScaleFactor();
		if (s->isCursorTrail2x) imageScale *= 0.5f;
		const float size = static_cast<float>(s->cursorTrail != nullptr ? s->cursorTrail->getWidth() : 0) * imageScale *
		                   rova_cursor_trail_scale.getFloat() * expand * rova_cursor_scale.getFloat();
		const float step = size / rova_cursor_trail_smooth_div.getFloat();
		// A step of 0 (no image width, a scale or the divider at 0) or a non-finite one spaces
		// nothing: no point is inserted.
		if (std::isfinite(step) && step > 0.0f) {
			const double steps = std::floor(static_cast<double>(dist) / static_cast<double>(step));
			const long long count = steps < 1e12 ? static_cast<long long>(steps) : static_cast<long long>(1e12);
			if (count > 0) {
				const Vector2 direction = dist * dist < 1e-6f ? delta : delta / dist;
				// A long jump keeps only the points nearest the new position: half the limit for
				// jumps up to one and a half times it; beyond that never more than the limit,
				// which is what the expiry below would keep of a longer run.
				const long long half = static_cast<long long>(max / 2);
				long long start = 0;
				if (count - half >= 0) start = std::min(count - half, static_cast<long long>(max));
				start = std::max(start, count - static_cast<long long>(max));
				for (long long i = start + 1; i <= count; i++) {
					const float fraction = static_cast<float>(static_cast<double>(i) / static_cast<double>(count));
					CURSORTRAIL p;
					p.pos = last.pos + direction * (step * static_cast<float>(i));
					p.time = last.time + (point.time - last.time) * fraction;
					p.scale = last.scale + (point.scale - last.scale) * fraction;
					p.alpha = 1.0f;
					trail.push_back(p);
				}
			}
		}
	}

	if (trail.size() > max) trail.erase(trail.begin(), trail.begin() + static_cast<std::ptrdiff_t>(trail.size() - max));
}

void RovaHUD::drawCursorTrailInt(Graphics *g, Shader *trailShader, std::vector<CURSORTRAIL> &trail, Vector2 pos, float alphaMultiplier,
                                 bool emptyTrailFrame) {
	RovaSkin *s = skin();
	Image *image = s != nullptr ? s->cursorTrail : nullptr;
	const float t = now();

	if (rova_draw_cursor_trail.getBool() && image != nullptr && image->isReady()) {
		const bool smooth = isCursorTrailSmooth();
		float imageScale = getCursorScaleFactor();
		if (s->isCursorTrail2x) imageScale *= 0.5f;
		const float width = static_cast<float>(image->getWidth()) * imageScale * rova_cursor_scale.getFloat();
		const float height = static_cast<float>(image->getHeight()) * imageScale * rova_cursor_scale.getFloat();

		if (smooth && m_cursorTrailVAO != nullptr) m_cursorTrailVAO->clear();
		addCursorTrailPosition(trail, pos, emptyTrailFrame);
		const float length = smooth ? rova_cursor_trail_smooth_length.getFloat() : rova_cursor_trail_length.getFloat();
		const float trailAlpha = rova_cursor_trail_alpha.getFloat();

		for (auto point = trail.rbegin(); point != trail.rend(); ++point) {
			// A length of 0 or less has no fade to be part of: the point is gone.
			const float a = length > 0.0f ? std::clamp((point->time - t) / length * alphaMultiplier, 0.0f, 1.0f) : 0.0f;
			point->alpha = a * trailAlpha;
			if (!smooth) {
				if (point->alpha > 0.0f) drawCursorTrailRaw(g, point->alpha, point->pos);
			} else if (m_cursorTrailVAO != nullptr) {
				const float hw = width / 2.0f * point->scale;
				const float hh = height / 2.0f * point->scale;
				const float x = point->pos.x, y = point->pos.y;
				m_cursorTrailVAO->addVertex(x - hw, y - hh, point->alpha);
				m_cursorTrailVAO->addTexcoord(0, 0);
				m_cursorTrailVAO->addVertex(x + hw, y - hh, point->alpha);
				m_cursorTrailVAO->addTexcoord(1, 0);
				m_cursorTrailVAO->addVertex(x + hw, y + hh, point->alpha);
				m_cursorTrailVAO->addTexcoord(1, 1);
				m_cursorTrailVAO->addVertex(x - hw, y + hh, point->alpha);
				m_cursorTrailVAO->addTexcoord(0, 1);
			}
		}

		if (smooth && m_cursorTrailVAO != nullptr) {
			if (trailShader != nullptr) {
				trailShader->enable();
				trailShader->setUniform1f("time", static_cast<float>(engine->getTime()));
			}
			image->bind(0);
			g->setBlendMode(Graphics::BLEND_MODE_ADDITIVE);
			g->setColor(0xffffffff);
			g->drawVAO(m_cursorTrailVAO);
			g->setBlendMode(Graphics::BLEND_MODE_ALPHA);
			image->unbind();
			if (trailShader != nullptr) trailShader->disable();
		}
	}

	// Expiry. One expired point always stays, as the start of the next interpolation.
	size_t expired = 0;
	while (trail.size() - expired > 1 && trail[expired].time < t) expired++;
	const size_t max = maxTrailSize();
	if (trail.size() - expired > max) expired = trail.size() - max;
	trail.erase(trail.begin(), trail.begin() + static_cast<std::ptrdiff_t>(expired));
}

void RovaHUD::drawCursorTrailRaw(Graphics *g, float alpha, Vector2 pos) {
	RovaSkin *s = skin();
	if (s == nullptr || s->cursorTrail == nullptr) return;
	float f = getCursorScaleFactor();
	if (s->isCursorTrail2x) f *= 0.5f;
	if (s->cursorExpand && rova_cursor_trail_expand.getBool()) f *= m_fCursorExpandAnim;
	f *= rova_cursor_trail_scale.getFloat();

	g->setColor(0xffffffff);
	g->setAlpha(alpha);
	g->pushTransform();
	g->scale(rova_cursor_scale.getFloat() * f, rova_cursor_scale.getFloat() * f);
	g->translate(pos.x, pos.y, 0.0f);
	g->drawImage(s->cursorTrail);
	g->popTransform();
}

// ---- ripples -------------------------------------------------------------------------------------------

void RovaHUD::addCursorRipple(Vector2 pos) {
	if (!rova_draw_cursor_ripples.getBool()) return;
	m_cursorRipples.push_back({pos, now() + rova_cursor_ripple_duration.getFloat()});
}

void RovaHUD::drawCursorRipples(Graphics *g) {
	RovaSkin *s = skin();
	if (s == nullptr || isMissing(s->cursorRipple)) return;
	Image *image = s->cursorRipple;

	const float imageScale = Rova::getImageScale(m_rova, Vector2(520.0f, 520.0f), 233.0f);
	const float twoTimes = s->isCursorRipple2x ? 0.5f : 1.0f;
	const float rw = static_cast<float>(image->getWidth()) * twoTimes * imageScale;
	const float rh = static_cast<float>(image->getHeight()) * twoTimes * imageScale;

	const float duration = std::max(rova_cursor_ripple_duration.getFloat(), 0.0001f);
	const float fadeDuration =
	    std::max(rova_cursor_ripple_duration.getFloat() - rova_cursor_ripple_anim_start_fadeout_delay.getFloat(), 0.0001f);
	const float startScale = rova_cursor_ripple_anim_start_scale.getFloat();
	const float endScale = rova_cursor_ripple_anim_end_scale.getFloat();
	const float rippleAlpha = rova_cursor_ripple_alpha.getFloat();

	const bool additive = rova_cursor_ripple_additive.getBool();
	if (additive) g->setBlendMode(Graphics::BLEND_MODE_ADDITIVE);
	const auto tint = [](const ConVar &c) { return std::clamp(c.getInt(), 0, 255); };
	g->setColor(COLOR(255, tint(rova_cursor_ripple_tint_r), tint(rova_cursor_ripple_tint_g), tint(rova_cursor_ripple_tint_b)));
	image->bind(0);

	const float t = now();
	for (const CURSORRIPPLE &ripple : m_cursorRipples) {
		// grow eases out over the ripple's life; fade runs over what follows the fade-out delay.
		const float r = (ripple.time - t) / duration;
		const float grow = r < 0.0f ? 1.0f : (r > 1.0f ? 0.0f : 1.0f - r * r);
		const float q = (ripple.time - t) / fadeDuration;
		const float fade = q < 0.0f ? 1.0f : (q > 1.0f ? 0.0f : 1.0f - q);
		const float scale = (1.0f - grow) * startScale + grow * endScale;
		g->setAlpha(rippleAlpha * (1.0f - fade));
		g->drawQuad(static_cast<int>(ripple.pos.x - rw * scale / 2.0f), static_cast<int>(ripple.pos.y - rh * scale / 2.0f),
		            static_cast<int>(rw * scale), static_cast<int>(rh * scale));
	}

	image->unbind();
	if (additive) g->setBlendMode(Graphics::BLEND_MODE_ALPHA);
}

// ---- continue marker -----------------------------------------------------------------------------------

void RovaHUD::drawContinue(Graphics *g, Vector2 cursor, float hitcircleDiameter) {
	RovaSkin *s = skin();
	if (s == nullptr || s->cursorDefault == nullptr || s->unpause == nullptr) return;
	Image *marker = s->cursorDefault;
	Image *label = s->unpause;

	const float markerScale = Rova::getImageScaleToFitResolution(marker, Vector2(hitcircleDiameter, hitcircleDiameter));
	const float labelScale = Rova::getImageScale(m_rova, label, 80.0f);

	// A remembered position too close to an edge for the marker is replaced by the screen centre.
	const Vector2 screen = Rova::getInternalResolution();
	const float w = static_cast<float>(static_cast<int>(screen.x));
	const float h = static_cast<float>(static_cast<int>(screen.y));
	const float mw = static_cast<float>(marker->getWidth());
	const float mh = static_cast<float>(marker->getHeight());
	Vector2 pos = cursor;
	if (pos.x < mw || pos.y < mh || pos.x > w - mw || pos.y > h - mh) pos = screen / 2.0f;

	g->setColor(0xffff9933);
	g->pushTransform();
	g->scale(markerScale, markerScale);
	g->translate(pos.x, pos.y);
	g->drawImage(marker);
	g->popTransform();

	// Every 1.35 s a copy grows from one to two times the size and fades out within a second.
	const float pulse = std::clamp(std::fmod(static_cast<float>(engine->getTime()), 1.35f), 0.0f, 1.0f);
	g->setColor(COLOR(static_cast<int>((1.0f - pulse) * 255.0f), 0xff, 0x99, 0x33));
	g->pushTransform();
	g->scale((1.0f + pulse) * markerScale, (1.0f + pulse) * markerScale);
	g->translate(pos.x, pos.y);
	g->drawImage(marker);
	g->popTransform();

	// The label's top-left corner 20 pixels right of and below the marker's centre.
	g->setColor(0xffffffff);
	g->pushTransform();
	g->scale(labelScale, labelScale);
	g->translate(pos.x + 20.0f + labelScale * static_cast<float>(label->getWidth() / 2),
	             pos.y + 20.0f + labelScale * static_cast<float>(label->getHeight() / 2));
	g->drawImage(label);
	g->popTransform();
}
