// Settings the settings screen shows whose subsystems (parts of the HUD and the presence reporter)
// do not read them yet; they are kept and saved like any other setting so the player's choice
// survives until then.
#include "ConVar.h"

ConVar rova_rich_presence("rova_rich_presence", false, FCVAR_NONE);
ConVar rova_draw_scrubbing_timeline_strain_graph("rova_draw_scrubbing_timeline_strain_graph", false, FCVAR_NONE);
