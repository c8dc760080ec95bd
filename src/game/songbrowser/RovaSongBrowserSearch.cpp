// Search, the keys of the song browser, and the collection edits of its folders.
//
// The search runs as a background job over a snapshot of the library (see
// RovaSongBrowserBackgroundSearchMatcher.h); the update picks its verdicts up and rebuilds the
// visible list of the current grouping.
//
// The collection edits of the song-button and folder menus go to the library's collections, then
// the Collections grouping's folders are rebuilt around the open one.
#include <algorithm>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Rova.h"
#include "ui/RovaNotificationOverlay.h"
#include "RovaKeyBindings.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUIScrollView.h"
#include "resources/ResourceManager.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaSongBrowserBackgroundSearchMatcher.h"
#include "songbrowser/RovaUISongBrowserCollectionButton.h"
#include "songbrowser/RovaUISongBrowserSongButton.h"
#include "screens/RovaModSelector.h"
#include "ui/RovaUISelectionButton.h"
#include "songbrowser/RovaUISongBrowserButton.h"
#include "ui/RovaUIContextMenu.h"

extern ConVar rova_songbrowser_search_delay;
extern ConVar rova_songbrowser_search_hardcoded_filter;
extern ConVar rova_songbrowser_sortingtype;

// ---- keys ------------------------------------------------------------------------------------------------------

namespace {

constexpr int VK_BACK = 8, VK_RETURN = 13, VK_SHIFT = 16, VK_ESCAPE = 27, VK_PRIOR = 33, VK_NEXT = 34, VK_LEFT = 37, VK_UP = 38,
              VK_RIGHT = 39, VK_DOWN = 40, VK_DELETE = 46, VK_A = 65, VK_V = 86, VK_F1 = 112, VK_F2 = 113, VK_F3 = 114, VK_F5 = 116;

// The longest search text, typed or pasted, in UTF-16 units.
constexpr int MAX_SEARCH_LENGTH = 1024;

bool isWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }

// The carousel buttons in content order.
std::vector<RovaUISongBrowserButton *> carouselButtons(CBaseUIScrollView *carousel) {
	std::vector<RovaUISongBrowserButton *> buttons;
	for (CBaseUIElement *element : carousel->getContainer()->getElements())
		if (auto *button = dynamic_cast<RovaUISongBrowserButton *>(element)) buttons.push_back(button);
	return buttons;
}

// The index of the last selected button, or -1.
int lastSelected(const std::vector<RovaUISongBrowserButton *> &buttons) {
	for (int i = static_cast<int>(buttons.size()) - 1; i >= 0; i--)
		if (buttons[static_cast<size_t>(i)]->isSelected()) return i;
	return -1;
}

// What Left and Right step between: sets, folders and difficulties that stand on their own; with
// Shift only folders.
bool isStepTarget(RovaUISongBrowserButton *button, bool foldersOnly) {
	if (dynamic_cast<RovaUISongBrowserCollectionButton *>(button) != nullptr) return true;
	if (foldersOnly) return false;
	if (auto *difficulty = dynamic_cast<RovaUISongBrowserSongDifficultyButton *>(button)) return difficulty->isIndependentDiffButton();
	return dynamic_cast<RovaUISongBrowserSongButton *>(button) != nullptr;
}

}  // namespace

// Removes from the end of the search text: one character, or with control the trailing white
// space and then one word.
void RovaSongBrowser::eraseSearchText(bool word) {
	if (m_sSearchText.length() == 0) return;
	if (!word) {
		m_sSearchText.erase(m_sSearchText.length() - 1, 1);
		return;
	}
	bool removedNonSpace = false;
	while (m_sSearchText.length() > 0) {
		const char16_t last = m_sSearchText.wc_str()[m_sSearchText.length() - 1];
		if (removedNonSpace && isWhiteSpace(last)) break;
		if (!isWhiteSpace(last)) removedNonSpace = true;
		m_sSearchText.erase(m_sSearchText.length() - 1, 1);
	}
}

// Appends typed or pasted text: units below 32 are dropped, and the text stops at its longest.
void RovaSongBrowser::appendSearchText(const EngineString &text) {
	const char16_t *units = text.wc_str();
	std::u16string kept;
	for (int i = 0; i < text.length() && m_sSearchText.length() + static_cast<int>(kept.size()) < MAX_SEARCH_LENGTH; i++)
		if (units[i] >= 32) kept.push_back(units[i]);
	if (kept.empty()) return;
	m_sSearchText.append(EngineString(kept.c_str()));
}

void RovaSongBrowser::onKeyDown(KeyboardEvent &e) {
	// 1. and 2.
	RovaScreen::onKeyDown(e);
	if (!m_bVisible || e.isConsumed()) return;
	const int key = e.getKeyCode();
	Keyboard *keyboard = engine->getKeyboard();
	const bool control = keyboard != nullptr && keyboard->isControlDown();
	const bool alt = keyboard != nullptr && keyboard->isAltDown();

	// 3.
	if (m_bBeatmapsLoading) {
		if (key == VK_ESCAPE || key == RovaKeyBindings::GAME_PAUSE.getInt()) {
			m_database->cancel();
			e.consume();
		}
		return;
	}

	// 4.
	m_contextMenu->onKeyDown(e);
	if (e.isConsumed()) return;

	// 5.
	const float now = static_cast<float>(engine->getTime());
	if (m_sSearchText.length() == 0) {
		if (key == VK_ESCAPE && !m_contextMenu->isMenuVisible()) m_rova->toggleSongBrowser();
	} else if (key == VK_ESCAPE) {
		m_sSearchText = "";
		m_fSearchTime = now;
	} else if (key == VK_BACK || key == VK_DELETE) {
		eraseSearchText(control);
		m_fSearchTime = m_sSearchText.length() == 0 ? now : now + rova_songbrowser_search_delay.getFloat();
	}

	// 6.
	if (key == VK_V && control) {
		const EngineString clipboard = engine->getEnvironment()->getClipBoardText();
		appendSearchText(clipboard);
		if (clipboard.length() > 0) m_fSearchTime = now + rova_songbrowser_search_delay.getFloat();
	}

	// 7.
	if (key == VK_SHIFT) m_bShiftHeld = true;

	const auto pulse = [this](size_t index, size_t fallback, size_t needed) {
		const size_t i = m_selectionButtons.size() < needed ? fallback : index;
		if (i < m_selectionButtons.size()) m_selectionButtons[i]->keyboardPulse();
	};

	// 8.
	if ((key == VK_F1 || key == RovaKeyBindings::TOGGLE_MODSELECT.getInt()) && !m_bF1Held) {
		m_bF1Held = true;
		pulse(1, 0, 3);
		playMenuClick();
		m_rova->toggleModSelection(true);
	}

	// 9.
	if (key == VK_F2 && m_bF2Held) {
		e.consume();
		return;
	}
	if ((key == VK_F2 || key == RovaKeyBindings::RANDOM_BEATMAP.getInt()) && !m_bF2Held) {
		m_bF2Held = true;
		pulse(2, 1, 3);
		playMenuClick();
		if (m_bShiftHeld)
			m_bPreviousRandomRequested = true;
		else
			m_bRandomRequested = true;
	}

	// 10.
	if (key == VK_F3 && m_bF3Held) {
		e.consume();
		return;
	}
	if (key == VK_F3) {
		m_bF3Held = true;
		pulse(3, 2, 4);
		onOptionsClicked();
	}

	// 11.
	if (key == VK_F5) refreshBeatmaps();

	// 12.
	if (!alt && (key == VK_DOWN || key == VK_UP)) {
		const std::vector<RovaUISongBrowserButton *> buttons = carouselButtons(m_carousel);
		const int at = lastSelected(buttons);
		if (key == VK_DOWN && at >= 0 && at + 1 < static_cast<int>(buttons.size())) {
			RovaUISongBrowserButton *next = buttons[static_cast<size_t>(at + 1)];
			next->select(true, false, true);
			auto *set = dynamic_cast<RovaUISongBrowserSongButton *>(next);
			if (set != nullptr && dynamic_cast<RovaUISongBrowserSongDifficultyButton *>(next) == nullptr && !set->getChildren().empty() &&
			    !set->getChildren().front()->isSelected())
				set->getChildren().front()->select(true, false, false);
		}
		if (key == VK_UP) {
			if (at <= 0) {
				e.consume();
				return;
			}
			RovaUISongBrowserButton *previous = buttons[static_cast<size_t>(at - 1)];
			previous->select(true, true, true);
			if (dynamic_cast<RovaUISongBrowserCollectionButton *>(previous) != nullptr && at - 2 >= 0 &&
			    dynamic_cast<RovaUISongBrowserCollectionButton *>(buttons[static_cast<size_t>(at - 2)]) != nullptr) {
				RovaUISongBrowserButton *upper = buttons[static_cast<size_t>(at - 2)];
				upper->select(true, true, true);
				if (!upper->getChildren().empty() && !upper->getChildren().back()->isSelected()) upper->getChildren().back()->select(true, true, true);
			}
		}
	}

	// 13.
	if (key == VK_LEFT) {
		if (m_bLeftHeld) {
			e.consume();
			return;
		}
		m_bLeftHeld = true;
		const std::vector<RovaUISongBrowserButton *> buttons = carouselButtons(m_carousel);
		const int at = lastSelected(buttons);
		for (int i = at - 1; at >= 0 && i >= 0; i--) {
			RovaUISongBrowserButton *candidate = buttons[static_cast<size_t>(i)];
			if (candidate->isSelected() || !isStepTarget(candidate, m_bShiftHeld)) continue;
			m_bScrollAnchorFromBottom = true;
			candidate->select(true, true, true);
			m_bScrollAnchorFromBottom = false;
			if (dynamic_cast<RovaUISongBrowserCollectionButton *>(candidate) != nullptr && !m_bShiftHeld && !candidate->getChildren().empty() &&
			    !candidate->getChildren().back()->isSelected())
				candidate->getChildren().back()->select(true, true, true);
			break;
		}
	}

	// 14.
	if (key == VK_RIGHT) {
		if (m_bRightHeld) {
			e.consume();
			return;
		}
		m_bRightHeld = true;
		const std::vector<RovaUISongBrowserButton *> buttons = carouselButtons(m_carousel);
		const int at = lastSelected(buttons);
		if (at < 0) {
			e.consume();
			return;
		}
		for (size_t i = static_cast<size_t>(at) + 1; i < buttons.size(); i++) {
			if (buttons[i]->isSelected() || !isStepTarget(buttons[i], m_bShiftHeld)) continue;
			buttons[i]->select(true, true, true);
			break;
		}
	}

	// 15.
	if (key == VK_PRIOR) m_carousel->scrollY(static_cast<int>(m_carousel->getSize().y), true);
	if (key == VK_NEXT) m_carousel->scrollY(-static_cast<int>(m_carousel->getSize().y), true);

	// 16. A second selection of the selected difficulty plays it; with Shift the selected folder
	// opens or closes.
	if (key == VK_RETURN) {
		for (RovaUISongBrowserButton *button : carouselButtons(m_carousel)) {
			const bool wanted = m_bShiftHeld ? dynamic_cast<RovaUISongBrowserCollectionButton *>(button) != nullptr
			                                 : dynamic_cast<RovaUISongBrowserSongDifficultyButton *>(button) != nullptr;
			if (!wanted || !button->isSelected()) continue;
			button->select(true, true, true);
			if (m_bShiftHeld) scrollToSongButton(button);
			break;
		}
	}

	// 17.
	if (key == VK_A && control && m_rova->getModSelector() != nullptr) m_rova->getModSelector()->toggleAuto();

	// 18.
	e.consume();
}

void RovaSongBrowser::onKeyUp(KeyboardEvent &e) {
	m_contextMenu->onKeyUp(e);
	if (e.isConsumed()) return;
	const int key = e.getKeyCode();
	if (key == VK_SHIFT) m_bShiftHeld = false;
	if (key == VK_LEFT) m_bLeftHeld = false;
	if (key == VK_RIGHT) m_bRightHeld = false;
	if (key == VK_F1 || key == RovaKeyBindings::TOGGLE_MODSELECT.getInt()) m_bF1Held = false;
	if (key == VK_F2 || key == RovaKeyBindings::RANDOM_BEATMAP.getInt()) m_bF2Held = false;
	if (key == VK_F3) m_bF3Held = false;
}

// Typed characters go to the search text. Control without Alt types nothing (with Alt it is the
// other shift of some keyboards).
void RovaSongBrowser::onChar(KeyboardEvent &e) {
	m_contextMenu->onChar(e);
	if (e.isConsumed()) return;
	Keyboard *keyboard = engine->getKeyboard();
	const bool control = keyboard != nullptr && keyboard->isControlDown(), alt = keyboard != nullptr && keyboard->isAltDown();
	if (e.getKeyCode() < 32 || !m_bVisible || m_bBeatmapsLoading || (control && !alt) || m_bF1Held || m_bF2Held || m_bF3Held) return;
	const char16_t unit[2] = {static_cast<char16_t>(e.getKeyCode()), 0};
	const int before = m_sSearchText.length();
	appendSearchText(EngineString(unit));
	if (m_sSearchText.length() != before) m_fSearchTime = static_cast<float>(engine->getTime()) + rova_songbrowser_search_delay.getFloat();
}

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
	if (m_searchSnapshot == nullptr) {
		// The first search over these buttons: their texts, once, and their numbers.
		auto snapshot = std::make_shared<RovaSearchSnapshot>();
		forEachSearchedButton(m_songButtons, [&snapshot](RovaUISongBrowserButton *b) {
			snapshot->buttons.push_back(b);
			const RovaDatabaseBeatmap *difficulty = b->getDatabaseBeatmap();
			snapshot->texts.push_back(difficulty != nullptr ? RovaSearchTexts(*difficulty) : RovaSearchTexts());
		});
		auto records = std::make_shared<std::vector<RovaSearchRecord>>(snapshot->buttons.size());
		m_searchRecordIndex.clear();
		m_searchRecordIndex.reserve(snapshot->buttons.size());
		for (size_t i = 0; i < snapshot->buttons.size(); i++) {
			const RovaDatabaseBeatmap *difficulty = snapshot->buttons[i]->getDatabaseBeatmap();
			if (difficulty == nullptr) continue;
			(*records)[i] = RovaSearchRecord(*difficulty, &snapshot->texts[i]);
			m_searchRecordIndex.emplace(difficulty, i);
		}
		m_searchSnapshot = std::move(snapshot);
		m_searchRecords = std::move(records);
		m_searchRecordsChanged.clear();
	} else {
		// A play loads the selected difficulty's values afresh (a difficulty left since is noted
		// when the selection moves on); changes made while a run held the numbers go into a copy.
		onSearchNumbersChanged(m_selectedDifficulty);
		if (!m_searchRecordsChanged.empty()) {
			if (m_searchRecords.use_count() > 1) m_searchRecords = std::make_shared<std::vector<RovaSearchRecord>>(*m_searchRecords);
			for (const RovaDatabaseBeatmap *difficulty : m_searchRecordsChanged) writeSearchRecord(difficulty);
			m_searchRecordsChanged.clear();
		}
	}

	EngineString text(filter);
	if (filter.length() > 0) text.append(" ");
	text.append(m_sSearchText);
	m_searchMatcher->release();
	m_searchMatcher->arm(text, filter, m_rova != nullptr ? m_rova->getSpeedMultiplier() : 1.0f, m_searchSnapshot, m_searchRecords);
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
// abandoned after that writes only its own verdicts, which are never picked up, and keeps the
// library it reads.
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
	m_searchMatcher->releaseLibrary();
}

void RovaSongBrowser::onSearchNumbersChanged(const RovaDatabaseBeatmap *difficulty) {
	if (m_searchRecords == nullptr || difficulty == nullptr) return;
	if (m_searchRecords.use_count() > 1) {
		m_searchRecordsChanged.push_back(difficulty);
		return;
	}
	writeSearchRecord(difficulty);
}

void RovaSongBrowser::writeSearchRecord(const RovaDatabaseBeatmap *difficulty) {
	const auto found = m_searchRecordIndex.find(difficulty);
	if (found == m_searchRecordIndex.end()) return;
	(*m_searchRecords)[found->second] = RovaSearchRecord(*difficulty, &m_searchSnapshot->texts[found->second]);
}

void RovaSongBrowser::dropSearchLibrary() {
	m_searchSnapshot.reset();
	m_searchRecords.reset();
	m_searchRecordIndex.clear();
	m_searchRecordsChanged.clear();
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
		m_searchMatcher->releaseLibrary();
		rebuildVisibleButtons(true, true);
		m_searchMatcher->kill();
	}
	if (isSearchMatcherIdle() && m_bPendingScroll) {
		m_bPendingScroll = false;
		scrollToSelectedButton(m_bPendingScrollToSelected);
	}
}

// Action 2 deletes the collection and its folder; action 3 follows a rename the folder has made.
void RovaSongBrowser::onCollectionFolderAction(RovaUISongBrowserButton *button, EngineString name, int action) {
	(void)button;
	if (action == 3) {
		onSortChange(rova_songbrowser_sortingtype.getString(), false);
		return;
	}
	if (action != 2) return;
	const auto found = std::find_if(m_collectionFolders.begin(), m_collectionFolders.end(),
	                                [&name](const RovaUISongBrowserCollectionButton *f) { return f->getCollectionName() == name; });
	if (found == m_collectionFolders.end()) return;
	// The call may come from the folder's own menu: it is freed once that handling has returned.
	RovaUISongBrowserCollectionButton *folder = *found;
	m_collectionFolders.erase(found);
	m_deletedCollectionFolders.push_back(folder);
	m_selectedCollectionFolder = nullptr;
	m_database->deleteCollection(name);
	m_iCurrentGroupId = GROUP_COLLECTIONS;
	m_visibleButtons.assign(m_collectionFolders.begin(), m_collectionFolders.end());
	rebuildCarousel();
	if (m_bInSearch) startSearch();
	m_bPendingScroll = true;
	m_bPendingScrollToSelected = false;
}

std::vector<Md5HexDigest> RovaSongBrowser::getSetMd5s(RovaUISongBrowserButton *button) const {
	std::vector<Md5HexDigest> md5s;
	if (button->getChildren().empty()) {
		const RovaDatabaseBeatmap *difficulty = button->getDatabaseBeatmap();
		const RovaDatabaseBeatmap *set = difficulty != nullptr ? m_database->getBeatmapSet(difficulty->md5hash) : nullptr;
		if (set != nullptr)
			for (const RovaDatabaseBeatmap *d : set->getDifficulties()) md5s.push_back(d->md5hash);
	} else {
		for (const RovaUISongBrowserButton *child : button->getChildren())
			if (child->getDatabaseBeatmap() != nullptr) md5s.push_back(child->getDatabaseBeatmap()->md5hash);
	}
	return md5s;
}

// Adds to or removes from a collection (actions in the song button's menu), then rebuilds the
// folders; an open folder is opened again with the scroll where it was.
void RovaSongBrowser::onSongButtonCollectionAction(RovaUISongBrowserButton *button, EngineString name, int action) {
	if (button == nullptr || m_database == nullptr) return;
	if (action == -2 || action == -4) {
		if (!m_database->addCollection(name)) {
			if (m_rova != nullptr && m_rova->getNotificationOverlay() != nullptr)
				m_rova->getNotificationOverlay()->addNotification("Error: Collection name already exists or is invalid.", 0xffffff00);
			return;
		}
		action = action == -2 ? 1 : 2;
	}
	const auto openCollection = [this]() -> EngineString {
		for (const RovaUISongBrowserCollectionButton *folder : m_collectionFolders)
			if (folder->isSelected()) return folder->getCollectionName();
		return "";
	};
	const RovaDatabaseBeatmap *beatmap = button->getDatabaseBeatmap();
	switch (action) {
	case 1:
		if (beatmap != nullptr) m_database->addBeatmapToCollection(name, beatmap->md5hash, true);
		break;
	case 2:
		for (const Md5HexDigest &md5 : getSetMd5s(button)) m_database->addBeatmapToCollection(name, md5, false);
		m_database->saveCollections();
		break;
	case 3:
		if (beatmap != nullptr) m_database->removeBeatmapFromCollection(openCollection(), beatmap->md5hash, true);
		break;
	case 4: {
		const EngineString collection = openCollection();
		for (const Md5HexDigest &md5 : getSetMd5s(button)) m_database->removeBeatmapFromCollection(collection, md5, false);
		m_database->saveCollections();
		break;
	}
	default: return;
	}

	const float scroll = m_carousel->getScrollPos().y;
	const EngineString openName = m_selectedCollectionFolder != nullptr ? m_selectedCollectionFolder->getCollectionName() : EngineString("");
	recreateCollectionsButtons();
	rebuildVisibleButtons(false, false);
	onSortChange(rova_songbrowser_sortingtype.getString(), false);
	if (openName.length() < 1) return;
	for (RovaUISongBrowserCollectionButton *folder : m_collectionFolders)
		if (folder->getCollectionName() == openName) {
			folder->select(true);
			m_carousel->scrollToY(static_cast<int>(scroll), false);
			break;
		}
}
