// The settings screen's output device row inside the headless game on SDL's dummy driver: the
// list with the current device in green, a pick by name (the current one and an unknown one only
// log), the reset button that stands while the device is not the default, and the restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ConVar.h"
#include "Engine.h"
#include "Rova.h"
#include "audio/SoundEngine.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUISlider.h"
#include "options/RovaOptionsMenu.h"
#include "support/LogCapture.h"
#include "support/RovaTestSupport.h"
#include "ui/RovaUIContextMenu.h"

namespace {

// Drives the output device row through the menu's own callbacks and compares three views of the
// result: the sound engine's current device, the row's label and the log. The constructor selects
// the dummy driver before the game starts, puts the engine on its default device and looks up the
// row by its button's name. Tests that use the row assert that it was found. The last test reuses
// the fixture for the driver buffer sliders, whose values reach their settings only in a later
// frame.
class RovaOptionsMenuDevicesTest : public ::testing::Test {
protected:
	// Members are initialised in order of declaration, so dummyDriver must stay above game: its
	// initialiser sets the variable before the game opens any audio. The comma expression only
	// supplies the value true.
	RovaOptionsMenuDevicesTest() : dummyDriver((setenv("SDL_AUDIODRIVER", "dummy", 1), true)) {
		menu = game.app->getOptionsMenu();
		sound = engine->getSound();
		sound->updateOutputDevices();
		sound->switchOutputDevice(sound->getDefaultDevice());
		// row points into the menu's own entry list, so it is valid only while that list is not
		// rebuilt. It stays null when no entry matches.
		for (const RovaOptionsMenu::OptionsEntry &entry : menu->getEntries())
			if (!entry.elements.empty() && entry.elements[0]->getName() == EngineString("Select Output Device")) row = &entry;
	}

	// Element 0 of the row is the select button and element 1 the label with the device name.
	std::string label() const { return static_cast<CBaseUILabel *>(row->elements[1])->getText().toUtf8(); }
	std::string current() const { return sound->getCurrentOutputDevice().name.toUtf8(); }

	bool dummyDriver;
	RovaHeadless game;
	RovaOptionsMenu *menu = nullptr;
	SoundEngine *sound = nullptr;
	const RovaOptionsMenu::OptionsEntry *row = nullptr;
};

TEST_F(RovaOptionsMenuDevicesTest, TheListShowsEveryDeviceWithTheCurrentOneGreen) {
	ASSERT_NE(row, nullptr);
	menu->onOutputDeviceSelect();
	std::vector<std::string> names, green;
	for (CBaseUIElement *e : menu->getContextMenu()->getContainer()->getElements()) {
		auto *button = dynamic_cast<CBaseUIButton *>(e);
		// Hidden buttons are not part of what the user sees, so they do not count as listed.
		if (button == nullptr || !button->isVisible()) continue;
		names.push_back(button->getText().toUtf8());
		// Collecting every green text, not just the first, also catches a second device marked as
		// current.
		if (button->getTextColor() == 0xff00ff00) green.push_back(button->getText().toUtf8());
	}
	EXPECT_EQ(names, (std::vector<std::string>{"No sound", "System audio output device"}));
	EXPECT_EQ(green, std::vector<std::string>{"System audio output device"});
}

TEST_F(RovaOptionsMenuDevicesTest, APickSwitchesByNameAndTheResetButtonReturnsToTheDefault) {
	ASSERT_NE(row, nullptr);
	ASSERT_NE(row->resetButton, nullptr);
	ASSERT_EQ(current(), "System audio output device");
	EXPECT_FALSE(row->resetButton->isEnabled());

	{
		// Each pick gets a capture of its own, so a message from one cannot satisfy the check of
		// another.
		LogCapture log;
		menu->onOutputDeviceSelected("System audio output device", -1);
		EXPECT_TRUE(log.contains("SoundEngine::setOutputDevice() \"System audio output device\" already is the current device.\n"));
		// This line is logged when a device is opened, as the restart below shows; its absence
		// means the current device was left running.
		EXPECT_FALSE(log.contains("SoundEngine: Output Device ="));
	}
	{
		LogCapture log;
		menu->onOutputDeviceSelected("Speakers that left", -1);
		EXPECT_TRUE(log.contains("SoundEngine::setOutputDevice() couldn't find output device \"Speakers that left\"!\n"));
		EXPECT_EQ(current(), "System audio output device");
	}

	// Unlike the two picks above, this one changes the device, so engine, label and reset button
	// must all follow.
	menu->onOutputDeviceSelected("No sound", -1);
	EXPECT_EQ(current(), "No sound");
	EXPECT_EQ(label(), "No sound");
	EXPECT_TRUE(row->resetButton->isEnabled());

	row->resetButton->onClicked();
	EXPECT_EQ(current(), "System audio output device");
	EXPECT_EQ(label(), "System audio output device");
	EXPECT_FALSE(row->resetButton->isEnabled());

	// The restart opens the same device again.
	LogCapture log;
	// If no entry had this name, nothing would be clicked and the log check below would fail.
	for (const RovaOptionsMenu::OptionsEntry &entry : menu->getEntries())
		if (!entry.elements.empty() && entry.elements[0]->getName() == EngineString("Restart SoundEngine")) {
			static_cast<CBaseUIButton *>(entry.elements[0])->onClicked();
			break;
		}
	EXPECT_TRUE(log.contains("SoundEngine: Output Device = \"System audio output device\"\n"));
}

}  // namespace

namespace {

// The driver rows never show here (no device has those drivers); their sliders still act.
TEST_F(RovaOptionsMenuDevicesTest, DriverBufferRowsLabelTheirValueAndApplyItOnRelease) {
	// Finds a slider by the name of the setting behind it. Only rows of three elements qualify, as
	// the slider sits at index 1 and its value label at index 2.
	const auto slider = [this](const char *setting) -> CBaseUISlider * {
		for (const RovaOptionsMenu::OptionsEntry &entry : menu->getEntries())
			if (entry.cvar != nullptr && entry.cvar->getName() == EngineString(setting) && entry.elements.size() == 3)
				return static_cast<CBaseUISlider *>(entry.elements[1]);
		return nullptr;
	};
	// Goes the other way, from a slider to the label in the same row; an unknown slider gives an
	// empty text, which fails the comparison.
	const auto valueLabel = [this](CBaseUISlider *s) {
		for (const RovaOptionsMenu::OptionsEntry &entry : menu->getEntries())
			if (entry.elements.size() == 3 && entry.elements[1] == s) return std::string(static_cast<CBaseUILabel *>(entry.elements[2])->getText().toUtf8());
		return std::string();
	};
	menu->setVisible(true);
	game.frame();

	ConVar *buffer = convar->getConVarByName("win_snd_wasapi_buffer_size");
	CBaseUISlider *wasapi = slider("win_snd_wasapi_buffer_size");
	ASSERT_NE(wasapi, nullptr);
	// Remembered rather than written out, so the check does not depend on the setting's default.
	const float before = buffer->getFloat();
	// The setting is in seconds and the label in whole milliseconds: 0.0114 is 11.4 ms and reads
	// as 11 ms. The label changes at once, while the setting keeps the unrounded 0.0114 and gets
	// it in the next frame.
	wasapi->setValue(0.0114f, false, true);
	EXPECT_EQ(valueLabel(wasapi), "11 ms");
	EXPECT_FLOAT_EQ(buffer->getFloat(), before) << "the setting waits for the next frame";
	game.frame();
	EXPECT_NEAR(buffer->getFloat(), 0.0114f, 1e-6f);

	// Without a driver the ASIO row's bounds collapse to 0 and its latency reads 0.0 ms.
	CBaseUISlider *asio = slider("asio_buffer_size");
	ASSERT_NE(asio, nullptr);
	asio->setValue(512.0f, false, true);
	EXPECT_EQ(valueLabel(asio), "0.0 ms");
	EXPECT_FLOAT_EQ(asio->getMax(), 0.0f);
	EXPECT_FLOAT_EQ(asio->getKeyDelta(), 0.0f);
	menu->setVisible(false);
}

}  // namespace
