// The application's side of the online client's events: each call goes to the screen that shows
// it, and is skipped while that screen does not exist. Screens that are still stand-ins take
// nothing yet; their issues add the forwarding here.
#pragma once

#include "online/ParloEvents.h"

class Rova;

class RovaParloEvents : public ParloEvents {
public:
	explicit RovaParloEvents(Rova *app) : app(app) {}

	bool isLobbyVisible() override;
	void addNotification(const EngineString &text) override;
	void updateOptionsLayout() override;

private:
	Rova *app;
};
