// Images as GL textures: upload by channel count, filter and wrap modes, re-upload of kept
// pixels, upload errors, and the texture drawn back to the window.
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "GLWindowFixture.h"
#include "renderer/OpenGLImage.h"
#include "support/LogCapture.h"

namespace {

using OpenGLImageTest = GLWindowTest;

// A grey (one-component) JPEG of odd width, so that its rows are not 4-byte aligned; row y is
// the grey 30 + 50 y.
std::string writeGreyJpeg(const char *path, int width, int height) {
	FILE *file = std::fopen(path, "wb");
	jpeg_compress_struct cinfo;
	jpeg_error_mgr jerr;
	// The error manager must be in place before jpeg_create_compress, which can already report
	// errors through it.
	cinfo.err = jpeg_std_error(&jerr);
	jpeg_create_compress(&cinfo);
	jpeg_stdio_dest(&cinfo, file);
	cinfo.image_width = static_cast<JDIMENSION>(width);
	cinfo.image_height = static_cast<JDIMENSION>(height);
	cinfo.input_components = 1;
	cinfo.in_color_space = JCS_GRAYSCALE;
	// The defaults are derived from in_color_space, so it must be set first. The quality comes
	// after, because this call would reset it.
	jpeg_set_defaults(&cinfo);
	jpeg_set_quality(&cinfo, 100, TRUE);
	jpeg_start_compress(&cinfo, TRUE);
	// jpeg_write_scanlines advances next_scanline, which ends the loop. Five rows give the greys
	// 30, 80, 130, 180 and 230; a sixth would be 280 and no longer fit a byte.
	while (cinfo.next_scanline < cinfo.image_height) {
		std::vector<unsigned char> row(static_cast<size_t>(width), static_cast<unsigned char>(30 + 50 * cinfo.next_scanline));
		JSAMPROW rows[1] = {row.data()};
		jpeg_write_scanlines(&cinfo, rows, 1);
	}
	// Writes out what the compressor still buffers, so it has to run before the file is closed.
	jpeg_finish_compress(&cinfo);
	jpeg_destroy_compress(&cinfo);
	std::fclose(file);
	return path;
}

// Runs both loading stages in order on the calling thread, so the texture can be checked as soon
// as this returns.
void load(Image *image) {
	image->loadAsync();
	image->load();
}

TEST_F(OpenGLImageTest, AGreyJpegUploadsAsLuminanceWithTightRowsAndRestoresTheAlignment) {
	// A known starting value, so that the check after loading can tell a restored alignment from
	// one left at 1.
	glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
	OpenGLImage image(writeGreyJpeg("gl_grey.jpg", 7, 5));
	load(&image);
	ASSERT_TRUE(image.isReady());
	EXPECT_EQ(image.getNumChannels(), 1);

	GLint alignment = 0;
	glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
	EXPECT_EQ(alignment, 4);

	glBindTexture(GL_TEXTURE_2D, image.getTextureHandle());
	GLint internalFormat = 0, width = 0;
	glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
	glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
	EXPECT_EQ(internalFormat, GL_LUMINANCE);
	EXPECT_EQ(width, 7);

	// With the default alignment of 4, rows would be read 8 bytes apart and the picture would
	// shear into the next row; with tight rows every texel is its own row's grey.
	std::vector<unsigned char> texels(7 * 5 * 4);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
	for (int i = 0; i < 7 * 5; i++) {
		// A luminance texel reads back as (L, 0, 0, 1), so only red holds the grey and alpha is
		// full. i / 7 is the row: texel 16 lies in row 2 and should be near 130. The tolerance of
		// 8 covers JPEG and rounding loss.
		EXPECT_NEAR(texels[static_cast<size_t>(i) * 4], 30 + 50 * (i / 7), 8) << i;
		EXPECT_EQ(texels[static_cast<size_t>(i) * 4 + 3], 255) << i;
	}
	// This image was not told to keep its pixels, so the upload drops the copy in memory.
	EXPECT_TRUE(image.getRawImage().empty());
	std::remove("gl_grey.jpg");
}

TEST_F(OpenGLImageTest, ARgbaImageDrawsItsPixelsWithTheFilterMode) {
	// Two texels, red then blue, stretched over 128 x 64 pixels.
	struct Case {
		Image::FILTER_MODE mode;
		GLint minFilter, magFilter;
		bool blendsInTheMiddle;
	} cases[] = {
	    {Image::FILTER_MODE_NONE, GL_NEAREST, GL_NEAREST, false},
	    {Image::FILTER_MODE_LINEAR, GL_LINEAR, GL_LINEAR, true},
	    {Image::FILTER_MODE_MIPMAP, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, true},
	};
	for (const Case &c : cases) {
		// Only the mipmap case asks for mip levels: without them a mipmap minifying filter leaves
		// the texture incomplete and it would not be sampled.
		OpenGLImage image(2, 1, c.mode == Image::FILTER_MODE_MIPMAP);
		image.setPixel(0, 0, 0xffff0000);
		image.setPixel(1, 0, 0xff0000ff);
		load(&image);
		ASSERT_TRUE(image.isReady());
		image.setFilterMode(c.mode);
		EXPECT_EQ(texParameter(image.getTextureHandle(), GL_TEXTURE_MIN_FILTER), c.minFilter) << c.mode;
		EXPECT_EQ(texParameter(image.getTextureHandle(), GL_TEXTURE_MAG_FILTER), c.magFilter) << c.mode;

		glClear(GL_COLOR_BUFFER_BIT);
		image.bind();
		drawTexturedRect(0, 0, 128, 64);
		image.unbind();
		// Pixel 2 samples at 2.5 / 128 * 2 = 0.04 texels, left of the first texel's centre at 0.5,
		// so even linear filtering gives pure red when the edge is clamped. Pixel 125 mirrors this
		// for blue.
		EXPECT_EQ(pixelAt(2, 32), (std::array<int, 4>{255, 0, 0, 255})) << c.mode;
		EXPECT_EQ(pixelAt(125, 32), (std::array<int, 4>{0, 0, 255, 255})) << c.mode;
		// Pixel 63 samples at 63.5 / 128 * 2 = 0.99 texels. Nearest still picks the red texel,
		// while linear mixes about 51% red with 49% blue, well above the limit of 60. The picture
		// is magnified, so the mipmap case blends through its linear magnifying filter too.
		const std::array<int, 4> middle = pixelAt(63, 32);
		if (c.blendsInTheMiddle) {
			EXPECT_GT(middle[0], 60) << c.mode;
			EXPECT_GT(middle[2], 60) << c.mode;
		} else {
			EXPECT_EQ(middle, (std::array<int, 4>{255, 0, 0, 255})) << c.mode;
		}
	}
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLImageTest, ModesSetBeforeLoadingAreAppliedByTheUpload) {
	// The constructor's mipmap flag alone must select the mipmap filter; no mode is set here.
	OpenGLImage mipmapped(4, 4, true);
	mipmapped.setPixel(0, 0, 0xffffffff);
	load(&mipmapped);
	EXPECT_EQ(texParameter(mipmapped.getTextureHandle(), GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
	EXPECT_EQ(texParameter(mipmapped.getTextureHandle(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);

	OpenGLImage image(4, 4);
	image.setPixel(0, 0, 0xffffffff);
	image.setFilterMode(Image::FILTER_MODE_NONE);
	image.setWrapMode(Image::WRAP_MODE_REPEAT);
	// There is no texture yet, so both modes have to be remembered by the image until the upload.
	EXPECT_EQ(image.getTextureHandle(), 0u);
	load(&image);
	EXPECT_EQ(texParameter(image.getTextureHandle(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
	EXPECT_EQ(texParameter(image.getTextureHandle(), GL_TEXTURE_WRAP_S), GL_REPEAT);
	EXPECT_EQ(texParameter(image.getTextureHandle(), GL_TEXTURE_WRAP_T), GL_REPEAT);
	// Once the texture exists, a mode change must reach it without another load.
	image.setWrapMode(Image::WRAP_MODE_CLAMP);
	EXPECT_EQ(texParameter(image.getTextureHandle(), GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
}

TEST_F(OpenGLImageTest, KeptPixelsUploadAgainOnASecondInitOthersAreIgnored) {
	for (bool keep : {true, false}) {
		OpenGLImage image(8, 8, false, keep);
		for (int y = 0; y < 8; y++)
			for (int x = 0; x < 8; x++) image.setPixel(x, y, 0xffff0000);
		load(&image);
		ASSERT_TRUE(image.isReady());
		// Remembered to show that the second load refills the same texture instead of creating
		// another.
		const unsigned int texture = image.getTextureHandle();
		EXPECT_EQ(image.getRawImage().empty(), !keep);

		// When the pixels were dropped, these writes have no buffer to land in and must be
		// ignored.
		for (int y = 0; y < 8; y++)
			for (int x = 0; x < 8; x++) image.setPixel(x, y, 0xff00ff00);
		// Only the upload stage is repeated, since the new pixels come from setPixel and not from
		// a file.
		image.load();
		EXPECT_EQ(image.getTextureHandle(), texture);

		glClear(GL_COLOR_BUFFER_BIT);
		image.bind();
		drawTexturedRect(0, 0, 32, 32);
		image.unbind();
		// Green proves that the kept pixels were uploaded again; red proves that the first upload
		// survived a load with nothing to send.
		EXPECT_EQ(pixelAt(16, 16), keep ? (std::array<int, 4>{0, 255, 0, 255}) : (std::array<int, 4>{255, 0, 0, 255})) << keep;
	}
}

TEST_F(OpenGLImageTest, AFailedUploadLogsTheErrorAndLeavesNoTexture) {
	GLint maxSize = 0;
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
	// One texel wider than the driver allows, so the upload fails with GL_INVALID_VALUE, which is
	// 1281 in decimal.
	OpenGLImage image(maxSize + 1, 1);
	LogCapture log;
	load(&image);
	EXPECT_FALSE(image.isReady());
	EXPECT_EQ(image.getTextureHandle(), 0u);
	EXPECT_TRUE(log.contains("OpenGL Image Error: 1281 on file !\n")) << log.text();

	// Binding an image that is not ready touches nothing.
	glBindTexture(GL_TEXTURE_2D, 0);
	image.bind();
	// Starts at -1 so that a query which writes nothing cannot pass for an unbound texture.
	GLint bound = -1;
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
	EXPECT_EQ(bound, 0);
}

TEST_F(OpenGLImageTest, BindingOnAnotherUnitLeavesUnitZeroActiveAfterUnbind) {
	OpenGLImage image(2, 2);
	image.setPixel(0, 0, 0xffffffff);
	load(&image);
	image.bind(3);
	GLint active = 0, bound = 0;
	glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
	// The binding query answers for the active unit only, here unit 3.
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
	EXPECT_EQ(active, GL_TEXTURE3);
	EXPECT_EQ(static_cast<unsigned int>(bound), image.getTextureHandle());
	image.unbind();
	glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
	EXPECT_EQ(active, GL_TEXTURE0);
	// Unit 3 must be made active again to see that unbind cleared its binding, and did not merely
	// switch to unit 0.
	glActiveTexture(GL_TEXTURE3);
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
	EXPECT_EQ(bound, 0);
	glActiveTexture(GL_TEXTURE0);
}

}  // namespace
