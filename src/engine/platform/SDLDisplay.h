// Display facts for the Linux environment: the monitors SDL sees, the refresh rate, and the DPI
// the desktop asks for.
//
// X has no per-monitor DPI; desktops publish the scale they want as the X resource "Xft.dpi".
// The engine's DPI is that value when set, else 96, clamped to 96..384.
#pragma once

#include <vector>

#include "Rect.h"

namespace SDLDisplay {

constexpr int kDefaultDPI = 96;
constexpr int kMinDPI = 96;
constexpr int kMaxDPI = 384;

int clampDPI(int dpi);

// The value of "Xft.dpi" in an X resource string (one "name:\tvalue" per line), rounded to a whole
// number; 0 when it is missing or not a positive number.
int parseXftDPI(const char *resources);

// Xft.dpi of the current X display, read through the X library SDL already loaded; 0 when it is
// not set or the video driver is not X11.
int readXftDPI();

// One rectangle per display, the primary display first, in SDL's order otherwise; with logEntries
// each entry is logged as it is added.
std::vector<Rect> enumerateMonitors(bool logEntries);

// The refresh rate of the display's current mode in hertz; 0 when it reports none.
int getRefreshRate(int displayIndex);

}  // namespace SDLDisplay
