// Image decoding (PNG through LodePNG, JPEG through libjpeg from memory), pixel access and the
// PNG writer.
//
// The decoder's messages go straight to the standard output, not through the engine log: they
// come from loader threads by the hundred while a skin or a song folder loads.
#include "Image.h"

#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <lodepng.h>

#include "Engine.h"
#include "File.h"

namespace {

// Fills an image's raw pixel buffer from a file or from memory, and reads, changes and saves
// pixels. Loading reads the whole file, picks a decoder by its leading bytes, and then checks
// buffer size, channel count and visibility. The decoders set size, channel count and buffer
// together, and pixel access computes its offsets from those same members, so they have to stay in
// agreement. The interrupt flag is polled between the slow steps, which lets a cancelled load stop
// early.
constexpr Color COLOR_INVALID_PIXEL = 0xffffff00;  // opaque yellow

bool fileExists(const std::string &path) {
	struct stat info;
	return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// libjpeg's default error exit ends the process; ours prints the library's message and jumps
// back into the decoder, which cleans up and fails the load.
struct JpegErrorManager {
	// Has to stay the first member: libjpeg hands back a pointer to it, and jpegErrorExit() casts
	// that pointer to the whole struct to reach the jump buffer.
	jpeg_error_mgr pub;
	std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) {
	char message[JMSG_LENGTH_MAX];
	(*cinfo->err->format_message)(cinfo, message);
	std::printf("JPEG Error: %s", message);
	// libjpeg does not expect its error exit to return, so control leaves here for the setjmp in
	// decodeJpeg(), which then yields 1.
	std::longjmp(reinterpret_cast<JpegErrorManager *>(cinfo->err)->jump, 1);
}

// Warnings about recoverable corruption are not worth a line each.
void jpegOutputMessage(j_common_ptr) {}

}  // namespace

Image::Image(std::string filePath, bool mipmapped, bool keepInSystemMemory)
    : Resource(std::move(filePath)), m_bMipmapped(mipmapped), m_bKeepInSystemMemory(keepInSystemMemory) {}

Image::Image(int width, int height, bool mipmapped, bool keepInSystemMemory)
    : m_type(TYPE_RGBA),
      m_iWidth(width < 0 ? 0 : width),
      m_iHeight(height < 0 ? 0 : height),
      m_bMipmapped(mipmapped),
      m_bCreatedImage(true),
      m_bKeepInSystemMemory(keepInSystemMemory) {
	// Widening before multiplying keeps large sizes from overflowing int. All bytes zero means
	// transparent black, and a negative side, already turned into 0, leaves the buffer empty.
	m_rawImage.assign(static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight) * 4u, 0);
	m_bAsyncReady = true;  // nothing to decode
}

bool Image::loadRawImage() {
	// An image created by size skips the file steps but still goes through the common checks
	// below.
	if (!m_bCreatedImage) {
		if (!m_rawImage.empty()) return true;  // already decoded

		const char *path = m_sFilePath.c_str();
		if (!fileExists(m_sFilePath)) {
			std::printf("Image Error: Couldn't find file %s\n", path);
			return false;
		}
		// An interrupted load returns false without printing anything, here and at the later
		// checks.
		if (m_bInterrupted) return false;

		File file(m_sFilePath.c_str(), File::TYPE::READ);
		if (!file.canRead()) {
			std::printf("Image Error: Couldn't canRead() file %s\n", path);
			return false;
		}
		const size_t fileSize = file.getFileSize();
		// The format test below looks at the first four bytes, so a shorter file cannot be
		// identified.
		if (fileSize < 4) {
			std::printf("Image Error: FileSize is < 4 in file %s\n", path);
			return false;
		}
		if (m_bInterrupted) return false;

		const unsigned char *data = file.readFile();
		if (data == nullptr) {
			std::printf("Image Error: Couldn't readFile() file %s\n", path);
			return false;
		}
		if (m_bInterrupted) return false;

		// The content decides, not the file extension: a PNG saved under a .jpg name still reaches
		// the PNG decoder.
		if (data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
			if (!decodeJpeg(data, fileSize)) return false;
		} else if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
			if (!decodePng(data, fileSize)) return false;
		} else {
			std::printf("Image Error: Neither PNG nor JPEG in file %s\n", path);
			return false;
		}
	}

	// Checks for every image.
	if (m_bInterrupted) return false;

	const size_t expectedSize = static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight) * static_cast<size_t>(m_iNumChannels);
	// A larger buffer passes; only one too short for the declared size is refused. A 100 x 50
	// image with 4 channels needs 20000 bytes.
	if (m_rawImage.size() < expectedSize) {
		std::printf("Image Error: Loaded image has only %lu/%i bytes in file %s\n", static_cast<unsigned long>(m_rawImage.size()),
		            static_cast<int>(expectedSize), m_sFilePath.c_str());
		return false;
	}

	if (m_iNumChannels != 1 && m_iNumChannels != 3 && m_iNumChannels != 4) {
		std::printf("Image Error: Unsupported number of color channels (%i) in file %s", m_iNumChannels, m_sFilePath.c_str());
		return false;
	}

	// An image that is transparent everywhere would draw nothing; refuse it. Column by column, so
	// an interrupt is seen often even for tall images.
	for (int x = 0; x < m_iWidth; x++) {
		if (m_bInterrupted) return false;
		for (int y = 0; y < m_iHeight; y++) {
			const Color pixel = getPixel(x, y);
			// Three channels carry no alpha, so the first pixel already settles it. With one
			// channel the grey value stands in for alpha, as getPixel() repeats it in all four
			// components. The first visible pixel ends the search, while an image with a zero side
			// has none and is refused.
			const bool visible = (m_iNumChannels == 3) || (m_iNumChannels == 4 && COLOR_GET_Ai(pixel) != 0) ||
			                     (m_iNumChannels == 1 && COLOR_GET_Ri(pixel) != 0);
			if (visible) return true;
		}
	}

	std::printf("Image: Ignoring empty transparent image %s\n", m_sFilePath.c_str());
	return false;
}

// Only plain data lives in this frame: the error exit jumps back here past libjpeg's own frames.
bool Image::decodeJpeg(const unsigned char *data, size_t size) {
	m_type = TYPE_JPG;
	m_bHasAlpha = false;

	jpeg_decompress_struct cinfo;
	JpegErrorManager errorManager;
	cinfo.err = jpeg_std_error(&errorManager.pub);
	errorManager.pub.error_exit = jpegErrorExit;
	errorManager.pub.output_message = jpegOutputMessage;

	// The direct call returns 0 and decoding goes on; a jump from jpegErrorExit() arrives here
	// with 1. It has to be set before the first libjpeg call that can fail, because jumping to an
	// unset buffer is undefined.
	if (setjmp(errorManager.jump)) {
		jpeg_destroy_decompress(&cinfo);
		std::printf("Image Error: JPEG error (see above) in file %s\n", m_sFilePath.c_str());
		return false;
	}

	jpeg_create_decompress(&cinfo);
	jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));

	const int headerResult = jpeg_read_header(&cinfo, TRUE);
	if (headerResult != JPEG_HEADER_OK) {
		jpeg_destroy_decompress(&cinfo);
		std::printf("Image Error: JPEG read_header() error %i in file %s\n", headerResult, m_sFilePath.c_str());
		return false;
	}

	m_iWidth = static_cast<int>(cinfo.image_width);
	m_iHeight = static_cast<int>(cinfo.image_height);
	m_iNumChannels = cinfo.num_components;
	m_bHasAlpha = (m_iNumChannels == 4);

	// Checked before the pixel buffer is allocated: a side of 8192 passes, 8193 is refused.
	if (cinfo.image_width > static_cast<unsigned>(MAX_SIZE) || cinfo.image_height > static_cast<unsigned>(MAX_SIZE)) {
		jpeg_destroy_decompress(&cinfo);
		std::printf("Image Error: JPEG image size is too big (%i x %i) in file %s\n", m_iWidth, m_iHeight, m_sFilePath.c_str());
		return false;
	}

	m_rawImage.assign(static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight) * static_cast<size_t>(m_iNumChannels), 0);

	jpeg_start_decompress(&cinfo);

	// The rows are written at the component count's width: the library's output must match it.
	if (cinfo.output_components != m_iNumChannels) {
		const int outputComponents = cinfo.output_components;
		jpeg_destroy_decompress(&cinfo);
		// loadRawImage() takes a buffer with content for a finished decode, so the zeroed one must
		// not stay behind.
		m_rawImage.clear();
		std::printf("Image Error: Unsupported number of color channels (%i) in file %s", outputComponents, m_sFilePath.c_str());
		return false;
	}

	const size_t rowBytes = static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iNumChannels);
	while (cinfo.output_scanline < cinfo.output_height) {
		if (m_bInterrupted) {
			// Finishing is an error in libjpeg while rows are still unread, so an abandoned decode
			// is only destroyed.
			jpeg_destroy_decompress(&cinfo);
			return false;
		}
		// Rows are stored top first without padding. At 100 pixels and 3 channels a row is 300
		// bytes, so scanline 2 starts at byte 600. The library advances output_scanline with the
		// row it reads, which is what ends the loop.
		JSAMPROW row = m_rawImage.data() + rowBytes * cinfo.output_scanline;
		jpeg_read_scanlines(&cinfo, &row, 1);
	}

	jpeg_finish_decompress(&cinfo);
	jpeg_destroy_decompress(&cinfo);
	return true;
}

// The size is read from the header first, so a file declaring a huge picture is refused before
// anything is allocated for it.
bool Image::decodePng(const unsigned char *data, size_t size) {
	m_type = TYPE_PNG;

	unsigned width = 0, height = 0;
	LodePNGState state;
	lodepng_state_init(&state);
	// An error from the header is carried along: it skips the size check and the decode and ends
	// in the shared message below.
	unsigned error = lodepng_inspect(&width, &height, &state, data, size);
	lodepng_state_cleanup(&state);

	if (error == 0 && (width > static_cast<unsigned>(MAX_SIZE) || height > static_cast<unsigned>(MAX_SIZE))) {
		std::printf("Image Error: PNG image size is too big (%u x %u) in file %s\n", width, height, m_sFilePath.c_str());
		return false;
	}

	// Decoding into a local buffer means a failure leaves the image's present pixels, size and
	// channel count untouched.
	std::vector<unsigned char> pixels;
	// LodePNG converts palette, grey and 16-bit files to 8-bit RGBA here, which is why the channel
	// count below is fixed at 4.
	if (error == 0) error = lodepng::decode(pixels, width, height, data, size, LCT_RGBA, 8);
	if (error != 0) {
		std::printf("Image Error: PNG error %u (%s) in file %s\n", error, lodepng_error_text(error), m_sFilePath.c_str());
		return false;
	}

	m_rawImage = std::move(pixels);
	m_iWidth = static_cast<int>(width);
	m_iHeight = static_cast<int>(height);
	m_iNumChannels = 4;
	return true;
}

long long Image::pixelOffset(int x, int y) const {
	if (m_rawImage.empty() || x < 0 || y < 0) return -1;
	// In an image 10 pixels wide with 4 channels, pixel (3, 2) lies at 4 * (3 + 2 * 10) = 92.
	const long long offset = static_cast<long long>(m_iNumChannels) * (static_cast<long long>(x) + static_cast<long long>(y) * m_iWidth);
	// All channels of the pixel must fit. For 10 x 5 pixels with 4 channels the buffer has 200
	// bytes: (9, 4) starts at 196 and just fits, while (0, 5) would end at 204.
	if (offset + m_iNumChannels > static_cast<long long>(m_rawImage.size())) return -1;
	return offset;
}

Color Image::getPixel(int x, int y) const {
	const long long offset = pixelOffset(x, y);
	if (offset < 0) return COLOR_INVALID_PIXEL;

	const unsigned char *p = m_rawImage.data() + offset;
	// COLOR takes alpha first, whereas the buffer stores it last. Three-channel pixels are given
	// full alpha.
	switch (m_iNumChannels) {
		case 1: return COLOR(p[0], p[0], p[0], p[0]);
		case 3: return COLOR(255, p[0], p[1], p[2]);
		case 4: return COLOR(p[3], p[0], p[1], p[2]);
		default: return COLOR(255, p[0], p[0], p[0]);
	}
}

void Image::setPixel(int x, int y, Color color) {
	const long long offset = pixelOffset(x, y);
	if (offset < 0) return;

	unsigned char *p = m_rawImage.data() + offset;
	// Only the channels the image has are written: one channel keeps just the red value, and three
	// channels drop the alpha.
	p[0] = static_cast<unsigned char>(COLOR_GET_Ri(color));
	if (m_iNumChannels > 1) p[1] = static_cast<unsigned char>(COLOR_GET_Gi(color));
	if (m_iNumChannels > 2) p[2] = static_cast<unsigned char>(COLOR_GET_Bi(color));
	if (m_iNumChannels == 4) p[3] = static_cast<unsigned char>(COLOR_GET_Ai(color));
}

void Image::setPixels(const std::vector<unsigned char> &pixels) {
	const size_t needed = static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight) * static_cast<size_t>(m_iNumChannels);
	// The dimensions stay as they are, so the array must cover them: 2 x 2 pixels with 4 channels
	// need 16 bytes. A refused array leaves the old pixels in place.
	if (pixels.size() < needed) {
		Engine::debugLog("Image Error: setPixels() supplied array is too small!\n");
		return;
	}
	m_rawImage = pixels;
}

void Image::setPixels(const char *data, size_t size, TYPE type) {
	if (data == nullptr) return;

	if (type == TYPE_PNG) {
		// The data is a complete PNG file, not bare pixels, so width, height and channel count
		// change to those of the decoded picture.
		decodePng(reinterpret_cast<const unsigned char *>(data), size);
		return;
	}
	Engine::debugLog("Image Error: Format not yet implemented\n");
}

void Image::saveToImage(const unsigned char *data, unsigned int width, unsigned int height, const EngineString &filePath) {
	Engine::debugLog("Saving image to %s ...\n", filePath.toUtf8());

	// The input is three bytes per pixel with no row padding, so 1920 x 1080 takes 6220800 bytes.
	const unsigned error = lodepng::encode(std::string(filePath.toUtf8()), data, width, height, LCT_RGB, 8);
	if (error != 0) {
		Engine::debugLog("PNG error %u on file %s", error, filePath.toUtf8());
		EngineString title = EngineString::format("PNG error %u on file ", error);
		title.append(filePath);
		Engine::showMessageError(title, lodepng_error_text(error));
	}
}
