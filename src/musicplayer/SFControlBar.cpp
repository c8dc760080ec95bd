// The music player's control bar and its three widget looks.
#include "SFControlBar.h"

#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Rect.h"
#include "gui/CBaseUIContainer.h"
#include "resources/KlFont.h"

namespace {

// The two toggles write sf_repeat and sf_shuffle, while sf_volume runs the other way: its change
// callback pushes the value into the slider.
ConVar sf_repeat("sf_repeat", false, FCVAR_NONE);
ConVar sf_shuffle("sf_shuffle", false, FCVAR_NONE);
ConVar sf_volume("sf_volume", 1.0f, FCVAR_NONE);

// The bar whose member is the change callback of sf_volume, if any.
SFControlBar *volumeCallbackOwner = nullptr;

// Colours are packed with alpha in the top byte, so the text at 0xd7 (215 of 255) lets a little of
// the gradient through while the frame and gradients are opaque.
constexpr Color TEXT_COLOR = 0xd7373737;
constexpr Color FRAME_COLOR = 0xffcccccc;
constexpr Color GRADIENT_TOP = 0xfff4f4f4;
constexpr Color GRADIENT_BOTTOM = 0xffdddddd;

// Truncates towards zero, so 116.5 becomes 116; the drawing code uses it to land on whole pixels.
int toInt(float v) { return static_cast<int>(v); }

// The first two colours go to the top corners and the last two to the bottom ones, so the blend
// runs purely downwards.
void verticalGradient(Graphics *g, int x, int y, int w, int h, Color top, Color bottom) {
	g->fillGradient(x, y, w, h, top, top, bottom, bottom);
}

// The alpha of the input is dropped and the result is opaque: TEXT_COLOR 0xd7373737 gives
// 0xffc8c8c8, a light shadow for dark text.
Color inverted(Color c) { return COLOR(255, 255 - COLOR_GET_Ri(c), 255 - COLOR_GET_Gi(c), 255 - COLOR_GET_Bi(c)); }

}  // namespace

// ---- widget looks ------------------------------------------------------------------------------

void SFControlBarButton::draw(Graphics *g) {
	if (!m_bVisible) return;
	const float x = m_vPos.x, y = m_vPos.y, w = m_vSize.x, h = m_vSize.y;
	// The gradient starts one pixel inside the button and the frame is drawn after it, so the
	// border stays crisp.
	verticalGradient(g, toInt(x + 1), toInt(y + 1), toInt(w - 1), toInt(h), GRADIENT_TOP, GRADIENT_BOTTOM);
	g->setColor(FRAME_COLOR);
	g->drawRect(toInt(x), toInt(y), toInt(w), toInt(h));
	drawText(g);
}

void SFControlBarButton::drawText(Graphics *g) {
	if (m_font == nullptr || m_sText.length() < 1) return;
	const float x = m_vPos.x, y = m_vPos.y, w = m_vSize.x, h = m_vSize.y;

	// Text wider than the button is cut off inside the frame. The early return above comes before
	// this push, so each push meets its pop at the end.
	g->pushClipRect(Rect(x + 1, y + 1, w - 1, h - 1));
	g->setColor(m_textColor);

	// The press offset applies to both passes: released, the shadow sits at +1 and the text at 0;
	// pressed, they sit at +2 and +1.
	const float p = isActive() ? 1.0f : 0.0f;
	const float bx = static_cast<float>(toInt(x + w / 2.0f - m_fStringWidth / 2.0f));
	const float by = static_cast<float>(toInt(y + h / 2.0f + m_fStringHeight / 2.0f));

	g->pushTransform();
	g->translate(bx, by);
	g->translate(p + 1.0f, p + 1.0f);
	// A colour of 0 means "not set", which is what styleButton() stores, so the shadow falls back
	// to the inverse of the text colour.
	g->setColor(m_textDarkColor != 0 ? m_textDarkColor : inverted(m_textColor));
	g->drawString(m_font, m_sText);
	g->popTransform();

	g->pushTransform();
	// The text is drawn second so that it covers the shadow. The vertical position is the centre
	// plus half the text height, because strings are drawn upwards from their baseline.
	g->translate(static_cast<float>(toInt(p + x + w / 2.0f - m_fStringWidth / 2.0f)),
	             static_cast<float>(toInt(p + y + h / 2.0f + m_fStringHeight / 2.0f)));
	g->setColor(m_textBrightColor != 0 ? m_textBrightColor : m_textColor);
	g->drawString(m_font, m_sText);
	g->popTransform();

	g->popClipRect();
}

void SFControlBarSlider::draw(Graphics *g) {
	// The base slider is drawn first so that the glossy block painted below ends up on top of it.
	CBaseUISlider::draw(g);
	if (!m_bVisible) return;

	// The block position is relative to the slider. It is rounded before the slider position is
	// added, which keeps the gloss from jittering as the block glides.
	const float bx = std::round(m_vBlockPos.x) + m_vPos.x + 1.0f;
	const float by = std::round(m_vBlockPos.y) + m_vPos.y + 1.0f;
	const float bw = m_vBlockSize.x;
	const float bh = m_vBlockSize.y;
	const float right = bx + bw - 1.0f;
	const float middle = by + bh / 2.0f;
	g->drawQuad(Vector2(bx, by), Vector2(right, by), Vector2(right, middle), Vector2(bx, middle), 0xffcddaf3, 0xffcddaf3,
	            0xff8dbcee, 0xff8dbcee);
	// The lower half starts at a rounded offset: a block 43 high has its upper half end at 21.5
	// and its lower half begin at 22.
	const float lowerTop = by + std::round(bh / 2.0f);
	const float bottom = by + bh;
	g->drawQuad(Vector2(bx, lowerTop), Vector2(right, lowerTop), Vector2(right, bottom), Vector2(bx, bottom), 0xff69adf3,
	            0xff69adf3, 0xffb9fdfe, 0xffb9fdfe);
}

void SFControlBarCheckbox::draw(Graphics *g) {
	if (!m_bVisible) return;
	const float x = m_vPos.x, y = m_vPos.y, w = m_vSize.x, h = m_vSize.y;
	if (m_bChecked)
		verticalGradient(g, toInt(x + 1), toInt(y + 1), toInt(w - 1), toInt(h), 0xffb2edab, 0xff75d372);
	else
		verticalGradient(g, toInt(x + 1), toInt(y + 1), toInt(w - 1), toInt(h), GRADIENT_TOP, GRADIENT_BOTTOM);
	g->setColor(FRAME_COLOR);
	g->drawRect(toInt(x), toInt(y), toInt(w), toInt(h));
	// The qualified call goes straight to the plain button's text drawing and bypasses virtual
	// dispatch.
	CBaseUIButton::drawText(g);
}

// ---- the bar -----------------------------------------------------------------------------------

SFControlBar::SFControlBar(int x, int y, int width, int height, KlFont *font)
    : CBaseUIElement(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height), "") {
	// The lambda captures this bar while sf_volume lives as long as the process, so the destructor
	// has to remove it or a later volume change would call into a dead object.
	sf_volume.setCallback(ConVarChangeCallback(
	    [this](EngineString oldValue, EngineString newValue) { onVolumeConVarChanged(std::move(oldValue), std::move(newValue)); }));
	// The newest bar takes the callback over. If bar B is built while A exists, destroying A finds
	// B as the owner and leaves B's callback in place.
	volumeCallbackOwner = this;

	const float dpiScale = env != nullptr ? env->getDPIScale() : 1.0f;
	// X is the side of a toggle and M the side of a button: a DPI scale of 1.5 gives 33 and 66.
	const float X = static_cast<float>(toInt(dpiScale * 22.0f));
	const float M = 2.0f * X;
	const float w = static_cast<float>(width);

	// The screen size is only a starting value; onResized() later gives the container the size of
	// the bar.
	m_container = std::make_unique<CBaseUIContainer>(0.0f, 0.0f, static_cast<float>(toInt(engine->getScreenSize().x)),
	                                                 static_cast<float>(toInt(engine->getScreenSize().y)), "");

	// The play button comes first because the other positions derive from it. With a width of 800
	// and X = 22, play starts at 378, previous at 334 and next at 422, the slider fills 0 to 334,
	// and the info button spans 466 to 756.
	m_playButton = new SFControlBarButton(w * 0.5f - X, 0, M, M, "", ">");
	styleButton(m_playButton, font);
	m_container->addBaseUIElement(m_playButton);

	m_prevButton = new SFControlBarButton(m_playButton->getRelPos().x - m_playButton->getSize().x, 0, M, M, "", "<<");
	styleButton(m_prevButton, font);
	m_container->addBaseUIElement(m_prevButton);

	m_nextButton = new SFControlBarButton(m_playButton->getRelPos().x + m_playButton->getSize().x, 0, M, M, "", ">>");
	styleButton(m_nextButton, font);
	m_container->addBaseUIElement(m_nextButton);

	m_volumeSlider = new SFControlBarSlider(0, 0, m_prevButton->getRelPos().x, M, "");
	m_volumeSlider->setOrientation(true);
	m_volumeSlider->onResized();
	m_volumeSlider->setDrawBackground(false);
	m_volumeSlider->setFrameColor(FRAME_COLOR);
	m_volumeSlider->setBackgroundColor(0xffffffff);
	m_volumeSlider->setBounds(0.0f, 1.0f);
	// The callback only reports later changes, so the value the setting already has must be read
	// here, after the bounds are set.
	m_volumeSlider->setInitialValue(sf_volume.getFloat());
	m_volumeSlider->setLiveUpdate(true);
	m_container->addBaseUIElement(m_volumeSlider);

	const float infoX = m_nextButton->getRelPos().x + m_nextButton->getSize().x;
	m_infoButton = new SFControlBarButton(infoX, 0, w - M - infoX, M, "", "");
	styleButton(m_infoButton, font);
	m_infoButton->setTextLeft(true);
	// The metrics are refreshed after the switch to left alignment, since styleButton() ran while
	// the text was still centred.
	m_infoButton->updateStringMetrics();
	m_container->addBaseUIElement(m_infoButton);

	// Each toggle is an X by X cell of the M by M block at the right end; for a width of 800 the
	// cells start at 756 and 778, in rows 0 and 22.
	const auto toggle = [&](float tx, float ty, const char *text) {
		auto *checkbox = new SFControlBarCheckbox(tx, ty, X, X, "", text);
		styleButton(checkbox, font);
		m_container->addBaseUIElement(checkbox);
		return checkbox;
	};
	m_shuffleCheckbox = toggle(w - X, 0, "");
	m_shuffleCheckbox->setChangeCallback(CheckboxChangeCallback(this, &SFControlBar::onShuffleCheckboxChanged));
	m_repeatCheckbox = toggle(w - M, 0, "r");
	m_repeatCheckbox->setChangeCallback(CheckboxChangeCallback(this, &SFControlBar::onRepeatCheckboxChanged));
	m_toggle3 = toggle(w - M, X, "");
	m_toggle4 = toggle(w - X, X, "");
}

SFControlBar::~SFControlBar() {
	if (volumeCallbackOwner == this) {
		sf_volume.setCallback(ConVarChangeCallback());
		volumeCallbackOwner = nullptr;
	}
}

void SFControlBar::styleButton(CBaseUIButton *button, KlFont *font) {
	button->setTextColor(TEXT_COLOR);
	button->setTextBrightColor(0);
	button->setTextDarkColor(0);
	button->setFont(font);
}

void SFControlBar::onRepeatCheckboxChanged(CBaseUICheckbox *checkbox) { sf_repeat.setValue(checkbox->isChecked() ? 1.0f : 0.0f); }

void SFControlBar::onShuffleCheckboxChanged(CBaseUICheckbox *checkbox) {
	sf_shuffle.setValue(checkbox->isChecked() ? 1.0f : 0.0f);
}

// The value is read from the setting itself, so the two string arguments are not needed.
void SFControlBar::onVolumeConVarChanged(EngineString, EngineString) { m_volumeSlider->setValue(sf_volume.getFloat(), true, true); }

// ---- frame and layout --------------------------------------------------------------------------

void SFControlBar::draw(Graphics *g) {
	if (!m_bVisible) return;
	verticalGradient(g, toInt(m_vPos.x), toInt(m_vPos.y), toInt(m_vSize.x), toInt(m_vSize.y), GRADIENT_TOP, GRADIENT_BOTTOM);
	m_container->draw(g);
}

void SFControlBar::update(bool *propagateClicks) {
	// A hidden bar passes no input on, so its buttons cannot be clicked.
	if (!m_bVisible) return;
	CBaseUIElement::update(propagateClicks);
	m_container->update(propagateClicks);
}

// The relative positions are only stored here; the container's resize at the end places them.
void SFControlBar::onResized() {
	// The order matters, as each position is computed from ones set just before it: play, then its
	// neighbours, then the info button and the slider. Button sizes are kept; only the slider and
	// the info button stretch.
	const float w = m_vSize.x;
	m_playButton->setRelPosX(w * 0.5f - m_playButton->getSize().x * 0.5f);
	m_prevButton->setRelPosX(m_playButton->getRelPos().x - m_prevButton->getSize().x);
	m_nextButton->setRelPosX(m_playButton->getRelPos().x + m_playButton->getSize().x);
	m_infoButton->setRelPosX(m_nextButton->getRelPos().x + m_nextButton->getSize().x);
	m_volumeSlider->setSizeX(m_prevButton->getRelPos().x);
	m_shuffleCheckbox->setRelPosX(w - m_shuffleCheckbox->getSize().x);
	m_repeatCheckbox->setRelPosX(w - 2.0f * m_repeatCheckbox->getSize().x);
	m_toggle3->setRelPos(w - 2.0f * m_toggle3->getSize().x, m_toggle3->getSize().y);
	m_toggle4->setRelPos(w - m_toggle4->getSize().x, m_toggle4->getSize().y);
	// The extra pixel makes the info button overlap the left frame of the toggles, so the two
	// borders merge into one line: at a width of 800, 756 - 466 + 1 = 291.
	m_infoButton->setSizeX(m_repeatCheckbox->getRelPos().x - (m_nextButton->getRelPos().x + m_nextButton->getSize().x) + 1.0f);
	m_container->setSize(m_vSize);
}

// The container is a separate member, so moves, focus loss and enabling have to be forwarded to it
// by hand.
void SFControlBar::onMoved() { m_container->setPos(m_vPos); }

void SFControlBar::onFocusStolen() { m_container->stealFocus(); }

void SFControlBar::onEnabled() { m_container->setEnabled(true); }

void SFControlBar::onDisabled() { m_container->setEnabled(false); }
