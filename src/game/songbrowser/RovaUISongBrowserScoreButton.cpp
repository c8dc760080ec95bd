// A score row's record and texts: the copy of the score, the score, pp, accuracy, mods, speed and
// difficulty texts, the date, the age and the tooltip, and the two mod texts (one to show, one
// for `rova_mods`).
#include "songbrowser/RovaUISongBrowserScoreButton.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaGameRules.h"
#include "play/RovaReplayFile.h"
#include "play/skin/RovaSkin.h"
#include "ui/RovaUIAvatar.h"

namespace {

// Whole seconds since the Unix epoch, the unit that a score's unixTimestamp is compared in.
uint64_t systemClock() {
	return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// One clock serves all score buttons, so replacing it through setClock changes the age texts of
// every row at its next update.
RovaUISongBrowserScoreButton::Clock s_clock = systemClock;

// Stored values come from files and servers: one that is not finite shows as 0.
float shown(float v) { return std::isfinite(v) ? v : 0.0f; }

// Half away from zero, within the int range; 0 for a value that is not finite.
int roundToInt(double v) {
	if (!std::isfinite(v)) return 0;
	const double r = std::round(v);
	// Converting a double outside the int range is undefined, so the limits are applied before the
	// cast: 3e9 gives INT_MAX.
	if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
	if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
	return static_cast<int>(r);
}

// Half away from zero to two decimals.
float roundTo2(float v) { return static_cast<float>(std::round(static_cast<double>(shown(v)) * 100.0) / 100.0); }

// The non-empty pieces of the score's experimental mod list.
std::vector<EngineString> experimentalModNames(const std::string &list) {
	std::vector<EngineString> names;
	// Empty pieces from doubled or trailing separators are dropped, so "a;;b;" gives "a" and "b".
	for (const EngineString &piece : EngineString(list.c_str()).split(";"))
		if (piece.length() > 0) names.push_back(piece);
	return names;
}

}  // namespace

// Passing null restores the system clock, so s_clock can always be called without a check.
void RovaUISongBrowserScoreButton::setClock(Clock clock) { s_clock = clock != nullptr ? clock : systemClock; }

// The texts stay empty until setScore fills them. The context menu is only referenced; the
// destructor does not delete it.
RovaUISongBrowserScoreButton::RovaUISongBrowserScoreButton(Rova *app, RovaUIContextMenu *contextMenu, float xPos, float yPos, float xSize,
                                                           float ySize, STYLE style)
    : CBaseUIButton(xPos, yPos, xSize, ySize, "", ""), m_app(app), m_contextMenu(contextMenu), m_style(style) {}

RovaUISongBrowserScoreButton::~RovaUISongBrowserScoreButton() {
	// The animation handler works on the address of this field, so the animation has to be removed
	// before the object's memory goes away.
	anim->deleteExistingAnimation(&m_fHoverAnim);
	delete m_avatar;
}

// ---- the texts --------------------------------------------------------------------------------------

void RovaUISongBrowserScoreButton::setScore(const RovaDatabase::Score &score, const RovaDatabaseBeatmap *difficulty, int index,
                                            const EngineString &titleText, float weight) {
	// 1.
	m_score = score;
	// The parameter hides the member of the same name, so this-> is needed for the assignment to
	// reach the member.
	this->index = index;

	// 2. - 3. A perfect play reads "PFC" before a full combo reads "FC"; records of the main
	// client carry no slider breaks, so they never count as a full combo.
	const float accuracy = RovaScore::calculateAccuracy(score.num300s, score.num100s, score.num50s, score.numMisses);
	const bool legacyOrImported = score.isLegacyScore || score.isImportedLegacyScore;
	// A record without a known maximum combo cannot prove a full combo, so it gets no mark. The
	// perfect flag is tested separately below, so an imported score can still read "PFC".
	const bool fullCombo = !legacyOrImported && score.maxPossibleCombo > 0 && score.numMisses == 0 && score.numSliderBreaks == 0;
	// The two marks differ in where the space sits, because one follows the combo and the other
	// precedes the accuracy: "(500x PFC)" but "PFC 100.00%".
	const char *comboMark = score.perfect ? " PFC" : (fullCombo ? " FC" : "");
	const char *accuracyMark = score.perfect ? "PFC " : (fullCombo ? "FC " : "");

	// 4.
	delete m_avatar;
	// setScore can run again on the same row. The pointer is cleared because a score without a
	// player id creates no new avatar, and the destructor would otherwise delete the old one
	// twice.
	m_avatar = nullptr;
	if (score.playerId != 0) m_avatar = new RovaUIAvatar(score.playerId, m_vPos.x, m_vPos.y, m_vSize.y, m_vSize.y);

	// 5. - 9.
	m_grade = RovaScore::calculateGrade(score.num300s, score.num100s, score.num50s, score.numMisses, (score.modsLegacy & LEGACY_MOD_HIDDEN) != 0,
	                                    (score.modsLegacy & LEGACY_MOD_FLASHLIGHT) != 0);
	m_sPlayerNameText = EngineString(score.playerName.c_str());
	m_sScoreText = EngineString::format("Score: %llu (%ix%s)", static_cast<unsigned long long>(score.score), score.comboMax, comboMark);
	m_sPPText = EngineString::format("PP: %ipp (%ix%s)", roundToInt(score.pp), score.comboMax, comboMark);
	// Both accuracy texts and the tooltip use this value, so an accuracy that is not finite reads
	// 0.00% in all three.
	const float accuracyPercent = shown(accuracy * 100.0f);
	m_sAccuracyText = EngineString::format("%.2f%%", accuracyPercent);
	m_sAccuracyFcText = EngineString::format("%s%.2f%%", accuracyMark, accuracyPercent);

	// 10. One "+" per experimental mod, no names.
	const std::vector<EngineString> experimental = experimentalModNames(score.experimentalModsConVars);
	m_sModsText = getModsStringForDisplay(score.modsLegacy);
	if (!score.experimentalModsConVars.empty()) {
		// The comma separates the pluses from the named mods: hidden and hard rock with two
		// experimental mods give "HD,HR,++", and the two alone give "++".
		if (m_sModsText.length() > 0) m_sModsText.append(",");
		for (size_t i = 0; i < experimental.size(); i++) m_sModsText.append("+");
	}

	// 11. The speed, then every difficulty value that the beatmap and the mods alone would not give.
	m_sCustomText.clear();
	if (score.speedMultiplier != 1.0f) m_sCustomText = EngineString::format("Spd: %gx", static_cast<double>(shown(score.speedMultiplier)));
	// Legacy and imported records stop at the speed, as does a call without a difficulty, which
	// leaves no base values to compare with.
	if (difficulty != nullptr && !legacyOrImported) {
		// These are the values the beatmap would have with the score's mods alone. A stored value
		// equal to its counterpart is left out, so only overridden ones appear: a CS of 4.2 where
		// the mods give 4, played at speed 1.5, reads "Spd: 1.5x, CS:4.2".
		const RovaReplayFile::BeatmapValues v =
		    RovaReplayFile::getBeatmapValuesForModsLegacy(score.modsLegacy, difficulty->AR, difficulty->CS, difficulty->OD, difficulty->HP);
		auto addPart = [this](const EngineString &part) {
			if (m_sCustomText.length() > 0) m_sCustomText.append(", ");
			m_sCustomText.append(part);
		};
		if (score.CS != v.CS) addPart(EngineString::format("CS:%.4g", static_cast<double>(roundTo2(score.CS))));
		// The comparison uses the stored AR, but the text shows it converted for the speed; OD
		// below works the same way.
		if (score.AR != v.AR)
			addPart(EngineString::format("AR:%.4g", static_cast<double>(roundTo2(RovaGameRules::getApproachRateForSpeedMultiplier(score.AR, score.speedMultiplier)))));
		if (score.OD != v.OD)
			addPart(EngineString::format("OD:%.4g",
			                             static_cast<double>(roundTo2(RovaGameRules::getOverallDifficultyForSpeedMultiplier(score.OD, score.speedMultiplier)))));
		if (score.HP != v.HP) addPart(EngineString::format("HP:%.4g", static_cast<double>(roundTo2(score.HP))));
	}

	// 12.
	m_sDateText = formatDate(score.unixTimestamp);
	// updateElapsedTimeString may have set this to 0 for the row's previous score, so it is set
	// anew here, before the call at the end that builds the age.
	m_iElapsedTimeSource = score.unixTimestamp;

	// 13.
	m_tooltipLines.clear();
	// The lines were cleared above because a reused row would otherwise keep the old score's
	// tooltip and grow with each call.
	EngineString achieved("Achieved on ");
	achieved.append(m_sDateText);
	m_tooltipLines.push_back(achieved);
	// These records carry no slider breaks, so the line leaves the count out instead of showing a
	// 0 that was never measured.
	if (legacyOrImported)
		m_tooltipLines.push_back(EngineString::format("300:%i 100:%i 50:%i Miss:%i", score.num300s, score.num100s, score.num50s, score.numMisses));
	else
		m_tooltipLines.push_back(EngineString::format("300:%i 100:%i 50:%i Miss:%i SBreak:%i", score.num300s, score.num100s, score.num50s,
		                                              score.numMisses, score.numSliderBreaks));
	m_tooltipLines.push_back(EngineString::format("Accuracy: %.2f%%", accuracyPercent));
	EngineString mods("Mods: ");
	mods.append(m_sModsText.length() > 0 ? m_sModsText : EngineString("None"));
	m_tooltipLines.push_back(mods);
	// The row shows only a plus for each experimental mod; the names can be read here.
	for (const EngineString &name : experimental) {
		EngineString line("+ ");
		line.append(name);
		m_tooltipLines.push_back(line);
	}
	if (m_style == STYLE_TOP_RANKS) {
		m_tooltipLines.push_back(EngineString::format("Stars: %.2f (%.2f aim, %.2f speed)", static_cast<double>(shown(score.starsKemTotal)),
		                                              static_cast<double>(shown(score.starsKemAim)), static_cast<double>(shown(score.starsKemSpeed))));
		m_tooltipLines.push_back(EngineString::format("Speed: %.3gx", static_cast<double>(shown(score.speedMultiplier))));
		m_tooltipLines.push_back(EngineString::format("CS:%.4g AR:%.4g OD:%.4g HP:%.4g", static_cast<double>(shown(score.CS)),
		                                              static_cast<double>(shown(score.AR)), static_cast<double>(shown(score.OD)),
		                                              static_cast<double>(shown(score.HP))));
		// Imported scores get a note in place of the hit error and unstable rate lines.
		if (score.isImportedLegacyScore) {
			m_tooltipLines.push_back("This score was imported from rova!");
		} else {
			m_tooltipLines.push_back(EngineString::format("Error: %.2fms - %.2fms avg", static_cast<double>(shown(score.hitErrorAvgMin)),
			                                              static_cast<double>(shown(score.hitErrorAvgMax))));
			m_tooltipLines.push_back(EngineString::format("Unstable Rate: %.2f", static_cast<double>(shown(score.unstableRate))));
		}
		m_tooltipLines.push_back(EngineString::format("Version: %i", score.version));
	}

	// 14.
	if (m_style == STYLE_TOP_RANKS) {
		// A weight that is not finite counts as 0. With a weight of 0.95, a score of 200pp reads
		// "weighted 95% (190pp)".
		const double w = std::isfinite(weight) ? weight : 0.0;
		m_sTitleText = titleText;
		m_sPPShortText = EngineString::format("%ipp", roundToInt(score.pp));
		m_sWeightedPPText = EngineString::format("     weighted %i%% (%ipp)", roundToInt(w * 100.0), roundToInt(w * shown(score.pp)));
		m_sWeightedText = EngineString::format("weighted %i%%", roundToInt(w * 100.0));
	}

	// 15.
	updateElapsedTimeString();
}

EngineString RovaUISongBrowserScoreButton::formatDate(uint64_t unixTimestamp) {
	static const char *const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
	// A larger value would not fit into time_t and could turn into a negative time, so it gives an
	// empty date.
	if (unixTimestamp > static_cast<uint64_t>(std::numeric_limits<time_t>::max())) return "";
	const time_t t = static_cast<time_t>(unixTimestamp);
	struct tm local {};
	// The date is in the machine's local time zone. localtime_r fills the caller's struct instead
	// of a shared one, and returns null if the year cannot be represented. The month is checked
	// because it indexes the table above.
	if (localtime_r(&t, &local) == nullptr || local.tm_mon < 0 || local.tm_mon > 11) return "";
	// tm_year counts from 1900, so 124 shows as 24. Adding 100 before the second remainder keeps
	// the result between 0 and 99 for negative years too.
	return EngineString::format("%02d-%s-%02d %02d:%02d:%02d", local.tm_mday, months[local.tm_mon], ((local.tm_year % 100) + 100) % 100, local.tm_hour,
	                            local.tm_min, local.tm_sec);
}

// Seconds, minutes, hours up to two days, then days; after four days the song browser shows no age,
// the top-ranks list days and then years. A time in the future counts as now.
void RovaUISongBrowserScoreButton::updateElapsedTimeString() {
	// A source of 0 means there is no age to keep up, and the current text is left as it is.
	if (m_iElapsedTimeSource == 0) return;
	const uint64_t now = s_clock();
	// The values are unsigned, so subtracting a later time would wrap around to an enormous age;
	// the comparison turns it into 0.
	const unsigned long long d = now > m_iElapsedTimeSource ? now - m_iElapsedTimeSource : 0;
	// Each unit is cut down, not rounded: 90 s reads "1m", 172799 s "47h", 172800 s "2d", and
	// 345599 s, one second short of four days, "3d". A year counts as 365 days, so 800 days read
	// "2y".
	if (d < 60)
		m_sElapsedTimeText = EngineString::format("%llus", d);
	else if (d < 3600)
		m_sElapsedTimeText = EngineString::format("%llum", d / 60);
	else if (d < 172800)
		m_sElapsedTimeText = EngineString::format("%lluh", d / 3600);
	else if (d <= 345599)
		m_sElapsedTimeText = EngineString::format("%llud", d / 86400);
	else if (m_style == STYLE_SONG_BROWSER) {
		// Clearing the source makes later calls return at once, so the row stays without an age
		// until setScore stores a new time.
		m_iElapsedTimeSource = 0;
		m_sElapsedTimeText.clear();
	} else if (d >= 31536000)
		m_sElapsedTimeText = EngineString::format("%lluy", d / 31536000);
	else
		m_sElapsedTimeText = EngineString::format("%llud", d / 86400);
}

// ---- mod texts --------------------------------------------------------------------------------------

EngineString RovaUISongBrowserScoreButton::getModsStringForDisplay(uint32_t mods) {
	// Each acronym brings its own trailing comma, and the order of the calls below is the order
	// shown.
	EngineString text;
	auto add = [&](bool on, const char *acronym) {
		if (on) text.append(acronym);
	};
	add(mods & LEGACY_MOD_NOFAIL, "NF,");
	add(mods & LEGACY_MOD_EASY, "EZ,");
	add(mods & LEGACY_MOD_TOUCHDEVICE, "TD,");
	add(mods & LEGACY_MOD_HIDDEN, "HD,");
	add(mods & LEGACY_MOD_HARDROCK, "HR,");
	add(mods & LEGACY_MOD_SUDDENDEATH, "SD,");
	// Nightcore carries the double-time bit too; it shows as NC alone.
	if (mods & LEGACY_MOD_NIGHTCORE)
		text.append("NC,");
	else
		add(mods & LEGACY_MOD_DOUBLETIME, "DT,");
	add(mods & LEGACY_MOD_RELAX, "Relax,");
	add(mods & LEGACY_MOD_HALFTIME, "HT,");
	add(mods & LEGACY_MOD_FLASHLIGHT, "FL,");
	add(mods & LEGACY_MOD_AUTOPLAY, "AT,");
	add(mods & LEGACY_MOD_SPUNOUT, "SO,");
	add(mods & LEGACY_MOD_AUTOPILOT, "AP,");
	// Sudden death alone reads as perfect as well: the two share the test.
	add(mods & (LEGACY_MOD_PERFECT | LEGACY_MOD_SUDDENDEATH), "PF,");
	add(mods & LEGACY_MOD_SCOREV2, "v2,");
	add(mods & LEGACY_MOD_TARGET, "Target,");
	add(mods & LEGACY_MOD_NIGHTMARE, "NM,");
	add(mods & LEGACY_MOD_MIRROR, "Mirror,");
	add(mods & LEGACY_MOD_FPROVA, "FPRova,");
	// This removes the last comma, so "HD,HR," becomes "HD,HR". The check matters without mods,
	// where length minus one would not be a valid position.
	if (text.length() > 0) text.erase(text.length() - 1, 1);
	return text;
}

// The mod selector finds each word by a substring search, so the words and their order matter.
EngineString RovaUISongBrowserScoreButton::getModsStringForConVar(uint32_t mods) {
	// The text starts with two spaces, so it is not empty even without mods. The words follow
	// without separators: hidden with hard rock gives "  hrhd".
	EngineString text("  ");
	auto add = [&](bool on, const char *word) {
		if (on) text.append(word);
	};
	add(mods & LEGACY_MOD_EASY, "ez");
	add(mods & LEGACY_MOD_HARDROCK, "hr");
	add(mods & LEGACY_MOD_RELAX, "relax");
	add(mods & LEGACY_MOD_NOFAIL, "nf");
	add(mods & LEGACY_MOD_SUDDENDEATH, "sd");
	// Sudden death sets this word too, so that mod alone gives "sdss,".
	add(mods & (LEGACY_MOD_PERFECT | LEGACY_MOD_SUDDENDEATH), "ss,");
	add(mods & LEGACY_MOD_AUTOPILOT, "autopilot");
	add(mods & LEGACY_MOD_HALFTIME, "ht");
	// Unlike the display text, double time and nightcore are tested separately, so a score with
	// both bits gives "dtnc".
	add(mods & LEGACY_MOD_DOUBLETIME, "dt");
	add(mods & LEGACY_MOD_NIGHTCORE, "nc");
	add(mods & LEGACY_MOD_SPUNOUT, "spunout");
	add(mods & LEGACY_MOD_HIDDEN, "hd");
	add(mods & LEGACY_MOD_FLASHLIGHT, "fl");
	add(mods & LEGACY_MOD_AUTOPLAY, "auto");
	add(mods & LEGACY_MOD_NIGHTMARE, "nightmare");
	add(mods & LEGACY_MOD_TARGET, "practicetarget");
	add(mods & LEGACY_MOD_TOUCHDEVICE, "nerftd");
	add(mods & LEGACY_MOD_SCOREV2, "v2");
	return text;
}

RovaSkinImage *RovaUISongBrowserScoreButton::getGradeImage(Rova *app, RovaScore::GRADE grade) {
	// The result is null without an app or a skin, so callers must check it before drawing.
	RovaSkin *skin = app != nullptr ? app->getSkin() : nullptr;
	if (skin == nullptr) return nullptr;
	switch (grade) {
		case RovaScore::GRADE_XH: return skin->rankingXHSmall;
		case RovaScore::GRADE_SH: return skin->rankingSHSmall;
		case RovaScore::GRADE_X: return skin->rankingXSmall;
		case RovaScore::GRADE_S: return skin->rankingSSmall;
		case RovaScore::GRADE_A: return skin->rankingASmall;
		case RovaScore::GRADE_B: return skin->rankingBSmall;
		case RovaScore::GRADE_C: return skin->rankingCSmall;
		// Any grade not listed above gets the D image, so a loaded skin always yields one of its
		// grade fields.
		default: return skin->rankingDSmall;
	}
}
