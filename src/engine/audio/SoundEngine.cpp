// The sound output manager.
//
//   settings ........ this file's ConVars
//   time ............ the engine-time seam
//   construction .... versions, the initial "No sound" state
//   devices ......... enumeration, default and wanted device
//   output .......... initialisation, switching, restarts
//   playing ......... play, pause (by reloading), stop, volume
#include "SoundEngine.h"

#include <SDL.h>
#include <SoundTouch.h>
#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "AudioChannel.h"
#include "AudioMixer.h"
#include "AudioOutput.h"
#include "ConVar.h"
#include "Engine.h"
#include "Sound.h"
#include "SoundGameLink.h"
#include "Timer.h"

// Owns the mixer and the output that pulls it, and starts, pauses and stops sounds on them.
// `updateOutputDevices` builds the list in which devices are found by name.
// `initializeOutputDevice` frees the old output, builds a new mixer and opens the device;
// `switchOutputDevice` adds the return to the previous device on failure and the game's reloads.
// Playback and volume calls do nothing until the ready flag is set, which happens when an
// initialisation succeeds. The play limit and the position smoothing in `Sound` read the same
// engine time, whose source can be replaced.
SoundGameLink *soundGameLink = nullptr;

namespace {
// The one instance, for the settings' callbacks.
SoundEngine *s_soundEngine = nullptr;
}  // namespace

// ---- settings -----------------------------------------------------------------------------------

ConVar volume_cvar("volume", 1.0f, FCVAR_NONE, [](EngineString, EngineString newValue) {
	// The setting can change while no engine exists. The value is not lost, since
	// `initializeOutputDevice` applies the setting again.
	if (s_soundEngine != nullptr) s_soundEngine->setVolume(newValue.toFloat());
});
ConVar snd_output_device("snd_output_device", "Default", FCVAR_NONE);
ConVar snd_restart("snd_restart", FCVAR_NONE, ConVarCallback{});
ConVar snd_freq("snd_freq", 44100, FCVAR_NONE, "output sampling rate in Hz");
ConVar snd_updateperiod("snd_updateperiod", 10, FCVAR_NONE, "BASS_CONFIG_UPDATEPERIOD length in milliseconds");
ConVar snd_dev_period("snd_dev_period", 10, FCVAR_NONE, "BASS_CONFIG_DEV_PERIOD length in milliseconds, or if negative then in samples");
ConVar snd_dev_buffer("snd_dev_buffer", 30, FCVAR_NONE, "BASS_CONFIG_DEV_BUFFER length in milliseconds");
ConVar snd_chunk_size("snd_chunk_size", 256, FCVAR_NONE, "unused (kept for configuration compatibility)");
ConVar snd_restrict_play_frame("snd_restrict_play_frame", true, FCVAR_NONE,
                               "only allow one new channel per frame for overlayable sounds (prevents lag and earrape)");
ConVar snd_change_check_interval("snd_change_check_interval", 0.0f, FCVAR_NONE,
                                 "check for output device changes every this many seconds. 0 = disabled (default)");
ConVar win_snd_wasapi_buffer_size("win_snd_wasapi_buffer_size", 0.011f, FCVAR_NONE,
                                  "buffer size/length in seconds (e.g. 0.011 = 11 ms), directly responsible for audio delay and crackling");
ConVar win_snd_wasapi_period_size("win_snd_wasapi_period_size", 0.0f, FCVAR_NONE,
                                  "interval between OutputWasapiProc calls in seconds (e.g. 0.016 = 16 ms) (0 = use default)");
ConVar win_snd_wasapi_exclusive("win_snd_wasapi_exclusive", false, FCVAR_NONE,
                                "whether to use exclusive device mode to further reduce latency");
ConVar asio_buffer_size("asio_buffer_size", -1, FCVAR_NONE, "buffer size in samples (usually 44100 samples per second)");
ConVar rova_universal_offset_hardcoded("rova_universal_offset_hardcoded", 0.0f, FCVAR_NONE);

// ---- time ---------------------------------------------------------------------------------------

namespace {

// A function-local static is built on first use, so the source can be set or read even while other
// globals are still being constructed.
std::function<double()> &timeSource() {
	static std::function<double()> source;
	return source;
}

}  // namespace

double SoundEngine::getEngineTime() {
	const auto &source = timeSource();
	return source ? source() : Timer::monotonicSeconds();
}

// An empty function brings back the monotonic timer, because `getEngineTime` tests the source
// before it calls it.
void SoundEngine::setTimeSource(std::function<double()> source) { timeSource() = std::move(source); }

// ---- construction -------------------------------------------------------------------------------

namespace {

// Id 0 matches the place of this entry in the list that `updateOutputDevices` builds, where the
// system's devices start at 1.
SoundEngine::OUTPUT_DEVICE noSoundDevice(bool isDefault) {
	SoundEngine::OUTPUT_DEVICE device;
	device.id = 0;
	device.enabled = true;
	device.isDefault = isDefault;
	device.name = "No sound";
	device.driver = SoundEngine::OUTPUT_DRIVER_NONE;
	return device;
}

}  // namespace

SoundEngine::SoundEngine() {
	s_soundEngine = this;
	// A mixer exists from construction on and is only ever replaced by another, so `freeOutput`
	// can use it without a null check.
	m_mixer = std::make_unique<AudioMixer>(snd_freq.getInt());

	// The libraries come with the system's packages, so their versions are only logged.
	SDL_version sdl;
	SDL_GetVersion(&sdl);
	Engine::debugLog("SoundEngine: SDL version = %d.%d.%d\n", sdl.major, sdl.minor, sdl.patch);
	Engine::debugLog("SoundEngine: SoundTouch version = %s\n", soundtouch::SoundTouch::getVersionString());
	Engine::debugLog("SoundEngine: mpg123 API version = %d\n", (int)MPG123_API_VERSION);
	Engine::debugLog("SoundEngine: %s\n", sf_version_string());

	// This only describes the state: no output is opened here and nothing pulls the mixer yet.
	m_currentOutputDevice = noSoundDevice(true);
}

SoundEngine::~SoundEngine() {
	// The output holds a plain pointer to the mixer and pulls it from its own thread, so it has to
	// be closed before the mixer is destroyed.
	freeOutput();
	// If a newer instance has taken the pointer over, it must stay in place for the volume
	// callback.
	if (s_soundEngine == this) s_soundEngine = nullptr;
}

// ---- devices ------------------------------------------------------------------------------------

void SoundEngine::updateOutputDevices() {
	m_outputDevices.clear();
	m_sdlDeviceNames.clear();

	OUTPUT_DEVICE none = noSoundDevice(false);
	m_outputDevices.push_back(none);
	// The empty name keeps both lists in step, so that a device id is also the index of its system
	// name.
	m_sdlDeviceNames.emplace_back();
	Engine::debugLog("SDL: Device %i = \"%s\", enabled = %i, default = %i\n", 0, none.name.toUtf8(), 1, 0);

	const std::vector<AudioOutput::Device> devices = listSDLAudioDevices();
	const bool anyDefault = std::any_of(devices.begin(), devices.end(), [](const auto &d) { return d.isDefault; });
	for (size_t i = 0; i < devices.size(); i++) {
		OUTPUT_DEVICE device;
		device.id = (int)i + 1;
		device.enabled = true;
		// Drivers that cannot say which device is the default get their first one.
		device.isDefault = anyDefault ? devices[i].isDefault : i == 0;
		device.driver = OUTPUT_DRIVER_SDL;
		// Equal names would make the later device unreachable by name: number them.
		std::string name = devices[i].name;
		// Of three devices called "USB Audio", the second becomes "USB Audio (2)" and the third
		// "USB Audio (3)". A system device called "No sound" is numbered too, because the silent
		// entry is already in the list.
		for (int n = 2; std::any_of(m_outputDevices.begin(), m_outputDevices.end(),
		                            [&](const OUTPUT_DEVICE &d) { return std::string(d.name.toUtf8()) == name; });
		     n++)
			name = devices[i].name + " (" + std::to_string(n) + ")";
		device.name = name.c_str();
		m_outputDevices.push_back(device);
		// The name without a number is kept, since that is the one the system knows the device by
		// when it is opened.
		m_sdlDeviceNames.push_back(devices[i].name);
		Engine::debugLog("SDL: Device %i = \"%s\", enabled = %i, default = %i\n", device.id, devices[i].name.c_str(), 1,
		                 device.isDefault ? 1 : 0);
	}

	Engine::debugLog("ASIO: not available on this platform\n");
	Engine::debugLog("WASAPI: not available on this platform\n");
}

std::vector<SoundEngine::OUTPUT_DEVICE> SoundEngine::getOutputDevices() const {
	std::vector<OUTPUT_DEVICE> enabled;
	for (const auto &device : m_outputDevices)
		if (device.enabled) enabled.push_back(device);
	return enabled;
}

// Gives a usable result even with an empty list: the silent device stands in when no default is
// found.
SoundEngine::OUTPUT_DEVICE SoundEngine::getDefaultDevice() const {
	for (const auto &device : m_outputDevices)
		if (device.enabled && device.isDefault) return device;
	Engine::debugLog("Could not find a working sound device!\n");
	return noSoundDevice(true);
}

// The setting starts as "Default", which normally matches no listed name and so leads to the
// default device. `initializeOutputDevice` then writes the real name into the setting, and later
// lookups find that device directly.
SoundEngine::OUTPUT_DEVICE SoundEngine::getWantedDevice() const {
	const EngineString &wanted = snd_output_device.getString();
	for (const auto &device : m_outputDevices)
		if (device.enabled && device.name == wanted) return device;
	Engine::debugLog("Could not find sound device '%s', initializing default one instead.\n", wanted.toUtf8());
	return getDefaultDevice();
}

// ---- output -------------------------------------------------------------------------------------

void SoundEngine::freeOutput() {
	if (m_output != nullptr) {
		m_output->close();
		m_output.reset();
	}
	// Channels of the old output are dead; their owners load their sounds again.
	m_mixer->stopAll();
}

bool SoundEngine::openOutput(std::unique_ptr<AudioOutput> output, const std::string &deviceName, std::string &error) {
	// A mixer's rate is fixed at construction, so a changed `snd_freq` needs a new one. The old
	// output must be closed by now, as it points at the mixer being replaced. The new mixer starts
	// at full volume, which is why the configured volume is applied again after opening.
	m_mixer = std::make_unique<AudioMixer>(snd_freq.getInt());
	// The device buffer follows the device period setting (negative: in samples, else in ms).
	const int period = snd_dev_period.getInt();
	// 10 ms at 44100 Hz gives 441 frames and -256 gives 256 frames. A period of 0 counts as 1 ms,
	// which is 44 frames.
	const int bufferFrames = period < 0 ? -period : std::max(1, period) * snd_freq.getInt() / 1000;
	// On failure the new output is destroyed on return and `m_output` stays null, while the new
	// mixer stays in place with nothing pulling it.
	if (!output->open(m_mixer.get(), deviceName, bufferFrames, error)) return false;
	m_output = std::move(output);
	return true;
}

bool SoundEngine::initializeOutputDevice(OUTPUT_DEVICE device) {
	Engine::debugLog("SoundEngine: initializeOutputDevice( %s ) ...\n", device.name.toUtf8());
	// The old output goes before the new one is tried, so a failure leaves none at all;
	// `switchOutputDevice` has to open the previous device again.
	freeOutput();

	std::string error;
	switch (device.driver) {
		case OUTPUT_DRIVER_NONE:
			// Nothing to hear, but the clock runs: positions advance as if it played.
			openOutput(createNullAudioOutput(), "", error);
			break;
		case OUTPUT_DRIVER_SDL: {
			// The shown name may carry a number that the system does not know, so the id looks up
			// the system's own name. An id outside the list falls back to the shown name.
			const std::string sdlName = device.id >= 0 && (size_t)device.id < m_sdlDeviceNames.size()
			                                ? m_sdlDeviceNames[(size_t)device.id]
			                                : std::string(device.name.toUtf8());
			if (!openOutput(createSDLAudioOutput(), sdlName, error)) {
				m_bReady = false;
				Engine::showMessageError("Sound Error", EngineString::format("SDL_OpenAudioDevice() failed (%s)!", error.c_str()));
				return false;
			}
			rova_universal_offset_hardcoded.setValue((float)m_output->getLatencyCorrectionMS());
			break;
		}
		case OUTPUT_DRIVER_WASAPI:
		case OUTPUT_DRIVER_ASIO:
			// The previous output has already been freed, so the flag must drop to keep `play`
			// from starting channels that nothing pulls.
			m_bReady = false;
			Engine::debugLog("SoundEngine: %s output is not available on this platform\n",
			                 device.driver == OUTPUT_DRIVER_ASIO ? "ASIO" : "WASAPI");
			return false;
	}

	// Must come before the `setVolume` call below, which returns at once while the engine is not
	// ready.
	m_bReady = true;
	m_currentOutputDevice = device;
	snd_output_device.setValue(device.name);
	Engine::debugLog("SoundEngine: Output Device = \"%s\"\n", device.name.toUtf8());
	// The configured volume may have been set before any device was ready; apply it now.
	setVolume(volume_cvar.getFloat());
	if (soundGameLink != nullptr && soundGameLink->isGamePresent() && soundGameLink->hasOptionsMenu())
		soundGameLink->updateOptionsMenuLayout();
	return true;
}

bool SoundEngine::switchOutputDevice(OUTPUT_DEVICE device) {
	SoundGameLink *game = soundGameLink != nullptr && soundGameLink->isGamePresent() ? soundGameLink : nullptr;
	unsigned long musicPositionMS = 0;
	const bool keepMusic = game != nullptr && !game->isInPlayMode() && game->getSelectedBeatmapMusic() != nullptr;
	// Read before the switch, because freeing the output detaches the music's channel. During play
	// the music is not carried over.
	if (keepMusic) musicPositionMS = game->getSelectedBeatmapMusic()->getPositionMS();

	const OUTPUT_DEVICE previous = m_currentOutputDevice;
	const bool result = initializeOutputDevice(device);
	// `result` keeps the first outcome, so the caller gets false even when the return to the
	// previous device works.
	if (!result) initializeOutputDevice(previous);

	if (game != nullptr) {
		// Uses the current device, not the requested one, so that the label is right after a
		// return to the previous device.
		if (game->hasOptionsMenu()) game->setOutputDeviceLabel(m_currentOutputDevice.name);
		game->reloadSkinSounds();
		if (game->hasOptionsMenu()) game->onOutputDeviceChange();
		// Tested again because the calls above run game code, which may have changed the mode or
		// the selection.
		if (keepMusic && !game->isInPlayMode() && game->getSelectedBeatmapMusic() != nullptr) {
			game->unloadSelectedBeatmapMusic();
			game->reselectSelectedBeatmap();
			// The music is fetched again, since reselecting may have produced another `Sound` or
			// none.
			if (Sound *music = game->getSelectedBeatmapMusic()) music->setPositionMS(musicPositionMS);
		}
	}
	return result;
}

void SoundEngine::setOutputDevice(const EngineString &name) {
	// Choosing the current device does nothing. To open the same device anew, `restart` calls
	// `switchOutputDevice` directly.
	if (name == m_currentOutputDevice.name) {
		Engine::debugLog("SoundEngine::setOutputDevice() \"%s\" already is the current device.\n", name.toUtf8());
		return;
	}
	for (const OUTPUT_DEVICE &device : getOutputDevices()) {
		if (device.name != name) continue;
		switchOutputDevice(device);
		return;
	}
	Engine::debugLog("SoundEngine::setOutputDevice() couldn't find output device \"%s\"!\n", name.toUtf8());
}

void SoundEngine::restart() { switchOutputDevice(m_currentOutputDevice); }

// Switching to the same device is enough, because `openOutput` reads the rate again and builds the
// new mixer with it.
void SoundEngine::onFreqChanged(EngineString, EngineString) { switchOutputDevice(m_currentOutputDevice); }

void SoundEngine::onOutputParamChanged(EngineString oldValue, EngineString newValue) {
	// Changes below half a millisecond (or half a sample) are no change.
	if (std::round(oldValue.toFloat() * 1000.0f) == std::round(newValue.toFloat() * 1000.0f)) return;
	Engine::debugLog("SoundEngine: ASIO and WASAPI output are not available on this platform, the setting has no effect\n");
}

// Fits a requested buffer size to the limits in `info`. -1 takes the preferred size; anything else
// is first clamped between minimum and maximum. Other negative requests turn into huge unsigned
// values and so end at the maximum. Granularity then decides the snapping: 0 keeps the clamped
// size, -1 allows doublings of the minimum, and other values are a step width.
unsigned int snapAsioBufferSize(const SoundEngine::ASIO_BUFFER_INFO &info, int requested) {
	if (requested == -1) return info.preferredSize;
	unsigned int size = (unsigned int)requested;
	if (size < info.minSize) size = info.minSize;
	if (size > info.maxSize) size = info.maxSize;
	if (info.granularity == 0) return size;
	if (info.granularity != -1) {
		const unsigned int step = (unsigned int)info.granularity;
		// Rounds down to whole steps above the minimum: with minimum 64 and step 32, a request of
		// 200 gives 64 + 32 * 4 = 192.
		return info.minSize + step * ((size - info.minSize) / step);
	}
	// Powers of two from the minimum: the largest one not above the request.
	if (info.maxSize < info.minSize) return info.preferredSize;
	if (size == info.minSize) return info.minSize;
	// With minimum 64 and maximum 1024, a request of 300 passes 128 and 256 and stops before 512,
	// giving 256. The test for `s > 0` ends the loop for a minimum of 0, which doubling would
	// never raise, and the wide type keeps the doubling from wrapping.
	for (unsigned long long s = info.minSize; s > 0 && 2 * s <= info.maxSize; s *= 2) {
		if (2 * s == size) return size;
		if (size < 2 * s) return (unsigned int)s;
	}
	return info.preferredSize;
}

// ---- playing ------------------------------------------------------------------------------------

bool SoundEngine::play(Sound *sound, float pan, float pitch) {
	if (!m_bReady || sound == nullptr || !sound->isReady()) return false;
	// A sound that is not overlayable is never restarted here: the caller must stop it first.
	if (!sound->isOverlayable() && sound->isPlaying()) return false;
	if (sound->isOverlayable() && snd_restrict_play_frame.getBool() && sound->getLastPlayTime() >= getEngineTime())
		return false;  // at most one new channel per frame

	std::shared_ptr<AudioChannel> channel = sound->getChannel();
	if (channel == nullptr) {
		Engine::debugLog("SoundEngine::play() failed to get channel, errorcode %i\n", 0);
		return false;
	}
	pan = std::clamp(std::isnan(pan) ? 0.0f : pan, -1.0f, 1.0f);
	pitch = std::clamp(std::isnan(pitch) ? 1.0f : pitch, 0.0f, 2.0f);

	// The channel is set up before it is attached, because the output thread may render it as soon
	// as the mixer has it.
	channel->setVolume(sound->getVolume());
	channel->setPan(pan);
	channel->setRamp(sound->isStream());  // effects start sharp
	if (pitch != 1.0f) {
		// Up to five octaves down or up: 0 gives -60 semitones, 2 gives +60.
		const float semitones = 60.0f * (pitch - 1.0f);
		// Twelve semitones double the rate: pitch 1.2 gives +12 and twice the frequency, 0.8 gives
		// -12 and half of it.
		channel->setFrequency(std::pow(2.0f, semitones / 12.0f) * channel->getFrequency());
	}
	channel->setLoop(sound->isLooped());

	if (channel->isPlaying()) return false;
	if (!m_mixer->play(channel)) {
		Engine::debugLog("SoundEngine::play() couldn't start the channel, errorcode %i\n", 1);
		return false;
	}
	sound->setPaused(false);
	// Stamped only after a successful start. The time serves both the limit per frame above and
	// the smoothing in `Sound::getPositionMS`, and a failed attempt leaves it unchanged.
	sound->setLastPlayTime(getEngineTime());
	return true;
}

// The coordinates are ignored, and only sounds created with the 3D flag are accepted. Unlike in
// `play`, the limit per frame also covers sounds that are not overlayable, and no volume, pan or
// pitch is set on the channel.
bool SoundEngine::play3d(Sound *sound, float, float, float) {
	if (!m_bReady || sound == nullptr || !sound->isReady() || !sound->is3d()) return false;
	if (snd_restrict_play_frame.getBool() && sound->getLastPlayTime() >= getEngineTime()) return false;
	std::shared_ptr<AudioChannel> channel = sound->getChannel();
	if (channel == nullptr) {
		Engine::debugLog("SoundEngine::play3d() failed to get channel, errorcode %i\n", 0);
		return false;
	}
	// The mixer has no 3D placement: the sound plays centred.
	if (!m_mixer->play(channel)) {
		Engine::debugLog("SoundEngine::play3d() couldn't start the channel, errorcode %i\n", 1);
		return false;
	}
	sound->setLastPlayTime(getEngineTime());
	return true;
}

void SoundEngine::pause(Sound *sound) {
	if (!m_bReady || sound == nullptr || !sound->isReady()) return;
	if (!sound->isStream()) {
		Engine::showMessageError("Programmer Error", "Called pause on a sample!");
		return;
	}
	if (!sound->isPlaying()) return;
	// Pausing reloads the stream and puts it back where it was, not playing.
	const float pan = sound->getPan();
	// Position and speed must be read before the reload, which detaches the channel and, through
	// `Sound::init`, puts the speed back to 1.
	const unsigned long positionMS = sound->getPositionMS();
	const bool loop = sound->isLooped();
	const float speed = sound->getSpeed();
	sound->reload();
	// If the reload fails, this and the setters below return at once, because the sound is not
	// ready.
	sound->setPositionMS(positionMS);
	sound->setSpeed(speed);
	sound->setPan(pan);
	sound->setLoop(loop);
	// No channel plays now, so this flag is what keeps `isFinished` false. The next successful
	// `play` clears it.
	sound->setPaused(true);
}

void SoundEngine::stop(Sound *sound) {
	if (!m_bReady || sound == nullptr || !sound->isReady()) return;
	// Reloading detaches what is playing, for a sample all of its voices, and leaves the sound to
	// start from the beginning next time.
	sound->reload();
}

void SoundEngine::setVolume(float volume) {
	// A volume set too early is dropped here; `initializeOutputDevice` makes up for it by applying
	// the `volume` setting once the engine is ready.
	if (!m_bReady) return;
	m_fVolume = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f);
	m_mixer->setMasterVolume(m_fVolume);
}

void SoundEngine::set3dPosition(float, float, float, float, float, float, float, float, float) {
	// No 3D placement in this mixer: the listener's position changes nothing.
}
