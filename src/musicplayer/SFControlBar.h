// The strip at the bottom of the music player: a volume slider, the previous, play and next
// buttons, a time display and a 2 x 2 block of toggles (repeat "r", shuffle and two unlabelled
// ones). It lays out and draws its widgets and keeps `sf_repeat`, `sf_shuffle` and `sf_volume` in
// step with them; what the buttons and the slider do is wired by the window.
#pragma once

#include <memory>

#include "gui/CBaseUIButton.h"
#include "gui/CBaseUICheckbox.h"
#include "gui/CBaseUIElement.h"
#include "gui/CBaseUISlider.h"

class CBaseUIContainer;

// A flat button with a gradient; its text and shadow sink by a pixel while it is pressed.
class SFControlBarButton : public CBaseUIButton {
public:
	SFControlBarButton(float xPos, float yPos, float xSize, float ySize, EngineString name, EngineString text)
	    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), std::move(text)) {}

	void draw(Graphics *g) override;
	void drawText(Graphics *g) override;

	using CBaseUIButton::updateStringMetrics;
};

// The volume slider with a two-tone glossy block.
class SFControlBarSlider : public CBaseUISlider {
public:
	using CBaseUISlider::CBaseUISlider;
	void draw(Graphics *g) override;
};

// A toggle that draws green when checked and grey otherwise.
class SFControlBarCheckbox : public CBaseUICheckbox {
public:
	using CBaseUICheckbox::CBaseUICheckbox;
	void draw(Graphics *g) override;
};

class SFControlBar : public CBaseUIElement {
public:
	SFControlBar(int x, int y, int width, int height, KlFont *font);
	// Takes the change callback of `sf_volume` back while it is still this bar's.
	~SFControlBar() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onResized() override;
	void onMoved() override;
	void onFocusStolen() override;
	void onEnabled() override;
	void onDisabled() override;

	void onRepeatCheckboxChanged(CBaseUICheckbox *checkbox);
	void onShuffleCheckboxChanged(CBaseUICheckbox *checkbox);
	// `sf_volume` changed (console, configuration): the slider glides there and reports it.
	void onVolumeConVarChanged(EngineString oldValue, EngineString newValue);

	SFControlBarButton *getPlayButton() const { return m_playButton; }
	SFControlBarButton *getPrevButton() const { return m_prevButton; }
	SFControlBarButton *getNextButton() const { return m_nextButton; }
	SFControlBarButton *getInfoButton() const { return m_infoButton; }
	SFControlBarSlider *getVolumeSlider() const { return m_volumeSlider; }
	SFControlBarCheckbox *getRepeatCheckbox() const { return m_repeatCheckbox; }
	SFControlBarCheckbox *getShuffleCheckbox() const { return m_shuffleCheckbox; }
	SFControlBarCheckbox *getToggle3() const { return m_toggle3; }
	SFControlBarCheckbox *getToggle4() const { return m_toggle4; }

private:
	// Text colours, font and metrics shared by every button and toggle.
	void styleButton(CBaseUIButton *button, KlFont *font);

	std::unique_ptr<CBaseUIContainer> m_container;
	// The widgets belong to the container.
	SFControlBarSlider *m_volumeSlider;
	SFControlBarButton *m_playButton;
	SFControlBarButton *m_prevButton;
	SFControlBarButton *m_nextButton;
	SFControlBarButton *m_infoButton;
	SFControlBarCheckbox *m_shuffleCheckbox;
	SFControlBarCheckbox *m_repeatCheckbox;
	SFControlBarCheckbox *m_toggle3;
	SFControlBarCheckbox *m_toggle4;
};
