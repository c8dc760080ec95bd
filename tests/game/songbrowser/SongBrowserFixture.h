// The application with its song browser over an empty library of the test's own, and the parts
// of the screen a test inspects. Carousel buttons are placed into the carousel's content by hand;
// the fixture owns them and takes them out of the carousel before they go.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISongBrowserButton.h"
#include "songbrowser/RovaUISongBrowserCollectionButton.h"
#include "songbrowser/RovaUISongBrowserInfoLabel.h"
#include "support/DiskEnvironment.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "ui/RovaUIContextMenu.h"
#include "ui/RovaUISelectionButton.h"

class RovaSongBrowserTestAccess {
public:
	static CBaseUIContainer *topBarLeft(RovaSongBrowser *s) { return s->m_topBarLeft; }
	static CBaseUIContainer *topBarRight(RovaSongBrowser *s) { return s->m_topBarRight; }
	static CBaseUIContainer *bottomBar(RovaSongBrowser *s) { return s->m_bottomBar; }
	static const std::vector<CBaseUIButton *> &groupTabs(RovaSongBrowser *s) { return s->m_groupTabs; }
	static const std::vector<CBaseUIButton *> &sortRow(RovaSongBrowser *s) { return s->m_sortRowButtons; }
	static const std::vector<CBaseUIButton *> &groupRow(RovaSongBrowser *s) { return s->m_groupRowButtons; }
	static const std::vector<RovaUISelectionButton *> &selectionButtons(RovaSongBrowser *s) { return s->m_selectionButtons; }
	static CBaseUIButton *groupButton(RovaSongBrowser *s) { return s->m_groupButton; }
	static CBaseUIButton *sortButton(RovaSongBrowser *s) { return s->m_sortButton; }
	static CBaseUIButton *scoreSortButton(RovaSongBrowser *s) { return s->m_scoreSortButton; }
	static CBaseUILabel *groupLabel(RovaSongBrowser *s) { return s->m_groupLabel; }
	static CBaseUILabel *sortLabel(RovaSongBrowser *s) { return s->m_sortLabel; }
	static CBaseUIScrollView *scoreList(RovaSongBrowser *s) { return s->m_scoreList; }
	static RovaUISongBrowserInfoLabel *infoLabel(RovaSongBrowser *s) { return s->m_infoLabel; }
	static void setGroup(RovaSongBrowser *s, int id) { s->m_iCurrentGroupId = id; }
	static bool randomRequested(RovaSongBrowser *s) { return s->m_bRandomRequested; }
	static const std::vector<RovaDatabaseBeatmap *> &beatmapSets(RovaSongBrowser *s) { return s->m_beatmapSets; }
	static std::vector<RovaUISongBrowserCollectionButton *> &folders(RovaSongBrowser *s, int groupId) { return *s->getGroupFolders(groupId); }
	static void setSelectedDifficulty(RovaSongBrowser *s, RovaDatabaseBeatmap *d) { s->m_selectedDifficulty = d; }
	static std::vector<RovaDatabaseBeatmap *> &previousRandom(RovaSongBrowser *s) { return s->m_previousRandomBeatmaps; }
	static float flashAlpha(RovaSongBrowser *s) { return s->m_fFlashAlpha; }
	static CBaseUIButton *webButton(RovaSongBrowser *s) { return s->m_webButton; }
	static RovaUISearchOverlay *searchOverlay(RovaSongBrowser *s) { return s->m_searchOverlay; }
	static int &backgroundStarIndex(RovaSongBrowser *s) { return s->m_iBackgroundStarIndex; }
	static RovaDatabaseBeatmap *backgroundStarSet(RovaSongBrowser *s) { return s->m_backgroundStarSet; }
	static RovaDatabaseBeatmapStarCalculator *backgroundStarCalculator(RovaSongBrowser *s) { return s->m_backgroundStarCalculator; }
	static float starTextUntil(RovaSongBrowser *s) { return s->m_fStarTextUntil; }
	static bool dynamicRecalcRequested(RovaSongBrowser *s) { return s->m_bDynamicStarRecalcRequested; }
	static void setSearchText(RovaSongBrowser *s, const char *text) { s->m_sSearchText = text; }
	static bool inSearch(RovaSongBrowser *s) { return s->m_bInSearch; }
};

// The real disk (the generated default skin, the test's song folder), a mouse the test moves,
// and the pages the game asked to open.
class SongBrowserEnvironment : public DiskEnvironment {
public:
	Vector2 getMousePos() override { return mouse; }
	void openURLInDefaultBrowser(EngineString url) override { urls.push_back(url.toUtf8()); }
	EngineString getClipBoardText() override { return EngineString(clipboard.c_str()); }
	Vector2 mouse;
	std::string clipboard;
	std::vector<std::string> urls;
};

class SongBrowserFixture : public ::testing::Test {
protected:
	void SetUp() override {
		const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
		root = std::filesystem::current_path() / (std::string("songbrowser_") + info->test_suite_name() + "_" + info->name());
		std::filesystem::remove_all(root);
		std::filesystem::create_directories(root / "Songs");
		environment = new SongBrowserEnvironment();
		headless = std::make_unique<RovaHeadless>(environment);
		app = headless->app;
		// After the application, which sets the folder from the player's home.
		folder = std::make_unique<ScopedConVar>("rova_folder", root.string() + "/");
		browser = app->getSongBrowser();
		carousel = browser->getCarousel();
		engine->onFocusGained();
	}

	void TearDown() override {
		carousel->getContainer()->empty();
		buttons.clear();
		// The game first: its library may still be loading on a loader thread that reads the folder.
		headless.reset();
		folder.reset();
		std::filesystem::remove_all(root);
	}

	// Shows the screen and runs frames until the (empty) library has loaded.
	void showLoaded() {
		browser->setVisible(true);
		// The library loads on a loader thread; the frames pick its end up.
		for (int i = 0; i < 5000 && browser->isLoadingBeatmaps(); i++) {
			headless->frame();
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		ASSERT_FALSE(browser->isLoadingBeatmaps());
	}

	template <class T = RovaUISongBrowserButton, class... Args>
	T *addButton(float relY, Args &&...args) {
		auto button = std::make_unique<T>(app, browser, carousel, browser->getContextMenu(), 0.0f, relY, 0.0f, 0.0f, "",
		                                  std::forward<Args>(args)...);
		T *raw = button.get();
		// Sized at once, so the carousel's clipping can show it.
		raw->updateLayout();
		carousel->getContainer()->addBaseUIElement(raw);
		buttons.push_back(std::move(button));
		return raw;
	}

	void frames(double seconds, double step = 1.0 / 60.0) {
		for (double t = 0.0; t < seconds; t += step) headless->frame(step);
	}

	void moveMouse(Vector2 pos) {
		environment->mouse = pos;
		engine->getMouse()->onPosChange(pos);
	}

	// The menu's entries as "text/id".
	std::vector<std::string> menuEntries() const {
		std::vector<std::string> out;
		for (CBaseUIElement *element : browser->getContextMenu()->getContainer()->getElements())
			if (auto *entry = dynamic_cast<RovaUIContextMenuButton *>(element))
				out.push_back(entry->getText().toUtf8() + std::string("/") + std::to_string(entry->getID()));
		return out;
	}

	std::filesystem::path root;
	std::unique_ptr<ScopedConVar> folder;
	SongBrowserEnvironment *environment = nullptr;
	std::unique_ptr<RovaHeadless> headless;
	Rova *app = nullptr;
	RovaSongBrowser *browser = nullptr;
	CBaseUIScrollView *carousel = nullptr;
	std::vector<std::unique_ptr<RovaUISongBrowserButton>> buttons;
};
