// The null environment's context menu: shows nothing and always answers -1.
#pragma once

#include "ContextMenu.h"

class NullContextMenu : public ContextMenu {
public:
	void begin() override {}
	void addItem(EngineString, int) override {}
	void addSeparator() override {}
	int end() override { return -1; }
};
