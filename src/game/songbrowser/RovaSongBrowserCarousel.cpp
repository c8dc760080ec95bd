// The library in the carousel: building the buttons and the folders of each grouping, sorting,
// the carousel's content and layout, selection, scrolling, the random pick and the walk back.
#include <sys/random.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "ConVar.h"
#include "Engine.h"
#include "Rova.h"
#include "Timer.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDatabaseBeatmapStarCalculator.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUIScrollView.h"
#include "online/RovaPresenceReporter.h"
#include "play/RovaBeatmap.h"
#include "screens/RovaMainMenu.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISongBrowserButton.h"
#include "songbrowser/RovaUISongBrowserCollectionButton.h"
#include "songbrowser/RovaUISongBrowserSongButton.h"
#include "ui/RovaUIContextMenu.h"

// Turns the loaded beatmap sets into buttons, files them into folders per grouping and decides
// which of them the carousel shows. Data runs one way: the song buttons and folder lists own the
// buttons, m_visibleButtons holds the top level of the current grouping, and rebuildCarousel
// expands the open entries into the container before layoutCarousel places them. A sort or group
// change therefore updates the lists first and rebuilds afterwards, leaving the scroll to pending
// flags. Selection works on what the container currently holds, so an entry inside a closed folder
// is not found there. Pointers to buttons and records are held in several members, which have to
// be cleared when the library is replaced.
extern ConVar rova_songbrowser_sortingtype;
extern ConVar rova_songbrowser_scores_sortingtype;
extern ConVar rova_songbrowser_search_hardcoded_filter;

namespace {

const char *const BPM_FOLDER_NAMES[] = {"Under 60 BPM", "Under 120 BPM", "Under 180 BPM", "Under 240 BPM", "Under 300 BPM", "Over 300 BPM"};
// Position matters: getLengthFolderIndex returns an index into this order, and addBeatmapSet files
// by length only while the list has exactly seven folders.
const char *const LENGTH_FOLDER_NAMES[] = {"1 minute or less",   "2 minutes or less",  "3 minutes or less", "4 minutes or less",
                                           "5 minutes or less", "10 minutes or less", "Over 10 minutes"};

// Keys of one button for one sort, read once.
struct SortKey {
	RovaUISongBrowserButton *button;
	// Offsets and not pointers, because the shared buffer may reallocate while later texts are
	// appended.
	uint32_t textStart, textLength;  // the lower-cased text in the sort's buffer
	// Highest BPM, length or star value of the set, depending on the sort type; stays 0 for the
	// text and time sorts.
	double number;
	// Filled only for the star sort, as the replacement order when some entry has no star value.
	double heuristic;
	int64_t time;
	// Creation order of the button, used as the tie-breaker so that equal keys still have a
	// defined order.
	int64_t counter;
	bool hasBeatmap;
};

void appendLowered(std::u16string &buffer, const EngineString &text, SortKey &key);

// The sorting a comparator object stands for: every one sorts through sortButtons.
struct SortByType : RovaSongBrowser::SORTING_COMPARATOR {
	explicit SortByType(int t) : type(t) {}
	// Sorts a two-element list and looks at who comes first, so one comparison costs a full key
	// extraction for both buttons. Whole lists are better handed to sortButtons, which reads the
	// keys once.
	bool operator()(const RovaUISongBrowserButton *a, const RovaUISongBrowserButton *b) const override {
		std::vector<RovaUISongBrowserButton *> pair{const_cast<RovaUISongBrowserButton *>(b), const_cast<RovaUISongBrowserButton *>(a)};
		RovaSongBrowser::sortButtons(pair, type);
		// Comparing a button with itself has to give false, or the comparator would break the
		// strict ordering that sort algorithms require.
		return pair.front() == a && a != b;
	}
	int type;
};

// The text's UTF-16 units lower-cased as EngineString does, appended to the buffer; ASCII
// texts (nearly all) without a copy of the string.
void appendLowered(std::u16string &buffer, const EngineString &text, SortKey &key) {
	key.textStart = static_cast<uint32_t>(buffer.size());
	key.textLength = static_cast<uint32_t>(text.length());
	const char16_t *units = text.wc_str();
	bool ascii = true;
	// Stops at the first unit outside ASCII; nothing has been appended by then, so the slower path
	// below starts from an untouched buffer.
	for (int i = 0; i < text.length() && ascii; i++) ascii = units[i] < 0x80;
	if (ascii) {
		for (int i = 0; i < text.length(); i++) {
			const char16_t u = units[i];
			buffer.push_back(u >= 'A' && u <= 'Z' ? static_cast<char16_t>(u + ('a' - 'A')) : u);
		}
		return;
	}
	EngineString copy = text;
	copy.lowerCase();
	buffer.append(copy.wc_str(), static_cast<size_t>(copy.length()));
}

template <class Value>
double maxOver(const RovaDatabaseBeatmap *beatmap, Value value) {
	double best = value(beatmap);
	for (const RovaDatabaseBeatmap *difficulty : beatmap->getDifficulties()) {
		const double v = value(difficulty);
		// A comparison with NaN is false, so without the second test a NaN in the set's own record
		// would block every real value after it.
		if (v > best || std::isnan(best)) best = v;
	}
	return best;
}

// A NaN rating counts as 0, which sortButtons reads as not rated.
double starsOf(const RovaDatabaseBeatmap *b) { return std::isnan(b->starsNoMod) ? 0.0 : static_cast<double>(b->starsNoMod); }
// A rough difficulty from the map's settings, for lists that are not fully rated. BPM 180 with AR
// 9, CS 4, HP 5 and OD 8 gives 180 * 10 * 5 * 6 * 9 = 486000. The added ones and the BPM minimum
// of 1 keep a single zero from wiping out the whole product.
double heuristicOf(const RovaDatabaseBeatmap *b) {
	const double h = std::max(b->mostCommonBPM, 1) * (static_cast<double>(b->AR) + 1.0) * (static_cast<double>(b->CS) + 1.0) *
	                 (static_cast<double>(b->HP) + 1.0) * (static_cast<double>(b->OD) + 1.0);
	// NaN must not reach the sort, since it compares false with everything and would break the
	// ordering.
	return std::isnan(h) ? 0.0 : h;
}

bool isSongButton(RovaUISongBrowserButton *button) { return dynamic_cast<RovaUISongBrowserSongButton *>(button) != nullptr; }
bool isFolder(RovaUISongBrowserButton *button) { return dynamic_cast<RovaUISongBrowserCollectionButton *>(button) != nullptr; }

}  // namespace

// ---- sorting --------------------------------------------------------------------------------------

std::unique_ptr<RovaSongBrowser::SORTING_COMPARATOR> RovaSongBrowser::makeSortingComparator(int type) {
	// Any number is accepted; a type that sortButtons doesn't list sorts by stars.
	return std::make_unique<SortByType>(type);
}

// Reads one key per button, sorts the keys and writes the button pointers back in the new order.
// The vector keeps the same pointers, so callers can pass the lists that own their buttons.
void RovaSongBrowser::sortButtons(std::vector<RovaUISongBrowserButton *> &buttons, int sortType) {
	if (buttons.size() < 2) return;
	std::vector<SortKey> keys;
	keys.reserve(buttons.size());
	// Text sortings compare lower-cased copies made once per sort.
	const bool byText = sortType == 0 || sortType == 2 || sortType == 7;
	std::u16string lowered;
	// A guess of 24 units per text that saves reallocations; longer texts simply make the buffer
	// grow.
	if (byText) lowered.reserve(buttons.size() * 24);
	bool allRated = true;
	for (RovaUISongBrowserButton *button : buttons) {
		SortKey key{button, 0, 0, 0.0, 0.0, 0, button->getSortCounter(), false};
		const RovaDatabaseBeatmap *beatmap = button->getDatabaseBeatmap();
		if (beatmap != nullptr) {
			key.hasBeatmap = true;
			// Types 0, 2 and 7 sort by artist, creator and title, 1 by BPM, 5 by length and 3 by
			// modification time; 4 and every other number sort by stars.
			switch (sortType) {
				case 0:
				case 2:
				case 7:
					appendLowered(lowered, sortType == 0 ? beatmap->artist : (sortType == 2 ? beatmap->creator : beatmap->title), key);
					break;
				case 1: key.number = maxOver(beatmap, [](const RovaDatabaseBeatmap *b) { return static_cast<double>(b->mostCommonBPM); }); break;
				case 5: key.number = maxOver(beatmap, [](const RovaDatabaseBeatmap *b) { return static_cast<double>(b->lengthMS); }); break;
				case 3:
					key.time = beatmap->lastModificationTime;
					// A set counts as recent as its newest difficulty, so one changed difficulty
					// moves the whole set up.
					for (const RovaDatabaseBeatmap *d : beatmap->getDifficulties()) key.time = std::max(key.time, d->lastModificationTime);
					break;
				case 4:
				default:
					key.number = maxOver(beatmap, starsOf);
					key.heuristic = maxOver(beatmap, heuristicOf);
					// One unrated entry switches the whole list to the heuristic. Entries without
					// a beatmap never get here and so have no say.
					if (!(key.number > 0.0)) allRated = false;
					break;
			}
		}
		keys.push_back(key);
	}

	// Buttons without a beatmap come first, by creation.
	auto withoutBeatmap = [](const SortKey &a, const SortKey &b, bool &decided) {
		// Sets decided when at least one side has no beatmap, and only then does the return value
		// count. Otherwise the caller goes on to compare the actual keys.
		decided = !a.hasBeatmap || !b.hasBeatmap;
		if (!decided) return false;
		if (a.hasBeatmap != b.hasBeatmap) return !a.hasBeatmap;
		return a.counter < b.counter;
	};
	switch (sortType) {
		case 0:
		case 2:
		case 7:
			std::sort(keys.begin(), keys.end(), [&](const SortKey &a, const SortKey &b) {
				bool decided;
				const bool r = withoutBeatmap(a, b, decided);
				if (decided) return r;
				// The comparison is by UTF-16 unit and not by language rules, so digits come
				// before letters and accented letters after plain z.
				const int order = std::u16string_view(lowered.data() + a.textStart, a.textLength)
				                      .compare(std::u16string_view(lowered.data() + b.textStart, b.textLength));
				if (order != 0) return order < 0;
				return a.counter < b.counter;
			});
			break;
		case 3:
			std::sort(keys.begin(), keys.end(), [&](const SortKey &a, const SortKey &b) {
				bool decided;
				const bool r = withoutBeatmap(a, b, decided);
				if (decided) return r;
				// Newest first, and equal times also put the later created button first, the
				// reverse of the other sorts.
				if (a.time != b.time) return a.time > b.time;
				return a.counter > b.counter;
			});
			break;
		case 1:
		case 5:
			std::sort(keys.begin(), keys.end(), [&](const SortKey &a, const SortKey &b) {
				bool decided;
				const bool r = withoutBeatmap(a, b, decided);
				if (decided) return r;
				if (a.number != b.number) return a.number < b.number;
				return a.counter < b.counter;
			});
			break;
		default:
			// Stars decide only when every entry of the list has them; otherwise the heuristic
			// decides for all, so the order stays one order.
			std::sort(keys.begin(), keys.end(), [&](const SortKey &a, const SortKey &b) {
				bool decided;
				const bool r = withoutBeatmap(a, b, decided);
				if (decided) return r;
				// The choice is made once for the list and not per pair: mixing stars and
				// heuristic values in one sort would compare numbers of different scales and could
				// give a circular order.
				const double ka = allRated ? a.number : a.heuristic, kb = allRated ? b.number : b.heuristic;
				if (ka != kb) return ka < kb;
				return a.counter < b.counter;
			});
			break;
	}
	// Safe to overwrite in place, because the keys hold their own copies of the pointers.
	for (size_t i = 0; i < keys.size(); i++) buttons[i] = keys[i].button;
}

// Sorts every list and not just the visible one, so a later group change only has to pick a list.
// The order is fixed: sort the lists, refresh the visible copy, rebuild the content, then restart
// a running search.
void RovaSongBrowser::onSortChange(EngineString name, bool autoScroll) {
	if (m_sortingList.empty()) return;
	// Fallback for an unknown name: the fourth option, or the last one when there are fewer. With
	// two options, min(3, 1) picks index 1.
	const SortingOption *option = &m_sortingList[std::min<size_t>(3, m_sortingList.size() - 1)];
	for (const SortingOption &candidate : m_sortingList)
		if (candidate.name == name) {
			option = &candidate;
			break;
		}
	m_iCurrentSortType = option->type;
	// The sort button's width is its column's; only the text changes.
	m_sortButton->setText(option->name);
	// Stores the name actually applied, so an unknown name is replaced by that of the fallback.
	rova_songbrowser_sortingtype.setValue(option->name);

	const int type = option->type;
	sortButtons(m_songButtons, type);
	// Collection folders by name: ignoring case, then exactly, then by creation.
	std::sort(m_collectionFolders.begin(), m_collectionFolders.end(),
	          [](const RovaUISongBrowserCollectionButton *a, const RovaUISongBrowserCollectionButton *b) {
		          const EngineString &na = a->getCollectionName(), &nb = b->getCollectionName();
		          if (na.lessThanIgnoreCase(nb)) return true;
		          if (nb.lessThanIgnoreCase(na)) return false;
		          // Comparing one character more than the shorter name includes its terminator.
		          // For \"ab\" and \"abc\" three characters are compared, the terminator is lower
		          // than c, and the shorter name comes first.
		          const int exact = std::char_traits<char>::compare(na.toUtf8(), nb.toUtf8(),
		                                                            std::min(std::strlen(na.toUtf8()), std::strlen(nb.toUtf8())) + 1);
		          if (exact != 0) return exact < 0;
		          return a->getSortCounter() < b->getSortCounter();
	          });
	for (auto *list : {&m_collectionFolders, &m_artistFolders, &m_difficultyFolders, &m_bpmFolders, &m_creatorFolders, &m_dateAddedFolders,
	                   &m_lengthFolders, &m_titleFolders})
		for (RovaUISongBrowserCollectionButton *folder : *list) sortButtons(folder->getChildrenMutable(), type);

	// m_visibleButtons is a copy, so the ungrouped view needs the new order copied in. In a folder
	// view the sorted children are read from the folders themselves.
	if (m_iCurrentGroupId == GROUP_NO_GROUPING) m_visibleButtons = m_songButtons;
	rebuildCarousel();
	if (m_bInSearch) startSearch();
	// Scrolling is only requested here; autoScroll tells the later step whether to go to the
	// selected button.
	m_bPendingScroll = true;
	m_bPendingScrollToSelected = autoScroll;
}

void RovaSongBrowser::onSortMenuSelected(EngineString text, int id) {
	(void)id;
	onSortChange(std::move(text), true);
}

void RovaSongBrowser::resortBeatmaps() { onSortChange(rova_songbrowser_sortingtype.getString(), true); }

// ---- building and grouping ------------------------------------------------------------------------

int RovaSongBrowser::getCharacterFolderIndex(const EngineString &text) {
	if (text.length() == 0) return -1;
	// In a text that starts outside ASCII the first byte is 0x80 or above, which is negative as a
	// signed char, fails all three ranges and ends up in the last folder.
	const auto c = static_cast<signed char>(text.toUtf8()[0]);
	if (c >= '0' && c <= '9') return 0;
	if (c >= 'A' && c <= 'Z') return 1 + (c - 'A');
	if (c >= 'a' && c <= 'z') return 1 + (c - 'a');
	return 27;
}

// Truncates to whole stars: 0.7 gives 0, 5.7 gives 5, and 11 or more gives 11, the last of the
// twelve folders.
int RovaSongBrowser::getStarFolderIndex(float stars) {
	// Clamped in floating point first: NaN and huge values stay inside the list.
	if (!(stars > 0.0f)) return 0;
	return static_cast<int>(std::min(stars, 11.0f));
}

// Upper limits are inclusive: exactly 60000 ms is still folder 0, while 60001 ms is folder 1.
// Lengths above five and up to ten minutes share folder 5.
int RovaSongBrowser::getLengthFolderIndex(uint32_t lengthMS) {
	if (lengthMS <= 60000) return 0;
	if (lengthMS <= 120000) return 1;
	if (lengthMS <= 180000) return 2;
	if (lengthMS <= 240000) return 3;
	if (lengthMS <= 300000) return 4;
	if (lengthMS <= 600000) return 5;
	return 6;
}

// Creates the empty folders in the order that the index functions count in. It appends, so the
// lists must be empty beforehand; a second run would change their sizes, and addBeatmapSet would
// then stop filing into them.
void RovaSongBrowser::createFolders() {
	auto folder = [this](EngineString text) {
		return new RovaUISongBrowserCollectionButton(m_rova, this, m_carousel, m_contextMenu, 250, 250, 200, 50, "", std::move(text), {});
	};
	// Gives 28 folders: digits at 0, A to Z at 1 to 26 and the rest at 27, matching
	// getCharacterFolderIndex.
	auto characterFolders = [&](std::vector<RovaUISongBrowserCollectionButton *> &list) {
		list.push_back(folder("0-9"));
		for (char c = 'A'; c <= 'Z'; c++) list.push_back(folder(EngineString::format("%c", c)));
		list.push_back(folder("Other"));
	};
	characterFolders(m_artistFolders);
	// Twelve folders for the indices 0 to 11 of getStarFolderIndex.
	for (int k = 0; k <= 11; k++) {
		if (k == 0)
			m_difficultyFolders.push_back(folder("Below 1 star"));
		else if (k == 1)
			m_difficultyFolders.push_back(folder(EngineString::format("%i star", k)));
		else if (k <= 10)
			m_difficultyFolders.push_back(folder(EngineString::format("%i stars", k)));
		else
			m_difficultyFolders.push_back(folder("Above 10 stars"));
	}
	for (const char *name : BPM_FOLDER_NAMES) m_bpmFolders.push_back(folder(name));
	characterFolders(m_creatorFolders);
	for (const char *name : LENGTH_FOLDER_NAMES) m_lengthFolders.push_back(folder(name));
	characterFolders(m_titleFolders);
}

void RovaSongBrowser::onDatabaseLoadingFinished() { buildCarousel(m_database->getDatabaseBeatmaps()); }

// The order of the steps matters. Folders must exist before sets are filed into them, collections
// look up finished song buttons, and the sort runs last over all lists and fills the carousel.
void RovaSongBrowser::buildCarousel(const std::vector<RovaDatabaseBeatmap *> &sets) {
	// 1.
	m_beatmapSets = sets;
	Engine::debugLog("RovaSongBrowser::onDatabaseLoadingFinished() : %i beatmaps.\n", static_cast<int>(m_beatmapSets.size()));
	// A load over a built carousel (a rescan) starts over.
	if (!m_songButtons.empty() || !m_artistFolders.empty()) deleteCarouselButtons();
	dropSearchLibrary();

	// 2. to 5.
	createFolders();
	m_songButtons.reserve(m_beatmapSets.size());
	for (RovaDatabaseBeatmap *set : m_beatmapSets) addBeatmapSet(set);
	// The new folders come in database order; the sort in the next step orders them by name.
	recreateCollectionsButtons();
	onSortChange(rova_songbrowser_sortingtype.getString(), true);

	// 6.
	rova_songbrowser_scores_sortingtype.setValue(rova_songbrowser_scores_sortingtype.getString());
	m_scoreSortButton->setText(rova_songbrowser_scores_sortingtype.getString());
	rebuildScoreButtons();
	m_scoreList->scrollToTop();
	if (m_selectedBeatmap != nullptr) updateSongButtonGrades();

	// 7.
	RovaPresenceReporter::onSongBrowser(m_rova);
	onUserSwitch(m_name_ref != nullptr ? m_name_ref->getString() : EngineString("Guest"), -1);

	// 8.
	if (rova_songbrowser_search_hardcoded_filter.getString().length() > 0) startSearch();

	// 9. The main menu's pick from a song folder, made while the library loaded, becomes the
	// library's record of the same difficulty; the menu's own copy goes.
	RovaMainMenu *menu = m_rova != nullptr ? m_rova->getMainMenu() : nullptr;
	if (RovaDatabaseBeatmap *preloaded = menu != nullptr ? menu->getFallbackDifficulty() : nullptr) {
		// Matched by hash, because the menu's copy and the library's record are different objects
		// for the same map.
		if (RovaDatabaseBeatmap *found = m_database->getBeatmapDifficulty(preloaded->md5hash)) {
			onDifficultySelected(found, false);
		} else if (m_selectedBeatmap != nullptr && m_selectedBeatmap->getSelectedDifficulty() == preloaded) {
			dropSelectedBeatmap();
		}
		// Drops the remaining pointers to the menu's record, here and in the random history,
		// before the menu is told to clear it; later use would read a dead object.
		if (m_selectedDifficulty == preloaded) m_selectedDifficulty = nullptr;
		m_previousRandomBeatmaps.erase(std::remove(m_previousRandomBeatmaps.begin(), m_previousRandomBeatmaps.end(), preloaded),
		                               m_previousRandomBeatmaps.end());
		menu->clearFallbackDifficulty();
	}
	// Has to come last: it searches the container, which onSortChange filled, and uses the
	// difficulty settled just above.
	reselectSelectedBeatmap();
}

// Creates the button for one set and files it into the artist, star, creator, length and title
// folders. The folders only refer to the button; m_songButtons owns it. Sets without difficulties
// get no button at all.
void RovaSongBrowser::addBeatmapSet(RovaDatabaseBeatmap *set) {
	if (set == nullptr || set->getDifficulties().empty()) return;
	// Only a starting position, the same for every set of a build: 100 sets give 250 + 5000 =
	// 5250. layoutCarousel sets the real one once the button is shown.
	const float y = 250.0f + 50.0f * static_cast<float>(m_beatmapSets.size());
	RovaUISongBrowserButton *button;
	// A single difficulty gets a difficulty button without a parent set, so the song is selected
	// in one step. onSelectionChange recognises such a button by its null parent.
	if (set->getDifficulties().size() == 1)
		button = new RovaUISongBrowserSongDifficultyButton(m_rova, this, m_carousel, m_contextMenu, 250, y, 200, 50, "", set->getDifficulties()[0],
		                                                   nullptr);
	else
		button = new RovaUISongBrowserSongButton(m_rova, this, m_carousel, m_contextMenu, 250, y, 200, 50, "", set);
	m_songButtons.push_back(button);

	// Stars and length differ within a set, so its difficulties are filed one by one: a set with
	// 2.3 and 5.1 stars appears in folders 2 and 5. Artist, creator and title are filed once, with
	// the whole set.
	std::vector<RovaUISongBrowserButton *> filing = button->getChildren();
	// A button without children stands for its own difficulty and files itself.
	if (filing.empty()) filing.push_back(button);

	auto fileByCharacter = [&](std::vector<RovaUISongBrowserCollectionButton *> &folders, const EngineString &text) {
		const int index = getCharacterFolderIndex(text);
		// The size check guards the index: while the folders haven't been created, nothing is
		// filed instead of reading past the end.
		if (folders.size() == 28 && index >= 0) folders[index]->addChild(button);
	};
	fileByCharacter(m_artistFolders, set->artist);
	if (m_difficultyFolders.size() == 12)
		for (RovaUISongBrowserButton *b : filing) m_difficultyFolders[getStarFolderIndex(b->getDatabaseBeatmap()->starsNoMod)]->addChild(b);
	fileByCharacter(m_creatorFolders, set->creator);
	if (m_lengthFolders.size() == 7)
		for (RovaUISongBrowserButton *b : filing) m_lengthFolders[getLengthFolderIndex(b->getDatabaseBeatmap()->lengthMS)]->addChild(b);
	fileByCharacter(m_titleFolders, set->title);
}

// Null means there is no folder list for the id, and switchGroup then shows the plain song
// buttons.
std::vector<RovaUISongBrowserCollectionButton *> *RovaSongBrowser::getGroupFolders(int groupId) {
	switch (groupId) {
		case 1: return &m_artistFolders;
		case 2: return &m_bpmFolders;
		case 3: return &m_creatorFolders;
		case 4: return &m_dateAddedFolders;
		case 5: return &m_difficultyFolders;
		case 6: return &m_lengthFolders;
		case 7: return &m_titleFolders;
		case 8: return &m_collectionFolders;
		default: return nullptr;
	}
}

// Replaces the top level of the carousel and rebuilds it. The lists are kept sorted by
// onSortChange, so no sorting is needed here.
void RovaSongBrowser::switchGroup(int id, bool scrollToSelected) {
	m_iCurrentGroupId = id;
	if (std::vector<RovaUISongBrowserCollectionButton *> *folders = getGroupFolders(id))
		m_visibleButtons.assign(folders->begin(), folders->end());
	else
		m_visibleButtons = m_songButtons;
	rebuildCarousel();
	if (m_bInSearch) startSearch();
	m_bPendingScroll = true;
	m_bPendingScrollToSelected = scrollToSelected;
}

void RovaSongBrowser::onGroupNoGrouping() { switchGroup(0, true); }
void RovaSongBrowser::onGroupArtist() { switchGroup(1, true); }
void RovaSongBrowser::onGroupBPM() { switchGroup(2, true); }
void RovaSongBrowser::onGroupCreator() { switchGroup(3, true); }
void RovaSongBrowser::onGroupDateAdded() { switchGroup(4, true); }
void RovaSongBrowser::onGroupDifficulty() { switchGroup(5, true); }
void RovaSongBrowser::onGroupLength() { switchGroup(6, true); }
void RovaSongBrowser::onGroupTitle() { switchGroup(7, true); }
void RovaSongBrowser::onGroupCollections(bool scrollToSelected) { switchGroup(8, scrollToSelected); }

void RovaSongBrowser::onGroupTabClicked(CBaseUIButton *button) { onGroupChange(button->getText(), -1); }

// Takes the first option that matches by id or by name. Tabs pass -1 and rely on the name, while
// refreshBeatmaps passes an empty text and relies on the id. If nothing matches, the first option
// is used.
void RovaSongBrowser::onGroupChange(EngineString text, int id) {
	if (m_groupingList.empty()) return;
	const GroupingOption *option = &m_groupingList.front();
	for (const GroupingOption &candidate : m_groupingList)
		if (candidate.id == id || (text.length() > 1 && candidate.name == text)) {
			option = &candidate;
			break;
		}
	m_groupButton->setText(option->name);
	bool tabMatched = false;
	for (CBaseUIButton *tab : m_groupTabs) {
		const bool match = tab->getText() == option->name;
		tabMatched = tabMatched || match;
		tab->setTextColor(match ? 0xff00ff00 : 0xffffffff);
	}
	// The group button is highlighted only when no tab stands for the active grouping, so the
	// active one is marked in either case.
	m_groupButton->setTextColor(tabMatched ? 0xffffffff : 0xff00ff00);
	if (option->id == GROUP_NO_GROUPING)
		onGroupNoGrouping();
	else
		switchGroup(option->id, true);
}

// Refiles a difficulty by its current star value and length. Its old folder is found by searching
// for the record; the new one comes from the index functions, for example folder 3 for 3.2 stars.
void RovaSongBrowser::updateSongButtonGroups(RovaDatabaseBeatmap *difficulty) {
	auto move = [difficulty](std::vector<RovaUISongBrowserCollectionButton *> &folders, size_t count, int target) {
		RovaUISongBrowserButton *moved = nullptr;
		for (RovaUISongBrowserCollectionButton *folder : folders) {
			std::vector<RovaUISongBrowserButton *> &children = folder->getChildrenMutable();
			// Compares records and not buttons, since the caller only knows the difficulty.
			auto it = std::find_if(children.begin(), children.end(),
			                       [difficulty](const RovaUISongBrowserButton *b) { return b->getDatabaseBeatmap() == difficulty; });
			if (it != children.end()) {
				moved = *it;
				children.erase(it);
				break;
			}
		}
		if (moved != nullptr && folders.size() == count) folders[target]->addChild(moved);
	};
	if (difficulty == nullptr) return;
	move(m_difficultyFolders, 12, getStarFolderIndex(difficulty->starsNoMod));
	move(m_lengthFolders, 7, getLengthFolderIndex(difficulty->lengthMS));
}

// One folder per collection with beatmaps in the library, in the database's collection order (the
// caller's sort orders them by name). The entries are indexed by set and difficulty, so every
// song button looks up only the entries it belongs to; the order stays that of a walk over the
// song buttons, then the collections, then their entries.
void RovaSongBrowser::recreateCollectionsButtons() {
	// 1. and 2.
	m_selectedCollectionFolder = nullptr;
	for (RovaUISongBrowserCollectionButton *folder : m_collectionFolders) delete folder;
	m_collectionFolders.clear();
	// Only in this grouping do the visible lists consist of collection folders; the other
	// groupings don't need their content cleared.
	if (m_iCurrentGroupId == GROUP_COLLECTIONS) {
		m_carousel->getContainer()->empty();
		m_visibleButtons.clear();
		m_carouselButtons.clear();
	}

	// 3. to 5.
	Timer timer;
	timer.start();
	const std::vector<RovaDatabase::Collection> &collections = m_database->getCollections();
	// (beatmap, collection, entry) for every set and difficulty of every resolved entry, sorted:
	// a song button's entries are one range, in collection and entry order.
	struct Key {
		const RovaDatabaseBeatmap *beatmap;
		uint32_t collection, entry;
		bool operator<(const Key &o) const {
			// The built-in comparison of unrelated pointers has no guaranteed order; std::less
			// gives the total one that the sort and the binary search need.
			if (beatmap != o.beatmap) return std::less<const RovaDatabaseBeatmap *>()(beatmap, o.beatmap);
			return collection != o.collection ? collection < o.collection : entry < o.entry;
		}
		bool operator==(const Key &o) const { return beatmap == o.beatmap && collection == o.collection && entry == o.entry; }
	};
	std::vector<Key> index;
	for (size_t c = 0; c < collections.size(); c++)
		for (size_t e = 0; e < collections[c].resolvedSets.size(); e++) {
			const RovaDatabase::CollectionSet &entry = collections[c].resolvedSets[e];
			if (entry.set != nullptr) index.push_back({entry.set, static_cast<uint32_t>(c), static_cast<uint32_t>(e)});
			// Difficulties are indexed besides their set, because the button of a
			// single-difficulty song carries the difficulty's record and would not be found under
			// the set.
			for (const RovaDatabaseBeatmap *d : entry.difficulties) index.push_back({d, static_cast<uint32_t>(c), static_cast<uint32_t>(e)});
		}
	std::sort(index.begin(), index.end());
	// A difficulty listed twice in an entry would otherwise put its song into the folder twice.
	index.erase(std::unique(index.begin(), index.end()), index.end());
	std::vector<std::vector<RovaUISongBrowserButton *>> lists(collections.size());
	std::vector<RovaUISongBrowserButton *> matching;
	for (RovaUISongBrowserButton *song : m_songButtons) {
		const RovaDatabaseBeatmap *beatmap = song->getDatabaseBeatmap();
		// Collection 0 and entry 0 form the lowest possible key for this beatmap, so the search
		// lands on the first of its entries, or past them when there are none.
		auto at = std::lower_bound(index.begin(), index.end(), Key{beatmap, 0, 0});
		for (; at != index.end() && at->beatmap == beatmap; ++at) {
			const std::vector<RovaDatabaseBeatmap *> &wanted = collections[at->collection].resolvedSets[at->entry].difficulties;
			matching.clear();
			for (RovaUISongBrowserButton *child : song->getChildren())
				for (const RovaDatabaseBeatmap *d : wanted)
					if (d == child->getDatabaseBeatmap()) matching.push_back(child);
			std::vector<RovaUISongBrowserButton *> &list = lists[at->collection];
			// A set wanted in full goes in as one button, otherwise only its wanted difficulties
			// do. Of three children, two matches add those two and three matches add the set
			// itself. A button without children was found by its own record and is added as it is.
			if (song->getChildren().empty() || matching.size() == song->getChildren().size())
				list.push_back(song);
			else
				list.insert(list.end(), matching.begin(), matching.end());
		}
	}

	// 6.
	const float y = 250.0f + 50.0f * static_cast<float>(m_beatmapSets.size());
	// Collections without a song in the library get no folder. The lists run parallel to the
	// collections, so the index also leads to the name.
	for (size_t c = 0; c < collections.size(); c++)
		if (!lists[c].empty())
			m_collectionFolders.push_back(new RovaUISongBrowserCollectionButton(m_rova, this, m_carousel, m_contextMenu, 250, y, 200, 50, "",
			                                                                    collections[c].name, std::move(lists[c])));

	// 7.
	timer.update();
	Engine::debugLog("recreateCollectionsButtons(): %f seconds\n", timer.getElapsedTime());
}

// Deletes all buttons and folders and clears the members that point at them. The records belong to
// the database and are not touched.
void RovaSongBrowser::deleteCarouselButtons() {
	stopSearchMatcher();
	dropSearchLibrary();
	// The container only displays the buttons, and emptying it doesn't delete them, so it is
	// emptied before the owning lists delete them below.
	m_carousel->getContainer()->empty();
	m_selectedSetButton = nullptr;
	m_selectedDifficultyButton = nullptr;
	m_selectedCollectionFolder = nullptr;
	for (RovaUISongBrowserButton *button : m_songButtons) delete button;
	m_songButtons.clear();
	// Folders and sets share buttons, but each button is deleted through m_songButtons and each
	// folder through its own list.
	for (auto *list : {&m_collectionFolders, &m_artistFolders, &m_difficultyFolders, &m_bpmFolders, &m_creatorFolders, &m_dateAddedFolders,
	                   &m_lengthFolders, &m_titleFolders}) {
		for (RovaUISongBrowserCollectionButton *folder : *list) delete folder;
		list->clear();
	}
	m_visibleButtons.clear();
	m_carouselButtons.clear();
	// The history holds records of the library being replaced, so it can't outlive the buttons.
	m_previousRandomBeatmaps.clear();
}

// The previewed beatmap points at a record of the old library: it stops and goes before the
// records do; the next selection makes a new one.
void RovaSongBrowser::dropSelectedBeatmap() {
	if (m_selectedBeatmap != nullptr) m_selectedBeatmap->deselect();
	// The owned beatmap may or may not be the selected one; the test keeps it from being
	// deselected twice.
	if (m_ownBeatmap != nullptr && m_ownBeatmap.get() != m_selectedBeatmap) m_ownBeatmap->deselect();
	m_ownBeatmap.reset();
	m_selectedBeatmap = nullptr;
}

// Reloads the library from scratch. Background work stops first, then the beatmap and buttons that
// point at the old records go, and only then does the database load again. While hidden or during
// play it does nothing.
void RovaSongBrowser::refreshBeatmaps() {
	// 1.
	if (!m_bVisible || m_bPlaying) return;
	// 2.
	stopBackgroundStarCalculator();
	stopDynamicStarCalculator(false);
	stopSearchMatcher();
	// 3. and 4.
	dropSelectedBeatmap();
	deleteCarouselButtons();
	m_beatmapSets.clear();
	// 5.
	m_contextMenu->setMenuVisible(false);
	m_bInSearch = false;
	m_sSearchText = "";
	m_sPreviousSearchText = "";
	m_fSearchTime = 0.0f;
	m_iGroupBeforeSearch = 0;
	// 6.
	if (m_iCurrentGroupId != GROUP_NO_GROUPING) onGroupChange("", 0);
	// 7.
	m_bBeatmapsLoading = true;
	m_database->load();
}

// Finds the button for m_selectedDifficulty after a rebuild and selects it again. Only the
// container's current elements are searched, so a song inside a closed folder is merely logged as
// not found.
void RovaSongBrowser::reselectSelectedBeatmap() {
	if (m_selectedBeatmap == nullptr && m_selectedDifficulty == nullptr) return;
	RovaDatabaseBeatmap *selected = m_selectedDifficulty;
	if (selected == nullptr) return;
	for (CBaseUIElement *element : m_carousel->getContainer()->getElements()) {
		auto *button = dynamic_cast<RovaUISongBrowserSongButton *>(element);
		if (button == nullptr) continue;
		RovaDatabaseBeatmap *beatmap = button->getDatabaseBeatmap();
		// A set button also counts when one of its difficulties is the selected one, since the
		// difficulty buttons of a closed set are not in the container.
		bool holds = beatmap == selected;
		if (!holds && beatmap != nullptr)
			for (RovaDatabaseBeatmap *difficulty : beatmap->getDifficulties()) holds = holds || difficulty == selected;
		if (!holds) continue;
		// A closed set opens at the same difficulty, not at its hardest.
		RovaUISongBrowserButton *target = button;
		for (RovaUISongBrowserButton *child : button->getChildren())
			if (child->getDatabaseBeatmap() == selected) target = child;
		target->deselect();
		target->select(true, true, true);
		return;
	}
	Engine::debugLog("No song button found for currently selected beatmap...\n");
}

// ---- content and layout ---------------------------------------------------------------------------

void RovaSongBrowser::rebuildCarousel() {
	CBaseUIContainer *content = m_carousel->getContainer();
	content->empty();
	// A set stays visible if at least one of its difficulties matches; a button without children
	// answers for itself.
	auto matches = [](const RovaUISongBrowserButton *button) {
		if (button->getChildren().empty()) return button->isSearchMatch();
		return std::any_of(button->getChildren().begin(), button->getChildren().end(),
		                   [](const RovaUISongBrowserButton *c) { return c->isSearchMatch(); });
	};
	for (RovaUISongBrowserButton *button : m_visibleButtons) {
		button->resetAnimations();
		// An open entry that hides itself is left out, and its children take its place in the
		// list.
		if (!(button->isSelected() && button->isHiddenIfSelected())) content->addBaseUIElement(button);
		if (!button->isSelected()) continue;
		for (RovaUISongBrowserButton *child : button->getChildren()) {
			if (m_bInSearch && !matches(child)) continue;
			child->resetAnimations();
			if (!(child->isSelected() && child->isHiddenIfSelected())) content->addBaseUIElement(child);
			if (!child->isSelected()) continue;
			for (RovaUISongBrowserButton *grandChild : child->getChildren()) {
				// The deepest level is tested directly, without the look at children that the
				// level above needs.
				if (m_bInSearch && !grandChild->isSearchMatch()) continue;
				grandChild->resetAnimations();
				if (!(grandChild->isSelected() && grandChild->isHiddenIfSelected())) content->addBaseUIElement(grandChild);
			}
		}
	}
	m_carouselButtons.clear();
	// The cast holds because the container was emptied above and has since received nothing but
	// song browser buttons.
	for (CBaseUIElement *element : content->getElements()) m_carouselButtons.push_back(static_cast<RovaUISongBrowserButton *>(element));
	layoutCarousel();
}

// Stacks the elements from top to bottom and adds gaps around open entries. The position is cut to
// whole pixels after each step. It relies on the container's order, so rebuildCarousel has to fill
// it first.
void RovaSongBrowser::layoutCarousel() {
	const float H = m_carousel->getSize().y;
	const std::vector<CBaseUIElement *> &elements = m_carousel->getContainer()->getElements();
	const size_t n = elements.size();
	if (n == 0) {
		m_carousel->setScrollSizeToContent(static_cast<int>(H * 0.5f));
		return;
	}
	// Starts a quarter of the way down, or halfway for a single element: at a height of 800 that
	// is 200 or 400.
	int y = static_cast<int>(H * (n >= 2 ? 0.25f : 0.5f));
	bool afterSelected = false, folderOpenAbove = false;
	for (CBaseUIElement *element : elements) {
		auto *button = dynamic_cast<RovaUISongBrowserButton *>(element);
		if (button == nullptr) continue;
		const float h = button->getSize().y;
		auto *difficulty = dynamic_cast<RovaUISongBrowserSongDifficultyButton *>(button);
		const bool childOfOpenSet = difficulty != nullptr && !difficulty->isIndependentDiffButton();
		const bool folder = isFolder(button);
		// A tenth of the button's height as a gap before a selected song, after a selected entry
		// and before each difficulty of an open set. A 90 high button moves down by 9.
		if ((button->isSelected() && !folder) || afterSelected || childOfOpenSet) y = static_cast<int>(static_cast<float>(y) + 0.1f * h);
		if (!button->isSelected()) {
			afterSelected = childOfOpenSet;
			if (folder) {
				// The first closed folder after an open one gets extra room, which separates it
				// from the open folder's songs. The flag is then cleared, so the folders that
				// follow stay close together.
				if (folderOpenAbove) y = static_cast<int>(static_cast<float>(y) + 0.2f * h);
				folderOpenAbove = false;
			}
		} else {
			afterSelected = true;
			if (folder) {
				y = static_cast<int>(static_cast<float>(y) + 0.2f * h);
				folderOpenAbove = true;
			}
		}
		button->setTargetRelPosY(static_cast<float>(y));
		button->updateLayout();
		// The next button starts below this one minus its offset on both sides: a height of 100
		// and an offset of 5 advance by 90.
		y = static_cast<int>(static_cast<float>(y) + button->getSize().y - 2.0f * button->getActualOffset().y);
	}
	m_carousel->setScrollSizeToContent(static_cast<int>(H * 0.5f));
}

// ---- selection ------------------------------------------------------------------------------------

void RovaSongBrowser::onSelectionChange(RovaUISongBrowserButton *button, bool rebuild) {
	if (button == nullptr) return;
	m_contextMenu->setMenuVisible(false);
	if (auto *difficulty = dynamic_cast<RovaUISongBrowserSongDifficultyButton *>(button)) {
		if (m_selectedDifficultyButton != nullptr && m_selectedDifficultyButton != difficulty) m_selectedDifficultyButton->deselect();
		RovaUISongBrowserSongButton *parent = difficulty->getParentSetButton();
		// Selecting a difficulty of a closed set opens the set first. The nested call closes the
		// previous set and skips its own rebuild, since the one at the end covers both.
		if (parent != nullptr && !parent->isSelected()) {
			parent->sortChildren();
			parent->select(false, true, true);
			onSelectionChange(parent, false);
		}
		// A difficulty without a parent never reaches the set branch, so the set that was open
		// before has to be closed here.
		if (parent == nullptr) {
			auto *previous = dynamic_cast<RovaUISongBrowserSongDifficultyButton *>(m_selectedDifficultyButton);
			if (previous != nullptr && previous->getParentSetButton() != nullptr) previous->getParentSetButton()->deselect();
		}
		// Assigned after the nested call on purpose: the set branch deselects whatever this member
		// points at, and would deselect the new difficulty if it were already stored.
		m_selectedDifficultyButton = difficulty;
	} else if (isSongButton(button)) {
		if (m_selectedSetButton != nullptr && m_selectedSetButton != button) m_selectedSetButton->deselect();
		if (m_selectedDifficultyButton != nullptr) m_selectedDifficultyButton->deselect();
		m_selectedSetButton = button;
	} else if (auto *folder = dynamic_cast<RovaUISongBrowserCollectionButton *>(button)) {
		// Choosing the open folder again closes it, and no folder is selected afterwards.
		if (folder == m_selectedCollectionFolder) {
			folder->deselect();
			m_selectedCollectionFolder = nullptr;
		} else {
			if (m_selectedCollectionFolder != nullptr) m_selectedCollectionFolder->deselect();
			m_selectedCollectionFolder = folder;
		}
	}
	if (rebuild) rebuildCarousel();
}

// Notes where a button sits before the content changes, so applyScrollAnchor can make up for the
// shift. For a difficulty inside a set the set's button is measured.
void RovaSongBrowser::rememberScrollAnchor(RovaUISongBrowserButton *difficultyButton) {
	if (difficultyButton == nullptr) return;
	auto *difficulty = dynamic_cast<RovaUISongBrowserSongDifficultyButton *>(difficultyButton);
	RovaUISongBrowserButton *anchor = difficulty != nullptr && difficulty->getParentSetButton() != nullptr ? difficulty->getParentSetButton()
	                                                                                                       : difficultyButton;
	m_bScrollAnchorPending = true;
	m_fScrollAnchorY = anchor->getRelPos().y;
	m_fScrollAnchorScrollHeight = m_carousel->getScrollSize().y;
}

// Moves the scroll position by as much as the target moved, so it stays at the same place on
// screen. From 1000 to 700 the shift is -300, and a scroll position of -1200 becomes -900: both
// give -200 on screen. An anchor is used up by the first call.
void RovaSongBrowser::applyScrollAnchor(RovaUISongBrowserButton *target) {
	if (!m_bScrollAnchorPending || target == nullptr) return;
	m_bScrollAnchorPending = false;
	// Counted from the bottom, the change of the content's height is used instead of the target's
	// own movement.
	const float shift = m_bScrollAnchorFromBottom ? m_carousel->getScrollSize().y - m_fScrollAnchorScrollHeight
	                                              : target->getRelPos().y - m_fScrollAnchorY;
	m_carousel->scrollToY(static_cast<int>(m_carousel->getScrollPos().y - shift), false);
}

void RovaSongBrowser::scrollToSongButton(RovaUISongBrowserButton *button, bool alignOnTop) {
	if (button == nullptr) return;
	applyScrollAnchor(button);
	// Scroll positions are negative offsets. With a view height of 800, a 100 high button at 3000
	// gives 350 - 3000 = -2650, which puts it in the middle; aligned on top it would be -3000.
	const float x = alignOnTop ? 0.0f : m_carousel->getSize().y * 0.5f - button->getSize().y * 0.5f;
	m_carousel->scrollToY(static_cast<int>(x - button->getRelPos().y));
}

void RovaSongBrowser::scrollToSelectedButton(bool toSelected) {
	if (!toSelected) return;
	if (RovaUISongBrowserButton *selected = findSelectedCarouselButton())
		scrollToSelectedCarouselButton(selected);
	else
		m_carousel->scrollToTop();
}

// Unlike scrollToSelectedButton, leaves the position alone when nothing is selected.
void RovaSongBrowser::centreSelectedButton() {
	if (RovaUISongBrowserButton *selected = findSelectedCarouselButton()) scrollToSelectedCarouselButton(selected);
}

void RovaSongBrowser::selectButton(RovaUISongBrowserButton *button) {
	// An already selected button is left alone, so calling this for an open folder doesn't close
	// it.
	if (button == nullptr || button->isSelected()) return;
	m_contextMenu->setMenuVisible(false);
	button->select(true, true, true);
}

void RovaSongBrowser::selectSelectedBeatmapSongButton() {
	for (CBaseUIElement *element : m_carousel->getContainer()->getElements()) {
		auto *difficulty = dynamic_cast<RovaUISongBrowserSongDifficultyButton *>(element);
		if (difficulty != nullptr && difficulty->isSelected()) {
			difficulty->select(true, true, true);
			return;
		}
	}
}

// ---- random pick and the walk back ----------------------------------------------------------------

uint32_t RovaSongBrowser::drawRandomValue() {
	uint32_t value = 0;
	// Failed and short reads both fall through to the generator below, so a partly filled value is
	// never returned.
	if (getrandom(&value, sizeof(value), 0) == static_cast<ssize_t>(sizeof(value))) return value;
	// Seeded from the clock once, on first use; later calls continue the same sequence.
	static std::mt19937 fallback(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
	return static_cast<uint32_t>(fallback());
}

// Picks among the songs currently in the container, so an open folder or a search narrows the
// choice.
void RovaSongBrowser::selectRandomBeatmap() {
	std::vector<RovaUISongBrowserSongButton *> candidates;
	for (CBaseUIElement *element : m_carousel->getContainer()->getElements()) {
		auto *song = dynamic_cast<RovaUISongBrowserSongButton *>(element);
		if (song == nullptr) continue;
		auto *difficulty = dynamic_cast<RovaUISongBrowserSongDifficultyButton *>(song);
		// The difficulties of an open set are left out, otherwise that set would get one chance
		// per difficulty.
		if (difficulty != nullptr && !difficulty->isIndependentDiffButton()) continue;
		// An open set's own button is never on screen; a selected set is skipped all the same.
		if (difficulty == nullptr && song->isSelected()) continue;
		candidates.push_back(song);
	}
	if (candidates.empty()) return;
	// The first pick stores the current song, so the walk back can return to where it started.
	if (m_previousRandomBeatmaps.empty() && m_selectedDifficulty != nullptr) m_previousRandomBeatmaps.push_back(m_selectedDifficulty);
	// The remainder is a valid index because the list was checked for being empty above.
	RovaUISongBrowserSongButton *pick = candidates[drawRandomValue() % static_cast<uint32_t>(candidates.size())];
	if (pick->isSelected()) return;
	m_contextMenu->setMenuVisible(false);
	pick->select(true, true, true);
}

// Walks one step back through the random history and selects the song if it is among the shown
// buttons.
void RovaSongBrowser::selectPreviousRandomBeatmap() {
	if (m_previousRandomBeatmaps.empty()) return;
	RovaDatabaseBeatmap *prev = m_previousRandomBeatmaps.back();
	// The newest entry is often the current song, and going back to it would do nothing. With A, B
	// and C in the history and C selected, C is dropped and B becomes the target.
	if (m_previousRandomBeatmaps.size() > 1 && prev == m_selectedDifficulty) m_previousRandomBeatmaps.pop_back();
	RovaDatabaseBeatmap *target = m_previousRandomBeatmaps.back();
	auto choose = [&](RovaUISongBrowserButton *button) {
		// The target leaves the history before its button is selected, so the next step back
		// starts from the entry before it.
		m_previousRandomBeatmaps.pop_back();
		if (!button->isSelected()) {
			m_contextMenu->setMenuVisible(false);
			button->select(true, true, true);
		}
	};
	for (CBaseUIElement *element : m_carousel->getContainer()->getElements()) {
		auto *song = dynamic_cast<RovaUISongBrowserSongButton *>(element);
		if (song == nullptr) continue;
		if (song->getDatabaseBeatmap() == target) {
			choose(song);
			return;
		}
		// The target may be a difficulty of a set that is shown closed; its button exists as a
		// child though it isn't in the container.
		for (RovaUISongBrowserButton *child : song->getChildren())
			if (child->getDatabaseBeatmap() == target) {
				choose(child);
				return;
			}
	}
	m_previousRandomBeatmaps.push_back(prev);
}
