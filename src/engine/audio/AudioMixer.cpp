// Mixing and the output clock.
#include "AudioMixer.h"

#include <algorithm>
#include <cstring>

#include "AudioChannel.h"

AudioMixer::AudioMixer(int sampleRate) : sampleRate(std::clamp(sampleRate, 1000, 384000)) {}

AudioMixer::~AudioMixer() { stopAll(); }

bool AudioMixer::play(const std::shared_ptr<AudioChannel> &channel) {
	if (channel == nullptr) return false;
	std::lock_guard<std::mutex> guard(lock);
	AudioMixer *expected = nullptr;
	// The atomic exchange claims the channel only if no mixer holds it, so one already attached
	// here or elsewhere is refused and never listed twice.
	if (!channel->mixer.compare_exchange_strong(expected, this)) return false;
	channels.push_back(channel);
	return true;
}

void AudioMixer::stop(AudioChannel *channel) {
	if (channel == nullptr) return;
	std::lock_guard<std::mutex> guard(lock);
	for (auto it = channels.begin(); it != channels.end(); ++it) {
		if (it->get() == channel) {
			// Cleared before the erase, which may drop the last reference and destroy the channel.
			channel->mixer.store(nullptr);
			channels.erase(it);
			return;
		}
	}
}

void AudioMixer::stopAll() {
	std::lock_guard<std::mutex> guard(lock);
	for (auto &channel : channels) channel->mixer.store(nullptr);
	channels.clear();
}

size_t AudioMixer::getNumPlaying() const {
	std::lock_guard<std::mutex> guard(lock);
	return channels.size();
}

void AudioMixer::setMasterVolume(float volume) { masterVolume.store(std::clamp(volume, 0.0f, 1.0f)); }

void AudioMixer::render(float *out, size_t frames) {
	// Taken before mixing, so the time spent mixing counts as elapsed in getAudibleFrame().
	const auto now = std::chrono::steady_clock::now();
	std::memset(out, 0, frames * 2 * sizeof(float));
	const uint64_t start = renderedFrames.load();
	{
		std::lock_guard<std::mutex> guard(lock);
		const float master = masterVolume.load();
		for (size_t i = 0; i < channels.size();) {
			AudioChannel *channel = channels[i].get();
			bool goesOn;
			{
				std::lock_guard<std::mutex> channelGuard(channel->lock);
				goesOn = channel->mixInto(out, frames, sampleRate, start, master);
			}
			if (goesOn) {
				i++;
			} else {
				channel->mixer.store(nullptr);
				channels.erase(channels.begin() + (long)i);
			}
		}
	}
	for (size_t i = 0; i < frames * 2; i++) out[i] = std::clamp(out[i], -1.0f, 1.0f);

	// The block's start, size and time change together under clockLock, so getAudibleFrame() never
	// pairs values from two blocks, nor waits for the mixing.
	std::lock_guard<std::mutex> guard(clockLock);
	blockStart = start;
	blockFrames = frames;
	blockTime = now;
	renderedFrames.store(start + frames);
}

double AudioMixer::getAudibleFrame() const {
	std::lock_guard<std::mutex> guard(clockLock);
	if (!realtime) return (double)renderedFrames.load();
	if (blockFrames == 0) return lastAudible;  // the device has not pulled anything yet
	const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - blockTime).count();
	const double latency = (double)latencyFrames.load();
	// At 48000 Hz, with blockStart 4800, latency 960 and 5 ms elapsed, this gives 4800 - 960 + 240
	// = 4080.
	double audible = (double)blockStart - latency + elapsed * sampleRate;
	// Stops the estimate at the end of the rendered block if no new one arrives: with 480 frames
	// in that example, at 4320.
	audible = std::min(audible, (double)(blockStart + blockFrames) - latency);
	// Keeps the clock from running backwards when a new block's estimate falls below the last one
	// returned.
	audible = std::max({audible, lastAudible, 0.0});
	lastAudible = audible;
	return audible;
}

void AudioMixer::setRealtimeClock(int latency) {
	std::lock_guard<std::mutex> guard(clockLock);
	realtime = true;
	latencyFrames.store(std::max(latency, 0));
	// Drops the old block's timing; until the next render getAudibleFrame() returns the
	// lastAudible set here.
	blockFrames = 0;
	lastAudible = (double)renderedFrames.load() - std::max(latency, 0);
	lastAudible = std::max(lastAudible, 0.0);
}

void AudioMixer::clearRealtimeClock() {
	std::lock_guard<std::mutex> guard(clockLock);
	realtime = false;
	latencyFrames.store(0);
}
