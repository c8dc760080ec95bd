// The user statistics screen.
#include "screens/RovaUserStatsScreen.h"

#include <algorithm>
#include <string>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rect.h"
#include "Rova.h"
#include "audio/SoundEngine.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUIScrollView.h"
#include "options/RovaOptionsMenu.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaUserStatsScreenBackgroundPPRecalculator.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISongBrowserScoreButton.h"
#include "songbrowser/RovaUISongBrowserUserButton.h"
#include "ui/RovaIcons.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaTooltipOverlay.h"
#include "ui/RovaUIBackButton.h"
#include "ui/RovaUIContextMenu.h"

// Lists a player's scores ranked by pp and runs the jobs that change them: recalculating,
// importing, copying and deleting. One context menu serves all questions; it is refilled each
// time, and endMenu names the method that receives the choice, so a job is a chain of menu
// callbacks. Copying and deleting change the database directly, mark the scores as changed and
// call rebuildScoreButtons, which refills the list and lays the screen out. Recalculating and
// importing run in a background resource instead, and while m_bRecalculatingPP is set, update
// polls that resource and draw shows its progress.
ConVar rova_ui_top_ranks_max("rova_ui_top_ranks_max", 200, FCVAR_NONE, "maximum number of displayed scores, to keep the ui/scrollbar manageable");

namespace {

const ConVarRef rova_debug_ref("rova_debug");

// The blank line holds a single space on purpose: the label leaves out lines of length zero, so an
// empty one would vanish from the tooltip.
constexpr const char *PP_VERSION_TOOLTIP =
    "NOTE: This version number does NOT mean your scores have already been recalculated!\n"
    "NOTE: Click the gear button on the right and \"Recalculate pp\".\n"
    " \n"
    "This version number reads as the year YYYY and then month MM and then day DD.\n"
    "That date specifies when the last pp/star algorithm changes were done/released by Brastow.\n"
    "Velto always uses the in-use-for-public-global-online-rankings algorithms if possible.";

// The database is reached through the song browser. Null means there is none yet, and callers then
// have to do without it.
RovaDatabase *databaseOf(Rova *app) {
	if (app == nullptr || app->getSongBrowser() == nullptr) return nullptr;
	return app->getSongBrowser()->getDatabase();
}

void playMenuClick(Rova *app) {
	RovaSkin *skin = app != nullptr ? app->getSkin() : nullptr;
	if (skin != nullptr && skin->menuClick != nullptr && engine->getSound() != nullptr) engine->getSound()->play(skin->menuClick, 0.0f, 1.0f);
}

// For the name abc, quoted("Really delete all scores of ", name, "?") gives: Really delete all
// scores of "abc"?
EngineString quoted(const char *before, const EngineString &name, const char *after = "") {
	return EngineString((std::string(before) + "\"" + name.toUtf8() + "\"" + after).c_str());
}

// Two records of one player's play that a copy would duplicate.
bool sameCopiedScore(const RovaDatabase::Score &a, const RovaDatabase::Score &b) {
	// The player name and sortHack are left out, as these are the two fields a copy changes. The
	// floats can be compared exactly because a copy takes them over unaltered.
	return a.score == b.score && a.unixTimestamp == b.unixTimestamp && a.experimentalModsConVars == b.experimentalModsConVars &&
	       a.comboMax == b.comboMax && a.modsLegacy == b.modsLegacy && a.num300s == b.num300s && a.num100s == b.num100s &&
	       a.num50s == b.num50s && a.numGekis == b.numGekis && a.numKatus == b.numKatus && a.numMisses == b.numMisses &&
	       a.speedMultiplier == b.speedMultiplier && a.CS == b.CS && a.AR == b.AR && a.OD == b.OD && a.HP == b.HP;
}

}  // namespace

// ---- the label and the gear button ---------------------------------------------------------------------

void RovaUIUserStatsScreenLabel::update(bool *propagateClicks) {
	CBaseUILabel::update(propagateClicks);
	if (!isMouseInside() || m_rova == nullptr || m_rova->getTooltipOverlay() == nullptr) return;
	// Checked before begin(), so that a label with nothing to say does not open an empty tooltip.
	const bool anyLine = std::any_of(tooltipTextLines.begin(), tooltipTextLines.end(), [](const EngineString &l) { return l.length() > 0; });
	if (!anyLine) return;
	RovaTooltipOverlay *tooltip = m_rova->getTooltipOverlay();
	tooltip->begin();
	for (const EngineString &line : tooltipTextLines)
		if (line.length() > 0) tooltip->addLine(line);
	tooltip->end();
}

void RovaUserStatsScreenMenuButton::drawText(Graphics *g) {
	if (m_font == nullptr || m_sText.length() == 0) return;
	// The glyph's own height centres the icon; the line height would push it down.
	const float textHeight = m_font->getStringHeight(m_sText);
	const float textWidth = m_font->getStringWidth(m_sText);
	g->pushClipRect(Rect(m_vPos.x + 1, m_vPos.y + 1, m_vSize.x - 1, m_vSize.y - 1));
	g->setColor(m_textColor);
	g->pushTransform();
	// Text is drawn upwards from its baseline, so half the glyph's height is added to the centre:
	// a button at y 100 with height 40 and a glyph of 20 puts the baseline at 130. The casts keep
	// the icon on whole pixels.
	g->translate(static_cast<int>(m_vPos.x + m_vSize.x / 2.0f - textWidth / 2.0f), static_cast<int>(m_vPos.y + m_vSize.y / 2.0f + textHeight / 2.0f));
	g->drawString(m_font, m_sText);
	g->popTransform();
	g->popClipRect();
}

// ---- construction ----------------------------------------------------------------------------------------

RovaUserStatsScreen::RovaUserStatsScreen(Rova *app) : RovaScreenBackable(app) {
	// This points at the shared variable instead of copying the name, so a change made elsewhere
	// is seen by the next currentName(). It may be null, which currentName() turns into an empty
	// name.
	m_name = convar->getConVarByName("name", false);

	// The menu is not added as a child. The screen updates and draws it after its own content,
	// which puts it on top, and deletes it in the destructor.
	m_contextMenu = new RovaUIContextMenu(app, 0, 0, 0, 0, "");

	m_ppVersionInfoLabel = new RovaUIUserStatsScreenLabel(app);
	m_ppVersionInfoLabel->setText(EngineString::format("pp Version: %i", PP_VERSION));
	m_ppVersionInfoLabel->setDrawFrame(false)->setDrawBackground(false);
	m_ppVersionInfoLabel->setTextColor(0x77888888);
	m_ppVersionInfoLabel->tooltipTextLines = EngineString(PP_VERSION_TOOLTIP).split("\n");
	addBaseUIElement(m_ppVersionInfoLabel);

	m_userButton = new RovaUISongBrowserUserButton(app);
	m_userButton->addTooltipLine("Click to change [User]");
	m_userButton->setClickCallback(ButtonClickCallback(this, &RovaUserStatsScreen::onUserClicked));
	addBaseUIElement(m_userButton);

	m_scores = new CBaseUIScrollView(0, 0, 0, 0, "");
	m_scores->setBackgroundColor(0xff222222);
	m_scores->setDrawFrame(true)->setDrawBackground(true);
	m_scores->setHorizontalScrolling(false)->setVerticalScrolling(true);
	addBaseUIElement(m_scores);

	m_menuButton = new RovaUserStatsScreenMenuButton();
	m_menuButton->setFont(app != nullptr ? app->getFontIcons() : nullptr);
	// The icon is a string of one character, which only the icon font set above can show.
	m_menuButton->setText(EngineString(std::u16string(1, RovaIcons::GEAR).c_str()));
	m_menuButton->setClickCallback(ButtonClickCallback(this, &RovaUserStatsScreen::onMenuClicked));
	addBaseUIElement(m_menuButton);
}

RovaUserStatsScreen::~RovaUserStatsScreen() {
	destroyRecalculator();
	// The rows point at the menu; they go first.
	m_scores->clear();
	// These are plain pointers to the rows just cleared, so the two lists must be emptied
	// together.
	m_scoreButtons.clear();
	delete m_contextMenu;
}

// An unfinished recalculation is stopped: its results are dropped and the records stay as they were.
void RovaUserStatsScreen::destroyRecalculator() {
	if (m_backgroundPPRecalculator == nullptr) return;
	// The loader is told to stop before its resource is destroyed. The pointer is then reset,
	// because update, draw and onBack take null to mean that no job exists.
	m_backgroundPPRecalculator->interruptLoad();
	engine->getResourceManager()->destroyResource(m_backgroundPPRecalculator);
	m_backgroundPPRecalculator = nullptr;
}

EngineString RovaUserStatsScreen::currentName() const { return m_name != nullptr ? m_name->getString() : EngineString(); }

// ---- showing, the frame ------------------------------------------------------------------------------------

CBaseUIContainer *RovaUserStatsScreen::setVisible(bool visible) {
	RovaScreenBackable::setVisible(visible);
	if (visible) {
		// The list is rebuilt at every showing, since the scores or the current name may have
		// changed while the screen was hidden.
		rebuildScoreButtons(currentName());
	} else {
		// Without this a menu left open would still be there at the next showing.
		m_contextMenu->setMenuVisible(false);
	}
	return this;
}

void RovaUserStatsScreen::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	// This runs during a recalculation too, which keeps the back button working so that the player
	// can stop the job.
	RovaScreenBackable::update(propagateClicks);

	if (m_bRecalculatingPP) {
		// Until the job is ready, the menu and the layout check below are skipped.
		if (m_backgroundPPRecalculator == nullptr || !m_backgroundPPRecalculator->isReady()) return;
		// The database is marked before the rebuild, which reads the ranking from it again.
		if (RovaDatabase *db = databaseOf(m_rova)) db->markScoresChanged();
		rebuildScoreButtons(currentName());
		// Only the flag is cleared. The finished recalculator stays until the next job or the
		// destructor removes it.
		m_bRecalculatingPP = false;
	}

	m_contextMenu->update(propagateClicks);
	// The layout is redone only when something it was computed from has changed, such as the
	// resolution, the UI scale or the label's font.
	if (layoutInputs() != m_laidOutFor) updateLayout();
}

EngineString RovaUserStatsScreen::getProgressText() const {
	if (m_backgroundPPRecalculator == nullptr) return EngineString();
	// With 50 of 200 scores done, the text reads "Recalculating scores ... (25 %, 50/200)",
	// provided the job reports 25 percent.
	return EngineString::format("Recalculating scores ... (%i %%, %i/%i)", m_backgroundPPRecalculator->getPercent(),
	                            m_backgroundPPRecalculator->getNumScoresRecalculated(), m_backgroundPPRecalculator->getNumScoresToRecalculate());
}

void RovaUserStatsScreen::draw(Graphics *g) {
	if (!m_bVisible) return;

	// The context menu is drawn only in the normal state; during a job it is neither drawn nor
	// updated.
	if (!m_bRecalculatingPP) {
		RovaScreenBackable::draw(g);
		m_contextMenu->draw(g);
		return;
	}

	KlFont *font = m_rova != nullptr ? m_rova->getSubTitleFont() : nullptr;
	if (m_backgroundPPRecalculator != nullptr && font != nullptr) {
		const EngineString text = getProgressText();
		const Vector2 screen = Rova::getInternalResolution();
		const int width = static_cast<int>(screen.x), height = static_cast<int>(screen.y);
		g->setColor(0xffffffff);
		g->pushTransform();
		// The text is centred with its baseline 15 pixels above the bottom edge: a text 300 wide
		// on a screen 1280 wide starts at x 490.
		g->translate(static_cast<int>(width / 2.0f - font->getStringWidth(text) / 2.0f), height - 15);
		g->drawString(font, text);
		g->popTransform();
	}
	if (m_rova != nullptr && m_rova->getHUD() != nullptr) m_rova->getHUD()->drawBeatmapImportSpinner(g);
	RovaScreenBackable::draw(g);
}

// Back leaves the screen only when no job runs. During a job it just asks the job to stop, and a
// further press leaves once update has cleared the flag.
void RovaUserStatsScreen::onBack() {
	if (!m_bRecalculatingPP) {
		playMenuClick(m_rova);
		if (m_rova != nullptr) m_rova->toggleSongBrowser();
	} else if (m_backgroundPPRecalculator != nullptr) {
		// Stops the loader at the next score; the update then ends the recalculation as usual.
		m_backgroundPPRecalculator->interruptLoad();
	} else {
		// With no job object update would wait forever, so the flag is cleared here.
		m_bRecalculatingPP = false;
	}
}

// ---- the list ------------------------------------------------------------------------------------------------

void RovaUserStatsScreen::rebuildScoreButtons(const EngineString &playerName) {
	m_scores->clear();
	m_scoreButtons.clear();

	if (RovaDatabase *db = databaseOf(m_rova)) {
		const std::vector<RovaDatabase::Score *> scores = db->getPlayerPPScores(playerName).ppScores;
		// A limit of zero or less gives an empty list, as the loop below then does not run.
		const int count = std::min(static_cast<int>(scores.size()), rova_ui_top_ranks_max.getInt());
		for (int rank = 1; rank <= count; rank++) {
			// The scores are read from the end of the vector, where rank 1 sits. With 300 scores
			// and a limit of 200, ranks 1 to 200 take the indices 299 down to 100.
			const RovaDatabase::Score &score = *scores[scores.size() - static_cast<size_t>(rank)];
			// This stays as the title when the database does not know the score's beatmap.
			EngineString title("...");
			if (const RovaDatabaseBeatmap *difficulty = db->getBeatmapDifficulty(score.md5hash)) {
				title = EngineString((std::string(difficulty->artist.toUtf8()) + " - " + difficulty->title.toUtf8() + " [" +
				                      difficulty->difficultyName.toUtf8() + "]")
				                         .c_str());
			}
			// The size is a placeholder; updateLayout at the end of the rebuild gives every row
			// its real size and place.
			auto *button = new RovaUISongBrowserScoreButton(m_rova, m_contextMenu, 0, 0, 300, 100, RovaUISongBrowserScoreButton::STYLE_TOP_RANKS);
			button->beatmapMD5 = score.md5hash;
			button->setList(m_scores);
			// Ranks start at 1 but weights at index 0, hence rank - 1.
			button->setScore(score, nullptr, rank, title, RovaDatabase::getWeightForIndex(rank - 1));
			button->setClickCallback(ButtonClickCallback(this, &RovaUserStatsScreen::onScoreClicked));
			m_scoreButtons.push_back(button);
			m_scores->getContainer()->addBaseUIElement(button);
		}
	}

	// From here on everything runs without a database as well, so the name and the layout are
	// right even for an empty list.
	m_userButton->setText(playerName);
	if (m_rova != nullptr && m_rova->getOptionsMenu() != nullptr) m_rova->getOptionsMenu()->setUsername(playerName);
	m_userButton->updateUserStats();
	updateLayout();
}

void RovaUserStatsScreen::onScoreContextMenu(RovaUISongBrowserScoreButton *button, int id) {
	(void)button;
	// Only this choice of the score's menu makes the list reload; other ids leave it alone.
	if (id == 2) rebuildScoreButtons(currentName());
}

void RovaUserStatsScreen::onScoreClicked(CBaseUIButton *button) {
	auto *scoreButton = dynamic_cast<RovaUISongBrowserScoreButton *>(button);
	if (scoreButton == nullptr || m_rova == nullptr) return;
	// The timestamp is copied before the switch to the song browser, so nothing afterwards depends
	// on the row. It is also what the browser uses to find the score.
	const uint64_t timestamp = scoreButton->getScore().unixTimestamp;
	m_rova->toggleSongBrowser();
	if (m_rova->getSongBrowser() != nullptr) m_rova->getSongBrowser()->highlightScore(timestamp);
}

// ---- menus ---------------------------------------------------------------------------------------------------

void RovaUserStatsScreen::beginMenu(CBaseUIElement *below, int minimumWidth) {
	// The menu opens directly below the element: one at y 100 with height 50 puts it at 150.
	m_contextMenu->setPos(below->getPos().x, below->getPos().y + below->getSize().y);
	m_contextMenu->begin(minimumWidth, false);
}

// Closes what beginMenu opened; the entries are added between the two calls. The callback has to
// be set each time, because the shared menu would otherwise still report to the previous
// question's method.
void RovaUserStatsScreen::endMenu(bool clampAndScroll, void (RovaUserStatsScreen::*callback)(EngineString, int)) {
	m_contextMenu->end(false, clampAndScroll);
	m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, callback));
	RovaUIContextMenu::clampToRightScreenEdge(m_contextMenu);
}

// The question is a disabled entry and has the id -1, which the confirming methods treat like
// "No".
void RovaUserStatsScreen::addQuestion(const EngineString &text) { m_contextMenu->addButton(text, -1)->setEnabled(false); }

void RovaUserStatsScreen::addNote(const EngineString &text) {
	CBaseUIButton *note = m_contextMenu->addButton(text, -1);
	note->setEnabled(false);
	note->setTextColor(0xff555555)->setTextBrightColor(0)->setTextDarkColor(0xff000000);
}

void RovaUserStatsScreen::addSeparator(const char *text, bool centred) {
	CBaseUIButton *separator = m_contextMenu->addButton(text, -1);
	separator->setEnabled(false);
	separator->setTextColor(0xff888888)->setTextBrightColor(0)->setTextDarkColor(0xff000000);
	if (centred) separator->setTextLeft(false);
}

// A list's title, greyed like a separator; its id 0 tells it from the names.
void RovaUserStatsScreen::addHeader(const char *text) {
	CBaseUIButton *header = m_contextMenu->addButton(text, 0);
	header->setEnabled(false);
	header->setTextColor(0xff888888)->setTextBrightColor(0)->setTextDarkColor(0xff000000);
	header->setTextLeft(false);
}

void RovaUserStatsScreen::addCentred(const char *text, int id) { m_contextMenu->addButton(text, id)->setTextLeft(false); }

// The ids 1 to 4 given here are the cases of onMenuSelected and must be kept in step with them.
void RovaUserStatsScreen::onMenuClicked(CBaseUIButton *button) {
	(void)button;
	const EngineString name = currentName();
	beginMenu(m_menuButton, 0);
	m_contextMenu->addButton("Recalculate pp", 1);
	addSeparator("---", false);
	m_contextMenu->addButton(quoted("Import rova! Scores of ", name), 2);
	addSeparator("-", false);
	m_contextMenu->addButton("Copy All Scores from ...", 3);
	addSeparator("---", false);
	m_contextMenu->addButton(quoted("Delete All Scores of ", name), 4);
	endMenu(false, &RovaUserStatsScreen::onMenuSelected);
}

void RovaUserStatsScreen::onMenuSelected(EngineString text, int id) {
	(void)text;
	// Apart from the recalculation, each choice goes on to refill the same menu, with a
	// confirmation or a list of users.
	switch (id) {
		case 1: onRecalculatePP(false); break;
		case 2: onRecalculatePPImportLegacyScoresClicked(); break;
		case 3: onCopyAllScoresClicked(); break;
		case 4: onDeleteAllScoresClicked(); break;
		default: break;
	}
}

void RovaUserStatsScreen::onRecalculatePPImportLegacyScoresClicked() {
	beginMenu(m_menuButton, 0);
	addQuestion(quoted("Really import all rova! scores of ", currentName(), "?"));
	addNote("NOTE: You can NOT mix-and-match-import.");
	addNote("Only scores matching the EXACT username");
	addNote("of your currently selected profile are imported.");
	addSeparator("---", true);
	addCentred("Yes", 1);
	addCentred("No", -1);
	endMenu(false, &RovaUserStatsScreen::onRecalculatePPImportLegacyScoresConfirmed);
}

void RovaUserStatsScreen::onRecalculatePPImportLegacyScoresConfirmed(EngineString text, int id) {
	(void)text;
	// Any id other than that of "Yes" ends the import without a change.
	if (id == 1) onRecalculatePP(true);
}

void RovaUserStatsScreen::onRecalculatePP(bool importLegacyScores) {
	m_bRecalculatingPP = true;
	// A job left over from an earlier run is removed first, as the pointer is about to be
	// overwritten.
	destroyRecalculator();
	// The player's name is passed in at the start, together with the flag that sets an import
	// apart from a plain recalculation.
	m_backgroundPPRecalculator = new RovaUserStatsScreenBackgroundPPRecalculator(m_rova, currentName(), importLegacyScores);
	if (m_rova != nullptr && m_rova->getModSelector() != nullptr) m_rova->getModSelector()->resetMods();
	ResourceManager *resources = engine->getResourceManager();
	// Both requests apply to the next load, so no other resource may be loaded between them and
	// loadResource.
	resources->requestNextLoadAsync();
	resources->requestNextLoadUnmanaged();
	resources->loadResource(m_backgroundPPRecalculator, true);
}

void RovaUserStatsScreen::onCopyAllScoresClicked() {
	RovaDatabase *db = databaseOf(m_rova);
	if (db == nullptr) return;
	const EngineString name = currentName();
	std::vector<EngineString> names = db->getPlayerNamesWithPPScores();
	// The current user is taken out of the choices, since copying scores onto their own owner
	// makes no sense.
	names.erase(std::remove(names.begin(), names.end(), name), names.end());
	if (names.empty()) {
		if (m_rova != nullptr && m_rova->getNotificationOverlay() != nullptr)
			m_rova->getNotificationOverlay()->addNotification("There are no valid users/scores to copy from.");
		return;
	}
	beginMenu(m_menuButton, 0);
	addHeader("Select user to copy from:");
	// All names share the id -1; the callback tells them apart by their text.
	for (const EngineString &other : names) m_contextMenu->addButton(other, -1);
	endMenu(true, &RovaUserStatsScreen::onCopyAllScoresUserSelected);
}

void RovaUserStatsScreen::onCopyAllScoresUserSelected(EngineString text, int id) {
	(void)id;
	// The name must be remembered here, because the callback of the next menu receives only the
	// text and id of "Yes" or "No".
	m_sCopyAllScoresFromUser = text;
	beginMenu(m_menuButton, 0);
	addQuestion(EngineString((std::string("Really copy all scores from \"") + text.toUtf8() + "\" into \"" + currentName().toUtf8() + "\"?").c_str()));
	addSeparator("---", true);
	addCentred("Yes", 1);
	addCentred("No", -1);
	endMenu(false, &RovaUserStatsScreen::onCopyAllScoresConfirmed);
}

void RovaUserStatsScreen::onCopyAllScoresConfirmed(EngineString text, int id) {
	(void)text;
	if (id != 1) return;
	const EngineString from = m_sCopyAllScoresFromUser, to = currentName();
	// The target is the user at the time of confirming, so an empty name or a copy onto the same
	// user is ruled out once more.
	if (from.length() == 0 || to.length() == 0 || from == to) return;
	RovaDatabase *db = databaseOf(m_rova);
	if (db == nullptr) return;

	Engine::debugLog("Copying all scores from \"%s\" into \"%s\"\n", from.toUtf8(), to.toUtf8());
	const std::string source = from.toUtf8(), destination = to.toUtf8();
	for (auto &[md5, list] : db->getScores()) {
		// Copies are collected apart and added after the loop: growing the list while it is being
		// walked would invalidate the iteration.
		std::vector<RovaDatabase::Score> copies;
		for (const RovaDatabase::Score &candidate : list) {
			// Legacy scores are neither copied nor, below, counted as already present.
			if (candidate.isLegacyScore || candidate.playerName != source) continue;
			const bool present = std::any_of(list.begin(), list.end(), [&](const RovaDatabase::Score &s) {
				return !s.isLegacyScore && s.playerName == destination && sameCopiedScore(s, candidate);
			});
			// This makes the job repeatable: scores copied by an earlier run are found under the
			// target name and skipped.
			if (present) continue;
			RovaDatabase::Score copy = candidate;
			copy.playerName = destination;
			// Each copy gets a sort counter of its own instead of sharing that of its source.
			copy.sortHack = db->nextScoreSortCounter();
			copies.push_back(std::move(copy));
		}
		if (copies.empty()) continue;
		if (rova_debug_ref.getBool(false)) Engine::debugLog("Copying %i for %s\n", static_cast<int>(copies.size()), md5.hash);
		for (RovaDatabase::Score &copy : copies) list.push_back(std::move(copy));
		// Only lists that gained copies are sorted again, as the new records were simply appended.
		db->sortScores(md5);
	}
	db->markScoresChanged();
	rebuildScoreButtons(to);
}

void RovaUserStatsScreen::onDeleteAllScoresClicked() {
	beginMenu(m_menuButton, 0);
	addQuestion(quoted("Really delete all scores of ", currentName(), "?"));
	addSeparator("---", true);
	addCentred("Yes", 1);
	addCentred("No", -1);
	endMenu(false, &RovaUserStatsScreen::onDeleteAllScoresConfirmed);
}

void RovaUserStatsScreen::onDeleteAllScoresConfirmed(EngineString text, int id) {
	(void)text;
	// Nothing is deleted unless "Yes" was chosen; this is the last check before the records go.
	if (id != 1) return;
	RovaDatabase *db = databaseOf(m_rova);
	if (db == nullptr) return;
	const EngineString name = currentName();
	Engine::debugLog("Deleting all scores for \"%s\"\n", name.toUtf8());
	const std::string player = name.toUtf8();
	// The main client's records are its own and stay.
	for (auto &[md5, list] : db->getScores()) {
		// Only the matching records go. A list that becomes empty stays in the map under its
		// beatmap, so the map itself does not change during the loop.
		list.erase(std::remove_if(list.begin(), list.end(), [&](const RovaDatabase::Score &s) { return !s.isLegacyScore && s.playerName == player; }),
		           list.end());
	}
	db->markScoresChanged();
	rebuildScoreButtons(name);
}

void RovaUserStatsScreen::onUserClicked(CBaseUIButton *button) {
	(void)button;
	playMenuClick(m_rova);
	RovaDatabase *db = databaseOf(m_rova);
	if (db == nullptr) return;
	const std::vector<EngineString> names = db->getPlayerNamesWithScoresForUserSwitcher();
	if (names.empty()) return;
	const EngineString name = currentName();
	// The button's width is the minimum, so the list of users is at least as wide as the button it
	// hangs from.
	beginMenu(m_userButton, static_cast<int>(m_userButton->getSize().x));
	addHeader("Switch User:");
	for (const EngineString &other : names) {
		CBaseUIButton *entry = m_contextMenu->addButton(other, -1);
		// The current user stands out in green; choosing that entry has no effect.
		if (other == name) entry->setTextBrightColor(0xff00ff00);
	}
	endMenu(true, &RovaUserStatsScreen::onUserButtonChange);
}

void RovaUserStatsScreen::onUserButtonChange(EngineString text, int id) {
	// The id 0 belongs to the header, while the names carry -1. Choosing the current user again
	// would only rebuild the same list.
	if (id == 0 || text == currentName() || m_name == nullptr) return;
	// The shared variable is set before the rebuild, so that currentName() and the list agree from
	// here on.
	m_name->setValue(text);
	rebuildScoreButtons(text);
}

// ---- layout ---------------------------------------------------------------------------------------------------

RovaUserStatsScreen::LayoutInputs RovaUserStatsScreen::layoutInputs() const {
	// Gathers the values the layout depends on, which update compares every frame with those of
	// the last layout. A new dependency in updateLayout belongs here too, or its changes go
	// unnoticed.
	LayoutInputs inputs;
	inputs.resolution = Rova::getInternalResolution();
	inputs.uiScale = Rova::getUIScale(m_rova);
	inputs.backButton = getBackButton()->layoutInputs();
	// Without a font the label's fields keep their defaults, and the arrival of one later counts
	// as a change.
	if (KlFont *font = m_ppVersionInfoLabel->getFont()) {
		inputs.labelFont = font;
		inputs.labelFontHeight = font->getHeight();
		inputs.labelTextWidth = font->getStringWidth(m_ppVersionInfoLabel->getText());
	}
	return inputs;
}

void RovaUserStatsScreen::updateLayout() {
	// Recorded on every layout, including those from a rebuild or a resolution change, so that
	// update does not repeat the work in the next frame.
	m_laidOutFor = layoutInputs();
	RovaScreenBackable::updateLayout();
	const float s = Rova::getUIScale(m_rova);
	const Vector2 screen = Rova::getInternalResolution();
	const int W = static_cast<int>(screen.x), H = static_cast<int>(screen.y);
	setSize(screen.x, screen.y);

	// On a screen of 1280 by 720 the list is 768 by 576 and sits at (256, 144), centred and
	// touching the bottom edge.
	const int listHeight = static_cast<int>(H * 0.8f);
	m_scores->setSize(W * 0.6f, static_cast<float>(listHeight));
	m_scores->setPos(W / 2 - m_scores->getSize().x / 2.0f, screen.y - listHeight);

	const int margin = static_cast<int>(5.0f * s);
	// With a UI scale of 1 the margin is 5, so a list 768 wide gives a row width of 696 and a
	// height of 45. The remaining 8 percent leaves room at the right.
	const int width = static_cast<int>(m_scores->getSize().x * 0.92f - 2 * margin);
	const int height = static_cast<int>(width * 0.065f);
	for (size_t i = 0; i < m_scoreButtons.size(); i++) {
		m_scoreButtons[i]->setSize(static_cast<float>(width - 2), static_cast<float>(height));
		// Rows follow each other at a distance of height plus margin: with 45 and 5, row 3 sits at
		// 5 + 3 * 50 = 155.
		m_scoreButtons[i]->setRelPos(static_cast<float>(margin), static_cast<float>(margin + static_cast<int>(i) * (height + margin)));
	}
	// The rows were given relative positions, so they are brought up to date before the scroll
	// size is taken from them.
	m_scores->getContainer()->updateChildPositions();
	m_scores->setScrollSizeToContent(5);

	const Vector2 listPos = m_scores->getPos();
	// The user button is sized from the space above the list: a list at y 144 gives c = 86, and a
	// button of 301 by 86 centred in that space at (489.5, 29).
	const int c = static_cast<int>(listPos.y * 0.6f);
	m_userButton->setSize(3.5f * c, static_cast<float>(c));
	m_userButton->setPos(W / 2 - 1.75f * c, listPos.y / 2.0f - c / 2.0f);

	const Vector2 userPos = m_userButton->getPos(), userSize = m_userButton->getSize();
	const float userRight = userPos.x + userSize.x, userCentreY = userPos.y + userSize.y / 2.0f;
	m_menuButton->setSize(0.9f * c, 0.9f * c);
	// The gear is centred in a strip as wide as half the gap between list edge and button, twice
	// over: with the numbers above its x is 790.5 + 116.75 - 38.7 = 868.55. The maximum keeps it
	// from overlapping the user button when that gap is narrow.
	m_menuButton->setPos(std::max(userRight, userRight + (userPos.x - listPos.x) / 2.0f - m_menuButton->getSize().x / 2.0f),
	                     userCentreY - m_menuButton->getSize().y / 2.0f);

	m_ppVersionInfoLabel->setSizeToContent(1, 1);
	KlFont *font = m_ppVersionInfoLabel->getFont();
	const float textWidth = font != nullptr ? font->getStringWidth(m_ppVersionInfoLabel->getText()) : 0.0f;
	const float textHeight = font != nullptr ? font->getHeight() : 0.0f;
	// The final size replaces the fitted one; the 20 extra pixels of height make the tooltip
	// easier to hit.
	m_ppVersionInfoLabel->setSize(textWidth + 2, textHeight + 20);
	const Vector2 labelSize = m_ppVersionInfoLabel->getSize();
	const float mid = userPos.x - (userPos.x - listPos.x) / 2.0f;
	// The label is centred between the list's left edge and the user button, or pushed left to end
	// at the button if it would reach it. With the middle at 372.75 and the button at 489.5, a
	// label 120 wide starts at 312, and one 300 wide at 189.
	const float labelX = mid + labelSize.x / 2.0f < userPos.x ? mid - labelSize.x / 2.0f : userPos.x - labelSize.x;
	m_ppVersionInfoLabel->setPos(static_cast<int>(labelX), static_cast<int>(userCentreY - labelSize.y / 2.0f));
}
