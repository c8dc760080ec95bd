// The image decoder alone, without a renderer: the first half decodes the file with every check
// of the image loader, the second marks the image ready when that worked.
#pragma once

#include "renderer/Image.h"

class DecodedImage : public Image {
public:
	using Image::Image;
	void bind(unsigned int) override {}
	void unbind() override {}

protected:
	void init() override { m_bReady = m_bAsyncReady.load(); }
	void initAsync() override { m_bAsyncReady = loadRawImage(); }
	void destroy() override {}
};
