// The pause menu: layout, the three actions, keyboard selection and the fade.
#include "screens/RovaPauseMenu.h"

#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "audio/SoundEngine.h"
#include "online/RovaChat.h"
#include "online/RovaPresenceReporter.h"
#include "play/RovaBeatmap.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"
#include "screens/RovaModSelector.h"

ConVar rova_pause_dim_background("rova_pause_dim_background", true, FCVAR_NONE);
// Opacity of the dimming at full fade: 0.58 * 255 is cut to an alpha of 147. It is scaled down
// while the menu fades.
ConVar rova_pause_dim_alpha("rova_pause_dim_alpha", 0.58f, FCVAR_NONE);
// Time for a complete fade. A fade that starts halfway takes only the remaining share of it.
ConVar rova_pause_anim_duration("rova_pause_anim_duration", 0.15f, FCVAR_NONE);

namespace {

// These are the Windows virtual key codes of the four fixed keys; the game keys come from the
// bindings instead.
constexpr int KEY_ENTER = 0x0D;
constexpr int KEY_ESCAPE = 0x1B;
constexpr int KEY_UP = 0x26;
constexpr int KEY_DOWN = 0x28;

// The binding is read at each key event, so a rebound key works at once.
bool is(const KeyboardEvent &e, const ConVar &binding) { return e == binding.getInt(); }

// A skin without the sound stays silent instead of passing a null pointer on.
void playSound(Sound *sound) {
	if (sound != nullptr) engine->getSound()->play(sound, 0.0f, 1.0f);
}

// The placeholder the resource manager holds under this name. It lends its size to buttons without
// an image and is compared against to recognise a background that failed to load.
Image *missingTexture() { return engine->getResourceManager()->getImage("MISSING_TEXTURE"); }

}  // namespace

// The order in which the buttons are added is fixed: setVisible and endAction reach continue as
// m_buttons[0], and the layout stacks them from top to bottom in this order.
RovaPauseMenu::RovaPauseMenu(Rova *app) : RovaScreen(app) {
	const Vector2 resolution = Rova::getInternalResolution();
	setSize(static_cast<int>(resolution.x), static_cast<int>(resolution.y));

	// Getters instead of images: a skin change shows without a rebuild.
	const auto skinImage = [app](Image *RovaSkin::*member) {
		// The inner lambda outlives the constructor, so it captures the application pointer and
		// the member pointer by value. It looks the skin up at each call and gives null while
		// there is none.
		return [app, member]() -> Image * {
			RovaSkin *skin = app != nullptr ? app->getSkin() : nullptr;
			return skin != nullptr ? skin->*member : nullptr;
		};
	};
	addButton(skinImage(&RovaSkin::pauseContinue))->setClickCallback(ButtonClickVoidCallback(this, &RovaPauseMenu::onContinueClicked));
	addButton(skinImage(&RovaSkin::pauseRetry))->setClickCallback(ButtonClickVoidCallback(this, &RovaPauseMenu::onRetryClicked));
	addButton(skinImage(&RovaSkin::pauseBack))->setClickCallback(ButtonClickVoidCallback(this, &RovaPauseMenu::onBackClicked));

	updateLayout();
}

RovaPauseMenu::~RovaPauseMenu() {
	if (anim == nullptr) return;
	// These are the four fields whose addresses are handed to the animation handler. Another
	// animated field has to be added here.
	for (float *value : {&m_fFadeAnim, &m_fArrowAlpha, &m_fArrowX, &m_fArrowY}) anim->deleteExistingAnimation(value);
}

// The button starts at size zero and gets its place from the next updateLayout. The container
// handles its events and drawing, while m_buttons keeps the order for layout and selection.
RovaUIPauseMenuButton *RovaPauseMenu::addButton(RovaUIPauseMenuButton::ImageSource getImage) {
	auto *button = new RovaUIPauseMenuButton(m_rova, std::move(getImage), 0, 0, 0, 0, "");
	addBaseUIElement(button);
	m_buttons.push_back(button);
	return button;
}

// ---- actions -----------------------------------------------------------------------------------------------

bool RovaPauseMenu::beginAction(bool isContinue) {
	// An action accepted during the fade could run a second time on a menu that is already
	// closing, or fire on one that has barely appeared.
	if (anim->isAnimating(&m_fFadeAnim)) return false;
	// After a fail this refuses continue however it was triggered, not just by hiding its button.
	if (isContinue && !m_bContinueEnabled) return false;
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin != nullptr) playSound(skin->menuHit);
	return true;
}

// Only queues the hide; update() carries it out. If the beatmap call has already hidden the menu,
// m_bVisible is false and nothing is queued.
void RovaPauseMenu::endAction() {
	if (m_bVisible) {
		m_bVisibilityChangePending = true;
		m_bPendingVisible = false;
	}
	// Back to the default for the next pause. The queued setVisible works it out again from the
	// beatmap.
	m_bContinueEnabled = true;
	if (!m_buttons.empty()) m_buttons[0]->setVisible(true);
}

void RovaPauseMenu::onContinueClicked() {
	if (!beginAction(true)) return;
	// The beatmap is changed before the hide is queued, because setVisible(false) asks it whether
	// the play goes on. Retry and back keep the same order.
	if (RovaBeatmap *beatmap = m_rova->getSelectedBeatmap()) beatmap->pause(true);
	endAction();
}

void RovaPauseMenu::onRetryClicked() {
	if (!beginAction(false)) return;
	if (RovaBeatmap *beatmap = m_rova->getSelectedBeatmap()) beatmap->restart(false);
	endAction();
}

void RovaPauseMenu::onBackClicked() {
	if (!beginAction(false)) return;
	if (RovaBeatmap *beatmap = m_rova->getSelectedBeatmap()) beatmap->stop(true);
	endAction();
}

// ---- visibility --------------------------------------------------------------------------------------------

CBaseUIContainer *RovaPauseMenu::setVisible(bool visible) {
	// Saved before the overwrite, so that hiding an already hidden menu is not taken for a resumed
	// play.
	const bool wasVisible = m_bVisible;
	m_bVisible = visible;

	RovaBeatmap *beatmap = m_rova->getSelectedBeatmap();
	const bool inPlay = m_rova->isInPlayMode() && beatmap != nullptr;
	// Continue is withheld only for a failed beatmap in play mode; outside a play it counts as
	// enabled.
	m_bContinueEnabled = !inPlay || !beatmap->isFailed();
	if (!m_buttons.empty()) m_buttons[0]->setVisible(m_bContinueEnabled);

	// The play goes on only when a shown menu hides while the beatmap is still being played
	// (continue, retry); a hide at the start or the end of a play reports nothing, so that the
	// status after a play is not overwritten.
	if (!visible) {
		if (wasVisible && inPlay && beatmap->isPlaying()) RovaPresenceReporter::onPlayStart(m_rova);
	} else if (m_bContinueEnabled) {
		RovaPresenceReporter::setRichPresence(m_rova, "Paused", false);
		RovaPresenceReporter::sendStatus(m_rova, "Taking a break", 10);
	} else {
		RovaPresenceReporter::sendStatus(m_rova, "Failed", 9);
	}

	if (RovaModSelector *modSelector = m_rova->getModSelector()) modSelector->setVisible(false);
	// A direct call overrules a queued change, so an old pending hide cannot close a menu that was
	// just shown.
	m_bVisibilityChangePending = false;
	m_bPendingVisible = visible;
	// Each showing and hiding starts without a selection, and the arrows stay invisible until a
	// key picks a button.
	m_selectedButton = nullptr;
	m_bInitialSelection = true;
	m_fArrowAlpha = 0.0f;

	// The skin's images may have other sizes since the last time, so the layout is redone on
	// showing. With the selection cleared, this plays no click sound.
	if (visible) updateLayout();

	m_rova->updateConfineCursor();
	m_rova->updateWindowsKeyDisable();

	// The duration shrinks with the distance left: showing again at a fade of 0.4 takes 0.15 * 0.6
	// = 0.09, so a quick toggle does not drag.
	const float duration = rova_pause_anim_duration.getFloat();
	if (visible)
		anim->moveQuadOut(&m_fFadeAnim, 1.0f, duration * (1.0f - m_fFadeAnim), true);
	else
		anim->moveQuadOut(&m_fFadeAnim, 0.0f, duration * m_fFadeAnim, true);

	if (RovaChat *chat = m_rova->getChat()) chat->updateVisibility();
	return this;
}

void RovaPauseMenu::onResolutionChange(Vector2 newResolution) {
	setSize(newResolution);
	updateLayout();
}

// ---- layout ------------------------------------------------------------------------------------------------

void RovaPauseMenu::updateLayout() {
	const Vector2 resolution = Rova::getInternalResolution();
	const RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	const bool is2x = skin != nullptr && skin->isPauseContinue2x;
	// Scales an image 411 pixels wide to the screen length of 256 units. A double-resolution image
	// has twice the pixels, so 822 gives the same size on screen. The continue image decides this
	// factor for all buttons.
	const float scale = Rova::getResolutionScaledLength(m_rova, 256.0f) / (is2x ? 822.0f : 411.0f);

	float maxWidth = 0.0f;
	float maxHeight = 0.0f;
	for (RovaUIPauseMenuButton *button : m_buttons) {
		Image *image = button->getImage();
		// A missing image takes the placeholder's size, and zero if even that is absent.
		if (image == nullptr) image = missingTexture();
		button->setBaseScale(scale, scale);
		const float w = image != nullptr ? static_cast<float>(image->getWidth()) * scale : 0.0f;
		const float h = image != nullptr ? static_cast<float>(image->getHeight()) * scale : 0.0f;
		maxWidth = std::max(maxWidth, w);
		maxHeight = std::max(maxHeight, h);
	}

	// Equal slots down the screen, the outer buttons pulled towards the middle one so that the
	// stack has no gaps.
	const int count = static_cast<int>(m_buttons.size());
	// The lower bound of 1 avoids a division by zero when there are no buttons.
	const float slot = static_cast<float>(static_cast<int>(resolution.y)) / static_cast<float>(std::max(1, count));
	const float centre = static_cast<float>(count - 1) / 2.0f;
	// Never negative: buttons taller than their slot stay where they are instead of being pushed
	// outwards.
	const float closeGap = std::max(0.0f, slot / 2.0f - maxHeight / 2.0f);
	for (int i = 0; i < count; i++) {
		// With a height of 1080, three buttons and a largest height of 100, the slots are 360 and
		// the tops 130, 490 and 850. The gap of 130 moves the outer two to 260 and 720.
		float y = static_cast<float>(i + 1) * slot - slot / 2.0f - maxHeight / 2.0f;
		if (static_cast<float>(i) < centre) y += closeGap;
		if (static_cast<float>(i) > centre) y -= closeGap;
		const float x = static_cast<float>(static_cast<int>(resolution.x)) / 2.0f - maxWidth / 2.0f;
		m_buttons[static_cast<size_t>(i)]->setRelPos(x, y);
		// All buttons get the largest width and height, so they share one left edge and one centre
		// line.
		m_buttons[static_cast<size_t>(i)]->setSize(maxWidth, maxHeight);
	}
	// Must come before onSelectionChange, which places the arrows by the button's resulting
	// position.
	updateChildPositions();

	onSelectionChange();
}

// ---- keyboard selection ------------------------------------------------------------------------------------

void RovaPauseMenu::onSelectionChange() {
	if (m_selectedButton == nullptr) return;
	const Vector2 pos = m_selectedButton->getPos();

	// The first selection fades the arrows in while they slide from 170 units further out. Later
	// ones jump in x and glide only in y.
	if (m_bInitialSelection) {
		m_bInitialSelection = false;
		m_fArrowY = pos.y;
		m_fArrowX = pos.x - Rova::getResolutionScaledLength(m_rova, 170.0f);
		anim->moveLinear(&m_fArrowAlpha, 1.0f, 0.3f);
		anim->moveQuadIn(&m_fArrowX, pos.x, 0.3f);
	} else {
		m_fArrowX = pos.x;
	}
	anim->moveQuadOut(&m_fArrowY, pos.y, 0.1f);

	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin != nullptr) playSound(skin->menuClick);
}

// Moves through the visible buttons and wraps at both ends. After a fail only retry and back take
// part: with nothing selected, Down picks retry and Up picks back. A selected button that is now
// hidden counts as no selection.
void RovaPauseMenu::selectNext(bool down) {
	std::vector<RovaUIPauseMenuButton *> shown;
	for (RovaUIPauseMenuButton *button : m_buttons)
		if (button->isVisible()) shown.push_back(button);
	if (shown.empty()) return;

	const auto at = std::find(shown.begin(), shown.end(), m_selectedButton);
	if (down)
		m_selectedButton = (at == shown.end() || at + 1 == shown.end()) ? shown.front() : *(at + 1);
	else
		m_selectedButton = (at == shown.end() || at == shown.begin()) ? shown.back() : *(at - 1);
	onSelectionChange();
}

// ---- input -------------------------------------------------------------------------------------------------

void RovaPauseMenu::onKeyDown(KeyboardEvent &e) {
	// The base class goes first, so a key consumed there has no effect on the menu.
	RovaScreen::onKeyDown(e);
	if (!m_bVisible || e.isConsumed()) return;

	// A held click key clicks once; the key's repeats do nothing until it is released.
	bool clickPressed = false;
	if ((is(e, RovaKeyBindings::LEFT_CLICK) || is(e, RovaKeyBindings::LEFT_CLICK_2)) && !m_bLeftClickHeld) {
		m_bLeftClickHeld = true;
		clickPressed = true;
	}
	if ((is(e, RovaKeyBindings::RIGHT_CLICK) || is(e, RovaKeyBindings::RIGHT_CLICK_2)) && !m_bRightClickHeld) {
		m_bRightClickHeld = true;
		clickPressed = true;
	}
	if (clickPressed) {
		// Stops at the first button under the mouse, so one press starts at most one action.
		for (RovaUIPauseMenuButton *button : m_buttons) {
			if (button->isMouseInside()) {
				button->onClicked();
				break;
			}
		}
	}

	// With Alt held the arrow keys leave the selection alone, yet the event is still consumed
	// below unless it matches one of the exempt keys.
	if (!m_buttons.empty() && !engine->getKeyboard()->isAltDown()) {
		if (e == KEY_DOWN) selectNext(true);
		if (e == KEY_UP) selectNext(false);
	}

	// Enter takes the same route as a mouse click, so the checks in beginAction apply here too.
	if (e == KEY_ENTER && m_selectedButton != nullptr) m_selectedButton->onClicked();

	// The application toggles the pause and moves the local offset itself.
	if (!(e == KEY_ESCAPE || is(e, RovaKeyBindings::GAME_PAUSE) || is(e, RovaKeyBindings::INCREASE_LOCAL_OFFSET) ||
	      is(e, RovaKeyBindings::DECREASE_LOCAL_OFFSET)))
		e.consume();
}

// Works while hidden as well: a click key is often released after its press has closed the menu,
// and a flag left set would swallow the first press next time. Both keys of a side share one flag.
void RovaPauseMenu::onKeyUp(KeyboardEvent &e) {
	if (is(e, RovaKeyBindings::LEFT_CLICK) || is(e, RovaKeyBindings::LEFT_CLICK_2)) m_bLeftClickHeld = false;
	if (is(e, RovaKeyBindings::RIGHT_CLICK) || is(e, RovaKeyBindings::RIGHT_CLICK_2)) m_bRightClickHeld = false;
}

void RovaPauseMenu::onChar(KeyboardEvent &e) {
	if (m_bVisible) e.consume();
}

// ---- frame -------------------------------------------------------------------------------------------------

void RovaPauseMenu::update(bool *propagateClicks) {
	// A hidden menu takes no input, although draw() still shows its fade-out.
	if (!m_bVisible) return;
	RovaScreen::update(propagateClicks);

	// Runs after the children's update, so a hide queued by a button handler does not change the
	// menu in the middle of that handler.
	if (m_bVisibilityChangePending) {
		m_bVisibilityChangePending = false;
		setVisible(m_bPendingVisible);
	}

	// Keeps moving the start time along during the fade-in, so the bounce begins at its starting
	// point once the menu is fully shown.
	if (anim->isAnimating(&m_fFadeAnim)) m_fArrowStartTime = static_cast<float>(engine->getTime());
}

void RovaPauseMenu::draw(Graphics *g) {
	if (!m_bVisible && !anim->isAnimating(&m_fFadeAnim)) return;
	const Vector2 resolution = Rova::getInternalResolution();
	const int width = static_cast<int>(resolution.x);
	const int height = static_cast<int>(resolution.y);

	if (rova_pause_dim_background.getBool()) {
		// The clamp guards against a cvar above 1, which would overflow the 8-bit alpha.
		const int alpha = static_cast<int>(std::clamp(rova_pause_dim_alpha.getFloat() * m_fFadeAnim, 0.0f, 1.0f) * 255.0f);
		g->setColor(COLOR(alpha, 0x13, 0x13, 0x13));
		g->fillRect(0, 0, width, height);
	}

	RovaSkin *skin = m_rova->getSkin();
	Image *background = skin != nullptr ? (m_bContinueEnabled ? skin->pauseOverlay : skin->failBackground) : nullptr;
	// The placeholder is not drawn here, since it would be stretched over the whole screen.
	if (background != nullptr && background != missingTexture()) {
		const float scale = Rova::getImageScaleToFillResolution(background, resolution);
		g->setColor(COLOR(static_cast<int>(std::clamp(m_fFadeAnim, 0.0f, 1.0f) * 255.0f), 255, 255, 255));
		g->pushTransform();
		{
			g->scale(scale, scale);
			g->translate(static_cast<int>(resolution.x / 2.0f), static_cast<int>(resolution.y / 2.0f));
			g->drawImage(background);
		}
		g->popTransform();
	}

	const float inverse = 1.0f - m_fFadeAnim;
	// A cubic ease-out makes the buttons appear ahead of the backdrop: at a fade of 0.5 their
	// alpha is already 1 - 0.125 = 0.875.
	for (RovaUIPauseMenuButton *button : m_buttons) button->setAlpha(1.0f - inverse * inverse * inverse);
	// The children draw while the menu fades out, too.
	for (CBaseUIElement *element : m_elements)
		if (element != nullptr) element->draw(g);

	if (m_selectedButton != nullptr) {
		// A triangle wave 0..1..0 drives the bounce.
		float t = std::fmod((static_cast<float>(engine->getTime()) - m_fArrowStartTime) * 3.2f, 2.0f);
		// At 3.2 per second a full swing of 2 takes 0.625 seconds; a raw value of 1.5 folds back
		// to 0.5.
		if (t > 1.0f) t = 2.0f - t;
		// Swings between 20 and 65 units and slows towards the far end: t = 0.5 already gives
		// 53.75.
		const float offset = Rova::getResolutionScaledLength(m_rova, 20.0f + 45.0f * t * (2.0f - t));
		const float y = m_fArrowY + m_selectedButton->getSize().y / 2.0f;
		const int alpha = std::clamp(static_cast<int>(m_fArrowAlpha * m_fFadeAnim * 255.0f), 0, 255);
		g->setColor(COLOR(alpha, 0x00, 0x72, 0xFF));
		if (RovaHUD *hud = m_rova->getHUD()) {
			hud->drawWarningArrow(g, Vector2(m_fArrowX - offset, y), false);
			// Mirrors the left arrow about the screen's centre, which fits because the buttons are
			// centred. With a width of 1920, an x of 800 and an offset of 40, the arrows stand at
			// 760 and 1160.
			hud->drawWarningArrow(g, Vector2(static_cast<float>(width) - m_fArrowX + offset, y), true);
		}
	}
}
