// The music player's column browser.
#include "SFMusicBrowser.h"

#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Rect.h"
#include "Sonaflux.h"
#include "SFNaturalOrder.h"
#include "gui/CBaseUIContainer.h"
#include "resources/KlFont.h"

namespace {

// Duration in seconds of a column's swing-in and of a folder's notch.
ConVar sf_browser_animspeed("sf_browser_animspeed", 0.15f, FCVAR_NONE);

constexpr Color BUTTON_FRAME_COLOR = 0xff969696;
constexpr Color SCROLLBAR_COLOR = 0x99666666;

// Falls back to 1 when there is no environment, so sizes then stay unscaled.
float dpiScale() { return env != nullptr ? env->getDPIScale() : 1.0f; }

int toInt(float v) { return static_cast<int>(v); }

// A column's look: no frame or background (scrollbars and clipping stay), vertical only.
void styleColumn(CBaseUIScrollView *view) {
	view->setDrawFrame(false);
	view->setDrawBackground(false);
	view->setFrameColor(0xffff0000);
	view->setHorizontalScrolling(false);
	view->setScrollbarColor(SCROLLBAR_COLOR);
}

}  // namespace

// ---- an entry ----------------------------------------------------------------------------------

SFMusicBrowserButton::SFMusicBrowserButton(float xPos, float yPos, float xSize, float ySize, EngineString name,
                                           EngineString text)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), std::move(text)) {}

SFMusicBrowserButton::~SFMusicBrowserButton() {
	// The global handler is written ::anim because the member anim hides it here. It works on the
	// address of that member, so a running animation must be removed before the memory goes away.
	if (::anim != nullptr) ::anim->deleteExistingAnimation(&anim);
}

void SFMusicBrowserButton::draw(Graphics *g) {
	if (!m_bVisible) return;
	const float x = m_vPos.x, y = m_vPos.y, w = m_vSize.x, h = m_vSize.y;
	const float right = x + w;
	const float half = h / 2.0f;
	const float a = anim;

	// A folder that was just deselected is still animating, so it keeps the notch drawing until
	// the notch has closed and only then gets the plain edge.
	if (!selected && !::anim->isAnimating(&anim)) {
		// A two-pixel right edge.
		g->setColor(m_frameColor);
		g->drawLine(toInt(right), toInt(y), toInt(right), toInt(y + h));
		g->drawLine(toInt(right - 1), toInt(y), toInt(right - 1), toInt(y + h));
	} else {
		// The notch: a two-pixel chevron pointing left, whose tip lies half the height left of the
		// edge when open and on the edge when closed, with the rest of the edge above and below.
		const float d = (1.0f - a) * half;
		// With a height of 28, half is 14: at a = 0 the offset d is 14 and the tip lies on the
		// edge, at 0.5 it lies 7 pixels left of it, and at 1 it lies 14 pixels left.
		g->setColor(m_frameColor);
		// Squaring makes the chevron fade in late: halfway through, its alpha is only 0.25.
		g->setAlpha(a * a);
		// While the notch is partly closed, its arms reach up to half the height past the right
		// edge; the clip cuts them off there, leaving two pixels of slack.
		g->pushClipRect(Rect(x + w / 2.0f, y, w / 2.0f + 2.0f, h + 1.0f));
		for (float shift : {0.0f, 1.0f}) {
			g->drawLine(toInt(right + d - shift), toInt(y), toInt(right - half + d - shift), toInt(y + half));
			g->drawLine(toInt(right - half + d - shift), toInt(y + half), toInt(right + d - shift), toInt(y + h));
		}
		// The straight edge fills what the chevron leaves open. At a = 0.5 and height 28 the arms
		// cross the edge at 7 and 21, so the pieces run from 0 to 7 and from 21 to 28.
		if (a < 1.0f) {
			g->setAlpha(1.0f);
			for (float shift : {0.0f, 1.0f}) {
				g->drawLine(toInt(right - shift), toInt(y), toInt(right - shift), toInt(y + half * (1.0f - a)));
				g->drawLine(toInt(right - shift), toInt(y + half + a * half), toInt(right - shift), toInt(y + h));
			}
		}
		g->popClipRect();
	}

	if (isPlaying) {
		// A pulse while the engine window has the focus, a steady tint otherwise.
		if (engine != nullptr && engine->hasFocus()) {
			// The alpha swings between 0 and 50, with a peak about once a second (every pi / 3
			// seconds).
			const int alpha = static_cast<int>(std::abs(std::sin(3.0 * engine->getTime())) * 50.0);
			g->setColor(COLOR(alpha, 0x00, 0xc4, 0xdf));
		} else {
			g->setColor(0x2500c4df);
		}
		// The tint reaches one pixel beyond the row above and below. The text is drawn afterwards
		// and stays on top.
		g->fillRect(toInt(x), toInt(y - 1), toInt(w), toInt(h + 2));
	}

	drawText(g);
}

// ---- a column ----------------------------------------------------------------------------------

SFMusicBrowserColumnScrollView::~SFMusicBrowserColumnScrollView() {
	// As with the entries, the handler must let go of this column's anim before the column is
	// freed.
	if (::anim != nullptr) ::anim->deleteExistingAnimation(&anim);
}

void SFMusicBrowserColumnScrollView::draw(Graphics *g) {
	// The 3D scene is needed only during the swing; a settled column takes the plain path.
	if (!::anim->isAnimating(&anim)) {
		CBaseUIScrollView::draw(g);
		return;
	}
	// Swings in around the left edge, from 100 degrees to flat.
	g->push3DScene(Rect(m_vPos.x, m_vPos.y, m_vSize.x, m_vSize.y));
	// The scene rotates about its centre, so shifting by half the width puts the left edge on the
	// axis.
	g->offset3DScene(-m_vSize.x / 2.0f, 0, 0);
	g->rotate3DScene(0, 100.0f - 100.0f * anim, 0);
	CBaseUIScrollView::draw(g);
	g->pop3DScene();
}

// ---- the browser -------------------------------------------------------------------------------

SFMusicBrowser::SFMusicBrowser(int x, int y, int width, int height, KlFont *font)
    : CBaseUIElement(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height), ""),
      m_font(font),
      m_mainView(std::make_unique<CBaseUIScrollView>(m_vPos.x, m_vPos.y, m_vSize.x, m_vSize.y, "")) {
	// The main view scrolls sideways through the columns only; vertical scrolling is left to each
	// column.
	m_mainView->setDrawFrame(false);
	m_mainView->setDrawBackground(false);
	m_mainView->setVerticalScrolling(false);
	m_mainView->setScrollbarColor(SCROLLBAR_COLOR);
	updateDrives();
}

SFMusicBrowser::~SFMusicBrowser() = default;

SFMusicBrowserButton *SFMusicBrowser::makeButton(float x, float y, float width, const std::string &name,
                                                 const EngineString &text, float horizontalBorder) {
	// The name holds the full path, which is what clicks, the playlist and the playing mark
	// compare; the text is only the label.
	const float s = dpiScale();
	const float rowHeight = static_cast<float>(toInt(28.0f * s));
	auto *button = new SFMusicBrowserButton(x, y, width, rowHeight, name.c_str(), text);
	button->setTextColor(m_defaultTextColor);
	button->setTextBrightColor(0);
	button->setTextDarkColor(0);
	button->setFrameColor(BUTTON_FRAME_COLOR);
	button->setFont(m_font);
	button->setClickCallback(ButtonClickCallback(this, &SFMusicBrowser::onButtonClicked));
	// The width passed in is just a start value. The text can be measured only once the font is
	// set, and the callers later widen the buttons of a column to the widest one.
	button->setSize(2.0f * horizontalBorder + button->getStringWidth(),
	                2.0f * static_cast<float>(toInt(5.0f * s)) + button->getStringHeight());
	// This overrides the height derived from the text, so rows match the fixed 28-pixel pitch
	// whatever the font.
	button->setSizeY(rowHeight);
	return button;
}

void SFMusicBrowser::updateDrives() {
	const float s = dpiScale();
	// The drive column is created once and then refilled, so it stays at index 0 and any folder
	// columns to its right are left alone.
	if (m_columns.empty()) {
		auto *view = new CBaseUIScrollView(-1, -1, 100, m_vSize.y, "");
		styleColumn(view);
		m_mainView->getContainer()->addBaseUIElement(view);
		m_columns.push_back(COLUMN{view, {}});
	}
	COLUMN &drives = m_columns[0];
	// The button list holds plain pointers to elements in the view's container, so the two are
	// emptied together.
	drives.view->clear();
	drives.buttons.clear();

	const float border = m_font != nullptr ? static_cast<float>(toInt(m_font->getHeight() / 1.5f)) : 0.0f;
	const std::vector<EngineString> roots = env->getLogicalDrives();
	float widest = 1.0f;
	for (size_t i = 0; i < roots.size(); i++) {
		if (roots[i].length() < 1) continue;  // takes its row all the same
		const std::string root = roots[i].toUtf8();
		// Rows follow the index in the drive list: at scale 1 they start at 20, 48 and 76.
		const float y = static_cast<float>(toInt(20.0f * s) + static_cast<int>(i) * toInt(28.0f * s));
		// The label is the first byte of the root, so "C:/" shows as "C" while the name keeps the
		// whole path.
		SFMusicBrowserButton *button = makeButton(static_cast<float>(toInt(20.0f * s)), y, 50.0f, root,
		                                          EngineString(root.c_str(), 1), border);
		button->setDrawBackground(false);
		button->isDirectory = true;
		button->setTextLeft(true);
		button->updateStringMetrics();
		drives.view->getContainer()->addBaseUIElement(button);
		drives.buttons.push_back(button);
		widest = std::max(widest, button->getSize().x);
	}
	// A common width lines up the right edges, where the notch is drawn.
	for (SFMusicBrowserButton *button : drives.buttons) button->setSizeX(widest);

	drives.view->setSizeX(static_cast<float>(toInt(20.0f * s)) + widest + 15.0f * s);
	drives.view->setScrollSizeToContent(toInt(15.0f * s));
	m_mainView->setScrollSizeToContent(0);
}

void SFMusicBrowser::updateFolder(const std::string &folderPath, size_t column) {
	if (m_columns.empty()) return;
	const float s = dpiScale();

	// Columns to the right of the given one belong to a folder no longer open. With three columns
	// and column 0, two are removed; the column that holds the clicked button survives. The view
	// is deleted before its entry is popped, as the pointer is read from that entry.
	while (m_columns.size() > column + 1) {
		m_mainView->getContainer()->deleteBaseUIElement(m_columns.back().view);
		m_columns.pop_back();
	}

	const CBaseUIScrollView *last = m_columns.back().view;
	auto *view = new SFMusicBrowserColumnScrollView(static_cast<float>(toInt(last->getRelPos().x + last->getSize().x)), -1, 100,
	                                                m_vSize.y, "");
	// The swing starts from 0 explicitly, and the draw method maps the value to the angle.
	view->anim = 0.0f;
	anim->moveQuadInOut(&view->anim, 1.0f, sf_browser_animspeed.getFloat(), true);
	styleColumn(view);
	view->setScrollMouseWheelMultiplier(1.0f / 7.0f);

	std::vector<std::string> folders = env->getFoldersInFolder(folderPath);
	std::vector<std::string> files = env->getFilesInFolder(folderPath);
	sortNatural(folders);
	sortNatural(files);

	COLUMN entry{view, {}};
	const float left = static_cast<float>(toInt(20.0f * s));
	const float border = static_cast<float>(toInt(12.0f * s));
	// Rows count the buttons actually made, so skipping "." and ".." leaves no gap, and files
	// continue right below the folders.
	const auto rowY = [&](int n) { return static_cast<float>(toInt(20.0f * s) + n * toInt(28.0f * s)); };
	int n = 0;
	float widest = 1.0f;
	for (const std::string &name : folders) {
		if (name == "." || name == "..") continue;
		// Paths are built by plain concatenation, so folderPath must end in a slash; adding one
		// here keeps that true for the next level.
		SFMusicBrowserButton *button = makeButton(left, rowY(n), 50.0f * s, folderPath + name + "/", name.c_str(), border);
		button->isDirectory = true;
		widest = std::max(widest, button->getSize().x);
		view->getContainer()->addBaseUIElement(button);
		entry.buttons.push_back(button);
		n++;
	}
	for (const std::string &name : files) {
		if (name == "." || name == "..") continue;
		const std::string path = folderPath + name;
		SFMusicBrowserButton *button = makeButton(left, rowY(n), 50.0f * s, path, name.c_str(), border);
		button->setDrawBackground(false);
		// Opening the folder of the current song marks it at once, without waiting for the next
		// selection update.
		if (path == m_sPlayingFile) setPlayingLook(button, true);
		widest = std::max(widest, button->getSize().x);
		// Files enter the container at the front, but the entry's own list keeps the display
		// order, folders first, from which the playlist is taken.
		view->getContainer()->addBaseUIElementFront(button);
		entry.buttons.push_back(button);
		n++;
	}
	// A second pass is needed because the widest label is known only after all buttons exist; the
	// metrics are then redone for the new width and alignment.
	for (SFMusicBrowserButton *button : entry.buttons) {
		button->setSizeX(widest);
		button->setTextLeft(true);
		button->updateStringMetrics();
	}

	view->setSizeX(left + widest + 20.0f * s);
	view->setScrollSizeToContent(toInt(20.0f * s));

	m_columns.push_back(std::move(entry));
	m_mainView->getContainer()->addBaseUIElement(view);
	// The scroll range must include the new column before scrolling right, or the view would stop
	// short of it.
	m_mainView->setScrollSizeToContent(0);
	m_mainView->scrollToRight();
}

void SFMusicBrowser::setPlayingLook(SFMusicBrowserButton *button, bool playing) {
	// Both directions are handled here, so updatePlayingSelection() can run over old and new songs
	// alike and leave only the current one marked.
	button->isPlaying = playing;
	if (playing) {
		button->setTextBrightColor(m_playingTextBrightColor);
		button->setTextDarkColor(m_playingTextDarkColor);
	} else {
		button->setTextBrightColor(0);
		button->setTextDarkColor(0);
		button->setTextColor(m_defaultTextColor);
	}
}

void SFMusicBrowser::onButtonClicked(CBaseUIButton *button) {
	auto *clicked = dynamic_cast<SFMusicBrowserButton *>(button);
	if (clicked == nullptr) return;
	// The name is copied: opening a folder may rebuild the column that shows the button.
	const EngineString name = clicked->getName();
	const bool isDirectory = clicked->isDirectory;

	if (isDirectory) {
		// Clicking a folder that is already open reloads its column but does not restart its
		// notch.
		if (!clicked->selected) anim->moveQuadInOut(&clicked->anim, 1.0f, sf_browser_animspeed.getFloat(), true);
		clicked->selected = true;
	} else {
		// The old file is remembered so that onInvalidFile() can return to it.
		m_sPreviousPlayingFile = m_sPlayingFile;
		m_sPlayingFile = name.toUtf8();
		setPlayingLook(clicked, true);
	}

	bool noScroll = true;
	// The size is read again on each pass because updateFolder() removes and adds columns. The new
	// column cannot match in turn, since its names are all longer than the clicked path.
	for (size_t i = 0; i < m_columns.size(); i++) {
		const auto &buttons = m_columns[i].buttons;
		const bool holds = std::any_of(buttons.begin(), buttons.end(), [&](SFMusicBrowserButton *b) { return b->getName() == name; });
		if (!holds) continue;

		if (isDirectory) {
			updateFolder(name.toUtf8(), i);
			// The column is looked up afresh, as adding a column may have reallocated the vector
			// and left the reference above dangling.
			for (SFMusicBrowserButton *other : m_columns[i].buttons) {
				if (other == clicked) continue;
				anim->moveQuadInOut(&other->anim, 0.0f, sf_browser_animspeed.getFloat(), true);
				other->selected = false;
			}
		} else if (m_fileClickedCallback) {
			// The playlist is replaced only when the file can be played, so a failed click keeps
			// the old queue; the callback is told of the click either way.
			if (Sonaflux::tryPlayFile(name.toUtf8())) {
				m_playlist.clear();
				for (SFMusicBrowserButton *entry : m_columns[i].buttons)
					if (!entry->isDirectory) m_playlist.emplace_back(entry->getName().toUtf8());
				noScroll = false;
			}
			m_fileClickedCallback(name.toUtf8(), false);
		}
	}
	updatePlayingSelection(noScroll);
}

void SFMusicBrowser::fireNextSong(bool previous) {
	if (m_playlist.empty()) return;
	const auto found = std::find(m_playlist.begin(), m_playlist.end(), m_sPlayingFile);
	// Without the playing file in the playlist there is no position to step from, so nothing
	// happens.
	if (found == m_playlist.end()) return;

	size_t c = static_cast<size_t>(found - m_playlist.begin());
	const size_t count = m_playlist.size();
	// At most 2 x length + 1 probes; the playing file itself is among the candidates after a lap.
	for (size_t tries = 0; tries <= 2 * count; tries++) {
		// Both directions wrap around: with three songs, next from index 2 gives 0 and previous
		// from 0 gives 2. A file that cannot be played is skipped by stepping on from it.
		const size_t candidate = previous ? (c == 0 ? count - 1 : c - 1) : (c + 1 == count ? 0 : c + 1);
		if (Sonaflux::tryPlayFile(m_playlist[candidate])) {
			// The state and the marks are updated before the callback, so code called from it
			// already sees the new song.
			m_sPreviousPlayingFile = m_sPlayingFile;
			m_sPlayingFile = m_playlist[candidate];
			updatePlayingSelection(false);
			if (m_fileClickedCallback) m_fileClickedCallback(m_sPlayingFile, previous);
			return;
		}
		c = candidate;
	}
}

void SFMusicBrowser::onInvalidFile() {
	// The previous file is kept as it is, so a second call in a row changes nothing. The list does
	// not scroll on this return.
	m_sPlayingFile = m_sPreviousPlayingFile;
	updatePlayingSelection(true);
}

void SFMusicBrowser::updatePlayingSelection(bool noScroll) {
	const EngineString playing(m_sPlayingFile.c_str());
	for (COLUMN &column : m_columns) {
		for (SFMusicBrowserButton *button : column.buttons) {
			if (!(button->getName() == playing)) {
				setPlayingLook(button, false);
				continue;
			}
			setPlayingLook(button, true);
			if (noScroll) continue;
			// The row counts as visible only if it lies wholly inside the view. With a view of 400
			// and a row of 28, d = 380 ends at 408 and triggers a scroll with an offset of 200 -
			// 14 = 186, the middle of the view.
			const float d = button->getPos().y - column.view->getPos().y;
			const float viewHeight = column.view->getSize().y;
			const float buttonHeight = button->getSize().y;
			if (d <= 0.0f || viewHeight <= d + buttonHeight)
				column.view->scrollToElement(button, toInt(viewHeight / 2.0f - buttonHeight / 2.0f), true);
		}
	}
}

// ---- frame and layout --------------------------------------------------------------------------

void SFMusicBrowser::draw(Graphics *g) { m_mainView->draw(g); }

void SFMusicBrowser::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	CBaseUIElement::update(propagateClicks);
	m_mainView->update(propagateClicks);
}

void SFMusicBrowser::onResized() {
	// Columns take the new height but keep their width, which depends on their labels. Each scroll
	// position is applied again because the visible range has changed.
	for (COLUMN &column : m_columns) {
		column.view->setSizeY(m_vSize.y);
		column.view->scrollToY(toInt(column.view->getScrollPos().y), true);
	}
	m_mainView->setSize(m_vSize);
	// The range is recomputed for the new size before the horizontal position is restored.
	m_mainView->setScrollSizeToContent(0);
	m_mainView->scrollToX(toInt(m_mainView->getScrollPos().x), true);
}

// The main view is held as a member rather than a child, so position, focus and enabled state are
// passed on explicitly.
void SFMusicBrowser::onMoved() { m_mainView->setPos(m_vPos); }

void SFMusicBrowser::onFocusStolen() { m_mainView->stealFocus(); }

void SFMusicBrowser::onEnabled() { m_mainView->setEnabled(true); }

void SFMusicBrowser::onDisabled() { m_mainView->setEnabled(false); }
