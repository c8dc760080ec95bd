// The interface through which the engine drives the application it runs.
//
// The game implements it, and so does the engine's own loading screen. The engine registers the
// application as a keyboard listener after its GUI root, so key events reach it through the
// keyboard; every other call comes from the engine on the main thread. The engine deletes the
// application before any other service, so its destructor may still use them all.
#pragma once

#include "KeyboardListener.h"
#include "Vectors.h"

class Graphics;

class App : public KeyboardListener {
public:
	App() = default;
	~App() override = default;

	void onKeyDown(KeyboardEvent &) override {}
	void onKeyUp(KeyboardEvent &) override {}
	void onChar(KeyboardEvent &) override {}

	// Between the renderer's scene begin and the engine GUI.
	virtual void draw(Graphics *g) = 0;
	// After the GUI root and the console queue.
	virtual void update() {}

	// A text box became active and takes the focus from every other widget.
	virtual void stealFocus() {}

	virtual void onResolutionChanged(Vector2 newResolution) { (void)newResolution; }
	virtual void onDPIChanged() {}
	virtual void onFocusGained() {}
	virtual void onFocusLost() {}
	virtual void onMinimized() {}
	virtual void onRestored() {}

	// Whether the process may end now; false refuses the request.
	virtual bool onShutdown() { return true; }
};

// Makes the application the engine runs after its loading screen. The game installs one with
// Engine::setAppFactory before the engine loads; without one the engine runs without an
// application.
using AppFactory = App *(*)();
