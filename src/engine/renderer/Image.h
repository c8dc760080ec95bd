// The texture resource as every renderer back end shares it.
//
// An image is a PNG or JPEG file decoded into a raw pixel buffer, or a buffer made in memory by
// size, kept until a back end uploads it. Back ends derive from it: their `initAsync` calls
// `loadRawImage` and stores the result in `asyncReady`, their `init` uploads `m_rawImage`.
#pragma once

#include <string>
#include <vector>

#include "Color.h"
#include "EngineString.h"
#include "Vectors.h"
#include "resources/Resource.h"

class Image : public Resource {
public:
	enum TYPE : int {
		TYPE_RGBA = 0,  // made in memory
		TYPE_PNG = 1,
		TYPE_JPG = 2,
	};

	enum FILTER_MODE : int {
		FILTER_MODE_NONE = 0,
		FILTER_MODE_LINEAR = 1,
		FILTER_MODE_MIPMAP = 2,
	};

	enum WRAP_MODE : int {
		WRAP_MODE_CLAMP = 0,
		WRAP_MODE_REPEAT = 1,
	};

	// Either side of a decoded image may be at most this long.
	static constexpr int MAX_SIZE = 8192;

	// Writes 8-bit RGB pixels (rows top first) as a PNG file; screenshots go through here.
	static void saveToImage(const unsigned char *data, unsigned int width, unsigned int height, const EngineString &filePath);

	Image(std::string filePath, bool mipmapped = false, bool keepInSystemMemory = false);
	// A transparent black image of that size, with nothing to decode.
	Image(int width, int height, bool mipmapped = false, bool keepInSystemMemory = false);
	~Image() override = default;

	virtual void bind(unsigned int textureUnit = 0) = 0;
	virtual void unbind() = 0;

	virtual void setFilterMode(FILTER_MODE filterMode) { m_filterMode = filterMode; }
	virtual void setWrapMode(WRAP_MODE wrapMode) { m_wrapMode = wrapMode; }

	// Decodes the file into the raw buffer with every check; false after one line on stdout.
	// Runs on a loader thread or inline and touches only this image.
	bool loadRawImage();

	// Out of the buffer (or with an empty buffer) reads opaque yellow and writes nothing.
	Color getPixel(int x, int y) const;
	void setPixel(int x, int y, Color color);

	void setPixels(const std::vector<unsigned char> &pixels);
	void setPixels(const char *data, size_t size, TYPE type);

	int getWidth() const { return m_iWidth; }
	int getHeight() const { return m_iHeight; }
	Vector2 getSize() const { return Vector2(static_cast<float>(m_iWidth), static_cast<float>(m_iHeight)); }
	int getNumChannels() const { return m_iNumChannels; }
	TYPE getType() const { return m_type; }
	FILTER_MODE getFilterMode() const { return m_filterMode; }
	WRAP_MODE getWrapMode() const { return m_wrapMode; }
	bool hasAlpha() const { return m_bHasAlpha; }
	bool isMipmapped() const { return m_bMipmapped; }
	bool isCreatedImage() const { return m_bCreatedImage; }
	bool isKeptInSystemMemory() const { return m_bKeepInSystemMemory; }
	const std::vector<unsigned char> &getRawImage() const { return m_rawImage; }

protected:
	TYPE m_type = TYPE_PNG;
	FILTER_MODE m_filterMode = FILTER_MODE_LINEAR;
	WRAP_MODE m_wrapMode = WRAP_MODE_CLAMP;
	int m_iNumChannels = 4;
	int m_iWidth = 1;
	int m_iHeight = 1;
	bool m_bHasAlpha = true;
	bool m_bMipmapped = false;
	bool m_bCreatedImage = false;
	bool m_bKeepInSystemMemory = false;
	std::vector<unsigned char> m_rawImage;

private:
	bool decodeJpeg(const unsigned char *data, size_t size);
	bool decodePng(const unsigned char *data, size_t size);
	// Byte offset of pixel (x, y), or -1 when it lies outside the buffer.
	long long pixelOffset(int x, int y) const;
};
