// The popup menu: filling, opening and closing, the entry and Enter reports, and the flip drawing.
#include "ui/RovaUIContextMenu.h"

#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "KeyboardEvent.h"
#include "Mouse.h"
#include "Rect.h"
#include "Rova.h"
#include "gui/CBaseUIContainer.h"
#include "resources/KlFont.h"

namespace {

// Builds a menu from top to bottom with two running counters, m_iYCounter for the height and
// m_iWidthCounter for the widest entry, which end uses to size the entries before it opens the
// menu. A button click or Enter goes through report, which closes the menu and then calls the
// callback. That callback may refill the menu while an old entry is still handling its click, so
// begin moves old entries to a list that update or the destructor deletes. The callback must be
// set after begin, which clears it.
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;

ConVar *gamePauseKey() {
	// The lookup runs once and its result is kept, null included, so the caller checks for null.
	static ConVar *key = convar->getConVarByName("rova_key_game_pause");
	return key;
}

}  // namespace

RovaUIContextMenu::RovaUIContextMenu(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name,
                                     CBaseUIScrollView *parentScrollView)
    : CBaseUIScrollView(xPos, yPos, xSize, ySize, std::move(name)), m_rova(app), m_parentScrollView(parentScrollView) {
	setHorizontalScrolling(false);
	setDrawFrame(false);
	setDrawBackground(false);
	setScrollbarSizeMultiplier(0.5f);
	// This is the element's own flag. isVisible also needs m_bMenuVisible, so the menu appears
	// only after both end and the owner's setVisible(true).
	setVisible(false);
}

RovaUIContextMenu::~RovaUIContextMenu() {
	anim->deleteExistingAnimation(&m_fAnimation);
	// Entries put aside have left the container, so this list is the only place that still deletes
	// them.
	deleteScheduled();
}

int RovaUIContextMenu::margin() const { return static_cast<int>(Rova::getUIScale(m_rova) * 9); }

int RovaUIContextMenu::entryHeight() const {
	const float s = Rova::getUIScale(m_rova);
	// The result is cut to whole pixels: at a UI scale of 1.5 an entry is 45 high, or 57 in the
	// big style.
	return m_bBigStyle ? static_cast<int>(s * 30 * 1.27f) : static_cast<int>(s * 30);
}

// ---- filling --------------------------------------------------------------------------------------

void RovaUIContextMenu::begin(int minimumWidth, bool bigStyle) {
	m_iWidthCounter = minimumWidth;
	m_clickCallback = RovaUIContextMenuClickCallback{};
	m_bBigStyle = bigStyle;
	m_iYCounter = 0;
	setSizeX(static_cast<float>(minimumWidth));

	// The current entries may be running their own click right now: they are only put aside.
	for (CBaseUIElement *element : getContainer()->getElements()) m_scheduledForDeletion.push_back(element);
	// The pointers are saved in the loop above before the container lets go of them; in the other
	// order they would be lost.
	getContainer()->empty();
	clear();
	// The old text box is deleted soon, so a pointer kept here would dangle in onClick and the
	// Enter checks.
	m_containedTextbox = nullptr;
}

RovaUIContextMenuButton *RovaUIContextMenu::addButton(EngineString text, int id) {
	const int m = margin();
	const int height = entryHeight();
	// The text is also passed as the name, which onClick reports. The width of 0 is temporary.
	auto *button = new RovaUIContextMenuButton(m_rova, static_cast<float>(m), static_cast<float>(m + m_iYCounter), 0,
	                                           static_cast<float>(height), text, text, id);
	if (m_bBigStyle && m_rova != nullptr && m_rova->getSubTitleFont() != nullptr) button->setFont(m_rova->getSubTitleFont());
	button->setClickCallback(ButtonClickCallback(this, &RovaUIContextMenu::onClick));

	// Measured after the font is chosen, because the big style may have switched to a different
	// one.
	const float textWidth = button->getFont() != nullptr ? button->getFont()->getStringWidth(text) : 0.0f;
	button->setSizeX(static_cast<float>(static_cast<int>(Rova::getUIScale(m_rova) * 3) * 2) + textWidth);
	button->setTextLeft(true);
	button->setDrawFrame(false);
	button->setDrawBackground(false);
	getContainer()->addBaseUIElement(button);

	// The menu only grows here. At UI scale 1 a text 100 wide gives a button of 106 and, with two
	// margins of 9, a menu of 124, unless it is already wider.
	if (m * 2 + button->getSize().x > m_iWidthCounter) {
		m_iWidthCounter = static_cast<int>(m * 2 + button->getSize().x);
		setSizeX(static_cast<float>(m_iWidthCounter));
	}
	m_iYCounter += height;
	setSizeY(static_cast<float>(m_iYCounter + m * 2));
	return button;
}

RovaUIContextMenuTextbox *RovaUIContextMenu::addTextbox(EngineString text, int id) {
	const int m = margin();
	const int height = entryHeight();
	// A text box never widens the menu; end stretches it to the width set by begin's minimum or by
	// the widest button.
	auto *textbox = new RovaUIContextMenuTextbox(static_cast<float>(m), static_cast<float>(m + m_iYCounter), 0,
	                                             static_cast<float>(height), text, id);
	textbox->setText(text);
	if (m_bBigStyle && m_rova != nullptr && m_rova->getSubTitleFont() != nullptr) textbox->setFont(m_rova->getSubTitleFont());
	textbox->setActive(true); // typing goes into it at once
	getContainer()->addBaseUIElement(textbox);

	m_iYCounter += height;
	setSizeY(static_cast<float>(m_iYCounter + m * 2));
	m_containedTextbox = textbox;
	return textbox;
}

// Call this after the last entry is added: later ones would miss the common width. The clamp works
// with the position the menu has now, so moving it afterwards does not fit it again.
void RovaUIContextMenu::end(bool invertAnimation, bool clampUnderflowAndOverflowAndEnableScrollingIfNecessary) {
	m_bInvertAnimation = invertAnimation;
	m_bClampUnderflowAndOverflowAndEnableScrollingIfNecessary = clampUnderflowAndOverflowAndEnableScrollingIfNecessary;

	const int m = margin();
	for (CBaseUIElement *element : getContainer()->getElements()) element->setSizeX(static_cast<float>(m_iWidthCounter - m * 2));

	// Clears the scrolling that an earlier, clamped fill may have left on.
	setVerticalScrolling(false);
	if (clampUnderflowAndOverflowAndEnableScrollingIfNecessary) {
		if (m_vPos.y < 0) {
			const float overflow = -m_vPos.y;
			setRelPosY(0);
			setPosY(0);
			// The part above the screen is cut off and the bottom edge stays put: y -40 with
			// height 300 becomes y 0 with height 260.
			setSizeY(m_vSize.y - overflow);
			setVerticalScrolling(true);
		}
		const int screenHeight = static_cast<int>(m_rova != nullptr ? m_rova->getScreenSize().y : engine->getScreenSize().y);
		if (m_vPos.y + m_vSize.y > screenHeight) {
			// Leaves one pixel free: on a screen 720 high, a menu at y 500 gets height 219 and
			// ends at 719.
			setSizeY(screenHeight - m_vPos.y - 1);
			setVerticalScrolling(true);
		}
	}
	setScrollSizeToContent(5);

	setMenuVisible(true);

	// Just above 0, because draw flips only while the value lies strictly between 0 and 1.
	m_fAnimation = 0.001f;
	anim->moveQuartOut(&m_fAnimation, 1.0f, 0.15f, 0.0f, true);
}

// Closing throws the size away and opening does not restore it, so a closed menu has to be filled
// again before it is shown.
void RovaUIContextMenu::setMenuVisible(bool visible) {
	m_bMenuVisible = visible;
	// A closed menu shrinks so the parent no longer counts it.
	if (!visible) setSize(1, 1);
	if (m_parentScrollView != nullptr) m_parentScrollView->setScrollSizeToContent(5);
}

void RovaUIContextMenu::clampToBottomScreenEdge(RovaUIContextMenu *menu) {
	const int height = static_cast<int>(menu->m_rova != nullptr ? menu->m_rova->getScreenSize().y : engine->getScreenSize().y);
	if (menu->getRelPos().y + menu->getSize().y > height) {
		// A menu 200 high on a screen 720 high moves to y 519, one pixel clear of the edge.
		const float y = static_cast<float>(static_cast<int>(height - menu->getSize().y - 1));
		menu->setRelPosY(y);
		menu->setPosY(y);
	}
}

void RovaUIContextMenu::clampToRightScreenEdge(RovaUIContextMenu *menu) {
	const int width = static_cast<int>(menu->m_rova != nullptr ? menu->m_rova->getScreenSize().x : engine->getScreenSize().x);
	if (menu->getRelPos().x + menu->getSize().x > width) {
		const float x = static_cast<float>(static_cast<int>(width - menu->getSize().x - 1));
		menu->setRelPosX(x);
		menu->setPosX(x);
	}
}

// ---- reports ----------------------------------------------------------------------------------------

void RovaUIContextMenu::report(EngineString text, int id) {
	// Closing comes first: done after the callback, it would shut a menu that the callback had
	// just refilled and opened.
	setMenuVisible(false);
	// A copy: the callback may begin a new fill, which drops the stored one.
	const RovaUIContextMenuClickCallback callback = m_clickCallback;
	if (callback) callback(std::move(text), id);
}

void RovaUIContextMenu::onClick(CBaseUIButton *button) {
	// The cast holds because only addButton connects this handler, and it creates just this button
	// type.
	const int id = static_cast<RovaUIContextMenuButton *>(button)->getID();
	// With a text box present, each button reports the typed text instead of its own, along with
	// its own id, so a button can confirm the input.
	report(m_containedTextbox != nullptr ? m_containedTextbox->getText() : button->getName(), id);
}

void RovaUIContextMenu::onHitEnter(RovaUIContextMenuTextbox *textbox) { report(textbox->getText(), textbox->getID()); }

// ---- frame ----------------------------------------------------------------------------------------

void RovaUIContextMenu::deleteScheduled() {
	for (CBaseUIElement *element : m_scheduledForDeletion) delete element;
	m_scheduledForDeletion.clear();
}

void RovaUIContextMenu::update(bool *propagateClicks) {
	if (isVisible()) {
		// If an entry's click runs inside this call and refills the menu, the clicked entry stays
		// alive until deleteScheduled below, after the base class is done with it.
		CBaseUIScrollView::update(propagateClicks);

		if (m_containedTextbox != nullptr && m_containedTextbox->hitEnter()) onHitEnter(m_containedTextbox);

		// The wheel scrolls the menu and not what lies under it.
		if (m_bClampUnderflowAndOverflowAndEnableScrollingIfNecessary && isMouseInside()) engine->getMouse()->resetWheelDelta();
	}
	// Entries put aside by begin are deleted here, whether or not the menu is open.
	deleteScheduled();
}

void RovaUIContextMenu::onKeyDown(KeyboardEvent &e) {
	if (!isVisible()) return;
	CBaseUIScrollView::onKeyDown(e);

	// Enter is taken even if the base call consumed the event; Escape and the pause key close the
	// menu only if it did not.
	if (m_containedTextbox != nullptr && e.getKeyCode() == KEY_ENTER) {
		e.consume();
		onHitEnter(m_containedTextbox);
		return;
	}
	if (!e.isConsumed() && (e.getKeyCode() == KEY_ESCAPE || (gamePauseKey() != nullptr && e.getKeyCode() == gamePauseKey()->getInt()))) {
		e.consume();
		setMenuVisible(false);
	}
}

void RovaUIContextMenu::onKeyUp(KeyboardEvent &e) {
	if (isVisible()) CBaseUIScrollView::onKeyUp(e);
}

void RovaUIContextMenu::onChar(KeyboardEvent &e) {
	if (isVisible()) CBaseUIScrollView::onChar(e);
}

void RovaUIContextMenu::onMouseDownOutside() {
	CBaseUIScrollView::onMouseDownOutside();
	setMenuVisible(false);
}

void RovaUIContextMenu::onMoved() {
	CBaseUIScrollView::onMoved();
	// Keeps the relative position equal to the absolute one, which the clamp functions rely on
	// when they compare it with the screen size.
	setRelPos(m_vPos.x, m_vPos.y);
}

void RovaUIContextMenu::onResized() { CBaseUIScrollView::onResized(); }

void RovaUIContextMenu::draw(Graphics *g) {
	if (!isVisible()) return;

	const bool flipping = m_fAnimation > 0.0f && m_fAnimation < 1.0f;
	if (flipping) {
		// The scene's rectangle is centred on the menu's top edge, or on its bottom edge when
		// inverted. For y 100 and height 200 it spans 0 to 200, or 200 to 400.
		g->push3DScene(Rect(m_vPos.x, m_bInvertAnimation ? m_vPos.y + m_vSize.y / 2 : m_vPos.y - m_vSize.y / 2, m_vSize.x, m_vSize.y));
		// The angle runs from nearly 90 degrees, edge on, through 45 at half way to 0.
		g->rotate3DScene((m_bInvertAnimation ? 1.0f : -1.0f) * (1.0f - m_fAnimation) * 90.0f, 0, 0);
	}

	g->setColor(0xff222222);
	g->setAlpha(m_fAnimation);
	g->fillRect(static_cast<int>(m_vPos.x + 1), static_cast<int>(m_vPos.y + 1), static_cast<int>(m_vSize.x - 1), static_cast<int>(m_vSize.y - 1));

	g->setColor(0xffffffff);
	// Squaring makes the frame lag behind the background: at 0.5 its alpha is 0.25.
	g->setAlpha(m_fAnimation * m_fAnimation);
	g->drawRect(static_cast<int>(m_vPos.x), static_cast<int>(m_vPos.y), static_cast<int>(m_vSize.x), static_cast<int>(m_vSize.y));

	CBaseUIScrollView::draw(g);

	// Uses the value stored at the top, so each push has its pop.
	if (flipping) g->pop3DScene();
}

// ---- entries ------------------------------------------------------------------------------------------

RovaUIContextMenuButton::RovaUIContextMenuButton(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name,
                                                 EngineString text, int id)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), std::move(text)), m_rova(app), m_iID(id) {}

void RovaUIContextMenuButton::update(bool *propagateClicks) {
	CBaseUIButton::update(propagateClicks);
	m_tooltip.afterUpdate(m_rova, isMouseInside());
}
