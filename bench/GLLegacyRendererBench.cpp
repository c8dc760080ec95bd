// Draw calls of the legacy renderer against a bare GL loop drawing the same quads: 10,000 small
// textured quads a frame on the software rasteriser, so the cost the renderer adds per call
// (transform check, state calls) shows as the ratio of the two rates.
//
// Needs a display: run under scripts/with-xvfb.sh.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/SDLGLContext.h"
#include "platform/SDLGLLegacyInterface.h"

namespace {

constexpr int kQuads = 10000;
constexpr int kQuadSize = 8;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// One window, renderer and 8 x 8 texture for the whole run, inside one open scene.
struct Scene {
	SDL_Window *window = nullptr;
	std::unique_ptr<SDLGLLegacyInterface> renderer;
	GLuint texture = 0;
};

Scene *scene() {
	static Scene *instance = [] {
		auto *s = new Scene();
		if (SDL_Init(SDL_INIT_VIDEO) != 0) return s;
		SDLGLContext::setWindowAttributes();
		s->window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
		if (s->window == nullptr) return s;
		s->renderer = std::make_unique<SDLGLLegacyInterface>(s->window);
		s->renderer->init();
		s->renderer->onResolutionChange(s->renderer->getResolution());

		std::vector<unsigned char> pixels(kQuadSize * kQuadSize * 4, 200);
		glGenTextures(1, &s->texture);
		glBindTexture(GL_TEXTURE_2D, s->texture);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kQuadSize, kQuadSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
		glEnable(GL_TEXTURE_2D);
		s->renderer->beginScene();
		return s;
	}();
	return instance;
}

bool ready(benchmark::State &state) {
	if (std::getenv("DISPLAY") == nullptr) {
		state.SkipWithError("no display: run under scripts/with-xvfb.sh");
		return false;
	}
	if (scene()->renderer == nullptr) {
		state.SkipWithError("could not open a GL window");
		return false;
	}
	return true;
}

// Quads on a grid over the window, so every call lands on screen.
void quadPosition(int i, int &x, int &y) {
	x = (i * 12) % (kWidth - kQuadSize);
	y = ((i * 12) / (kWidth - kQuadSize) * 10) % (kHeight - kQuadSize);
}

void drawThroughRenderer(Graphics *g) {
	g->setColor(0xffffffff);
	for (int i = 0; i < kQuads; i++) {
		int x, y;
		quadPosition(i, x, y);
		g->drawQuad(x, y, kQuadSize, kQuadSize);
	}
	glFinish();
}

// What the renderer's textured quad does, without the renderer.
void drawBare() {
	glColor4ub(255, 255, 255, 255);
	for (int i = 0; i < kQuads; i++) {
		int x, y;
		quadPosition(i, x, y);
		glBegin(GL_QUADS);
		glTexCoord2f(0, 0);
		glVertex2i(x, y);
		glTexCoord2f(0, 1);
		glVertex2i(x, y + kQuadSize);
		glTexCoord2f(1, 1);
		glVertex2i(x + kQuadSize, y + kQuadSize);
		glTexCoord2f(1, 0);
		glVertex2i(x + kQuadSize, y);
		glEnd();
	}
	glFinish();
}

void BM_LegacyRendererTexturedQuads(benchmark::State &state) {
	if (!ready(state)) return;
	Graphics *g = scene()->renderer.get();
	const auto rendererStart = std::chrono::steady_clock::now();
	for (auto _ : state) drawThroughRenderer(g);
	const double rendererSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - rendererStart).count();
	state.SetItemsProcessed(state.iterations() * kQuads);

	// The same number of frames through the bare loop: the renderer's rate over the bare rate
	// (1.0: the renderer adds nothing; 0.5: half as many calls a second).
	const auto bareStart = std::chrono::steady_clock::now();
	for (benchmark::IterationCount i = 0; i < state.iterations(); i++) drawBare();
	const double bareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bareStart).count();
	state.counters["bare_quads_per_second"] = static_cast<double>(state.iterations()) * kQuads / bareSeconds;
	state.counters["rate_vs_bare"] = bareSeconds / rendererSeconds;
}
BENCHMARK(BM_LegacyRendererTexturedQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareGLTexturedQuads(benchmark::State &state) {
	if (!ready(state)) return;
	for (auto _ : state) drawBare();
	state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_BareGLTexturedQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
