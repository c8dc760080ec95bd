// What the mixer plays: music streams decoded as they play and effect samples decoded whole.
//
// Every playing thing is an `AudioChannel` with its own volume, pan, playback rate and loop flag.
// A channel plays while it is attached to an `AudioMixer` and detaches itself when its data ends.
// `AudioStream` decodes a file as it plays, through an optional tempo stage (tempo without pitch)
// and a rate change (speed and pitch together); it reports the position the listener hears.
// `AudioSample` holds a decoded effect and hands out up to N `AudioVoice` channels that play it
// at once.
//
// Threads: the output device's thread renders channels while the main thread changes them; each
// channel guards its state with its own mutex (taken after the mixer's list lock, never before).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AudioDecoder.h"

namespace soundtouch {
class SoundTouch;
}

class AudioMixer;

class AudioChannel {
public:
	virtual ~AudioChannel() = default;
	AudioChannel(const AudioChannel &) = delete;
	AudioChannel &operator=(const AudioChannel &) = delete;

	// 0..1.
	void setVolume(float volume);
	float getVolume() const;
	// -1 (left only) .. 1 (right only).
	void setPan(float pan);
	float getPan() const;
	// Playback rate in Hz (speed and pitch together); 0 means the source's own rate.
	void setFrequency(float hz);
	// The effective playback rate.
	float getFrequency() const;
	void setLoop(bool loop);
	bool getLoop() const;
	// With the ramp on (the default), a start and every volume or pan change fade in over a few
	// milliseconds instead of jumping (no clicks); effects turn it off to start sharp.
	void setRamp(bool ramp);

	// Attached to a mixer and not yet at its end.
	bool isPlaying() const { return mixer.load() != nullptr; }
	AudioMixer *getMixer() const { return mixer.load(); }
	// Detaches the channel from its mixer; its place stays where it was.
	void stop();

	int getSourceRate() const { return sourceRate; }

protected:
	friend class AudioMixer;
	AudioChannel() = default;

	// Mixes up to `frames` stereo frames at `outRate` into `mix` (added), with the channel's gains
	// and the master volume; `outFrame` is the mixer's frame number of mix[0]. Called with `lock`
	// held. Returns false when the channel ended within this block.
	bool mixInto(float *mix, size_t frames, int outRate, uint64_t outFrame, float masterVolume);

	// Source frames after every stage but the rate change, stereo interleaved, at the source rate.
	// Returns fewer than asked only at the end.
	virtual size_t pullSource(float *dst, size_t frames) = 0;
	// Source frames of the file per frame that pullSource returns (the tempo stage's ratio).
	virtual double getSourcePerPulled() const { return 1.0; }
	// Called for each block, before it is rendered, with the first output frame's number and the
	// source frames per output frame for this block.
	virtual void onBlockStart(uint64_t /*outFrame*/, double /*sourcePerOut*/) {}

	// Forgets the rate converter's state, so the next frame comes from a fresh pull at `sourcePos`.
	void resetResampler(double sourcePos);
	// The source position of the next output frame.
	double getNextSourcePosition() const { return resamplerSourcePos + resamplerFrac * getSourcePerPulled(); }
	// The playback rate relative to the source's rate, times the output conversion.
	double getStep(int outRate) const;

	mutable std::mutex lock;
	std::atomic<AudioMixer *> mixer{nullptr};
	int sourceRate = 44100;
	float volume = 1.0f;
	float pan = 0.0f;
	float frequency = 0.0f;
	float rateFactor = 1.0f;  // an extra rate change of the stream's own (its tempo frequency)
	bool loop = false;
	bool ramp = true;

private:
	// Renders resampled frames before gains; fewer than asked at the end.
	size_t resample(float *dst, size_t frames, double step);
	bool nextSourceFrame(float *frame);

	// Linear interpolation between frame a (at resamplerSourcePos) and frame b.
	float frameA[2] = {0, 0};
	float frameB[2] = {0, 0};
	bool haveB = false;
	bool primed = false;
	double resamplerFrac = 0.0;
	double resamplerSourcePos = 0.0;
	std::vector<float> chunk;
	size_t chunkPos = 0;
	size_t chunkLen = 0;
	std::vector<float> renderBuffer;

	float gainL = 0.0f;
	float gainR = 0.0f;
	bool gainsStarted = false;
};

// ---- streams ------------------------------------------------------------------------------------

class AudioStream : public AudioChannel {
public:
	~AudioStream() override;

	// Opens a file for streaming; null with the reason in `error`.
	static std::shared_ptr<AudioStream> openFile(const std::string &path, AUDIO_ERROR &error);

	// 0 when the file does not say (isLengthKnown() false).
	uint64_t getLengthFrames() const { return lengthFrames; }
	double getLengthSeconds() const { return (double)lengthFrames / sourceRate; }
	bool isLengthKnown() const { return lengthKnown; }

	// The position in source frames that the listener hears now: while playing, the frame the
	// output device is sounding, mapped back through the rate change and the tempo stage;
	// otherwise where playback would continue. Wraps at the length while looping (a stream of
	// unknown length only counts on).
	double getPositionFrames() const;
	double getPositionSeconds() const { return getPositionFrames() / sourceRate; }

	// Moves playback to a source frame; false (and nothing changes) past the length or where the
	// decoder cannot go. Exactly at the length is allowed: the stream then ends at once.
	bool setPositionFrames(uint64_t frame);

	// Tempo change in percent without changing pitch (0 = none, 50 = one and a half times as fast).
	void setTempo(float percent);
	float getTempo() const;
	// Rate of the stream's own rate change in Hz (0 = the source's rate): speed and pitch together.
	void setTempoFrequency(float hz);
	float getTempoFrequency() const;

protected:
	size_t pullSource(float *dst, size_t frames) override;
	double getSourcePerPulled() const override { return tempoStage != nullptr ? tempoRatio : 1.0; }
	void onBlockStart(uint64_t outFrame, double sourcePerOut) override;

private:
	AudioStream() = default;
	// Decoded frames folded to stereo, looping at the end while `loop` is on.
	size_t readStereo(float *dst, size_t frames);
	// The tempo stage's library threw: play on at the normal tempo, logged once, and never build
	// the stage again for this stream.
	void dropTempoStage(const char *what);

	struct PositionMark {
		uint64_t outFrame;
		double sourcePos;
		double sourcePerOut;
	};

	std::unique_ptr<AudioDecoder> decoder;
	uint64_t lengthFrames = 0;
	bool lengthKnown = true;
	int decoderChannels = 2;
	std::vector<float> decodeBuffer;
	std::vector<float> tempoInput;
	std::unique_ptr<soundtouch::SoundTouch> tempoStage;
	float tempoPercent = 0.0f;
	double tempoRatio = 1.0;
	bool tempoFlushed = false;
	bool tempoFailed = false;
	bool decoderEnded = false;
	// Where each rendered block started, newest last, to map the audible frame back to the source.
	std::deque<PositionMark> marks;
};

// ---- samples ------------------------------------------------------------------------------------

class AudioSample;

// One playback of a sample.
class AudioVoice : public AudioChannel {
public:
	// How far this voice has played, in source frames.
	uint64_t getPositionFrames() const;

protected:
	size_t pullSource(float *dst, size_t frames) override;

private:
	friend class AudioSample;
	AudioVoice() = default;
	void rewind();

	std::shared_ptr<const std::vector<float>> data;  // stereo interleaved
	uint64_t readPos = 0;
};

class AudioSample {
public:
	// Effects are at most this long; a longer file fails with AUDIO_ERROR_DECODE.
	static constexpr int MAX_SECONDS = 10 * 60;

	// Decodes the whole file; null with the reason in `error`. At most `maxVoices` (>= 1) voices
	// play at once.
	static std::shared_ptr<AudioSample> loadFile(const std::string &path, int maxVoices, AUDIO_ERROR &error);
	~AudioSample();

	// A voice ready to start from the beginning: an idle one, else (all busy) the one that has
	// played furthest, stopped and rewound. Null only when the sample has no voices at all.
	std::shared_ptr<AudioVoice> getVoice();
	// The voices attached to a mixer.
	std::vector<std::shared_ptr<AudioVoice>> getPlayingVoices() const;
	void stopAll();

	int getSampleRate() const { return sampleRate; }
	uint64_t getLengthFrames() const { return data ? data->size() / 2 : 0; }
	int getMaxVoices() const { return maxVoices; }

private:
	AudioSample() = default;

	std::shared_ptr<const std::vector<float>> data;
	int sampleRate = 44100;
	int maxVoices = 1;
	mutable std::mutex voicesLock;
	std::vector<std::shared_ptr<AudioVoice>> voices;
};
