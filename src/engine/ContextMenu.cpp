// The current-menu record shared by every context menu.
#include "ContextMenu.h"

namespace {
ContextMenu *currentContextMenu = nullptr;
}

ContextMenu::ContextMenu() { currentContextMenu = this; }

ContextMenu::~ContextMenu() {
	if (currentContextMenu == this) currentContextMenu = nullptr;
}
