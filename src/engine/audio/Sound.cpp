// Sound loading, channels, seeking with the start smoothing, speed and the per-channel setters.
#include "Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AudioChannel.h"
#include "ConVar.h"
#include "ConVarGameLink.h"
#include "Engine.h"
#include "File.h"
#include "SoundEngine.h"

// Loads a sound file as a stream or a sample and passes position, speed, volume, pan and frequency
// on to its channels. `initAsync` decodes and sets the async-ready flag, then `init` sets the
// ready flag; until then the setters do nothing and the getters return a fallback. Streams are
// steered through one handle whether they play or not, samples only through the voices playing at
// that moment. The last play time is shared with `SoundEngine`, and `getPositionMS` uses it to
// hide the uneven device position after a start or a seek.
ConVar snd_play_interp_duration("snd_play_interp_duration", 0.75f, FCVAR_NONE,
                                "smooth over freshly started channel position jitter with engine time over this duration in seconds");
ConVar snd_play_interp_ratio("snd_play_interp_ratio", 0.50f, FCVAR_NONE,
                             "percentage of snd_play_interp_duration to use 100% engine time over audio time (some devices report 0 for very long)");
ConVar snd_wav_file_min_size("snd_wav_file_min_size", 51, FCVAR_NONE,
                             "minimum file size in bytes for WAV files to be considered valid (everything below will fail to load), this is a workaround for BASS crashes");

namespace {

// Loader threads read these too.
const ConVarRef snd_freq("snd_freq");
const ConVarRef debug_rm("debug_rm");
const ConVarRef rova_debug("rova_debug");

float defaultFrequency() { return snd_freq.getFloat(44100.0f); }

// Only a dot after the last slash of either kind counts: "x/HIT.WAV" gives "wav", while "a.b/file"
// gives an empty string.
std::string lowerCaseExtension(const std::string &path) {
	const size_t dot = path.find_last_of('.');
	const size_t slash = path.find_last_of("/\\");
	if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
	std::string ext = path.substr(dot + 1);
	// The cast matters because `std::tolower` is undefined for negative values, which plain `char`
	// can hold for non-ASCII bytes.
	for (char &c : ext) c = (char)std::tolower((unsigned char)c);
	return ext;
}

}  // namespace

Sound::Sound(std::string filePath, bool stream, bool overlayable, bool threeD, bool loop, bool prescan)
    : Resource(std::move(filePath)),
      m_bStream(stream),
      m_bIs3d(threeD),
      m_bIsLooped(loop),
      m_bPrescan(prescan),
      m_bIsOverlayable(overlayable) {}

Sound::~Sound() { destroy(); }

// ---- loading ----------------------------------------------------------------------------------

void Sound::initAsync() {
	if (debug_rm.getBool(false)) Engine::debugLog("Resource Manager: Loading %s\n", m_sFilePath.c_str());

	// Tiny WAV files are refused before any decoder sees them.
	if (snd_wav_file_min_size.getInt() > 0 && lowerCaseExtension(m_sFilePath) == "wav") {
		File wavFile(m_sFilePath, File::TYPE::READ);
		// With the default of 51, a 50-byte file is refused and one of 51 bytes goes on to the
		// decoder. A setting of 0 or less turns the check off.
		if ((long long)wavFile.getFileSize() < (long long)snd_wav_file_min_size.getInt()) {
			std::printf("Sound: Ignoring malformed/corrupt WAV file (%i) %s\n", (int)wavFile.getFileSize(), m_sFilePath.c_str());
			std::fflush(stdout);
			return;
		}
	}

	AUDIO_ERROR error = AUDIO_OK;
	if (m_bStream) {
		// Every MP3 stream is scanned whole (exact length and seeks), prescan or not.
		m_streamHandle = AudioStream::openFile(m_sFilePath, error);
		if (m_streamHandle == nullptr) {
			Engine::debugLog("AudioStream::openFile() returned error %d on file %s\n", (int)error, m_sFilePath.c_str());
			return;
		}
	} else {
		m_sampleHandle = AudioSample::loadFile(m_sFilePath, m_bIsOverlayable ? 5 : 1, error);
		if (m_sampleHandle == nullptr) {
			Engine::debugLog("AudioSample::loadFile() returned error %d on file %s\n", (int)error, m_sFilePath.c_str());
			return;
		}
	}
	// Set last, because each failure above returns early and `init` does not go on without this
	// flag.
	m_bAsyncReady = true;
}

void Sound::init() {
	if (m_sFilePath.length() < 2 || !m_bAsyncReady) return;
	// Each load starts at normal speed, so `SoundEngine::pause` has to read the speed before its
	// reload and set it again afterwards.
	m_fSpeed = 1.0f;
	if (m_streamHandle != nullptr || m_sampleHandle != nullptr) m_bReady = true;
}

void Sound::destroy() {
	if (!m_bReady) return;
	m_bReady = false;
	// Zero means no smoothing anchor: `getPositionMS` then returns the plain audio position.
	m_fLastPlayTime = 0.0;
	if (m_streamHandle != nullptr) {
		// Stopped before the handle is dropped, because the mixer holds its own shared pointer to
		// a playing channel and would keep it alive.
		m_streamHandle->stop();
		m_streamHandle.reset();
	}
	if (m_sampleHandle != nullptr) {
		m_sampleHandle->stopAll();
		m_sampleHandle.reset();
	}
}

void Sound::rebuild(std::string newFilePath) {
	m_sFilePath = std::move(newFilePath);
	reload();
}

// ---- channels ---------------------------------------------------------------------------------

std::shared_ptr<AudioChannel> Sound::getChannel() {
	if (m_bStream) return m_streamHandle;
	if (m_sampleHandle != nullptr) return m_sampleHandle->getVoice();
	return nullptr;
}

std::vector<std::shared_ptr<AudioChannel>> Sound::getActiveChannels() {
	std::vector<std::shared_ptr<AudioChannel>> active;
	if (m_bStream) {
		if (m_streamHandle != nullptr && m_streamHandle->isPlaying()) active.push_back(m_streamHandle);
	} else if (m_sampleHandle != nullptr) {
		for (auto &voice : m_sampleHandle->getPlayingVoices()) active.push_back(voice);
	}
	return active;
}

bool Sound::isPlaying() { return m_bReady && !getActiveChannels().empty(); }

// Not the opposite of `isPlaying`: both are false while the sound is paused or not loaded, and a
// loaded sound that was never started counts as finished.
bool Sound::isFinished() { return m_bReady && getActiveChannels().empty() && !m_bPaused; }

// Returns true to make the caller give up. Callers test the ready flag first, so the box appears
// only for samples that are loaded.
bool Sound::refuseOnSample(const char *operation) {
	if (m_bStream) return false;
	Engine::showMessageError("Programmer Error", EngineString::format("Called %s on a sample!", operation));
	return true;
}

// ---- position ---------------------------------------------------------------------------------

void Sound::setLastPlayTimeForSeek(double targetSeconds) {
	// A seek near the start gets the same smoothing as a fresh start at that place.
	m_fLastPlayTime = snd_play_interp_duration.getFloat() > targetSeconds ? SoundEngine::getEngineTime() - targetSeconds : 0.0;
}

void Sound::setPosition(double percent) {
	if (!m_bReady || refuseOnSample("setPosition")) return;
	// Comparisons with NaN are false, so the clamp alone would let it through to the integer cast
	// below.
	percent = std::clamp(std::isnan(percent) ? 0.0 : percent, 0.0, 1.0);
	// The anchor is set back by the target: a seek to 0.2 s puts it 0.2 s before now, so at speed
	// 1 the smoothed position starts at 200 ms. With the default duration, a seek to 0.75 s or
	// later stores 0 and gets no smoothing.
	setLastPlayTimeForSeek(m_streamHandle->getLengthSeconds() * percent);
	const uint64_t frame = (uint64_t)(percent * (double)m_streamHandle->getLengthFrames());
	if (!m_streamHandle->setPositionFrames(frame) && rova_debug.getBool(false))
		Engine::debugLog("Sound::setPosition( %f ) couldn't seek on file %s\n", percent, m_sFilePath.c_str());
}

void Sound::setPositionMS(unsigned long ms) {
	if (!m_bReady || refuseOnSample("setPositionMS")) return;
	// A target past the end is ignored, not clamped, and the position and the smoothing anchor
	// stay as they were.
	if (getLengthMS() < ms) return;
	const double seconds = (double)ms / 1000.0;
	setLastPlayTimeForSeek(seconds);
	// Frames count at the file's own rate, not the mixer's: 1500 ms at 48000 Hz is frame 72000.
	const uint64_t frame = (uint64_t)(seconds * m_streamHandle->getSourceRate());
	if (!m_streamHandle->setPositionFrames(frame) && rova_debug.getBool(false))
		Engine::debugLog("Sound::setPositionMS( %lu ) couldn't seek on file %s\n", ms, m_sFilePath.c_str());
}

float Sound::getPosition() {
	if (!m_bReady || refuseOnSample("getPosition")) return 0.0f;
	const uint64_t length = m_streamHandle->getLengthFrames();
	if (length == 0) return 0.0f;
	return (float)(m_streamHandle->getPositionFrames() / (double)length);
}

unsigned long Sound::getPositionMS() {
	if (!m_bReady || refuseOnSample("getPositionMS")) return 0;
	const unsigned long audio = (unsigned long)(m_streamHandle->getPositionSeconds() * 1000.0);

	// Right after a start or a seek, follow engine time instead of the device position (which
	// jitters or stands still at first), then blend over to the device position.
	const double duration = snd_play_interp_duration.getFloat();
	if (duration <= 0.0 || audio >= (unsigned long)(duration * 1000.0) || m_fLastPlayTime <= 0.0) return audio;
	// Engine time is scaled by the speed because the position in the file moves that much faster:
	// 0.2 s at speed 1.5 is 0.3 s of audio.
	const double engineSeconds = (SoundEngine::getEngineTime() - m_fLastPlayTime) * m_fSpeed;
	// Without a playing channel the position stands still while engine time runs on, so the audio
	// position is the one to report.
	if (engineSeconds >= duration || getActiveChannels().empty()) return audio;
	const double ratio = snd_play_interp_ratio.getFloat();
	// With the defaults (0.75 s, ratio 0.5), 0.3 s gives t = 0 and pure engine time. At 0.6 s, t
	// is (0.8 - 0.5) / 0.5 = 0.6, so an audio position of 560 ms is reported as 600 * 0.4 + 560 *
	// 0.6 = 576 ms.
	const double t = std::clamp(((engineSeconds / duration) - ratio) / (1.0 - ratio), 0.0, 1.0);
	return (unsigned long)(engineSeconds * 1000.0 * (1.0 - t) + (double)audio * t);
}

unsigned long Sound::getLengthMS() {
	if (!m_bReady || refuseOnSample("getLengthMS")) return 0;
	return (unsigned long)(m_streamHandle->getLengthSeconds() * 1000.0);
}

// ---- speed, loop, frequency -------------------------------------------------------------------

void Sound::setSpeed(float speed) {
	if (!m_bReady || refuseOnSample("setSpeed")) return;
	speed = std::clamp(std::isnan(speed) ? 1.0f : speed, 0.05f, 50.0f);
	const float base = m_streamHandle->getFrequency();
	// Both controls go back to neutral first, since only one is set below; otherwise a stream that
	// changes mode would keep the other one's effect as well.
	m_streamHandle->setTempo(0.0f);
	m_streamHandle->setTempoFrequency(base);
	// Nightcore and daycore change speed and pitch together; everything else keeps the pitch.
	bool rateChange = false;
	if (convarGameLink != nullptr && convarGameLink->isGamePresent()) {
		const ConVarGameLink::ModFlags mods = convarGameLink->getModFlags();
		rateChange = mods.nc || mods.dc;
	}
	if (rateChange) {
		m_streamHandle->setTempoFrequency(speed * base);
	} else {
		// Tempo is a change in percent: speed 1.5 gives +50 and 0.75 gives -25.
		m_streamHandle->setTempo((speed - 1.0f) * 100.0f);
	}
	m_fSpeed = speed;
}

void Sound::setLoop(bool loop) {
	if (!m_bReady || refuseOnSample("setLoop")) return;
	m_bIsLooped = loop;
	m_streamHandle->setLoop(loop);
}

float Sound::getFrequency() {
	const float fallback = defaultFrequency();
	if (!m_bReady || refuseOnSample("getFrequency")) return fallback;
	return m_streamHandle->getFrequency();
}

void Sound::setVolume(float volume) {
	if (!m_bReady) return;
	// Stored as well as applied, because `SoundEngine::play` reads it for each channel it starts
	// later.
	m_fVolume = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f);
	for (auto &channel : getActiveChannels()) channel->setVolume(m_fVolume);
}

void Sound::setPan(float pan) {
	if (!m_bReady) return;
	m_fPan = std::clamp(std::isnan(pan) ? 0.0f : pan, -1.0f, 1.0f);
	for (auto &channel : getActiveChannels()) channel->setPan(m_fPan);
}

// Nothing is stored here, unlike volume and pan, so the call reaches only channels that are
// already playing.
void Sound::setFrequency(float frequency) {
	if (!m_bReady) return;
	// 99 Hz or less (and anything not a number) means the file's own rate.
	const float value = (std::isnan(frequency) || frequency <= 99.0f) ? 0.0f : std::clamp(frequency, 100.0f, 100000.0f);
	for (auto &channel : getActiveChannels()) channel->setFrequency(value);
}
