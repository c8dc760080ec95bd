// Channels, streams and samples: the rate converter, gains, the tempo stage and the position
// bookkeeping that maps the audible output frame back to the file.
#include "AudioChannel.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "AudioMixer.h"
#include "Engine.h"

namespace {

// How many source frames a channel pulls at a time.
constexpr size_t CHUNK_FRAMES = 1024;
// Length of a volume or pan ramp, in output frames (about 3 ms).
constexpr size_t RAMP_FRAMES = 128;
// Position marks kept per stream: enough to cover any device buffer.
constexpr size_t MAX_MARKS = 256;
// What an effect reserves from its header's length before decoding: the length is only a hint.
constexpr uint64_t SAMPLE_RESERVE_SECONDS = 30;

// Folds `channels`-channel frames into stereo: mono goes to both sides, more than two channels
// keep the first two.
void foldToStereo(const float *src, int channels, float *dst, size_t frames) {
	if (channels == 2) {
		std::copy(src, src + frames * 2, dst);
		return;
	}
	for (size_t i = 0; i < frames; i++) {
		dst[i * 2] = src[i * channels];
		dst[i * 2 + 1] = channels == 1 ? src[i] : src[i * channels + 1];
	}
}

}  // namespace

// ---- AudioChannel -------------------------------------------------------------------------------

void AudioChannel::setVolume(float value) {
	std::lock_guard<std::mutex> guard(lock);
	volume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

float AudioChannel::getVolume() const {
	std::lock_guard<std::mutex> guard(lock);
	return volume;
}

void AudioChannel::setPan(float value) {
	std::lock_guard<std::mutex> guard(lock);
	pan = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

float AudioChannel::getPan() const {
	std::lock_guard<std::mutex> guard(lock);
	return pan;
}

void AudioChannel::setFrequency(float hz) {
	std::lock_guard<std::mutex> guard(lock);
	frequency = (std::isnan(hz) || hz <= 0.0f) ? 0.0f : hz;
}

float AudioChannel::getFrequency() const {
	std::lock_guard<std::mutex> guard(lock);
	return frequency > 0.0f ? frequency : (float)sourceRate;
}

void AudioChannel::setLoop(bool value) {
	std::lock_guard<std::mutex> guard(lock);
	loop = value;
}

bool AudioChannel::getLoop() const {
	std::lock_guard<std::mutex> guard(lock);
	return loop;
}

void AudioChannel::setRamp(bool value) {
	std::lock_guard<std::mutex> guard(lock);
	ramp = value;
}

void AudioChannel::stop() {
	if (AudioMixer *m = mixer.load()) m->stop(this);
}

double AudioChannel::getStep(int outRate) const {
	const double rate = frequency > 0.0f ? frequency : (double)sourceRate;
	return rate * rateFactor / outRate;
}

void AudioChannel::resetResampler(double sourcePos) {
	primed = false;
	haveB = false;
	resamplerFrac = 0.0;
	resamplerSourcePos = sourcePos;
	chunkPos = chunkLen = 0;
}

bool AudioChannel::nextSourceFrame(float *frame) {
	if (chunkPos >= chunkLen) {
		chunk.resize(CHUNK_FRAMES * 2);
		chunkLen = pullSource(chunk.data(), CHUNK_FRAMES);
		chunkPos = 0;
		if (chunkLen == 0) return false;
	}
	frame[0] = chunk[chunkPos * 2];
	frame[1] = chunk[chunkPos * 2 + 1];
	chunkPos++;
	return true;
}

size_t AudioChannel::resample(float *dst, size_t frames, double step) {
	const double perPulled = getSourcePerPulled();
	for (size_t i = 0; i < frames; i++) {
		if (!primed) {
			if (!nextSourceFrame(frameA)) return i;
			haveB = nextSourceFrame(frameB);
			primed = true;
		}
		if (haveB && resamplerFrac != 0.0) {
			const float t = (float)resamplerFrac;
			dst[i * 2] = frameA[0] + (frameB[0] - frameA[0]) * t;
			dst[i * 2 + 1] = frameA[1] + (frameB[1] - frameA[1]) * t;
		} else {
			dst[i * 2] = frameA[0];
			dst[i * 2 + 1] = frameA[1];
		}
		resamplerFrac += step;
		while (resamplerFrac >= 1.0) {
			resamplerFrac -= 1.0;
			resamplerSourcePos += perPulled;
			if (!haveB) {
				// frame a was the last one
				primed = false;
				resamplerFrac = 0.0;
				return i + 1;
			}
			frameA[0] = frameB[0];
			frameA[1] = frameB[1];
			haveB = nextSourceFrame(frameB);
		}
	}
	return frames;
}

bool AudioChannel::mixInto(float *mix, size_t frames, int outRate, uint64_t outFrame, float masterVolume) {
	const double step = getStep(outRate);
	onBlockStart(outFrame, step * getSourcePerPulled());
	renderBuffer.resize(frames * 2);
	const size_t got = resample(renderBuffer.data(), frames, step);

	// Balance pan: the far side fades out, the near side stays at full volume.
	const float targetL = volume * std::min(1.0f, 1.0f - pan);
	const float targetR = volume * std::min(1.0f, 1.0f + pan);
	if (!gainsStarted) {
		gainL = ramp ? 0.0f : targetL;
		gainR = ramp ? 0.0f : targetR;
		gainsStarted = true;
	}
	if (!ramp) {
		gainL = targetL;
		gainR = targetR;
	}
	const size_t rampFrames = (gainL != targetL || gainR != targetR) ? std::min(got, RAMP_FRAMES) : 0;
	const float stepL = rampFrames > 0 ? (targetL - gainL) / (float)rampFrames : 0.0f;
	const float stepR = rampFrames > 0 ? (targetR - gainR) / (float)rampFrames : 0.0f;
	for (size_t i = 0; i < got; i++) {
		if (i < rampFrames) {
			gainL += stepL;
			gainR += stepR;
		} else {
			gainL = targetL;
			gainR = targetR;
		}
		mix[i * 2] += renderBuffer[i * 2] * gainL * masterVolume;
		mix[i * 2 + 1] += renderBuffer[i * 2 + 1] * gainR * masterVolume;
	}
	if (got < frames) {
		gainsStarted = false;  // a restart ramps in again
		return false;
	}
	return true;
}

// ---- AudioStream --------------------------------------------------------------------------------

AudioStream::~AudioStream() = default;

std::shared_ptr<AudioStream> AudioStream::openFile(const std::string &path, AUDIO_ERROR &error) {
	std::unique_ptr<AudioDecoder> decoder = AudioDecoder::openFile(path, error);
	if (decoder == nullptr) return nullptr;
	std::shared_ptr<AudioStream> stream(new AudioStream());
	stream->sourceRate = decoder->getSampleRate();
	stream->decoderChannels = decoder->getChannels();
	stream->lengthFrames = decoder->getLengthFrames();
	stream->lengthKnown = decoder->isLengthKnown();
	stream->decoder = std::move(decoder);
	error = AUDIO_OK;
	return stream;
}

size_t AudioStream::readStereo(float *dst, size_t frames) {
	if (decoderEnded) return 0;
	decodeBuffer.resize(frames * (size_t)decoderChannels);
	size_t total = 0;
	bool rewound = false;
	while (total < frames) {
		const size_t got = decoder->read(decodeBuffer.data(), frames - total);
		if (got > 0) {
			foldToStereo(decodeBuffer.data(), decoderChannels, dst + total * 2, got);
			total += got;
			rewound = false;
			continue;
		}
		// At the end: go round when looping (once per empty read, so a broken file cannot spin).
		if (loop && !rewound && decoder->seek(0)) {
			rewound = true;
			continue;
		}
		decoderEnded = !loop || rewound;
		break;
	}
	return total;
}

size_t AudioStream::pullSource(float *dst, size_t frames) {
	if (tempoStage == nullptr) return readStereo(dst, frames);

	try {
		tempoInput.resize(CHUNK_FRAMES * 2);
		while (tempoStage->numSamples() < frames && !tempoFlushed) {
			const size_t got = readStereo(tempoInput.data(), CHUNK_FRAMES);
			if (got > 0) {
				tempoStage->putSamples(tempoInput.data(), (unsigned)got);
			} else {
				tempoStage->flush();
				tempoFlushed = true;
			}
		}
		return tempoStage->receiveSamples(dst, (unsigned)frames);
	} catch (const std::exception &e) {
		dropTempoStage(e.what());
		return readStereo(dst, frames);
	}
}

void AudioStream::dropTempoStage(const char *what) {
	Engine::debugLog("AudioStream: the tempo stage failed (%s), playing on without it\n", what);
	// What the stage still held is lost; the decoder goes on where it is.
	tempoStage.reset();
	tempoFailed = true;
	tempoRatio = 1.0;
	tempoFlushed = false;
}

void AudioStream::onBlockStart(uint64_t outFrame, double sourcePerOut) {
	marks.push_back({outFrame, getNextSourcePosition(), sourcePerOut});
	if (marks.size() > MAX_MARKS) marks.pop_front();
}

double AudioStream::getPositionFrames() const {
	const AudioMixer *m = mixer.load();
	const double audible = m != nullptr ? m->getAudibleFrame() : 0.0;
	std::lock_guard<std::mutex> guard(lock);
	double pos = getNextSourcePosition();
	if (m != nullptr && !marks.empty()) {
		// The newest block that started at or before the audible frame; before the first mark
		// (just started or seeked) the listener still waits for the first block.
		auto it = std::upper_bound(marks.begin(), marks.end(), audible,
		                           [](double value, const PositionMark &mark) { return value < (double)mark.outFrame; });
		if (it == marks.begin()) {
			pos = marks.front().sourcePos;
		} else {
			const PositionMark &mark = *(it - 1);
			pos = mark.sourcePos + (audible - (double)mark.outFrame) * mark.sourcePerOut;
			if (it != marks.end()) pos = std::min(pos, it->sourcePos);
			pos = std::min(pos, getNextSourcePosition());
		}
	}
	if (!lengthKnown) return std::max(pos, 0.0);
	if (lengthFrames == 0) return 0.0;
	if (loop) return std::fmod(std::max(pos, 0.0), (double)lengthFrames);
	return std::clamp(pos, 0.0, (double)lengthFrames);
}

bool AudioStream::setPositionFrames(uint64_t frame) {
	std::lock_guard<std::mutex> guard(lock);
	if (lengthKnown && frame > lengthFrames) return false;
	if ((!lengthKnown || frame < lengthFrames) && !decoder->seek(frame)) return false;
	decoderEnded = lengthKnown && frame >= lengthFrames;
	tempoFlushed = false;
	if (tempoStage != nullptr) {
		if (tempoPercent == 0.0f) {
			tempoStage.reset();  // back to the exact path until the tempo changes again
		} else {
			tempoStage->clear();
		}
	}
	resetResampler((double)frame);
	marks.clear();
	return true;
}

void AudioStream::setTempo(float percent) {
	std::lock_guard<std::mutex> guard(lock);
	if (std::isnan(percent)) percent = 0.0f;
	tempoPercent = std::clamp(percent, -95.0f, 5000.0f);
	if (tempoFailed) return;  // the stream plays on at its normal tempo
	tempoRatio = 1.0 + tempoPercent / 100.0;
	try {
		if (tempoStage == nullptr) {
			if (tempoPercent == 0.0f) return;  // no stage at all: the samples pass untouched
			tempoStage = std::make_unique<soundtouch::SoundTouch>();
			tempoStage->setSampleRate((unsigned)sourceRate);
			tempoStage->setChannels(2);
			// The rate converter has pulled ahead of what was played: go back to the next frame due,
			// so the stage starts exactly there.
			const uint64_t next = (uint64_t)getNextSourcePosition();
			if ((!lengthKnown || next < lengthFrames) && decoder->seek(next)) decoderEnded = false;
			tempoFlushed = false;
			resetResampler((double)next);
			marks.clear();
		}
		tempoStage->setTempo(tempoRatio);
	} catch (const std::exception &e) {
		dropTempoStage(e.what());
	}
}

float AudioStream::getTempo() const {
	std::lock_guard<std::mutex> guard(lock);
	return tempoPercent;
}

void AudioStream::setTempoFrequency(float hz) {
	std::lock_guard<std::mutex> guard(lock);
	rateFactor = (std::isnan(hz) || hz <= 0.0f) ? 1.0f : hz / (float)sourceRate;
}

float AudioStream::getTempoFrequency() const {
	std::lock_guard<std::mutex> guard(lock);
	return rateFactor * (float)sourceRate;
}

// ---- samples ------------------------------------------------------------------------------------

uint64_t AudioVoice::getPositionFrames() const {
	std::lock_guard<std::mutex> guard(lock);
	return readPos;
}

size_t AudioVoice::pullSource(float *dst, size_t frames) {
	const uint64_t total = data->size() / 2;
	size_t n = (size_t)std::min<uint64_t>(frames, total - std::min(readPos, total));
	std::copy(data->begin() + (long)(readPos * 2), data->begin() + (long)((readPos + n) * 2), dst);
	readPos += n;
	if (n < frames && loop && total > 0) {
		readPos = 0;
		const size_t more = pullSource(dst + n * 2, frames - n);
		n += more;
	}
	return n;
}

void AudioVoice::rewind() {
	std::lock_guard<std::mutex> guard(lock);
	readPos = 0;
	resetResampler(0.0);
}

std::shared_ptr<AudioSample> AudioSample::loadFile(const std::string &path, int maxVoices, AUDIO_ERROR &error) {
	std::unique_ptr<AudioDecoder> decoder = AudioDecoder::openFile(path, error);
	if (decoder == nullptr) return nullptr;
	const int channels = decoder->getChannels();
	const uint64_t rate = (uint64_t)decoder->getSampleRate();
	// The header's length is a hint: a streamed file gives none, a broken one anything.
	const uint64_t maxFrames = MAX_SECONDS * rate;
	auto data = std::make_shared<std::vector<float>>();
	data->reserve((size_t)std::min(decoder->getLengthFrames(), SAMPLE_RESERVE_SECONDS * rate) * 2);
	std::vector<float> buffer(CHUNK_FRAMES * (size_t)channels);
	std::vector<float> stereo(CHUNK_FRAMES * 2);
	while (size_t got = decoder->read(buffer.data(), CHUNK_FRAMES)) {
		if (data->size() / 2 + got > maxFrames) {
			error = AUDIO_ERROR_DECODE;
			return nullptr;
		}
		foldToStereo(buffer.data(), channels, stereo.data(), got);
		data->insert(data->end(), stereo.begin(), stereo.begin() + (long)(got * 2));
	}
	if (data->empty()) {
		error = AUDIO_ERROR_DECODE;
		return nullptr;
	}
	std::shared_ptr<AudioSample> sample(new AudioSample());
	sample->data = std::move(data);
	sample->sampleRate = decoder->getSampleRate();
	sample->maxVoices = std::max(maxVoices, 1);
	error = AUDIO_OK;
	return sample;
}

AudioSample::~AudioSample() { stopAll(); }

std::shared_ptr<AudioVoice> AudioSample::getVoice() {
	std::lock_guard<std::mutex> guard(voicesLock);
	for (auto &voice : voices) {
		if (!voice->isPlaying()) {
			voice->rewind();
			return voice;
		}
	}
	if ((int)voices.size() < maxVoices) {
		std::shared_ptr<AudioVoice> voice(new AudioVoice());
		voice->data = data;
		voice->sourceRate = sampleRate;
		voices.push_back(voice);
		return voice;
	}
	// Every voice is busy: take over the one that has played furthest.
	std::shared_ptr<AudioVoice> furthest;
	uint64_t furthestPos = 0;
	for (auto &voice : voices) {
		const uint64_t pos = voice->getPositionFrames();
		if (furthest == nullptr || pos > furthestPos) {
			furthest = voice;
			furthestPos = pos;
		}
	}
	if (furthest != nullptr) {
		furthest->stop();
		furthest->rewind();
	}
	return furthest;
}

std::vector<std::shared_ptr<AudioVoice>> AudioSample::getPlayingVoices() const {
	std::lock_guard<std::mutex> guard(voicesLock);
	std::vector<std::shared_ptr<AudioVoice>> playing;
	for (const auto &voice : voices)
		if (voice->isPlaying()) playing.push_back(voice);
	return playing;
}

void AudioSample::stopAll() {
	std::lock_guard<std::mutex> guard(voicesLock);
	for (auto &voice : voices) voice->stop();
}
