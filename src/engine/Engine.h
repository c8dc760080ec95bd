// The engine object: owner of every engine service, and the home of the debug log and the
// message boxes used by the whole system.
//
// For now only the static log and message-box entry points exist; the services are added as they
// are built. `engine` stays null until the engine object is constructed.
#pragma once

#include <cstdarg>

#include "Color.h"

class EngineString;

class Engine {
public:
	// Writes the formatted text to the standard output and hands it to the consoles. Safe from any
	// thread. The first form logs in white.
	static void debugLog(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
	static void debugLog(Color color, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

	// Log one line ("INFO: [%s] | %s\n" and so on) and show a message box of that kind.
	static void showMessageInfo(const EngineString &title, const EngineString &message);
	static void showMessageWarning(const EngineString &title, const EngineString &message);
	static void showMessageError(const EngineString &title, const EngineString &message);
	static void showMessageErrorFatal(const EngineString &title, const EngineString &message);

private:
	static void debugLogV(Color color, const char *fmt, va_list args) __attribute__((format(printf, 2, 0)));
};

extern Engine *engine;
