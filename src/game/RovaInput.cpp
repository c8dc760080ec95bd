// The application's key, mouse and focus handling.
//
// Stand-in until issue 35 builds it: during a play the two game keys (both bindings each) and the
// two mouse buttons reach the beatmap; other keys go to the screens in list order until one
// consumes them. Hotkeys, in-play controls, focus rules and cursor confinement come with it.
#include "ConVar.h"
#include "Engine.h"
#include "KeyboardEvent.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "play/RovaBeatmap.h"
#include "screens/RovaScreen.h"

extern ConVar rova_debug;

namespace {

// Which game key a key code is bound to: 1, 2, or 0 for neither.
int gameKeyOf(const KeyboardEvent &e) {
	const int code = static_cast<int>(e.getKeyCode());
	if (code == RovaKeyBindings::LEFT_CLICK.getInt() || code == RovaKeyBindings::LEFT_CLICK_2.getInt()) return 1;
	if (code == RovaKeyBindings::RIGHT_CLICK.getInt() || code == RovaKeyBindings::RIGHT_CLICK_2.getInt()) return 2;
	return 0;
}

}  // namespace

void Rova::onKeyDown(KeyboardEvent &e) {
	RovaBeatmap *beatmap = getSelectedBeatmap();
	if (isInPlayMode() && beatmap != nullptr) {
		const int key = gameKeyOf(e);
		bool &held = key == 1 ? m_bKeyboardKey1Down : m_bKeyboardKey2Down;
		if (key != 0 && !held) {
			held = true;
			key == 1 ? beatmap->keyPressed1(false) : beatmap->keyPressed2(false);
			e.consume();
			return;
		}
	}
	for (RovaScreen *screen : m_screens) {
		if (e.isConsumed()) break;
		screen->onKeyDown(e);
	}
}

void Rova::onKeyUp(KeyboardEvent &e) {
	const int key = gameKeyOf(e);
	bool &held = key == 1 ? m_bKeyboardKey1Down : m_bKeyboardKey2Down;
	if (key != 0 && held) {
		held = false;
		if (RovaBeatmap *beatmap = getSelectedBeatmap(); beatmap != nullptr && isInPlayMode())
			key == 1 ? beatmap->keyReleased1(false) : beatmap->keyReleased2(false);
	}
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

void Rova::onLeftChange(bool down) {
	RovaBeatmap *beatmap = getSelectedBeatmap();
	if (!isInPlayMode() || beatmap == nullptr || down == m_bMouseKey1Down) return;
	m_bMouseKey1Down = down;
	down ? beatmap->keyPressed1(true) : beatmap->keyReleased1(true);
}

void Rova::onMiddleChange(bool down) { (void)down; }

void Rova::onRightChange(bool down) {
	RovaBeatmap *beatmap = getSelectedBeatmap();
	if (!isInPlayMode() || beatmap == nullptr || down == m_bMouseKey2Down) return;
	m_bMouseKey2Down = down;
	down ? beatmap->keyPressed2(true) : beatmap->keyReleased2(true);
}
void Rova::onWheelVertical(int delta) { (void)delta; }
void Rova::onWheelHorizontal(int delta) { (void)delta; }

void Rova::onFocusGained() {}
void Rova::onFocusLost() {}
void Rova::onMinimized() {}

void Rova::updateConfineCursor() {
	if (rova_debug.getBool()) engine->debugLog("Rova::updateConfineCursor()\n");
}

void Rova::updateWindowsKeyDisable() {
	if (rova_debug.getBool()) engine->debugLog("Rova::updateWindowsKeyDisable()\n");
}
