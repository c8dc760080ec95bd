// Numbers in the skin's digit images: the shared writer, the HUD's score (top right), accuracy
// (right-aligned below it) and combo (bottom left, with its bump and ghost), and the plain forms
// the ranking screen and the options menu place themselves.
//
// Every digit advances by the width of the "0" image, whatever its own width, and consecutive
// digits overlap by the skin.ini overlap (doubled for 2x digit files), so numbers stay aligned
// while they count.
#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Graphics.h"
#include "Rova.h"
#include "SaturatingCast.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"

extern ConVar rova_hud_scale;
extern ConVar rova_hud_score_scale;
extern ConVar rova_hud_combo_scale;
extern ConVar rova_hud_accuracy_scale;
extern ConVar rova_combo_anim1_duration;
extern ConVar rova_combo_anim1_size;
extern ConVar rova_combo_anim2_duration;
extern ConVar rova_combo_anim2_size;
extern ConVar rova_draw_score;

namespace {

bool isPresent(const Image *image) { return image != nullptr && image != RovaSkin::missingTexture; }

// A missing dot, percent sign or "x" takes no room.
float widthOf(const Image *image) { return isPresent(image) ? static_cast<float>(image->getWidth()) : 0.0f; }

// The overlap in image pixels; 2x digit files overlap twice as much. Kept in floating point, so
// that no skin.ini value can overflow when doubled.
float scoreOverlap(const RovaSkin *skin) { return static_cast<float>(skin->scoreOverlap) * (skin->isScore02x ? 2.0f : 1.0f); }
float comboOverlap(const RovaSkin *skin) { return static_cast<float>(skin->comboOverlap) * (skin->isCombo02x ? 2.0f : 1.0f); }

// The whole part and the hundredths an accuracy in percent is written with: 99.996 stays 99.99.
void splitAccuracy(float accuracy, int &whole, int &hundredths) {
	whole = saturatingCast<int>(accuracy);
	hundredths = std::clamp(saturatingCast<int>(std::round((accuracy - static_cast<float>(whole)) * 100.0f)), 0, 99);
}

// Writes number from the current origin to the right: each digit is centred in a slot of the
// "0" image's width, and the next slot starts overlap pixels (times scale) before its end.
void writeDigits(Graphics *g, Image *const images[10], float overlap, uint64_t number, float scale, bool drawLeadingZeroes) {
	int reversed[20];
	int count = 0;
	do {
		reversed[count++] = static_cast<int>(number % 10);
		number /= 10;
	} while (number > 0);
	if (drawLeadingZeroes && count == 1) reversed[count++] = 0;

	const float half = static_cast<float>(images[0]->getWidth()) * scale / 2.0f;
	for (int i = count - 1; i >= 0; i--) {
		g->translate(half, 0);
		g->drawImage(images[reversed[i]]);
		g->translate(half, 0);
		g->translate(-overlap * scale, 0);
	}
}

}  // namespace

void RovaHUD::drawScoreNumber(Graphics *g, uint64_t number, float scale, bool drawLeadingZeroes) {
	RovaSkin *s = skin();
	if (s == nullptr) return;
	Image *const digits[10] = {s->score0, s->score1, s->score2, s->score3, s->score4, s->score5, s->score6, s->score7, s->score8, s->score9};
	writeDigits(g, digits, scoreOverlap(s), number, scale, drawLeadingZeroes);
}

void RovaHUD::drawComboNumber(Graphics *g, uint64_t number, float scale, bool drawLeadingZeroes) {
	RovaSkin *s = skin();
	if (s == nullptr) return;
	Image *const digits[10] = {s->combo0, s->combo1, s->combo2, s->combo3, s->combo4, s->combo5, s->combo6, s->combo7, s->combo8, s->combo9};
	writeDigits(g, digits, comboOverlap(s), number, scale, drawLeadingZeroes);
}

float RovaHUD::getScoreScale() const {
	RovaSkin *s = skin();
	if (s == nullptr) return 0.0f;
	return rova_hud_score_scale.getFloat() * rova_hud_scale.getFloat() * Rova::getImageScale(m_rova, s->score0, 19.5f);
}

// ---- the HUD displays ------------------------------------------------------------------------------

void RovaHUD::drawScore(Graphics *g, uint64_t score) {
	RovaSkin *s = skin();
	if (s == nullptr) return;
	g->setColor(0xffffffff);

	int digits = 1;
	for (uint64_t rest = score / 10; rest > 0; rest /= 10) digits++;
	const float n = static_cast<float>(digits);
	const float scale = getScoreScale();
	const float w = static_cast<float>(s->score0->getWidth());
	const float h = static_cast<float>(s->score0->getHeight());
	const float ov = scoreOverlap(s);
	const float right = static_cast<float>(static_cast<int>(Rova::getInternalResolution().x));

	g->pushTransform();
	g->scale(scale, scale);
	// The last digit's right edge on the screen's right edge, the digits' top on its top.
	g->translate(right - w * scale * n + ov * scale * (n - 1.0f), h * scale / 2.0f);
	drawScoreNumber(g, score, scale, false);
	g->popTransform();
}

void RovaHUD::drawAccuracy(Graphics *g, float accuracy) {
	RovaSkin *s = skin();
	if (s == nullptr) return;
	g->setColor(0xffffffff);

	int whole, hundredths;
	splitAccuracy(accuracy, whole, hundredths);
	const float scale = Rova::getImageScale(m_rova, s->score0, 13.0f) * rova_hud_scale.getFloat() * rova_hud_accuracy_scale.getFloat();
	const float w = static_cast<float>(s->score0->getWidth());
	const float h = static_cast<float>(s->score0->getHeight());
	const float ov = scoreOverlap(s);
	const float dotWidth = widthOf(s->scoreDot);
	const float percentWidth = widthOf(s->scorePercent);

	// The whole part shows at least two digits: "05.50%"; 100 has a third.
	const float digits = whole > 99 ? 5.0f : 4.0f;
	const float overlaps = digits + 1.0f;
	const float right = static_cast<float>(static_cast<int>(Rova::getInternalResolution().x));
	m_fAccuracyXOffset = right - (w * scale * digits + dotWidth * scale + percentWidth * scale) + overlaps * ov * scale - 5.0f;
	m_fAccuracyYOffset = (rova_draw_score.getBool() ? m_fScoreHeight : 0.0f) + h * scale / 2.0f + 10.0f;

	g->pushTransform();
	g->scale(scale, scale);
	g->translate(m_fAccuracyXOffset, m_fAccuracyYOffset);
	drawScoreNumber(g, static_cast<uint64_t>(std::max(0, whole)), scale, true);
	if (isPresent(s->scoreDot)) {
		g->translate(dotWidth * scale / 2.0f, 0);
		g->drawImage(s->scoreDot);
		g->translate(dotWidth * scale / 2.0f, 0);
		g->translate(-ov * scale, 0);
	}
	drawScoreNumber(g, static_cast<uint64_t>(hundredths), scale, true);
	if (isPresent(s->scorePercent)) {
		g->translate(percentWidth * scale / 2.0f, 0);
		g->drawImage(s->scorePercent);
	}
	g->popTransform();
}

void RovaHUD::drawCombo(Graphics *g, int combo) {
	RovaSkin *s = skin();
	if (s == nullptr) return;
	g->setColor(0xffffffff);

	const float h = static_cast<float>(s->combo0->getHeight());
	const float base = Rova::getImageScale(m_rova, s->combo0, 32.0f) * rova_hud_scale.getFloat();
	const float bottom = static_cast<float>(static_cast<int>(Rova::getInternalResolution().y));
	const uint64_t number = static_cast<uint64_t>(std::max(0, combo));

	// At every size the combo's left edge stays 5 pixels from the screen's, its bottom on the bottom.
	const auto write = [&](float scale) {
		g->pushTransform();
		g->scale(scale, scale);
		g->translate(5.0f, bottom - h * scale / 2.0f);
		drawComboNumber(g, number, scale, false);
		if (isPresent(s->comboX)) {
			g->translate(widthOf(s->comboX) * scale / 2.0f, 0);
			g->drawImage(s->comboX);
		}
		g->popTransform();
	};

	// The ghost: starts larger and fades while it shrinks back.
	if (m_fComboAnim2 > 0.01f) {
		g->setAlpha(m_fComboAnim2 * 0.65f);
		write((m_fComboAnim2 * rova_combo_anim2_size.getFloat() + 1.0f) * base * rova_hud_combo_scale.getFloat());
	}

	g->setAlpha(1.0f);
	// The bump: the pop value runs 0 .. 2 and the swell rises to 1 and falls back to 0 with it.
	float p = m_fComboAnim1;
	if (p >= 1.0f) p = 2.0f - p;
	write((0.5f * p * p * rova_combo_anim1_size.getFloat() + 1.0f) * base * rova_hud_combo_scale.getFloat());
}

void RovaHUD::animateCombo() {
	m_fComboAnim1 = 0.0f;
	m_fComboAnim2 = 1.0f;
	anim->moveLinear(&m_fComboAnim1, 2.0f, rova_combo_anim1_duration.getFloat(), true);
	anim->moveQuadOut(&m_fComboAnim2, 0.0f, rova_combo_anim2_duration.getFloat(), true);
}

// ---- the plain forms -------------------------------------------------------------------------------

void RovaHUD::drawComboSimple(Graphics *g, int combo, float scale) {
	RovaSkin *s = skin();
	if (s == nullptr) return;
	g->pushTransform();
	drawComboNumber(g, static_cast<uint64_t>(std::max(0, combo)), scale, false);
	if (isPresent(s->comboX)) {
		g->translate(widthOf(s->comboX) * scale / 2.0f, 0);
		g->drawImage(s->comboX);
	}
	g->popTransform();
}

void RovaHUD::drawAccuracySimple(Graphics *g, float accuracy, float scale) {
	RovaSkin *s = skin();
	if (s == nullptr) return;
	int whole, hundredths;
	splitAccuracy(accuracy, whole, hundredths);
	const float ov = scoreOverlap(s);

	g->pushTransform();
	drawScoreNumber(g, static_cast<uint64_t>(std::max(0, whole)), scale, true);
	if (isPresent(s->scoreDot)) {
		g->setColor(0xffffffff);
		g->translate(widthOf(s->scoreDot) * scale / 2.0f, 0);
		g->drawImage(s->scoreDot);
		g->translate(widthOf(s->scoreDot) * scale / 2.0f, 0);
		g->translate(-ov * scale, 0);
	}
	drawScoreNumber(g, static_cast<uint64_t>(hundredths), scale, true);
	if (isPresent(s->scorePercent)) {
		g->setColor(0xffffffff);
		g->translate(widthOf(s->scorePercent) * scale / 2.0f, 0);
		g->drawImage(s->scorePercent);
	}
	g->popTransform();
}
