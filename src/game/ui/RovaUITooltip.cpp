// The tooltip rule of the themed buttons and checkboxes.
#include "ui/RovaUITooltip.h"

#include "ui/RovaUITheme.h"

void RovaUITooltip::afterUpdate(Rova *app, bool hovered) {
	if (hovered && !m_lines.empty() && !m_bFocusStolenDelay) RovaUITheme::get().showTooltip(app, m_lines);
	m_bFocusStolenDelay = false;
}
