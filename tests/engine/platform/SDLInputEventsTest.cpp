// SDL input events pushed through SDL's queue and handed to a recording stand-in for the engine.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/SDLInputEvents.h"

namespace {

// Has the engine's input entry points and writes down each call.
struct RecordingEngine {
	// One entry per call, in call order, so a test compares the whole sequence at once.
	std::vector<std::string> calls;

	void onKeyboardKeyDown(int key) { calls.push_back("keydown " + std::to_string(key)); }
	void onKeyboardKeyUp(int key) { calls.push_back("keyup " + std::to_string(key)); }
	void onKeyboardChar(int unit) { calls.push_back("char " + std::to_string(unit)); }
	void onMouseLeftChange(bool down) { calls.push_back(std::string("left ") + (down ? "down" : "up")); }
	void onMouseRightChange(bool down) { calls.push_back(std::string("right ") + (down ? "down" : "up")); }
	void onMouseMiddleChange(bool down) { calls.push_back(std::string("middle ") + (down ? "down" : "up")); }
	void onMouseButton4Change(bool down) { calls.push_back(std::string("button4 ") + (down ? "down" : "up")); }
	void onMouseButton5Change(bool down) { calls.push_back(std::string("button5 ") + (down ? "down" : "up")); }
	void onMouseWheelVertical(int delta) { calls.push_back("wheel " + std::to_string(delta)); }
	void onMouseWheelHorizontal(int delta) { calls.push_back("hwheel " + std::to_string(delta)); }
	// The two flags are written as digits with no space between them: a relative move of 10, -4
	// outside the virtual desktop gives "raw 10 -4 00".
	void onMouseRawMove(int dx, int dy, bool absolute, bool virtualDesktop) {
		calls.push_back("raw " + std::to_string(dx) + " " + std::to_string(dy) + " " + std::to_string(absolute) +
		                std::to_string(virtualDesktop));
	}
};

// Tests queue events with the helpers below, then call drain() and compare the calls it returns.
struct SDLInputEventsFixture : ::testing::Test {
	void SetUp() override {
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
		// Starting SDL can queue events of its own; the tests must see only what they push.
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	}
	void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

	// SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a negative
	// value on error. A failed assertion leaves only this helper, not the calling test.
	void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

	void key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode) {
		SDL_Event e{};
		e.type = type;
		e.key.keysym.sym = sym;
		e.key.keysym.scancode = scancode;
		push(e);
	}
	void text(const char *utf8) {
		SDL_Event e{};
		e.type = SDL_TEXTINPUT;
		// The event starts zeroed and the last byte is never written, so the text stays
		// terminated. Longer text is cut.
		std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
		push(e);
	}
	// mouseId 0 acts as an ordinary mouse; SDL_TOUCH_MOUSEID marks a press that SDL made from a
	// touch.
	void button(Uint32 type, Uint8 which, Uint32 mouseId = 0) {
		SDL_Event e{};
		e.type = type;
		e.button.button = which;
		e.button.which = mouseId;
		push(e);
	}
	void wheel(int y, float preciseY, int x = 0, float preciseX = 0.0f) {
		SDL_Event e{};
		e.type = SDL_MOUSEWHEEL;
		e.wheel.y = y;
		e.wheel.preciseY = preciseY;
		e.wheel.x = x;
		e.wheel.preciseX = preciseX;
		push(e);
	}

	// Pumps the queue and dispatches what comes out, the way the event loop does.
	std::vector<std::string> drain(bool filterTouch = false) {
		// A fresh recorder each time, so a second drain() in a test returns only the calls made
		// since the first.
		RecordingEngine target;
		SDL_Event e;
		while (SDL_PollEvent(&e)) SDLInputEvents::dispatch(e, target, filterTouch);
		return target.calls;
	}
};

} // namespace

TEST_F(SDLInputEventsFixture, KeysArriveAsVirtualKeyCodesAndTextAsUtf16Units) {
	key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
	key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
	// The four bytes are U+1F600, which becomes the surrogate pair D83D DE00, or 55357 and 56832
	// in the calls below.
	text("A\xF0\x9F\x98\x80"); // one letter and one character outside the BMP
	key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A);
	// Left shift was pressed and right shift is released: both give 16, and a release needs no
	// matching press.
	key(SDL_KEYUP, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT);
	key(SDL_KEYDOWN, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN); // a key without a code sends nothing
	EXPECT_EQ(drain(), (std::vector<std::string>{"keydown 16", "keydown 65", "char 65", "char 55357", "char 56832",
	                                             "keyup 65", "keyup 16"}));
}

TEST_F(SDLInputEventsFixture, MouseButtonsAlsoTakeTheKeyboardPath) {
	const struct {
		Uint8 button;
		const char *name;
		int key;
	} cases[] = {
	    {SDL_BUTTON_LEFT, "left", 1},     {SDL_BUTTON_RIGHT, "right", 2}, {SDL_BUTTON_MIDDLE, "middle", 4},
	    {SDL_BUTTON_X1, "button4", 5},    {SDL_BUTTON_X2, "button5", 6},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		button(SDL_MOUSEBUTTONDOWN, c.button);
		button(SDL_MOUSEBUTTONUP, c.button);
		// The mouse call comes first and the key call second, for the press as well as the
		// release.
		EXPECT_EQ(drain(), (std::vector<std::string>{std::string(c.name) + " down", "keydown " + std::to_string(c.key),
		                                             std::string(c.name) + " up", "keyup " + std::to_string(c.key)}));
	}
}

TEST_F(SDLInputEventsFixture, TouchPressesAreDroppedOnlyWhileFilteredAndReleasesAlwaysPass) {
	button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
	button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
	button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, SDL_TOUCH_MOUSEID);
	// Only the left press is missing. The middle press passes even while filtered, and the release
	// gets through although its press was dropped.
	EXPECT_EQ(drain(true), (std::vector<std::string>{"left up", "keyup 1", "middle down", "keydown 4"}));

	button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, SDL_TOUCH_MOUSEID);
	EXPECT_EQ(drain(false), (std::vector<std::string>{"right down", "keydown 2"}));
}

TEST_F(SDLInputEventsFixture, WheelTurnsArriveOneEventEachAt120PerNotch) {
	wheel(1, 1.0f);
	wheel(1, 1.0f);
	// Three notches in one event give one call of -3 * 120 = -360, while the two single notches
	// above stay two calls.
	wheel(-3, -3.0f);
	// A purely horizontal turn makes no "wheel 0" call.
	wheel(0, 0.0f, 1, 1.0f);
	EXPECT_EQ(drain(), (std::vector<std::string>{"wheel 120", "wheel 120", "wheel -360", "hwheel 120"}));
}

TEST_F(SDLInputEventsFixture, MotionOutsideRelativeModeIsNoRawInputAndOtherEventsAreNotInput) {
	SDL_Event motion{};
	motion.type = SDL_MOUSEMOTION;
	motion.motion.xrel = 10;
	motion.motion.yrel = -4;
	push(motion);
	EXPECT_TRUE(drain().empty());

	SDL_Event quit{};
	quit.type = SDL_QUIT;
	RecordingEngine target;
	// Dispatched directly because drain() discards the return value. Quit is refused, while motion
	// counts as input even when it leads to no engine call.
	EXPECT_FALSE(SDLInputEvents::dispatch(quit, target));
	EXPECT_TRUE(SDLInputEvents::dispatch(motion, target));
}
