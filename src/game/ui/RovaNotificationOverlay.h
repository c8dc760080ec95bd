// The notification overlay: the messages the player must see, and the wait for a key press while
// the settings capture a new key binding.
// Stand-in until issue 25 builds it: a hidden screen that drops every message.
#pragma once

#include "Color.h"
#include "EngineString.h"
#include "screens/RovaScreen.h"

class RovaNotificationOverlayKeyListener {
public:
	virtual ~RovaNotificationOverlayKeyListener() = default;
	virtual void onKey(KeyboardEvent &e) = 0;
};

class RovaNotificationOverlay : public RovaScreen {
public:
	explicit RovaNotificationOverlay(Rova *app) : RovaScreen(app) {}

	// A negative duration means `rova_notification_duration`.
	void addNotification(EngineString text, Color textColor = 0xffffffff, bool waitForKey = false, float duration = -1.0f) {
		(void)text, (void)textColor, (void)waitForKey, (void)duration;
	}
	void setDisallowWaitForKeyLeftClick(bool disallow) { (void)disallow; }
	void stopWaitingForKey(bool stillConsumeNextChar = false) { (void)stillConsumeNextChar; }
	void setKeyListener(RovaNotificationOverlayKeyListener *listener) { (void)listener; }

	bool isWaitingForKey() { return false; }
	bool isConsumingNextChar() { return false; }
};
