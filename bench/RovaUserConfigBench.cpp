// Cost of saving the user configuration file with every setting of the registry as a managed row
// (more than the settings screen shows), against writing the same bytes with a bare write, fsync
// and rename. The benchmark reports the ratio as "x_bare_write"; both run in a temporary folder of
// the current one.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ConVar.h"
#include "options/RovaUserConfig.h"

namespace {

RovaUserConfig::State catalogue() {
	RovaUserConfig::State state;
	state.outputDevice = "Speakers";
	state.screenWidth = 1280.0f;
	state.screenHeight = 720.0f;
	for (ConVar *cv : convar->getConVarArray())
		if (cv->hasValue()) state.managed.push_back(cv);
	return state;
}

void bareWrite(const std::string &bytes) {
	const int fd = ::open("cfg/bare.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) std::abort();
	::close(fd);
	if (std::rename("cfg/bare.tmp", "cfg/bare.cfg") != 0) std::abort();
}

template <typename Work>
double secondsPer(Work work, int count) {
	double best = 1e9;
	for (int round = 0; round < 3; round++) {
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < count; i++) work();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count);
	}
	return best;
}

void BM_UserConfigSave(benchmark::State &state) {
	const std::filesystem::path home = std::filesystem::current_path();
	const std::filesystem::path folder = home / "usercfg-bench";
	std::filesystem::remove_all(folder);
	std::filesystem::create_directories(folder / "cfg");
	std::filesystem::current_path(folder);

	// Quiet: the save logs a line each time.
	std::fflush(stdout);
	const int savedOut = ::dup(1);
	const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
	if (null >= 0) ::dup2(null, 1);
	const RovaUserConfig::State config = catalogue();
	RovaUserConfig::save(config);
	const std::string bytes = RovaUserConfig::compose("", config);

	for (auto _ : state) RovaUserConfig::save(config);

	const double saving = secondsPer([&] { RovaUserConfig::save(config); }, 20);
	const double bare = secondsPer([&] { bareWrite(bytes); }, 20);
	std::fflush(stdout);
	if (savedOut >= 0) ::dup2(savedOut, 1);
	for (int fd : {savedOut, null})
		if (fd >= 0) ::close(fd);
	state.counters["settings"] = static_cast<double>(config.managed.size());
	state.counters["bytes"] = static_cast<double>(bytes.size());
	state.counters["x_bare_write"] = bare > 0.0 ? saving / bare : 0.0;

	std::filesystem::current_path(home);
	std::filesystem::remove_all(folder);
}
BENCHMARK(BM_UserConfigSave)->Unit(benchmark::kMillisecond);

}  // namespace
