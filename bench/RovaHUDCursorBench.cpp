// Cost of the cursor's smooth trail per frame with the trail held at its limit of 2048 points:
// the new position's points inserted and the oldest dropped, the vertex array refilled and drawn.
//
// BM_RovaHUDSmoothTrailNullRenderer: the whole cursor draw (trail and cursor) on the null
// renderer, with the generated default skin decoded from the tests' working folder.
// BM_RovaHUDSmoothTrailGL: the trail through its shader on the legacy GL renderer under llvmpipe
// (run under scripts/with-xvfb.sh), against the same quads drawn from a bare client-side vertex
// array ("rate_vs_bare": 1.0 means the trail costs no more than the bare draw).
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "ConVar.h"
#include "Engine.h"
#include "Rova.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLMain.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "renderer/NullGraphicsInterface.h"
#include "renderer/VertexArrayObject.h"
#include "resources/ResourceManager.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/HUDTestSupport.h"

namespace {

using Trail = std::vector<RovaHUD::CURSORTRAIL>;

// The folder whose materials/default/ holds the generated skin.
std::string folderWithDefaultSkin() {
	for (const char *candidate : {".", "build/testwork", "../testwork", "testwork"})
		if (std::filesystem::exists(std::string(candidate) + "/materials/default/skin.ini")) return candidate;
	return ".";
}

// The cursor sweeps between two points a frame apart, so every frame adds a few hundred points;
// the points live long enough that the limit, not the age, drops the oldest.
Vector2 sweep(benchmark::IterationCount frame) { return frame % 2 == 0 ? Vector2(200, 360) : Vector2(1080, 380); }

void holdTrailAtItsLimit() {
	convar->getConVarByName("rova_cursor_trail_smooth_length")->setValue(1.0e6f);
	convar->getConVarByName("rova_cursor_trail_max_size")->setValue(2048.0f);
}

void BM_RovaHUDSmoothTrailNullRenderer(benchmark::State &state) {
	const std::filesystem::path previous = std::filesystem::current_path();
	std::filesystem::current_path(folderWithDefaultSkin());
	{
		RovaHeadless game(new DiskRovaTestEnvironment());
		for (int i = 0; i < 5000 && !(game.app->getSkin() != nullptr && game.app->getSkin()->isReady()); i++) game.frame();
		if (game.app->getSkin() == nullptr || game.app->getSkin()->cursorMiddle == RovaSkin::missingTexture) {
			state.SkipWithError("the generated default skin was not found");
			std::filesystem::current_path(previous);
			return;
		}
		holdTrailAtItsLimit();
		RovaHUD *hud = game.app->getHUD();
		NullGraphicsInterface g;
		g.onResolutionChange(Vector2(1280, 720));
		benchmark::IterationCount frame = 0;
		for (int i = 0; i < 40; i++) hud->drawCursor(&g, sweep(frame++), 1.0f, false, true);
		for (auto _ : state) hud->drawCursor(&g, sweep(frame++), 1.0f, false, true);
		state.counters["points"] = static_cast<double>(hud->getCursorTrail().size());
	}
	std::filesystem::current_path(previous);
}
BENCHMARK(BM_RovaHUDSmoothTrailNullRenderer)->Unit(benchmark::kMicrosecond);

// The same quads as the trail's vertex array, from client-side arrays without a shader.
void drawBare(const std::vector<float> &vertices, const std::vector<float> &texcoords) {
	glEnableClientState(GL_VERTEX_ARRAY);
	glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	glVertexPointer(3, GL_FLOAT, 0, vertices.data());
	glTexCoordPointer(2, GL_FLOAT, 0, texcoords.data());
	glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices.size() / 3));
	glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	glDisableClientState(GL_VERTEX_ARRAY);
	glFinish();
}

void BM_RovaHUDSmoothTrailGL(benchmark::State &state) {
	const std::filesystem::path previous = std::filesystem::current_path();
	std::filesystem::current_path(folderWithDefaultSkin());
	// Gone before the folder is left: the engine writes its data folders where it runs.
	std::optional<BenchWindowEngine> bench;
	bench.emplace(state);
	if (!bench->ok()) {
		std::filesystem::current_path(previous);
		return;
	}
	Graphics *g = engine->getGraphics();
	{
		ConVarSnapshot settings;
		auto *app = new Rova(0);
		for (int i = 0; i < 5000 && !app->getSkin()->isReady(); i++) engine->getResourceManager()->update();
		RovaHUD *hud = app->getHUD();
		holdTrailAtItsLimit();

		g->beginScene();
		Trail trail;
		benchmark::IterationCount frame = 0;
		const auto drawTrail = [&] {
			hud->drawCursorTrailInt(g, hud->getCursorTrailShader(), trail, sweep(frame++), 1.0f, false);
			glFinish();
		};
		for (int i = 0; i < 40; i++) drawTrail();

		const auto trailStart = std::chrono::steady_clock::now();
		for (auto _ : state) drawTrail();
		const double trailSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - trailStart).count();

		// The last frame's quads, drawn bare the same number of times with the same texture and blending.
		std::vector<float> vertices, texcoords;
		for (const Vector3 &v : hud->getCursorTrailVAO()->getVertices()) vertices.insert(vertices.end(), {v.x, v.y, 0.0f});
		for (const Vector2 &t : hud->getCursorTrailVAO()->getTexcoords().at(0)) texcoords.insert(texcoords.end(), {t.x, t.y});
		Image *image = app->getSkin()->cursorTrail;
		image->bind(0);
		g->setBlendMode(Graphics::BLEND_MODE_ADDITIVE);
		const auto bareStart = std::chrono::steady_clock::now();
		for (benchmark::IterationCount i = 0; i < state.iterations(); i++) drawBare(vertices, texcoords);
		const double bareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bareStart).count();
		g->setBlendMode(Graphics::BLEND_MODE_ALPHA);
		image->unbind();
		g->endScene();

		state.counters["points"] = static_cast<double>(trail.size());
		state.counters["rate_vs_bare"] = trailSeconds > 0.0 ? bareSeconds / trailSeconds : 0.0;
		delete app;
	}
	bench.reset();
	std::filesystem::current_path(previous);
}
BENCHMARK(BM_RovaHUDSmoothTrailGL)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
