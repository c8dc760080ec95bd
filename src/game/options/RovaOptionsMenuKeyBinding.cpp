// The key-binding row's label.
#include "options/RovaOptionsMenuKeyBinding.h"

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"

// Polls the bound setting on each visible update and derives text and colour from its key code, so
// a rebind shows up without any notification.
void RovaOptionsMenuKeyBindLabel::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	CBaseUILabel::update(propagateClicks);
	if (m_key == nullptr) return;

	const int code = m_key->getInt();
	EngineString text = env != nullptr ? env->keyCodeToString(static_cast<unsigned int>(code)) : EngineString("");
	if (text.find("?") >= 0) text.append(EngineString::format("  (%i)", code));
	// Code 0 means no key is bound, so the name looked up above is discarded.
	if (code != 0) {
		setTextColor(TEXT_COLOR_BOUND);
	} else {
		text = "<UNBOUND>";
		setTextColor(TEXT_COLOR_UNBOUND);
	}
	if (text != getText()) setText(text);
}

void RovaOptionsMenuKeyBindLabel::onMouseUpInside() {
	if (m_keyBindButton != nullptr) m_keyBindButton->onClicked();
}
