// An output device that pulls the mixer: the system's sound device (SDL) or the silent "No sound"
// output that consumes the mix in real time.
#pragma once

#include <memory>
#include <string>
#include <vector>

class AudioMixer;

class AudioOutput {
public:
	struct Device {
		std::string name;  // as the system lists it
		bool isDefault = false;
	};

	virtual ~AudioOutput() = default;

	// Starts pulling `mixer` (which must outlive the output) at its sample rate from the device of
	// that name (empty: the system's default device), with a device buffer of about
	// `bufferFrames` frames. False with a reason in `error`.
	virtual bool open(AudioMixer *mixer, const std::string &deviceName, int bufferFrames, std::string &error) = 0;
	// Stops pulling; the mixer keeps its channels.
	virtual void close() = 0;
	virtual bool isOpen() const = 0;

	// The device buffer the output got, in frames.
	virtual int getBufferFrames() const = 0;
	// Output latency in milliseconds that the audible position does not already account for
	// (measured per driver), for the game's universal offset.
	virtual double getLatencyCorrectionMS() const = 0;
};

// The system's output devices through SDL (src/engine/platform/SDLAudioOutput.cpp).
std::unique_ptr<AudioOutput> createSDLAudioOutput();
// The system's output devices in SDL's order; the default one is marked when the driver says
// which it is. Empty when the audio subsystem cannot start.
std::vector<AudioOutput::Device> listSDLAudioDevices();
// The SDL audio driver in use ("pulseaudio", "alsa", "dummy", "disk", ...), or empty.
std::string getSDLAudioDriverName();

// Consumes the mix in real time into nothing, so positions advance as if it played.
std::unique_ptr<AudioOutput> createNullAudioOutput();
