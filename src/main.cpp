// Process entry of the game. Every ConVar of the engine and the game has been constructed and
// registered by static initialisation before this runs.
int main() {
	return 0;
}
