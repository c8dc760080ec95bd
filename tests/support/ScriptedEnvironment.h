// A headless environment whose cursor and window a test sets by hand.
//
// The system cursor is a plain position: the test moves it (as the player would), and a warp by
// the engine (setMousePos) moves it too and is recorded. Window, monitor and clip geometry are
// fields. Everything else answers as the null environment does. Installing it sets `env` for the
// object's lifetime.
#pragma once

#include <utility>
#include <vector>

#include "Environment.h"
#include "platform/NullEnvironment.h"

class ScriptedEnvironment : public NullEnvironment {
public:
	ScriptedEnvironment() : previous(env) { env = this; }
	~ScriptedEnvironment() override { env = previous; }

	int getOS() override { return os; }

	Vector2 getWindowPos() override { return windowPos; }
	Vector2 getWindowSize() override { return windowSize; }
	Vector2 getNativeScreenSize() override { return nativeScreenSize; }
	Rect getVirtualScreenRect() override { return virtualScreen; }
	Rect getDesktopRect() override { return desktop; }

	bool isCursorInWindow() override { return cursorInWindow; }
	bool isCursorVisible() override { return cursorVisible; }
	bool isCursorClipped() override { return cursorClipped; }
	Vector2 getMousePos() override { return mouse; }
	Rect getCursorClip() override { return cursorClip; }
	int getCursor() override { return cursor; }
	void setCursor(int shape) override { cursor = shape; }
	void setCursorVisible(bool visible) override { cursorVisible = visible; }
	void setMousePos(int x, int y) override {
		warps.emplace_back(x, y);
		mouse = Vector2(static_cast<float>(x), static_cast<float>(y));
	}
	void setCursorClip(bool clip, Rect rect) override {
		cursorClipped = clip;
		cursorClip = rect;
	}
	bool canWarpAndConfineCursor() override { return canWarp; }

	int os = 2;
	Vector2 windowPos;
	Vector2 windowSize{800.0f, 600.0f};
	Vector2 nativeScreenSize{1920.0f, 1080.0f};
	Rect virtualScreen{0.0f, 0.0f, 3840.0f, 1080.0f};
	Rect desktop{0.0f, 0.0f, 1920.0f, 1080.0f};

	Vector2 mouse;
	bool cursorInWindow = true;
	bool cursorVisible = true;
	bool cursorClipped = false;
	Rect cursorClip;
	int cursor = 0;
	bool canWarp = true;
	std::vector<std::pair<int, int>> warps;

private:
	Environment *previous;
};
