// The profiler overlay: one frame's update with the graph buffer (only the newest column's
// vertices change), the node walk of the node list and spike capture, and a full graph rebuild
// when a setting changes, on the headless engine with 800 columns of six groups.
#include <benchmark/benchmark.h>

#include "ConVar.h"
#include "Engine.h"
#include "Profiler.h"
#include "gui/VisualProfiler.h"
#include "platform/NullEnvironment.h"
#include "renderer/NullGraphicsInterface.h"
#include "renderer/VertexArrayObject.h"

namespace {

// Vertex arrays that become ready when loaded and drop their queued partial uploads, as a GPU
// back end does.
class UploadingVertexArray : public VertexArrayObject {
public:
	using VertexArrayObject::VertexArrayObject;
	void init() override {
		m_partialUpdateVertexIndices.clear();
		m_bReady = true;
	}
};

class UploadingRenderer : public NullGraphicsInterface {
public:
	VertexArrayObject *createVertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage, bool keep) override {
		return new UploadingVertexArray(primitive, usage, keep);
	}
};

class UploadingEnvironment : public NullEnvironment {
public:
	Graphics *createRenderer() override { return new UploadingRenderer(); }
};

double g_now = 0.0;
double benchClock() { return g_now += 0.001; }

// A frame's worth of scopes in the profiler, so the overlay has a tree to walk.
void profiledFrame(Profiler &p) {
	p.beginFrame();
	p.enterScope("Main", "Root");
	p.enterScope("Engine::onUpdate", "Update");
	p.exitScope();
	p.enterScope("Engine::onPaint", "Draw");
	p.enterScope("Graphics::endScene", "SwapBuffers");
	p.exitScope();
	p.exitScope();
	p.enterScope("FPSLimiter", "Sleep");
	p.exitScope();
	p.exitScope();
	p.beginFrame();
}

void BM_VisualProfilerUpdate(benchmark::State &state) {
	new Engine(new UploadingEnvironment(), "");
	Profiler p(false, &benchClock);
	p.onEnabledChange(true);
	profiledFrame(p);
	convar->getConVarByName("vprof")->setValue(1.0f);
	convar->getConVarByName("vprof_spike")->setValue(static_cast<float>(state.range(0)));
	{
		VisualProfiler overlay;
		overlay.setProfile(&p);
		bool propagateClicks = true;
		overlay.update(&propagateClicks);
		for (auto _ : state) {
			propagateClicks = true;
			overlay.update(&propagateClicks);
		}
	}
	convar->getConVarByName("vprof")->setValue(0.0f);
	delete engine;
}
BENCHMARK(BM_VisualProfilerUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_VisualProfilerGraphRebuild(benchmark::State &state) {
	new Engine(new UploadingEnvironment(), "");
	Profiler p(false, &benchClock);
	p.onEnabledChange(true);
	profiledFrame(p);
	convar->getConVarByName("vprof")->setValue(1.0f);
	ConVar *alpha = convar->getConVarByName("vprof_graph_alpha");
	{
		VisualProfiler overlay;
		overlay.setProfile(&p);
		bool propagateClicks = true;
		float value = 1.0f;
		for (auto _ : state) {
			value = value == 1.0f ? 0.5f : 1.0f;
			alpha->setValue(value);
			propagateClicks = true;
			overlay.update(&propagateClicks);
		}
	}
	alpha->setValue(1.0f);
	convar->getConVarByName("vprof")->setValue(0.0f);
	delete engine;
}
BENCHMARK(BM_VisualProfilerGraphRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
