// The text prompt headless inside the real application: a recording callback, keys through the
// engine's keyboard, and a recording screen placed after the prompt in the application's list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "Rova.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUITextbox.h"
#include "screens/RovaPromptScreen.h"
#include "support/RovaTestSupport.h"
#include "ui/RovaUIButton.h"

namespace {

constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;

// A screen that counts its updates and writes down the keys that reach it.
class CountingScreen : public RovaScreen {
public:
	explicit CountingScreen(Rova *app) : RovaScreen(app) { setVisible(true); }
	void update(bool *propagateClicks) override {
		updates++;
		RovaScreen::update(propagateClicks);
	}
	void onKeyDown(KeyboardEvent &e) override { keys.push_back(e.getKeyCode()); }
	int updates = 0;
	std::vector<int> keys;
};

class RovaPromptScreenTest : public ::testing::Test {
protected:
	RovaPromptScreenTest() {
		app = game.app;
		prompt = app->getPromptScreen();
		// Right after the prompt, where every other screen stands.
		std::vector<RovaScreen *> &screens = RovaTestAccess::screens(app);
		behind = new CountingScreen(app);
		screens.insert(screens.begin() + 2, behind);
	}

	// Opens the prompt with a callback that writes down each text and whether the prompt was
	// already hidden when it ran.
	void open(const std::string &message = "Enter the room password:") {
		prompt->prompt(message.c_str(), [this](EngineString text) {
			answers.push_back(text.toUtf8());
			hiddenAtCall.push_back(!prompt->isVisible());
		});
	}
	void type(const std::string &text) {
		for (char c : text) game.engine->getKeyboard()->onChar(static_cast<unsigned char>(c));
	}
	void tap(int key) {
		game.engine->getKeyboard()->onKeyDown(key);
		game.engine->getKeyboard()->onKeyUp(key);
	}

	RovaHeadless game;
	Rova *app = nullptr;
	RovaPromptScreen *prompt = nullptr;
	CountingScreen *behind = nullptr;  // owned by the application
	std::vector<std::string> answers;
	std::vector<bool> hiddenAtCall;
};

TEST_F(RovaPromptScreenTest, OKAndEnterHandTheTextOnceAfterHidingCancelAndEscapeCallNothing) {
	struct Case {
		std::string typed;
		int key;              // 0: a button instead
		bool okButton;
		std::vector<std::string> answers;
	};
	const std::vector<Case> cases = {
	    {"hunter2", KEY_ENTER, false, {"hunter2"}},
	    {"", KEY_ENTER, false, {""}},
	    {"lobby", 0, true, {"lobby"}},
	    {"secret", KEY_ESCAPE, false, {}},
	    {"secret", 0, false, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.typed + " " + std::to_string(c.key));
		answers.clear();
		hiddenAtCall.clear();
		open();
		ASSERT_TRUE(prompt->isVisible());
		type(c.typed);
		EXPECT_EQ(prompt->getTextbox()->getText().toUtf8(), c.typed);
		if (c.key != 0)
			tap(c.key);
		else
			(c.okButton ? prompt->getOKButton() : prompt->getCancelButton())->onClicked();
		EXPECT_FALSE(prompt->isVisible());
		EXPECT_EQ(answers, c.answers);
		EXPECT_EQ(hiddenAtCall, std::vector<bool>(c.answers.size(), true));
		// Nothing typed stays behind in the hidden box.
		EXPECT_TRUE(prompt->getTextbox()->getText().length() == 0);
	}
	// A closed prompt's buttons call nobody again.
	prompt->getOKButton()->onClicked();
	EXPECT_TRUE(answers.empty());
}

TEST_F(RovaPromptScreenTest, WhileOpenTheScreensBehindAreNotUpdatedAndNoKeyGetsPast) {
	game.frame();
	const int before = behind->updates;
	EXPECT_GT(before, 0);

	open();
	game.frame();
	game.frame();
	EXPECT_EQ(behind->updates, before);
	tap('A');
	tap(0x26);
	EXPECT_TRUE(behind->keys.empty());
	EXPECT_EQ(std::string(prompt->getTextbox()->getText().toUtf8()), "") << "a key down is not a typed character";

	tap(KEY_ESCAPE);
	game.frame();
	EXPECT_EQ(behind->updates, before + 1);
	tap('A');
	EXPECT_EQ(behind->keys, (std::vector<int>{'A'}));
}

TEST_F(RovaPromptScreenTest, ASecondPromptReplacesTheMessageAndTheCallbackAndACallbackMayOpenTheNext) {
	std::vector<std::string> first;
	prompt->prompt("Join channel:", [&](EngineString text) { first.push_back(text.toUtf8()); });
	type("abc");
	open("New password:");
	EXPECT_EQ(std::string(prompt->getLabel()->getText().toUtf8()), "New password:");
	EXPECT_TRUE(prompt->getTextbox()->getText().length() == 0);
	type("x");
	tap(KEY_ENTER);
	EXPECT_TRUE(first.empty());
	EXPECT_EQ(answers, (std::vector<std::string>{"x"}));

	// A callback that asks again: the new prompt stays open with its own callback.
	std::vector<std::string> second;
	prompt->prompt("Password:", [&](EngineString text) {
		second.push_back(text.toUtf8());
		if (text.length() == 0) prompt->prompt("Password, please:", [&](EngineString again) { second.push_back(std::string("again ") + again.toUtf8()); });
	});
	tap(KEY_ENTER);
	EXPECT_TRUE(prompt->isVisible());
	EXPECT_EQ(std::string(prompt->getLabel()->getText().toUtf8()), "Password, please:");
	type("ok");
	tap(KEY_ENTER);
	EXPECT_EQ(second, (std::vector<std::string>{"", "again ok"}));
	EXPECT_FALSE(prompt->isVisible());
}

TEST_F(RovaPromptScreenTest, ItIsCentredOnTheScreenAndAResolutionChangeCentresItAgain) {
	open();
	for (const Vector2 size : {Vector2(1280, 720), Vector2(800, 600)}) {
		SCOPED_TRACE(size.x);
		prompt->onResolutionChange(size);
		const float cx = size.x / 2.0f;
		const float cy = size.y / 2.0f;
		EXPECT_EQ(prompt->getSize(), size);
		EXPECT_EQ(prompt->getTextbox()->getPos(), Vector2(cx - 200, cy));
		EXPECT_EQ(prompt->getTextbox()->getSize(), Vector2(400, 40));
		EXPECT_EQ(prompt->getLabel()->getPos(), Vector2(cx - 200, cy - 30));
		EXPECT_EQ(prompt->getOKButton()->getPos(), Vector2(cx - 120, cy + 50));
		EXPECT_EQ(prompt->getCancelButton()->getPos(), Vector2(cx + 10, cy + 50));
		EXPECT_EQ(prompt->getOKButton()->getSize(), Vector2(110, 35));
	}
	EXPECT_FLOAT_EQ(prompt->getLabel()->getSize().x, prompt->getLabel()->getStringWidth() + 2.0f);
}

}  // namespace
