// The mod selector's override rows and experimental panel on the headless game, with a selected
// difficulty of AR 9, OD 8, CS 4, HP 6 and BPM 120-180 (most common 150): the value labels over
// the mods with and without overrides and ALT, what the sliders and locks write and how they act
// on each other, the release handling during a play, and the panel's checkboxes, hover zone and
// stacking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ConVar.h"
#include "Engine.h"
#include "Keyboard.h"
#include "KeyboardKeys.h"
#include "Rova.h"
#include "audio/Sound.h"
#include "audio/SoundEngine.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/CBaseUICheckbox.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/CBaseUISlider.h"
#include "online/ParloSession.h"
#include "play/skin/RovaSkin.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaModSelectorOverrideSlider.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/AudioFixtures.h"
#include "support/RecordingGraphics.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "support/ScriptedMouse.h"
#include "ui/RovaTooltipOverlay.h"

namespace {

// The order must match the list from getOverrideSliders(), because row() uses the value as an
// index. Traces print it as a number, from 0 for CS to 4 for SPEED.
enum Row { CS, AR, OD, HP, SPEED };

class RovaModSelectorOverridesTest : public ::testing::Test {
protected:
	// The beatmap gets a raw pointer to the difficulty, which the fixture owns. The reset comes
	// last, so a test starts without mods whatever the setup before it did.
	RovaModSelectorOverridesTest() {
		selector = game.app->getModSelector();
		difficulty = std::make_unique<RovaDatabaseBeatmap>(nullptr, "", "");
		difficulty->AR = 9.0f;
		difficulty->OD = 8.0f;
		difficulty->CS = 4.0f;
		difficulty->HP = 6.0f;
		difficulty->minBPM = 120;
		difficulty->maxBPM = 180;
		difficulty->mostCommonBPM = 150;
		game.beatmap->setSelectedDifficulty(difficulty.get());
		game.play(false);
		selector->resetMods();
	}
	// ALT and the room are reached through globals and would otherwise carry over into the next
	// test. The difficulty is deselected because its owner, declared after the game, is destroyed
	// before the game is.
	~RovaModSelectorOverridesTest() override {
		alt(false);
		parlo.room = Room();
		game.beatmap->setSelectedDifficulty(nullptr);
	}

	// at() throws on a row that does not exist instead of reading past the list.
	const RovaModSelector::OverrideSlider &row(Row r) const { return selector->getOverrideSliders().at(static_cast<size_t>(r)); }
	std::string label(Row r) const { return row(r).label->getText().toUtf8(); }
	float value(const char *name) const { return convar->getConVarByName(name)->getFloat(); }
	// Writing the setting is not enough for these tests: updateMods() is called as well, so the
	// game takes the new mods over before a label or lock reads them.
	void setMods(const char *mods) {
		convar->getConVarByName("rova_mods")->setValue(mods);
		game.app->updateMods();
	}
	// Sends a key event only when the state changes, so the destructor and the table tests can
	// call it freely without a second press or release.
	void alt(bool down) {
		if (down != engine->getKeyboard()->isAltDown()) {
			if (down)
				engine->getKeyboard()->onKeyDown(KEY_ALT);
			else
				engine->getKeyboard()->onKeyUp(KEY_ALT);
		}
	}
	// This toggles, so it may be called only while the selector is hidden; a second call would
	// close it. The ASSERT leaves just this helper, and the test itself goes on after a failure.
	void show() {
		game.app->toggleModSelection(false);
		game.frame();
		ASSERT_TRUE(selector->isVisible());
	}
	// Finds a panel element by its name. The result is null when no name matches and also when the
	// match is no checkbox, as with the title.
	CBaseUICheckbox *checkbox(const char *text) const {
		for (const auto &[element, cv] : selector->getExperimentalElements())
			if (element->getName() == EngineString(text)) return dynamic_cast<CBaseUICheckbox *>(element);
		return nullptr;
	}

	// Declared before the game, so it is built first and destroyed last, after the game and
	// whatever that still does to settings while closing.
	ConVarSnapshot snapshot;
	RovaHeadless game;
	RovaModSelector *selector = nullptr;
	std::unique_ptr<RovaDatabaseBeatmap> difficulty;
};

// ---- value labels ------------------------------------------------------------------------------------

TEST_F(RovaModSelectorOverridesTest, ValueLabelsShowTheDifficultyWithModsSpeedOverridesAndAlt) {
	struct Case {
		const char *mods;
		bool overrides;  // CS 6, AR 7.25, OD 6.25, HP 2
		bool alt;
		const char *cs, *ar, *od, *hp, *speed;
	};
	// HR turns CS 4 into 5.2 (times 1.3) and HP 6 into 8.4 (times 1.4), and stops AR and OD at 10;
	// EZ halves all four. An override replaces the mod's multiplier, so AR 7.25 stays 7.25 under
	// HR and EZ, yet DT and HT still shift it, to 9.17 and 5.33. The BPM follows the speed: 150
	// times 0.75 is 112.5 and shows as 112.
	const Case cases[] = {
	    {"", false, false, "CS: 4", "AR: 9", "OD: 8", "HP: 6", "x 1  (BPM: 120-180 (150))"},
	    {"", false, true, "CS: 4", "AR: 9", "OD: 8", "HP: 6", "x 1  (BPM: 120-180 (150))"},
	    {"dt", false, false, "CS: 4", "AR: 10.33", "OD: 9.78", "HP: 6", "x 1.5  (BPM: 180-270 (225))"},
	    {"ht", false, false, "CS: 4", "AR: 7.67", "OD: 6.22", "HP: 6", "x 0.75  (BPM: 90-135 (112))"},
	    {"hr", false, false, "CS: 5.2", "AR: 10", "OD: 10", "HP: 8.4", "x 1  (BPM: 120-180 (150))"},
	    {"ez", false, false, "CS: 2", "AR: 4.5", "OD: 4", "HP: 3", "x 1  (BPM: 120-180 (150))"},
	    // Unmodified values of an override keep one decimal unless ALT is held.
	    {"", true, false, "CS: 4 -> 6", "AR: 9 -> 7.3", "OD: 8 -> 6.3", "HP: 6 -> 2", "x 1  (BPM: 120-180 (150))"},
	    {"", true, true, "CS: 4 -> 6", "AR: 9 -> 7.25", "OD: 8 -> 6.25", "HP: 6 -> 2", "x 1  (BPM: 120-180 (150))"},
	    {"dt", true, false, "CS: 4 -> 6", "AR: 10.33 -> 9.17", "OD: 9.78 -> 8.61", "HP: 6 -> 2", "x 1.5  (BPM: 180-270 (225))"},
	    {"ht", true, false, "CS: 4 -> 6", "AR: 7.67 -> 5.33", "OD: 6.22 -> 3.89", "HP: 6 -> 2", "x 0.75  (BPM: 90-135 (112))"},
	    {"hr", true, false, "CS: 5.2 -> 6", "AR: 10 -> 7.25", "OD: 10 -> 6.25", "HP: 8.4 -> 2", "x 1  (BPM: 120-180 (150))"},
	    {"ez", true, false, "CS: 2 -> 6", "AR: 4.5 -> 7.25", "OD: 4 -> 6.25", "HP: 3 -> 2", "x 1  (BPM: 120-180 (150))"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(::testing::Message() << "mods '" << c.mods << "' overrides " << c.overrides << " alt " << c.alt);
		setMods(c.mods);
		// A value of -1 means no override. The four settings live for one pass of the loop, so a
		// case does not inherit the overrides of the one before.
		ScopedConVar cs("rova_cs_override", c.overrides ? 6.0f : -1.0f);
		ScopedConVar ar("rova_ar_override", c.overrides ? 7.25f : -1.0f);
		ScopedConVar od("rova_od_override", c.overrides ? 6.25f : -1.0f);
		ScopedConVar hp("rova_hp_override", c.overrides ? 2.0f : -1.0f);
		alt(c.alt);
		// Refreshes the texts directly, without a frame. Mods, overrides and ALT therefore have to
		// be in place before this call.
		selector->updateOverrideSliderLabels();
		EXPECT_EQ(label(CS), c.cs);
		EXPECT_EQ(label(AR), c.ar);
		EXPECT_EQ(label(OD), c.od);
		EXPECT_EQ(label(HP), c.hp);
		EXPECT_EQ(label(SPEED), c.speed);
		// An override lights its row; a row without one is blue.
		EXPECT_EQ(row(AR).label->getTextColor() == 0xffffffff, c.overrides);
		// No case sets a speed override, so this row stays blue even where DT or HT changes the
		// speed.
		EXPECT_EQ(row(SPEED).label->getTextColor(), 0xff1166ffu);
	}
}

TEST_F(RovaModSelectorOverridesTest, ASpeedOverrideShowsTheBpmBeforeAndAfterAndSpeedsUpTheApproach) {
	// A faster speed override switches the double-time cell on, so the speed before is 1.5.
	ScopedConVar speed("rova_speed_override", 1.2f);
	game.app->updateMods();
	selector->updateOverrideSliderLabels();
	// The BPM after the arrow is the map's own times the override, not times 1.5: 120, 180 and 150
	// times 1.2 give 144, 216 and 180.
	EXPECT_EQ(label(SPEED), "x 1.5 -> 1.2  (BPM: 120-180 (150) -> 144-216 (180))");
	// AR has no override here, so there is no arrow, but its value still rises from 9 with the
	// speed.
	EXPECT_EQ(label(AR), "AR: 9.67");

	// With equal lowest and highest BPM the range and the most common value fall together into one
	// number, on both sides of the arrow.
	difficulty->minBPM = difficulty->maxBPM = 150;
	selector->updateOverrideSliderLabels();
	EXPECT_EQ(label(SPEED), "x 1.5 -> 1.2  (BPM: 150 -> 180)");
}

TEST_F(RovaModSelectorOverridesTest, WithoutASelectedBeatmapTheLabelsShowOnlyTheirNames) {
	// Without a beatmap there is no value to compare with, so even the AR override set next must
	// not appear in its label.
	game.app->getSongBrowser()->setSelectedBeatmap(nullptr);
	ScopedConVar ar("rova_ar_override", 7.0f);
	selector->updateOverrideSliderLabels();
	EXPECT_EQ(label(CS), "CS:");
	EXPECT_EQ(label(AR), "AR:");
	EXPECT_EQ(label(SPEED), "x");
	// Locking then changes only the lock's setting.
	row(OD).lock->onClicked();
	EXPECT_TRUE(convar->getConVarByName("rova_od_override_lock")->getBool());
	// There is no difficulty value to take over, so the override stays at -1, unlike a lock
	// clicked with a beatmap selected.
	EXPECT_FLOAT_EQ(value("rova_od_override"), -1.0f);
}

// ---- sliders and locks -------------------------------------------------------------------------------

TEST_F(RovaModSelectorOverridesTest, ASliderWritesItsValueMinusOneInTenthsOrHundredthsWithAlt) {
	struct Case {
		Row row;
		float sliderValue;
		bool alt;
		const char *setting;
		float written;
	};
	// The slider runs one above the setting, which leaves room at its left end for "no override".
	// Without ALT 8.04 is rounded to 8.0 and written as 7.0; with ALT it gives 7.04. 0.96 rounds
	// to 1.0 and is written as 0, while 0.5 gives -1. For the speed 1.02 would mean 0.02 and is
	// raised to 0.05.
	const Case cases[] = {
	    {AR, 8.04f, false, "rova_ar_override", 7.0f},
	    {AR, 8.04f, true, "rova_ar_override", 7.04f},
	    {CS, 13.5f, false, "rova_cs_override", 12.5f},
	    {OD, 0.96f, false, "rova_od_override", 0.0f},  // just below 1 is an override of 0
	    {HP, 0.5f, false, "rova_hp_override", -1.0f},
	    {SPEED, 1.02f, true, "rova_speed_override", 0.05f},  // the slowest speed is 0.05
	    {SPEED, 1.0f, false, "rova_speed_override", 0.05f},
	    {SPEED, 2.5f, false, "rova_speed_override", 1.5f},
	    {SPEED, 0.0f, false, "rova_speed_override", -1.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(::testing::Message() << "row " << c.row << " at " << c.sliderValue << " alt " << c.alt);
		alt(c.alt);
		// The setting is read straight after this call with no frame between, so the write has to
		// happen inside setValue().
		row(c.row).slider->setValue(c.sliderValue, false, true);
		EXPECT_NEAR(value(c.setting), c.written, 1e-5f);
		// Negative zero compares equal to zero, so only its sign bit gives it away. The second
		// condition lets a real negative such as -1 pass.
		EXPECT_FALSE(std::signbit(value(c.setting)) && value(c.setting) == 0.0f) << "no negative zero";
		// Back to the minimum writes "no override".
		row(c.row).slider->setValue(0.5f, false, true);
		EXPECT_FLOAT_EQ(value(c.setting), -1.0f);
	}
}

TEST_F(RovaModSelectorOverridesTest, LockingWithoutAnOverrideTakesTheRawValueAndTheLeftEndUnlocks) {
	ConVar *arLock = convar->getConVarByName("rova_ar_override_lock");
	ConVar *odLock = convar->getConVarByName("rova_od_override_lock");

	// The raw values include the mods' multiplier: HR caps AR at 10, OD 8 becomes 10 too.
	setMods("hr");
	// AR has no override yet, so the lock writes one: 9 under HR, capped at 10. The slider then
	// stands at 11, one above the value.
	row(AR).lock->onClicked();
	EXPECT_TRUE(arLock->getBool());
	EXPECT_FLOAT_EQ(value("rova_ar_override"), 10.0f);
	EXPECT_FLOAT_EQ(row(AR).slider->getFloat(), 11.0f);
	EXPECT_TRUE(row(AR).desc->getTextColor() == 0xffffffff);
	// The mods are cleared before the OD part, so that its lock takes the plain 8 and not the 10
	// it would get under HR.
	setMods("");

	// The OD row's name button clicks its lock.
	row(OD).desc->onClicked();
	EXPECT_TRUE(row(OD).lock->isChecked());
	EXPECT_TRUE(odLock->getBool());
	EXPECT_FLOAT_EQ(value("rova_od_override"), 8.0f);

	// A lock checked over an existing override keeps it.
	row(OD).lock->onClicked();
	// The click above released the lock. The slider at 4.0 then writes 3.0, and locking again must
	// keep that 3.0 and not go back to the difficulty's 8.
	row(OD).slider->setValue(4.0f, false, true);
	row(OD).lock->onClicked();
	EXPECT_FLOAT_EQ(value("rova_od_override"), 3.0f);

	// Dragging AR to the very left removes the override and lets go of the lock.
	row(AR).slider->setValue(0.0f, false, true);
	// AR is still locked from the start of the test, so this one move has to clear three things:
	// the override, the button's check and the lock's setting.
	EXPECT_FLOAT_EQ(value("rova_ar_override"), -1.0f);
	EXPECT_FALSE(row(AR).lock->isChecked());
	EXPECT_FALSE(arLock->getBool());

	// A lock set from the console shows on the next refresh.
	arLock->setValue(1.0f);
	selector->updateOverrideSliderLabels();
	EXPECT_TRUE(row(AR).lock->isChecked());
}

TEST_F(RovaModSelectorOverridesTest, ALockPlaysTheCheckSoundsForItsNewState) {
	double clock = 0.0;
	// The clock moves on by 1 with every reading, so two plays cannot share a time stamp and a
	// changed stamp is proof of a play.
	SoundEngine::setTimeSource([&clock] { return ++clock; });
	auto on = AudioFixtures::loadSound(AudioFixtures::toneWav("override-lock-on", 0.2), false, true);
	auto off = AudioFixtures::loadSound(AudioFixtures::toneWav("override-lock-off", 0.2), false, true);
	RovaSkin *skin = game.app->getSkin();
	// The skin gets pointers to sounds that this test owns, so its own two are kept aside and put
	// back before the test's sounds are destroyed.
	Sound *savedOn = skin->checkOn, *savedOff = skin->checkOff;
	skin->checkOn = on.get();
	skin->checkOff = off.get();

	const double onBefore = on->getLastPlayTime(), offBefore = off->getLastPlayTime();
	row(AR).lock->onClicked();
	// The first click locks, so the "on" sound gets a new time and the "off" sound keeps its old
	// one. The second click must move the "off" time.
	EXPECT_NE(on->getLastPlayTime(), onBefore);
	EXPECT_EQ(off->getLastPlayTime(), offBefore);
	row(AR).lock->onClicked();
	EXPECT_NE(off->getLastPlayTime(), offBefore);
	EXPECT_FLOAT_EQ(row(AR).lock->getIconScale(), 1.0f);

	skin->checkOn = savedOn;
	skin->checkOff = savedOff;
	// The time source refers to the local clock and has to be removed before that variable goes
	// out of scope.
	SoundEngine::setTimeSource(nullptr);
}

TEST_F(RovaModSelectorOverridesTest, ReleasingCsSpeedOrHpDuringAPlayReappliesTheModsOnce) {
	game.play(true);
	show();
	struct Case {
		Row row;
		size_t modUpdates;
	};
	// CS, speed and HP need the mods applied again during a play, while changing AR or OD must not
	// cause it.
	const Case cases[] = {{CS, 1}, {SPEED, 1}, {HP, 1}, {AR, 0}, {OD, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.row);
		// The calls pile up over the loop. Clearing them here also drops the update caused by
		// resetting the row before.
		game.beatmap->modCalls.clear();
		row(c.row).slider->setValue(3.0f, false, true);
		// Three frames show that the update comes once per change: if it ran on every frame, the
		// count would be 3.
		for (int i = 0; i < 3; i++) game.frame();
		size_t updates = 0;
		for (const std::string &call : game.beatmap->modCalls) updates += call == "onModUpdate 11" ? 1 : 0;
		EXPECT_EQ(updates, c.modUpdates);
		// Removes the override again and lets the frames handle that change now, so it is not
		// counted for the next row.
		row(c.row).slider->setValue(0.5f, false, true);
		for (int i = 0; i < 3; i++) game.frame();
	}
}

TEST_F(RovaModSelectorOverridesTest, TheAltHintShowsWhileDraggingUntilAltIsUsedAndANameShowsItsTooltip) {
	show();
	// The hint is already armed before a drag begins; this asks for the selector's state, not for
	// a tooltip on screen.
	EXPECT_TRUE(selector->isAltHintShown());
	CBaseUISlider *slider = row(CS).slider;
	ScriptedMouse mouse(game.engine->getMouse());
	mouse.moveTo(slider->getPos() + slider->getSize() / 2.0f).frame(selector);
	mouse.press().frame(selector);
	// The pointer moves while the button is held, so the slider is really being dragged when its
	// busy state is checked.
	mouse.moveTo(slider->getPos() + slider->getSize() / 3.0f).frame(selector);
	ASSERT_TRUE(slider->isBusy());
	EXPECT_TRUE(selector->isAltHintShown());
	std::vector<std::string> lines;
	for (const EngineString &line : game.app->getTooltipOverlay()->getLines()) lines.push_back(line.toUtf8());
	EXPECT_EQ(lines, std::vector<std::string>{"Hold [ALT] to slide in 0.01 increments."});
	// Pressing ALT in the middle of the drag must be enough to turn the hint off.
	alt(true);
	mouse.frame(selector);
	EXPECT_FALSE(selector->isAltHintShown());
	mouse.release().frame(selector);
	alt(false);
	// ALT is up again and a new drag begins, yet the hint stays away: the selector remembers that
	// ALT was used and does not just follow the key.
	mouse.press().frame(selector);
	EXPECT_FALSE(selector->isAltHintShown());
	mouse.release().frame(selector);

	// Hovering a row's name shows what the value means.
	mouse.moveTo(row(AR).desc->getPos() + row(AR).desc->getSize() / 2.0f).frame(selector);
	lines.clear();
	for (const EngineString &line : game.app->getTooltipOverlay()->getLines()) lines.push_back(line.toUtf8());
	EXPECT_EQ(lines, std::vector<std::string>{"Approach Rate (higher number = faster circles)."});
}

TEST_F(RovaModSelectorOverridesTest, DraggingWritesAtOnceExceptTheSpeedWhichWaitsForTheRelease) {
	show();
	ScriptedMouse mouse(game.engine->getMouse());
	// Drags a row's slider from its left end to 60 percent of its width and returns the setting
	// twice, while the button is still held and after its release.
	const auto drag = [&](Row r, const char *setting) {
		CBaseUISlider *slider = row(r).slider;
		const Vector2 p = slider->getPos();
		const Vector2 size = slider->getSize();
		// The position goes in through the environment, because whole game frames run here and not
		// the selector's alone.
		game.environment->mouse = Vector2(p.x + 2.0f, p.y + size.y / 2.0f);
		game.frame();
		mouse.press();
		game.frame();
		game.environment->mouse = Vector2(p.x + size.x * 0.6f, p.y + size.y / 2.0f);
		// Twenty frames give a write during the drag ample time to appear, so a speed still at -1
		// afterwards has really been held back.
		for (int i = 0; i < 20; i++) game.frame();
		const float whileDragging = value(setting);
		mouse.release();
		game.frame();
		return std::make_pair(whileDragging, value(setting));
	};

	const auto [arDragging, arReleased] = drag(AR, "rova_ar_override");
	EXPECT_GT(arDragging, 0.0f);
	// The value was already final during the drag, so the release must not change it.
	EXPECT_FLOAT_EQ(arDragging, arReleased);

	const auto [speedDragging, speedReleased] = drag(SPEED, "rova_speed_override");
	EXPECT_FLOAT_EQ(speedDragging, -1.0f);
	// The release wrote a speed between the floor of 0.05 and 2.5, as fits a pointer that stopped
	// short of the right end.
	EXPECT_GT(speedReleased, 0.05f);
	EXPECT_LT(speedReleased, 2.5f);
}

TEST_F(RovaModSelectorOverridesTest, PlayDropsThePanelTitleAndARoomDropsRowsAndPanel) {
	// A mod that is on brings the panel out as soon as the selector is shown, so its title and
	// checkbox can be drawn without hovering at the edge.
	convar->getConVarByName("rova_mod_wobble")->setValue(1.0f);
	// Draws the selector into a recorder and names which of three texts appeared. The result
	// follows the order of the list below, not the order of drawing, so it can be compared as one
	// string.
	const auto drawn = [this] {
		RecordingGraphics g;
		selector->draw(&g);
		// Which of these were drawn (a checkbox draws its text twice, shadow and text).
		std::string texts;
		for (const char *what : {"Experimental Mods", "CS Override", "Wobble"}) {
			const std::vector<std::string> lines = g.named("text");
			const bool found = std::any_of(lines.begin(), lines.end(),
			                               [&](const std::string &line) { return line.rfind(std::string("text ") + what + " at", 0) == 0; });
			if (found) texts += texts.empty() ? what : std::string(", ") + what;
		}
		return texts;
	};

	show();
	EXPECT_EQ(drawn(), "Experimental Mods, CS Override, Wobble");
	// Hidden before the play state changes, because show() toggles and would otherwise close the
	// selector instead of opening it.
	game.app->toggleModSelection(false);
	game.frame();

	game.play(true);
	show();
	for (int i = 0; i < 12; i++) game.frame(0.01);
	EXPECT_EQ(drawn(), "CS Override, Wobble");
	{
		// The rows stand on a dark box from the top of the screen down past the last row.
		RecordingGraphics g;
		selector->draw(&g);
		// The box starts 10 to the left of the leftmost name, cut to a whole pixel, and at 0 from
		// the top. Its size is left out of the comparison.
		float left = Rova::getScreenWidth();
		for (const auto &r : selector->getOverrideSliders()) left = std::min(left, r.desc->getPos().x);
		const std::string box = "fill " + std::to_string(static_cast<int>(left - 10.0f)) + " 0 ";
		bool found = false;
		// Looks for the dark colour set directly before the matching fill. It starts at 1 because
		// it reads the call before the current one.
		for (size_t i = 1; i < g.calls.size(); i++)
			found = found || (g.calls[i - 1] == "color 88000000" && g.calls[i].rfind(box, 0) == 0);
		EXPECT_TRUE(found) << "no box starting with '" << box << "'";
	}
	game.app->toggleModSelection(false);
	for (int i = 0; i < 12; i++) game.frame(0.01);
	game.play(false);

	// Two players stand for a multiplayer room. The room is a global, and the fixture's destructor
	// empties it again.
	parlo.room.player_count = 2;
	show();
	EXPECT_EQ(drawn(), "");
	EXPECT_FALSE(selector->getExperimentalView()->isVisible());
	// Nor do the rows take the mouse.
	ScriptedMouse mouse(game.engine->getMouse());
	CBaseUISlider *slider = row(CS).slider;
	// The slider still has a position although its row is not drawn, so the press goes exactly
	// where it would react if the row were active.
	mouse.moveTo(slider->getPos() + slider->getSize() / 2.0f).frame(selector);
	mouse.press().frame(selector);
	EXPECT_FALSE(slider->isBusy());
	mouse.release().frame(selector);
}

// ---- experimental panel ------------------------------------------------------------------------------

TEST_F(RovaModSelectorOverridesTest, ThePanelHoldsItsTitleAndOneCheckboxPerExperimentalMod) {
	const auto &elements = selector->getExperimentalElements();
	// One title and 24 mods. ASSERT stops the test here on another count, since the loop below
	// indexes up to 24.
	ASSERT_EQ(elements.size(), 25u);
	EXPECT_EQ(elements[0].first->getName().toUtf8(), std::string(" Experimental Mods (!)"));
	// The title has no setting, so code that walks this list has to check the second part for null
	// before using it.
	EXPECT_EQ(elements[0].second, nullptr);
	// The expected order in the panel. Element 0 is the title, so settings[i] belongs to
	// elements[i + 1].
	const char *const settings[] = {"fprova_mod_strafing", "fprova_mod_3d_depthwobble", "rova_mod_wobble", "rova_mod_arwobble",
	                                "rova_mod_approach_different", "rova_mod_timewarp", "rova_mod_artimewarp", "rova_mod_minimize",
	                                "rova_mod_fadingcursor", "rova_mod_fps", "rova_mod_fullalternate", "rova_mod_jigsaw1",
	                                "rova_mod_jigsaw2", "rova_mod_random", "rova_mod_reverse_sliders", "rova_mod_no50s",
	                                "rova_mod_no100s", "rova_mod_dovrek", "rova_mod_halfwindow", "rova_mod_halvine",
	                                "rova_mod_orvane", "rova_mod_strict_tracking", "rova_playfield_mirror_horizontal",
	                                "rova_playfield_mirror_vertical"};
	for (size_t i = 0; i < 24; i++) {
		SCOPED_TRACE(settings[i]);
		ASSERT_NE(elements[i + 1].second, nullptr);
		EXPECT_EQ(std::string(elements[i + 1].second->getName().toUtf8()), settings[i]);
		EXPECT_NE(dynamic_cast<CBaseUICheckbox *>(elements[i + 1].first), nullptr);
	}
}

TEST_F(RovaModSelectorOverridesTest, ACheckboxWritesItsSettingAndDuringAPlayReappliesTheMods) {
	// Counts the recorded updates and then empties the record, so a call reports only what
	// happened since the one before.
	const auto modUpdates = [this] {
		const size_t n = static_cast<size_t>(std::count(game.beatmap->modCalls.begin(), game.beatmap->modCalls.end(), "onModUpdate 11"));
		game.beatmap->modCalls.clear();
		return n;
	};
	CBaseUICheckbox *minimize = checkbox("Minimize");
	ASSERT_NE(minimize, nullptr);
	// The result is dropped on purpose: the call just throws away updates recorded during the
	// setup.
	modUpdates();
	minimize->onClicked();
	EXPECT_TRUE(convar->getConVarByName("rova_mod_minimize")->getBool());
	EXPECT_EQ(modUpdates(), 0u) << "outside a play nothing is re-applied";

	game.play(true);
	// The first click turned the mod on, so this one turns it off, now with exactly one update
	// because a play is running.
	minimize->onClicked();
	EXPECT_FALSE(convar->getConVarByName("rova_mod_minimize")->getBool());
	EXPECT_EQ(modUpdates(), 1u);

	// The reset unchecks every checkbox and zeroes every setting, also one set from the console.
	checkbox("Halvine")->onClicked();
	// This mod is changed through its setting alone, while Halvine was changed through its
	// checkbox, so the reset is tested from both sides.
	convar->getConVarByName("rova_mod_dovrek")->setValue(1.0f);
	selector->resetMods();
	for (const auto &[element, cv] : selector->getExperimentalElements()) {
		if (cv == nullptr) continue;
		SCOPED_TRACE(cv->getName().toUtf8());
		EXPECT_FALSE(dynamic_cast<CBaseUICheckbox *>(element)->isChecked());
		EXPECT_FALSE(cv->getBool());
	}
}

TEST_F(RovaModSelectorOverridesTest, AModSetFromTheConsoleIsCheckedOnTheNextShowWithThePanelOpen) {
	convar->getConVarByName("rova_mod_wobble")->setValue(1.0f);
	// Setting the value does not touch the checkbox; it is brought in line when the selector is
	// shown.
	EXPECT_FALSE(checkbox("Wobble")->isChecked());
	show();
	EXPECT_TRUE(checkbox("Wobble")->isChecked());
	EXPECT_TRUE(selector->isExperimentalPanelOut());
	// The panel is fully out after the single frame in show(), so it opens at once here and does
	// not slide in.
	EXPECT_FLOAT_EQ(selector->getPanelAnimation(), 1.0f);

	// A checked mod keeps the panel open when the mouse leaves the edge.
	game.environment->mouse = Vector2(Rova::getScreenWidth() / 2.0f, Rova::getScreenHeight() / 2.0f);
	for (int i = 0; i < 20; i++) game.frame();
	EXPECT_TRUE(selector->isExperimentalPanelOut());
}

TEST_F(RovaModSelectorOverridesTest, ThePanelSlidesInWithinFivePercentOfTheLeftEdge) {
	show();
	// Only stores the position; the selector reacts to it in the frames that follow.
	const auto hover = [this](Vector2 pos) { game.environment->mouse = pos; };
	const float W = Rova::getScreenWidth();
	const float H = Rova::getScreenHeight();
	EXPECT_FALSE(selector->isExperimentalPanelOut());

	// Just outside the zone: on a screen 1280 wide the limit is 64, this point lies at 76.8 and
	// the next one at 51.2.
	hover(Vector2(0.06f * W, H / 2.0f));
	game.frame();
	EXPECT_FALSE(selector->isExperimentalPanelOut());

	hover(Vector2(0.04f * W, H / 2.0f));
	for (int i = 0; i < 20; i++) game.frame();
	EXPECT_TRUE(selector->isExperimentalPanelOut());
	EXPECT_FLOAT_EQ(selector->getPanelAnimation(), 1.0f);

	// Once open, the zone is the panel's width.
	const float panelWidth = selector->getExperimentalView()->getSize().x;
	// The panel must be wider than the closed zone, or the next point could lie inside both and
	// would not show that the zone has grown.
	ASSERT_GT(panelWidth, 0.06f * W);
	hover(Vector2(panelWidth - 2.0f, H / 2.0f));
	for (int i = 0; i < 5; i++) game.frame();
	EXPECT_TRUE(selector->isExperimentalPanelOut());

	// Beyond the panel's own edge and with no mod checked, nothing holds it open, so it must slide
	// back completely.
	hover(Vector2(panelWidth + 20.0f, H / 2.0f));
	for (int i = 0; i < 20; i++) game.frame();
	EXPECT_FALSE(selector->isExperimentalPanelOut());
	EXPECT_FLOAT_EQ(selector->getPanelAnimation(), 0.0f);
}

TEST_F(RovaModSelectorOverridesTest, ALongListStartsAtTheTopAndAShortOneIsCentred) {
	const auto &elements = selector->getExperimentalElements();
	// The list reaches from the top of the title to the bottom of the last checkbox. Both are read
	// on each call, so they follow the layout made in the loop.
	const auto top = [&] { return elements.front().first->getRelPos().y; };
	const auto bottom = [&] { return elements.back().first->getRelPos().y + elements.back().first->getSize().y; };

	for (const float scale : {1.0f, 0.5f}) {
		SCOPED_TRACE(scale);
		// Changing the scale is followed by an explicit updateLayout(), since no frame runs in
		// this test.
		ScopedConVar uiScale("rova_ui_scale", scale);
		selector->updateLayout();
		const float uis = Rova::getUIScale();
		const float H = Rova::getScreenHeight();
		// Title, gap, then the checkboxes each 35 high with 6 between.
		const float listHeight = std::floor(5 * uis) + 25 * uis + std::floor(8 * uis) + 24 * (35 * uis + std::floor(6 * uis));
		if (listHeight >= H) {
			EXPECT_FLOAT_EQ(top(), std::floor(5 * uis));
			// The end of a long list lies below the screen: it starts at the top margin and is not
			// squeezed or centred.
			EXPECT_GT(bottom(), H);
		} else {
			// The same space above and below, give or take the rounding.
			EXPECT_NEAR(top() - 5 * uis, H - bottom(), 3 * (6 * uis + 2));
			// Equal space alone could also mean a list that nearly fills the screen, so the top
			// must lie clearly below the margin a long list gets.
			EXPECT_GT(top(), 5 * uis + 10);
		}
		// The two cases both happen at this resolution.
		EXPECT_EQ(listHeight >= H, scale == 1.0f) << "screen height " << H;
	}
}

}  // namespace
