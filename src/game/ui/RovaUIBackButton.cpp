// The skinned back button.
#include "ui/RovaUIBackButton.h"

#include <algorithm>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Graphics.h"
#include "ui/RovaUITheme.h"

namespace {

// The plain UI scale setting of the application (not the one adjusted to the display's DPI); 1
// while no application defines it.
float uiScaleSetting() {
	static ConVar *const rova_ui_scale = convar->getConVarByName("rova_ui_scale", false);
	return rova_ui_scale != nullptr ? rova_ui_scale->getFloat() : 1.0f;
}

}  // namespace

RovaUIBackButton::RovaUIBackButton(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), ""), m_rova(app) {
	// A press on the button leaves the screen; it must not also reach what lies under it.
	m_bGrabsClicks = true;
}

RovaUIBackButton::~RovaUIBackButton() {
	if (anim != nullptr) anim->deleteExistingAnimation(&m_fHoverAnimation);
}

void RovaUIBackButton::draw(Graphics *g) {
	if (!m_bVisible) return;

	RovaUITheme &theme = RovaUITheme::get();
	RovaSkinImage *menuBack = theme.getMenuBack(m_rova);

	// The hover growth: at most one percent.
	auto hoverScale = [&]() {
		const float grow = 1.0f + m_fHoverAnimation * 0.01f;
		g->translate(m_vSize.x / 2.0f, -m_vSize.y / 2.0f);
		g->scale(grow, grow);
		g->translate(-m_vSize.x / 2.0f, m_vSize.y / 2.0f);
	};

	if (menuBack != nullptr) {
		const Vector2 imageSize = theme.getSize(menuBack);
		g->pushTransform();
		{
			hoverScale();
			g->setColor(0xffffffff);
			theme.draw(g, menuBack,
			           Vector2(m_vPos.x + imageSize.x / 2.0f * m_fImageScale, m_vPos.y + imageSize.y / 2.0f * m_fImageScale),
			           m_fImageScale);
		}
		g->popTransform();
	}

	if (m_fHoverAnimation > 0.0f) {
		g->pushTransform();
		{
			g->setColor(0xffffffff);
			g->setAlpha(m_fHoverAnimation * 0.15f);
			hoverScale();
			g->translate(m_vSize.x / 2.0f + m_vPos.x, m_vSize.y / 2.0f + m_vPos.y);
			g->fillRect(static_cast<int>(-m_vSize.x / 2.0f), static_cast<int>(-m_vSize.y / 2.0f), static_cast<int>(m_vSize.x),
			            static_cast<int>(m_vSize.y + 5.0f));
		}
		g->popTransform();
	}
}

void RovaUIBackButton::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	CBaseUIButton::update(propagateClicks);
}

void RovaUIBackButton::onMouseInside() { anim->moveQuadOut(&m_fHoverAnimation, 1.0f, 0.1f, true); }

void RovaUIBackButton::onMouseOutside() {
	anim->moveQuadOut(&m_fHoverAnimation, 0.0f, m_fHoverAnimation * 0.1f, true);
}

RovaUIBackButton::LayoutInputs RovaUIBackButton::layoutInputs() const {
	LayoutInputs inputs;
	inputs.uiScale = uiScaleSetting();
	RovaUITheme &theme = RovaUITheme::get();
	if (RovaSkinImage *menuBack = theme.getMenuBack(m_rova)) {
		inputs.image = menuBack;
		inputs.imageSize = theme.getSize(menuBack);
		inputs.imageBaseSize = theme.getSizeBase(menuBack);
	}
	return inputs;
}

void RovaUIBackButton::updateLayout() {
	const LayoutInputs inputs = layoutInputs();
	if (inputs.image == nullptr) return;

	const float height = inputs.uiScale * std::clamp(inputs.imageSize.y, 0.0f, 1.5f * inputs.imageBaseSize.y);
	// An element without height keeps the scale it had rather than dividing by zero.
	if (inputs.imageSize.y > 0.0f) m_fImageScale = height / inputs.imageSize.y;
	setSize(inputs.uiScale * inputs.imageSize.x, height);
}

void RovaUIBackButton::resetAnimation() {
	anim->deleteExistingAnimation(&m_fHoverAnimation);
	m_fHoverAnimation = 0.0f;
}
