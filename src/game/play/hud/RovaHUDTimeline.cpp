// The scrubbing timeline: drawn across the screen at 80 % of its height while the player seeks or
// watches a replay. The application does the seeking itself; this only draws.
//
// The x axis maps 0 .. e ms onto the screen width, e being the end of the last object. Texts and
// triangles are drawn with a black shadow one pixel down-right.
#include <algorithm>
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Mouse.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmapStarCalculator.h"
#include "play/RovaBeatmap.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "songbrowser/RovaSongBrowser.h"

ConVar rova_draw_scrubbing_timeline_strain_graph("rova_draw_scrubbing_timeline_strain_graph", false, FCVAR_NONE);
ConVar rova_hud_scrubbing_timeline_strains_height("rova_hud_scrubbing_timeline_strains_height", 200.0f, FCVAR_NONE);
ConVar rova_hud_scrubbing_timeline_strains_alpha("rova_hud_scrubbing_timeline_strains_alpha", 0.4f, FCVAR_NONE);
ConVar rova_hud_scrubbing_timeline_strains_aim_color_r("rova_hud_scrubbing_timeline_strains_aim_color_r", 0, FCVAR_NONE);
ConVar rova_hud_scrubbing_timeline_strains_aim_color_g("rova_hud_scrubbing_timeline_strains_aim_color_g", 255, FCVAR_NONE);
ConVar rova_hud_scrubbing_timeline_strains_aim_color_b("rova_hud_scrubbing_timeline_strains_aim_color_b", 0, FCVAR_NONE);
ConVar rova_hud_scrubbing_timeline_strains_speed_color_r("rova_hud_scrubbing_timeline_strains_speed_color_r", 255, FCVAR_NONE);
ConVar rova_hud_scrubbing_timeline_strains_speed_color_g("rova_hud_scrubbing_timeline_strains_speed_color_g", 0, FCVAR_NONE);
ConVar rova_hud_scrubbing_timeline_strains_speed_color_b("rova_hud_scrubbing_timeline_strains_speed_color_b", 0, FCVAR_NONE);
ConVar rova_hud_scrubbing_timeline_hover_tooltip_offset_multiplier("rova_hud_scrubbing_timeline_hover_tooltip_offset_multiplier", 1.0f,
                                                                   FCVAR_NONE);

extern ConVar rova_cursor_scale;

namespace {

// Where and when the mouse was last seen moving; shared by every timeline of the run.
struct MouseStillness {
	bool initialised = false;
	Vector2 pos;
	double lastMoveTime = 0.0;
};
MouseStillness stillness;

EngineString formatTime(unsigned long ms) {
	return EngineString::format("%i:%02i", static_cast<int>(ms / 60000), static_cast<int>((ms / 1000) % 60));
}

int channel(const ConVar &cv) { return std::clamp(cv.getInt(), 0, 255); }

Color strainColor(const ConVar &r, const ConVar &g, const ConVar &b, float alpha) {
	const int a = alpha < 0.0f ? 0 : (alpha > 1.0f ? 255 : static_cast<int>(255.0f * alpha));
	return COLOR(a, channel(r), channel(g), channel(b));
}

}  // namespace

void RovaHUD::drawScrubbingTimeline(Graphics *g, unsigned long beatmapTime, unsigned long beatmapLength, unsigned long beatmapLengthPlayable,
                                    unsigned long beatmapStartTimePlayable, float beatmapPercentFinishedPlayable,
                                    const std::vector<Vector2> &breaks) {
	RovaSkin *s = skin();
	KlFont *font = m_rova->getSubTitleFont();
	const unsigned long e = beatmapStartTimePlayable + beatmapLengthPlayable;
	// Without objects there is nothing to map the times onto.
	if (s == nullptr || font == nullptr || e == 0) return;

	const Vector2 screen = Rova::getInternalResolution();
	const float u = Rova::getUIScale(m_rova);
	const float Y = static_cast<float>(static_cast<int>(screen.y)) * 0.8f;
	const int Wi = static_cast<int>(screen.x);
	const float W = static_cast<float>(Wi);
	const float F = font->getHeight();
	Image *triangle = s->seekTriangle;
	const float t = triangle != nullptr ? static_cast<float>(triangle->getHeight()) : 0.0f;
	const double ed = static_cast<double>(e);

	// 1. and 2. In a replay the timeline fades out during the second second of a still mouse.
	const Vector2 mouse = engine->getMouse()->getPos();
	const double now = engine->getTime();
	if (!stillness.initialised || mouse.x != stillness.pos.x || mouse.y != stillness.pos.y) {
		stillness.initialised = true;
		stillness.pos = mouse;
		stillness.lastMoveTime = now;
	}
	const RovaBeatmap *beatmap = m_rova->getSelectedBeatmap();
	const float a = (beatmap != nullptr && beatmap->isWatchingReplay())
	                    ? std::clamp(static_cast<float>(1.0 - (now - (stillness.lastMoveTime + 1.0))), 0.0f, 1.0f)
	                    : 1.0f;

	const auto shadowedImage = [&](Image *image, Vector2 pos, Color color) {
		if (image == nullptr) return;
		g->pushTransform();
		g->translate(pos.x + 1.0f, pos.y + 1.0f);
		g->setColor(0xff000000);
		g->setAlpha(a);
		g->drawImage(image);
		g->translate(-1.0f, -1.0f);
		g->setColor(color);
		g->setAlpha(a);
		g->drawImage(image);
		g->popTransform();
	};
	// pos is where the shadow goes; the text stands one pixel up-left of it.
	const auto shadowedText = [&](const EngineString &text, Vector2 shadowPos, Color color) {
		g->pushTransform();
		g->translate(shadowPos.x, shadowPos.y);
		g->setColor(0xff000000);
		g->setAlpha(a);
		g->drawString(font, text);
		g->translate(-1.0f, -1.0f);
		g->setColor(color);
		g->setAlpha(a);
		g->drawString(font, text);
		g->popTransform();
	};
	// A text centred on x, kept 5 u inside both screen edges.
	const auto placedX = [&](float x, float textWidth) {
		float tx = x - textWidth / 2.0f;
		if (tx < 5.0f * u) tx = 5.0f * u;
		return std::min(tx, W - textWidth - 5.0f * u);
	};

	// 3. The strain graph of the song browser's calculation of the selected difficulty.
	const RovaSongBrowser *browser = m_rova->getSongBrowser();
	const RovaDatabaseBeatmapStarCalculator *calc = browser != nullptr ? browser->getDynamicStarCalculator() : nullptr;
	if (rova_draw_scrubbing_timeline_strain_graph.getBool() && calc != nullptr && calc->isAsyncReady()) {
		const std::vector<double> &aim = calc->getAimStrains();
		const std::vector<double> &speed = calc->getSpeedStrains();
		if (!aim.empty() && aim.size() == speed.size()) {
			double peak = 0.0, maxAim = 0.0, maxSpeed = 0.0;
			size_t peakIndex = 0;
			for (size_t i = 0; i < aim.size(); i++) {
				if (aim[i] + speed[i] > peak) {
					peak = aim[i] + speed[i];
					peakIndex = i;
				}
				maxAim = std::max(maxAim, aim[i]);
				maxSpeed = std::max(maxSpeed, speed[i]);
			}
			if (peak > 0.0 && maxAim > 0.0 && maxSpeed > 0.0) {
				const float speedMultiplier = m_rova->getSpeedMultiplier();
				const float w = static_cast<float>(400.0 * speedMultiplier * W / ed);
				const float x0 = static_cast<float>(static_cast<double>(beatmapStartTimePlayable) * W / ed);
				const float G = rova_hud_scrubbing_timeline_strains_height.getFloat() * u;
				const float ga = rova_hud_scrubbing_timeline_strains_alpha.getFloat() * a;
				const Color aimColor = strainColor(rova_hud_scrubbing_timeline_strains_aim_color_r, rova_hud_scrubbing_timeline_strains_aim_color_g,
				                                   rova_hud_scrubbing_timeline_strains_aim_color_b, ga);
				const Color speedColor = strainColor(rova_hud_scrubbing_timeline_strains_speed_color_r,
				                                     rova_hud_scrubbing_timeline_strains_speed_color_g,
				                                     rova_hud_scrubbing_timeline_strains_speed_color_b, ga);
				const int barWidth = std::max(1, static_cast<int>(std::round(w + 0.5f)));
				g->setDepthBuffer(true);
				for (size_t i = 0; i < aim.size(); i++) {
					const float A = static_cast<float>(aim[i] / peak) * G;
					const float S = static_cast<float>(speed[i] / peak) * G;
					const int x = static_cast<int>(static_cast<float>(i) * w + x0);
					g->setColor(aimColor);
					g->fillRect(x, static_cast<int>(Y - A), barWidth, static_cast<int>(A));
					g->setColor(speedColor);
					g->fillRect(x, static_cast<int>(Y - A - S), barWidth, static_cast<int>(S + 1.0f));
				}
				g->setDepthBuffer(false);

				const float A = static_cast<float>(aim[peakIndex] / peak) * G;
				const float S = static_cast<float>(speed[peakIndex] / peak) * G;
				const float c = 5.0f * u;
				g->setColor(0xffffffff);
				g->setAlpha(ga);
				g->drawRect(static_cast<int>(static_cast<float>(peakIndex) * w + x0 + w / 2.0f - c * w), static_cast<int>(Y - A - S - c * w),
				            static_cast<int>(2.0f * c * w), static_cast<int>(A + S + 2.0f * c * w));
			}
		}
	}

	// 4. Breaks, at least two pixels wide.
	g->setColor(0xbbbbbbbb);
	g->setAlpha(a);
	for (const Vector2 &b : breaks)
		g->fillRect(static_cast<int>(b.x * W), static_cast<int>(Y + 1.0f), std::max(2, static_cast<int>(W * std::clamp(b.y - b.x, 0.0f, 1.0f))),
		            static_cast<int>(15.0f * u));

	// 5. The line and its shadow.
	g->setColor(0xff000000);
	g->setAlpha(a);
	g->drawLine(0, static_cast<int>(Y + 1.0f), Wi, static_cast<int>(Y + 1.0f));
	g->setColor(0xffbbbbbb);
	g->setAlpha(a);
	g->drawLine(0, static_cast<int>(Y), Wi, static_cast<int>(Y));

	// 6. and 7. The position, its triangle standing on the line, its time above.
	const float x = W * beatmapPercentFinishedPlayable;
	shadowedImage(triangle, Vector2(x, Y - t / 2.0f), 0xff00ff00);
	const EngineString current = formatTime(beatmapTime);
	const float currentX = placedX(x, font->getStringWidth(current));
	shadowedText(current, Vector2(currentX + 1.0f, Y - t - 7.0f * u + 1.0f), 0xff00ff00);

	// 8. and 9. Start and end of the playable part below the line.
	const EngineString start = EngineString::format("(%i:%02i)", static_cast<int>(beatmapStartTimePlayable / 60000),
	                                                static_cast<int>((beatmapStartTimePlayable / 1000) % 60));
	const float belowY = static_cast<float>(static_cast<int>(Y + 20.0f * u + F + 1.0f));
	shadowedText(start, Vector2(static_cast<float>(static_cast<int>(20.0f * u + 1.0f)), belowY), 0xff777777);
	const EngineString end = formatTime(e);
	shadowedText(end, Vector2(static_cast<float>(static_cast<int>(W - font->getStringWidth(end) - 20.0f * u + 1.0f)), belowY), 0xff777777);

	// 10. A large cursor pushes the hover and quick-seek times further from the line.
	float o = 7.0f * u;
	const float cursorScale = rova_cursor_scale.getFloat() * getCursorScaleFactor();
	if (cursorScale > 1.0f) o = cursorScale * 7.0f * u;
	const float m = rova_hud_scrubbing_timeline_hover_tooltip_offset_multiplier.getFloat();

	// 11. The remembered quick-seek point: an upside-down triangle below the line, its time under it.
	const float q = m_rova->getQuickSeekPercent();
	if (q != 0.0f) {
		const float p = std::clamp(static_cast<float>(static_cast<double>(beatmapLength) * q / ed), 0.0f, 1.0f);
		g->pushTransform();
		g->rotate(180.0f, 0.0f, 0.0f, 1.0f);
		shadowedImage(triangle, Vector2(W * p, t / 2.0f + Y), 0xffbbbbbb);
		g->popTransform();
		const EngineString quick = formatTime(static_cast<unsigned long>(static_cast<double>(beatmapLength) * q));
		const float tx = placedX(W * p, font->getStringWidth(quick));
		shadowedText(quick, Vector2(static_cast<float>(static_cast<int>(tx + 1.0f)), static_cast<float>(static_cast<int>(m * o + F * 2.2f + Y + 20.0f * u + 1.0f))),
		             0xffbbbbbb);
	}

	// 12. The time under the cursor, above the current time: 0:00 left of the screen, the end right of it.
	const float r = mouse.x / W;
	const unsigned long hover = r < 0.0f ? 0 : (r <= 1.0f ? static_cast<unsigned long>(static_cast<double>(r) * ed) : e);
	const EngineString hoverText = formatTime(hover);
	const float hx = placedX(mouse.x, font->getStringWidth(hoverText));
	shadowedText(hoverText, Vector2(static_cast<float>(static_cast<int>(hx) + 1), static_cast<float>(static_cast<int>(Y - t - F * 1.2f - 2.0f * m * o - 1.0f))),
	             0xff666666);
}
