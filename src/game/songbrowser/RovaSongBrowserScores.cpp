// The score list beside the carousel and the player switch.
//
// Stand-in until issue 44 builds the list and the current-user panel: the score sorting is
// stored and shown on its button, and a player switch sets the player name.
#include "ConVar.h"
#include "Rova.h"
#include "gui/CBaseUIButton.h"
#include "songbrowser/RovaSongBrowser.h"

extern ConVar rova_songbrowser_scores_sortingtype;

void RovaSongBrowser::updateScoreBrowserLayout() {}
void RovaSongBrowser::rebuildScoreButtons() {}
void RovaSongBrowser::highlightScore(uint64_t unixTimestamp) { (void)unixTimestamp; }

void RovaSongBrowser::onSortScoresChange(EngineString text, int id) {
	(void)id;
	rova_songbrowser_scores_sortingtype.setValue(text);
	m_scoreSortButton->setText(text);
	rebuildScoreButtons();
}

// id 0 is the menu's title, id 1 its "Top Ranks" entry, every other id a player name.
void RovaSongBrowser::onUserSwitch(EngineString text, int id) {
	if (id == 0) return;
	if (id == 1) {
		m_rova->showUserStatsScreen();
		return;
	}
	if (m_name_ref != nullptr && !(m_name_ref->getString() == text)) m_name_ref->setValue(text);
}
