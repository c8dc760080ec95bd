// The two timing displays of a play: the hit-error bar (every recent judgement as a thin line on
// a scale of the beatmap's hit windows, with the unstable rate above the bottom bar; at any of
// the four screen edges) and the target-practice heat map (each hit as a dot on a dark circle in
// the top-left corner, where on the circle it landed).
#include <algorithm>
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "SaturatingCast.h"
#include "data/RovaGameRules.h"
#include "play/RovaBeatmap.h"
#include "play/RovaCircle.h"
#include "play/RovaScore.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"

// Judgements go into m_hiterrors and target hits into m_targets, each stamped with the engine time
// at which it will have faded out, so drawing needs only that stamp and the current time.
// drawHitErrorBar decides whether the bar shows, gathers the hit windows and the unstable rate,
// and hands them to drawHitErrorBarInt. That method sets up one transform per enabled edge, and
// drawHitErrorBarInternal paints around the origin without knowing which edge it serves. The heat
// map shares no state with the bar; drawTargetHeatmap places the hits stored by addTarget and
// colours them through getTargetColor.
ConVar rova_draw_hiterrorbar_ur("rova_draw_hiterrorbar_ur", true, FCVAR_NONE);
ConVar rova_draw_hiterrorbar_bottom("rova_draw_hiterrorbar_bottom", true, FCVAR_NONE);
ConVar rova_draw_hiterrorbar_top("rova_draw_hiterrorbar_top", false, FCVAR_NONE);
ConVar rova_draw_hiterrorbar_left("rova_draw_hiterrorbar_left", false, FCVAR_NONE);
ConVar rova_draw_hiterrorbar_right("rova_draw_hiterrorbar_right", false, FCVAR_NONE);
// Multiplies the opacity of the zones, the lines, the centre line and the unstable rate text; at 0
// or less none of them is drawn.
ConVar rova_hud_hiterrorbar_alpha("rova_hud_hiterrorbar_alpha", 1.0f, FCVAR_NONE, "opacity multiplier for entire hiterrorbar");
ConVar rova_hud_hiterrorbar_bar_alpha("rova_hud_hiterrorbar_bar_alpha", 1.0f, FCVAR_NONE, "opacity multiplier for background color bar");
ConVar rova_hud_hiterrorbar_centerline_alpha("rova_hud_hiterrorbar_centerline_alpha", 1.0f, FCVAR_NONE, "opacity multiplier for center line");
ConVar rova_hud_hiterrorbar_entry_additive("rova_hud_hiterrorbar_entry_additive", true, FCVAR_NONE, "whether to use additive blending for all hit error entries/lines");
ConVar rova_hud_hiterrorbar_entry_alpha("rova_hud_hiterrorbar_entry_alpha", 0.75f, FCVAR_NONE, "opacity multiplier for all hit error entries/lines");
// The entry colours serve twice: for the lines and for the background zones of the same judgement.
ConVar rova_hud_hiterrorbar_entry_300_r("rova_hud_hiterrorbar_entry_300_r", 50, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_entry_300_g("rova_hud_hiterrorbar_entry_300_g", 188, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_entry_300_b("rova_hud_hiterrorbar_entry_300_b", 231, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_entry_100_r("rova_hud_hiterrorbar_entry_100_r", 87, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_entry_100_g("rova_hud_hiterrorbar_entry_100_g", 227, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_entry_100_b("rova_hud_hiterrorbar_entry_100_b", 19, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_entry_50_r("rova_hud_hiterrorbar_entry_50_r", 218, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_entry_50_g("rova_hud_hiterrorbar_entry_50_g", 174, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_entry_50_b("rova_hud_hiterrorbar_entry_50_b", 70, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_entry_miss_r("rova_hud_hiterrorbar_entry_miss_r", 205, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_entry_miss_g("rova_hud_hiterrorbar_entry_miss_g", 0, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_entry_miss_b("rova_hud_hiterrorbar_entry_miss_b", 0, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_centerline_r("rova_hud_hiterrorbar_centerline_r", 255, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_centerline_g("rova_hud_hiterrorbar_centerline_g", 255, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_centerline_b("rova_hud_hiterrorbar_centerline_b", 255, FCVAR_NONE);
// Read both when an entry is added, to set its end time, and when it is drawn, to turn the time
// left into a fraction. Changing it during a play therefore also alters the fade of lines already
// on the bar.
ConVar rova_hud_hiterrorbar_entry_hit_fade_time("rova_hud_hiterrorbar_entry_hit_fade_time", 6.0f, FCVAR_NONE, "fade duration of 50/100/300 hit entries/lines in seconds");
ConVar rova_hud_hiterrorbar_entry_miss_fade_time("rova_hud_hiterrorbar_entry_miss_fade_time", 4.0f, FCVAR_NONE, "fade duration of miss entries/lines in seconds");
ConVar rova_hud_hiterrorbar_scale("rova_hud_hiterrorbar_scale", 1.0f, FCVAR_NONE);
// Switches the scale's reference from the 50 window to the miss window. The bar then takes its
// length from the separate width setting below, so the inner zones need not shrink as much.
ConVar rova_hud_hiterrorbar_showmisswindow("rova_hud_hiterrorbar_showmisswindow", false, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_width_percent_with_misswindow("rova_hud_hiterrorbar_width_percent_with_misswindow", 0.4f, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_width_percent("rova_hud_hiterrorbar_width_percent", 0.15f, FCVAR_NONE);
// A fraction of the screen height, also for the bars at the left and right edges.
ConVar rova_hud_hiterrorbar_height_percent("rova_hud_hiterrorbar_height_percent", 0.007f, FCVAR_NONE);
// Shared by all four edges and measured in screen heights. It adds to the edge's own offset below,
// and positive values move a bar inwards. The left and right offsets are measured in screen widths
// instead.
ConVar rova_hud_hiterrorbar_offset_percent("rova_hud_hiterrorbar_offset_percent", 0.0f, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_offset_bottom_percent("rova_hud_hiterrorbar_offset_bottom_percent", 0.0f, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_offset_top_percent("rova_hud_hiterrorbar_offset_top_percent", 0.0f, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_offset_left_percent("rova_hud_hiterrorbar_offset_left_percent", 0.0f, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_offset_right_percent("rova_hud_hiterrorbar_offset_right_percent", 0.0f, FCVAR_NONE);
// Width and height of a line as multiples of the zone height, not of the screen.
ConVar rova_hud_hiterrorbar_bar_width_scale("rova_hud_hiterrorbar_bar_width_scale", 0.6f, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_bar_height_scale("rova_hud_hiterrorbar_bar_height_scale", 3.4f, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_max_entries("rova_hud_hiterrorbar_max_entries", 32, FCVAR_NONE, "maximum number of entries/lines");
ConVar rova_hud_hiterrorbar_ur_scale("rova_hud_hiterrorbar_ur_scale", 1.0f, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_ur_alpha("rova_hud_hiterrorbar_ur_alpha", 0.5f, FCVAR_NONE, "opacity multiplier for unstable rate text above hiterrorbar");
// Despite the word percent, both text offsets are multiplied by the scaled font height and the UI
// scale, not by the screen size.
ConVar rova_hud_hiterrorbar_ur_offset_x_percent("rova_hud_hiterrorbar_ur_offset_x_percent", 0.0f, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_ur_offset_y_percent("rova_hud_hiterrorbar_ur_offset_y_percent", 0.0f, FCVAR_NONE);

// Settings of the HUD's main file.
extern ConVar rova_draw_hud;
extern ConVar rova_hud_shift_tab_toggles_everything;
extern ConVar rova_hud_scale;
extern ConVar rova_draw_hiterrorbar;
extern ConVar rova_hud_hiterrorbar_hide_during_spinner;

namespace {

// The target-practice rings of the hit objects' file; looked up once.
const ConVarRef rova_mod_target_300_percent_ref("rova_mod_target_300_percent");
const ConVarRef rova_mod_target_100_percent_ref("rova_mod_target_100_percent");
const ConVarRef rova_mod_target_50_percent_ref("rova_mod_target_50_percent");

// In seconds. addTarget adds it to the hit time and drawTargetHeatmap divides by it, so a dot
// starts at full opacity and reaches zero exactly at its stamp.
constexpr float TARGET_FADE_TIME = 3.5f;

// A setting can hold any integer, so it is limited to one colour byte: 300 becomes 255 and -5
// becomes 0.
int channel(const ConVar &value) { return std::clamp(value.getInt(), 0, 255); }

Color zoneColor(int alpha, const ConVar &r, const ConVar &g, const ConVar &b) {
	return COLOR(alpha, channel(r), channel(g), channel(b));
}

// Turns channels from 0 to 1 into an opaque colour. Values outside that range are clamped before
// they are scaled to 255.
Color colorFromUnit(float r, float g, float b) {
	const auto byte = [](float v) { return saturatingCast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
	return COLOR(255, byte(r), byte(g), byte(b));
}

}  // namespace

// ---- entries ----------------------------------------------------------------------------------------

void RovaHUD::addHitError(long delta, bool miss, bool misaim) {
	const float now = static_cast<float>(engine->getTime());
	const float fade = (miss || misaim) ? rova_hud_hiterrorbar_entry_miss_fade_time.getFloat()
	                                    : rova_hud_hiterrorbar_entry_hit_fade_time.getFloat();
	// The stamp is the end of the entry's life, not the moment of the hit. A miss and a misaim
	// share the miss fade time, and drawing must choose the fade time by the same rule.
	m_hiterrors.push_back({now + fade, saturatingCast<int>(delta), miss, misaim});

	// The whole list is searched, because entries do not expire in the order they came. With fades
	// of 6 and 4 seconds, a hit at 10 lasts until 16 while a miss at 11 ends at 15. This runs only
	// when an entry is added; until then, expired entries stay in the list and are drawn with zero
	// opacity.
	m_hiterrors.erase(std::remove_if(m_hiterrors.begin(), m_hiterrors.end(), [now](const HITERROR &e) { return e.time < now; }),
	                  m_hiterrors.end());

	// One entry over the cap goes per add, so a lowered cap shrinks the list only as hits come in.
	if (static_cast<long>(m_hiterrors.size()) > static_cast<long>(rova_hud_hiterrorbar_max_entries.getInt()))
		m_hiterrors.erase(m_hiterrors.begin());
}

void RovaHUD::resetHitErrorBar() { m_hiterrors.clear(); }

// ---- the bar -------------------------------------------------------------------------------------------

void RovaHUD::drawHitErrorBar(Graphics *g, RovaBeatmap *beatmap) {
	if (beatmap == nullptr) return;
	// Hiding the HUD takes the bar with it only if the toggle-everything setting is on; otherwise
	// the bar stays visible alone.
	if (!rova_draw_hud.getBool() && rova_hud_shift_tab_toggles_everything.getBool()) return;
	if (!rova_draw_hiterrorbar.getBool()) return;
	if (beatmap->isSpinnerActive() && rova_hud_hiterrorbar_hide_during_spinner.getBool()) return;
	if (beatmap->isLoading()) return;

	const float od = beatmap->getOD();
	// Without an app object the rate is 0, but the text is not drawn then either, since its font
	// comes from the same object.
	const int ur = m_rova != nullptr ? saturatingCast<int>(m_rova->getScore()->getUnstableRate()) : 0;
	drawHitErrorBarInt(g, RovaGameRules::getRawHitWindow300(od), RovaGameRules::getRawHitWindow100(od),
	                   RovaGameRules::getRawHitWindow50(od), RovaGameRules::getHitWindowMiss(), ur);
}

// The thickness of the coloured zones in pixels. drawHitErrorBarInt uses it for the edge distance
// and drawHitErrorBarInternal for the zones and lines, so all of them grow together. At a screen
// height of 1080, the default 0.007 and both scales at 1 it gives 7.56.
float RovaHUD::getHitErrorBarZoneHeight() {
	const Vector2 screen = Rova::getInternalResolution();
	return static_cast<float>(saturatingCast<int>(screen.y)) * rova_hud_hiterrorbar_height_percent.getFloat() * rova_hud_scale.getFloat() *
	       rova_hud_hiterrorbar_scale.getFloat();
}

void RovaHUD::drawHitErrorBarInt(Graphics *g, float hitWindow300, float hitWindow100, float hitWindow50, float hitWindowMiss, int ur) {
	const Vector2 screen = Rova::getInternalResolution();
	const float width = static_cast<float>(saturatingCast<int>(screen.x));
	const float height = static_cast<float>(saturatingCast<int>(screen.y));
	const float zoneHeight = getHitErrorBarZoneHeight();
	// Distance from the screen edge to the middle of the bar. With a zone height of 7.56 and no
	// offset it is about 16.3 pixels, which leaves room for half of a normal line, about 12.9
	// pixels at the default height scale.
	const float distance = 2.15f * zoneHeight + rova_hud_hiterrorbar_offset_percent.getFloat() * height;

	if (rova_draw_hiterrorbar_bottom.getBool()) {
		const Vector2 at(width / 2.0f, height - distance - rova_hud_hiterrorbar_offset_bottom_percent.getFloat() * height);
		// The text takes screen coordinates and sets up its own transform, so it must be drawn
		// before the bar's translation is pushed. The other three edges show no rate.
		drawHitErrorBarUR(g, at.x, at.y, ur);
		g->pushTransform();
		g->translate(at.x, at.y);
		drawHitErrorBarInternal(g, hitWindow300, hitWindow100, hitWindow50, hitWindowMiss);
		g->popTransform();
	}
	if (rova_draw_hiterrorbar_top.getBool()) {
		g->pushTransform();
		// The flip comes before the translation, so it mirrors only the bar around its own origin
		// and leaves the target position in plain screen pixels.
		g->scale(1.0f, -1.0f);
		g->translate(width / 2.0f, distance + rova_hud_hiterrorbar_offset_top_percent.getFloat() * height);
		drawHitErrorBarInternal(g, hitWindow300, hitWindow100, hitWindow50, hitWindowMiss);
		g->popTransform();
	}
	if (rova_draw_hiterrorbar_left.getBool()) {
		g->pushTransform();
		// The quarter turn makes the bar's length run vertically. That length still comes from the
		// screen width, so a side bar is as long as the bottom one.
		g->rotate(90.0f);
		g->translate(distance + rova_hud_hiterrorbar_offset_left_percent.getFloat() * width, height / 2.0f);
		drawHitErrorBarInternal(g, hitWindow300, hitWindow100, hitWindow50, hitWindowMiss);
		g->popTransform();
	}
	if (rova_draw_hiterrorbar_right.getBool()) {
		g->pushTransform();
		// The mirror together with the opposite turn makes early and late point the same way as on
		// the left bar. With the turn alone, the two sides would run in opposite directions.
		g->scale(-1.0f, 1.0f);
		g->rotate(-90.0f);
		g->translate(width - distance - rova_hud_hiterrorbar_offset_right_percent.getFloat() * width, height / 2.0f);
		drawHitErrorBarInternal(g, hitWindow300, hitWindow100, hitWindow50, hitWindowMiss);
		g->popTransform();
	}
}

void RovaHUD::drawHitErrorBarInternal(Graphics *g, float hitWindow300, float hitWindow100, float hitWindow50, float hitWindowMiss) {
	const float alpha = rova_hud_hiterrorbar_alpha.getFloat();
	// Written as a negated comparison so that a NaN opacity also ends here. Both early returns
	// come before the blend mode is changed, so nothing has to be restored.
	if (!(alpha > 0.0f)) return;

	const bool showMissWindow = rova_hud_hiterrorbar_showmisswindow.getBool();
	// Every position is a fraction of the reference window; cheat settings can make it 0 or less,
	// and then there is no scale to draw on.
	const float reference = showMissWindow ? hitWindowMiss : hitWindow50;
	if (!(reference > 0.0f)) return;

	const float entryAlpha = rova_hud_hiterrorbar_entry_alpha.getFloat() * alpha;
	// The opacity settings may exceed 1, so the byte is clamped: a product of 1.5 would give 382
	// and becomes 255.
	const int centerlineAlpha = std::clamp(saturatingCast<int>(rova_hud_hiterrorbar_centerline_alpha.getFloat() * alpha * 255.0f), 0, 255);
	const int barAlpha = std::clamp(saturatingCast<int>(rova_hud_hiterrorbar_bar_alpha.getFloat() * alpha * 255.0f), 0, 255);
	// These colours carry the background's opacity. The lines reuse them and set their own opacity
	// afterwards, so a hidden background does not hide the lines.
	const Color color300 = zoneColor(barAlpha, rova_hud_hiterrorbar_entry_300_r, rova_hud_hiterrorbar_entry_300_g, rova_hud_hiterrorbar_entry_300_b);
	const Color color100 = zoneColor(barAlpha, rova_hud_hiterrorbar_entry_100_r, rova_hud_hiterrorbar_entry_100_g, rova_hud_hiterrorbar_entry_100_b);
	const Color color50 = zoneColor(barAlpha, rova_hud_hiterrorbar_entry_50_r, rova_hud_hiterrorbar_entry_50_g, rova_hud_hiterrorbar_entry_50_b);
	const Color colorMiss =
	    zoneColor(barAlpha, rova_hud_hiterrorbar_entry_miss_r, rova_hud_hiterrorbar_entry_miss_g, rova_hud_hiterrorbar_entry_miss_b);

	const float scale = rova_hud_scale.getFloat() * rova_hud_hiterrorbar_scale.getFloat();
	// Full length of the scale, from minus to plus the reference window. On a screen 1920 wide
	// with 0.15 and both scales at 1 it is 288 pixels.
	const float width = static_cast<float>(saturatingCast<int>(Rova::getInternalResolution().x)) *
	                    (showMissWindow ? rova_hud_hiterrorbar_width_percent_with_misswindow.getFloat()
	                                    : rova_hud_hiterrorbar_width_percent.getFloat()) *
	                    scale;
	const float zoneHeight = getHitErrorBarZoneHeight();
	const float entryWidth = rova_hud_hiterrorbar_bar_width_scale.getFloat() * zoneHeight;
	const float entryHeight = rova_hud_hiterrorbar_bar_height_scale.getFloat() * zoneHeight;
	// Window limits on the scale where 1 is the end of the bar. With a 300 window of 30 and a
	// reference of 150, p300 is 0.2, so that zone covers 57.6 of 288 pixels.
	const float p300 = hitWindow300 / reference;
	const float p100 = hitWindow100 / reference;

	const bool halfWindow = rova_mod_halfwindow.getBool();
	const bool dovrek = rova_mod_dovrek.getBool();
	const bool no100s = rova_mod_no100s.getBool();
	const bool no50s = rova_mod_no50s.getBool();

	// A zone centred on the origin; the half-window mod keeps only its early (left) half.
	const auto zone = [&](Color color, float zoneWidth, bool half) {
		g->setColor(color);
		const int h = saturatingCast<int>(zoneHeight);
		if (half)
			g->fillRect(saturatingCast<int>(-zoneWidth / 2.0f), saturatingCast<int>(-zoneHeight / 2.0f), saturatingCast<int>(zoneWidth / 2.0f), h);
		else
			g->fillRect(saturatingCast<int>(-zoneWidth / 2.0f), saturatingCast<int>(-zoneHeight / 2.0f), saturatingCast<int>(zoneWidth), h);
	};
	// The zones overlap and are painted from the widest to the narrowest, so each inner one stays
	// visible on top. Without the miss window, the 50 zone is exactly the full width.
	if (barAlpha > 0) {
		if (showMissWindow) zone(colorMiss, width, false);
		if (!no100s && !no50s) zone(color50, width * hitWindow50 / reference, halfWindow);
		if (!dovrek && !no100s) zone(color100, width * p100, halfWindow);
		// The 300 zone stays whole under the half-window mod if late 300s are allowed.
		zone(color300, width * p300, halfWindow && !rova_mod_halfwindow_allow_300s.getBool());
	}

	const bool additive = rova_hud_hiterrorbar_entry_additive.getBool();
	// The blend mode stays set on the graphics object, so it must go back to alpha after the loop,
	// before the centre line and whatever is drawn later.
	if (additive) g->setBlendMode(Graphics::BLEND_MODE_ADDITIVE);
	const float now = static_cast<float>(engine->getTime());
	const float hitFade = rova_hud_hiterrorbar_entry_hit_fade_time.getFloat();
	const float missFade = rova_hud_hiterrorbar_entry_miss_fade_time.getFloat();
	// Runs from the newest entry to the oldest. With alpha blending the older lines therefore lie
	// over the newer ones; with additive blending the order makes no difference.
	for (auto it = m_hiterrors.rbegin(); it != m_hiterrors.rend(); ++it) {
		const HITERROR &e = *it;
		const bool missLike = e.miss || e.misaim;
		// Position with 1 at the bar's end: a delta of -75 with a reference of 150 gives -0.5,
		// which is 72 pixels left of the centre on a bar of 288. Values beyond 1 are allowed, so a
		// miss outside the 50 window appears past the end, but at most five half-lengths out.
		const float p = std::clamp(static_cast<float>(e.delta) / reference, -5.0f, 5.0f);
		// A fade time of 0 or less has no time to fade over: the entry shows as already gone.
		const float fadeTime = missLike ? missFade : hitFade;
		float fade = fadeTime > 0.0f ? std::clamp((e.time - now) / fadeTime, 0.0f, 1.0f) : 0.0f;
		// Squaring makes the line dim quickly at first and slowly at the end: with half the time
		// left it has a quarter of its opacity.
		fade *= fade;

		Color color;
		// Misses are sorted out first, since their delta may lie inside a hit window. Hits are
		// then tested from the narrowest window outwards with the limits included, and with
		// rova_mod_dovrek set the middle step falls through to the 50 colour.
		if (missLike)
			color = colorMiss;
		else if (std::abs(p) <= p300)
			color = color300;
		else if (std::abs(p) <= p100 && !dovrek)
			color = color100;
		else
			color = color50;
		// The colour must be set before the opacity, because it brings the background's alpha with
		// it.
		g->setColor(color);
		g->setAlpha(fade * entryAlpha);

		// Misaim is tested before miss, so an entry with both flags gets the tallest line. Half
		// the height is subtracted below, so each line stays centred on the bar.
		const float lineHeight = entryHeight * (e.misaim ? 4.0f : (e.miss ? 1.5f : 1.0f));
		g->fillRect(saturatingCast<int>(p * width / 2.0f - entryWidth / 2.0f), saturatingCast<int>(-lineHeight / 2.0f),
		            saturatingCast<int>(entryWidth), saturatingCast<int>(lineHeight));
	}
	if (additive) g->setBlendMode(Graphics::BLEND_MODE_ALPHA);

	if (centerlineAlpha > 0) {
		g->setColor(zoneColor(centerlineAlpha, rova_hud_hiterrorbar_centerline_r, rova_hud_hiterrorbar_centerline_g,
		                      rova_hud_hiterrorbar_centerline_b));
		// Half as wide as an entry line and as tall as a normal one, and drawn last so that no
		// line covers it.
		g->fillRect(saturatingCast<int>(-entryWidth / 4.0f), saturatingCast<int>(-entryHeight / 2.0f), saturatingCast<int>(entryWidth / 2.0f),
		            saturatingCast<int>(entryHeight));
	}
}

void RovaHUD::drawHitErrorBarUR(Graphics *g, float x, float y, int ur) {
	const float alpha = rova_hud_hiterrorbar_alpha.getFloat() * rova_hud_hiterrorbar_ur_alpha.getFloat();
	if (!(alpha > 0.0f) || !rova_draw_hiterrorbar_ur.getBool()) return;
	KlFont *font = m_rova != nullptr ? m_rova->getSongBrowserFont() : nullptr;
	// This return also covers a missing app object, so m_rova is set for the UI scale below.
	if (font == nullptr) return;

	const EngineString text = EngineString::format("%i UR", ur);
	const float scale = rova_hud_scale.getFloat() * rova_hud_hiterrorbar_scale.getFloat();
	// The glyphs are drawn at half the font's size before the user's own scale. The offsets use
	// fontHeight, which leaves out both this half and the text scale.
	const float k = scale * rova_hud_hiterrorbar_ur_scale.getFloat() * 0.5f;
	const float textWidth = font->getStringWidth(text) * k;
	const float fontHeight = scale * font->getHeight();
	const float ui = Rova::getUIScale(m_rova);
	const float height = static_cast<float>(saturatingCast<int>(Rova::getInternalResolution().y));

	// Centres the text on x and cuts it to a whole pixel. The added 1 is the offset of the shadow,
	// which is drawn first.
	const float tx =
	    static_cast<float>(saturatingCast<int>(x - textWidth / 2.0f + rova_hud_hiterrorbar_ur_offset_x_percent.getFloat() * fontHeight * ui)) + 1.0f;
	// Repeats the product from getHitErrorBarZoneHeight, so the two must change together. With a
	// zone height of 7.56 and a height scale of 3.4, the text starts about 20.6 pixels above the
	// middle of the bar, clear of normal lines that reach up 12.9.
	const float ty = static_cast<float>(saturatingCast<int>(y + rova_hud_hiterrorbar_ur_offset_y_percent.getFloat() * fontHeight * ui -
	                                                     height * rova_hud_hiterrorbar_height_percent.getFloat() * scale *
	                                                         rova_hud_hiterrorbar_bar_height_scale.getFloat() / 1.25f)) +
	                 1.0f;

	g->pushTransform();
	g->scale(k, k);
	g->translate(tx, ty);
	g->setColor(0xff000000);
	g->setAlpha(alpha);
	g->drawString(font, text);
	// The translation comes after the scale and so is not scaled: the white text lies exactly one
	// screen pixel up and left of its black shadow, whatever the text size.
	g->translate(-1.0f, -1.0f);
	g->setColor(0xffffffff);
	g->setAlpha(alpha);
	g->drawString(font, text);
	g->popTransform();
}

// ---- target-practice heat map ---------------------------------------------------------------------------

void RovaHUD::addTarget(float delta, float angle) {
	// The delta is stored as a fraction of the circle's radius, with 0 at the centre and 1 on the
	// rim, and the angle in degrees. That is how drawTargetHeatmap reads them.
	m_targets.push_back({static_cast<float>(engine->getTime()) + TARGET_FADE_TIME, delta, angle});
}

// The tests run from the centre outwards, so where two blend bands overlap, the inner one wins.
// The numbers passed to getFloat are fallbacks for ring settings that cannot be found.
Color RovaHUD::getTargetColor(float distance) {
	const float p300 = rova_mod_target_300_percent_ref.getFloat(0.5f);
	const float p100 = rova_mod_target_100_percent_ref.getFloat(0.7f);
	const float p50 = rova_mod_target_50_percent_ref.getFloat(0.95f);
	if (distance < p300 - 0.15f) return 0xff00ffff;
	// A band 0.3 wide around the 300 ring, in which blue fades out of cyan until green is left.
	// With the ring at 0.5, a distance of 0.5 gives half blue.
	if (distance < p300 + 0.15f) return colorFromUnit(0.0f, 1.0f, (p300 + 0.15f - distance) / 0.3f);
	if (distance < p100 - 0.15f) return 0xff00ff00;
	if (distance < p100 + 0.15f) {
		const float e = (p100 + 0.15f - distance) / 0.3f;
		// Blends from green at e = 1 to orange at e = 0. The factor 0.64705884 is 165 / 255, the
		// green of the plain orange below, so the colour does not jump where the band ends. With
		// the ring at 0.7, a distance of 0.7 gives red 0.5 and green about 0.82.
		return colorFromUnit(1.0f - e, e + (1.0f - e) * 0.64705884f, 0.0f);
	}
	if (distance < p50) return 0xffffa500;
	return 0xffff0000;
}

void RovaHUD::drawTargetHeatmap(Graphics *g, float hitcircleDiameter) {
	RovaSkin *s = skin();
	if (s == nullptr) return;
	// Leaves about 5 pixels between the circle and the screen's corner: a diameter of 100 puts the
	// centre at 55.
	const float center = static_cast<float>(saturatingCast<int>(hitcircleDiameter / 2.0f + 5.0f));
	RovaCircle::drawCircle(g, s, Vector2(center, center), hitcircleDiameter, 0xff323232, 1.0f);

	const float now = static_cast<float>(engine->getTime());
	const float markerSize = static_cast<float>(saturatingCast<int>(hitcircleDiameter * 0.075f));
	const float markerScale = Rova::getImageScaleToFitResolution(s->circleFull, Vector2(markerSize, markerSize));
	for (const TARGET &t : m_targets) {
		g->setColor(getTargetColor(t.delta));
		// Fades linearly, unlike the bar's lines. The clamp keeps a dot past its stamp at zero
		// opacity instead of a negative one.
		g->setAlpha(std::clamp((t.time - now) / TARGET_FADE_TIME, 0.0f, 1.0f));
		const float a = t.angle * static_cast<float>(M_PI) / 180.0f;
		g->pushTransform();
		g->scale(markerScale, markerScale);
		// The polar position becomes pixels around the centre, and y grows downwards. With a
		// diameter of 100 and the centre at 55, a delta of 0.5 at 90 degrees lands at (55, 80),
		// below the centre. A delta above 1 would land outside the circle.
		g->translate(center + std::cos(a) * t.delta * hitcircleDiameter / 2.0f, center + std::sin(a) * t.delta * hitcircleDiameter / 2.0f);
		g->drawImage(s->circleFull);
		g->popTransform();
	}
}
