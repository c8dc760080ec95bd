// The legacy OpenGL renderer's texture behind every image.
//
// The decoded pixels (Image) go up as one 2D texture in `init`, on the main thread; `initAsync`
// only decodes, so it may run on a loader thread. An image that keeps its pixels in system
// memory can be uploaded again into the same texture by another `init` (that is how images
// changed pixel by pixel after loading are refreshed).
#pragma once

#include "renderer/Image.h"

class OpenGLImage : public Image {
public:
	OpenGLImage(std::string filePath, bool mipmapped = false, bool keepInSystemMemory = false);
	OpenGLImage(int width, int height, bool mipmapped = false, bool keepInSystemMemory = false);
	~OpenGLImage() override;

	void bind(unsigned int textureUnit = 0) override;
	void unbind() override;

	void setFilterMode(Image::FILTER_MODE filterMode) override;
	void setWrapMode(Image::WRAP_MODE wrapMode) override;

	unsigned int getTextureHandle() const { return m_GLTexture; }

protected:
	void init() override;
	void initAsync() override;
	void destroy() override;

private:
	unsigned int m_GLTexture = 0;
	unsigned int m_iTextureUnitBackup = 0;
};
