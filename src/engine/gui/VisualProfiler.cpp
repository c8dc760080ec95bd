// The placeholder profiler overlay and its display-mode setting.
#include "gui/VisualProfiler.h"

#include "ConVar.h"

namespace {
ConVar vprof_display_mode("vprof_display_mode", 0, FCVAR_NONE);
}  // namespace

VisualProfiler::VisualProfiler() : CBaseUIElement(0, 0, 0, 0, "") {}

void VisualProfiler::incrementDisplayMode() {
	vprof_display_mode.setValue(static_cast<float>((vprof_display_mode.getInt() + 1) % 4));
}

void VisualProfiler::decrementDisplayMode() {
	const int mode = vprof_display_mode.getInt() - 1;
	vprof_display_mode.setValue(static_cast<float>(mode < 0 ? 3 : mode));
}
