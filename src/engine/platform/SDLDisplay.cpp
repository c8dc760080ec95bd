// Monitors, refresh rate and DPI through SDL and the X resource database.
#include "SDLDisplay.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Engine.h"

namespace SDLDisplay {

// Zero comes back as 96 too, so getDPI tests for "not set" before it calls this; 120 passes
// unchanged and 500 becomes 384.
int clampDPI(int dpi) { return dpi < kMinDPI ? kMinDPI : (dpi > kMaxDPI ? kMaxDPI : dpi); }

int parseXftDPI(const char *resources) {
	if (resources == nullptr) return 0;
	static constexpr char kName[] = "Xft.dpi";
	const char *line = resources;
	while (*line != '\0') {
		const char *end = std::strchr(line, '\n');
		const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
		// The strict length test leaves at least one character after the name inside this line. A
		// longer name such as "Xft.dpiScale" passes here but fails the colon test below, and the
		// scan moves on.
		if (length > sizeof(kName) - 1 && std::strncmp(line, kName, sizeof(kName) - 1) == 0) {
			const char *p = line + sizeof(kName) - 1;
			while (*p == ' ' || *p == '\t') p++;
			if (*p == ':') {
				p++;
				char *parsedEnd = nullptr;
				const double value = std::strtod(p, &parsedEnd);
				// The lower bound of 0.5 rounds to at least 1, which keeps 0 free to mean "not
				// set"; the upper bound keeps the result within int. "143.6" gives 144, while
				// "0.4" and "inf" give 0.
				if (parsedEnd != p && std::isfinite(value) && value >= 0.5 && value < 1e6)
					return static_cast<int>(std::lround(value));
				return 0;
			}
		}
		if (end == nullptr) break;
		line = end + 1;
	}
	return 0;
}

int readXftDPI() {
	const char *driver = SDL_GetCurrentVideoDriver();
	if (driver == nullptr || std::strcmp(driver, "x11") != 0) return 0;

	// SDL loads the X library itself at run time, so it is normally resident already.
	void *x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
	// Either dlopen takes its own reference, so the single dlclose below balances both paths.
	if (x11 == nullptr) x11 = dlopen("libX11.so.6", RTLD_LAZY);
	if (x11 == nullptr) return 0;

	using OpenDisplay = void *(*)(const char *);
	using CloseDisplay = int (*)(void *);
	using ResourceManagerString = char *(*)(void *);
	const auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
	const auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
	const auto resourceString = reinterpret_cast<ResourceManagerString>(dlsym(x11, "XResourceManagerString"));

	int dpi = 0;
	if (openDisplay != nullptr && closeDisplay != nullptr && resourceString != nullptr) {
		if (void *display = openDisplay(nullptr)) {
			// The resource string belongs to the display connection, so it is parsed before the
			// connection closes. It is null when the display has no resources, which the parser
			// turns into 0.
			dpi = parseXftDPI(resourceString(display));
			closeDisplay(display);
		}
	}
	dlclose(x11);
	return dpi;
}

std::vector<Rect> enumerateMonitors(bool logEntries) {
	// SDL lists the primary display first on every video driver we use.
	std::vector<Rect> monitors;
	const int count = SDL_GetNumVideoDisplays();
	for (int i = 0; i < count; i++) {
		SDL_Rect bounds;
		// A display without readable bounds is left out, so later entries sit at a lower index
		// than SDL's.
		if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
		monitors.emplace_back(static_cast<float>(bounds.x), static_cast<float>(bounds.y),
		                      static_cast<float>(std::abs(bounds.w)), static_cast<float>(std::abs(bounds.h)));
		// The logged number is the list size after the append, so it counts from 1.
		if (logEntries)
			Engine::debugLog("Monitor %i: (right = %ld, bottom = %ld, left = %ld, top = %ld), isPrimaryMonitor = %i\n",
			                 static_cast<int>(monitors.size()), static_cast<long>(bounds.x + bounds.w),
			                 static_cast<long>(bounds.y + bounds.h), static_cast<long>(bounds.x),
			                 static_cast<long>(bounds.y), i == 0 ? 1 : 0);
	}
	return monitors;
}

int getRefreshRate(int displayIndex) {
	SDL_DisplayMode mode;
	if (SDL_GetCurrentDisplayMode(displayIndex, &mode) != 0) return 0;
	return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

}  // namespace SDLDisplay
