// The main menu's music: the preview of a random beatmap, the next one when a song ends, the
// pause toggle, and the pause button that shows the music's state.
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Mouse.h"
#include "Rova.h"
#include "audio/Sound.h"
#include "audio/SoundEngine.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaBeatmap.h"
#include "renderer/VertexArrayObject.h"
#include "screens/RovaMainMenu.h"
#include "songbrowser/RovaSongBrowser.h"

namespace {

// Keeps a song playing in the menu and turns its position into the pulse the cube moves to.
// updateMusic polls the selected beatmap; when its preview is not playing and m_bMenuMusicAutoNext
// is set, it calls selectRandomBeatmap, which uses the browser once the database has loaded and
// reads a song folder directly until then. A set read that way is owned by m_fallbackSet and has
// to outlive its selection in the browser. onPausePressed clears the flag when a beatmap is
// selected, so that a paused song isn't replaced.
ConVarRef rova_universal_offset("rova_universal_offset");
ConVarRef rova_universal_offset_hardcoded("rova_universal_offset_hardcoded");
ConVarRef rova_old_beatmap_offset("rova_old_beatmap_offset");

RovaDatabaseBeatmap *selectedDifficulty(Rova *app) {
	RovaSongBrowser *browser = app->getSongBrowser();
	return browser != nullptr ? browser->getSelectedDifficulty() : nullptr;
}

}  // namespace

RovaBeatmap *RovaMainMenu::selectedBeatmap() const { return m_rova->getSelectedBeatmap(); }

// ---- pulse from the music ---------------------------------------------------------------------------------

RovaMainMenu::Pulse RovaMainMenu::currentPulse(bool *musicPlaying) const {
	RovaBeatmap *beatmap = selectedBeatmap();
	RovaDatabaseBeatmap *difficulty = beatmap != nullptr ? selectedDifficulty(m_rova) : nullptr;
	Sound *music = beatmap != nullptr ? beatmap->getMusic() : nullptr;
	// Playing requires a difficulty as well as running music, since the offsets and timing below
	// are read from it.
	const bool playing = difficulty != nullptr && music != nullptr && music->isPlaying();
	if (musicPlaying != nullptr) *musicPlaying = playing;

	if (!playing) {
		Pulse p;
		const auto t = static_cast<float>(engine->getTime());
		// Without music the pulse falls from 1 to 0 every 1.25 seconds, so the cube swells slowly
		// and then snaps smaller, the reverse of its motion on a beat. At 0.5 seconds the pulse is
		// 0.6 and the scale 0.03.
		p.pulse = (1.25f - std::fmod(t, 1.25f)) / 1.25f;
		p.scale = p.pulse * 0.05f;
		return p;
	}

	// The universal offset is multiplied by the speed, so 20 at speed 1.5 counts as 30. The
	// hardcoded offset and the two offsets of the difficulty are applied unscaled.
	long t = static_cast<long>(music->getPositionMS()) + static_cast<long>(rova_universal_offset.getFloat(0.0f) * m_rova->getSpeedMultiplier()) +
	         rova_universal_offset_hardcoded.getInt(0) - difficulty->localoffset - difficulty->onlineOffset;
	if (difficulty->version < 5) t -= rova_old_beatmap_offset.getInt(0);

	const RovaDatabaseBeatmap::TimingInfo info = difficulty->getTimingInfoForTime(static_cast<uint32_t>(t));
	return beatPulse(t, info.offset, info.beatLengthBase);
}

// ---- random picks -------------------------------------------------------------------------------------------

void RovaMainMenu::selectRandomBeatmap() {
	// Set before the early returns, so automatic picking is on even if this call can't select
	// anything.
	m_bMenuMusicAutoNext = true;

	RovaSongBrowser *browser = m_rova->getSongBrowser();
	if (browser == nullptr) return;
	RovaDatabase *db = browser->getDatabase();
	// The browser picks from the library only once loading is complete. Whether the folder pick
	// succeeded is not passed on; updateMusic checks for playing music instead.
	if (db != nullptr && db->getProgress() >= 1.0f) {
		browser->selectRandomBeatmap();
		return;
	}
	if (db != nullptr) selectRandomBeatmapFromFolders();
}

// While the library loads: a random difficulty read straight from a random song folder. True when
// one was selected.
bool RovaMainMenu::selectRandomBeatmapFromFolders() {
	RovaSongBrowser *browser = m_rova->getSongBrowser();
	RovaDatabase *db = browser->getDatabase();
	const std::string songsFolder = db->getSongsFolder();

	std::vector<std::string> folders;
	for (std::string &name : engine->getEnvironment()->getFoldersInFolder(songsFolder))
		if (name != "." && name != "..") folders.push_back(std::move(name));
	// Returns before the deselect below, so the current beatmap is left alone when there is
	// nothing to replace it.
	if (folders.empty()) return false;

	// The old difficulty stays: the browser keeps it selected until another takes its place.
	if (RovaBeatmap *beatmap = browser->getSelectedBeatmap(); beatmap != nullptr) beatmap->deselect();

	// At most ten tries, so a library of broken folders can't hold up the menu forever. The picks
	// are independent and may hit the same folder twice.
	for (int attempt = 0; attempt < 10; attempt++) {
		// The songs folder is joined without a separator, so it has to end with one.
		const std::string path = songsFolder + folders[m_random.pick(folders.size())] + "/";
		RovaDatabaseBeatmap *set = db->loadRawBeatmap(path);
		if (set == nullptr) {
			engine->debugLog("Failed to load beatmap set '%s'\n", path.c_str());
			continue;
		}
		const std::vector<RovaDatabaseBeatmap *> &difficulties = set->getDifficulties();
		if (difficulties.empty()) {
			engine->debugLog("Beatmap '%s' has no difficulties!\n", path.c_str());
			// Nothing has taken over this set yet, so it is freed here before the next try.
			delete set;
			continue;
		}

		RovaDatabaseBeatmap *difficulty = difficulties[m_random.pick(difficulties.size())];
		// The new difficulty has to be selected before the old set is deleted, because the browser
		// refers to the old one until then. If all tries fail, the old set is kept for the same
		// reason.
		browser->onDifficultySelected(difficulty, false);

		delete m_fallbackSet;
		m_fallbackSet = set;
		// Points into the set just stored, so both members have to change together.
		m_fallbackDifficulty = difficulty;
		return true;
	}

	engine->debugLog("Failed to pick random beatmap...\n");
	return false;
}

// Frees the set along with both pointers. Call it only when the browser no longer has a difficulty
// from this set selected. Calling it with no set stored does nothing.
void RovaMainMenu::clearFallbackDifficulty() {
	delete m_fallbackSet;
	m_fallbackSet = nullptr;
	m_fallbackDifficulty = nullptr;
}

// ---- music step of the update --------------------------------------------------------------------------------

void RovaMainMenu::updateMusic() {
	RovaBeatmap *beatmap = selectedBeatmap();
	if (beatmap == nullptr) return;

	if (beatmap->isPreviewMusicPlaying()) {
		// The song ends instead of looping, so the next one can follow.
		if (Sound *music = beatmap->getMusic()) music->setLoop(false);
		m_pauseButton->setPaused(false);
		return;
	}

	m_pauseButton->setPaused(true);
	// A paused song and a finished one look the same here; the flag tells them apart. The time
	// test holds off another try after a failed pick.
	if (!m_bMenuMusicAutoNext || engine->getTime() < m_dNextAutoPickTime) return;

	// A pick that gets nothing playing (broken folders, no folders, music that does not start)
	// is not repeated every frame.
	selectRandomBeatmap();
	RovaBeatmap *picked = selectedBeatmap();
	if (picked == nullptr || !picked->isPreviewMusicPlaying()) m_dNextAutoPickTime = engine->getTime() + AUTO_PICK_RETRY_DELAY;
}

void RovaMainMenu::onPausePressed() {
	if (!isPrimaryInstance()) return;
	RovaBeatmap *beatmap = selectedBeatmap();
	if (beatmap != nullptr) {
		beatmap->pausePreviewMusic(true);
		// Without this, the next updateMusic would find the preview stopped and start another
		// song.
		m_bMenuMusicAutoNext = false;
	} else {
		m_bMenuMusicAutoNext = true;
	}
}

// ---- the pause button -------------------------------------------------------------------------------------------

RovaMainMenuPauseButton::RovaMainMenuPauseButton(float x, float y, float w, float h, EngineString name, EngineString text)
    : CBaseUIButton(x, y, w, h, std::move(name), std::move(text)) {}

void RovaMainMenuPauseButton::draw(Graphics *g) {
	if (!m_bVisible) return;
	const float x = m_vPos.x, y = m_vPos.y, w = m_vSize.x, h = m_vSize.y;

	g->setColor(0xffffffff);
	if (!m_bIsPaused) {
		// Bar, gap and bar each take a third of the width, cut to whole pixels: a width of 50
		// gives bars of 16 at 0 and 32.
		const int b = static_cast<int>(w / 3.0f);
		g->fillRect(static_cast<int>(x), static_cast<int>(y), b, static_cast<int>(h + 1.0f));
		g->fillRect(static_cast<int>(2.0f * static_cast<float>(b) + x), static_cast<int>(y), b, static_cast<int>(h + 1.0f));
	} else {
		// A right-pointing triangle whose slanted edges fade out over two pixels.
		std::unique_ptr<VertexArrayObject> vao(g->createVertexArrayObject(Graphics::PRIMITIVE_TRIANGLES, Graphics::USAGE_STATIC, false));
		if (vao != nullptr) {
			const Color white = 0xffffffff, clear = 0;
			// One solid triangle, then two triangles for each slanted edge that run from white to
			// transparent. The solid part starts two pixels inside the top and bottom, so the fade
			// ends on the button's bounds there.
			const struct {
				float vx, vy;
				Color c;
			} vertices[] = {
			    {x, y + 2, white},         {x + w, y + h / 2, white},     {x, y + h - 2, white},
			    {x, y + 2, white},         {x, y, clear},                 {x + w, y + h / 2, white},
			    {x, y, clear},             {x + w, y + h / 2, white},     {x + w, y + h / 2 - 2, clear},
			    {x, y + h - 2, white},     {x, y + h, clear},             {x + w, y + h / 2, white},
			    {x, y + h, clear},         {x + w, y + h / 2, white},     {x + w, y + h / 2 + 2, clear},
			};
			// Each vertex gets its colour straight after its position, so the two lists stay
			// matched one to one.
			for (const auto &v : vertices) {
				vao->addVertex(v.vx, v.vy);
				vao->addColor(v.c);
			}
			g->drawVAO(vao.get());
		}
	}

	g->setColor(m_frameColor);
	if (isMouseInside()) {
		if (!isEnabled()) return;
		// A mouse button already held while the pointer comes in from elsewhere gives no hover
		// frame. Leaving early costs nothing, as the last frame needs an active, enabled button.
		if (!isActive() && engine->getMouse()->isLeftDown()) return;
		drawHoverRect(g, 3);
	}
	if (isActive() && isEnabled()) drawHoverRect(g, 6);
}
