// The chat overlay.
// Stand-in until issue 58 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreen.h"

class RovaChat : public RovaScreen {
public:
	explicit RovaChat(Rova *app) : RovaScreen(app) {}
	// Shows or hides the chat from the play state, the menus and the login state.
	void updateVisibility() {}
	bool isMouseInChat() { return false; }
	bool user_wants_chat = false;
};
