// The info label's lines, their drawing and the tooltip.
#include "songbrowser/RovaUISongBrowserInfoLabel.h"

#include <algorithm>
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDatabaseBeatmapStarCalculator.h"
#include "data/RovaGameRules.h"
#include "options/RovaOptionsMenu.h"
#include "play/RovaBeatmap.h"
#include "resources/KlFont.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaTooltipOverlay.h"

namespace {

// Both line colours are opaque and shared: red marks a faster speed or hard rock, blue a slower
// speed or easy.
constexpr Color LIGHT_RED = 0xFFFF7F7F;
constexpr Color LIGHT_BLUE = 0xFFADD8E6;

// The song browser's dynamic star calculator, or null.
const RovaDatabaseBeatmapStarCalculator *dynamicCalculator(const Rova *app) {
	// A null app or a null browser both end as a null calculator, so callers need only one check
	// on the result.
	const RovaSongBrowser *browser = app != nullptr ? app->getSongBrowser() : nullptr;
	return browser != nullptr ? browser->getDynamicStarCalculator() : nullptr;
}

// Results may be read only from a live calculator whose loader-thread part has finished.
bool hasResults(const RovaDatabaseBeatmapStarCalculator *calc) { return calc != nullptr && !calc->isDead() && calc->isAsyncReady(); }

// The speed that lengths, BPM and times are divided by (1 for a speed that is not positive).
float displaySpeed(const Rova *app) { return RovaGameRules::getDisplaySpeed(app != nullptr ? app->getSpeedMultiplier() : 1.0f); }

}  // namespace

// The two console variables are looked up by name once here, so drawing only reads the stored
// pointers. A null app leaves the font null as well, which draw and the two minimum-size methods
// check for.
RovaUISongBrowserInfoLabel::RovaUISongBrowserInfoLabel(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), ""),
      m_rova_debug_ref(convar->getConVarByName("rova_debug", false)),
      m_rova_songbrowser_dynamic_star_recalc_ref(convar->getConVarByName("rova_songbrowser_dynamic_star_recalc", false)),
      m_rova(app),
      m_labelFont(app != nullptr ? app->getSubTitleFont() : nullptr) {}

// ---- values ---------------------------------------------------------------------------------------

void RovaUISongBrowserInfoLabel::setFromBeatmap(RovaBeatmap *beatmap, RovaDatabaseBeatmap *difficulty) {
	(void)beatmap;
	// A null difficulty leaves the label showing the previous values instead of clearing them.
	if (difficulty == nullptr) return;
	m_iBeatmapId = difficulty->beatmapID;
	m_sArtist = difficulty->artist;
	m_sTitle = difficulty->title;
	m_sDiff = difficulty->difficultyName;
	m_sMapper = difficulty->creator;
	m_iLengthMS = difficulty->lengthMS;
	m_iMinBPM = difficulty->minBPM;
	m_iMaxBPM = difficulty->maxBPM;
	m_iMostCommonBPM = difficulty->mostCommonBPM;
	m_iNumObjects = difficulty->numObjects;
	m_fCS = difficulty->CS;
	m_fAR = difficulty->AR;
	m_fOD = difficulty->OD;
	m_fHP = difficulty->HP;
	// This is the stored star value without mods; buildDiffInfoString compares the calculator's
	// total with it.
	m_fStars = difficulty->starsNoMod;
	m_iLocalOffset = difficulty->localoffset;
	m_iOnlineOffset = difficulty->onlineOffset;
}

void RovaUISongBrowserInfoLabel::setFromMissingBeatmap(long beatmapId) {
	m_iBeatmapId = static_cast<int32_t>(beatmapId);
	// Only this text depends on the id. Since the title is emptied and the difficulty name
	// replaced, the title line for an id above 0 becomes "CLICK HERE TO DOWNLOAD! -  [no map]".
	m_sArtist = beatmapId > 0 ? "CLICK HERE TO DOWNLOAD!" : "MISSING BEATMAP!";
	m_sTitle = "";
	m_sDiff = "no map";
	m_sMapper = "MISSING BEATMAP!";
	m_iLengthMS = 0;
	m_iMinBPM = m_iMaxBPM = m_iMostCommonBPM = 0;
	m_iNumObjects = 0;
	m_fCS = m_fAR = m_fOD = m_fHP = m_fStars = 0.0f;
	m_iLocalOffset = m_iOnlineOffset = 0;
}

// ---- lines ----------------------------------------------------------------------------------------

EngineString RovaUISongBrowserInfoLabel::buildTitleString() const {
	EngineString text = m_sArtist;
	text.append(" - ");
	text.append(m_sTitle);
	text.append(" [");
	text.append(m_sDiff);
	text.append("]");
	return text;
}

EngineString RovaUISongBrowserInfoLabel::buildSubTitleString() const {
	EngineString text("Mapped by ");
	text.append(m_sMapper);
	return text;
}

EngineString RovaUISongBrowserInfoLabel::buildSongInfoString() const {
	const RovaDatabaseBeatmapStarCalculator *calc = dynamicCalculator(m_rova);
	const float speed = displaySpeed(m_rova);
	uint32_t length = m_iLengthMS;
	int objects = m_iNumObjects;
	if (hasResults(calc)) {
		// The length takes the longer of the stored and the calculated value, while the object
		// count is simply replaced. A negative calculated length is raised to 0 first, because the
		// cast to unsigned would turn it into a huge one.
		length = std::max(length, static_cast<uint32_t>(std::max(0, calc->getLengthMS())));
		objects = calc->getNumObjects();
	}
	// Fractions of a second are cut off. For example, 200000 ms at speed 1.5 is 133.3 s, so 133 s,
	// shown as "02:13"; a BPM of 180 becomes 270 at the same speed.
	const int seconds = static_cast<int>(static_cast<float>(length) / speed / 1000.0f);
	const int minutes = seconds / 60, rest = seconds % 60;
	// A map with one tempo shows a single number; otherwise the line gives the range with the most
	// common BPM in parentheses.
	if (m_iMinBPM == m_iMaxBPM)
		return EngineString::format("Length: %02i:%02i BPM: %i Objects: %i", minutes, rest, static_cast<int>(static_cast<float>(m_iMaxBPM) * speed),
		                            objects);
	return EngineString::format("Length: %02i:%02i BPM: %i-%i (%i) Objects: %i", minutes, rest, static_cast<int>(static_cast<float>(m_iMinBPM) * speed),
	                            static_cast<int>(static_cast<float>(m_iMaxBPM) * speed),
	                            static_cast<int>(static_cast<float>(m_iMostCommonBPM) * speed), objects);
}

EngineString RovaUISongBrowserInfoLabel::buildDiffInfoString() const {
	float CS = m_fCS, AR = m_fAR, OD = m_fOD, HP = m_fHP;
	const float stars = m_fStars;
	const RovaDatabaseBeatmapStarCalculator *calc = dynamicCalculator(m_rova);
	const bool uncertain = !hasResults(calc);
	const double calcStars = calc != nullptr ? calc->getTotalStars() : 0.0;
	const double calcPP = calc != nullptr ? calc->getPPv2() : 0.0;

	// With a beatmap selected, its live values replace the copied ones. AR and OD are also
	// converted for the speed, while CS and HP are shown as the beatmap reports them. Without one,
	// the copied values stay unconverted.
	if (const RovaBeatmap *beatmap = m_rova != nullptr ? m_rova->getSelectedBeatmap() : nullptr) {
		const float speed = m_rova->getSpeedMultiplier();
		CS = beatmap->getCS();
		HP = beatmap->getHP();
		AR = RovaGameRules::getApproachRateForSpeedMultiplier(*beatmap, speed);
		OD = RovaGameRules::getOverallDifficultyForSpeedMultiplier(beatmap->getOD(), speed);
	}

	const bool recalc = m_rova_songbrowser_dynamic_star_recalc_ref != nullptr && m_rova_songbrowser_dynamic_star_recalc_ref->getBool();
	// lround has no defined result for NaN or infinity, so such a pp value counts as 0.
	const int pp = static_cast<int>(std::lround(std::isfinite(calcPP) ? calcPP : 0.0));
	// This case must come before the two below: they print the calculator's stars and pp, which
	// mean something only once its results are ready. The trailing "*" marks the stored stars as
	// provisional.
	if (recalc && uncertain) return EngineString::format("CS:%.3g AR:%.3g OD:%.3g HP:%.3g Stars:%.3g *", CS, AR, OD, HP, stars);
	// The arrow appears only for a difference of at least 0.01 stars. Stored 5.2 and calculated
	// 6.5 give "5.2 -> 6.5", while 5.234 and 5.238 fall through to the next case, which shows the
	// stored stars with the calculated pp.
	if (recalc && std::fabs(static_cast<double>(stars) - calcStars) >= 0.01)
		return EngineString::format("CS:%.3g AR:%.3g OD:%.3g HP:%.3g Stars:%.3g -> %.3g (%ipp)", CS, AR, OD, HP, stars, calcStars, pp);
	if (recalc) return EngineString::format("CS:%.3g AR:%.3g OD:%.3g HP:%.3g Stars:%.3g (%ipp)", CS, AR, OD, HP, stars, pp);
	return EngineString::format("CS:%.3g AR:%.3g OD:%.3g HP:%.3g Stars:%.3g", CS, AR, OD, HP, stars);
}

EngineString RovaUISongBrowserInfoLabel::buildOffsetInfoString() const {
	// The offsets are 32-bit fields and %ld reads a long, so the casts are required where long is
	// wider.
	return EngineString::format("Your Offset: %ld ms / Online Offset: %ld ms", static_cast<long>(m_iLocalOffset), static_cast<long>(m_iOnlineOffset));
}

Color RovaUISongBrowserInfoLabel::getSongInfoColor() const {
	const float speed = m_rova != nullptr ? m_rova->getSpeedMultiplier() : 1.0f;
	if (speed > 1.0f) return LIGHT_RED;
	if (speed < 1.0f) return LIGHT_BLUE;
	return 0xffffffff;
}

Color RovaUISongBrowserInfoLabel::getDiffInfoColor() const {
	// Easy is tested first, so it decides the colour if both mods are on.
	if (m_rova != nullptr && m_rova->getModEZ()) return LIGHT_BLUE;
	if (m_rova != nullptr && m_rova->getModHR()) return LIGHT_RED;
	return 0xffffffff;
}

float RovaUISongBrowserInfoLabel::getMinimumHeight() const {
	const float fh = m_labelFont != nullptr ? m_labelFont->getHeight() : 0.0f;
	// The offset line is not counted. With a font height of 20 the scales add up to 3.536, giving
	// 70.72, and the three gaps of 10 bring the result to 100.72.
	return fh * (m_fTitleScale + m_fSubTitleScale + m_fSongInfoScale + m_fDiffInfoScale) + 3.0f * static_cast<float>(m_iMargin);
}

float RovaUISongBrowserInfoLabel::getMinimumWidth() const {
	if (m_labelFont == nullptr) return 0.0f;
	const float songInfo = m_labelFont->getStringWidth(buildSongInfoString()) * m_fSongInfoScale;
	const float diffInfo = m_labelFont->getStringWidth(buildDiffInfoString()) * m_fDiffInfoScale;
	const float offsets = m_labelFont->getStringWidth(buildOffsetInfoString()) * m_fOffsetInfoScale;
	// The title and mapper lines are left out, so a long title does not raise the minimum width.
	// The 0.0f keeps the result from going below zero.
	return std::max({0.0f, songInfo, diffInfo, offsets});
}

// ---- drawing --------------------------------------------------------------------------------------

void RovaUISongBrowserInfoLabel::draw(Graphics *g) {
	// The outline comes before the font check, so it is drawn even when there is no font for the
	// lines.
	if (m_rova_debug_ref != nullptr && m_rova_debug_ref->getBool()) {
		g->setColor(0xFFFF0000);
		g->drawRect(static_cast<int>(m_vPos.x), static_cast<int>(m_vPos.y), static_cast<int>(m_vSize.x), static_cast<int>(m_vSize.y));
	}
	if (m_labelFont == nullptr) return;

	const float fh = m_labelFont->getHeight();
	const float margin = static_cast<float>(m_iMargin);
	// This is the height from getMinimumHeight with the default scales written out as numbers; a
	// change to those scales must be made here too, or the text no longer fits the label as
	// intended.
	const float denominator = fh * 1.001f + fh * 0.78f + fh * 0.91f + fh * 0.845f + 3.0f * margin;
	// G enlarges the text to fill 91% of the label's height but never shrinks it. With a
	// denominator of 100.72, a height of 150 gives about 1.36, and a height of 100 would give 0.90
	// and is raised to 1.
	const float G = denominator > 0.0f ? std::max(1.0f, 0.91f * m_vSize.y / denominator) : 1.0f;
	// The shadow offset follows the font's DPI in whole pixels: 1 at 96 DPI, 2 at 144 or 192.
	const float shadow = std::round(static_cast<float>(m_labelFont->getDPI()) / 96.0f);
	const float x = static_cast<float>(static_cast<int>(m_vPos.x));
	float y = static_cast<float>(static_cast<int>(m_vPos.y));

	const auto line = [&](const EngineString &text, float s, float gap, Color color) {
		// The captured y moves down by the scaled line height and the gap before the text is
		// drawn, so each call continues from the one before and the calls must stay in display
		// order. Cutting to whole pixels keeps the text from landing between them.
		y = static_cast<float>(static_cast<int>(y + fh * s + gap));
		g->pushTransform();
		g->scale(s, s);
		g->translate(x + shadow, y + shadow);
		g->setColor(0xff000000);
		g->drawString(m_labelFont, text);
		// This takes back only the shadow offset, so the coloured text lies at x and y on top of
		// its black copy. The order matters: drawn the other way round, the shadow would cover the
		// text.
		g->translate(-shadow, -shadow);
		g->setColor(color);
		g->drawString(m_labelFont, text);
		g->popTransform();
	};
	line(buildTitleString(), G * m_fTitleScale, 0.0f, 0xffffffff);
	line(buildSubTitleString(), G * m_fSubTitleScale, G * margin, 0xffffffff);
	line(buildSongInfoString(), G * m_fSongInfoScale * 0.9f, G * margin, getSongInfoColor());
	line(buildDiffInfoString(), G * m_fDiffInfoScale * 0.9f, G * margin * 0.85f, getDiffInfoColor());
	// The line appears when either offset is set. As it comes last, leaving it out does not move
	// the other lines.
	if (m_iLocalOffset != 0 || m_iOnlineOffset != 0) line(buildOffsetInfoString(), G * m_fOffsetInfoScale * 0.8f, G * margin * 0.85f, 0xffffffff);
}

// ---- tooltip --------------------------------------------------------------------------------------

std::vector<EngineString> RovaUISongBrowserInfoLabel::buildTooltipLines() const {
	std::vector<EngineString> lines;
	const RovaBeatmap *beatmap = m_rova != nullptr ? m_rova->getSelectedBeatmap() : nullptr;
	if (beatmap == nullptr) return lines;
	const float speed = displaySpeed(m_rova);
	// Times in the map pass faster at a higher speed, so they are multiplied by the inverse: 600
	// ms at speed 1.5 shows as 400.00 ms.
	const float r = 1.0f / speed;

	static const ConVarRef orvane("rova_mod_orvane");
	// With rova_mod_orvane on, the approach time no longer comes from AR but is twice the
	// beatmap's length.
	const float approach = orvane.getBool(false) ? static_cast<float>(beatmap->getLength()) * 2.0f : RovaGameRules::getRawApproachTime(beatmap->getAR());
	lines.push_back(EngineString::format("Approach time: %.2fms", static_cast<float>(static_cast<int>(approach)) * r));
	const float od = beatmap->getOD();
	// The raw window is cut to whole milliseconds and reduced by half of one before the speed is
	// applied: 49.9 becomes 49, then 48.5, and at speed 1.5 shows as 32.33.
	const auto window = [r](float ms) { return (static_cast<float>(static_cast<int>(ms)) - 0.5f) * r; };
	lines.push_back(EngineString::format("300: +-%.2fms", window(RovaGameRules::getRawHitWindow300(od))));
	lines.push_back(EngineString::format("100: +-%.2fms", window(RovaGameRules::getRawHitWindow100(od))));
	lines.push_back(EngineString::format(" 50: +-%.2fms", window(RovaGameRules::getRawHitWindow50(od))));
	lines.push_back(EngineString::format("Spinner difficulty: %.2f", RovaGameRules::getSpinnerSpinsPerSecond(od)));
	// d is the diameter and shrinks as CS grows: CS 5 gives 64.03, so a radius of 32.01. Above a
	// CS of about 12.14 it turns negative and the line shows 0.
	const float d = (1.0f - 0.7f * (beatmap->getCS() - 5.0f) / 5.0f) * 0.5f * 128.0f * 1.00041f;
	lines.push_back(EngineString::format("Hit object radius: %.2f", d > 0.0f ? d / 2.0f : 0.0f));

	const RovaDatabaseBeatmap *difficulty = beatmap->getSelectedDifficulty();
	// The lines so far need only the beatmap; those below read the difficulty, so without one the
	// tooltip ends here.
	if (difficulty == nullptr) return lines;
	int objects = difficulty->numObjects, circles = difficulty->numCircles, sliders = difficulty->numSliders;
	uint32_t length = difficulty->lengthMS;
	const RovaDatabaseBeatmapStarCalculator *calc = dynamicCalculator(m_rova);
	if (hasResults(calc)) {
		objects = calc->getNumObjects();
		circles = calc->getNumCircles();
		// Sliders are what remains after circles and spinners, and the next line derives the
		// spinners back the same way. With 500 objects, 300 circles and 2 spinners, this gives 198
		// sliders and then 2 spinners again.
		sliders = std::max(0, objects - circles - calc->getNumSpinners());
		length = static_cast<uint32_t>(std::max(0, calc->getLengthMS()));
	}
	lines.push_back(EngineString::format("Circles: %i, Sliders: %i, Spinners: %i", circles, sliders, std::max(0, objects - circles - sliders)));
	const auto perMinute = [&](int count) {
		// A length of 0 would divide by zero, so the rate is 0. Otherwise 600 objects in 120000 ms
		// are 300 per minute, and 450 at speed 1.5.
		if (length == 0) return 0;
		return static_cast<int>(static_cast<float>(count) / (static_cast<float>(length) / 1000.0f / 60.0f) * speed);
	};
	lines.push_back(EngineString::format("OPM: %i, CPM: %i, SPM: %i", perMinute(objects), perMinute(circles), perMinute(sliders)));
	lines.push_back(EngineString::format("ID: %i, SetID: %i", static_cast<int>(difficulty->beatmapID), difficulty->beatmapSetID));
	lines.push_back(EngineString::format("MD5: %s", difficulty->md5hash.hash));
	return lines;
}

void RovaUISongBrowserInfoLabel::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	CBaseUIButton::update(propagateClicks);

	if (m_rova == nullptr || !isMouseInside() || m_rova->getSelectedBeatmap() == nullptr) return;
	// The options menu can lie over the label, and a mouse on the menu must not open the tooltip
	// beneath it.
	if (m_rova->getOptionsMenu() != nullptr && m_rova->getOptionsMenu()->isMouseInside()) return;
	RovaTooltipOverlay *tooltip = m_rova->getTooltipOverlay();
	if (tooltip == nullptr) return;
	// The lines are built again on each update while the mouse is inside, so the tooltip follows
	// mod and speed changes. They must be added between begin and end.
	tooltip->begin();
	for (const EngineString &line : buildTooltipLines()) tooltip->addLine(line);
	tooltip->end();
}
