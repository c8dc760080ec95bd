// The rich-presence hook. Presence is not reported to any platform, so every call does nothing;
// the object keeps its place among the engine's services and the global `discord`.
#pragma once

#include "EngineString.h"

class DiscordInterface {
public:
	DiscordInterface();
	~DiscordInterface();
	DiscordInterface(const DiscordInterface &) = delete;
	DiscordInterface &operator=(const DiscordInterface &) = delete;

	void setRichPresence(EngineString key, EngineString value, bool pictureOnly = false);

private:
	bool m_bReady;
};

extern DiscordInterface *discord;
