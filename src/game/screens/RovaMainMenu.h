// The main menu: the hub screen the game starts on.
//
// A large square logo, the cube, sits in the middle of the screen; a click slides it left and
// reveals the four menu buttons to its right. Around it: the music pause button (top right), the
// self-updater's status button (bottom centre), the version button that opens the changelog
// (bottom left), optional scrolling banners and, after an update, an arrow at the version button.
// While shown, the menu plays the preview music of random beatmaps.
//
//   RovaMainMenu.cpp       construction, version file, layout, update, keys, buttons, the
//                          non-cube drawing (background, banner, arrow, updater flip)
//   RovaMainMenuCube.cpp   the cube: idle animations, press tilt, friend, beat pulse, drawing,
//                          the title letters as sliders
//   RovaMainMenuMusic.cpp  the menu music (random picks, pause, next song) and the pause button
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "EngineString.h"
#include "MouseListener.h"
#include "Rect.h"
#include "gui/CBaseUIButton.h"
#include "screens/RovaScreen.h"

class RovaBeatmap;
class RovaDatabaseBeatmap;
class RovaMainMenu;
class RovaMainMenuSliderText;
class RovaUIButton;

// One of the four menu buttons: a press plays the skin's "menuhit" unless the mouse is over the
// cube, which then plays it itself.
class RovaMainMenuButton : public CBaseUIButton {
public:
	RovaMainMenuButton(RovaMainMenu *menu, float x, float y, float w, float h, EngineString name, EngineString text);
	void onMouseDownInside() override;

private:
	RovaMainMenu *m_menu;
};

// The invisible button over the cube: hovering grows the cube, a click presses it.
class RovaMainMenuCubeButton : public CBaseUIButton {
public:
	RovaMainMenuCubeButton(RovaMainMenu *menu, float x, float y, float w, float h, EngineString name, EngineString text);
	void draw(Graphics *g) override { (void)g; }
	void onMouseInside() override;
	void onMouseOutside() override;

private:
	RovaMainMenu *m_menu;
};

// The music pause button: a play triangle while the music is paused or silent, two bars while
// it plays. The room screen shows one as well; both report to the main menu.
class RovaMainMenuPauseButton : public CBaseUIButton {
public:
	RovaMainMenuPauseButton(float x, float y, float w, float h, EngineString name, EngineString text);
	void draw(Graphics *g) override;
	void setPaused(bool paused) { m_bIsPaused = paused; }
	bool isPaused() const { return m_bIsPaused; }

private:
	bool m_bIsPaused = true;
};

// The random numbers of the menu: one generator seeded once. The cube's rolls take 15 bits
// (0..32767) so that "/ 32767" gives 0..1 and the modulo rolls keep their odds; picks among song
// folders and difficulties are uniform over the whole list.
class RovaMainMenuRandom {
public:
	using result_type = uint32_t;
	static constexpr result_type min() { return 0; }
	static constexpr result_type max() { return 0xffffffffu; }

	RovaMainMenuRandom();
	// Tests script the raw 32-bit values; a roll is the value's top 15 bits.
	explicit RovaMainMenuRandom(std::function<uint32_t()> source) : m_source(std::move(source)) {}

	result_type operator()() { return m_source ? m_source() : static_cast<result_type>(m_engine()); }
	int roll15() { return static_cast<int>((*this)() >> 17); }
	// 0 .. count - 1 (0 for an empty list).
	size_t pick(size_t count);

private:
	std::mt19937 m_engine;
	std::function<uint32_t()> m_source;
};

class RovaMainMenu : public RovaScreen, public MouseListener {
public:
	explicit RovaMainMenu(Rova *app);
	~RovaMainMenu() override;
	RovaMainMenu(const RovaMainMenu &) = delete;
	RovaMainMenu &operator=(const RovaMainMenu &) = delete;

	void onKeyDown(KeyboardEvent &e) override;
	CBaseUIContainer *setVisible(bool visible) override;
	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onResolutionChange(Vector2 newResolution) override;

	void onMiddleChange(bool down) override;

	Rova *getApp() const { return m_rova; }

	void updateLayout();
	void setMenuElementsVisible(bool visible, bool animate = true);
	RovaMainMenuButton *addMainMenuButton(EngineString text);
	void writeVersionFile();

	// Buttons.
	void onCubePressed();
	void onPlayPressed();
	void onMultiplayerPressed();
	void onOptionsPressed();
	void onExitPressed();
	void onUpdatePressed();
	void onVersionPressed();
	void onPausePressed();

	// Menu music: a random song now (the song browser's pick once the library has loaded, else
	// straight from a song folder).
	void selectRandomBeatmap();

	void animateCube();
	void finishCubeAnimation();

	// ---- state read by the cube, the buttons and tests ----
	bool isMenuOpen() const { return m_bMenuElementsVisible; }
	bool isCubeMouseInside() const;
	float *getCubeHoverScale() { return &m_fSizeAddAnim; }
	Rect getCubeRect() const;
	float getSlideOffset() const { return m_fCenterOffsetAnim; }
	float getCubeSize() const { return m_fMainMenuButtonWidth; }
	const std::vector<RovaMainMenuButton *> &getMenuButtons() const { return m_menuElements; }
	RovaMainMenuPauseButton *getPauseButton() const { return m_pauseButton; }
	RovaUIButton *getUpdateButton() const { return m_updateAvailableButton; }
	CBaseUIButton *getVersionButton() const { return m_versionButton; }
	bool isArrowShown() const { return m_bDrawVersionNotificationArrow; }
	bool wasUpdated() const { return m_bDidUserUpdateFromOlderVersion; }
	bool isBelow3301() const { return m_bDidUserUpdateFromOlderVersionLe3300; }
	bool isBelow3304() const { return m_bDidUserUpdateFromOlderVersionLe3303; }
	// The banner text in force ("" for none).
	EngineString getBannerText() const;
	bool isMusicAutoNext() const { return m_bMenuMusicAutoNext; }
	RovaDatabaseBeatmap *getFallbackDifficulty() const { return m_fallbackDifficulty; }
	// Frees the pick straight from a song folder once the library has taken its place.
	void clearFallbackDifficulty();
	bool hasSliderText() const;
	bool isFriendShown() const { return m_fMainMenuFriendAlpha > 0.0f; }
	bool isIdleAnimationRunning() const { return m_bMainMenuAnimRunning; }
	int getIdleAnimationKind() const { return m_iMainMenuAnimKind; }
	float getIdleAnimationProgress() const { return m_fMainMenuAnim; }
	float getNextIdleAnimationTime() const { return m_fMainMenuAnimTime; }
	float getIdleInterval() const { return m_fMainMenuAnimDuration; }
	void getCubeTurnTargets(float &x, float &y, float &z) const { x = m_fMainMenuAnim1Target, y = m_fMainMenuAnim2Target, z = m_fMainMenuAnim3Target; }
	void getCubeTurns(float &x, float &y, float &z) const { x = m_fMainMenuAnim1, y = m_fMainMenuAnim2, z = m_fMainMenuAnim3; }
	float getExitTime() const { return m_fShutdownScheduledTime; }
	float getAutoCloseTime() const { return m_fMainMenuButtonCloseTime; }
	bool isFriendForced() const { return m_bMainMenuFriendForced; }
	bool isFriendUnlocked() const { return m_bMainMenuFriendUnlocked; }
	bool isFriendActive() const { return m_bMainMenuFriendActive; }
	float getStartupAnimation() const { return m_fStartupAnim; }

	// The beat pulse of the music position t (ms) under the given timing: pulse 0..1, the cube's
	// shrink (0..0.05) and the beat index. A beat length under 1 ms gives pulse 0.
	struct Pulse {
		float pulse = 0.0f;
		float scale = 0.0f;
		long beatIndex = 0;
	};
	static Pulse beatPulse(long timeMS, int32_t timingOffset, float beatLengthBase);
	// The pulse of the moment: from the selected music, else the 1.25 s cycle of engine time.
	Pulse currentPulse(bool *musicPlaying = nullptr) const;

	// The random source of every roll and pick (tests script it).
	void setRandomSource(std::function<uint32_t()> source) { m_random = RovaMainMenuRandom(std::move(source)); }
	// After an automatic pick that got no music playing, the next one waits this long (engine s).
	static constexpr float AUTO_PICK_RETRY_DELAY = 5.0f;

private:
	void updateCube();
	void updateMusic();
	void updateUpdateButton();
	void drawBanner(Graphics *g);
	void drawVersionArrow(Graphics *g);
	void drawUpdateButton(Graphics *g);
	void drawCube(Graphics *g, const Pulse &pulse, bool musicPlaying);
	void drawCubeFace(Graphics *g, Rect rect, float inset, Color fill, Color outline);
	void drawFaceContent(Graphics *g, Rect rect, float inset, const Pulse &pulse, float friendAlpha);
	void drawSubtitle(Graphics *g, Rect rect, const Pulse &pulse, bool musicPlaying, float friendAlpha);
	void drawFriend(Graphics *g, Rect rect, const Pulse &pulse, bool musicPlaying, float friendAlpha);
	void readVersionFile();
	bool selectRandomBeatmapFromFolders();
	void clearFriend();
	bool isPrimaryInstance() const;
	RovaBeatmap *selectedBeatmap() const;

	// ---- geometry ----
	float m_fMainMenuButtonWidth = 0.0f;  // the cube's side
	Vector2 m_vCenter;
	float m_fSizeAddAnim = 0.0f;       // hover scale, 0 .. 0.12
	float m_fCenterOffsetAnim = 0.0f;  // slide offset, 0 .. half the cube

	// ---- menu state ----
	bool m_bMenuElementsVisible = false;
	float m_fMainMenuButtonCloseTime = 0.0f;
	float m_fShutdownScheduledTime = 0.0f;
	bool m_bWasCleanShutdown = false;
	bool m_bStartupAnim = true;
	float m_fStartupAnim = 0.0f;
	float m_fStartupAnim2 = 0.0f;  // slider-text progress

	// ---- children ----
	RovaMainMenuCubeButton *m_mainButton = nullptr;
	std::vector<RovaMainMenuButton *> m_menuElements;
	RovaMainMenuPauseButton *m_pauseButton = nullptr;
	RovaUIButton *m_updateAvailableButton = nullptr;  // owned, not a child
	CBaseUIButton *m_versionButton = nullptr;

	// ---- update button flip ----
	float m_fUpdateButtonAnim = 0.0f;
	float m_fUpdateButtonAnimTime = 0.0f;
	float m_fUpdateButtonTextTime = 0.0f;

	// ---- version flags ----
	bool m_bDrawVersionNotificationArrow = false;
	bool m_bDidUserUpdateFromOlderVersion = false;
	bool m_bDidUserUpdateFromOlderVersionLe3300 = false;
	bool m_bDidUserUpdateFromOlderVersionLe3303 = false;

	// ---- idle animation of the cube ----
	float m_fMainMenuAnim = 0.0f;  // progress
	float m_fMainMenuAnim1 = 0.0f, m_fMainMenuAnim2 = 0.0f, m_fMainMenuAnim3 = 0.0f;
	float m_fMainMenuAnim1Target = 0.0f, m_fMainMenuAnim2Target = 0.0f, m_fMainMenuAnim3Target = 0.0f;
	bool m_bMainMenuAnimRunning = false;
	int m_iMainMenuAnimKind = 0;
	float m_fMainMenuAnimDuration = 0.0f;
	float m_fMainMenuAnimTime = 0.0f;

	// ---- beat and friend ----
	mutable long m_iMainMenuRandomAnimBeatIndex = 0;
	bool m_bMainMenuFriendForced = false;
	bool m_bMainMenuFriendUnlocked = false;
	bool m_bMainMenuFriendActive = false;
	float m_fMainMenuFriendAlpha = 0.0f;
	float m_fMainMenuFriendEyeFollowX = 0.0f;
	float m_fMainMenuFriendEyeFollowY = 0.0f;

	// ---- menu music ----
	bool m_bMenuMusicAutoNext = false;
	// The difficulty of the last pick straight from a song folder; freed only once another
	// difficulty has taken its place as the song browser's selection.
	RovaDatabaseBeatmap *m_fallbackDifficulty = nullptr;
	// The rest of its set (the menu keeps the set so that freeing it frees the difficulty).
	RovaDatabaseBeatmap *m_fallbackSet = nullptr;
	// Engine time before which no automatic pick runs (after one that got no music playing).
	double m_dNextAutoPickTime = 0.0;

	// ---- slider text ----
	std::unique_ptr<RovaMainMenuSliderText> m_sliderText;

	// ---- background fade ----
	float m_fBackgroundFadeInTime = 0.0f;

	RovaMainMenuRandom m_random;
};
