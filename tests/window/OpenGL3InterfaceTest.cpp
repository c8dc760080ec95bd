// The OpenGL 3 renderer drawing into a real window under the test display, chosen through the
// environment as a player would choose it. Every check reads the back buffer before the swap and
// compares exact pixel coordinates and colours; where this renderer behaves as the legacy one, the
// checks are the legacy renderer's.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "ConVar.h"
#include "Engine.h"
#include "RendererWindowFixture.h"
#include "gui/Console.h"
#include "platform/MessageBoxSink.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLGL3Interface.h"
#include "platform/SDLMain.h"
#include "renderer/Image.h"
#include "renderer/OpenGL3VertexArrayObject.h"
#include "renderer/OpenGLShader.h"
#include "renderer/RenderTarget.h"
#include "renderer/Shader.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "support/LogCapture.h"

namespace {

// The renderer picked by ROVA_RENDERER.
class GL3Renderer : public RendererWindowTest<SDLGL3Interface> {
protected:
	// Googletest runs the constructor before SetUp, so the name is already set when any set-up
	// code reads it.
	GL3Renderer() { renderer = "opengl3"; }
};

// ---- context, shader and default state ----------------------------------------------------------

TEST_F(GL3Renderer, ContextIsAThreeZeroCompatibilityContextWithTheGenericShader) {
	// Major and minor version fold into one number, 3.0 into 30 and 4.6 into 46, so a driver that
	// hands out a newer context passes too.
	EXPECT_GE(integer(GL_MAJOR_VERSION) * 10 + integer(GL_MINOR_VERSION), 30);
	EXPECT_EQ(integer(GL_CONTEXT_FLAGS) & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT, 0);
	// Fixed-function state a forward-compatible context rejects is accepted.
	g->setAlphaTesting(true);
	g->setAlphaTestFunc(Graphics::COMPARE_FUNC_GREATER, 0.5f);
	EXPECT_TRUE(enabled(GL_ALPHA_TEST));
	g->setAlphaTesting(false);
	// A rejected alpha test call would have left an error flag here, so this confirms that the
	// calls above were accepted, not just ignored.
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

	ASSERT_NE(gl->getGenericShader(), nullptr);
	EXPECT_TRUE(gl->getGenericShader()->isReady());
	// The set drops duplicates and sorts: size 3 means that no two attributes share a location,
	// and a smallest element of at least 0 means that none is the -1 GL gives for a missing
	// attribute.
	const std::set<int> locations = {gl->getShaderPositionLocation(), gl->getShaderUVLocation(), gl->getShaderColorLocation()};
	EXPECT_EQ(locations.size(), 3u);
	EXPECT_GE(*locations.begin(), 0);

	EXPECT_TRUE(enabled(GL_BLEND));
	EXPECT_FALSE(enabled(GL_CULL_FACE));
	EXPECT_FALSE(enabled(GL_DEPTH_TEST));
	EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
	EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
	EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW);
	EXPECT_EQ(gl->getStreamingCapacity(), OpenGL3Interface::STREAMING_BUFFER_VERTICES);

	EXPECT_EQ(g->getVendor(), EngineString("TODO"));
	EXPECT_EQ(g->getVersion(), EngineString("-1"));
	// This renderer returns no screenshot, which is why the composed frame test at the end reads
	// its pixels with glReadPixels.
	EXPECT_TRUE(g->getScreenshot().empty());
}

// ---- primitives ---------------------------------------------------------------------------------

TEST_F(GL3Renderer, SceneClearsAndFilledRectanglesLightExactlyTheirPixels) {
	g->beginScene();
	EXPECT_EQ(rgb(0, 0), 0u);
	g->setColor(RED);
	g->fillRect(0, 0, 1, 1);
	// The corner diagonally opposite: a projection off by one pixel or scaled slightly wrong would
	// push this square out of the window.
	g->fillRect(width - 1, height - 1, 1, 1);
	EXPECT_EQ(litPixels(0, 0, 3, 3), (std::set<Pixel>{{0, 0}}));
	EXPECT_EQ(rgb(width - 1, height - 1), 0xff0000u);

	g->setColor(WHITE);
	g->fillRect(40, 10, 4, 3);
	// The box excludes its right and bottom ends: 40 + 4 = 44 and 10 + 3 = 13. The area read is
	// larger than the rectangle, so a fill that spills over its edge fails as well.
	EXPECT_EQ(litPixels(35, 5, 50, 20), box(40, 10, 44, 13));

	// Rounded rectangles are not drawn by this renderer.
	g->fillRoundedRect(100, 10, 40, 30, 10);
	EXPECT_TRUE(litPixels(95, 5, 150, 45).empty());
	g->endScene();
	EXPECT_FALSE(gl->isInScene());
	EXPECT_TRUE(MessageBoxSink::boxes().empty());
}

TEST_F(GL3Renderer, OutlineClosesOnItsRing) {
	g->beginScene();
	g->setColor(WHITE);
	g->drawRect(10, 10, 10, 5);
	expectOutlineOnItsRing(litPixels(5, 5, 30, 25));
	g->endScene();
}

TEST_F(GL3Renderer, LinesAndPixelsGoThroughTheGivenPixels) {
	g->beginScene();
	g->setColor(WHITE);
	g->drawLine(60, 10, 65, 10);
	// The end pixel is not lit: a line from 60 to 65 lights x 60 to 64 in row 10.
	EXPECT_EQ(litPixels(55, 5, 70, 15), box(60, 10, 65, 11));

	// Float ends are truncated first; which end pixels light on exact centres is the rasteriser's.
	g->drawLine(Vector2(60.9f, 20.7f), Vector2(60.2f, 24.9f));
	// Truncated, the line runs from (60, 20) to (60, 24). Rows 21 to 23 have to be lit; rows 20
	// and 24 may be, and nothing else.
	const std::set<Pixel> vertical = litPixels(55, 18, 70, 28);
	for (const Pixel &p : box(60, 21, 61, 24)) EXPECT_TRUE(vertical.count(p)) << p.first << "," << p.second;
	for (const Pixel &p : vertical) EXPECT_TRUE(box(60, 20, 61, 25).count(p)) << p.first << "," << p.second;

	// The short diagonal around the point lights next to it, nowhere else.
	g->drawPixel(80, 10);
	const std::set<Pixel> point = litPixels(75, 5, 85, 15);
	// Needed because the loop below passes on an empty set, so a point that was not drawn at all
	// would go unnoticed.
	EXPECT_FALSE(point.empty());
	for (const Pixel &p : point) EXPECT_TRUE(box(79, 9, 81, 11).count(p)) << p.first << "," << p.second;
	g->endScene();
}

TEST_F(GL3Renderer, PerSideAndPerVertexColoursAndFlatAfterAGradient) {
	g->beginScene();
	expectPerSideAndPerCornerColours();
	// The draws with a colour per vertex leave shader type 2 behind; the flat fill below has to
	// bring it back to 0, or it would still take its colour from the vertices.
	EXPECT_EQ(gl->getShaderType(), 2);

	// Flat again in the current colour, not in the gradient's.
	g->setColor(0xff336699);
	g->fillRect(200, 10, 10, 10);
	EXPECT_EQ(rgb(205, 15), 0x336699u);
	EXPECT_EQ(gl->getShaderType(), 0);

	g->drawQuad(Vector2(250, 10), Vector2(310, 10), Vector2(310, 70), Vector2(250, 70), RED, GREEN, BLUE, WHITE);
	// Colours belong to the corners in the order given, so the third one, blue, sits at (310, 70),
	// whose last covered pixel is (309, 69). Pixel centres lie half a pixel inside the corner and
	// already mix in a little of the other colours, hence the tolerance.
	EXPECT_TRUE(near(rgb(250, 10), 0xff0000u)) << std::hex << rgb(250, 10);
	EXPECT_TRUE(near(rgb(309, 69), 0x0000ffu)) << std::hex << rgb(309, 69);
	g->endScene();
}

TEST_F(GL3Renderer, SetAlphaKeepsTheColourAndBlendsHalfway) {
	g->setColor(0xff123456);
	g->setAlpha(0.5f);
	// 0.5 * 255 = 127.5 is cut to 127, which is 0x7f; the other three bytes stay as they were.
	EXPECT_EQ(gl->getColor(), 0x7f123456u);
	g->setAlpha(7.0f);  // stays a byte: opaque
	// 7.0 * 255 = 1785 would leave 0xf9 if merely cut to its low byte, so 0xff shows that the
	// value is clamped.
	EXPECT_EQ(gl->getColor(), 0xff123456u);

	g->beginScene();
	g->setColor(WHITE);
	g->setAlpha(0.5f);
	g->fillRect(10, 10, 4, 4);
	// White at alpha 127 over the cleared black gives 255 * 127 / 255 = 127, or 0x7f, in each
	// channel; the tolerance of 2 leaves room for the blend's rounding.
	EXPECT_TRUE(near(rgb(11, 11), 0x7f7f7fu, 2)) << std::hex << rgb(11, 11);
	g->endScene();
}

// Sent to the program current at the call: the generic shader at first, the flat program after a
// run of flat draws.
TEST_F(GL3Renderer, ColourGoesToTheShaderOnEveryCall) {
	// Reads the uniform back from GL instead of asking the renderer, whose own record of the
	// colour could be right while the program holds another. The components come back as red,
	// green, blue, alpha, while COLOR takes alpha first; adding 0.5 rounds to the nearest byte.
	auto sentColor = [&] {
		const GLuint program = static_cast<GLuint>(integer(GL_CURRENT_PROGRAM));
		const GLint location = glGetUniformLocation(program, "col");
		GLfloat c[4] = {};
		glGetUniformfv(program, location, c);
		auto byte = [](float f) { return static_cast<int>(f * 255.0f + 0.5f); };
		return COLOR(byte(c[3]), byte(c[0]), byte(c[1]), byte(c[2]));
	};
	const auto *shader = dynamic_cast<const OpenGLShader *>(gl->getGenericShader());
	ASSERT_NE(shader, nullptr);
	// Nothing has been drawn yet, so the generic shader has to be the current program; the first
	// pass of the loop depends on it.
	EXPECT_EQ(static_cast<GLuint>(integer(GL_CURRENT_PROGRAM)), shader->getProgram());

	// The order matters: the first pass needs the generic shader still current, and the second
	// leaves the flat program current for the check after the loop.
	for (const bool afterFlatDraw : {false, true}) {
		SCOPED_TRACE(afterFlatDraw ? "flat program" : "generic shader");
		if (afterFlatDraw)
			for (int i = 0; i <= OpenGL3Interface::FLAT_RUN_BEFORE_SWITCH; i++) g->fillRect(0, 0, 1, 1);
		// GL silently ignores a uniform sent to location -1, so without this check the comparisons
		// below could run against a program that has no such colour.
		ASSERT_GE(glGetUniformLocation(static_cast<GLuint>(integer(GL_CURRENT_PROGRAM)), "col"), 0);
		g->setColor(RED);
		EXPECT_EQ(sentColor(), RED);
		const GLuint program = static_cast<GLuint>(integer(GL_CURRENT_PROGRAM));
		// If the renderer skipped a colour equal to its last one, this blue would survive the next
		// call and be read back instead of red.
		glUniform4f(glGetUniformLocation(program, "col"), 0, 0, 1, 1);  // changed behind the renderer's back
		g->setColor(RED);                                                 // the same colour is sent again
		EXPECT_EQ(sentColor(), RED);
	}
	// Proves that the second pass really ran on another program; had the fills not caused the
	// switch, both passes would have tested the generic shader.
	EXPECT_NE(static_cast<GLuint>(integer(GL_CURRENT_PROGRAM)), shader->getProgram());
}

// Flat draws run a program of their own and the textured and vertex-coloured ones the generic
// shader; a colour or transform set while either (or a program of the caller's) is current shows
// in every draw after it, whichever program that draw runs.
TEST_F(GL3Renderer, ColourAndTransformSetUnderAnyProgramReachTheDrawsAfterIt) {
	// All four pixels are white, so whatever colour the image shows on screen comes from the
	// current colour alone.
	Image *image = engine->getResourceManager()->createImage(2, 2);
	image->setFilterMode(Image::FILTER_MODE_NONE);
	for (int x = 0; x < 2; x++)
		for (int y = 0; y < 2; y++) image->setPixel(x, y, WHITE);
	image->load();
	ASSERT_TRUE(image->isReady());

	// A program of the caller's: green wherever the vertices are, in window pixels, no uniforms.
	const auto compile = [](GLenum stage, const char *source) {
		const GLuint shader = glCreateShader(stage);
		glShaderSource(shader, 1, &source, nullptr);
		glCompileShader(shader);
		return shader;
	};
	// Maps window pixels to clip space by itself: x 0 becomes -1 and x width becomes 1, while y is
	// turned over so that row 0 is at the top, at 1. The appended \".0\" turns the printed
	// integers into float literals.
	const std::string vertex = "#version 130\nin vec3 position;\nvoid main() { gl_Position = vec4(position.x / " +
	                           std::to_string(width / 2) + ".0 - 1.0, 1.0 - position.y / " + std::to_string(height / 2) +
	                           ".0, 0.0, 1.0); }\n";
	const GLuint own = glCreateProgram();
	glAttachShader(own, compile(GL_VERTEX_SHADER, vertex.c_str()));
	glAttachShader(own, compile(GL_FRAGMENT_SHADER, "#version 130\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n"));
	// Gives the position the same location as in the generic shader, so the vertex data the
	// renderer sets up feeds this program too. A binding only takes effect at the next link, so it
	// has to come before glLinkProgram.
	glBindAttribLocation(own, static_cast<GLuint>(gl->getShaderPositionLocation()), "position");
	glLinkProgram(own);
	const auto *generic = dynamic_cast<const OpenGLShader *>(gl->getGenericShader());
	ASSERT_NE(generic, nullptr);

	enum class Under { FLAT, GENERIC, OWN };
	for (const Under under : {Under::FLAT, Under::GENERIC, Under::OWN}) {
		SCOPED_TRACE(static_cast<int>(under));
		g->beginScene();
		g->setColor(WHITE);
		// One fill more than FLAT_RUN_BEFORE_SWITCH, so that the renderer has moved to its flat
		// program before the colour and transform are set.
		if (under == Under::FLAT)
			for (int i = 0; i <= OpenGL3Interface::FLAT_RUN_BEFORE_SWITCH; i++) g->fillRect(0, 0, 1, 1);
		// A gradient has a colour per vertex, so drawing one makes the generic shader current.
		if (under == Under::GENERIC) g->fillGradient(0, 0, 1, 1, WHITE, WHITE, WHITE, WHITE);
		if (under == Under::OWN) {
			glUseProgram(own);
			g->fillRect(300, 300, 4, 4);  // drawn by the caller's program, in its green
			EXPECT_EQ(rgb(301, 301), 0x00ff00u);
		}

		// Colour and transform are set here, while the program under test is current; the draws
		// further down then run on other programs and must still see both.
		g->setColor(BLUE);
		g->pushTransform();
		g->translate(100, 50);
		if (under == Under::OWN) {
			// Forces the transform out while the caller's program is still current. That program
			// has no uniform to take it, so the renderer has to send it again to the programs that
			// draw next.
			g->updateTransform();
			glUseProgram(generic->getProgram());  // as the caller's Shader::disable gives it back
			// GL can hold several error flags and each call returns and clears one, so the loop
			// runs until none is left; otherwise the check at the end of the pass would report
			// these.
			while (glGetError() != GL_NO_ERROR) {
			}  // the renderer's uniforms had no place in that program
		}
		g->fillRect(0, 0, 4, 4);
		g->translate(20, 0);
		g->drawImage(image);
		g->popTransform();
		g->fillRect(200, 10, 2, 2);

		// The fill starts at the translated origin (100, 50). The 2x2 image is centred on (120,
		// 50), after a further 20 pixels, so it covers x 119 to 120 and y 49 to 50.
		std::set<Pixel> lit = box(100, 50, 104, 54);
		lit.merge(box(119, 49, 121, 51));
		EXPECT_EQ(litPixels(95, 45, 130, 60), lit);
		EXPECT_EQ(rgb(101, 51), 0x0000ffu);
		EXPECT_EQ(rgb(120, 50), 0x0000ffu);  // the white image tinted
		// Drawn after popTransform, so it lands at its untranslated place, and the blue must have
		// outlived both the pop and the change of program.
		EXPECT_EQ(rgb(201, 11), 0x0000ffu);
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
		g->endScene();
	}
	glDeleteProgram(own);
}

// ---- transforms ---------------------------------------------------------------------------------

TEST_F(GL3Renderer, GlobalOffsetShiftsTheWholeFrame) { expectGlobalOffsetShiftsTheWholeFrame(); }

TEST_F(GL3Renderer, UntouchedThreeDSceneDrawsWhereTwoDWould) {
	g->beginScene();
	g->setColor(WHITE);
	g->push3DScene(Rect(200, 100, 400, 300));
	// The rectangle lies wholly inside the 3D scene's area, x 200 to 599 and y 100 to 399, so
	// nothing of it is cut off at the edges.
	g->fillRect(300, 200, 40, 20);
	g->pop3DScene();
	expectUntouchedThenTurnedThreeDScene();
}

TEST_F(GL3Renderer, ResolutionChangeMovesTheViewportAndTheSceneProjection) {
	g->beginScene();
	// The size changes while a scene is already open, so the viewport and projection that
	// beginScene set up have to be replaced at once, not at the next frame.
	g->onResolutionChange(Vector2(640, 480));
	expectViewport(640, 480);
	expectOnePixelInTheSmallerViewport();
}

TEST_F(GL3Renderer, ErrorsLeftFromTheLastFrameAreLoggedOnceAtTheNextScene) { expectALeftErrorLoggedOnce(); }

// ---- clipping and stencil -----------------------------------------------------------------------

TEST_F(GL3Renderer, ClipRectangleMapsToTheScissorBox) {
	g->beginScene();
	expectClipRectOnTheScissorBox();

	g->pushClipRect(Rect(500, 500, 10, 10));
	g->setColor(RED);
	g->fillRect(0, 0, width, height);
	// The red fill spans the whole window but may only show inside the clip rectangle at (500,
	// 500); this pixel outside it has to keep the white drawn before.
	EXPECT_EQ(rgb(50, 40), 0xffffffu);
	g->popClipRect();
	g->popClipRect();
	EXPECT_FALSE(enabled(GL_SCISSOR_TEST));
	g->endScene();
	EXPECT_TRUE(MessageBoxSink::boxes().empty());
}

TEST_F(GL3Renderer, ALeakedClipRectIsReportedAndTheSceneStillEnds) { expectALeakedClipRectReported(); }

TEST_F(GL3Renderer, StencilMaskLimitsDrawingInsideOrOutsideTheShape) {
	for (const bool inside : {true, false}) {
		// The helper leaves its scene open, so the pixels can be read before endScene, which has
		// to be called here in each pass.
		drawThroughStencil(inside);
		EXPECT_EQ(litPixels(0, 0, 50, 50), throughStencil(inside)) << (inside ? "inside" : "outside");
		g->endScene();
	}
}

// ---- images, render targets and text ------------------------------------------------------------

TEST_F(GL3Renderer, ImageIsDrawnCentredAndTintedByTheCurrentColour) {
	Image *image = engine->getResourceManager()->createImage(4, 2);
	paintTestImage(image);
	image->load();
	ASSERT_TRUE(image->isReady());

	expectTestImageCentred(image);
	// The texture times the current colour.
	g->setColor(0xff808080);
	expectScaledTestImage(image);
	// Multiplying by 0x80 / 0xff halves a full red of 0xff to 0x80 and leaves green and blue at 0.
	EXPECT_TRUE(near(rgb(197, 49), 0x800000u, 2)) << std::hex << rgb(197, 49);

	expectNullImageWarns();
	g->endScene();
}

TEST_F(GL3Renderer, RenderTargetDrawsBackWhatWasDrawnIntoIt) {
	RenderTarget *target = engine->getResourceManager()->createRenderTarget(0, 0, 64, 64);
	ASSERT_TRUE(target != nullptr && target->isReady());

	g->beginScene();
	target->enable();
	g->setColor(GREEN);
	g->fillRect(8, 8, 16, 16);
	target->disable();
	// Read after disable(), when the window is the drawing surface again; before it, the pixels
	// would come from the target.
	EXPECT_TRUE(litPixels(0, 0, 70, 70).empty()) << "drawn into the target, not the window";

	// Drawing the target is tinted like an image, so white is needed to get its own colours back.
	g->setColor(WHITE);
	target->draw(g, 100, 100);
	// The square at 8 to 23 in the target appears at 108 to 123. A target drawn upside down would
	// put it in rows 140 to 155 instead (100 + 64 - 24 = 140), so this checks the orientation too.
	EXPECT_EQ(litPixels(90, 90, 180, 180), box(108, 108, 124, 124));
	EXPECT_EQ(rgb(110, 110), 0x00ff00u);
	g->endScene();
}

TEST_F(GL3Renderer, TextLongerThanTheStreamingBuffersIsDrawnWhole) {
	KlFont *font = engine->getResourceManager()->loadFont("DejaVuSans.ttf", "GL3_TEST_FONT", 8, true, 96);
	ASSERT_TRUE(font != nullptr && font->isReady());
	// 150 characters: 900 vertices after the quad conversion.
	EngineString text;
	// Each character is a quad of 4 vertices, 600 in all; split into two triangles it takes 6,
	// which makes 900.
	for (int i = 0; i < 15; i++) text.append("ABCDEFGHIJ");
	// The text starts at x 10 and has to fit in the window, or the checks on its last characters
	// would look at pixels that do not exist.
	ASSERT_LT(font->getStringWidth(text) + 10, static_cast<float>(width));

	g->beginScene();
	g->setColor(WHITE);
	// An empty string and a null font both have to draw nothing, and do so without disturbing the
	// long string that follows.
	g->drawString(font, "");
	g->drawString(nullptr, "Hi");
	EXPECT_TRUE(litPixels(0, 0, width, 60).empty());

	g->pushTransform();
	g->translate(10, 40);
	g->drawString(font, text);
	g->popTransform();
	EXPECT_EQ(gl->getLastImmediateVertexCount(), 900);
	// The buffers have to hold the whole string at once; a capacity below 900 would mean that its
	// tail was cut off.
	EXPECT_GE(gl->getStreamingCapacity(), 900);

	// The last ten characters stand where they should, as far as the first ten do.
	const int textEnd = 10 + static_cast<int>(font->getStringWidth(text));
	// The start of the last ten letters is the full width less the width of one group of ten,
	// since the text repeats the same group.
	const int lastTenStart = 10 + static_cast<int>(font->getStringWidth(text) - font->getStringWidth("ABCDEFGHIJ"));
	const std::set<Pixel> first = litPixels(10, 20, 10 + static_cast<int>(font->getStringWidth("ABCDEFGHIJ")), 42);
	const std::set<Pixel> last = litPixels(lastTenStart, 20, textEnd + 1, 42);
	EXPECT_FALSE(first.empty());
	// The strips are cut at whole pixels while the widths may be fractional, so the two counts
	// need not match. Half is enough to tell drawn letters from a missing tail.
	EXPECT_GT(last.size(), first.size() / 2);
	EXPECT_TRUE(litPixels(textEnd + 3, 0, width, 60).empty());
	g->endScene();
}

// ---- vertex arrays ------------------------------------------------------------------------------

TEST_F(GL3Renderer, ImmediateQuadsBecomeTrianglesAndShortArraysDrawNothing) {
	g->beginScene();
	g->setColor(WHITE);

	VertexArrayObject quads(Graphics::PRIMITIVE_QUADS);
	// Two quads, 10 pixels wide and 10 apart, at x 10 to 19 and x 30 to 39; a wrong split into
	// triangles would light the gap or leave a corner dark.
	for (int q = 0; q < 2; q++) {
		const float x = 10.0f + 20.0f * static_cast<float>(q);
		quads.addVertex(x, 10);
		quads.addVertex(x, 20);
		quads.addVertex(x + 10, 20);
		quads.addVertex(x + 10, 10);
	}
	quads.addColor(0xff00ffff);  // one colour for every emitted vertex
	g->drawVAO(&quads);
	// Two quads of 4 vertices become four triangles, so 12 vertices are sent.
	EXPECT_EQ(gl->getLastImmediateVertexCount(), 12);
	std::set<Pixel> expected = box(10, 10, 20, 20);
	for (const Pixel &p : box(30, 10, 40, 20)) expected.insert(p);
	EXPECT_EQ(litPixels(0, 0, 60, 30), expected);
	EXPECT_EQ(rgb(35, 15), 0x00ffffu);
	EXPECT_EQ(rgb(19, 19), 0x00ffffu);

	VertexArrayObject three(Graphics::PRIMITIVE_QUADS);
	three.addVertex(100, 10);
	three.addVertex(100, 20);
	three.addVertex(110, 20);
	g->drawVAO(&three);
	// Three vertices do not complete a quad. The count has to fall from the 12 of the draw before
	// to 0, not keep its old value.
	EXPECT_EQ(gl->getLastImmediateVertexCount(), 0);

	VertexArrayObject lonely(Graphics::PRIMITIVE_LINES);
	lonely.addVertex(100, 30);
	g->drawVAO(&lonely);
	EXPECT_EQ(gl->getLastImmediateVertexCount(), 0);
	// The area spans the places of both the incomplete quad and the single line vertex.
	EXPECT_TRUE(litPixels(90, 0, 130, 40).empty());
	g->endScene();
}

TEST_F(GL3Renderer, UploadedArrayDrawsFromItsOwnBuffersBetweenTheDrawPercentages) {
	VertexArrayObject *vao = engine->getResourceManager()->createVertexArrayObject(Graphics::PRIMITIVE_QUADS);
	// The resource manager has to hand out the renderer's own array type; a plain
	// VertexArrayObject would not use buffers of its own.
	ASSERT_NE(dynamic_cast<OpenGL3VertexArrayObject *>(vao), nullptr);
	for (int q = 0; q < 4; q++) {
		const float x = 10.0f + 20.0f * static_cast<float>(q);
		vao->addVertex(x, 10);
		vao->addVertex(x, 20);
		vao->addVertex(x + 10, 20);
		vao->addVertex(x + 10, 10);
	}
	vao->load();  // registered, not loaded, by the resource manager
	ASSERT_TRUE(vao->isReady());

	g->beginScene();
	g->setColor(BLUE);
	g->drawVAO(vao);
	EXPECT_EQ(gl->getShaderType(), 0);
	EXPECT_EQ(rgb(15, 15), 0x0000ffu);
	EXPECT_EQ(rgb(75, 15), 0x0000ffu);

	// The middle half, at whole quads: from 4 up to 4, to 12 down to 12.
	glClear(GL_COLOR_BUFFER_BIT);
	// Of 16 vertices, 0.2 gives 3.2, raised to 4, and 0.8 gives 12.8, lowered to 12. Vertices 4 to
	// 11 remain, the quads at x 30 and x 50; without the multiple of 4 the range would start and
	// end inside a quad.
	vao->setDrawPercent(0.2f, 0.8f, 4);
	g->drawVAO(vao);
	EXPECT_EQ(rgb(15, 15), 0u);
	EXPECT_EQ(rgb(35, 15), 0x0000ffu);
	EXPECT_EQ(rgb(55, 15), 0x0000ffu);
	EXPECT_EQ(rgb(75, 15), 0u);
	g->endScene();
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GL3Renderer, UploadedArrayOfOneVertexNeverBecomesReady) {
	OpenGL3VertexArrayObject vao(Graphics::PRIMITIVE_LINES);
	vao.addVertex(1, 1);
	vao.load();
	EXPECT_FALSE(vao.isReady());
	// Has to exist before draw() is called, so that the warning is caught.
	LogCapture log;
	vao.draw();
	EXPECT_TRUE(log.contains("WARNING: OpenGL3VertexArrayObject::draw() called, but was not ready!"));
}

// ---- a whole frame ------------------------------------------------------------------------------

TEST_F(GL3Renderer, ComposedFrameIsSavedAsPNG) {
	KlFont *font = engine->getResourceManager()->loadFont("DejaVuSans.ttf", "GL3_FRAME_FONT", 24, true, 96);
	ASSERT_TRUE(font != nullptr && font->isReady());

	g->beginScene();
	g->setColor(0xff202840);
	g->fillRect(0, 0, width, height);
	g->fillGradient(40, 40, 400, 200, RED, GREEN, BLUE, WHITE);
	g->setColor(WHITE);
	g->drawRect(39, 39, 401, 201);
	// The left ends step by 10 pixels and the right ends by 5, so the lines fan out; green rises
	// from 0 to 19 * 12 = 228, which stays within a byte.
	for (int i = 0; i < 20; i++) {
		g->setColor(COLOR(255, 255, i * 12, 0));
		g->drawLine(40, 300 + i * 10, 440, 300 + i * 5);
	}
	g->pushClipRect(Rect(480, 40, 150, 150));
	g->setColor(0xff00ccff);
	// Covers x 430 to 679 and y 0 to 249, more than the clip rectangle on every side, so all four
	// clip edges show in the picture.
	g->fillRect(430, 0, 250, 250);
	g->popClipRect();
	g->pushStencil();
	// Drawn between pushStencil and fillStencil, this square is the stencil's shape and does not
	// appear itself; with false, the gradient after it shows only outside the square.
	g->fillRect(700, 300, 100, 100);
	g->fillStencil(false);
	g->fillGradient(650, 250, 200, 200, WHITE, RED, GREEN, BLUE);
	g->popStencil();
	g->setColor(0x80ffffff);
	g->fillRect(60, 60, 100, 100);
	g->setColor(WHITE);
	g->pushTransform();
	g->translate(40, 600);
	g->drawString(font, "OpenGL 3 renderer: generic shader, streaming buffers, clip and stencil");
	g->popTransform();

	std::vector<unsigned char> shot(static_cast<size_t>(width) * height * 3);
	glFinish();
	// GL counts rows from the bottom and the image from the top, so image row 0 is read from GL
	// row height - 1. Reading single rows turns the picture over and also keeps GL's padding
	// between rows out of the tightly packed buffer.
	for (int row = 0; row < height; row++)
		glReadPixels(0, height - 1 - row, width, 1, GL_RGB, GL_UNSIGNED_BYTE, shot.data() + static_cast<size_t>(row) * width * 3);
	Image::saveToImage(shot.data(), static_cast<unsigned int>(width), static_cast<unsigned int>(height), "gl3_composed_frame.png");
	EXPECT_EQ(rgb(500, 100), 0x00ccffu);
	EXPECT_EQ(rgb(750, 350), 0x202840u);  // inside the stencil shape, where the gradient may not draw
	g->endScene();
	EXPECT_TRUE(MessageBoxSink::boxes().empty());
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// No GL on the window: the process ends with a failure code, not as a clean exit.
TEST(GL3RendererContext, WindowWithoutOpenGLEndsTheProcessWithAFailureCode) {
	// The threadsafe style starts the test program afresh for the child instead of only forking,
	// so the child does not inherit half the state of SDL's or the driver's threads.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The window is made without SDL_WINDOW_OPENGL. The renderer's constructor itself has to end
	// the process with code 1; if it returned, the block would run to its end and the test would
	// fail.
	EXPECT_EXIT(
	    {
		    SDL_Init(SDL_INIT_VIDEO);
		    SDL_Window *plain = SDL_CreateWindow("plain", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
		    SDLGL3Interface renderer(plain);
	    },
	    ::testing::ExitedWithCode(1), "");
}

// The environment picks the software renderer the same way; it draws into memory, not GL.
TEST(RendererChoice, SoftwareRendererIsPickedThroughTheEnvironment) {
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
	SDL_Window *window = SDLMain::createWindow();
	ASSERT_NE(window, nullptr);
	SDLMain::resetWindowState();
	// Set only around the engine's construction, when the renderer is chosen, and removed straight
	// afterwards so that later tests in this process do not pick the software renderer too.
	setenv("ROVA_RENDERER", "software", 1);
	new Engine(new SDLEnvironment(window, true), "");
	unsetenv("ROVA_RENDERER");
	Graphics *g = engine->getGraphics();
	EXPECT_EQ(g->getModel(), EngineString("SW Rasterizer"));
	// No current context shows that choosing this renderer did not set up GL on the side.
	EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
	g->beginScene();
	g->setColor(RED);
	g->fillRect(0, 0, 2, 2);
	g->endScene();
	const std::vector<unsigned char> shot = g->getScreenshot();
	// Stops the test here if the screenshot is empty, since the next line reads its first byte:
	// the red channel of the top left pixel.
	ASSERT_FALSE(shot.empty());
	EXPECT_EQ(shot[0], 255);
	// The engine goes before the window its environment was given, and SDL_Quit comes last. The
	// command queue and the message boxes are static and would carry over into the next test.
	delete engine;
	Console::commandQueue.clear();
	MessageBoxSink::clear();
	SDL_DestroyWindow(window);
	SDLMain::resetWindowState();
	SDL_Quit();
}

}  // namespace
