// The tooltip overlay: the hover text of the widget under the cursor, drawn above every screen.
//
// It has no widget of its own. A hovered widget with tooltip lines refills it in every frame of
// its update (begin, the lines, end); the box fades in while it is refilled and fades out on its
// own in the first frame nobody refills it. It is the last screen in the application's list, so
// its update comes after every widget had its turn.
#pragma once

#include <vector>

#include "EngineString.h"
#include "screens/RovaScreen.h"

class RovaTooltipOverlay : public RovaScreen {
public:
	explicit RovaTooltipOverlay(Rova *app);
	~RovaTooltipOverlay() override;

	void begin();
	void addLine(const EngineString &text) { m_lines.push_back(text); }
	void end();

	void update(bool *propagateClicks) override;
	void draw(Graphics *g) override;

	float getAlpha() const { return m_fAlpha; }
	const std::vector<EngineString> &getLines() const { return m_lines; }

private:
	float m_fAlpha = 0.0f;
	std::vector<EngineString> m_lines;
	// Set by begin: the update of that frame must not start the fade-out.
	bool m_bDelayFadeout = false;
};
