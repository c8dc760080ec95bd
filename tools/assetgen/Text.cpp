// Glyph rendering: FreeType's anti-aliased coverage bitmaps, composited onto the canvas, with
// the outline made by FreeType's stroker so that light text stays readable on any background.
#include "Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>

namespace AssetGen {

struct Fonts::Impl {
	FT_Library library = nullptr;
	FT_Face regular = nullptr;
	FT_Face bold = nullptr;
	FT_Stroker stroker = nullptr;
};

Fonts::Fonts(const std::string &folder) : impl(std::make_unique<Impl>()) {
	if (FT_Init_FreeType(&impl->library) != 0) return;
	if (FT_New_Face(impl->library, (folder + "/DejaVuSans.ttf").c_str(), 0, &impl->regular) != 0) impl->regular = nullptr;
	if (FT_New_Face(impl->library, (folder + "/DejaVuSans-Bold.ttf").c_str(), 0, &impl->bold) != 0) impl->bold = nullptr;
	FT_Stroker_New(impl->library, &impl->stroker);
}

Fonts::~Fonts() {
	if (impl->stroker != nullptr) FT_Stroker_Done(impl->stroker);
	if (impl->regular != nullptr) FT_Done_Face(impl->regular);
	if (impl->bold != nullptr) FT_Done_Face(impl->bold);
	if (impl->library != nullptr) FT_Done_FreeType(impl->library);
}

bool Fonts::ok() const { return impl->regular != nullptr && impl->bold != nullptr && impl->stroker != nullptr; }

namespace {

// Composites an 8-bit coverage bitmap with its top-left corner at pixel (left, top).
void blitCoverage(Canvas &canvas, const FT_Bitmap &bitmap, int left, int top, Rgba colour) {
	for (unsigned row = 0; row < bitmap.rows; row++) {
		for (unsigned col = 0; col < bitmap.width; col++) {
			const unsigned char v = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col];
			if (v != 0) canvas.blendPixel(left + static_cast<int>(col), top + static_cast<int>(row), colour, v / 255.0f);
		}
	}
}

// Lays out the text: loads each glyph into the face's slot and calls visit(penX) with its
// kerned pen position in pixels; returns the advance of the whole text.
template <class Visit>
float layOut(FT_Face face, const std::string &text, float penX, Visit visit) {
	float x = penX;
	FT_UInt previous = 0;
	for (const char ch : text) {
		const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(ch));
		if (previous != 0 && FT_HAS_KERNING(face)) {
			FT_Vector kern;
			FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern);
			x += static_cast<float>(kern.x) / 64.0f;
		}
		previous = index;
		if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) != 0) continue;
		visit(x);
		x += static_cast<float>(face->glyph->advance.x) / 64.0f;
	}
	return x - penX;
}

// One pass over the text: each glyph at its pen position, optionally stroked.
void drawPass(Canvas &canvas, FT_Face face, FT_Stroker stroker, const std::string &text, float penX, float baseline, float strokePixels,
              Rgba colour) {
	layOut(face, text, penX, [&](float x) {
		FT_Glyph glyph;
		if (FT_Get_Glyph(face->glyph, &glyph) != 0) return;
		if (strokePixels > 0) {
			FT_Stroker_Set(stroker, static_cast<FT_Fixed>(strokePixels * 64.0f), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
			FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
		}
		// Sub-pixel pen positions keep the spacing identical at every scale.
		const float fx = std::floor(x);
		FT_Vector origin{static_cast<FT_Pos>((x - fx) * 64.0f), 0};
		if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
			auto *bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
			blitCoverage(canvas, bitmapGlyph->bitmap, static_cast<int>(fx) + bitmapGlyph->left,
			             static_cast<int>(std::lround(baseline)) - bitmapGlyph->top, colour);
		}
		FT_Done_Glyph(glyph);
	});
}

float advance(FT_Face face, const std::string &text) {
	return layOut(face, text, 0, [](float) {});
}

}  // namespace

float Fonts::measure(const std::string &text, float size, bool bold) {
	FT_Face face = bold ? impl->bold : impl->regular;
	FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(size * 16)));
	return advance(face, text) / 16.0f;
}

void Fonts::drawCentred(Canvas &canvas, const std::string &text, float cx, float cy, const Style &style) {
	FT_Face face = style.bold ? impl->bold : impl->regular;
	const float scale = static_cast<float>(canvas.getScale());
	FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(style.size * scale)));
	const float width = advance(face, text);
	// A capital's height in DejaVu is 0.729 of the em.
	const float capHeight = 0.729f * style.size * scale;
	const float penX = cx * scale - width * 0.5f;
	const float baseline = cy * scale + capHeight * 0.5f;
	if (style.shadow > 0) {
		const float offset = style.shadow * scale;
		drawPass(canvas, face, impl->stroker, text, penX + offset, baseline + offset, style.outline * scale * 1.5f + scale,
		         rgba(0, 0, 0, 0.35f));
	}
	if (style.outline > 0) drawPass(canvas, face, impl->stroker, text, penX, baseline, style.outline * scale, style.outlineColour);
	drawPass(canvas, face, impl->stroker, text, penX, baseline, 0, style.colour);
}

}  // namespace AssetGen
