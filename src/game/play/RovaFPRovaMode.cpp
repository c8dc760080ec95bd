// The first-person mode's switch. The song browser's game-mode menu and `rova_gamemode` set it;
// the application rebuilds its render targets when it changes.
//
// Stand-in until issue 62 builds the mode itself: only its setting exists.
#include "ConVar.h"

ConVar rova_mod_fprova("rova_mod_fprova", false, FCVAR_NONVANILLA);
