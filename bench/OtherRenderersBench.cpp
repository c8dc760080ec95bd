// The two non-default renderers' hot paths. The software rasteriser: a full-screen fill and a
// 256 x 256 image a frame, in pixels per second (every pixel goes through the blend). The OpenGL 3
// renderer: 10,000 small quads a frame through the streaming buffers, and a 200-character text
// (1,200 vertices, past the buffers' first size) a frame. The quads print "vs_bare": the speed of
// a bare GL loop drawing the same quads (one streaming buffer, a flat shader, no renderer) over
// the renderer's, the median of the two frames' ratio in each iteration; 1 is as fast as the bare
// loop.
//
// The OpenGL 3 cases need a display: run under scripts/with-xvfb.sh.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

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

constexpr int kQuads = 10000;

int quadX(int i) { return (i * 12) % (kWidth - 8); }
int quadY(int i) { return ((i * 12) / (kWidth - 8) * 10) % (kHeight - 8); }

GLuint compile(GLenum type, const char *source) {
	const GLuint shader = glCreateShader(type);
	glShaderSource(shader, 1, &source, nullptr);
	glCompileShader(shader);
	return shader;
}

// The same quads in a bare GL loop: each quad's six vertices into one reused buffer, then one
// draw call, as little as any renderer can do per quad.
struct BareLoop {
	GLuint program = 0, va = 0, vbo = 0;
	BareLoop() {
		program = glCreateProgram();
		const GLuint vs = compile(GL_VERTEX_SHADER,
		                          "#version 130\nin vec2 position;\nvoid main() { gl_Position = vec4(position.x / 640.0 - 1.0, 1.0 - position.y / 360.0, 0.0, 1.0); }\n");
		const GLuint fs = compile(GL_FRAGMENT_SHADER, "#version 130\nuniform vec4 col;\nvoid main() { gl_FragColor = col; }\n");
		glAttachShader(program, vs);
		glAttachShader(program, fs);
		glBindAttribLocation(program, 0, "position");
		glLinkProgram(program);
		glDeleteShader(vs);
		glDeleteShader(fs);
		glGenVertexArrays(1, &va);
		glGenBuffers(1, &vbo);
		glBindVertexArray(va);
		glBindBuffer(GL_ARRAY_BUFFER, vbo);
		glBufferData(GL_ARRAY_BUFFER, 12 * sizeof(float), nullptr, GL_STREAM_DRAW);
		glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
		glEnableVertexAttribArray(0);
	}
	void frame() const {
		glUseProgram(program);
		glUniform4f(glGetUniformLocation(program, "col"), 1, 1, 1, 1);
		glBindVertexArray(va);
		glBindBuffer(GL_ARRAY_BUFFER, vbo);
		for (int i = 0; i < kQuads; i++) {
			const float x0 = static_cast<float>(quadX(i)), y0 = static_cast<float>(quadY(i));
			const float x1 = x0 + 8.0f, y1 = y0 + 8.0f;
			const float v[12] = {x0, y0, x0, y1, x1, y1, x0, y0, x1, y1, x1, y0};
			glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(v), v);
			glDrawArrays(GL_TRIANGLES, 0, 6);
		}
		glFinish();
	}
};

// Each iteration draws one frame through the renderer and one through the bare loop, so both
// see the same machine load; they take turns going first, and only the renderer's frame is the
// benchmark's time. Neither frame swaps, and the renderer's scene is begun and its clear finished
// before its clock starts, so both clocks hold the quads alone. The median of the per-iteration
// ratios leaves out the frames a busy machine happened to interrupt.
void BM_OpenGL3SmallQuads(benchmark::State &state) {
	if (!gl3Ready(state)) return;
	static const BareLoop bare;
	SDLGL3Interface *g = gl3Scene()->renderer.get();
	const auto seconds = [](auto &&drawFrame) {
		const auto t0 = std::chrono::steady_clock::now();
		drawFrame();
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	};
	std::vector<double> ratios;
	ratios.reserve(4096);
	bool bareFirst = false;
	for (auto _ : state) {
		state.PauseTiming();
		double bareSeconds = bareFirst ? seconds([] { bare.frame(); }) : 0.0;
		// The renderer's own shader and vertex array become current again with its next scene.
		g->endScene();
		g->beginScene();
		glFinish();
		state.ResumeTiming();

		const double rendererSeconds = seconds([g] {
			g->setColor(0xffffffff);
			for (int i = 0; i < kQuads; i++) g->fillRect(quadX(i), quadY(i), 8, 8);
			glFinish();
		});

		state.PauseTiming();
		if (!bareFirst) bareSeconds = seconds([] { bare.frame(); });
		if (rendererSeconds > 0.0) ratios.push_back(bareSeconds / rendererSeconds);
		bareFirst = !bareFirst;
		state.ResumeTiming();
	}
	double median = 0.0;
	if (!ratios.empty()) {
		std::sort(ratios.begin(), ratios.end());
		const size_t middle = ratios.size() / 2;
		median = ratios.size() % 2 == 1 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2.0;
	}
	state.counters["vs_bare"] = median;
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
