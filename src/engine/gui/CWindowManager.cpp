// The toolkit's window stack.
#include "gui/CWindowManager.h"

#include "Engine.h"
#include "gui/CBaseUIWindow.h"

// Keeps windows in a vector whose order is the stacking order, front first, and deletes them at
// the end. Each update passes the mouse down the stack, then enables the window under it and
// raises a busy one. The index of the window last found under the mouse is remembered, so that
// setEnabled can restore input after the whole stack was disabled.
CWindowManager::~CWindowManager() {
	for (CBaseUIWindow *window : m_windows) delete window;
	m_windows.clear();
}

void CWindowManager::addWindow(CBaseUIWindow *window) {
	if (window == nullptr) {
		Engine::showMessageError("Window Manager Error", "addWindow(NULL), you maggot!");
		return;
	}

	m_windows.insert(m_windows.begin(), window);
	for (size_t i = 1; i < m_windows.size(); i++) m_windows[i]->setEnabled(false);
}

void CWindowManager::setFocus(CBaseUIWindow *window) {
	if (window == nullptr) {
		Engine::showMessageError("Window Manager Error", "setFocus(NULL), you noodle!");
		return;
	}

	// Starts at 1 because the front window needs no move; a window that is not in the stack is
	// ignored.
	for (size_t i = 1; i < m_windows.size(); i++) {
		if (m_windows[i] == window) {
			moveToFront(static_cast<int>(i));
			return;
		}
	}
}

void CWindowManager::moveToFront(int index) {
	// The index must be valid. The others keep their order: moving index 2 of A, B, C, D gives C,
	// A, B, D.
	CBaseUIWindow *window = m_windows[static_cast<size_t>(index)];
	m_windows.erase(m_windows.begin() + index);
	m_windows.insert(m_windows.begin(), window);
}

void CWindowManager::update(bool *propagateClicks) {
	// The empty test also protects the access to the first window further down.
	if (!m_bVisible || m_windows.empty()) return;

	// Front to back; a window that takes the press hides it from the windows behind it.
	for (CBaseUIWindow *window : m_windows) {
		window->update(propagateClicks);
		if (!*propagateClicks) break;
	}

	// Asked after the updates, so it works with this frame's mouse state.
	const int topIndex = getTopMouseWindowIndex();

	// While the front window is in a drag or an edit, the stack stays as it is.
	if (!m_bEnabled || m_windows[0]->isBusy()) return;

	m_iLastMouseIndex = topIndex;
	// Enabled states are rewritten just when the index changes, not on each frame.
	if (topIndex != m_iCurrentIndex) {
		m_iCurrentIndex = topIndex;
		for (size_t i = 0; i < m_windows.size(); i++) m_windows[i]->setEnabled(static_cast<int>(i) == topIndex);
	}

	// A window behind the front one that became busy comes to the front.
	for (size_t i = 0; i < m_windows.size(); i++) {
		if (!m_windows[i]->isBusy()) continue;
		if (i != 0 && m_windows.size() > 1) {
			// The switch above may have left this window disabled, so it is enabled before it
			// moves. Both indices then become 0, its new place.
			m_windows[i]->setEnabled(true);
			moveToFront(static_cast<int>(i));
			m_iCurrentIndex = 0;
			m_iLastMouseIndex = 0;
		}
		break;
	}
}

void CWindowManager::draw(Graphics *g) {
	if (!m_bVisible) return;
	// The front window is painted last and so covers the others.
	for (int i = static_cast<int>(m_windows.size()) - 1; i >= 0; i--) m_windows[static_cast<size_t>(i)]->draw(g);
}

void CWindowManager::onKeyDown(KeyboardEvent &e) {
	if (!m_bVisible) return;
	// Disabled windows receive keys too; each window checks its own visibility.
	for (CBaseUIWindow *window : m_windows) window->onKeyDown(e);
}

void CWindowManager::onKeyUp(KeyboardEvent &e) {
	if (!m_bVisible) return;
	for (CBaseUIWindow *window : m_windows) window->onKeyUp(e);
}

void CWindowManager::onChar(KeyboardEvent &e) {
	if (!m_bVisible) return;
	for (CBaseUIWindow *window : m_windows) window->onChar(e);
}

void CWindowManager::onResolutionChange(Vector2 newResolution) {
	for (CBaseUIWindow *window : m_windows) window->onResolutionChange(newResolution);
}

void CWindowManager::openAll() {
	for (CBaseUIWindow *window : m_windows) window->open();
}

void CWindowManager::closeAll() {
	for (CBaseUIWindow *window : m_windows) window->close();
}

// An empty stack has no window to enable; an index that no longer names a window is left alone.
void CWindowManager::setEnabled(bool enabled) {
	// While this is false, update still runs the windows but no longer switches their enabled
	// states, so they stay disabled.
	m_bEnabled = enabled;
	if (enabled) {
		if (m_iLastMouseIndex >= 0 && m_iLastMouseIndex < static_cast<int>(m_windows.size()))
			m_windows[static_cast<size_t>(m_iLastMouseIndex)]->setEnabled(true);
	} else {
		for (CBaseUIWindow *window : m_windows) window->setEnabled(false);
	}
}

bool CWindowManager::isMouseInside() {
	for (CBaseUIWindow *window : m_windows) {
		if (window->isMouseInside()) return true;
	}
	return false;
}

bool CWindowManager::isVisible() {
	if (!m_bVisible) return false;
	for (CBaseUIWindow *window : m_windows) {
		if (window->isVisible()) return true;
	}
	return false;
}

bool CWindowManager::isActive() {
	if (!m_bVisible) return false;
	for (CBaseUIWindow *window : m_windows) {
		if (window->isBusy() || window->isActive()) return true;
	}
	return false;
}

int CWindowManager::getTopMouseWindowIndex() {
	for (size_t i = 0; i < m_windows.size(); i++) {
		if (m_windows[i]->isMouseInside()) return static_cast<int>(i);
	}
	// With no window under the mouse the rearmost one is chosen: 2 for three windows, -1 for an
	// empty stack.
	return static_cast<int>(m_windows.size()) - 1;
}
