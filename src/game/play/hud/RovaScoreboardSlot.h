// One row of the in-game scoreboard: a player's rank, name, score (or accuracy) and maximum
// combo at the left screen edge, sliding to its rank, fading in and out of the visible window
// and flashing when the player's own row climbs. The HUD owns the rows.
#pragma once

#include <memory>

#include "play/hud/RovaHUD.h"
#include "ui/RovaUIAvatar.h"

class Graphics;
class Rova;

class RovaScoreboardSlot {
public:
	RovaScoreboardSlot(Rova *app, const RovaHUD::SCOREBOARD_ENTRY &entry, int index);
	~RovaScoreboardSlot();
	RovaScoreboardSlot(const RovaScoreboardSlot &) = delete;
	RovaScoreboardSlot &operator=(const RovaScoreboardSlot &) = delete;

	// Moves the row to its rank. ownIndex is the own row's rank (for the own row itself, newIndex):
	// the visible window is the leader and the five rows ending with it, or the first six.
	void updateIndex(int newIndex, bool animate, int ownIndex);
	void draw(Graphics *g);

	void setEntry(const RovaHUD::SCOREBOARD_ENTRY &entry) { m_entry = entry; }
	const RovaHUD::SCOREBOARD_ENTRY &getEntry() const { return m_entry; }
	int getIndex() const { return m_iIndex; }
	float getY() const { return m_fY; }
	float getAlpha() const { return m_fAlpha; }
	float getFlash() const { return m_fFlash; }
	bool isVisible() const { return m_bVisible; }
	RovaUIAvatar *getAvatar() const { return m_avatar.get(); }

private:
	Rova *m_rova;
	std::unique_ptr<RovaUIAvatar> m_avatar;
	RovaHUD::SCOREBOARD_ENTRY m_entry;
	int m_iIndex;
	float m_fY = 0.0f;
	float m_fAlpha = 0.0f;
	float m_fFlash = 0.0f;
	bool m_bVisible = false;
};
