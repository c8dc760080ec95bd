// A texture packed from small pixel blocks: the glyph cache of every font.
//
// Blocks go in row by row, left to right, with a one-pixel transparent gap around each so that
// linear filtering never bleeds a neighbour in. The pixels live in an in-memory image, which
// `init` uploads as a texture once every block is in. The image is unmanaged and owned here.
#pragma once

#include "Color.h"
#include "Vectors.h"
#include "resources/Resource.h"

class Image;

class TextureAtlas : public Resource {
public:
	TextureAtlas(int width = 512, int height = 512);
	~TextureAtlas() override;

	// Copies a w x h block of colours (row by row) into the next free spot, optionally mirrored,
	// and returns its top-left corner; (0, 0) when it is refused.
	Vector2 put(int width, int height, bool flipHorizontal, bool flipVertical, const Color *pixels);

	Image *getAtlasImage() const { return m_atlasImage; }
	int getWidth() const { return m_iWidth; }
	int getHeight() const { return m_iHeight; }

protected:
	void init() override;
	void initAsync() override;
	void destroy() override;

private:
	int m_iPadding = 1;
	int m_iWidth;
	int m_iHeight;
	Image *m_atlasImage = nullptr;

	int m_iCurX;
	int m_iCurY;
	int m_iMaxHeight = 0;
};
