// The multiplayer room screen.
// Stand-in until issue 59 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreen.h"

class RovaRoom : public RovaScreen {
public:
	explicit RovaRoom(Rova *app) : RovaScreen(app) {}
	// The room's map changed: tells the server whether the map is present (and with download true
	// asks for it).
	void onMapChange(bool download) { (void)download; }
	void onClientScoreChange(bool force = false) { (void)force; }
	void leaveRoom() {}
};
