// The game binary as a child process, started as a player starts it, with its standard output in
// a file, for tests that drive the whole program from outside (a termination request, keys sent
// through the X server) and read what it logged. It runs in a scratch folder laid out like the
// run folder (our assets, the demo songs or an empty Songs/, empty skins, a cfg/underride.cfg) with XDG_DATA_HOME
// inside it, so a test never writes the player's home or the build's run folder.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

class GameProcess {
public:
	// The binary, from the tests' working folder.
	static constexpr const char *BINARY = "../run/rova";
	// How long a start may take before its "Loading app done." line: seconds normally, but tens
	// of seconds for a ThreadSanitizer build on a busy machine. A wait ends as soon as the line
	// comes.
	static constexpr int STARTUP_MS = 90000;

	// What the scratch folder's Songs/ holds: the demo songs, or nothing.
	enum class Library { DEMO_SONGS, EMPTY };

	// Starts the binary with "-noime -nodpi", its standard output truncated into outputPath
	// (relative to the tests' working folder). extraConfig lines go into cfg/underride.cfg, and
	// the files named in copyIn (relative to the tests' working folder) into the game's working
	// folder, before it starts ("source:target" places one at a path inside that folder); library
	// picks what its Songs/ holds.
	// With installedCopy the binary is copied into the working folder as "rova" and that copy runs,
	// as from an installation folder of its own.
	explicit GameProcess(std::string outputPath, const std::string &extraConfig = {}, const std::vector<std::string> &copyIn = {},
	                     Library library = Library::DEMO_SONGS, bool installedCopy = false);
	// A game still running is killed and reaped; the scratch folder is removed.
	~GameProcess();
	GameProcess(const GameProcess &) = delete;
	GameProcess &operator=(const GameProcess &) = delete;

	bool isRunning() const { return pid > 0; }

	// The game's working folder.
	const std::string &workingFolder() const { return scratch; }

	// Everything the game wrote so far.
	std::string output() const;
	// Polls the output every 50 ms for the text, for at most the given time.
	bool waitForOutput(const std::string &text, int milliseconds) const;

	// Sends SIGTERM (SDL turns it into a quit request) and waits for the game to end: the wait
	// status, -1 when there was no game to wait for.
	int terminate();
	// Waits up to the given time for the game to end by itself: the wait status, -1 when it did
	// not end in time (it keeps running) or there was no game.
	int waitForExit(int milliseconds);
	// After the game ended: starts the same executable path again in the same working folder,
	// its output in a new file.
	bool startAgain(const std::string &newOutputPath);

private:
	void spawn();

	std::string outputPath;
	std::string scratch;
	std::string binary;
	pid_t pid = -1;
};
