// Image decoding with its checks and messages, pixel access and the PNG writer. Every fixture is
// made here: PNGs with LodePNG, grey, RGB and CMYK JPEGs with libjpeg.
#include "renderer/Image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <lodepng.h>

#include "platform/MessageBoxSink.h"
#include "support/DecodedImage.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// The stream is a temporary, so the file is flushed and closed before the function returns and can
// be read at once. Binary mode keeps bytes that look like line ends unchanged, and an empty vector
// still creates an empty file.
void writeFile(const std::string &path, const Bytes &bytes) {
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes png(unsigned width, unsigned height, const Bytes &rgba) {
	Bytes out;
	// A fatal ASSERT cannot be used in a function that returns a value, so a failed encode is
	// reported and the test carries on with what it got.
	EXPECT_EQ(lodepng::encode(out, rgba, width, height, LCT_RGBA, 8), 0u);
	return out;
}

// components 1 (grey), 3 (RGB) or 4 (CMYK); every pixel gets the same sample values.
Bytes jpeg(unsigned width, unsigned height, int components, const Bytes &pixel) {
	jpeg_compress_struct cinfo;
	jpeg_error_mgr jerr;
	// The error handler has to be in place before the compressor is created, since creation itself
	// can already report through it.
	cinfo.err = jpeg_std_error(&jerr);
	jpeg_create_compress(&cinfo);
	unsigned char *buffer = nullptr;
	unsigned long size = 0;
	// The library allocates the output buffer and stores its address and size in these two
	// variables. They are only final after jpeg_finish_compress().
	jpeg_mem_dest(&cinfo, &buffer, &size);
	cinfo.image_width = width;
	cinfo.image_height = height;
	// The component count and colour space must be set before jpeg_set_defaults(), which picks the
	// file's own colour space from them.
	cinfo.input_components = components;
	cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
	jpeg_set_defaults(&cinfo);
	// High quality on a single flat colour keeps the decoded samples within the small tolerances
	// the tests allow.
	jpeg_set_quality(&cinfo, 95, TRUE);
	jpeg_start_compress(&cinfo, TRUE);
	Bytes row(static_cast<size_t>(width) * static_cast<size_t>(components));
	// The sample values repeat along the row: {10, 20, 30} becomes 10, 20, 30, 10, 20, 30 and so
	// on. The pixel should hold as many values as there are components, or the colours would drift
	// from pixel to pixel.
	for (size_t i = 0; i < row.size(); i++) row[i] = pixel[i % pixel.size()];
	// Each write advances next_scanline by the rows taken, which ends the loop. One row buffer
	// serves the whole picture because all rows are alike.
	while (cinfo.next_scanline < cinfo.image_height) {
		JSAMPROW rowPointer = row.data();
		jpeg_write_scanlines(&cinfo, &rowPointer, 1);
	}
	jpeg_finish_compress(&cinfo);
	jpeg_destroy_compress(&cinfo);
	// Destroying the compressor does not release the memory destination's buffer, so the bytes are
	// copied out and the buffer is freed here.
	Bytes out(buffer, buffer + size);
	free(buffer);
	return out;
}

class ImageTest : public ::testing::Test {
protected:
	// Tests run in parallel in one working directory: each gets a folder of its own.
	void SetUp() override {
		dir = std::string("image_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
		// Leftovers of a run that was stopped before TearDown() are removed first, so a test
		// starts with an empty folder.
		fs::remove_all(dir);
		fs::create_directories(dir);
		MessageBoxSink::clear();
	}
	void TearDown() override { fs::remove_all(dir); }

	// Writes a fixture into the test's folder and returns its path. Using a name again replaces
	// the earlier file, which the loops over cases rely on.
	std::string file(const char *name, const Bytes &bytes) {
		const std::string path = dir + "/" + name;
		writeFile(path, bytes);
		return path;
	}

	std::string dir;
};

TEST_F(ImageTest, FilesThatCannotBeDecodedFailWithTheirMessage) {
	Bytes transparent = png(3, 2, Bytes(3 * 2 * 4, 0));
	Bytes oneOpaque(3 * 2 * 4, 0);
	// Row 1, column 2 is pixel 5 of the 3 x 2 picture, and its alpha is byte 5 * 4 + 3 = 23, the
	// last of 24.
	oneOpaque[(1 * 3 + 2) * 4 + 3] = 1;  // bottom-right pixel barely visible

	// A valid 1 x 1 PNG whose header then claims 60000 x 60000 (with its checksum mended).
	Bytes huge = png(1, 1, {1, 2, 3, 255});
	for (int i = 0; i < 2; i++) {
		const unsigned value = 60000;
		// The 8 signature bytes, the chunk length and the chunk type put the width at byte 16 and
		// the height at byte 20. Both are big-endian: 60000 is 0xEA60, stored as 0, 0, 0xEA, 0x60.
		unsigned char *field = huge.data() + 16 + 4 * i;
		field[0] = 0, field[1] = 0, field[2] = static_cast<unsigned char>(value >> 8), field[3] = static_cast<unsigned char>(value);
	}
	// The header chunk starts right after the signature. With a stale checksum, the decoder could
	// reject the file for that instead of for its size.
	lodepng_chunk_generate_crc(huge.data() + 8);

	Bytes corruptJpeg = jpeg(8, 8, 3, {10, 20, 30});
	// The cut keeps the JPEG signature, so the file is still taken for a JPEG, but it ends long
	// before any picture data.
	corruptJpeg.resize(40);

	// The cases pin the order of the checks. An empty file fails as unreadable before its size is
	// looked at, three bytes fail on size before the signature counts, and four bytes of PNG
	// signature get as far as the decoder. A width of 8193 is one past the limit. A grey JPEG has
	// no alpha, yet counts as empty when all its samples are 0.
	struct Case {
		const char *name;
		Bytes bytes;
		std::string expected;  // %s is the path
	} cases[] = {
	    {"three.png", {0x89, 'P', 'N'}, "Image Error: FileSize is < 4 in file %s\n"},
	    {"four.png", {0x89, 'P', 'N', 'G'}, "Image Error: PNG error 27 ("},
	    {"picture.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "Image Error: Neither PNG nor JPEG in file %s\n"},
	    {"picture.bmp", {'B', 'M', 0, 0, 0, 0}, "Image Error: Neither PNG nor JPEG in file %s\n"},
	    {"empty.png", {}, "Image Error: Couldn't canRead() file %s\n"},
	    {"huge.png", huge, "Image Error: PNG image size is too big (60000 x 60000) in file %s\n"},
	    {"wide.jpg", jpeg(8193, 10, 1, {200}), "Image Error: JPEG image size is too big (8193 x 10) in file %s\n"},
	    {"transparent.png", transparent, "Image: Ignoring empty transparent image %s\n"},
	    {"black.jpg", jpeg(4, 4, 1, {0}), "Image: Ignoring empty transparent image %s\n"},
	    {"corrupt.jpg", corruptJpeg, "Image Error: JPEG error (see above) in file %s\n"},
	};
	for (const Case &c : cases) {
		const std::string path = file(c.name, c.bytes);
		std::string expected = c.expected;
		// An expected text without the placeholder stays as it is and serves as the start of a
		// longer message.
		if (const size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, path);

		// A new capture for each case keeps an earlier message from satisfying a later
		// expectation.
		LogCapture log;
		DecodedImage image(path);
		EXPECT_FALSE(image.loadRawImage()) << c.name;
		EXPECT_TRUE(log.contains(expected)) << c.name << ": " << log.text();
	}

	LogCapture log;
	DecodedImage missing(dir + "/nothing.png");
	EXPECT_FALSE(missing.loadRawImage());
	EXPECT_TRUE(log.contains("Image Error: Couldn't find file " + dir + "/nothing.png\n"));

	// A single alpha value of 1 out of 255 is enough for the picture not to be ignored as empty.
	DecodedImage visible(file("visible.png", png(3, 2, oneOpaque)));
	EXPECT_TRUE(visible.loadRawImage());
}

TEST_F(ImageTest, CorruptJpegReportsTheLibraryMessageAndTheProcessGoesOn) {
	// A JPEG signature followed by an empty segment and the end marker.
	const std::string path = file("bad.jpg", {0xff, 0xd8, 0xff, 0xe0, 0, 2, 0xff, 0xd9});
	LogCapture log;
	DecodedImage image(path);
	// libjpeg's standard handler ends the process on a fatal error. Reaching the checks below
	// shows that the loader returns to its caller instead.
	EXPECT_FALSE(image.loadRawImage());
	EXPECT_TRUE(log.contains("JPEG Error: "));
	EXPECT_TRUE(log.contains("Image Error: JPEG error (see above) in file " + path + "\n"));
}

TEST_F(ImageTest, JpegComponentsDecideChannelsAndAlpha) {
	// Samples come out in the file's own layout: grey stays at one byte per pixel, and CMYK keeps
	// four unconverted values, the fourth of which makes the image count as having alpha.
	struct Case {
		int components;
		Bytes pixel;
		int channels;
		bool alpha;
	} cases[] = {
	    {1, {128}, 1, false},
	    {3, {200, 100, 50}, 3, false},
	    {4, {10, 20, 30, 40}, 4, true},
	};
	for (const Case &c : cases) {
		DecodedImage image(file("picture.jpg", jpeg(16, 8, c.components, c.pixel)));
		ASSERT_TRUE(image.loadRawImage()) << c.components;
		EXPECT_EQ(image.getType(), Image::TYPE_JPG);
		EXPECT_EQ(image.getWidth(), 16);
		EXPECT_EQ(image.getHeight(), 8);
		EXPECT_EQ(image.getNumChannels(), c.channels);
		EXPECT_EQ(image.hasAlpha(), c.alpha);
		ASSERT_EQ(image.getRawImage().size(), 16u * 8u * static_cast<size_t>(c.channels));
		// Only the first pixel is compared, since the fixture is one flat colour. The tolerance of
		// 3 covers the loss from compression and colour conversion.
		for (int i = 0; i < c.channels; i++) EXPECT_NEAR(image.getRawImage()[static_cast<size_t>(i)], c.pixel[static_cast<size_t>(i)], 3) << c.components;
	}
}

TEST_F(ImageTest, LargestJpegDecodes) {
	// 8192 is the largest side accepted; the failure cases above refuse 8193.
	DecodedImage image(file("large.jpg", jpeg(8192, 8192, 1, {90})));
	ASSERT_TRUE(image.loadRawImage());
	EXPECT_EQ(image.getWidth(), 8192);
	EXPECT_EQ(image.getHeight(), 8192);
	// The last pixel sits at 8191 * 8192 + 8191 = 67108863, the final byte of the buffer, so this
	// also shows that decoding reached the end.
	EXPECT_NEAR(COLOR_GET_Ri(image.getPixel(8191, 8191)), 90, 2);
}

TEST_F(ImageTest, PngDecodesToRgbaAndIsNotDecodedTwice) {
	const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6};
	const std::string path = file("square.png", png(2, 2, rgba));
	DecodedImage image(path);
	ASSERT_TRUE(image.loadRawImage());
	EXPECT_EQ(image.getType(), Image::TYPE_PNG);
	EXPECT_EQ(image.getNumChannels(), 4);
	EXPECT_TRUE(image.hasAlpha());
	EXPECT_EQ(image.getRawImage(), rgba);
	// COLOR takes alpha first while the buffer holds it last: bytes 0, 255, 0, 128 read back as
	// COLOR(128, 0, 255, 0).
	EXPECT_EQ(image.getPixel(1, 0), COLOR(128, 0, 255, 0));
	EXPECT_EQ(image.getPixel(1, 1), COLOR(6, 9, 8, 7));

	// With the file gone, a second decode would fail and log a message. Success with an empty log
	// shows that the pixels already held are used.
	fs::remove(path);
	LogCapture log;
	EXPECT_TRUE(image.loadRawImage());
	EXPECT_TRUE(log.text().empty());
}

TEST_F(ImageTest, InterruptedLoadStops) {
	DecodedImage image(file("picture.jpg", jpeg(8, 8, 3, {1, 2, 3})));
	// The interruption comes before the load starts, and even a valid file is then given up.
	image.interruptLoad();
	EXPECT_FALSE(image.loadRawImage());
}

TEST_F(ImageTest, PixelAccessOutsideTheBufferReadsYellowAndWritesNothing) {
	// An image made from a size alone starts as transparent black RGBA and needs no load before
	// its pixels can be used.
	DecodedImage image(3, 2);
	EXPECT_EQ(image.getType(), Image::TYPE_RGBA);
	EXPECT_TRUE(image.isAsyncReady());
	EXPECT_EQ(image.getRawImage(), Bytes(3 * 2 * 4, 0));

	const Color yellow = 0xffffff00;
	// The check is made on the position in the buffer, not on x and y separately. In this 3 x 2
	// image, (3, 1) and (0, 2) both come to pixel 6, one past the last, and (-1, 0) comes to -1.
	for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {0, 2}, {3, 1}, {100, 100}}) {
		EXPECT_EQ(image.getPixel(x, y), yellow) << x << "," << y;
		image.setPixel(x, y, 0xffffffff);
	}
	EXPECT_EQ(image.getRawImage(), Bytes(3 * 2 * 4, 0));

	// An x past the row reaches into the next one.
	image.setPixel(3, 0, 0x11223344);
	EXPECT_EQ(image.getPixel(0, 1), 0x11223344u);

	DecodedImage fileImage(dir + "/never.png");
	EXPECT_EQ(fileImage.getPixel(0, 0), yellow);  // nothing decoded
}

TEST_F(ImageTest, OneAndThreeChannelPixels) {
	DecodedImage grey(file("grey.jpg", jpeg(2, 2, 1, {77})));
	ASSERT_TRUE(grey.loadRawImage());
	// A one-channel image stores only the red value, 50. Reading spreads it over all four parts of
	// the colour, alpha included.
	grey.setPixel(0, 0, COLOR(1, 50, 60, 70));
	EXPECT_EQ(grey.getPixel(0, 0), COLOR(50, 50, 50, 50));

	DecodedImage rgb(file("rgb.jpg", jpeg(2, 2, 3, {1, 2, 3})));
	ASSERT_TRUE(rgb.loadRawImage());
	// Three channels have no room for the alpha of 1, so it is dropped and the pixel reads back as
	// opaque.
	rgb.setPixel(1, 1, COLOR(1, 50, 60, 70));
	EXPECT_EQ(rgb.getPixel(1, 1), COLOR(255, 50, 60, 70));
}

TEST_F(ImageTest, SetPixels) {
	DecodedImage image(2, 1);
	{
		LogCapture log;
		// A 2 x 1 RGBA image needs 8 bytes. With 7, the call is refused and the old pixels stay.
		image.setPixels(Bytes(7, 1));
		EXPECT_TRUE(log.contains("Image Error: setPixels() supplied array is too small!\n"));
		EXPECT_EQ(image.getRawImage(), Bytes(8, 0));
	}
	image.setPixels(Bytes(8, 5));
	EXPECT_EQ(image.getRawImage(), Bytes(8, 5));

	const Bytes encoded = png(3, 1, Bytes(12, 200));
	// Encoded data brings its own size, so the image grows from 2 to 3 pixels wide and its buffer
	// is replaced.
	image.setPixels(reinterpret_cast<const char *>(encoded.data()), encoded.size(), Image::TYPE_PNG);
	EXPECT_EQ(image.getWidth(), 3);
	EXPECT_EQ(image.getRawImage(), Bytes(12, 200));

	LogCapture log;
	// The type passed in decides, not the content: the same PNG bytes are refused when announced
	// as a JPEG.
	image.setPixels(reinterpret_cast<const char *>(encoded.data()), encoded.size(), Image::TYPE_JPG);
	EXPECT_TRUE(log.contains("Image Error: Format not yet implemented\n"));
	// A null pointer is ignored whatever length comes with it, and the earlier picture stays.
	image.setPixels(nullptr, 10, Image::TYPE_PNG);
	EXPECT_EQ(image.getWidth(), 3);
}

TEST_F(ImageTest, SaveToImageWritesEightBitRgbPng) {
	const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
	const std::string path = dir + "/shot.png";
	LogCapture log;
	Image::saveToImage(rgb.data(), 3, 2, path.c_str());
	EXPECT_TRUE(log.contains("Saving image to " + path + " ...\n"));

	Bytes decoded;
	unsigned width = 0, height = 0;
	LodePNGState state;
	lodepng_state_init(&state);
	Bytes encoded;
	ASSERT_EQ(lodepng::load_file(encoded, path), 0u);
	// Inspecting reads the header as it was stored. Decoding alone would not show the stored
	// format, since it converts to whatever is asked for.
	ASSERT_EQ(lodepng_inspect(&width, &height, &state, encoded.data(), encoded.size()), 0u);
	EXPECT_EQ(state.info_png.color.colortype, LCT_RGB);
	EXPECT_EQ(state.info_png.color.bitdepth, 8u);
	lodepng_state_cleanup(&state);
	ASSERT_EQ(lodepng::decode(decoded, width, height, encoded, LCT_RGB, 8), 0u);
	EXPECT_EQ(width, 3u);
	EXPECT_EQ(height, 2u);
	EXPECT_EQ(decoded, rgb);
}

TEST_F(ImageTest, SaveToImageFailureShowsTheEncoderMessage) {
	const Bytes rgb(3, 1);
	// The parent folders do not exist, so it is the opening of the file for writing that fails,
	// not the encoding.
	const std::string path = dir + "/no/such/folder/shot.png";
	LogCapture log;
	Image::saveToImage(rgb.data(), 1, 1, path.c_str());
	EXPECT_TRUE(log.contains("PNG error 79 on file " + path));
	const auto boxes = MessageBoxSink::boxes();
	// The failure is shown as an ordinary error box, not a fatal one. Its title repeats the logged
	// line and its message is LodePNG's own text for the code.
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].kind, MessageBoxSink::Kind::Error);
	EXPECT_EQ(boxes[0].title, "PNG error 79 on file " + path);
	EXPECT_EQ(boxes[0].message, lodepng_error_text(79));
}

}  // namespace
