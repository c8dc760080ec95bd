// The ranking screen's score panel.
#include "ui/RovaUIRankingScreenRankingPanel.h"

#include <cmath>

#include "Graphics.h"
#include "Rova.h"
#include "play/RovaBeatmap.h"
#include "play/RovaScore.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"

// Copies the results of a play into plain members and draws them as skin digits over the panel
// image. Both setScore() overloads fill the same members, one from a score object and one from a
// database record, and draw() reads them back, so the panel shows zeros until a score is set.
// draw() lets the base class paint first, then converts base coordinates to the current resolution
// and adds the panel's position. getLayout() supplies the offsets that depend on the skin version.
// The panel image is taken from the skin at construction, while draw() asks for the skin each
// time.
RovaUIRankingScreenRankingPanel::RovaUIRankingScreenRankingPanel(Rova *app) : CBaseUIImage("", 0, 0, 0, 0, ""), m_rova(app) {
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin != nullptr) setImage(skin->rankingPanel);
}

void RovaUIRankingScreenRankingPanel::setScore(RovaScore *score) {
	// A null score leaves the previous results in place.
	if (score == nullptr) return;
	m_iScore = score->getScore();
	m_iNum300s = score->getNum300s();
	m_iNum300gs = score->getNum300gs();
	m_iNum100s = score->getNum100s();
	m_iNum100ks = score->getNum100ks();
	m_iNum50s = score->getNum50s();
	m_iNumMisses = score->getNumMisses();
	m_iComboMax = score->getComboMax();
	m_fAccuracy = score->getAccuracy();
	RovaBeatmap *beatmap = m_rova != nullptr ? m_rova->getSelectedBeatmap() : nullptr;
	const int maxPossibleCombo = beatmap != nullptr ? beatmap->getMaxPossibleCombo() : 0;
	// The maximum must be known: without a selected beatmap it is 0, and a combo of 0 would
	// otherwise pass as a full combo. It is read from the beatmap selected now, so the played one
	// must still be selected.
	m_bPerfect = maxPossibleCombo > 0 && m_iComboMax >= maxPossibleCombo;
}

void RovaUIRankingScreenRankingPanel::setScore(const RovaDatabase::Score &score) {
	m_iScore = score.score;
	m_iNum300s = score.num300s;
	m_iNum300gs = score.numGekis;
	m_iNum100s = score.num100s;
	m_iNum100ks = score.numKatus;
	m_iNum50s = score.num50s;
	m_iNumMisses = score.numMisses;
	m_iComboMax = score.comboMax;
	m_fAccuracy = RovaScore::calculateAccuracy(score.num300s, score.num100s, score.num50s, score.numMisses);
	// A NaN or infinite accuracy would reach the digits in draw(), so it becomes 0.
	if (!std::isfinite(m_fAccuracy)) m_fAccuracy = 0.0f;
	// Rounds the fraction to four decimals, which leaves two in the percentage: 0.987654 becomes
	// 0.9877, drawn from 98.77.
	if (m_fAccuracy > 0.0f) m_fAccuracy = std::round(m_fAccuracy * 10000.0f) / 10000.0f;
	m_bPerfect = score.perfect;
}

RovaUIRankingScreenRankingPanel::Layout RovaUIRankingScreenRankingPanel::getLayout(float skinVersion) {
	// A version of exactly 1.0 takes the second layout. The values follow the field order of
	// Layout, so a field inserted there shifts them.
	if (skinVersion > 1.0f) return Layout{83.0f, 255.0f, 257.0f, 260.0f, 1.3f};
	return Layout{74.0f, 267.0f, 269.0f, 200.0f, 1.05f};
}

void RovaUIRankingScreenRankingPanel::drawHitImageNum(Graphics *g, int number, float scale, float baseX, float baseY, float h0) {
	g->pushTransform();
	g->scale(scale, scale);
	// The offset is in screen units and already holds the scale: scale * h0 lowers the origin by
	// half a drawn digit.
	g->translate(Rova::getResolutionScaledLength(m_rova, baseX) + m_vPos.x,
	             Rova::getResolutionScaledLength(m_rova, baseY) + scale * h0 + m_vPos.y);
	m_rova->getHUD()->drawComboSimple(g, number, scale);
	g->popTransform();
}

void RovaUIRankingScreenRankingPanel::draw(Graphics *g) {
	CBaseUIImage::draw(g);
	if (!m_bVisible || m_rova == nullptr) return;
	RovaSkin *skin = m_rova->getSkin();
	RovaHUD *hud = m_rova->getHUD();
	// The height of score0 sets the digit scales and offsets below, so without it only the base
	// class's drawing appears.
	if (skin == nullptr || hud == nullptr || skin->score0 == nullptr) return;

	auto scaled = [this](float base) { return Rova::getResolutionScaledLength(m_rova, base); };
	const Layout layout = getLayout(skin->version);
	const float x = m_vPos.x;
	const float y = m_vPos.y;
	// The cast truncates towards zero to a whole pixel: -1.6 becomes -1 and -0.9 becomes 0.
	const float b = static_cast<float>(static_cast<int>(scaled(-1.0f)));
	const float h0 = static_cast<float>(skin->score0->getHeight() / 2);
	g->setColor(0xffffffff);

	// The total score.
	const float e = layout.digitScaleFactor * Rova::getImageScale(m_rova, skin->score0, 20.0f);
	g->pushTransform();
	g->scale(e, e);
	g->translate(scaled(111.0f) + x, scaled(11.0f) + b + h0 * e + y);
	hud->drawScoreNumber(g, m_iScore, e, false);
	g->popTransform();

	// The hit images, 300s/100s/50s on the left, gekis/katus/misses on the right.
	const struct {
		RovaSkinImage *image;
		float bx, by;
	} images[] = {{skin->hit300, 40, 99}, {skin->hit100, 40, 159}, {skin->hit50, 40, 219},
	              {skin->hit300g, 240, 99}, {skin->hit100k, 240, 159}, {skin->hit0, 240, 219}};
	for (const auto &item : images)
		if (item.image != nullptr) item.image->draw(g, Vector2(x + scaled(item.bx), y + scaled(item.by)));

	const float z = layout.digitScaleFactor * Rova::getImageScale(m_rova, skin->score0, 17.0f);
	const float y0 = layout.countsY0;
	// The rows lie 60 base units apart like the hit images, so a countsY0 of 83 gives 83, 143 and
	// 203.
	drawHitImageNum(g, m_iNum300s, z, 80, y0, h0);
	drawHitImageNum(g, m_iNum100s, z, 80, y0 + 60, h0);
	drawHitImageNum(g, m_iNum50s, z, 80, y0 + 120, h0);
	drawHitImageNum(g, m_iNum300gs, z, 280, y0, h0);
	drawHitImageNum(g, m_iNum100ks, z, 280, y0 + 60, h0);
	drawHitImageNum(g, m_iNumMisses, z, 280, y0 + 120, h0);

	// The max combo and its label.
	g->pushTransform();
	g->scale(z, z);
	g->translate(scaled(15.0f) + x, scaled(270.0f) + b + z * h0 + y);
	hud->drawComboSimple(g, m_iComboMax, z);
	g->popTransform();
	if (skin->rankingMaxCombo != nullptr) {
		// The scale comes from a fixed reference instead of the file's own size, so a skin's
		// larger label also appears larger. A 2x file is measured against the doubled reference.
		const Vector2 reference = skin->isRankingMaxCombo2x ? Vector2(324, 100) : Vector2(162, 50);
		const float m = Rova::getImageScale(m_rova, reference, 32.0f);
		g->pushTransform();
		g->scale(m, m);
		// The image is drawn around its centre, so adding half the drawn width makes base x 4 its
		// left edge.
		g->translate(x + scaled(4.0f) + static_cast<float>(skin->rankingMaxCombo->getWidth()) * m / 2.0f,
		             y + b + scaled(layout.maxComboLabelY));
		g->drawImage(skin->rankingMaxCombo);
		g->popTransform();
	}

	// The accuracy and its label.
	g->pushTransform();
	g->scale(z, z);
	g->translate(scaled(195.0f) + x, scaled(270.0f) + b + z * h0 + y);
	hud->drawAccuracySimple(g, m_fAccuracy * 100.0f, z);
	g->popTransform();
	if (skin->rankingAccuracy != nullptr) {
		const Vector2 reference = skin->isRankingAccuracy2x ? Vector2(384, 116) : Vector2(192, 58);
		const float a = Rova::getImageScale(m_rova, reference, 36.0f);
		g->pushTransform();
		g->scale(a, a);
		g->translate(x + scaled(183.0f) + static_cast<float>(skin->rankingAccuracy->getWidth()) * a / 2.0f,
		             y + b + scaled(layout.accuracyLabelY));
		g->drawImage(skin->rankingAccuracy);
		g->popTransform();
	}

	// The full-combo badge.
	if (m_bPerfect && skin->rankingPerfect != nullptr) {
		const float p = Rova::getImageScale(m_rova, skin->rankingPerfect->getSizeBaseRaw(), 94.0f);
		// Subtracting half the drawn height anchors the badge by its bottom edge, while perfectX
		// stays its centre.
		skin->rankingPerfect->drawRaw(
		    g, Vector2(x + scaled(layout.perfectX), (scaled(430.0f) + b) * 0.97f + y - skin->rankingPerfect->getSizeBaseRaw().y * p / 2.0f), p);
	}
}
