// WAV, OGG and MP3 (and whatever else libsndfile reads) through the audio layer: the decoder the
// contents choose, read to the end and seeked; the whole-file decode of an effect sample; and a
// stream played through the mixer with a tempo and a rate change. The file is named ".mp3", so
// data that no decoder recognises by its contents also reaches the MP3 decoder's search for frames.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioChannel.h"
#include "audio/AudioDecoder.h"
#include "audio/AudioMixer.h"
#include "support/FuzzSupport.h"

namespace {

// More than any seed lasts; enough to reach every decoder state a small file can hold.
constexpr size_t MAX_DECODED_FRAMES = 1 << 20;

void decodeAll(const std::string &path) {
	AUDIO_ERROR error = AUDIO_OK;
	std::unique_ptr<AudioDecoder> decoder = AudioDecoder::openFile(path, error);
	if (decoder == nullptr) {
		FUZZ_CHECK(error != AUDIO_OK);
		return;
	}
	FUZZ_CHECK(decoder->getChannels() > 0 && decoder->getSampleRate() > 0);

	std::vector<float> buffer(4096 * static_cast<size_t>(decoder->getChannels()));
	size_t total = 0;
	while (total < MAX_DECODED_FRAMES) {
		const size_t n = decoder->read(buffer.data(), 4096);
		if (n == 0) break;
		FUZZ_CHECK(n <= 4096);
		total += n;
	}
	const uint64_t length = decoder->getLengthFrames();
	(void)decoder->seek(length / 2);
	(void)decoder->read(buffer.data(), 256);
	(void)decoder->seek(length + 1);
	(void)decoder->seek(0);
	(void)decoder->read(buffer.data(), 256);
}

void playThroughMixer(const std::string &path) {
	AUDIO_ERROR error = AUDIO_OK;
	std::shared_ptr<AudioSample> sample = AudioSample::loadFile(path, 2, error);
	std::shared_ptr<AudioStream> stream = AudioStream::openFile(path, error);

	AudioMixer mixer(44100);
	if (sample != nullptr) mixer.play(sample->getVoice());
	if (stream != nullptr) {
		stream->setTempo(50.0f);
		stream->setTempoFrequency(static_cast<float>(stream->getSourceRate()) * 1.5f);
		mixer.play(stream);
	}
	std::vector<float> out(2 * 4096);
	for (int block = 0; block < 4 && mixer.getNumPlaying() > 0; block++) {
		mixer.render(out.data(), 4096);
		for (float s : out) FUZZ_CHECK(std::isfinite(s) && s >= -1.0f && s <= 1.0f);
	}
	if (stream != nullptr) {
		(void)stream->getPositionFrames();
		(void)stream->setPositionFrames(stream->getLengthFrames() / 2);
		mixer.render(out.data(), 512);
	}
	mixer.stopAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string path = fuzz::writeScratchFile("audio.mp3", data, size);
	decodeAll(path);
	playThroughMixer(path);
	return 0;
}
