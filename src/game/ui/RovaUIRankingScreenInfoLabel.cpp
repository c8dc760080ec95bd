// The ranking screen's header.
#include "ui/RovaUIRankingScreenInfoLabel.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "Graphics.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "resources/KlFont.h"

// Lays out three left-aligned text lines: song title, mapper and player with date. setFromBeatmap
// stores the texts, the get...Line methods join them, and draw places them with one scale derived
// from the element's height. Without a font nothing is drawn.
RovaUIRankingScreenInfoLabel::RovaUIRankingScreenInfoLabel(Rova *app, float x, float y, float width, float height, EngineString name)
    : CBaseUIElement(x, y, width, height, std::move(name)), m_font(app != nullptr ? app->getSubTitleFont() : nullptr) {}

EngineString RovaUIRankingScreenInfoLabel::formatDate(long long unixTime) {
	const std::time_t t = static_cast<std::time_t>(unixTime);
	// The reentrant form: ctime() shares one static buffer.
	char buffer[64] = {};
	// The text needs 26 bytes, so 64 is enough. A time that cannot be converted gives "?";
	// otherwise the trailing newline is stripped below.
	if (ctime_r(&t, buffer) == nullptr) return EngineString("?");
	std::string text(buffer);
	while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
	return EngineString(text.c_str());
}

// A null difficulty keeps the earlier texts, but the date is still set to the moment of this call.
void RovaUIRankingScreenInfoLabel::setFromBeatmap(RovaBeatmap *beatmap, RovaDatabaseBeatmap *difficulty) {
	(void)beatmap;
	if (difficulty != nullptr) {
		m_sArtist = difficulty->artist;
		m_sTitle = difficulty->title;
		m_sDiff = difficulty->difficultyName;
		m_sMapper = difficulty->creator;
	}
	m_sDate = formatDate(static_cast<long long>(std::time(nullptr)));
}

float RovaUIRankingScreenInfoLabel::getMinimumHeight() const {
	const float fh = m_font != nullptr ? m_font->getHeight() : 0.0f;
	// One full line, two reduced lines and two margins: a font height of 40, a margin of 10 and a
	// reduced scale of 0.5 give 20 + 80 = 100.
	return 2.0f * static_cast<float>(m_iMargin) + fh * (1.0f + 2.0f * m_fSubTitleStringScale);
}

float RovaUIRankingScreenInfoLabel::getDrawScale() const {
	const float natural = getMinimumHeight();
	if (natural <= 0.0f) return 1.0f;
	// Text grows with the element but never shrinks below its natural size: for a minimum of 100,
	// a height of 200 gives 1.482 and a height of 120 gives 1.
	return std::max(1.0f, m_vSize.y / natural * 0.741f);
}

EngineString RovaUIRankingScreenInfoLabel::getTitleLine() const {
	EngineString line(m_sArtist);
	line.append(" - ");
	line.append(m_sTitle);
	line.append(" [");
	line.append(m_sDiff);
	line.append("]");
	return line;
}

EngineString RovaUIRankingScreenInfoLabel::getMapperLine() const {
	EngineString line("Beatmap by ");
	line.append(m_sMapper);
	return line;
}

EngineString RovaUIRankingScreenInfoLabel::getPlayerLine() const {
	EngineString line("Played by ");
	line.append(m_sPlayer);
	line.append(" on ");
	line.append(m_sDate);
	return line;
}

void RovaUIRankingScreenInfoLabel::draw(Graphics *g) {
	if (!m_bVisible || m_font == nullptr) return;
	const float fh = m_font->getHeight();
	const float k = m_fSubTitleStringScale;
	const float margin = static_cast<float>(m_iMargin);
	const float scale = getDrawScale();
	g->setColor(0xffffffff);

	g->pushTransform();
	g->scale(scale, scale);
	// Strings are placed by their baseline, so the first one lies a scaled font height below the
	// top.
	g->translate(m_vPos.x, m_vPos.y + scale * fh);
	g->drawString(m_font, getTitleLine());
	g->popTransform();

	// The smaller lines are scaled about their own centre, then moved back to the left edge.
	const auto drawSmall = [&](const EngineString &text, float baseline) {
		const float w = m_font->getStringWidth(text);
		g->pushTransform();
		g->translate(static_cast<float>(static_cast<int>(-w / 2.0f)), static_cast<float>(static_cast<int>(fh / 2.0f)));
		g->scale(scale * k, scale * k);
		// With w 200, scale 1 and k 0.5, the left end sits at -50 after scaling, and adding 50
		// brings it to m_vPos.x.
		g->translate(m_vPos.x + w / 2.0f * scale * k, baseline - fh / 2.0f * scale * k);
		g->drawString(m_font, text);
		g->popTransform();
	};
	// With the same 40, 10 and 0.5 at scale 1, the baselines lie 40, 70 and 100 below the top.
	drawSmall(getMapperLine(), m_vPos.y + scale * fh + margin + scale * k * fh);
	drawSmall(getPlayerLine(), m_vPos.y + scale * fh + 2.0f * margin + 2.0f * scale * k * fh);
}
