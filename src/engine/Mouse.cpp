// The pointer device: the per-frame position, raw and absolute input, fake lag, buttons, wheel
// and the debug overlay.
#include "Mouse.h"

#include <algorithm>
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "EngineString.h"
#include "Environment.h"
#include "Graphics.h"
#include "MouseListener.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

// Turns pointer input into one position per frame. Events arriving between frames are accumulated,
// and listeners hear buttons and wheel at once; update() then publishes the sums as this frame's
// deltas and picks the position from relative motion, the system cursor or an absolute device.
// That position is confined to the cursor clip, shifted by the offset and, if asked, delayed.
// Finally the system cursor may be warped under it, and the place it was left is remembered so the
// next frame can measure movement. The overlay draws the resulting positions and areas.
ConVar debug_mouse("debug_mouse", false, FCVAR_CHEAT);
ConVar mouse_sensitivity("mouse_sensitivity", 1.0f, FCVAR_NONE);
ConVar mouse_raw_input("mouse_raw_input", false, FCVAR_NONE);
ConVar mouse_raw_input_absolute_to_window("mouse_raw_input_absolute_to_window", false, FCVAR_NONE);
ConVar mouse_fakelag("mouse_fakelag", 0.000f, FCVAR_NONE,
                     "delay all mouse movement by this many seconds (e.g. 0.1 = 100 ms delay)");
ConVar tablet_sensitivity_ignore("tablet_sensitivity_ignore", false, FCVAR_NONE);
ConVar win_ink_workaround("win_ink_workaround", false, FCVAR_NONE);

namespace {

// Whether the platform can move the system cursor and confine it to a rectangle. Without that,
// engine-driven relative motion, the clip limits and the cursor warp stay off.
bool platformCanWarpAndClip() { return env->canWarpAndConfineCursor(); }

// Prefers the engine's size, then the window's, and gives a default vector when neither object
// exists.
Vector2 screenSize() {
	if (engine != nullptr) return engine->getScreenSize();
	return env != nullptr ? env->getWindowSize() : Vector2();
}

// With no engine, focus counts as held, so its absence does not block relative motion.
bool engineHasFocus() { return engine == nullptr || engine->hasFocus(); }

// Null when the engine or its resource manager is absent, so callers must check the result.
KlFont *defaultFont() {
	if (engine == nullptr || engine->getResourceManager() == nullptr) return nullptr;
	return engine->getResourceManager()->getFont("FONT_DEFAULT");
}

} // namespace

Mouse::Mouse() {
	if (env != nullptr) {
		m_vPos = env->getMousePos();
		m_desktopRect = env->getDesktopRect();
	}
	// All three positions start equal: no offset and no lag have been applied yet.
	m_vPosWithoutOffset = m_vPos;
	m_vPosWithoutFakelag = m_vPos;
}

double Mouse::now() const {
	// An installed clock takes precedence over the engine's time, which lets the lag run on a
	// controlled time source.
	if (m_clock != nullptr) return m_clock();
	return engine != nullptr ? engine->getTime() : 0.0;
}

// ---- the frame -----------------------------------------------------------------------------

void Mouse::update() {
	// This frame's deltas take what arrived since the last update.
	m_vDelta.zero();
	// Move the sum out and clear it, so motion is counted in exactly one frame. The absolute
	// reading below is copied without clearing, because a device at rest is still at its last
	// place.
	m_vRawDelta = m_vRawDeltaSum;
	m_vRawDeltaSum.zero();
	m_vRawDeltaAbsolute = m_vRawDeltaAbsoluteActual;
	resetWheelDelta();

	// The raw and wheel deltas have already rolled over by now; without an environment the
	// position just stays put.
	if (env == nullptr) return;

	const Vector2 screen = screenSize();
	const float windowWidth = std::trunc(screen.x);
	const float windowHeight = std::trunc(screen.y);
	const float sens = mouse_sensitivity.getFloat();
	const bool rawInput = mouse_raw_input.getBool();
	// At sensitivity 1 without raw input the system cursor is already right, so the engine need
	// not integrate or warp.
	const bool scaled = sens != 1.0f || rawInput;
	const bool canWarp = platformCanWarpAndClip();
	const Vector2 os = env->getMousePos();

	Vector2 p;
	// Relative motion needs every one of these: a visible cursor must match the system's position,
	// and without warping the system cursor would stop at a screen edge and movement with it.
	if (!env->isCursorVisible() && env->isCursorInWindow() && engineHasFocus() && scaled && !m_bAbsolute && canWarp) {
		// The engine integrates the position itself from relative motion.
		Vector2 d;
		if (rawInput) {
			// Sensitivity was already applied in onRawMove, so it must not be multiplied in again
			// here.
			d = m_vRawDelta;
		} else if (std::trunc(os.x) != std::trunc(m_vPrevOsMousePos.x) ||
		           std::trunc(os.y) != std::trunc(m_vPrevOsMousePos.y)) {
			// Compared in whole pixels because the remembered position is a truncated one after a
			// warp: 400 against 400.6 is no movement. From 400 to 410 at sensitivity 1.5 gives 15.
			d = (os - m_vPrevOsMousePos) * sens;
		}
		m_vDelta = d;
		// Starts from the unshifted, unlagged position, which keeps its fraction, so slow movement
		// adds up and the lag never feeds back. The delta above stays unclamped even when the
		// position hits an edge.
		p = m_vPosWithoutOffset + d;
		p.x = std::clamp(p.x, 0.0f, windowWidth);
		p.y = std::clamp(p.y, 0.0f, windowHeight);
	} else if (!m_bAbsolute) {
		// Sensitivity plays no part here; position and delta follow the system cursor as it is.
		m_vDelta = os - m_vPrevOsMousePos;
		p = os;
	} else if (tablet_sensitivity_ignore.getBool()) {
		// The system's own position is used unscaled. In both absolute cases m_vDelta keeps the
		// zero set at the start.
		p = os;
	} else {
		// Absolute input (tablet, pen): map the device's range onto the window or the monitor.
		const Vector2 range = win_ink_workaround.getBool() ? env->getNativeScreenSize() : Vector2(65536.0f, 65536.0f);
		const float W = screen.x;
		const float H = screen.y;
		const Vector2 raw = m_vRawDeltaAbsolute;
		if (rawInput && mouse_raw_input_absolute_to_window.getBool()) {
			// The device covers the window including the offset borders; sensitivity scales
			// around its centre.
			p.x = ((range.x / 2.0f + sens * (raw.x - range.x / 2.0f)) / range.x) * (W + 2.0f * m_vOffset.x) - m_vOffset.x;
			p.y = ((range.y / 2.0f + sens * (raw.y - range.y / 2.0f)) / range.y) * (H + 2.0f * m_vOffset.y) - m_vOffset.y;
		} else {
			// The device covers the monitor; sensitivity scales around the window's centre.
			const Rect r = m_bVirtualDesktop ? env->getVirtualScreenRect() : m_desktopRect;
			const Vector2 w = env->getWindowPos();
			// Monitor 0 to 1920, window 1280 wide at 320: three quarters across is 1440, or 480
			// right of the window's centre. Sensitivity 1 gives 1120 and sensitivity 2 gives 1600,
			// so the result can lie outside the window.
			p.x = sens * (r.minX + raw.x / range.x * (r.maxX - r.minX) - w.x - W / 2.0f) + W / 2.0f;
			p.y = sens * (r.minY + raw.y / range.y * (r.maxY - r.minY) - w.y - H / 2.0f) + H / 2.0f;
		}
	}

	// Keep the position inside the cursor clip rectangle, in engine (offset-free) coordinates.
	if (env->isCursorClipped() && canWarp) {
		const Rect c = env->getCursorClip();
		// One pixel is kept free at either side: a clip from 0 to 1280 with no offset and scale 1
		// allows 1 to 1279. The scale stretches the clip's size, not its origin.
		const float minX = c.minX - m_vOffset.x + 1.0f;
		const float minY = c.minY - m_vOffset.y + 1.0f;
		if (p.x < minX)
			p.x = minX;
		else
			p.x = std::min(p.x, c.minX - m_vOffset.x + (c.maxX - c.minX) * m_vScale.x - 1.0f);
		if (p.y < minY)
			p.y = minY;
		else
			p.y = std::min(p.y, c.minY - m_vOffset.y + (c.maxY - c.minY) * m_vScale.y - 1.0f);
	}

	// Stored after clipping, so the next frame integrates from the confined position.
	m_vPosWithoutOffset = p;
	m_vPos = p + m_vOffset;
	m_vPosWithoutFakelag = m_vPos;
	// Must come last: it replaces m_vPos alone, while the unlagged copy above keeps the real
	// position.
	if (mouse_fakelag.getFloat() > 0.0f) applyFakelag(m_vPos);

	// Keep the system cursor under the engine's position, so that it never reaches a screen edge
	// before the engine's position does.
	const bool osInWindow = os.x >= 0.0f && os.x <= windowWidth && os.y >= 0.0f && os.y <= windowHeight;
	// The frame after setPos skips the warp, leaving the system cursor where setPos sent it.
	if (osInWindow && scaled && !m_bSetPosWasCalledLastFrame && !m_bAbsolute && canWarp) {
		const int x = static_cast<int>(m_vPosWithoutOffset.x);
		const int y = static_cast<int>(m_vPosWithoutOffset.y);
		env->setMousePos(x, y);
		// Remembering the warp target keeps the warp from counting as movement. For a position of
		// 415.5 the cursor goes to 415, and the half pixel survives in m_vPosWithoutOffset.
		m_vPrevOsMousePos = Vector2(static_cast<float>(x), static_cast<float>(y));
	} else {
		m_vPrevOsMousePos = os;
	}

	// Cleared on each update, so one setPos suppresses one warp.
	m_bSetPosWasCalledLastFrame = false;
}

// Queues the position for later and takes the latest one that has come due. Until the first one
// is due, the position stays where the lag last left it.
void Mouse::applyFakelag(Vector2 pos) {
	const float time = static_cast<float>(now());
	// With a lag of 0.1, a position queued at time 2.00 is due at 2.10 and is taken by the first
	// call from then on.
	m_fakelagBuffer.push_back({time + mouse_fakelag.getFloat(), pos.x, pos.y});
	// Does not stop at the first entry that is not due: after the lag is lowered, a newer entry
	// can be due before an older one. Of several due entries, the last one queued wins.
	for (auto it = m_fakelagBuffer.begin(); it != m_fakelagBuffer.end();) {
		if (it->time <= time) {
			m_vFakelagPos = Vector2(it->x, it->y);
			it = m_fakelagBuffer.erase(it);
		} else {
			++it;
		}
	}
	m_vPos = m_vFakelagPos;
}

// ---- positions set from outside --------------------------------------------------------------

void Mouse::onPosChange(Vector2 pos) {
	// Takes a position without the offset, unlike setPos, whose argument already includes it. No
	// delta is produced.
	m_vPosWithoutOffset = pos;
	m_vPos = pos + m_vOffset;
	m_vPosWithoutFakelag = m_vPos;
	if (mouse_fakelag.getFloat() > 0.0f) applyFakelag(m_vPos);
}

void Mouse::setPos(Vector2 pos) {
	m_bSetPosWasCalledLastFrame = true;
	m_vPos = pos;
	m_vPosWithoutFakelag = m_vPos;
	if (mouse_fakelag.getFloat() > 0.0f) applyFakelag(m_vPos);

	const int x = static_cast<int>(m_vPos.x);
	const int y = static_cast<int>(m_vPos.y);
	if (env != nullptr) env->setMousePos(x, y);
	// Treats the new place as already seen, so the jump does not show up as movement in the next
	// update.
	m_vPrevOsMousePos = Vector2(static_cast<float>(x), static_cast<float>(y));
}

void Mouse::resetWheelDelta() {
	// Publishes what the events gathered and starts over: two events of 120 give one delta of 240.
	// A second call with no event between leaves both deltas at 0.
	m_iWheelDeltaVertical = m_iWheelDeltaVerticalActual;
	m_iWheelDeltaHorizontal = m_iWheelDeltaHorizontalActual;
	m_iWheelDeltaVerticalActual = 0;
	m_iWheelDeltaHorizontalActual = 0;
}

// ---- events ------------------------------------------------------------------------------------

#define MOUSE_BUTTON_CHANGE(method, field)                    \
	void Mouse::method(bool down) {                           \
		field = down;                                         \
		for (size_t i = 0; i < m_listeners.size(); i++)       \
			m_listeners[i]->method(down);                     \
	}

// Each expansion stores the state before telling the listeners, so they already read the new
// value. There is no consuming: the loop runs to the end of the list, whose size is read again
// each time so listeners added meanwhile are included.
MOUSE_BUTTON_CHANGE(onLeftChange, m_bLeftDown)
MOUSE_BUTTON_CHANGE(onMiddleChange, m_bMiddleDown)
MOUSE_BUTTON_CHANGE(onRightChange, m_bRightDown)
MOUSE_BUTTON_CHANGE(onButton4Change, m_bButton4Down)
MOUSE_BUTTON_CHANGE(onButton5Change, m_bButton5Down)

#undef MOUSE_BUTTON_CHANGE

void Mouse::onWheelVertical(int delta) {
	// Listeners get the single step at once, while the sum waits for the next update.
	m_iWheelDeltaVerticalActual += delta;
	for (size_t i = 0; i < m_listeners.size(); i++) m_listeners[i]->onWheelVertical(delta);
}

void Mouse::onWheelHorizontal(int delta) {
	m_iWheelDeltaHorizontalActual += delta;
	for (size_t i = 0; i < m_listeners.size(); i++) m_listeners[i]->onWheelHorizontal(delta);
}

void Mouse::onRawMove(int xDelta, int yDelta, bool absolute, bool virtualDesktop) {
	// The mode is taken before the zero check, so even an event without motion can switch between
	// relative and absolute handling.
	m_bAbsolute = absolute;
	m_bVirtualDesktop = virtualDesktop;
	if (xDelta == 0 && yDelta == 0) return;

	if (absolute) {
		// An absolute reading is a place, not a step, so the latest one replaces the earlier ones.
		m_vRawDeltaAbsoluteActual = Vector2(static_cast<float>(xDelta), static_cast<float>(yDelta));
	} else {
		const float sens = mouse_sensitivity.getFloat();
		// Steps add up until update() collects them: (3, 0) and (2, 1) at sensitivity 2 make (10,
		// 2). The sensitivity in force on arrival counts.
		m_vRawDeltaSum += Vector2(static_cast<float>(xDelta), static_cast<float>(yDelta)) * sens;
	}
}

// ---- listeners and cursor ----------------------------------------------------------------------

void Mouse::addListener(MouseListener *listener, bool insertOnTop) {
	if (listener == nullptr) {
		Engine::showMessageError("Mouse Error", "addListener(NULL)!");
		return;
	}
	// The list order is the order of notification, so a listener on top hears events first.
	if (insertOnTop)
		m_listeners.insert(m_listeners.begin(), listener);
	else
		m_listeners.push_back(listener);
}

// Erases every entry of the listener, including duplicates; the others keep their order.
void Mouse::removeListener(MouseListener *listener) { std::erase(m_listeners, listener); }

void Mouse::setCursorType(int cursorType) {
	if (env != nullptr) env->setCursor(cursorType);
}

void Mouse::setCursorVisible(bool visible) {
	if (env != nullptr) env->setCursorVisible(visible);
}

bool Mouse::isCursorVisible() { return env != nullptr && env->isCursorVisible(); }

// ---- debug overlay -----------------------------------------------------------------------------

void Mouse::draw(Graphics *g) {
	if (!debug_mouse.getBool() || g == nullptr) return;

	drawDebug(g);

	const int size = 20;
	g->setColor(0xff00ff00);
	// Centred on the unlagged position, so with lag on it runs ahead of the crosshair, which
	// drawDebug puts at m_vPos.
	g->drawRect(static_cast<int>(m_vPosWithoutFakelag.x - size / 2), static_cast<int>(m_vPosWithoutFakelag.y - size / 2),
	            size, size);

	if (env != nullptr) {
		const Vector2 os = env->getMousePos();
		g->setColor(0xffff0000);
		g->drawRect(static_cast<int>(os.x - size / 2), static_cast<int>(os.y - size / 2), size, size);

		if (env->isCursorClipped()) {
			const Rect c = env->getCursorClip();
			g->drawRect(static_cast<int>(c.minX), static_cast<int>(c.minY), static_cast<int>(c.maxX - c.minX) - 1,
			            static_cast<int>(c.maxY - c.minY) - 1);
		}
	}

	// The area the mouse is mapped to.
	const Vector2 screen = screenSize();
	g->setColor(0xff00ff00);
	// Undoes the offset to find the area's corner and applies the scale to the screen size.
	g->drawRect(static_cast<int>(-m_vOffset.x), static_cast<int>(-m_vOffset.y), static_cast<int>(screen.x * m_vScale.x),
	            static_cast<int>(screen.y * m_vScale.y));
}

// Crosshair lines to the screen edges, a square around the cursor and its coordinates, each in
// black under white so it reads on any background.
void Mouse::drawDebug(Graphics *g) {
	if (g == nullptr) return;

	const Vector2 screen = screenSize();
	const int w = static_cast<int>(screen.x);
	const int h = static_cast<int>(screen.y);
	const int x = static_cast<int>(m_vPos.x);
	const int y = static_cast<int>(m_vPos.y);

	g->setColor(0xff000000);
	g->drawLine(x - 1, y - 1, -1, y - 1);
	g->drawLine(x - 1, y - 1, w - 1, y - 1);
	g->drawLine(x - 1, y - 1, x - 1, -1);
	g->drawLine(x - 1, y - 1, x - 1, h - 1);

	g->setColor(0xffffffff);
	g->drawLine(x, y, -1, y);
	g->drawLine(x, y, w - 1, y);
	g->drawLine(x, y, x, -1);
	g->drawLine(x, y, x, h - 1);

	// The square is a twentieth of the screen width: 64 pixels at 1280.
	const int s = static_cast<int>(static_cast<float>(w) * 0.05f);
	g->setColor(0xff000000);
	g->drawRect(x - s / 2 - 1, y - s / 2 - 1, s, s);
	g->setColor(0xffffffff);
	g->drawRect(x - s / 2, y - s / 2, s, s);

	KlFont *font = defaultFont();
	// Lines and square are already drawn, so without a font just the label is missing.
	if (font == nullptr) return;

	const EngineString text = EngineString::format("[%i, %i]", x, y);
	const float textWidth = font->getStringWidth(text);
	const float textHeight = font->getHeight();

	float tx = static_cast<float>(x + s / 2 + 5);
	float ty = static_cast<float>(y) + textHeight + static_cast<float>(s / 2);
	// Flips the label to the left when it would cross the right edge. At width 1280 with x = 1200,
	// s = 64 and a text width of 80, tx is 1237 and would end at 1317, so it becomes 1083.
	if (tx + textWidth > static_cast<float>(w)) tx = static_cast<float>(x - s / 2 - 5) - textWidth;
	// Likewise moves the label above the square when it would fall below the screen.
	if (ty > static_cast<float>(h)) ty = static_cast<float>(y - s / 2 - 5);

	g->pushTransform();
	// Whole pixels keep the glyphs from being placed between pixels.
	g->translate(std::trunc(tx), std::trunc(ty));
	g->drawString(font, text);
	g->popTransform();
}
