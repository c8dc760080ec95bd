// The headless environment's renderer, menu, message boxes and key names.
#include "platform/NullEnvironment.h"

#include "platform/MessageBoxSink.h"
#include "platform/NullContextMenu.h"
#include "renderer/NullGraphicsInterface.h"

// Supplies the parts of the headless environment that need other classes: a null renderer, a null
// context menu, and message boxes that are recorded rather than shown. The four message methods
// differ only in the kind they pass on, and convert both texts to UTF-8 for the sink.
Graphics *NullEnvironment::createRenderer() { return new NullGraphicsInterface(); }

ContextMenu *NullEnvironment::createContextMenu() { return new NullContextMenu(); }

void NullEnvironment::showMessageInfo(EngineString title, EngineString message) {
	MessageBoxSink::record(MessageBoxSink::Kind::Info, title.toUtf8(), message.toUtf8());
}

void NullEnvironment::showMessageWarning(EngineString title, EngineString message) {
	MessageBoxSink::record(MessageBoxSink::Kind::Warning, title.toUtf8(), message.toUtf8());
}

void NullEnvironment::showMessageError(EngineString title, EngineString message) {
	MessageBoxSink::record(MessageBoxSink::Kind::Error, title.toUtf8(), message.toUtf8());
}

void NullEnvironment::showMessageErrorFatal(EngineString title, EngineString message) {
	MessageBoxSink::record(MessageBoxSink::Kind::Fatal, title.toUtf8(), message.toUtf8());
}

EngineString NullEnvironment::keyCodeToString(unsigned int keyCode) {
	// The cast matches %lu; key code 65 gives "65", not a key name.
	return EngineString::format("%lu", static_cast<unsigned long>(keyCode));
}
