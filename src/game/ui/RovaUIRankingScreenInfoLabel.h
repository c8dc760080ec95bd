// The ranking screen's header: "Artist - Title [Difficulty]", "Beatmap by ..." and
// "Played by ... on <date>", scaled up with the height the screen gives it.
#pragma once

#include "EngineString.h"
#include "gui/CBaseUIElement.h"

class KlFont;
class Rova;
class RovaBeatmap;
class RovaDatabaseBeatmap;

class RovaUIRankingScreenInfoLabel : public CBaseUIElement {
public:
	RovaUIRankingScreenInfoLabel(Rova *app, float x, float y, float width, float height, EngineString name);

	void draw(Graphics *g) override;

	// Artist, title, difficulty and mapper of the difficulty; the date is now.
	void setFromBeatmap(RovaBeatmap *beatmap, RovaDatabaseBeatmap *difficulty);
	void setPlayer(EngineString player) { m_sPlayer = std::move(player); }
	void setDate(EngineString date) { m_sDate = std::move(date); }

	// The height of the three lines at scale 1.
	float getMinimumHeight() const;
	// The scale the three lines are drawn at for the current height: never below 1.
	float getDrawScale() const;

	EngineString getTitleLine() const;
	EngineString getMapperLine() const;
	EngineString getPlayerLine() const;
	const EngineString &getPlayer() const { return m_sPlayer; }
	const EngineString &getDate() const { return m_sDate; }

	// The current local time in the C library's fixed form ("Wed Jun 30 21:49:08 1993").
	static EngineString formatDate(long long unixTime);

private:
	KlFont *m_font;
	int m_iMargin = 10;
	float m_fSubTitleStringScale = 0.78f;
	EngineString m_sArtist{"Artist"};
	EngineString m_sTitle{"Title"};
	EngineString m_sDiff{"Difficulty"};
	EngineString m_sMapper{"Mapper"};
	EngineString m_sPlayer{"Guest"};
	EngineString m_sDate{"?"};
};
