// The volume overlay: its three sliders, the wheel and key changes, the background volume and the
// flip-in drawing.
#include "ui/RovaVolumeOverlay.h"

#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "Mouse.h"
#include "Rova.h"
#include "audio/Sound.h"
#include "audio/SoundEngine.h"
#include "online/RovaChat.h"
#include "options/RovaOptionsMenu.h"
#include "play/RovaBeatmap.h"
#include "play/skin/RovaSkin.h"
#include "screens/RovaChangelog.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaPauseMenu.h"
#include "screens/RovaRankingScreen.h"
#include "screens/RovaUserStatsScreen.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaUIVolumeSlider.h"

namespace {

// Ties three sliders to the volume settings and shows them when the wheel, a volume key or the
// mouse touches them. The settings hold the values: input writes a ConVar, its callback passes the
// value to the sound engine, the selected beatmap or the skin's sounds, and update() copies the
// settings back into the sliders. Visibility is a deadline that animate() pushes forward.
// Separately, losing focus lowers the master volume and regaining it starts a blend back, which a
// wheel or key change cancels.
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_DOWN = 40;
constexpr int KEY_RIGHT = 39;

bool visible(CBaseUIElement *screen) { return screen != nullptr && screen->isVisible(); }

}  // namespace

RovaVolumeOverlay::RovaVolumeOverlay(Rova *app) : RovaScreen(app) {
	m_rova_volume_master_ref = convar->getConVarByName("rova_volume_master");
	m_rova_volume_music_ref = convar->getConVarByName("rova_volume_music");
	m_rova_volume_effects_ref = convar->getConVarByName("rova_volume_effects");
	m_rova_volume_master_inactive_ref = convar->getConVarByName("rova_volume_master_inactive");
	m_rova_volume_change_interval_ref = convar->getConVarByName("rova_volume_change_interval");
	m_rova_hud_volume_duration_ref = convar->getConVarByName("rova_hud_volume_duration");
	m_rova_hud_volume_size_multiplier_ref = convar->getConVarByName("rova_hud_volume_size_multiplier");
	m_rova_key_increase_volume_ref = convar->getConVarByName("rova_key_increase_volume");
	m_rova_key_decrease_volume_ref = convar->getConVarByName("rova_key_decrease_volume");
	m_rova_disable_mousewheel_ref = convar->getConVarByName("rova_disable_mousewheel");
	m_win_snd_wasapi_exclusive_ref = convar->getConVarByName("win_snd_wasapi_exclusive");

	// The callbacks capture this, so the destructor has to detach each of them.
	m_rova_volume_master_ref->setCallback(
	    ConVarChangeCallback([this](EngineString, EngineString newValue) { onMasterVolumeChange(newValue.toFloat()); }));
	m_rova_volume_effects_ref->setCallback(ConVarChangeCallback([this](EngineString, EngineString) { updateEffectVolume(); }));
	m_rova_volume_music_ref->setCallback(
	    ConVarChangeCallback([this](EngineString, EngineString newValue) { onMusicVolumeChange(newValue.toFloat()); }));
	m_rova_hud_volume_size_multiplier_ref->setCallback(ConVarChangeCallback([this](EngineString, EngineString) { updateLayout(); }));

	m_container = std::make_unique<CBaseUIContainer>(0, 0, 0, 0, "");

	// A provisional size: updateLayout() at the end of the constructor sets the real one.
	m_masterSlider = new RovaUIVolumeSlider(m_rova, 0, 0, 450, 75, "");
	m_masterSlider->setType(RovaUIVolumeSlider::MASTER);
	m_masterSlider->setSelected(true);
	m_masterSlider->setAnimated(false);
	// The wheel belongs to update(), which applies it to the selected slider wherever the mouse
	// is.
	m_masterSlider->setAllowMouseWheel(false);
	m_container->addBaseUIElement(m_masterSlider);

	m_effectsSlider = new RovaUIVolumeSlider(m_rova, 0, 0, m_masterSlider->getSize().x, m_masterSlider->getSize().y / 1.5f, "");
	m_effectsSlider->setType(RovaUIVolumeSlider::EFFECTS);
	m_effectsSlider->setAllowMouseWheel(false);
	m_effectsSlider->setAnimated(false);
	m_container->addBaseUIElement(m_effectsSlider);

	m_musicSlider = new RovaUIVolumeSlider(m_rova, 0, 0, m_masterSlider->getSize().x, m_masterSlider->getSize().y / 1.5f, "");
	m_musicSlider->setType(RovaUIVolumeSlider::MUSIC);
	m_musicSlider->setAllowMouseWheel(false);
	m_musicSlider->setAnimated(false);
	m_container->addBaseUIElement(m_musicSlider);

	// The callback reports later changes, so the starting volume is applied by hand.
	engine->getSound()->setVolume(m_rova_volume_master_ref->getFloat());
	updateLayout();
}

RovaVolumeOverlay::~RovaVolumeOverlay() {
	// These are the four settings given callbacks in the constructor; a later change would
	// otherwise call into a destroyed overlay.
	for (ConVar *cv : {m_rova_volume_master_ref, m_rova_volume_effects_ref, m_rova_volume_music_ref, m_rova_hud_volume_size_multiplier_ref})
		cv->setCallback(ConVarChangeCallback{});
	anim->deleteExistingAnimation(&m_fVolumeChangeFade);
	anim->deleteExistingAnimation(&m_fVolumeInactiveToActiveAnim);
}

// ---- settings -------------------------------------------------------------------------------------

void RovaVolumeOverlay::onMasterVolumeChange(float value) {
	// While the volume returns from the background level, the update blends towards the new value.
	if (!m_bVolumeInactiveToActiveScheduled) engine->getSound()->setVolume(value);
}

void RovaVolumeOverlay::onMusicVolumeChange(float value) {
	if (m_rova == nullptr) return;
	if (RovaBeatmap *beatmap = m_rova->getSelectedBeatmap()) beatmap->setVolume(value);
}

void RovaVolumeOverlay::updateEffectVolume() {
	if (m_rova == nullptr || m_rova->getSkin() == nullptr) return;
	RovaSkin *skin = m_rova->getSkin();
	const float volume = m_rova_volume_effects_ref->getFloat();
	for (Sound *sound : skin->getSounds())
		if (sound != nullptr) sound->setVolume(volume);
	skin->resetSampleVolume();
}

ConVar *RovaVolumeOverlay::selectedSetting() const {
	// Master is the fallback, so there is a setting to change even if no slider is selected.
	if (m_musicSlider->isSelected()) return m_rova_volume_music_ref;
	if (m_effectsSlider->isSelected()) return m_rova_volume_effects_ref;
	return m_rova_volume_master_ref;
}

void RovaVolumeOverlay::cancelInactiveToActive() {
	// Callers must do this before writing the setting, since onMasterVolumeChange() ignores values
	// while the flag is set.
	m_bVolumeInactiveToActiveScheduled = false;
	anim->deleteExistingAnimation(&m_fVolumeInactiveToActiveAnim);
	m_fVolumeInactiveToActiveAnim = 0.0f;
}

// ---- layout -----------------------------------------------------------------------------------------

Vector2 RovaVolumeOverlay::screenSize() const { return m_rova != nullptr ? m_rova->getScreenSize() : engine->getScreenSize(); }

float RovaVolumeOverlay::layoutScale() const { return Rova::getUIScale(m_rova) * m_rova_hud_volume_size_multiplier_ref->getFloat(); }

void RovaVolumeOverlay::onResolutionChange(Vector2 newResolution) {
	(void)newResolution;
	// The argument is not needed, as the layout asks for the current screen size and scale itself.
	updateLayout();
}

void RovaVolumeOverlay::updateLayout() {
	const float s = layoutScale();
	m_masterSlider->setSize(300 * s, 50 * s);
	// The block is slightly wider than high: at a scale of 1 it is 57 x 50, and 38 x 33.3 for the
	// two smaller sliders.
	m_masterSlider->setBlockSize(m_masterSlider->getSize().y + 7 * s, m_masterSlider->getSize().y);

	const Vector2 master = m_masterSlider->getSize();
	for (RovaUIVolumeSlider *slider : {m_effectsSlider, m_musicSlider}) {
		slider->setSize(master.x, master.y / 1.5f);
		slider->setBlockSize((master.y + 7 * s) / 1.5f, master.y / 1.5f);
	}
	// Comes last because the positions are computed from the sizes set above.
	placeSliders();
}

// Master sits in the bottom-right corner (leaving room for its label), effects above it, music on
// top.
void RovaVolumeOverlay::placeSliders() {
	const Vector2 screen = screenSize();
	const float s = layoutScale();
	const Vector2 master = m_masterSlider->getSize();
	// With a scale of 1 and a screen height of 1080, master starts at 1080 - 100 = 980, effects at
	// 980 - 33.3 - 20 = 926.7 and music at 873.3.
	m_masterSlider->setPos(screen.x - master.x - m_masterSlider->getMinimumExtraTextWidth(), screen.y - 2 * master.y);
	m_effectsSlider->setPos(m_masterSlider->getPos().x, m_masterSlider->getPos().y - m_effectsSlider->getSize().y - 20 * s);
	m_musicSlider->setPos(m_effectsSlider->getPos().x, m_effectsSlider->getPos().y - m_musicSlider->getSize().y - 20 * s);
}

// ---- state ------------------------------------------------------------------------------------------

bool RovaVolumeOverlay::isVisible() { return engine->getTime() < m_fVolumeChangeTime; }

bool RovaVolumeOverlay::isBusy() {
	// update() disables the sliders while the overlay is hidden, so a mouse resting where they
	// would be does not count.
	for (RovaUIVolumeSlider *slider : {m_masterSlider, m_effectsSlider, m_musicSlider})
		if (slider->isEnabled() && (slider->isBusy() || slider->isMouseInside())) return true;
	return false;
}

// Decides whether the wheel and the volume keys may change the volume or belong to another screen.
// The order matters: visible screens and the play rule can forbid it, then the two overrides at
// the end allow it again.
bool RovaVolumeOverlay::canChangeVolume() {
	bool allowed = true;
	if (m_rova != nullptr) {
		Rova *app = m_rova;
		if (visible(app->getOptionsMenu()) || visible(app->getUserStatsScreen()) || visible(app->getChangelog()) ||
		    visible(app->getRankingScreen()) || (app->getModSelector() != nullptr && app->getModSelector()->isMouseInScrollView()) ||
		    (app->getChat() != nullptr && app->getChat()->isMouseInChat()))
			allowed = false;
		else
			allowed = !visible(app->getSongBrowser());

		// During play the mouse wheel setting forbids changes until the pause menu shows.
		// onKeyDown() asks this method too, so the rule also covers the volume keys.
		if (app->isInPlayMode() && m_rova_disable_mousewheel_ref->getBool() && !visible(app->getPauseMenu())) allowed = false;
	}
	// A slider in use or under the mouse wins over the screens above, and so does holding Alt.
	if (isBusy()) allowed = true;
	if (engine->getKeyboard()->isAltDown()) allowed = true;
	return allowed;
}

void RovaVolumeOverlay::animate() {
	const double now = engine->getTime();
	const bool wasVisible = now < m_fVolumeChangeTime;
	const float duration = m_rova_hud_volume_duration_ref->getFloat();
	// The extra 0.2 covers the fade-out queued below: a duration of 1 keeps the overlay visible
	// for 1.2 seconds.
	m_fVolumeChangeTime = static_cast<float>(now + duration + 0.2f);

	float fadeIn = 0.15f;
	// A visible overlay continues from its current fade in proportionally less time: at 0.6 the
	// rest takes 0.04 seconds. This keeps repeated wheel notches from restarting the flip.
	if (wasVisible)
		fadeIn = (1.0f - m_fVolumeChangeFade) * 0.1f;
	else
		m_fVolumeChangeFade = 0.0f;
	// This move replaces the running ones, including an earlier fade-out; the next is added behind
	// it and waits for the duration.
	anim->moveQuadOut(&m_fVolumeChangeFade, 1.0f, fadeIn, 0.0f, true);
	anim->moveQuadOut(&m_fVolumeChangeFade, 0.0f, 0.2f, duration, false);
}

// ---- frame ---------------------------------------------------------------------------------------

void RovaVolumeOverlay::update(bool *propagateClicks) {
	// Read before anything below can call animate(), so an overlay brought up by the wheel in this
	// update gets its sliders enabled in the next one.
	const bool shown = isVisible();
	for (RovaUIVolumeSlider *slider : {m_masterSlider, m_effectsSlider, m_musicSlider}) slider->setEnabled(shown);

	m_container->setSize(screenSize());
	m_container->update(propagateClicks);

	const struct {
		RovaUIVolumeSlider *slider;
		ConVar *setting;
	} bound[] = {{m_masterSlider, m_rova_volume_master_ref}, {m_musicSlider, m_rova_volume_music_ref}, {m_effectsSlider, m_rova_volume_effects_ref}};
	// The value flows one way per slider and frame: a slider in use writes its setting, and
	// otherwise the setting writes the slider. Keys, wheel and outside changes thus show up
	// without fighting a drag.
	for (const auto &b : bound) {
		if (b.slider->isBusy())
			b.setting->setValue(b.slider->getFloat());
		else
			b.slider->setValue(b.setting->getFloat(), false);
	}

	// Once the overlay is gone, master is selected again.
	if (!isVisible() && !m_masterSlider->isSelected()) {
		m_musicSlider->setSelected(false);
		m_effectsSlider->setSelected(false);
		m_masterSlider->setSelected(true);
	}

	// The overlay stays while the mouse is over it; the slider the mouse enters becomes selected.
	if (m_container->isBusy() || (m_masterSlider->isEnabled() && (m_masterSlider->isMouseInside() || m_effectsSlider->isMouseInside() ||
	                                                             m_musicSlider->isMouseInside()))) {
		animate();
		RovaUIVolumeSlider *entered = nullptr;
		// No break here: asking clears each slider's flag, so a stale entry cannot change the
		// selection later. If several were entered, the last in this order wins.
		for (RovaUIVolumeSlider *slider : {m_masterSlider, m_effectsSlider, m_musicSlider})
			if (slider->checkWentMouseInside()) entered = slider;
		// Without a new entry the selection stays, so the arrow keys can move it while the mouse
		// rests on a slider.
		if (entered != nullptr)
			for (RovaUIVolumeSlider *slider : {m_masterSlider, m_effectsSlider, m_musicSlider}) slider->setSelected(slider == entered);
	}

	// The animation value stays at 0 in the background and during its start delay, so the lowered
	// volume holds until the blend begins.
	if (m_bVolumeInactiveToActiveScheduled && m_fVolumeInactiveToActiveAnim > 0.0f) {
		const float master = m_rova_volume_master_ref->getFloat();
		const float anim01 = m_fVolumeInactiveToActiveAnim;
		// Blends from the background level to the full one: with master 0.8, a background factor
		// of 0.25 and the animation at 0.5, the result is 0.1 + 0.4 = 0.5.
		engine->getSound()->setVolume(master * m_rova_volume_master_inactive_ref->getFloat() * (1.0f - anim01) + anim01 * master);
		if (anim01 == 1.0f) m_bVolumeInactiveToActiveScheduled = false;
	}

	// A standard wheel notch is 120. Integer division drops smaller movements: 60 gives 0 and 240
	// gives 2.
	const int notches = engine->getMouse()->getWheelDeltaVertical() / 120;
	if (notches != 0 && canChangeVolume()) {
		cancelInactiveToActive();
		ConVar *setting = selectedSetting();
		// Several notches count at once, and the clamp stops at the ends: 0.98 plus two steps of
		// 0.05 gives 1.
		setting->setValue(std::clamp(setting->getFloat() + m_rova_volume_change_interval_ref->getFloat() * static_cast<float>(notches), 0.0f, 1.0f));
		animate();
	}
}

void RovaVolumeOverlay::onKeyDown(KeyboardEvent &e) {
	if (!canChangeVolume()) return;

	const int key = e.getKeyCode();
	// The pause menu walks its buttons with Up and Down: volume keys on those arrows leave them to
	// it while it is shown (the wheel and other volume keys still work).
	if ((key == KEY_UP || key == KEY_DOWN) && m_rova != nullptr && visible(m_rova->getPauseMenu())) return;
	const bool increase = key == m_rova_key_increase_volume_ref->getInt();
	// If both settings name the same key, it increases the volume.
	if (increase || key == m_rova_key_decrease_volume_ref->getInt()) {
		cancelInactiveToActive();
		ConVar *setting = selectedSetting();
		const float step = m_rova_volume_change_interval_ref->getFloat();
		setting->setValue(std::clamp(setting->getFloat() + (increase ? step : -step), 0.0f, 1.0f));
		animate();
		e.consume();
		return;
	}

	// The arrows move the selection only while the overlay is visible; otherwise they pass on
	// unconsumed.
	if (!isVisible() || (key != KEY_LEFT && key != KEY_RIGHT)) return;

	// Left walks the container order (master, effects, music), right walks it backwards.
	RovaUIVolumeSlider *order[3] = {m_masterSlider, m_effectsSlider, m_musicSlider};
	for (int i = 0; i < 3; i++) {
		if (!order[i]->isSelected()) continue;
		// Adding 2 modulo 3 steps back without going negative: right from master, index 0, gives
		// 2, the music slider.
		const int next = key == KEY_LEFT ? (i + 1) % 3 : (i + 2) % 3;
		order[i]->setSelected(false);
		order[next]->setSelected(true);
		// Without the break the loop would reach the newly selected slider and move the selection
		// again.
		break;
	}
	animate();
	e.consume();
}

void RovaVolumeOverlay::onFocusLost() {
	// Exclusive WASAPI output keeps its volume on a focus change; onFocusGained() makes the same
	// test.
	if (engine->getSound()->getOutputDriver() == SoundEngine::OUTPUT_DRIVER_WASAPI && m_win_snd_wasapi_exclusive_ref->getBool()) return;
	// While this is set, a change to master is stored but not applied, which would otherwise raise
	// the volume in the background.
	m_bVolumeInactiveToActiveScheduled = true;
	anim->deleteExistingAnimation(&m_fVolumeInactiveToActiveAnim);
	m_fVolumeInactiveToActiveAnim = 0.0f;
	engine->getSound()->setVolume(m_rova_volume_master_ref->getFloat() * m_rova_volume_master_inactive_ref->getFloat());
}

void RovaVolumeOverlay::onFocusGained() {
	if (engine->getSound()->getOutputDriver() == SoundEngine::OUTPUT_DRIVER_WASAPI && m_win_snd_wasapi_exclusive_ref->getBool()) return;
	m_fVolumeInactiveToActiveAnim = 0.0f;
	// After 0.1 seconds the value rises to 1 over 0.3 seconds. update() turns it into volume only
	// if onFocusLost() set the flag before.
	anim->moveLinear(&m_fVolumeInactiveToActiveAnim, 1.0f, 0.3f, 0.1f, true);
}

// ---- drawing ----------------------------------------------------------------------------------------

void RovaVolumeOverlay::draw(Graphics *g) {
	if (!isVisible()) return;
	const Vector2 screen = screenSize();
	const float s = layoutScale();
	const float fade = m_fVolumeChangeFade;

	// Placed again at each draw, so the sliders follow the current screen size and label width.
	placeSliders();

	const bool flipping = fade != 1.0f;
	if (flipping) {
		const Vector2 pos = m_masterSlider->getPos();
		// The scene starts at master's top and is just over twice as high as the space down to the
		// screen's bottom, so its middle lies slightly below that edge: for 980 and 1080 it is 205
		// high with its middle at 1082.5.
		g->push3DScene(Rect(pos.x, pos.y, m_masterSlider->getSize().x, (static_cast<float>(static_cast<int>(screen.y)) - pos.y) * 2.05f));
		// Tilt and offsets shrink together: at a fade of 0.5 and a scale of 1 they are -45
		// degrees, -20 and -166.7, and at 1 they reach 0, which matches the flat drawing that
		// follows.
		g->rotate3DScene(-(1.0f - fade) * 90.0f, 0, 0);
		g->translate3DScene(0, s * (fade * 60.0f - 60.0f) / 1.5f, s * (fade * 500.0f - 500.0f) / 1.5f);
	}
	m_container->draw(g);
	// Uses the same flag as the push, so the two stay paired.
	if (flipping) g->pop3DScene();
}
