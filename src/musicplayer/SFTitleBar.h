// The strip at the top of the music player: the playing file's name over a glossy progress bar,
// and the seek bar. A new title turns in like the face of a cube about the horizontal axis, a
// quarter turn forward or backward. Pressing and dragging on the strip sets `sf_percent`; letting
// go runs the seek callback, unless the right button is held, which cancels the seek.
#pragma once

#include <functional>
#include <memory>

#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIElement.h"

class CBaseUIContainer;

// One face of the strip: gradient, progress strips, bottom line and centred text.
class SFTitleBarButton : public CBaseUIButton {
public:
	SFTitleBarButton(float xPos, float yPos, float xSize, float ySize, EngineString name, EngineString text);
	~SFTitleBarButton() override;

	void draw(Graphics *g) override;
};

class SFTitleBar : public CBaseUIElement {
public:
	using SeekCallback = std::function<void()>;

	// A turn takes this long, in seconds.
	static constexpr float TURN_DURATION = 0.45f;

	// The height is 44 pixels at 96 DPI and grows with the environment's DPI.
	SFTitleBar(int x, int y, int width, KlFont *font);
	~SFTitleBar() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onResized() override;
	void onMoved() override;
	void onFocusStolen() override;

	// Turns to the new title; during a running turn only the arriving face's text changes.
	void setTitle(EngineString title, bool reverse = false);
	void setSeekCallback(SeekCallback callback) { m_seekCallback = std::move(callback); }
	bool isSeeking() const { return m_bSeeking; }

	void drawNextTitle(Graphics *g);
	void drawCurrentTitle(Graphics *g);

	const EngineString &getTitle() const;
	const EngineString &getNextTitle() const;
	float getAngle() const { return m_fAngle; }
	int getTurnState() const { return m_iTurnState; }

private:
	// A face, then (with progress) the same face in white clipped to the progress.
	void drawFace(Graphics *g, SFTitleBarButton *face);
	void drawTurningFace(Graphics *g, SFTitleBarButton *face, float angle);

	SeekCallback m_seekCallback;
	KlFont *m_font;
	std::unique_ptr<CBaseUIContainer> m_container;
	SFTitleBarButton *m_nextTitle;     // owned by the container
	SFTitleBarButton *m_currentTitle;  // owned by the container
	float m_fAngle = 0.0f;
	int m_iTurnState = 0;  // 0 at rest, 1 turning forward (to -90), 2 backward (to +90)
	bool m_bSeeking = false;
};
