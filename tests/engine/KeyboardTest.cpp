// Keyboard modifier state and the ordered listener chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "KeyboardListener.h"
#include "platform/MessageBoxSink.h"
#include "support/LogCapture.h"

namespace {

// Records what it hears, with the modifier state seen at that moment, and consumes the keys it
// is told to.
class RecordingListener : public KeyboardListener {
public:
	RecordingListener(std::string name, std::vector<std::string> *log, const Keyboard *keyboard)
	    : name(std::move(name)), log(log), keyboard(keyboard) {}

	void onKeyDown(KeyboardEvent &e) override { hear("down", e); }
	void onKeyUp(KeyboardEvent &e) override { hear("up", e); }
	void onChar(KeyboardEvent &e) override { hear("char", e); }

	std::vector<int> consumes;
	bool sawShift = false;

private:
	void hear(const char *kind, KeyboardEvent &e) {
		log->push_back(name + ":" + kind + ":" + std::to_string(e.getKeyCode()));
		sawShift = keyboard->isShiftDown();
		for (int code : consumes)
			if (e == code) e.consume();
	}

	std::string name;
	std::vector<std::string> *log;
	const Keyboard *keyboard;
};

struct KeyboardFixture : ::testing::Test {
	Keyboard keyboard;
	std::vector<std::string> log;
	RecordingListener gui{"gui", &log, &keyboard};
	RecordingListener game{"game", &log, &keyboard};

	void SetUp() override {
		keyboard.addListener(&game);
		keyboard.addListener(&gui, true);
	}
};

} // namespace

TEST_F(KeyboardFixture, ListenerAddedOnTopHearsFirstAndConsumingStopsTheChain) {
	gui.consumes = {'A'};
	keyboard.onKeyDown('A'); // a focused text box takes the key: the game never sees it
	keyboard.onKeyDown('B');
	keyboard.onKeyUp('A');
	EXPECT_EQ(log, (std::vector<std::string>{"gui:down:65", "gui:down:66", "game:down:66", "gui:up:65"}));
}

// Each modifier key sets its flag on key-down and clears it on key-up, before any listener runs,
// even when the first listener consumes the event.
TEST_F(KeyboardFixture, ModifierFlagsFollowTheirKeysBeforeDispatch) {
	struct Case {
		int key;
		bool (Keyboard::*isDown)() const;
	};
	const Case cases[] = {
	    {16, &Keyboard::isShiftDown},
	    {17, &Keyboard::isControlDown},
	    {18, &Keyboard::isAltDown},
	    {91, &Keyboard::isSuperDown},
	};
	gui.consumes = {16, 17, 18, 91};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		keyboard.onKeyDown(c.key);
		EXPECT_TRUE((keyboard.*c.isDown)());
		keyboard.onKeyUp(c.key);
		EXPECT_FALSE((keyboard.*c.isDown)());
	}

	keyboard.onKeyDown(16);
	EXPECT_TRUE(gui.sawShift);
	keyboard.onKeyUp(16);
	EXPECT_FALSE(gui.sawShift);
}

TEST_F(KeyboardFixture, RightSystemKeyAndCharactersChangeNoFlag) {
	keyboard.onKeyDown(92);
	keyboard.onChar(16); // a character that happens to equal the Shift code
	keyboard.onChar(17);
	EXPECT_FALSE(keyboard.isSuperDown());
	EXPECT_FALSE(keyboard.isShiftDown());
	EXPECT_FALSE(keyboard.isControlDown());
	EXPECT_EQ(log.back(), "game:char:17");
}

TEST_F(KeyboardFixture, ResetForgetsModifiersWhoseKeyUpNeverArrives) {
	keyboard.onKeyDown(17);
	keyboard.onKeyDown(18);
	keyboard.onKeyDown(16);
	keyboard.onKeyDown(91);
	keyboard.reset(); // focus lost; the keys are released outside the window
	EXPECT_FALSE(keyboard.isControlDown());
	EXPECT_FALSE(keyboard.isAltDown());
	EXPECT_FALSE(keyboard.isShiftDown());
	EXPECT_FALSE(keyboard.isSuperDown());
}

// A listener appended while an event is dispatched hears that same event; a listener added twice
// hears it twice; removing takes out every entry.
TEST(Keyboard, ListenerListEditsDuringAndBetweenDispatch) {
	Keyboard keyboard;
	std::vector<std::string> log;
	RecordingListener late("late", &log, &keyboard);

	struct Appender : KeyboardListener {
		Keyboard *keyboard;
		KeyboardListener *toAdd;
		void onKeyDown(KeyboardEvent &) override {
			if (toAdd != nullptr) keyboard->addListener(toAdd);
			toAdd = nullptr;
		}
		void onKeyUp(KeyboardEvent &) override {}
		void onChar(KeyboardEvent &) override {}
	} appender;
	appender.keyboard = &keyboard;
	appender.toAdd = &late;

	keyboard.addListener(&appender);
	keyboard.onKeyDown(27);
	EXPECT_EQ(log, (std::vector<std::string>{"late:down:27"}));

	keyboard.addListener(&late);
	log.clear();
	keyboard.onChar('x');
	EXPECT_EQ(log, (std::vector<std::string>{"late:char:120", "late:char:120"}));

	keyboard.removeListener(&late);
	ASSERT_EQ(keyboard.getListeners().size(), 1u);
	EXPECT_EQ(keyboard.getListeners()[0], &appender);
}

TEST(Keyboard, NullListenerShowsTheErrorBoxAndAddsNothing) {
	MessageBoxSink::clear();
	LogCapture capture;
	Keyboard keyboard;
	keyboard.addListener(nullptr);
	keyboard.addListener(nullptr, true);
	EXPECT_TRUE(keyboard.getListeners().empty());
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 2u);
	EXPECT_EQ(boxes[0].kind, MessageBoxSink::Kind::Error);
	EXPECT_EQ(boxes[0].title, "Keyboard Error");
	EXPECT_EQ(boxes[0].message, "addListener(NULL)!");
	EXPECT_TRUE(capture.contains("ERROR: [Keyboard Error] | addListener(NULL)!\n"));
}
