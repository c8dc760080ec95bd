// Under AddressSanitizer, keeps Mesa's software GL driver loaded for the whole run of a window
// test or of the game a test starts (CMakeLists.txt adds this file to both in that build only).
//
// The GL loader unloads the driver when a display closes. Blocks that the driver's globals still
// hold then look leaked to LeakSanitizer, with stacks that name no library, so neither the report
// nor a suppression could tell them from ours. Opened here once and never closed, the driver stays
// mapped: its blocks stay reachable and what it really leaks is reported under its name.
#if defined(ROVA_GL_DRIVER_PATH)
#include <dlfcn.h>

namespace {

[[maybe_unused]] void *const glDriver = dlopen(ROVA_GL_DRIVER_PATH, RTLD_NOW | RTLD_NODELETE);

}  // namespace
#endif
