// The profiler overlay (graph with legend and spike, info blade) and the console window, drawn by
// the legacy renderer over the engine's loading screen in a real window. Saves the frame as
// build/testwork/profiler_and_window.png.
#include <cmath>
#include <vector>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Keyboard.h"
#include "KeyboardKeys.h"
#include "Profiler.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/Console.h"
#include "gui/VisualProfiler.h"
#include "renderer/Image.h"
#include "renderer/VertexArrayObject.h"
#include "EngineWindowFixture.h"

namespace {

double g_now = 0.0;
double fakeClock() { return g_now; }

class ProfilerAndWindow : public EngineWindowTest {
protected:
	void TearDown() override {
		console.reset();
		overlay.reset();
		convar->getConVarByName("vprof")->setValue(0.0f);
		profiler->setClock(nullptr);
		EngineWindowTest::TearDown();
	}

	// One frame of the loop's scopes on a clock the test moves: update (with the overlay's and the
	// window's updates inside, as the engine runs them), paint with the buffer swap inside, sleep,
	// in milliseconds.
	void profiledFrame(double update, double paint, double swap, double sleep) {
		profiler->beginFrame();
		profiler->enterScope("Main", "Root");
		profiler->enterScope("Engine::onUpdate", "Update");
		g_now += update / 1000.0;
		bool propagateClicks = true;
		overlay->update(&propagateClicks);
		propagateClicks = true;
		console->update(&propagateClicks);
		anim->update();
		profiler->exitScope();
		profiler->enterScope("Engine::onPaint", "Draw");
		g_now += paint / 1000.0;
		profiler->enterScope("Graphics::endScene", "SwapBuffers");
		g_now += swap / 1000.0;
		profiler->exitScope();
		profiler->exitScope();
		profiler->enterScope("FPSLimiter", "Sleep");
		g_now += sleep / 1000.0;
		profiler->exitScope();
		profiler->exitScope();
		profiler->beginFrame();
	}

	std::unique_ptr<VisualProfiler> overlay;
	std::unique_ptr<Console> console;
};

TEST_F(ProfilerAndWindow, OverlayAndConsoleWindowOverTheLoadingScreen) {
	engine->loadApp();  // the first phase: default fonts and the loading screen
	ASSERT_NE(engine->getApp(), nullptr);

	profiler->setClock(&fakeClock);
	convar->getConVarByName("vprof")->setValue(1.0f);
	convar->getConVarByName("vprof_display_mode")->setValue(2.0f);
	convar->getConVarByName("vprof_spike")->setValue(1.0f);
	overlay = std::make_unique<VisualProfiler>();

	anim->setClock(&fakeClock);
	console = std::make_unique<Console>();
	// Beside the loading screen's frame in the middle, above the graph.
	console->setPos(20, 20);
	console->setSize(480, 380);
	console->open();
	Engine::debugLog("Console window: first line\n");
	Engine::debugLog(0xff66ff66, "a green line from the engine log\n");
	Engine::debugLog(0xffff6666, "and a red one\n");

	// A wave of update time, a steady paint, and one spike.
	for (int i = 0; i < 900; i++) {
		const double update = 3.0 + 2.0 * std::sin(i * 0.05);
		profiledFrame(i == 700 ? 14.0 : update, 4.0, 1.0 + (i % 7) * 0.2, 16.666 - update - 5.0 > 0 ? 16.666 - update - 5.0 : 0.0);
	}
	// Every other frame takes 16.666 ms; the spike's whole frame is the largest node.
	EXPECT_GT(overlay->getCurrentSpike().time, 0.025);
	EXPECT_STREQ(overlay->getCurrentSpike().node->getName(), "Main");
	ASSERT_FLOAT_EQ(console->getAnimation(), 1.0f);
	ASSERT_NE(overlay->getGraphBuffer(), nullptr);
	ASSERT_TRUE(overlay->getGraphBuffer()->isReady());

	// Control shows the legend.
	engine->getKeyboard()->onKeyDown(KEY_CONTROL);

	g->beginScene();
	engine->getApp()->draw(g);
	console->draw(g);
	overlay->draw(g);
	glFinish();
	const std::vector<unsigned char> screenshot = g->getScreenshot();
	Image::saveToImage(screenshot.data(), static_cast<unsigned int>(width), static_cast<unsigned int>(height), "profiler_and_window.png");
	engine->getKeyboard()->onKeyUp(KEY_CONTROL);

	// The graph's lines inside its box at the bottom right (800 x 250, 40 from the edges).
	const int graphX = width - 800 - 40;
	const int graphY = height - 250 - 40;
	EXPECT_GT(litCount(graphX + 10, graphY + 150, graphX + 790, graphY + 249), 5000);
	// The loading screen's text in the middle, the blade in the top-right corner, the window's
	// title bar and its log.
	EXPECT_GT(litCount(width / 2 - 100, height / 2 - 30, width / 2 + 100, height / 2 + 30), 50);
	EXPECT_GT(litCount(width - 200, 40, width - 40, 120), 100);
	const Vector2 at = console->getPos();
	EXPECT_GT(litCount(static_cast<int>(at.x) + 180, static_cast<int>(at.y) + 3, static_cast<int>(at.x) + 300,
	                   static_cast<int>(at.y) + console->getTitleBarHeight() - 3),
	          20);
	const Vector2 logAt = console->getLogView()->getPos();
	EXPECT_GT(litCount(static_cast<int>(logAt.x) + 3, static_cast<int>(logAt.y) + 2, static_cast<int>(logAt.x) + 200,
	                   static_cast<int>(logAt.y) + 40),
	          40);
}

}  // namespace
