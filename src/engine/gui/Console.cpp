// The console interpreter and configuration-file reader.
#include "gui/Console.h"

#include <algorithm>
#include <cstdio>

#include "ConVar.h"
#include "Engine.h"

std::vector<EngineString> Console::commandQueue;

namespace {

// The configuration files being run right now, outermost first.
std::vector<std::string> runningFiles;

ConVar console_logging("console_logging", true, FCVAR_NONE);
// A console window installs its own callback here.
ConVar clear_command("clear");
ConVar exec_command("exec", FCVAR_NONE, [](EngineString args) { Console::execConfigFile(args.toUtf8()); });
ConVar echo_command("echo", FCVAR_NONE, [](EngineString args) {
	if (args.length() < 1) return;
	args.append("\n");
	Engine::debugLog("%s", args.toUtf8());
});
ConVar fizzbuzz_command("fizzbuzz", FCVAR_NONE, [] {
	for (int i = 1; i <= 100; i++) {
		const bool three = i % 3 == 0;
		const bool five = i % 5 == 0;
		if (three && five)
			Engine::debugLog("%i fizzbuzz\n", i);
		else if (three)
			Engine::debugLog("%i fizz\n", i);
		else if (five)
			Engine::debugLog("%i buzz\n", i);
		else
			Engine::debugLog("%i\n", i);
	}
});

const ConVarRef sv_cheats("sv_cheats");

bool cheatsEnabled() { return sv_cheats.getBool(false); }

bool endsWith(const std::string &text, const std::string &suffix) {
	return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void Console::processCommand(EngineString command) {
	if (command.length() < 1) return;

	// One leading space is forgiven, no more.
	if (command[0] == u' ') command.erase(0, 1);

	// "echo" prints the rest of its line verbatim, ";" included, so such a line is never split.
	if (command.find(";") != -1 && command.find("echo") == -1) {
		for (const EngineString &piece : command.split(";")) processCommand(piece);
		return;
	}

	const int space = command.find(" ");
	const EngineString name = space == -1 ? command : command.substr(0, space);
	const EngineString argument = space == -1 ? EngineString() : command.substr(space + 1);
	const bool hasArgument = argument.length() > 0;

	ConVar *var = convar->getConVarByName(name, false);
	if (var == nullptr) {
		Engine::debugLog("Unknown command: %s\n", name.toUtf8());
		return;
	}

	if (var->isFlagSet(FCVAR_CHEAT) && !cheatsEnabled()) return;

	if (hasArgument) {
		var->setValue(argument);
	} else {
		var->exec();
		var->execArgs("");
	}

	if (!console_logging.getBool() || !var->hasValue()) return;

	EngineString echo = name;
	if (hasArgument) {
		echo.append(" : ");
		echo.append(var->getDisplayString());
	} else {
		echo.append(EngineString::format(" = %s ( def. \"%s\" , ", var->getDisplayString().toUtf8(),
		                                 var->getDefaultDisplayString().toUtf8()));
		echo.append(ConVar::typeToString(var->getType()));
		echo.append(", ");
		echo.append(ConVar::flagsToString(var->getFlags()));
		echo.append(" )");
		if (var->getHelpstring().length() > 0) {
			echo.append(" - ");
			echo.append(var->getHelpstring());
		}
	}
	Engine::debugLog("%s\n", echo.toUtf8());
}

size_t Console::commentStart(const std::string &line) {
	for (size_t at = line.find("//"); at != std::string::npos; at = line.find("//", at + 1))
		if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') return at;
	return std::string::npos;
}

void Console::execConfigFile(std::string filename) {
	// Only files directly inside ./cfg/: a name must not climb out of it or name another folder.
	if (filename.find("..") != std::string::npos || filename.find('/') != std::string::npos ||
	    filename.find('\\') != std::string::npos) {
		Engine::debugLog("Console::execConfigFile() error, invalid file name \"%s\"!\n", filename.c_str());
		return;
	}

	std::string path = "./cfg/" + filename;
	if (!endsWith(path, ".cfg")) path.append(".cfg");

	// A file that runs itself, directly or through others, would otherwise nest without end, and
	// one that runs itself from several lines would multiply within any depth limit.
	if (std::find(runningFiles.begin(), runningFiles.end(), path) != runningFiles.end()) {
		Engine::debugLog("Console::execConfigFile() error, file \"%s\" is already running, stopping!\n", path.c_str());
		return;
	}
	if (runningFiles.size() >= static_cast<size_t>(MAX_EXEC_DEPTH)) {
		Engine::debugLog("Console::execConfigFile() error, file \"%s\" nests deeper than %i files, stopping!\n",
		                 path.c_str(), MAX_EXEC_DEPTH);
		return;
	}

	FILE *file = std::fopen(path.c_str(), "rb");
	if (file == nullptr) {
		Engine::debugLog("Console::execConfigFile() error, file \"%s\" not found!\n", path.c_str());
		return;
	}

	std::string contents;
	char buffer[4096];
	size_t read;
	while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0) contents.append(buffer, read);
	std::fclose(file);

	// A byte-order mark is no part of the first line (a comment may follow it directly).
	if (contents.compare(0, 3, "\xEF\xBB\xBF") == 0) contents.erase(0, 3);

	// The whole file is read before its first line runs.
	std::vector<EngineString> lines;
	size_t start = 0;
	while (start < contents.size()) {
		size_t end = contents.find('\n', start);
		if (end == std::string::npos) end = contents.size();
		std::string line = contents.substr(start, end - start);
		start = end + 1;

		if (!line.empty() && line.back() == '\r') line.pop_back();
		if (line.empty()) continue;

		const size_t comment = commentStart(line);
		if (comment != std::string::npos) line.erase(comment);
		lines.push_back(EngineString(line.c_str(), static_cast<int>(line.size())));
	}

	runningFiles.push_back(path);
	for (const EngineString &line : lines) processCommand(line);
	runningFiles.pop_back();
}
