// The mod selector's difficulty override rows: building them, what a slider or a lock writes, and
// the value labels that show the selected difficulty's values with the current mods and speed.
#include <algorithm>
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "Keyboard.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaGameRules.h"
#include "gui/CBaseUILabel.h"
#include "play/RovaBeatmap.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaModSelectorOverrideSlider.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaUISlider.h"

namespace {

// Rounds to steps of 1/scale: 9.26 with scale 10 becomes 92.6, then 93, then 9.3. A small negative
// input such as -0.04 comes out as negative zero, which still passes a ">= 0" test.
float roundTo(float v, float scale) { return std::round(v * scale) / scale; }

// The null checks make this answer false while there is no engine or keyboard. Alt selects steps
// of 0.01 instead of 0.1, both for what a slider writes and for the AR and OD labels.
bool isAltDown() { return engine != nullptr && engine->getKeyboard() != nullptr && engine->getKeyboard()->isAltDown(); }

// Relies on find returning a negative index when the part does not occur. The match is a plain
// substring, so the order of the tests matters where several names are tried.
bool contains(const EngineString &text, const char *part) { return text.find(EngineString(part)) >= 0; }

}  // namespace

// The slider runs one unit ahead of the cvar: a position of value + 1 stands for an override, and
// the stretch below 1 means no override. A cvar of 9.3 sits at 10.3, and -1 sits at the left end,
// 0. The returned row is a copy of the one stored in m_overrideSliders, and both hold the same
// widget pointers.
RovaModSelector::OverrideSlider RovaModSelector::addOverrideSlider(const EngineString &labelText, const EngineString &valueLabelText,
                                                                   ConVar *cvar, float min, float max, const EngineString &tooltip,
                                                                   ConVar *lockCvar) {
	OverrideSlider row;
	row.cvar = cvar;
	row.lockCvar = lockCvar;

	// Without a lock cvar the row has no lock at all, so row.lock must be tested for null wherever
	// rows are handled alike.
	if (lockCvar != nullptr) {
		row.lock = new RovaModSelectorOverrideSliderLockButton(m_rova, 0, 0, 25, 25, "", "");
		row.lock->setChangeCallback(CheckboxChangeCallback(this, &RovaModSelector::onOverrideSliderLockChange));
	}

	row.desc = new RovaModSelectorOverrideSliderDescButton(m_rova, 0, 0, 100, 25, "", labelText);
	row.desc->setTooltipText(tooltip);
	// Only rows with a lock react to a click on their name, because the click is passed on to that
	// lock.
	row.desc->setEnabled(lockCvar != nullptr);
	row.desc->setDrawFrame(false);
	row.desc->setDrawBackground(false);
	row.desc->setTextColor(0xff777777);
	row.desc->setTextBrightColor(0);
	row.desc->setTextDarkColor(0);

	auto *slider = new RovaUISlider(m_rova, 0, 0, 100, 25, "");
	slider->setDrawFrame(false);
	slider->setDrawBackground(false);
	slider->setFrameColor(0xff777777);
	// The extra unit makes room for the "no override" stretch: a max of 12.5 gives positions 0 to
	// 13.5, and 13.5 writes 12.5.
	slider->setBounds(min, max + 1.0f);
	slider->setKeyDelta(0.1f);
	slider->setLiveUpdate(true);
	slider->setAllowMouseWheel(true);
	row.slider = slider;

	// The text is passed as the name too. setText later replaces the text, while the name keeps
	// the bare prefix such as "AR:", from which each new label is built and by which the row is
	// recognised.
	row.label = new CBaseUILabel(0, 0, 100, 25, valueLabelText, valueLabelText);
	row.label->setDrawFrame(false);
	row.label->setDrawBackground(false);
	row.label->setTextColor(0xff777777);

	// No change callback is bound yet: this only places the block.
	if (cvar != nullptr) slider->setValue(cvar->getFloat() + 1.0f, false, true);

	if (row.lock != nullptr) m_overrideContainer->addBaseUIElement(row.lock);
	m_overrideContainer->addBaseUIElement(row.desc);
	m_overrideContainer->addBaseUIElement(row.slider);
	m_overrideContainer->addBaseUIElement(row.label);
	m_overrideSliders.push_back(row);
	return row;
}

void RovaModSelector::onOverrideSliderChange(CBaseUISlider *slider) {
	// The callback delivers just the widget, so the row is found by pointer. A slider that belongs
	// to no row is ignored.
	auto it = std::find_if(m_overrideSliders.begin(), m_overrideSliders.end(), [slider](const OverrideSlider &r) { return r.slider == slider; });
	if (it == m_overrideSliders.end()) return;
	OverrideSlider &row = *it;
	// A speed change re-times the music, so the speed row writes only when it is let go: without
	// its block animation the slider reports every frame of a drag, the release included.
	if (slider == m_speedSlider && slider->isBusy()) return;

	// Undoes the offset of one and snaps the value: 10.34 gives 9.3, or 9.34 with Alt. Rounding
	// comes before the sign test, so 0.96 still counts as an override of 0, while 0.9 gives -0.1
	// and switches the override off.
	float v = roundTo(slider->getFloat() - 1.0f, isAltDown() ? 100.0f : 10.0f);
	if (v >= 0.0f) {
		v += 0.0f;  // no "-0" for a value just below 1
		if (row.desc != nullptr && contains(row.desc->getText(), "Speed")) v = std::max(v, 0.05f);
	} else {
		row.label->setSizeToContent(0, 0);
		// The very left end of an AR or OD slider also lets go of its lock.
		if (slider->getFloat() == 0.0f && row.lock != nullptr && row.lock->isChecked()) row.lock->setChecked(false, true);
		// Whatever negative value the position gave, the cvar gets exactly -1, the single stored
		// form of "no override".
		v = -1.0f;
	}
	// The cvar has to be written before the labels are refreshed, since they read the value back
	// from it and not from the slider.
	if (row.cvar != nullptr) row.cvar->setValue(v);
	updateOverrideSliderLabels();
}

void RovaModSelector::onOverrideSliderLockChange(CBaseUICheckbox *checkbox) {
	// Rows without a lock are skipped. The cast brings both pointers to the base type that the
	// callback hands over.
	auto it = std::find_if(m_overrideSliders.begin(), m_overrideSliders.end(), [checkbox](const OverrideSlider &r) {
		return r.lock != nullptr && static_cast<CBaseUICheckbox *>(r.lock) == checkbox;
	});
	if (it == m_overrideSliders.end()) return;
	const OverrideSlider &row = *it;
	if (row.lockCvar == nullptr) return;

	// Read before the cvar is overwritten. It tells a fresh lock from a checkbox that is catching
	// up with a cvar that is already on; in the second case the slider must not be moved.
	const bool wasLocked = row.lockCvar->getBool();
	// Unlocking clears the lock cvar and nothing else: the override value and the slider position
	// stay as they are.
	if (!checkbox->isChecked()) {
		row.lockCvar->setValue(0.0f);
		updateOverrideSliderLabels();
		return;
	}

	row.lockCvar->setValue(1.0f);
	RovaBeatmap *beatmap = m_rova != nullptr ? m_rova->getSelectedBeatmap() : nullptr;
	// A slider below 1 means that no override is set. A raw AR of 9 then moves the AR slider to
	// 10, the position for an override of 9. A slider at 1 or above already holds an override and
	// is left alone.
	if (!wasLocked && beatmap != nullptr) {
		// Locking without an override keeps the current value: it becomes the override.
		if (row.slider == m_arSlider && m_arSlider->getFloat() < 1.0f)
			m_arSlider->setValue(beatmap->getRawAR() + 1.0f, false, true);
		else if (row.slider == m_odSlider && m_odSlider->getFloat() < 1.0f)
			m_odSlider->setValue(beatmap->getRawOD() + 1.0f, false, true);
	}
	updateOverrideSliderLabels();
}

// A click on the row's name goes through the lock checkbox itself, so name and lock share one
// path.
void RovaModSelector::onOverrideARDescClicked() {
	if (m_arLock != nullptr) m_arLock->onClicked();
}

void RovaModSelector::onOverrideODDescClicked() {
	if (m_odLock != nullptr) m_odLock->onClicked();
}

// Brings each row's look in line with its cvars. It runs after slider and lock changes, and reads
// the cvars so that values set elsewhere show up as well.
void RovaModSelector::updateOverrideSliderLabels() {
	for (OverrideSlider &row : m_overrideSliders) {
		if (row.cvar == nullptr || row.label == nullptr || row.desc == nullptr || row.slider == nullptr) continue;
		const float v = row.cvar->getFloat();
		const bool locked = row.lock != nullptr && row.lock->isChecked();
		// Zero is a real override, so the test is ">= 0" and only negative values count as off. A
		// lock alone also lights the row up.
		const bool active = v >= 0.0f || locked;

		row.label->setTextColor(active ? 0xffffffff : 0xff1166ff);
		row.desc->setTextColor(active ? 0xffffffff : 0xff777777);
		row.desc->setTextBrightColor(0);
		row.desc->setTextDarkColor(0);
		row.desc->setDrawFrame(locked);
		row.slider->setFrameColor(active ? 0xffffffff : 0xff777777);

		row.label->setText(getOverrideSliderLabelText(row, v >= 0.0f));
		// The width is measured from the text just set, so this must follow setText.
		row.label->setSizeX(row.label->getStringWidth());

		// The comparison also ends any nesting: if setChecked leads back here through
		// onOverrideSliderLockChange, the checkbox and the cvar already agree and nothing more is
		// set.
		if (row.lock != nullptr && row.lockCvar != nullptr && row.lock->isChecked() != row.lockCvar->getBool())
			row.lock->setChecked(row.lockCvar->getBool(), true);
	}
}

// Builds prefix plus value, or "before -> after" while the override is active, for example "CS: 4
// -> 5.2". With no selected difficulty the bare prefix is returned.
EngineString RovaModSelector::getOverrideSliderLabelText(const OverrideSlider &row, bool overrideActive) const {
	EngineString text = row.label != nullptr ? row.label->getName() : EngineString("");
	RovaBeatmap *beatmap = m_rova != nullptr ? m_rova->getSelectedBeatmap() : nullptr;
	RovaDatabaseBeatmap *difficulty = beatmap != nullptr ? beatmap->getSelectedDifficulty() : nullptr;
	if (difficulty == nullptr) return text;

	const float appSpeed = m_rova->getSpeedMultiplier();
	// During play the speed comes from the beatmap, otherwise from the application. It feeds the
	// value after the arrow, while the value before it uses the application's speed.
	const float speed = m_rova->isInPlayMode() ? beatmap->getSpeedMultiplier() : appSpeed;
	// Mods and speed produce values that one decimal would blur, so two are kept as soon as one
	// multiplier differs from 1.
	const bool modified = speed != 1.0f || m_rova->getDifficultyMultiplier() != 1.0f || m_rova->getCSDifficultyMultiplier() != 1.0f;
	const float decimals = modified ? 100.0f : 10.0f;

	const EngineString &name = row.label->getName();
	// Each test excludes the earlier ones, so at most one flag is set. The speed row's prefix is
	// just "x", hence its check on the description text.
	const bool isCS = contains(name, "CS"), isAR = !isCS && contains(name, "AR"), isOD = !isCS && !isAR && contains(name, "OD"),
	           isHP = !isCS && !isAR && !isOD && contains(name, "HP");
	const bool isSpeed = !isCS && !isAR && !isOD && !isHP && row.desc != nullptr && contains(row.desc->getText(), "Speed");

	float a = 0.0f, b = 0.0f;
	if (isCS) {
		// Here a is the difficulty's own value with the mods applied: CS 4 with a multiplier of
		// 1.3 gives 5.2, and results beyond 10 are cut to 10. The beatmap's CS in b appears only
		// while the override is active.
		a = std::clamp(difficulty->CS * m_rova->getCSDifficultyMultiplier(), 0.0f, 10.0f);
		b = beatmap->getCS();
	} else if (isHP) {
		a = std::clamp(difficulty->HP * m_rova->getDifficultyMultiplier(), 0.0f, 10.0f);
		b = beatmap->getHP();
	} else if (isAR) {
		// With an override, the raw value keeps the left side of the arrow free of it. Without
		// one, the effective AR is the single value shown.
		const float x = overrideActive ? beatmap->getRawAR() : beatmap->getAR();
		a = RovaGameRules::getApproachRateForSpeedMultiplier(*beatmap, x, appSpeed);
		b = roundTo(RovaGameRules::getApproachRateForSpeedMultiplier(*beatmap, beatmap->getAR(), speed),
		            modified || isAltDown() ? 100.0f : 10.0f);
	} else if (isOD) {
		const float x = overrideActive ? beatmap->getRawOD() : beatmap->getOD();
		a = RovaGameRules::getOverallDifficultyForSpeedMultiplier(x, appSpeed);
		b = roundTo(RovaGameRules::getOverallDifficultyForSpeedMultiplier(beatmap->getOD(), speed), modified || isAltDown() ? 100.0f : 10.0f);
	} else if (isSpeed) {
		a = overrideActive ? m_rova->getRawSpeedMultiplier() : appSpeed;
		b = row.cvar != nullptr ? row.cvar->getFloat() : -1.0f;
	} else {
		return text;
	}
	// The speed is left unrounded here; the %.4g format limits it to four significant digits.
	if (!isSpeed) a = roundTo(a, decimals);

	if (overrideActive)
		text.append(EngineString::format(" %.4g -> %.4g", a, b));
	else
		text.append(EngineString::format(" %.4g", a));

	if (isSpeed) {
		const int minBPM = difficulty->minBPM, maxBPM = difficulty->maxBPM, commonBPM = difficulty->mostCommonBPM;
		// The casts drop the fraction: 175 BPM at speed 1.1 is 192.5 and shows as 192.
		const int minS = static_cast<int>(static_cast<float>(minBPM) * appSpeed);
		const int maxS = static_cast<int>(static_cast<float>(maxBPM) * appSpeed);
		const int commonS = static_cast<int>(static_cast<float>(commonBPM) * appSpeed);
		text.append("  (BPM: ");
		// The arrow form needs an override and a speed other than 1, otherwise both sides would be
		// equal. BPM 120 to 180, mostly 150, at 1.5 reads "120-180 (150) -> 180-270 (225)"; a
		// constant 180 reads "180 -> 270".
		if (overrideActive && appSpeed != 1.0f) {
			if (minBPM == maxBPM)
				text.append(EngineString::format("%i -> %i", minBPM, maxS));
			else
				text.append(EngineString::format("%i-%i (%i) -> %i-%i (%i)", minBPM, maxBPM, commonBPM, minS, maxS, commonS));
		} else {
			if (minBPM == maxBPM)
				text.append(EngineString::format("%i", maxS));
			else
				text.append(EngineString::format("%i-%i (%i)", minS, maxS, commonS));
		}
		text.append(")");
	}
	return text;
}

void RovaModSelector::buildOverrideSliders() {
	const auto cvar = [](const char *name) { return convar->getConVarByName(name, false); };
	const float max = 12.5f;
	// The texts passed here double as keys: the label code looks for "CS", "AR", "OD" and "HP" in
	// the prefix and for "Speed" in the description, and the minimum speed of 0.05 depends on that
	// word too. Rewording them changes behaviour.
	m_csSlider = addOverrideSlider("CS Override", "CS:", cvar("rova_cs_override"), 0.0f, max,
	                               "Circle Size (higher number = smaller circles).", nullptr)
	                 .slider;
	// AR and OD keep the whole row, because their lock and description are needed below as well.
	const OverrideSlider ar = addOverrideSlider("AR Override", "AR:", cvar("rova_ar_override"), 0.0f, max,
	                                            "Approach Rate (higher number = faster circles).", cvar("rova_ar_override_lock"));
	const OverrideSlider od = addOverrideSlider("OD Override", "OD:", cvar("rova_od_override"), 0.0f, max,
	                                            "Overall Difficulty (higher number = harder accuracy).", cvar("rova_od_override_lock"));
	m_hpSlider = addOverrideSlider("HP Override", "HP:", cvar("rova_hp_override"), 0.0f, max,
	                               "Hit/Health Points (higher number = harder survival).", nullptr)
	                 .slider;
	m_speedSlider = addOverrideSlider("Speed/BPM Multiplier", "x", cvar("rova_speed_override"), 0.0f, 2.5f, "", nullptr).slider;
	m_arSlider = ar.slider;
	m_odSlider = od.slider;
	m_arLock = ar.lock;
	m_odLock = od.lock;

	// Bound once all rows exist and the slider members are set, since the handler compares its
	// argument with m_speedSlider and refreshes every row.
	for (OverrideSlider &row : m_overrideSliders)
		row.slider->setChangeCallback(SliderChangeCallback(this, &RovaModSelector::onOverrideSliderChange));
	m_csSlider->setAnimated(false);
	m_speedSlider->setAnimated(false);
	// The speed is expensive to apply: it is written once the slider is let go.
	m_speedSlider->setLiveUpdate(false);
	// Only these two rows have an enabled description, so the others need no click handler.
	ar.desc->setClickCallback(ButtonClickVoidCallback(this, &RovaModSelector::onOverrideARDescClicked));
	od.desc->setClickCallback(ButtonClickVoidCallback(this, &RovaModSelector::onOverrideODDescClicked));
}
