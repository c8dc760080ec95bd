// The software rasteriser against its back buffer: the blend, which pixels lines, outlines,
// filled rectangles and images cover, the frame, the screenshot and the resources.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <utility>

#include "ConVar.h"
#include "platform/MessageBoxSink.h"
#include "renderer/SWGraphicsInterface.h"
#include "renderer/VertexArrayObject.h"
#include "support/LogCapture.h"
#include "support/ScopedConVar.h"

namespace {

// The rasteriser without a window.
class MemorySWGraphics : public SWGraphicsInterface {
public:
	// The resolution change creates the back buffer, so the object can be drawn into as soon as it
	// is built.
	MemorySWGraphics(int width, int height) { onResolutionChange(Vector2(static_cast<float>(width), static_cast<float>(height))); }
	void setVSync(bool) override {}
};

using Pixels = std::set<std::pair<int, int>>;

// Every pixel that is not transparent black.
Pixels coveredPixels(const SWGraphicsInterface &g) {
	Pixels covered;
	for (int y = 0; y < g.getBackBufferHeight(); y++)
		for (int x = 0; x < g.getBackBufferWidth(); x++)
			if (g.getBackBufferPixel(x, y) != 0) covered.insert({x, y});
	return covered;
}

class SWGraphicsTest : public ::testing::Test {
protected:
	void SetUp() override {
		MessageBoxSink::clear();
		// Opaque white leaves a non-zero value wherever it is drawn, so coveredPixels() will see
		// it.
		g.setColor(0xffffffff);
		// Forces the starting transform through, so the first draw of a test does not depend on an
		// earlier hand-over.
		g.updateTransform(true);
	}
	void TearDown() override { MessageBoxSink::clear(); }

	MemorySWGraphics g{16, 16};
};

// ---- the blend ----------------------------------------------------------------------------------

TEST(SWGraphicsBlend, EachChannelMixesByTheSourceAlphaAndTheAlphaBlendsWithItself) {
	struct Case {
		Color destination, source, expected;
	};
	// Colours are written as alpha, red, green, blue. In the last case the alpha is 127/255 +
	// (128/255)^2 = 0.498 + 0.252 = 0.75, and 0.75 x 255 truncates to 191, or 0xbf.
	const Case cases[] = {
	    // alpha: (1 - a) x 0 + a x a with a = 128/255 is 64.25, truncated
	    {0x00000000, 0x80000000, 0x40000000},
	    // opaque replaces exactly
	    {0xffabcdef, 0xff123456, 0xff123456},
	    {0x00000000, 0xff010203, 0xff010203},
	    // fully transparent leaves the pixel as it was
	    {0xff336699, 0x00ffffff, 0xff336699},
	    // half red over opaque white: red stays full, green and blue fall to (127/255) x 255,
	    // which truncates to 126; the alpha is 127/255 + (128/255)^2
	    {0xffffffff, 0x80ff0000, 0xbfff7e7e},
	};
	for (const Case &c : cases)
		EXPECT_EQ(SWGraphicsInterface::blend(c.destination, c.source), c.expected)
		    << std::hex << c.source << " over " << c.destination;
}

TEST_F(SWGraphicsTest, DrawPixelBlendsTheCurrentColourAndDropsPixelsOutsideTheBuffer) {
	g.setColor(0x80000000);
	g.drawPixel(3, 4);
	EXPECT_EQ(g.getBackBufferPixel(3, 4), 0x40000000u);

	g.setColor(0xffffffff);
	// One step outside each edge. Without a check on x, (16, 0) would land at index 16 of the
	// buffer and show up as (0, 1).
	for (auto [x, y] : {std::pair{-1, 0}, {16, 0}, {0, -1}, {0, 16}}) g.drawPixel(x, y);
	EXPECT_EQ(coveredPixels(g), (Pixels{{3, 4}}));
}

TEST_F(SWGraphicsTest, DrawPixelIgnoresTheTransform) {
	g.translate(5, 5);
	g.updateTransform();
	// The pixel stays at (1, 1) although the transform would have moved it to (6, 6): drawPixel()
	// takes buffer coordinates.
	g.drawPixel(1, 1);
	EXPECT_EQ(coveredPixels(g), (Pixels{{1, 1}}));
}

TEST_F(SWGraphicsTest, SetAlphaReplacesOnlyTheAlphaByteTruncatedAndClamped) {
	const struct {
		float alpha;
		Color expected;
	} cases[] = {{0.5f, 0x7f336699}, {1.0f, 0xff336699}, {7.0f, 0xff336699}, {0.0f, 0x00336699}, {-0.2f, 0x00336699}};
	// The colour is set anew each time, so a case starts from the same alpha of 0x20. For 0.5 the
	// result is 127.5 truncated to 127, or 0x7f.
	for (const auto &c : cases) {
		g.setColor(0x20336699);
		g.setAlpha(c.alpha);
		EXPECT_EQ(g.getColor(), c.expected) << "alpha " << c.alpha;
	}
}

// ---- lines and outlines -------------------------------------------------------------------------

TEST_F(SWGraphicsTest, LinesLeaveOutTheirLargerEnd) {
	struct Case {
		int x1, y1, x2, y2;
		Pixels expected;
	};
	// The line walks its longer axis and leaves out the end with the larger value on that axis,
	// whichever end is given first. The other coordinate is rounded to the nearest pixel: from (0,
	// 0) to (1, 3), x is 0, 0.33 and 0.67 on rows 0 to 2, which gives 0, 0 and 1. A line of no
	// length therefore draws nothing.
	const Case cases[] = {
	    {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}}},
	    {3, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}}},  // the same pixels walked from the other end
	    {2, 2, 2, 2, {}},
	    {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}}},  // steep: walks y
	    {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}}},  // minor coordinate falling
	    {1, 5, 1, 2, {{1, 2}, {1, 3}, {1, 4}}},  // vertical, drawn upwards
	};
	for (const Case &c : cases) {
		// A buffer of its own for each line, so pixels of earlier cases do not add up. It draws in
		// the renderer's starting colour, which has to be visible for the comparison to work.
		MemorySWGraphics lineGraphics(8, 8);
		lineGraphics.drawLine(c.x1, c.y1, c.x2, c.y2);
		EXPECT_EQ(coveredPixels(lineGraphics), c.expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
	}
}

TEST_F(SWGraphicsTest, LinesGoThroughTheWorldTransformAndVectorEndsAreTruncated) {
	g.translate(10, 5);
	// Without their fractions the ends are (0, 0) and (2, 0), moved to (10, 5) and (12, 5), and
	// column 12 is the end left out. The draw picks up the new transform without a call to
	// updateTransform().
	g.drawLine(Vector2(0.9f, 0.9f), Vector2(2.7f, 0.2f));
	EXPECT_EQ(coveredPixels(g), (Pixels{{10, 5}, {11, 5}}));
}

TEST_F(SWGraphicsTest, DrawRectClosesItsOutline) {
	g.drawRect(1, 1, 4, 3);
	Pixels expected;
	// The outline runs from 1 to 1 + 4 = 5 across and from 1 to 1 + 3 = 4 down, so it is one pixel
	// wider and higher than the size given. The far corner (5, 4) has to be there although a
	// single line leaves out its larger end.
	for (int x = 1; x <= 5; x++) expected.insert({x, 1}), expected.insert({x, 4});
	for (int y = 1; y <= 4; y++) expected.insert({1, y}), expected.insert({5, y});
	EXPECT_EQ(coveredPixels(g), expected);
}

TEST_F(SWGraphicsTest, DrawRectWithSideColoursLeavesTheRightColourCurrent) {
	const Color top = 0xffff0000, right = 0xff00ff00, bottom = 0xff0000ff, left = 0xffffff00;
	g.drawRect(0, 0, 4, 4, top, right, bottom, left);
	// The middle of each side is read, where no other side can have painted over it.
	EXPECT_EQ(g.getBackBufferPixel(2, 0), top);
	EXPECT_EQ(g.getBackBufferPixel(0, 2), left);
	EXPECT_EQ(g.getBackBufferPixel(2, 4), bottom);
	EXPECT_EQ(g.getBackBufferPixel(4, 2), right);
	EXPECT_EQ(g.getBackBufferPixel(0, 0), left);  // drawn after the top, over their shared corner
	// The right side is drawn last and the earlier colour is not restored, so callers have to set
	// theirs again.
	EXPECT_EQ(g.getColor(), right);
}

// ---- filled rectangles --------------------------------------------------------------------------

TEST_F(SWGraphicsTest, FillRectCoversItsAreaThroughTheTransform) {
	g.translate(10, 5);
	// The far edges are left out, unlike with drawRect(): a width of 2 from column 10 covers 10
	// and 11.
	g.fillRect(0, 0, 2, 2);
	EXPECT_EQ(coveredPixels(g), (Pixels{{10, 5}, {11, 5}, {10, 6}, {11, 6}}));
}

TEST_F(SWGraphicsTest, FillRectWithoutAreaDrawsNothing) {
	// No width, no height and a negative width: all three end before a pixel is drawn.
	g.fillRect(2, 2, 0, 5);
	g.fillRect(2, 2, 5, 0);
	g.fillRect(2, 2, -3, 4);
	EXPECT_TRUE(coveredPixels(g).empty());
}

TEST_F(SWGraphicsTest, FillRectScalesWithTheWorldMatrixAndClipsAtTheBufferEdge) {
	g.scale(2, 2);
	g.translate(12, 12);
	// The rectangle's own pixels are transformed one by one and not stretched, so a scale of 2
	// leaves a gap after each: columns 0, 1, 2, 3 go to 0, 2, 4, 6 and then move by 12.
	g.fillRect(0, 0, 4, 4);  // rows and columns 12, 14, 16, 18: only (12..14, 12..14) lie inside
	EXPECT_EQ(coveredPixels(g), (Pixels{{12, 12}, {14, 12}, {12, 14}, {14, 14}}));
}

// ---- images -------------------------------------------------------------------------------------

TEST_F(SWGraphicsTest, DrawImageCentresItsPixelsOnTheOriginAndKeepsTheLastColour) {
	SWImage image(3, 2, false);
	const Color colors[2][3] = {{0xffff0000, 0xff00ff00, 0xff0000ff}, {0xffffffff, 0x80000000, 0xff123456}};
	for (int y = 0; y < 2; y++)
		for (int x = 0; x < 3; x++) image.setPixel(x, y, colors[y][x]);
	// An image built from a size has no file to decode, so load() alone makes it ready.
	image.load();
	ASSERT_TRUE(image.isReady());

	g.translate(5, 5);
	g.drawImage(&image);

	// Column x lands at truncate(x - 1.5 + 5), row y at truncate(y - 1 + 5).
	for (int y = 0; y < 2; y++)
		for (int x = 0; x < 3; x++)
			EXPECT_EQ(g.getBackBufferPixel(3 + x, 4 + y), SWGraphicsInterface::blend(0, colors[y][x])) << x << "," << y;
	// The half-transparent black pixel is stored as 0x40000000, which is not 0, so it counts among
	// the six. Nothing outside the image is touched.
	EXPECT_EQ(coveredPixels(g).size(), 6u);
	// Each image pixel is drawn by setting the current colour, so the last pixel's colour stays
	// behind.
	EXPECT_EQ(g.getColor(), colors[1][2]);
}

TEST_F(SWGraphicsTest, NullOrUnreadyImagesDrawNothing) {
	LogCapture log;
	g.drawImage(nullptr);
	EXPECT_TRUE(log.contains("WARNING: Tried to draw image with NULL texture!\n"));

	SWImage missing("does/not/exist.png", false);
	missing.loadAsync();
	missing.load();
	// Both halves of loading ran, but without decoded pixels the image never becomes ready, and
	// drawing it is skipped.
	EXPECT_FALSE(missing.isReady());
	g.drawImage(&missing);
	EXPECT_TRUE(coveredPixels(g).empty());
}

TEST_F(SWGraphicsTest, ImageFromAFileDecodesInBothHalvesAndDraws) {
	// A 2 x 1 PNG: red, then green.
	const unsigned char rgb[] = {255, 0, 0, 0, 255, 0};
	// The fixture goes into the working directory, so its name must not be used by another test
	// running at the same time.
	const std::string path = "sw_image_fixture.png";
	Image::saveToImage(rgb, 2, 1, EngineString(path.c_str()));

	SWImage image(path, false);
	// The first half decodes the file and the second makes the image ready. load() relies on the
	// pixels from loadAsync(), so the order matters.
	image.loadAsync();
	EXPECT_TRUE(image.isAsyncReady());
	image.load();
	ASSERT_TRUE(image.isReady());
	EXPECT_TRUE(image.isKeptInSystemMemory());

	g.translate(4, 4);
	g.drawImage(&image);
	// Centring moves the 2 x 1 image by -1 and -0.5: the columns land on 3 and 4, and row 3.5 is
	// truncated to 3.
	EXPECT_EQ(g.getBackBufferPixel(3, 3), 0xffff0000u);
	EXPECT_EQ(g.getBackBufferPixel(4, 3), 0xff00ff00u);
	std::remove(path.c_str());
}

TEST_F(SWGraphicsTest, DebugOutlineOfAnImage) {
	const ScopedConVar cheats("sv_cheats", 1.0f);
	const ScopedConVar debug("r_debug_drawimage", 1.0f);

	SWImage image(4, 4, false);
	image.load();
	g.translate(8, 8);
	g.drawImage(&image);  // transparent pixels: only the outline shows

	// The outline's colour is left as the current one.
	EXPECT_EQ(g.getColor(), 0xbbff00ffu);
	// A 4 x 4 image centred on (8, 8) has its outline from 6 to 10, so these are two opposite
	// corners. The centre stays untouched.
	EXPECT_NE(g.getBackBufferPixel(6, 6), 0u);
	EXPECT_NE(g.getBackBufferPixel(10, 10), 0u);
	EXPECT_EQ(g.getBackBufferPixel(8, 8), 0u);
}

// ---- frame, clip stack and screenshot -----------------------------------------------------------

TEST_F(SWGraphicsTest, BeginSceneClearsTheBufferAndAppliesTheGlobalOffset) {
	// Fills the whole buffer, so the clearing by beginScene() has something to remove.
	g.fillRect(0, 0, 16, 16);
	{
		const ScopedConVar cheats("sv_cheats", 1.0f);
		const ScopedConVar offsetX("r_globaloffset_x", 3.0f);
		g.beginScene();
		EXPECT_TRUE(coveredPixels(g).empty());
		// Drawn at the origin but found at (3, 0) below, because beginScene() has put the offset
		// on the transform stack.
		g.fillRect(0, 0, 1, 1);
		// Ends the frame while the offset is still set and takes its transform off again.
		// Otherwise the leak check would raise boxes and the world stack would stay at 2. The
		// picture itself remains in the buffer.
		g.endScene();
	}

	EXPECT_EQ(coveredPixels(g), (Pixels{{3, 0}}));
	EXPECT_EQ(g.getWorldStackSize(), 1u);
	EXPECT_TRUE(MessageBoxSink::boxes().empty());
}

TEST_F(SWGraphicsTest, AClipRectLeftOnTheStackIsAFatalLeak) {
	g.beginScene();
	g.pushClipRect(Rect(0, 0, 4, 4));
	// The leak check runs at the end of the frame, so a missing popClipRect() shows up here and
	// not where it was forgotten.
	g.endScene();
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].title, "ClipRect Stack Leak");
	EXPECT_EQ(boxes[0].message, "Make sure all push*() have a pop*()!");
}

TEST_F(SWGraphicsTest, ClipRectsIntersectOnTheStackButNeverClip) {
	g.pushClipRect(Rect(0, 0, 4, 4));
	// The two rectangles do not overlap, so their intersection is empty. Pixel (6, 6) lies outside
	// both and is still drawn: the stack is only kept, not applied.
	g.pushClipRect(Rect(10, 10, 2, 2));
	EXPECT_EQ(g.getClipRectStackSize(), 2u);
	g.fillRect(6, 6, 1, 1);
	EXPECT_EQ(coveredPixels(g), (Pixels{{6, 6}}));
	g.popClipRect();
	g.popClipRect();
	g.popClipRect();  // popping an empty stack is harmless
	EXPECT_EQ(g.getClipRectStackSize(), 0u);
}

TEST_F(SWGraphicsTest, ScreenshotIsTheBackBufferInRGBRowsTopFirst) {
	MemorySWGraphics small(2, 2);
	small.setColor(0xffff0000);
	small.drawPixel(0, 0);
	small.setColor(0xff0000ff);
	small.drawPixel(1, 1);
	// Three bytes per pixel, with the alpha dropped: red at (0, 0), two untouched pixels as black,
	// then blue at (1, 1).
	const std::vector<unsigned char> expected = {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255};
	EXPECT_EQ(small.getScreenshot(), expected);
}

TEST_F(SWGraphicsTest, ScreenshotOfAnEmptyResolutionIsAnErrorAndEmpty) {
	// A size of 0 x 0 can be constructed; it is the request for a screenshot that raises the box
	// and returns no bytes.
	MemorySWGraphics empty(0, 0);
	EXPECT_TRUE(empty.getScreenshot().empty());
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].title, "Renderer Error");
	EXPECT_EQ(boxes[0].message, "getScreenshot() called with invalid arguments!");
}

// ---- resolution ---------------------------------------------------------------------------------

TEST_F(SWGraphicsTest, ResolutionChangeMakesAFreshBufferOfTheNewSize) {
	g.fillRect(0, 0, 4, 4);
	g.onResolutionChange(Vector2(20, 10));
	EXPECT_EQ(g.getBackBufferWidth(), 20);
	EXPECT_EQ(g.getBackBufferHeight(), 10);
	EXPECT_TRUE(coveredPixels(g).empty());
	// The last pixel of the new size. It lies outside the old 16 columns, so it shows that the
	// drawing limits changed along with the buffer.
	g.drawPixel(19, 9);
	EXPECT_EQ(g.getBackBufferPixel(19, 9), 0xffffffffu);
}

TEST_F(SWGraphicsTest, FractionalAndOversizedResolutionsStayInsideTheBuffer) {
	g.onResolutionChange(Vector2(10.5f, 10.5f));
	// The fraction is dropped before the buffer is made: 10 x 10 = 100 pixels.
	EXPECT_EQ(g.getBackBuffer().size(), 100u);
	// Column 10 and row 10 would still be below 10.5 but are outside the buffer, so the limits
	// have to come from the truncated size.
	g.fillRect(0, 0, 11, 11);
	EXPECT_EQ(coveredPixels(g).size(), 100u);

	LogCapture log;
	// 65535 x 65535 is 4294836225 pixels, more than a 32-bit signed count can hold. The failure is
	// logged and leaves an empty buffer.
	g.onResolutionChange(Vector2(65535, 65535));
	EXPECT_TRUE(g.getBackBuffer().empty());
	EXPECT_TRUE(log.contains("Can't allocate"));
	g.fillRect(0, 0, 4, 4);  // nothing to draw into, and no crash
	g.beginScene();
	g.endScene();
}

// ---- resources ----------------------------------------------------------------------------------

TEST_F(SWGraphicsTest, FactoriesMakeSoftwareResources) {
	// The caller owns what a factory returns, so the tests hold each result in a unique_ptr.
	std::unique_ptr<Image> image(g.createImage(4, 4, true, false));
	EXPECT_NE(dynamic_cast<SWImage *>(image.get()), nullptr);
	EXPECT_TRUE(image->isKeptInSystemMemory());

	std::unique_ptr<RenderTarget> target(g.createRenderTarget(0, 0, 8, 8, Graphics::MULTISAMPLE_0X));
	target->load();
	// The software renderer has no working render targets or shaders. Its factories still return
	// objects, so callers need no null check, but loading does not make these ready.
	EXPECT_FALSE(target->isReady());

	std::unique_ptr<Shader> shader(g.createShaderFromSource("vertex", "fragment"));
	shader->loadAsync();
	shader->load();
	EXPECT_FALSE(shader->isReady());

	std::unique_ptr<VertexArrayObject> vao(g.createVertexArrayObject(Graphics::PRIMITIVE_QUADS, Graphics::USAGE_STATIC, false));
	// The vertex array stays in system memory although it was created with false as the last
	// argument.
	EXPECT_TRUE(vao->isKeptInSystemMemory());
	EXPECT_EQ(vao->getPrimitive(), Graphics::PRIMITIVE_QUADS);

	EXPECT_EQ(g.getVendor(), EngineString("Kelbrin"));
	EXPECT_EQ(g.getModel(), EngineString("SW Rasterizer"));
}

}  // namespace
