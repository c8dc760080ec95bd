// The multiplayer lobby: the list of rooms.
// Stand-in until issue 59 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreen.h"

class RovaLobby : public RovaScreen {
public:
	explicit RovaLobby(Rova *app) : RovaScreen(app) {}
};
