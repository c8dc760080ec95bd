// Where the song browser's bars, buttons and carousel go, and what the screen paints each frame:
// background and its fade-in, lists, bars, the loading and star texts, the message for an empty
// library, the strain graph and the selection flash.
#include <algorithm>
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "Rect.h"
#include "Rova.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUILabel.h"
#include "data/RovaBackgroundImageCache.h"
#include "data/RovaDatabaseBeatmapStarCalculator.h"
#include "data/RovaGameRules.h"
#include "gui/CBaseUIScrollView.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISearchOverlay.h"
#include "songbrowser/RovaUISongBrowserInfoLabel.h"
#include "songbrowser/RovaUISongBrowserUserButton.h"
#include "ui/RovaUIContextMenu.h"
#include "ui/RovaUISelectionButton.h"

// Splits the screen into work done on a layout pass and work done each frame. The layout pass
// derives the sizes of both top bars, the bottom bar and the carousel from the skin image, the
// resolution and the UI scale; later sections read back what earlier ones set, so their order
// matters. It leaves its top bar scale in a member, which the paint pass uses to draw the same
// image at the matching size. Painting goes back to front, so the bars cover the carousel that
// scrolls beneath them. Selection, star calculation and search reach the painting only through
// members it reads, such as the flash alpha and the star text deadline.
extern ConVar rova_songbrowser_topbar_left_percent;
extern ConVar rova_songbrowser_topbar_left_width_percent;
extern ConVar rova_songbrowser_topbar_right_height_percent;
extern ConVar rova_songbrowser_topbar_right_percent;
extern ConVar rova_songbrowser_bottombar_percent;
extern ConVar rova_draw_songbrowser_background_image;
extern ConVar rova_draw_songbrowser_menu_background_image;
extern ConVar rova_draw_songbrowser_strain_graph;
extern ConVar rova_songbrowser_background_fade_in_duration;
extern ConVar rova_songbrowser_search_hardcoded_filter;

namespace {

const ConVarRef rova_ui_scale("rova_ui_scale");
const ConVarRef rova_debug("rova_debug");

// Cuts the fraction off toward zero to keep widths on whole pixels. The value passes through int,
// so it must lie within int's range.
float trunc(float v) { return static_cast<float>(static_cast<int>(v)); }

// The image behind a selected difficulty once the background cache has it ready (asking for it
// keeps it wanted), else null.
Image *readyBackgroundImage(Rova *app, RovaDatabaseBeatmap *difficulty) {
	// Every missing piece gives null here, so callers have a single pointer to test before they
	// draw.
	if (app == nullptr || difficulty == nullptr || app->getBackgroundImageCache() == nullptr) return nullptr;
	Image *image = app->getBackgroundImageCache()->getLoadBackgroundImage(difficulty);
	return image != nullptr && image->isReady() ? image : nullptr;
}

// A ConVar that was not found counts as full intensity, and set values are forced into a colour
// byte: 300 becomes 255 and -5 becomes 0.
int colorComponent(const ConVar *cv) { return cv != nullptr ? std::clamp(cv->getInt(), 0, 255) : 255; }

// Up to the bars of a container: debug outlines.
void drawDebugOutline(Graphics *g, CBaseUIContainer *bar) {
	if (rova_debug.getBool(false)) bar->drawDebug(g);
}

}  // namespace

// ---- layout ---------------------------------------------------------------------------------------

void RovaSongBrowser::updateLayout() {
	// 1.
	RovaScreenBackable::updateLayout();

	// Without a skin or its top image, the image sizes below become 0. The bars then shrink to the
	// minimums that the label and margins give them.
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	Image *top = skin != nullptr ? skin->songSelectTop : nullptr;
	const Vector2 res = Rova::getInternalResolution();
	const int screenW = static_cast<int>(res.x), screenH = static_cast<int>(res.y);
	const float u = Rova::getUIScale(m_rova);
	const float r = rova_ui_scale.getFloat(1.0f);
	const int m = static_cast<int>(5.0f * u);
	auto L = [this](float base) { return Rova::getResolutionScaledLength(m_rova, base); };
	const float imgW = top != nullptr ? static_cast<float>(top->getWidth()) : 0.0f;
	const float imgH = top != nullptr ? static_cast<float>(top->getHeight()) : 0.0f;

	// 2. The top bar scale: the image fitted to the screen, tall enough for the info label.
	const float h = m_infoLabel->getMinimumHeight();
	// The height is a divisor below, so an absent or empty image leaves the scale at its previous
	// value.
	if (top != nullptr && imgH > 0.0f) {
		const float f = Rova::getImageScaleToFitResolution(top, res);
		// The larger of two scales wins: the fit to the screen, or the one that leaves room for a
		// margin and one and a half labels. With m 5, h 40, an image 100 high and f 0.5, the label
		// needs 65 pixels against 50, so the scale is 0.65. The user's scale r is multiplied in
		// last.
		m_fTopBarScale = std::max(std::max(m + 1.5f * h, imgH * f) / imgH, f) * r;
	}
	const float T = m_fTopBarScale;

	// 3. Top-left bar and the info label.
	m_topBarLeft->setSize(std::max(0.0f, rova_songbrowser_topbar_left_width_percent.getFloat() * imgW * T + m),
	                      std::max(m + h, rova_songbrowser_topbar_left_percent.getFloat() * imgH * T));
	// Read back after sizing, because the label, both kinds of buttons and the carousel are all
	// placed from this size.
	const Vector2 left = m_topBarLeft->getSize();
	m_infoLabel->setRelPos(static_cast<float>(m), static_cast<float>(m));
	m_infoLabel->setSize(left.x - m, std::max(h + m, 0.75f * left.y));

	// 4. The web button, from the right edge.
	const int smallW = static_cast<int>(55.0f * u), smallH = static_cast<int>(30.0f * u);
	for (size_t i = 0; i < m_topLeftButtons.size(); i++) {
		CBaseUIButton *button = m_topLeftButtons[i];
		button->setSize(static_cast<float>(smallW), static_cast<float>(smallH));
		// Counts leftward from the bar's right edge, so the first button is the rightmost. With a
		// bar 400 wide, m 5 and smallW 55, button 0 starts at 340 and a second one would start at
		// 280.
		button->setRelPos(left.x - static_cast<float>((i + 1) * (m + smallW)), left.y - button->getSize().y);
	}
	const float usedByTopLeft = static_cast<float>(m_topLeftButtons.size() * (m + smallW));

	// 5. The score sorting fills the rest.
	const float sortW = trunc(left.x - 3.0f * m - usedByTopLeft);
	for (size_t i = 0; i < m_scoreSortButtons.size(); i++) {
		CBaseUIButton *button = m_scoreSortButtons[i];
		button->setSize(sortW, static_cast<float>(smallH));
		button->setRelPos(m + i * sortW, left.y - button->getSize().y);
	}
	m_topBarLeft->updateChildPositions();

	// 6. Top-right bar.
	const float rightX = imgW * T * rova_songbrowser_topbar_right_percent.getFloat();
	// The bar starts at a fraction of the scaled image's width, not of the screen's, so it stays
	// aligned with the artwork. Its own width is whatever remains up to the right screen edge.
	m_topBarRight->setPosX(rightX);
	m_topBarRight->setSize(screenW - rightX, imgH * T * rova_songbrowser_topbar_right_height_percent.getFloat());
	const Vector2 right = m_topBarRight->getSize();

	// 7. Group tabs along the bottom of the bar. All rows use the tab count for their columns, so
	// the hidden placeholders put the group button in column two and the sort button in column four.
	const int p = static_cast<int>(10.0f * u);
	const float maxW = 200.0f * u;
	const int bh = static_cast<int>(30.0f * u);
	const size_t n = m_groupTabs.size();
	// Shares the bar between its two side margins, with a cap on wide screens. At u 1 and a bar
	// 820 wide, four columns get 200 each and eight get 100. A count of zero is answered first,
	// since it would be a divisor.
	auto columnWidth = [&](size_t count) { return count == 0 ? 0.0f : trunc(std::clamp((right.x - 2.0f * p) / count, 0.0f, maxW)); };
	auto placeLabelBeside = [&](CBaseUILabel *label, CBaseUIButton *button) {
		label->setRelPos(button->getRelPos().x - label->getSize().x, button->getRelPos().y + button->getSize().y / 2.0f - label->getSize().y / 2.0f);
	};
	const float wt = columnWidth(n);
	for (size_t i = 0; i < n; i++) {
		CBaseUIButton *tab = m_groupTabs[i];
		tab->setSize(wt, static_cast<float>(bh));
		// Measured from the right, so the last tab always ends p before the bar's edge and unused
		// space collects on the left. With four tabs of 200 in a bar 820 wide, they start at 10,
		// 210, 410 and 610.
		tab->setRelPos(right.x - (p + (n - i) * wt), right.y - tab->getSize().y);
	}
	const int labelBorder = static_cast<int>(3.0f * u);
	for (CBaseUILabel *label : {m_groupLabel, m_sortLabel}) {
		label->setText(label->getText());
		label->setSize(label->getStringWidth() + 2 * labelBorder, label->getStringHeight() + 2);
	}
	// Only a first placement: if the group row has buttons, the label is moved beside its last one
	// further down.
	if (n > 0) placeLabelBeside(m_groupLabel, m_groupTabs[0]);

	// 8. Sort row, then group row.
	const float ws = columnWidth(m_sortRowButtons.size());
	for (std::vector<CBaseUIButton *> *row : {&m_sortRowButtons, &m_groupRowButtons}) {
		for (size_t i = 0; i < row->size(); i++) {
			CBaseUIButton *button = (*row)[i];
			button->setSize(ws, static_cast<float>(bh));
			// The column is counted from n, the number of tabs, and not from the row's own length.
			// With n 4, ws 200 and a bar 820 wide, index 1 lands at 210 and index 3 at 610. The
			// subtraction is unsigned, so a row must not hold more buttons than there are tabs.
			button->setRelPos(right.x - (p + (n - i) * ws), static_cast<float>(p));
		}
	}
	// The real button is the last of its row, behind the placeholders, which is why the labels go
	// beside back().
	if (!m_groupRowButtons.empty()) placeLabelBeside(m_groupLabel, m_groupRowButtons.back());
	if (!m_sortRowButtons.empty()) placeLabelBeside(m_sortLabel, m_sortRowButtons.back());
	m_topBarRight->updateChildPositions();

	// 9. Bottom bar.
	const int bb = static_cast<int>(rova_songbrowser_bottombar_percent.getFloat() * screenH * r);
	m_bottomBar->setPosY(static_cast<float>(screenH - bb));
	m_bottomBar->setSize(static_cast<float>(screenW), static_cast<float>(bb));

	// 10. Selection buttons; a screen wider than 4:3 leaves more room before the first.
	const float s0 = static_cast<int>((screenW - screenH * 4 / 3) * 0.5f) > 0 ? L(140.0f) : L(120.0f);
	// Sizes are set before positions because the offsets of the third and fourth button read a
	// neighbour's width back.
	for (RovaUISelectionButton *button : m_selectionButtons) button->setSize(static_cast<float>(screenW), static_cast<float>(bb));
	// The offsets are written for exactly four buttons, each measured from s0. With any other
	// count the buttons keep the x position they had.
	if (m_selectionButtons.size() == 4) {
		m_selectionButtons[0]->setRelPosX(s0);
		m_selectionButtons[1]->setRelPosX(s0 + trunc(L(3.0f)) + L(57.6f));
		m_selectionButtons[2]->setRelPosX(s0 + trunc(L(2.0f)) + L(57.6f) + std::max(m_selectionButtons[1]->getSize().x, L(48.0f)));
		m_selectionButtons[3]->setRelPosX(s0 + L(57.6f) + std::max(m_selectionButtons[2]->getSize().x, 2.0f * L(48.0f)));
	}

	// 11. The current-user panel: in the middle of the bar, or right of the selection buttons.
	const float hu = trunc(0.9f * bb);
	m_userButton->setSize(3.5f * hu, hu);
	const float afterSelection =
	    m_selectionButtons.empty() ? 0.0f : m_selectionButtons.back()->getRelPos().x + m_selectionButtons.back()->getSize().x + 10.0f;
	// The centred position wins unless the last selection button reaches past it; then the panel
	// starts 10 pixels behind that button. This needs the buttons placed first. With bb 100 the
	// panel is 90 high and sits at y 9, one pixel off the bottom.
	m_userButton->setRelPos(std::max(afterSelection, m_bottomBar->getSize().x / 2.0f - m_userButton->getSize().x / 2.0f), bb - hu - 1.0f);
	m_bottomBar->updateChildPositions();

	// 12.
	updateScoreBrowserLayout();

	// 13. Carousel: right of the top-left bar, below the top-right bar, above the bottom bar.
	const Vector2 leftPos = m_topBarLeft->getPos(), rightPos = m_topBarRight->getPos();
	// Needs the final size and position of both top bars as well as bb, so it can't move ahead of
	// them. The carousel's own elements are laid out only after its new size is set.
	m_carousel->setPos(leftPos.x + left.x + 1 + m, rightPos.y + right.y + 2);
	m_carousel->setSize(screenW - (leftPos.x + left.x + m), screenH - (rightPos.y + right.y + 2) - bb + 2);
	layoutCarousel();

	// 14.
	m_searchOverlay->setPos(m_carousel->getPos());
	m_searchOverlay->setSize(m_carousel->getSize());
}

// ---- drawing --------------------------------------------------------------------------------------

void RovaSongBrowser::draw(Graphics *g) {
	if (!m_bVisible) return;
	const Vector2 res = Rova::getInternalResolution();
	const int screenW = static_cast<int>(res.x), screenH = static_cast<int>(res.y);
	KlFont *subTitleFont = m_rova != nullptr ? m_rova->getSubTitleFont() : nullptr;

	// 1.
	g->setColor(0xff000000);
	// Clears the frame to black, which stays visible wherever no background image is drawn or
	// while one is still fading in.
	g->fillRect(0, 0, screenW, screenH);

	// 2. While the library loads: its progress and the spinner, nothing else.
	if (m_bBeatmapsLoading) {
		if (subTitleFont != nullptr) {
			// The progress is a fraction whose percentage is cut, not rounded: 0.456 shows as 45.
			const EngineString text = EngineString::format("Loading beatmaps ... (%i %%)", static_cast<int>(m_database->getProgress() * 100.0f));
			g->setColor(0xffffffff);
			g->pushTransform();
			g->translate(static_cast<int>(screenW / 2 - subTitleFont->getStringWidth(text) / 2), screenH - 15);
			g->drawString(subTitleFont, text);
			g->popTransform();
		}
		if (m_rova != nullptr && m_rova->getHUD() != nullptr) m_rova->getHUD()->drawBeatmapImportSpinner(g);
		return;
	}

	// 3.
	drawBackground(g);

	// 4. - 7.
	m_scoreList->draw(g);
	// 5. The strains of the selected difficulty, once its calculation has finished.
	if (rova_draw_songbrowser_strain_graph.getBool() && m_selectedBeatmap != nullptr && m_selectedDifficulty != nullptr &&
	    m_dynamicStarCalculator != nullptr && m_dynamicStarCalculator->isAsyncReady())
		drawStrainGraph(g, m_dynamicStarCalculator->getAimStrains(), m_dynamicStarCalculator->getSpeedStrains());
	m_carousel->draw(g);
	// The overlay is handed the current search state before every draw, so changes to the text,
	// the filter or the results need no notification of their own.
	m_searchOverlay->setSearchString(m_sSearchText);
	m_searchOverlay->setHardcodedSearchString(rova_songbrowser_search_hardcoded_filter.getString());
	m_searchOverlay->setDrawNumResults(m_bInSearch);
	m_searchOverlay->setNumFoundResults(static_cast<int>(m_visibleButtons.size()));
	m_searchOverlay->setSearching(!isSearchMatcherIdle());
	m_searchOverlay->draw(g);

	// 8. The top bar image.
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin != nullptr && skin->songSelectTop != nullptr) {
		Image *top = skin->songSelectTop;
		g->setColor(0xffffffff);
		g->pushTransform();
		g->scale(m_fTopBarScale, m_fTopBarScale);
		// The image is drawn around its centre, so moving it by half its scaled size puts its
		// top-left corner at the screen's origin. An image of 1000x200 at scale 0.65 is centred on
		// 325, 65.
		g->translate(top->getWidth() * m_fTopBarScale / 2.0f, top->getHeight() * m_fTopBarScale / 2.0f);
		g->drawImage(top);
		g->popTransform();
	}

	// 9.
	m_topBarLeft->draw(g);
	drawDebugOutline(g, m_topBarLeft);
	m_topBarRight->draw(g);
	drawDebugOutline(g, m_topBarRight);

	// 10.
	drawBottomBar(g);

	// 11.
	RovaScreenBackable::draw(g);

	// 12.
	m_bottomBar->draw(g);
	drawDebugOutline(g, m_bottomBar);

	// 13. Background star calculation progress.
	KlFont *defaultFont = engine->getResourceManager()->getFont("FONT_DEFAULT");
	// The deadline is pushed 0.1 seconds ahead by each step of the library walk that finds an
	// unrated difficulty, so the text disappears by itself shortly after that stops. The first
	// number is the walk's zero-based position among the sets, not a count of difficulties.
	if (engine->getTime() < m_fStarTextUntil && defaultFont != nullptr) {
		const EngineString text = EngineString::format("Calculating stars (%i/%i) ...", m_iBackgroundStarIndex, static_cast<int>(m_beatmapSets.size()));
		const Vector2 barPos = m_bottomBar->getPos(), barSize = m_bottomBar->getSize();
		g->setColor(0xff333333);
		g->pushTransform();
		g->translate(static_cast<int>(barPos.x + barSize.x - defaultFont->getStringWidth(text) - 20),
		             static_cast<int>(barSize.y / 2 + barPos.y - defaultFont->getHeight() / 2));
		g->drawString(defaultFont, text);
		g->popTransform();
	}

	// 14. An empty library.
	if (m_beatmapSets.empty() && subTitleFont != nullptr) {
		const EngineString first("Invalid rova! folder (or no beatmaps found): ");
		const EngineString second("Go to Options -> rova!folder");
		const float fontHeight = subTitleFont->getHeight();
		g->setColor(0xffff0000);
		g->pushTransform();
		g->translate(static_cast<int>(screenW / 2 - subTitleFont->getStringWidth(first) / 2), static_cast<int>(screenH / 2 + fontHeight));
		g->drawString(subTitleFont, first);
		g->popTransform();
		g->setColor(0xff00ff00);
		g->pushTransform();
		g->translate(static_cast<int>(screenW / 2 - subTitleFont->getStringWidth(second) / 2), static_cast<int>(2 * fontHeight + screenH / 2 + 15));
		g->drawString(subTitleFont, second);
		g->popTransform();
	}

	// 15.
	m_contextMenu->draw(g);

	// 16. The white flash of a selection rises from the bottom edge.
	if (m_fFlashAlpha > 0.0f) {
		// A selection sets the flash to 1 and animates it down to 0 in 0.55 seconds. Even at its
		// start the bottom edge has an alpha of only 25 out of 255, and the top corners stay fully
		// transparent.
		const Color bottom = COLOR(static_cast<int>(m_fFlashAlpha * 25.0f), 255, 255, 255);
		g->fillGradient(0, 0, screenW, screenH, 0x00ffffff, 0x00ffffff, bottom, bottom);
	}
}

void RovaSongBrowser::drawBackground(Graphics *g) {
	const Vector2 res = Rova::getInternalResolution();
	const int screenW = static_cast<int>(res.x), screenH = static_cast<int>(res.y);

	// With beatmap backgrounds switched off, the skin's menu image may stand in. It needs its own
	// setting on and a loaded texture that is not the missing-texture placeholder; otherwise the
	// black from the clear remains.
	if (!rova_draw_songbrowser_background_image.getBool()) {
		RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
		Image *menuBackground = skin != nullptr ? skin->menuBackground : nullptr;
		if (!rova_draw_songbrowser_menu_background_image.getBool() || menuBackground == nullptr || menuBackground == RovaSkin::missingTexture ||
		    !menuBackground->isReady())
			return;
		const float scale = Rova::getImageScaleToFillResolution(menuBackground, res);
		g->setColor(0xffffffff);
		g->pushTransform();
		g->scale(scale, scale);
		g->translate(screenW / 2, screenH / 2);
		g->drawImage(menuBackground);
		g->popTransform();
		return;
	}

	// A background that just became ready fades in with an ease-out curve.
	float alpha = 1.0f;
	// A duration of zero or less skips the fade, and the image appears at full alpha at once.
	const float duration = rova_songbrowser_background_fade_in_duration.getFloat();
	if (duration > 0.0f) {
		Image *image = readyBackgroundImage(m_rova, m_selectedDifficulty);
		const float now = static_cast<float>(engine->getTime());
		if (m_selectedDifficulty == nullptr || image == nullptr) {
			// While there is nothing to show, the start moves along with the clock, so the fade is
			// timed from the last frame without an image. A switch to a difficulty whose image is
			// already loaded does not touch the start and so doesn't begin a new fade.
			m_fBackgroundFadeStartTime = now;
		} else if (m_fBackgroundFadeStartTime > 0.0f && now > m_fBackgroundFadeStartTime) {
			const float t = std::clamp((now - m_fBackgroundFadeStartTime) / duration, 0.0f, 1.0f);
			// Fast at first and slow at the end: halfway through the duration t is 0.5 and the
			// alpha is already 0.75.
			alpha = 1.0f - (1.0f - t) * (1.0f - t);
		}
	}
	drawSelectedBeatmapBackgroundImage(g, m_rova, alpha);
}

void RovaSongBrowser::drawSelectedBeatmapBackgroundImage(Graphics *g, Rova *app, float alpha) {
	// Takes the browser from the app instead of using this object's members, and rechecks the
	// selection and the image itself, so a caller needs to supply only the app and an alpha.
	RovaSongBrowser *songBrowser = app != nullptr ? app->getSongBrowser() : nullptr;
	if (songBrowser == nullptr || songBrowser->getSelectedDifficulty() == nullptr) return;
	Image *image = readyBackgroundImage(app, songBrowser->getSelectedDifficulty());
	if (image == nullptr) return;
	const Vector2 res = Rova::getInternalResolution();
	const float scale = Rova::getImageScaleToFillResolution(image, res);
	// The grey tint dims the image to 60 percent brightness (0x99 is 153 of 255). The alpha is set
	// afterwards because the colour carries a full alpha of its own.
	g->setColor(0xff999999);
	g->setAlpha(alpha);
	g->pushTransform();
	g->scale(scale, scale);
	g->translate(static_cast<int>(res.x) / 2, static_cast<int>(res.y) / 2);
	g->drawImage(image);
	g->popTransform();
}

void RovaSongBrowser::drawBottomBar(Graphics *g) {
	const int screenW = static_cast<int>(Rova::getInternalResolution().x);
	const Vector2 barPos = m_bottomBar->getPos(), barSize = m_bottomBar->getSize();
	g->setColor(0xff000000);
	// The black starts 10 pixels below the bar's top, so the upper edge of the skin image has the
	// background behind it.
	g->fillRect(0, static_cast<int>(barPos.y + 10), screenW, static_cast<int>(barSize.y));

	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	Image *bottom = skin != nullptr ? skin->songSelectBottom : nullptr;
	// The height is a divisor below; without a usable image the bar is just the black rectangle.
	if (bottom == nullptr || bottom->getHeight() <= 0) return;
	// Stretched along the bar as a repeating texture.
	const float s = barSize.y / bottom->getHeight() * 0.8f;
	const float q = barSize.y / s;
	g->setColor(0xffffffff);
	g->pushTransform();
	g->scale(s, s);
	g->translate(0, static_cast<int>(bottom->getHeight() * s * 0.5f) - 1 + static_cast<int>(barPos.y));
	bottom->bind();
	g->drawQuad(0, -static_cast<int>(q / 2), static_cast<int>(screenW / s), static_cast<int>(q));
	bottom->unbind();
	g->popTransform();
}

// One bar per 400 ms section, aim below speed, scaled to the combined peak, with a marker around
// the peak section. Shift shows only speed, Control only aim.
void RovaSongBrowser::drawStrainGraph(Graphics *g, const std::vector<double> &aimStrains, const std::vector<double> &speedStrains) {
	const size_t n = aimStrains.size();
	// Both lists are read with the same index below, so they must be equally long.
	if (n == 0 || speedStrains.size() != n) return;

	double highest = 0.0, maxAim = 0.0, maxSpeed = 0.0;
	size_t peak = 0;
	for (size_t i = 0; i < n; i++) {
		maxAim = std::max(maxAim, aimStrains[i]);
		maxSpeed = std::max(maxSpeed, speedStrains[i]);
		// The strict comparison keeps the earliest of several equal peaks.
		if (aimStrains[i] + speedStrains[i] > highest) {
			highest = aimStrains[i] + speedStrains[i];
			peak = i;
		}
	}
	// A map with no aim strain or no speed strain at all gets no graph. The check also keeps zero
	// out of the divisions by the combined peak.
	if (!(maxAim > 0.0) || !(maxSpeed > 0.0) || !(highest > 0.0)) return;

	// A speed that is not positive and finite counts as 1; a list without width or sections
	// without length draw nothing.
	const float speed = RovaGameRules::getDisplaySpeed(m_rova != nullptr ? m_rova->getSpeedMultiplier() : 1.0f);
	const float listWidth = m_scoreList->getSize().x;
	const int totalLength = static_cast<int>(n * 400.0f * speed);
	if (!(listWidth > 0.0f) || totalLength <= 0) return;
	// The speed cancels out apart from the truncated total, so the sections simply share the
	// list's width. With 300 sections, speed 1.5 and a list 300 wide, the total is 180000 and each
	// section is 600 / 600, or 1 pixel.
	const float sectionWidth = 400.0f * speed / (totalLength / listWidth);
	if (!std::isfinite(sectionWidth)) return;

	const float u = Rova::getUIScale(m_rova);
	const float graphHeight = (m_rova_hud_scrubbing_timeline_strains_height_ref != nullptr ? m_rova_hud_scrubbing_timeline_strains_height_ref->getFloat() : 200.0f) * u;
	const float bottomY = m_bottomBar->getPos().y;
	const Vector2 mouse = engine->getMouse()->getPos();
	// Hovering over the graph's area, from the left screen edge to the list's width and up from
	// the bottom bar, shows it at full opacity.
	const bool mouseInGraph = mouse.x >= 0 && mouse.x <= listWidth && mouse.y >= bottomY - graphHeight && mouse.y <= bottomY;
	const float alpha = mouseInGraph ? 1.0f
	                                 : std::clamp(m_rova_hud_scrubbing_timeline_strains_alpha_ref != nullptr ? m_rova_hud_scrubbing_timeline_strains_alpha_ref->getFloat() : 1.0f,
	                                              0.0f, 1.0f);
	const Color aimColor = COLOR(255, colorComponent(m_rova_hud_scrubbing_timeline_strains_aim_color_r_ref),
	                             colorComponent(m_rova_hud_scrubbing_timeline_strains_aim_color_g_ref), colorComponent(m_rova_hud_scrubbing_timeline_strains_aim_color_b_ref));
	const Color speedColor = COLOR(255, colorComponent(m_rova_hud_scrubbing_timeline_strains_speed_color_r_ref),
	                               colorComponent(m_rova_hud_scrubbing_timeline_strains_speed_color_g_ref),
	                               colorComponent(m_rova_hud_scrubbing_timeline_strains_speed_color_b_ref));
	const bool shift = engine->getKeyboard()->isShiftDown();
	const bool control = engine->getKeyboard()->isControlDown();
	// Rounds up so that neighbouring bars leave no gaps: 1.2 becomes 2, and 0.3 still gives a
	// visible pixel.
	const int barWidth = std::max(1, static_cast<int>(std::round(sectionWidth + 0.5f)));

	for (size_t i = 0; i < n; i++) {
		// Both parts are divided by the combined peak, so the tallest stack is exactly
		// graphHeight. With a peak of aim 3 and speed 1 and a height of 200, they take 150 and 50
		// pixels.
		const float a = static_cast<float>(aimStrains[i] / highest) * graphHeight;
		const float s = static_cast<float>(speedStrains[i] / highest) * graphHeight;
		if (!shift) {
			g->setColor(aimColor);
			g->setAlpha(alpha);
			g->fillRect(static_cast<int>(i * sectionWidth), static_cast<int>(bottomY - a), barWidth, static_cast<int>(a));
		}
		if (!control) {
			g->setColor(speedColor);
			g->setAlpha(alpha);
			// Speed stands on top of the aim bar, or on the bottom line when Shift hides aim. The
			// extra pixel covers the seam that truncating both heights can leave. With both keys
			// held neither bar is drawn.
			g->fillRect(static_cast<int>(i * sectionWidth), static_cast<int>(bottomY - (shift ? 0.0f : a) - s), barWidth, static_cast<int>(s + 1));
		}
	}

	// The peak marker, with two fainter outlines around it.
	const float a = static_cast<float>(aimStrains[peak] / highest) * graphHeight;
	const float s = static_cast<float>(speedStrains[peak] / highest) * graphHeight;
	// Half the marker's width, and also its margin above and below the stack. At u 1 the marker
	// spans ten sections.
	const float d = 5.0f * u * sectionWidth;
	const float unclampedAlpha = mouseInGraph ? 1.0f : (m_rova_hud_scrubbing_timeline_strains_alpha_ref != nullptr ? m_rova_hud_scrubbing_timeline_strains_alpha_ref->getFloat() : 1.0f);
	// Centres the marker on the middle of the peak section. With peak 99, sections of 2 pixels and
	// d 10, x is 189 and the width 20, so the centre is 199. The height covers the full stack even
	// while a key hides one part.
	const float x = (peak + 0.5f) * sectionWidth - d, y = bottomY - a - s - d;
	const float w = 2.0f * d, h = a + s + 2.0f * d;
	const float alphas[3] = {unclampedAlpha, unclampedAlpha * 0.5f, unclampedAlpha * 0.25f};
	for (int k = 0; k < 3; k++) {
		// Each further outline moves out by 2 pixels on every side, so position and size change
		// together to keep it centred.
		const int grow = 2 * k;
		g->setColor(0xffffffff);
		g->setAlpha(alphas[k]);
		g->drawRect(static_cast<int>(x) - grow, static_cast<int>(y) - grow, static_cast<int>(w) + 2 * grow, static_cast<int>(h) + 2 * grow);
	}
}
