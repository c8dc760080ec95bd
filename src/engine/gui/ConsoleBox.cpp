// The drop-down console box.
//
// Index: settings | construction | opening and closing | keys | suggestions | frame (update) |
// log and overlay | drawing of the entry and the rows.
#include "gui/ConsoleBox.h"

#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Mouse.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/Console.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

// ---- settings -----------------------------------------------------------------------------------

namespace {
ConVar showconsolebox("showconsolebox");
ConVar consolebox_animspeed("consolebox_animspeed", 12.0f, FCVAR_NONE);
ConVar consolebox_draw_preview("consolebox_draw_preview", true, FCVAR_NONE,
                               "whether the textbox shows the topmost suggestion while typing");
ConVar consolebox_draw_helptext("consolebox_draw_helptext", true, FCVAR_NONE,
                                "whether convar suggestions also draw their helptext");
ConVar console_overlay("console_overlay", false, FCVAR_NONE,
                       "should the log overlay always be visible (or only if the console is out)");
ConVar console_overlay_lines("console_overlay_lines", 6, FCVAR_NONE, "max number of lines of text");
ConVar console_overlay_scale("console_overlay_scale", 1.0f, FCVAR_NONE, "log text size multiplier");

// The overlay waits this long after the last line before it fades.
constexpr float LOG_FADE_DELAY = 8.0f;
constexpr float LOG_FADE_DURATION = 0.5f;

// How far the box slides in, before DPI scaling, and how long the slides take.
constexpr float SLIDE_DISTANCE = 32.0f;
constexpr float SLIDE_IN_DURATION = 0.9f;
constexpr float SLIDE_OUT_DURATION = 1.6f;

constexpr Color SELECTED_ROW_COLOR = 0xff00ff00;
constexpr Color GREY = 0xff444444;

// The helpers here return a neutral value (null or 0) while no engine exists, so the box can be
// built and measured without one.
Mouse *engineMouse() { return engine != nullptr ? engine->getMouse() : nullptr; }
float screenHeight() { return engine != nullptr ? static_cast<float>(engine->getScreenHeight()) : 0.0f; }
float screenWidth() { return engine != nullptr ? static_cast<float>(engine->getScreenWidth()) : 0.0f; }
float engineTime() { return engine != nullptr ? static_cast<float>(engine->getTime()) : 0.0f; }

KlFont *managedFont(const char *name) {
	ResourceManager *rm = engine != nullptr ? engine->getResourceManager() : nullptr;
	return rm != nullptr ? rm->getFont(name) : nullptr;
}

bool isShiftDown() {
	Keyboard *keyboard = engine != nullptr ? engine->getKeyboard() : nullptr;
	return keyboard != nullptr && keyboard->isShiftDown();
}
}  // namespace

// ---- construction -------------------------------------------------------------------------------

ConsoleBox::ConsoleBox() : CBaseUIElement(0, 0, 0, 0, "") {
	const float scale = env != nullptr ? env->getDPIScale() : 1.0f;
	const float height = screenHeight();
	const float width = static_cast<float>(static_cast<int>(screenWidth()));

	m_logFont = managedFont("FONT_CONSOLE");

	// Both parts start hidden at y = screen height, just below the bottom edge. toggle() shows
	// them and the slides in update() bring them up.
	m_textbox = std::make_unique<ConsoleBoxTextbox>(5 * scale, height, width - 10 * scale, 26 * scale, "consoleboxtextbox");
	m_textbox->setFont(managedFont("FONT_DEFAULT"));
	m_textbox->setDrawBackground(true);
	m_textbox->setVisible(false);
	m_textbox->setBusy(true);

	m_suggestion = std::make_unique<CBaseUIScrollView>(5 * scale, height, width - 10 * scale, 90 * scale, "consoleboxsuggestion");
	m_suggestion->setBackgroundColor(0xff000000);
	m_suggestion->setFrameColor(0xffffffff);
	m_suggestion->setHorizontalScrolling(false);
	m_suggestion->setVerticalScrolling(true);
	m_suggestion->setVisible(false);

	// Needs m_suggestion, so it comes after the list has been created.
	clearSuggestions();

	// Opens the box and never closes it.
	showconsolebox.setCallback(ConVarCallback([this] {
		// The entry stays visible until its slide out has ended, so the command also does nothing
		// while the box is closing.
		if (m_textbox->isVisible()) return;
		// toggle() needs an event to consume, so one is made up here. It was not sent by the
		// keyboard, and its key plays no part in what toggle() does.
		KeyboardEvent e(KEY_F1);
		toggle(e);
	}));
}

ConsoleBox::~ConsoleBox() {
	// The callback captures this, and the variable outlives the box, so it is replaced before the
	// box goes away.
	showconsolebox.setCallback(ConVarCallback());
	// The animation handler works on the addresses of these two members. Their animations have to
	// end before the memory does.
	if (anim != nullptr) {
		anim->deleteExistingAnimation(&m_fLogSlide);
		anim->deleteExistingAnimation(&m_fSlideOffset);
	}
	m_suggestionButtons.clear();
	m_suggestion.reset();
	m_textbox.reset();
}

// The larger of the font's and the environment's DPI counts, with 96 as factor 1. A font at 96 in
// an environment at 144 gives 1.5. A missing font or environment counts as 96.
float ConsoleBox::dpi() const {
	KlFont *font = m_textbox != nullptr ? m_textbox->getFont() : nullptr;
	const int fontDPI = font != nullptr ? font->getDPI() : 96;
	const int envDPI = env != nullptr ? env->getDPI() : 96;
	return static_cast<float>(std::max(fontDPI, envDPI)) / 96.0f;
}

// Focus counts only while the entry is visible, so a hidden box does not report itself active even
// if a part still has its active flag set.
bool ConsoleBox::isActive() {
	return (m_textbox->isActive() || m_suggestion->isActive()) && m_textbox->isVisible();
}

bool ConsoleBox::isBusy() { return (m_textbox->isBusy() || m_suggestion->isBusy()) && m_textbox->isVisible(); }

// ---- opening and closing ------------------------------------------------------------------------

void ConsoleBox::toggle(KeyboardEvent &e) {
	// Closes a box that is fully open. While the entry or the list is still sliding in, this test
	// fails and the last branch starts the slide in again. The middle branch is met, for example,
	// when the entry is already hidden but its list is still on the way out.
	if (m_textbox->isVisible() && !m_bAnimatingIn && !m_bSuggestionAnimatingIn) {
		m_bAnimatingOut = true;
		if (anim != nullptr) anim->moveSmoothEnd(&m_fSlideOffset, 0.0f, SLIDE_OUT_DURATION, 20, 0.0f);
		if (m_iSuggestionCount > 0) m_bSuggestionAnimatingOut = true;
		e.consume();
	} else if (m_bAnimatingOut || m_bSuggestionAnimatingOut) {
		// Still closing: the event is left to the others.
	} else {
		// Has to precede onResolutionChange() below, which chooses the entry's position by its
		// visibility.
		m_textbox->setVisible(true);
		m_textbox->setActive(true);
		m_textbox->setBusy(true);
		m_bAnimatingIn = true;
		if (anim != nullptr) anim->moveSmoothEnd(&m_fSlideOffset, SLIDE_DISTANCE * dpi(), SLIDE_IN_DURATION, 20, 0.0f);
		if (m_iSuggestionCount > 0) {
			m_bSuggestionAnimatingIn = true;
			m_suggestion->setVisible(true);
		}
		e.consume();
	}
	// Lays the box out at its resting place. While a slide runs, the next update() overwrites the
	// vertical positions.
	if (engine != nullptr) onResolutionChange(engine->getScreenSize());
}

void ConsoleBox::onResolutionChange(Vector2 newResolution) {
	const float d = dpi();
	m_textbox->setSize(newResolution.x - 10 * d, 26 * d);
	// A visible entry rests 26 + 6 = 32 units times dpi above the bottom edge, the same height as
	// SLIDE_DISTANCE, where the slide in ends. At dpi 1.5 that is 39 + 9 = 48 pixels. Change these
	// numbers together, or the entry jumps when the slide ends.
	const float y = m_textbox->isVisible() ? newResolution.y - m_textbox->getSize().y - 6 * d : newResolution.y;
	m_textbox->setPos(5 * d, y);
	m_suggestion->setPos(5 * d, newResolution.y - m_fSuggestionOffset);
	m_suggestion->setSizeX(newResolution.x - 10 * d);
}

// ---- keys ---------------------------------------------------------------------------------------

void ConsoleBox::onKeyDown(KeyboardEvent &e) {
	// Taken before toggle() can change focus and visibility. The same test is made again further
	// down for the state after it.
	const bool entryFocused = m_textbox->isActive() && m_textbox->isVisible();

	bool toggled = false;
	if (e == KEY_F1) {
		// F1 alone closes a focused box. In other cases, such as opening it, Shift has to be held
		// as well.
		if (entryFocused && !m_bAnimatingOut) {
			toggle(e);
			toggled = true;
		} else if (isShiftDown()) {
			toggle(e);
			toggled = true;
		}
		if (toggled && m_bAnimatingOut) return;
	}
	if (!toggled) {
		// Keys pressed while the box slides out are dropped, and left to the others.
		if (m_bAnimatingOut) return;
		// If the entry is still sliding in, toggle() restarts that slide instead of closing,
		// m_bAnimatingOut stays false and Escape goes on to the entry.
		if (entryFocused && e == KEY_ESCAPE) {
			toggle(e);
			if (m_bAnimatingOut) return;
		}
	}

	m_textbox->CBaseUITextbox::onKeyDown(e);

	const bool focused = m_textbox->isActive() && m_textbox->isVisible();
	if (m_iSuggestionCount > 0 && focused) {
		// Index 0 is the bottom row: Up moves the highlight up, Down (and Tab) down, and the first
		// Down selects the top row.
		const int last = static_cast<int>(m_suggestionButtons.size()) - 1;
		// Both directions wrap, and -1 means no selection. With three rows (last = 2), Up goes
		// from -1 to 0, 1, 2 and back to 0, while Down goes from -1 to 2, 1, 0 and back to 2.
		const bool up = e == KEY_UP || (e == KEY_TAB && isShiftDown());
		const bool down = e == KEY_DOWN || (e == KEY_TAB && !isShiftDown());
		// Returning here keeps the history out of reach while there are suggestions: the arrows
		// serve one list at a time.
		if (!up && !down) return;
		const int index = up ? (m_iSelectedSuggestion + 1 > last ? 0 : m_iSelectedSuggestion + 1)
		                     : (m_iSelectedSuggestion <= 0 ? last : m_iSelectedSuggestion - 1);
		selectSuggestion(index);
		e.consume();
		return;
	}

	if (!m_commandHistory.empty() && focused) {
		// The history runs from oldest (0) to newest, and -1 means none is shown. With three
		// lines, Up shows 2, 1, 0, then 2 again. Down from -1 or from the newest shows the oldest.
		const int newest = static_cast<int>(m_commandHistory.size()) - 1;
		if (e == KEY_UP) {
			showHistoryLine(m_iSelectedHistory <= 0 ? newest : m_iSelectedHistory - 1);
			e.consume();
		} else if (e == KEY_DOWN) {
			showHistoryLine(m_iSelectedHistory < 0 || m_iSelectedHistory >= newest ? 0 : m_iSelectedHistory + 1);
			e.consume();
		}
	}
}

// The index must be a valid position in m_commandHistory; it is not checked here. Suggestions are
// rebuilt in onChar() alone, so a recalled line brings up no list and the arrows keep walking the
// history.
void ConsoleBox::showHistoryLine(int index) {
	m_iSelectedHistory = index;
	m_textbox->setText(m_commandHistory[static_cast<size_t>(index)]);
	m_textbox->setPreview("");
	m_textbox->moveCaretToEnd();
}

void ConsoleBox::onChar(KeyboardEvent &e) {
	// Tab has already moved the highlight in onKeyDown(). Letting its character through would
	// rebuild the list and lose that selection.
	if (e == KEY_TAB) return;
	if (m_bAnimatingOut && !m_bAnimatingIn) return;

	// The entry handles the character first, so that the text read for the matches below already
	// includes it.
	m_textbox->CBaseUITextbox::onChar(e);
	if (!(m_textbox->isActive() && m_textbox->isVisible())) return;

	// Rebuilt from scratch on every typed character.
	clearSuggestions();
	const std::vector<ConVar *> matches =
	    convar != nullptr ? convar->getConVarsStartingWith(m_textbox->getText()) : std::vector<ConVar *>();
	for (ConVar *var : matches) {
		EngineString text = var->getName();
		if (var->hasValue()) {
			if (var->isFlagSet(FCVAR_SECRET)) {
				// A password or key is never shown.
				text.append(" ");
				text.append(var->getDisplayString());
			} else {
				// The row shows the current value after the name. %g drops trailing zeros, so a
				// float of 12.0 reads "consolebox_animspeed 12".
				switch (var->getType()) {
					case ConVar::CONVAR_TYPE_BOOL:
						text.append(EngineString::format(" %i", var->getBool() ? 1 : 0));
						break;
					case ConVar::CONVAR_TYPE_INT:
						text.append(EngineString::format(" %i", var->getInt()));
						break;
					case ConVar::CONVAR_TYPE_FLOAT:
						text.append(EngineString::format(" %g", static_cast<double>(var->getFloat())));
						break;
					default:
						text.append(" ");
						text.append(var->getString());
						break;
				}
			}
		}
		// The bare name goes along as the row's own name, because selecting or clicking a row must
		// complete to the name without the value shown beside it.
		addSuggestion(text, var->getHelpstring(), var->getName());
	}

	if (!matches.empty()) {
		m_suggestion->setVisible(true);
		// Rows are inserted at the front of m_suggestionButtons, so back() is the first match and
		// the top row, the same one the preview shows. It needs at least one row, hence the test
		// for matches.
		m_suggestion->scrollToElement(m_suggestionButtons.back(), 0, true);
		m_textbox->setPreview(matches.front()->getName());
	} else {
		m_suggestion->setVisible(false);
		m_textbox->setPreview("");
	}
	// An old index would refer to rows that clearSuggestions() has removed.
	m_iSelectedSuggestion = -1;
}

// ---- suggestions --------------------------------------------------------------------------------

EngineString ConsoleBox::completionFor(const EngineString &name) {
	// Appends a space when something can follow the name: "console_logging" holds a value and
	// becomes "console_logging ", ready for an argument. Running it as it stands still echoes the
	// variable, since processCommand treats an empty argument as none. An unknown name comes back
	// unchanged.
	EngineString text = name;
	ConVar *var = convar != nullptr ? convar->getConVarByName(name, false) : nullptr;
	if (var != nullptr && (var->hasValue() || var->hasArgsCallback() || var->hasChangeCallback())) text.append(" ");
	return text;
}

void ConsoleBox::selectSuggestion(int index) {
	// The index must lie within m_suggestionButtons, so callers make sure that there are rows.
	m_iSelectedSuggestion = index;
	ConsoleBoxSuggestionButton *selected = m_suggestionButtons[static_cast<size_t>(index)];

	m_textbox->setText(completionFor(selected->getName()));
	m_textbox->setPreview("");
	m_textbox->moveCaretToEnd();
	m_suggestion->scrollToElement(selected, 0, true);

	// The previous selection has just been overwritten, so all rows are recoloured rather than
	// only the two that changed.
	for (ConsoleBoxSuggestionButton *row : m_suggestionButtons) {
		if (row == selected) {
			row->setTextColor(SELECTED_ROW_COLOR);
			row->setTextDarkColor(0xff000000);
		} else {
			row->setTextColor(0xffffffff);
			row->setTextBrightColor(0);
			row->setTextDarkColor(0);
		}
	}
}

void ConsoleBox::addSuggestion(const EngineString &text, const EngineString &helpText, const EngineString &command) {
	const float d = dpi();
	// Cut to whole pixels so that rows are evenly spaced. At dpi 1 they start at y = 2, 24, 46 and
	// so on.
	const int rowHeight = static_cast<int>(22 * d);
	const int index = m_iSuggestionCount;

	auto *row = new ConsoleBoxSuggestionButton(3 * d, static_cast<float>(index * rowHeight) + 2 * d, 100,
	                                           static_cast<float>(static_cast<int>(25 * d)), command, text, helpText, this);
	row->setDrawFrame(false);
	row->setDrawBackground(false);
	if (row->getFont() != nullptr) row->setSizeX(row->getFont()->getStringWidth(text));
	row->setClickCallback(ButtonClickCallback(this, &ConsoleBox::onSuggestionClicked));
	m_suggestion->getContainer()->addBaseUIElement(row);
	// Inserting at the front reverses the order on screen: index 0 is the bottom row, which
	// onKeyDown() relies on.
	m_suggestionButtons.insert(m_suggestionButtons.begin(), row);

	// At most four rows are visible; the rest scroll. The list's bottom stands 7 x dpi above the
	// entry's top.
	const float h = static_cast<float>((index + 1) * rowHeight);
	const float cap = static_cast<float>(4 * rowHeight);
	const float height = screenHeight();
	// The distance from the screen's bottom edge up to the list's top. With six rows at dpi 1 and
	// the entry resting 32 above the edge, h = 132 is capped to 88, so the offset is 88 + 32 + 10
	// = 130. The list is 88 + 3 = 91 high and ends 39 above the edge, 7 above the entry.
	m_fSuggestionOffset = std::min(h, cap) + (height - m_textbox->getPos().y) + static_cast<float>(static_cast<int>(10 * d));

	m_suggestion->setSizeY(std::min(h, cap) + static_cast<float>(static_cast<int>(3 * d)));
	m_suggestion->setScrollSizeToContent(5);
	m_suggestion->setPosY(height - m_fSuggestionOffset);

	m_iSuggestionCount++;
}

void ConsoleBox::clearSuggestions() {
	// The view's rows and the pointers to them are dropped together, so that no pointer is left to
	// a row the view has given up. m_iSelectedSuggestion is left alone; onChar() resets it after a
	// rebuild.
	m_suggestion->clear();
	m_suggestionButtons.clear();
	m_iSuggestionCount = 0;
	m_suggestion->setVisible(false);
}

void ConsoleBox::onSuggestionClicked(CBaseUIButton *suggestion) {
	// A click only fills in the entry and gives it the focus, so that an argument can be added;
	// Enter runs the line.
	m_textbox->setText(completionFor(suggestion->getName()));
	m_textbox->setPreview("");
	m_textbox->moveCaretToEnd();
	m_textbox->setActive(true);
}

// ---- frame --------------------------------------------------------------------------------------

void ConsoleBox::update(bool *propagateClicks) {
	CBaseUIElement::update(propagateClicks);

	Mouse *mouse = engineMouse();
	const bool leftDown = mouse != nullptr && mouse->isLeftDown();
	const float height = screenHeight();

	if (leftDown && m_textbox->isVisible() && m_textbox->isMouseInside()) m_textbox->setActive(true);

	m_textbox->update(propagateClicks);
	if (m_textbox->hitEnter()) {
		// The text is copied before the command runs and the entry is emptied after it. Resetting
		// the history index makes the next Up start at the newest line. Empty lines are not
		// remembered, but repeated ones are stored again.
		clearSuggestions();
		m_iSelectedHistory = -1;
		const EngineString line = m_textbox->getText();
		if (line.length() > 0) m_commandHistory.push_back(line);
		Console::processCommand(line);
		m_textbox->clear();
		m_textbox->setPreview("");
	}

	// The slides end once the offset is within a rounding step of its goal.
	const float full = SLIDE_DISTANCE * dpi();
	if (m_bAnimatingIn) {
		// Rounding to 500 steps ends the slide just short of its goal. With full = 32, an offset
		// of 31.9 gives 498 and goes on, while 31.97 gives 500 and snaps to 32.
		if (m_fSlideOffset < full && std::round(m_fSlideOffset / full * 500.0f) < 500.0f) {
			m_textbox->setPosY(height - m_fSlideOffset);
		} else {
			m_bAnimatingIn = false;
			m_fSlideOffset = full;
			m_textbox->setPosY(height - full);
			m_textbox->setActive(true);
			if (anim != nullptr) anim->deleteExistingAnimation(&m_fSlideOffset);
		}
	}
	if (m_bAnimatingOut) {
		if (m_fSlideOffset > 0.0f && std::round(m_fSlideOffset / full * 500.0f) > 0.0f) {
			m_textbox->setPosY(height - m_fSlideOffset);
		} else {
			m_bAnimatingOut = false;
			// Hidden only now, so that the entry can be seen for the whole slide. From here on
			// isActive() and isBusy() report false.
			m_textbox->setVisible(false);
			m_fSlideOffset = 0.0f;
			m_textbox->setPosY(height);
			if (anim != nullptr) anim->deleteExistingAnimation(&m_fSlideOffset);
		}
	}

	m_suggestion->update(propagateClicks);

	// The list slides a fixed number of pixels a frame.
	const float speed = consolebox_animspeed.getFloat();
	if (m_bSuggestionAnimatingOut) {
		// m_fSuggestionSlide is how far the list is pushed down from its resting place. With an
		// offset of 130, a speed of 12 and a start at 0, it takes the positions 0, 12 and on to
		// 120 in eleven frames, and the twelfth hides it.
		if (m_fSuggestionSlide <= m_fSuggestionOffset) {
			m_suggestion->setPosY(height - (m_fSuggestionOffset - m_fSuggestionSlide));
			m_fSuggestionSlide += speed;
		} else {
			m_bSuggestionAnimatingOut = false;
			// Leaves the list fully pushed down, which is where the next slide in starts.
			m_fSuggestionSlide = m_fSuggestionOffset;
			m_suggestion->setVisible(false);
			m_suggestion->setPosY(height);
		}
	}
	if (m_bSuggestionAnimatingIn) {
		if (m_fSuggestionSlide >= 0.0f) {
			m_suggestion->setPosY(height - (m_fSuggestionOffset - m_fSuggestionSlide));
			m_fSuggestionSlide -= speed;
		} else {
			// The last step went below 0; clamping it puts the list exactly at its resting place.
			m_fSuggestionSlide = 0.0f;
			m_bSuggestionAnimatingIn = false;
			m_suggestion->setPosY(height - m_fSuggestionOffset);
		}
	}

	// A click elsewhere hides the list; a click back into the entry shows it again.
	if (leftDown && !m_suggestion->isMouseInside()) {
		if (!m_textbox->isActive()) {
			// Hiding keeps the rows and their count, which is why the branch below can show the
			// same list again.
			if (!m_suggestion->isBusy()) m_suggestion->setVisible(false);
		} else if (m_textbox->isMouseInside() && m_iSuggestionCount > 0) {
			m_suggestion->setVisible(true);
		}
	}

	updateLogFade();
}

// log() only asks for a restart: the fade's animation and timer belong to the main thread.
void ConsoleBox::updateLogFade() {
	// The slide value at which the overlay is fully gone. With 6 lines and a font height of 10 it
	// is 70. drawLogOverlay() divides by the same product to get its alpha, so the two must stay
	// in step.
	const float fadedOut = static_cast<float>(console_overlay_lines.getInt() + 1) * (m_logFont != nullptr ? m_logFont->getHeight() : 0.0f);

	bool restart = false;
	{
		// Held just for the flag and the entries, which log() also touches. The animation calls
		// below run after it is released.
		std::lock_guard<std::mutex> lock(m_logMutex);
		restart = m_bLogFadeRestart;
		m_bLogFadeRestart = false;
		// A line that arrived after the fade ended restarts it instead of being cleared with it.
		if (!restart && m_fLogSlide == fadedOut && !m_logEntries.empty()) m_logEntries.clear();
	}

	if (restart) {
		// A fade already under way would otherwise go on moving the value that is reset here. A
		// line picked up at second 100 keeps the overlay still until 108.
		if (anim != nullptr) anim->deleteExistingAnimation(&m_fLogSlide);
		m_fLogSlide = 0.0f;
		m_fLogFadeTime = engineTime() + LOG_FADE_DELAY;
		return;
	}

	// A slide of 0 with no animation running means the fade has not begun. Once it has ended the
	// value is no longer 0, so it does not start again until a new line resets it.
	if (engineTime() > m_fLogFadeTime && m_fLogSlide == 0.0f && anim != nullptr && !anim->isAnimating(&m_fLogSlide))
		anim->moveQuadInOut(&m_fLogSlide, fadedOut, LOG_FADE_DURATION, 0.0f, false);
}

// ---- log and overlay ----------------------------------------------------------------------------

void ConsoleBox::log(EngineString text, Color textColor) {
	// Each line of the text is its own overlay line; the line feed that ends the text starts none.
	// Split before the lock: nothing here may log.
	if (text.length() > 0 && text[text.length() - 1] == u'\n') text = text.substr(0, text.length() - 1);
	// "a\nb\n" has lost its last line feed by now and yields "a" and "b"; "a\n\n" yields "a" and
	// an empty line. An empty text still yields one empty line.
	std::vector<EngineString> lines;
	int start = 0;
	for (int end = text.findChar(u'\n'); end >= 0; end = text.findChar(u'\n', start)) {
		lines.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	// start is still 0 only if no line feed was found, so the whole text can be moved instead of
	// copied.
	lines.push_back(start == 0 ? std::move(text) : text.substr(start));

	std::lock_guard<std::mutex> lock(m_logMutex);
	for (EngineString &line : lines) m_logEntries.push_back({std::move(line), textColor});
	// Raised to at least 0 before the cast, since a negative setting would turn into a huge
	// unsigned limit. At 0 no line is kept; otherwise the oldest go first.
	const size_t limit = static_cast<size_t>(std::max(console_overlay_lines.getInt(), 0));
	while (m_logEntries.size() > limit) m_logEntries.erase(m_logEntries.begin());
	m_bLogFadeRestart = true;
}

std::vector<ConsoleBox::LogEntry> ConsoleBox::getLogEntries() {
	std::lock_guard<std::mutex> lock(m_logMutex);
	// The copy is made while the lock is held, so the caller can read it while other threads go on
	// logging.
	return m_logEntries;
}

void ConsoleBox::draw(Graphics *g) {
	g->setAntialiasing(false);
	g->pushTransform();

	// While the middle button is held the box and the overlay follow the mouse vertically.
	Mouse *mouse = engineMouse();
	// The shift is measured from the bottom edge: at a screen height of 1080 with the mouse at
	// 700, everything moves up by 380.
	if (mouse != nullptr && mouse->isMiddleDown()) g->translate(0, mouse->getPos().y - screenHeight(), 0);

	if (console_overlay.getBool() || m_textbox->isVisible()) drawLogOverlay(g);

	if (anim != nullptr && anim->isAnimating(&m_fSlideOffset)) {
		// The entry tilts in and out of the screen while it slides.
		const float p = m_fSlideOffset / (SLIDE_DISTANCE * dpi());
		g->push3DScene(Rect(m_textbox->getPos(), m_textbox->getSize()));
		g->rotate3DScene(p * 130.0f - 130.0f, 0, 0);
		g->translate3DScene(0, 0, p * 500.0f - 500.0f);
		m_textbox->draw(g);
		m_suggestion->draw(g);
		g->pop3DScene();
	} else {
		m_suggestion->draw(g);
		m_textbox->draw(g);
	}

	g->popTransform();
}

void ConsoleBox::drawLogOverlay(Graphics *g) {
	if (m_logFont == nullptr) return;
	// Held until the drawing is done. Nothing below may call log() or getLogEntries(), which take
	// this same non-recursive mutex.
	std::lock_guard<std::mutex> lock(m_logMutex);

	// Adding 0.255 moves the rounding point down: a dpi of 1.24 still gives 1, but 1.25 already
	// gives 2. The user's multiplier is applied to that whole number.
	const float s = console_overlay_scale.getFloat() * std::round(dpi() + 0.255f);
	const float h = m_logFont->getHeight();
	// Falls from 1 to 0 as the slide grows: with 6 lines and a font height of 10, a slide of 35
	// gives 0.5.
	const float alpha = 1.0f - m_fLogSlide / (h * static_cast<float>(console_overlay_lines.getInt() + 1));
	const float firstLine = static_cast<float>(static_cast<int>(s * (h + 1)));
	const float nextLine = static_cast<float>(static_cast<int>(s * (h + 3)));

	// Shadow, one pixel (scaled) down and right of the text.
	g->setColor(0xff000000);
	if (m_fLogSlide != 0.0f) g->setAlpha(alpha);
	g->pushTransform();
	g->scale(s, s, 1);
	// The shadow's offset is cut to whole units, so at a scale below 1 it becomes 0 and the shadow
	// lies right under the text.
	g->translate(static_cast<float>(static_cast<int>(s)) + 2 * s, static_cast<float>(static_cast<int>(s)) - m_fLogSlide, 0);
	for (size_t i = 0; i < m_logEntries.size(); i++) {
		// The shifts add up, each line starting from the one before it. With s = 1 and h = 10 the
		// lines stand at 11, 24 and 37.
		g->translate(0, i == 0 ? firstLine : nextLine, 0);
		g->drawString(m_logFont, m_logEntries[i].text);
	}
	g->popTransform();

	// The lines in their own colours, all with the block's alpha.
	g->setColor(0xffffffff);
	if (m_fLogSlide != 0.0f) g->setAlpha(alpha);
	g->pushTransform();
	g->scale(s, s, 1);
	g->translate(2 * s, -m_fLogSlide, 0);
	for (size_t i = 0; i < m_logEntries.size(); i++) {
		g->translate(0, i == 0 ? firstLine : nextLine, 0);
		g->setColor(m_logEntries[i].color);
		// Set after each setColor(), because an entry's colour brings an alpha of its own that
		// would undo the fade.
		g->setAlpha(alpha);
		g->drawString(m_logFont, m_logEntries[i].text);
	}
	g->popTransform();
}

// ---- drawing of the entry and the rows ----------------------------------------------------------

void ConsoleBoxTextbox::drawText(Graphics *g) {
	KlFont *font = getFont();
	if (font != nullptr && consolebox_draw_preview.getBool() && m_sPreview.length() > 0 &&
	    m_sPreview.substr(0, m_sText.length()) == m_sText) {
		// The preview is drawn whole and the typed text goes over it afterwards, so only the rest
		// stays grey: with "con" typed, "sole_logging" shows. The condition above drops a preview
		// that the typed text no longer begins.
		g->setColor(GREY);
		g->pushTransform();
		g->translate(static_cast<float>(static_cast<int>(m_vPos.x + static_cast<float>(getTextOffsetX()) + getScrollOffset())),
		             static_cast<float>(static_cast<int>(m_vPos.y + static_cast<float>(getTextOffsetY()))), 0);
		g->drawString(font, m_sPreview);
		g->popTransform();
	}
	CBaseUITextbox::drawText(g);
}

ConsoleBoxSuggestionButton::ConsoleBoxSuggestionButton(float xPos, float yPos, float xSize, float ySize, EngineString name,
                                                       EngineString text, EngineString helpText, ConsoleBox *consoleBox)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), std::move(text)), m_consoleBox(consoleBox),
      m_sHelpText(std::move(helpText)) {}

// The help text follows the suggestion after a grey dash, shrunk to fit the entry's width.
void ConsoleBoxSuggestionButton::drawText(Graphics *g) {
	if (m_font == nullptr || m_sText.length() == 0) return;

	if (consolebox_draw_helptext.getBool() && m_sHelpText.length() > 0) {
		// These widths set aside room for the dash and the margins. The lower bounds of 1 keep the
		// division below from meeting a zero width.
		const float w = m_font->getStringWidth("- ");
		const float gap = std::round(static_cast<float>(m_font->getDPI()) / 96.0f * 2.0f * w);
		const float d = static_cast<float>(std::max(1, static_cast<int>(w)));
		const float e = static_cast<float>(std::max(1, static_cast<int>(m_font->getStringWidth(m_sHelpText))));
		const float available = m_consoleBox->getTextbox()->getSize().x - m_fStringWidth - 1.5f * gap - 1.5f * d;
		// Shrinks but does not enlarge. Help text 600 wide with 300 available gets 0.5, and with
		// 900 available it stays at 1. If no room is left, the available width counts as 1, so the
		// scale stays above 0.
		const float f = std::min(1.0f, std::max(1.0f, available) / e);

		g->pushTransform();
		g->scale(f, f, 1);
		// The last term raises the shrunken text by half the height it lost, keeping it centred on
		// the row: a font height of 20 at f = 0.5 gives 5.
		g->translate(static_cast<float>(static_cast<int>(m_vPos.x + m_fStringWidth + 0.5f * f * gap + f * d)),
		             static_cast<float>(static_cast<int>(m_vPos.y + m_vSize.y / 2.0f + m_fStringHeight / 2.0f -
		                                                 (1.0f - f) * m_font->getHeight() / 2.0f)),
		             0);
		g->setColor(GREY);
		g->drawString(m_font, "- ");
		g->translate(f * gap, 0, 0);
		g->drawString(m_font, m_sHelpText);
		g->popTransform();
	}

	// Draws the suggestion itself after the transform has been restored, so it keeps its full size
	// however much the help text shrank.
	CBaseUIButton::drawText(g);
}
