// The main menu: construction, the version file, layout, update, keys, the menu buttons and the
// drawing around the cube (background, banner, changelog arrow, the updater's flip).
#include "screens/RovaMainMenu.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "AnimationHandler.h"
#include "AtomicFile.h"
#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "File.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "Mouse.h"
#include "Rova.h"
#include "RovaUpdateHandler.h"
#include "audio/SoundEngine.h"
#include "data/RovaBackgroundImageCache.h"
#include "data/RovaDatabaseBeatmap.h"
#include "online/ParloSession.h"
#include "online/RovaLobby.h"
#include "online/RovaPresenceReporter.h"
#include "options/RovaOptionsMenu.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "screens/RovaMainMenuSliderText.h"
#include "screens/RovaMainMenuVersionFile.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaUIButton.h"

// ---- settings ------------------------------------------------------------------------------------

ConVar rova_toggle_preview_music("rova_toggle_preview_music", FCVAR_NONE, "pauses or resumes the main menu's music", ConVarCallback{});
ConVar rova_draw_menu_background("rova_draw_menu_background", false, FCVAR_NONE);
// In seconds; setVisible uses it once for the menu's first appearance and stretches it by six for
// the slider text.
ConVar rova_main_menu_startup_anim_duration("rova_main_menu_startup_anim_duration", 0.25f, FCVAR_NONE);
ConVar rova_main_menu_use_slider_text("rova_main_menu_use_slider_text", true, FCVAR_NONE);
ConVar rova_main_menu_slider_text_alpha("rova_main_menu_slider_text_alpha", 1.0f, FCVAR_NONE);
ConVar rova_main_menu_slider_text_scale("rova_main_menu_slider_text_scale", 1.0f, FCVAR_NONE);
ConVar rova_main_menu_slider_text_offset_x("rova_main_menu_slider_text_offset_x", 15.0f, FCVAR_NONE);
ConVar rova_main_menu_slider_text_offset_y("rova_main_menu_slider_text_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_main_menu_alpha("rova_main_menu_alpha", 1.0f, FCVAR_NONE);
ConVar rova_main_menu_friend("rova_main_menu_friend", true, FCVAR_NONE);
ConVar rova_main_menu_banner_always_text("rova_main_menu_banner_always_text", "", FCVAR_NONE);
ConVar rova_main_menu_banner_ifupdatedfromoldversion_text("rova_main_menu_banner_ifupdatedfromoldversion_text", "", FCVAR_NONE);
ConVar rova_main_menu_banner_ifupdatedfromoldversion_le3300_text("rova_main_menu_banner_ifupdatedfromoldversion_le3300_text", "", FCVAR_NONE);
ConVar rova_main_menu_banner_ifupdatedfromoldversion_le3303_text("rova_main_menu_banner_ifupdatedfromoldversion_le3303_text", "", FCVAR_NONE);

extern ConVar rova_version;
extern ConVar rova_debug;

namespace {

ConVarRef rova_songbrowser_background_fade_in_duration("rova_songbrowser_background_fade_in_duration");

// A text of the updater button's "installed" state.
constexpr const char *UPDATE_READY_TEXT = "A new version of Velto is ready!";
constexpr const char *UPDATE_RESTART_TEXT = "Click here to restart now!";

// Engine time in seconds, the clock for the deadlines below. The auto-close and shutdown times use
// 0 for "nothing scheduled", so they are tested against 0 before being compared with this.
float now() { return static_cast<float>(engine->getTime()); }

void playMenuHit(Rova *app) {
	RovaSkin *skin = app != nullptr ? app->getSkin() : nullptr;
	if (skin != nullptr && skin->menuHit != nullptr) engine->getSound()->play(skin->menuHit, 0.0f, 1.0f);
}

}  // namespace

// ---- the three button classes --------------------------------------------------------------------

RovaMainMenuButton::RovaMainMenuButton(RovaMainMenu *menu, float x, float y, float w, float h, EngineString name, EngineString text)
    : CBaseUIButton(x, y, w, h, std::move(name), std::move(text)), m_menu(menu) {}

void RovaMainMenuButton::onMouseDownInside() {
	if (m_menu->isCubeMouseInside()) return;
	playMenuHit(m_menu->getApp());
}

RovaMainMenuCubeButton::RovaMainMenuCubeButton(RovaMainMenu *menu, float x, float y, float w, float h, EngineString name, EngineString text)
    : CBaseUIButton(x, y, w, h, std::move(name), std::move(text)), m_menu(menu) {}

// The hover scale is a float inside the menu that the animation handler writes through this
// pointer, which is why the menu's destructor has to drop the animation.
void RovaMainMenuCubeButton::onMouseInside() { anim->moveQuadInOut(m_menu->getCubeHoverScale(), 0.12f, 0.15f, 0.0f, true); }
void RovaMainMenuCubeButton::onMouseOutside() { anim->moveQuadInOut(m_menu->getCubeHoverScale(), 0.0f, 0.15f, 0.0f, true); }

RovaMainMenuRandom::RovaMainMenuRandom() : m_engine(std::random_device{}()) {}

size_t RovaMainMenuRandom::pick(size_t count) {
	// An empty list and a single entry both give 0 without drawing a random number. The early
	// return also keeps count - 1 from wrapping round for 0. The caller has to check for an empty
	// list itself before using the result as an index.
	if (count <= 1) return 0;
	// Draws from this object instead of m_engine, so that a scripted source decides the picks as
	// well as the rolls.
	return std::uniform_int_distribution<size_t>(0, count - 1)(*this);
}

// ---- construction ----------------------------------------------------------------------------------

RovaMainMenu::RovaMainMenu(Rova *app) : RovaScreen(app) {
	// The callback captures this menu, so the destructor has to replace it before the menu is
	// gone.
	rova_toggle_preview_music.setCallback(ConVarCallback([this] { onPausePressed(); }));
	engine->getMouse()->addListener(this);

	// Has to run before writeVersionFile can replace the number of the previous run, since the
	// arrow and banner flags are derived from it.
	readVersionFile();

	setPos(-1, 0);
	setSize(static_cast<int>(Rova::getScreenWidth()), static_cast<int>(Rova::getScreenHeight()));

	// The sizes and positions given to the buttons here are placeholders. updateLayout sets the
	// real ones and uses the cube, pause, update and version buttons without a null test, so they
	// must all exist before the menu is first shown.
	m_mainButton = new RovaMainMenuCubeButton(this, 0, 0, 1, 1, "", "");
	m_mainButton->setClickCallback(ButtonClickVoidCallback(this, &RovaMainMenu::onCubePressed));
	addBaseUIElement(m_mainButton);

	// The order of these calls is the order from top to bottom, because updateLayout stacks
	// m_menuElements as they were added.
	addMainMenuButton("Singleplayer")->setClickCallback(ButtonClickVoidCallback(this, &RovaMainMenu::onPlayPressed));
	addMainMenuButton("Multiplayer")->setClickCallback(ButtonClickVoidCallback(this, &RovaMainMenu::onMultiplayerPressed));
	addMainMenuButton("Options (CTRL + O)")->setClickCallback(ButtonClickVoidCallback(this, &RovaMainMenu::onOptionsPressed));
	addMainMenuButton("Exit")->setClickCallback(ButtonClickVoidCallback(this, &RovaMainMenu::onExitPressed));

	m_pauseButton = new RovaMainMenuPauseButton(0, 0, 0, 0, "", "");
	m_pauseButton->setClickCallback(ButtonClickVoidCallback(this, &RovaMainMenu::onPausePressed));
	addBaseUIElement(m_pauseButton);

	// Not added to the container, because drawUpdateButton has to wrap its drawing in a 3D scene.
	// The menu therefore updates, draws and deletes it by hand, and places it with setPos instead
	// of setRelPos.
	m_updateAvailableButton = new RovaUIButton(app, 0, 0, 0, 0, "", rova_debug.getBool() ? "Debug mode, update check disabled" : "Checking for updates ...");
	m_updateAvailableButton->setUseDefaultSkin();
	m_updateAvailableButton->setClickCallback(ButtonClickVoidCallback(this, &RovaMainMenu::onUpdatePressed));
	// Alpha 0x22 is 34 of 255, so the button stays faint until an installed update makes it opaque
	// in updateUpdateButton.
	m_updateAvailableButton->setColor(0x2200ff00);
	m_updateAvailableButton->setTextColor(0x22ffffff);
	m_updateAvailableButton->setTextBrightColor(0);
	m_updateAvailableButton->setTextDarkColor(0);

	// %g drops trailing zeros and rounds to six significant digits, so a float holding 33.04 reads
	// "Version 33.04" and not 33.040001.
	m_versionButton = new CBaseUIButton(0, 0, 0, 0, "", EngineString::format("Version %g", rova_version.getFloat()));
	m_versionButton->setDrawFrame(false);
	m_versionButton->setDrawBackground(false);
	m_versionButton->setClickCallback(ButtonClickVoidCallback(this, &RovaMainMenu::onVersionPressed));
	addBaseUIElement(m_versionButton);

	if (rova_main_menu_use_slider_text.getBool()) m_sliderText = RovaMainMenuSliderText::load(app);
}

RovaMainMenu::~RovaMainMenu() {
	// The menu goes before the engine's mouse and console: neither may call into it afterwards.
	rova_toggle_preview_music.setCallback(ConVarCallback{});
	if (engine != nullptr && engine->getMouse() != nullptr) engine->getMouse()->removeListener(this);

	m_sliderText.reset();

	// The handler keeps raw pointers to these members. An animation still running after this point
	// would write into freed memory, so a newly animated float member belongs in this list too.
	if (anim != nullptr) {
		for (float *value : {&m_fSizeAddAnim, &m_fCenterOffsetAnim, &m_fStartupAnim, &m_fStartupAnim2, &m_fUpdateButtonAnim,
		                     &m_fMainMenuAnim, &m_fMainMenuAnim1, &m_fMainMenuAnim2, &m_fMainMenuAnim3,
		                     &m_fMainMenuFriendEyeFollowX, &m_fMainMenuFriendEyeFollowY})
			anim->deleteExistingAnimation(value);
	}

	delete m_updateAvailableButton;

	// onExitPressed sets this flag. A shutdown without it leaves version.txt alone, so an arrow
	// that was not clicked away comes back at the next start.
	if (m_bWasCleanShutdown) writeVersionFile();

	// The application deletes the song browser, which may still hold the fallback difficulty as
	// its selection, before the menu.
	delete m_fallbackSet;
}

// The version of the last run, from version.txt: an older one shows the changelog arrow and
// selects the update banners. A first line that is not a number counts as unreadable.
void RovaMainMenu::readVersionFile() {
	// Without a file all flags stay false: a first run shows no arrow and counts as no update.
	if (!engine->getEnvironment()->fileExists(RovaMainMenuVersionFile::PATH)) return;

	File file(RovaMainMenuVersionFile::PATH, File::TYPE::READ);
	float version = 0.0f;
	const bool readable = file.canRead() && RovaMainMenuVersionFile::parseLine(file.readLine(), version);

	// An unreadable file counts as an older version, but the two version-specific flags stay false
	// because there is no number to compare.
	if (!readable) {
		m_bDrawVersionNotificationArrow = true;
	} else {
		// The file holds a rounded decimal, so the number read back may differ slightly from the
		// built-in float. The margin keeps a file written by this same version from counting as
		// older.
		if (version < rova_version.getFloat() - 0.0001f) m_bDrawVersionNotificationArrow = true;
		// The limits lie just under the next version number to absorb float rounding: 33.00 is
		// below 33.0099 and 33.01 is not; likewise 33.03 is below 33.0399 and 33.04 is not. A file
		// holding 33.00 sets both flags.
		if (version < 33.0099f) m_bDidUserUpdateFromOlderVersionLe3300 = true;
		if (version < 33.0399f) m_bDidUserUpdateFromOlderVersionLe3303 = true;
	}
	// Kept apart from the arrow flag, which onVersionPressed clears, so the banner stays for the
	// rest of the run.
	m_bDidUserUpdateFromOlderVersion = m_bDrawVersionNotificationArrow;
}

void RovaMainMenu::writeVersionFile() {
	std::ostringstream text;
	// The stream's default precision of six digits writes a float of 33.04 as "33.04", which
	// readVersionFile parses at the next start.
	text << static_cast<double>(rova_version.getFloat());
	const std::string bytes = text.str();
	AtomicFile::replace(RovaMainMenuVersionFile::PATH, bytes.data(), bytes.size());
}

// The button goes into two lists: m_menuElements for layout and sliding, and the container for
// updates and drawing. It starts hidden until setMenuElementsVisible opens the menu.
RovaMainMenuButton *RovaMainMenu::addMainMenuButton(EngineString text) {
	auto *button = new RovaMainMenuButton(this, m_fMainMenuButtonWidth, 0, 1, 1, "", std::move(text));
	button->setFont(m_rova->getSubTitleFont());
	button->setVisible(false);
	m_menuElements.push_back(button);
	addBaseUIElement(button);
	return button;
}

// Instance IDs 0 and 1 both count as primary. In other instances the play, update and version
// buttons and the pause keys do nothing of consequence.
bool RovaMainMenu::isPrimaryInstance() const { return m_rova->getInstanceID() < 2; }

bool RovaMainMenu::isCubeMouseInside() const { return m_mainButton != nullptr && m_mainButton->isMouseInside(); }

// ---- visibility and layout ---------------------------------------------------------------------------

CBaseUIContainer *RovaMainMenu::setVisible(bool visible) {
	RovaScreen::setVisible(visible);

	if (visible) {
		RovaPresenceReporter::onMainMenu(m_rova);
		updateLayout();

		// Each showing restarts the idle wait, so the next idle animation is due 15 seconds from
		// now at the earliest from this setting.
		m_fMainMenuAnimDuration = 15.0f;
		m_fMainMenuAnimTime = now() + m_fMainMenuAnimDuration;

		// Runs once per menu object, at the first showing. With the default of 0.25 s the
		// background fade lasts 0.25 s and the slider-text progress 1.5 s, the latter with a start
		// value 0.125 s later.
		if (m_bStartupAnim) {
			m_bStartupAnim = false;
			const float duration = rova_main_menu_startup_anim_duration.getFloat();
			const auto running = static_cast<float>(engine->getTimeRunning());
			anim->moveQuadOut(&m_fStartupAnim, 1.0f, duration, running);
			anim->moveQuartOut(&m_fStartupAnim2, 1.0f, duration * 6.0f, running + duration * 0.5f);
		}
	} else {
		// Closes without a slide so that the next showing begins with the cube centred. This also
		// cancels the auto-close. The buttons are merely disabled here; update hides them once the
		// menu is shown again.
		setMenuElementsVisible(false, false);
	}
	return this;
}

void RovaMainMenu::onResolutionChange(Vector2 newResolution) {
	(void)newResolution;
	updateLayout();
	// The layout may have changed the cube's side and with it the slide distance, so the current
	// state is applied again to aim at the new one. For an open menu this also restarts the six
	// seconds to auto-close.
	setMenuElementsVisible(m_bMenuElementsVisible);
}

void RovaMainMenu::updateLayout() {
	const float dpiScale = Rova::getUIScale(m_rova);
	const float W = static_cast<float>(Rova::getScreenWidth());
	const float H = static_cast<float>(Rova::getScreenHeight());

	m_vCenter = Vector2(W / 2.0f, H / 2.0f);
	const float size = Rova::getResolutionScaledLength(m_rova, 324.0f);
	m_fMainMenuButtonWidth = size;

	// The slide moves the cube left by the animated offset. With a side of 324 the offset runs
	// from 0 to 162, so the left edge goes from 162 to 324 left of the screen centre.
	m_mainButton->setRelPos(m_vCenter.x - size / 2.0f - m_fCenterOffsetAnim, m_vCenter.y - size / 2.0f);
	m_mainButton->setSize(size, size);

	m_pauseButton->setSize(30.0f * dpiScale, 30.0f * dpiScale);
	m_pauseButton->setRelPos(static_cast<float>(static_cast<int>(W)) - m_pauseButton->getSize().x * 2.0f - 10.0f * dpiScale,
	                         m_pauseButton->getSize().y + 10.0f * dpiScale);

	m_updateAvailableButton->setSize(375.0f * dpiScale, 50.0f * dpiScale);
	m_updateAvailableButton->setPos(static_cast<float>(static_cast<int>(W) / 2) - m_updateAvailableButton->getSize().x / 2.0f,
	                                static_cast<float>(static_cast<int>(H)) - m_updateAvailableButton->getSize().y - 10.0f * dpiScale);

	// The font comes first because the size below is measured from the text in that font.
	m_versionButton->setFont(m_rova->getSubTitleFont());
	const float versionBorder = static_cast<float>(static_cast<int>(8.0f * dpiScale));
	m_versionButton->setSize(m_versionButton->getStringWidth() + 2.0f * versionBorder, m_versionButton->getStringHeight() + 2.0f * versionBorder);
	m_versionButton->setRelPos(-1.0f, H - m_versionButton->getSize().y);

	// The menu buttons lie under the cube when it is centred and slide out to its right as it
	// moves left; cube and buttons together are centred once the slide is complete.
	const Vector2 cubePos = m_mainButton->getRelPos();
	const auto n = static_cast<int>(m_menuElements.size());
	if (n > 0) {
		// For four buttons and a side of 324, spacing is 12 and the height 81 - 3 * 12 = 45. The
		// stack is then 4 * 45 + 3 * 12 = 216 high, which leaves 54 above and below it within the
		// cube's height.
		const int spacing = n <= 3 ? static_cast<int>(size * 0.075f) : static_cast<int>(size * 0.04f);
		const int buttonHeight = static_cast<int>(size / static_cast<float>(n)) - (n - 1) * spacing;
		float y = static_cast<float>(static_cast<int>((size - static_cast<float>(n * buttonHeight) - static_cast<float>((n - 1) * spacing)) / 2.0f + cubePos.y));
		// The slide as a fraction: 0 with the cube centred, 1 when fully open.
		const float r = size > 0.0f ? m_fCenterOffsetAnim / (size / 2.0f) : 0.0f;
		const auto inset = static_cast<float>(static_cast<int>(size * 0.06f));
		for (RovaMainMenuButton *button : m_menuElements) {
			// With a side of 324 the inset is 19. At r = 0 a button starts 19 inside the cube and
			// is 286 wide, so the cube covers it. At r = 1 it starts at 305 and is 343 wide,
			// ending 648 from the cube's left edge, which is twice the side and centres the pair.
			button->setRelPos(cubePos.x + size * r + inset * (1.0f - 2.0f * r), y);
			button->setSize(size + inset * r - 2.0f * inset * (1.0f - r), static_cast<float>(buttonHeight));
			if (r < 0.0f) {
				button->setFrameColor(0x00ffffff);
				button->setTextColor(0x00ffffff);
				button->setBackgroundColor(0);
			} else {
				// The offset can briefly exceed half the cube when the screen shrinks, since the
				// layout runs before setMenuElementsVisible limits it. Without the cap the alpha
				// would pass 255 and spill out of its byte.
				const float a = std::min(r, 1.0f);
				const Color opaque = (static_cast<Color>(static_cast<int>(a * 255.0f)) << 24) | 0xffffffu;
				button->setFrameColor(opaque);
				button->setTextColor(opaque);
				button->setBackgroundColor(r > 1.0f ? 0xff000000u : static_cast<Color>(static_cast<int>(r * 255.0f)) << 24);
			}
			button->setTextBrightColor(0);
			button->setTextDarkColor(0);
			y += static_cast<float>(buttonHeight + spacing);
		}
	}

	// One wider than the screen because the constructor puts the menu at x = -1.
	setSize(W + 1.0f, H + 1.0f);
	updateChildPositions();
}

void RovaMainMenu::setMenuElementsVisible(bool visible, bool animate) {
	m_bMenuElementsVisible = visible;
	const float half = m_fMainMenuButtonWidth / 2.0f;

	if (visible) {
		// After a resolution change the old offset may be larger than the new half, so it is
		// limited before the slide starts from it.
		m_fCenterOffsetAnim = std::min(m_fCenterOffsetAnim, half);
		if (animate)
			anim->moveQuadInOut(&m_fCenterOffsetAnim, half, 0.35f, 0.0f, true);
		else {
			anim->deleteExistingAnimation(&m_fCenterOffsetAnim);
			m_fCenterOffsetAnim = half;
		}
		// update closes the menu at this time; opening it again pushes the time back.
		m_fMainMenuButtonCloseTime = now() + 6.0f;
		for (RovaMainMenuButton *button : m_menuElements) {
			button->setVisible(true);
			button->setEnabled(true);
		}
	} else {
		if (animate) {
			// The time is proportional to the distance left: 0.5 s from fully open, 0.25 s from
			// halfway. A scheduled shutdown cuts the full slide to 0.2 s. The zero test avoids a
			// division by zero before the first layout.
			float duration = half > 0.0f ? m_fCenterOffsetAnim / half * 0.5f : 0.0f;
			if (m_fShutdownScheduledTime != 0.0f) duration *= 0.4f;
			anim->moveQuadOut(&m_fCenterOffsetAnim, 0.0f, duration, 0.0f, true);
		} else {
			anim->deleteExistingAnimation(&m_fCenterOffsetAnim);
			m_fCenterOffsetAnim = 0.0f;
		}
		m_fMainMenuButtonCloseTime = 0.0f;
		// Disabled at once so that they take no clicks while sliding back, but still visible;
		// update hides them when the offset has reached 0.
		for (RovaMainMenuButton *button : m_menuElements) button->setEnabled(false);
	}
}

// ---- update --------------------------------------------------------------------------------------

void RovaMainMenu::update(bool *propagateClicks) {
	// While hidden, nothing below runs, including the auto-close and a scheduled shutdown.
	if (!m_bVisible) return;

	// Repeated each frame because the positions and colours follow the animated slide offset, and
	// done before the children update so that they test the mouse against current positions.
	updateLayout();
	RovaScreen::update(propagateClicks);
	m_updateAvailableButton->update(propagateClicks);

	if (m_fMainMenuButtonCloseTime != 0.0f && now() > m_fMainMenuButtonCloseTime) {
		m_fMainMenuButtonCloseTime = 0.0f;
		setMenuElementsVisible(false);
	}

	// The offset is also 0 at the moment an opening slide begins, so the animation test is needed
	// to keep the buttons from being hidden again right away.
	if (!anim->isAnimating(&m_fCenterOffsetAnim) && m_fCenterOffsetAnim == 0.0f)
		for (RovaMainMenuButton *button : m_menuElements) button->setVisible(false);

	// Leaves when the closing slide has ended or the deadline has passed, whichever comes first.
	// The time is cleared first so that shutdown is requested once.
	if (m_fShutdownScheduledTime != 0.0f && (now() > m_fShutdownScheduledTime || !anim->isAnimating(&m_fCenterOffsetAnim))) {
		m_fShutdownScheduledTime = 0.0f;
		engine->shutdown();
	}

	updateCube();
	updateUpdateButton();
	updateMusic();
}

void RovaMainMenu::updateUpdateButton() {
	RovaUpdateHandler *updater = m_rova->getUpdateHandler();
	// A missing updater is treated as up to date, which hides the button.
	const int status = updater != nullptr ? updater->getStatus() : RovaUpdateHandler::STATUS_UP_TO_DATE;
	switch (status) {
	case RovaUpdateHandler::STATUS_UP_TO_DATE:
		if (m_updateAvailableButton->isVisible()) {
			m_updateAvailableButton->setText("");
			m_updateAvailableButton->setVisible(false);
		}
		break;
	case RovaUpdateHandler::STATUS_CHECKING_FOR_UPDATE: m_updateAvailableButton->setText("Checking for updates ..."); break;
	case RovaUpdateHandler::STATUS_DOWNLOADING_UPDATE: m_updateAvailableButton->setText("Downloading ..."); break;
	case RovaUpdateHandler::STATUS_INSTALLING_UPDATE: m_updateAvailableButton->setText("Installing ..."); break;
	case RovaUpdateHandler::STATUS_SUCCESS_INSTALLATION:
		// Starts a new turn every three seconds, each lasting half a second and running from 0 to
		// 1.
		if (now() > m_fUpdateButtonAnimTime) {
			m_fUpdateButtonAnimTime = now() + 3.0f;
			m_fUpdateButtonAnim = 0.0f;
			anim->moveQuadInOut(&m_fUpdateButtonAnim, 1.0f, 0.5f, 0.0f, true);
		}
		// Changes the text once per turn, after 0.175 of it (63 degrees). Setting the text time to
		// the next turn's start blocks a second change: a turn begun at 10 s sets both times to 13
		// s, so the text stays until the following turn.
		if (now() > m_fUpdateButtonTextTime && anim->isAnimating(&m_fUpdateButtonAnim) && m_fUpdateButtonAnim > 0.175f) {
			m_fUpdateButtonTextTime = m_fUpdateButtonAnimTime;
			m_updateAvailableButton->setColor(0xff00ff00);
			m_updateAvailableButton->setTextColor(0xffffffff);
			m_updateAvailableButton->setTextBrightColor(0);
			m_updateAvailableButton->setTextDarkColor(0);
			// The two texts alternate by testing the one on display. "Installing ..." lacks the
			// word, so the first change shows UPDATE_READY_TEXT.
			const bool ready = m_updateAvailableButton->getText().find("ready") != -1;
			m_updateAvailableButton->setText(ready ? UPDATE_RESTART_TEXT : UPDATE_READY_TEXT);
		}
		break;
	case RovaUpdateHandler::STATUS_ERROR: m_updateAvailableButton->setText("Update Error! Click to retry ..."); break;
	default: break;
	}
}

// ---- keys ------------------------------------------------------------------------------------------

void RovaMainMenu::onKeyDown(KeyboardEvent &e) {
	RovaScreen::onKeyDown(e);
	// The base class gets the key first; one it has consumed must not also trigger a menu action.
	if (!m_bVisible || e.isConsumed()) return;

	const int key = e.getKeyCode();
	RovaOptionsMenu *options = m_rova->getOptionsMenu();

	if (key == 0x71 || key == 0x27) {  // F2, Right
		if (options == nullptr || !options->isMouseInside()) selectRandomBeatmap();
	}
	if ((key == 0x43 || key == 0x73) && isPrimaryInstance()) onPausePressed();  // C, F4

	// On a closed menu these keys go through the cube button, so they act like a click on it; on
	// an open menu they start play. The return keeps the key from reaching the checks below.
	if (key == 0x0D || key == 0x50) {  // Enter, P
		if (!m_bMenuElementsVisible)
			m_mainButton->onClicked();
		else
			onPlayPressed();
		return;
	}
	// The remaining keys belong to the open menu, so Escape on a closed one does nothing here.
	if (!m_bMenuElementsVisible) return;

	if (key == 0x4F) onOptionsPressed();                 // O
	if (key == 0x58 || key == 0x45) onExitPressed();     // X, E
	if (key == 0x1B) setMenuElementsVisible(false);      // Escape
}

// ---- button actions ----------------------------------------------------------------------------------

void RovaMainMenu::clearFriend() {
	m_bMainMenuFriendForced = false;
	m_bMainMenuFriendUnlocked = false;
	m_bMainMenuFriendActive = false;
}

void RovaMainMenu::onPlayPressed() {
	clearFriend();
	// The friend state above is cleared even in an instance that may not open the song browser.
	if (isPrimaryInstance()) m_rova->toggleSongBrowser();
}

void RovaMainMenu::onMultiplayerPressed() {
	// Offline, the menu stays on screen and the login request takes the place of the lobby.
	if (!parlo.is_online()) {
		if (m_rova->getOptionsMenu() != nullptr) m_rova->getOptionsMenu()->askForLoginDetails();
		return;
	}
	setVisible(false);
	if (m_rova->getLobby() != nullptr) m_rova->getLobby()->setVisible(true);
}

void RovaMainMenu::onOptionsPressed() {
	RovaOptionsMenu *options = m_rova->getOptionsMenu();
	// The call is a toggle, so it is skipped while the options are showing; otherwise pressing the
	// button again would close them.
	if (options == nullptr || !options->isVisible()) m_rova->toggleOptionsMenu();
}

void RovaMainMenu::onExitPressed() {
	m_bWasCleanShutdown = true;
	// Set before the menu closes, because setMenuElementsVisible shortens the slide when a
	// shutdown is scheduled. The resulting 0.2 s at most fits into these 0.3 s.
	m_fShutdownScheduledTime = now() + 0.3f;
	setMenuElementsVisible(false);
}

void RovaMainMenu::onUpdatePressed() {
	if (!isPrimaryInstance()) return;
	RovaUpdateHandler *updater = m_rova->getUpdateHandler();
	if (updater == nullptr) return;
	// A click restarts into an installed update or retries after an error; in the other states it
	// is ignored.
	if (updater->getStatus() == RovaUpdateHandler::STATUS_SUCCESS_INSTALLATION)
		engine->restart();
	else if (updater->getStatus() == RovaUpdateHandler::STATUS_ERROR)
		updater->checkForUpdates();
}

void RovaMainMenu::onVersionPressed() {
	if (!isPrimaryInstance()) return;
	// Opening the changelog counts as having seen the update. The file gets the current version at
	// once, so the arrow stays away at the next start even if this run does not end through the
	// exit button.
	m_bDrawVersionNotificationArrow = false;
	writeVersionFile();
	m_rova->toggleChangelog();
}

// ---- drawing around the cube ---------------------------------------------------------------------------

EngineString RovaMainMenu::getBannerText() const {
	// The first text that is not empty wins, from the general to the specific. The general update
	// text therefore hides both version texts, and for a file holding 33.00, which sets both
	// flags, the le3300 text comes before the le3303 one.
	EngineString text = rova_main_menu_banner_always_text.getString();
	if (text.length() < 1 && m_bDidUserUpdateFromOlderVersion) text = rova_main_menu_banner_ifupdatedfromoldversion_text.getString();
	if (text.length() < 1 && m_bDidUserUpdateFromOlderVersionLe3300) text = rova_main_menu_banner_ifupdatedfromoldversion_le3300_text.getString();
	if (text.length() < 1 && m_bDidUserUpdateFromOlderVersionLe3303) text = rova_main_menu_banner_ifupdatedfromoldversion_le3303_text.getString();
	return text;
}

void RovaMainMenu::draw(Graphics *g) {
	if (!m_bVisible) return;

	const float W = static_cast<float>(Rova::getScreenWidth());
	const float H = static_cast<float>(Rova::getScreenHeight());

	RovaSkin *skin = m_rova->getSkin();
	if (rova_draw_menu_background.getBool() && skin != nullptr) {
		Image *background = skin->menuBackground;
		if (background != nullptr && background != RovaSkin::missingTexture && background->isReady()) {
			// Scaled about the origin first and then moved to the middle of the screen, so that
			// the scale does not affect the offset.
			const float scale = Rova::getImageScaleToFillResolution(background, Vector2(W, H));
			g->setColor(0xffffffff);
			g->setAlpha(m_fStartupAnim);
			g->pushTransform();
			g->scale(scale, scale);
			g->translate(static_cast<float>(static_cast<int>(W) / 2), static_cast<float>(static_cast<int>(H) / 2));
			g->drawImage(background);
			g->popTransform();
		}
	}

	// The previewed beatmap's background, faded in once its image has loaded when the song
	// browser fades its backgrounds in.
	if (m_rova->getSelectedBeatmap() != nullptr) {
		float alpha = 1.0f;
		const float fade = rova_songbrowser_background_fade_in_duration.getFloat(0.0f);
		RovaSongBrowser *browser = m_rova->getSongBrowser();
		RovaBackgroundImageCache *cache = m_rova->getBackgroundImageCache();
		if (fade > 0.0f && browser != nullptr && cache != nullptr) {
			RovaDatabaseBeatmap *difficulty = browser->getSelectedDifficulty();
			Image *image = difficulty != nullptr ? cache->getLoadBackgroundImage(difficulty) : nullptr;
			// While the image is loading, the start time follows the clock, so the fade counts
			// from the last frame without an image. Once it is ready, t runs from 0 to 1 over the
			// fade time and the curve rises fast at first: halfway through, alpha is already 0.75.
			if (image == nullptr || !image->isReady()) {
				m_fBackgroundFadeInTime = now();
			} else if (m_fBackgroundFadeInTime > 0.0f && now() > m_fBackgroundFadeInTime) {
				const float t = std::clamp((now() - m_fBackgroundFadeInTime) / fade, 0.0f, 1.0f);
				alpha = 1.0f - (1.0f - t) * (1.0f - t);
			}
		}
		RovaSongBrowser::drawSelectedBeatmapBackgroundImage(g, m_rova, alpha);
	}

	bool musicPlaying = false;
	// Taken once per frame and handed to drawCube, so the stored beat index and the drawn cube
	// agree.
	const Pulse pulse = currentPulse(&musicPlaying);
	m_iMainMenuRandomAnimBeatIndex = pulse.beatIndex;

	drawBanner(g);
	if (m_bDrawVersionNotificationArrow) drawVersionArrow(g);

	// The order sets what covers what: the banner and arrow lie under the child buttons, and the
	// cube comes last so that it hides the menu buttons tucked beneath it.
	RovaScreen::draw(g);
	drawUpdateButton(g);
	drawCube(g, pulse, musicPlaying);
}

void RovaMainMenu::drawBanner(Graphics *g) {
	const EngineString text = getBannerText();
	KlFont *font = m_rova->getSubTitleFont();
	if (text.length() < 1 || font == nullptr) return;

	// The 20 added here are the gap between two copies of the text.
	const float w = font->getStringWidth(text) + 20.0f;
	// Enough copies to fill the width at any scroll position. For a screen of 1920 and a copy of
	// 500 this gives 4 + 2 = 6, and the loop from -1 draws seven, the first filling the space that
	// opens on the left.
	const int n = static_cast<int>(std::ceil(static_cast<float>(Rova::getScreenWidth()) / w)) + 2;
	// Moves 30 pixels per second and wraps after exactly one copy's width, so the jump back cannot
	// be seen.
	const float scroll = std::fmod(now() * 30.0f, w);
	const float y = font->getHeight() + 5.0f;
	// The first pass draws the text one pixel to the right and down, and the second draws it in
	// place on top, which leaves the first as a shadow.
	for (int pass = 0; pass < 2; pass++) {
		const float shift = pass == 0 ? 1.0f : 0.0f;
		g->setColor(pass == 0 ? 0xffee7777 : 0xff555555);
		for (int i = -1; i < n; i++) {
			g->pushTransform();
			g->translate(scroll + static_cast<float>(i) * w + shift, y + shift);
			g->drawString(font, text);
			g->popTransform();
		}
	}
}

void RovaMainMenu::drawVersionArrow(Graphics *g) {
	RovaSkin *skin = m_rova->getSkin();
	KlFont *font = m_rova->getSubTitleFont();
	if (skin == nullptr || skin->playWarningArrowAnim == nullptr || font == nullptr) return;

	// Folds the clock into a triangle wave that goes from 0 to 1 and back every 0.625 s. The curve
	// below slows it near the top: r = 0.5 gives 0.75 of the full 45, or 33.75 before scaling.
	float r = std::fmod(now() * 3.2f, 2.0f);
	if (r > 1.0f) r = 2.0f - r;
	const float bounce = Rova::getResolutionScaledLength(m_rova, r * (2.0f - r) * 45.0f);

	const float bw = m_versionButton->getSize().x;
	const float bh = m_versionButton->getSize().y;
	const Vector2 raw = skin->playWarningArrowAnim->getSizeBaseRaw();
	// The arrow is scaled to the version button's width, so a width of 0 must not reach the
	// division.
	if (raw.x <= 0.0f) return;
	const float scale = bw / raw.x;
	const float x0 = bw / 1.75f;
	const float y0 = static_cast<float>(Rova::getScreenHeight()) - 2.0f * bh - bh * scale;

	const EngineString label = "Changelog";
	g->setColor(0xffffffff);
	g->pushTransform();
	g->translate(x0 - font->getStringWidth(label) / 2.0f, y0 - 2.0f * bounce * scale - raw.y * scale / 1.5f);
	g->drawString(font, label);
	g->popTransform();

	g->setColor(0xffffffff);
	g->pushTransform();
	g->rotate(90.0f, 0.0f, 0.0f, 1.0f);
	g->translate(0.0f, -2.0f * bounce, 0.0f);
	skin->playWarningArrowAnim->drawRaw(g, Vector2(x0, y0), scale);
	g->popTransform();
}

void RovaMainMenu::drawUpdateButton(Graphics *g) {
	if (!m_updateAvailableButton->isVisible()) return;
	RovaUpdateHandler *updater = m_rova->getUpdateHandler();
	// Remembered in a flag so that the pop at the end matches the push.
	const bool flip = updater != nullptr && updater->getStatus() == RovaUpdateHandler::STATUS_SUCCESS_INSTALLATION;
	if (flip) {
		g->push3DScene(Rect(m_updateAvailableButton->getPos(), m_updateAvailableButton->getSize()));
		// A finished turn is 360 degrees, so the button rests upright between turns.
		g->rotate3DScene(m_fUpdateButtonAnim * 360.0f, 0.0f, 0.0f);
	}
	m_updateAvailableButton->draw(g);
	if (flip) g->pop3DScene();
}
