// The music player's window and its playback.
#include "Sonaflux.h"

#include <filesystem>
#include <system_error>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "KeyboardEvent.h"
#include "SFControlBar.h"
#include "SFMusicBrowser.h"
#include "SFTitleBar.h"
#include "audio/Sound.h"
#include "audio/SoundEngine.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUISlider.h"
#include "resources/ResourceManager.h"

namespace {

// The window's title font; the engine bundles DejaVu Sans for it.
constexpr const char *TITLE_FONT_FILE = "DejaVuSans.ttf";

// How long the message about an unplayable file stays in the title bar.
constexpr float STATUS_SECONDS = 1.5f;

// These values are the Windows virtual-key codes; those of the letters equal their upper-case
// ASCII codes.
constexpr int KEY_ENTER = 0x0D;
constexpr int KEY_SPACE = 0x20;
constexpr int KEY_LEFT = 0x25;
constexpr int KEY_UP = 0x26;
constexpr int KEY_RIGHT = 0x27;
constexpr int KEY_DOWN = 0x28;
constexpr int KEY_A = 0x41;
constexpr int KEY_D = 0x44;

int toInt(float v) { return static_cast<int>(v); }

}  // namespace

// One probe stream serves every window. It is null until the first window is constructed, and
// tryPlayFile answers false until then.
Sound *Sonaflux::probeStream = nullptr;

Sonaflux::Sonaflux() : CBaseUIWindow(220, 90, 1000, 700, "Sonaflux") {
	const float dpiScale = env->getDPIScale();
	// The title bar's source defines sf_percent without exporting it, so it is looked up by name.
	// It is the shared position: update writes it during playback, the title bar writes it during
	// a drag, and onSeek reads it.
	m_percentConVar = convar->getConVarByName("sf_percent", true);
	m_repeatConVar = convar->getConVarByName("sf_repeat", true);

	ResourceManager *resources = engine->getResourceManager();
	KlFont *font = resources->getFont("FONT_DEFAULT");
	KlFont *titleFont = resources->loadFont(TITLE_FONT_FILE, "FONT_SF_WINDOW_TITLE", 10, true, toInt(dpiScale * 96.0f));

	const float w = m_vSize.x, h = m_vSize.y;
	const float windowTitleBar = static_cast<float>(getTitleBarHeight());

	// The title bar is built first because its height also sets that of the control bar and what
	// is left for the browser. Child positions are relative to the content area below the window's
	// own title bar, which is why that height is subtracted from the bottom edge.
	m_titleBar = new SFTitleBar(0, 0, toInt(w + 2), font);
	const float titleBarHeight = m_titleBar->getSize().y;
	m_controlBar = new SFControlBar(0, toInt(h - windowTitleBar - titleBarHeight), toInt(w), toInt(titleBarHeight), font);
	m_musicBrowser = new SFMusicBrowser(0, toInt(m_titleBar->getRelPos().y + titleBarHeight), toInt(w),
	                                    toInt(h - m_controlBar->getSize().y - titleBarHeight - windowTitleBar - 1), font);

	// Drawn in this order, so the title bar comes last.
	getMainContainer()->addBaseUIElement(m_musicBrowser);
	getMainContainer()->addBaseUIElement(m_controlBar);
	getMainContainer()->addBaseUIElement(m_titleBar);

	m_controlBar->getPlayButton()->setClickCallback(ButtonClickVoidCallback(this, &Sonaflux::onPlayClicked));
	m_controlBar->getNextButton()->setClickCallback(ButtonClickVoidCallback(this, &Sonaflux::onNextClicked));
	m_controlBar->getPrevButton()->setClickCallback(ButtonClickVoidCallback(this, &Sonaflux::onPrevClicked));
	m_musicBrowser->setFileClickedCallback([this](std::string path, bool reverse) { onFileClicked(std::move(path), reverse); });
	m_titleBar->setSeekCallback([this] { onSeek(); });
	m_controlBar->getVolumeSlider()->setChangeCallback(SliderChangeCallback(this, &Sonaflux::onVolumeChanged));

	// Both sounds are created once and kept; each later file is put into the same objects by
	// rebuild.
	m_stream = resources->loadSoundAbs("", "SND_SF_STREAM", true, false, false, false, false);
	probeStream = resources->loadSoundAbs("", "SND_SF_STREAM2", true, false, false, false, false);

	setBackgroundColor(0xffffffff);
	setFrameColor(0xffcccccc);
	setTitleColor(0xff555555);
	getCloseButton()->setFrameColor(0xff888888);
	getCloseButton()->setDrawBackground(false);
	getMinimizeButton()->setFrameColor(0xff888888);
	getMinimizeButton()->setDrawBackground(false);
	// The minimum grows with the DPI: at a scale of 1.5 it is 360 by 240 pixels.
	setMinimumSize(Vector2(static_cast<float>(toInt(240.0f * dpiScale)), static_cast<float>(toInt(160.0f * dpiScale))));
	// If the font could not be loaded, the window keeps the title font it already has.
	if (titleFont != nullptr) m_titleFont = titleFont;
	updateTitleBarMetrics();

	m_fStatusResetTime = 0.0f;
}

Sonaflux::~Sonaflux() = default;

// ---- playback ----------------------------------------------------------------------------------

void Sonaflux::onPlayClicked() {
	SoundEngine *sound = engine->getSound();
	if (m_stream->isPlaying()) {
		sound->pause(m_stream);
		m_controlBar->getPlayButton()->setText(">");
	} else if (sound->play(m_stream, 0.0f, 1.0f)) {
		m_controlBar->getPlayButton()->setText("II");
	}
}

void Sonaflux::onNextClicked() { m_musicBrowser->fireNextSong(false); }

void Sonaflux::onPrevClicked() { m_musicBrowser->fireNextSong(true); }

void Sonaflux::onVolumeChanged(CBaseUISlider *slider) { m_stream->setVolume(slider->getFloat()); }

// The title bar has left the released position, 0 to 1, in sf_percent before it calls this.
void Sonaflux::onSeek() { m_stream->setPosition(m_percentConVar->getFloat()); }

bool Sonaflux::tryPlayFile(const std::string &path) {
	if (probeStream == nullptr || engine == nullptr) return false;

	// A FIFO or a device would block the decoder's open (for good, for a FIFO nobody writes to).
	std::error_code error;
	// With the error code argument, a missing or unreadable path gives false instead of an
	// exception.
	if (!std::filesystem::is_regular_file(path, error)) return false;

	SoundEngine *sound = engine->getSound();
	probeStream->rebuild(path);
	// Silent, so that nothing of the probed file is heard.
	probeStream->setVolume(0.0f);
	const bool ok = sound->play(probeStream, 0.0f, 1.0f);
	// The probe only has to show that playback starts, so it is stopped at once.
	if (ok) sound->stop(probeStream);
	return ok;
}

void Sonaflux::onFileClicked(std::string path, bool reverse) {
	// The probe comes before anything touches the main stream, so a file that does not play leaves
	// the current one running.
	if (!tryPlayFile(path)) {
		// Further failures while the message shows neither turn the title again nor extend its
		// time. A failure at 10.0 seconds keeps the message until 11.5, even if another follows at
		// 11.0.
		if (m_fStatusResetTime == 0.0f) {
			m_titleBar->setTitle("Not a valid audio file!", false);
			m_fStatusResetTime = static_cast<float>(engine->getTime()) + STATUS_SECONDS;
		}
		// Runs on every failure, even when the message is already up, so the browser's highlight
		// does not stay on a file that is not playing.
		m_musicBrowser->onInvalidFile();
		return;
	}

	SoundEngine *sound = engine->getSound();
	sound->stop(m_stream);
	m_stream->rebuild(path);
	// The slider holds the wanted volume, so it is applied to each new file before the file
	// starts.
	m_stream->setVolume(m_controlBar->getVolumeSlider()->getFloat());
	if (!sound->play(m_stream, 0.0f, 1.0f)) return;

	m_controlBar->getPlayButton()->setText("II");
	m_titleBar->setTitle(env->getFileNameFromFilePath(path).c_str(), reverse);
	// Drops a pending status message; otherwise update would turn the title once more when its
	// time ran out.
	if (m_fStatusResetTime > 0.0f) m_fStatusResetTime = 0.0f;
}

void Sonaflux::onFinished() {
	SoundEngine *sound = engine->getSound();
	if (m_repeatConVar->getBool()) {
		// Our streams stay at their end when they finish; the same file plays again from the start.
		m_stream->setPosition(0.0);
		sound->play(m_stream, 0.0f, 1.0f);
	} else {
		m_stream->setPosition(0.0);
		sound->pause(m_stream);
		// A stream that has ended plays no more, so the pause above finds nothing to pause; it is
		// marked paused at its start all the same, or it would count as finished every frame.
		m_stream->setPaused(true);
		// Set before the step to the next file: if that file plays, onFileClicked changes the text
		// back to "II"; if none does, the button correctly offers play.
		m_controlBar->getPlayButton()->setText(">");
		m_musicBrowser->fireNextSong(false);
	}
	// The finished file's full bar is emptied; while a file plays, update then writes its position
	// again.
	m_percentConVar->setValue(0.0f);
}

// ---- frame -------------------------------------------------------------------------------------

void Sonaflux::update(bool *propagateClicks) {
	// The children are updated first, so the seeking state and sf_percent used below are those of
	// this frame.
	CBaseUIWindow::update(propagateClicks);

	// Checked before the visibility test, so a hidden window still moves on to the next file.
	if (m_stream->isFinished()) onFinished();
	if (!m_bVisible) return;

	if (m_fStatusResetTime != 0.0f && m_fStatusResetTime < static_cast<float>(engine->getTime())) {
		m_fStatusResetTime = 0.0f;
		// The probe has a stream of its own, so this path is still that of the last file that
		// passed the probe. The title turns backward to it, or to "Ready" when no file has been
		// loaded.
		const std::string &path = m_stream->getFilePath();
		const EngineString title = path.size() < 2 ? EngineString("Ready") : EngineString(env->getFileNameFromFilePath(path).c_str());
		m_titleBar->setTitle(title, true);
	}

	// During a drag the bar owns sf_percent; writing the playback position here would pull it away
	// from the mouse.
	if (m_stream->isPlaying() && !m_titleBar->isSeeking()) m_percentConVar->setValue(m_stream->getPosition());

	const unsigned int length = static_cast<unsigned int>(m_stream->getLengthMS());
	unsigned int position = static_cast<unsigned int>(m_stream->getPositionMS());
	// While dragging, the time shown is the one a release would seek to. With a length of 200000
	// ms and a position of 0.25 this is 50000 ms, shown as "0:50 / 3:20".
	if (m_titleBar->isSeeking()) position = static_cast<unsigned int>(static_cast<float>(length) * m_percentConVar->getFloat());
	// Minutes are not split into hours, so 65 minutes show as 65:00.
	m_controlBar->getInfoButton()->setText(EngineString::format("  %u:%02u / %u:%02u", position / 60000, (position / 1000) % 60,
	                                                            length / 60000, (length / 1000) % 60));
}

void Sonaflux::onKeyDown(KeyboardEvent &e) {
	CBaseUIWindow::onKeyDown(e);
	if (!m_bVisible) return;

	// The three key groups do not overlap, so one key press triggers at most one action.
	if (e.getKeyCode() == KEY_LEFT || e.getKeyCode() == KEY_UP || e.getKeyCode() == KEY_A) m_musicBrowser->fireNextSong(true);
	if (e.getKeyCode() == KEY_SPACE || e.getKeyCode() == KEY_ENTER) onPlayClicked();
	if (e.getKeyCode() == KEY_RIGHT || e.getKeyCode() == KEY_DOWN || e.getKeyCode() == KEY_D) m_musicBrowser->fireNextSong(false);
}

void Sonaflux::onResized() {
	CBaseUIWindow::onResized();
	if (m_titleBar == nullptr) return;  // during construction

	const float w = m_vSize.x, h = m_vSize.y;
	const float windowTitleBar = static_cast<float>(getTitleBarHeight());
	m_titleBar->setSizeX(w + 2);
	m_controlBar->setSizeX(w);
	// The control bar keeps its height and sticks to the bottom edge; the browser takes the height
	// between the two bars.
	m_controlBar->setRelPosY(h - windowTitleBar - m_controlBar->getSize().y);
	m_musicBrowser->setSize(w, h - m_controlBar->getSize().y - m_titleBar->getSize().y - windowTitleBar);
	// The offsets within the container have changed, so the children are placed anew from them.
	getMainContainer()->updateChildPositions();
}
