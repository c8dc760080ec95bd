// Font rendering: FreeType glyphs into a texture atlas, metrics, measuring and drawing text.
#include "resources/KlFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "renderer/Image.h"
#include "renderer/VertexArrayObject.h"
#include "resources/ResourceManager.h"
#include "resources/TextureAtlas.h"

// Renders the characters of a font file into one texture and draws text as textured quads cut from
// it. The constructor only gathers the character list; init then renders each entry into the
// atlas, stores its metrics, loads the atlas and marks the font ready. Measuring and drawing both
// read those metrics through getGlyphMetrics, so the measured width is the distance the pen
// travels. A character added after init shows up once the font is reloaded: destroy drops the
// atlas and the metrics but keeps the list. All fonts fill the same vertex array, one text at a
// time.
ConVar r_drawstring_max_string_length("r_drawstring_max_string_length", 65536, FCVAR_CHEAT,
                                      "maximum number of characters per call, sanity/memory buffer limit");
ConVar r_debug_drawstring_unbind("r_debug_drawstring_unbind", false, FCVAR_NONE);

namespace {

constexpr char16_t UNKNOWN_CHAR = u'?';

// One array for the text of every font, reused so that drawing text allocates nothing once it
// has grown. It is never loaded: the renderer draws it from its lists.
VertexArrayObject &sharedTextVAO() {
	static VertexArrayObject vao(Graphics::PRIMITIVE_QUADS, Graphics::USAGE_STATIC, false);
	return vao;
}

// The atlas grows with the resolution, so that high-DPI glyphs still fit, and with the glyphs'
// pixel size times their number, so that a large font keeps every glyph.
int atlasSizeFor(int dpi, int fontSize, size_t numGlyphs) {
	int size = 2048;
	if (dpi <= 96)
		size = 512;
	else if (dpi <= 192)
		size = 1024;
	// One em in pixels (a point is 1/72 inch) plus 2 pixels of room, taken as a square cell. For
	// 223 glyphs of size 64 at 96 DPI a cell is about 87.3 pixels and the side about 1304, so the
	// start size of 512 doubles to 2048. Growth stops at 8192 even when the side is larger.
	const double cell = static_cast<double>(fontSize) * dpi / 72.0 + 2.0;
	const double side = std::sqrt(static_cast<double>(numGlyphs)) * cell;
	while (size < 8192 && size < side) size *= 2;
	return size;
}

// The characters 32 to 254.
std::vector<char16_t> defaultCharacters() {
	std::vector<char16_t> characters;
	for (int c = 32; c < 255; c++) characters.push_back(static_cast<char16_t>(c));
	return characters;
}

}  // namespace

KlFont::KlFont(std::string filepath, int fontSize, bool antialiasing, int fontDPI)
    : KlFont(std::move(filepath), defaultCharacters(), fontSize, antialiasing, fontDPI) {}

KlFont::KlFont(std::string filepath, const std::vector<char16_t> &characters, int fontSize, bool antialiasing, int fontDPI)
    : Resource(std::move(filepath)), m_iFontSize(fontSize), m_bAntialiasing(antialiasing), m_iFontDPI(fontDPI) {
	for (char16_t c : characters) addGlyph(c);

	// The last resort when not even "?" has metrics. Its rows stay 0, so its quad has no height
	// and draws nothing, yet the pen still moves 10 pixels.
	m_errorGlyph.character = UNKNOWN_CHAR;
	m_errorGlyph.sizePixelsX = 1;
	m_errorGlyph.sizePixelsY = 1;
	m_errorGlyph.top = 10;
	m_errorGlyph.width = 10;
	m_errorGlyph.advance_x = 10.0f;
}

KlFont::~KlFont() { destroy(); }

bool KlFont::addGlyph(char16_t character) {
	if (character < 32 || m_vGlyphExistence.count(character) != 0) return false;
	m_vGlyphs.push_back(character);
	m_vGlyphExistence[character] = true;
	return true;
}

bool KlFont::hasGlyph(char16_t character) const { return m_vGlyphExistence.count(character) != 0; }

const KlFont::GLYPH_METRICS &KlFont::getGlyphMetrics(char16_t character) const {
	auto it = m_vGlyphMetrics.find(character);
	if (it != m_vGlyphMetrics.end()) return it->second;

	it = m_vGlyphMetrics.find(UNKNOWN_CHAR);
	if (it != m_vGlyphMetrics.end()) return it->second;

	Engine::debugLog("Font Error: Missing default backup glyph (UNKNOWN_CHAR)!\n");
	return m_errorGlyph;
}

// ---- loading ------------------------------------------------------------------------------------

void KlFont::initAsync() { m_bAsyncReady = true; }

void KlFont::init() {
	Engine::debugLog("Resource Manager: Loading %s\n", m_sFilePath.c_str());

	FT_Library library;
	// The early returns below leave m_bReady unset, so measuring keeps returning 1.0 and
	// drawString does nothing. What FreeType has opened so far is closed first, the face before
	// its library.
	if (FT_Init_FreeType(&library) != 0) {
		Engine::showMessageError("Font Error", "FT_Init_FreeType() failed!");
		return;
	}

	FT_Face face;
	if (FT_New_Face(library, m_sFilePath.c_str(), 0, &face) != 0) {
		Engine::showMessageError("Font Error", "Couldn't load font file!\nFT_New_Face() failed.");
		FT_Done_FreeType(library);
		return;
	}

	if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
		Engine::showMessageError("Font Error", "FT_Select_Charmap() failed!");
		FT_Done_Face(face);
		FT_Done_FreeType(library);
		return;
	}

	// 26.6 fixed point.
	FT_Set_Char_Size(face, m_iFontSize * 64, m_iFontSize * 64, static_cast<FT_UInt>(m_iFontDPI), static_cast<FT_UInt>(m_iFontDPI));

	const int atlasSize = atlasSizeFor(m_iFontDPI, m_iFontSize, m_vGlyphs.size());
	ResourceManager *rm = engine->getResourceManager();
	// The request keeps the atlas out of the manager's list, because the font owns it and deletes
	// it in destroy. createTextureAtlas uses the request up, which is why a second one precedes
	// loadResource below.
	rm->requestNextLoadUnmanaged();
	m_textureAtlas = rm->createTextureAtlas(atlasSize, atlasSize);

	// The result can be ignored: a character that failed has no metrics, so getGlyphMetrics
	// answers with those of "?". The glyphs go in before the atlas is loaded, so the load sees the
	// finished pixels.
	for (char16_t character : m_vGlyphs) renderGlyph(face, character);

	FT_Done_Face(face);
	FT_Done_FreeType(library);

	rm->requestNextLoadUnmanaged();
	rm->loadResource(m_textureAtlas, true);

	if (Image *atlasImage = m_textureAtlas->getAtlasImage())
		atlasImage->setFilterMode(m_bAntialiasing ? Image::FILTER_MODE_LINEAR : Image::FILTER_MODE_NONE);

	// Codes below 32 are never on the list and fall back to "?", so the height is at least the top
	// of "?", or 10 from the error glyph in a font without it. A reload also overwrites a value
	// given to setHeight.
	m_fHeight = 0.0f;
	for (int c = 0; c < 128; c++) m_fHeight = std::max(m_fHeight, static_cast<float>(getGlyphMetrics(static_cast<char16_t>(c)).top));

	m_bReady = true;
}

bool KlFont::renderGlyph(void *facePointer, char16_t character) {
	FT_Face face = static_cast<FT_Face>(facePointer);

	// FreeType returns index 0 for a character the face lacks, and that index is the font's
	// missing-glyph shape. Such a character still gets metrics of its own and does not fall back
	// to "?".
	if (FT_Load_Glyph(face, FT_Get_Char_Index(face, character), m_bAntialiasing ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO) != 0) {
		Engine::debugLog("Font Error: FT_Load_Glyph() failed!\n");
		return false;
	}

	FT_Glyph glyph;
	if (FT_Get_Glyph(face->glyph, &glyph) != 0) {
		Engine::debugLog("Font Error: FT_Get_Glyph() failed!\n");
		return false;
	}

	// The last argument has FreeType free the original glyph and put the bitmap glyph in its
	// place. On failure the original remains, so it must be freed here.
	if (FT_Glyph_To_Bitmap(&glyph, m_bAntialiasing ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO, nullptr, 1) != 0) {
		Engine::debugLog("Font error: FT_Glyph_To_Bitmap() failed!\n");
		FT_Done_Glyph(glyph);
		return false;
	}

	const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
	const FT_Bitmap &bitmap = bitmapGlyph->bitmap;
	const int width = static_cast<int>(bitmap.width);
	const int rows = static_cast<int>(bitmap.rows);

	GLYPH_METRICS metrics;
	metrics.character = character;

	// A space has no pixels: it takes no room in the atlas but still gets metrics, as its advance
	// moves the pen.
	if (width > 0 && rows > 0) {
		// White pixels whose alpha is the coverage, built bottom-up; the atlas turns the block
		// upright again.
		std::vector<Color> block(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
		for (int t = 0; t < rows; t++) {
			Color *blockRow = &block[static_cast<size_t>(rows - 1 - t) * static_cast<size_t>(width)];
			for (int i = 0; i < width; i++) {
				int alpha = 0;
				if (m_bAntialiasing) {
					// Rows are pitch bytes apart, which is the width for every grey bitmap
					// FreeType makes; a padded one still reads right.
					const int stride = bitmap.pitch > 0 ? bitmap.pitch : width;
					alpha = bitmap.buffer[i + stride * t];
				} else if (bitmap.pitch > 0) {
					// One bit per pixel, the leftmost in the highest bit: pixel 10 is in byte 1
					// under the mask 0x80 >> 2, which is 0x20.
					const unsigned char bits = bitmap.buffer[t * bitmap.pitch + i / 8];
					alpha = (bits & (0x80 >> (i % 8))) != 0 ? 255 : 0;
				}
				blockRow[i] = COLOR(alpha, 255, 255, 255);
			}
		}

		const Vector2 position = m_textureAtlas->put(width, rows, false, true, block.data());
		metrics.uvPixelsX = static_cast<unsigned int>(position.x);
		metrics.uvPixelsY = static_cast<unsigned int>(position.y);
	}

	metrics.sizePixelsX = static_cast<unsigned int>(width);
	metrics.sizePixelsY = static_cast<unsigned int>(rows);
	metrics.left = bitmapGlyph->left;
	metrics.top = bitmapGlyph->top;
	metrics.width = width;
	metrics.rows = rows;
	// The advance is in 1/64 pixel, and the shift drops the fraction: 688 is 10.75 pixels and
	// becomes 10.
	metrics.advance_x = static_cast<float>(face->glyph->advance.x >> 6);
	m_vGlyphMetrics[character] = metrics;

	FT_Done_Glyph(glyph);
	return true;
}

void KlFont::destroy() {
	// Both release and the destructor come through here, so the pointer is cleared to make a
	// second delete harmless.
	delete m_textureAtlas;
	m_textureAtlas = nullptr;
	m_vGlyphMetrics.clear();
	m_fHeight = 1.0f;
}

// ---- measuring and drawing ------------------------------------------------------------------------

float KlFont::getStringWidth(const EngineString &text) const {
	if (!isReady()) return 1.0f;

	float width = 0.0f;
	const char16_t *units = text.wc_str();
	for (int i = 0; i < text.length(); i++) width += getGlyphMetrics(units[i]).advance_x;
	return width;
}

float KlFont::getStringHeight(const EngineString &text) const {
	if (!isReady()) return 1.0f;

	float height = 0.0f;
	const char16_t *units = text.wc_str();
	for (int i = 0; i < text.length(); i++) height += static_cast<float>(getGlyphMetrics(units[i]).top);
	return height;
}

// The pen starts on the baseline; y grows downwards, so a glyph's top row sits at -top.
void KlFont::buildGlyphGeometry(char16_t character, float &penX, VertexArrayObject *vao) const {
	const GLYPH_METRICS &m = getGlyphMetrics(character);
	const Image *atlasImage = m_textureAtlas != nullptr ? m_textureAtlas->getAtlasImage() : nullptr;
	const float atlasWidth = atlasImage != nullptr ? static_cast<float>(atlasImage->getWidth()) : 1.0f;
	const float atlasHeight = atlasImage != nullptr ? static_cast<float>(atlasImage->getHeight()) : 1.0f;

	const float xLeft = static_cast<float>(m.left) + penX;
	const float xRight = xLeft + static_cast<float>(m.width);
	// With a top of 12 and 15 rows the quad runs from -12 to 3, which leaves three rows below the
	// baseline.
	const float yTop = static_cast<float>(-m.top);
	const float yBottom = static_cast<float>(m.rows - m.top);

	const float uLeft = static_cast<float>(m.uvPixelsX) / atlasWidth;
	const float vTop = static_cast<float>(m.uvPixelsY) / atlasHeight;
	const float uRight = uLeft + static_cast<float>(m.sizePixelsX) / atlasWidth;
	const float vBottom = vTop + static_cast<float>(m.sizePixelsY) / atlasHeight;

	// The corners go round from top left by way of bottom left. Each texture coordinate is added
	// along with its vertex, since the two lists are matched by index.
	vao->addTexcoord(uLeft, vTop, 0);
	vao->addVertex(xLeft, yTop, 0.0f);
	vao->addTexcoord(uLeft, vBottom, 0);
	vao->addVertex(xLeft, yBottom, 0.0f);
	vao->addTexcoord(uRight, vBottom, 0);
	vao->addVertex(xRight, yBottom, 0.0f);
	vao->addTexcoord(uRight, vTop, 0);
	vao->addVertex(xRight, yTop, 0.0f);

	penX += m.advance_x;
}

void KlFont::drawString(Graphics *g, const EngineString &text) {
	if (!isReady()) return;

	Image *atlasImage = m_textureAtlas->getAtlasImage();
	atlasImage->bind(0);

	VertexArrayObject &vao = sharedTextVAO();
	vao.clear();

	const int maxLength = r_drawstring_max_string_length.getInt();
	const int count = maxLength > 0 ? std::min(text.length(), maxLength) : 0;
	const char16_t *units = text.wc_str();
	float penX = 0.0f;
	for (int i = 0; i < count; i++) buildGlyphGeometry(units[i], penX, &vao);

	// The next drawString refills this same array, so the renderer must be finished with the lists
	// when drawVAO returns.
	g->drawVAO(&vao);

	if (r_debug_drawstring_unbind.getBool()) atlasImage->unbind();
}

void KlFont::drawTextureAtlas(Graphics *g) {
	if (m_textureAtlas == nullptr || m_textureAtlas->getAtlasImage() == nullptr) return;

	g->pushTransform();
	g->translate(static_cast<float>(m_textureAtlas->getWidth() / 2 + 50), static_cast<float>(m_textureAtlas->getHeight() / 2 + 50));
	g->drawImage(m_textureAtlas->getAtlasImage());
	g->popTransform();
}
