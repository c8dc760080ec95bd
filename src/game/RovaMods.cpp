// Mods, speed and the play life cycle.
//
// Stand-in until issue 26 builds them: the flags come from the keywords of `rova_mods` only (no
// replay or room source, no speed buttons), the multipliers follow the flags, and the play life
// cycle does nothing yet.
#include <algorithm>

#include "ConVar.h"
#include "Rova.h"

extern ConVar rova_mods;
extern ConVar rova_speed_override;

void Rova::updateMods() {
	const char *mods = rova_mods.getString().toUtf8();
	const auto has = [mods](const char *keyword) { return findIgnoreCase(mods, keyword); };
	m_bModAuto = has("auto");
	m_bModAutopilot = has("autopilot");
	m_bModRelax = has("relax");
	m_bModSpunout = has("spunout");
	m_bModTarget = has("practicetarget");
	m_bModScorev2 = has("v2");
	m_bModFlashlight = has("fl");
	m_bModDT = has("dt");
	m_bModNC = has("nc");
	m_bModNF = has("nf");
	m_bModHT = has("ht");
	m_bModDC = has("dc");
	m_bModHD = has("hd");
	m_bModHR = has("hr");
	m_bModEZ = has("ez");
	m_bModSD = has("sd");
	m_bModSS = has("ss");
	m_bModNightmare = has("nightmare");
	m_bModTD = has("nerftd");
	if (m_bModAutopilot) m_bModAuto = false;
}

void Rova::onSpeedOverrideChange(const EngineString &oldValue, const EngineString &newValue) { (void)oldValue, (void)newValue; }
void Rova::updateAnimationSpeed() {}
void Rova::onBeforePlayStart() {}
void Rova::onPlayStart() {}
void Rova::onPlayEnd(bool quit, bool aborted) { (void)quit, (void)aborted; }

float Rova::getDifficultyMultiplier() const { return m_bModEZ ? 0.5f : (m_bModHR ? 1.4f : 1.0f); }
float Rova::getCSDifficultyMultiplier() const { return m_bModEZ ? 0.5f : (m_bModHR ? 1.3f : 1.0f); }
float Rova::getScoreMultiplier() const { return 1.0f; }
float Rova::getRawSpeedMultiplier() const {
	if (m_bModDT || m_bModNC) return 1.5f;
	if (m_bModHT || m_bModDC) return 0.75f;
	return 1.0f;
}
float Rova::getSpeedMultiplier() const {
	const float speedOverride = rova_speed_override.getFloat();
	return speedOverride >= 0.0f ? std::max(0.05f, speedOverride) : getRawSpeedMultiplier();
}
float Rova::getAnimationSpeedMultiplier() const { return getSpeedMultiplier(); }
