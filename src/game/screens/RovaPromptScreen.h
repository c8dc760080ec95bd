// The modal one-line text prompt: a message, a text box, OK and Cancel over a dark layer.
//
// OK or Enter hide it and then hand the text (possibly empty) to the callback, once; Cancel or
// Escape hide it without a call. While open it consumes every key, and its update clears the
// click-propagation flag, so the screens after it in the application's list wait.
#pragma once

#include <functional>

#include "screens/RovaScreen.h"

class CBaseUILabel;
class CBaseUITextbox;
class RovaUIButton;

class RovaPromptScreen : public RovaScreen {
public:
	using PromptResponseCallback = std::function<void(EngineString)>;

	explicit RovaPromptScreen(Rova *app);

	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;
	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onResolutionChange(Vector2 newResolution) override;

	// Opens the prompt (or replaces the open one's message and callback), with an empty text box
	// holding the keyboard focus.
	void prompt(EngineString message, PromptResponseCallback callback);
	void onOK();
	void onCancel();

	CBaseUILabel *getLabel() const { return m_label; }
	CBaseUITextbox *getTextbox() const { return m_textbox; }
	RovaUIButton *getOKButton() const { return m_okButton; }
	RovaUIButton *getCancelButton() const { return m_cancelButton; }

private:
	// Hides the prompt and empties the text box, so that nothing typed stays in the hidden widget.
	void close();

	CBaseUILabel *m_label;
	CBaseUITextbox *m_textbox;
	RovaUIButton *m_okButton;
	RovaUIButton *m_cancelButton;
	PromptResponseCallback m_callback;
};
