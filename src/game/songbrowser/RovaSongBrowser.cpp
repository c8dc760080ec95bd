// The song browser while it is a stand-in: it only holds the library and the selection.
#include "songbrowser/RovaSongBrowser.h"

#include "Rova.h"
#include "ui/RovaNotificationOverlay.h"

RovaSongBrowser::RovaSongBrowser(Rova *app) : RovaScreenBackable(app), m_db(std::make_unique<RovaDatabase>(app)) {
	// The library's messages come from its loader thread too; the overlay queues those for the
	// main thread.
	m_db->setNotificationSink([app](const EngineString &text, Color color, float durationSeconds) {
		RovaNotificationOverlay *overlay = app != nullptr ? app->getNotificationOverlay() : nullptr;
		if (overlay != nullptr) overlay->addNotification(text, color, false, durationSeconds);
	});
}

RovaSongBrowser::~RovaSongBrowser() = default;
