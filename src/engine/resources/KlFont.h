// The engine's text font.
//
// A font renders a fixed list of characters with FreeType at one size and resolution into one
// texture atlas, keeps the metrics of each character, measures text, and draws text as one
// textured quad per character in a single draw call. Every piece of text on screen goes through
// here: the renderers' drawString calls KlFont::drawString.
//
// Everything, FreeType included, runs on the main thread: the asynchronous half has no work.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "EngineString.h"
#include "resources/Resource.h"

class Graphics;
class TextureAtlas;
class VertexArrayObject;

class KlFont : public Resource {
public:
	struct GLYPH_METRICS {
		char16_t character = 0;
		// The glyph's block in the atlas; (0, 0) for a glyph without pixels.
		unsigned int uvPixelsX = 0, uvPixelsY = 0;
		unsigned int sizePixelsX = 0, sizePixelsY = 0;
		// From the pen to the bitmap's left edge, and from the baseline up to its top row.
		int left = 0, top = 0;
		int width = 0, rows = 0;
		// Pen advance in whole pixels.
		float advance_x = 0.0f;
	};

	// The characters 32 to 254.
	KlFont(std::string filepath, int fontSize = 16, bool antialiasing = true, int fontDPI = 96);
	// The given characters, in order; duplicates and control characters are dropped.
	KlFont(std::string filepath, const std::vector<char16_t> &characters, int fontSize = 16, bool antialiasing = true,
	       int fontDPI = 96);
	~KlFont() override;

	// Adds a character for the next init; false when it is present already or below 32.
	bool addGlyph(char16_t character);
	bool hasGlyph(char16_t character) const;
	// The character's metrics, else those of "?", else a fixed error glyph.
	const GLYPH_METRICS &getGlyphMetrics(char16_t character) const;

	// Both are 1.0 while the font is not ready.
	float getStringWidth(const EngineString &text) const;
	float getStringHeight(const EngineString &text) const;
	// The tallest top of the ASCII characters; 1.0 until loaded.
	float getHeight() const { return m_fHeight; }

	// Called by the renderers' drawString, which set the colour and transform and check that the
	// font is ready and the text not empty.
	void drawString(Graphics *g, const EngineString &text);
	// Appends one character's quad at the pen and advances the pen.
	void buildGlyphGeometry(char16_t character, float &penX, VertexArrayObject *vao) const;
	// Debug view of the whole atlas.
	void drawTextureAtlas(Graphics *g);

	int getSize() const { return m_iFontSize; }
	int getDPI() const { return m_iFontDPI; }
	// The DPI the next load renders at; a reload applies it.
	void setDPI(int fontDPI) { m_iFontDPI = fontDPI; }
	// Replaces the height the load measured, for a font whose characters are not letters.
	void setHeight(float height) { m_fHeight = height; }
	bool isAntialiased() const { return m_bAntialiasing; }
	TextureAtlas *getTextureAtlas() const { return m_textureAtlas; }
	const std::vector<char16_t> &getGlyphs() const { return m_vGlyphs; }

protected:
	void init() override;
	void initAsync() override;
	void destroy() override;

private:
	// Renders one character into the atlas and stores its metrics; false when FreeType failed.
	bool renderGlyph(void *face, char16_t character);

	int m_iFontSize;
	bool m_bAntialiasing;
	int m_iFontDPI;

	TextureAtlas *m_textureAtlas = nullptr;

	std::vector<char16_t> m_vGlyphs;
	std::unordered_map<char16_t, bool> m_vGlyphExistence;
	std::unordered_map<char16_t, GLYPH_METRICS> m_vGlyphMetrics;

	float m_fHeight = 1.0f;

	GLYPH_METRICS m_errorGlyph;
};
