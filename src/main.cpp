// Process entry of the game. Every ConVar of the engine and the game has been constructed and
// registered by static initialisation before this runs; the engine creates the game's application
// object after its loading screen, and the platform layer does the rest.
#include "Engine.h"
#include "Rova.h"
#include "platform/SDLMain.h"

namespace {

App *createRova() { return new Rova(0); }

}  // namespace

int main(int argc, char **argv) {
	Engine::setAppFactory(createRova);
	return SDLMain::run(argc, argv);
}
