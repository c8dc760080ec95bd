// The notification overlay: the messages the player must see, across the middle of the screen,
// and the wait for a key press while the settings capture a new key binding.
//
// Two slots show at once: the current message and, when a new one arrives while the overlay is
// still visible, the previous one sliding down and fading out under it. Messages may be raised
// from any thread; those from other threads wait in a locked queue until the main thread's next
// update shows them, since the slots and their animations belong to the main thread.
#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "Color.h"
#include "EngineString.h"
#include "screens/RovaScreen.h"

class KlFont;

class RovaNotificationOverlayKeyListener {
public:
	virtual ~RovaNotificationOverlayKeyListener() = default;
	virtual void onKey(KeyboardEvent &e) = 0;
};

class RovaNotificationOverlay : public RovaScreen {
public:
	explicit RovaNotificationOverlay(Rova *app);
	~RovaNotificationOverlay() override;

	// A negative duration means `rova_notification_duration`. With waitForKey the message stays
	// until a key arrives (or Escape, or stopWaitingForKey).
	void addNotification(EngineString text, Color textColor = 0xffffffff, bool waitForKey = false, float duration = -1.0f);
	void stopWaitingForKey(bool stillConsumeNextChar = false);
	void setDisallowWaitForKeyLeftClick(bool disallow) { m_bWaitForKeyDisallowsLeftClick = disallow; }
	void setKeyListener(RovaNotificationOverlayKeyListener *listener) { m_keyListener = listener; }

	bool isWaitingForKey() const { return m_bWaitingForKey; }
	bool isConsumingNextChar() const { return m_bConsumeNextChar; }

	bool isVisible() override;
	void update(bool *propagateClicks) override;
	void draw(Graphics *g) override;
	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;

	struct Notification {
		EngineString text;
		Color textColor = 0xffffffff;
		float time = 0.0f; // engine time until which the slot keeps the overlay visible
		float alpha = 0.0f;
		float backgroundAnim = 0.0f; // height factor of the dark band
		float fallAnim = 0.0f;       // 0..1, how far the text has slid down
	};
	const Notification &getCurrent() const { return m_current; }
	const Notification &getPrevious() const { return m_previous; }

private:
	struct Request {
		EngineString text;
		Color textColor;
		bool waitForKey;
		float duration;
	};

	void show(const EngineString &text, Color textColor, bool waitForKey, float duration);
	void drawBand(Graphics *g, const Notification &n, KlFont *font, Vector2 screen);
	void drawText(Graphics *g, const Notification &n, KlFont *font, Vector2 screen);
	KlFont *font() const;
	Vector2 screenSize() const;

	Notification m_current;
	Notification m_previous;
	bool m_bWaitingForKey = false;
	bool m_bWaitForKeyDisallowsLeftClick = false;
	bool m_bConsumeNextChar = false;
	RovaNotificationOverlayKeyListener *m_keyListener = nullptr; // not owned

	// Messages raised off the main thread, shown by the next update.
	const std::thread::id m_mainThread;
	std::mutex m_pendingMutex;
	std::vector<Request> m_pending;
};
