// The slider preview of the settings screen.
#include "options/RovaOptionsMenuSliderPreview.h"

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "options/RovaOptionsMenuSkinPreview.h"
#include "play/RovaBeatmapSettings.h"
#include "play/RovaCircle.h"
#include "play/RovaSliderRenderer.h"
#include "play/skin/RovaSkin.h"
#include "renderer/VertexArrayObject.h"

// Draws a sample slider from an element's position and size. Each frame turns the size into curve
// points, takes scales and colours from the current skin, and paints the middle circle with its
// approach circle, then the body, then the two end circles. The body goes through one of two
// renderers: one gets the points in screen space each frame, the other a mesh kept between frames.
// The approach circle's timing comes from the skin preview's static functions, so both previews
// pulse together.
extern ConVar rova_options_slider_preview_use_legacy_renderer;
extern ConVar rova_force_legacy_slider_renderer;

RovaOptionsMenuSliderPreviewElement::RovaOptionsMenuSliderPreviewElement(Rova *app, float xPos, float yPos, float xSize, float ySize,
                                                                         EngineString name)
    : CBaseUIElement(xPos, yPos, xSize, ySize, std::move(name)), m_rova(app) {}

// Defined here because the header merely forward-declares VertexArrayObject, and the unique_ptr
// needs the full type to delete it.
RovaOptionsMenuSliderPreviewElement::~RovaOptionsMenuSliderPreviewElement() = default;

std::vector<Vector2> RovaOptionsMenuSliderPreviewElement::curvePoints(float w, float d) {
	const float length = w - d;
	const int n = static_cast<int>(length);
	std::vector<Vector2> points;
	// With fewer than two points the step and the sag below would divide by zero.
	if (n < 2) return points;
	const float step = length / static_cast<float>(n);
	// The sag is a parabola mirrored at half. With w 500 and d 100 there are 400 points: k = 0
	// gives y 66.7, k = 200 gives 116.7, and k = 399 mirrors to j = 1, about 67.2.
	const int half = n / 2;
	points.reserve(static_cast<size_t>(n));
	for (int k = 0; k < n; k++) {
		const int j = k <= half ? k : n - k;
		const float f = 1.0f - static_cast<float>(j) / static_cast<float>(half);
		points.emplace_back(d / 2.0f + static_cast<float>(k) * step, (1.0f - f * f) * d / 2.0f + d - d / 3.0f);
	}
	return points;
}

void RovaOptionsMenuSliderPreviewElement::draw(Graphics *g) {
	if (!m_bVisible || m_rova == nullptr) return;
	RovaSkin *skin = m_rova->getSkin();
	if (skin == nullptr) return;

	const float x = m_vPos.x, y = m_vPos.y, w = m_vSize.x, h = m_vSize.y;
	const float d = h * 0.5f;
	const float length = w - d;
	std::vector<Vector2> points = curvePoints(w, d);
	if (points.size() < 2) return;

	const float multiplier = rova_number_scale_multiplier.getFloat();
	// A 2x skin halves the digit scale: d = 80 gives 0.25 instead of 0.5, before the multiplier.
	// The overlap scale below ignores this.
	const float numberScale = (skin->isHitCircle2x ? d / 320.0f : d / 160.0f) * multiplier;
	const float overlapScale = d / 160.0f * multiplier;
	const double now = engine != nullptr ? engine->getTime() : 0.0;
	const float approachScale = RovaOptionsMenuSkinPreviewElement::approachScale(now);
	const float approachAlpha = RovaOptionsMenuSkinPreviewElement::approachAlpha(now);
	const Color color = skin->getComboColorForCounter(420, 0);

	// The legacy renderer takes screen pixels; the mesh is built once in element space and moved.
	const bool legacy = rova_options_slider_preview_use_legacy_renderer.getBool() || rova_force_legacy_slider_renderer.getBool();
	if (legacy)
		for (Vector2 &p : points) p += Vector2(x, y);
	// Exactly one of the two moves applies, so the circles land on the body in both modes.
	const Vector2 shift = legacy ? Vector2(0.0f, 0.0f) : Vector2(x, y);

	// Index n / 2 is the point where the sag is deepest.
	const Vector2 middle = points[points.size() / 2] + shift;
	RovaCircle::drawCircle(g, skin, middle, d, numberScale, overlapScale, 2, 420, 0, 1.0f, 1.0f, 1.0f, true);
	RovaCircle::drawApproachCircle(g, skin, middle, color, d, approachScale, approachAlpha, false, false);

	if (m_bDrawSliderHack) {
		if (legacy) {
			RovaSliderRenderer::draw(g, m_rova, points, {}, d, 0.0f, 1.0f, color, 1.0f, 1.0f, 0);
		} else {
			// Moving the element keeps the mesh, since its position is passed at draw time; a new
			// length rebuilds it.
			if (m_vao == nullptr || m_fPrevLength != length) {
				m_fPrevLength = length;
				engine->debugLog("Regenerating options menu slider preview vao ...\n");
				m_vao.reset(RovaSliderRenderer::generateSliderVAO(m_rova, points, d));
			}
			RovaSliderRenderer::draw(g, m_rova, m_vao.get(), {}, Vector2(x, y), 1.0f, d, 0.0f, 1.0f, color, 1.0f, 1.0f, 0);
		}
	}

	RovaCircle::drawSliderStartCircle(g, skin, points.front() + shift, d, numberScale, overlapScale, 1, 420, 0, 1.0f, 1.0f, 1.0f, true);
	RovaCircle::drawSliderEndCircle(g, skin, points.back() + shift, d, numberScale, overlapScale, 1, 420, 0, 1.0f, 1.0f, 1.0f, false);
}
