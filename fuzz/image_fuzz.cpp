// PNG and JPEG files through Image's decoder and its checks (size limit, channels, the empty
// transparent image), then pixel reads; PNG bytes also through the in-memory decode.
#include <cstdint>
#include <string>

#include "renderer/NullGraphicsInterface.h"
#include "support/FuzzSupport.h"

namespace {

void readCornersAndOutside(const Image &image) {
	const int w = image.getWidth(), h = image.getHeight();
	for (int x : {-1, 0, w / 2, w - 1, w})
		for (int y : {-1, 0, h / 2, h - 1, h}) (void)image.getPixel(x, y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string path = fuzz::writeScratchFile("image", data, size);
	NullImage fromFile(path, false, false);
	if (fromFile.loadRawImage()) {
		FUZZ_CHECK(fromFile.getWidth() > 0 && fromFile.getWidth() <= Image::MAX_SIZE);
		FUZZ_CHECK(fromFile.getHeight() > 0 && fromFile.getHeight() <= Image::MAX_SIZE);
		FUZZ_CHECK(fromFile.getRawImage().size() >= static_cast<size_t>(fromFile.getWidth()) * static_cast<size_t>(fromFile.getHeight()) *
		                                                static_cast<size_t>(fromFile.getNumChannels()));
		readCornersAndOutside(fromFile);
	}

	NullImage inMemory(1, 1, false, false);
	inMemory.setPixels(reinterpret_cast<const char *>(data), size, Image::TYPE_PNG);
	readCornersAndOutside(inMemory);
	inMemory.setPixel(0, 0, 0xff00ff00);
	return 0;
}
