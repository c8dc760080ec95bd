// A native pop-up menu at the mouse cursor: begin, add items and separators, then end shows it and
// answers the chosen item's value.
//
// The environment creates the implementation and the engine owns it. The game builds its menus
// from its own widgets, so nothing calls these operations today.
#pragma once

#include "EngineString.h"

class ContextMenu {
public:
	// Each menu records itself as the current one while it lives.
	ContextMenu();
	virtual ~ContextMenu();
	ContextMenu(const ContextMenu &) = delete;
	ContextMenu &operator=(const ContextMenu &) = delete;

	virtual void begin() = 0;
	// The item added last is shown first.
	virtual void addItem(EngineString text, int returnValue) = 0;
	virtual void addSeparator() = 0;
	// Shows the menu and answers the chosen value (0 when dismissed).
	virtual int end() = 0;
};
