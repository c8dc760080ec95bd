// The mixer: adds every playing channel into one stereo float signal at the output rate.
//
// An output device pulls it from its own thread through `render`; tests call `render` directly to
// get a deterministic mix. The mixer also keeps the output clock: which of its frames the listener
// hears now, from the frames the device has taken, when it took them and how much it buffers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class AudioChannel;

class AudioMixer {
public:
	explicit AudioMixer(int sampleRate);
	~AudioMixer();
	AudioMixer(const AudioMixer &) = delete;
	AudioMixer &operator=(const AudioMixer &) = delete;

	int getSampleRate() const { return sampleRate; }

	// Attaches a channel, which then plays from where it stands; false when it already plays on a
	// mixer.
	bool play(const std::shared_ptr<AudioChannel> &channel);
	// Detaches a channel (nothing when it is not attached here).
	void stop(AudioChannel *channel);
	// Detaches every channel.
	void stopAll();
	size_t getNumPlaying() const;

	// 0..1, applied to the whole mix.
	void setMasterVolume(float volume);
	float getMasterVolume() const { return masterVolume.load(); }

	// Writes the next `frames` stereo frames (interleaved floats, clipped to -1..1) into `out`.
	void render(float *out, size_t frames);

	// Frames rendered so far.
	uint64_t getRenderedFrames() const { return renderedFrames.load(); }

	// The mixer frame the listener hears now. Without a real-time output this is simply the number
	// of frames rendered; with one, it follows the device clock (below).
	double getAudibleFrame() const;

	// Set by a real-time output when it starts: each render call then timestamps its block, and
	// the audible frame is the start of the last block minus `latencyFrames` (what the device holds
	// before that block sounds), advanced by the time since, never past the end of that block.
	void setRealtimeClock(int latencyFrames);
	// Back to the plain frame counter (the output stopped).
	void clearRealtimeClock();
	int getLatencyFrames() const { return latencyFrames.load(); }

private:
	const int sampleRate;
	mutable std::mutex lock;  // the channel list; taken before any channel's own lock
	std::vector<std::shared_ptr<AudioChannel>> channels;
	std::vector<float> mixBuffer;
	std::atomic<float> masterVolume{1.0f};
	std::atomic<uint64_t> renderedFrames{0};

	mutable std::mutex clockLock;
	bool realtime = false;
	std::atomic<int> latencyFrames{0};
	uint64_t blockStart = 0;
	size_t blockFrames = 0;
	std::chrono::steady_clock::time_point blockTime;
	mutable double lastAudible = 0.0;
};
