// The skin rows of the settings screen inside the headless game, on a skins folder of its own:
// the list (or the error and the pulsing folder box when there are no skins), a pick, the folder
// button, the random pick that leaves random mode as it was, and the skin preview's three views.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "ConVar.h"
#include "Engine.h"
#include "Rova.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUITextbox.h"
#include "options/RovaOptionsMenu.h"
#include "options/RovaOptionsMenuSkinPreview.h"
#include "support/FolderEnvironment.h"
#include "support/RecordingGraphics.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaUIContextMenu.h"

namespace {

// Runs the skin rows against a temporary skins folder and records the folders the game asks to
// open. The constructor empties that folder, types its path into the menu's folder box and runs a
// frame, so the list reads from there. Tests then create skin directories, call the menu's
// callbacks and read the results from the context menu, the notification overlay and the settings.
// The skin list opens only when no skin load is pending, so a test that changes the skin has to
// wait for the load first. The preview test draws its element directly into recording graphics.
class SkinFolderEnvironment : public WithFolders<RovaTestEnvironment> {
public:
	void openDirectory(std::string path) override { opened.push_back(path); }
	std::vector<std::string> opened;
};

class RovaOptionsMenuSkinRowsTest : public ::testing::Test {
protected:
	RovaOptionsMenuSkinRowsTest()
	    // A folder per test: the tests of this file run side by side.
	    : root(std::filesystem::absolute(std::string("options-skin-rows-") + ::testing::UnitTest::GetInstance()->current_test_info()->name())), environment(new SkinFolderEnvironment()), game(environment) {
		// Clears what an interrupted earlier run may have left, since a stray directory would be
		// listed as a skin.
		std::filesystem::remove_all(root);
		std::filesystem::create_directories(root / "Skins");
		menu = game.app->getOptionsMenu();
		// The folder box is what the list applies first.
		for (const RovaOptionsMenu::OptionsEntry &entry : menu->getEntries())
			if (entry.cvar != nullptr && entry.cvar->getName() == EngineString("rova_folder"))
				for (CBaseUIElement *e : entry.elements)
					if (auto *box = dynamic_cast<CBaseUITextbox *>(e)) folderBox = box;
		// The closing slash matters because the subfolder setting is joined on directly: the root,
		// then "/", then "Skins/".
		if (folderBox != nullptr) folderBox->setText((root.string() + "/").c_str());
		// The skin the game starts with finishes loading first.
		game.frame();
	}
	~RovaOptionsMenuSkinRowsTest() override { std::filesystem::remove_all(root); }

	// Returns the first element with this name in any row, or null.
	CBaseUIElement *element(const char *name) const {
		for (const RovaOptionsMenu::OptionsEntry &entry : menu->getEntries())
			for (CBaseUIElement *e : entry.elements)
				if (e->getName() == EngineString(name)) return e;
		return nullptr;
	}
	// Returns the visible button texts in menu order. Green texts are appended to one string, so
	// two green entries would read as "defaultAlpha" and fail a comparison with "default".
	std::vector<std::string> listed(std::string *green) const {
		std::vector<std::string> names;
		for (CBaseUIElement *e : menu->getContextMenu()->getContainer()->getElements()) {
			auto *button = dynamic_cast<CBaseUIButton *>(e);
			if (button == nullptr || !button->isVisible()) continue;
			names.push_back(button->getText().toUtf8());
			if (button->getTextColor() == 0xff00ff00) *green += button->getText().toUtf8();
		}
		return names;
	}

	// The order matters: root and environment have to exist before game, which is constructed from
	// environment.
	std::filesystem::path root;
	SkinFolderEnvironment *environment;
	RovaHeadless game;
	RovaOptionsMenu *menu = nullptr;
	CBaseUITextbox *folderBox = nullptr;
	// Comes after game and is therefore undone before the game is destroyed.
	ScopedConVar sub{"rova_folder_sub_skins", std::string("Skins/")};
};

TEST_F(RovaOptionsMenuSkinRowsTest, NoSkinsShowsTheErrorAndPulsesTheFolderBox) {
	ASSERT_NE(folderBox, nullptr);
	menu->setVisible(true);
	game.frame();
	// The Skins folder exists but is empty here, so the menu reports the error instead of opening
	// a list.
	menu->onSkinSelect();
	EXPECT_EQ(std::string(game.app->getNotificationOverlay()->getCurrent().text.toUtf8()), "Error: Couldn't find any skins");
	EXPECT_EQ(game.app->getNotificationOverlay()->getCurrent().textColor, 0xffff0000u);
	EXPECT_FALSE(menu->getContextMenu()->isMenuVisible());
	game.frame();
	// One frame into the pulse the box already has some red in it; the exact shade depends on
	// timing and is not checked.
	EXPECT_GT(COLOR_GET_Ri(folderBox->getBackgroundColor()), 0);
	// 14 frames of 0.25 s make 3.5 s, enough to pass the end of the pulse, after which the box is
	// plain black again.
	for (int i = 0; i < 14; i++) game.frame(0.25);
	EXPECT_EQ(folderBox->getBackgroundColor(), 0xff000000u) << "the pulse lasts 3 s";
	menu->setVisible(false);
}

TEST_F(RovaOptionsMenuSkinRowsTest, TheListStartsWithDefaultAndAPickSetsTheSkin) {
	std::filesystem::create_directories(root / "Skins" / "Alpha");
	std::filesystem::create_directories(root / "Skins" / "Beta");
	// Changing the skin starts a load, which is what makes the first onSkinSelect below do
	// nothing.
	ScopedConVar skin("rova_skin", std::string("default"));
	// While a skin load is pending the list does not open.
	menu->onSkinSelect();
	EXPECT_FALSE(menu->getContextMenu()->isMenuVisible());
	// The load needs real time as well as frames, so each round sleeps 2 ms. The limit of 1000
	// rounds turns a load that never ends into a failed assertion instead of a hang.
	for (int i = 0; i < 1000 && game.app->isSkinLoadPending(); i++) {
		game.frame();
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	ASSERT_FALSE(game.app->isSkinLoadPending());
	menu->onSkinSelect();
	ASSERT_TRUE(menu->getContextMenu()->isMenuVisible());
	std::string green;
	std::vector<std::string> names = listed(&green);
	ASSERT_EQ(names.size(), 3u);
	EXPECT_EQ(names[0], "default");
	// Directory order differs between file systems, so only the names after "default" are sorted;
	// "default" itself must come first without help.
	std::sort(names.begin() + 1, names.end());
	EXPECT_EQ(names, (std::vector<std::string>{"default", "Alpha", "Beta"}));
	EXPECT_EQ(green, "default");

	menu->onSkinSelected("Beta", -1);
	EXPECT_EQ(std::string(convar->getConVarByName("rova_skin")->getString().toUtf8()), "Beta");
	// The row's label has to follow the pick along with the setting.
	const CBaseUILabel *skinLabel = nullptr;
	for (const RovaOptionsMenu::OptionsEntry &entry : menu->getEntries())
		if (entry.elements.size() >= 2 && entry.elements[0]->getName() == EngineString("Select Skin"))
			skinLabel = static_cast<const CBaseUILabel *>(entry.elements[1]);
	ASSERT_NE(skinLabel, nullptr);
	EXPECT_EQ(std::string(skinLabel->getText().toUtf8()), "Beta");

	static_cast<CBaseUIButton *>(element("Open Skin folder"))->onClicked();
	// Exactly one request is expected, with the folder and subfolder joined by a single slash.
	EXPECT_EQ(environment->opened, std::vector<std::string>{root.string() + "/Skins/"});
}

TEST_F(RovaOptionsMenuSkinRowsTest, TheRandomPickLeavesRandomModeAsItWas) {
	// Both modes are tried, because a pick that always switched random mode on or off would pass
	// with just one of them.
	for (const float mode : {0.0f, 1.0f}) {
		ScopedConVar random("rova_skin_random", mode);
		CBaseUIButton *randomSkin = nullptr;
		// rfind with position 0 tests for a prefix, so the button's name may continue after
		// "Reload Skin". The random button has no name check of its own; it is the second element
		// of that row.
		for (const RovaOptionsMenu::OptionsEntry &entry : menu->getEntries())
			if (entry.elements.size() == 2 && std::string(entry.elements[0]->getName().toUtf8()).rfind("Reload Skin", 0) == 0)
				randomSkin = static_cast<CBaseUIButton *>(entry.elements[1]);
		ASSERT_NE(randomSkin, nullptr);
		randomSkin->onClicked();
		EXPECT_FLOAT_EQ(convar->getConVarByName("rova_skin_random")->getFloat(), mode);
	}
}

TEST_F(RovaOptionsMenuSkinRowsTest, TheSkinPreviewCyclesThroughCirclesHitCircleDigitsAndScoreDigits) {
	auto *preview = dynamic_cast<RovaOptionsMenuSkinPreviewElement *>(element("skincirclenumberhitresultpreview"));
	ASSERT_NE(preview, nullptr);
	// The element is drawn without the menu laying it out, so it needs its own visibility,
	// position and size.
	preview->setVisible(true);
	preview->setPos(0, 0);
	preview->setSize(700, 200);
	std::vector<size_t> images;
	// The mode is read before each click, so the four rounds see 0, 1, 2 and then 0 again.
	for (int click = 0; click <= 3; click++) {
		// A fresh recorder for each view keeps the image counts from adding up.
		RecordingGraphics g;
		preview->draw(&g);
		images.push_back(g.named("image").size());
		EXPECT_EQ(preview->getPreviewMode(), click % 3);
		preview->onMouseUpInside();
	}
	// Every view draws skin images; the fourth is the first again.
	for (size_t n : images) EXPECT_GT(n, 0u);
	EXPECT_EQ(images[3], images[0]);

	// Each second the approach circle closes in from 2.5 times the size while it fades in.
	EXPECT_FLOAT_EQ(RovaOptionsMenuSkinPreviewElement::approachScale(0.0), 2.5f);
	// The scale reaches 0 at 2.5 / 3, about 0.83 s, before the second is over.
	EXPECT_FLOAT_EQ(RovaOptionsMenuSkinPreviewElement::approachScale(2.5 / 3.0), 0.0f);
	EXPECT_FLOAT_EQ(RovaOptionsMenuSkinPreviewElement::approachAlpha(0.0), 0.0f);
	EXPECT_FLOAT_EQ(RovaOptionsMenuSkinPreviewElement::approachAlpha(0.5), 1.0f);
	// The fade is complete at 0.5 s, so 0.25 s is half way. Easing 0.5 once gives 1 - 0.5 * 0.5 =
	// 0.75, and easing that again gives 1 - 0.25 * 0.25 = 0.9375.
	EXPECT_NEAR(RovaOptionsMenuSkinPreviewElement::approachAlpha(0.25), 0.9375f, 1e-4f);  // 0.5 eased twice
}

}  // namespace
