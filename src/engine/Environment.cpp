// The environment's shared behaviour and its settings.
#include "Environment.h"

#include "ConVar.h"
#include "SaturatingCast.h"

// Holds the global environment pointer and the frame loop's running flag, and connects two console
// settings to the environment. A changed setting is converted from text to a number and passed on
// through the global pointer.
Environment *env = nullptr;
bool g_bRunning = true;

namespace {

ConVar debug_env("debug_env", false, FCVAR_NONE);
ConVar fullscreen_windowed_borderless("fullscreen_windowed_borderless", false, FCVAR_NONE,
                                      [](EngineString /*oldValue*/, EngineString newValue) {
	                                      // A change that arrives while there is no environment is
	                                      // not forwarded; with one, any value above 0 selects
	                                      // borderless.
	                                      if (env != nullptr) env->setFullscreenWindowedBorderless(newValue.toFloat() > 0.0f);
                                      });
ConVar monitor("monitor", 0, FCVAR_NONE, "monitor/display device to switch to, 0 = primary monitor",
               [](EngineString /*oldValue*/, EngineString newValue) {
	               if (env != nullptr) env->setMonitor(saturatingCast<int>(newValue.toFloat()));
               });

}  // namespace

Environment::Environment() : m_bFullscreenWindowedBorderless(false) {}

void Environment::setFullscreenWindowedBorderless(bool fullscreenWindowedBorderless) {
	// Stored before the fullscreen toggle, so that re-entering can already see the new kind.
	m_bFullscreenWindowedBorderless = fullscreenWindowedBorderless;
	if (isFullscreen()) {
		disableFullscreen();
		enableFullscreen();
	}
}
