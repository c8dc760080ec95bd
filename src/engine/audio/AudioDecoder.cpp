// The three decoder back ends and the choice between them.
#include "AudioDecoder.h"

#include <mpg123.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// ---- MP3 --------------------------------------------------------------------------------------

class Mpg123Decoder : public AudioDecoder {
public:
	~Mpg123Decoder() override {
		if (handle != nullptr) {
			mpg123_close(handle);
			mpg123_delete(handle);
		}
	}

	AUDIO_ERROR open(const std::string &path) {
		static std::once_flag initOnce;
		std::call_once(initOnce, [] { mpg123_init(); });

		int err = MPG123_OK;
		handle = mpg123_new(nullptr, &err);
		if (handle == nullptr) return AUDIO_ERROR_DECODE;
		mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
		// Float output at whatever rate and channel count the file has.
		mpg123_format_none(handle);
		const long *rates = nullptr;
		size_t numRates = 0;
		mpg123_rates(&rates, &numRates);
		for (size_t i = 0; i < numRates; i++)
			mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

		if (mpg123_open(handle, path.c_str()) != MPG123_OK) return AUDIO_ERROR_FORMAT;
		// The full scan builds the exact frame index: exact length, exact seeks.
		if (mpg123_scan(handle) != MPG123_OK) return AUDIO_ERROR_FORMAT;
		long rate = 0;
		int chans = 0, encoding = 0;
		if (mpg123_getformat(handle, &rate, &chans, &encoding) != MPG123_OK || rate <= 0 || chans <= 0)
			return AUDIO_ERROR_FORMAT;
		mpg123_format_none(handle);
		mpg123_format(handle, rate, chans, MPG123_ENC_FLOAT_32);  // no format changes mid-file
		const off_t length = mpg123_length(handle);
		if (length <= 0) return AUDIO_ERROR_EMPTY;
		sampleRate = (int)rate;
		channels = chans;
		lengthFrames = (uint64_t)length;
		return AUDIO_OK;
	}

	size_t read(float *dst, size_t frames) override {
		size_t total = 0;
		while (total < frames) {
			size_t done = 0;
			const int ret = mpg123_read(handle, (unsigned char *)(dst + total * channels),
			                            (frames - total) * channels * sizeof(float), &done);
			total += done / (channels * sizeof(float));
			if (ret == MPG123_NEW_FORMAT) continue;
			if (ret != MPG123_OK || done == 0) break;
		}
		return total;
	}

	bool seek(uint64_t frame) override { return mpg123_seek(handle, (off_t)frame, SEEK_SET) >= 0; }

private:
	mpg123_handle *handle = nullptr;
};

// ---- OGG Vorbis -------------------------------------------------------------------------------

class VorbisDecoder : public AudioDecoder {
public:
	~VorbisDecoder() override {
		if (opened) ov_clear(&file);
	}

	AUDIO_ERROR open(const std::string &path) {
		if (ov_fopen(path.c_str(), &file) != 0) return AUDIO_ERROR_FORMAT;
		opened = true;
		const vorbis_info *info = ov_info(&file, -1);
		if (info == nullptr || info->rate <= 0 || info->channels <= 0) return AUDIO_ERROR_FORMAT;
		const ogg_int64_t total = ov_pcm_total(&file, -1);
		if (total <= 0) return AUDIO_ERROR_EMPTY;
		sampleRate = (int)info->rate;
		channels = info->channels;
		lengthFrames = (uint64_t)total;
		return AUDIO_OK;
	}

	size_t read(float *dst, size_t frames) override {
		size_t total = 0;
		while (total < frames) {
			float **pcm = nullptr;
			int section = 0;
			const long got = ov_read_float(&file, &pcm, (int)std::min<size_t>(frames - total, 4096), &section);
			if (got == OV_HOLE) continue;  // a gap in the data: keep going
			if (got <= 0) break;
			const vorbis_info *info = ov_info(&file, section);
			const int sectionChannels = info != nullptr ? info->channels : channels;
			for (long i = 0; i < got; i++)
				for (int c = 0; c < channels; c++)
					dst[(total + i) * channels + c] = pcm[std::min(c, sectionChannels - 1)][i];
			total += (size_t)got;
		}
		return total;
	}

	bool seek(uint64_t frame) override { return ov_pcm_seek(&file, (ogg_int64_t)frame) == 0; }

private:
	OggVorbis_File file{};
	bool opened = false;
};

// ---- WAV, FLAC and the rest of libsndfile -----------------------------------------------------

class SndfileDecoder : public AudioDecoder {
public:
	~SndfileDecoder() override {
		if (file != nullptr) sf_close(file);
	}

	AUDIO_ERROR open(const std::string &path) {
		SF_INFO info{};
		file = sf_open(path.c_str(), SFM_READ, &info);
		if (file == nullptr) return AUDIO_ERROR_FORMAT;
		if (info.samplerate <= 0 || info.channels <= 0) return AUDIO_ERROR_FORMAT;
		if (info.frames <= 0) return AUDIO_ERROR_EMPTY;
		sampleRate = info.samplerate;
		channels = info.channels;
		// libsndfile's mark for a header without a length.
		lengthKnown = info.frames != SF_COUNT_MAX;
		lengthFrames = lengthKnown ? (uint64_t)info.frames : 0;
		return AUDIO_OK;
	}

	size_t read(float *dst, size_t frames) override {
		const sf_count_t got = sf_readf_float(file, dst, (sf_count_t)frames);
		return got > 0 ? (size_t)got : 0;
	}

	bool seek(uint64_t frame) override { return sf_seek(file, (sf_count_t)frame, SEEK_SET) >= 0; }

private:
	SNDFILE *file = nullptr;
};

template <typename T>
std::unique_ptr<AudioDecoder> tryOpen(const std::string &path, AUDIO_ERROR &error) {
	auto decoder = std::make_unique<T>();
	error = decoder->open(path);
	if (error != AUDIO_OK) return nullptr;
	return decoder;
}

// An Ogg stream whose first packet is a Vorbis identification header. The first page holds it:
// the page header (27 bytes), its segment table, then the packet ("\x01vorbis").
bool startsWithVorbisPacket(const unsigned char *head, size_t size) {
	constexpr size_t PAGE_HEADER = 27;
	if (size < PAGE_HEADER) return false;
	const size_t payload = PAGE_HEADER + head[26];
	return size >= payload + 7 && std::memcmp(head + payload, "\x01vorbis", 7) == 0;
}

bool hasExtension(const std::string &path, const char *ext) {
	const size_t dot = path.find_last_of('.');
	if (dot == std::string::npos) return false;
	std::string actual = path.substr(dot + 1);
	for (char &c : actual) c = (char)std::tolower((unsigned char)c);
	return actual == ext;
}

}  // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::openFile(const std::string &path, AUDIO_ERROR &error) {
	// Enough of the start for the magic numbers and the first Ogg page's first packet.
	unsigned char magic[27 + 255 + 7] = {};
	size_t magicSize = 0;
	if (FILE *f = std::fopen(path.c_str(), "rb")) {
		magicSize = std::fread(magic, 1, sizeof(magic), f);
		std::fclose(f);
	} else {
		error = AUDIO_ERROR_FILEOPEN;
		return nullptr;
	}

	const bool isOgg = magicSize >= 4 && std::memcmp(magic, "OggS", 4) == 0;
	const bool isId3 = magicSize >= 3 && std::memcmp(magic, "ID3", 3) == 0;
	const bool isMpegSync = magicSize >= 2 && magic[0] == 0xFF && (magic[1] & 0xE0) == 0xE0;

	std::unique_ptr<AudioDecoder> decoder;
	if (isOgg) {
		// Vorbis goes to vorbisfile alone: a broken Vorbis file is broken for libsndfile too.
		// Anything else in Ogg (FLAC, Opus) is libsndfile's.
		if (startsWithVorbisPacket(magic, magicSize))
			decoder = tryOpen<VorbisDecoder>(path, error);
		else
			decoder = tryOpen<SndfileDecoder>(path, error);
	} else if (isId3 || isMpegSync) {
		decoder = tryOpen<Mpg123Decoder>(path, error);
	} else {
		decoder = tryOpen<SndfileDecoder>(path, error);
		// MP3 files sometimes start with junk before the first frame; only trust the extension
		// then, since the MPEG sync search would find "frames" in any random data.
		if (decoder == nullptr && hasExtension(path, "mp3")) decoder = tryOpen<Mpg123Decoder>(path, error);
	}
	if (decoder != nullptr && decoder->getSampleRate() > MAX_SAMPLE_RATE) {
		error = AUDIO_ERROR_FORMAT;
		return nullptr;
	}
	return decoder;
}
