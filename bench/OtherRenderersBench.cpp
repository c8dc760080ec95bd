// The two non-default renderers' hot paths. The software rasteriser: a full-screen fill and a
// 256 x 256 image a frame, in pixels per second (every pixel goes through the blend). The OpenGL 3
// renderer: 10,000 small quads a frame through the streaming buffers, and a 200-character text
// (1,200 vertices, past the buffers' first size) a frame.
//
// The OpenGL 3 cases need a display: run under scripts/with-xvfb.sh.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "platform/SDLGL3Interface.h"
#include "platform/SDLGLContext.h"
#include "renderer/SWGraphicsInterface.h"
#include "renderer/VertexArrayObject.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class MemorySWGraphics : public SWGraphicsInterface {
public:
	MemorySWGraphics() { onResolutionChange(Vector2(kWidth, kHeight)); }
	void setVSync(bool) override {}
};

void BM_SoftwareFullScreenFill(benchmark::State &state) {
	MemorySWGraphics g;
	g.setColor(0x80336699);
	for (auto _ : state) {
		g.fillRect(0, 0, kWidth, kHeight);
		benchmark::DoNotOptimize(g.getBackBuffer().data());
	}
	state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_SoftwareFullScreenFill)->Unit(benchmark::kMillisecond);

void BM_SoftwareImage(benchmark::State &state) {
	MemorySWGraphics g;
	SWImage image(256, 256, false);
	for (int y = 0; y < 256; y++)
		for (int x = 0; x < 256; x++) image.setPixel(x, y, COLOR(200, x, y, 128));
	image.load();
	g.translate(640, 360);
	g.updateTransform();
	for (auto _ : state) {
		g.drawImage(&image);
		benchmark::DoNotOptimize(g.getBackBuffer().data());
	}
	state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_SoftwareImage)->Unit(benchmark::kMillisecond);

// One hidden GL window and renderer for the whole run, inside one open scene.
struct GL3Scene {
	SDL_Window *window = nullptr;
	std::unique_ptr<SDLGL3Interface> renderer;
};

GL3Scene *gl3Scene() {
	static GL3Scene *instance = [] {
		auto *s = new GL3Scene();
		if (std::getenv("DISPLAY") == nullptr || SDL_Init(SDL_INIT_VIDEO) != 0) return s;
		SDLGLContext::setWindowAttributes();
		s->window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
		if (s->window == nullptr) return s;
		s->renderer = std::make_unique<SDLGL3Interface>(s->window);
		s->renderer->init();
		s->renderer->beginScene();
		return s;
	}();
	return instance;
}

bool gl3Ready(benchmark::State &state) {
	if (gl3Scene()->renderer == nullptr) {
		state.SkipWithError("no GL window: run under scripts/with-xvfb.sh");
		return false;
	}
	return true;
}

void BM_OpenGL3SmallQuads(benchmark::State &state) {
	if (!gl3Ready(state)) return;
	Graphics *g = gl3Scene()->renderer.get();
	constexpr int kQuads = 10000;
	for (auto _ : state) {
		g->setColor(0xffffffff);
		for (int i = 0; i < kQuads; i++) g->fillRect((i * 12) % (kWidth - 8), ((i * 12) / (kWidth - 8) * 10) % (kHeight - 8), 8, 8);
		glFinish();
	}
	state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_OpenGL3SmallQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

// A text-shaped draw: 200 quads in one immediate vertex array.
void BM_OpenGL3LongTextDraw(benchmark::State &state) {
	if (!gl3Ready(state)) return;
	Graphics *g = gl3Scene()->renderer.get();
	VertexArrayObject text(Graphics::PRIMITIVE_QUADS);
	for (int i = 0; i < 200; i++) {
		const float x = static_cast<float>(i * 6);
		text.addVertex(x, 10);
		text.addTexcoord(0, 0);
		text.addVertex(x, 20);
		text.addTexcoord(0, 1);
		text.addVertex(x + 5, 20);
		text.addTexcoord(1, 1);
		text.addVertex(x + 5, 10);
		text.addTexcoord(1, 0);
	}
	for (auto _ : state) {
		g->drawVAO(&text);
		glFinish();
	}
	state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_OpenGL3LongTextDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
