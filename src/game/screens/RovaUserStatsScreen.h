// The user statistics screen: the local top scores of one player, best pp per beatmap, ranked and
// weighted, under the current-player panel. From here the player switches the local player,
// recalculates the pp of every own score in the background (optionally importing the main
// client's scores of that name), copies all scores of another local player into the current one,
// or deletes all own scores of the current player. Clicking a score shows it in the song browser.
#pragma once

#include <vector>

#include "EngineString.h"
#include "Vectors.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUILabel.h"
#include "screens/RovaScreenBackable.h"
#include "ui/RovaUIBackButton.h"

class CBaseUIScrollView;
class ConVar;
class RovaUIContextMenu;
class RovaUISongBrowserScoreButton;
class RovaUISongBrowserUserButton;
class RovaUserStatsScreenBackgroundPPRecalculator;

// The grey "pp Version" text; hovering it shows its tooltip lines.
class RovaUIUserStatsScreenLabel : public CBaseUILabel {
public:
	explicit RovaUIUserStatsScreenLabel(Rova *app) : CBaseUILabel(0, 0, 0, 0, "", ""), m_rova(app) {}

	void update(bool *propagateClicks) override;

	std::vector<EngineString> tooltipTextLines;

private:
	Rova *m_rova;
};

// The gear button: its icon centred by the glyph's own height.
class RovaUserStatsScreenMenuButton : public CBaseUIButton {
public:
	RovaUserStatsScreenMenuButton() : CBaseUIButton(0, 0, 0, 0, "", "") {}

	void drawText(Graphics *g) override;
};

class RovaUserStatsScreen : public RovaScreenBackable {
public:
	// The pp algorithms' release the label names.
	static constexpr int PP_VERSION = 20220902;

	explicit RovaUserStatsScreen(Rova *app);
	~RovaUserStatsScreen() override;

	CBaseUIContainer *setVisible(bool visible) override;
	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onBack() override;
	void updateLayout() override;

	// Lists the player's best scores again.
	void rebuildScoreButtons(const EngineString &playerName);

	// A top-ranks row's menu choice (id 2: its score was deleted, the list is to be rebuilt).
	void onScoreContextMenu(RovaUISongBrowserScoreButton *button, int id);

	// The gear menu and what its entries lead to. Menu callbacks get the entry's text and id.
	void onMenuClicked(CBaseUIButton *button);
	void onMenuSelected(EngineString text, int id);
	void onRecalculatePP(bool importLegacyScores);
	void onRecalculatePPImportLegacyScoresClicked();
	void onRecalculatePPImportLegacyScoresConfirmed(EngineString text, int id);
	void onCopyAllScoresClicked();
	void onCopyAllScoresUserSelected(EngineString text, int id);
	void onCopyAllScoresConfirmed(EngineString text, int id);
	void onDeleteAllScoresClicked();
	void onDeleteAllScoresConfirmed(EngineString text, int id);
	// The player switcher.
	void onUserClicked(CBaseUIButton *button);
	void onUserButtonChange(EngineString text, int id);
	void onScoreClicked(CBaseUIButton *button);

	bool isRecalculatingPP() const { return m_bRecalculatingPP; }
	RovaUserStatsScreenBackgroundPPRecalculator *getRecalculator() const { return m_backgroundPPRecalculator; }
	const std::vector<RovaUISongBrowserScoreButton *> &getScoreButtons() const { return m_scoreButtons; }
	RovaUIContextMenu *getContextMenu() const { return m_contextMenu; }
	RovaUIUserStatsScreenLabel *getPPVersionInfoLabel() const { return m_ppVersionInfoLabel; }
	RovaUISongBrowserUserButton *getUserButton() const { return m_userButton; }
	CBaseUIScrollView *getScoreList() const { return m_scores; }
	CBaseUIButton *getMenuButton() const { return m_menuButton; }
	// "Recalculating scores ... (p %, done/total)".
	EngineString getProgressText() const;

private:
	EngineString currentName() const;
	// Opens the context menu under a widget (see begin/end of RovaUIContextMenu).
	void beginMenu(CBaseUIElement *below, int minimumWidth);
	void endMenu(bool clampAndScroll, void (RovaUserStatsScreen::*callback)(EngineString, int));
	void addQuestion(const EngineString &text);
	void addNote(const EngineString &text);
	void addSeparator(const char *text, bool centred);
	void addHeader(const char *text);
	void addCentred(const char *text, int id);
	void destroyRecalculator();

	// What the layout is computed from besides the list's rows (which are laid out whenever they
	// are rebuilt): the screen, the scale, what the back button's layout reads and the label's font.
	struct LayoutInputs {
		Vector2 resolution;
		float uiScale = 0.0f;
		RovaUIBackButton::LayoutInputs backButton;
		const void *labelFont = nullptr;
		float labelFontHeight = 0.0f, labelTextWidth = 0.0f;
		bool operator==(const LayoutInputs &) const = default;
	};
	LayoutInputs layoutInputs() const;

	RovaUIContextMenu *m_contextMenu;  // owned; updated and drawn by the screen itself
	RovaUIUserStatsScreenLabel *m_ppVersionInfoLabel;
	RovaUISongBrowserUserButton *m_userButton;
	CBaseUIScrollView *m_scores;
	std::vector<RovaUISongBrowserScoreButton *> m_scoreButtons;  // owned by the list's content
	RovaUserStatsScreenMenuButton *m_menuButton;

	EngineString m_sCopyAllScoresFromUser;
	bool m_bRecalculatingPP = false;
	RovaUserStatsScreenBackgroundPPRecalculator *m_backgroundPPRecalculator = nullptr;
	ConVar *m_name;
	LayoutInputs m_laidOutFor;
};
