// The editor placeholder screen.
#include "screens/RovaEditor.h"

#include "Engine.h"
#include "Rova.h"
#include "audio/SoundEngine.h"
#include "play/skin/RovaSkin.h"

// Passes drawing, updating and resolution changes through to the back-button base, and turns the
// back action into a click sound followed by Rova::toggleEditor().
RovaEditor::RovaEditor(Rova *app) : RovaScreenBackable(app) {}

void RovaEditor::draw(Graphics *g) {
	if (!m_bVisible) return;
	RovaScreenBackable::draw(g);
}

void RovaEditor::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	RovaScreenBackable::update(propagateClicks);
}

void RovaEditor::onResolutionChange(Vector2 newResolution) {
	RovaScreenBackable::onResolutionChange(newResolution);
	engine->debugLog("RovaEditor::onResolutionChange(%i, %i)\n", static_cast<int>(newResolution.x), static_cast<int>(newResolution.y));
}

void RovaEditor::onBack() {
	// A missing app, skin or sound just skips the click; the toggle below depends on the app
	// alone.
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin != nullptr && skin->menuClick != nullptr) engine->getSound()->play(skin->menuClick, 0.0f, 1.0f);
	if (m_rova != nullptr) m_rova->toggleEditor();
}
