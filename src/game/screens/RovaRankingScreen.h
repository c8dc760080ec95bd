// The ranking screen: the result of the play that has just ended, or of a stored score clicked in
// the song browser's score list.
//
// A black top bar carries the header (beatmap, mapper, player, date) and the skin's title image;
// below it a scroll view holds the skinned score panel, the grade and, one screenful further down,
// the local placement of a new score. Over the list: the mod icons, the experimental mods, the pp
// value (which dodges the cursor), a tooltip with the difficulty and error values, and a bobbing
// arrow that points at the placement after a new local best. Back, Escape or the pause key return
// to the song browser, or to the room inside a multiplayer room.
#pragma once

#include <vector>

#include "EngineString.h"
#include "Vectors.h"
#include "data/RovaDatabase.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUILabel.h"
#include "play/RovaScore.h"
#include "screens/RovaScreenBackable.h"

class CBaseUIImage;
class CBaseUIScrollView;
class ConVar;
class RovaBeatmap;
class RovaDatabaseBeatmap;
class RovaSkinImage;
class RovaUIRankingScreenInfoLabel;
class RovaUIRankingScreenRankingPanel;

// "You achieved the #n score on local rankings!" on a golden band.
class RovaRankingScreenIndexLabel : public CBaseUILabel {
public:
	RovaRankingScreenIndexLabel(float x, float y, float w, float h, EngineString name, EngineString text)
	    : CBaseUILabel(x, y, w, h, std::move(name), std::move(text)) {}
	void draw(Graphics *g) override;
	bool drawBox = false;
};

// The dark golden filler under the placement label.
class RovaRankingScreenBottomElement : public CBaseUILabel {
public:
	RovaRankingScreenBottomElement(float x, float y, float w, float h, EngineString name, EngineString text)
	    : CBaseUILabel(x, y, w, h, std::move(name), std::move(text)) {}
	void draw(Graphics *g) override;
	bool drawBox = false;
};

// Three bobbing arrows at the bottom centre that scroll the list to its end.
class RovaRankingScreenScrollDownInfoButton : public CBaseUIButton {
public:
	RovaRankingScreenScrollDownInfoButton(float x, float y, float w, float h) : CBaseUIButton(x, y, w, h, "", "") {}
	void draw(Graphics *g) override;
	bool drawText = false;
	float alpha = 1.0f;
};

class RovaRankingScreen : public RovaScreenBackable {
public:
	explicit RovaRankingScreen(Rova *app);
	~RovaRankingScreen() override;

	CBaseUIContainer *setVisible(bool visible) override;
	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onBack() override;
	void updateLayout() override;

	// The results of the play that just ended.
	void setScore(RovaScore *score);
	// A stored score, with its date as the score list shows it.
	void setScore(const RovaDatabase::Score &score, const EngineString &dateText);
	// The played beatmap and its difficulty: the header, the speed and the effective CS, AR, OD, HP.
	void setBeatmapInfo(RovaBeatmap *beatmap, RovaDatabaseBeatmap *difficulty);

	// The mods shown as icons, one flag each.
	struct Mods {
		bool TD = false, PF = false, SD = false, EZ = false, HD = false, HR = false, NC = false, DT = false, nightmare = false,
		     scoreV2 = false, target = false, SO = false, relax = false, NF = false, HT = false, autopilot = false, autoplay = false;
	};
	// The icons to draw, right to left, in the order they are drawn (nightcore and perfect replace
	// double time and sudden death).
	static std::vector<RovaSkinImage *> getModImages(const Mods &mods, const class RovaSkin *skin);
	static Mods modsFromLegacy(uint32_t modsLegacy);

	// The effective difficulty for an approach time or hit window scaled by a speed: `value` mapped
	// through the anchors, divided by the speed, then mapped back; rounded to two decimals.
	static float effectiveValue(float rawTime, float speed, float min, float mid, float max);
	// Two decimals, halves away from zero; a non-finite value becomes 0.
	static float round2(float value);

	// What the screen was last handed: the live score (null after a stored one), the beatmap and
	// its difficulty.
	RovaScore *getScore() const { return m_score; }
	RovaBeatmap *getBeatmap() const { return m_beatmap; }
	RovaDatabaseBeatmap *getDifficulty() const { return m_difficulty; }

	// ---- what the screen shows ----
	RovaUIRankingScreenInfoLabel *getSongInfo() const { return m_songInfo; }
	RovaUIRankingScreenRankingPanel *getRankingPanel() const { return m_rankingPanel; }
	CBaseUIImage *getRankingGrade() const { return m_rankingGrade; }
	CBaseUIImage *getRankingTitle() const { return m_rankingTitle; }
	RovaRankingScreenIndexLabel *getRankingIndex() const { return m_rankingIndex; }
	RovaRankingScreenBottomElement *getRankingBottom() const { return m_rankingBottom; }
	RovaRankingScreenScrollDownInfoButton *getScrollDownInfoButton() const { return m_scrollDownInfoButton; }
	CBaseUIScrollView *getRankings() const { return m_rankings; }
	RovaScore::GRADE getGrade() const { return m_grade; }
	const Mods &getMods() const { return m_mods; }
	const std::vector<ConVar *> &getEnabledExperimentalMods() const { return m_enabledExperimentalMods; }
	const EngineString &getModsText() const { return m_sModsText; }
	float getSpeed() const { return m_fSpeed; }
	float getCS() const { return m_fCS; }
	float getAR() const { return m_fAR; }
	float getOD() const { return m_fOD; }
	float getHP() const { return m_fHP; }
	float getPP() const { return m_fPPv2; }
	Vector2 getPPOffset() const { return Vector2(m_fPPOffsetX, m_fPPOffsetY); }
	bool isLegacyScore() const { return m_bIsLegacyScore; }
	bool isImportedLegacyScore() const { return m_bIsImportedLegacyScore; }
	bool isUnranked() const { return m_bIsUnranked; }
	// The pp text ("%ipp"), and the tooltip lines this frame would show at the cursor.
	EngineString getPPText() const;
	std::vector<EngineString> getTooltipLines() const;
	// The centre of the pp text while it is not pushed away.
	Vector2 getPPPosition() const;

	void setGrade(RovaScore::GRADE grade);
	void setIndex(int index);

private:
	void drawModImage(Graphics *g, RovaSkinImage *image, Vector2 &pos, Vector2 &max);
	void onScrollDownClicked();
	float scaled(float base) const;

	RovaScore *m_score = nullptr;
	RovaBeatmap *m_beatmap = nullptr;
	RovaDatabaseBeatmap *m_difficulty = nullptr;

	CBaseUIScrollView *m_rankings;
	RovaUIRankingScreenInfoLabel *m_songInfo;
	CBaseUIImage *m_rankingTitle;
	RovaUIRankingScreenRankingPanel *m_rankingPanel;
	CBaseUIImage *m_rankingGrade;
	RovaRankingScreenIndexLabel *m_rankingIndex;
	RovaRankingScreenBottomElement *m_rankingBottom;
	RovaRankingScreenScrollDownInfoButton *m_scrollDownInfoButton;
	float m_fScrollDownInfoButtonAlpha = 1.0f;

	RovaScore::GRADE m_grade = RovaScore::GRADE_D;
	float m_fUnstableRate = 0.0f, m_fHitErrorAvgMin = 0.0f, m_fHitErrorAvgMax = 0.0f;
	float m_fStarsTotal = 0.0f, m_fStarsAim = 0.0f, m_fStarsSpeed = 0.0f, m_fPPv2 = 0.0f;
	float m_fSpeed = 0.0f, m_fCS = 0.0f, m_fAR = 0.0f, m_fOD = 0.0f, m_fHP = 0.0f;
	EngineString m_sModsText;
	Mods m_mods;
	std::vector<ConVar *> m_enabledExperimentalMods;
	float m_fPPOffsetX = 0.0f, m_fPPOffsetY = 0.0f;
	bool m_bIsLegacyScore = false, m_bIsImportedLegacyScore = false, m_bIsUnranked = false;
	ConVar *m_rova_scores_enabled;
};
