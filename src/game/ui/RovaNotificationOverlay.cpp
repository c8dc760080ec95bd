// The notification overlay: two message slots, the key capture and the hand-off of messages raised
// on other threads.
#include "ui/RovaNotificationOverlay.h"

#include <utility>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "KeyboardEvent.h"
#include "Rova.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

// Shows messages in two slots and captures one key press when asked to. addNotification either
// calls show directly or, off the main thread, queues a request that update passes to show later.
// show moves a visible message into the lower slot, fills the current one and starts the
// animations that draw reads. While m_bWaitingForKey is set, the key handlers keep events from
// going further, and the first accepted key goes to the listener.
ConVar rova_notification_duration("rova_notification_duration", 1.25f, FCVAR_NONE,
                                  "seconds a notification stays at full opacity (before it fades out)");

// The constructing thread is taken as the main thread, so the overlay must be created there.
RovaNotificationOverlay::RovaNotificationOverlay(Rova *app) : RovaScreen(app), m_mainThread(std::this_thread::get_id()) {}

RovaNotificationOverlay::~RovaNotificationOverlay() {
	// The animation handler holds addresses inside both slots, so they must be released before the
	// slots are gone.
	for (Notification *n : {&m_current, &m_previous}) {
		anim->deleteExistingAnimation(&n->alpha);
		anim->deleteExistingAnimation(&n->backgroundAnim);
		anim->deleteExistingAnimation(&n->fallAnim);
	}
}

// A negative duration is queued unchanged; show resolves it, so the setting is read on the main
// thread.
void RovaNotificationOverlay::addNotification(EngineString text, Color textColor, bool waitForKey, float duration) {
	if (std::this_thread::get_id() != m_mainThread) {
		std::lock_guard<std::mutex> lock(m_pendingMutex);
		m_pending.push_back(Request{std::move(text), textColor, waitForKey, duration});
		return;
	}
	show(text, textColor, waitForKey, duration);
}

void RovaNotificationOverlay::show(const EngineString &text, Color textColor, bool waitForKey, float duration) {
	if (duration < 0.0f) duration = rova_notification_duration.getFloat();

	// A message still on screen moves down into the lower slot, in white, and fades out there.
	if (isVisible()) {
		// This runs before the waiting flag and the current slot are overwritten below, as both
		// the visibility test and the copy need the old message.
		m_previous.text = m_current.text;
		m_previous.textColor = 0xffffffff;
		m_previous.alpha = 0.5f;
		// The lower slot never keeps the overlay visible by itself; the new message does that.
		m_previous.time = 0.0f;
		m_previous.fallAnim = 0.0f;
		m_previous.backgroundAnim = 1.0f;
		// The old message's fade may still be pending on this alpha and would otherwise fade out
		// the new one.
		anim->deleteExistingAnimation(&m_current.alpha);
		anim->moveQuadIn(&m_previous.fallAnim, 1.0f, 0.2f, 0.0f, true);
		anim->moveQuadIn(&m_previous.alpha, 0.0f, 0.2f, 0.0f, true);
	}

	// The new message decides the waiting state alone, so a plain message ends a running capture.
	m_bWaitingForKey = m_bConsumeNextChar = waitForKey;
	m_current.text = text;
	m_current.textColor = textColor;
	// With the default 1.25 seconds, a message shown at time 10 lasts until 11.65. A waiting
	// message needs no end time, since the flag keeps it visible.
	m_current.time = waitForKey ? 0.0f : static_cast<float>(engine->getTime() + duration + 0.4f);
	m_current.backgroundAnim = 0.5f;
	m_current.fallAnim = 0.0f;
	m_current.alpha = 1.0f;
	// The fade ends exactly when the slot's time runs out.
	if (!waitForKey) anim->moveQuadOut(&m_current.alpha, 0.0f, 0.4f, duration, false);
	anim->moveQuadOut(&m_current.backgroundAnim, 1.0f, 0.15f, 0.0f, true);
}

// The left-click ban is cleared too, so it holds for one capture and must be set again for the
// next.
void RovaNotificationOverlay::stopWaitingForKey(bool stillConsumeNextChar) {
	m_bWaitingForKey = false;
	m_bWaitForKeyDisallowsLeftClick = false;
	m_bConsumeNextChar = stillConsumeNextChar;
}

bool RovaNotificationOverlay::isVisible() {
	const double now = engine->getTime();
	return m_current.time > now || m_previous.time > now || m_bWaitingForKey;
}

void RovaNotificationOverlay::update(bool *propagateClicks) {
	std::vector<Request> pending;
	{
		// Swapping the queue out keeps the lock short, and show then runs without it. Requests are
		// shown in the order they came, so the last one ends up as the current message.
		std::lock_guard<std::mutex> lock(m_pendingMutex);
		pending.swap(m_pending);
	}
	for (const Request &r : pending) show(r.text, r.textColor, r.waitForKey, r.duration);

	RovaScreen::update(propagateClicks);
}

// ---- drawing --------------------------------------------------------------------------------------

KlFont *RovaNotificationOverlay::font() const {
	if (m_rova != nullptr && m_rova->getSubTitleFont() != nullptr) return m_rova->getSubTitleFont();
	return engine->getResourceManager()->getFont("FONT_DEFAULT");
}

Vector2 RovaNotificationOverlay::screenSize() const {
	return m_rova != nullptr ? m_rova->getScreenSize() : engine->getScreenSize();
}

void RovaNotificationOverlay::draw(Graphics *g) {
	if (!isVisible()) return;
	KlFont *f = font();
	if (f == nullptr) return;
	const Vector2 screen = screenSize();

	if (m_bWaitingForKey) {
		g->setColor(0xffffffff);
		// The white veil rises with the band animation from alpha 0.13 to 0.26.
		g->setAlpha(m_current.backgroundAnim * 2.0f * 0.13f);
		g->fillRect(0, 0, static_cast<int>(screen.x), static_cast<int>(screen.y));
	}

	// Both bands come before both texts, or the current band would cover the text sliding out
	// below it.
	drawBand(g, m_previous, f, screen);
	drawBand(g, m_current, f, screen);
	drawText(g, m_previous, f, screen);
	drawText(g, m_current, f, screen);
}

void RovaNotificationOverlay::drawBand(Graphics *g, const Notification &n, KlFont *font, Vector2 screen) {
	// The band opens from its middle: with a font height of 20 it grows from 20 to 40 pixels.
	const int height = static_cast<int>(font->getHeight() * 2.0f * n.backgroundAnim);
	g->setColor(0xff000000);
	g->setAlpha(n.alpha * 0.75f);
	g->fillRect(0, static_cast<int>(screen.y) / 2 - height / 2, static_cast<int>(screen.x), height);
}

void RovaNotificationOverlay::drawText(Graphics *g, const Notification &n, KlFont *font, Vector2 screen) {
	const float fontHeight = font->getHeight();
	const int x = static_cast<int>(screen.x) / 2 - static_cast<int>(font->getStringWidth(n.text)) / 2 + 1;
	// The slide covers 0.3 font heights: on a screen 1080 high with a font height of 20, y goes
	// from 551 to 557. The extra pixel here and in x is the shadow's offset, taken back before the
	// coloured text.
	const int y = static_cast<int>(static_cast<int>(screen.y) / 2 + fontHeight * 0.5f +
	                               static_cast<int>(fontHeight * 2.0f) * n.fallAnim * 0.15f + 1);
	g->pushTransform();
	{
		g->translate(static_cast<float>(x), static_cast<float>(y));
		g->setColor(0xff000000);
		g->setAlpha(n.alpha);
		g->drawString(font, n.text);

		g->translate(-1, -1);
		g->setColor(n.textColor);
		g->setAlpha(n.alpha);
		g->drawString(font, n.text);
	}
	g->popTransform();
}

// ---- key capture ---------------------------------------------------------------------------------------

void RovaNotificationOverlay::onKeyDown(KeyboardEvent &e) {
	if (!isVisible()) return;

	if (e.getKeyCode() == 27) {
		// Escape cancels a capture without telling the listener. With a plain message showing, it
		// is left for others to handle.
		if (m_bWaitingForKey) e.consume();
		stopWaitingForKey(false);
		return;
	}
	if (!m_bWaitingForKey) return;

	// The left mouse button reaches the key path as code 1; some bindings must not take it.
	if (m_bWaitForKeyDisallowsLeftClick && e.getKeyCode() == 1) {
		stopWaitingForKey(false);
	} else {
		// The wait ends before the listener is called, so a listener that starts another capture
		// does not have it cleared again. Passing true makes onChar swallow the character
		// belonging to this key press.
		stopWaitingForKey(true);
		engine->debugLog("keyCode = %lu\n", static_cast<unsigned long>(e.getKeyCode()));
		if (m_keyListener != nullptr) m_keyListener->onKey(e);
	}
	e.consume();
}

void RovaNotificationOverlay::onKeyUp(KeyboardEvent &e) {
	// Releasing the key that opened the capture must not reach anything else.
	if (m_bWaitingForKey) e.consume();
}

void RovaNotificationOverlay::onChar(KeyboardEvent &e) {
	if (m_bWaitingForKey || m_bConsumeNextChar) e.consume();
	// One character at most is swallowed after a capture; during the wait, the other flag does the
	// work.
	m_bConsumeNextChar = false;
}
