// The sound output manager: lists the output devices, opens one of them, starts, pauses and stops
// `Sound` resources on it and holds the master volume.
//
// Every sound plays through one `AudioMixer` that the current output pulls: an SDL device, or the
// silent output when "No sound" is chosen. The drivers of other platforms (ASIO, WASAPI) have no
// devices here; their settings are kept for configuration files and do nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineString.h"

class AudioMixer;
class AudioOutput;
class Sound;

class SoundEngine {
public:
	enum OUTPUT_DRIVER : int {
		OUTPUT_DRIVER_NONE = 0,    // "No sound"
		OUTPUT_DRIVER_DSOUND = 1,  // the system's own output (SDL here)
		OUTPUT_DRIVER_WASAPI = 2,  // not on this platform
		OUTPUT_DRIVER_ASIO = 3,    // not on this platform
		OUTPUT_DRIVER_SDL = OUTPUT_DRIVER_DSOUND,
	};

	struct OUTPUT_DEVICE {
		int id = 0;  // the driver's own device index
		bool enabled = true;
		bool isDefault = false;
		EngineString name;  // as listed
		OUTPUT_DRIVER driver = OUTPUT_DRIVER_NONE;
	};

	// The ASIO driver's buffer limits (what the options menu's slider snaps to).
	struct ASIO_BUFFER_INFO {
		unsigned int minSize = 0;
		unsigned int maxSize = 0;
		unsigned int preferredSize = 0;
		int granularity = 0;  // 0 any size, -1 powers of two, else the step from minSize
	};

	SoundEngine();
	~SoundEngine();
	SoundEngine(const SoundEngine &) = delete;
	SoundEngine &operator=(const SoundEngine &) = delete;

	void update() {}

	void updateOutputDevices();
	std::vector<OUTPUT_DEVICE> getOutputDevices() const;
	OUTPUT_DEVICE getDefaultDevice() const;
	OUTPUT_DEVICE getWantedDevice() const;

	bool initializeOutputDevice(OUTPUT_DEVICE device);
	bool switchOutputDevice(OUTPUT_DEVICE device);
	// The ASIO driver's buffer limits and sample rate, and its own settings window. No ASIO driver
	// exists on this platform: the information call fails (the record stays as it was), the rate
	// is 0 and the window never opens.
	static bool getAsioBufferInfo(ASIO_BUFFER_INFO &info) {
		(void)info;
		return false;
	}
	static double getAsioSampleRate() { return 0.0; }
	static void openAsioControlPanel() {}

	// Switches to the enabled device of that name; the current one and an unknown name only log.
	void setOutputDevice(const EngineString &name);
	void restart();
	void onFreqChanged(EngineString oldValue, EngineString newValue);
	static void onOutputParamChanged(EngineString oldValue, EngineString newValue);

	// A plain start passes pan 0 and pitch 1.
	bool play(Sound *sound, float pan = 0.0f, float pitch = 1.0f);
	bool play3d(Sound *sound, float x, float y, float z);
	void pause(Sound *sound);
	void stop(Sound *sound);

	void setVolume(float volume);
	void set3dPosition(float posX, float posY, float posZ, float frontX, float frontY, float frontZ, float topX, float topY,
	                   float topZ);

	const OUTPUT_DEVICE &getCurrentOutputDevice() const { return m_currentOutputDevice; }
	OUTPUT_DRIVER getOutputDriver() const { return m_currentOutputDevice.driver; }
	AudioMixer *getMixer() const { return m_mixer.get(); }
	bool isReady() const { return m_bReady; }
	float getVolume() const { return m_fVolume; }

	// Engine time in seconds, as `Engine::getTime` gives it (the same value for the whole frame);
	// the sounds' start smoothing and the one-start-per-frame rule read it. Until the engine sets
	// its own, a monotonic clock since start stands in.
	static double getEngineTime();
	static void setTimeSource(std::function<double()> source);

private:
	// Opens `output` on a new mixer at `snd_freq`; false with a reason.
	bool openOutput(std::unique_ptr<AudioOutput> output, const std::string &deviceName, std::string &error);
	void freeOutput();

	std::unique_ptr<AudioMixer> m_mixer;
	std::unique_ptr<AudioOutput> m_output;
	std::vector<OUTPUT_DEVICE> m_outputDevices;
	std::vector<std::string> m_sdlDeviceNames;  // by device id, the name SDL opens it by
	OUTPUT_DEVICE m_currentOutputDevice;
	bool m_bReady = false;
	float m_fVolume = 1.0f;
};

// The buffer size in samples an ASIO driver accepts for a requested size (-1: its preferred one).
unsigned int snapAsioBufferSize(const SoundEngine::ASIO_BUFFER_INFO &info, int requested);
