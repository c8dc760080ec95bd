// The drawing of a play on a real GL window against a bare GL loop of textured quads, shared by
// the GL draw benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>

#include "Engine.h"
#include "Graphics.h"
#include "support/JudgedBeatmap.h"

// `quads` white textured quads of `size` pixels spread over the screen, finished.
inline void drawBareQuads(int quads, float size) {
	glColor4ub(255, 255, 255, 255);
	const int s = static_cast<int>(size);
	for (int i = 0; i < quads; i++) {
		const int x = 100 + (i * 37) % 1000, y = 100 + (i * 23) % 500;
		glBegin(GL_QUADS);
		glTexCoord2f(0, 0);
		glVertex2i(x, y);
		glTexCoord2f(0, 1);
		glVertex2i(x, y + s);
		glTexCoord2f(1, 1);
		glVertex2i(x + s, y + s);
		glTexCoord2f(1, 0);
		glVertex2i(x + s, y);
		glEnd();
	}
	glFinish();
}

struct PlayAgainstBareQuads {
	long frames = 0;
	long visible = 0;  // visible objects summed over the frames
	int quadsPerFrame = 0;
	double gameSeconds = 0.0;
	double bareSeconds = 0.0;
};

// Plays the started beatmap in 17 ms steps (from the start again past `end`) for as long as the
// benchmark runs, each frame drawn to its end; then draws as many frames of bare quads,
// `quadsPerObject` a visible object of the hit circle's size. Sets "ms_per_frame",
// "bare_ms_per_frame" and "rate_vs_bare" (the bare loop's time over the game's).
inline PlayAgainstBareQuads measurePlayAgainstBareQuads(benchmark::State &state, JudgedBeatmap &beatmap, long end, int quadsPerObject) {
	PlayAgainstBareQuads m;
	Graphics *g = engine->getGraphics();
	long t = 0;
	const auto gameStart = std::chrono::steady_clock::now();
	for (auto _ : state) {
		t += 17;
		if (t > end) {
			t = 0;
			beatmap.resetHitObjects(0);
		}
		beatmap.judgeAt(t);
		g->beginScene();
		beatmap.draw(g);
		glFinish();
		g->endScene();
		m.frames++;
		m.visible += beatmap.getNumVisibleObjects();
	}
	m.gameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - gameStart).count();

	m.quadsPerFrame = m.frames > 0 ? static_cast<int>(quadsPerObject * m.visible / m.frames) : 0;
	const auto bareStart = std::chrono::steady_clock::now();
	for (long i = 0; i < m.frames; i++) {
		g->beginScene();
		drawBareQuads(m.quadsPerFrame, beatmap.getHitcircleDiameter());
		g->endScene();
	}
	m.bareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bareStart).count();
	const double frames = static_cast<double>(m.frames);
	state.counters["ms_per_frame"] = m.frames > 0 ? m.gameSeconds * 1000.0 / frames : 0.0;
	state.counters["bare_ms_per_frame"] = m.frames > 0 ? m.bareSeconds * 1000.0 / frames : 0.0;
	state.counters["rate_vs_bare"] = m.gameSeconds > 0.0 ? m.bareSeconds / m.gameSeconds : 0.0;
	return m;
}
