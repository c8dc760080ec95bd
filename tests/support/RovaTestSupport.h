// What tests of the application object share: the engine with the game's application, a beatmap
// that records what the frame asks of it, access to the application's input state (which the
// input handling sets in the running game), and the settings put back after each test.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ConVar.h"
#include "Graphics.h"
#include "Rova.h"
#include "play/RovaBeatmap.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/HeadlessEngine.h"
#include "support/ScriptedEnvironment.h"

// Every setting as it was, put back (value and default) when the snapshot goes: the application
// writes engine settings (fps_max, vsync ...) that other tests in the same process read.
class ConVarSnapshot {
public:
	ConVarSnapshot() {
		for (ConVar *cv : convar->getConVarArray())
			if (cv->hasValue()) saved.push_back({cv, cv->getString(), cv->getDefaultString(), cv->getDefaultFloat()});
	}
	~ConVarSnapshot() {
		for (const Saved &s : saved) {
			if (s.cv->getType() == ConVar::CONVAR_TYPE_STRING) {
				if (!(s.cv->getDefaultString() == s.defaultValue)) s.cv->setDefaultString(s.defaultValue);
			} else if (s.cv->getDefaultFloat() != s.defaultFloat) {
				s.cv->setDefaultFloat(s.defaultFloat);
			}
			if (!(s.cv->getString() == s.value)) s.cv->setValue(s.value);
		}
	}
	ConVarSnapshot(const ConVarSnapshot &) = delete;
	ConVarSnapshot &operator=(const ConVarSnapshot &) = delete;

private:
	struct Saved {
		ConVar *cv;
		EngineString value;
		EngineString defaultValue;
		float defaultFloat;
	};
	std::vector<Saved> saved;
};

// A window the test describes: title, fullscreen, DPI and monitor size as fields.
class RovaTestEnvironment : public ScriptedEnvironment {
public:
	RovaTestEnvironment() { windowSize = Vector2(1280.0f, 720.0f); }

	void setWindowTitle(EngineString text) override { title = text.toUtf8(); }
	bool isFullscreen() override { return fullscreen; }
	int getDPI() override { return dpi; }
	std::string getUserDataPath() override { return userDataPath; }
	void openURLInDefaultBrowser(EngineString url) override { openedUrls.push_back(url.toUtf8()); }

	std::string title;
	std::vector<std::string> openedUrls;
	bool fullscreen = false;
	int dpi = 96;
	std::string userDataPath = "/home/player/.local/share/velto";
};

// A play that writes down every call of the frame, with state the test sets.
class RecordingBeatmap : public RovaBeatmap {
public:
	explicit RecordingBeatmap(Rova *app) : RovaBeatmap(app) {}

	void update() override { calls.push_back("update"); }
	void draw(Graphics *g) override {
		calls.push_back("draw");
		if (fill == 0) return;
		g->setColor(fill);
		g->fillRect(0, 0, Rova::getScreenWidth(), Rova::getScreenHeight());
	}
	void stop(bool quit) override { calls.push_back(quit ? "stop quit" : "stop"); }
	bool restart(bool quick) override {
		calls.push_back(quick ? "restart quick" : "restart");
		return true;
	}
	void skipEmptySection() override { calls.push_back("skip"); }
	void cancelFailing() override { calls.push_back("cancelFailing"); }
	void seekPercentPlayable(double percent) override { calls.push_back("seek " + std::to_string(percent).substr(0, 4)); }
	void resetScore() override { calls.push_back("resetScore"); }
	// What the mods and the play's start ask, kept apart from the frame's calls.
	void setSpeed(float speed) override {
		speeds.push_back(speed);
		modCalls.push_back("setSpeed");
	}
	void onModUpdate(bool rebuildSliderVertexBuffers, bool recomputeDrainRate) override {
		modCalls.push_back(std::string("onModUpdate ") + (rebuildSliderVertexBuffers ? "1" : "0") + (recomputeDrainRate ? "1" : "0"));
	}
	void keyReleased1(bool mouse) override { modCalls.push_back(mouse ? "keyReleased1 mouse" : "keyReleased1 key"); }
	void keyReleased2(bool mouse) override { modCalls.push_back(mouse ? "keyReleased2 mouse" : "keyReleased2 key"); }
	bool isWatchingReplay() const override { return watchingReplay; }
	// The difficulty whose values the play reports, without loading its music.
	void setSelectedDifficulty(RovaDatabaseBeatmap *difficulty) { m_selectedDifficulty = difficulty; }

	bool isPlaying() const override { return true; }
	bool isPaused() const override { return paused; }
	bool isLoading() const override { return loading; }
	bool isInSkippableSection() const override { return skippable; }
	int getHitObjectIndexForCurrentTime() const override { return hitObjectIndex; }
	Vector2 getCursorPos() const override { return cursor; }
	uint32_t getStartTimePlayable() const override { return startTime; }
	uint32_t getLengthPlayable() const override { return lengthPlayable; }
	uint32_t getLength() const override { return length; }

	// Without a fill colour the play draws nothing.
	Color fill = 0;

	bool paused = false;
	bool loading = false;
	bool skippable = false;
	int hitObjectIndex = 0;
	Vector2 cursor;
	uint32_t startTime = 1000;
	uint32_t lengthPlayable = 9000;
	uint32_t length = 20000;
	bool watchingReplay = false;

	// Every call in order; controlCalls leaves out the per-frame update and draw.
	std::vector<std::string> calls;
	std::vector<std::string> modCalls;
	std::vector<float> speeds;
	std::vector<std::string> controlCalls() const {
		std::vector<std::string> out;
		for (const std::string &c : calls)
			if (c != "update" && c != "draw") out.push_back(c);
		return out;
	}
};

// The application's private state that the input handling and the running play set.
class RovaTestAccess {
public:
	static void setSeekKey(Rova *app, bool held) { app->m_bSeekKey = held; }
	// What the frame decided about seeking, until the next update decides again.
	static void setSeeking(Rova *app, bool seeking) { app->m_bSeeking = seeking; }
	static void setGameKey1(Rova *app, bool held) { app->m_bKeyboardKey1Down = held; }
	static void scheduleSkip(Rova *app) { app->m_bSkipScheduled = true; }
	static bool isSkipScheduled(Rova *app) { return app->m_bSkipScheduled; }
	static void holdQuickRetry(Rova *app, float retryTime) {
		app->m_bQuickRetryDown = true;
		app->m_fQuickRetryTime = retryTime;
	}
	static float quickRetryTime(Rova *app) { return app->m_fQuickRetryTime; }
	static void setQuickSaveTime(Rova *app, float fraction) { app->m_fQuickSaveTime = fraction; }
	static Vector2 flashlightPosition(Rova *app) { return app->m_flashlightPosition; }
	static void setInternalResolution(Vector2 resolution) { Rova::s_internalResolution = resolution; }
	static std::vector<RovaScreen *> &screens(Rova *app) { return app->m_screens; }
	static RenderTarget *internalBuffer(Rova *app) { return app->m_internalBuffer; }
	static bool isResolutionChangeScheduled(Rova *app) { return app->m_bFireResolutionChangedScheduled; }
	static bool isDPIChangeScheduled(Rova *app) { return app->m_bFireDelayedFontReloadAndResolutionChangeToFixDesyncedUIScaleScheduled; }
	static void setAlternateSpeedVariant(bool alternate) { Rova::s_bAlternateSpeedVariant = alternate; }
	static bool isAlternateSpeedVariant() { return Rova::s_bAlternateSpeedVariant; }
	static bool isSongBrowserToggleScheduled(Rova *app) { return app->m_bToggleSongBrowserScheduled; }
	static bool isRandomBeatmapScheduled(Rova *app) { return app->m_bSelectBeatmapScheduled; }
	static bool shouldCursorBeVisible(Rova *app) { return app->m_bShouldCursorBeVisible; }
	static int multiplayerEscapes(Rova *app) { return app->m_iMultiplayerClientNumEscPresses; }
	static void holdAllGameKeys(Rova *app) {
		for (bool *key : {&app->m_bKeyboardKey1Down, &app->m_bKeyboardKey12Down, &app->m_bKeyboardKey2Down, &app->m_bKeyboardKey22Down,
		                  &app->m_bMouseKey1Down, &app->m_bMouseKey2Down})
			*key = true;
	}
	static bool isAnyGameKeyHeld(Rova *app) {
		return app->m_bKeyboardKey1Down || app->m_bKeyboardKey12Down || app->m_bKeyboardKey2Down || app->m_bKeyboardKey22Down ||
		       app->m_bMouseKey1Down || app->m_bMouseKey2Down;
	}
};

// The headless engine running the game, with a recording beatmap the song browser hands out as
// its selection while `playing` is set.
class RovaHeadless {
public:
	explicit RovaHeadless(NullEnvironment *environment = new RovaTestEnvironment())
	    : environment(dynamic_cast<RovaTestEnvironment *>(environment)), engine(environment, create) {
		// The null renderer learns its size from the first resolution change; a window's renderer
		// knows it from the start.
		engine->getGraphics()->onResolutionChange(engine->getScreenSize());
		engine.loadApp();
		// Hiding the settings screen and shutting down save the user config file, which every
		// later start in the shared working folder would read; a test that saves turns it on.
		if (ConVar *save = convar->getConVarByName("rova_options_save_on_back", false)) save->setValue(0.0f);
		app = dynamic_cast<Rova *>(engine->getApp());
		if (app != nullptr) beatmap = std::make_unique<RecordingBeatmap>(app);
	}
	~RovaHeadless() {
		if (app != nullptr) {
			app->getSongBrowser()->setSelectedBeatmap(nullptr);
			app->getSongBrowser()->setHasSelectedAndIsPlaying(false);
		}
		beatmap.reset();
		engine.destroy();
	}
	RovaHeadless(const RovaHeadless &) = delete;
	RovaHeadless &operator=(const RovaHeadless &) = delete;

	// The recording beatmap becomes the selected one, and is playing or not.
	void play(bool playing = true) {
		app->getSongBrowser()->setSelectedBeatmap(beatmap.get());
		app->getSongBrowser()->setHasSelectedAndIsPlaying(playing);
	}
	void frame(double frameTime = 1.0 / 60.0) { engine.frame(frameTime); }

	static App *create() { return new Rova(0); }

	ConVarSnapshot settings;  // constructed first, destroyed last
	RovaTestEnvironment *environment;  // owned by the engine; null when the test brought another kind
	HeadlessEngine engine;
	Rova *app = nullptr;
	std::unique_ptr<RecordingBeatmap> beatmap;
};
