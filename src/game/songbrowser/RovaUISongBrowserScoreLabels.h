// The two labels that stand in for an empty score list: "Loading..." while the online leaderboard
// has not arrived, "No records set!" otherwise. Each draws an icon, then its text centred in the
// rest of the label.
#pragma once

#include "EngineString.h"
#include "gui/CBaseUILabel.h"

class Rova;

class RovaUISongBrowserScoreStatusLabel : public CBaseUILabel {
public:
	void drawText(Graphics *g) override;

protected:
	// `textShare` is the share of the width right of the icon that the text takes.
	RovaUISongBrowserScoreStatusLabel(Rova *app, EngineString text, char16_t icon, float textShare);

	Rova *m_app;
	EngineString m_sIconString;
	float m_fTextShare;
};

class RovaUISongBrowserScoresStillLoadingElement : public RovaUISongBrowserScoreStatusLabel {
public:
	RovaUISongBrowserScoresStillLoadingElement(Rova *app, EngineString text);
};

class RovaUISongBrowserNoRecordsSetElement : public RovaUISongBrowserScoreStatusLabel {
public:
	RovaUISongBrowserNoRecordsSetElement(Rova *app, EngineString text);
};
