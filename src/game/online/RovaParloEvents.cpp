// Forwarding of the online client's events to the application's screens.
#include "online/RovaParloEvents.h"

#include "Rova.h"
#include "online/RovaLobby.h"
#include "options/RovaOptionsMenu.h"
#include "ui/RovaNotificationOverlay.h"

bool RovaParloEvents::isLobbyVisible() { return app->getLobby() != nullptr && app->getLobby()->isVisible(); }

void RovaParloEvents::addNotification(const EngineString &text) {
	if (RovaNotificationOverlay *overlay = app->getNotificationOverlay()) overlay->addNotification(text);
}

void RovaParloEvents::updateOptionsLayout() {
	if (RovaOptionsMenu *options = app->getOptionsMenu()) options->updateLayout();
}
