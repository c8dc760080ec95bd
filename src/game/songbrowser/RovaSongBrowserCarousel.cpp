// The library in the carousel: building the buttons and groups, sorting, selection, scrolling
// and the random pick.
//
// Stand-in until issue 41 builds it: the library's sets are listed once loaded, but no buttons
// are made, nothing is grouped, sorted or selected.
#include "ConVar.h"
#include "Engine.h"
#include "gui/CBaseUIButton.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISongBrowserButton.h"

namespace {

// Until the sortings exist every one keeps the order of construction.
struct SortByConstruction : RovaSongBrowser::SORTING_COMPARATOR {
	bool operator()(const RovaUISongBrowserButton *a, const RovaUISongBrowserButton *b) const override {
		return a->getSortCounter() < b->getSortCounter();
	}
};

}  // namespace

std::unique_ptr<RovaSongBrowser::SORTING_COMPARATOR> RovaSongBrowser::makeSortingComparator(int type) {
	(void)type;
	return std::make_unique<SortByConstruction>();
}

void RovaSongBrowser::refreshBeatmaps() {
	m_bBeatmapsLoading = true;
	m_database->load();
}

void RovaSongBrowser::onDatabaseLoadingFinished() { m_beatmapSets = m_database->getDatabaseBeatmaps(); }

void RovaSongBrowser::onGroupTabClicked(CBaseUIButton *button) { (void)button; }
void RovaSongBrowser::onGroupChange(EngineString text, int id) { (void)text, (void)id; }
void RovaSongBrowser::onSortMenuSelected(EngineString text, int id) { (void)text, (void)id; }
void RovaSongBrowser::selectRandomBeatmap() {}
void RovaSongBrowser::selectPreviousRandomBeatmap() {}
void RovaSongBrowser::selectSelectedBeatmapSongButton() {}
void RovaSongBrowser::reselectSelectedBeatmap() {}
void RovaSongBrowser::scrollToSelectedButton(bool toSelected) { (void)toSelected; }
void RovaSongBrowser::scrollToSongButton(RovaUISongBrowserButton *button, bool alignOnTop) { (void)button, (void)alignOnTop; }
void RovaSongBrowser::onSelectionChange(RovaUISongBrowserButton *button, bool rebuild) { (void)button, (void)rebuild; }
void RovaSongBrowser::layoutCarousel() {}
void RovaSongBrowser::resortBeatmaps() {}
