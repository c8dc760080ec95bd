// Backable screens: the back button sits outside the child list, drawn on top and updated first.
#include "screens/RovaScreenBackable.h"

#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "ui/RovaUIBackButton.h"

RovaScreenBackable::RovaScreenBackable(Rova *app) : RovaScreen(app) {
	m_backButton = new RovaUIBackButton(app, -1, 0, 0, 0, "");
	m_backButton->setClickCallback(ButtonClickVoidCallback(this, &RovaScreenBackable::onBack));
	m_backButton->updateLayout();
	m_backButton->setPosY(static_cast<float>(static_cast<int>(Rova::getInternalResolution().y)) - m_backButton->getSize().y);
}

RovaScreenBackable::~RovaScreenBackable() { delete m_backButton; }

void RovaScreenBackable::draw(Graphics *g) {
	if (!m_bVisible) return;
	RovaScreen::draw(g);
	m_backButton->draw(g);
}

// A frame in which the back button took the press skips the update of the whole screen content.
void RovaScreenBackable::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	m_backButton->update(propagateClicks);
	if (!*propagateClicks) return;
	RovaScreen::update(propagateClicks);
}

void RovaScreenBackable::onKeyDown(KeyboardEvent &e) {
	RovaScreen::onKeyDown(e);
	if (!m_bVisible || e.isConsumed()) return;
	if (e.getKeyCode() == KEY_ESCAPE || e.getKeyCode() == RovaKeyBindings::GAME_PAUSE.getInt()) {
		onBack();
		e.consume();
	}
}

void RovaScreenBackable::updateLayout() {
	m_backButton->updateLayout();
	m_backButton->setPosY(static_cast<float>(static_cast<int>(Rova::getInternalResolution().y)) - m_backButton->getSize().y);
}

void RovaScreenBackable::onResolutionChange(Vector2 newResolution) {
	(void)newResolution;
	updateLayout();
}
