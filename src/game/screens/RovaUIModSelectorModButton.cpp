// The mod selector's cell: its states, the click cycle, the animation, the sounds, the coupling
// of the two speed cells and the room's mod change.
#include "screens/RovaUIModSelectorModButton.h"

#include <algorithm>
#include <cstdlib>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "audio/SoundEngine.h"
#include "online/ParloSession.h"
#include "online/RovaPresenceReporter.h"
#include "online/RovaRoom.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "screens/RovaModSelector.h"
#include "ui/RovaTooltipOverlay.h"

// Runs one cell of the mod grid. A click changes the on flag and the state index, then setState
// has the selector rewrite the mods, and in a multiplayer room sendToRoom passes the resulting
// flags to the server. setOn covers the switch itself with its animation, sound and exclusion of
// the other speed cell; setState covers the variant, its image and its mirroring. Calls into the
// other speed cell use the quiet arguments, so the two cells cannot call each other in a loop. The
// animation handler writes scale and rotation straight into the members that draw reads.
extern ConVar rova_speed_override;

namespace {

// The free-mod host decides only these room-wide: target, half time and double time.
constexpr uint32_t FREEMOD_ROOM_MASK = 0x800140;

// The sound is named by a pointer to a skin member, so it is looked up in the skin in use at the
// moment of playing. A missing app, skin, sound or sound engine means silence.
void playSound(Rova *app, Sound *RovaSkin::*which) {
	RovaSkin *skin = app != nullptr ? app->getSkin() : nullptr;
	if (skin == nullptr || skin->*which == nullptr || engine->getSound() == nullptr) return;
	engine->getSound()->play(skin->*which, 0.0f, 1.0f);
}

// Empty pieces are kept: "a\n\nb" gives "a", "" and "b", and an empty text gives one empty line.
std::vector<EngineString> splitLines(const EngineString &text) {
	std::vector<EngineString> lines;
	const std::string utf8 = text.toUtf8();
	size_t start = 0;
	while (true) {
		const size_t end = utf8.find('\n', start);
		lines.emplace_back(utf8.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
		if (end == std::string::npos) break;
		start = end + 1;
	}
	return lines;
}

}  // namespace

RovaUIModSelectorModButton::RovaUIModSelectorModButton(Rova *app, RovaModSelector *selector, float xPos, float yPos, float xSize,
                                                       float ySize, EngineString name)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), ""), m_rova(app), m_selector(selector) {}

RovaUIModSelectorModButton::~RovaUIModSelectorModButton() {
	if (anim == nullptr) return;
	// The animation handler is given the addresses of exactly these three floats. Another animated
	// member would need its own removal here.
	anim->deleteExistingAnimation(&m_vScale.x);
	anim->deleteExistingAnimation(&m_vScale.y);
	anim->deleteExistingAnimation(&m_fRotation);
}

// ---- states ------------------------------------------------------------------------------------------

void RovaUIModSelectorModButton::setModState(int index, bool initialOn, EngineString modName, EngineString tooltip,
                                             ImageGetter getter) {
	if (index < 0) return;
	// States may be defined in any order. Defining index 2 first makes three states, with 0 and 1
	// blank: no name, no tooltip and no getter.
	if (m_states.size() < static_cast<size_t>(index) + 1) m_states.resize(static_cast<size_t>(index) + 1);
	ModState &state = m_states[static_cast<size_t>(index)];
	state.modName = std::move(modName);
	state.tooltipLines = splitLines(tooltip);
	state.getter = std::move(getter);

	// m_imageGetter is a copy, so it must be taken again here in case the state on display was the
	// one redefined.
	if (m_states.size() == 1)
		m_imageGetter = m_states[0].getter;
	else if (m_iState >= 0 && static_cast<size_t>(m_iState) < m_states.size())
		m_imageGetter = m_states[static_cast<size_t>(m_iState)].getter;

	if (initialOn) {
		// Both calls are the quiet forms: setting up a cell neither rewrites the mods nor touches
		// the other speed cell.
		setState(index, false);
		setOn(true, true);
	}
}

// The index is stored unchecked. One outside the states keeps the previous image and makes the
// name and tooltip getters return empty results.
void RovaUIModSelectorModButton::setState(int index, bool propagate) {
	m_iState = index;
	if (index >= 0 && static_cast<size_t>(index) < m_states.size() && m_states[static_cast<size_t>(index)].getter)
		m_imageGetter = m_states[static_cast<size_t>(index)].getter;
	if (!propagate) return;

	// Both speed cells always show the same variant.
	if (m_selector != nullptr && !m_states.empty()) {
		RovaUIModSelectorModButton *mirror = nullptr;
		if (isDoubleTimeCell())
			mirror = m_selector->getModButtonHalftime();
		else if (isHalfTimeCell())
			mirror = m_selector->getModButtonDoubletime();
		// Passing false stops the other cell from mirroring back, and leaves the single rewrite of
		// the mods to the line below, when both cells already agree.
		if (mirror != nullptr && mirror != this) mirror->setState(index, false);
	}
	if (m_selector != nullptr) m_selector->updateModsConVar();
}

void RovaUIModSelectorModButton::setOn(bool on, bool silent) {
	// An unavailable cell keeps its flag as it is, even when asked to switch off.
	if (!available) return;
	const bool wasOn = m_bOn;
	m_bOn = on;

	const float t1 = silent ? 0.0f : 0.05f;
	const float t2 = silent ? 0.0f : 0.0325f;

	// Double time and half time exclude each other, and a chosen speed mod ends a speed override.
	if (!silent && on && !m_states.empty() && m_selector != nullptr) {
		RovaUIModSelectorModButton *other = nullptr;
		if (isDoubleTimeCell())
			other = m_selector->getModButtonHalftime();
		else if (isHalfTimeCell())
			other = m_selector->getModButtonDoubletime();
		if (other != nullptr) {
			// The silent call skips this block in the other cell, which would otherwise switch
			// this one off again.
			if (other != this) other->setOn(false, true);
			rova_speed_override.setValue(-1.0f);
		}
	}

	// The factor applies to the base scale, not the current one, so repeated switching does not
	// add up: a base of 0.8 always grows to 1.0.
	const Vector2 onScale = m_vBaseScale * m_fOnScaleFactor;
	if (on && !wasOn) {
		anim->moveLinear(&m_fRotation, m_fOnRotation, t1, true);
		anim->moveLinear(&m_vScale.x, onScale.x, t1, true);
		anim->moveLinear(&m_vScale.y, onScale.y, t1, true);
	} else if (on) {
		// A state change while on: back to the base pose, then out again.
		anim->moveLinear(&m_fRotation, 0.0f, t2, true);
		anim->moveLinear(&m_vScale.x, m_vBaseScale.x, t2, true);
		anim->moveLinear(&m_vScale.y, m_vBaseScale.y, t2, true);
		// The second leg is delayed by t2, the length of the first, and passes false so as to
		// follow that leg instead of replacing it. Both together take 0.065 seconds.
		anim->moveLinear(&m_fRotation, m_fOnRotation, t2, t2, false);
		anim->moveLinear(&m_vScale.x, onScale.x, t2, t2, false);
		anim->moveLinear(&m_vScale.y, onScale.y, t2, t2, false);
	} else {
		anim->moveLinear(&m_fRotation, 0.0f, t1, true);
		anim->moveLinear(&m_vScale.x, m_vBaseScale.x, t1, true);
		anim->moveLinear(&m_vScale.y, m_vBaseScale.y, t1, true);
	}

	if (silent) return;
	if (on)
		playSound(m_rova, &RovaSkin::checkOn);
	else if (wasOn)
		playSound(m_rova, &RovaSkin::checkOff);
}

void RovaUIModSelectorModButton::resetState() {
	// The flag is cleared first, so that the rewrite of the mods triggered by setState already
	// sees this cell as off.
	setOn(false, true);
	setState(0, true);
}

void RovaUIModSelectorModButton::setBaseScale(float xScale, float yScale) {
	m_vBaseScale = Vector2(xScale, yScale);
	m_vScale = m_vBaseScale;
	if (m_bOn) {
		// A base of 0.5 set while on shows at once as 0.625.
		m_vScale = m_vBaseScale * m_fOnScaleFactor;
		m_fRotation = m_fOnRotation;
	}
}

EngineString RovaUIModSelectorModButton::getActiveModName() const { return getStateModName(m_iState); }

EngineString RovaUIModSelectorModButton::getStateModName(int index) const {
	if (index < 0 || static_cast<size_t>(index) >= m_states.size()) return EngineString("");
	return m_states[static_cast<size_t>(index)].modName;
}

const std::vector<EngineString> &RovaUIModSelectorModButton::getTooltipLines() const {
	// The method returns a reference, so the empty answer needs an object that outlives the call.
	static const std::vector<EngineString> NONE;
	if (m_iState < 0 || static_cast<size_t>(m_iState) >= m_states.size()) return NONE;
	return m_states[static_cast<size_t>(m_iState)].tooltipLines;
}

bool RovaUIModSelectorModButton::isDoubleTimeCell() const {
	// The first state decides, not the current one, so the cell keeps its role while it shows its
	// second variant.
	if (m_states.empty()) return false;
	const EngineString &first = m_states[0].modName;
	return first == EngineString("dt") || first == EngineString("nc");
}

bool RovaUIModSelectorModButton::isHalfTimeCell() const {
	if (m_states.empty()) return false;
	const EngineString &first = m_states[0].modName;
	return first == EngineString("ht") || first == EngineString("dc");
}

// ---- input -------------------------------------------------------------------------------------------

void RovaUIModSelectorModButton::onClicked() {
	// Cycling needs at least one state to cycle through.
	if (!available || m_states.empty()) return;

	// An off cell switches on in the state it already holds, which mirroring from the other speed
	// cell may have moved past 0.
	if (!m_bOn) {
		setOn(true, false);
	} else {
		// Wrapping round to 0 means off. With two states the clicks give state 0, state 1, then (1
		// + 1) % 2 = 0 and off; with one state the second click switches off.
		m_iState = (m_iState + 1) % static_cast<int>(m_states.size());
		setOn(m_iState != 0, false);
	}
	// This must follow setOn: the selector gathers the mods here and needs the final on flags of
	// both speed cells.
	setState(m_iState, true);

	if (parlo.user_id > 0) RovaPresenceReporter::onModsChanged(m_rova);
	if (parlo.is_in_a_multi_room()) sendToRoom();
}

void RovaUIModSelectorModButton::sendToRoom() {
	// The name is that of the current state, whether the cell is on or off. Names other than the
	// two below leave the daycore flag unchanged.
	const EngineString name = getActiveModName();
	if (name == EngineString("dc"))
		parlo.daycore = true;
	else if (name == EngineString("ht"))
		parlo.daycore = false;

	Room &room = parlo.room;
	RoomSlot *own = nullptr;
	for (RoomSlot &slot : room.slots) {
		if (slot.user_id == parlo.user_id) {
			own = &slot;
			break;
		}
	}
	// Without a slot of our own there is nothing to change, and no packet is sent.
	if (own == nullptr || m_selector == nullptr) return;

	own->mods = m_selector->getModFlags();
	if (room.is_host()) {
		room.mods = m_selector->getModFlags();
		// The host's own slot keeps the full set while the room keeps only the masked bits: 0x48
		// becomes 0x40.
		if (room.freemod) room.mods &= FREEMOD_ROOM_MASK;
	}

	engine->debugLog("Sending mod change to server.\n");
	send_u32_packet(MATCH_CHANGE_MODS, own->mods);

	// The local room was changed above, so the room screen can show the new mods without waiting
	// for an answer.
	if (m_rova != nullptr && m_rova->getRoom() != nullptr) m_rova->getRoom()->onRoomUpdate(room);
}

void RovaUIModSelectorModButton::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	CBaseUIElement::update(propagateClicks);

	if (isMouseInside() && available && !m_states.empty() && !m_bTooltipSuppressed && m_rova != nullptr &&
	    m_rova->getTooltipOverlay() != nullptr) {
		RovaTooltipOverlay *tooltip = m_rova->getTooltipOverlay();
		tooltip->begin();
		for (const EngineString &line : getTooltipLines()) tooltip->addLine(line);
		tooltip->end();
	}
	// The suppression lasts for one visible update; a hidden cell returns earlier and keeps it.
	m_bTooltipSuppressed = false;
}

void RovaUIModSelectorModButton::onFocusStolen() {
	m_bMouseInside = false;
	m_bTooltipSuppressed = true;
}

// ---- drawing -----------------------------------------------------------------------------------------

void RovaUIModSelectorModButton::draw(Graphics *g) {
	if (!m_bVisible) return;

	if (m_imageGetter) {
		if (RovaSkinImage *image = m_imageGetter()) {
			g->pushTransform();
			{
				g->scale(m_vScale.x, m_vScale.y, 1.0f);
				if (m_fRotation != 0.0f) g->rotate(m_fRotation);
				g->setColor(0xffffffff);
				// The position passed is the centre of the cell, so the image stays centred
				// whatever its size.
				image->draw(g, m_vPos + m_vSize / 2.0f, 1.0f);
			}
			g->popTransform();
		}
	}

	if (!available) {
		// The cross covers a square of the larger side, from the top-left corner.
		const int x = static_cast<int>(m_vPos.x);
		const int y = static_cast<int>(m_vPos.y);
		// A cell of 100 by 60 gets a cross of 100 by 100. Each white line has a black one drawn
		// first, one pixel to the right, as its shadow.
		const int s = static_cast<int>(std::max(m_vSize.x, m_vSize.y));
		g->setColor(0xff000000);
		g->drawLine(x + 1, y, x + s + 1, y + s);
		g->setColor(0xffffffff);
		g->drawLine(x, y, x + s, y + s);
		g->setColor(0xff000000);
		g->drawLine(x + s + 1, y, x + 1, y + s);
		g->setColor(0xffffffff);
		g->drawLine(x + s, y, x, y + s);
	}
}
