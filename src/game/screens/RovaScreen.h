// The full-screen pieces of the game: menus, the song browser, the HUD, the overlays, the online
// screens. Each is a container the application creates once, keeps in its screen list and shows
// or hides; every screen starts hidden.
#pragma once

#include "Vectors.h"
#include "gui/CBaseUIContainer.h"

class Rova;

class RovaScreen : public CBaseUIContainer {
public:
	explicit RovaScreen(Rova *app);

	// Called for every screen after the internal resolution changed.
	virtual void onResolutionChange(Vector2 newResolution) { (void)newResolution; }

protected:
	Rova *m_rova;
};
