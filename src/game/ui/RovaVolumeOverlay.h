// The volume overlay: master, music and effects volume, changed anywhere in the game with the
// mouse wheel or the volume keys.
//
// Each change pops up three stacked sliders in the bottom-right corner for a moment; the selected
// one receives the wheel and the keys. The overlay also lowers the master volume while the window
// is in the background and blends it back when the window returns. It is the first screen in the
// application's list, so it sees keys first, and it is drawn above everything.
#pragma once

#include <memory>

#include "screens/RovaScreen.h"

class ConVar;
class RovaUIVolumeSlider;

class RovaVolumeOverlay : public RovaScreen {
public:
	explicit RovaVolumeOverlay(Rova *app);
	~RovaVolumeOverlay() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onKeyDown(KeyboardEvent &e) override;
	void onResolutionChange(Vector2 newResolution) override;

	bool isVisible() override;
	bool isBusy() override;

	// Whether the wheel and the volume keys may change a volume now.
	bool canChangeVolume();
	// Shows the sliders (again) for `rova_hud_volume_duration` plus a short fade.
	void animate();
	void updateLayout();

	// Called by the application's focus-gained, focus-lost and minimized handlers.
	void onFocusGained();
	void onFocusLost();

	// Applies `rova_volume_effects` to every sound of the current skin; the skin also calls it once
	// its sounds are loaded.
	void updateEffectVolume();

	RovaUIVolumeSlider *getMasterSlider() const { return m_masterSlider; }
	RovaUIVolumeSlider *getEffectsSlider() const { return m_effectsSlider; }
	RovaUIVolumeSlider *getMusicSlider() const { return m_musicSlider; }

private:
	void onMasterVolumeChange(float value);
	void onMusicVolumeChange(float value);
	// The setting of the selected slider: music, else effects, else master.
	ConVar *selectedSetting() const;
	// Ends a running return from the background volume.
	void cancelInactiveToActive();
	void placeSliders();
	float layoutScale() const;
	Vector2 screenSize() const;

	float m_fVolumeChangeTime = 0.0f;
	float m_fVolumeChangeFade = 1.0f;
	bool m_bVolumeInactiveToActiveScheduled = false;
	float m_fVolumeInactiveToActiveAnim = 0.0f;

	std::unique_ptr<CBaseUIContainer> m_container; // owns the sliders; not a child of the screen
	RovaUIVolumeSlider *m_masterSlider;
	RovaUIVolumeSlider *m_effectsSlider;
	RovaUIVolumeSlider *m_musicSlider;

	ConVar *m_rova_volume_master_ref;
	ConVar *m_rova_volume_music_ref;
	ConVar *m_rova_volume_effects_ref;
	ConVar *m_rova_volume_master_inactive_ref;
	ConVar *m_rova_volume_change_interval_ref;
	ConVar *m_rova_hud_volume_duration_ref;
	ConVar *m_rova_hud_volume_size_multiplier_ref;
	ConVar *m_rova_key_increase_volume_ref;
	ConVar *m_rova_key_decrease_volume_ref;
	ConVar *m_rova_disable_mousewheel_ref;
	ConVar *m_win_snd_wasapi_exclusive_ref;
};
