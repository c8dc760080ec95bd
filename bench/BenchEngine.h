// The engine as the process entry builds it, with or without the game's application, on the null
// environment and renderer, for benchmarks of whole frames.
#pragma once

#include "App.h"
#include "Engine.h"
#include "Graphics.h"
#include "gui/Console.h"
#include "platform/NullEnvironment.h"

class BenchEngine {
public:
	explicit BenchEngine(AppFactory factory) {
		g_bRunning = true;
		Engine::setAppFactory(factory);
		instance = new Engine(new NullEnvironment(), "");
		instance->getGraphics()->onResolutionChange(instance->getScreenSize());
		instance->loadApp();
		frame();
		frame();
	}
	~BenchEngine() {
		delete instance;
		Engine::setAppFactory(nullptr);
		Console::commandQueue.clear();
		g_bRunning = true;
	}
	BenchEngine(const BenchEngine &) = delete;
	BenchEngine &operator=(const BenchEngine &) = delete;

	void frame() {
		instance->setFrameTime(1.0 / 240.0);
		instance->onUpdate();
		instance->onPaint();
	}
	Engine *instance;
};
