// Search, the keys of the song browser, and the collection edits of its folders.
//
// Stand-in until issue 43 builds it: no search runs; while the library loads only Escape and the
// pause key reach the screen (which then leaves), afterwards every key goes to the back handling.
#include "Engine.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "RovaKeyBindings.h"
#include "songbrowser/RovaSongBrowser.h"

extern ConVar rova_songbrowser_search_delay;

void RovaSongBrowser::onKeyDown(KeyboardEvent &e) {
	if (!m_bVisible) return;
	if (m_bBeatmapsLoading && e.getKeyCode() != KEY_ESCAPE && e.getKeyCode() != RovaKeyBindings::GAME_PAUSE.getInt()) return;
	RovaScreenBackable::onKeyDown(e);
}

void RovaSongBrowser::onKeyUp(KeyboardEvent &e) { (void)e; }

void RovaSongBrowser::onChar(KeyboardEvent &e) { (void)e; }

void RovaSongBrowser::scheduleSearchUpdate(bool immediately) {
	m_fSearchTime = static_cast<float>(engine->getTime()) + (immediately ? 0.0f : rova_songbrowser_search_delay.getFloat());
}

void RovaSongBrowser::startSearch() {}
void RovaSongBrowser::rebuildVisibleButtons(bool scrollToTop, bool scrollToSelected) { (void)scrollToTop, (void)scrollToSelected; }
void RovaSongBrowser::stopSearchMatcher() {}
bool RovaSongBrowser::isSearchMatcherIdle() const { return true; }

// With no search on a loader thread, a scroll that waits for one runs at once.
void RovaSongBrowser::updateSearchMatcher() {
	if (isSearchMatcherIdle() && m_bPendingScroll) {
		m_bPendingScroll = false;
		scrollToSelectedButton(m_bPendingScrollToSelected);
	}
}

void RovaSongBrowser::onCollectionFolderAction(RovaUISongBrowserButton *button, EngineString name, int action) {
	(void)button, (void)name, (void)action;
}
