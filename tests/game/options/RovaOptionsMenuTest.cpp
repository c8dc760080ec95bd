// The settings screen inside the real application, headless: the rows each platform builds, the
// layout's sizes, the search filter, the show conditions, the keys, and the row callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Rova.h"
#include "gui/CBaseUICheckbox.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/CBaseUISlider.h"
#include "gui/CBaseUITextbox.h"
#include "online/ParloSession.h"
#include "options/RovaOptionsMenu.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaUIModSelectorModButton.h"
#include "support/RecordingGraphics.h"
#include "platform/MessageBoxSink.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaUIButton.h"
#include "ui/RovaUIContextMenu.h"

namespace {

using Entry = RovaOptionsMenu::OptionsEntry;

// The callers use the result without a null check, so the name has to be that of a registered
// setting.
ConVar *cvar(const char *name) { return convar->getConVarByName(name, false); }

// The fields are filled in before the pointer goes to RovaHeadless, because the menu picks its
// rows by os and canWarp while the game is being built; changing them afterwards would be too late
// for the row tests. The tests hand the raw pointer over and do not delete it themselves.
RovaTestEnvironment *environmentFor(int os, bool canWarp = true, Vector2 window = Vector2(1280.0f, 720.0f)) {
	auto *e = new RovaTestEnvironment();
	e->os = os;
	e->canWarp = canWarp;
	e->windowSize = window;
	return e;
}

// A row goes by the name of its first element. Entries without elements, such as a bare gap, give
// an empty string instead of reading past the end.
std::string nameOf(const Entry &entry) { return entry.elements.empty() ? "" : entry.elements[0]->getName().toUtf8(); }

// Rows per section, keyed by the section title.
std::map<std::string, int> rowsPerSection(const RovaOptionsMenu *menu) {
	std::map<std::string, int> counts;
	// Stays empty until the first section entry, so anything placed before it would be counted
	// under the empty key.
	std::string section;
	for (const Entry &entry : menu->getEntries()) {
		if (entry.kind == RovaOptionsMenu::ENTRY_KIND_SECTION) section = nameOf(entry);
		// The title changes before the count goes up, so a section's own entry counts towards it,
		// and so do its subsections and spacers: a title followed by three rows gives 4.
		counts[section]++;
	}
	return counts;
}

// The names of the rows the last layout placed, sections and subsections included.
std::vector<std::string> shownRows(const RovaOptionsMenu *menu) {
	std::vector<std::string> shown;
	// isEntryShown takes an index into getEntries, hence the counted loop. The answer is that of
	// the last layout, so a test that changes a show condition has to lay the menu out again
	// before it calls this.
	for (size_t i = 0; i < menu->getEntries().size(); i++)
		if (menu->isEntryShown(i) && menu->getEntries()[i].kind != RovaOptionsMenu::ENTRY_KIND_SPACER)
			shown.push_back(nameOf(menu->getEntries()[i]));
	return shown;
}

// Looks at the names of all elements in a row, not just the first, and the first match wins. The
// pointer leads into the menu's own list, so it must not outlive the game. Null means that no row
// has the name, which the platform test uses to check that a row is absent.
const Entry *rowNamed(const RovaOptionsMenu *menu, const std::string &name) {
	for (const Entry &entry : menu->getEntries())
		for (CBaseUIElement *e : entry.elements)
			if (name == e->getName().toUtf8()) return &entry;
	return nullptr;
}

// Sends one character event per byte straight to the menu, with no key-down before it. Text
// outside ASCII would arrive as separate bytes, so the tests pass plain letters.
void typeText(RovaOptionsMenu *menu, const char *text) {
	for (const char *c = text; *c != '\0'; c++) {
		KeyboardEvent e(*c);
		menu->onChar(e);
	}
}

class RovaOptionsMenuTest : public ::testing::Test {
protected:
	// The sink is shared by the whole process, so boxes left by an earlier test would otherwise be
	// counted here.
	RovaOptionsMenuTest() { MessageBoxSink::clear(); }
	// With this setting at 0 a save only logs, so tests that leave the screen do not write a user
	// config file. As a fixture member it is set before the test body builds the game and restored
	// after that game is gone.
	ScopedConVar noSave{"rova_options_save_on_back", 0.0f};
};

TEST_F(RovaOptionsMenuTest, BuildsEveryRowWithoutAnErrorBoxAndTheRowsEachPlatformKeeps) {
	struct Case {
		int os;
		bool canWarp;
		// Expected entries per section, titles and spacers included. For os 2 the last number
		// falls from 25 to 17 without cursor control, so the mouse block is eight entries, while
		// the other two numbers stay at 29 and 57.
		int graphics, input, fprova;
	};
	// Windows builds every row but the calculator link; Linux keeps the sensitivity and raw input
	// rows, and the first-person mouse block where the cursor can be warped.
	const Case cases[] = {
	    {0, true, 29, 55, 17}, {1, true, 30, 63, 25}, {2, true, 29, 57, 25}, {2, false, 29, 57, 17},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE("os " + std::to_string(c.os) + (c.canWarp ? "" : " without cursor control"));
		MessageBoxSink::clear();
		// A new application for each case, because the rows are fixed when the menu is built. It
		// is torn down at the end of the pass, before the next environment is used.
		RovaHeadless game(environmentFor(c.os, c.canWarp));
		ASSERT_NE(game.app, nullptr);
		const RovaOptionsMenu *menu = game.app->getOptionsMenu();
		// Each box becomes a failure of its own with its text, so a broken row says what went
		// wrong and the counts below are still checked.
		for (const MessageBoxSink::Box &box : MessageBoxSink::boxes()) ADD_FAILURE() << box.title << ": " << box.message;
		std::map<std::string, int> counts = rowsPerSection(menu);
		EXPECT_EQ(counts["General"], 26);
		EXPECT_EQ(counts["Graphics"], c.graphics);
		EXPECT_EQ(counts["Audio"], 32);
		EXPECT_EQ(counts["Input"], c.input);
		EXPECT_EQ(counts["FPRova (3D)"], c.fprova);
		EXPECT_EQ(counts["Online"], 13);
		EXPECT_EQ(counts["Maintenance"], 11);
		EXPECT_EQ(rowNamed(menu, "High Priority") != nullptr, c.os == 1);
		EXPECT_EQ(rowNamed(menu, "Raw Input") != nullptr, c.os != 0);
		EXPECT_EQ(rowNamed(menu, "[Beta] RawInputBuffer") != nullptr, c.os == 1);
		EXPECT_EQ(menu->getCategoryButtons().size(), 9u);
		// The context menu is drawn over every row.
		const auto &children = menu->getOptionsPanel()->getContainer()->getElements();
		// Calling back() on an empty list is undefined, so the test stops here if the panel holds
		// nothing.
		ASSERT_FALSE(children.empty());
		EXPECT_EQ(children.back(), reinterpret_cast<const CBaseUIElement *>(menu->getContextMenu()));
	}
}

TEST_F(RovaOptionsMenuTest, LayoutSizesThePanelAndBarByTheScreenWidthAndUIScale) {
	RovaHeadless game(environmentFor(2, true, Vector2(2000.0f, 1000.0f)));
	// Both scale settings are pinned before the layout runs, so the pixel sizes below depend on
	// the 2000x1000 window alone and not on the defaults or the display's density.
	ScopedConVar scale("rova_ui_scale", 1.0f);
	ScopedConVar dpi("rova_ui_scale_to_dpi", 0.0f);
	RovaOptionsMenu *menu = game.app->getOptionsMenu();
	menu->updateLayout();
	EXPECT_FLOAT_EQ(menu->getOptionsPanel()->getSize().x, 627.0f);
	EXPECT_FLOAT_EQ(menu->getCategoryBar()->getSize().x, 84.0f);
	EXPECT_FLOAT_EQ(menu->getOptionsPanel()->getRelPos().x, 83.0f);
	// The longest checkbox texts are wider than a 627-pixel panel: it scrolls sideways.
	EXPECT_TRUE(menu->didLayoutOverflow());
	const Entry *longRow = rowNamed(menu, "Show rova! scores.db user names in user switcher");
	ASSERT_NE(longRow, nullptr);
	// The row's right edge, its left offset plus its width, has to lie beyond the panel's 627
	// pixels; this ties the overflow flag above to a real row.
	EXPECT_GT(longRow->elements[0]->getRelPos().x + longRow->elements[0]->getSize().x, 627.0f);
	// Every slider's value label holds the real value after the first layout.
	for (const Entry &entry : menu->getEntries()) {
		if (entry.kind != RovaOptionsMenu::ENTRY_KIND_SLIDER || entry.cvar == nullptr) continue;
		// In slider rows element 1 is the slider and element 2 the value label, and the casts in
		// these tests rely on that order. The std::string operand makes this a comparison of the
		// text rather than of pointers.
		EXPECT_NE(static_cast<CBaseUILabel *>(entry.elements[2])->getText().toUtf8(), std::string("8.81")) << nameOf(entry);
	}
}

TEST_F(RovaOptionsMenuTest, SearchKeepsMatchingRowsUnderTheirSectionAndSubsection) {
	RovaHeadless game(environmentFor(2));
	RovaOptionsMenu *menu = game.app->getOptionsMenu();
	menu->setVisible(true);

	typeText(menu, "vsync");
	// There is no layout call between typing and this check, so each character has to refilter the
	// rows by itself. The section and subsection titles stay although they do not contain the
	// word, which tells the user where the row belongs.
	EXPECT_EQ(shownRows(menu), (std::vector<std::string>{"Graphics", "Renderer", "VSync"}));

	// A word only a subsection's tags hold shows that subsection whole.
	KeyboardEvent escape(KEY_ESCAPE);
	// Escape with text in the search clears the text and consumes the event, but leaves the screen
	// open. The last step of this test covers the other case, an empty search.
	menu->onKeyDown(escape);
	EXPECT_TRUE(escape.isConsumed());
	EXPECT_EQ(menu->getSearchString().length(), 0);
	EXPECT_TRUE(menu->isVisible());
	typeText(menu, "scroll");
	std::vector<std::string> shown = shownRows(menu);
	// The section's title holds no match of its own, so the subsection heads the list.
	ASSERT_GE(shown.size(), 3u);
	EXPECT_EQ(shown[0], "Mouse");
	EXPECT_EQ(shown[1], "Sensitivity:");
	EXPECT_NE(std::find(shown.begin(), shown.end(), "Cursor ripples"), shown.end());
	EXPECT_EQ(std::find(shown.begin(), shown.end(), "Left Click"), shown.end());

	// A section title shows every row of its section; nothing matching shows nothing.
	KeyboardEvent clear(KEY_ESCAPE);
	menu->onKeyDown(clear);
	// Typed in capitals while the title is "Bullshit", so this also checks that the search ignores
	// case.
	typeText(menu, "BULLSHIT");
	EXPECT_EQ(shownRows(menu), (std::vector<std::string>{"Bullshit", "Why", "Rainbow Circles", "Rainbow Sliders",
	                                                    "Rainbow Numbers", "SliderBreak Epilepsy", "Draw 300s"}));
	// A new event for each press, since the earlier one is already marked as consumed.
	KeyboardEvent clear2(KEY_ESCAPE);
	menu->onKeyDown(clear2);
	typeText(menu, "qqqzzz");
	EXPECT_TRUE(shownRows(menu).empty());

	// Backspace takes one character; Escape on an empty search leaves the screen.
	KeyboardEvent back(KEY_BACKSPACE);
	menu->onKeyDown(back);
	EXPECT_EQ(std::string(menu->getSearchString().toUtf8()), "qqqzz");
	KeyboardEvent clear3(KEY_ESCAPE);
	// This press only removes the remaining "qqqzz"; it takes the next one, on an empty search, to
	// hide the menu.
	menu->onKeyDown(clear3);
	KeyboardEvent leave(KEY_ESCAPE);
	menu->onKeyDown(leave);
	EXPECT_FALSE(menu->isVisible());
}

TEST_F(RovaOptionsMenuTest, SubmitScoresRowShowsOnlyWhileTheServerLeavesTheChoice) {
	RovaHeadless game(environmentFor(2));
	RovaOptionsMenu *menu = game.app->getOptionsMenu();
	// The policy is a plain field of a global session that outlives this game, so it is put back
	// by hand at the end. The check in the loop is an EXPECT, which does not return early, so the
	// restoring line is still reached.
	const int before = parlo.score_submission_policy;
	for (int policy : {1, 0, 2}) {
		parlo.score_submission_policy = policy;
		// The show condition is evaluated during layout, so the row would keep its old state
		// without this call.
		menu->updateLayout();
		const std::vector<std::string> shown = shownRows(menu);
		// Comparing the two truth values covers both directions: policies 1 and 0 need the row to
		// be absent, 2 needs it to be present.
		EXPECT_EQ(std::find(shown.begin(), shown.end(), "Submit scores") != shown.end(), policy == 2) << policy;
	}
	parlo.score_submission_policy = before;
}

TEST_F(RovaOptionsMenuTest, SliderCallbacksRoundStoreAndLabel) {
	RovaHeadless game(environmentFor(2));
	RovaOptionsMenu *menu = game.app->getOptionsMenu();
	menu->updateLayout();
	// value is what the slider is set to, stored what the setting must hold afterwards, label what
	// the row must show. Rounding differs by row: 0.125 is kept to two decimals as 0.13, 12.4
	// becomes 12, and 143.6 becomes 144. The dim keeps 0.5 and only its label turns into a
	// percentage.
	struct Case {
		const char *row;
		const char *setting;
		float value;
		float stored;
		const char *label;
	};
	const Case cases[] = {
	    {"Slider Border Size", "rova_slider_border_size_multiplier", 0.125f, 0.13f, "0.13"},
	    {"Background Dim:", "rova_background_dim", 0.5f, 0.5f, "50%"},
	    {"Universal Offset:", "rova_universal_offset", 12.4f, 12.0f, "12 ms"},
	    {"FPS Limiter:", "fps_max", 143.6f, 144.0f, "144"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.row);
		// Sets the setting to the value it already has, just to have it restored at the end of the
		// pass, after the slider and the reset button have changed it.
		ScopedConVar keep(c.setting, cvar(c.setting)->getFloat());
		const Entry *entry = rowNamed(menu, c.row);
		ASSERT_NE(entry, nullptr);
		auto *slider = static_cast<CBaseUISlider *>(entry->elements[1]);
		slider->setValue(c.value, false, true);
		EXPECT_FLOAT_EQ(cvar(c.setting)->getFloat(), c.stored);
		EXPECT_EQ(std::string(static_cast<CBaseUILabel *>(entry->elements[2])->getText().toUtf8()), c.label);
		// The button is enabled only while the setting differs from its default, so a new case
		// needs a stored value other than the default.
		EXPECT_TRUE(entry->resetButton->isEnabled());
		entry->resetButton->onClicked();
		EXPECT_FLOAT_EQ(cvar(c.setting)->getFloat(), cvar(c.setting)->getDefaultFloat());
		EXPECT_FALSE(entry->resetButton->isEnabled());
	}
}

TEST_F(RovaOptionsMenuTest, SliderQualityFollowsHigherQualitySliders) {
	RovaHeadless game(environmentFor(2));
	RovaOptionsMenu *menu = game.app->getOptionsMenu();
	CBaseUISlider *quality = menu->getSliderQualitySlider();
	ASSERT_NE(quality, nullptr);
	ScopedConVar keepQuality("rova_options_slider_quality", 0.0f);
	{
		// Limited to this block on purpose: leaving it puts the setting back to its earlier value,
		// expected to be off, and that change is what the checks after the block look at.
		ScopedConVar high("rova_options_high_quality_sliders", 1.0f);
		EXPECT_TRUE(quality->isEnabled());
		quality->setValue(0.49f, false, true);
		const Entry *entry = rowNamed(menu, "Slider Quality");
		EXPECT_EQ(std::string(static_cast<CBaseUILabel *>(entry->elements[2])->getText().toUtf8()), "49");
		quality->setValue(0.5f, false, true);
		// The warning mark starts at exactly one half: 0.49 shows "49", 0.5 shows "50 !". The
		// separation checked next is 0.5 + 2.5 x 0.5 = 1.75.
		EXPECT_EQ(std::string(static_cast<CBaseUILabel *>(entry->elements[2])->getText().toUtf8()), "50 !");
		EXPECT_FLOAT_EQ(cvar("rova_slider_curve_points_separation")->getFloat(), 0.5f + 2.5f * 0.5f);
	}
	// Off again: the row greys out and its setting returns to the default.
	EXPECT_FALSE(quality->isEnabled());
	// The slider had left this setting at 0.5, and the guard above restores it only when the test
	// ends, so the 0 comes from switching the option off.
	EXPECT_FLOAT_EQ(cvar("rova_options_slider_quality")->getFloat(), 0.0f);
}

TEST_F(RovaOptionsMenuTest, CheckboxResetFadesAndResetAllActsOnTheFourthPress) {
	RovaHeadless game(environmentFor(2));
	RovaOptionsMenu *menu = game.app->getOptionsMenu();
	ScopedConVar draw("rova_circle_rainbow", 0.0f);
	ScopedConVar folder("rova_folder", std::string("/songs/"));
	menu->updateLayout();
	const Entry *entry = rowNamed(menu, "Rainbow Circles");
	ASSERT_NE(entry, nullptr);
	auto *checkbox = static_cast<CBaseUICheckbox *>(entry->elements[0]);
	checkbox->setChecked(true, true);
	EXPECT_TRUE(cvar("rova_circle_rainbow")->getBool());
	EXPECT_TRUE(entry->resetButton->isEnabled());
	// The fade takes 0.15 s.
	for (int i = 0; i < 12; i++) game.frame();
	EXPECT_FLOAT_EQ(entry->resetButton->getFadeAnimation(), 1.0f);

	const Entry *resetAll = rowNamed(menu, "Reset all settings");
	ASSERT_NE(resetAll, nullptr);
	auto *button = static_cast<CBaseUIButton *>(resetAll->elements[0]);
	for (int press = 1; press <= 3; press++) {
		button->onClicked();
		// Presses one to three must change nothing. The setting was turned on through the checkbox
		// above, so a reset that came too early would show here.
		EXPECT_TRUE(cvar("rova_circle_rainbow")->getBool()) << press;
	}
	button->onClicked();
	EXPECT_FALSE(cvar("rova_circle_rainbow")->getBool());
	// The checkbox has to follow the setting back, not just the setting itself.
	EXPECT_FALSE(checkbox->isChecked());
	// A text box row has no reset button and keeps its value.
	EXPECT_EQ(std::string(cvar("rova_folder")->getString().toUtf8()), "/songs/");
}

TEST_F(RovaOptionsMenuTest, LoginBoxesWriteTheirSettingsEveryFrameAndThePasswordIsMasked) {
	RovaHeadless game(environmentFor(2));
	RovaOptionsMenu *menu = game.app->getOptionsMenu();
	ScopedConVar name("name", std::string("guest"));
	ScopedConVar password("mp_password", std::string(""));
	ScopedConVar server("mp_server", std::string("127.0.0.1"));
	menu->setVisible(true);
	menu->getNameTextbox()->setText("lumen");
	menu->getPasswordTextbox()->setText("hunter2");
	menu->getServerTextbox()->setText("127.0.0.1:13381");
	// The boxes are copied into their settings during a frame, so nothing is checked before this
	// one has run. The guards above put the old settings back when the test ends.
	game.frame();
	EXPECT_EQ(std::string(cvar("name")->getString().toUtf8()), "lumen");
	EXPECT_EQ(std::string(cvar("mp_password")->getString().toUtf8()), "hunter2");
	EXPECT_EQ(std::string(cvar("mp_server")->getString().toUtf8()), "127.0.0.1:13381");
	// One asterisk for each of the password's seven characters, while the setting checked above
	// holds the plain text.
	EXPECT_EQ(std::string(menu->getPasswordTextbox()->getVisibleText().toUtf8()), "*******");
	EXPECT_EQ(std::string(menu->getLogInButton()->getText().toUtf8()), "Log in");

	// Tab moves from the name box to the password box.
	menu->getNameTextbox()->focus(true);
	KeyboardEvent tab(KEY_TAB);
	menu->onKeyDown(tab);
	EXPECT_TRUE(tab.isConsumed());
	EXPECT_FALSE(menu->getNameTextbox()->isActive());
	EXPECT_TRUE(menu->getPasswordTextbox()->isActive());
	menu->getPasswordTextbox()->stealFocus();
	menu->setVisible(false);
}

TEST_F(RovaOptionsMenuTest, HidingMidSwingContinuesFromTheCurrentValue) {
	RovaHeadless game(environmentFor(2));
	RovaOptionsMenu *menu = game.app->getOptionsMenu();
	menu->setVisible(true);
	// Six frames of 0.01 s stop the opening swing at 0.06 s, which the two checks below confirm is
	// neither its start nor its end.
	for (int i = 0; i < 6; i++) game.frame(0.01);
	const float partway = menu->getAnimation();
	EXPECT_GT(partway, 0.0f);
	EXPECT_LT(partway, 1.0f);
	menu->setVisible(false);
	// Hiding runs for partway x 0.25 s.
	for (int i = 0; i < static_cast<int>(partway * 25.0f) + 2; i++) game.frame(0.01);
	// If partway were 0.6, hiding would take 0.15 s and the loop would run 15 + 2 = 17 frames; the
	// two extra make up for the fraction lost in the cast. A hide that started again from 1 would
	// need 25 frames and still be above 0 here.
	EXPECT_FLOAT_EQ(menu->getAnimation(), 0.0f);
}

class BrowserEnvironment : public RovaTestEnvironment {
public:
	// Records the address instead of starting a browser, so the test can see both what was opened
	// and that nothing was.
	void openURLInDefaultBrowser(EngineString url) override { opened.push_back(url.toUtf8()); }
	std::vector<std::string> opened;
};

TEST_F(RovaOptionsMenuTest, LinkButtonsOpenOnlyTheAddressTheirSettingHolds) {
	auto *browser = new BrowserEnvironment();
	RovaHeadless game(browser);
	RovaOptionsMenu *menu = game.app->getOptionsMenu();
	const Entry *download = rowNamed(menu, "Download rova! and get some beatmaps!");
	const Entry *guide = rowNamed(menu, "Manually manage beatmap files?");
	ASSERT_NE(download, nullptr);
	ASSERT_NE(guide, nullptr);
	static_cast<CBaseUIButton *>(download->elements[0])->onClicked();
	static_cast<CBaseUIButton *>(guide->elements[0])->onClicked();
	EXPECT_TRUE(browser->opened.empty());
	ScopedConVar page("rova_options_beatmap_guide_url", std::string("http://127.0.0.1/guide"));
	static_cast<CBaseUIButton *>(guide->elements[0])->onClicked();
	// The exact list also shows that the two clicks made before the setting had an address left
	// nothing behind.
	EXPECT_EQ(browser->opened, (std::vector<std::string>{"http://127.0.0.1/guide"}));
}

} // namespace

namespace {

TEST_F(RovaOptionsMenuTest, ACapturedKeyAndACharacterRightAfterItNeverReachTheSearch) {
	RovaHeadless game(environmentFor(2));
	RovaOptionsMenu *menu = game.app->getOptionsMenu();
	ScopedConVar binding("rova_key_left_click", cvar("rova_key_left_click")->getFloat());
	menu->setVisible(true);
	game.frame();
	const Entry *row = rowNamed(menu, "Left Click");
	ASSERT_NE(row, nullptr);
	static_cast<CBaseUIButton *>(row->elements[1])->onClicked();

	// The notification overlay captures the key and hands it to the menu.
	ASSERT_TRUE(game.app->getNotificationOverlay()->isWaitingForKey());
	KeyboardEvent key('K');
	game.app->getNotificationOverlay()->onKeyDown(key);
	EXPECT_FALSE(game.app->getNotificationOverlay()->isWaitingForKey());
	EXPECT_FLOAT_EQ(cvar("rova_key_left_click")->getFloat(), static_cast<float>('K'));
	// Pressing a key brings a key-down and then a character. The overlay has already closed when
	// the character arrives, so the menu itself has to hold it back, or binding a key would start
	// a search.
	typeText(menu, "k");
	EXPECT_EQ(menu->getSearchString().length(), 0);

	// A tenth of a second later typing searches again.
	for (int i = 0; i < 8; i++) game.frame(0.02);
	// Eight frames of 0.02 s are 0.16 s, past the tenth of a second during which characters are
	// ignored.
	typeText(menu, "k");
	EXPECT_EQ(std::string(menu->getSearchString().toUtf8()), "k");
	menu->setVisible(false);
}

} // namespace

namespace {

// The preference lists the speed cells' states the other way round; a speed mod that is on keeps
// the variant the player picked, and its partner cell mirrors it.
TEST_F(RovaOptionsMenuTest, PreferringNightcoreKeepsTheChosenSpeedVariantOnBothCells) {
	RovaHeadless game(environmentFor(2));
	RovaOptionsMenu *menu = game.app->getOptionsMenu();
	RovaModSelector *selector = game.app->getModSelector();
	ScopedConVar enjoyer("nightcore_enjoyer", 0.0f);
	// Run after the preference is set to 0 and before the mods are reset, so the cells start from
	// the state that belongs to that preference.
	selector->updateButtons(false);
	selector->resetMods();
	const Entry *entry = rowNamed(menu, "Prefer Nightcore over Double Time");
	ASSERT_NE(entry, nullptr);
	auto *checkbox = static_cast<CBaseUICheckbox *>(entry->elements[0]);
	RovaUIModSelectorModButton *dt = selector->getModButtonDoubletime();
	RovaUIModSelectorModButton *ht = selector->getModButtonHalftime();
	const auto shown = [](const RovaUIModSelectorModButton *b) { return std::string(b->getActiveModName().toUtf8()); };

	struct Case {
		const char *clicks;  // the DT cell's state before the toggle
		bool prefer;
		const char *dtShown, *htShown;
	};
	const Case cases[] = {
	    {"dt", true, "dt", "ht"},
	    {"nc", true, "nc", "dc"},
	    {"dt", false, "dt", "ht"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.clicks) + (c.prefer ? " preferring" : " not preferring"));
		// Set to the opposite value first, so that the call after the clicks is a real change in
		// every case.
		checkbox->setChecked(!c.prefer, true);
		// From the reset state, the loop below clicks the cell through its states until it is on
		// and shows the wanted variant. It has no other exit, so clicks must name a variant the
		// cell can reach.
		selector->resetMods();
		while (shown(dt) != c.clicks || !dt->isOn()) dt->onClicked();
		checkbox->setChecked(c.prefer, true);
		EXPECT_EQ(cvar("nightcore_enjoyer")->getBool(), c.prefer);
		EXPECT_TRUE(dt->isOn());
		EXPECT_EQ(shown(dt), c.dtShown);
		// The partner cell is never clicked, so what it shows comes from mirroring: "nc" on one
		// side goes with "dc" on the other, "dt" with "ht".
		EXPECT_EQ(shown(ht), c.htShown);
	}
}

TEST_F(RovaOptionsMenuTest, ACursorSizeBelowFifteenHundredthsDrawsTheMouseCrosshair) {
	RovaHeadless game(environmentFor(2));
	RovaOptionsMenu *menu = game.app->getOptionsMenu();
	menu->setVisible(true);
	for (int i = 0; i < 30; i++) game.frame();
	const Entry *entry = rowNamed(menu, "Cursor Size:");
	ASSERT_NE(entry, nullptr);
	// Found by type instead of a fixed index, so the test does not depend on where the slider sits
	// in this row.
	CBaseUISlider *slider = nullptr;
	for (CBaseUIElement *e : entry->elements)
		if (auto *s = dynamic_cast<CBaseUISlider *>(e)) slider = s;
	ASSERT_NE(slider, nullptr);

	// The crosshair's lines reach the screen's edges from the cursor.
	const auto crosshairLines = [&](float size) {
		slider->setValue(size, false, false);
		// A new recorder for each size, so lines from the previous draw are not counted again.
		RecordingGraphics g;
		menu->draw(&g);
		size_t n = 0;
		// A line counts when its recorded text has a coordinate starting with -1, just outside the
		// screen's edge. The zero expected at 0.15 also shows that the rest of the menu draws no
		// such line.
		for (const std::string &line : g.named("line"))
			if (line.find(" -1") != std::string::npos) n++;
		return n;
	};
	EXPECT_GT(crosshairLines(0.1f), 0u);
	// The limit itself is excluded: 0.15 already draws no crosshair.
	EXPECT_EQ(crosshairLines(0.15f), 0u);
	menu->setVisible(false);
}

}  // namespace

namespace {

// Writes down what the resolution rows ask of the window.
class WindowRecordingEnvironment : public RovaTestEnvironment {
public:
	// Keeps only the latest request, as text, and leaves the window size alone. The string stays
	// empty until the first call.
	void setWindowSize(int width, int height) override { sized = std::to_string(width) + "x" + std::to_string(height); }
	void disableFullscreen() override { fullscreen = false; }
	std::string sized;
};

TEST_F(RovaOptionsMenuTest, TheResolutionListFitsTheMonitorAddsCustomSizesAndAPickResizes) {
	auto *environment = new WindowRecordingEnvironment();
	environment->os = 2;
	environment->nativeScreenSize = Vector2(1920.0f, 1080.0f);
	RovaHeadless game(environment);
	RovaOptionsMenu *menu = game.app->getOptionsMenu();
	// Makes 1280x720 the current size, which is the entry the list is expected to show in green.
	menu->onResolutionChange(Vector2(1280.0f, 720.0f));

	std::filesystem::create_directories("cfg");
	{
		// The inner block closes the stream, and so flushes it, before the menu reads the file.
		std::ofstream custom("cfg/customres.cfg");
		// One line for each outcome: the first is dropped for its comment, the second for being
		// too small, and the third is kept although it is larger than the monitor.
		custom << "1000x700 // note\n300x200\n2500x2000\n";
	}
	menu->onResolutionSelect();
	std::filesystem::remove("cfg/customres.cfg");

	std::vector<std::string> texts;
	std::string green;
	for (CBaseUIElement *e : menu->getContextMenu()->getContainer()->getElements()) {
		auto *button = dynamic_cast<CBaseUIButton *>(e);
		if (button == nullptr || !button->isVisible()) continue;
		texts.push_back(button->getText().toUtf8());
		// Green texts are joined together, so a second highlighted entry would break the
		// comparison below just as a missing one would.
		if (button->getTextColor() == 0xff00ff00) green += button->getText().toUtf8();
	}
	ASSERT_FALSE(texts.empty());
	EXPECT_EQ(texts.front(), "800x600");
	// The monitor's own size ends the built-in part, and the single accepted custom size follows
	// it as the last entry.
	EXPECT_EQ(texts[texts.size() - 2], "1920x1080");
	EXPECT_EQ(texts.back(), "2500x2000");
	EXPECT_EQ(green, "1280x720");

	// Windowed, a pick resizes the window; in fullscreen it sets the render resolution.
	menu->onResolutionSelected("1600x900", -1);
	EXPECT_EQ(environment->sized, "1600x900");
	environment->fullscreen = true;
	menu->onResolutionSelected("1024x768", -1);
	EXPECT_EQ(std::string(cvar("rova_resolution")->getString().toUtf8()), "1024x768");
	// Still the size from the windowed pick, so the fullscreen pick did not touch the window.
	EXPECT_EQ(environment->sized, "1600x900");
}

}  // namespace
