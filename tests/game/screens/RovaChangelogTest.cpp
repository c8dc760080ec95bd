// The changelog and the editor placeholder: the built-in history and its colours, the layout and
// its scroll size, change lines that open a web address, and both screens' way back to the main
// menu. Headless, with the application object.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine.h"
#include "Rova.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "screens/RovaChangelog.h"
#include "screens/RovaEditor.h"
#include "screens/RovaMainMenu.h"
#include "support/LogCapture.h"
#include "support/RovaTestSupport.h"
#include "ui/RovaNotificationOverlay.h"

namespace {

// Writes down the addresses the game asks the system browser to open.
class BrowserEnvironment : public RovaTestEnvironment {
public:
	// Only stores the address, in call order, so a test can compare the list and no real browser
	// starts.
	void openURLInDefaultBrowser(EngineString url) override { opened.push_back(url.toUtf8()); }
	std::vector<std::string> opened;
};

class RovaChangelogTest : public ::testing::Test {
protected:
	// Members are built in declaration order, so environment has to stay declared above game,
	// which is constructed from it.
	RovaChangelogTest() : environment(new BrowserEnvironment()), game(environment) {}
	RovaChangelog *changelog() const { return game.app->getChangelog(); }

	BrowserEnvironment *environment;
	RovaHeadless game;
};

TEST_F(RovaChangelogTest, TenVersionsNewestFirstTheCurrentOneInGreen) {
	const std::vector<RovaChangelog::Entry> &entries = changelog()->getEntries();
	ASSERT_EQ(entries.size(), 10u);
	const std::string current = entries[0].title->getText().toUtf8();
	// Searching backwards from position 0 can match only at the very start, so this is a prefix
	// test. The date of the newest version is left open; only its brackets are checked.
	EXPECT_EQ(current.rfind("34.09 (", 0), 0u) << current;
	EXPECT_EQ(current.back(), ')');
	EXPECT_EQ(std::string(entries[1].title->getText().toUtf8()), "34.08 (2024-03-30)");
	EXPECT_EQ(std::string(entries[9].title->getText().toUtf8()), "34.00 (2024-02-16)");

	// Expected number of change lines per version, newest first. Empty lines count too: the last
	// version's 10 are five with text and five empty ones.
	const size_t counts[] = {9, 8, 2, 1, 7, 7, 1, 9, 11, 10};
	for (size_t i = 0; i < entries.size(); i++) {
		SCOPED_TRACE(entries[i].title->getText().toUtf8());
		EXPECT_EQ(entries[i].lines.size(), counts[i]);
		const Color text = i == 0 ? 0xffffffff : 0xff888888;
		for (CBaseUIButton *line : entries[i].lines) {
			EXPECT_EQ(line->getTextColor(), text);
			const std::string t = line->getText().toUtf8();
			// Empty lines are allowed as spacing, so the dash is asked for only where there is
			// text.
			if (!t.empty()) {
				EXPECT_EQ(t.rfind("- ", 0), 0u) << t;
			}
		}
	}
	EXPECT_EQ(std::string(entries[0].lines[0]->getText().toUtf8()), "- Added replay viewer");
	EXPECT_EQ(std::string(entries[0].lines[8]->getText().toUtf8()), "- Updated protocol and database version to b20240411.1");
	// The oldest version ends in five empty lines.
	for (size_t k = 5; k < 10; k++) EXPECT_EQ(entries[9].lines[k]->getText().length(), 0);
}

TEST_F(RovaChangelogTest, ShowingLaysTheHistoryOutAndTheScrollSizeFollowsItsContent) {
	game.app->toggleChangelog();
	// The toggle is followed by one frame before the visibility of both screens is read.
	game.frame();
	ASSERT_TRUE(changelog()->isVisible());
	ASSERT_FALSE(game.app->getMainMenu()->isVisible());

	// Takes the screen size the layout should fit. The scale is read again on every call, because
	// the second call runs at another resolution.
	const auto check = [&](float width, float height) {
		const float s = Rova::getUIScale(game.app);
		// The view is 2 larger than the screen in both directions.
		EXPECT_FLOAT_EQ(changelog()->getScrollView()->getSize().x, width + 2);
		EXPECT_FLOAT_EQ(changelog()->getScrollView()->getSize().y, height + 2);
		const RovaChangelog::Entry &first = changelog()->getEntries()[0];
		EXPECT_FLOAT_EQ(first.title->getRelPos().x, 15.0f * s);
		EXPECT_FLOAT_EQ(first.lines[0]->getRelPos().x, 35.0f * s);
		EXPECT_FLOAT_EQ(first.lines[0]->getSize().y, 2.0f * (first.lines[0]->getStringHeight() + 2.0f)) << "twice its text's height";
		// The first change line sits one line height below its title, so the distance grows with
		// the font.
		EXPECT_FLOAT_EQ(first.lines[0]->getRelPos().y, first.title->getRelPos().y + first.lines[0]->getSize().y);
		const RovaChangelog::Entry &second = changelog()->getEntries()[1];
		EXPECT_FLOAT_EQ(second.title->getRelPos().y,
		                first.lines.back()->getRelPos().y + 65.0f * s + second.title->getSize().y);
		// Finds the lowest edge among the container's elements. The scroll size must be that edge
		// plus a margin of 15 scaled units cut to a whole number: at a scale of 1.5, 22.5 becomes
		// 22.
		float bottom = 0.0f;
		for (CBaseUIElement *e : changelog()->getScrollView()->getContainer()->getElements())
			bottom = std::max(bottom, e->getRelPos().y + e->getSize().y);
		EXPECT_FLOAT_EQ(changelog()->getScrollView()->getScrollSize().y, bottom + static_cast<float>(static_cast<int>(15.0f * s)));
	};
	check(1280.0f, 720.0f);

	// The resolution is set before the handler is called by hand, so the stored size and the
	// argument agree when the layout is computed.
	RovaTestAccess::setInternalResolution(Vector2(1920, 1080));
	changelog()->onResolutionChange(Vector2(1920, 1080));
	check(1920.0f, 1080.0f);
	// Set through a static call and not through the fixture, so it is put back here before the
	// screen is closed.
	RovaTestAccess::setInternalResolution(Vector2(1280, 720));

	changelog()->onBack();
	game.frame();
	EXPECT_FALSE(changelog()->isVisible());
	EXPECT_TRUE(game.app->getMainMenu()->isVisible());
}

TEST(RovaChangelogLinks, ALineOpensTheAddressItEndsWith) {
	struct Case {
		const char *line;
		const char *url;
	};
	// The address must lose a closing bracket that follows it. The word "http" without "://" is no
	// link, and neither is another scheme such as ftp; both give an empty string.
	const Case cases[] = {
	    {"- Notes at https://127.0.0.1/notes", "https://127.0.0.1/notes"},
	    {"- Fixed (see http://127.0.0.1/issue/4)", "http://127.0.0.1/issue/4"},
	    {"- Fixed the http client's retries", ""},
	    {"- Fixed ftp://127.0.0.1 links", ""},
	    {"- Nothing to open", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.line);
		EXPECT_EQ(std::string(RovaChangelog::getLinkOfLine(EngineString(c.line)).toUtf8()), c.url);
	}
}

TEST_F(RovaChangelogTest, ClickingALinkLineSaysSoAndOpensTheBrowser) {
	LogCapture log;
	// A button outside the changelog's own list is enough, because the handler takes its address
	// from the text of the button it is given.
	CBaseUIButton link(0, 0, 0, 0, "", "- Notes (https://127.0.0.1/notes)");
	changelog()->onLineClicked(&link);
	ASSERT_EQ(environment->opened, std::vector<std::string>{"https://127.0.0.1/notes"});
	EXPECT_EQ(std::string(game.app->getNotificationOverlay()->getCurrent().text.toUtf8()), "Opening browser, please wait ...");
	EXPECT_TRUE(log.contains("url = https://127.0.0.1/notes\n"));

	CBaseUIButton plain(0, 0, 0, 0, "", "- Fixed the http client");
	changelog()->onLineClicked(&plain);
	// The list was not cleared after the first click, so a size of still 1 means this click opened
	// nothing.
	EXPECT_EQ(environment->opened.size(), 1u);
}

TEST_F(RovaChangelogTest, TheEditorIsAnEmptyScreenWithAWayBack) {
	RovaEditor *editor = game.app->getEditor();
	EXPECT_FALSE(editor->isVisible());
	EXPECT_TRUE(editor->getElements().empty());

	game.app->toggleEditor();
	game.frame();
	EXPECT_TRUE(editor->isVisible());
	EXPECT_FALSE(game.app->getMainMenu()->isVisible());

	LogCapture log;
	// The handler is called directly with a made-up size, and its log line is what shows that the
	// call arrived.
	editor->onResolutionChange(Vector2(1600, 900));
	EXPECT_TRUE(log.contains("RovaEditor::onResolutionChange(1600, 900)\n"));

	editor->onBack();
	game.frame();
	EXPECT_FALSE(editor->isVisible());
	EXPECT_TRUE(game.app->getMainMenu()->isVisible());
}

}  // namespace
