#include "options/RovaUserConfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "AtomicFile.h"
#include "ConVar.h"
#include "Engine.h"
#include "gui/Console.h"
#include "online/RovaStoredLogin.h"

ConVar rova_options_save_on_back("rova_options_save_on_back", true, FCVAR_NONE,
                                 "write the user config file when the options menu closes and at shutdown");

namespace {

ConVar *lookUp(const char *name) { return convar->getConVarByName(name, false); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The text before the first blank, after any leading blanks.
std::string firstWord(const std::string &line) {
	size_t start = 0;
	while (start < line.size() && isBlank(line[start])) start++;
	const size_t end = line.find(' ', start);
	return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A written value stays one console command on one line.
std::string sanitise(const EngineString &value) {
	std::string text = value.toUtf8();
	text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ';' || c == '\n' || c == '\r'; }), text.end());
	return text;
}

// Whole numbers without a fraction ("1280"), others as "%g".
std::string number(float value) {
	if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e9f)
		return std::to_string(static_cast<long long>(value));
	return EngineString::format("%g", static_cast<double>(value)).toUtf8();
}

bool isSecret(const ConVar *cv) { return cv->isFlagSet(FCVAR_SECRET) || cv->getName() == EngineString("mp_password"); }

class Writer {
public:
	explicit Writer(std::string &out) : out(out) {}

	void line(const std::string &text) {
		out += text;
		out += '\n';
	}

	// "name value", unless the reader would cut the value at a comment: such a setting is left
	// out, and the log names the setting, never its value.
	void setting(const std::string &name, const EngineString &value) {
		const std::string text = name + " " + sanitise(value);
		if (Console::commentStart(text) != std::string::npos) {
			Engine::debugLog("Rova: %s left out of the user config file, its value would read as a comment\n", name.c_str());
			return;
		}
		line(text);
	}

private:
	std::string &out;
};

// What an existing file holds: its bytes, empty when it is missing; false when it is there but
// cannot be read (a folder, no permission, an I/O error).
bool readExisting(const std::string &path, std::string &contents) {
	contents.clear();
	const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0) return errno == ENOENT;
	struct stat info {};
	bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
	char buffer[8192];
	while (ok) {
		const ssize_t n = ::read(fd, buffer, sizeof(buffer));
		if (n < 0 && errno == EINTR) continue;
		if (n < 0) ok = false;
		if (n <= 0) break;
		contents.append(buffer, static_cast<size_t>(n));
	}
	::close(fd);
	return ok;
}

}  // namespace

std::string RovaUserConfig::path() { return std::string("./cfg/") + NAME + ".cfg"; }

std::vector<std::string> RovaUserConfig::splitLines(const std::string &contents) {
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < contents.size()) {
		size_t end = contents.find('\n', start);
		if (end == std::string::npos) end = contents.size();
		std::string line = contents.substr(start, end - start);
		// A mark that would lead the new file must not vanish on the next read, so none leads a line.
		while (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
		while (!line.empty() && line.back() == '\r') line.pop_back();
		lines.push_back(std::move(line));
		start = end + 1;
	}
	return lines;
}

bool RovaUserConfig::keepsLine(const std::string &line, const std::vector<std::string> &names) {
	if (line.empty()) return false;
	if (std::find(names.begin(), names.end(), firstWord(line)) != names.end()) return false;

	// The console splits a line at ";" unless it holds "echo"; no piece may set the password.
	if (line.find("echo") == std::string::npos) {
		size_t start = 0;
		while (true) {
			const size_t end = line.find(';', start);
			if (firstWord(line.substr(start, end == std::string::npos ? std::string::npos : end - start)) == "mp_password")
				return false;
			if (end == std::string::npos) break;
			start = end + 1;
		}
	} else if (firstWord(line) == "mp_password") {
		return false;
	}
	return true;
}

std::string RovaUserConfig::compose(const std::string &oldContents, const State &state) {
	const bool resolutionEnabled = [] {
		const ConVar *cv = lookUp("rova_resolution_enabled");
		return cv != nullptr && cv->getBool();
	}();

	std::vector<std::string> bare, valued, stripped{"monitor", "windowed", "rova_skin", "snd_output_device",
	                                                // written at the end, so dropped from the old lines too
	                                                "rova_skin_mipmaps"};
	if (state.fullscreen) bare.push_back("fullscreen");
	valued = {"rova_songbrowser_sortingtype", "rova_songbrowser_scores_sortingtype", "mp_autologin", "rova_notelock_type",
	          "rova_drain_type"};
	if (state.fullscreen && resolutionEnabled) valued.push_back("rova_resolution");
	if (state.fullscreen && !resolutionEnabled) stripped.push_back("rova_resolution");
	if (!state.fullscreen) {
		stripped.push_back("fullscreen");
		stripped.push_back("rova_resolution");
	}

	std::vector<std::string> dropped;
	for (const ConVar *cv : state.managed)
		if (cv != nullptr) dropped.push_back(cv->getName().toUtf8());
	for (const auto *list : {&bare, &valued, &stripped}) dropped.insert(dropped.end(), list->begin(), list->end());

	std::string out;
	Writer writer(out);
	for (const std::string &line : splitLines(oldContents))
		if (keepsLine(line, dropped)) writer.line(line);
	writer.line("");

	for (const std::string &name : bare) writer.line(name);
	for (const std::string &name : valued)
		if (const ConVar *cv = lookUp(name.c_str())) writer.setting(name, cv->getString());
	writer.line("monitor " + std::to_string(state.monitor));
	if (state.outputDevice != EngineString("Default")) writer.setting("snd_output_device", state.outputDevice);
	if (!state.fullscreen) writer.line("windowed " + number(state.screenWidth) + "x" + number(state.screenHeight));
	for (const ConVar *cv : state.managed)
		if (cv != nullptr && !isSecret(cv)) writer.setting(cv->getName().toUtf8(), cv->getString());
	if (const ConVar *cv = lookUp("rova_skin_mipmaps")) writer.setting("rova_skin_mipmaps", cv->getString());
	if (const ConVar *cv = lookUp("rova_skin")) writer.setting("rova_skin", cv->getString());
	return out;
}

bool RovaUserConfig::save(const State &state) {
	if (!rova_options_save_on_back.getBool()) {
		Engine::debugLog("DEACTIVATED SAVE!!!! @ %f\n", engine != nullptr ? engine->getTime() : 0.0);
		return false;
	}
	Engine::debugLog("Rova: Saving user config file ...\n");

	const std::string file = path();
	std::string oldContents;
	if (!readExisting(file, oldContents)) {
		// Rewriting it would drop every line the player wrote into it.
		Engine::debugLog("Rova Error: Couldn't read user config file!\n");
		Engine::showMessageError("Rova Error", "Couldn't read user config file!");
		return false;
	}

	// A typed password lives on as its digest in the stored login, never in this file.
	const ConVar *password = lookUp("mp_password");
	if (password != nullptr && password->getString().length() > 0) {
		const ConVar *server = lookUp("mp_server");
		const ConVar *name = lookUp("name");
		RovaStoredLogin::store(server != nullptr ? server->getString().toUtf8() : "", name != nullptr ? name->getString().toUtf8() : "",
		                       password->getString().toUtf8());
	}

	const std::string contents = compose(oldContents, state);
	std::error_code ignored;
	std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
	if (!AtomicFile::replace(file, contents.data(), contents.size())) {
		Engine::showMessageError("Rova Error", "Couldn't write user config file!");
		return false;
	}
	return true;
}
