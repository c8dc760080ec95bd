// One stored score as a row: in the song browser's score list, and in the top-ranks style of the
// user statistics screen. The row keeps its own copy of the score and prepares every text when
// the score is set; it draws itself, blinks when highlighted, and offers a right-click menu to
// use the score's mods, watch its replay or delete it.
//
//   RovaUISongBrowserScoreButton.cpp      the record, its texts and tooltip, the mod texts
//   RovaUISongBrowserScoreButtonDraw.cpp  drawing, hover and blink, clicks and the context menu
#pragma once

#include <cstdint>
#include <vector>

#include "EngineString.h"
#include "data/RovaDatabase.h"
#include "gui/CBaseUIButton.h"
#include "play/RovaScore.h"

class CBaseUIScrollView;
class Rova;
class RovaDatabaseBeatmap;
class RovaSkinImage;
class RovaUIAvatar;
class RovaUIContextMenu;

class RovaUISongBrowserScoreButton : public CBaseUIButton {
public:
	enum STYLE { STYLE_SONG_BROWSER = 0, STYLE_TOP_RANKS = 1 };

	RovaUISongBrowserScoreButton(Rova *app, RovaUIContextMenu *contextMenu, float xPos, float yPos, float xSize, float ySize, STYLE style);
	~RovaUISongBrowserScoreButton() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onFocusStolen() override;
	void onMouseInside() override;
	void onMouseOutside() override;
	void onClicked() override;

	// Copies the score and prepares every text. `difficulty` may be null (the top-ranks screen has
	// none); the song browser passes an empty title and weight 1.
	void setScore(const RovaDatabase::Score &score, const RovaDatabaseBeatmap *difficulty = nullptr, int index = 1,
	              const EngineString &titleText = "", float weight = 1.0f);
	const RovaDatabase::Score &getScore() const { return m_score; }
	const EngineString &getDateText() const { return m_sDateText; }

	// Ten blinks of the row; resetHighlight stops any blink and hover.
	void highlight();
	void resetHighlight();
	bool isContextMenuVisible() const;

	// Advances the age text ("5m", "3d"); called by setScore and every frame.
	void updateElapsedTimeString();

	// Mod acronyms for display ("HD,HR"), and the text the mod selector reads from `rova_mods`.
	static EngineString getModsStringForDisplay(uint32_t modsLegacy);
	static EngineString getModsStringForConVar(uint32_t modsLegacy);
	// The skin's small grade image; D for every grade below C.
	static RovaSkinImage *getGradeImage(Rova *app, RovaScore::GRADE grade);

	// Seconds since the epoch; the system clock unless a test sets another (null: back to it).
	using Clock = uint64_t (*)();
	static void setClock(Clock clock);

	// ---- the right-click menu and its actions ----
	void openContextMenu();
	void onContextMenu(EngineString text, int id);
	void openDeleteConfirmation();
	void onDeleteConfirmed(EngineString text, int id);
	void onUseModsClicked();

	// ---- what the owner sets ----
	Md5HexDigest beatmapMD5;  // the difficulty the score belongs to: the key of a deletion
	int index = 1;            // 1-based place in the list
	// The list the row scrolls in: its avatar loads only while inside it. Null: the song browser's.
	void setList(CBaseUIScrollView *list) { m_list = list; }

	// ---- the prepared texts ----
	STYLE getStyle() const { return m_style; }
	RovaScore::GRADE getGrade() const { return m_grade; }
	float getHoverAnim() const { return m_fHoverAnim; }
	// The animated value itself, for the animation handler's questions.
	float *getHoverAnimTarget() { return &m_fHoverAnim; }
	bool isHighlighted() const { return m_bIsHighlighted; }
	RovaUIAvatar *getAvatar() const { return m_avatar; }
	uint64_t getElapsedTimeSource() const { return m_iElapsedTimeSource; }
	const EngineString &getElapsedTimeText() const { return m_sElapsedTimeText; }
	const EngineString &getPlayerNameText() const { return m_sPlayerNameText; }
	const EngineString &getScoreText() const { return m_sScoreText; }
	const EngineString &getPPText() const { return m_sPPText; }
	const EngineString &getAccuracyText() const { return m_sAccuracyText; }
	const EngineString &getAccuracyFcText() const { return m_sAccuracyFcText; }
	const EngineString &getModsText() const { return m_sModsText; }
	const EngineString &getCustomText() const { return m_sCustomText; }
	const EngineString &getTitleText() const { return m_sTitleText; }
	const EngineString &getPPShortText() const { return m_sPPShortText; }
	const EngineString &getWeightedPPText() const { return m_sWeightedPPText; }
	const EngineString &getWeightedText() const { return m_sWeightedText; }
	const std::vector<EngineString> &getTooltipLines() const { return m_tooltipLines; }

private:
	// The score's local date and time, "%d-%b-%y %H:%M:%S" with English month names; empty when
	// the time stamp cannot be converted.
	static EngineString formatDate(uint64_t unixTimestamp);
	void deleteScore();
	void drawShadowedText(Graphics *g, KlFont *font, const EngineString &text, float x, float y, float scale, float shadowOffset,
	                      float shadowAlpha, Color color, float alpha = 1.0f);

	Rova *m_app;
	RovaUIContextMenu *m_contextMenu;
	STYLE m_style;
	CBaseUIScrollView *m_list = nullptr;

	float m_fHoverAnim = 0.0f;
	bool m_bIsHighlighted = false;
	bool m_bRightPressInside = false;
	bool m_bRightPressChecked = false;

	RovaUIAvatar *m_avatar = nullptr;  // owned
	RovaDatabase::Score m_score;
	uint64_t m_iElapsedTimeSource = 0;
	RovaScore::GRADE m_grade = RovaScore::GRADE_D;

	EngineString m_sElapsedTimeText;
	EngineString m_sPlayerNameText;
	EngineString m_sScoreText;
	EngineString m_sPPText;
	EngineString m_sAccuracyText;
	EngineString m_sAccuracyFcText;
	EngineString m_sModsText;
	EngineString m_sCustomText;
	EngineString m_sTitleText;
	EngineString m_sPPShortText;
	EngineString m_sWeightedPPText;
	EngineString m_sWeightedText;
	std::vector<EngineString> m_tooltipLines;
	EngineString m_sDateText;
};
