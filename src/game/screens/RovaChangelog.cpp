// The changelog screen and its built-in version history.
#include "screens/RovaChangelog.h"

#include <string>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Rova.h"
#include "audio/SoundEngine.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "play/skin/RovaSkin.h"
#include "resources/KlFont.h"
#include "ui/RovaNotificationOverlay.h"

// Fills a scrollable screen with a version history that is compiled into the program. The
// constructor turns each version into a title label and one clickable button per change line, and
// keeps pointers to them grouped by version. Positions are not set there: the layout pass walks
// those groups and stacks them downwards, and it runs again whenever the screen is shown. A click
// on a line goes through a link search in its text, and only a line with a link opens the browser.
extern ConVar rova_version;

namespace {

// A change line: its text centred, and a light band behind it while the mouse is over it.
class CustomCBaseUILabel : public CBaseUIButton {
public:
	CustomCBaseUILabel(EngineString text) : CBaseUIButton(0, 0, 0, 0, "", std::move(text)) {}

	// Draws the hover band first so that the text lies on top of it. The band reaches 10 pixels
	// past the button on both sides, hence the 20 added to its width. Without a font the band can
	// still appear, but no text follows.
	void draw(Graphics *g) override {
		if (!m_bVisible) return;
		if (isMouseInside()) {
			// The top byte is the opacity: 0x3f is 63 of 255, about a quarter.
			g->setColor(0x3fffffff);
			g->fillRect(static_cast<int>(m_vPos.x - 10), static_cast<int>(m_vPos.y), static_cast<int>(m_vSize.x + 20),
			            static_cast<int>(m_vSize.y));
		}
		if (m_font == nullptr) return;
		g->setColor(m_textColor);
		g->pushTransform();
		// Moves to the left end of the text's bottom edge, cut to whole pixels. A button at y 100
		// that is 40 high, with a string height of 16, gives 100 + 20 + 8 = 128.
		g->translate(static_cast<float>(static_cast<int>(m_vPos.x + m_vSize.x / 2.0f - m_fStringWidth / 2.0f)),
		             static_cast<float>(static_cast<int>(m_vPos.y + m_vSize.y / 2.0f + m_fStringHeight / 2.0f)));
		g->drawString(m_font, m_sText);
		g->popTransform();
	}
};

// The title owns its characters because the newest one is formatted at run time. The lines are
// bare pointers, so they must point to string literals or other text that outlives the struct.
struct Version {
	std::string title;
	std::vector<const char *> lines;
};

// Newest version first: the constructor highlights whichever entry leads the list. That entry
// takes its number from the convar and its date and time from when this source was compiled, the
// others are fixed text.
std::vector<Version> versionHistory() {
	return {
	    {EngineString::format("%.2f (%s, %s)", rova_version.getFloat(), __DATE__, __TIME__).toUtf8(),
	     {"- Added replay viewer", "- Added instant replay (press F1 while paused or after failing)",
	      "- Added option to disable in-game scoreboard animations",
	      "- Added start_first_main_menu_song_at_preview_point convar (it does what it says)",
	      "- Added extra slot to in-game scoreboard", "- Fixed hitobjects being hittable after failing",
	      "- Fixed login packet sending incorrect adapters list", "- Removed VR support",
	      "- Updated protocol and database version to b20240411.1"}},
	    {"34.08 (2024-03-30)",
	     {"- Added the live unstable rate above the hit-error bar", "- Added a separate fade time for misses on the hit-error bar",
	      "- Added the key overlay's press counts", "- Fixed the progress pie drawing past full after a seek",
	      "- Fixed the song browser losing its scroll position after a library reload",
	      "- Fixed skins with animated keys showing the first frame only", "- Improved the loading time of large collections",
	      "- Updated the default skin"}},
	    {"34.07 (2024-03-28)", {"- Fixed a crash when a beatmap's audio file was missing", "- Fixed the score list not refreshing after a delete"}},
	    {"34.06 (2024-03-12)", {"- Fixed the volume overlay ignoring the mouse wheel while paused"}},
	    {"34.05 (2024-03-12)",
	     {"- Added the target-practice heat map", "- Added per-line offsets for the statistics overlay",
	      "- Added the notes-per-second and note-density statistics", "- Fixed sliders ending one tick early at high speeds",
	      "- Fixed the pause menu's arrows on wide screens", "- Fixed the cursor trail breaking up at low frame rates",
	      "- Improved star rating accuracy for streams"}},
	    {"34.04 (2024-03-03)",
	     {"- Added the player switcher to the user panel", "- Added \"Copy All Scores from ...\" to the top ranks menu",
	      "- Added a confirmation before deleting scores", "- Fixed imported scores counting twice in the player's pp",
	      "- Fixed the ranking screen's grade for failed plays", "- Fixed collections with duplicate names",
	      "- Improved the background pp recalculation's speed"}},
	    {"34.03 (2024-02-29)", {"- Fixed the leap-day date of scores"}},
	    {"34.02 (2024-02-27)",
	     {"- Added the scrubbing timeline's break marks", "- Added quick seek to the remembered point", "- Added mod override sliders for AR and OD",
	      "- Added the experimental mods panel", "- Fixed the skip button showing after the intro",
	      "- Fixed a stutter when the music loops in the main menu", "- Fixed hitsounds panning at the playfield's edges",
	      "- Fixed an empty search matching nothing", "- Updated the settings screen's layout"}},
	    {"34.01 (2024-02-18)",
	     {"- Added the in-game scoreboard", "- Added multiplayer rooms", "- Added the chat overlay", "- Added avatars",
	      "- Added beatmap set downloads", "- Added online leaderboards", "- Fixed the login retry after a timeout",
	      "- Fixed the room's slot colours", "- Fixed a crash when leaving a room during a match",
	      "- Improved the networking thread's idle polling", "- Updated the protocol version"}},
	    {"34.00 (2024-02-16)",
	     {"- First release of the new engine", "- Added the legacy OpenGL renderer", "- Added the built-in default skin",
	      "- Added the song browser with grouping and sorting", "- Added the score database", "", "", "", "", ""}},
	};
}

}  // namespace

RovaChangelog::RovaChangelog(Rova *app) : RovaScreenBackable(app) {
	// One pixel outside the screen at the top left. With the 2 added to the size during layout, a
	// 1920 wide screen is covered from -1 to 1921.
	setPos(-1, -1);
	m_scrollView = new CBaseUIScrollView(-1, -1, 0, 0, "");
	m_scrollView->setDrawFrame(false)->setDrawBackground(false);
	m_scrollView->setHorizontalScrolling(true)->setVerticalScrolling(true)->setScrollResistance(0);
	addBaseUIElement(m_scrollView);

	// True for the first version only, which gets a green title and white lines; older ones are
	// grey.
	bool current = true;
	for (const Version &version : versionHistory()) {
		Entry entry;
		entry.title = new CBaseUILabel(0, 0, 0, 0, "", EngineString(version.title.c_str()));
		entry.title->setTextColor(current ? 0xff00ff00 : 0xff888888)->setDrawFrame(false)->setDrawBackground(false);
		entry.title->setSizeToContent(1, 1);
		// The container takes over the widget here; the entry keeps a plain pointer for the
		// layout.
		m_scrollView->getContainer()->addBaseUIElement(entry.title);
		for (const char *text : version.lines) {
			auto *line = new CustomCBaseUILabel(EngineString(text));
			line->setClickCallback(ButtonClickCallback(this, &RovaChangelog::onLineClicked));
			line->setTextColor(current ? 0xffffffff : 0xff888888);
			if (!current) line->setTextBrightColor(0)->setTextDarkColor(0);
			line->setSizeToContent(1, 1)->setDrawFrame(false)->setDrawBackground(false);
			m_scrollView->getContainer()->addBaseUIElement(line);
			entry.lines.push_back(line);
		}
		m_entries.push_back(entry);
		current = false;
	}
}

// The widgets belong to the scroll view's container.
RovaChangelog::~RovaChangelog() { m_entries.clear(); }

// The layout is redone on each showing, so a resolution or UI scale that changed while the screen
// was hidden is picked up.
CBaseUIContainer *RovaChangelog::setVisible(bool visible) {
	RovaScreenBackable::setVisible(visible);
	if (visible) updateLayout();
	return this;
}

void RovaChangelog::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	RovaScreenBackable::update(propagateClicks);
}

// The click sound needs a loaded skin that has one, but the screen is toggled without it too.
void RovaChangelog::onBack() {
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin != nullptr && skin->menuClick != nullptr) engine->getSound()->play(skin->menuClick, 0.0f, 1.0f);
	if (m_rova != nullptr) m_rova->toggleChangelog();
}

// Stacks everything with one running y, which grows by a widget's height before that widget is
// placed. At scale 1, a title 20 high lands at 20, and two lines with 15 high text (30 after
// doubling) at 50 and 80. The gap then makes y 145, so the next title lands at 165.
void RovaChangelog::updateLayout() {
	RovaScreenBackable::updateLayout();
	const float s = Rova::getUIScale(m_rova);
	const Vector2 screen = Rova::getInternalResolution();
	setSize(screen.x + 2, screen.y + 2);
	m_scrollView->setSize(screen.x + 2, screen.y + 2);

	float y = 0.0f;
	for (const Entry &entry : m_entries) {
		entry.title->setSizeToContent(1, 1);
		y += entry.title->getSize().y;
		entry.title->setRelPos(15.0f * s, y);
		for (CBaseUIButton *line : entry.lines) {
			// Must come before the doubling: it brings the height back to that of the text,
			// otherwise every further layout would double it again.
			line->setSizeToContent(1, 1);
			// Twice the text's height, the text still centred in it.
			line->setSizeY(line->getSize().y * 2.0f);
			y += line->getSize().y;
			line->setRelPos(35.0f * s, y);
		}
		y += 65.0f * s;
	}
	// Both calls depend on the relative positions set in the loop, so they come after it.
	m_scrollView->getContainer()->updateChildPositions();
	m_scrollView->setScrollSizeToContent(static_cast<int>(15.0f * s));
}

// Returns the text from the first "http" to the end of the line, or an empty string when that or
// "://" is absent. Only a single closing bracket at the very end is cut off, for links written in
// brackets. Any other words after the link would become part of it, so a link has to come last in
// its line.
EngineString RovaChangelog::getLinkOfLine(const EngineString &text) {
	const int http = text.find(EngineString("http"));
	if (http < 0 || text.find(EngineString("://")) < 0) return EngineString();
	EngineString url = text.substr(http);
	if (url.length() > 0 && url[url.length() - 1] == u')') url = url.substr(0, url.length() - 1);
	return url;
}

void RovaChangelog::onLineClicked(CBaseUIButton *line) {
	if (line == nullptr) return;
	const EngineString url = getLinkOfLine(line->getText());
	// Every change line has this callback, so a click on one without a link ends here.
	if (url.length() == 0) return;
	engine->debugLog("url = %s\n", url.toUtf8());
	if (m_rova != nullptr && m_rova->getNotificationOverlay() != nullptr)
		m_rova->getNotificationOverlay()->addNotification("Opening browser, please wait ...", 0xffffffff, false, 0.75f);
	if (engine->getEnvironment() != nullptr) engine->getEnvironment()->openURLInDefaultBrowser(url);
}
