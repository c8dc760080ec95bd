// A score row on screen: its picture in both styles, hover and the ten-blink highlight, the click
// that opens the ranking screen, and the right-click menu ("Use Mods", "View replay", "Delete
// Score" with its confirmation).
#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "Rect.h"
#include "Rova.h"
#include "audio/SoundEngine.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/CBaseUIScrollView.h"
#include "play/RovaReplayFile.h"
#include "play/RovaReplayScores.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaUserStatsScreen.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISongBrowserScoreButton.h"
#include "ui/RovaIcons.h"
#include "ui/RovaTooltipOverlay.h"
#include "ui/RovaUIAvatar.h"
#include "ui/RovaUIContextMenu.h"

namespace {

const ConVarRef rova_scores_sort_by_pp("rova_scores_sort_by_pp");
const ConVarRef rova_mods("rova_mods");

// The override settings a score can carry, with the ranges of their sliders.
struct OverrideSetting {
	const char *name;
	// Inclusive upper end. The lower end is 0 for all five settings, and onUseModsClicked drops a
	// stored value outside that range instead of clamping it.
	float max;
};
constexpr OverrideSetting AR_OVERRIDE{"rova_ar_override", 12.5f}, CS_OVERRIDE{"rova_cs_override", 12.5f}, OD_OVERRIDE{"rova_od_override", 12.5f},
    HP_OVERRIDE{"rova_hp_override", 12.5f}, SPEED_OVERRIDE{"rova_speed_override", 2.5f};

// Cuts toward zero, so 10.8 becomes 10 and -0.5 becomes 0. The drawing code uses it to put text
// and the grade on whole pixels.
float trunc(float v) { return static_cast<float>(static_cast<int>(v)); }

// Takes a pointer to a skin member, not a sound, so the lookup happens in the skin that is current
// at the moment of playing. Without an app, a skin or that sound it stays silent.
void playSound(Rova *app, Sound *RovaSkin::*member) {
	RovaSkin *skin = app != nullptr ? app->getSkin() : nullptr;
	if (skin != nullptr && skin->*member != nullptr) engine->getSound()->play(skin->*member, 0.0f, 1.0f);
}

void greyOut(CBaseUIButton *entry) { entry->setTextColor(0xff888888)->setTextBrightColor(0)->setTextDarkColor(0xff000000); }

// The separator is an ordinary menu button, so it is disabled and carries id -1, which neither
// menu callback acts on.
void addSeparator(RovaUIContextMenu *menu, bool centred) {
	CBaseUIButton *separator = menu->addButton("---", -1);
	if (centred) separator->setTextLeft(false);
	separator->setEnabled(false);
	greyOut(separator);
}

}  // namespace

// ---- drawing ------------------------------------------------------------------------------------------

void RovaUISongBrowserScoreButton::drawShadowedText(Graphics *g, KlFont *font, const EngineString &text, float x, float y, float scale,
                                                    float shadowOffset, float shadowAlpha, Color color, float alpha) {
	// x and y are in screen pixels because the translation follows the scaling. y is the lower
	// edge of the text: callers pass the wanted middle plus half the scaled font height.
	if (font == nullptr) return;
	g->pushTransform();
	g->scale(scale, scale);
	g->translate(x + shadowOffset, y + shadowOffset);
	g->setColor(0xff000000);
	// The alpha must be set after the colour, since the colour brings its own full alpha with it.
	g->setAlpha(shadowAlpha);
	g->drawString(font, text);
	// Steps back by the shadow's offset only, so the text itself lands exactly on x, y and covers
	// its shadow.
	g->translate(-shadowOffset, -shadowOffset);
	g->setColor(color);
	g->setAlpha(alpha);
	g->drawString(font, text);
	g->popTransform();
}

void RovaUISongBrowserScoreButton::draw(Graphics *g) {
	if (!m_bVisible || m_app == nullptr) return;
	const float x = m_vPos.x, y = m_vPos.y, w = m_vSize.x, h = m_vSize.y;
	const float a = m_fHoverAnim;
	const float Y = trunc(y);
	const bool songBrowserStyle = m_style == STYLE_SONG_BROWSER;
	// K is the share of the width kept at the left for the avatar and the index; the grade and the
	// texts start after it.
	const float K = songBrowserStyle ? 0.15f : 0.075f;
	RovaSkin *skin = m_app->getSkin();

	// 1. Background.
	if (songBrowserStyle) {
		Image *background = skin != nullptr ? skin->menuButtonBackground : nullptr;
		if (background != nullptr) {
			// The 2x size is exactly double the other one, so s halves and the picture covers the
			// same area. The translation below goes to the middle of the scaled picture, which
			// puts its top left corner on the row's corner.
			const Vector2 R = skin->isMenuButtonBackground2x ? Vector2(1398.0f, 206.0f) : Vector2(699.0f, 103.0f);
			const float s = Rova::getImageScaleToFillResolution(R, Vector2(w, h));
			g->setColor(0xff000000);
			// The alpha runs from 0.295 at rest to 0.59 when fully hovered; the top-ranks fill
			// below uses the same range.
			g->setAlpha((0.5f + 0.5f * a) * 0.59f);
			g->pushTransform();
			g->scale(s, s);
			g->translate(x + 0.5f * R.x * s, y + 0.5f * R.y * s);
			g->drawImage(background);
			g->popTransform();
		}
	} else {
		g->setColor(0xff666666);
		g->setAlpha((0.5f + 0.5f * a) * 0.59f);
		g->fillRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
	}

	// 2. The avatar loads only while its row can be seen in the list that holds it.
	if (m_avatar != nullptr) {
		// A tenth of the height is left free on each side: a row 60 high gets a 48 pixel avatar, 6
		// pixels in from the corner.
		const float m = 0.1f * h;
		m_avatar->setPos(x + m, y + m);
		m_avatar->setSize(h - 2.0f * m, h - 2.0f * m);
		CBaseUIScrollView *list = m_list;
		// The fallback is looked up on each draw and not stored, so a later setList still takes
		// effect.
		if (list == nullptr && m_app->getSongBrowser() != nullptr) list = m_app->getSongBrowser()->getScoreList();
		if (list != nullptr) {
			const float top = m_avatar->getPos().y, bottom = top + m_avatar->getSize().y;
			// Must be set before drawAvatar, so that the avatar works with this frame's position.
			// An avatar partly in view or just touching an edge counts as visible: in a list from
			// y 100 to 500, a top of 500 passes and 501 does not.
			m_avatar->on_screen = !(top > list->getPos().y + list->getSize().y) && !(bottom < list->getPos().y);
		} else {
			m_avatar->on_screen = true;
		}
		m_avatar->drawAvatar(g, 1.0f);
	}

	// 3. The index shows only while hovered or blinking.
	if (KlFont *bold = m_app->getSongBrowserFontBold()) {
		const EngineString text = EngineString::format("%i", index);
		const float scale = 0.35f * h / bold->getHeight();
		// Drawn after the avatar so that it lies on top of it, centred in the K share. The text
		// fades in faster than its shadow: at a = 0.5 the shadow has alpha 0.5 and the text 1 -
		// 0.5 * 0.5 = 0.75.
		drawShadowedText(g, bold, text, trunc(x + 0.5f * K * w - 0.5f * bold->getStringWidth(text) * scale),
		                 trunc(Y + 0.5f * h + 0.5f * scale * bold->getHeight()), scale, 0.5f, a, 0xffffffff,
		                 1.0f - (1.0f - a) * (1.0f - a));
	}

	// 4. Grade.
	float gw = 0.0f;
	// Without a grade image gw stays 0 and the texts move left into its place.
	if (RovaSkinImage *grade = getGradeImage(m_app, m_grade)) {
		const Vector2 size = grade->getSizeBaseRaw();
		const float gs = Rova::getImageScaleToFitResolution(size, Vector2((1.0f - K) * w, 0.7f * h));
		gw = trunc(size.x * gs);
		g->setColor(0xffffffff);
		grade->drawRaw(g, Vector2(trunc(x + K * w + 0.5f * gw), trunc(y + 0.5f * h)), gs);
	}
	// Common left edge of the name or title and of the line under it, so both stay aligned
	// whatever the width of the grade.
	const float tx = x + K * w + gw + 0.165f * h;

	// 5. Name (song browser) or title (top ranks), clipped to the row.
	if (KlFont *font = m_app->getSongBrowserFont()) {
		const float hf = songBrowserStyle ? 0.7f : 0.6f;
		// hf is the share of the upper half of the row that the text fills. A song browser row 60
		// high gives 0.7 * 30 = 21 pixels of text, moved down by offset = 0.3 * 0.4 * 30 = 3.6.
		const float scale = hf * 0.5f * h / font->getHeight();
		const float offset = (1.0f - hf) * (songBrowserStyle ? 0.4f : 0.15f) * 0.5f * h;
		g->pushClipRect(Rect(x, y, w, h));
		drawShadowedText(g, font, songBrowserStyle ? m_sPlayerNameText : m_sTitleText, trunc(tx),
		                 trunc(Y + 0.25f * h + 0.5f * scale * font->getHeight() + offset), scale, 0.75f, 0.75f, 0xffffffff);
		g->popClipRect();
	}

	// 6. Score or pp line; a low row uses the engine's small font.
	KlFont *lineFont = h < 50.0f ? engine->getResourceManager()->getFont("FONT_DEFAULT") : m_app->getSongBrowserFont();
	if (lineFont != nullptr) {
		const float scale = 0.5f * 0.5f * h / lineFont->getHeight();
		const float offset = (songBrowserStyle ? 0.125f : 0.05f) * 0.5f * h;
		const float ly = trunc(Y + 0.75f * h + 0.5f * scale * lineFont->getHeight() - offset);
		// A legacy score shows its score text even when the list is sorted by pp. The top-ranks
		// style does not consult the setting.
		const EngineString &text = !songBrowserStyle ? m_sPPShortText
		                         : (rova_scores_sort_by_pp.getBool(true) && !m_score.isLegacyScore ? m_sPPText : m_sScoreText);
		drawShadowedText(g, lineFont, text, trunc(tx), ly, scale, 0.75f, 0.75f, songBrowserStyle ? 0xffffffff : 0xffdeff87);
		// Starts where the short pp text ends. That holds only while both use the same font and
		// scale, so change them together.
		if (!songBrowserStyle)
			drawShadowedText(g, lineFont, m_sWeightedPPText, (trunc(tx) + lineFont->getStringWidth(m_sPPShortText) * scale), ly, scale,
			                 0.75f, 0.75f, 0xffbbbbbb);
	}

	// 7. Right column: mods, accuracy, then the changed values (song browser) or the weight.
	KlFont *subtitle = m_app->getSubTitleFont();
	// The right column has three lines, each a third of the row high, with middles near 0.5, 1.5
	// and 2.5 times T.
	const float T = 0.333f * h;
	if (subtitle != nullptr) {
		const float F3 = subtitle->getHeight();
		const float r = songBrowserStyle ? 0.025f * w : 5.0f;
		const float e = 0.135f * T;
		// scaleShare is the text height as a share of T, and lineY is the middle of the line. At h
		// = 60, T is 19.98, so a share of 0.7 gives text about 14 pixels high. The right edge
		// stays r pixels inside the row, whatever the text's width.
		auto rightAligned = [&](const EngineString &text, float scaleShare, float lineY, Color color) {
			const float scale = scaleShare * T / F3;
			const float lx = trunc(x + w - scale * subtitle->getStringWidth(text) - r);
			drawShadowedText(g, subtitle, text, lx, trunc(lineY + 0.5f * scale * F3), scale, 0.75f, 0.75f, color);
		};
		rightAligned(m_sModsText, 0.7f, Y + 0.5f * T + e, 0xffffffff);
		rightAligned(songBrowserStyle ? m_sAccuracyText : m_sAccuracyFcText, 0.65f, Y + 1.5f * T + e, songBrowserStyle ? 0xffffffff : 0xffffcc22);
		if (songBrowserStyle) {
			// Smaller and set slightly higher than an even third line; left out when the score has
			// no such text.
			if (m_sCustomText.length() > 0) rightAligned(m_sCustomText, 0.5f, Y + 2.325f * T + e, 0xffffffff);
		} else {
			rightAligned(m_sWeightedText, 0.65f, Y + 2.5f * T - 0.0175f * T, 0xff999999);
		}
	}

	// 8. The age, outside the row to its right.
	if (m_iElapsedTimeSource != 0) {
		// A source time of 0 hides both the icon and the age. If only the icon font is missing,
		// iconWidth stays 0 and the age moves left to gap + 8.
		KlFont *icons = m_app->getFontIcons();
		const float gap = songBrowserStyle ? 2.0f : 0.125f * h + 2.0f;
		float iconWidth = 0.0f, is = 1.0f;
		if (icons != nullptr) {
			EngineString mark;
			mark.append(RovaIcons::ARROW_CIRCLE_UP);
			is = 0.35f * h / icons->getHeight();
			// This width is unscaled; the age text's position below multiplies it by is.
			iconWidth = icons->getStringWidth(mark);
			drawShadowedText(g, icons, mark, trunc(x + w + gap), trunc(Y + 0.5f * h + 0.5f * is * icons->getHeight()), is, 1.0f, 0.75f,
			                 0xffffffff);
		}
		if (m_sElapsedTimeText.length() > 0 && subtitle != nullptr) {
			const float scale = 0.65f * T / subtitle->getHeight();
			drawShadowedText(g, subtitle, m_sElapsedTimeText, trunc(x + w + gap + is * iconWidth + 8.0f),
			                 trunc(Y + 0.5f * h + 0.5f * scale * subtitle->getHeight()), scale, 0.75f, 0.85f, 0xffffffff);
		}
	}

	// 9.
	if (!songBrowserStyle) {
		// Drawn last, so the frame lies over the fill and over texts that reach the edge.
		g->setColor(0xff111111);
		g->drawRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
	}
}

// ---- input --------------------------------------------------------------------------------------------

void RovaUISongBrowserScoreButton::update(bool *propagateClicks) {
	if (!m_bVisible) return;

	// 1. An avatar takes its own clicks.
	if (m_avatar != nullptr) {
		// Runs before the button's own update so that the avatar gets the click first. Once it has
		// taken the click, the rest of this update is skipped for the frame, including the
		// right-press tracking and the age text.
		m_avatar->update(propagateClicks);
		if (!*propagateClicks) return;
	}

	// 2.
	CBaseUIButton::update(propagateClicks);

	// 3. The menu opens on the release of a right press that began inside and ends inside.
	if (engine->getMouse()->isRightDown()) {
		// Looks at the mouse position only in the first frame of a press. Without this latch, a
		// press begun elsewhere and dragged onto the row would open the menu on release.
		if (!m_bRightPressChecked) {
			m_bRightPressChecked = true;
			m_bRightPressInside = isMouseInside();
		}
	} else {
		// Also reached in frames without any press, where m_bRightPressInside is already false.
		// Both flags are cleared here to be ready for the next press.
		if (m_bRightPressInside && isMouseInside()) openContextMenu();
		m_bRightPressInside = false;
		m_bRightPressChecked = false;
	}

	// 4. An open menu keeps the rows quiet.
	if (isMouseInside()) {
		if (isContextMenuVisible()) {
			// The animation has to go before the value is zeroed, or it would write over the 0 in
			// a later frame.
			anim->deleteExistingAnimation(&m_fHoverAnim);
			m_fHoverAnim = 0.0f;
		} else if (m_fHoverAnim > 0.0f && m_app != nullptr && m_app->getTooltipOverlay() != nullptr) {
			// The tooltip is rebuilt in every frame the row is hovered; empty lines are left out.
			RovaTooltipOverlay *tooltip = m_app->getTooltipOverlay();
			tooltip->begin();
			for (const EngineString &line : m_tooltipLines)
				if (line.length() > 0) tooltip->addLine(line);
			tooltip->end();
		}
	}

	// 5.
	updateElapsedTimeString();

	// 6.
	if (!isMouseInside() && !anim->isAnimating(&m_fHoverAnim)) m_fHoverAnim = 0.0f;
}

// Tells only whether the menu is open, not which row opened it.
bool RovaUISongBrowserScoreButton::isContextMenuVisible() const { return m_contextMenu != nullptr && m_contextMenu->isVisible(); }

void RovaUISongBrowserScoreButton::onMouseInside() {
	m_bIsHighlighted = false;
	if (isContextMenuVisible()) return;
	// The time shrinks with the distance left: 0.125 s from 0, but 0.05 s from 0.6. Re-entering a
	// half-faded row therefore does not slow down. The final argument replaces the running
	// animation, including blinks still queued.
	anim->moveQuadOut(&m_fHoverAnim, 1.0f, (1.0f - m_fHoverAnim) * 0.125f, true);
}

void RovaUISongBrowserScoreButton::onMouseOutside() {
	m_bIsHighlighted = false;
	// Scaled by the current value in the same way: 0.15 s from full hover, 0.075 s from half.
	anim->moveLinear(&m_fHoverAnim, 0.0f, m_fHoverAnim * 0.15f, true);
}

void RovaUISongBrowserScoreButton::onFocusStolen() {
	CBaseUIButton::onFocusStolen();
	// m_bRightPressChecked is left alone, so a button that is still held cannot be taken as a new
	// press before it is released.
	m_bRightPressInside = false;
	// A blinking row keeps its queued animations, so losing the focus does not cut the highlight
	// short.
	if (!m_bIsHighlighted) {
		anim->deleteExistingAnimation(&m_fHoverAnim);
		m_fHoverAnim = 0.0f;
	}
}

// Ten blinks, one every 0.48125 s.
void RovaUISongBrowserScoreButton::highlight() {
	// Tells onFocusStolen to leave the blink alone. The mouse entering or leaving the row clears
	// it, as does resetHighlight.
	m_bIsHighlighted = true;
	for (int k = 0; k < 10; k++) {
		// Blink k rises from 0.48125 * k for 0.21875 s, then falls for 0.2625 s, which ends where
		// blink k + 1 begins. For k = 1 the rise starts at 0.48025 s and the fall at 0.699 s. Only
		// the very first call replaces existing animations; if later ones did, each would wipe the
		// blinks queued before it.
		anim->moveQuadOut(&m_fHoverAnim, 1.0f, 0.21875f, 1.75f * (0.275f * k) - 0.001f, k == 0);
		anim->moveLinear(&m_fHoverAnim, 0.0f, 0.2625f, 1.75f * (0.275f * k + 0.125f) - 0.001f);
	}
}

void RovaUISongBrowserScoreButton::resetHighlight() {
	m_bIsHighlighted = false;
	anim->deleteExistingAnimation(&m_fHoverAnim);
	m_fHoverAnim = 0.0f;
}

void RovaUISongBrowserScoreButton::onClicked() {
	playSound(m_app, &RovaSkin::menuHit);
	CBaseUIButton::onClicked();
}

// ---- the right-click menu -------------------------------------------------------------------------------

void RovaUISongBrowserScoreButton::openContextMenu() {
	if (m_contextMenu == nullptr) return;
	const Vector2 mouse = engine->getMouse()->getPos();
	// Both the absolute and the relative position are set to the mouse position.
	m_contextMenu->setPos(mouse);
	m_contextMenu->setRelPos(mouse);
	m_contextMenu->begin(0, true);
	// The ids are what onContextMenu switches on. "View replay" is left out entirely when there is
	// no replay, so the other ids do not shift.
	m_contextMenu->addButton("Use Mods", 1);
	if (m_score.hasReplay) m_contextMenu->addButton("View replay", 2);
	addSeparator(m_contextMenu, false);
	CBaseUIButton *deleteEntry = m_contextMenu->addButton("Delete Score", 3);
	// Legacy scores cannot be deleted from here: the entry stays visible but is disabled and grey.
	if (m_score.isLegacyScore) {
		deleteEntry->setEnabled(false);
		greyOut(deleteEntry);
	}
	m_contextMenu->end(false, false);
	// Must be set each time the menu is built, because the confirmation puts its own callback on
	// the same menu, and there id 1 means "Yes" and not "Use Mods".
	m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaUISongBrowserScoreButton::onContextMenu));
	// Clamping comes after end, when all entries are in and the menu has its final extent.
	RovaUIContextMenu::clampToRightScreenEdge(m_contextMenu);
	RovaUIContextMenu::clampToBottomScreenEdge(m_contextMenu);
}

void RovaUISongBrowserScoreButton::onContextMenu(EngineString text, int id) {
	(void)text;
	switch (id) {
		case 1: onUseModsClicked(); break;
		case 2: {
			// A copy: selecting the beatmap rebuilds the score list, and with it this row's record.
			RovaDatabase::Score score = m_score;
			RovaReplayFile::loadAndWatch(score);
			break;
		}
		case 3:
			// Holding shift skips the confirmation and deletes at once.
			if (engine->getKeyboard()->isShiftDown())
				deleteScore();
			else
				openDeleteConfirmation();
			break;
		default: break;
	}
}

void RovaUISongBrowserScoreButton::openDeleteConfirmation() {
	if (m_contextMenu == nullptr) return;
	// Refills the menu that was just clicked. No position is set, so the question appears where
	// the first menu was.
	m_contextMenu->begin(0, true);
	m_contextMenu->addButton("Really delete score?", -1)->setEnabled(false);
	addSeparator(m_contextMenu, true);
	m_contextMenu->addButton("Yes", 1)->setTextLeft(false);
	// Shares id -1 with the disabled question; onDeleteConfirmed acts on id 1 alone, so "No"
	// changes nothing.
	m_contextMenu->addButton("No", -1)->setTextLeft(false);
	m_contextMenu->end(false, false);
	m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaUISongBrowserScoreButton::onDeleteConfirmed));
	RovaUIContextMenu::clampToRightScreenEdge(m_contextMenu);
	RovaUIContextMenu::clampToBottomScreenEdge(m_contextMenu);
}

void RovaUISongBrowserScoreButton::onDeleteConfirmed(EngineString text, int id) {
	(void)text;
	if (id == 1) deleteScore();
}

void RovaUISongBrowserScoreButton::deleteScore() {
	Engine::debugLog("Deleting score\n");
	if (m_app == nullptr) return;
	// The row removes nothing itself but hands itself to its owners. The 2 is the code passed to
	// them and not an id of this row's menu, where deleting is 3. In the top-ranks style the song
	// browser is told first, then the statistics screen.
	if (RovaSongBrowser *songBrowser = m_app->getSongBrowser()) songBrowser->onScoreContextMenu(this, 2);
	if (m_style == STYLE_TOP_RANKS && m_app->getUserStatsScreen() != nullptr) m_app->getUserStatsScreen()->onScoreContextMenu(this, 2);
}

// Puts the mods, the changed difficulty values and the experimental mods of the score in place.
// Scores come from shared files and from servers, so only the experimental mods' own settings are
// switched on, and only values within the override sliders' ranges are taken over.
void RovaUISongBrowserScoreButton::onUseModsClicked() {
	// 1. - 3.
	bool quiet = m_score.modsLegacy == 0;
	// The reset has to come first, or it would undo what is set below and mods chosen earlier
	// would mix with those of the score.
	if (m_app != nullptr && m_app->getModSelector() != nullptr) m_app->getModSelector()->resetMods();
	if (ConVar *mods = rova_mods.get()) mods->setValue(getModsStringForConVar(m_score.modsLegacy));

	// 4.
	if (!m_score.isLegacyScore && !m_score.isImportedLegacyScore) {
		// Starting values for a difficulty the database does not know; otherwise its own values
		// replace them below.
		float AR = m_score.AR, CS = m_score.CS, OD = m_score.OD, HP = m_score.HP;
		RovaSongBrowser *songBrowser = m_app != nullptr ? m_app->getSongBrowser() : nullptr;
		RovaDatabase *database = songBrowser != nullptr ? songBrowser->getDatabase() : nullptr;
		if (const RovaDatabaseBeatmap *difficulty = database != nullptr ? database->getBeatmapDifficulty(m_score.md5hash) : nullptr) {
			AR = difficulty->AR;
			CS = difficulty->CS;
			OD = difficulty->OD;
			HP = difficulty->HP;
		}
		// v holds what the mods alone make of the difficulty. A stored value that differs from it
		// must have come from an override: if v.AR is 9 and the score has 10, the AR override is
		// set to 10.
		const RovaReplayFile::BeatmapValues v = RovaReplayFile::getBeatmapValuesForModsLegacy(m_score.modsLegacy, AR, CS, OD, HP);
		const std::pair<const OverrideSetting *, std::pair<float, float>> values[] = {
		    {&AR_OVERRIDE, {v.AR, m_score.AR}},
		    {&CS_OVERRIDE, {v.CS, m_score.CS}},
		    {&OD_OVERRIDE, {v.OD, m_score.OD}},
		    {&HP_OVERRIDE, {v.HP, m_score.HP}},
		    {&SPEED_OVERRIDE, {v.speedMultiplier, m_score.speedMultiplier}},
		};
		for (const auto &[setting, pair] : values) {
			const auto [played, stored] = pair;
			// Written as a negation so that a NaN on either side, for which the comparison is
			// false, is skipped here too. An infinite stored value passes and is caught by the
			// next test.
			if (!(std::fabs(played - stored) >= 0.0001f)) continue;
			// A speed of 3.0 exceeds 2.5 and is logged and skipped, while the remaining values are
			// still handled.
			if (!std::isfinite(stored) || stored < 0.0f || stored > setting->max) {
				Engine::debugLog("RovaUISongBrowserScoreButton: ignoring %s %f\n", setting->name, static_cast<double>(stored));
				continue;
			}
			if (ConVar *cv = convar->getConVarByName(setting->name, false)) {
				cv->setValue(stored);
				// quiet starts out true only for a score without mod bits. Any value taken over
				// clears it, which selects the checkOn sound at the end.
				quiet = false;
			}
		}

		const std::vector<ConVar *> *experimental = m_app != nullptr ? &m_app->getExperimentalMods() : nullptr;
		for (const EngineString &name : EngineString(m_score.experimentalModsConVars.c_str()).split(";")) {
			ConVar *cv = convar->getConVarByName(name, false);
			// Being an existing setting is not enough: the pointer must be in the app's list of
			// experimental mods. Any other name in the score's text ends up in the log, as does
			// every name when there is no app.
			if (cv != nullptr && experimental != nullptr && std::find(experimental->begin(), experimental->end(), cv) != experimental->end()) {
				cv->setValue(1.0f);
				quiet = false;
			} else {
				Engine::debugLog("couldn't find \"%s\"\n", name.toUtf8());
			}
		}
	}

	// 5.
	playSound(m_app, quiet ? &RovaSkin::checkOff : &RovaSkin::checkOn);
}
