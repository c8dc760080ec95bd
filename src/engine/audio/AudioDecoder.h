// File decoders of the audio layer: MP3 (libmpg123), OGG Vorbis (libvorbisfile) and everything
// libsndfile reads (WAV, FLAC, AIFF, ...), behind one interface that hands out float frames.
//
// A decoder is used by one thread at a time (a stream's owner guards it); opening one may run on
// a loader thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Why opening or decoding a file failed; the numbers appear in the sound loader's log lines.
enum AUDIO_ERROR : int {
	AUDIO_OK = 0,
	AUDIO_ERROR_FILEOPEN = 1,  // the file could not be opened for reading
	AUDIO_ERROR_FORMAT = 2,    // no decoder recognises the contents
	AUDIO_ERROR_DECODE = 3,    // the decoder accepted the file but failed on its data
	AUDIO_ERROR_EMPTY = 4,     // the file decodes to no audio at all
};

class AudioDecoder {
public:
	virtual ~AudioDecoder() = default;

	// Opens the file with the decoder its contents call for (the extension only breaks ties).
	// MP3 files are scanned whole so that the length and every seek are exact.
	static std::unique_ptr<AudioDecoder> openFile(const std::string &path, AUDIO_ERROR &error);

	// The highest sample rate the pipeline can play (the tempo stage's limit). Opening refuses
	// files above it with AUDIO_ERROR_FORMAT.
	static constexpr int MAX_SAMPLE_RATE = 192000;

	int getSampleRate() const { return sampleRate; }
	int getChannels() const { return channels; }
	// The length the file's header gives: a hint, since a broken header can claim anything. 0 when
	// the header does not say (streaming encoders write FLAC files without a total), and then
	// isLengthKnown() is false.
	uint64_t getLengthFrames() const { return lengthFrames; }
	bool isLengthKnown() const { return lengthKnown; }

	// Reads up to `frames` frames of interleaved float samples (getChannels() per frame) from the
	// current position; returns the number read, 0 at the end or on a decoding error.
	virtual size_t read(float *dst, size_t frames) = 0;

	// Moves to a frame (sample-exact); false when the decoder cannot get there.
	virtual bool seek(uint64_t frame) = 0;

protected:
	int sampleRate = 0;
	int channels = 0;
	uint64_t lengthFrames = 0;
	bool lengthKnown = true;
};
