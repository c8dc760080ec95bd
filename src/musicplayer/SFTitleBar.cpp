// The music player's title and seek bar.
#include "SFTitleBar.h"

#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Mouse.h"
#include "Rect.h"
#include "gui/CBaseUIContainer.h"

namespace {

// The playback position, 0..1: the window writes it while a file plays, the bar while it is dragged.
ConVar sf_percent("sf_percent", 0.0f, FCVAR_NONE);

// The faces start out in this slightly translucent grey. Once drawFace has drawn progress over a
// face, it leaves that face in the opaque grey below.
constexpr Color TEXT_COLOR = 0xd7373737;
constexpr Color TEXT_COLOR_OPAQUE = 0xff373737;

// The scale is 1 when there is no environment, so a bar can still be constructed without one.
float dpiScale() { return env != nullptr ? env->getDPIScale() : 1.0f; }

int toInt(float v) { return static_cast<int>(v); }

}  // namespace

// ---- a face ------------------------------------------------------------------------------------

SFTitleBarButton::SFTitleBarButton(float xPos, float yPos, float xSize, float ySize, EngineString name, EngineString text)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), std::move(text)) {}

SFTitleBarButton::~SFTitleBarButton() = default;

// The progress is read from sf_percent on each draw, so both sides of a turning cube show the same
// position.
void SFTitleBarButton::draw(Graphics *g) {
	if (!m_bVisible) return;
	const float p = sf_percent.getFloat();
	const float x = m_vPos.x, y = m_vPos.y, w = m_vSize.x, h = m_vSize.y;

	g->fillGradient(toInt(x + 1), toInt(y + 1), toInt(w - 1), toInt(h), 0xfff4f4f4, 0xfff4f4f4, 0xffdddddd, 0xffdddddd);

	if (p > 0.0f) {
		// Bright at the top and bottom edges, darkest in the middle.
		const int stripWidth = toInt((w - 2) * p);
		// The gloss is four strips. For a face 44 high at y 0, third is 14.67 and half is 7, so
		// the strips start at rows 1, 15, 22 and 30 with heights 14, 8, 8 and 14. The extra pixel
		// on the two middle strips closes the gaps that truncation to whole pixels would leave.
		const float third = h / 3.0f;
		const float half = std::round(third / 2.0f);
		const auto strip = [&](float top, float height, Color upper, Color lower) {
			g->fillGradient(toInt(x + 1), toInt(top), stripWidth, toInt(height), upper, upper, lower, lower);
		};
		strip(y + 1, third, 0xff00c4df, 0xff003f9d);
		strip(y + 1 + third, half + 1, 0xff003f9d, 0xff003277);
		strip(y + 1 + third + half, half + 1, 0xff003277, 0xff003f9d);
		strip(y + 1 + 2 * third, third, 0xff003f9d, 0xff00c4df);
	}

	g->setColor(0xffcccccc);
	g->drawLine(toInt(x), toInt(y + h), toInt(x + w), toInt(y + h));

	drawText(g);
}

// ---- the bar -----------------------------------------------------------------------------------

SFTitleBar::SFTitleBar(int x, int y, int width, KlFont *font)
    : CBaseUIElement(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), 44.0f * dpiScale(), ""),
      m_font(font),
      m_container(std::make_unique<CBaseUIContainer>(0.0f, 0.0f, m_vSize.x, m_vSize.y, "")) {
	m_nextTitle = new SFTitleBarButton(0, 0, m_vSize.x - 1, m_vSize.y, "", "");
	m_currentTitle = new SFTitleBarButton(0, 0, m_vSize.x - 1, m_vSize.y, "", "Ready");
	for (SFTitleBarButton *face : {m_nextTitle, m_currentTitle}) {
		face->setDrawFrame(false);
		face->setTextColor(TEXT_COLOR);
		face->setTextBrightColor(0);
		face->setTextDarkColor(0);
		face->setFont(m_font);
		m_container->addBaseUIElement(face);
	}
}

SFTitleBar::~SFTitleBar() {
	// The animation handler writes to the angle through its address, so a running turn must be
	// removed before the member is freed.
	if (anim != nullptr) anim->deleteExistingAnimation(&m_fAngle);
}

// During a turn this is still the title that is leaving, because update exchanges the texts only
// when the turn ends. At rest, the next title is the one shown before.
const EngineString &SFTitleBar::getTitle() const { return m_currentTitle->getText(); }
const EngineString &SFTitleBar::getNextTitle() const { return m_nextTitle->getText(); }

void SFTitleBar::setTitle(EngineString title, bool reverse) {
	m_nextTitle->setText(std::move(title));
	// The text is already set above, so a title that comes during a turn replaces the arriving
	// one, while the direction and timing of the first call stay.
	if (anim->isAnimating(&m_fAngle)) return;

	m_iTurnState = reverse ? 2 : 1;
	anim->moveQuadInOut(&m_fAngle, reverse ? 90.0f : -90.0f, TURN_DURATION, false);
}

void SFTitleBar::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	CBaseUIElement::update(propagateClicks);
	m_container->update(propagateClicks);

	// The turn is over when the angle has landed exactly on its target. The faces keep their roles
	// and exchange their texts, and the angle goes back to 0, so the arrived title is drawn flat
	// as the current face. A hidden bar returns earlier, so its turn is completed at the first
	// visible update.
	if (m_iTurnState != 0 && std::abs(m_fAngle) == 90.0f) {
		anim->deleteExistingAnimation(&m_fAngle);
		m_fAngle = 0.0f;
		m_iTurnState = 0;
		const EngineString arrived = m_nextTitle->getText();
		m_nextTitle->setText(m_currentTitle->getText());
		m_currentTitle->setText(arrived);
	}

	Mouse *mouse = engine->getMouse();
	// While the strip is held, only sf_percent follows the mouse; the stream itself is moved by
	// the callback after release.
	if (m_currentTitle->isActive() && m_bActive) {
		m_bSeeking = true;
		// A bar of width 1 or less leaves a face without width to seek along: the position is then
		// the start.
		const float width = m_nextTitle->getSize().x;
		// The added 1 lets the last pixel reach the end: on a face 1000 wide at x 0, mouse x 499
		// gives 0.5 and 999 gives 1.0.
		const float percent = width > 0.0f ? (mouse->getPos().x + 1.0f - m_vPos.x) / width : 0.0f;
		sf_percent.setValue(std::clamp(percent, 0.0f, 1.0f));
	} else if (m_bSeeking) {
		// Cleared before the callback runs, so isSeeking() is already false inside it.
		m_bSeeking = false;
		if (m_seekCallback && !mouse->isRightDown()) m_seekCallback();
	}
}

// ---- drawing -----------------------------------------------------------------------------------

void SFTitleBar::drawFace(Graphics *g, SFTitleBarButton *face) {
	face->draw(g);
	if (sf_percent.getFloat() <= 0.0f) return;

	// The text over the progress is white.
	face->setTextColor(0xffffffff);
	face->setTextBrightColor(0);
	face->setTextDarkColor(0);
	g->pushClipRect(Rect(m_vPos.x, m_vPos.y, sf_percent.getFloat() * m_vSize.x, m_currentTitle->getSize().y));
	face->draw(g);
	g->popClipRect();
	// Without a colour reset here, the first pass of the next frame would draw the whole title in
	// white.
	face->setTextColor(TEXT_COLOR_OPAQUE);
	face->setTextBrightColor(0);
	face->setTextDarkColor(0);
}

void SFTitleBar::drawNextTitle(Graphics *g) { drawFace(g, m_nextTitle); }
void SFTitleBar::drawCurrentTitle(Graphics *g) { drawFace(g, m_currentTitle); }

// Each face turns in a 3D scene of its own about a pivot half a face deep, so the two behave as
// neighbouring sides of a cube.
void SFTitleBar::drawTurningFace(Graphics *g, SFTitleBarButton *face, float angle) {
	const Vector2 size = face->getSize();
	g->push3DScene(Rect(m_vPos.x, m_vPos.y, size.x, size.y));
	// The depth offset comes before the rotation and puts the pivot behind the face: 22 for a face
	// 44 high.
	g->offset3DScene(0, 0, size.y / 2.0f);
	g->rotate3DScene(angle, 0, 0);
	drawFace(g, face);
	g->pop3DScene();
}

void SFTitleBar::draw(Graphics *g) {
	if (m_iTurnState == 0) {
		drawCurrentTitle(g);
		return;
	}
	// The arriving face stays a quarter turn from the leaving one. Going forward, an angle of -30
	// puts it at 60, and at -90 it reaches 0, so the exchange in update causes no visible jump.
	const float nextAngle = m_iTurnState == 1 ? m_fAngle + 90.0f : m_fAngle - 90.0f;
	// The face turned less towards the side is drawn last, over the other. The order changes at 45
	// degrees, where both are tilted equally.
	const bool firstHalf = (m_iTurnState == 1 && m_fAngle > -45.0f) || (m_iTurnState == 2 && m_fAngle < 45.0f);
	if (firstHalf) {
		drawTurningFace(g, m_nextTitle, nextAngle);
		drawTurningFace(g, m_currentTitle, m_fAngle);
	} else {
		drawTurningFace(g, m_currentTitle, m_fAngle);
		drawTurningFace(g, m_nextTitle, nextAngle);
	}
}

// ---- layout ------------------------------------------------------------------------------------

void SFTitleBar::onResized() {
	m_container->setSize(m_vSize);
	// Both faces stay one pixel narrower than the bar, as in the constructor; update divides by
	// this width when seeking.
	m_nextTitle->setSize(m_vSize.x - 1, m_vSize.y);
	m_currentTitle->setSize(m_vSize.x - 1, m_vSize.y);
}

void SFTitleBar::onMoved() { m_container->setPos(m_vPos); }

void SFTitleBar::onFocusStolen() { m_container->CBaseUIContainer::onFocusStolen(); }
