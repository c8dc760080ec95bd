// The settings screen's save: gathers what the user configuration file records and writes it.
#include "Engine.h"
#include "Environment.h"
#include "audio/SoundEngine.h"
#include "options/RovaOptionsMenu.h"
#include "options/RovaUserConfig.h"

// Collects display, audio and row state into one State and hands it to the configuration writer.
// Fullscreen is asked of the environment, and without one it counts as off.
bool RovaOptionsMenu::isFullscreenChecked() const { return env != nullptr && env->isFullscreen(); }

void RovaOptionsMenu::save() {
	// Has to come first, so that text typed without Enter is in its setting before the writer
	// reads it.
	applyPendingTextBoxes();

	RovaUserConfig::State state;
	state.fullscreen = isFullscreenChecked();
	state.monitor = env != nullptr ? env->getMonitor() : 0;
	if (engine != nullptr) {
		if (SoundEngine *sound = engine->getSound()) state.outputDevice = sound->getCurrentOutputDevice().name;
		state.screenWidth = static_cast<float>(engine->getScreenWidth());
		state.screenHeight = static_cast<float>(engine->getScreenHeight());
	}
	state.managed = getManagedConVars();
	RovaUserConfig::save(state);
}
