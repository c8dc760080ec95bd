// The song browser: the screen on which the player finds a beatmap in the library, sees its
// information and scores, previews it and starts a play. It owns the library and the beatmap being
// played or previewed.
//
// Its widgets are not children of the screen container: the screen creates them, updates and draws
// them itself in fixed orders, and every click and menu choice reaches it as a member callback.
// The class is large by design and split along its seams:
//
//   RovaSongBrowser.cpp          settings, construction, visibility, the frame, buttons and menus
//   RovaSongBrowserLayout.cpp    the layout of the bars, buttons and carousel; drawing
//   RovaSongBrowserCarousel.cpp  building, grouping, sorting, selection, scrolling, random pick
//   RovaSongBrowserPlay.cpp      difficulty selection, play start and star calculation
//   RovaSongBrowserSearch.cpp    search, the keys of this screen, collection edits
//   RovaSongBrowserScores.cpp    the score list and the player switch
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Color.h"
#include "EngineString.h"
#include "data/RovaDatabase.h"
#include "screens/RovaScreenBackable.h"

class CBaseUIButton;
class CBaseUIContainer;
class CBaseUILabel;
class CBaseUIScrollView;
class ConVar;
class Graphics;
class RovaBeatmap;
class RovaDatabaseBeatmap;
class RovaDatabaseBeatmapStarCalculator;
class RovaSkinImage;
class RovaSongBrowserBackgroundSearchMatcher;
struct RovaSearchRecord;
struct RovaSearchSnapshot;
class RovaUIContextMenu;
class RovaUISearchOverlay;
class RovaUISelectionButton;
class RovaUISongBrowserButton;
class RovaUISongBrowserCollectionButton;
class RovaUISongBrowserInfoLabel;
class RovaUISongBrowserNoRecordsSetElement;
class RovaUISongBrowserScoreButton;
class RovaUISongBrowserScoresStillLoadingElement;
class RovaUISongBrowserUserButton;

class RovaSongBrowser : public RovaScreenBackable {
public:
	struct SORTING_COMPARATOR {
		virtual ~SORTING_COMPARATOR() = default;
		virtual bool operator()(const RovaUISongBrowserButton *a, const RovaUISongBrowserButton *b) const = 0;
	};
	struct GroupingOption {
		int type;
		EngineString name;
		int id;
	};
	struct SortingOption {
		int type;
		EngineString name;
		std::unique_ptr<SORTING_COMPARATOR> comparator;
	};
	enum GROUP { GROUP_NO_GROUPING = 0, GROUP_ARTIST = 1, GROUP_CREATOR = 3, GROUP_DIFFICULTY = 5, GROUP_LENGTH = 6, GROUP_TITLE = 7, GROUP_COLLECTIONS = 8 };

	explicit RovaSongBrowser(Rova *app);
	~RovaSongBrowser() override;

	// ---- screen ---------------------------------------------------------------------------------
	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;
	RovaSongBrowser *setVisible(bool visible) override;
	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onResolutionChange(Vector2 newResolution) override;
	void onBack() override;
	void updateLayout() override;

	// The selected difficulty's background, centred and filling the screen; other screens call it too.
	static void drawSelectedBeatmapBackgroundImage(Graphics *g, Rova *app, float alpha = 1.0f);
	// The aim and speed strains of the selected difficulty as bars above the bottom bar (one value
	// per 400 ms section); nothing for lists that differ in length, are empty or hold no strain.
	void drawStrainGraph(Graphics *g, const std::vector<double> &aimStrains, const std::vector<double> &speedStrains);

	// ---- button and menu handlers ------------------------------------------------------------------
	void onModeClicked();
	void onModsClicked();
	void onRandomClicked();
	void onOptionsClicked();
	void onWebClicked();
	void onGroupClicked(CBaseUIButton *button);
	void onSortClicked(CBaseUIButton *button);
	void onScoreSortClicked(CBaseUIButton *button);
	void onModeMenuSelected(EngineString text, int id);
	void onUserSwitch(EngineString text, int id);

	// ---- carousel (RovaSongBrowserCarousel.cpp) ------------------------------------------------------
	void refreshBeatmaps();
	void onDatabaseLoadingFinished();
	void onGroupTabClicked(CBaseUIButton *button);
	void onGroupChange(EngineString text, int id);
	void onSortMenuSelected(EngineString text, int id);
	void selectRandomBeatmap();
	void selectPreviousRandomBeatmap();
	void selectSelectedBeatmapSongButton();
	void reselectSelectedBeatmap();
	void scrollToSelectedButton(bool toSelected);
	void scrollToSongButton(RovaUISongBrowserButton *button, bool alignOnTop = false);
	void onSelectionChange(RovaUISongBrowserButton *button, bool rebuild);
	void layoutCarousel();
	void resortBeatmaps();
	void addBeatmapSet(RovaDatabaseBeatmap *set);
	// The load's end with these sets as the library's (onDatabaseLoadingFinished passes the
	// library's own); they must outlive the carousel. Tests and benchmarks hand in sets of their own.
	void buildCarousel(const std::vector<RovaDatabaseBeatmap *> &sets);
	void onGroupNoGrouping();
	void onGroupArtist();
	void onGroupBPM();
	void onGroupCreator();
	void onGroupDateAdded();
	void onGroupDifficulty();
	void onGroupLength();
	void onGroupTitle();
	void onGroupCollections(bool scrollToSelected = true);
	// A difficulty's stars or length changed: its buttons move to the matching star and length folder.
	void updateSongButtonGroups(RovaDatabaseBeatmap *difficulty);
	void onSortChange(EngineString name, bool autoScroll);
	void rebuildCarousel();
	void rememberScrollAnchor(RovaUISongBrowserButton *difficultyButton);
	RovaUISongBrowserButton *getSelectedButton() const { return findSelectedCarouselButton(); }
	void centreSelectedButton();
	void selectButton(RovaUISongBrowserButton *button);
	// Orders a list of carousel buttons by one sorting (its type in the sorting list). Every key is
	// read once per sort; the order is total (ties by creation).
	static void sortButtons(std::vector<RovaUISongBrowserButton *> &buttons, int sortType);
	static constexpr int SORT_BY_DIFFICULTY = 4;
	static constexpr int SORT_BY_DATE_ADDED = 3;
	// The folder index of a first character ("0-9" 0, letters 1 to 26, "Other" 27), -1 for an empty text.
	static int getCharacterFolderIndex(const EngineString &text);
	static int getStarFolderIndex(float stars);
	static int getLengthFolderIndex(uint32_t lengthMS);
	const std::vector<RovaUISongBrowserButton *> &getSongButtons() const { return m_songButtons; }
	const std::vector<RovaUISongBrowserButton *> &getVisibleButtons() const { return m_visibleButtons; }
	RovaUISongBrowserButton *getSelectedSetButton() const { return m_selectedSetButton; }
	RovaUISongBrowserButton *getSelectedDifficultyButton() const { return m_selectedDifficultyButton; }
	RovaUISongBrowserCollectionButton *getSelectedCollectionFolder() const { return m_selectedCollectionFolder; }
	const std::vector<RovaDatabaseBeatmap *> &getPreviousRandomBeatmaps() const { return m_previousRandomBeatmaps; }
	int getCurrentSortType() const { return m_iCurrentSortType; }
	RovaDatabaseBeatmapStarCalculator *getDynamicStarCalculator() const { return m_dynamicStarCalculator; }
	const std::vector<RovaUISongBrowserCollectionButton *> &getCollectionFolders() const { return m_collectionFolders; }
	// One folder per collection with beatmaps in the library, in the collections' order (unsorted).
	void recreateCollectionsButtons();

	// ---- play and stars (RovaSongBrowserPlay.cpp) ----------------------------------------------------
	void onDifficultySelected(RovaDatabaseBeatmap *difficulty, bool play = false);
	void onPlayEnd(bool quit = true);
	void recalculateStarsForSelectedBeatmap(bool force = false);
	void restartDynamicStarCalculator(bool force);
	bool stopDynamicStarCalculator(bool noWait);
	void stopBackgroundStarCalculator();
	void updateBackgroundStarCalculation();

	// ---- search and collections (RovaSongBrowserSearch.cpp) ------------------------------------------
	void scheduleSearchUpdate(bool immediately = false);
	void startSearch();
	// Fills the visible list of the current grouping from the search's verdicts; with scrollOrSelect
	// the first of several results is centred and a single one selected.
	void rebuildVisibleButtons(bool scrollOrSelect, bool rebuild);
	// Restarts the search when one is active, then scrolls once it is done.
	void refreshSearchAndScroll(bool scrollToSelected);
	RovaSongBrowserBackgroundSearchMatcher *getSearchMatcher() const { return m_searchMatcher; }
	void stopSearchMatcher();
	void onCollectionFolderAction(RovaUISongBrowserButton *button, EngineString name, int action);
	void onSongButtonCollectionAction(RovaUISongBrowserButton *button, EngineString name, int action);
	// The difficulties of a button's set: its children's, else those of the set holding its difficulty.
	std::vector<Md5HexDigest> getSetMd5s(RovaUISongBrowserButton *button) const;
	const EngineString &getSearchText() const { return m_sSearchText; }

	// ---- scores and the player (RovaSongBrowserScores.cpp) ------------------------------------------
	void updateScoreBrowserLayout();
	// Fills the list with the selected difficulty's local scores in the chosen order, or with its
	// online leaderboard and the personal-best block; only while the screen is visible.
	void rebuildScoreButtons();
	void onSortScoresChange(EngineString text, int id = -1);
	// Scrolls to the row of the score with that time stamp and lets it blink.
	void highlightScore(uint64_t unixTimestamp);
	// id 2: the row's score is deleted.
	void onScoreContextMenu(RovaUISongBrowserScoreButton *button, int id);
	void onScoreClicked(CBaseUIButton *button);
	void updateSongButtonGrades();
	void onUserButtonClicked();
	CBaseUIScrollView *getScoreList() const { return m_scoreList; }
	RovaUISongBrowserUserButton *getUserButton() const { return m_userButton; }
	const std::vector<RovaUISongBrowserScoreButton *> &getScoreButtonPool() const { return m_scoreButtonPool; }
	RovaUISongBrowserScoreButton *getPersonalBestButton() const { return m_personalBestButton; }
	CBaseUIContainer *getPersonalBestContainer() const { return m_personalBestContainer; }
	CBaseUILabel *getPersonalBestLabel() const { return m_personalBestLabel; }
	CBaseUILabel *getLoadingLabel() const;
	CBaseUILabel *getNoRecordsLabel() const;
	// Until the leaderboard requests are built, a request for a difficulty's online scores is only counted.
	int getOnlineScoreRequests() const { return m_iOnlineScoreRequests; }

	// ---- accessors ------------------------------------------------------------------------------
	RovaBeatmap *getSelectedBeatmap() const { return m_selectedBeatmap; }
	// The difficulty given from outside (tests, the carousel), else the selected beatmap's; null
	// before the first selection.
	RovaDatabaseBeatmap *getSelectedDifficulty() const;
	RovaDatabase *getDatabase() const { return m_database.get(); }
	bool hasSelectedAndIsPlaying() const { return m_bPlaying; }
	bool isLoadingBeatmaps() const { return m_bBeatmapsLoading; }
	int getCurrentGroupId() const { return m_iCurrentGroupId; }
	bool isRightClickScrolling() const { return m_bRightClickScrolling; }
	CBaseUIScrollView *getCarousel() const { return m_carousel; }
	RovaUIContextMenu *getContextMenu() const { return m_contextMenu; }
	const std::vector<GroupingOption> &getGroupingList() const { return m_groupingList; }
	const std::vector<SortingOption> &getSortingList() const { return m_sortingList; }

	// Tests and other screens' tests hand in a beatmap, a playing state or a difficulty of their own.
	void setSelectedBeatmap(RovaBeatmap *beatmap) { m_selectedBeatmap = beatmap; }
	void setHasSelectedAndIsPlaying(bool playing) { m_bPlaying = playing; }
	void setFlashAlpha(float alpha) { m_fFlashAlpha = alpha; }
	void setSelectedDifficulty(RovaDatabaseBeatmap *difficulty) { m_selectedDifficulty = difficulty; }

	// How many star recalculations were asked for and plays ended, and how the last one ended (the
	// application's life-cycle tests read them).
	int getStarRecalculations() const { return m_iStarRecalculations; }
	int getPlayEnds() const { return m_iPlayEnds; }
	bool wasLastPlayEndQuit() const { return m_bLastPlayEndWasQuit; }

	// `rova_gamemode`'s argument callback: only the exact text "fprova" switches first-person on.
	static void onGameModeChange(const EngineString &value);
	// `rova_songbrowser_search_hardcoded_filter`'s change callback: a single white-space
	// character becomes the empty text.
	static void onHardcodedFilterChange(const EngineString &oldValue, const EngineString &newValue);

private:
	friend class RovaSongBrowserTestAccess;

	RovaUISelectionButton *addSelectionButton(std::function<RovaSkinImage *()> getImage, std::function<RovaSkinImage *()> getImageOver);
	CBaseUIButton *addScoreSortButton(EngineString text);
	CBaseUIButton *addTopLeftButton(EngineString text);
	CBaseUIButton *addGroupRowButton(EngineString text);
	CBaseUIButton *addSortRowButton(EngineString text);
	CBaseUIButton *addGroupTab(EngineString text);
	CBaseUIButton *makeBarButton(CBaseUIContainer *bar, std::vector<CBaseUIButton *> &list, EngineString text);

	// The comparator of one sorting (RovaSongBrowserCarousel.cpp).
	static std::unique_ptr<SORTING_COMPARATOR> makeSortingComparator(int type);
	// The folder lists of the groupings 1 to 8 (null for none).
	std::vector<RovaUISongBrowserCollectionButton *> *getGroupFolders(int groupId);
	void switchGroup(int id, bool scrollToSelected);
	void createFolders();
	void deleteCarouselButtons();
	void applyScrollAnchor(RovaUISongBrowserButton *target);
	// Four bytes of the system's random source; a generator seeded once when it fails.
	static uint32_t drawRandomValue();
	void dropSelectedBeatmap();
	// The selected beatmap's preview music plays again (RovaSongBrowserPlay.cpp).
	void resumePreview();
	// The search text's editing: a character or (word) the trailing white space and one word off
	// its end; text appended without control characters and up to the longest search.
	void eraseSearchText(bool word);
	void appendSearchText(const EngineString &text);
	// Picks up a finished search and carries out a scroll that waited for it (RovaSongBrowserSearch.cpp).
	void updateSearchMatcher();
	// No search runs on a loader thread (RovaSongBrowserSearch.cpp).
	bool isSearchMatcherIdle() const;
	// A difficulty's stars, counts, length or difficulty values were written: the search's copy of
	// its numbers follows (RovaSongBrowserSearch.cpp).
	void onSearchNumbersChanged(const RovaDatabaseBeatmap *difficulty);
	void writeSearchRecord(const RovaDatabaseBeatmap *difficulty);
	// Forgets the search's view of the library (its buttons are about to change).
	void dropSearchLibrary();
	void playMenuClick();
	// The last carousel button with its selected flag set, or null.
	RovaUISongBrowserButton *findSelectedCarouselButton() const;
	// Scrolls the carousel so that the button sits in the middle, after a pending anchor jump.
	void scrollToSelectedCarouselButton(RovaUISongBrowserButton *button);
	// Right-button drag scrolling of the carousel (update step 6).
	void updateRightClickScrolling();
	// The menus' shared opening: at the button, filled, the active entry green.
	void openMenuAt(CBaseUIButton *button);
	void drawBackground(Graphics *g);
	void drawBottomBar(Graphics *g);

	// 1. settings of other files
	ConVar *m_fps_max_ref, *m_rova_scores_enabled_ref, *m_name_ref, *m_rova_draw_scrubbing_timeline_strain_graph_ref,
	    *m_rova_hud_scrubbing_timeline_strains_height_ref, *m_rova_hud_scrubbing_timeline_strains_alpha_ref,
	    *m_rova_hud_scrubbing_timeline_strains_aim_color_r_ref, *m_rova_hud_scrubbing_timeline_strains_aim_color_g_ref,
	    *m_rova_hud_scrubbing_timeline_strains_aim_color_b_ref, *m_rova_hud_scrubbing_timeline_strains_speed_color_r_ref,
	    *m_rova_hud_scrubbing_timeline_strains_speed_color_g_ref, *m_rova_hud_scrubbing_timeline_strains_speed_color_b_ref,
	    *m_rova_draw_statistics_perfectpp_ref, *m_rova_draw_statistics_totalstars_ref, *m_rova_mod_fprova_ref;

	// 2. grouping and sorting
	int m_iCurrentGroupId = 0;
	std::vector<GroupingOption> m_groupingList;
	int m_iCurrentSortType = 0;
	std::vector<SortingOption> m_sortingList;

	// 3. top bars (owned here, not children of the screen)
	float m_fTopBarScale = 1.0f;
	CBaseUIContainer *m_topBarLeft = nullptr;
	RovaUISongBrowserInfoLabel *m_infoLabel = nullptr;
	std::vector<CBaseUIButton *> m_scoreSortButtons, m_topLeftButtons;
	CBaseUIButton *m_scoreSortButton = nullptr, *m_webButton = nullptr;
	CBaseUIContainer *m_topBarRight = nullptr;
	std::vector<CBaseUIButton *> m_groupTabs, m_groupRowButtons, m_sortRowButtons;
	CBaseUILabel *m_groupLabel = nullptr;
	CBaseUIButton *m_groupButton = nullptr;
	CBaseUIButton *m_noGroupingTab = nullptr, *m_collectionsTab = nullptr, *m_artistTab = nullptr, *m_difficultiesTab = nullptr;
	CBaseUILabel *m_sortLabel = nullptr;
	CBaseUIButton *m_sortButton = nullptr;
	RovaUIContextMenu *m_contextMenu = nullptr;

	// 4. bottom bar and lists
	CBaseUIContainer *m_bottomBar = nullptr;
	std::vector<RovaUISelectionButton *> m_selectionButtons;
	RovaUISongBrowserUserButton *m_userButton = nullptr;  // child of the bottom bar
	CBaseUIScrollView *m_scoreList = nullptr;
	// Every score row ever made; the list's content only shows them.
	std::vector<RovaUISongBrowserScoreButton *> m_scoreButtonPool;
	RovaUISongBrowserScoresStillLoadingElement *m_loadingLabel = nullptr;
	RovaUISongBrowserNoRecordsSetElement *m_noRecordsLabel = nullptr;
	CBaseUIContainer *m_personalBestContainer = nullptr;  // child of the screen; shows only
	CBaseUILabel *m_personalBestLabel = nullptr;
	// Made once and filled again: a rebuild can run from the row's own menu action.
	RovaUISongBrowserScoreButton *m_personalBestButton = nullptr;
	int m_iOnlineScoreRequests = 0;
	CBaseUIScrollView *m_carousel = nullptr;

	bool m_bRightClickCheckDone = false;
	bool m_bRightClickScrolling = false;
	bool m_bScrollAnchorPending = false;
	bool m_bScrollAnchorFromBottom = false;
	float m_fScrollAnchorY = 0.0f;
	float m_fScrollAnchorScrollHeight = 0.0f;
	RovaUISongBrowserButton *m_selectedSetButton = nullptr;
	RovaUISongBrowserButton *m_selectedDifficultyButton = nullptr;
	RovaUISongBrowserCollectionButton *m_selectedCollectionFolder = nullptr;

	// 5. library and selection
	std::unique_ptr<RovaDatabase> m_database;
	std::vector<RovaDatabaseBeatmap *> m_beatmapSets;
	std::vector<RovaUISongBrowserButton *> m_visibleButtons;
	std::vector<RovaUISongBrowserButton *> m_songButtons;  // owned
	// The carousel's content as the last rebuild filled it, typed.
	std::vector<RovaUISongBrowserButton *> m_carouselButtons;
	// Owned folders of the groupings.
	std::vector<RovaUISongBrowserCollectionButton *> m_artistFolders, m_creatorFolders, m_titleFolders, m_difficultyFolders, m_bpmFolders,
	    m_lengthFolders, m_dateAddedFolders, m_collectionFolders;
	// Folders whose collection was deleted from their own menu; freed at the next update, after the
	// folder's click handling has returned.
	std::vector<RovaUISongBrowserCollectionButton *> m_deletedCollectionFolders;
	bool m_bBeatmapsLoading = true;
	bool m_bF1Held = false, m_bF2Held = false, m_bF3Held = false, m_bShiftHeld = false, m_bLeftHeld = false, m_bRightHeld = false;
	bool m_bRandomRequested = false, m_bPreviousRandomRequested = false;
	// The beatmap the browser creates on its first selection; a test may hand in one of its own.
	std::unique_ptr<RovaBeatmap> m_ownBeatmap;
	RovaBeatmap *m_selectedBeatmap = nullptr;
	RovaDatabaseBeatmap *m_selectedDifficulty = nullptr;
	bool m_bPlaying = false;
	float m_fFlashAlpha = 0.0f;
	float m_fBackgroundFadeStartTime = 0.0f;
	std::vector<RovaDatabaseBeatmap *> m_previousRandomBeatmaps;

	// 6. search
	RovaUISearchOverlay *m_searchOverlay = nullptr;
	EngineString m_sSearchText, m_sPreviousSearchText, m_sPreviousHardcodedFilter;
	float m_fSearchTime = 0.0f;
	bool m_bInSearch = false;
	int m_iGroupBeforeSearch = 0;
	bool m_bPendingScroll = false, m_bPendingScrollToSelected = false;
	RovaSongBrowserBackgroundSearchMatcher *m_searchMatcher = nullptr;
	// The library's texts as the search reads them; made at the first search over these buttons.
	std::shared_ptr<const RovaSearchSnapshot> m_searchSnapshot;
	// The numbers of the snapshot's difficulties, kept as they are written (a star result, a
	// play's load), so that a search start hands them over as they stand without reading the
	// library. A run gets the table itself and it is never written while one holds it: changes
	// wait in m_searchRecordsChanged and go into a copy at the next start.
	std::shared_ptr<std::vector<RovaSearchRecord>> m_searchRecords;
	std::unordered_map<const RovaDatabaseBeatmap *, size_t> m_searchRecordIndex;
	std::vector<const RovaDatabaseBeatmap *> m_searchRecordsChanged;

	// 7. star calculation (both calculators made in the constructor, idle until armed)
	float m_fStarTextUntil = 0.0f;
	int m_iBackgroundStarIndex = 0;
	RovaDatabaseBeatmapStarCalculator *m_backgroundStarCalculator = nullptr;
	RovaDatabaseBeatmap *m_backgroundStarSet = nullptr;
	bool m_bDynamicStarRecalcRequested = false, m_bDynamicStarRecalcForce = false;
	RovaDatabaseBeatmapStarCalculator *m_dynamicStarCalculator = nullptr;
	int m_iStarRecalculations = 0;
	int m_iPlayEnds = 0;
	bool m_bLastPlayEndWasQuit = false;
};
