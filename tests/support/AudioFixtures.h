// Test sounds made at test time: WAV and FLAC through libsndfile, OGG and MP3 through the Debian
// encoders (oggenc, lame), plus readers for what the mixer or the disk output wrote.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AudioMixer;
class Sound;

namespace AudioFixtures {

// A sample value for frame i of channel c.
using Signal = std::function<float(long frame, int channel)>;

// Silence until `onsetFrame`, then a 440 Hz sine of amplitude 0.5 (on every channel).
Signal toneFrom(long onsetFrame, int rate = 44100);

// A scratch folder for this test process (created on first use, removed at exit).
std::string scratchDir();

// Writes a 16-bit PCM WAV (FLAC when the path ends in ".flac", Ogg Opus for ".opus"); false on
// failure.
bool writeSound(const std::string &path, int rate, int channels, long frames, const Signal &signal);
// "<scratch>/<name>.wav": `seconds` of the tone from its first frame at 44100 Hz.
std::string toneWav(const std::string &name, double seconds, int channels = 2);

// A sound loaded at once on this thread, both halves (prescan on).
std::unique_ptr<Sound> loadSound(const std::string &path, bool stream, bool overlayable = false);
// `frames` frames of the mixer's stereo output, rendered `block` frames at a time.
std::vector<float> renderFrames(AudioMixer &mixer, long frames, long block = 512);
// Encodes a WAV with oggenc / lame; false when the encoder is missing or fails.
bool encodeOgg(const std::string &wavPath, const std::string &oggPath);
bool encodeMp3(const std::string &wavPath, const std::string &mp3Path);

// Writes `size` bytes of a file (a truncated or junk sound file).
bool writeBytes(const std::string &path, size_t size);

// The first frame at or after `from` whose magnitude on channel `channel` of interleaved stereo
// floats exceeds `threshold`; -1 when there is none.
long findOnset(const std::vector<float> &stereo, float threshold = 0.05f, long from = 0, int channel = 0);
// The largest magnitude of channel `channel` over frames [begin, end).
float peak(const std::vector<float> &stereo, long begin, long end, int channel = 0);

}  // namespace AudioFixtures
