// The disk-backed headless environment and its decoding images.
#include "support/DiskEnvironment.h"

#include "renderer/NullGraphicsInterface.h"
#include "support/DecodedImage.h"

// Records image decoding and can pause it, through static state shared by the loader threads and
// the test. Each DecodingImage reports its path to onDecode before it reads the file; `mutex`
// guards both the list and the held text.
std::mutex DiskEnvironment::mutex;
std::condition_variable DiskEnvironment::released;
std::vector<std::string> DiskEnvironment::decoded;
std::string DiskEnvironment::held;

namespace {

// The decoder of the tests, recording what it reads.
class DecodingImage : public DecodedImage {
public:
	using DecodedImage::DecodedImage;

protected:
	void initAsync() override {
		// Images flagged as created are neither recorded nor held.
		if (!m_bCreatedImage) DiskEnvironment::onDecode(m_sFilePath);
		DecodedImage::initAsync();
	}
};

class DecodingGraphics : public NullGraphicsInterface {
public:
	Image *createImage(std::string filePath, bool mipmapped, bool keepInSystemMemory) override {
		return new DecodingImage(std::move(filePath), mipmapped, keepInSystemMemory);
	}
};

}  // namespace

Graphics *DiskEnvironment::createDecodingRenderer() { return new DecodingGraphics(); }

std::vector<std::string> DiskEnvironment::decodedFiles() {
	std::lock_guard<std::mutex> lock(mutex);
	return decoded;
}

void DiskEnvironment::clearDecodedFiles() {
	std::lock_guard<std::mutex> lock(mutex);
	decoded.clear();
}

void DiskEnvironment::holdDecoding(const std::string &pathPart) {
	std::lock_guard<std::mutex> lock(mutex);
	// One text is held at a time; a later call replaces it, and an empty one holds nothing.
	held = pathPart;
}

void DiskEnvironment::releaseDecoding() {
	{
		std::lock_guard<std::mutex> lock(mutex);
		held.clear();
	}
	released.notify_all();
}

void DiskEnvironment::onDecode(const std::string &path) {
	std::unique_lock<std::mutex> lock(mutex);
	// Recorded before the wait, so a test can see that a held file has been reached.
	decoded.push_back(path);
	// Waiting gives up the mutex, so other files still pass and the test can still release.
	released.wait(lock, [&] { return held.empty() || path.find(held) == std::string::npos; });
}
