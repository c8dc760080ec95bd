// The song browser screen itself: its settings, what it creates, its visibility changes, the
// per-frame update in its fixed order, the buttons of its bars and the menus they open.
#include "songbrowser/RovaSongBrowser.h"

#include <algorithm>
#include <cctype>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "Rova.h"
#include "audio/SoundEngine.h"
#include "resources/ResourceManager.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDatabaseBeatmapStarCalculator.h"
#include "online/RovaChat.h"
#include "online/RovaPresenceReporter.h"
#include "options/RovaOptionsMenu.h"
#include "play/RovaBeatmap.h"
#include "play/skin/RovaSkin.h"
#include "songbrowser/RovaSongBrowserBackgroundSearchMatcher.h"
#include "songbrowser/RovaUISearchOverlay.h"
#include "songbrowser/RovaUISongBrowserCollectionButton.h"
#include "songbrowser/RovaUISongBrowserInfoLabel.h"
#include "songbrowser/RovaUISongBrowserScoreButton.h"
#include "songbrowser/RovaUISongBrowserScoreLabels.h"
#include "songbrowser/RovaUISongBrowserSongButton.h"
#include "songbrowser/RovaUISongBrowserUserButton.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaUIContextMenu.h"
#include "ui/RovaUISelectionButton.h"

ConVar rova_gamemode("rova_gamemode", "std", FCVAR_NONE);
ConVar rova_songbrowser_sortingtype("rova_songbrowser_sortingtype", "By Date Added", FCVAR_NONE);
// "Online Leaderboard" selects the online list; any other text names a score sorting of the library.
ConVar rova_songbrowser_scores_sortingtype("rova_songbrowser_scores_sortingtype", "Sort By Score", FCVAR_NONE);
ConVar rova_songbrowser_topbar_left_percent("rova_songbrowser_topbar_left_percent", 0.93f, FCVAR_NONE);
ConVar rova_songbrowser_topbar_left_width_percent("rova_songbrowser_topbar_left_width_percent", 0.265f, FCVAR_NONE);
ConVar rova_songbrowser_topbar_middle_width_percent("rova_songbrowser_topbar_middle_width_percent", 0.15f, FCVAR_NONE);
ConVar rova_songbrowser_topbar_right_height_percent("rova_songbrowser_topbar_right_height_percent", 0.5f, FCVAR_NONE);
ConVar rova_songbrowser_topbar_right_percent("rova_songbrowser_topbar_right_percent", 0.378f, FCVAR_NONE);
ConVar rova_songbrowser_bottombar_percent("rova_songbrowser_bottombar_percent", 0.116f, FCVAR_NONE);
ConVar rova_draw_songbrowser_background_image("rova_draw_songbrowser_background_image", true, FCVAR_NONE);
ConVar rova_draw_songbrowser_menu_background_image("rova_draw_songbrowser_menu_background_image", true, FCVAR_NONE);
ConVar rova_draw_songbrowser_strain_graph("rova_draw_songbrowser_strain_graph", false, FCVAR_NONE);
ConVar rova_songbrowser_scorebrowser_enabled("rova_songbrowser_scorebrowser_enabled", true, FCVAR_NONE);
ConVar rova_songbrowser_background_fade_in_duration("rova_songbrowser_background_fade_in_duration", 0.1f, FCVAR_NONE);
ConVar rova_songbrowser_search_delay("rova_songbrowser_search_delay", 0.5f, FCVAR_NONE, "delay until search update when entering text");
ConVar rova_songbrowser_search_hardcoded_filter("rova_songbrowser_search_hardcoded_filter", "", FCVAR_NONE,
                                                "allows forcing the specified search filter to be active all the time",
                                                ConVarChangeCallback(RovaSongBrowser::onHardcodedFilterChange));
ConVar rova_songbrowser_background_star_calculation("rova_songbrowser_background_star_calculation", true, FCVAR_NONE,
                                                    "precalculate stars for all loaded beatmaps while in songbrowser");
ConVar rova_songbrowser_dynamic_star_recalc("rova_songbrowser_dynamic_star_recalc", true, FCVAR_NONE,
                                            "dynamically recalculate displayed star value of currently selected beatmap in songbrowser");
ConVar rova_debug_background_star_calc("rova_debug_background_star_calc", false, FCVAR_NONE);

namespace {

const ConVarRef mp_server("mp_server");
const ConVarRef ui_scrollview_resistance("ui_scrollview_resistance");

ConVar *lookUp(const char *name) { return convar->getConVarByName(name, false); }

// Drag resistance of the two lists: 15 pixels, the setting on the touch platform.
int scrollResistance() {
	if (engine->getEnvironment()->getOS() == 4) return ui_scrollview_resistance.getInt(15);
	return 15;
}

bool isOn(const ConVar *cv) { return cv != nullptr && cv->getBool(); }

}  // namespace

// ---- setting callbacks ----------------------------------------------------------------------------

void RovaSongBrowser::onGameModeChange(const EngineString &value) {
	ConVar *fprova = lookUp("rova_mod_fprova");
	if (fprova != nullptr) fprova->setValue(value == EngineString("fprova") ? 1.0f : 0.0f);
}

void RovaSongBrowser::onHardcodedFilterChange(const EngineString &oldValue, const EngineString &newValue) {
	(void)oldValue;
	if (newValue.length() == 1 && std::isspace(static_cast<unsigned char>(newValue.toUtf8()[0])))
		rova_songbrowser_search_hardcoded_filter.setValue(EngineString(""));
}

// ---- construction ---------------------------------------------------------------------------------

RovaSongBrowser::RovaSongBrowser(Rova *app) : RovaScreenBackable(app) {
	// 1. Groupings and sortings; display names double as keys.
	m_groupingList = {{GROUP_NO_GROUPING, "No Grouping", GROUP_NO_GROUPING}, {GROUP_ARTIST, "By Artist", GROUP_ARTIST},
	                  {GROUP_CREATOR, "By Creator", GROUP_CREATOR},           {GROUP_DIFFICULTY, "By Difficulty", GROUP_DIFFICULTY},
	                  {GROUP_LENGTH, "By Length", GROUP_LENGTH},              {GROUP_TITLE, "By Title", GROUP_TITLE},
	                  {GROUP_COLLECTIONS, "Collections", GROUP_COLLECTIONS}};
	for (const auto &[type, name] : std::initializer_list<std::pair<int, const char *>>{
	         {0, "By Artist"}, {1, "By BPM"}, {2, "By Creator"}, {3, "By Date Added"}, {4, "By Difficulty"}, {5, "By Length"}, {7, "By Title"}})
		m_sortingList.push_back({type, name, makeSortingComparator(type)});

	// 2.
	m_fps_max_ref = lookUp("fps_max");
	m_rova_scores_enabled_ref = lookUp("rova_scores_enabled");
	m_name_ref = lookUp("name");
	m_rova_draw_scrubbing_timeline_strain_graph_ref = lookUp("rova_draw_scrubbing_timeline_strain_graph");
	m_rova_hud_scrubbing_timeline_strains_height_ref = lookUp("rova_hud_scrubbing_timeline_strains_height");
	m_rova_hud_scrubbing_timeline_strains_alpha_ref = lookUp("rova_hud_scrubbing_timeline_strains_alpha");
	m_rova_hud_scrubbing_timeline_strains_aim_color_r_ref = lookUp("rova_hud_scrubbing_timeline_strains_aim_color_r");
	m_rova_hud_scrubbing_timeline_strains_aim_color_g_ref = lookUp("rova_hud_scrubbing_timeline_strains_aim_color_g");
	m_rova_hud_scrubbing_timeline_strains_aim_color_b_ref = lookUp("rova_hud_scrubbing_timeline_strains_aim_color_b");
	m_rova_hud_scrubbing_timeline_strains_speed_color_r_ref = lookUp("rova_hud_scrubbing_timeline_strains_speed_color_r");
	m_rova_hud_scrubbing_timeline_strains_speed_color_g_ref = lookUp("rova_hud_scrubbing_timeline_strains_speed_color_g");
	m_rova_hud_scrubbing_timeline_strains_speed_color_b_ref = lookUp("rova_hud_scrubbing_timeline_strains_speed_color_b");
	m_rova_draw_statistics_perfectpp_ref = lookUp("rova_draw_statistics_perfectpp");
	m_rova_draw_statistics_totalstars_ref = lookUp("rova_draw_statistics_totalstars");
	m_rova_mod_fprova_ref = lookUp("rova_mod_fprova");

	// 3.
	rova_gamemode.setCallback(ConVarArgsCallback([](EngineString value) { onGameModeChange(value); }));

	// 5. Top-left bar: the info label, the score sorting and the web button.
	m_topBarLeft = new CBaseUIContainer(0, 0, 0, 0, "");
	m_infoLabel = new RovaUISongBrowserInfoLabel(app, 0, 0, 0, 0, "");
	m_topBarLeft->addBaseUIElement(m_infoLabel);
	m_scoreSortButton = addScoreSortButton("Sort By Score");
	m_scoreSortButton->setClickCallback(ButtonClickCallback(this, &RovaSongBrowser::onScoreSortClicked));
	m_webButton = addTopLeftButton("Web");
	m_webButton->setClickCallback(ButtonClickVoidCallback(this, &RovaSongBrowser::onWebClicked));

	// 6. Top-right bar: an empty placeholder keeps the group button in the second column.
	m_topBarRight = new CBaseUIContainer(0, 0, 0, 0, "");
	addGroupRowButton("")->setVisible(false);
	m_groupLabel = new CBaseUILabel(0, 0, 0, 0, "", "Group:");
	m_groupLabel->setSizeToContent(3, 1)->setDrawFrame(false)->setDrawBackground(false);
	m_topBarRight->addBaseUIElement(m_groupLabel);
	m_groupButton = addGroupRowButton("No Grouping");
	m_groupButton->setClickCallback(ButtonClickCallback(this, &RovaSongBrowser::onGroupClicked));
	m_collectionsTab = addGroupTab("Collections");
	m_artistTab = addGroupTab("By Artist");
	m_difficultiesTab = addGroupTab("By Difficulty");
	m_noGroupingTab = addGroupTab("No Grouping");
	for (CBaseUIButton *tab : m_groupTabs) tab->setClickCallback(ButtonClickCallback(this, &RovaSongBrowser::onGroupTabClicked));
	m_noGroupingTab->setTextColor(0xff00ff00);

	// 7. Three placeholders keep the sort button in the fourth column.
	for (int i = 0; i < 3; i++) addSortRowButton("")->setVisible(false);
	m_sortLabel = new CBaseUILabel(0, 0, 0, 0, "", "Sort:");
	m_sortLabel->setSizeToContent(3, 1)->setDrawFrame(false)->setDrawBackground(false);
	m_topBarRight->addBaseUIElement(m_sortLabel);
	m_sortButton = addSortRowButton("By Date Added");
	m_sortButton->setClickCallback(ButtonClickCallback(this, &RovaSongBrowser::onSortClicked));

	// 8. The one menu of the screen, shown as a widget, its menu closed.
	m_contextMenu = new RovaUIContextMenu(app, 50, 50, 150, 0, "", nullptr);
	m_contextMenu->setVisible(true);

	// 9. Bottom bar. The images are asked for at every draw, so a new skin shows at once.
	m_bottomBar = new CBaseUIContainer(0, 0, 0, 0, "");
	auto skinImage = [app](RovaSkinImage *RovaSkin::*member) {
		return [app, member]() -> RovaSkinImage * {
			RovaSkin *skin = app != nullptr ? app->getSkin() : nullptr;
			return skin != nullptr ? skin->*member : nullptr;
		};
	};
	addSelectionButton(skinImage(&RovaSkin::selectionMode), skinImage(&RovaSkin::selectionModeOver))
	    ->setClickCallback(ButtonClickVoidCallback(this, &RovaSongBrowser::onModeClicked));
	addSelectionButton(skinImage(&RovaSkin::selectionMods), skinImage(&RovaSkin::selectionModsOver))
	    ->setClickCallback(ButtonClickVoidCallback(this, &RovaSongBrowser::onModsClicked));
	addSelectionButton(skinImage(&RovaSkin::selectionRandom), skinImage(&RovaSkin::selectionRandomOver))
	    ->setClickCallback(ButtonClickVoidCallback(this, &RovaSongBrowser::onRandomClicked));
	addSelectionButton(skinImage(&RovaSkin::selectionOptions), skinImage(&RovaSkin::selectionOptionsOver))
	    ->setClickCallback(ButtonClickVoidCallback(this, &RovaSongBrowser::onOptionsClicked));

	// 10.
	m_userButton = new RovaUISongBrowserUserButton(app);
	m_userButton->addTooltipLine("Click to change [User] or view/edit [Top Ranks]");
	m_userButton->setClickCallback(ButtonClickVoidCallback(this, &RovaSongBrowser::onUserButtonClicked));
	m_userButton->setText(m_name_ref != nullptr ? m_name_ref->getString() : EngineString("Guest"));
	m_bottomBar->addBaseUIElement(m_userButton);

	// 11. Score list; an empty list shows "No records set!" before the first rebuild.
	m_scoreList = new CBaseUIScrollView(0, 0, 0, 0, "");
	m_scoreList->setDrawFrame(false)->setDrawBackground(false)->setHorizontalScrolling(false)->setScrollbarSizeMultiplier(0.25f)->setScrollResistance(
	    scrollResistance());
	// A row's age stands right of the row, outside the list; the view hides the rows outside it,
	// and the bars drawn after it cover what a row at its edge overhangs.
	m_scoreList->setClipping(false);
	m_loadingLabel = new RovaUISongBrowserScoresStillLoadingElement(app, "Loading...");
	m_noRecordsLabel = new RovaUISongBrowserNoRecordsSetElement(app, "No records set!");
	m_scoreList->getContainer()->addBaseUIElement(m_noRecordsLabel);
	m_personalBestContainer = new CBaseUIContainer(0, 0, 0, 0, "");
	m_personalBestContainer->setVisible(false);
	addBaseUIElement(m_personalBestContainer);
	m_personalBestLabel = new CBaseUILabel(0, 0, 0, 0, "", "Personal Best (from local scores)");
	m_personalBestLabel->setDrawFrame(false)->setDrawBackground(false)->setCenterText(true)->setFont(app != nullptr ? app->getSubTitleFont() : nullptr);

	// 12. Carousel.
	m_carousel = new CBaseUIScrollView(0, 0, 0, 0, "");
	m_carousel->setDrawFrame(false)->setDrawBackground(false)->setHorizontalScrolling(false)->setScrollResistance(scrollResistance());

	// 13. The library. Its messages come from its loader thread too; the overlay queues those for
	// the main thread.
	m_database = std::make_unique<RovaDatabase>(app);
	m_database->setNotificationSink([app](const EngineString &text, Color color, float durationSeconds) {
		RovaNotificationOverlay *overlay = app != nullptr ? app->getNotificationOverlay() : nullptr;
		if (overlay != nullptr) overlay->addNotification(text, color, false, durationSeconds);
	});
	// A reload replaces every set; the selected difficulty is found again by its MD5 before the
	// old sets are deleted, and dropped when the new library no longer has it. No other list may
	// keep an old set.
	// The previewed beatmap and every carousel button go with the old sets; a carousel that was
	// built is built again from the new ones.
	m_database->setOnBeatmapsReplaced([this] {
		// A result of a calculation still out is not picked up: its difficulty is an old record.
		m_backgroundStarCalculator->kill();
		m_dynamicStarCalculator->kill();
		dropSelectedBeatmap();
		if (m_selectedDifficulty != nullptr) m_selectedDifficulty = m_database->getBeatmapDifficulty(m_selectedDifficulty->md5hash);
		m_previousRandomBeatmaps.clear();
		m_backgroundStarSet = nullptr;
		if (!m_beatmapSets.empty()) {
			deleteCarouselButtons();
			onDatabaseLoadingFinished();
		}
	});
	m_bBeatmapsLoading = true;

	// 14. Search.
	m_searchOverlay = new RovaUISearchOverlay(app, 0, 0, 0, 0, "");
	m_searchOverlay->setOffsetRight(10);
	m_bInSearch = rova_songbrowser_search_hardcoded_filter.getString().length() > 0;
	m_searchMatcher = new RovaSongBrowserBackgroundSearchMatcher();

	// 15. The two star calculators, idle (dead) until a difficulty arms one.
	m_backgroundStarCalculator = new RovaDatabaseBeatmapStarCalculator();
	m_dynamicStarCalculator = new RovaDatabaseBeatmapStarCalculator();

	// 16.
	updateLayout();
}

RovaSongBrowser::~RovaSongBrowser() {
	anim->deleteExistingAnimation(&m_fFlashAlpha);
	stopBackgroundStarCalculator();
	stopDynamicStarCalculator(false);
	stopSearchMatcher();
	rova_gamemode.setCallback(ConVarArgsCallback());
	// A job still on a loader thread is deleted by the resource manager once it returns.
	engine->getResourceManager()->destroyResource(m_backgroundStarCalculator);
	engine->getResourceManager()->destroyResource(m_dynamicStarCalculator);
	engine->getResourceManager()->destroyResource(m_searchMatcher);
	// Freed (or handed to the resource manager): what follows must not stop them again.
	m_backgroundStarCalculator = nullptr;
	m_dynamicStarCalculator = nullptr;
	m_searchMatcher = nullptr;

	// The carousel only borrows the buttons; the song browser's lists own them.
	deleteCarouselButtons();
	for (RovaUISongBrowserCollectionButton *folder : m_deletedCollectionFolders) delete folder;
	delete m_topBarLeft;
	delete m_topBarRight;
	delete m_contextMenu;
	delete m_bottomBar;
	// The list and the personal-best block only show their rows and labels.
	m_scoreList->getContainer()->empty();
	m_personalBestContainer->empty();
	delete m_scoreList;
	for (RovaUISongBrowserScoreButton *button : m_scoreButtonPool) delete button;
	delete m_personalBestButton;
	delete m_loadingLabel;
	delete m_noRecordsLabel;
	delete m_personalBestLabel;
	delete m_carousel;
	delete m_searchOverlay;
}

// ---- widget factories -----------------------------------------------------------------------------

RovaUISelectionButton *RovaSongBrowser::addSelectionButton(std::function<RovaSkinImage *()> getImage,
                                                          std::function<RovaSkinImage *()> getImageOver) {
	auto *button = new RovaUISelectionButton(std::move(getImage), std::move(getImageOver), 0, 0, 0, 0, "");
	m_bottomBar->addBaseUIElement(button);
	m_selectionButtons.push_back(button);
	return button;
}

CBaseUIButton *RovaSongBrowser::makeBarButton(CBaseUIContainer *bar, std::vector<CBaseUIButton *> &list, EngineString text) {
	auto *button = new CBaseUIButton(0, 0, 0, 0, "", std::move(text));
	button->setDrawBackground(false);
	bar->addBaseUIElement(button);
	list.push_back(button);
	return button;
}

CBaseUIButton *RovaSongBrowser::addScoreSortButton(EngineString text) { return makeBarButton(m_topBarLeft, m_scoreSortButtons, std::move(text)); }
CBaseUIButton *RovaSongBrowser::addTopLeftButton(EngineString text) { return makeBarButton(m_topBarLeft, m_topLeftButtons, std::move(text)); }
CBaseUIButton *RovaSongBrowser::addGroupRowButton(EngineString text) { return makeBarButton(m_topBarRight, m_groupRowButtons, std::move(text)); }
CBaseUIButton *RovaSongBrowser::addSortRowButton(EngineString text) { return makeBarButton(m_topBarRight, m_sortRowButtons, std::move(text)); }

// A tab must name a grouping; a wrong name is a programming error, shown, and the tab still made.
CBaseUIButton *RovaSongBrowser::addGroupTab(EngineString text) {
	const bool known = std::any_of(m_groupingList.begin(), m_groupingList.end(), [&](const GroupingOption &g) { return g.name == text; });
	if (!known) engine->showMessageError("Error", EngineString::format("Invalid grouping name for tab button \"%s\"!", text.toUtf8()));
	return makeBarButton(m_topBarRight, m_groupTabs, std::move(text));
}

// ---- visibility -----------------------------------------------------------------------------------

RovaSongBrowser *RovaSongBrowser::setVisible(bool visible) {
	m_bShiftHeld = false;
	RovaScreenBackable::setVisible(visible);

	if (visible) {
		RovaPresenceReporter::onSongBrowser(m_rova);
		updateLayout();
		if (m_selectedBeatmap != nullptr) resumePreview();
		m_bPlaying = false;
		if (m_beatmapSets.empty()) refreshBeatmaps();
		onUserSwitch(m_name_ref != nullptr ? m_name_ref->getString() : EngineString("Guest"), -1);
		// The click that opened the screen does nothing here.
		engine->getMouse()->onLeftChange(false);
		engine->getMouse()->onRightChange(false);
		if (m_selectedBeatmap != nullptr) reselectSelectedBeatmap();
	} else {
		m_contextMenu->setMenuVisible(false);
	}

	if (m_rova != nullptr && m_rova->getChat() != nullptr) m_rova->getChat()->updateVisibility();
	return this;
}

void RovaSongBrowser::onResolutionChange(Vector2 newResolution) { RovaScreenBackable::onResolutionChange(newResolution); }

void RovaSongBrowser::onBack() {
	playMenuClick();
	m_rova->toggleSongBrowser();
}

void RovaSongBrowser::playMenuClick() {
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin != nullptr && skin->menuClick != nullptr) engine->getSound()->play(skin->menuClick);
}

// ---- frame ----------------------------------------------------------------------------------------

void RovaSongBrowser::update(bool *propagateClicks) {
	for (RovaUISongBrowserCollectionButton *folder : m_deletedCollectionFolders) delete folder;
	m_deletedCollectionFolders.clear();

	// 1. A postponed star recalculation runs even while the screen is hidden.
	if (m_bDynamicStarRecalcRequested) {
		m_bDynamicStarRecalcRequested = false;
		if (rova_songbrowser_dynamic_star_recalc.getBool() && m_selectedBeatmap != nullptr && m_selectedBeatmap->getSelectedDifficulty() != nullptr)
			restartDynamicStarCalculator(m_bDynamicStarRecalcForce);
	}

	// 2. The library's folder scan takes its slice every frame, shown or not, so that a load
	// started elsewhere (a rescan) finishes too; the scan does nothing while no load runs.
	if (!m_bVisible) {
		m_database->update();
		return;
	}

	// 3.
	RovaScreenBackable::update(propagateClicks);

	// 4. While the library loads, nothing else happens. Its progress reaches 1 on the loader thread
	// before the main thread takes the sets over, so the load must also have ended.
	m_database->update();
	if (m_bBeatmapsLoading) {
		if (m_database->getProgress() >= 1.0f && !m_database->isLoading()) {
			m_bBeatmapsLoading = false;
			onDatabaseLoadingFinished();
		}
		return;
	}

	// 5.
	m_contextMenu->update(propagateClicks);
	m_carousel->update(propagateClicks);
	m_carousel->getContainer()->updateChildPositions();
	m_bottomBar->update(propagateClicks);
	m_scoreList->update(propagateClicks);
	m_topBarLeft->update(propagateClicks);
	m_topBarRight->update(propagateClicks);

	// 6.
	updateRightClickScrolling();

	// 7.
	if (m_bRandomRequested) {
		m_bRandomRequested = false;
		selectRandomBeatmap();
	}
	if (m_bPreviousRandomRequested) {
		m_bPreviousRandomRequested = false;
		selectPreviousRandomBeatmap();
	}

	// 8. Along the left edge the carousel keeps the selection in view.
	if (engine->getMouse()->getPos().x < static_cast<int>(Rova::getInternalResolution().x) * 0.1f && !m_contextMenu->isMenuVisible()) {
		if (RovaUISongBrowserButton *selected = findSelectedCarouselButton()) scrollToSelectedCarouselButton(selected);
	}

	// 9.
	if (m_fSearchTime != 0.0f && engine->getTime() > m_fSearchTime) {
		m_fSearchTime = 0.0f;
		startSearch();
	}

	// 10.
	updateSearchMatcher();

	// 11.
	if (!m_beatmapSets.empty() && rova_songbrowser_background_star_calculation.getBool()) updateBackgroundStarCalculation();
}

// The player drags the carousel with the right button: the mouse's height in the view picks the
// share of the list. Only a press on empty carousel area starts it; it then follows the mouse
// anywhere until release.
void RovaSongBrowser::updateRightClickScrolling() {
	Mouse *mouse = engine->getMouse();
	if (!mouse->isRightDown()) {
		m_bRightClickCheckDone = false;
		m_bRightClickScrolling = false;
		return;
	}
	if (m_contextMenu->isVisible() && m_contextMenu->isMouseInside()) {
		m_bRightClickCheckDone = false;
		m_bRightClickScrolling = false;
		return;
	}
	if (!m_bRightClickCheckDone) {
		m_bRightClickCheckDone = true;
		bool overChild = false;
		for (CBaseUIElement *child : m_carousel->getContainer()->getElements())
			if (child->isMouseInside()) overChild = true;
		const bool inOptions = m_rova != nullptr && m_rova->getOptionsMenu() != nullptr && m_rova->getOptionsMenu()->isMouseInside();
		m_bRightClickScrolling = m_carousel->isVisible() && m_carousel->isMouseInside() && !overChild && !inOptions;
	}
	// A carousel without height has nothing to map the mouse onto.
	const float height = m_carousel->getSize().y;
	if (m_bRightClickScrolling && height > 0.0f) {
		const float share = (mouse->getPos().y - 2.0f - m_carousel->getPos().y) / height;
		m_carousel->scrollToY(static_cast<int>(-share * m_carousel->getScrollSize().y));
	}
}

RovaUISongBrowserButton *RovaSongBrowser::findSelectedCarouselButton() const {
	// The content as the last rebuild left it needs no type checks (the left-edge snap asks every frame).
	const std::vector<CBaseUIElement *> &elements = m_carousel->getContainer()->getElements();
	if (!elements.empty() && elements.size() == m_carouselButtons.size() && elements.front() == m_carouselButtons.front() &&
	    elements.back() == m_carouselButtons.back()) {
		for (auto it = m_carouselButtons.rbegin(); it != m_carouselButtons.rend(); ++it)
			if ((*it)->isSelected()) return *it;
		return nullptr;
	}
	RovaUISongBrowserButton *found = nullptr;
	for (CBaseUIElement *element : m_carousel->getContainer()->getElements()) {
		auto *button = dynamic_cast<RovaUISongBrowserButton *>(element);
		if (button != nullptr && button->isSelected()) found = button;
	}
	return found;
}

void RovaSongBrowser::scrollToSelectedCarouselButton(RovaUISongBrowserButton *button) {
	if (m_bScrollAnchorPending) {
		m_bScrollAnchorPending = false;
		const float jump = m_bScrollAnchorFromBottom ? m_carousel->getScrollSize().y - m_fScrollAnchorScrollHeight
		                                             : button->getRelPos().y - m_fScrollAnchorY;
		m_carousel->scrollToY(static_cast<int>(m_carousel->getScrollPos().y - jump), false);
	}
	m_carousel->scrollToY(static_cast<int>(m_carousel->getSize().y / 2.0f - button->getSize().y / 2.0f - button->getRelPos().y));
}

// ---- buttons --------------------------------------------------------------------------------------

void RovaSongBrowser::onModeClicked() {
	playMenuClick();
	CBaseUIButton *button = m_selectionButtons[0];
	m_contextMenu->setPos(button->getPos());
	m_contextMenu->setRelPos(button->getRelPos());
	m_contextMenu->begin(0, true);
	const bool fprova = isOn(m_rova_mod_fprova_ref);
	RovaUIContextMenuButton *standard = m_contextMenu->addButton("Standard", 0);
	standard->setTooltipText("Standard 2D circle clicking.");
	RovaUIContextMenuButton *fps = m_contextMenu->addButton("FPRova", 2);
	fps->setTooltipText(
	    "The real 3D FPS mod.\nPlay from a first person shooter perspective in a 3D environment.\nThis is only intended for mouse! (Enable "
	    "\"Tablet/Absolute Mode\" for tablets.)");
	for (CBaseUIButton *entry : {static_cast<CBaseUIButton *>(standard), static_cast<CBaseUIButton *>(fps)}) entry->setTextLeft(false);
	(fprova ? fps : standard)->setTextColor(0xff00ff00);
	m_contextMenu->end(true, false);
	// Centred over the mode button, ending at its top.
	m_contextMenu->setPos(button->getPos().x - (m_contextMenu->getSize().x - button->getSize().x) / 2.0f,
	                      button->getPos().y - m_contextMenu->getSize().y);
	m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaSongBrowser::onModeMenuSelected));
}

void RovaSongBrowser::onModeMenuSelected(EngineString text, int id) {
	if (m_rova_mod_fprova_ref == nullptr) return;
	m_rova_mod_fprova_ref->setValue(id == 2 || text == EngineString("fprova") ? 1.0f : 0.0f);
}

void RovaSongBrowser::onModsClicked() {
	playMenuClick();
	m_rova->toggleModSelection(m_bF1Held);
}

void RovaSongBrowser::onRandomClicked() {
	playMenuClick();
	if (m_bShiftHeld)
		m_bPreviousRandomRequested = true;
	else
		m_bRandomRequested = true;
}

// Opens the selected carousel entry's menu in the middle of the carousel.
void RovaSongBrowser::onOptionsClicked() {
	playMenuClick();
	RovaUISongBrowserButton *selected = findSelectedCarouselButton();
	if (selected == nullptr) return;
	scrollToSelectedCarouselButton(selected);
	const Vector2 centre(m_carousel->getPos().x + m_carousel->getSize().x / 2.0f, m_carousel->getPos().y + m_carousel->getSize().y / 2.0f);
	if (auto *folder = dynamic_cast<RovaUISongBrowserCollectionButton *>(selected))
		folder->triggerContextMenu(centre);
	else if (auto *song = dynamic_cast<RovaUISongBrowserSongButton *>(selected))
		song->triggerContextMenu(centre);
}

// The beatmap's page on the community server; no other site is built in.
void RovaSongBrowser::onWebClicked() {
	const long id = m_infoLabel->getBeatmapID();
	ConVar *server = mp_server.get();
	if (id <= 0 || server == nullptr || server->getString().length() == 0) return;
	EngineString url("https://");
	url.append(server->getString());
	url.append(EngineString::format("/b/%ld", id));
	engine->getEnvironment()->openURLInDefaultBrowser(url);
	if (m_rova->getNotificationOverlay() != nullptr)
		m_rova->getNotificationOverlay()->addNotification("Opening browser, please wait ...", 0xffffffff, false, 0.75f);
}

// ---- menus ----------------------------------------------------------------------------------------

void RovaSongBrowser::openMenuAt(CBaseUIButton *button) {
	m_contextMenu->setPos(button->getPos());
	m_contextMenu->setRelPos(button->getRelPos());
	m_contextMenu->begin(static_cast<int>(button->getSize().x));
}

void RovaSongBrowser::onGroupClicked(CBaseUIButton *button) {
	openMenuAt(button);
	for (const GroupingOption &option : m_groupingList) {
		CBaseUIButton *entry = m_contextMenu->addButton(option.name, option.id);
		if (option.type == m_iCurrentGroupId) entry->setTextColor(0xff00ff00);
	}
	m_contextMenu->end(false, false);
	m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaSongBrowser::onGroupChange));
}

void RovaSongBrowser::onSortClicked(CBaseUIButton *button) {
	openMenuAt(button);
	for (const SortingOption &option : m_sortingList) {
		CBaseUIButton *entry = m_contextMenu->addButton(option.name, -1);
		if (option.type == m_iCurrentSortType) entry->setTextColor(0xff00ff00);
	}
	m_contextMenu->end(false, false);
	m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaSongBrowser::onSortMenuSelected));

	// The menu stays inside the top-right bar.
	const float barWidth = m_topBarRight->getSize().x;
	const float menuWidth = m_contextMenu->getSize().x;
	if (m_contextMenu->getRelPos().x + menuWidth > barWidth) {
		m_contextMenu->setRelPosX(static_cast<float>(static_cast<int>(barWidth - menuWidth - 1.0f)));
		m_contextMenu->setPosX(barWidth + m_topBarRight->getPos().x - menuWidth - 1.0f);
	}
}

void RovaSongBrowser::onScoreSortClicked(CBaseUIButton *button) {
	openMenuAt(button);
	const EngineString &active = rova_songbrowser_scores_sortingtype.getString();
	std::vector<EngineString> names{"Online Leaderboard"};
	for (const RovaDatabase::SCORE_SORTING_METHOD &method : m_database->getScoreSortingMethods()) names.push_back(method.name);
	for (const EngineString &name : names) {
		CBaseUIButton *entry = m_contextMenu->addButton(name, -1);
		if (name == active) entry->setTextColor(0xff00ff00);
	}
	m_contextMenu->end(false, false);
	m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaSongBrowser::onSortScoresChange));
}
