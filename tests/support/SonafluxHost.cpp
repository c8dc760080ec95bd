// The test host of the music player.
#include "support/SonafluxHost.h"

#include <algorithm>

#include "Engine.h"
#include "audio/SoundEngine.h"
#include "musicplayer/Sonaflux.h"

// Runs the music player as an engine application, passing drawing, updates and keyboard events to
// the window manager that holds it. The constructor opens the sound output before it builds the
// player, and a resolution change fits the player to the new screen.
SonafluxHost *SonafluxHost::instance = nullptr;

SonafluxHost::SonafluxHost() {
	instance = this;
	SoundEngine *sound = engine->getSound();
	sound->updateOutputDevices();
	sound->initializeOutputDevice(sound->getWantedDevice());

	player = new Sonaflux();
	windows.addWindow(player);
	fit(engine->getScreenSize());
	player->open();
}

SonafluxHost::~SonafluxHost() { instance = nullptr; }

void SonafluxHost::fit(Vector2 screen) {
	player->setPos(10, 10);
	// The 20 pixels are a margin of 10 on each side: an 800 x 600 screen gives 780 x 580.
	player->setSize(std::min(1000.0f, screen.x - 20.0f), std::min(700.0f, screen.y - 20.0f));
}

void SonafluxHost::draw(Graphics *g) { windows.draw(g); }

void SonafluxHost::update() {
	bool propagateClicks = true;
	windows.update(&propagateClicks);
}

void SonafluxHost::onKeyDown(KeyboardEvent &e) { windows.onKeyDown(e); }
void SonafluxHost::onKeyUp(KeyboardEvent &e) { windows.onKeyUp(e); }
void SonafluxHost::onChar(KeyboardEvent &e) { windows.onChar(e); }

void SonafluxHost::onResolutionChanged(Vector2 newResolution) { fit(newResolution); }
