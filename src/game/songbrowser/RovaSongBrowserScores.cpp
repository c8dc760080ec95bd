// The score list at the song browser's left edge and the current player.
//
// The list shows the selected difficulty's local scores in the chosen score sort, or its online
// leaderboard with the best local score in a block below. Its rows are pooled: a rebuild fills the
// first rows of the pool again and never deletes one. The current-user panel opens the player
// switcher, which sets the player name.
#include <algorithm>

#include "ConVar.h"
#include "Engine.h"
#include "Mouse.h"
#include "Rova.h"
#include "audio/SoundEngine.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "online/ParloSession.h"
#include "online/ParloWebApi.h"
#include "options/RovaOptionsMenu.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "screens/RovaRankingScreen.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISongBrowserScoreButton.h"
#include "songbrowser/RovaUISongBrowserScoreLabels.h"
#include "songbrowser/RovaUISongBrowserSongButton.h"
#include "songbrowser/RovaUISongBrowserUserButton.h"
#include "ui/RovaUIContextMenu.h"

// Rebuilding and layout are separate passes: rebuildScoreButtons decides which rows and labels
// belong in the list and the personal-best block, then updateScoreBrowserLayout sizes and places
// whatever it finds there. Changing the sort, deleting a score and receiving an online reply all
// lead back to a rebuild, which does nothing while the browser is hidden. The labels and buttons
// are shared members moved between the two containers, so a rebuild first empties both. Clicking a
// row hands its score to the ranking screen and hides the browser. The player menu passes the
// chosen name to the settings, the options menu and the user button.
extern ConVar rova_songbrowser_scores_sortingtype;
extern ConVar rova_songbrowser_scorebrowser_enabled;

namespace {

// onSortScoresChange stores the chosen menu text itself as the sort type, so this must equal that
// entry's text exactly for the online branch to be taken.
const char *const ONLINE_LEADERBOARD = "Online Leaderboard";

// Drops the fraction toward zero, so 6.5 gives 6 and -2.7 gives -2. The value must fit an int.
float trunc(float v) { return static_cast<float>(static_cast<int>(v)); }

void greyOut(CBaseUIButton *entry) { entry->setTextColor(0xff888888)->setTextBrightColor(0)->setTextDarkColor(0xff000000); }

}  // namespace

CBaseUILabel *RovaSongBrowser::getLoadingLabel() const { return m_loadingLabel; }
CBaseUILabel *RovaSongBrowser::getNoRecordsLabel() const { return m_noRecordsLabel; }

// ---- rebuilding -------------------------------------------------------------------------------------

void RovaSongBrowser::rebuildScoreButtons() {
	// 1. - 2.
	if (!m_bVisible) return;
	// Both containers are emptied before anything is added, because the no-records label may sit
	// in either of them from the last rebuild.
	m_scoreList->getContainer()->empty();
	m_personalBestContainer->empty();
	m_personalBestContainer->setVisible(false);

	// 3. - 4.
	bool online = rova_songbrowser_scores_sortingtype.getString() == EngineString(ONLINE_LEADERBOARD);
	RovaDatabaseBeatmap *difficulty = getSelectedDifficulty();
	if (difficulty == nullptr) {
		// With no difficulty selected there is no hash to look scores up by, so the label becomes
		// the list's only row. The layout pass recognises it as the front row and centres it.
		m_scoreList->getContainer()->addBaseUIElement(m_noRecordsLabel, m_loadingLabel->getRelPos().x, m_loadingLabel->getRelPos().y);
		updateScoreBrowserLayout();
		return;
	}

	// 5. The personal best is the greatest score; of equal ones the first in the list.
	const Md5HexDigest md5 = difficulty->md5hash;
	// This is a copy, so personalBest can point into it without depending on later changes to the
	// database's own list, such as the sort below.
	const std::vector<RovaDatabase::Score> localScores = m_database->getScores()[md5];
	const RovaDatabase::Score *personalBest = nullptr;
	for (const RovaDatabase::Score &score : localScores)
		if (personalBest == nullptr || score.score > personalBest->score) personalBest = &score;

	// Call this only when localScores has an entry, since it dereferences personalBest. The button
	// is created on first use and then refilled, which is why the layout pass checks it for null.
	auto showPersonalBestButton = [&] {
		if (m_personalBestButton == nullptr) {
			m_personalBestButton = new RovaUISongBrowserScoreButton(m_rova, m_contextMenu, 0, 0, 0, 0, RovaUISongBrowserScoreButton::STYLE_SONG_BROWSER);
			m_personalBestButton->setClickCallback(ButtonClickCallback(this, &RovaSongBrowser::onScoreClicked));
		}
		m_personalBestButton->beatmapMD5 = md5;
		m_personalBestButton->setScore(*personalBest, difficulty, 1, "", 1.0f);
		m_personalBestButton->resetHighlight();
		m_personalBestContainer->addBaseUIElement(m_personalBestLabel);
		m_personalBestContainer->addBaseUIElement(m_personalBestButton);
		m_personalBestContainer->setVisible(true);
	};

	// 6. - 7.
	const std::vector<RovaDatabase::Score> *shown = nullptr;
	if (!online) {
		// The sort works on the database's list, not on the copy above, so the list is fetched
		// again to be shown.
		m_database->sortScores(md5);
		shown = &m_database->getScores()[md5];
	} else {
		// A stored entry means a reply has arrived, even if it holds no scores; a missing entry
		// means the scores must still be requested. Using find keeps the two cases apart.
		auto found = m_database->getOnlineScores().find(md5);
		if (found != m_database->getOnlineScores().end()) {
			shown = &found->second;
			if (localScores.empty()) {
				// The no-records label goes into the block only when the leaderboard itself has
				// rows. If both are empty, the same label is needed in the list instead, and the
				// block stays hidden.
				if (!found->second.empty()) {
					m_personalBestContainer->addBaseUIElement(m_personalBestLabel);
					m_personalBestContainer->addBaseUIElement(m_noRecordsLabel);
					m_personalBestContainer->setVisible(true);
				}
			} else {
				showPersonalBestButton();
			}
			// An empty leaderboard reads "No records set!", not "Loading...".
			online = false;
		} else {
			// The reply rebuilds the list.
			m_iOnlineScoreRequests++;
			fetch_online_scores(difficulty);
			if (!localScores.empty()) showPersonalBestButton();
		}
	}

	// 8. - 9.
	const size_t n = shown != nullptr ? shown->size() : 0;
	// The pool grows to the longest list shown so far and never shrinks. With 50 buttons and 20
	// scores, the first 20 are refilled and the other 30 stay out of the container.
	while (m_scoreButtonPool.size() < n) {
		auto *button = new RovaUISongBrowserScoreButton(m_rova, m_contextMenu, 0, 0, 0, 0, RovaUISongBrowserScoreButton::STYLE_SONG_BROWSER);
		button->setClickCallback(ButtonClickCallback(this, &RovaSongBrowser::onScoreClicked));
		m_scoreButtonPool.push_back(button);
	}
	for (size_t i = 0; i < n; i++) {
		RovaUISongBrowserScoreButton *button = m_scoreButtonPool[i];
		button->beatmapMD5 = md5;
		button->setScore((*shown)[i], difficulty, static_cast<int>(i) + 1, "", 1.0f);
	}
	// The order of adding matters: the layout pass places each element by its position in the
	// container, so rank 1 must go in first.
	for (size_t i = 0; i < n; i++) {
		m_scoreButtonPool[i]->index = static_cast<int>(i) + 1;
		m_scoreList->getContainer()->addBaseUIElement(m_scoreButtonPool[i]);
	}
	// A reused button may still carry the highlight of the score it showed before.
	for (size_t i = 0; i < n; i++) m_scoreButtonPool[i]->resetHighlight();

	// 10.
	if (n == 0) {
		// The flag is still true here only when no reply is stored for this difficulty, so
		// "Loading..." means a request was just made.
		if (online)
			m_scoreList->getContainer()->addBaseUIElement(m_loadingLabel);
		else
			m_scoreList->getContainer()->addBaseUIElement(m_noRecordsLabel, m_loadingLabel->getRelPos().x, m_loadingLabel->getRelPos().y);
	}

	// 11.
	updateScoreBrowserLayout();
}

// ---- layout -----------------------------------------------------------------------------------------

void RovaSongBrowser::updateScoreBrowserLayout() {
	const float u = Rova::getUIScale(m_rova);

	// 1.
	const ConVar *scoresEnabled = m_rova_scores_enabled_ref;
	// A missing scores setting counts as enabled; the browser's own setting must be on as well.
	const bool visible = (scoresEnabled == nullptr || scoresEnabled->getBool()) && rova_songbrowser_scorebrowser_enabled.getBool();
	if (visible != m_scoreList->isVisible()) m_scoreList->setVisible(visible);

	// 2.
	const Vector2 pPos = m_topBarLeft->getPos(), pSize = m_topBarLeft->getSize();
	const float top = pPos.y + pSize.y;
	m_scoreList->setPos(pPos.x - 2.0f * u, top);
	const float H0 = m_bottomBar->getPos().y - top + 2.0f * u;
	// The two parts are truncated separately. With u = 1.3 and a top bar 300.2 wide, this gives 6
	// + 302 = 308, where truncating the sum would give 309.
	const float listWidth = trunc(5.0f * u) + trunc(pSize.x + 2.0f * u);
	m_scoreList->setSize(listWidth, H0);

	// 3. The row height follows the skin's button background at the base size, at least as high as
	// the image when it fills the list's width, and never wider than the list.
	float h = 0.0f;
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	Image *image = skin != nullptr ? skin->menuButtonBackground : nullptr;
	if (image != nullptr && image->getWidth() > 0 && image->getHeight() > 0) {
		// Both sizes have the same aspect ratio, about 6.79, so the width check below works alike
		// for normal and 2x images.
		const Vector2 R = skin->isMenuButtonBackground2x ? Vector2(1398.0f, 206.0f) : Vector2(699.0f, 103.0f);
		const float imageW = static_cast<float>(image->getWidth()), imageH = static_cast<float>(image->getHeight());
		const float s1 = Rova::getImageScaleToFitResolution(image, R);
		const float s2 = Rova::getImageScale(m_rova, Vector2(imageW * s1, imageH * s1), 64.0f);
		const float h0 = trunc(s2 * 0.5f * imageH);
		const float W = trunc(pSize.x + 2.0f * u);
		const float s3 = Rova::getImageScaleToFillResolution(image, Vector2(W, h0));
		h = std::max(h0, trunc(s3 * imageH));
		// For example, with W = 302 and h = 50 the row would be about 339 wide, so h becomes 308 /
		// 6.79, truncated to 45.
		if ((R.x / R.y) * h > W) h = trunc(listWidth / (R.x / R.y));
	}

	// 4. The personal-best block takes its room from the bottom of the list.
	if (m_personalBestContainer->isVisible()) {
		// The block needs 40 for its heading plus one row. With H0 = 602 and h = 45, the list
		// keeps 517 and the block gets the 85 below it.
		m_scoreList->setSize(listWidth, H0 - (h + 40.0f));
		m_scoreList->setScrollSizeToContent(5);
		const Vector2 listPos = m_scoreList->getPos(), listSize = m_scoreList->getSize();
		m_personalBestContainer->setPos(listPos.x, listPos.y + listSize.y);
		m_personalBestContainer->setSize(listSize.x, h + 40.0f);
		m_personalBestLabel->setRelPos(listPos.x, 0.0f);
		m_personalBestLabel->setSize(listSize.x, 40.0f);
		if (m_personalBestButton != nullptr) {
			m_personalBestButton->setRelPos(listPos.x, 40.0f);
			m_personalBestButton->setSize(listSize.x, h);
		}
	}
	const float width = m_scoreList->getSize().x;

	// 5.
	const std::vector<CBaseUIElement *> &rows = m_scoreList->getContainer()->getElements();
	for (size_t i = 0; i < rows.size(); i++) {
		rows[i]->setSize(width, h);
		// With h = 45 and u = 1.3, the third row (i = 2) lands at x = 6, y = 96.5. A label
		// standing in the list is placed here too, so the label code must run afterwards to
		// override it.
		rows[i]->setRelPos(trunc(5.0f * u), static_cast<float>(i) * h + 5.0f * u);
	}

	// 6. - 7.
	m_loadingLabel->setSize(0.9f * width, 0.75f * h);
	// The height is taken from H0, not the current list height, so the label stays put when the
	// personal-best block shortens the list. The label's size must be set first, since half of it
	// is subtracted.
	const Vector2 centred(0.5f * width - 0.5f * m_loadingLabel->getSize().x, 0.325f * H0 - 0.5f * m_loadingLabel->getSize().y);
	m_loadingLabel->setRelPos(centred);
	m_noRecordsLabel->setSize(0.9f * width, 0.75f * h);
	// As the list's front row the label is centred like the loading label; otherwise it is placed
	// for the block, 5 below the 40-high heading.
	if (!rows.empty() && rows.front() == m_noRecordsLabel)
		m_noRecordsLabel->setRelPos(centred);
	else
		m_noRecordsLabel->setRelPos(0.5f * width - 0.5f * m_loadingLabel->getSize().x, 45.0f);

	// 8.
	m_scoreList->getContainer()->updateChildPositions();
	m_personalBestContainer->updateChildPositions();
	// Measured again because the rows have only now received their final sizes and offsets; the
	// call in the personal-best branch ran before that.
	m_scoreList->setScrollSizeToContent(5);
}

// ---- sort, deletion, highlight, grades -----------------------------------------------------------------

void RovaSongBrowser::onSortScoresChange(EngineString text, int id) {
	(void)id;
	// The setting must change before the rebuild, which reads it to choose between local and
	// online scores.
	rova_songbrowser_scores_sortingtype.setValue(text);
	m_scoreSortButton->setText(text);
	rebuildScoreButtons();
	m_scoreList->scrollToTop();
	if (m_selectedBeatmap != nullptr) updateSongButtonGrades();
}

// Only id 2 acts here, and it deletes the score. Hash and timestamp together identify it, and the
// user's stats are refreshed once it is gone.
void RovaSongBrowser::onScoreContextMenu(RovaUISongBrowserScoreButton *button, int id) {
	if (id != 2 || button == nullptr) return;
	// Both are copied before the rebuild fills the row again.
	const Md5HexDigest md5 = button->beatmapMD5;
	const uint64_t timestamp = button->getScore().unixTimestamp;
	m_database->deleteScore(md5, timestamp);
	rebuildScoreButtons();
	m_userButton->updateUserStats();
}

// Scrolls to and highlights the first pooled button with this timestamp; without a match nothing
// changes. Call it after a rebuild, which clears the highlights.
void RovaSongBrowser::highlightScore(uint64_t unixTimestamp) {
	for (RovaUISongBrowserScoreButton *button : m_scoreButtonPool) {
		if (button->getScore().unixTimestamp != unixTimestamp) continue;
		m_scoreList->scrollToElement(button, 10, true);
		button->highlight();
		return;
	}
}

// Refreshes the children of visible song buttons that stand for the selected difficulty; other
// sets keep their grades.
void RovaSongBrowser::updateSongButtonGrades() {
	RovaDatabaseBeatmap *difficulty = getSelectedDifficulty();
	for (RovaUISongBrowserButton *button : m_visibleButtons) {
		if (button->getDatabaseBeatmap() != difficulty) continue;
		if (dynamic_cast<RovaUISongBrowserSongButton *>(button) == nullptr) continue;
		for (RovaUISongBrowserButton *child : button->getChildren())
			if (auto *song = dynamic_cast<RovaUISongBrowserSongButton *>(child)) song->updateGrade();
	}
}

// The ranking screen shows the stored score.
void RovaSongBrowser::onScoreClicked(CBaseUIButton *button) {
	// The callback receives a plain button, and both the pooled rows and the personal-best button
	// arrive here, so the cast recovers the score.
	auto *row = dynamic_cast<RovaUISongBrowserScoreButton *>(button);
	RovaRankingScreen *ranking = m_rova != nullptr ? m_rova->getRankingScreen() : nullptr;
	if (row == nullptr || ranking == nullptr) return;
	ranking->setBeatmapInfo(m_selectedBeatmap, getSelectedDifficulty());
	ranking->setScore(row->getScore(), row->getDateText());
	setVisible(false);
	ranking->setVisible(true);
}

// ---- the player -----------------------------------------------------------------------------------------

// The local names with scores, the current one green, then the top-ranks entry; nothing while
// logged in, where the server names the player.
void RovaSongBrowser::onUserButtonClicked() {
	if (parlo.user_id > 0) return;
	playMenuClick();
	const std::vector<EngineString> names = m_database->getPlayerNamesWithScoresForUserSwitcher();
	if (names.empty()) return;

	m_contextMenu->setPos(m_userButton->getPos());
	m_contextMenu->setRelPos(m_userButton->getRelPos());
	m_contextMenu->begin(static_cast<int>(m_userButton->getSize().x));
	CBaseUIButton *title = m_contextMenu->addButton("Switch User:", 0);
	title->setTextLeft(false);
	title->setEnabled(false);
	greyOut(title);
	const EngineString current = m_name_ref != nullptr ? m_name_ref->getString() : EngineString("");
	for (const EngineString &name : names) {
		// Names share the id -1, which keeps them clear of 0 and 1; onUserSwitch tells them apart
		// by their text.
		CBaseUIButton *entry = m_contextMenu->addButton(name, -1);
		if (name == current) entry->setTextBrightColor(0xff00ff00);
	}
	m_contextMenu->addButton("", 0)->setEnabled(false);
	m_contextMenu->addButton(">>> Top Ranks <<<", 1)->setTextLeft(false);
	m_contextMenu->addButton("", 0)->setEnabled(false);
	// The menu was opened at the user button and is now lifted by its own height, so it ends where
	// the button begins: y = 650 with height 200 becomes 450. This follows the last addButton
	// because it depends on the menu's height.
	m_contextMenu->setPos(m_contextMenu->getPos().x, m_contextMenu->getPos().y - m_contextMenu->getSize().y);
	m_contextMenu->setRelPos(m_contextMenu->getRelPos().x, m_contextMenu->getRelPos().y - m_contextMenu->getSize().y);
	m_contextMenu->end(true, true);
	m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaSongBrowser::onUserSwitch));
	RovaUIContextMenu::clampToRightScreenEdge(m_contextMenu);
}

// id 0 is the menu's title or a spacer, id 1 its "Top Ranks" entry, every other id a player name.
void RovaSongBrowser::onUserSwitch(EngineString text, int id) {
	if (id == 0) return;
	if (id == 1) {
		m_rova->showUserStatsScreen();
		return;
	}
	// The setting is written only when the name differs, while the options menu and the button
	// receive the text either way. The stats are refreshed last, once the new name is in place.
	if (m_name_ref != nullptr && !(m_name_ref->getString() == text)) m_name_ref->setValue(text);
	if (m_rova != nullptr && m_rova->getOptionsMenu() != nullptr) m_rova->getOptionsMenu()->setUsername(text);
	m_userButton->setText(text);
	m_userButton->updateUserStats();
}
