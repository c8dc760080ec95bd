// The engine object's log and message boxes.
#include "Engine.h"

#include <cstdio>
#include <vector>

#include "EngineString.h"
#include "platform/MessageBoxSink.h"

Engine *engine = nullptr;

void Engine::debugLog(const char *fmt, ...) {
	va_list args;
	va_start(args, fmt);
	debugLogV(0xffffffff, fmt, args);
	va_end(args);
}

void Engine::debugLog(Color color, const char *fmt, ...) {
	va_list args;
	va_start(args, fmt);
	debugLogV(color, fmt, args);
	va_end(args);
}

// Any thread may log: the standard output is written without a lock of ours, and the consoles
// that receive the line guard themselves.
void Engine::debugLogV(Color color, const char *fmt, va_list args) {
	if (fmt == nullptr) return;

	va_list again;
	va_copy(again, args);

	const int length = std::vprintf(fmt, args);
	std::fflush(stdout);

	if (length < 1 || length > 65534) {
		va_end(again);
		return;
	}

	std::vector<char> buffer(static_cast<size_t>(length) + 1);
	std::vsnprintf(buffer.data(), buffer.size(), fmt, again);
	va_end(again);

	const EngineString text(buffer.data());
	// The console box and the console window will receive (text, color) here once they exist.
	(void)text;
	(void)color;
}

void Engine::showMessageInfo(const EngineString &title, const EngineString &message) {
	debugLog("INFO: [%s] | %s\n", title.toUtf8(), message.toUtf8());
	MessageBoxSink::record(MessageBoxSink::Kind::Info, title.toUtf8(), message.toUtf8());
}

void Engine::showMessageWarning(const EngineString &title, const EngineString &message) {
	debugLog("WARNING: [%s] | %s\n", title.toUtf8(), message.toUtf8());
	MessageBoxSink::record(MessageBoxSink::Kind::Warning, title.toUtf8(), message.toUtf8());
}

void Engine::showMessageError(const EngineString &title, const EngineString &message) {
	debugLog("ERROR: [%s] | %s\n", title.toUtf8(), message.toUtf8());
	MessageBoxSink::record(MessageBoxSink::Kind::Error, title.toUtf8(), message.toUtf8());
}

void Engine::showMessageErrorFatal(const EngineString &title, const EngineString &message) {
	debugLog("FATAL ERROR: [%s] | %s\n", title.toUtf8(), message.toUtf8());
	MessageBoxSink::record(MessageBoxSink::Kind::Fatal, title.toUtf8(), message.toUtf8());
}
