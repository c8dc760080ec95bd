// Three small overlays of a play: the statistics column at the left edge (live pp, stars, BPM,
// difficulty values, misses and more, each line behind its own switch), the key counter at the
// right edge (K1, K2, M1, M2 with their press counts and press animations) and the progress pie
// left of the accuracy.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "SaturatingCast.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"
#include "renderer/VertexArrayObject.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

// Formats and draws the play's numeric overlays from values the caller passes in, with console
// variables deciding what shows and where. The statistics column is built in two steps: one method
// makes a fixed-length list of texts, and the drawing method walks it alongside a table of shifts
// in the same order. The key counter splits its work between input and drawing:
// animateInputoverlay starts animations on two arrays, and drawInputOverlay reads whatever they
// hold at that moment. The pie takes its place from the accuracy offsets and score height kept in
// the HUD object, and refills one vertex buffer on each draw.
ConVar rova_hud_statistics_spacing_scale("rova_hud_statistics_spacing_scale", 1.1f, FCVAR_NONE);
// The horizontal offset is used in plain pixels, while the vertical one is multiplied by the image
// scale factor and so follows it.
ConVar rova_hud_statistics_offset_x("rova_hud_statistics_offset_x", 5.0f, FCVAR_NONE);
ConVar rova_hud_statistics_offset_y("rova_hud_statistics_offset_y", 50.0f, FCVAR_NONE);
ConVar rova_hud_statistics_pp_decimal_places("rova_hud_statistics_pp_decimal_places", 0, FCVAR_NONE,
                                             "number of decimal places for the live pp counter (min = 0, max = 2)");

// Each switch is read whenever the lines are built, so a change shows on the next draw. They all
// start off, which leaves the column empty by default.
ConVar rova_draw_statistics_pp("rova_draw_statistics_pp", false, FCVAR_NONE);
ConVar rova_draw_statistics_perfectpp("rova_draw_statistics_perfectpp", false, FCVAR_NONE);
ConVar rova_draw_statistics_misses("rova_draw_statistics_misses", false, FCVAR_NONE);
ConVar rova_draw_statistics_sliderbreaks("rova_draw_statistics_sliderbreaks", false, FCVAR_NONE);
ConVar rova_draw_statistics_maxpossiblecombo("rova_draw_statistics_maxpossiblecombo", false, FCVAR_NONE);
ConVar rova_draw_statistics_livestars("rova_draw_statistics_livestars", false, FCVAR_NONE);
ConVar rova_draw_statistics_totalstars("rova_draw_statistics_totalstars", false, FCVAR_NONE);
ConVar rova_draw_statistics_bpm("rova_draw_statistics_bpm", false, FCVAR_NONE);
ConVar rova_draw_statistics_ar("rova_draw_statistics_ar", false, FCVAR_NONE);
ConVar rova_draw_statistics_cs("rova_draw_statistics_cs", false, FCVAR_NONE);
ConVar rova_draw_statistics_od("rova_draw_statistics_od", false, FCVAR_NONE);
ConVar rova_draw_statistics_hp("rova_draw_statistics_hp", false, FCVAR_NONE);
ConVar rova_draw_statistics_hitwindow300("rova_draw_statistics_hitwindow300", false, FCVAR_NONE);
ConVar rova_draw_statistics_nps("rova_draw_statistics_nps", false, FCVAR_NONE);
ConVar rova_draw_statistics_nd("rova_draw_statistics_nd", false, FCVAR_NONE);
ConVar rova_draw_statistics_ur("rova_draw_statistics_ur", false, FCVAR_NONE);
ConVar rova_draw_statistics_hitdelta("rova_draw_statistics_hitdelta", false, FCVAR_NONE);

// Shifts for single lines, in pixels and independent of the HUD scales. A shift moves its own line
// only; the lines below stay put.
ConVar rova_hud_statistics_pp_offset_x("rova_hud_statistics_pp_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_pp_offset_y("rova_hud_statistics_pp_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_perfectpp_offset_x("rova_hud_statistics_perfectpp_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_perfectpp_offset_y("rova_hud_statistics_perfectpp_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_misses_offset_x("rova_hud_statistics_misses_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_misses_offset_y("rova_hud_statistics_misses_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_sliderbreaks_offset_x("rova_hud_statistics_sliderbreaks_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_sliderbreaks_offset_y("rova_hud_statistics_sliderbreaks_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_maxpossiblecombo_offset_x("rova_hud_statistics_maxpossiblecombo_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_maxpossiblecombo_offset_y("rova_hud_statistics_maxpossiblecombo_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_livestars_offset_x("rova_hud_statistics_livestars_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_livestars_offset_y("rova_hud_statistics_livestars_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_totalstars_offset_x("rova_hud_statistics_totalstars_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_totalstars_offset_y("rova_hud_statistics_totalstars_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_bpm_offset_x("rova_hud_statistics_bpm_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_bpm_offset_y("rova_hud_statistics_bpm_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_ar_offset_x("rova_hud_statistics_ar_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_ar_offset_y("rova_hud_statistics_ar_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_cs_offset_x("rova_hud_statistics_cs_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_cs_offset_y("rova_hud_statistics_cs_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_od_offset_x("rova_hud_statistics_od_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_od_offset_y("rova_hud_statistics_od_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_hp_offset_x("rova_hud_statistics_hp_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_hp_offset_y("rova_hud_statistics_hp_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_hitwindow300_offset_x("rova_hud_statistics_hitwindow300_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_hitwindow300_offset_y("rova_hud_statistics_hitwindow300_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_nps_offset_x("rova_hud_statistics_nps_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_nps_offset_y("rova_hud_statistics_nps_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_nd_offset_x("rova_hud_statistics_nd_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_nd_offset_y("rova_hud_statistics_nd_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_ur_offset_x("rova_hud_statistics_ur_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_ur_offset_y("rova_hud_statistics_ur_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_hitdelta_offset_x("rova_hud_statistics_hitdelta_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_statistics_hitdelta_offset_y("rova_hud_statistics_hitdelta_offset_y", 0.0f, FCVAR_NONE);

// This scale multiplies the general HUD scale. A positive x offset moves the overlay left, away
// from the right edge, and a positive y offset moves it down.
ConVar rova_hud_inputoverlay_scale("rova_hud_inputoverlay_scale", 1.0f, FCVAR_NONE);
ConVar rova_hud_inputoverlay_offset_x("rova_hud_inputoverlay_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_hud_inputoverlay_offset_y("rova_hud_inputoverlay_offset_y", 0.0f, FCVAR_NONE);
// A held key shrinks to the multiplier, 0.8 of its size by default, within the scale duration. The
// colour duration applies to the fade after release, since a press colours the key at once.
ConVar rova_hud_inputoverlay_anim_scale_duration("rova_hud_inputoverlay_anim_scale_duration", 0.16f, FCVAR_NONE);
ConVar rova_hud_inputoverlay_anim_scale_multiplier("rova_hud_inputoverlay_anim_scale_multiplier", 0.8f, FCVAR_NONE);
ConVar rova_hud_inputoverlay_anim_color_duration("rova_hud_inputoverlay_anim_color_duration", 0.1f, FCVAR_NONE);
ConVar rova_hud_progressbar_scale("rova_hud_progressbar_scale", 1.0f, FCVAR_NONE);

// Settings of the HUD's main file.
extern ConVar rova_draw_hud;
// When this is on, a hidden HUD also stops the key animations from being started.
extern ConVar rova_hud_shift_tab_toggles_everything;
extern ConVar rova_hud_scale;
extern ConVar rova_hud_statistics_scale;
extern ConVar rova_draw_inputoverlay;
extern ConVar rova_draw_accuracy;
extern ConVar rova_draw_score;

namespace {

// "%ipp" rounded half away from zero, or with one or two decimals.
EngineString ppText(const char *prefix, float pp) {
	// Values below 1 mean no decimals and values above 2 act like 2. For 123.456 the settings 0, 1
	// and 2 give 123pp, 123.5pp and 123.46pp. Without decimals the value is rounded before the
	// cast.
	const int decimals = rova_hud_statistics_pp_decimal_places.getInt();
	if (decimals < 1) return EngineString::format("%s%ipp", prefix, saturatingCast<int>(std::round(pp)));
	if (decimals == 1) return EngineString::format("%s%.1fpp", prefix, pp);
	return EngineString::format("%s%.2fpp", prefix, pp);
}

// Two decimals at most, trailing zeros dropped by %g.
float roundedToHundredths(float value) { return std::round(value * 100.0f) / 100.0f; }

}  // namespace

// ---- statistics ---------------------------------------------------------------------------------------

std::vector<EngineString> RovaHUD::getStatisticLines(int misses, int sliderbreaks, int maxPossibleCombo, float liveStars, float totalStars,
                                                     int bpm, float ar, float cs, float od, float hp, int nps, int nd, int ur, float pp,
                                                     float ppfc, float hitWindow300, int hitdeltaMin, int hitdeltaMax) {
	// Pairs a switch with its finished text. The reference is sound because the console variables
	// are globals that outlive this local table.
	struct Line {
		const ConVar &enabled;
		EngineString text;
	};
	// The order here must match the offsets table in drawStatistics, which is indexed by the same
	// position. Stars keep three significant digits, so 5.678 prints as 5.68 and 12.34 as 12.3.
	// The difficulty values are rounded to hundredths first: 9.3333 prints as 9.33 and 9.0 as 9.
	// Hit deltas of -12 and 8 read "-12ms +8ms", the minus sign coming from the format and not
	// from the number.
	const Line lines[] = {
	    {rova_draw_statistics_pp, ppText("", pp)},
	    {rova_draw_statistics_perfectpp, ppText("SS: ", ppfc)},
	    {rova_draw_statistics_misses, EngineString::format("Miss: %i", misses)},
	    {rova_draw_statistics_sliderbreaks, EngineString::format("SBrk: %i", sliderbreaks)},
	    {rova_draw_statistics_maxpossiblecombo, EngineString::format("FC: %ix", maxPossibleCombo)},
	    {rova_draw_statistics_livestars, EngineString::format("%.3g***", liveStars)},
	    {rova_draw_statistics_totalstars, EngineString::format("%.3g*", totalStars)},
	    {rova_draw_statistics_bpm, EngineString::format("BPM: %i", bpm)},
	    {rova_draw_statistics_ar, EngineString::format("AR: %g", roundedToHundredths(ar))},
	    {rova_draw_statistics_cs, EngineString::format("CS: %g", roundedToHundredths(cs))},
	    {rova_draw_statistics_od, EngineString::format("OD: %g", roundedToHundredths(od))},
	    {rova_draw_statistics_hp, EngineString::format("HP: %g", roundedToHundredths(hp))},
	    {rova_draw_statistics_hitwindow300, EngineString::format("300: +-%ims", saturatingCast<int>(hitWindow300))},
	    {rova_draw_statistics_nps, EngineString::format("NPS: %i", nps)},
	    {rova_draw_statistics_nd, EngineString::format("ND: %i", nd)},
	    {rova_draw_statistics_ur, EngineString::format("UR: %i", ur)},
	    {rova_draw_statistics_hitdelta, EngineString::format("-%ims +%ims", std::abs(hitdeltaMin), hitdeltaMax)},
	};
	std::vector<EngineString> out;
	// A line that is off becomes an empty string instead of being left out. The result therefore
	// has one element for each table row, and an index means the same line whichever switches are
	// on.
	for (const Line &line : lines) out.push_back(line.enabled.getBool() ? line.text : EngineString());
	return out;
}

// Draws the column from the top down by moving the transform along line by line. Without a title
// font nothing is drawn.
void RovaHUD::drawStatistics(Graphics *g, int misses, int sliderbreaks, int maxPossibleCombo, float liveStars, float totalStars, int bpm,
                             float ar, float cs, float od, float hp, int nps, int nd, int ur, float pp, float ppfc, float hitWindow300,
                             int hitdeltaMin, int hitdeltaMax) {
	KlFont *font = m_rova != nullptr ? m_rova->getTitleFont() : nullptr;
	if (font == nullptr) return;

	// The per-line shifts, in line order.
	static const ConVar *const offsets[17][2] = {
	    {&rova_hud_statistics_pp_offset_x, &rova_hud_statistics_pp_offset_y},
	    {&rova_hud_statistics_perfectpp_offset_x, &rova_hud_statistics_perfectpp_offset_y},
	    {&rova_hud_statistics_misses_offset_x, &rova_hud_statistics_misses_offset_y},
	    {&rova_hud_statistics_sliderbreaks_offset_x, &rova_hud_statistics_sliderbreaks_offset_y},
	    {&rova_hud_statistics_maxpossiblecombo_offset_x, &rova_hud_statistics_maxpossiblecombo_offset_y},
	    {&rova_hud_statistics_livestars_offset_x, &rova_hud_statistics_livestars_offset_y},
	    {&rova_hud_statistics_totalstars_offset_x, &rova_hud_statistics_totalstars_offset_y},
	    {&rova_hud_statistics_bpm_offset_x, &rova_hud_statistics_bpm_offset_y},
	    {&rova_hud_statistics_ar_offset_x, &rova_hud_statistics_ar_offset_y},
	    {&rova_hud_statistics_cs_offset_x, &rova_hud_statistics_cs_offset_y},
	    {&rova_hud_statistics_od_offset_x, &rova_hud_statistics_od_offset_y},
	    {&rova_hud_statistics_hp_offset_x, &rova_hud_statistics_hp_offset_y},
	    {&rova_hud_statistics_hitwindow300_offset_x, &rova_hud_statistics_hitwindow300_offset_y},
	    {&rova_hud_statistics_nps_offset_x, &rova_hud_statistics_nps_offset_y},
	    {&rova_hud_statistics_nd_offset_x, &rova_hud_statistics_nd_offset_y},
	    {&rova_hud_statistics_ur_offset_x, &rova_hud_statistics_ur_offset_y},
	    {&rova_hud_statistics_hitdelta_offset_x, &rova_hud_statistics_hitdelta_offset_y},
	};
	// Must yield as many elements as the offsets table has rows, because the loop below uses one
	// index for both.
	const std::vector<EngineString> lines = getStatisticLines(misses, sliderbreaks, maxPossibleCombo, liveStars, totalStars, bpm, ar, cs, od,
	                                                          hp, nps, nd, ur, pp, ppfc, hitWindow300, hitdeltaMin, hitdeltaMax);

	const float statScale = rova_hud_statistics_scale.getFloat();
	const float hudScale = rova_hud_scale.getFloat();
	const float basePixel = Rova::getImageScale(m_rova, Vector2(1, 1), 1.0f);

	// The font is scaled by both HUD factors, while the translation is given in screen pixels. The
	// first line is moved down by one scaled font height, so its text hangs below the configured
	// offset instead of standing on it.
	g->pushTransform();
	g->scale(statScale * hudScale, statScale * hudScale);
	g->translate(static_cast<float>(rova_hud_statistics_offset_x.getInt()),
	             static_cast<float>(saturatingCast<int>(statScale * font->getHeight() * hudScale)) +
	                 static_cast<float>(rova_hud_statistics_offset_y.getInt()) * basePixel);
	// The distance between lines, cut to a whole number of pixels so that spacing stays even. A
	// font height of 30 with both scales at 1 and the default spacing gives 1.1 * (30 + 10), or
	// 44.
	const float step = static_cast<float>(
	    saturatingCast<int>(rova_hud_statistics_spacing_scale.getFloat() * statScale * (font->getHeight() + 10.0f) * hudScale));
	for (size_t i = 0; i < lines.size(); i++) {
		if (lines[i].length() == 0) continue;  // a line that is off takes no room
		const float dx = static_cast<float>(offsets[i][0]->getInt());
		const float dy = static_cast<float>(offsets[i][1]->getInt());
		g->translate(dx, dy);
		drawStatisticText(g, lines[i]);
		// Takes the line's own shift back while moving on to the next. With a step of 44 and a dy
		// of 20 the moves are +20 and then +24, so the next line starts exactly one step lower,
		// whatever dy was.
		g->translate(-dx, step - dy);
	}
	g->popTransform();
}

// Draws the text twice, black first and then white one pixel up and to the left, which leaves the
// black copy as a shadow at the lower right. Colours are set here, so the caller needs none.
void RovaHUD::drawStatisticText(Graphics *g, const EngineString &text) {
	KlFont *font = m_rova != nullptr ? m_rova->getTitleFont() : nullptr;
	if (font == nullptr || text.length() == 0) return;
	// The shifts below stay inside this push and pop, otherwise they would add up in the running
	// position that drawStatistics keeps.
	g->pushTransform();
	g->setColor(0xff000000);
	g->translate(0.0f, 0.0f, 0.25f);
	g->drawString(font, text);
	g->setColor(0xffffffff);
	// Translations accumulate, so the white copy ends up at a depth of 0.25 + 0.325 = 0.575.
	g->translate(-1.0f, -1.0f, 0.325f);
	g->drawString(font, text);
	g->popTransform();
}

// ---- input overlay -------------------------------------------------------------------------------------

void RovaHUD::drawInputOverlay(Graphics *g, int numK1, int numK2, int numM1, int numM2) {
	RovaSkin *s = skin();
	if (s == nullptr || m_rova == nullptr) return;
	RovaSkinImage *background = s->inputOverlayBackground;
	RovaSkinImage *key = s->inputOverlayKey;
	if (background == nullptr || key == nullptr) return;

	const float scale = rova_hud_scale.getFloat() * rova_hud_inputoverlay_scale.getFloat();
	const float basePixel = Rova::getImageScale(m_rova, Vector2(1, 1), 1.0f);
	const Vector2 screen = Rova::getInternalResolution();
	const int width = saturatingCast<int>(screen.x);
	const int height = saturatingCast<int>(screen.y);

	// Ties the layout to the resolution of the background image, so that an image with doubled
	// resolution spreads the keys twice as far before scaling.
	const float o = 1.6f * background->getResolutionScale();
	const float right = static_cast<float>(width) - rova_hud_inputoverlay_offset_x.getFloat() * basePixel;
	// The overlay starts o * 40 above the middle of the screen. With a height of 1080, both scales
	// at 1, a resolution scale of 1 and no offset, that is 540 - 64 = 476.
	const float top = static_cast<float>(height / 2) - o * 40.0f * scale + rova_hud_inputoverlay_offset_y.getFloat() * basePixel;

	// A horizontal strip turned upright and stretched along its length, its right edge a pixel
	// beyond the right edge.
	const Vector2 backgroundSize = background->getSize();
	g->setColor(0xffffffff);
	g->pushTransform();
	// The stretch is applied before the rotation, so it acts on the strip's length. For the same
	// reason the position below uses the image's y size horizontally and its x size, with the
	// 1.051, vertically.
	g->scale(1.051f, 1.0f);
	g->rotate(90.0f);
	background->draw(g, Vector2(right - backgroundSize.y / 2.0f * scale + 1.0f, top + backgroundSize.x / 2.0f * 1.051f * scale), scale);
	g->popTransform();

	const int counts[4] = {numK1, numK2, numM1, numM2};
	static const char *const names[4] = {"K1", "K2", "M1", "M2"};
	for (int i = 0; i < 4; i++) {
		const float keyScale = m_fInputoverlayScale[i];
		const float c = m_fInputoverlayColor[i];
		const bool counted = counts[i] > 0;
		// An unpressed key shows its name in the regular font. From the first press on, the count
		// replaces the name, in bold.
		KlFont *font = counted ? m_rova->getSongBrowserFontBold() : m_rova->getSongBrowserFont();
		const EngineString label = counted ? EngineString::format("%i", counts[i]) : EngineString(names[i]);
		// Continuing the example with top at 476, the first key lies at 476 + 1.6 * 19 = 506.4,
		// and each further key 47.2 lower.
		const Vector2 pos(right - scale * o * 15.0f + 1.0f, top + scale * o * (19.0f + 29.5f * static_cast<float>(i)));

		// The keys turn yellow, the mouse buttons pink while held.
		const auto byte = [](float v) { return saturatingCast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
		// Blends from white at c = 0 to the full colour at c = 1. Halfway, a keyboard key has full
		// red, about 0.94 green and 0.5 blue, so the fade after a release passes through paler
		// shades.
		if (i < 2)
			g->setColor(COLOR(255, byte(1.0f), byte(1.0f - c + 0.87058824f * c), byte(1.0f - c)));
		else
			g->setColor(COLOR(255, byte(1.0f - c + 0.972549f * c), byte(1.0f - c), byte(1.0f - c + 0.61960787f * c)));
		key->draw(g, pos, keyScale * scale);

		// The key itself is already drawn at this point; an unusable font costs only the label.
		// The height is a divisor in the next line.
		if (font == nullptr || !(font->getHeight() > 0.0f)) continue;
		// Makes the label 30 percent as high as the key image's base size, whatever size the font
		// was loaded at.
		const float m = key->getSizeBase().y * 0.3f / font->getHeight();
		const float textWidth = font->getStringWidth(label) * m;
		const float textHeight = m * font->getHeight();
		g->setColor(s->inputOverlayTextColor);
		g->pushTransform();
		g->scale(m * scale * keyScale, m * scale * keyScale);
		// Half the text width goes off to the left and half the height is added downwards, because
		// text is drawn upwards from its baseline. Both halves include keyScale, so the label
		// stays centred while the key shrinks.
		g->translate(pos.x - keyScale * scale * textWidth / 2.0f, pos.y + textHeight / 2.0f * scale * keyScale);
		g->drawString(font, label);
		g->popTransform();
	}
}

// Starts the animations for one key going down or up; drawInputOverlay shows the result. While the
// overlay is switched off nothing is started.
void RovaHUD::animateInputoverlay(int key, bool down) {
	if (!rova_draw_inputoverlay.getBool() || (!rova_draw_hud.getBool() && rova_hud_shift_tab_toggles_everything.getBool())) return;
	// Keys 2, 3 and 4 map to the indices 1, 2 and 3. Key 1 and any unexpected number map to 0, so
	// the array index stays in range.
	const int i = (key >= 2 && key <= 4) ? key - 1 : 0;
	float *scale = &m_fInputoverlayScale[i];
	float *color = &m_fInputoverlayColor[i];
	const float duration = rova_hud_inputoverlay_anim_scale_duration.getFloat();

	if (down) {
		*scale = 1.0f;
		// The scale was just put back to 1, so a fast second press shrinks from full size again
		// instead of from wherever the last animation stood.
		anim->moveQuadOut(scale, rova_hud_inputoverlay_anim_scale_multiplier.getFloat(), duration, true);
		// A fade still running from the last release would pull the colour down again under a held
		// key, so it is removed before the colour is set.
		anim->deleteExistingAnimation(color);
		*color = 1.0f;
	} else {
		// A quick release waits for the press to finish and takes the time it waited off the return.
		const float remaining = anim->getRemainingDuration(scale);
		// With the default duration of 0.16 and 0.05 of the press left, the return starts after
		// 0.05 and takes 0.16 - 0.07 = 0.09. The minimum keeps the length from going negative:
		// with 0.12 left it is 0. A press that has already finished gives no delay and the full
		// duration. The final false leaves the running shrink in place, where the press passes
		// true.
		anim->moveQuadOut(scale, 1.0f, duration - std::min(remaining * 1.4f, duration), remaining, false);
		// The colour does not wait for the shrink; it starts fading at the moment of release.
		anim->moveLinear(color, 0.0f, rova_hud_inputoverlay_anim_color_duration.getFloat(), true);
	}
}

// ---- progress pie --------------------------------------------------------------------------------------

void RovaHUD::drawProgressPie(Graphics *g, float percent, bool waiting) {
	RovaSkin *s = skin();
	if (s == nullptr) return;
	Image *metre = s->circularMetre;

	const Vector2 screen = Rova::getInternalResolution();
	// Without the accuracy display there is nothing to sit beside, so the pie is placed against
	// the right edge of the screen. This overwrites the stored offset.
	if (!rova_draw_accuracy.getBool()) m_fAccuracyXOffset = static_cast<float>(saturatingCast<int>(screen.x));

	const float radius = Rova::getResolutionScaledLength(m_rova, 10.5f) * rova_hud_scale.getFloat() * rova_hud_progressbar_scale.getFloat();
	const float metreWidth = metre != nullptr ? static_cast<float>(metre->getWidth()) : 0.0f;
	const float metreHeight = metre != nullptr ? static_cast<float>(metre->getHeight()) : 0.0f;
	// The factor that makes the ring image as wide as the pie: a radius of 20 and an image 100
	// wide give 0.4. A missing or zero-width image falls back to 1 and avoids the division.
	const float q = metreWidth > 0.0f ? 2.0f * radius / metreWidth : 1.0f;

	const float cx = m_fAccuracyXOffset - radius - 20.0f;
	float cy = m_fAccuracyYOffset;
	// Negative when the ring would stick out above the screen; the pie then moves down by that
	// amount. With a scaled ring height of 40 and a y offset of 15, the result is 15 - 22.5 =
	// -7.5, and cy becomes 22.5.
	const float overshoot = m_fAccuracyYOffset - (q * metreHeight + 5.0f) / 2.0f;
	if (overshoot < 0.0f) cy -= overshoot;
	// If the pie's top edge would still reach into the score, it is moved to start right below it.
	if (rova_draw_score.getBool() && m_fScoreHeight > cy - radius) cy = m_fScoreHeight + radius;

	// The buffer is created on the first draw that finds a resource manager and then reused. If
	// there is none, the ring is still drawn.
	if (m_progressPieVAO == nullptr && engine != nullptr && engine->getResourceManager() != nullptr)
		m_progressPieVAO = engine->getResourceManager()->createVertexArrayObject(Graphics::PRIMITIVE_TRIANGLES, Graphics::USAGE_DYNAMIC, false);
	if (m_progressPieVAO != nullptr) {
		g->setColor(waiting ? 0xaa00f200 : 0xaaf2f2f2);
		m_progressPieVAO->clear();
		// A negative or NaN value fails this test and leaves the buffer empty.
		if (percent >= 0.0f) {
			// 3-degree slices from 12 o'clock, clockwise; the rim point turns by 3 degrees a step.
			const float cosStep = 0.99862951f;
			const float sinStep = 0.052335959f;
			Vector2 rim(0.0f, -radius);
			// Only completed slices are added, so the pie grows in steps of 1/120: 0.25 gives 30
			// slices, or 90 degrees, and anything below 0.0083 gives none. The limit of 120 stops
			// values above 1 from going round again.
			for (int i = 1; i <= 120 && percent >= static_cast<float>(3 * i) / 360.0f; i++) {
				// Rotates the last rim point by the constant step instead of calling sine and
				// cosine for each slice. As y points down, the first step from (0, -radius) goes
				// to the right, hence clockwise.
				const Vector2 next(rim.x * cosStep - rim.y * sinStep, rim.x * sinStep + rim.y * cosStep);
				// Each slice is a separate triangle of centre, old rim point and new rim point, as
				// the triangle primitive needs three vertices apiece.
				m_progressPieVAO->addVertex(cx, cy);
				m_progressPieVAO->addVertex(cx + rim.x, cy + rim.y);
				m_progressPieVAO->addVertex(cx + next.x, cy + next.y);
				rim = next;
			}
		}
		g->drawVAO(m_progressPieVAO);
	}

	if (metre == nullptr) return;
	g->setColor(0xffffffff);
	g->pushTransform();
	// The ring is drawn 1.3 times as wide as the pie, so with a radius of 20 it is 52 wide around
	// a fill of 40 and leaves a gap between them.
	g->scale(1.3f * q, 1.3f * q);
	g->translate(cx, cy, 0.65f);
	g->drawImage(metre);
	g->popTransform();
}
