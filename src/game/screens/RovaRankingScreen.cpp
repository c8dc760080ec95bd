// The ranking screen.
#include "screens/RovaRankingScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Mouse.h"
#include "Rova.h"
#include "audio/Sound.h"
#include "audio/SoundEngine.h"
#include "data/RovaGameRules.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUIImage.h"
#include "gui/CBaseUIScrollView.h"
#include "online/ParloSession.h"
#include "online/RovaChat.h"
#include "online/RovaRoom.h"
#include "options/RovaOptionsMenu.h"
#include "play/RovaBeatmap.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISongBrowserScoreButton.h"
#include "ui/RovaIcons.h"
#include "ui/RovaTooltipOverlay.h"
#include "ui/RovaUIBackButton.h"
#include "ui/RovaUIRankingScreenInfoLabel.h"
#include "ui/RovaUIRankingScreenRankingPanel.h"

// Fills, lays out and draws the result view of a play, either from a live score object or from a
// stored record. The two setScore overloads copy the values to be shown into fields, and
// setBeatmapInfo adds the header and the effective difficulty of the played beatmap. It reads the
// unranked flag, so it belongs after the live setScore; called after the stored one, it would
// overwrite that record's player name and speed. Showing the screen triggers updateLayout, which
// sizes title, header, list and grade in that order because each depends on the one before. From
// then on update animates the pp offset and the arrow's alpha, and draw paints from the same
// fields.
ConVar rova_rankingscreen_topbar_height_percent("rova_rankingscreen_topbar_height_percent", 0.785f, FCVAR_NONE);
ConVar rova_rankingscreen_pp("rova_rankingscreen_pp", true, FCVAR_NONE);
ConVar rova_draw_rankingscreen_background_image("rova_draw_rankingscreen_background_image", true, FCVAR_NONE);

extern ConVar rova_approachtime_min;
extern ConVar rova_approachtime_mid;
extern ConVar rova_approachtime_max;
extern ConVar rova_hitwindow_300_min;
extern ConVar rova_hitwindow_300_mid;
extern ConVar rova_hitwindow_300_max;
extern ConVar rova_mod_halvine;
extern ConVar rova_mod_halvine_multiplier;
extern ConVar rova_mod_orvane;
extern ConVar rova_ui_scale;

namespace {

// A player count of zero stands for not being in a room; the leaving code below branches on this.
bool inRoom() { return parlo.room.player_count > 0; }

// NaN and both infinities become 0, so they reach neither the number formatting nor the conversion
// to int.
float finiteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

// "Mods: " and the mods' short names, or nothing without mods.
EngineString modsText(uint32_t legacyMods) {
	const EngineString mods = RovaUISongBrowserScoreButton::getModsStringForDisplay(legacyMods);
	if (mods.length() == 0) return EngineString();
	EngineString text("Mods: ");
	text.append(mods);
	return text;
}

}  // namespace

// ---- the small widgets ----------------------------------------------------------------------------

void RovaRankingScreenIndexLabel::draw(Graphics *g) {
	if (!m_bVisible || !drawBox) return;
	g->fillGradient(static_cast<int>(m_vPos.x), static_cast<int>(m_vPos.y), static_cast<int>(m_vSize.x), static_cast<int>(m_vSize.y),
	                0xdd634e13, 0xdd634e13, 0xdd785f15, 0xdd785f15);
	if (m_font == nullptr) return;
	const float fh = m_font->getHeight();
	// The height is the divisor in the next step, so a font without height draws the band alone.
	if (fh <= 0.0f) return;
	// The text takes 45% of the label's height: a 100 pixel label with a 20 pixel font gives a
	// scale of 2.25 and 45 pixel text.
	const float s = m_vSize.y / fh * 0.45f;
	const float w = m_font->getStringWidth(m_sText);
	// Both coordinates are cut to whole pixels. They are already in screen pixels, with the scale
	// worked into the text's size, which is why the translation below comes after the scaling.
	const float x = static_cast<float>(static_cast<int>(m_vPos.x + m_vSize.x / 2.0f - s * w / 2.0f));
	const float y = static_cast<float>(static_cast<int>(m_vPos.y + m_vSize.y / 2.0f + s * fh / 2.0f));
	g->pushTransform();
	g->scale(s, s);
	g->translate(x + 1.0f, y + 1.0f);
	g->setColor(0xff000000);
	g->drawString(m_font, m_sText);
	// Steps back by the shadow's one pixel offset, so that the coloured text lies over the black
	// copy.
	g->translate(-1.0f, -1.0f);
	g->setColor(m_textColor);
	g->drawString(m_font, m_sText);
	g->popTransform();
}

void RovaRankingScreenBottomElement::draw(Graphics *g) {
	if (!m_bVisible || !drawBox) return;
	g->fillGradient(static_cast<int>(m_vPos.x), static_cast<int>(m_vPos.y), static_cast<int>(m_vSize.x), static_cast<int>(m_vSize.y),
	                0xdd3a2e0c, 0xdd3a2e0c, 0xdd493a0f, 0xdd493a0f);
}

void RovaRankingScreenScrollDownInfoButton::draw(Graphics *g) {
	if (!m_bVisible || !drawText || m_font == nullptr) return;
	const float h = m_font->getHeight();
	if (h <= 0.0f) return;
	const float s = m_vSize.y / h * 0.45f;
	// A triangle wave 0 .. 1 .. 0 every 0.625 s, eased.
	float c = std::fmod(static_cast<float>(engine->getTime()) * 3.2f, 2.0f);
	// Folds the falling half of the wave: at 0.5 s the value is 1.6, which becomes 0.4, and the
	// easing below turns that into 0.64.
	if (c > 1.0f) c = 2.0f - c;
	const float q = c * (2.0f - c);
	const float w = m_font->getStringWidth(m_sText);
	const float x = static_cast<float>(static_cast<int>(m_vPos.x + m_vSize.x / 2.0f - s * w / 2.0f));
	// At q = 1 the text is centred vertically, and at q = 0 it sits a quarter of its scaled height
	// lower, which makes the bobbing.
	const float y = static_cast<float>(static_cast<int>(m_vPos.y + m_vSize.y / 2.0f + s * h / 2.0f + s * h * (1.0f - q) / 4.0f));
	g->pushTransform();
	g->scale(s, s);
	g->translate(x + 2.0f, y + 2.0f);
	g->setColor(0xff000000);
	// The colour carries a full alpha of its own, so the fade has to be set after it, for the
	// shadow and again for the white text.
	g->setAlpha(alpha);
	g->drawString(m_font, m_sText);
	g->translate(-2.0f, -2.0f);
	g->setColor(0xffffffff);
	g->setAlpha(alpha);
	g->drawString(m_font, m_sText);
	g->popTransform();
}

// ---- construction ---------------------------------------------------------------------------------

RovaRankingScreen::RovaRankingScreen(Rova *app) : RovaScreenBackable(app) {
	// The list starts without a size and gets one in updateLayout. What goes into its container
	// scrolls with it, while the header, the title and the arrow button are added to the screen
	// itself and stay in place.
	m_rankings = new CBaseUIScrollView(-1, 0, 0, 0, "");
	m_rankings->setDrawFrame(false)->setDrawBackground(false);
	m_rankings->setDrawScrollbars(true)->setHorizontalScrolling(false)->setVerticalScrolling(true);
	addBaseUIElement(m_rankings);

	m_songInfo = new RovaUIRankingScreenInfoLabel(app, 5, 5, 0, 0, "");
	addBaseUIElement(m_songInfo);

	// Both the application and its skin may be null here; the images then start out as null.
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	m_rankingTitle = new CBaseUIImage("", 0, 0, 0, 0, "");
	m_rankingTitle->setImage(skin != nullptr ? skin->rankingTitle : nullptr);
	m_rankingTitle->setDrawFrame(false)->setDrawBackground(false);
	addBaseUIElement(m_rankingTitle);

	m_rankingPanel = new RovaUIRankingScreenRankingPanel(app);
	m_rankingPanel->setDrawFrame(false)->setDrawBackground(false);
	m_rankings->getContainer()->addBaseUIElement(m_rankingPanel);

	m_rankingGrade = new CBaseUIImage("", 0, 0, 0, 0, "");
	// A first image only: setGrade at the end of the constructor replaces it with the D image if
	// there is a skin.
	m_rankingGrade->setImage(skin != nullptr ? skin->rankingA : nullptr);
	m_rankingGrade->setDrawFrame(false)->setDrawBackground(false);
	m_rankings->getContainer()->addBaseUIElement(m_rankingGrade);

	m_rankingBottom = new RovaRankingScreenBottomElement(-1, 0, 0, 0, "", "");
	m_rankings->getContainer()->addBaseUIElement(m_rankingBottom);

	m_rankingIndex = new RovaRankingScreenIndexLabel(-1, 0, 0, 0, "", "You achieved the #1 score on local rankings!");
	m_rankingIndex->setDrawFrame(false);
	m_rankingIndex->setTextJustification(CBaseUILabel::TEXT_JUSTIFICATION_CENTERED);
	if (m_rova != nullptr) m_rankingIndex->setFont(m_rova->getSongBrowserFont());
	m_rankingIndex->setTextColor(0xffffcb21);
	m_rankings->getContainer()->addBaseUIElement(m_rankingIndex);

	m_scrollDownInfoButton = new RovaRankingScreenScrollDownInfoButton(0, 0, 0, 0);
	if (m_rova != nullptr) m_scrollDownInfoButton->setFont(m_rova->getFontIcons());
	m_scrollDownInfoButton->setClickCallback(ButtonClickVoidCallback(this, &RovaRankingScreen::onScrollDownClicked));
	EngineString arrows;
	for (int i = 0; i < 3; i++) {
		if (i > 0) arrows.append(EngineString("   "));
		arrows.append(RovaIcons::ARROW_DOWN);
	}
	m_scrollDownInfoButton->setText(arrows);
	addBaseUIElement(m_scrollDownInfoButton);

	// The field has no default value and setIndex below reads it, so the lookup has to come first.
	// It may yield null, which setIndex and draw treat as scores being enabled.
	m_rova_scores_enabled = convar->getConVarByName("rova_scores_enabled", false);

	m_fScrollDownInfoButtonAlpha = 1.0f;
	// Gives the widgets a defined state before any score arrives: grade D and the band for the
	// first place.
	setGrade(RovaScore::GRADE_D);
	setIndex(0);
}

RovaRankingScreen::~RovaRankingScreen() {
	// The animation handler was given the addresses of these three floats, so animations still
	// running must be dropped before the memory goes away.
	if (anim != nullptr) {
		anim->deleteExistingAnimation(&m_fPPOffsetX);
		anim->deleteExistingAnimation(&m_fPPOffsetY);
		anim->deleteExistingAnimation(&m_fScrollDownInfoButtonAlpha);
	}
}

float RovaRankingScreen::scaled(float base) const { return Rova::getResolutionScaledLength(m_rova, base); }

// ---- the values ------------------------------------------------------------------------------------

float RovaRankingScreen::round2(float value) {
	if (!std::isfinite(value)) return 0.0f;
	// The product is taken in double to keep float rounding out of it: 1.456 becomes 145.6, then
	// 146, then 1.46.
	return static_cast<float>(std::round(static_cast<double>(value) * 100.0) / 100.0);
}

float RovaRankingScreen::effectiveValue(float rawTime, float speed, float min, float mid, float max) {
	// A raw time of 600 at a display speed of 1.5 becomes 400. The anchors must be the ones the
	// raw time was made with, or the value will not map back to the same scale.
	const float t = rawTime / RovaGameRules::getDisplaySpeed(speed);
	return round2(RovaGameRules::difficultyForTime(t, min, mid, max));
}

RovaRankingScreen::Mods RovaRankingScreen::modsFromLegacy(uint32_t m) {
	Mods mods;
	// Each flag tests one bit, independently of the others, and bits not listed here are ignored.
	// 0x48 gives DT and HD; 0x240 sets both NC and DT, and it is getModImages that then picks one
	// of the two.
	mods.TD = (m & 0x4) != 0;
	mods.PF = (m & 0x4000) != 0;
	mods.SD = (m & 0x20) != 0;
	mods.EZ = (m & 0x2) != 0;
	mods.HD = (m & 0x8) != 0;
	mods.HR = (m & 0x10) != 0;
	mods.NC = (m & 0x200) != 0;
	mods.DT = (m & 0x40) != 0;
	mods.nightmare = (m & 0x400000) != 0;
	mods.scoreV2 = (m & 0x20000000) != 0;
	mods.target = (m & 0x800000) != 0;
	mods.SO = (m & 0x1000) != 0;
	mods.relax = (m & 0x80) != 0;
	mods.NF = (m & 0x1) != 0;
	mods.HT = (m & 0x100) != 0;
	mods.autopilot = (m & 0x2000) != 0;
	mods.autoplay = (m & 0x800) != 0;
	return mods;
}

std::vector<RovaSkinImage *> RovaRankingScreen::getModImages(const Mods &mods, const RovaSkin *skin) {
	std::vector<RovaSkinImage *> images;
	if (skin == nullptr) return images;
	// Skips images the skin lacks, so the caller can draw each returned pointer without a null
	// check.
	auto add = [&](bool on, RovaSkinImage *image) {
		if (on && image != nullptr) images.push_back(image);
	};
	add(mods.TD, skin->selectionModTouchDevice);
	// The choice depends on the flag alone: if PF is on but its image is missing, the sudden death
	// icon does not step in. NC and DT below work the same way.
	if (mods.PF)
		add(true, skin->selectionModPerfect);
	else
		add(mods.SD, skin->selectionModSuddenDeath);
	add(mods.EZ, skin->selectionModEasy);
	add(mods.HD, skin->selectionModHidden);
	add(mods.HR, skin->selectionModHardRock);
	if (mods.NC)
		add(true, skin->selectionModNightCore);
	else
		add(mods.DT, skin->selectionModDoubleTime);
	add(mods.nightmare, skin->selectionModNightmare);
	add(mods.scoreV2, skin->selectionModScoreV2);
	add(mods.target, skin->selectionModTarget);
	add(mods.SO, skin->selectionModSpunOut);
	add(mods.relax, skin->selectionModRelax);
	add(mods.NF, skin->selectionModNoFail);
	add(mods.HT, skin->selectionModHalfTime);
	add(mods.autopilot, skin->selectionModRelax2);
	add(mods.autoplay, skin->selectionModAutoplay);
	return images;
}

void RovaRankingScreen::setScore(RovaScore *score) {
	// A null score leaves the previous result on the screen untouched.
	if (score == nullptr) return;
	// The pointer is kept for getScore without taking ownership, whereas the values shown are
	// copied below. Speed, CS, AR, OD and HP are not set here; they come from setBeatmapInfo.
	m_score = score;
	m_rankingPanel->setScore(score);
	setGrade(score->getGrade());
	setIndex(score->getIndex());

	m_fUnstableRate = score->getUnstableRate();
	m_fHitErrorAvgMin = score->getHitErrorAvgMin();
	m_fHitErrorAvgMax = score->getHitErrorAvgMax();
	m_fStarsTotal = score->getStarsTotal();
	m_fStarsAim = score->getStarsAim();
	m_fStarsSpeed = score->getStarsSpeed();
	m_fPPv2 = score->getPPv2();

	m_sModsText = modsText(score->getModsLegacy());

	// Starts from all flags off, so nothing of an earlier score remains when there is no
	// application. The icons follow the application's current mod state, while the mods text above
	// comes from the score, so this has to run before the mods are changed for another play.
	m_mods = Mods();
	if (m_rova != nullptr) {
		m_mods.TD = m_rova->getModTD();
		m_mods.PF = m_rova->getModSS();
		m_mods.SD = m_rova->getModSD();
		m_mods.EZ = m_rova->getModEZ();
		m_mods.HD = m_rova->getModHD();
		m_mods.HR = m_rova->getModHR();
		m_mods.NC = m_rova->getModNC();
		m_mods.DT = m_rova->getModDT();
		m_mods.nightmare = m_rova->getModNightmare();
		m_mods.scoreV2 = m_rova->getModScorev2();
		m_mods.target = m_rova->getModTarget();
		m_mods.SO = m_rova->getModSpunout();
		m_mods.relax = m_rova->getModRelax();
		m_mods.NF = m_rova->getModNF();
		m_mods.HT = m_rova->getModHT();
		m_mods.autopilot = m_rova->getModAutopilot();
		m_mods.autoplay = m_rova->getModAuto();
	}

	// Keeps pointers to the settings that are switched on at this moment; draw reads just their
	// names later.
	m_enabledExperimentalMods.clear();
	if (m_rova != nullptr)
		for (ConVar *mod : m_rova->getExperimentalMods())
			if (mod != nullptr && mod->getBool()) m_enabledExperimentalMods.push_back(mod);

	m_bIsLegacyScore = false;
	m_bIsImportedLegacyScore = false;
	m_bIsUnranked = score->isUnranked();
}

void RovaRankingScreen::setScore(const RovaDatabase::Score &score, const EngineString &dateText) {
	// Clears what a live play may have left behind: the score pointer, and the unranked flag that
	// setBeatmapInfo would otherwise act on.
	m_score = nullptr;
	m_bIsUnranked = false;
	m_bIsLegacyScore = score.isLegacyScore;
	m_bIsImportedLegacyScore = score.isImportedLegacyScore;

	m_songInfo->setDate(dateText);
	m_songInfo->setPlayer(EngineString(score.playerName.c_str()));

	m_rankingPanel->setScore(score);
	// The grade is recomputed from the hit counts and two mod bits, not read from the record. 0x8
	// is the bit that modsFromLegacy reads as HD.
	setGrade(RovaScore::calculateGrade(score.num300s, score.num100s, score.num50s, score.numMisses, (score.modsLegacy & 0x8) != 0,
	                                   (score.modsLegacy & 0x400) != 0));

	// A negative index hides the placement band, its filler and the arrow, since a stored score is
	// no new placement.
	setIndex(-1);

	// A damaged or foreign score file may hold anything here.
	m_fUnstableRate = finiteOrZero(score.unstableRate);
	m_fHitErrorAvgMin = finiteOrZero(score.hitErrorAvgMin);
	m_fHitErrorAvgMax = finiteOrZero(score.hitErrorAvgMax);
	m_fStarsTotal = finiteOrZero(score.starsKemTotal);
	m_fStarsAim = finiteOrZero(score.starsKemAim);
	m_fStarsSpeed = finiteOrZero(score.starsKemSpeed);
	m_fPPv2 = finiteOrZero(score.pp);

	// Speed, CS and HP go in raw because round2 itself turns non-finite values into 0. AR and OD
	// are cleaned before the speed conversion, and round2 catches whatever the speed makes
	// non-finite after it.
	m_fSpeed = round2(score.speedMultiplier);
	m_fCS = round2(score.CS);
	m_fAR = round2(RovaGameRules::getApproachRateForSpeedMultiplier(finiteOrZero(score.AR), score.speedMultiplier));
	m_fOD = round2(RovaGameRules::getOverallDifficultyForSpeedMultiplier(finiteOrZero(score.OD), score.speedMultiplier));
	m_fHP = round2(score.HP);

	m_sModsText = modsText(score.modsLegacy);
	m_mods = modsFromLegacy(score.modsLegacy);

	m_enabledExperimentalMods.clear();
	// The names are separated by semicolons. Empty pieces, such as one after a trailing separator,
	// and names without a matching setting are skipped. The mods are listed for being named in the
	// score, whatever their current value is.
	for (const EngineString &name : EngineString(score.experimentalModsConVars.c_str()).split(";"))
		if (name.length() > 0)
			if (ConVar *cv = convar->getConVarByName(name, false)) m_enabledExperimentalMods.push_back(cv);
}

void RovaRankingScreen::setBeatmapInfo(RovaBeatmap *beatmap, RovaDatabaseBeatmap *difficulty) {
	m_beatmap = beatmap;
	m_difficulty = difficulty;
	m_songInfo->setFromBeatmap(beatmap, difficulty);
	// An unranked play appears under a fixed name instead of the configured one. The flag comes
	// from the last setScore, so an outdated one would put the wrong player into the header.
	if (m_bIsUnranked) {
		m_songInfo->setPlayer(EngineString("Velto"));
	} else if (ConVar *name = convar->getConVarByName("name", false)) {
		m_songInfo->setPlayer(name->getString());
	}

	const float s = m_rova != nullptr ? m_rova->getSpeedMultiplier() : 1.0f;
	// The speed is updated even without a beatmap; CS, AR, OD and HP then keep their former
	// values.
	m_fSpeed = round2(s);
	if (beatmap == nullptr) return;
	// CS and HP are only rounded, as the speed does not enter into them here.
	m_fCS = round2(beatmap->getCS());
	m_fHP = round2(beatmap->getHP());

	// The approach time with the approach-time mods, and the 300 window, at the played speed.
	const float k = rova_mod_halvine.getBool() ? rova_mod_halvine_multiplier.getFloat() : 1.0f;
	// All three anchors take the same factor, and the scaled set serves both for turning the AR
	// into a time and for turning that time back in effectiveValue.
	const float arMin = rova_approachtime_min.getFloat() * k;
	const float arMid = rova_approachtime_mid.getFloat() * k;
	const float arMax = rova_approachtime_max.getFloat() * k;
	// With this mod the approach time no longer depends on the beatmap's AR: a length of 120000
	// gives 240000.
	const float approachTime = rova_mod_orvane.getBool() ? static_cast<float>(beatmap->getLength()) * 2.0f
	                                                     : RovaGameRules::mapDifficultyRange(beatmap->getAR(), arMin, arMid, arMax);
	// The time is passed undivided, because effectiveValue applies the speed; dividing here as
	// well would count it twice.
	m_fAR = effectiveValue(approachTime, s, arMin, arMid, arMax);

	const float odMin = rova_hitwindow_300_min.getFloat();
	const float odMid = rova_hitwindow_300_mid.getFloat();
	const float odMax = rova_hitwindow_300_max.getFloat();
	m_fOD = effectiveValue(RovaGameRules::mapDifficultyRange(beatmap->getOD(), odMin, odMid, odMax), s, odMin, odMid, odMax);
}

void RovaRankingScreen::setGrade(RovaScore::GRADE grade) {
	// Stored before the skin check, so that updateLayout can apply the grade again once there is a
	// skin.
	m_grade = grade;
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin == nullptr) return;

	Image *image;
	bool is2x;
	switch (grade) {
		case RovaScore::GRADE_XH: image = skin->rankingXH, is2x = skin->isRankingXH2x; break;
		case RovaScore::GRADE_SH: image = skin->rankingSH, is2x = skin->isRankingSH2x; break;
		case RovaScore::GRADE_X: image = skin->rankingX, is2x = skin->isRankingX2x; break;
		case RovaScore::GRADE_S: image = skin->rankingS, is2x = skin->isRankingS2x; break;
		case RovaScore::GRADE_A: image = skin->rankingA, is2x = skin->isRankingA2x; break;
		case RovaScore::GRADE_B: image = skin->rankingB, is2x = skin->isRankingB2x; break;
		case RovaScore::GRADE_C: image = skin->rankingC, is2x = skin->isRankingC2x; break;
		// Takes GRADE_D and every grade without a case of its own.
		default: image = skin->rankingD, is2x = skin->isRankingD2x; break;
	}
	// Set even when null, so that the letter of an earlier grade does not stay visible; the size
	// and position are then left alone.
	m_rankingGrade->setImage(image);
	if (image == nullptr) return;

	// The scale comes from a nominal size, doubled for 2x images, and not from the image's own. A
	// skin image larger than nominal therefore also appears larger, and all letters of one
	// resolution share a scale.
	const Vector2 reference = is2x ? Vector2(738, 844) : Vector2(369, 422);
	const float scale = Rova::getImageScale(m_rova, reference, 230.0f);
	m_rankingGrade->setScale(scale, scale);
	m_rankingGrade->setSize(static_cast<float>(image->getWidth()) * scale, static_cast<float>(image->getHeight()) * scale);
	// Centres the letter 120 scaled units left of the list's right edge. The height is meant from
	// the top of the screen, so the list's own offset is subtracted. This relies on the list
	// already having its final size and position.
	m_rankingGrade->setRelPos(m_rankings->getSize().x - scaled(120.0f) - m_rankingGrade->getSize().x / 2.0f,
	                          scaled(skin->version > 1.0f ? 200.0f : 170.0f) - m_rankings->getRelPos().y - m_rankingGrade->getSize().y / 2.0f);
}

void RovaRankingScreen::setIndex(int index) {
	const bool scoresEnabled = m_rova_scores_enabled == nullptr || m_rova_scores_enabled->getBool();
	// The index counts from zero: 0 reads as #1 and shows the arrow, 4 reads as #5 without it.
	// With scores disabled even a valid index hides everything.
	if (index >= 0 && scoresEnabled) {
		m_rankingIndex->setText(EngineString::format("You achieved the #%i score on local rankings!", index + 1));
		m_rankingIndex->drawBox = true;
		m_rankingBottom->drawBox = true;
		m_scrollDownInfoButton->drawText = index == 0;
	} else {
		m_rankingIndex->drawBox = false;
		m_rankingBottom->drawBox = false;
		m_scrollDownInfoButton->drawText = false;
	}
}

// ---- showing and leaving ---------------------------------------------------------------------------

CBaseUIContainer *RovaRankingScreen::setVisible(bool visible) {
	RovaScreenBackable::setVisible(visible);
	if (visible) {
		if (m_backButton != nullptr) m_backButton->resetAnimation();
		// Returns to the top without animation, so a reopened screen does not start where the last
		// result was scrolled to.
		m_rankings->scrollToY(0, false);
		// The layout reads the screen size, the skin and the UI scale afresh, which picks up
		// changes made while the screen was hidden.
		updateLayout();
	} else if (inRoom() && m_rova != nullptr) {
		// Hiding the screen inside a room brings the room back, whoever asked for it, so onBack
		// has no room case. The room is made visible before the chat updates its own visibility
		// and before the map change is reported.
		if (m_rova->getRoom() != nullptr) m_rova->getRoom()->setVisible(true);
		if (m_rova->getChat() != nullptr) m_rova->getChat()->updateVisibility();
		if (m_rova->getRoom() != nullptr) m_rova->getRoom()->onMapChange(true);
	}
	return this;
}

void RovaRankingScreen::onBack() {
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin != nullptr) {
		if (skin->menuClick != nullptr) engine->getSound()->play(skin->menuClick, 0.0f, 1.0f);
		// Without this the applause would play on after the screen has gone.
		if (skin->applause != nullptr && skin->applause->isPlaying()) engine->getSound()->stop(skin->applause);
	}
	// Inside a room this call also brings the room back, so the song browser below is opened just
	// outside one, and for instance IDs below 2.
	setVisible(false);
	if (!inRoom() && m_rova != nullptr && m_rova->getSongBrowser() != nullptr && m_rova->getInstanceID() < 2)
		m_rova->getSongBrowser()->setVisible(true);
}

void RovaRankingScreen::onScrollDownClicked() { m_rankings->scrollToBottom(); }

// ---- layout ----------------------------------------------------------------------------------------

void RovaRankingScreen::updateLayout() {
	RovaScreenBackable::updateLayout();
	const float screenW = static_cast<float>(Rova::getScreenWidth());
	const float screenH = static_cast<float>(Rova::getScreenHeight());
	setSize(screenW, screenH);
	const float uiScale = rova_ui_scale.getFloat();
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;

	// The title image at the top right.
	m_rankingTitle->setImage(skin != nullptr ? skin->rankingTitle : nullptr);
	if (Image *title = m_rankingTitle->getImage()) {
		const float scale = Rova::getImageScale(m_rova, title, 75.0f) * uiScale;
		m_rankingTitle->setScale(scale, scale);
		m_rankingTitle->setSize(static_cast<float>(title->getWidth()) * scale, static_cast<float>(title->getHeight()) * scale);
	} else {
		// A title without size drops out of the maximum below, so the header falls back to its
		// minimum height.
		m_rankingTitle->setSize(0, 0);
	}
	m_rankingTitle->setRelPos(getSize().x - m_rankingTitle->getSize().x - scaled(20.0f), 0);

	// The header takes the larger of its minimum height and the bar's share of the title: a 100
	// pixel title at 0.785 asks for 78.5 pixels.
	m_songInfo->setSize(static_cast<float>(static_cast<int>(screenW)),
	                    std::max(m_songInfo->getMinimumHeight(),
	                             m_rankingTitle->getSize().y * rova_rankingscreen_topbar_height_percent.getFloat()));

	const float headerH = m_songInfo->getSize().y;
	// The list overlaps its surroundings slightly so that no gap shows at the edges. With a screen
	// height of 1080 and a header of 80 it starts at 79 and is 1003 high, ending 2 pixels below
	// the screen.
	m_rankings->setSize(screenW + 2.0f, screenH - headerH + 3.0f);
	m_rankings->setRelPosY(headerH - 1.0f);
	updateChildPositions();

	// The score panel at the top left of the list.
	m_rankingPanel->setImage(skin != nullptr ? skin->rankingPanel : nullptr);
	if (Image *panel = m_rankingPanel->getImage()) {
		const bool is2x = skin != nullptr && skin->isRankingPanel2x;
		const Vector2 reference = is2x ? Vector2(1244, 1010) : Vector2(622, 505);
		const float scale = Rova::getImageScale(m_rova, reference, 317.0f);
		m_rankingPanel->setScale(scale, scale);
		// The panel takes up at least its nominal area: an image 400 pixels wide without the 2x
		// mark still counts as 622 wide before scaling.
		m_rankingPanel->setSize(std::max(static_cast<float>(panel->getWidth()), reference.x) * scale,
		                        std::max(static_cast<float>(panel->getHeight()), reference.y) * scale);
	}

	const float listW = m_rankings->getSize().x;
	const float listH = m_rankings->getSize().y;
	m_rankingIndex->setSize(listW + 2.0f, uiScale * static_cast<float>(static_cast<int>(screenH)) * 0.07f);
	// Starts one pixel below the visible part of the list, so the placement has to be scrolled to;
	// the filler follows directly beneath it.
	m_rankingIndex->setRelPosY(listH + 1.0f);
	m_rankingBottom->setSize(listW + 2.0f, static_cast<float>(static_cast<int>(screenH)) * 0.2f);
	m_rankingBottom->setRelPosY(m_rankingIndex->getRelPos().y + m_rankingIndex->getSize().y);

	m_scrollDownInfoButton->setSize(uiScale * getSize().x * 0.2f, uiScale * getSize().y * 0.1f);
	m_scrollDownInfoButton->setRelPos(getSize().x / 2.0f + getPos().x - m_scrollDownInfoButton->getSize().x / 2.0f,
	                                  getSize().y - m_scrollDownInfoButton->getSize().y);

	// The grade is positioned from the list's size and offset, both changed above, so it is
	// applied again here.
	setGrade(m_grade);
	updateChildPositions();
	m_rankings->getContainer()->updateChildPositions();
	// Comes last because it measures the content, whose sizes and positions have to be final by
	// then.
	m_rankings->setScrollSizeToContent(0);
}

// ---- the pp text and the tooltip -------------------------------------------------------------------

EngineString RovaRankingScreen::getPPText() const {
	const float pp = finiteOrZero(m_fPPv2);
	// Far beyond any real value, and out of int's range: show 0 rather than overflow.
	const double rounded = std::round(static_cast<double>(pp));
	// 123.5 shows as 124. The limit of 2.0e9 lies below the largest 32-bit int, 2147483647, so the
	// cast cannot overflow.
	const int value = std::fabs(rounded) < 2.0e9 ? static_cast<int>(rounded) : 0;
	return EngineString::format("%ipp", value);
}

Vector2 RovaRankingScreen::getPPPosition() const {
	KlFont *font = m_rova != nullptr ? m_rova->getTitleFont() : nullptr;
	const float fh = font != nullptr ? font->getHeight() : 0.0f;
	const float textW = font != nullptr ? font->getStringWidth(getPPText()) : 0.0f;
	// The x is the left edge that centres the text under the grade. Adding the scroll offset to
	// the y makes the text travel with the list although draw paints it outside the list.
	return Vector2(m_rankingGrade->getPos().x + m_rankingGrade->getSize().x / 2.0f - textW / 2.0f,
	               scaled(400.0f) + m_rankings->getScrollPos().y + fh / 2.0f);
}

std::vector<EngineString> RovaRankingScreen::getTooltipLines() const {
	std::vector<EngineString> lines;
	// No lines at all for a legacy score; update does not open the tooltip for one either.
	if (m_bIsLegacyScore) return lines;
	lines.push_back(EngineString::format("%.2fpp", static_cast<double>(m_fPPv2)));
	lines.push_back(EngineString("Difficulty:"));
	lines.push_back(EngineString::format("Stars: %.2f (%.2f aim, %.2f speed)", static_cast<double>(m_fStarsTotal),
	                                     static_cast<double>(m_fStarsAim), static_cast<double>(m_fStarsSpeed)));
	// The %g formats count significant digits and drop trailing zeros, so speeds read 1.5x or
	// 1.25x, and an AR of 9.30 reads 9.3.
	lines.push_back(EngineString::format("Speed: %.3gx", static_cast<double>(m_fSpeed)));
	lines.push_back(EngineString::format("CS:%.4g AR:%.4g OD:%.4g HP:%.4g", static_cast<double>(m_fCS), static_cast<double>(m_fAR),
	                                     static_cast<double>(m_fOD), static_cast<double>(m_fHP)));
	if (m_sModsText.length() > 0) lines.push_back(m_sModsText);
	// An imported score gets this note in place of the hit error and unstable rate lines.
	if (m_bIsImportedLegacyScore) {
		lines.push_back(EngineString("This score was imported from rova!"));
	} else {
		lines.push_back(EngineString("Accuracy:"));
		lines.push_back(EngineString::format("Error: %.2fms - %.2fms avg", static_cast<double>(m_fHitErrorAvgMin),
		                                     static_cast<double>(m_fHitErrorAvgMax)));
		lines.push_back(EngineString::format("Unstable Rate: %.2f", static_cast<double>(m_fUnstableRate)));
	}
	return lines;
}

void RovaRankingScreen::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	RovaScreenBackable::update(propagateClicks);

	Mouse *mouse = engine->getMouse();
	const Vector2 cursor = mouse != nullptr ? mouse->getPos() : Vector2(0, 0);
	RovaOptionsMenu *options = m_rova != nullptr ? m_rova->getOptionsMenu() : nullptr;
	// With the cursor inside the options menu, the wheel movement is discarded and no tooltip
	// appears. Otherwise the tooltip belongs to the left half of the screen: at a width of 1365
	// the cursor has to be left of 682.
	if (options != nullptr && options->isMouseInside()) {
		if (mouse != nullptr) mouse->resetWheelDelta();
	} else if (!m_bIsLegacyScore && cursor.x < static_cast<float>(static_cast<int>(Rova::getScreenWidth()) / 2)) {
		if (RovaTooltipOverlay *tooltip = m_rova != nullptr ? m_rova->getTooltipOverlay() : nullptr) {
			tooltip->begin();
			for (const EngineString &line : getTooltipLines()) tooltip->addLine(line);
			tooltip->end();
		}
	}

	// The pp text moves away from the cursor, up to 200 pixels.
	KlFont *font = m_rova != nullptr ? m_rova->getTitleFont() : nullptr;
	const float fh = font != nullptr ? font->getHeight() : 0.0f;
	// The same point as getPPPosition but without the half text width, so distances are measured
	// from the middle of the text. The current offset is left out, or the text would react to its
	// own movement.
	const Vector2 centre(m_rankingGrade->getPos().x + m_rankingGrade->getSize().x / 2.0f,
	                     scaled(400.0f) + m_rankings->getScrollPos().y + fh / 2.0f);
	Vector2 d = centre - cursor;
	const float dist = d.length();
	Vector2 target(0, 0);
	if (dist <= 150.0f) {
		// Makes d a unit vector pointing away from the cursor. Right at the centre there is no
		// direction and a division by zero would follow, so d stays as it is and the text hardly
		// moves.
		if (dist * dist >= 0.000001f) d = d / dist;
		// The push falls off with the square: at a distance of 75, u is 0.5 and the text moves 50
		// pixels; at 150 it is 0.
		const float u = 1.0f - dist / 150.0f;
		target = d * (u * u * 200.0f);
	}
	if (anim != nullptr) {
		// Started again each frame towards the current target, so the text trails the cursor, and
		// returns to its place once the target is zero.
		anim->moveQuadOut(&m_fPPOffsetX, target.x, 0.2f, 0.0f, true);
		anim->moveQuadOut(&m_fPPOffsetY, target.y, 0.2f, 0.0f, true);
	}

	// The arrow hint fades as the placement label comes into view.
	const float half = m_rankingIndex->getSize().y / 2.0f;
	// With a label 80 pixels high, half is 40: if its centre is 20 pixels below the screen's
	// bottom edge the fade is 0.5, and it reaches 0 when the centre meets the edge. A label
	// without height gives 0 instead of a division by zero.
	const float fade = half > 0.0f ? std::clamp((m_rankingIndex->getPos().y + half - (getPos().y + getSize().y)) / half, 0.0f, 1.0f) : 0.0f;
	// The duration shrinks with the current alpha and is at most 0.075 s for an alpha of 1.
	if (anim != nullptr) anim->moveLinear(&m_fScrollDownInfoButtonAlpha, fade, m_fScrollDownInfoButtonAlpha * 0.075f, 0.0f, true);
	m_scrollDownInfoButton->alpha = m_fScrollDownInfoButtonAlpha;
}

// ---- drawing ----------------------------------------------------------------------------------------

void RovaRankingScreen::drawModImage(Graphics *g, RovaSkinImage *image, Vector2 &pos, Vector2 &max) {
	g->setColor(0xffffffff);
	image->draw(g, Vector2(pos.x - image->getSize().x / 2.0f, pos.y));
	// The step is fixed whatever the icon's width, which makes the icons overlap. pos and max are
	// shared across the calls: pos carries the next icon's place, and max.y the lowest edge
	// reached so far.
	pos.x -= scaled(20.0f);
	if (pos.y + image->getSize().y / 2.0f > max.y) max.y = pos.y + image->getSize().y / 2.0f;
}

void RovaRankingScreen::draw(Graphics *g) {
	if (!m_bVisible) return;

	if (rova_draw_rankingscreen_background_image.getBool()) RovaSongBrowser::drawSelectedBeatmapBackgroundImage(g, m_rova, 1.0f);

	// The list goes first: icons, mods, pp and arrow are painted over it, and the black bar later
	// covers what has scrolled up under the header.
	m_rankings->draw(g);

	// The mod icons, right to left and overlapping.
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	const float scrollY = m_rankings->getScrollPos().y;
	Vector2 pos(m_rankings->getSize().x - scaled(20.0f), scaled(260.0f) + scrollY);
	Vector2 bottom(0, 0);
	for (RovaSkinImage *image : getModImages(m_mods, skin)) drawModImage(g, image, pos, bottom);

	// The experimental mods, in a dark box under the icons.
	KlFont *subTitle = m_rova != nullptr ? m_rova->getSubTitleFont() : nullptr;
	if (!m_enabledExperimentalMods.empty() && subTitle != nullptr) {
		std::vector<EngineString> texts;
		float w = 0.0f;
		for (ConVar *mod : m_enabledExperimentalMods) {
			EngineString text("+ ");
			text.append(mod->getName());
			// The widest line has to be known before drawing, as the box behind the texts is
			// painted first.
			w = std::max(w, subTitle->getStringWidth(text));
			texts.push_back(text);
		}
		const float fh = subTitle->getHeight();
		const int u = static_cast<int>(fh * 1.25f);
		const int x = static_cast<int>(m_rankings->getSize().x - scaled(20.0f) - w - 6.0f);
		// The baseline of the first line. Without icons bottom.y is still 0, and the maximum falls
		// back to the height where the icons would have started.
		const int y = static_cast<int>(fh * 1.25f + scaled(10.0f) + std::max(bottom.y, scaled(260.0f) + scrollY));
		g->setColor(0x77000000);
		// The box leaves 6 pixels around the text. With a font height of 20 the line step is 25,
		// so three lines make it 87 high.
		g->fillRect(x - 6, static_cast<int>(static_cast<float>(y) - fh - 6.0f), static_cast<int>(w + 12.0f),
		            u * static_cast<int>(texts.size()) + 12);
		for (size_t i = 0; i < texts.size(); i++) {
			g->pushTransform();
			g->translate(static_cast<float>(x) + 1.5f, static_cast<float>(y + static_cast<int>(i) * u) + 1.5f);
			g->setColor(0xff000000);
			g->drawString(subTitle, texts[i]);
			g->translate(-1.5f, -1.5f);
			g->setColor(0xffffffff);
			g->drawString(subTitle, texts[i]);
			g->popTransform();
		}
	}

	// The pp value.
	KlFont *titleFont = m_rova != nullptr ? m_rova->getTitleFont() : nullptr;
	if (rova_rankingscreen_pp.getBool() && !m_bIsLegacyScore && titleFont != nullptr) {
		const EngineString text = getPPText();
		// The resting place plus the animated push away from the cursor.
		const Vector2 p = getPPPosition() + getPPOffset();
		g->pushTransform();
		g->translate(static_cast<float>(static_cast<int>(p.x)) + 2.0f, static_cast<float>(static_cast<int>(p.y)) + 2.0f);
		g->setColor(0xff000000);
		g->drawString(titleFont, text);
		g->translate(-2.0f, -2.0f);
		g->setColor(0xffffffff);
		g->drawString(titleFont, text);
		g->popTransform();
	}

	// With scores disabled the arrow is left out entirely; otherwise its own drawText flag still
	// decides.
	if (m_rova_scores_enabled == nullptr || m_rova_scores_enabled->getBool()) m_scrollDownInfoButton->draw(g);

	// The black top bar under the title and the header.
	g->setColor(0xff000000);
	// The bar covers just part of the title's height, 0.785 by default, so the lower part of the
	// title image hangs over the list.
	g->fillRect(0, 0, Rova::getScreenWidth(),
	            static_cast<int>(m_rankingTitle->getSize().y * rova_rankingscreen_topbar_height_percent.getFloat()));
	m_rankingTitle->draw(g);
	m_songInfo->draw(g);

	// The base class draws last, on top of everything above.
	RovaScreenBackable::draw(g);
}
