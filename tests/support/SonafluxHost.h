// A small engine application that hosts the music player, for tests: nothing in the game opens it.
//
// It opens the wanted sound output, constructs one Sonaflux in a window manager of its own, fits
// it into the engine window (its own place and size would hang below a 720-pixel window), opens
// it, and updates it every frame, also while it is hidden, so one file still follows another.
#pragma once

#include "App.h"
#include "gui/CWindowManager.h"

class Sonaflux;

class SonafluxHost : public App {
public:
	static SonafluxHost *instance;
	static App *create() { return new SonafluxHost(); }

	SonafluxHost();
	~SonafluxHost() override;

	void draw(Graphics *g) override;
	void update() override;
	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;
	void onResolutionChanged(Vector2 newResolution) override;

	// The window at (10, 10), at most 1000 x 700, inside the given screen.
	void fit(Vector2 screen);

	Sonaflux *player = nullptr;  // owned by the window manager
	CWindowManager windows;
};
