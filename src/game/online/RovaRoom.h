// The multiplayer room screen.
// Stand-in until issue 59 builds it: a hidden screen that does nothing.
#pragma once

#include "Vectors.h"
#include "screens/RovaScreen.h"

struct Room;

class RovaRoom : public RovaScreen {
public:
	explicit RovaRoom(Rova *app) : RovaScreen(app) {}
	// The room's map changed: tells the server whether the map is present (and with download true
	// asks for it).
	void onMapChange(bool download) { (void)download; }
	void onClientScoreChange(bool force = false) { (void)force; }
	void leaveRoom() {}
	// The room record changed (a copy of the current one): the screen shows it.
	void onRoomUpdate(const Room &room) { (void)room; }
	void updateLayout(Vector2 newResolution) { (void)newResolution; }
};
