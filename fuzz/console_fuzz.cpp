// Console lines and configuration files inside a headless engine. The input is split at NUL
// bytes: the first piece is typed into the console line by line, the others become the files
// ./cfg/a.cfg, ./cfg/b.cfg, ... (which may run each other and themselves through `exec`), and
// the first of them is run at the end. Every setting goes back to its default after each input,
// so an input behaves the same whatever ran before it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ConVar.h"
#include "gui/Console.h"
#include "support/FuzzSupport.h"

namespace {

// Commands that would end the process or write files; here they do nothing.
constexpr const char *INERT_COMMANDS[] = {"exit", "shutdown", "restart"};

constexpr size_t MAX_FILES = 4;

void resetSettings() {
	for (ConVar *cv : convar->getConVarArray()) {
		if (cv->hasValue() && cv->getString() != cv->getDefaultString()) cv->setValueInternal(cv->getDefaultString());
	}
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::startHeadlessEngine();
	std::filesystem::create_directories(fuzz::scratchFolder() + "cfg");
	for (const char *name : INERT_COMMANDS) {
		ConVar *command = convar->getConVarByName(name, false);
		if (command == nullptr) fuzz::checkFailed(name, __FILE__, __LINE__);
		command->setCallback(ConVarCallback{});
	}
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	std::vector<std::string_view> pieces;
	const std::string_view input(reinterpret_cast<const char *>(data), size);
	size_t start = 0;
	while (pieces.size() <= MAX_FILES) {
		const size_t end = input.find('\0', start);
		pieces.push_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
		if (end == std::string_view::npos) break;
		start = end + 1;
	}

	for (size_t i = 1; i < pieces.size(); i++) {
		const std::string name = std::string("cfg/") + static_cast<char>('a' + i - 1) + ".cfg";
		fuzz::writeScratchFile(name, reinterpret_cast<const uint8_t *>(pieces[i].data()), pieces[i].size());
	}

	size_t lineStart = 0;
	const std::string_view lines = pieces[0];
	while (lineStart <= lines.size()) {
		size_t end = lines.find('\n', lineStart);
		if (end == std::string_view::npos) end = lines.size();
		const std::string line(lines.substr(lineStart, end - lineStart));
		Console::processCommand(EngineString(line.c_str()));
		lineStart = end + 1;
	}
	if (pieces.size() > 1) Console::execConfigFile("a");

	Console::commandQueue.clear();
	resetSettings();
	for (size_t i = 1; i < pieces.size(); i++)
		std::filesystem::remove(fuzz::scratchFolder() + "cfg/" + static_cast<char>('a' + i - 1) + ".cfg");
	return 0;
}
