// The on-screen overlay of the engine profiler.
//
// While `vprof` is on it draws, in the bottom-right corner, a scrolling stacked line graph of the
// time each profiler group took per frame ("Draw" without the buffer swap inside it); optionally
// the profiler's node tree as text (top left), the largest recent spike, and an info blade in the
// top-right corner with renderer, environment, engine or application facts. Holding Shift freezes
// the graph, the node list and the spike capture; holding Control shows the legend. The engine
// pages the blade with Ctrl+Tab and Ctrl+Shift+Tab.
//
// The graph lives in one dynamic vertex buffer of two vertices per column and group, built once
// per parameter set; each frame only the current column's vertices change, and the buffer is drawn
// as a ring in two ranges, so nothing moves. Main thread only.
#pragma once

#include <vector>

#include "Color.h"
#include "gui/CBaseUIElement.h"

class ConVar;
class KlFont;
class Profiler;
class ProfilerNode;
class VertexArrayObject;

class VisualProfiler : public CBaseUIElement {
public:
	VisualProfiler();
	~VisualProfiler() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	// The overlay is on exactly while `vprof` is.
	bool isEnabled() override;

	// Step `vprof_display_mode` through its four pages.
	static void incrementDisplayMode();
	static void decrementDisplayMode();

	// Shows another profiler (the overlay does not own it).
	void setProfile(Profiler *newProfiler);
	// Queues a line for blade page 3, for this frame only.
	void addInfoBladeAppTextLine(const EngineString &text);

	// Read access for tests and debugging.
	struct GROUP {
		const char *name;
		int id;
		Color color;
	};
	struct NODE {
		const ProfilerNode *node;
		int depth;
	};
	struct SPIKE {
		const ProfilerNode *node;
		int depth;
		double time;
		int frame;
	};
	struct SPIKE_NODE {
		const ProfilerNode *node;
		int depth;
		double time;
	};
	const std::vector<GROUP> &getGroups() const { return m_groupEntries; }
	const std::vector<NODE> &getNodes() const { return m_nodeEntries; }
	const std::vector<SPIKE> &getSpikes() const { return m_spikeHistory; }
	const SPIKE &getCurrentSpike() const { return m_currentSpike; }
	const std::vector<SPIKE_NODE> &getSpikeNodes() const { return m_spikeNodes; }
	int getCurrentColumn() const { return m_iCurrentColumn; }
	int getGraphColumns() const { return m_iGraphColumns; }
	VertexArrayObject *getGraphBuffer() const { return m_graphBuffer; }

private:
	struct TEXT_LINE {
		EngineString text;
		float width;
	};

	static void collectNodes(const ProfilerNode *node, int depth, std::vector<NODE> &nodes, SPIKE &spike);
	static void collectSpikeNodes(const ProfilerNode *node, int depth, std::vector<SPIKE_NODE> &spikeNodes);
	static Color groupColor(const char *name);

	void updateGraphBuffer(int columns, int height);
	void writeGraphColumn(int height);
	void buildInfoBlade();
	void drawInfoBlade(Graphics *g);
	void drawNodeText(Graphics *g, const ProfilerNode *node, double time);

	void drawStringWithShadow(Graphics *g, KlFont *font, const EngineString &text, Color color);
	static void addTextLine(const EngineString &text, KlFont *font, std::vector<TEXT_LINE> &textLines);

	// What the graph buffer was built for; a change of any of them rebuilds it.
	int m_iGraphColumns = 0;
	int m_iGraphHeight = 0;
	int m_iGraphGroupCount = 0;
	float m_fGraphRangeMax = 0.0f;
	float m_fGraphAlpha = -1.0f;

	int m_iCurrentColumn = 0;
	int m_iDrawGroupIndex = -1;
	int m_iSwapBuffersGroupIndex = -1;

	Profiler *m_profiler;
	std::vector<GROUP> m_groupEntries;
	std::vector<NODE> m_nodeEntries;
	std::vector<SPIKE> m_spikeHistory;
	SPIKE m_currentSpike;
	std::vector<SPIKE_NODE> m_spikeNodes;
	int m_iFrameCounter = 0;

	KlFont *m_font;
	KlFont *m_consoleFont;
	VertexArrayObject *m_graphBuffer;  // belongs to the resource manager

	bool m_bRebuildGraph = false;

	std::vector<TEXT_LINE> m_infoBladeLines;
	std::vector<EngineString> m_appTextLines;

	static ConVar *s_vprof;
};
