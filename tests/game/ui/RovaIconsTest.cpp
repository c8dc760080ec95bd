// The icon table against the icon font we ship: FreeType finds a glyph for every icon, and the
// font loaded with the table holds those characters and no others.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "support/HeadlessEngine.h"
#include "ui/RovaIcons.h"

namespace {

const char *const ICON_FONT = "./fonts/fontawesome-webfont.ttf";

}  // namespace

TEST(RovaIcons, FreeTypeHasAGlyphForEveryIconInTheIconFont) {
	FT_Library library;
	ASSERT_EQ(FT_Init_FreeType(&library), 0);
	FT_Face face;
	ASSERT_EQ(FT_New_Face(library, ICON_FONT, 0, &face), 0) << ICON_FONT;
	ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);

	// The two plain characters of the table (the placeholder and the space) are not symbols; every
	// other entry must be a real glyph of the font, not its missing-glyph box.
	int symbols = 0;
	for (char16_t icon : RovaIcons::icons) {
		if (icon == RovaIcons::QUESTION_MARK || icon == RovaIcons::WHITESPACE) continue;
		symbols++;
		EXPECT_NE(FT_Get_Char_Index(face, icon), 0u) << std::hex << "U+" << static_cast<int>(icon);
	}
	EXPECT_EQ(symbols, 21);

	FT_Done_Face(face);
	FT_Done_FreeType(library);
}

TEST(RovaIcons, TheIconFontHoldsExactlyTheTableCharacters) {
	HeadlessEngine headless;
	KlFont *font = headless->getResourceManager()->loadFont("fontawesome-webfont.ttf", "TEST_ICONS", RovaIcons::icons,
	                                                         26, true, 96);
	ASSERT_TRUE(font != nullptr && font->isReady());

	// Same order and no entry dropped: a repeated code point would vanish from the font's list.
	EXPECT_EQ(font->getGlyphs(), RovaIcons::icons);
	ASSERT_EQ(RovaIcons::icons.size(), 23u);
	for (char16_t icon : RovaIcons::icons) EXPECT_TRUE(font->hasGlyph(icon)) << static_cast<int>(icon);

	// Characters the font file has but the table does not name are not in the atlas.
	for (char16_t other : {u'A', u'0', char16_t(0xF000), char16_t(0xF014), char16_t(0xF2BD)})
		EXPECT_FALSE(font->hasGlyph(other)) << static_cast<int>(other);

	// Each symbol is drawn from pixels of its own.
	for (char16_t icon : {RovaIcons::GEAR, RovaIcons::LOCK, RovaIcons::UNLOCK, RovaIcons::USER}) {
		const KlFont::GLYPH_METRICS &metrics = font->getGlyphMetrics(icon);
		EXPECT_EQ(metrics.character, icon);
		EXPECT_GT(metrics.width, 0);
		EXPECT_GT(metrics.rows, 0);
	}
}
