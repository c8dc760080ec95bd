// Search, the keys of the song browser, and the collection edits of its folders.
//
// The search runs as a background job over a snapshot of the library (see
// RovaSongBrowserBackgroundSearchMatcher.h); the update picks its verdicts up and rebuilds the
// visible list of the current grouping.
//
// Stand-in until the keys and the collection edits are built: while the library loads only Escape
// and the pause key reach the screen (which then leaves), afterwards every key goes to the back
// handling; no text is typed.
#include <algorithm>

#include "ConVar.h"
#include "Engine.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUIScrollView.h"
#include "resources/ResourceManager.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaSongBrowserBackgroundSearchMatcher.h"
#include "songbrowser/RovaUISongBrowserCollectionButton.h"
#include "songbrowser/RovaUISongBrowserButton.h"
#include "ui/RovaUIContextMenu.h"

extern ConVar rova_songbrowser_search_delay;
extern ConVar rova_songbrowser_search_hardcoded_filter;

void RovaSongBrowser::onKeyDown(KeyboardEvent &e) {
	if (!m_bVisible) return;
	if (m_bBeatmapsLoading && e.getKeyCode() != KEY_ESCAPE && e.getKeyCode() != RovaKeyBindings::GAME_PAUSE.getInt()) return;
	// F5 reloads the library.
	constexpr int keyF5 = 116;
	if (!m_bBeatmapsLoading && e.getKeyCode() == keyF5) {
		refreshBeatmaps();
		e.consume();
		return;
	}
	RovaScreenBackable::onKeyDown(e);
}

void RovaSongBrowser::onKeyUp(KeyboardEvent &e) { (void)e; }

void RovaSongBrowser::onChar(KeyboardEvent &e) { (void)e; }

void RovaSongBrowser::scheduleSearchUpdate(bool immediately) {
	m_fSearchTime = static_cast<float>(engine->getTime()) + (immediately ? 0.0f : rova_songbrowser_search_delay.getFloat());
}

// ---- search ----------------------------------------------------------------------------------------------------

namespace {

// Every button the search decides: the difficulties of the sets with children, and the sets
// without, in list order.
template <class F>
void forEachSearchedButton(const std::vector<RovaUISongBrowserButton *> &songButtons, F f) {
	for (RovaUISongBrowserButton *button : songButtons) {
		if (button->getChildren().empty())
			f(button);
		else
			for (RovaUISongBrowserButton *child : button->getChildren()) f(child);
	}
}

// A childless button by its own verdict, one with children when one of them matches.
bool matchesSearch(const RovaUISongBrowserButton *button) {
	if (button->getChildren().empty()) return button->isSearchMatch();
	return std::any_of(button->getChildren().begin(), button->getChildren().end(), [](const RovaUISongBrowserButton *child) {
		return matchesSearch(child);
	});
}

}  // namespace

void RovaSongBrowser::startSearch() {
	// 1.
	const EngineString &filter = rova_songbrowser_search_hardcoded_filter.getString();
	const bool filterChanged = !(m_sPreviousHardcodedFilter == filter);
	const bool textChanged = !(m_sPreviousSearchText == m_sSearchText);

	// 2. Cleared: every button matches again, and the grouping of before comes back.
	if (m_sSearchText.length() == 0 && filter.length() == 0) {
		m_bInSearch = false;
		stopSearchMatcher();
		m_carousel->getContainer()->empty();
		m_visibleButtons.clear();
		forEachSearchedButton(m_songButtons, [](RovaUISongBrowserButton *b) { b->setIsSearchMatch(true); });
		for (const GroupingOption &option : m_groupingList)
			if (option.id == m_iGroupBeforeSearch) {
				onGroupChange("", option.id);
				break;
			}
		return;
	}

	// 3. and 4. The same texts again: the last verdicts still hold.
	m_iGroupBeforeSearch = m_iCurrentGroupId;
	const bool wasInSearch = m_bInSearch;
	m_bInSearch = true;
	if (!filterChanged && !textChanged && wasInSearch) {
		rebuildVisibleButtons(true, true);
		return;
	}

	// 5. A new run over the library as it is now.
	stopSearchMatcher();
	ResourceManager *rm = engine->getResourceManager();
	if (rm->isLoadingResource(m_searchMatcher)) {
		// A run that has not left the loader queue is the manager's to delete once it returns.
		rm->destroyResource(m_searchMatcher);
		m_searchMatcher = new RovaSongBrowserBackgroundSearchMatcher();
	}
	size_t searched = 0;
	forEachSearchedButton(m_songButtons, [&searched](RovaUISongBrowserButton *) { searched++; });
	if (m_searchSnapshot == nullptr || m_searchSnapshot->buttons.size() != searched) {
		auto snapshot = std::make_shared<RovaSearchSnapshot>();
		snapshot->buttons.reserve(searched);
		snapshot->texts.reserve(searched);
		forEachSearchedButton(m_songButtons, [&snapshot](RovaUISongBrowserButton *b) {
			snapshot->buttons.push_back(b);
			const RovaDatabaseBeatmap *difficulty = b->getDatabaseBeatmap();
			snapshot->texts.push_back(difficulty != nullptr ? RovaSearchTexts(*difficulty) : RovaSearchTexts());
		});
		m_searchSnapshot = std::move(snapshot);
	}
	std::vector<RovaSearchRecord> records;
	records.reserve(searched);
	for (size_t i = 0; i < m_searchSnapshot->buttons.size(); i++) {
		const RovaDatabaseBeatmap *difficulty = m_searchSnapshot->buttons[i]->getDatabaseBeatmap();
		records.push_back(difficulty != nullptr ? RovaSearchRecord(*difficulty, &m_searchSnapshot->texts[i]) : RovaSearchRecord());
	}

	EngineString text(filter);
	if (filter.length() > 0) text.append(" ");
	text.append(m_sSearchText);
	m_searchMatcher->release();
	m_searchMatcher->arm(text, filter, m_rova != nullptr ? m_rova->getSpeedMultiplier() : 1.0f, m_searchSnapshot, std::move(records));
	m_searchMatcher->revive();
	rm->requestNextLoadAsync();
	rm->requestNextLoadUnmanaged();
	rm->loadResource(m_searchMatcher, true);
	m_sPreviousSearchText = m_sSearchText;
	m_sPreviousHardcodedFilter = filter;
}

void RovaSongBrowser::rebuildVisibleButtons(bool scrollOrSelect, bool rebuild) {
	// 1. and 2.
	m_carousel->getContainer()->empty();
	m_visibleButtons.clear();
	if (m_iCurrentGroupId == GROUP_NO_GROUPING) {
		// A set shows whole when all its difficulties match, else as the ones that do.
		for (RovaUISongBrowserButton *set : m_songButtons) {
			const std::vector<RovaUISongBrowserButton *> &children = set->getChildren();
			if (children.empty()) {
				if (set->isSearchMatch()) m_visibleButtons.push_back(set);
			} else if (std::all_of(children.begin(), children.end(), [](const RovaUISongBrowserButton *c) { return c->isSearchMatch(); })) {
				m_visibleButtons.push_back(set);
			} else {
				for (RovaUISongBrowserButton *child : children)
					if (child->isSearchMatch()) m_visibleButtons.push_back(child);
			}
		}
	} else if (m_iCurrentGroupId != 2 && m_iCurrentGroupId != 4) {
		if (std::vector<RovaUISongBrowserCollectionButton *> *folders = getGroupFolders(m_iCurrentGroupId))
			for (RovaUISongBrowserCollectionButton *folder : *folders) {
				RovaUISongBrowserButton *button = folder;
				if (!m_bInSearch || matchesSearch(button)) m_visibleButtons.push_back(button);
			}
	}

	// 3.
	if (rebuild) rebuildCarousel();

	// 4.
	if (!scrollOrSelect || m_visibleButtons.empty()) return;
	RovaUISongBrowserButton *first = m_visibleButtons.front();
	if (m_visibleButtons.size() >= 2) {
		applyScrollAnchor(first);
		m_carousel->scrollToY(static_cast<int>(m_carousel->getSize().y * 0.5f - first->getSize().y * 0.5f - first->getRelPos().y));
		return;
	}
	if (!first->isSelected()) {
		m_contextMenu->setMenuVisible(false);
		first->select(true, true, true);
	}
	m_carousel->scrollY(1, true);
}

void RovaSongBrowser::refreshSearchAndScroll(bool scrollToSelected) {
	if (m_bInSearch) startSearch();
	m_bPendingScroll = true;
	m_bPendingScrollToSelected = scrollToSelected;
}

// Stops a running search, waiting up to 2 seconds for it to return; the wait yields to it. A run
// abandoned after that writes only its own verdicts, which are never picked up.
void RovaSongBrowser::stopSearchMatcher() {
	if (m_searchMatcher == nullptr || m_searchMatcher->isDead()) return;
	m_searchMatcher->kill();
	const double start = engine->getTimeRunning();
	while (!m_searchMatcher->isAsyncReady()) {
		engine->sleep(0);
		if (engine->getTimeRunning() - start > 2.0) {
			Engine::debugLog("WARNING: Ignoring stuck SearchMatcher thread!\n");
			return;
		}
	}
}

bool RovaSongBrowser::isSearchMatcherIdle() const { return m_searchMatcher == nullptr || m_searchMatcher->isDead() || m_searchMatcher->isAsyncReady(); }

// Picks a finished search up once (its verdicts go to the buttons, the visible list is rebuilt),
// then carries out a scroll that waited for it.
void RovaSongBrowser::updateSearchMatcher() {
	if (m_searchMatcher != nullptr && !m_searchMatcher->isDead() && m_searchMatcher->isAsyncReady()) {
		const std::shared_ptr<const RovaSearchSnapshot> &snapshot = m_searchMatcher->getSnapshot();
		const std::vector<uint8_t> &results = m_searchMatcher->getResults();
		if (snapshot != nullptr && snapshot == m_searchSnapshot)
			for (size_t i = 0; i < results.size() && i < snapshot->buttons.size(); i++) snapshot->buttons[i]->setIsSearchMatch(results[i] != 0);
		rebuildVisibleButtons(true, true);
		m_searchMatcher->kill();
	}
	if (isSearchMatcherIdle() && m_bPendingScroll) {
		m_bPendingScroll = false;
		scrollToSelectedButton(m_bPendingScrollToSelected);
	}
}

void RovaSongBrowser::onCollectionFolderAction(RovaUISongBrowserButton *button, EngineString name, int action) {
	(void)button, (void)name, (void)action;
}

void RovaSongBrowser::onSongButtonCollectionAction(RovaUISongBrowserButton *button, EngineString name, int action) {
	(void)button, (void)name, (void)action;
}
