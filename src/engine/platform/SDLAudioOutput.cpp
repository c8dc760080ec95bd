// The system's sound output through SDL2 audio: the device thread calls back for every buffer and
// the callback renders the mixer straight into it (stereo 32-bit float at the mixer's rate; SDL
// converts when the hardware wants something else).
#include <SDL.h>

#include <string>

#include "audio/AudioMixer.h"
#include "audio/AudioOutput.h"

namespace {

// Frames the device still plays before a buffer handed to it now sounds. Drivers that play a
// buffer the moment they pull it (SDL's dummy and disk drivers sleep one buffer after each pull)
// hold nothing; sound servers and hardware hold the buffer that is playing, one more.
int queuedFramesFor(const std::string &driver, int bufferFrames) {
	if (driver == "dummy" || driver == "disk") return 0;
	return bufferFrames;
}

// Latency beyond the queued buffer that the audible position cannot see, in milliseconds.
// Measured on the project's machines with bench/AudioBench.cpp (the audible position against the
// wall clock); only the dummy and disk drivers exist there, and both came out at 0.
double latencyCorrectionFor(const std::string & /*driver*/) { return 0.0; }

class SDLAudioOutput : public AudioOutput {
public:
	~SDLAudioOutput() override { close(); }

	bool open(AudioMixer *target, const std::string &deviceName, int frames, std::string &error) override {
		close();
		if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
			error = SDL_GetError();
			return false;
		}
		SDL_AudioSpec want{};
		want.freq = target->getSampleRate();
		want.format = AUDIO_F32SYS;
		want.channels = 2;
		want.samples = (Uint16)roundUpToPowerOfTwo(frames);
		want.callback = &SDLAudioOutput::callback;
		want.userdata = this;
		SDL_AudioSpec have{};
		mixer = target;
		device = SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 0, &want, &have, 0);
		if (device == 0) {
			error = SDL_GetError();
			mixer = nullptr;
			SDL_QuitSubSystem(SDL_INIT_AUDIO);
			return false;
		}
		bufferFrames = have.samples;
		const char *driverName = SDL_GetCurrentAudioDriver();
		driver = driverName != nullptr ? driverName : "";
		mixer->setRealtimeClock(queuedFramesFor(driver, bufferFrames));
		SDL_PauseAudioDevice(device, 0);
		return true;
	}

	void close() override {
		if (device == 0) return;
		SDL_CloseAudioDevice(device);  // waits for a running callback
		device = 0;
		mixer->clearRealtimeClock();
		mixer = nullptr;
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
	}

	bool isOpen() const override { return device != 0; }
	int getBufferFrames() const override { return bufferFrames; }
	double getLatencyCorrectionMS() const override { return latencyCorrectionFor(driver); }

private:
	static int roundUpToPowerOfTwo(int frames) {
		int size = 64;
		while (size < frames && size < 16384) size *= 2;
		return size;
	}

	static void SDLCALL callback(void *userdata, Uint8 *stream, int len) {
		auto *self = static_cast<SDLAudioOutput *>(userdata);
		self->mixer->render(reinterpret_cast<float *>(stream), (size_t)len / (2 * sizeof(float)));
	}

	AudioMixer *mixer = nullptr;
	SDL_AudioDeviceID device = 0;
	int bufferFrames = 0;
	std::string driver;
};

}  // namespace

std::unique_ptr<AudioOutput> createSDLAudioOutput() { return std::make_unique<SDLAudioOutput>(); }

std::vector<AudioOutput::Device> listSDLAudioDevices() {
	std::vector<AudioOutput::Device> devices;
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return devices;
	std::string defaultName;
	char *name = nullptr;
	SDL_AudioSpec spec{};
	if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name != nullptr) {
		defaultName = name;
		SDL_free(name);
	}
	const int count = SDL_GetNumAudioDevices(0);
	for (int i = 0; i < count; i++) {
		const char *deviceName = SDL_GetAudioDeviceName(i, 0);
		if (deviceName == nullptr) continue;
		devices.push_back({deviceName, !defaultName.empty() && defaultName == deviceName});
	}
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
	return devices;
}

std::string getSDLAudioDriverName() {
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return "";
	const char *driver = SDL_GetCurrentAudioDriver();
	std::string result = driver != nullptr ? driver : "";
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
	return result;
}
