// The library's settings. The folder settings are read by the application at start, so they exist
// before the library itself.
#include "data/RovaDatabase.h"

#include "ConVar.h"

ConVar rova_folder("rova_folder", "C:/Program Files (x86)/rova!/", FCVAR_NONE);
ConVar rova_folder_sub_skins("rova_folder_sub_skins", "Skins/", FCVAR_NONE);
