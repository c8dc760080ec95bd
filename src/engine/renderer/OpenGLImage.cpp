// Texture upload, binding, filtering and wrapping of the legacy OpenGL renderer's images.
#include "renderer/OpenGLImage.h"

#include <GL/glew.h>

#include "ConVar.h"
#include "Engine.h"

namespace {

const ConVarRef debug_rm("debug_rm");

bool debugResourceManager() { return debug_rm.getBool(false); }

}  // namespace

OpenGLImage::OpenGLImage(std::string filePath, bool mipmapped, bool keepInSystemMemory)
    : Image(std::move(filePath), mipmapped, keepInSystemMemory) {}

OpenGLImage::OpenGLImage(int width, int height, bool mipmapped, bool keepInSystemMemory)
    : Image(width, height, mipmapped, keepInSystemMemory) {}

OpenGLImage::~OpenGLImage() { destroy(); }

// Makes no GL calls, only decodes. The result of loadRawImage() becomes m_bAsyncReady, without
// which init() uploads nothing.
void OpenGLImage::initAsync() {
	if (m_GLTexture != 0 || m_bCreatedImage) return;

	if (debugResourceManager()) Engine::debugLog("Resource Manager: Loading %s\n", m_sFilePath.c_str());

	m_bAsyncReady = loadRawImage();
}

void OpenGLImage::init() {
	// An existing texture is uploaded again only if the pixels were kept in system memory;
	// otherwise init() has already released them and there is nothing to send.
	if ((m_GLTexture != 0 && !m_bKeepInSystemMemory) || !m_bAsyncReady) return;

	if (m_GLTexture == 0) {
		glEnable(GL_TEXTURE_2D);
		glGetError();
		glGenTextures(1, &m_GLTexture);
		glBindTexture(GL_TEXTURE_2D, m_GLTexture);
		glEnable(GL_TEXTURE_2D);
		glGetError();

		// GL's initial minifying filter expects mipmaps, and a texture without them would be
		// incomplete, so an image that is not mipmapped must get a plain filter here.
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bMipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	}

	// A repeated init() skips the block above, so the texture has to be bound here for the upload
	// to reach it.
	glBindTexture(GL_TEXTURE_2D, m_GLTexture);

	// JPEG rows are packed tightly (a grey one of odd width has rows of odd length).
	GLint prevUnpackAlignment = 4;
	if (m_type == Image::TYPE_JPG) {
		// At the usual alignment of 4, GL would step 8 bytes for each row of a grey image 5 pixels
		// wide, while its rows are 5 bytes long, and so skew the picture and read past the end.
		// The old alignment is restored after the upload.
		glGetIntegerv(GL_UNPACK_ALIGNMENT, &prevUnpackAlignment);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	}

	GLenum format = GL_RGBA;
	switch (m_iNumChannels) {
		case 3: format = GL_RGB; break;
		case 1: format = GL_LUMINANCE; break;
		default: format = GL_RGBA; break;
	}
	// A null pointer still allocates the texture at this size, with undefined contents, so an
	// image without pixels gets its storage. Channel counts other than 1 and 3 are read as four
	// bytes per pixel.
	glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), m_iWidth, m_iHeight, 0, format, GL_UNSIGNED_BYTE,
	             m_rawImage.empty() ? nullptr : m_rawImage.data());

	GLenum error = GL_NO_ERROR;
	if (m_bMipmapped) {
		// The upload's error is taken before the mipmaps are generated, because the glGetError()
		// after them discards its result. A failure to generate mipmaps therefore does not fail
		// the image.
		error = glGetError();
		glGenerateMipmap(GL_TEXTURE_2D);
		glGetError();
	}

	if (m_type == Image::TYPE_JPG && prevUnpackAlignment != 1) glPixelStorei(GL_UNPACK_ALIGNMENT, prevUnpackAlignment);

	// Swapping with an empty temporary gives the memory back, which clear() would not do, as it
	// keeps the capacity.
	if (!m_bKeepInSystemMemory) std::vector<unsigned char>().swap(m_rawImage);

	if (error == GL_NO_ERROR) error = glGetError();
	if (error == GL_NO_ERROR) {
		// Must come before the two calls below, which only store the mode while the image is not
		// ready.
		m_bReady = true;
		// Linear is skipped because the filters set at creation already serve it, and for a
		// mipmapped image the call would replace the mipmap filter with a plain one.
		if (m_filterMode != Image::FILTER_MODE_LINEAR) setFilterMode(m_filterMode);
		if (m_wrapMode != Image::WRAP_MODE_CLAMP) setWrapMode(m_wrapMode);
		return;
	}

	m_GLTexture = 0;
	Engine::debugLog("OpenGL Image Error: %i on file %s!\n", static_cast<int>(error), m_sFilePath.c_str());
}

// Needs the context current for a texture that was uploaded. Clearing the name and the pixels
// makes a second call harmless, as when the destructor follows an explicit destroy().
void OpenGLImage::destroy() {
	if (m_GLTexture != 0) glDeleteTextures(1, &m_GLTexture);
	m_GLTexture = 0;
	std::vector<unsigned char>().swap(m_rawImage);
}

void OpenGLImage::bind(unsigned int textureUnit) {
	if (!m_bReady) return;

	// Remembered so that unbind() clears the same unit. Only the last unit is kept, so each bind()
	// needs its unbind() before the next bind() to another unit.
	m_iTextureUnitBackup = textureUnit;
	glActiveTexture(GL_TEXTURE0 + textureUnit);
	glBindTexture(GL_TEXTURE_2D, m_GLTexture);
	glEnable(GL_TEXTURE_2D);
	glGetError();
}

void OpenGLImage::unbind() {
	if (!m_bReady) return;

	glActiveTexture(GL_TEXTURE0 + m_iTextureUnitBackup);
	glBindTexture(GL_TEXTURE_2D, 0);
	// Unit 0 is made active again, since texture calls elsewhere act on whichever unit is active.
	if (m_iTextureUnitBackup != 0) glActiveTexture(GL_TEXTURE0);
}

void OpenGLImage::setFilterMode(Image::FILTER_MODE filterMode) {
	// The mode is stored even before the upload, and init() applies it once the texture exists.
	Image::setFilterMode(filterMode);
	if (!m_bReady) return;

	// Unit 0 is borrowed to reach the texture and is left with nothing bound afterwards, so a
	// caller in the middle of drawing has to bind its image again.
	bind(0);
	switch (filterMode) {
		case Image::FILTER_MODE_NONE:
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
			break;
		case Image::FILTER_MODE_LINEAR:
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
			break;
		case Image::FILTER_MODE_MIPMAP:
			// Relies on the smaller levels that init() generates only for a mipmapped image.
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
			break;
	}
	unbind();
}

void OpenGLImage::setWrapMode(Image::WRAP_MODE wrapMode) {
	Image::setWrapMode(wrapMode);
	// As with the filter, a mode set before the upload waits in the base class for init().
	if (!m_bReady) return;

	bind(0);
	switch (wrapMode) {
		case Image::WRAP_MODE_CLAMP:
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
			break;
		case Image::WRAP_MODE_REPEAT:
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
			break;
	}
	unbind();
}
