// The main window with the engine on it, as the process entry builds them, for the tests of one
// renderer: `g` is the engine's renderer and `gl` the same object as its own class. Each test
// draws inside one scene and reads the back buffer before ending it. The checks both GL renderers
// must pass alike stand here, each a step a test of either renderer runs.
#pragma once

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ConVar.h"
#include "Engine.h"
#include "EngineWindowFixture.h"
#include "platform/MessageBoxSink.h"
#include "renderer/Image.h"
#include "support/LogCapture.h"

inline constexpr Color RED = 0xffff0000;
inline constexpr Color GREEN = 0xff00ff00;
inline constexpr Color BLUE = 0xff0000ff;
inline constexpr Color WHITE = 0xffffffff;

template <class Interface>
class RendererWindowTest : public EngineWindowTest {
protected:
	using Pixel = std::pair<int, int>;

	void SetUp() override {
		EngineWindowTest::SetUp();
		if (HasFatalFailure()) return;
		gl = dynamic_cast<Interface *>(g);
		ASSERT_NE(gl, nullptr);
	}

	// The colour of a window pixel (top-left origin) in the back buffer, without its alpha (the
	// window's back buffer has no alpha bits and reads opaque).
	Color rgb(int x, int y) {
		unsigned char rgba[4] = {};
		glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
		return COLOR(0, rgba[0], rgba[1], rgba[2]);
	}

	// Every pixel of the region that is not black.
	std::set<Pixel> litPixels(int x0, int y0, int x1, int y1) {
		std::vector<unsigned char> rgba(static_cast<size_t>((x1 - x0) * (y1 - y0)) * 4);
		glReadPixels(x0, height - y1, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
		std::set<Pixel> lit;
		for (int row = 0; row < y1 - y0; row++)
			for (int x = 0; x < x1 - x0; x++) {
				const unsigned char *p = &rgba[(static_cast<size_t>(row) * (x1 - x0) + x) * 4];
				if (p[0] != 0 || p[1] != 0 || p[2] != 0) lit.insert({x0 + x, y1 - 1 - row});
			}
		return lit;
	}

	static std::set<Pixel> box(int x0, int y0, int x1, int y1) {
		std::set<Pixel> pixels;
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++) pixels.insert({x, y});
		return pixels;
	}

	// Every channel within tolerance steps.
	static bool near(Color a, Color b, int tolerance = 8) {
		for (int shift = 0; shift < 24; shift += 8) {
			const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
			if (d > tolerance || d < -tolerance) return false;
		}
		return true;
	}

	bool enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }
	GLint integer(GLenum name) {
		GLint value = 0;
		glGetIntegerv(name, &value);
		return value;
	}

	// drawRect(10, 10, 10, 5) stays on the (width + 1) x (height + 1) ring and closes every side;
	// only the corner pixels, where the segments meet end to end, are up to the rasteriser.
	void expectOutlineOnItsRing(const std::set<Pixel> &outline) {
		std::set<Pixel> ring = box(10, 10, 21, 16);
		for (const Pixel &inner : box(11, 11, 20, 15)) ring.erase(inner);
		for (const Pixel &p : outline) EXPECT_TRUE(ring.count(p)) << "off the ring: " << p.first << "," << p.second;
		const std::set<Pixel> corners = {{10, 10}, {20, 10}, {10, 15}, {20, 15}};
		for (const Pixel &p : ring)
			if (!corners.count(p)) {
				EXPECT_TRUE(outline.count(p)) << "missing: " << p.first << "," << p.second;
			}
	}

	// An outline in one colour a side, and a gradient whose corner pixels are each within a few
	// steps of their corner's colour; the current colour is the last one set.
	void expectPerSideAndPerCornerColours() {
		g->drawRect(10, 10, 20, 20, RED, GREEN, BLUE, WHITE);
		EXPECT_EQ(rgb(20, 10), 0xff0000u);  // top
		EXPECT_EQ(rgb(30, 20), 0x00ff00u);  // right
		EXPECT_EQ(rgb(20, 30), 0x0000ffu);  // bottom
		EXPECT_EQ(rgb(10, 20), 0xffffffu);  // left
		EXPECT_EQ(gl->getColor(), GREEN);

		g->fillGradient(50, 10, 100, 100, RED, GREEN, BLUE, WHITE);
		EXPECT_TRUE(near(rgb(50, 10), 0xff0000u)) << std::hex << rgb(50, 10);
		EXPECT_TRUE(near(rgb(149, 10), 0x00ff00u)) << std::hex << rgb(149, 10);
		EXPECT_TRUE(near(rgb(50, 109), 0x0000ffu)) << std::hex << rgb(50, 109);
		EXPECT_TRUE(near(rgb(149, 109), 0xffffffu)) << std::hex << rgb(149, 109);
	}

	void expectGlobalOffsetShiftsTheWholeFrame() {
		ConVar *offsetX = convar->getConVarByName("r_globaloffset_x");
		offsetX->setValue(7.0f);
		g->beginScene();
		g->setColor(WHITE);
		g->fillRect(0, 0, 1, 1);
		EXPECT_EQ(litPixels(0, 0, 12, 3), (std::set<Pixel>{{7, 0}}));
		g->endScene();
		offsetX->setValue(0.0f);
	}

	// After a white fillRect(300, 200, 40, 20) in an untouched 3D scene over Rect(200, 100, 400,
	// 300): it stands where 2D would draw it (perspective rounding may move an edge by a pixel, no
	// more); turned about its vertical axis, the region's rectangle gets narrower. Ends the scene.
	void expectUntouchedThenTurnedThreeDScene() {
		for (const Pixel &p : box(301, 201, 339, 219)) EXPECT_EQ(rgb(p.first, p.second), 0xffffffu) << p.first << "," << p.second;
		for (const Pixel &p : {Pixel{298, 210}, Pixel{341, 210}, Pixel{320, 198}, Pixel{320, 221}})
			EXPECT_EQ(rgb(p.first, p.second), 0u) << p.first << "," << p.second;

		g->push3DScene(Rect(200, 100, 400, 300));
		g->rotate3DScene(0, 60, 0);
		g->setColor(RED);
		g->fillRect(300, 200, 200, 100);
		g->pop3DScene();
		EXPECT_EQ(rgb(400, 250), 0xff0000u);  // the region's centre stays put
		EXPECT_EQ(rgb(310, 250), 0u);          // both side edges moved in
		EXPECT_EQ(rgb(490, 250), 0u);
		g->endScene();
		EXPECT_TRUE(MessageBoxSink::boxes().empty());
	}

	void expectViewport(int w, int h) {
		GLint viewport[4] = {};
		glGetIntegerv(GL_VIEWPORT, viewport);
		EXPECT_EQ(viewport[2], w);
		EXPECT_EQ(viewport[3], h);
	}

	// In a scene at a 640 x 480 resolution a pixel still lands on one pixel: the viewport is the
	// window's bottom-left 640 x 480, so window row = height - 480 + 10. Ends the scene.
	void expectOnePixelInTheSmallerViewport() {
		g->setColor(WHITE);
		g->fillRect(10, 10, 1, 1);
		EXPECT_EQ(litPixels(0, height - 480, 20, height - 480 + 20), (std::set<Pixel>{{10, height - 480 + 10}}));
		g->endScene();
	}

	// A GL error left before a scene is logged at the next scene, once.
	void expectALeftErrorLoggedOnce() {
		glEnable(0x7fff);  // not a capability: GL_INVALID_ENUM
		LogCapture log;
		g->beginScene();
		g->endScene();
		g->beginScene();
		g->endScene();
		const std::string expected = "OpenGL Error: " + std::to_string(GL_INVALID_ENUM) + " on frame ";
		int count = 0;
		for (const std::string &line : log.lines())
			if (line.find(expected) != std::string::npos) count++;
		EXPECT_EQ(count, 1) << log.text();
	}

	// In a scene: the clip rectangle (10, 20, 100, 50) maps to the scissor box, and a white fill of
	// the window lands in it, one row above the exact flip. The rectangle stays pushed.
	void expectClipRectOnTheScissorBox() {
		g->pushClipRect(Rect(10, 20, 100, 50));
		GLint scissor[4] = {};
		glGetIntegerv(GL_SCISSOR_BOX, scissor);
		EXPECT_EQ(scissor[0], 10);
		EXPECT_EQ(scissor[1], height - 50 - 20 + 1);
		EXPECT_EQ(scissor[2], 100);
		EXPECT_EQ(scissor[3], 50);

		g->setColor(WHITE);
		g->fillRect(0, 0, width, height);
		EXPECT_EQ(litPixels(0, 0, 130, 90), box(10, 19, 110, 69));
	}

	// A clip rectangle left pushed at the end of a scene: the scene still ends, with one box; the
	// boxes shown. The rectangle is popped afterwards.
	std::vector<MessageBoxSink::Box> expectALeakedClipRectReported() {
		g->beginScene();
		g->pushClipRect(Rect(0, 0, 10, 10));
		g->endScene();
		EXPECT_FALSE(gl->isInScene());
		const auto boxes = MessageBoxSink::boxes();
		EXPECT_EQ(boxes.size(), 1u);
		if (!boxes.empty()) {
			EXPECT_EQ(boxes[0].title, "ClipRect Stack Leak");
		}
		g->popClipRect();
		return boxes;
	}

	// Starts a scene, masks the square (10, 10)-(30, 30), which draws no colour itself, and fills
	// (0, 0)-(40, 40) white inside or outside it; the stencil is popped, the scene still open.
	void drawThroughStencil(bool inside) {
		g->beginScene();
		g->pushStencil();
		g->setColor(RED);
		g->fillRect(10, 10, 20, 20);
		EXPECT_EQ(rgb(15, 15), 0u) << "the mask itself draws no colour";
		g->fillStencil(inside);
		g->setColor(WHITE);
		g->fillRect(0, 0, 40, 40);
		g->popStencil();
	}
	static std::set<Pixel> throughStencil(bool inside) {
		const std::set<Pixel> shape = box(10, 10, 30, 30);
		if (inside) return shape;
		std::set<Pixel> outside = box(0, 0, 40, 40);
		for (const Pixel &p : shape) outside.erase(p);
		return outside;
	}

	// A 4 x 2 image: top row red, bottom row blue; the right column green. Not loaded yet.
	static void paintTestImage(Image *image) {
		image->setFilterMode(Image::FILTER_MODE_NONE);
		for (int x = 0; x < 4; x++) {
			image->setPixel(x, 0, x == 3 ? GREEN : RED);
			image->setPixel(x, 1, x == 3 ? GREEN : BLUE);
		}
	}
	// Starts a scene: the test image in white lands centred on the transform's origin.
	void expectTestImageCentred(Image *image) {
		g->beginScene();
		g->setColor(WHITE);
		g->pushTransform();
		g->translate(100, 50);
		g->drawImage(image);
		g->popTransform();
		EXPECT_EQ(litPixels(90, 40, 110, 60), box(98, 49, 102, 51));
		EXPECT_EQ(rgb(98, 49), 0xff0000u);
		EXPECT_EQ(rgb(98, 50), 0x0000ffu);
		EXPECT_EQ(rgb(101, 49), 0x00ff00u);
	}
	// Scaled by two at (200, 50): scaled first, then placed.
	void expectScaledTestImage(Image *image) {
		g->pushTransform();
		g->scale(2, 2);
		g->translate(200, 50);
		g->drawImage(image);
		g->popTransform();
		EXPECT_EQ(litPixels(190, 40, 210, 60), box(196, 48, 204, 52));
	}
	void expectNullImageWarns() {
		LogCapture log;
		g->drawImage(nullptr);
		EXPECT_TRUE(log.contains("WARNING: Tried to draw image with NULL texture!"));
	}

	Interface *gl = nullptr;
};
