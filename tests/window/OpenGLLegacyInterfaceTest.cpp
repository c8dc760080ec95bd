// The legacy OpenGL renderer drawing into a real window under the test display. Every check reads
// the back buffer before the swap and compares exact pixel coordinates and colours.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

#include <initializer_list>
#include <set>
#include <string>
#include <utility>

#include "ConVar.h"
#include "Engine.h"
#include "RendererWindowFixture.h"
#include "platform/MessageBoxSink.h"
#include "platform/SDLGLLegacyInterface.h"
#include "renderer/Image.h"
#include "renderer/RenderTarget.h"
#include "renderer/VertexArrayObject.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "support/LogCapture.h"

namespace {

// The renderer the process entry builds when nothing else is named.
class GLRenderer : public RendererWindowTest<SDLGLLegacyInterface> {
protected:
	// The device's current colour as ARGB.
	Color deviceColor() {
		GLfloat c[4] = {};
		glGetFloatv(GL_CURRENT_COLOR, c);
		auto byte = [](float f) { return static_cast<int>(f * 255.0f + 0.5f); };
		return COLOR(byte(c[3]), byte(c[0]), byte(c[1]), byte(c[2]));
	}
};

TEST_F(GLRenderer, InitLeavesTheDefaultRenderState) {
	const struct {
		GLenum cap;
		bool on;
	} caps[] = {
	    {GL_TEXTURE_2D, true}, {GL_BLEND, true},       {GL_COLOR_MATERIAL, true}, {GL_CULL_FACE, false},
	    {GL_DEPTH_TEST, false}, {GL_LIGHTING, false}, {GL_SCISSOR_TEST, false}, {GL_STENCIL_TEST, false},
	};
	for (const auto &c : caps) EXPECT_EQ(enabled(c.cap), c.on) << "capability 0x" << std::hex << c.cap;

	EXPECT_EQ(integer(GL_SHADE_MODEL), GL_SMOOTH);
	EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
	EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
	EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
	EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW);
	EXPECT_EQ(integer(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

	// The context has what the renderer's masks and 3D scenes need.
	EXPECT_GE(integer(GL_STENCIL_BITS), 1);
	EXPECT_GE(integer(GL_DEPTH_BITS), 24);
	EXPECT_FALSE(g->getVersion().length() == 0);
}

TEST_F(GLRenderer, SceneClearsToTransparentBlackAndStartsInWindowPixels) {
	g->beginScene();
	EXPECT_EQ(rgb(0, 0), 0u);
	EXPECT_EQ(rgb(width - 1, height - 1), 0u);

	// One pixel at the top-left corner of the window, one at the bottom-right.
	g->setColor(RED);
	g->fillRect(0, 0, 1, 1);
	g->fillRect(width - 1, height - 1, 1, 1);
	EXPECT_EQ(litPixels(0, 0, 3, 3), (std::set<Pixel>{{0, 0}}));
	EXPECT_EQ(rgb(width - 1, height - 1), 0xff0000u);
	EXPECT_EQ(rgb(width - 2, height - 1), 0u);
	g->endScene();
	EXPECT_FALSE(gl->isInScene());
	EXPECT_TRUE(MessageBoxSink::boxes().empty());
}

// The same segments drawn straight through the device, for comparing what the renderer emits.
void rawLines(std::initializer_list<float> coordinates) {
	glDisable(GL_TEXTURE_2D);
	glBegin(GL_LINES);
	for (auto it = coordinates.begin(); it != coordinates.end(); it += 2) glVertex2f(it[0], it[1]);
	glEnd();
}

TEST_F(GLRenderer, OutlineIsItsFourSegmentsThroughPixelCentres) {
	g->beginScene();
	g->setColor(WHITE);
	g->drawRect(10, 10, 10, 5);
	const std::set<Pixel> outline = litPixels(5, 5, 30, 25);
	// Top, left, bottom, right, on a cleared frame at the same place (centres on exact pixel
	// centres are sensitive to the last bit of the projection, so only the same place compares).
	glClear(GL_COLOR_BUFFER_BIT);
	rawLines({11.5f, 10.5f, 20.5f, 10.5f, 10.5f, 10.5f, 10.5f, 15.5f, 10.5f, 15.5f, 21.5f, 15.5f, 20.5f, 10.5f, 20.5f, 15.5f});
	EXPECT_EQ(outline, litPixels(5, 5, 30, 25));

	expectOutlineOnItsRing(outline);
	g->endScene();
}

TEST_F(GLRenderer, FilledPrimitivesLightExactlyTheirPixels) {
	g->beginScene();
	g->setColor(WHITE);

	g->fillRect(40, 10, 4, 3);
	EXPECT_EQ(litPixels(35, 5, 50, 20), box(40, 10, 44, 13));

	// Rounded corners stay clear, the edges' middles and the centre are filled.
	g->fillRoundedRect(100, 10, 40, 30, 10);
	EXPECT_EQ(rgb(100, 10), 0u);
	EXPECT_EQ(rgb(139, 39), 0u);
	EXPECT_EQ(rgb(120, 25), 0xffffffu);
	EXPECT_EQ(rgb(100, 25), 0xffffffu);
	EXPECT_EQ(rgb(120, 10), 0xffffffu);
	EXPECT_TRUE(litPixels(141, 5, 150, 45).empty());
	EXPECT_TRUE(litPixels(95, 41, 150, 45).empty());
	g->endScene();
}

TEST_F(GLRenderer, LinesAndPointsGoThroughTheGivenPixels) {
	g->beginScene();
	g->setColor(WHITE);

	// A horizontal line from pixel centre to pixel centre leaves out its last pixel.
	g->drawLine(60, 10, 65, 10);
	EXPECT_EQ(litPixels(55, 5, 70, 15), box(60, 10, 65, 11));

	// Float end points are truncated to whole pixels first.
	g->drawLine(Vector2(60.9f, 20.7f), Vector2(60.2f, 24.9f));
	const std::set<Pixel> line = litPixels(55, 18, 70, 28);
	EXPECT_FALSE(line.empty());
	glClear(GL_COLOR_BUFFER_BIT);
	rawLines({60.5f, 20.5f, 60.5f, 24.5f});
	EXPECT_EQ(line, litPixels(55, 18, 70, 28));

	// A point sits on the pixel corner (x, y): exactly one of the four pixels around it lights.
	g->drawPixel(80, 10);
	const std::set<Pixel> point = litPixels(75, 5, 85, 15);
	ASSERT_EQ(point.size(), 1u);
	EXPECT_TRUE(box(79, 9, 81, 11).count(*point.begin()));
	g->endScene();
}

TEST_F(GLRenderer, PerSideAndPerCornerColours) {
	g->beginScene();
	expectPerSideAndPerCornerColours();
	EXPECT_TRUE(near(rgb(100, 10), 0x808000u, 4)) << std::hex << rgb(100, 10);  // half way along the top

	// The free quad: one colour per corner, the current colour ends as the last set (top right).
	g->drawQuad(Vector2(200, 10), Vector2(260, 10), Vector2(260, 70), Vector2(200, 70), RED, GREEN, BLUE, WHITE);
	EXPECT_EQ(gl->getColor(), GREEN);
	EXPECT_TRUE(near(rgb(200, 10), 0xff0000u)) << std::hex << rgb(200, 10);
	g->endScene();
}

TEST_F(GLRenderer, SetColorSkipsTheDeviceWhenTheColourIsUnchanged) {
	// The first white after construction is the device's own white: nothing is sent.
	glColor4ub(1, 2, 3, 4);
	g->setColor(WHITE);
	EXPECT_EQ(deviceColor(), COLOR(4, 1, 2, 3));

	g->setColor(RED);
	EXPECT_EQ(deviceColor(), RED);
	glColor4ub(1, 2, 3, 4);
	g->setColor(RED);
	EXPECT_EQ(deviceColor(), COLOR(4, 1, 2, 3));
}

TEST_F(GLRenderer, SetAlphaTruncatesAndClampsToAByte) {
	const struct {
		float alpha;
		int expected;
	} cases[] = {{0.5f, 127}, {1.0f, 255}, {1.004f, 255}, {7.0f, 255}, {0.0f, 0}, {-0.2f, 0}};
	for (const auto &c : cases) {
		g->setColor(0xff123456);
		g->setAlpha(c.alpha);
		EXPECT_EQ(gl->getColor(), (static_cast<Color>(c.expected) << 24) | 0x123456u) << "alpha " << c.alpha;
		EXPECT_EQ(deviceColor(), gl->getColor()) << "alpha " << c.alpha;
	}
}

TEST_F(GLRenderer, ClipRectangleMapsToTheScissorBox) {
	g->beginScene();
	expectClipRectOnTheScissorBox();
	EXPECT_TRUE(enabled(GL_SCISSOR_TEST));

	// A disjoint rectangle intersects to nothing: an empty box, nothing drawn.
	g->pushClipRect(Rect(500, 500, 10, 10));
	GLint scissor[4] = {};
	glGetIntegerv(GL_SCISSOR_BOX, scissor);
	EXPECT_EQ(scissor[2], 0);
	EXPECT_EQ(scissor[3], 0);
	g->setColor(RED);
	g->fillRect(0, 0, width, height);
	EXPECT_EQ(rgb(50, 40), 0xffffffu);
	EXPECT_EQ(rgb(505, 505), 0u);

	g->popClipRect();
	EXPECT_TRUE(enabled(GL_SCISSOR_TEST));
	g->popClipRect();
	EXPECT_FALSE(enabled(GL_SCISSOR_TEST));
	g->setClipping(true);  // nothing to clip to
	EXPECT_FALSE(enabled(GL_SCISSOR_TEST));
	g->endScene();
	EXPECT_TRUE(MessageBoxSink::boxes().empty());
}

TEST_F(GLRenderer, DisabledClipRectsStillKeepTheStackBalanced) {
	ConVar *disable = convar->getConVarByName("r_debug_disable_cliprect");
	disable->setValue(1.0f);
	g->beginScene();
	g->pushClipRect(Rect(10, 20, 100, 50));
	EXPECT_FALSE(enabled(GL_SCISSOR_TEST));
	EXPECT_EQ(gl->getClipRectStackSize(), 1u);
	g->popClipRect();
	EXPECT_EQ(gl->getClipRectStackSize(), 0u);
	g->endScene();
	disable->setValue(0.0f);
	EXPECT_TRUE(MessageBoxSink::boxes().empty());
}

TEST_F(GLRenderer, ALeakedClipRectIsReportedAndTheSceneStillEnds) {
	const auto boxes = expectALeakedClipRectReported();
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].message, "Make sure all push*() have a pop*()!");
}

TEST_F(GLRenderer, StencilMaskLimitsDrawingInsideOrOutsideTheShape) {
	for (const bool inside : {true, false}) {
		drawThroughStencil(inside);
		EXPECT_EQ(litPixels(0, 0, 45, 45), throughStencil(inside)) << (inside ? "inside" : "outside");
		EXPECT_FALSE(enabled(GL_STENCIL_TEST));
		g->endScene();
	}
}

TEST_F(GLRenderer, BlendModesSetTheirBlendFunctions) {
	const struct {
		Graphics::BLEND_MODE mode;
		GLint srcRGB, dstRGB, srcAlpha, dstAlpha;
	} cases[] = {
	    {Graphics::BLEND_MODE_ADDITIVE, GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE},
	    {Graphics::BLEND_MODE_PREMUL_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
	    {Graphics::BLEND_MODE_PREMUL_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
	    {Graphics::BLEND_MODE_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
	    {static_cast<Graphics::BLEND_MODE>(9), GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
	};
	for (const auto &c : cases) {
		g->setBlendMode(c.mode);
		EXPECT_EQ(integer(GL_BLEND_SRC_RGB), c.srcRGB) << "mode " << c.mode;
		EXPECT_EQ(integer(GL_BLEND_DST_RGB), c.dstRGB) << "mode " << c.mode;
		EXPECT_EQ(integer(GL_BLEND_SRC_ALPHA), c.srcAlpha) << "mode " << c.mode;
		EXPECT_EQ(integer(GL_BLEND_DST_ALPHA), c.dstAlpha) << "mode " << c.mode;
	}

	// Additive on pixels: half-alpha red onto blue adds half the red.
	g->beginScene();
	g->setColor(BLUE);
	g->fillRect(0, 0, 10, 10);
	g->setBlendMode(Graphics::BLEND_MODE_ADDITIVE);
	g->setColor(0x80ff0000);
	g->fillRect(0, 0, 10, 10);
	EXPECT_EQ(rgb(5, 5), 0x8000ffu);
	g->setBlendMode(Graphics::BLEND_MODE_ALPHA);
	g->setBlending(false);
	g->setColor(0x80ff0000);
	g->fillRect(0, 0, 10, 10);
	EXPECT_EQ(rgb(5, 5), 0xff0000u);  // replaced, not blended
	g->setBlending(true);
	g->endScene();
}

TEST_F(GLRenderer, StateSwitchesReachTheDevice) {
	g->setDepthBuffer(true);
	EXPECT_TRUE(enabled(GL_DEPTH_TEST));
	g->setDepthBuffer(false);
	g->setCulling(true);
	EXPECT_TRUE(enabled(GL_CULL_FACE));
	g->setCulling(false);
	g->setAlphaTesting(true);
	g->setAlphaTestFunc(Graphics::COMPARE_FUNC_GREATER, 0.5f);
	EXPECT_TRUE(enabled(GL_ALPHA_TEST));
	EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), GL_GREATER);
	g->setAlphaTestFunc(static_cast<Graphics::COMPARE_FUNC>(12), 0.0f);
	EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
	g->setAlphaTesting(false);
	g->setAntialiasing(false);
	EXPECT_FALSE(gl->isAntialiasing());
	EXPECT_FALSE(enabled(GL_MULTISAMPLE));

	g->setWireframe(true);
	GLint modes[2] = {};
	glGetIntegerv(GL_POLYGON_MODE, modes);
	EXPECT_EQ(modes[0], GL_LINE);
	g->setWireframe(false);
	glGetIntegerv(GL_POLYGON_MODE, modes);
	EXPECT_EQ(modes[0], GL_FILL);
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLRenderer, TransformsMoveDrawingAndPopRestoresIt) {
	g->beginScene();
	g->setColor(WHITE);
	g->pushTransform();
	g->scale(2, 2);
	g->translate(100, 50);
	g->fillRect(0, 0, 5, 5);  // scaled first, then moved
	g->popTransform();
	g->fillRect(0, 0, 1, 1);
	EXPECT_EQ(litPixels(95, 45, 115, 65), box(100, 50, 110, 60));
	EXPECT_EQ(litPixels(0, 0, 3, 3), (std::set<Pixel>{{0, 0}}));
	g->endScene();
	EXPECT_TRUE(MessageBoxSink::boxes().empty());
}

TEST_F(GLRenderer, GlobalOffsetShiftsTheWholeFrame) { expectGlobalOffsetShiftsTheWholeFrame(); }

TEST_F(GLRenderer, UnbalancedTransformsAreReportedOncePerStack) {
	g->beginScene();
	g->pushTransform();
	g->endScene();
	auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 2u);
	EXPECT_EQ(boxes[0].title, "World Transform Stack Leak");
	EXPECT_EQ(boxes[1].title, "Projection Transform Stack Leak");
	g->popTransform();
	MessageBoxSink::clear();

	g->popTransform();  // below the base entry
	boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].title, "World Transform Stack Underflow");
	EXPECT_EQ(g->getWorldStackSize(), 1u);
}

TEST_F(GLRenderer, UntouchedThreeDSceneDrawsWhereTwoDWould) {
	g->beginScene();
	g->setColor(WHITE);
	g->push3DScene(Rect(200, 100, 400, 300));
	g->push3DScene(Rect(0, 0, 10, 10));  // nested: only counted
	EXPECT_TRUE(g->isIn3DScene());
	g->fillRect(300, 200, 40, 20);
	g->pop3DScene();
	EXPECT_TRUE(g->isIn3DScene());
	g->pop3DScene();
	EXPECT_FALSE(g->isIn3DScene());
	expectUntouchedThenTurnedThreeDScene();
}

TEST_F(GLRenderer, ImmediateVertexArrayKeepsTheLastListedColour) {
	g->beginScene();
	VertexArrayObject vao(Graphics::PRIMITIVE_QUADS);
	vao.addVertex(10, 10);
	vao.addColor(RED);
	vao.addVertex(10, 30);
	vao.addColor(GREEN);
	vao.addVertex(30, 30);
	vao.addVertex(30, 10);
	g->drawVAO(&vao);
	EXPECT_EQ(gl->getColor(), GREEN);
	// Red only at the first vertex; the two vertices without a colour of their own stay green.
	EXPECT_TRUE(near(rgb(29, 29), 0x00ff00u)) << std::hex << rgb(29, 29);
	EXPECT_TRUE(near(rgb(29, 10), 0x00ff00u)) << std::hex << rgb(29, 10);
	EXPECT_TRUE(near(rgb(10, 10), 0xff0000u, 24)) << std::hex << rgb(10, 10);
	EXPECT_FALSE(enabled(GL_TEXTURE_2D));  // no texture coordinates
	g->drawVAO(nullptr);
	g->endScene();
}

TEST_F(GLRenderer, ColourAfterAnUploadedVertexArrayIsSentAgain) {
	VertexArrayObject *vao = g->createVertexArrayObject(Graphics::PRIMITIVE_TRIANGLES, Graphics::USAGE_STATIC, false);
	for (const Vector2 v : {Vector2(10, 10), Vector2(10, 30), Vector2(30, 30)}) {
		vao->addVertex(v);
		vao->addColor(BLUE);
	}
	engine->getResourceManager()->loadResource(vao);
	ASSERT_TRUE(vao->isReady());

	g->beginScene();
	g->setColor(RED);
	g->drawVAO(vao);
	EXPECT_TRUE(near(rgb(12, 28), 0x0000ffu)) << std::hex << rgb(12, 28);

	// After a colour array the device colour is undefined; some drivers leave the last vertex's.
	// Whatever it is, red must be sent again.
	glColor4ub(0, 0, 255, 255);
	g->setColor(RED);
	EXPECT_EQ(deviceColor(), RED);
	g->fillRect(50, 10, 4, 4);
	EXPECT_EQ(rgb(51, 11), 0xff0000u);
	g->endScene();
}

TEST_F(GLRenderer, DrawPixelsPutsTheFirstRowAtTheBottom) {
	g->beginScene();
	// Two rows of two pixels: red and green first (bottom), blue and white second (top).
	const unsigned char block[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
	g->drawPixels(20, 30, 2, 2, Graphics::DRAWPIXELS_UBYTE, block);
	EXPECT_EQ(rgb(20, 31), 0xff0000u);
	EXPECT_EQ(rgb(21, 31), 0x00ff00u);
	EXPECT_EQ(rgb(20, 30), 0x0000ffu);
	EXPECT_EQ(rgb(21, 30), 0xffffffu);
	EXPECT_EQ(litPixels(15, 25, 30, 40).size(), 4u);
	g->endScene();
}

TEST_F(GLRenderer, ScreenshotHasTheTopRowFirstAndIsSavedAsPNG) {
	g->beginScene();
	// A composed frame: background, outline, gradient, rounded box, lines, clip and stencil.
	g->setColor(0xff202840);
	g->fillRect(0, 0, width, height);
	g->fillGradient(40, 40, 400, 200, RED, GREEN, BLUE, WHITE);
	g->setColor(WHITE);
	g->drawRect(39, 39, 401, 201);
	g->setColor(0xffffcc00);
	g->fillRoundedRect(480, 40, 300, 200, 30);
	for (int i = 0; i < 20; i++) {
		g->setColor(COLOR(255, 255, i * 12, 0));
		g->drawLine(40, 300 + i * 10, 440, 300 + i * 5);
	}
	g->pushClipRect(Rect(480, 300, 150, 150));
	g->setColor(0xff00ccff);
	g->fillRoundedRect(430, 250, 250, 250, 60);
	g->popClipRect();
	g->pushStencil();
	g->fillRoundedRect(700, 300, 200, 200, 100);
	g->fillStencil(true);
	g->fillGradient(700, 300, 200, 200, WHITE, RED, GREEN, BLUE);
	g->popStencil();
	g->setColor(0x80ffffff);
	g->fillRect(60, 60, 100, 100);
	g->push3DScene(Rect(950, 300, 300, 300));
	g->rotate3DScene(0, 45, 0);
	g->setColor(0xffff00ff);
	g->fillRect(1000, 350, 200, 200);
	g->pop3DScene();
	KlFont *font = engine->getResourceManager()->loadFont("DejaVuSans.ttf", "GL_FRAME_FONT", 24, true, 96);
	ASSERT_TRUE(font != nullptr && font->isReady());
	g->setColor(WHITE);
	g->pushTransform();
	g->translate(40, 600);
	g->drawString(font, "Legacy renderer frame: clip, stencil, 3D scene");
	g->popTransform();
	g->setColor(RED);
	g->fillRect(0, 0, 1, 1);

	const std::vector<unsigned char> shot = g->getScreenshot();
	ASSERT_EQ(shot.size(), static_cast<size_t>(width) * height * 3);
	EXPECT_EQ(shot[0], 255);  // the red top-left pixel comes first
	EXPECT_EQ(shot[1], 0);
	const size_t white = (static_cast<size_t>(39) * width + 200) * 3;  // the outline's top edge
	EXPECT_EQ(shot[white], 255);
	EXPECT_EQ(shot[white + 1], 255);
	EXPECT_EQ(shot[white + 2], 255);
	g->endScene();

	Image::saveToImage(shot.data(), static_cast<unsigned int>(width), static_cast<unsigned int>(height),
	                   "gl_composed_frame.png");
	FILE *file = std::fopen("gl_composed_frame.png", "rb");
	ASSERT_NE(file, nullptr);
	unsigned char signature[8] = {};
	EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
	std::fclose(file);
	EXPECT_EQ(signature[1], 'P');
}

TEST_F(GLRenderer, ResolutionChangeMovesTheViewportAndTheSceneProjection) {
	g->onResolutionChange(Vector2(640, 480));
	expectViewport(640, 480);

	// Inside a scene the new projection applies at once.
	g->onResolutionChange(Vector2(static_cast<float>(width), static_cast<float>(height)));
	g->beginScene();
	g->onResolutionChange(Vector2(640, 480));
	expectOnePixelInTheSmallerViewport();
}

TEST_F(GLRenderer, ErrorsLeftFromTheLastFrameAreLoggedOnceAtTheNextScene) {
	expectALeftErrorLoggedOnce();

	// Memory queries the driver does not know leave no error behind.
	const int total = g->getVRAMTotal();
	const int remaining = g->getVRAMRemaining();
	EXPECT_TRUE(total == -1 || total > 0) << total;
	EXPECT_TRUE(remaining == -1 || remaining > 0) << remaining;
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLRenderer, ScreenshotOfAnEmptyResolutionIsAnErrorBoxAndNothing) {
	g->onResolutionChange(Vector2(0, 0));
	EXPECT_TRUE(g->getScreenshot().empty());
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].title, "Renderer Error");
	EXPECT_EQ(boxes[0].message, "getScreenshot() called with invalid arguments!");
}

TEST_F(GLRenderer, VSyncRequestIsAnsweredOrLogged) {
	LogCapture log;
	g->setVSync(true);
	g->setVSync(false);
	// Without a vertical blank the platform may refuse; either way the renderer goes on.
	for (const std::string &line : log.lines())
		EXPECT_NE(line.find("OpenGL: Can't set VSync"), std::string::npos) << line;
	g->beginScene();
	g->endScene();
}

TEST_F(GLRenderer, ImageIsDrawnCentredOnTheTransformOrigin) {
	Image *image = g->createImage(4, 2, false, false);
	engine->getResourceManager()->loadResource(image, false);
	paintTestImage(image);
	image->load();
	ASSERT_TRUE(image->isReady());

	expectTestImageCentred(image);
	expectScaledTestImage(image);

	// Null is one warning line; the outline debug view frames the image in magenta.
	expectNullImageWarns();
	ConVar *outline = convar->getConVarByName("r_debug_drawimage");
	outline->setValue(1.0f);
	g->pushTransform();
	g->translate(300, 50);
	g->drawImage(image);
	g->popTransform();
	outline->setValue(0.0f);
	EXPECT_EQ(gl->getColor(), 0xbbff00ffu);
	// The outline's bottom edge runs one row below the image, translucent magenta over black.
	for (const Pixel &p : litPixels(290, 40, 310, 60)) EXPECT_TRUE(box(298, 49, 303, 52).count(p)) << p.first << "," << p.second;
	EXPECT_TRUE(near(rgb(300, 51), 0xbb00bbu, 2)) << std::hex << rgb(300, 51);
	g->endScene();
}

TEST_F(GLRenderer, RenderTargetDrawnWholeOrAsItsFullRectangleLooksTheSame) {
	RenderTarget *target = g->createRenderTarget(0, 0, 64, 32, Graphics::MULTISAMPLE_0X);
	engine->getResourceManager()->loadResource(target);
	ASSERT_TRUE(target->isReady());

	g->beginScene();
	target->enable();
	g->setColor(RED);
	g->fillRect(0, 0, 32, 16);
	g->setColor(GREEN);
	g->fillRect(32, 16, 32, 16);
	target->disable();

	// Colour by pixel over a region a little larger than the target.
	auto picture = [&] {
		std::vector<Color> pixels;
		for (int y = 0; y < 40; y++)
			for (int x = 0; x < 72; x++) pixels.push_back(rgb(x, y));
		return pixels;
	};
	target->draw(g, 0, 0);
	const std::vector<Color> whole = picture();
	EXPECT_EQ(rgb(5, 5), 0xff0000u);  // upright: the red quarter stays at the top left
	EXPECT_EQ(rgb(40, 20), 0x00ff00u);
	EXPECT_EQ(rgb(40, 5), 0u);
	EXPECT_EQ(rgb(66, 5), 0u);  // nothing outside the target's size

	glClear(GL_COLOR_BUFFER_BIT);
	target->drawRect(g, 0, 0, 64, 32);
	EXPECT_EQ(picture(), whole);
	g->endScene();
}

TEST_F(GLRenderer, TextIsDrawnThroughTheFontAtTheTransform) {
	KlFont *font = engine->getResourceManager()->loadFont("DejaVuSans.ttf", "GL_TEST_FONT", 16, true, 96);
	ASSERT_NE(font, nullptr);
	ASSERT_TRUE(font->isReady());

	g->beginScene();
	g->setColor(WHITE);
	g->drawString(font, "");       // nothing
	g->drawString(nullptr, "Hi");  // nothing
	EXPECT_TRUE(litPixels(0, 0, 200, 60).empty());

	// The pen starts at the transform's origin on the baseline: the text stands above it.
	g->pushTransform();
	g->translate(20, 40);
	g->drawString(font, "Hello");
	g->popTransform();
	const std::set<Pixel> text = litPixels(0, 0, 200, 60);
	ASSERT_FALSE(text.empty());
	const float textWidth = font->getStringWidth("Hello");
	for (const Pixel &p : text) {
		EXPECT_GE(p.first, 19);
		EXPECT_LE(p.first, 20 + static_cast<int>(textWidth) + 1);
		EXPECT_LT(p.second, 41);
		EXPECT_GE(p.second, 40 - static_cast<int>(font->getHeight()) - 1);
	}
	g->endScene();
}

TEST(GLRendererContext, WindowWithoutOpenGLEndsTheProcessWithAFailureCode) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
	    {
		    SDL_Init(SDL_INIT_VIDEO);
		    SDL_Window *plain = SDL_CreateWindow("plain", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
		    SDLGLLegacyInterface renderer(plain);
	    },
	    ::testing::ExitedWithCode(1), "");
}

}  // namespace
