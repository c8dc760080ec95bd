// The inert rich-presence hook.
#include "DiscordInterface.h"

#include "Engine.h"

DiscordInterface *discord = nullptr;

// "nodiscord" on the command line is looked for and, with nothing to turn off, changes nothing.
DiscordInterface::DiscordInterface() : m_bReady(false) {
	discord = this;
	if (engine != nullptr && engine->getArgs().length() > 0) (void)engine->getArgs().find("nodiscord");
}

DiscordInterface::~DiscordInterface() { discord = nullptr; }

void DiscordInterface::setRichPresence(EngineString key, EngineString value, bool pictureOnly) {
	(void)key;
	(void)value;
	(void)pictureOnly;
	(void)m_bReady;
}
