// The row-by-row block packer behind the font glyph caches.
#include "resources/TextureAtlas.h"

#include <algorithm>

#include "Engine.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"

TextureAtlas::TextureAtlas(int width, int height) : Resource(), m_iWidth(width), m_iHeight(height) {
	m_iCurX = m_iPadding;
	m_iCurY = m_iPadding;

	ResourceManager *rm = engine != nullptr ? engine->getResourceManager() : nullptr;
	if (rm != nullptr) {
		// The request is one-shot, so it stands right before the create call it is meant for. An
		// unmanaged image belongs to this atlas alone, which is why `destroy` deletes it directly.
		rm->requestNextLoadUnmanaged();
		m_atlasImage = rm->createImage(static_cast<unsigned int>(width), static_cast<unsigned int>(height), false, false);
	}
}

TextureAtlas::~TextureAtlas() { destroy(); }

void TextureAtlas::init() {
	if (m_atlasImage != nullptr && engine != nullptr) {
		ResourceManager *rm = engine->getResourceManager();
		// Loading goes through the same one-shot rule as creating, so the image has to be marked
		// unmanaged a second time.
		rm->requestNextLoadUnmanaged();
		rm->loadResource(m_atlasImage, true);
	}
	m_bReady = true;
}

void TextureAtlas::initAsync() { m_bAsyncReady = true; }

void TextureAtlas::destroy() {
	delete m_atlasImage;
	// Lets a second run, such as the one from the destructor, delete nothing.
	m_atlasImage = nullptr;
}

Vector2 TextureAtlas::put(int width, int height, bool flipHorizontal, bool flipVertical, const Color *pixels) {
	if (width <= 0 || height <= 0) return Vector2(0, 0);

	const auto refuse = [width, height]() {
		Engine::debugLog("TextureAtlas::put( %i, %i ) WARNING: Out of bounds / impossible fit!\n", width, height);
		return Vector2(0, 0);
	};

	// Checked before the cursor moves. With padding 1, a 512-wide atlas takes blocks of up to 510
	// columns, and the height is measured from the top of the current row.
	if (width > m_iWidth - 2 * m_iPadding || height > m_iHeight - m_iCurY - m_iPadding) return refuse();

	if (m_atlasImage == nullptr) {
		Engine::debugLog("TextureAtlas::put() ERROR: m_atlasImage == NULL!\n");
		return Vector2(0, 0);
	}
	if (pixels == nullptr) {
		Engine::debugLog("TextureAtlas::put() ERROR: pixels == NULL!\n");
		return Vector2(0, 0);
	}

	// Start a new row when the block does not fit beside the last one; a row is as tall as its
	// tallest block.
	if (m_iCurX + width + m_iPadding > m_iWidth) {
		m_iCurX = m_iPadding;
		// With padding 1 and a first row whose tallest block is 20 high, the next row starts at 1
		// + 1 + 20 = 22.
		m_iCurY += m_iPadding + m_iMaxHeight;
		m_iMaxHeight = height;
	} else {
		m_iMaxHeight = std::max(m_iMaxHeight, height);
	}

	if (m_iCurY + height + m_iPadding > m_iHeight) return refuse();

	for (int row = 0; row < height; row++) {
		const int sourceRow = flipVertical ? height - 1 - row : row;
		for (int column = 0; column < width; column++) {
			// A flip changes only which source pixel is read: at width 4, target column 0 takes
			// source column 3.
			const int sourceColumn = flipHorizontal ? width - 1 - column : column;
			m_atlasImage->setPixel(m_iCurX + column, m_iCurY + row, pixels[sourceRow * width + sourceColumn]);
		}
	}

	const Vector2 position(static_cast<float>(m_iCurX), static_cast<float>(m_iCurY));
	m_iCurX += width + m_iPadding;
	return position;
}
