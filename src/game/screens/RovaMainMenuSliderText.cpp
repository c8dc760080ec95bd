// The main menu's title as five sliders.
#include "screens/RovaMainMenuSliderText.h"

#include <algorithm>
#include <cmath>

#include "ConVar.h"
#include "Graphics.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaGameRules.h"
#include "play/RovaBeatmap.h"
#include "play/RovaSliderCurves.h"
#include "play/skin/RovaSkin.h"
#include "renderer/RenderTarget.h"
#include "renderer/VertexArrayObject.h"

namespace {

// One letter per slider, left to right: V, e, l, t, o. The word is wider than the playfield; the
// cube's face scales it down to fit.
constexpr const char *SLIDER_TEXT_BEATMAP =
    "rova file format v14\r\n"
    "\r\n"
    "[General]\r\n"
    "AudioFilename: nothing.mp3\r\n"
    "\r\n"
    "[Metadata]\r\n"
    "Title:Velto Slider Text\r\n"
    "TitleUnicode:Velto Slider Text\r\n"
    "Artist:rova-team\r\n"
    "ArtistUnicode:rova-team\r\n"
    "Creator:rova-team\r\n"
    "Version:Velto\r\n"
    "\r\n"
    "[Difficulty]\r\n"
    "HPDrainRate:6\r\n"
    "CircleSize:6\r\n"
    "OverallDifficulty:5\r\n"
    "ApproachRate:0\r\n"
    "SliderMultiplier:10\r\n"
    "SliderTickRate:1\r\n"
    "\r\n"
    "[TimingPoints]\r\n"
    "1717.04358603418,1200,4,1,0,27,1,0\r\n"
    "\r\n"
    "[HitObjects]\r\n"
    "-143,111,0,6,0,B|-78:309|-78:309|-13:111,1,416\r\n"
    "61,235,0,2,0,B|191:235|191:235|191:160|61:160|61:235|61:235|61:309|181:309|196:285,1,494\r\n"
    "270,111,0,2,0,B|270:290|295:309,1,201\r\n"
    "404,130,0,2,0,B|404:180|404:180|369:180|369:180|449:180|449:180|404:180|404:180|404:285|404:309|449:305,1,363\r\n"
    "597,161,0,2,0,B|556:161|523:194|523:235|523:235|523:276|556:309|597:309|597:309|638:309|671:276|671:235|671:235|671:194|638:161|"
    "597:161,1,455\r\n";

// Discs of this many segments stamp the bodies; along a path they are spaced by a fraction of
// the diameter, which keeps the edges smooth at any scale (the ripple between two stamps stays
// under a thirtieth of the radius).
constexpr int DISC_SEGMENTS = 24;
constexpr float STAMP_SPACING = 0.25f;

// The body is three bands: a white border, the combo colour darkened, and a lighter core. Each
// band is the union of flat discs, so overlapping stamps leave no seams.
constexpr float BORDER_FRACTION = 0.16f;
constexpr float CORE_FRACTION = 0.5f;

Color scaleColor(Color c, float f) {
	auto ch = [f](int v) { return std::clamp(static_cast<int>(static_cast<float>(v) * f), 0, 255); };
	return COLOR(255, ch(COLOR_GET_Ri(c)), ch(COLOR_GET_Gi(c)), ch(COLOR_GET_Bi(c)));
}

// The unit circle's points, DISC_SEGMENTS + 1 of them (the last repeats the first).
const std::vector<Vector2> &unitCircle() {
	static const std::vector<Vector2> points = [] {
		std::vector<Vector2> p;
		for (int i = 0; i <= DISC_SEGMENTS; i++) {
			const float a = static_cast<float>(i % DISC_SEGMENTS) / DISC_SEGMENTS * 6.2831853f;
			p.emplace_back(std::cos(a), std::sin(a));
		}
		return p;
	}();
	return points;
}

void addDisc(VertexArrayObject &vao, Vector2 centre, float radius, Color color) {
	const std::vector<Vector2> &circle = unitCircle();
	for (int i = 0; i < DISC_SEGMENTS; i++) {
		vao.addVertex(centre.x, centre.y);
		vao.addColor(color);
		vao.addVertex(centre.x + circle[i].x * radius, centre.y + circle[i].y * radius);
		vao.addColor(color);
		vao.addVertex(centre.x + circle[i + 1].x * radius, centre.y + circle[i + 1].y * radius);
		vao.addColor(color);
	}
}

}  // namespace

const char *RovaMainMenuSliderText::beatmapText() { return SLIDER_TEXT_BEATMAP; }

RovaMainMenuSliderText::~RovaMainMenuSliderText() = default;

std::unique_ptr<RovaMainMenuSliderText> RovaMainMenuSliderText::load(Rova *app) {
	RovaDatabaseBeatmap difficulty(app, SLIDER_TEXT_BEATMAP, "", true);
	RovaBeatmap beatmap(app);

	// The random mod would scatter the letters.
	const bool random = rova_mod_random.getBool();
	if (random) rova_mod_random.setValue(0.0f);
	RovaDatabaseBeatmap::GameplayLoadResult result = RovaDatabaseBeatmap::load(&difficulty, &beatmap);
	if (random) rova_mod_random.setValue(1.0f);

	if (result.errorCode != RovaDatabaseBeatmap::LOAD_RESULT_OK || result.sliders.empty()) return nullptr;

	std::unique_ptr<RovaMainMenuSliderText> text(new RovaMainMenuSliderText());
	text->m_fRawHitcircleDiameter = RovaGameRules::getRawHitCircleDiameter(difficulty.CS);
	for (const RovaDatabaseBeatmap::SliderData &s : result.sliders) {
		std::vector<Vector2> points;
		points.reserve(s.points.size() + 1);
		points.emplace_back(static_cast<float>(s.x), static_cast<float>(s.y));
		for (Vector2 p : s.points) points.push_back(p);
		Letter letter;
		letter.curve = RovaSliderCurve::createCurve(s.type, points, s.pixelLength);
		letter.colorCounter = s.colorCounter;
		letter.colorOffset = s.colorOffset;
		if (letter.curve != nullptr && !letter.curve->getPoints().empty()) text->m_letters.push_back(std::move(letter));
	}
	if (text->m_letters.empty()) return nullptr;
	return text;
}

Rect RovaMainMenuSliderText::getBounds() const {
	Rect bounds;
	bool first = true;
	for (const Letter &letter : m_letters)
		for (Vector2 p : letter.curve->getPoints()) {
			const Rect point(p.x, p.y, 0.0f, 0.0f);
			bounds = first ? point : bounds.Union(point);
			first = false;
		}
	return bounds;
}

void RovaMainMenuSliderText::drawIntoTarget(Graphics *g, RenderTarget *target, const RovaSkin *skin, Vector2 translation, float k,
                                            float progress) const {
	if (target == nullptr || m_letters.empty()) return;
	progress = std::clamp(progress, 0.0f, 1.0f);
	const float radius = k * m_fRawHitcircleDiameter / 2.0f;
	const float spacing = std::max(radius * 2.0f * STAMP_SPACING, 0.5f);

	target->enable();
	g->setColor(0xffffffff);
	for (const Letter &letter : m_letters) {
		const std::vector<Vector2> &points = letter.curve->getPoints();
		const size_t count = std::min(points.size(), static_cast<size_t>(std::ceil(progress * static_cast<float>(points.size()))));
		if (count == 0) continue;

		// The stamps: every curve point that is far enough from the last one, and the last.
		std::vector<Vector2> stamps;
		for (size_t i = 0; i < count; i++) {
			const Vector2 p = points[i] * k + translation;
			if (stamps.empty() || (p - stamps.back()).length() >= spacing || i + 1 == count) stamps.push_back(p);
		}

		const Color body = skin != nullptr ? skin->getComboColorForCounter(letter.colorCounter, letter.colorOffset) : 0xffffffff;
		const struct {
			float radius;
			Color color;
		} bands[] = {{radius, 0xffffffff}, {radius * (1.0f - BORDER_FRACTION), scaleColor(body, 0.55f)}, {radius * CORE_FRACTION, scaleColor(body, 0.9f)}};
		for (const auto &band : bands) {
			std::unique_ptr<VertexArrayObject> vao(g->createVertexArrayObject(Graphics::PRIMITIVE_TRIANGLES, Graphics::USAGE_STATIC, false));
			if (vao == nullptr) break;
			for (Vector2 p : stamps) addDisc(*vao, p, band.radius, band.color);
			g->drawVAO(vao.get());
		}
	}
	target->disable();
}
