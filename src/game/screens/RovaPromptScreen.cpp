// The text prompt's layout, keys and the hand-over of the entered text.
#include "screens/RovaPromptScreen.h"

#include <utility>

#include "Graphics.h"
#include "KeyboardEvent.h"
#include "Rova.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUITextbox.h"
#include "ui/RovaUIButton.h"

namespace {

constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;

}  // namespace

RovaPromptScreen::RovaPromptScreen(Rova *app) : RovaScreen(app) {
	m_label = new CBaseUILabel(0, 0, 0, 0, "", "");
	m_label->setDrawFrame(false);
	m_label->setDrawBackground(false);
	addBaseUIElement(m_label);

	m_textbox = new CBaseUITextbox(0, 0, 400, 40, "");
	addBaseUIElement(m_textbox);

	m_okButton = new RovaUIButton(app, 0, 0, 110, 35, "ok_btn", "OK");
	m_okButton->setColor(0xff00ff00);
	m_okButton->setClickCallback(ButtonClickVoidCallback(this, &RovaPromptScreen::onOK));
	addBaseUIElement(m_okButton);

	m_cancelButton = new RovaUIButton(app, 0, 0, 110, 35, "cancel_btn", "Cancel");
	m_cancelButton->setColor(0xff0e94b5);
	m_cancelButton->setClickCallback(ButtonClickVoidCallback(this, &RovaPromptScreen::onCancel));
	addBaseUIElement(m_cancelButton);
}

// Opens the prompt with an empty, focused textbox. A callback still waiting from an earlier prompt
// is replaced without being called.
void RovaPromptScreen::prompt(EngineString message, PromptResponseCallback callback) {
	m_label->setText(std::move(message));
	m_textbox->clear();
	m_textbox->focus(true);
	m_callback = std::move(callback);
	m_bVisible = true;
	// Has to follow setText, because the layout measures the label's new text.
	onResolutionChange(Vector2(static_cast<float>(Rova::getScreenWidth()), static_cast<float>(Rova::getScreenHeight())));
}

// Leaves m_callback alone; onOK and onCancel each decide what happens to it.
void RovaPromptScreen::close() {
	setVisible(false);
	m_textbox->clear();
	m_textbox->setActive(false);
	m_textbox->setBusy(false);
}

void RovaPromptScreen::onOK() {
	// Copied before close(), which clears the textbox.
	const EngineString text = m_textbox->getText();
	// Closing comes before the callback, otherwise a prompt opened by the callback would be closed
	// again at once.
	close();
	// Moved out first: the callback may open the next prompt, whose callback must survive.
	PromptResponseCallback callback = std::move(m_callback);
	m_callback = nullptr;
	// An empty callback is allowed; the text is then dropped.
	if (callback) callback(text);
}

// The caller is not told about a cancel: its callback is discarded.
void RovaPromptScreen::onCancel() {
	close();
	m_callback = nullptr;
}

void RovaPromptScreen::onResolutionChange(Vector2 newResolution) {
	setSize(newResolution);
	m_label->setSize(m_label->getStringWidth() + 2.0f, m_label->getStringHeight() + 2.0f);

	const float cx = newResolution.x / 2.0f;
	const float cy = newResolution.y / 2.0f;
	// The textbox is 400 wide, so -200 centres it, and the label shares its left edge. The 110
	// wide buttons span -120 to -10 and 10 to 120 around the centre.
	m_label->setRelPos(cx - 200.0f, cy - 30.0f);
	m_textbox->setRelPos(cx - 200.0f, cy);
	m_okButton->setRelPos(cx - 120.0f, cy + 50.0f);
	m_cancelButton->setRelPos(cx + 10.0f, cy + 50.0f);
	updateChildPositions();
}

void RovaPromptScreen::draw(Graphics *g) {
	if (!m_bVisible) return;
	// A translucent black layer, drawn first so that it lies under the prompt's own elements.
	g->setColor(0xc8000000);
	g->fillRect(0, 0, static_cast<int>(m_vSize.x), static_cast<int>(m_vSize.y));
	RovaScreen::draw(g);
}

// The children see the click state first; clearing it afterwards keeps clicks from reaching
// whatever lies below the prompt.
void RovaPromptScreen::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	RovaScreen::update(propagateClicks);
	*propagateClicks = false;
}

// Keys go straight to the textbox, and each one is consumed while the prompt is open. An Enter or
// Escape that closes it is consumed too, so it triggers nothing else.
void RovaPromptScreen::onKeyDown(KeyboardEvent &e) {
	if (!m_bVisible) return;
	if (e == KEY_ENTER)
		onOK();
	else if (e == KEY_ESCAPE)
		onCancel();
	else
		m_textbox->onKeyDown(e);
	e.consume();
}

void RovaPromptScreen::onKeyUp(KeyboardEvent &e) {
	if (!m_bVisible) return;
	m_textbox->onKeyUp(e);
	e.consume();
}

// Typed characters arrive separately from key presses and need the same forwarding and consuming.
void RovaPromptScreen::onChar(KeyboardEvent &e) {
	if (!m_bVisible) return;
	m_textbox->onChar(e);
	e.consume();
}
