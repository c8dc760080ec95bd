// The context menu of the desktop environment. SDL has no native pop-up menus, and the game
// builds its menus from its own widgets, so this one shows nothing: end() answers 0, the value of
// a dismissed menu.
#pragma once

#include "ContextMenu.h"

class SDLContextMenu : public ContextMenu {
public:
	void begin() override {}
	void addItem(EngineString, int) override {}
	void addSeparator() override {}
	int end() override { return 0; }
};
