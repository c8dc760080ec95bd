// Fonts on the headless engine: FreeType glyphs of the bundled DejaVu fonts into the atlas, their
// metrics, measuring text and the quads a text is drawn with.
#include <gtest/gtest.h>

#include <algorithm>

#include "ConVar.h"
#include "platform/MessageBoxSink.h"
#include "renderer/NullGraphicsInterface.h"
#include "renderer/Image.h"
#include "renderer/VertexArrayObject.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "resources/TextureAtlas.h"
#include "support/HeadlessEngine.h"
#include "support/LogCapture.h"

namespace {

// Checks font loading, glyph lookup, text measuring and quad building against FreeType output from
// real font files. The fixture owns a headless engine and borrows its resource manager, which
// makes most of the fonts; the character-list test builds its fonts directly and leaves them
// unloaded. Expected sizes and positions are largely computed from the font's own glyph metrics,
// so measuring and geometry are tested for agreement with those metrics rather than against fixed
// pixel values. Tests that change console variables must set them back.
class KlFontTest : public ::testing::Test {
protected:
	// The sink is shared between tests, and the missing-file test expects exactly one box, so
	// leftovers are removed first.
	void SetUp() override { MessageBoxSink::clear(); }

	// The static counter gives each call a new resource name, so a second load with another size
	// or DPI cannot collide with an earlier font by name.
	KlFont *load(int size = 16, bool antialiasing = true, int dpi = 96, const char *file = "DejaVuSans.ttf") {
		static int counter = 0;
		return rm->loadFont(file, EngineString::format("TEST_FONT_%i", counter++), size, antialiasing, dpi);
	}

	// Must stay declared above rm: members are initialised in declaration order and rm is read
	// from this engine.
	HeadlessEngine headless;
	ResourceManager *rm = headless->getResourceManager();
};

TEST_F(KlFontTest, CharacterListsKeepOrderAndDropControlsAndRepeats) {
	KlFont byDefault("./fonts/DejaVuSans.ttf");
	// The default list runs from 32 to 254 inclusive, which is 254 - 32 + 1 = 223 characters; 255
	// is just outside it.
	ASSERT_EQ(byDefault.getGlyphs().size(), 223u);
	EXPECT_EQ(byDefault.getGlyphs().front(), u' ');
	EXPECT_EQ(byDefault.getGlyphs().back(), char16_t(254));
	EXPECT_FALSE(byDefault.hasGlyph(char16_t(255)));

	// Traced in order: b is kept, 0 and 31 are dropped as controls, a is kept, the second b is
	// dropped, U+4E00 is kept and the last a is dropped. The first occurrence decides the
	// position.
	KlFont listed("./fonts/DejaVuSans.ttf", {u'b', 0, 31, u'a', u'b', u'\u4E00', u'a'});
	EXPECT_EQ(listed.getGlyphs(), (std::vector<char16_t>{u'b', u'a', u'\u4E00'}));
	// The result tells whether the list grew: a is a repeat and newline (10) is a control, so both
	// are refused.
	EXPECT_FALSE(listed.addGlyph(u'a'));
	EXPECT_FALSE(listed.addGlyph(u'\n'));
	EXPECT_TRUE(listed.addGlyph(u'c'));
	EXPECT_TRUE(listed.hasGlyph(u'c'));
}

TEST_F(KlFontTest, TheAtlasGrowsWithTheResolution) {
	struct Case {
		int dpi;
		// The side doubles just past 96 and 192 DPI, and the limits themselves still belong to the
		// smaller atlas: 96 gives 512, 97 gives 1024.
		int atlasSize;
	} cases[] = {{72, 512}, {96, 512}, {97, 1024}, {192, 1024}, {193, 2048}};
	for (const Case &c : cases) {
		KlFont *font = load(8, true, c.dpi);
		ASSERT_TRUE(font->isReady()) << c.dpi;
		EXPECT_EQ(font->getDPI(), c.dpi);
		EXPECT_EQ(font->getTextureAtlas()->getWidth(), c.atlasSize) << c.dpi;
		EXPECT_EQ(font->getTextureAtlas()->getAtlasImage()->getHeight(), c.atlasSize) << c.dpi;
		EXPECT_TRUE(font->getTextureAtlas()->getAtlasImage()->isReady());
	}
}

TEST_F(KlFontTest, MeasuresTextBySumsOfAdvancesAndTops) {
	KlFont *font = load();
	ASSERT_TRUE(font->isReady());

	const KlFont::GLYPH_METRICS &h = font->getGlyphMetrics(u'H');
	const KlFont::GLYPH_METRICS &i = font->getGlyphMetrics(u'i');
	EXPECT_GT(h.advance_x, 0.0f);
	EXPECT_EQ(h.advance_x, static_cast<float>(static_cast<int>(h.advance_x)));  // whole pixels
	// Sums of small whole numbers are exact in float, so widths are compared for equality without
	// a tolerance.
	EXPECT_EQ(font->getStringWidth("Hi"), h.advance_x + i.advance_x);
	EXPECT_EQ(font->getStringWidth("HiH"), 2 * h.advance_x + i.advance_x);
	// String height adds up the tops of the characters instead of taking the largest, unlike
	// getHeight() below.
	EXPECT_EQ(font->getStringHeight("Hi"), static_cast<float>(h.top + i.top));
	EXPECT_EQ(font->getStringWidth(""), 0.0f);
	EXPECT_EQ(font->getStringHeight(""), 0.0f);

	// 16 pt at 96 DPI is about 21 pixels: capitals stand some 15 above the baseline.
	EXPECT_GT(h.top, 12);
	EXPECT_LT(h.top, 20);

	// The height is the tallest top of the ASCII characters.
	int tallest = 0;
	// Codes without a glyph of their own, such as the controls, resolve to the question mark's
	// metrics, which are part of the maximum anyway.
	for (int c = 0; c < 128; c++) tallest = std::max(tallest, font->getGlyphMetrics(static_cast<char16_t>(c)).top);
	EXPECT_EQ(font->getHeight(), static_cast<float>(tallest));
	EXPECT_GE(font->getHeight(), static_cast<float>(h.top));
}

TEST_F(KlFontTest, SpaceAdvancesWithoutPixelsAndUnknownCharactersAreQuestionMarks) {
	KlFont *font = load();
	ASSERT_TRUE(font->isReady());

	const KlFont::GLYPH_METRICS &space = font->getGlyphMetrics(u' ');
	EXPECT_EQ(space.character, u' ');
	// A space has no bitmap, so its atlas position and size stay zero and only the advance moves
	// the pen.
	EXPECT_EQ(space.uvPixelsX, 0u);
	EXPECT_EQ(space.uvPixelsY, 0u);
	EXPECT_EQ(space.sizePixelsX, 0u);
	EXPECT_EQ(space.sizePixelsY, 0u);
	EXPECT_GT(space.advance_x, 0.0f);

	const KlFont::GLYPH_METRICS &question = font->getGlyphMetrics(u'?');
	// Addresses are compared: the fallback hands out the stored question mark entry itself, not a
	// lookalike.
	EXPECT_EQ(&font->getGlyphMetrics(u'\u4E00'), &question);
	EXPECT_EQ(font->getStringWidth(EngineString(u"\u4E00\u4E01")), 2 * question.advance_x);
}

TEST_F(KlFontTest, WithoutAQuestionMarkTheErrorGlyphStandsIn) {
	// With only A in the list, looking up B misses twice: first B itself, then its question mark
	// fallback.
	KlFont *font = rm->loadFont("DejaVuSans.ttf", "NO_QUESTION_MARK", std::vector<char16_t>{u'A'}, 16, true, 96);
	ASSERT_TRUE(font->isReady());
	// Capturing starts before the lookup because the message is logged by the lookup, not by the
	// load.
	LogCapture log;
	const KlFont::GLYPH_METRICS &error = font->getGlyphMetrics(u'B');
	EXPECT_TRUE(log.contains("Font Error: Missing default backup glyph (UNKNOWN_CHAR)!\n"));
	EXPECT_EQ(error.character, u'?');
	EXPECT_EQ(error.advance_x, 10.0f);
	EXPECT_EQ(error.top, 10);
	EXPECT_EQ(error.sizePixelsX, 1u);
	// Measuring uses the same fallback, so B adds the error glyph's advance of 10.
	EXPECT_EQ(font->getStringWidth("AB"), font->getGlyphMetrics(u'A').advance_x + 10.0f);
}

// The atlas holds white pixels whose alpha is the glyph's coverage, upright: the top bar of a "T"
// is the top of its block.
TEST_F(KlFontTest, GlyphsAreUprightCoverageInTheAtlas) {
	struct Case {
		bool antialiasing;
		Image::FILTER_MODE filter;
	} cases[] = {{true, Image::FILTER_MODE_LINEAR}, {false, Image::FILTER_MODE_NONE}};
	for (const Case &c : cases) {
		KlFont *font = load(24, c.antialiasing);
		ASSERT_TRUE(font->isReady());
		Image *atlas = font->getTextureAtlas()->getAtlasImage();
		EXPECT_EQ(atlas->getFilterMode(), c.filter);

		const KlFont::GLYPH_METRICS &t = font->getGlyphMetrics(u'T');
		// The row comparison below needs a T wide and tall enough for its bar and stem to differ
		// clearly.
		ASSERT_GT(t.width, 4);
		ASSERT_GT(t.rows, 4);
		EXPECT_EQ(t.sizePixelsX, static_cast<unsigned int>(t.width));
		EXPECT_GE(t.uvPixelsX, 1u);
		EXPECT_GE(t.uvPixelsY, 1u);

		// Sums the alpha of one row of the T's block, counted from the block's top, and checks on
		// the way that colour is white even where alpha is 0.
		const auto rowCoverage = [&](int row) {
			int sum = 0;
			for (int x = 0; x < t.width; x++) {
				const Color pixel = atlas->getPixel(static_cast<int>(t.uvPixelsX) + x, static_cast<int>(t.uvPixelsY) + row);
				EXPECT_EQ(pixel & 0x00ffffffu, 0x00ffffffu);
				const int alpha = COLOR_GET_Ai(pixel);
				if (!c.antialiasing) {
					EXPECT_TRUE(alpha == 0 || alpha == 255) << alpha;
				}
				sum += alpha;
			}
			return sum;
		};
		const int top = rowCoverage(0);
		const int bottom = rowCoverage(t.rows - 1);
		// The bar spans the width while the last row holds only the stem. With a bar of 14 full
		// pixels and a stem of 2, the sums are 3570 and 510, and 3570 > 1530. A flipped glyph
		// would swap them.
		EXPECT_GT(top, 3 * bottom) << "antialiasing " << c.antialiasing;
		// Without this, an empty last row would let the comparison above pass for nothing.
		EXPECT_GT(bottom, 0);
	}
}

TEST_F(KlFontTest, EachCharacterIsOneQuadAtThePen) {
	KlFont *font = load();
	ASSERT_TRUE(font->isReady());
	const KlFont::GLYPH_METRICS &a = font->getGlyphMetrics(u'A');
	const KlFont::GLYPH_METRICS &space = font->getGlyphMetrics(u' ');
	// The atlas side for 96 DPI, needed to turn pixel positions into texture coordinates.
	const float atlasSize = 512.0f;

	VertexArrayObject vao(Graphics::PRIMITIVE_QUADS);
	float pen = 0.0f;
	// The pen is passed by reference and moved on by the advance, so the next call starts where
	// this character ended.
	font->buildGlyphGeometry(u' ', pen, &vao);
	EXPECT_EQ(pen, space.advance_x);
	font->buildGlyphGeometry(u'A', pen, &vao);
	EXPECT_EQ(pen, space.advance_x + a.advance_x);

	ASSERT_EQ(vao.getVertices().size(), 8u);
	ASSERT_EQ(vao.getTexcoords().size(), 1u);
	ASSERT_EQ(vao.getTexcoords()[0].size(), 8u);

	const float left = static_cast<float>(a.left) + space.advance_x;
	const float right = left + static_cast<float>(a.width);
	// The baseline is y = 0 and y grows downwards, so a glyph standing 15 above it starts at -15.
	const float top = static_cast<float>(-a.top);
	const float bottom = static_cast<float>(a.rows - a.top);
	const float u0 = static_cast<float>(a.uvPixelsX) / atlasSize, v0 = static_cast<float>(a.uvPixelsY) / atlasSize;
	const float u1 = u0 + static_cast<float>(a.sizePixelsX) / atlasSize, v1 = v0 + static_cast<float>(a.sizePixelsY) / atlasSize;
	// Corners go top left, bottom left, bottom right, top right; the texture coordinates must keep
	// the same order or the glyph would appear twisted.
	const Vector3 corners[4] = {{left, top, 0}, {left, bottom, 0}, {right, bottom, 0}, {right, top, 0}};
	const Vector2 uvs[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
	for (int k = 0; k < 4; k++) {
		// Vertices 0 to 3 belong to the space, so the A starts at index 4.
		EXPECT_EQ(vao.getVertices()[4 + k], corners[k]) << k;
		EXPECT_EQ(vao.getTexcoords()[0][4 + k], uvs[k]) << k;
	}
	// The space's quad is empty, at its own bearing.
	EXPECT_EQ(vao.getVertices()[0].x, vao.getVertices()[2].x);
}

// Counts what drawString hands the renderer.
class VAORecorder : public NullGraphicsInterface {
public:
	void drawVAO(VertexArrayObject *vao) override {
		draws++;
		vertices = vao->getNumVertices();
		hasTexcoords = vao->hasTexcoords();
	}
	int draws = 0;
	// Holds the count of the latest draw only; -1 means nothing was drawn, which differs from a
	// draw without vertices.
	int vertices = -1;
	bool hasTexcoords = false;
};

TEST_F(KlFontTest, ATextIsOneDrawOfFourVerticesACharacterCutAtTheLengthLimit) {
	KlFont *font = load();
	ASSERT_TRUE(font->isReady());
	ConVar *cheats = convar->getConVarByName("sv_cheats");
	ConVar *limit = convar->getConVarByName("r_drawstring_max_string_length");
	ASSERT_NE(limit, nullptr);

	struct Case {
		int limit;
		int draws, vertices;
	} cases[] = {{65536, 1, 40}, {3, 1, 12}, {0, 1, 0}};
	cheats->setValue(1.0f);
	for (const Case &c : cases) {
		limit->setValue(static_cast<float>(c.limit));
		VAORecorder g;
		font->drawString(&g, "0123456789");
		EXPECT_EQ(g.draws, c.draws) << c.limit;
		if (c.vertices > 0) {
			EXPECT_EQ(g.vertices, c.vertices) << c.limit;
			EXPECT_TRUE(g.hasTexcoords);
		}
	}
	// Console variables outlive the test, so the limit is restored while cheats are still on, and
	// cheats are turned off last.
	limit->setValue(65536.0f);
	cheats->setValue(0.0f);
}

TEST_F(KlFontTest, AMissingFileIsAFontErrorAndMeasuresAsOne) {
	KlFont *font = load(16, true, 96, "no-such-font.ttf");
	EXPECT_FALSE(font->isReady());
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].title, "Font Error");
	EXPECT_EQ(boxes[0].message, "Couldn't load font file!\nFT_New_Face() failed.");
	// An unloaded font measures 1 even for empty text, where a loaded one gives 0, so a size alone
	// does not show that loading worked.
	EXPECT_EQ(font->getStringWidth("abc"), 1.0f);
	EXPECT_EQ(font->getStringWidth(""), 1.0f);
	EXPECT_EQ(font->getStringHeight("abc"), 1.0f);
	EXPECT_EQ(font->getHeight(), 1.0f);
	// The font object exists after a failed load but has no atlas, so callers must check before
	// using it.
	EXPECT_EQ(font->getTextureAtlas(), nullptr);
}

TEST_F(KlFontTest, ReloadRendersTheSameCharactersAgain) {
	KlFont *font = rm->loadFont("DejaVuSans.ttf", "RELOAD", std::vector<char16_t>{u'x', u'?'}, 12, true, 96);
	ASSERT_TRUE(font->isReady());
	const float width = font->getStringWidth("x");
	font->addGlyph(u'y');
	rm->reloadResources({font});
	ASSERT_TRUE(font->isReady());
	EXPECT_EQ(font->getStringWidth("x"), width);
	// Had the reload skipped y, both lookups would return the same question mark entry and the
	// addresses would match.
	EXPECT_NE(&font->getGlyphMetrics(u'y'), &font->getGlyphMetrics(u'?'));
	EXPECT_EQ(font->getGlyphs().size(), 3u);
}

}  // namespace
