// Input end to end under the test display: xdotool drives the X server, SDL turns that into
// events, the window's input dispatch hands them to the engine, and the engine's keyboard and
// mouse devices see the result.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ConVar.h"
#include "EngineString.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "KeyboardListener.h"
#include "Mouse.h"
#include "MouseListener.h"
#include "platform/NullEnvironment.h"
#include "platform/SDLInputEvents.h"
#include "support/HeadlessEngine.h"
#include "support/PrivateXServer.h"

namespace {

// The cursor and window operations of the environment, on one real SDL window; the rest answers
// as the null environment does.
class SDLCursorEnvironment : public NullEnvironment {
public:
	explicit SDLCursorEnvironment(SDL_Window *window) : window(window) {}

	Vector2 getWindowPos() override {
		int x = 0, y = 0;
		SDL_GetWindowPosition(window, &x, &y);
		return Vector2(static_cast<float>(x), static_cast<float>(y));
	}
	Vector2 getWindowSize() override {
		int w = 0, h = 0;
		SDL_GetWindowSize(window, &w, &h);
		return Vector2(static_cast<float>(w), static_cast<float>(h));
	}
	// Asks the X server, not SDL's event-fed state, so a warp counts from the moment it is made.
	Vector2 getMousePos() override {
		int x = 0, y = 0;
		SDL_GetGlobalMouseState(&x, &y);
		return Vector2(static_cast<float>(x), static_cast<float>(y)) - getWindowPos();
	}
	bool isCursorInWindow() override {
		const Vector2 p = getMousePos(), s = getWindowSize();
		return p.x >= 0 && p.y >= 0 && p.x <= s.x && p.y <= s.y;
	}
	bool isCursorVisible() override { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }
	void setCursorVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
	void setMousePos(int x, int y) override { SDL_WarpMouseInWindow(window, x, y); }

private:
	SDL_Window *window;
};

class KeyRecorder : public KeyboardListener {
public:
	void onKeyDown(KeyboardEvent &e) override { calls.push_back("down " + std::to_string(e.getKeyCode())); }
	void onKeyUp(KeyboardEvent &e) override { calls.push_back("up " + std::to_string(e.getKeyCode())); }
	void onChar(KeyboardEvent &e) override { calls.push_back("char " + std::to_string(e.getCharCode())); }
	std::vector<std::string> calls;
};

class MouseRecorder : public MouseListener {
public:
	void onLeftChange(bool down) override { calls.push_back(std::string("left ") + (down ? "down" : "up")); }
	void onRightChange(bool down) override { calls.push_back(std::string("right ") + (down ? "down" : "up")); }
	void onMiddleChange(bool down) override { calls.push_back(std::string("middle ") + (down ? "down" : "up")); }
	void onButton4Change(bool down) override { calls.push_back(std::string("button4 ") + (down ? "down" : "up")); }
	void onButton5Change(bool down) override { calls.push_back(std::string("button5 ") + (down ? "down" : "up")); }
	void onWheelVertical(int delta) override { calls.push_back("wheel " + std::to_string(delta)); }
	std::vector<std::string> calls;
};

ConVar *cvar(const char *name) { return convar->getConVarByName(name, false); }

void xdotool(const std::string &args) {
	const std::string command = "xdotool " + args;
	ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

Vector2 globalPointer() {
	int x = 0, y = 0;
	SDL_GetGlobalMouseState(&x, &y);
	return Vector2(static_cast<float>(x), static_cast<float>(y));
}

constexpr int kWindowX = 100, kWindowY = 100;

// Each test has an X server of its own: the pointer and the keyboard are the test's alone.
struct InputEndToEnd : ::testing::Test {
	PrivateXServer xserver;
	SDL_Window *window = nullptr;
	HeadlessEngine *engine = nullptr;
	KeyRecorder keys;
	MouseRecorder buttons;

	void SetUp() override {
		const char *driver = std::getenv("SDL_VIDEODRIVER");
		ASSERT_TRUE(driver != nullptr && std::strcmp(driver, "x11") == 0) << "window tests run under scripts/with-xvfb.sh";
		ASSERT_TRUE(xserver.isRunning()) << xserver.error();
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
		window = SDL_CreateWindow("Kelbrin", kWindowX, kWindowY, 640, 480, SDL_WINDOW_SHOWN);
		ASSERT_NE(window, nullptr) << SDL_GetError();
		xdotool("mousemove 420 340"); // the pointer over the window, so it also gets the keys
		SDL_SetWindowInputFocus(window);
		pumpFor(200);

		engine = new HeadlessEngine(new SDLCursorEnvironment(window));
		(*engine)->onFocusGained();
		(*engine)->getKeyboard()->addListener(&keys);
		(*engine)->getMouse()->addListener(&buttons);
		SDL_StartTextInput();
		pumpFor(50);
		keys.calls.clear();
		buttons.calls.clear();
	}

	void TearDown() override {
		for (const char *name : {"mouse_sensitivity", "mouse_raw_input"})
			if (ConVar *c = cvar(name)) c->setValue(c->getDefaultFloat());
		if (SDL_GetRelativeMouseMode()) SDL_SetRelativeMouseMode(SDL_FALSE);
		delete engine;
		if (window != nullptr) SDL_DestroyWindow(window);
		SDL_Quit();
	}

	// What the event loop does: every pending event to the engine.
	void pump() {
		SDL_Event e;
		while (SDL_PollEvent(&e))
			if (engine != nullptr) SDLInputEvents::dispatch(e, *engine->get());
	}
	void pumpFor(int ms) {
		const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(ms);
		while (!SDL_TICKS_PASSED(SDL_GetTicks(), end)) {
			pump();
			SDL_Delay(5);
		}
	}
	// Pumps until the condition holds, for at most two seconds.
	bool pumpUntil(const std::function<bool()> &condition) {
		const Uint32 end = SDL_GetTicks() + 2000;
		while (!condition()) {
			if (SDL_TICKS_PASSED(SDL_GetTicks(), end)) return false;
			pump();
			SDL_Delay(5);
		}
		return true;
	}
	Mouse *mouse() const { return (*engine)->getMouse(); }

	// Puts the pointer at a window position. SDL's pointer query follows its own warps at once;
	// an absolute xdotool move it would notice only with the next relative motion.
	void placePointer(int x, int y) {
		SDL_WarpMouseInWindow(window, x, y);
		pumpFor(50);
		ASSERT_EQ(globalPointer(), Vector2(static_cast<float>(kWindowX + x), static_cast<float>(kWindowY + y)));
	}
};

} // namespace

// Right Control and the right system key go by their X key numbers (105, 134): by name, xdotool
// also presses the left-hand modifier for its mask.
TEST_F(InputEndToEnd, KeysReachTheListenersAsVirtualKeysWithTheirTypedCharacters) {
	xdotool("key a shift+2 105 134 KP_Add bracketleft Escape");
	const std::vector<std::string> expected = {
	    "down 65", "char 97", "up 65",                    // a
	    "down 16", "down 50", "char 64", "up 16", "up 50", // shift+2 types '@'
	    "down 17", "up 17",                                // right Control: the generic code
	    "down 92", "up 92",                                // right system key
	    "down 107", "char 43", "up 107",                   // keypad plus
	    "down 219", "char 91", "up 219",                   // [
	    "down 27", "up 27",                                // Escape types nothing
	};
	EXPECT_TRUE(pumpUntil([&] { return keys.calls.size() >= expected.size(); }));
	pumpFor(50);
	EXPECT_EQ(keys.calls, expected);
}

TEST_F(InputEndToEnd, ModifierHeldWhileFocusIsLostIsForgotten) {
	xdotool("keydown Control_L");
	ASSERT_TRUE(pumpUntil([&] { return (*engine)->getKeyboard()->isControlDown(); }));
	(*engine)->onFocusLost();
	EXPECT_FALSE((*engine)->getKeyboard()->isControlDown());
	xdotool("keyup Control_L");
	pumpFor(50);
}

TEST_F(InputEndToEnd, MouseButtonsReachTheMouseAndTheKeyboardPathAndWheelNotchesAddUp) {
	xdotool("click 1 click 3 click 2 click 8 click 9");
	const std::vector<std::string> expectedButtons = {
	    "left down",  "left up",  "right down",   "right up",   "middle down",
	    "middle up",  "button4 down", "button4 up", "button5 down", "button5 up",
	};
	const std::vector<std::string> expectedKeys = {"down 1", "up 1", "down 2", "up 2", "down 4",
	                                               "up 4",   "down 5", "up 5", "down 6", "up 6"};
	EXPECT_TRUE(pumpUntil([&] { return buttons.calls.size() >= expectedButtons.size(); }));
	EXPECT_EQ(buttons.calls, expectedButtons);
	EXPECT_EQ(keys.calls, expectedKeys);
	EXPECT_FALSE(mouse()->isLeftDown());

	buttons.calls.clear();
	xdotool("click 4 click 4 click 5 click 4");
	EXPECT_TRUE(pumpUntil([&] { return buttons.calls.size() >= 4; }));
	engine->frame();
	EXPECT_EQ(buttons.calls, (std::vector<std::string>{"wheel 120", "wheel 120", "wheel -120", "wheel 120"}));
	EXPECT_EQ(mouse()->getWheelDeltaVertical(), 240);
}

// With a hidden cursor and sensitivity 2, 10 px of pointer motion move the engine's position by
// 20 px, and the pointer is put back under it; the warp's own motion event moves nothing.
TEST_F(InputEndToEnd, SensitivityTwoDoublesPointerMotionAndWarpsThePointerBack) {
	cvar("mouse_sensitivity")->setValue(2.0f);
	placePointer(200, 200);
	engine->frame();
	EXPECT_EQ(mouse()->getPos(), Vector2(200, 200));

	(*engine)->getEnvironment()->setCursorVisible(false);
	xdotool("mousemove_relative 10 0");
	ASSERT_TRUE(pumpUntil([] { return globalPointer() == Vector2(310, 300); }));
	engine->frame();
	EXPECT_EQ(mouse()->getPos(), Vector2(220, 200));
	EXPECT_TRUE(pumpUntil([] { return globalPointer() == Vector2(320, 300); })) << "the pointer was not warped";

	pumpFor(100); // the warp's motion event arrives
	engine->frame();
	EXPECT_EQ(mouse()->getPos(), Vector2(220, 200));
	EXPECT_EQ(mouse()->getDelta(), Vector2());

	xdotool("mousemove_relative -- -5 10");
	ASSERT_TRUE(pumpUntil([] { return globalPointer() == Vector2(315, 310); }));
	engine->frame();
	EXPECT_EQ(mouse()->getPos(), Vector2(210, 220));
}

// Raw input is SDL's relative mode: it switches on while the cursor is hidden and the engine has
// the focus, and the device motion then arrives scaled by the sensitivity.
TEST_F(InputEndToEnd, RawInputRunsThroughRelativeMode) {
	cvar("mouse_raw_input")->setValue(1.0f);
	cvar("mouse_sensitivity")->setValue(2.0f);
	placePointer(200, 200);
	engine->frame();
	EXPECT_EQ(mouse()->getPos(), Vector2(200, 200));

	SDLInputEvents::updateRelativeMode((*engine)->hasFocus(), (*engine)->getEnvironment()->isCursorVisible());
	EXPECT_FALSE(SDL_GetRelativeMouseMode()); // the cursor is still visible

	(*engine)->getEnvironment()->setCursorVisible(false);
	SDLInputEvents::updateRelativeMode((*engine)->hasFocus(), (*engine)->getEnvironment()->isCursorVisible());
	ASSERT_TRUE(SDL_GetRelativeMouseMode());
	pumpFor(100);
	engine->frame();

	const Vector2 before = mouse()->getPos();
	xdotool("mousemove_relative 10 5");
	pumpFor(300);
	engine->frame();
	EXPECT_EQ(mouse()->getRawDelta(), Vector2(20, 10));
	EXPECT_EQ(mouse()->getPos(), before + Vector2(20, 10));

	SDLInputEvents::updateRelativeMode(false, false); // focus lost: the player gets the pointer back
	EXPECT_FALSE(SDL_GetRelativeMouseMode());
}
