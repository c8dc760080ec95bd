// Block packing of the texture atlas, on the headless engine (the atlas image is the null
// renderer's in-memory image, so its pixels can be read back).
#include <gtest/gtest.h>

#include <vector>

#include "renderer/Image.h"
#include "resources/ResourceManager.h"
#include "resources/TextureAtlas.h"
#include "support/HeadlessEngine.h"
#include "support/LogCapture.h"

namespace {

class TextureAtlasTest : public ::testing::Test {
protected:
	HeadlessEngine headless;
	ResourceManager *rm = headless->getResourceManager();

	TextureAtlas *makeAtlas(int size) {
		rm->requestNextLoadUnmanaged();
		atlas.reset(rm->createTextureAtlas(size, size));
		return atlas.get();
	}

	std::unique_ptr<TextureAtlas> atlas;
};

std::vector<Color> block(int width, int height, Color color) {
	return std::vector<Color>(static_cast<size_t>(width) * static_cast<size_t>(height), color);
}

TEST_F(TextureAtlasTest, BlocksGoLeftToRightWithAGapAndWrapIntoRowsAsTallAsTheirTallestBlock) {
	TextureAtlas *a = makeAtlas(32);
	EXPECT_EQ(a->getName(), "_TA_32x32");
	EXPECT_EQ(a->getAtlasImage()->getWidth(), 32);

	struct Case {
		int w, h;
		float x, y;
	} cases[] = {
	    {10, 10, 1, 1},   // first block at the gap
	    {10, 5, 12, 1},   // beside it
	    {10, 10, 1, 12},  // no room for 10 + gap: a new row below the tallest (10)
	    {4, 3, 12, 12},
	    {15, 2, 1, 23},   // 17 + 15 + 1 > 32: new row, 12 + 1 + 10
	};
	const std::vector<Color> pixels = block(15, 10, 0xffffffff);
	for (const Case &c : cases) {
		const Vector2 pos = a->put(c.w, c.h, false, false, pixels.data());
		EXPECT_EQ(pos.x, c.x) << c.w << "x" << c.h;
		EXPECT_EQ(pos.y, c.y) << c.w << "x" << c.h;
	}

	// The gap stays transparent black between neighbours and below a row.
	Image *image = a->getAtlasImage();
	EXPECT_EQ(image->getPixel(0, 0), 0u);
	EXPECT_EQ(image->getPixel(11, 5), 0u);
	EXPECT_EQ(image->getPixel(5, 11), 0u);
	EXPECT_EQ(image->getPixel(1, 1), 0xffffffffu);
	EXPECT_EQ(image->getPixel(10, 10), 0xffffffffu);
}

TEST_F(TextureAtlasTest, BlocksThatCannotFitAreRefusedWithTheWarning) {
	TextureAtlas *a = makeAtlas(32);
	const std::vector<Color> pixels = block(32, 32, 0xffffffff);
	LogCapture log;

	EXPECT_EQ(a->put(32, 4, false, false, pixels.data()), Vector2(0, 0));
	EXPECT_TRUE(log.contains("TextureAtlas::put( 32, 4 ) WARNING: Out of bounds / impossible fit!\n"));
	EXPECT_EQ(a->put(31, 4, false, false, pixels.data()), Vector2(0, 0));
	EXPECT_EQ(a->put(4, 31, false, false, pixels.data()), Vector2(0, 0));

	// Atlas width minus both gaps fits, and fills the row.
	EXPECT_EQ(a->put(30, 20, false, false, pixels.data()), Vector2(1, 1));
	// A new row would start at 22, leaving 9 rows: 10 is refused, 9 fits.
	log.clear();
	EXPECT_EQ(a->put(5, 10, false, false, pixels.data()), Vector2(0, 0));
	EXPECT_TRUE(log.contains("TextureAtlas::put( 5, 10 ) WARNING"));
	EXPECT_EQ(a->put(5, 9, false, false, pixels.data()), Vector2(1, 22));

	// Empty blocks and missing pixels give (0, 0); only the latter says so.
	log.clear();
	EXPECT_EQ(a->put(0, 5, false, false, pixels.data()), Vector2(0, 0));
	EXPECT_EQ(a->put(5, -1, false, false, pixels.data()), Vector2(0, 0));
	EXPECT_EQ(log.text(), "");
	EXPECT_EQ(a->put(2, 2, false, false, nullptr), Vector2(0, 0));
	EXPECT_TRUE(log.contains("TextureAtlas::put() ERROR: pixels == NULL!\n"));
}

TEST_F(TextureAtlasTest, FlipsMirrorTheBlockAsItIsCopied) {
	// 2 x 2 block, row by row: A B / C D.
	const Color A = 0xff000001, B = 0xff000002, C = 0xff000003, D = 0xff000004;
	const std::vector<Color> pixels = {A, B, C, D};

	struct Case {
		bool flipH, flipV;
		Color topLeft, topRight, bottomLeft, bottomRight;
	} cases[] = {
	    {false, false, A, B, C, D},
	    {true, false, B, A, D, C},
	    {false, true, C, D, A, B},
	    {true, true, D, C, B, A},
	};
	for (const Case &c : cases) {
		TextureAtlas *a = makeAtlas(8);
		const Vector2 pos = a->put(2, 2, c.flipH, c.flipV, pixels.data());
		Image *image = a->getAtlasImage();
		const int x = static_cast<int>(pos.x), y = static_cast<int>(pos.y);
		EXPECT_EQ(image->getPixel(x, y), c.topLeft) << c.flipH << c.flipV;
		EXPECT_EQ(image->getPixel(x + 1, y), c.topRight) << c.flipH << c.flipV;
		EXPECT_EQ(image->getPixel(x, y + 1), c.bottomLeft) << c.flipH << c.flipV;
		EXPECT_EQ(image->getPixel(x + 1, y + 1), c.bottomRight) << c.flipH << c.flipV;
	}
}

TEST_F(TextureAtlasTest, LoadingUploadsTheImageWithoutRegisteringEither) {
	const size_t before = rm->getResources().size();
	TextureAtlas *a = makeAtlas(16);
	EXPECT_FALSE(a->getAtlasImage()->isReady());
	rm->requestNextLoadUnmanaged();
	rm->loadResource(a, true);
	EXPECT_TRUE(a->isReady());
	EXPECT_TRUE(a->getAtlasImage()->isReady());
	EXPECT_EQ(rm->getResources().size(), before);
}

}  // namespace
