// Render targets as framebuffer objects: drawing off-screen with the screen-mapped viewport,
// drawing the result back as a texture, multisampled resolve, clear flags and build errors.
#include <vector>

#include "GLWindowFixture.h"
#include "renderer/OpenGLRenderTarget.h"
#include "support/LogCapture.h"

namespace {

using OpenGLRenderTargetTest = GLWindowTest;

// Reads a pixel of the target's own framebuffer (the resolved one when multisampled).
std::array<int, 4> targetPixel(const OpenGLRenderTarget &target, int x, int y) {
	// The binding current on entry is saved here and put back after the read, so a check made
	// between two drawing steps doesn't redirect what follows.
	GLint previous = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
	// OpenGL refuses pixel reads from a multisampled framebuffer, so a multisampled target is read
	// through its resolved copy, which is up to date once disable() has run.
	glBindFramebuffer(GL_FRAMEBUFFER, target.getMultiSampleType() != Graphics::MULTISAMPLE_0X ? target.getResolveFrameBuffer()
	                                                                                           : target.getFrameBuffer());
	// Passing the target's own height lets y count from the top of the picture, although
	// framebuffer rows run bottom-up.
	const std::array<int, 4> pixel = GLWindowTest::pixelAt(x, y, static_cast<int>(target.getHeight()));
	glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
	return pixel;
}

TEST_F(OpenGLRenderTargetTest, SampleCountsByType) {
	EXPECT_EQ(OpenGLRenderTarget::sampleCount(Graphics::MULTISAMPLE_2X), 2);
	EXPECT_EQ(OpenGLRenderTarget::sampleCount(Graphics::MULTISAMPLE_4X), 4);
	EXPECT_EQ(OpenGLRenderTarget::sampleCount(Graphics::MULTISAMPLE_8X), 8);
	EXPECT_EQ(OpenGLRenderTarget::sampleCount(Graphics::MULTISAMPLE_16X), 16);
	// The raw value 9 gives the same count as the 2X type, so the function still returns a usable
	// number for it.
	EXPECT_EQ(OpenGLRenderTarget::sampleCount(static_cast<Graphics::MULTISAMPLE_TYPE>(9)), 2);
}

// Drawing with screen coordinates lands in the target: its screen rectangle fills the framebuffer.
TEST_F(OpenGLRenderTargetTest, DrawingInScreenCoordinatesLandsInTheTargetAndDrawsBackAsATexture) {
	// The target covers screen x 64 to 128 and y 32 to 64.
	OpenGLRenderTarget target(64, 32, 64, 32);
	target.load();
	ASSERT_TRUE(target.isReady());
	EXPECT_NE(target.getFrameBuffer(), 0u);
	EXPECT_EQ(target.getResolveFrameBuffer(), 0u);

	// load() has to leave the window's framebuffer bound, or drawing done before enable() would
	// end up in the target.
	GLint framebuffer = -1;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
	EXPECT_EQ(framebuffer, 0);

	target.enable();
	GLint viewport[4] = {};
	glGetIntegerv(GL_VIEWPORT, viewport);
	// An x of -64 moves screen column 64 to the target's column 0. The y is the target's height
	// minus the screen's plus the target's top: the viewport's upper edge then lies at 64, which
	// is 32 above the target's top, so screen row 32 becomes its first row.
	EXPECT_EQ(viewport[0], -64);
	EXPECT_EQ(viewport[1], 32 - HEIGHT + 32);
	EXPECT_EQ(viewport[2], WIDTH);
	EXPECT_EQ(viewport[3], HEIGHT);
	// Red over the target's left half, green over its right half, blue outside it.
	fillRect(0, 0, WIDTH, HEIGHT, 0, 0, 255);
	fillRect(64, 32, 32, 32, 255, 0, 0);
	// Green spans just y 32 to 48, so the target's lower right quarter keeps the blue.
	fillRect(96, 32, 32, 16, 0, 255, 0);
	target.disable();

	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
	EXPECT_EQ(framebuffer, 0);
	glGetIntegerv(GL_VIEWPORT, viewport);
	EXPECT_EQ(viewport[2], WIDTH);
	EXPECT_EQ(viewport[0], 0);

	// Target pixels are screen pixels less (64, 32): (4, 4) was drawn at (68, 36) in red, (60, 4)
	// at (124, 36) in green and (60, 28) at (124, 60) in blue.
	EXPECT_EQ(targetPixel(target, 4, 4), (std::array<int, 4>{255, 0, 0, 255}));
	EXPECT_EQ(targetPixel(target, 60, 4), (std::array<int, 4>{0, 255, 0, 255}));
	EXPECT_EQ(targetPixel(target, 60, 28), (std::array<int, 4>{0, 0, 255, 255}));
	EXPECT_EQ(pixelAt(10, 10), (std::array<int, 4>{0, 0, 0, 255}));  // the window is untouched

	// The texture's rows are bottom-up: v = 1 is the top of the picture.
	target.bind();
	// With the two v values swapped the picture would be upside down, and the green and blue
	// checks at x = 60 would trade places.
	drawTexturedRect(0, 0, 64, 32, 1.0f, 0.0f);
	target.unbind();
	EXPECT_EQ(pixelAt(4, 4), (std::array<int, 4>{255, 0, 0, 255}));
	EXPECT_EQ(pixelAt(60, 4), (std::array<int, 4>{0, 255, 0, 255}));
	EXPECT_EQ(pixelAt(60, 28), (std::array<int, 4>{0, 0, 255, 255}));
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLRenderTargetTest, TheViewportMapsTheWholeScreenOntoTheTarget) {
	(*headless)->getGraphics()->onResolutionChange(Vector2(800, 600));
	OpenGLRenderTarget target(100, 50, 200, 100);
	target.load();
	// An odd viewport shows that disable() brings back the one it found, not a default for the
	// screen.
	glViewport(1, 2, 3, 4);
	target.enable();
	GLint viewport[4] = {};
	glGetIntegerv(GL_VIEWPORT, viewport);
	// x is -100 and y is 100 - 600 + 50 = -450, while the size is that of the whole screen, so
	// nothing is scaled.
	EXPECT_EQ((std::array<int, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}), (std::array<int, 4>{-100, -450, 800, 600}));
	target.disable();
	glGetIntegerv(GL_VIEWPORT, viewport);
	EXPECT_EQ((std::array<int, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}), (std::array<int, 4>{1, 2, 3, 4}));
}

TEST_F(OpenGLRenderTargetTest, ClearFlagsDecideWhatEnableWipes) {
	struct Case {
		bool clearColor;
		// These are red, green, blue, alpha, whereas the clear colour constant has its alpha in
		// the top byte: 0x80 becomes the 128 at the end.
		std::array<int, 4> after;
	} cases[] = {
	    {true, {0, 0, 255, 128}},    // the clear colour (0x800000ff)
	    {false, {255, 255, 0, 255}}, // the previous contents stay
	};
	for (const Case &c : cases) {
		OpenGLRenderTarget target(0, 0, 16, 16);
		target.load();
		target.enable();
		fillRect(0, 0, 16, 16, 255, 255, 0);
		target.disable();

		// The clear settings come after the yellow pass, so it is the next enable() that acts on
		// them. Nothing is drawn in that second pass, and any change in the pixel comes from the
		// clear itself.
		target.setClearColor(0x800000ff);
		target.setClearColorOnDraw(c.clearColor);
		target.enable();
		target.disable();
		const std::array<int, 4> pixel = targetPixel(target, 8, 8);
		EXPECT_EQ(pixel[0], c.after[0]) << c.clearColor;
		EXPECT_EQ(pixel[2], c.after[2]) << c.clearColor;
		// Alpha may be off by one, since 128 passes through a floating point clear colour and
		// back.
		EXPECT_NEAR(pixel[3], c.after[3], 1) << c.clearColor;
	}
}

// An edge drawn into a multisampled target resolves into partly covered pixels; the plain target
// has none.
TEST_F(OpenGLRenderTargetTest, AMultisampledTargetResolvesAntialiasedEdgesOnDisable) {
	for (Graphics::MULTISAMPLE_TYPE type : {Graphics::MULTISAMPLE_0X, Graphics::MULTISAMPLE_4X}) {
		OpenGLRenderTarget target(0, 0, 64, 64, type);
		target.load();
		ASSERT_TRUE(target.isReady()) << type;
		const bool multisampled = type != Graphics::MULTISAMPLE_0X;
		EXPECT_EQ(target.getResolveFrameBuffer() != 0, multisampled);

		target.enable();
		glDisable(GL_TEXTURE_2D);
		glColor4ub(255, 255, 255, 255);
		glBegin(GL_TRIANGLES);
		glVertex2f(0, 0);
		glVertex2f(64, 0);
		// The edge from (64, 0) to (0, 61) is not quite diagonal, so it cuts the pixels along it
		// at varying places and leaves them with different coverage.
		glVertex2f(0, 61);
		glEnd();
		target.disable();

		int partial = 0;
		for (int y = 0; y < 64; y++) {
			for (int x = 0; x < 64; x++) {
				const int red = targetPixel(target, x, y)[0];
				// Without multisampling a pixel is 0 or 255. With four samples, one or more of
				// them covered but not all gives a value between, and the edge crosses 64 columns,
				// so more than 20 is a loose lower limit.
				if (red > 0 && red < 255) partial++;
			}
		}
		if (multisampled)
			EXPECT_GT(partial, 20) << type;
		else
			EXPECT_EQ(partial, 0) << type;

		// The texture bound for drawing is the resolved one.
		target.bind();
		GLint bound = 0;
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
		EXPECT_EQ(static_cast<unsigned int>(bound), multisampled ? target.getResolveTexture() : target.getRenderTexture());
		drawTexturedRect(0, 0, 64, 64, 1.0f, 0.0f);
		target.unbind();
		EXPECT_EQ(pixelAt(4, 4)[0], 255);
		EXPECT_EQ(pixelAt(60, 60)[0], 0);
	}
}

TEST_F(OpenGLRenderTargetTest, AFramebufferThatCannotBeCompletedIsARenderTargetError) {
	// A zero-sized attachment can't make a complete framebuffer in OpenGL, which forces the
	// failure without any special driver.
	OpenGLRenderTarget target(0, 0, 0, 0);
	LogCapture log;
	target.load();
	EXPECT_FALSE(target.isReady());
	EXPECT_TRUE(log.contains("Building RenderTarget (0x0) ...\n"));
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].title, "RenderTarget Error");
	EXPECT_EQ(boxes[0].message, "!GL_FRAMEBUFFER_COMPLETE, size = (0x0), multisampled = 0");

	// Not ready: switching and binding do nothing.
	GLint framebuffer = -1;
	target.enable();
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
	EXPECT_EQ(framebuffer, 0);
}

TEST_F(OpenGLRenderTargetTest, BlitsCopyThePictureIntoAnotherTargetStretched) {
	OpenGLRenderTarget source(0, 0, 32, 32, Graphics::MULTISAMPLE_4X);
	OpenGLRenderTarget destination(0, 0, 64, 64);
	source.load();
	destination.load();
	source.enable();
	fillRect(0, 0, 16, 32, 255, 0, 0);
	fillRect(16, 0, 16, 32, 0, 255, 0);
	source.disable();
	// OpenGL doesn't allow a multisampled framebuffer to be blitted to another size, so the
	// stretch from 32 to 64 reads the resolved one. The source must have been disabled first for
	// that to hold the picture.
	source.blitResolveFrameBufferIntoFrameBuffer(&destination);
	EXPECT_EQ(targetPixel(destination, 4, 4)[0], 255);
	EXPECT_EQ(targetPixel(destination, 60, 60)[1], 255);

	OpenGLRenderTarget small(0, 0, 8, 8);
	small.load();
	destination.blitFrameBufferIntoFrameBuffer(&small);
	// Shrinking 64 to 8 puts the red and green border at x = 4, so columns 1 and 7 lie well clear
	// of any blending there.
	EXPECT_EQ(targetPixel(small, 1, 1)[0], 255);
	EXPECT_EQ(targetPixel(small, 7, 7)[1], 255);
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
