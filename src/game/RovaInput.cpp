// The application's key, mouse and focus handling.
//
// Stand-in until issue 35 builds it: keys go to the screens in list order until one consumes them;
// the game keys, hotkeys, in-play controls, focus rules and cursor confinement come with it.
#include "ConVar.h"
#include "Engine.h"
#include "KeyboardEvent.h"
#include "Rova.h"
#include "screens/RovaScreen.h"
#include "ui/RovaVolumeOverlay.h"

extern ConVar rova_debug;

void Rova::onKeyDown(KeyboardEvent &e) {
	for (RovaScreen *screen : m_screens) {
		if (e.isConsumed()) break;
		screen->onKeyDown(e);
	}
}

void Rova::onKeyUp(KeyboardEvent &e) {
	for (RovaScreen *screen : m_screens) {
		if (e.isConsumed()) break;
		screen->onKeyUp(e);
	}
}

void Rova::onChar(KeyboardEvent &e) {
	for (RovaScreen *screen : m_screens) {
		if (e.isConsumed()) break;
		screen->onChar(e);
	}
}

void Rova::onLeftChange(bool down) { (void)down; }
void Rova::onMiddleChange(bool down) { (void)down; }
void Rova::onRightChange(bool down) { (void)down; }
void Rova::onWheelVertical(int delta) { (void)delta; }
void Rova::onWheelHorizontal(int delta) { (void)delta; }

// The volume overlay lowers the master volume while the window is in the background.
void Rova::onFocusGained() {
	if (m_volumeOverlay != nullptr) m_volumeOverlay->onFocusGained();
}
void Rova::onFocusLost() {
	if (m_volumeOverlay != nullptr) m_volumeOverlay->onFocusLost();
}
void Rova::onMinimized() {
	if (m_volumeOverlay != nullptr) m_volumeOverlay->onFocusLost();
}

void Rova::updateConfineCursor() {
	if (rova_debug.getBool()) engine->debugLog("Rova::updateConfineCursor()\n");
}

void Rova::updateWindowsKeyDisable() {
	if (rova_debug.getBool()) engine->debugLog("Rova::updateWindowsKeyDisable()\n");
}
