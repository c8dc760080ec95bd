// Process entry of the game. Every ConVar of the engine and the game has been constructed and
// registered by static initialisation before this runs; the platform layer does the rest.
#include "platform/SDLMain.h"

int main(int argc, char **argv) { return SDLMain::run(argc, argv); }
