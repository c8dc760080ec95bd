// A cell of the mod selector's grid: off, or on in one of its states, each state naming a mod
// with its tooltip lines and its skin image.
//
// A click cycles off, first state, next state, ..., off. Switching animates the image (it grows
// and tilts while on), plays the skin's check sounds, keeps the two speed cells (double time and
// half time) exclusive of each other and on the same variant, and has the selector rewrite
// `rova_mods`. In a multiplayer room a click also sends the new mods to the server.
#pragma once

#include <functional>
#include <vector>

#include "EngineString.h"
#include "Vectors.h"
#include "gui/CBaseUIButton.h"

class Rova;
class RovaModSelector;
class RovaSkinImage;

class RovaUIModSelectorModButton : public CBaseUIButton {
public:
	// Asked at every draw, so a skin change shows at once; may be empty or return null.
	using ImageGetter = std::function<RovaSkinImage *()>;

	RovaUIModSelectorModButton(Rova *app, RovaModSelector *selector, float xPos, float yPos, float xSize, float ySize,
	                           EngineString name);
	// The animations must not be written into a freed button.
	~RovaUIModSelectorModButton() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onFocusStolen() override;
	// A mouse click, or the selector's key binding. A cell without states ignores it.
	void onClicked() override;

	// Defines state index (the list grows as needed); initialOn selects it and switches on silently.
	void setModState(int index, bool initialOn, EngineString modName, EngineString tooltip, ImageGetter getter);
	// Propagate mirrors the variant into the other speed cell and rewrites `rova_mods`.
	void setState(int index, bool propagate);
	// Silent means no animation time, no sound and no change of the other speed cell.
	void setOn(bool on, bool silent);
	void resetState();
	// The image scale while off; the current scale (and, while on, rotation) jump there at once.
	void setBaseScale(float xScale, float yScale);

	bool isOn() const { return m_bOn; }
	int getState() const { return m_iState; }
	int getStateCount() const { return static_cast<int>(m_states.size()); }
	// The current state's mod name, "" for an index outside the states.
	EngineString getActiveModName() const;
	// The mod name of any state, "" for an index outside the states.
	EngineString getStateModName(int index) const;
	const std::vector<EngineString> &getTooltipLines() const;

	Vector2 getImageScale() const { return m_vScale; }
	float getImageRotation() const { return m_fRotation; }

	// Cleared by the selector for a mod that cannot be chosen at the moment: such a cell ignores
	// clicks and setOn, shows no tooltip and is crossed out.
	bool available = true;

private:
	struct ModState {
		EngineString modName;
		std::vector<EngineString> tooltipLines;
		ImageGetter getter;
	};

	// What the first state names decides which speed cell this is.
	bool isDoubleTimeCell() const;
	bool isHalfTimeCell() const;
	void sendToRoom();

	Rova *m_rova;
	RovaModSelector *m_selector;
	bool m_bOn = false;
	int m_iState = 0;
	float m_fOnScaleFactor = 1.25f;
	float m_fOnRotation = 6.0f;
	Vector2 m_vBaseScale{1.0f, 1.0f};
	Vector2 m_vScale{1.0f, 1.0f};
	float m_fRotation = 0.0f;
	std::vector<ModState> m_states;
	ImageGetter m_imageGetter;
	bool m_bTooltipSuppressed = false;
};
