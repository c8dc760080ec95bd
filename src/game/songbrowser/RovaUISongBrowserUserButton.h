// The current-user panel of the song browser's bottom bar (the user statistics screen shows it
// too): the avatar or the skin's user icon, the player name, pp, accuracy, level and its progress
// bar, and for a while after a change of pp a green or red badge with the change.
#pragma once

#include <vector>

#include "EngineString.h"
#include "gui/CBaseUIButton.h"

class ConVar;
class Rova;
class RovaUIAvatar;

class RovaUISongBrowserUserButton : public CBaseUIButton {
public:
	explicit RovaUISongBrowserUserButton(Rova *app);
	~RovaUISongBrowserUserButton() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onMouseInside() override;
	void onMouseOutside() override;

	// Takes the numbers of the shown player: the local scores' statistics of that name, or the
	// server's while logged in. A change flashes the panel.
	void updateUserStats();

	// The online client attaches the logged-in user's avatar; the panel owns it.
	void setAvatar(RovaUIAvatar *avatar);
	RovaUIAvatar *getAvatar() const { return m_avatar; }
	void addTooltipLine(const EngineString &text) { m_tooltipLines.push_back(text); }
	const std::vector<EngineString> &getTooltipLines() const { return m_tooltipLines; }

	float getPP() const { return m_fPP; }
	float getAccuracy() const { return m_fAccuracy; }
	int getLevel() const { return m_iLevel; }
	float getPercentToNextLevel() const { return m_fPercentToNextLevel; }
	float getPPDelta() const { return m_fPPDelta; }
	float getPPDeltaAnim() const { return m_fPPDeltaAnim; }
	float getHoverAnim() const { return m_fHoverAnim; }
	// The animated value itself, for the animation handler's questions.
	float *getHoverAnimTarget() { return &m_fHoverAnim; }

private:
	Rova *m_app;
	RovaUIAvatar *m_avatar = nullptr;
	ConVar *m_scoresEnabled;

	float m_fPP = 0.0f;
	float m_fAccuracy = 0.0f;
	int m_iLevel = 0;
	float m_fPercentToNextLevel = 0.0f;
	float m_fPPDelta = 0.0f;
	float m_fPPDeltaAnim = 0.0f;
	float m_fHoverAnim = 0.0f;
	std::vector<EngineString> m_tooltipLines;
};
