// Set and difficulty buttons: layout after the thumbnail box, the thumbnail fade-in, the texts,
// the grade, the stars, the indent of an open set's difficulties and the collection menu.
#include "songbrowser/RovaUISongBrowserSongButton.h"

#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Mouse.h"
#include "Rova.h"
#include "data/RovaBackgroundImageCache.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDatabaseBeatmapStarCalculator.h"
#include "gui/CBaseUIScrollView.h"
#include "play/RovaScore.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISongBrowserCollectionButton.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaUIContextMenu.h"

// Turning this off skips only the picture. updateLayout still reserves the thumbnail box for skins
// of version 2.2 and up, so the texts and the grade stay where they are.
ConVar rova_draw_songbrowser_thumbnails("rova_draw_songbrowser_thumbnails", true, FCVAR_NONE);
ConVar rova_songbrowser_thumbnail_delay("rova_songbrowser_thumbnail_delay", 0.1f, FCVAR_NONE);
// A duration of zero or less switches the fade off: no start time is recorded and a ready image is
// drawn at full alpha at once.
ConVar rova_songbrowser_thumbnail_fade_in_duration("rova_songbrowser_thumbnail_fade_in_duration", 0.1f, FCVAR_NONE);
// These four channels, 0 to 255 each, colour the unselected difficulties of an open set.
// getInactiveBackgroundColor reads them on every call, so a change shows without rebuilding the
// buttons.
ConVar rova_songbrowser_button_difficulty_inactive_color_a("rova_songbrowser_button_difficulty_inactive_color_a", 255, FCVAR_NONE);
ConVar rova_songbrowser_button_difficulty_inactive_color_r("rova_songbrowser_button_difficulty_inactive_color_r", 0, FCVAR_NONE);
ConVar rova_songbrowser_button_difficulty_inactive_color_g("rova_songbrowser_button_difficulty_inactive_color_g", 150, FCVAR_NONE);
ConVar rova_songbrowser_button_difficulty_inactive_color_b("rova_songbrowser_button_difficulty_inactive_color_b", 236, FCVAR_NONE);

namespace {

const ConVarRef rova_debug("rova_debug");
const ConVarRef rova_scores_enabled("rova_scores_enabled");
const ConVarRef rova_songbrowser_dynamic_star_recalc("rova_songbrowser_dynamic_star_recalc");

// Changes text colours only. An entry greyed this way still takes clicks unless the caller also
// disables it, and the remove entries of the collection menu depend on that.
void greyed(CBaseUIButton *entry, Color color) { entry->setTextColor(color)->setTextBrightColor(0)->setTextDarkColor(0xff000000); }

// The separator has id -1, which none of the click handlers here act on as a choice of their own,
// and it is disabled as well.
void addSeparator(RovaUIContextMenu *menu) {
	CBaseUIButton *separator = menu->addButton("---", -1);
	separator->setTextLeft(false);
	separator->setEnabled(false);
	greyed(separator, 0xff888888);
}

// Replaces the alpha of the colour rather than multiplying it. The product is cut to a whole
// number and then clamped: 0.5 gives 127, 0.2 gives 51, and 1.2 gives 255 instead of overflowing
// the channel.
Color withAlpha(Color c, float alpha) {
	return COLOR(std::clamp(static_cast<int>(alpha * 255.0f), 0, 255), COLOR_GET_Ri(c), COLOR_GET_Gi(c), COLOR_GET_Bi(c));
}

// Compares by hash, so a difficulty counts as held whichever entry carries it. A collection
// without entries holds nothing.
bool collectionHolds(const RovaDatabase::Collection &collection, const Md5HexDigest &md5) {
	for (const RovaDatabase::CollectionEntry &entry : collection.entries)
		if (entry.md5hash == md5) return true;
	return false;
}

}  // namespace

// ---- set button -----------------------------------------------------------------------------------

RovaUISongBrowserSongButton::RovaUISongBrowserSongButton(Rova *app, RovaSongBrowser *songBrowser, CBaseUIScrollView *view,
                                                         RovaUIContextMenu *contextMenu, float xPos, float yPos, float xSize, float ySize,
                                                         EngineString name)
    : RovaUISongBrowserButton(app, songBrowser, view, contextMenu, xPos, yPos, xSize, ySize, std::move(name)) {}

// The set button creates its difficulty buttons with zero size and passes itself as their parent.
// They keep that raw pointer, so they must not outlive it; the destructor deletes them.
RovaUISongBrowserSongButton::RovaUISongBrowserSongButton(Rova *app, RovaSongBrowser *songBrowser, CBaseUIScrollView *view,
                                                         RovaUIContextMenu *contextMenu, float xPos, float yPos, float xSize, float ySize,
                                                         EngineString name, RovaDatabaseBeatmap *set)
    : RovaUISongBrowserButton(app, songBrowser, view, contextMenu, xPos, yPos, xSize, ySize, std::move(name)), m_databaseBeatmap(set) {
	m_bHideIfSelected = true;
	if (set != nullptr)
		for (RovaDatabaseBeatmap *difficulty : set->getDifficulties())
			m_children.push_back(
			    new RovaUISongBrowserSongDifficultyButton(app, songBrowser, view, contextMenu, 0, 0, 0, 0, "", difficulty, this));
	// The children are still in the order of the set here, because sorting first happens in update
	// or onSelected. The texts chosen now may therefore be replaced on the first update. Without
	// children this call returns at once.
	updateRepresentativeDatabaseBeatmap();
	updateLayout();
}

RovaUISongBrowserSongButton::~RovaUISongBrowserSongButton() {
	for (RovaUISongBrowserButton *child : m_children) delete child;
	m_children.clear();
}

// Works out where the text and the grade begin, measured from the inner left edge. The draw
// methods only read these two offsets, so a change of size, skin or grade shows in them only after
// this has run again.
void RovaUISongBrowserSongButton::updateLayout() {
	RovaUISongBrowserButton::updateLayout();
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin == nullptr) return;
	const Vector2 offset = getActualOffset();
	const float iw = m_vSize.x - 2.0f * offset.x, ih = m_vSize.y - 2.0f * offset.y;
	const float gw = m_bHasGrade ? getGradeWidth() : 0.0f;
	m_fTextXOffset = m_fGradeXOffset = 0.0f;
	// Below version 2.2 there is no thumbnail box, and the text follows the grade directly. With
	// an inner width of 1000 and a grade 40 wide, the text starts at 80.
	if (skin->version < 2.2f) {
		m_fTextXOffset = gw + 0.04f * iw;
		if (m_bHasGrade) m_fGradeXOffset = gw / 2.0f;
	} else {
		// The box is 4:3 and must match the one in drawBeatmapBackgroundThumbnail, or the picture
		// would run into the text. With an inner size of 1000 by 90 and a grade 40 wide, the box
		// is about 120 wide, the grade starts at 132.5 and the text at 180.
		const float tw = ih * 1.333333f;
		m_fTextXOffset = gw + 0.02f * iw + tw;
		m_fGradeXOffset = tw + 0.0125f * iw;
	}
}

void RovaUISongBrowserSongButton::sortChildren() { RovaSongBrowser::sortButtons(m_children, RovaSongBrowser::SORT_BY_DIFFICULTY); }

// Walks from the end, so once sortChildren has run the hardest matching difficulty wins. The texts
// are copied only when the choice changes. If no child matches the search, the previous choice and
// its texts stay.
void RovaUISongBrowserSongButton::updateRepresentativeDatabaseBeatmap() {
	if (m_databaseBeatmap == nullptr || m_children.empty()) return;
	for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
		if (!(*it)->isSearchMatch()) continue;
		RovaDatabaseBeatmap *difficulty = (*it)->getDatabaseBeatmap();
		if (difficulty != m_representativeDatabaseBeatmap) {
			m_representativeDatabaseBeatmap = difficulty;
			if (difficulty != nullptr) {
				m_sTitle = difficulty->title;
				m_sArtist = difficulty->artist;
				m_sMapper = difficulty->creator;
			}
		}
		return;
	}
}

void RovaUISongBrowserSongButton::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	RovaUISongBrowserButton::update(propagateClicks);
	if (!m_children.empty()) {
		// Sorting has to come first, because the representative is picked by position from the end
		// of the list. Doing both on each visible update lets the thumbnail and texts follow a
		// changed search. Difficulty buttons have no children and skip this.
		sortChildren();
		updateRepresentativeDatabaseBeatmap();
	}
}

void RovaUISongBrowserSongButton::draw(Graphics *g) {
	RovaUISongBrowserButton::draw(g);
	if (!m_bVisible) return;
	if (m_representativeDatabaseBeatmap != nullptr && m_rova != nullptr && m_rova->getBackgroundImageCache() != nullptr)
		drawBeatmapBackgroundThumbnail(g, m_rova->getBackgroundImageCache()->getLoadBackgroundImage(m_representativeDatabaseBeatmap));
	drawTitle(g, 1.0f, false);
	drawSubTitle(g, 1.0f, false);
}

void RovaUISongBrowserSongButton::drawBeatmapBackgroundThumbnail(Graphics *g, Image *image) {
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	// The same version limit as in updateLayout: an older skin has no space reserved for the
	// picture.
	if (!rova_draw_songbrowser_thumbnails.getBool() || skin == nullptr || skin->version < 2.2f) return;

	const float now = static_cast<float>(engine->getTime());
	const float duration = rova_songbrowser_thumbnail_fade_in_duration.getFloat();
	float alpha = 1.0f;
	// As long as the image is missing or not ready, each draw moves the start time forward. The
	// fade therefore counts from the last draw without a picture. An image that is ready on the
	// very first draw leaves the start time at 0 and appears without a fade.
	if (image == nullptr || !image->isReady()) {
		if (duration > 0.0f) m_fThumbnailFadeInTime = now;
		return;
	}
	if (duration > 0.0f && m_fThumbnailFadeInTime > 0.0f && now > m_fThumbnailFadeInTime) {
		// Eases out, quick at first and slow at the end. With a duration of 0.1, half of it gone
		// gives t = 0.5 and alpha = 1 - 0.5 * 0.5 = 0.75. The clamp holds alpha at 1 once the
		// duration is over.
		const float t = std::clamp((now - m_fThumbnailFadeInTime) / duration, 0.0f, 1.0f);
		alpha = 1.0f - (1.0f - t) * (1.0f - t);
	}

	const Vector2 offset = getActualOffset();
	const float px = m_vPos.x + offset.x, py = m_vPos.y + offset.y;
	const float ih = m_vSize.y - 2.0f * offset.y;
	const float tw = ih * 1.333333f;
	// The image is scaled to fill the box and then enlarged by 5 percent, so it reaches past the
	// edges. The clip rectangle below cuts off the excess.
	const float scale = Rova::getImageScaleToFillResolution(image, Vector2(tw, ih)) * 1.05f;
	g->setColor(withAlpha(0xffffffff, alpha));
	g->pushTransform();
	g->scale(scale, scale);
	g->translate(px + std::round(tw / 2.0f), py + std::round(ih / 2.0f));
	// The clip is slightly larger than the box: for an inner height of 100 the box is 133.3 wide,
	// and the clip is 138 by 102, starting 2 to the left and 1 below the top. It must be popped
	// after the image, or it would cut off whatever is drawn next.
	const Rect clip(px - 2.0f, py + 1.0f, static_cast<float>(static_cast<int>(tw) + 5), ih + 2.0f);
	g->pushClipRect(clip);
	g->drawImage(image);
	g->popClipRect();
	g->popTransform();
	if (rova_debug.getBool(false)) {
		g->setColor(0xffffff00);
		g->drawRect(static_cast<int>(clip.minX), static_cast<int>(clip.minY), static_cast<int>(clip.maxX - clip.minX),
		            static_cast<int>(clip.maxY - clip.minY));
	}
}

void RovaUISongBrowserSongButton::drawTitle(Graphics *g, float deselectedAlpha, bool forceSelectedStyle) {
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin == nullptr || m_songBrowserFont == nullptr || m_songBrowserFont->getHeight() <= 0.0f) return;
	const Vector2 offset = getActualOffset();
	const float ih = m_vSize.y - 2.0f * offset.y, fh = m_songBrowserFont->getHeight();
	// Scales the font so that its height becomes the title's share of the inner height, whatever
	// size it was loaded at. With an inner height of 100 the title is 22 high and is placed at 7.5
	// + 22 = 29.5 from the inner top.
	const float st = ih * m_fTitleScale / fh;
	g->setColor(m_bSelected || forceSelectedStyle ? skin->songSelectActiveTextColor : withAlpha(skin->songSelectInactiveTextColor, deselectedAlpha));
	g->pushTransform();
	g->scale(st, st);
	g->translate(m_vPos.x + offset.x + m_fTextXOffset, m_vPos.y + offset.y + ih * m_fTextTopPercent + st * fh);
	g->drawString(m_songBrowserFont, m_sTitle);
	g->popTransform();
}

void RovaUISongBrowserSongButton::drawSubTitle(Graphics *g, float deselectedAlpha, bool forceSelectedStyle) {
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin == nullptr || m_songBrowserFont == nullptr || m_songBrowserFont->getHeight() <= 0.0f) return;
	const Vector2 offset = getActualOffset();
	const float ih = m_vSize.y - 2.0f * offset.y, fh = m_songBrowserFont->getHeight();
	// The lower end of the title line, from which the next line is measured. With an inner height
	// of 100 this is 29.5; adding the gap of 7.5 and 0.85 of the text height of 14 places this
	// line at 48.9. The difficulty button's draw repeats this sum to place its name below.
	const float y1 = m_vPos.y + offset.y + ih * m_fTextTopPercent + ih * m_fTitleScale;
	const float ss = ih * m_fSubTitleScale / fh;
	EngineString text = m_sArtist;
	text.append(" // ");
	text.append(m_sMapper);
	g->setColor(m_bSelected || forceSelectedStyle ? skin->songSelectActiveTextColor : withAlpha(skin->songSelectInactiveTextColor, deselectedAlpha));
	g->pushTransform();
	g->scale(ss, ss);
	g->translate(m_vPos.x + offset.x + m_fTextXOffset, y1 + ih * m_fLineGapPercent + 0.85f * ss * fh);
	g->drawString(m_songBrowserFont, text);
	g->popTransform();
}

RovaSkinImage *RovaUISongBrowserSongButton::getGradeImage() const {
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin == nullptr) return nullptr;
	// Every value outside 0 to 6, including the initial 7, falls through to the D image. This
	// method therefore cannot tell that there is no grade; callers have to check m_bHasGrade.
	switch (m_iGrade) {
		case 0: return skin->rankingXHSmall;
		case 1: return skin->rankingSHSmall;
		case 2: return skin->rankingXSmall;
		case 3: return skin->rankingSSmall;
		case 4: return skin->rankingASmall;
		case 5: return skin->rankingBSmall;
		case 6: return skin->rankingCSmall;
		default: return skin->rankingDSmall;
	}
}

// Fits the raw image size into the full inner width and 45 percent of the inner height.
// getGradeWidth and drawGrade both build on this scale, so the space reserved for the grade and
// its drawn size agree.
float RovaUISongBrowserSongButton::getGradeScale() const {
	RovaSkinImage *image = getGradeImage();
	if (image == nullptr) return 0.0f;
	const Vector2 offset = getActualOffset();
	const float iw = m_vSize.x - 2.0f * offset.x, ih = m_vSize.y - 2.0f * offset.y;
	return Rova::getImageScaleToFitResolution(image->getSizeBaseRaw(), Vector2(iw, ih * m_fGradeScale));
}

float RovaUISongBrowserSongButton::getGradeWidth() const {
	RovaSkinImage *image = getGradeImage();
	return image != nullptr ? image->getSizeBaseRaw().x * getGradeScale() : 0.0f;
}

void RovaUISongBrowserSongButton::drawGrade(Graphics *g) {
	RovaSkinImage *image = getGradeImage();
	if (image == nullptr) return;
	const Vector2 offset = getActualOffset();
	const float scale = getGradeScale();
	const float ih = m_vSize.y - 2.0f * offset.y;
	g->setColor(0xffffffff);
	// Half the drawn width is added because the position given is the centre of the image, while
	// m_fGradeXOffset is a left edge.
	image->drawRaw(g, Vector2(m_vPos.x + offset.x + m_fGradeXOffset + image->getSizeBaseRaw().x * scale / 2.0f, m_vPos.y + offset.y + ih / 2.0f),
	               scale);
}

void RovaUISongBrowserSongButton::onSelected(bool wasSelected, bool autoSelectBottomMostChild, bool wasParentSelected) {
	(void)wasParentSelected;
	// Sorted before anything is selected, because the loop at the end takes the last matching
	// child as the hardest one.
	sortChildren();
	// updateGrade is declared on the song button and not on the common base that the list holds,
	// hence the cast. The grades are refreshed here because the difficulties are about to take the
	// set's place.
	for (RovaUISongBrowserButton *child : m_children)
		if (auto *difficulty = dynamic_cast<RovaUISongBrowserSongButton *>(child)) difficulty->updateGrade();
	if (m_songBrowser != nullptr) m_songBrowser->onSelectionChange(this, false);
	if (!autoSelectBottomMostChild) return;
	// Only one child is selected, the hardest that matches the search. If none matches, the set
	// stays selected without a selected difficulty.
	for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
		if ((*it)->isSearchMatch()) {
			(*it)->select(true, false, wasSelected);
			break;
		}
	}
}

void RovaUISongBrowserSongButton::onRightMouseUpInside() { triggerContextMenu(engine->getMouse()->getPos()); }

// ---- collection menu ------------------------------------------------------------------------------

EngineString RovaUISongBrowserSongButton::selectedCollectionName() const {
	if (m_songBrowser == nullptr) return "";
	// The first selected folder decides, even if more than one reports being selected.
	for (RovaUISongBrowserCollectionButton *folder : m_songBrowser->getCollectionFolders())
		if (folder->isSelected()) return folder->getCollectionName();
	return "";
}

bool RovaUISongBrowserSongButton::holdsLegacyEntryOfSelectedCollection() const {
	if (m_songBrowser == nullptr || m_databaseBeatmap == nullptr) return false;
	const EngineString name = selectedCollectionName();
	if (name.length() == 0) return false;
	for (const RovaDatabase::Collection &collection : m_songBrowser->getDatabase()->getCollections()) {
		if (!(collection.name == name)) continue;
		// For a single difficulty the first entry with its hash settles the answer. For a set, one
		// legacy entry among its difficulties is enough, so a set of three with a single legacy
		// entry counts as legacy as a whole.
		if (!m_databaseBeatmap->isSet()) {
			for (const RovaDatabase::CollectionEntry &entry : collection.entries)
				if (entry.md5hash == m_databaseBeatmap->md5hash) return entry.isLegacyEntry;
			return false;
		}
		for (const RovaDatabase::CollectionEntry &entry : collection.entries)
			for (const RovaDatabaseBeatmap *difficulty : m_databaseBeatmap->getDifficulties())
				if (entry.md5hash == difficulty->md5hash && entry.isLegacyEntry) return true;
		return false;
	}
	return false;
}

void RovaUISongBrowserSongButton::placeMenu(Vector2 pos) {
	m_contextMenu->setPos(pos);
	m_contextMenu->setRelPos(pos);
}

void RovaUISongBrowserSongButton::triggerContextMenu(Vector2 pos) {
	if (m_contextMenu == nullptr) return;
	// A set button offers only the set entries. A difficulty button offers both kinds, and
	// onContextMenu works out which set is meant.
	const bool holdsDifficulty = m_databaseBeatmap != nullptr && !m_databaseBeatmap->isSet();
	const bool inCollections = m_songBrowser != nullptr && m_songBrowser->getCurrentGroupId() == RovaSongBrowser::GROUP_COLLECTIONS;
	placeMenu(pos);
	m_contextMenu->begin(0, true);
	// The ids carry the choice through the menus: 1 adds the difficulty, 2 adds the set, 3 removes
	// the difficulty and 4 removes the set.
	if (holdsDifficulty) m_contextMenu->addButton("[+]         Add to Collection", 1);
	m_contextMenu->addButton("[+Set]   Add to Collection", 2);
	if (inCollections) {
		addSeparator(m_contextMenu);
		const bool legacy = holdsLegacyEntryOfSelectedCollection();
		std::vector<CBaseUIButton *> removes;
		if (holdsDifficulty) removes.push_back(m_contextMenu->addButton("[-]          Remove from Collection", 3));
		removes.push_back(m_contextMenu->addButton("[-Set]    Remove from Collection", 4));
		// The remove entries are greyed but not disabled, so that a click still reaches
		// onContextMenu, which then explains in a notification why the entry can't be removed.
		if (legacy)
			for (CBaseUIButton *entry : removes) greyed(entry, 0xff888888);
	}
	m_contextMenu->end(false, false);
	m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaUISongBrowserSongButton::onContextMenu));
	RovaUIContextMenu::clampToRightScreenEdge(m_contextMenu);
	RovaUIContextMenu::clampToBottomScreenEdge(m_contextMenu);
}

void RovaUISongBrowserSongButton::onContextMenu(EngineString text, int id) {
	if (m_songBrowser == nullptr) return;
	if (id == 1 || id == 2) {
		m_contextMenu->begin(0, true);
		// Doubling and negating the id keeps the choice between difficulty and set: 1 becomes -2
		// and 2 becomes -4. Neither clashes with the ids of the existing collections listed below
		// or with the -1 of separators.
		m_contextMenu->addButton("[+]   Create new Collection?", -2 * id);
		const std::vector<RovaDatabase::Collection> &collections = m_songBrowser->getDatabase()->getCollections();
		if (!collections.empty()) addSeparator(m_contextMenu);
		// What "add the set" adds: the button's set, the parent's set of two or more, else the difficulty.
		std::vector<const RovaDatabaseBeatmap *> added;
		if (m_databaseBeatmap != nullptr) {
			const RovaDatabaseBeatmap *set = m_databaseBeatmap->isSet() ? m_databaseBeatmap : nullptr;
			if (set == nullptr) {
				auto *self = dynamic_cast<RovaUISongBrowserSongDifficultyButton *>(this);
				RovaUISongBrowserSongButton *parent = self != nullptr ? self->getParentSetButton() : nullptr;
				RovaDatabaseBeatmap *parentSet = parent != nullptr ? parent->getDatabaseBeatmap() : nullptr;
				// Only the set entry widens the choice to the parent's set. With id 1 a difficulty
				// inside a set still adds just itself.
				if (id == 2 && parentSet != nullptr && parentSet->getDifficulties().size() >= 2) set = parentSet;
			}
			if (set != nullptr)
				added.assign(set->getDifficulties().begin(), set->getDifficulties().end());
			else
				added.push_back(m_databaseBeatmap);
		}
		for (const RovaDatabase::Collection &collection : collections) {
			CBaseUIButton *entry = m_contextMenu->addButton(collection.name, id);
			// A collection is closed to clicks only if it already holds everything that would be
			// added. If it has two of three difficulties it stays open, so the third can still be
			// added. With nothing to add, no collection is greyed.
			bool holdsAll = !added.empty();
			for (const RovaDatabaseBeatmap *difficulty : added)
				if (!collectionHolds(collection, difficulty->md5hash)) holdsAll = false;
			if (holdsAll) {
				entry->setEnabled(false);
				greyed(entry, 0xff555555);
			}
		}
		m_contextMenu->end(false, true);
		m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaUISongBrowserSongButton::onAddToCollectionSelected));
		RovaUIContextMenu::clampToRightScreenEdge(m_contextMenu);
		RovaUIContextMenu::clampToBottomScreenEdge(m_contextMenu);
		return;
	}
	if (id == 3 || id == 4) {
		// Checked again at the click, since the greyed entries remain clickable. A legacy entry
		// ends here with a message and never reaches the song browser.
		if (holdsLegacyEntryOfSelectedCollection()) {
			if (m_rova != nullptr && m_rova->getNotificationOverlay() != nullptr)
				m_rova->getNotificationOverlay()->addNotification(
				    id == 3 ? "Can't remove collection entry loaded from rova!" : "Can't remove collection set loaded from rova!", 0xffffff00, false);
			return;
		}
		m_songBrowser->onSongButtonCollectionAction(this, text, id);
	}
}

void RovaUISongBrowserSongButton::onAddToCollectionSelected(EngineString text, int id) {
	if (id == -2 || id == -4) {
		m_contextMenu->begin(0, true);
		CBaseUIButton *label = m_contextMenu->addButton("Enter Collection Name:", -1);
		label->setTextLeft(false);
		label->setEnabled(false);
		addSeparator(m_contextMenu);
		// The text box and the confirm button below share the id, so either way of confirming
		// arrives at onCreateCollectionConfirmed with the same -2 or -4.
		m_contextMenu->addTextbox("", id);
		addSeparator(m_contextMenu);
		const bool touch = engine->getEnvironment()->getOS() == 4;
		CBaseUIButton *confirm = m_contextMenu->addButton(touch ? "(Click HERE to confirm)" : "(Press ENTER to confirm.)", id);
		confirm->setTextLeft(false);
		greyed(confirm, 0xff555555);
		m_contextMenu->end(false, false);
		m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaUISongBrowserSongButton::onCreateCollectionConfirmed));
		RovaUIContextMenu::clampToRightScreenEdge(m_contextMenu);
		RovaUIContextMenu::clampToBottomScreenEdge(m_contextMenu);
		return;
	}
	// An existing collection was chosen: its entry was labelled with the collection's name and
	// given id 1 or 2, and both are handed on to the song browser.
	if (m_songBrowser != nullptr) m_songBrowser->onSongButtonCollectionAction(this, text, id);
}

void RovaUISongBrowserSongButton::onCreateCollectionConfirmed(EngineString text, int id) {
	// The negative id is passed on unchanged, so the song browser can tell a new collection for
	// the difficulty (-2) from one for the set (-4). Other ids, such as the -1 of the label, are
	// ignored.
	if ((id == -2 || id == -4) && m_songBrowser != nullptr) m_songBrowser->onSongButtonCollectionAction(this, text, id);
}

// ---- difficulty button ----------------------------------------------------------------------------

RovaUISongBrowserSongDifficultyButton::RovaUISongBrowserSongDifficultyButton(Rova *app, RovaSongBrowser *songBrowser, CBaseUIScrollView *view,
                                                                             RovaUIContextMenu *contextMenu, float xPos, float yPos, float xSize,
                                                                             float ySize, EngineString name, RovaDatabaseBeatmap *difficulty,
                                                                             RovaUISongBrowserSongButton *parentSetButton)
    : RovaUISongBrowserSongButton(app, songBrowser, view, contextMenu, xPos, yPos, xSize, ySize, std::move(name)),
      m_parentSetButton(parentSetButton) {
	// Set here because the base constructor used by difficulty buttons takes no beatmap. The
	// layout call at the end of this constructor is also the first one, as that base constructor
	// makes none.
	m_databaseBeatmap = difficulty;
	if (difficulty != nullptr) {
		m_sTitle = difficulty->title;
		m_sArtist = difficulty->artist;
		m_sMapper = difficulty->creator;
		m_sDiffName = difficulty->difficultyName;
	}
	m_bHideIfSelected = false;
	if (parentSetButton != nullptr) {
		m_fOffsetPercentAnimation = 1.0f;
		// Stores the opposite of the parent's present state, so that the first visible update sees
		// a change and brings the animation value in line with it.
		m_bPrevOffsetPercentSelectionState = !parentSetButton->isSelected();
	} else {
		m_fOffsetPercentAnimation = 0.0f;
		m_bPrevOffsetPercentSelectionState = true;
	}
	updateLayout();
}

RovaUISongBrowserSongDifficultyButton::~RovaUISongBrowserSongDifficultyButton() {
	// The animation handler was given the address of this member. An animation still running after
	// the button is gone would write to freed memory.
	if (anim != nullptr) anim->deleteExistingAnimation(&m_fOffsetPercentAnimation);
}

bool RovaUISongBrowserSongDifficultyButton::isIndependentDiffButton() const {
	return m_parentSetButton == nullptr || !m_parentSetButton->isSelected();
}

void RovaUISongBrowserSongDifficultyButton::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	RovaUISongBrowserSongButton::update(propagateClicks);
	// A difficulty counts as selected for the indent while its set is open, even if another
	// difficulty of that set is the chosen one.
	const bool selected = m_bSelected || (m_parentSetButton != nullptr && m_parentSetButton->isSelected());
	// The stored state makes an animation start once per change rather than on every update. The
	// time shrinks with the distance left: opening from 0 takes 0.25 seconds, from 0.6 only 0.1.
	if (selected && !m_bPrevOffsetPercentSelectionState) {
		m_bPrevOffsetPercentSelectionState = true;
		anim->moveQuadOut(&m_fOffsetPercentAnimation, 1.0f, (1.0f - m_fOffsetPercentAnimation) * 0.25f, 0.0f, true);
	} else if (!selected && m_bPrevOffsetPercentSelectionState) {
		m_bPrevOffsetPercentSelectionState = false;
		anim->moveQuadOut(&m_fOffsetPercentAnimation, 0.0f, (1.0f - m_fOffsetPercentAnimation) * 0.25f, 0.0f, true);
	}
	// Turns the animation value, 0 to 1, into a share of at most 0.075; halfway through it is
	// 0.0375.
	m_fOffsetPercent = 0.075f * m_fOffsetPercentAnimation;
	// The flag starts out true, so the score lookup waits for the first update while the button is
	// visible. Building a long list of songs therefore costs no lookups.
	if (m_bUpdateGradeScheduled) {
		m_bUpdateGradeScheduled = false;
		updateGrade();
	}
}

Color RovaUISongBrowserSongDifficultyButton::getInactiveBackgroundColor() const {
	if (m_parentSetButton != nullptr && m_parentSetButton->isSelected())
		return argbFromSettings(rova_songbrowser_button_difficulty_inactive_color_a, rova_songbrowser_button_difficulty_inactive_color_r,
		                        rova_songbrowser_button_difficulty_inactive_color_g, rova_songbrowser_button_difficulty_inactive_color_b);
	return RovaUISongBrowserSongButton::getInactiveBackgroundColor();
}

void RovaUISongBrowserSongDifficultyButton::updateGrade() {
	// Cleared first, so each early return below leaves the button without a grade rather than with
	// an outdated one.
	m_bHasGrade = false;
	RovaDatabase *db = m_songBrowser != nullptr ? m_songBrowser->getDatabase() : nullptr;
	if (db == nullptr || m_databaseBeatmap == nullptr || !rova_scores_enabled.getBool(true)) return;
	// Sorting must come before the lookup, since the grade is taken from the first score in the
	// list.
	db->sortScores(m_databaseBeatmap->md5hash);
	auto it = db->getScores().find(m_databaseBeatmap->md5hash);
	if (it == db->getScores().end() || it->second.empty()) return;
	const RovaDatabase::Score &score = it->second.front();
	// The last two arguments are flags taken from bits 3 and 10 of the mods, with masks 8 and
	// 1024.
	m_iGrade = RovaScore::calculateGrade(score.num300s, score.num100s, score.num50s, score.numMisses, (score.modsLegacy & (1 << 3)) != 0,
	                                     (score.modsLegacy & (1 << 10)) != 0);
	m_bHasGrade = true;
}

void RovaUISongBrowserSongDifficultyButton::onSelected(bool wasSelected, bool autoSelectBottomMostChild, bool wasParentSelected) {
	(void)autoSelectBottomMostChild;
	updateGrade();
	if (m_songBrowser == nullptr) return;
	// The scroll anchor is taken before the selection changes, and not when moving between
	// difficulties of a set that was already selected.
	if (!(m_parentSetButton != nullptr && wasParentSelected)) m_songBrowser->rememberScrollAnchor(this);
	m_songBrowser->onSelectionChange(this, true);
	m_songBrowser->onDifficultySelected(m_databaseBeatmap, wasSelected);
	// Scrolling comes last, after the song browser has handled both the changed selection and the
	// chosen difficulty.
	m_songBrowser->scrollToSongButton(this, false);
}

float RovaUISongBrowserSongDifficultyButton::getDrawnStars() const {
	float stars = m_databaseBeatmap != nullptr ? m_databaseBeatmap->starsNoMod : 0.0f;
	if (m_bSelected && rova_songbrowser_dynamic_star_recalc.getBool(true) && m_songBrowser != nullptr) {
		// The calculated value is used only for the selected button and only once the calculation
		// is ready. Until then, or if the calculator is dead, the stored value without mods is
		// shown, so the row never waits for a result.
		RovaDatabaseBeatmapStarCalculator *calc = m_songBrowser->getDynamicStarCalculator();
		if (calc != nullptr && !calc->isDead() && calc->isAsyncReady()) stars = static_cast<float>(calc->getTotalStars());
	}
	return stars;
}

std::vector<RovaUISongBrowserSongDifficultyButton::StarSlot> RovaUISongBrowserSongDifficultyButton::starSlots(float stars) {
	std::vector<StarSlot> slots;
	// NaN is not above 0; a huge value is clamped before it becomes a count.
	if (!(stars > 0.0f)) return slots;
	// The whole part gives the full stars, at most 25. For 5.3 this is 5 with a remainder of 0.3;
	// for 40 it is 25 with a remainder of 1, as the value is cut at 26 first.
	const int full = static_cast<int>(std::clamp(stars, 0.0f, 25.0f));
	const float frac = std::min(stars, 26.0f) - static_cast<float>(full);
	// Each full star is a little larger than the one before: 1, 1.015, 1.03 and so on, held at
	// 1.175 from index 12.
	for (int i = 0; i < full; i++) slots.push_back({i, std::min(1.0f + 0.015f * static_cast<float>(i), 1.175f), false});
	// The remainder sets the size of one more star, never below half size. A remainder of 0.3
	// gives 0.5, and so does an exact 7.0, which draws seven full stars and a half-size one.
	slots.push_back({full, std::clamp(frac, 0.5f, 1.0f), false});
	// Faint slots fill the row up to ten: 5.3 stars leave indices 6 to 9. From 9 stars upward
	// there are none.
	for (int i = full + 1; i < 10; i++) slots.push_back({i, 0.6f, true});
	return slots;
}

void RovaUISongBrowserSongDifficultyButton::drawStars(Graphics *g, float y2) {
	(void)y2;
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin == nullptr || skin->star == nullptr || skin->star->getHeight() <= 0) return;
	const std::vector<StarSlot> slots = starSlots(getDrawnStars());
	if (slots.empty()) return;
	const Vector2 offset = getActualOffset();
	const float px = m_vPos.x + offset.x, py = m_vPos.y + offset.y, ih = m_vSize.y - 2.0f * offset.y;
	const float sw = 0.2f * ih, sb = sw / static_cast<float>(skin->star->getHeight());
	const Color textColor = m_bSelected ? skin->songSelectActiveTextColor : skin->songSelectInactiveTextColor;
	bool additive = false;
	for (const StarSlot &slot : slots) {
		// starSlots puts the empty slots last, so one switch to additive blending covers them all.
		// The normal mode is restored after the loop, or later drawing would be blended additively
		// too.
		if (slot.empty && !additive) {
			additive = true;
			g->setBlendMode(Graphics::BLEND_MODE_ADDITIVE);
		}
		g->setColor(slot.empty ? 0x1effffff : textColor);
		g->pushTransform();
		g->scale(sb * slot.scale, sb * slot.scale);
		// Stars are centred 1.75 star widths apart. With an inner height of 100 a star is 20 wide,
		// so index 2 has its centre 10 + 70 = 80 to the right of the text's left edge.
		g->translate(px + m_fTextXOffset + sw / 2.0f + static_cast<float>(slot.index) * sw * 1.75f, py + 0.85f * ih);
		g->drawImage(skin->star);
		g->popTransform();
	}
	if (additive) g->setBlendMode(Graphics::BLEND_MODE_ALPHA);
}

void RovaUISongBrowserSongDifficultyButton::draw(Graphics *g) {
	// Calls the common base directly and not the set button's draw, which would draw the thumbnail
	// and the texts a second time and at full alpha.
	RovaUISongBrowserButton::draw(g);
	if (!m_bVisible) return;
	if (m_databaseBeatmap != nullptr && m_rova != nullptr && m_rova->getBackgroundImageCache() != nullptr)
		drawBeatmapBackgroundThumbnail(g, m_rova->getBackgroundImageCache()->getLoadBackgroundImage(m_databaseBeatmap));
	if (m_bHasGrade) drawGrade(g);
	// In an open set the unselected difficulties share much the same title and artist, so these
	// are dimmed to 0.2. The difficulty name and the stars keep the full colour and stand out.
	const float deselectedAlpha = isIndependentDiffButton() ? 1.0f : 0.2f;
	drawTitle(g, deselectedAlpha, false);
	drawSubTitle(g, deselectedAlpha, false);

	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin == nullptr || m_songBrowserFont == nullptr || m_songBrowserFontBold == nullptr) return;
	const Vector2 offset = getActualOffset();
	const float ih = m_vSize.y - 2.0f * offset.y, fh = m_songBrowserFont->getHeight(), fhb = m_songBrowserFontBold->getHeight();
	if (fh <= 0.0f || fhb <= 0.0f) return;
	const float ss = ih * m_fSubTitleScale / fh;
	const float y1 = m_vPos.y + offset.y + ih * m_fTextTopPercent + ih * m_fTitleScale;
	const float y2 = y1 + ih * m_fLineGapPercent + 0.85f * ss * fh;
	const float sd = ih * m_fDiffNameScale / fhb;
	g->setColor(m_bSelected ? skin->songSelectActiveTextColor : skin->songSelectInactiveTextColor);
	g->pushTransform();
	g->scale(sd, sd);
	// Continues below the artist line. With an inner height of 100 that line is at 48.9, so the
	// name is placed at 48.9 + 7.5 + 14.4 = 70.8, above the stars centred at 85.
	g->translate(m_vPos.x + offset.x + m_fTextXOffset, y2 + ih * m_fLineGapPercent + 0.8f * sd * fhb);
	g->drawString(m_songBrowserFontBold, m_sDiffName);
	g->popTransform();
	drawStars(g, y2);
}
