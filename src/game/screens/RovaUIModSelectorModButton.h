// A button of the mod selector: off, or on in one of its states, each state naming its mod.
//
// Stand-in until issue 46 builds it: it holds the on flag, the state index and the states' mod
// names, without drawing, animation, sound or the coupling of the two speed buttons.
#pragma once

#include <utility>
#include <vector>

#include "EngineString.h"

class RovaUIModSelectorModButton {
public:
	explicit RovaUIModSelectorModButton(std::vector<EngineString> modNames) : m_modNames(std::move(modNames)) {}

	// Silent means no sound, no animation and no change of the other speed button.
	void setOn(bool on, bool silent) { (void)silent, m_bOn = on; }
	// Propagate mirrors the variant into the other speed button and rewrites `rova_mods`.
	void setState(int index, bool propagate) { (void)propagate, m_iState = index; }

	bool isOn() const { return m_bOn; }
	int getState() const { return m_iState; }
	// The current state's mod name, "" for an index outside the states.
	EngineString getActiveModName() const {
		return m_iState >= 0 && static_cast<size_t>(m_iState) < m_modNames.size() ? m_modNames[static_cast<size_t>(m_iState)] : EngineString("");
	}

private:
	std::vector<EngineString> m_modNames;
	bool m_bOn = false;
	int m_iState = 0;
};
