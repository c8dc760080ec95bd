// A z-ordered stack of toolkit windows.
//
// Index 0 is the front window. The manager draws back to front and updates front to back, hands
// key events to every window, lets only the window under the mouse take input (the others are
// disabled), and brings a window that becomes busy to the front. It owns its windows. Main
// thread only.
#pragma once

#include <vector>

#include "KeyboardListener.h"
#include "Vectors.h"

class CBaseUIWindow;
class Graphics;

class CWindowManager : public KeyboardListener {
public:
	CWindowManager() = default;
	// Deletes every window.
	~CWindowManager() override;
	CWindowManager(const CWindowManager &) = delete;
	CWindowManager &operator=(const CWindowManager &) = delete;

	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;

	virtual void update(bool *propagateClicks);
	void draw(Graphics *g);

	// Puts the window in front and disables the others; the manager owns it from now on.
	void addWindow(CBaseUIWindow *window);
	// Moves a window of the stack to the front; enabled states stay as they are.
	void setFocus(CBaseUIWindow *window);

	void onResolutionChange(Vector2 newResolution);
	void openAll();
	void closeAll();

	// True enables the window last found under the mouse, false disables every window.
	void setEnabled(bool enabled);
	void setVisible(bool visible) { m_bVisible = visible; }

	bool isMouseInside();
	bool isVisible();
	bool isActive();

	// The front-most window under the mouse, else the last one (-1 when there is none).
	int getTopMouseWindowIndex();

	const std::vector<CBaseUIWindow *> &getWindows() const { return m_windows; }

private:
	void moveToFront(int index);

	bool m_bVisible = true;
	bool m_bEnabled = true;
	int m_iCurrentIndex = 0;
	int m_iLastMouseIndex = 0;
	std::vector<CBaseUIWindow *> m_windows;
};
