// Fuzz target: any bytes as an old user configuration file. The new file keeps no line the writer
// manages, so composing it again from its own output changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ConVar.h"
#include "options/RovaUserConfig.h"

namespace {
ConVar fuzz_usercfg_setting("fuzz_usercfg_setting", "value", FCVAR_NONE);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string old(reinterpret_cast<const char *>(data), size);
	RovaUserConfig::State state;
	state.monitor = 0;
	state.outputDevice = "Default";
	state.screenWidth = 1280.0f;
	state.screenHeight = 720.0f;
	state.managed = {&fuzz_usercfg_setting};
	const std::string once = RovaUserConfig::compose(old, state);
	if (RovaUserConfig::compose(once, state) != once) __builtin_trap();
	return 0;
}
