// Under AddressSanitizer, keeps two libraries that are opened and closed at run time loaded for
// the whole run of a test or of the game a test starts (CMakeLists.txt adds this file to the
// test programs and the game in that build only).
//
// Mesa's software GL driver: the GL loader unloads it when a display closes. Blocks that the
// driver's globals still hold then look leaked to LeakSanitizer, with stacks that name no library,
// so neither the report nor a suppression could tell them from ours. Opened here once and never
// closed, the driver stays mapped: its blocks stay reachable and what it really leaks is reported
// under its name.
//
// libudev: SDL opens it to watch for devices and closes it when it quits. Its thread-local blocks
// stay in LeakSanitizer's list of dynamic thread-local storage, and the leak check at exit, which
// reads them, then crashes ("Tracer caught signal 11") instead of checking. Kept open, they stay
// valid.
#if defined(ROVA_KEEP_LIBRARIES_LOADED)
#include <dlfcn.h>

namespace {

#if defined(ROVA_GL_DRIVER_PATH)
[[maybe_unused]] void *const glDriver = dlopen(ROVA_GL_DRIVER_PATH, RTLD_NOW | RTLD_NODELETE);
#endif
[[maybe_unused]] void *const udev = dlopen("libudev.so.1", RTLD_NOW | RTLD_NODELETE);

}  // namespace
#endif
