// The first-person mode's switch. The song browser's game-mode menu and `rova_gamemode` set it;
// the application rebuilds its render targets when it changes.
//
// Stand-in until issue 62 builds the mode itself: only its switch and the two mods the mod
// selector offers exist.
#include "ConVar.h"

ConVar rova_mod_fprova("rova_mod_fprova", false, FCVAR_NONVANILLA);
ConVar fprova_mod_strafing("fprova_mod_strafing", false, FCVAR_NONVANILLA);
ConVar fprova_mod_3d_depthwobble("fprova_mod_3d_depthwobble", false, FCVAR_NONVANILLA);
