// Folder buttons: the title with its count of matching difficulties, and the collection menu with
// rename and delete (refused for collections read from the main client's file).
#include "songbrowser/RovaUISongBrowserCollectionButton.h"

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "Rova.h"
#include "data/RovaDatabase.h"
#include "play/skin/RovaSkin.h"
#include "resources/KlFont.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaUIContextMenu.h"

// Shows a collection as a carousel folder and runs its menu as a chain of steps. A right click
// opens the first menu, onContextMenu() refills the same menu with a name box or a question, and
// the confirm handlers pass the result to the song browser as action 2 for delete or 3 for rename.
// The collection's name is the key for database lookups, so it has to stay in step with the
// database. Changes to the carousel itself are left to the song browser.
ConVar rova_songbrowser_button_collection_active_color_a("rova_songbrowser_button_collection_active_color_a", 255, FCVAR_NONE);
ConVar rova_songbrowser_button_collection_active_color_r("rova_songbrowser_button_collection_active_color_r", 163, FCVAR_NONE);
ConVar rova_songbrowser_button_collection_active_color_g("rova_songbrowser_button_collection_active_color_g", 240, FCVAR_NONE);
ConVar rova_songbrowser_button_collection_active_color_b("rova_songbrowser_button_collection_active_color_b", 44, FCVAR_NONE);
ConVar rova_songbrowser_button_collection_inactive_color_a("rova_songbrowser_button_collection_inactive_color_a", 255, FCVAR_NONE);
ConVar rova_songbrowser_button_collection_inactive_color_r("rova_songbrowser_button_collection_inactive_color_r", 35, FCVAR_NONE);
ConVar rova_songbrowser_button_collection_inactive_color_g("rova_songbrowser_button_collection_inactive_color_g", 50, FCVAR_NONE);
ConVar rova_songbrowser_button_collection_inactive_color_b("rova_songbrowser_button_collection_inactive_color_b", 143, FCVAR_NONE);

namespace {

// A greyed entry: the separator look, also used for actions the collection refuses.
void greyOut(CBaseUIButton *entry) { entry->setTextColor(0xff888888)->setTextBrightColor(0)->setTextDarkColor(0xff000000); }

// The id -1 matches no action in the click handlers, and the entry is disabled as well.
void addSeparator(RovaUIContextMenu *menu) {
	CBaseUIButton *separator = menu->addButton("---", -1);
	separator->setTextLeft(false);
	separator->setEnabled(false);
	greyOut(separator);
}

}  // namespace

RovaUISongBrowserCollectionButton::RovaUISongBrowserCollectionButton(Rova *app, RovaSongBrowser *songBrowser, CBaseUIScrollView *view,
                                                                     RovaUIContextMenu *contextMenu, float xPos, float yPos, float xSize,
                                                                     float ySize, EngineString name, EngineString collectionName,
                                                                     std::vector<RovaUISongBrowserButton *> children)
    : RovaUISongBrowserButton(app, songBrowser, view, contextMenu, xPos, yPos, xSize, ySize, std::move(name)),
      m_sCollectionName(std::move(collectionName)) {
	// The folder takes over the list, not the buttons in it: they belong to someone else and must
	// outlive their use here.
	m_children = std::move(children);
	// Folders rest further left than a plain button by this share of the view width, 37.5 pixels
	// in a view 1000 wide.
	m_fOffsetPercent = 0.0375f;
}

Color RovaUISongBrowserCollectionButton::getActiveBackgroundColor() const {
	return argbFromSettings(rova_songbrowser_button_collection_active_color_a, rova_songbrowser_button_collection_active_color_r,
	                        rova_songbrowser_button_collection_active_color_g, rova_songbrowser_button_collection_active_color_b);
}

Color RovaUISongBrowserCollectionButton::getInactiveBackgroundColor() const {
	return argbFromSettings(rova_songbrowser_button_collection_inactive_color_a, rova_songbrowser_button_collection_inactive_color_r,
	                        rova_songbrowser_button_collection_inactive_color_g, rova_songbrowser_button_collection_inactive_color_b);
}

// Built anew for each draw, so the count follows the search flags without being told of a change.
EngineString RovaUISongBrowserCollectionButton::buildTitleString() const {
	int count = 0;
	for (const RovaUISongBrowserButton *child : m_children) {
		const std::vector<RovaUISongBrowserButton *> &grandChildren = child->getChildren();
		// A child without children counts as one map by its own flag. For a child with children
		// just theirs count and its own flag is ignored: a set with two matches out of three plus
		// a matching single child gives 3.
		if (grandChildren.empty()) {
			if (child->isSearchMatch()) count++;
			continue;
		}
		for (const RovaUISongBrowserButton *grandChild : grandChildren)
			if (grandChild->isSearchMatch()) count++;
	}
	EngineString title = m_sCollectionName;
	// The singular is used for exactly one, so an empty folder or one without matches reads "(0
	// maps)".
	title.append(EngineString::format(count == 1 ? " (%i map)" : " (%i maps)", count));
	return title;
}

void RovaUISongBrowserCollectionButton::draw(Graphics *g) {
	RovaUISongBrowserButton::draw(g);
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (!m_bVisible || skin == nullptr || m_songBrowserFont == nullptr) return;

	const Vector2 offset = getActualOffset();
	const float innerWidth = m_vSize.x - 2.0f * offset.x;
	const float innerHeight = m_vSize.y - 2.0f * offset.y;
	const float fontHeight = m_songBrowserFont->getHeight();
	// The height is a divisor in the next step, so a font without one draws no title.
	if (fontHeight <= 0.0f) return;
	// Scales the font so that the title takes a fixed share of the inner height, whatever size the
	// font was loaded at.
	const float s = innerHeight * m_fTitleScale / fontHeight;

	g->setColor(m_bSelected ? skin->songSelectActiveTextColor : skin->songSelectInactiveTextColor);
	g->pushTransform();
	g->scale(s, s);
	// The text is indented by 2% of the inner width. Vertically the position is half the scaled
	// text height below the middle: in an inner area 100 high, a title 20 high is placed at 60.
	g->translate(m_vPos.x + offset.x + static_cast<int>(innerWidth * 0.02f), m_vPos.y + offset.y + innerHeight / 2.0f + fontHeight * s / 2.0f);
	g->drawString(m_songBrowserFont, buildTitleString());
	g->popTransform();
}

void RovaUISongBrowserCollectionButton::onSelected(bool wasSelected, bool autoSelectBottomMostChild, bool wasParentSelected) {
	(void)wasSelected, (void)autoSelectBottomMostChild, (void)wasParentSelected;
	// The three flags have no influence, so clicking an already selected folder reports to the
	// song browser again.
	if (m_songBrowser == nullptr) return;
	m_songBrowser->onSelectionChange(this, true);
	// Scrolling comes second, so it starts from the list as the selection change left it.
	m_songBrowser->scrollToSongButton(this, true);
}

void RovaUISongBrowserCollectionButton::onRightMouseUpInside() { triggerContextMenu(engine->getMouse()->getPos()); }

// ---- collection menu --------------------------------------------------------------------------------

bool RovaUISongBrowserCollectionButton::isLegacyCollection() const {
	// Looked up by name at each call instead of being stored. Without a database or a matching
	// name the collection counts as an ordinary one.
	RovaDatabase *database = m_songBrowser != nullptr ? m_songBrowser->getDatabase() : nullptr;
	if (database == nullptr) return false;
	for (const RovaDatabase::Collection &collection : database->getCollections())
		if (collection.name == m_sCollectionName) return collection.isLegacyCollection;
	return false;
}

// Sets the absolute and the relative position to the same point, so the two agree.
void RovaUISongBrowserCollectionButton::placeMenu(Vector2 pos) {
	m_contextMenu->setPos(pos);
	m_contextMenu->setRelPos(pos);
}

void RovaUISongBrowserCollectionButton::triggerContextMenu(Vector2 pos) {
	// Folders of other groupings share this class but stand for no stored collection, so they get
	// no menu.
	if (m_songBrowser == nullptr || m_songBrowser->getCurrentGroupId() != RovaSongBrowser::GROUP_COLLECTIONS) return;
	if (m_contextMenu == nullptr) return;
	const bool legacy = isLegacyCollection();

	placeMenu(pos);
	m_contextMenu->begin(0, true);
	CBaseUIButton *rename = m_contextMenu->addButton("[...]      Rename Collection", 1);
	addSeparator(m_contextMenu);
	CBaseUIButton *remove = m_contextMenu->addButton("[-]         Delete Collection", 2);
	if (legacy) {
		// Grey is just a colour here: the entries stay clickable, and onContextMenu() answers the
		// click with a notification that gives the reason.
		greyOut(rename);
		greyOut(remove);
	}
	m_contextMenu->end(false, false);
	m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaUISongBrowserCollectionButton::onContextMenu));
	// Clamping follows end(), when all entries are in the menu and its size can be judged against
	// the screen.
	RovaUIContextMenu::clampToRightScreenEdge(m_contextMenu);
	RovaUIContextMenu::clampToBottomScreenEdge(m_contextMenu);
}

void RovaUISongBrowserCollectionButton::onContextMenu(EngineString text, int id) {
	(void)text;
	// This test is what actually stops the change, since the menu only paints its entries grey.
	// Ids other than 1 and 2 end here without a message.
	if (isLegacyCollection()) {
		RovaNotificationOverlay *overlay = m_rova != nullptr ? m_rova->getNotificationOverlay() : nullptr;
		if (overlay == nullptr) return;
		if (id == 1) overlay->addNotification("Can't rename collections loaded from rova!", 0xffffff00, false);
		if (id == 2) overlay->addNotification("Can't delete collections loaded from rova!", 0xffffff00, false);
		return;
	}

	if (id == 1) {
		// The next step reuses the open menu where it stands: begin() starts a new set of entries,
		// and placeMenu() is not called again.
		m_contextMenu->begin(0, true);
		CBaseUIButton *title = m_contextMenu->addButton("Enter Collection Name:", -1);
		title->setTextLeft(false);
		title->setEnabled(false);
		addSeparator(m_contextMenu);
		// The box starts with the current name and the caret behind it, so the player can extend
		// the name at once.
		CBaseUITextbox *textbox = m_contextMenu->addTextbox(m_sCollectionName, 1);
		textbox->moveCaretToEnd();
		addSeparator(m_contextMenu);
		const bool touchPlatform = engine->getEnvironment()->getOS() == 4;
		// The platform changes just the wording. This entry carries the same id as the text box,
		// and the handler for this step doesn't look at the id.
		CBaseUIButton *confirm = m_contextMenu->addButton(touchPlatform ? "(Click HERE to confirm)" : "(Press ENTER to confirm.)", 1);
		confirm->setTextLeft(false);
		confirm->setTextColor(0xff555555)->setTextBrightColor(0)->setTextDarkColor(0xff000000);
		m_contextMenu->end(false, false);
		// The handler is exchanged along with the entries, because the ids are used again: 1 meant
		// "rename" in the first menu and belongs to the confirmation here.
		m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaUISongBrowserCollectionButton::onRenameCollectionConfirmed));
		RovaUIContextMenu::clampToRightScreenEdge(m_contextMenu);
		RovaUIContextMenu::clampToBottomScreenEdge(m_contextMenu);
	} else if (id == 2) {
		// Holding shift skips the question and deletes right away.
		if (engine->getKeyboard()->isShiftDown()) {
			deleteCollection();
			return;
		}
		m_contextMenu->begin(0, true);
		m_contextMenu->addButton("Really delete collection?", -1)->setEnabled(false);
		addSeparator(m_contextMenu);
		// "Yes" carries the id that the confirm handler tests for; "No" has -1 and so falls
		// through it without effect.
		m_contextMenu->addButton("Yes", 2)->setTextLeft(false);
		m_contextMenu->addButton("No", -1)->setTextLeft(false);
		m_contextMenu->end(false, false);
		m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaUISongBrowserCollectionButton::onDeleteCollectionConfirmed));
		RovaUIContextMenu::clampToRightScreenEdge(m_contextMenu);
		RovaUIContextMenu::clampToBottomScreenEdge(m_contextMenu);
	}
}

// The database is not touched here; the song browser gets the request. Callers do nothing with
// this button after the call, and it should stay that way, as the browser may rebuild its folders
// in response.
void RovaUISongBrowserCollectionButton::deleteCollection() {
	if (m_songBrowser != nullptr) m_songBrowser->onCollectionFolderAction(this, m_sCollectionName, 2);
}

void RovaUISongBrowserCollectionButton::onDeleteCollectionConfirmed(EngineString text, int id) {
	(void)text;
	if (id == 2) deleteCollection();
}

// A refused rename (legacy, a name already taken, empty) changes nothing, silently.
void RovaUISongBrowserCollectionButton::onRenameCollectionConfirmed(EngineString text, int id) {
	(void)id;
	if (text.length() < 1 || m_songBrowser == nullptr || m_songBrowser->getDatabase() == nullptr) return;
	// The database needs the old name to find the collection, so the member is replaced only after
	// the rename has succeeded.
	if (!m_songBrowser->getDatabase()->renameCollection(m_sCollectionName, text)) return;
	m_sCollectionName = text;
	// The song browser receives the new name, which by now is also the one in the database and in
	// the title.
	m_songBrowser->onCollectionFolderAction(this, m_sCollectionName, 3);
}
