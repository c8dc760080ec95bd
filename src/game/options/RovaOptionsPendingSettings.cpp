// Settings the settings screen shows whose subsystem (the ranking screen) does not read them yet;
// they are kept and saved like any other setting so the player's choice survives until then.
#include "ConVar.h"

ConVar rova_draw_rankingscreen_background_image("rova_draw_rankingscreen_background_image", true, FCVAR_NONE);
