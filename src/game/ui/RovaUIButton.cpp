// The skinned push button.
#include "ui/RovaUIButton.h"

#include <algorithm>

#include "AnimationHandler.h"
#include "Engine.h"
#include "Graphics.h"
#include "renderer/Image.h"
#include "ui/RovaUITheme.h"

// Draws a push button from three images side by side, with a tint that depends on colour, hover,
// click flash and loading state. Mouse and click handlers only store numbers, m_fBrightness and
// m_fClickAnimation, and draw turns them into colour on the next frame. The tooltip is fed after
// the toolkit's own update, so it sees the current hover state.
RovaUIButton::RovaUIButton(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name,
                           EngineString text)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), std::move(text)), m_rova(app) {}

RovaUIButton::~RovaUIButton() {
	if (anim != nullptr) anim->deleteExistingAnimation(&m_fClickAnimation);
}

void RovaUIButton::draw(Graphics *g) {
	if (!m_bVisible) return;

	RovaUITheme &theme = RovaUITheme::get();
	using Part = RovaUITheme::ButtonPart;
	// If one of the three images is null, none is drawn, but the text or spinner below still
	// appears.
	Image *left = theme.getButtonImage(m_rova, Part::LEFT, m_bDefaultSkin);
	Image *middle = theme.getButtonImage(m_rova, Part::MIDDLE, m_bDefaultSkin);
	Image *right = theme.getButtonImage(m_rova, Part::RIGHT, m_bDefaultSkin);

	if (left != nullptr && middle != nullptr && right != nullptr) {
		// The caps keep their aspect ratio at the button's height (or width, if narrower); the
		// middle stretches over the rest.
		auto capWidth = [this](const Image *cap) {
			const float w = static_cast<float>(cap->getWidth());
			const float h = static_cast<float>(cap->getHeight());
			if (w <= 0.0f || h <= 0.0f) return 0.0f;
			// A 20 by 100 cap on a 200 by 50 button gets the factor min(10, 0.5) = 0.5 and so a
			// width of 10; two such caps leave 180 for the middle.
			return w * std::min(m_vSize.x / w, m_vSize.y / h);
		};
		const float leftWidth = capWidth(left);
		const float rightWidth = capWidth(right);
		const float middleWidth = m_vSize.x - leftWidth - rightWidth;

		const Color base = m_bIsLoading ? COLOR(255, 51, 51, 51) : m_color;
		const int flash = static_cast<int>(m_fClickAnimation * 255.0f);
		// The flash is a lower limit for each channel, not an addition. At rest 255 becomes 216
		// with brightness 0.85; a flash of 1 lifts every channel to 255, whatever the tint. Alpha
		// stays out of it.
		auto channel = [&](int value) { return std::clamp(std::max(static_cast<int>(value * m_fBrightness), flash), 0, 255); };
		g->setColor(COLOR(std::clamp(COLOR_GET_Ai(base), 0, 255), channel(COLOR_GET_Ri(base)), channel(COLOR_GET_Gi(base)),
		                  channel(COLOR_GET_Bi(base))));

		const int x = static_cast<int>(m_vPos.x);
		const int y = static_cast<int>(m_vPos.y);
		const int h = static_cast<int>(m_vSize.y);
		auto quad = [&](Image *image, int qx, int qw) {
			image->bind();
			g->drawQuad(qx, y, qw, h);
			image->unbind();
		};
		quad(left, x, static_cast<int>(leftWidth));
		quad(middle, x + static_cast<int>(leftWidth), static_cast<int>(middleWidth));
		// The offsets add up the same truncated widths that are drawn, so neighbouring pieces meet
		// without a gap or overlap.
		quad(right, x + static_cast<int>(leftWidth) + static_cast<int>(middleWidth), static_cast<int>(rightWidth));
	}

	if (m_bIsLoading)
		drawLoadingSpinner(g);
	else
		drawText(g);
}

void RovaUIButton::drawLoadingSpinner(Graphics *g) {
	Image *spinner = RovaUITheme::get().getLoadingSpinner(m_rova);
	if (spinner == nullptr || spinner->getHeight() <= 0) return;

	const float scale = m_vSize.y * 0.8f / static_cast<float>(spinner->getHeight());
	g->setColor(0xffffffff);
	g->pushTransform();
	{
		// Rotation and scale come before the translation, so they act about the origin and not
		// about the button's place on screen.
		g->rotate(static_cast<float>(engine->getTime() * 180.0), 0, 0, 1);
		g->scale(scale, scale);
		g->translate(m_vPos.x + m_vSize.x / 2.0f, m_vPos.y + m_vSize.y / 2.0f);
		g->drawImage(spinner);
	}
	g->popTransform();
}

void RovaUIButton::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	CBaseUIButton::update(propagateClicks);
	m_tooltip.afterUpdate(m_rova, isMouseInside());
}

void RovaUIButton::onFocusStolen() {
	CBaseUIButton::onFocusStolen();
	// Straight to the flag: the next update sees the mouse enter again, but shows no tooltip.
	m_bMouseInside = false;
	m_tooltip.onFocusStolen();
}

void RovaUIButton::onMouseInside() { m_fBrightness = 1.0f; }

void RovaUIButton::onMouseOutside() { m_fBrightness = 0.85f; }

void RovaUIButton::onClicked() {
	// Returning before the base call keeps a loading button from handling the click or flashing.
	if (m_bIsLoading) return;
	CBaseUIButton::onClicked();
	animateClickColor();
}

void RovaUIButton::animateClickColor() {
	// Starting from 1 again lets a quick second click flash at full strength.
	m_fClickAnimation = 1.0f;
	anim->moveLinear(&m_fClickAnimation, 0.0f, 0.5f, true);
}
