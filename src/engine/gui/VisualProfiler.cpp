// The profiler overlay: group graph, node tree, spike capture and info blades.
#include "gui/VisualProfiler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "Profiler.h"
#include "audio/SoundEngine.h"
#include "renderer/VertexArrayObject.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

namespace {

// Width, height and margin are given for a DPI scale of 1; the code multiplies them by dpiScale()
// wherever it reads them. At a scale of 1.5 the default 800 wide graph becomes 1200 pixels.
ConVar vprof_graph("vprof_graph", true, FCVAR_NONE, "whether to draw the graph when the overlay is enabled");
ConVar vprof_graph_height("vprof_graph_height", 250.0f, FCVAR_NONE);
ConVar vprof_graph_width("vprof_graph_width", 800.0f, FCVAR_NONE);
ConVar vprof_graph_margin("vprof_graph_margin", 40.0f, FCVAR_NONE);
// A change here makes updateGraphBuffer() start with an empty graph, because columns already
// written were scaled with the old range.
ConVar vprof_graph_range_max("vprof_graph_range_max", 16.666666f, FCVAR_NONE, "max value of the y-axis in milliseconds");
ConVar vprof_graph_alpha("vprof_graph_alpha", 1.0f, FCVAR_NONE, "line opacity");
ConVar vprof_graph_draw_overhead("vprof_graph_draw_overhead", false, FCVAR_NONE,
                                 "whether to draw the profiling overhead time in white (usually negligible)");
// Any non-zero value records spikes in update(). In draw(), 1 puts one line above the graph and so
// needs vprof_graph, while 2 lists the spike's node tree in the top-left corner.
ConVar vprof_spike("vprof_spike", 0, FCVAR_NONE, "measure and display largest spike details (1 = small info, 2 = extended info)");
ConVar vprof_display_mode("vprof_display_mode", 0, FCVAR_NONE,
                          "which info blade to show on the top right (gpu/engine/app/etc. info), use CTRL + TAB to cycle through, "
                          "0 = disabled");
// Lists the whole node tree and the group sums in the top-left corner. It takes precedence over
// both spike displays.
ConVar debug_vprof("debug_vprof", false, FCVAR_NONE);

// Falls back to 1 while there is no environment, so the layout code can call it without a check.
float dpiScale() { return env != nullptr ? env->getDPIScale() : 1.0f; }

// Text in the blades is drawn at whole multiples of its size, so it stays crisp.
int textScale() { return static_cast<int>(std::lround(dpiScale() + 0.255f)); }

// A missing font counts as height 0, which lets the layout arithmetic run without a check at each
// use.
float fontHeight(KlFont *font) { return font != nullptr ? font->getHeight() : 0.0f; }

}  // namespace

// Null until the first VisualProfiler is constructed, so isEnabled() answers false before that.
// Later instances share the pointer.
ConVar *VisualProfiler::s_vprof = nullptr;

VisualProfiler::VisualProfiler() : CBaseUIElement(0, 0, 0, 0, "") {
	if (s_vprof == nullptr) s_vprof = convar->getConVarByName("vprof", true);

	m_profiler = profiler;
	// The time of 0 lets the first frame with a measurable node count as larger, and the null node
	// keeps draw() from showing spike text before then.
	m_currentSpike = SPIKE{nullptr, 0, 0.0, -1};

	ResourceManager *resources = engine->getResourceManager();
	m_font = resources->getFont("FONT_DEFAULT");
	m_consoleFont = resources->getFont("FONT_CONSOLE");
	// A line list: each pair of vertices is one vertical segment, which writeGraphColumn() relies
	// on when it computes indices.
	m_graphBuffer = resources->createVertexArrayObject(Graphics::PRIMITIVE_LINES, Graphics::USAGE_DYNAMIC, true);
}

VisualProfiler::~VisualProfiler() = default;

bool VisualProfiler::isEnabled() { return s_vprof != nullptr && s_vprof->getBool(); }

// Steps through 0, 1, 2, 3 and back to 0: from 3, (3 + 1) % 4 gives 0.
void VisualProfiler::incrementDisplayMode() {
	vprof_display_mode.setValue(static_cast<float>((vprof_display_mode.getInt() + 1) % 4));
}

void VisualProfiler::decrementDisplayMode() {
	// The wrap is done by hand because -1 % 4 is -1 in C++; stepping down from 0 has to give 3.
	const int mode = vprof_display_mode.getInt() - 1;
	vprof_display_mode.setValue(static_cast<float>(mode < 0 ? 3 : mode));
}

// Group ids and names belong to one profiler, so the entries are dropped and the next update()
// collects them again. The explicit rebuild flag is needed because a new profiler with the same
// number of groups would look unchanged to updateGraphBuffer().
void VisualProfiler::setProfile(Profiler *newProfiler) {
	m_profiler = newProfiler;
	m_groupEntries.clear();
	m_bRebuildGraph = true;
}

void VisualProfiler::addInfoBladeAppTextLine(const EngineString &text) {
	// Lines are accepted only while blade 3 is showing. draw() empties the list after each blade,
	// so a caller has to add its lines anew every frame.
	if (!isEnabled() || !isVisible() || vprof_display_mode.getInt() != 3) return;
	m_appTextLines.push_back(text);
}

// Matches the exact, case-sensitive group name. An unknown or null name gets cyan, so new groups
// still show up in the graph.
Color VisualProfiler::groupColor(const char *name) {
	static const struct {
		const char *name;
		Color color;
	} colors[] = {
	    {"Root", 0xffffffff}, {"Sleep", 0xff5555bb}, {"WndProc", 0xffffff00},
	    {"Update", 0xff00bb00}, {"Draw", 0xffbf6500}, {"SwapBuffers", 0xffff0000},
	};
	if (name != nullptr) {
		for (const auto &entry : colors) {
			if (std::strcmp(entry.name, name) == 0) return entry.color;
		}
	}
	return 0xff00ffff;
}

// ---- update --------------------------------------------------------------------------------------

// Children first, then the node: drawn from the back, each node then stands above its children.
void VisualProfiler::collectNodes(const ProfilerNode *node, int depth, std::vector<NODE> &nodes, SPIKE &spike) {
	for (const ProfilerNode *child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
		collectNodes(child, depth + 1, nodes, spike);

	nodes.push_back(NODE{node, depth});
	// The strict comparison runs after the children were visited, so a child with the same time as
	// its parent keeps the spike. If no node took longer than 0, spike.node stays as the caller
	// set it.
	if (node->getFrameTime() > spike.time) {
		spike.node = node;
		spike.depth = depth;
		spike.time = node->getFrameTime();
	}
}

void VisualProfiler::collectSpikeNodes(const ProfilerNode *node, int depth, std::vector<SPIKE_NODE> &spikeNodes) {
	for (const ProfilerNode *child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
		collectSpikeNodes(child, depth + 1, spikeNodes);
	// Copies the time next to the node, because the node's own frame time moves on with later
	// frames while the captured spike must keep its numbers.
	spikeNodes.push_back(SPIKE_NODE{node, depth, node->getFrameTime()});
}

void VisualProfiler::update(bool *propagateClicks) {
	VPROF_BUDGET("VisualProfiler::update", "Update");
	// Runs even when the overlay is off, so the base element's own update is not skipped.
	CBaseUIElement::update(propagateClicks);
	if (!isEnabled() || !isVisible() || m_profiler == nullptr) return;

	// Holding Shift keeps what is on screen, to read it.
	const bool frozen = engine->getKeyboard() != nullptr && engine->getKeyboard()->isShiftDown();

	// Node collection walks the whole tree, so it is done only when one of the two displays that
	// use it is on.
	if (!frozen && (debug_vprof.getBool() || vprof_spike.getBool())) {
		// One record collects the largest node over all the calls below, since collectNodes()
		// takes it by reference.
		SPIKE frame{nullptr, -1, 0.0, m_iFrameCounter++};
		m_nodeEntries.clear();
		// Starts at the root's children, so the root is neither listed nor able to become the
		// spike. Depth 1 is drawn without indentation.
		for (const ProfilerNode *child = m_profiler->getRoot()->getFirstChild(); child != nullptr; child = child->getNextSibling())
			collectNodes(child, 1, m_nodeEntries, frame);

		if (vprof_spike.getBool()) {
			m_spikeHistory.push_back(frame);
			// The history holds as many frames as the graph has columns: 800 at the default width
			// and a scale of 1. A spike thus leaves the history about when its column is
			// overwritten. With a width of 0 a first entry is erased again at once and there is no
			// candidate.
			const size_t maxHistory = static_cast<size_t>(std::max(0, static_cast<int>(dpiScale() * vprof_graph_width.getFloat())));
			if (m_spikeHistory.size() > maxHistory) m_spikeHistory.erase(m_spikeHistory.begin());

			// The largest frame of the window; the earliest wins a tie.
			const SPIKE *candidate = nullptr;
			for (const SPIKE &spike : m_spikeHistory) {
				if (candidate == nullptr || spike.time > candidate->time) candidate = &spike;
			}

			// Frame numbers identify the spike, so an unchanged maximum does no work. When the old
			// peak has dropped out of the history, a smaller candidate takes its place in
			// m_currentSpike.
			if (candidate != nullptr && candidate->frame != m_currentSpike.frame) {
				// m_currentSpike was the maximum after the previous pass, so anything larger can
				// only be the frame just pushed. That is why the live nodes still hold the
				// candidate's times and can be copied here.
				if (candidate->time > m_currentSpike.time) {
					m_spikeNodes.clear();
					if (candidate->node != nullptr) {
						for (const ProfilerNode *child = candidate->node->getFirstChild(); child != nullptr;
						     child = child->getNextSibling())
							collectSpikeNodes(child, 2, m_spikeNodes);
						// Goes in last, after its descendants at depth 2 and below, because draw()
						// walks the list backwards and must meet the spike node first.
						m_spikeNodes.push_back(SPIKE_NODE{candidate->node, 1, candidate->node->getFrameTime()});
					}
				}
				m_currentSpike = *candidate;
			}
		}
	}

	// Groups only ever get added, so new ones are appended in order.
	while (static_cast<int>(m_groupEntries.size()) < m_profiler->getNumGroups()) {
		// The next id is the current size, so a group's id is also its index in m_groupEntries.
		// writeGraphColumn() uses the Draw and SwapBuffers ids as indices on that basis.
		const int id = static_cast<int>(m_groupEntries.size());
		const char *name = m_profiler->getGroupName(id);
		if (name != nullptr && std::strcmp(name, "Draw") == 0) m_iDrawGroupIndex = id;
		if (name != nullptr && std::strcmp(name, "SwapBuffers") == 0) m_iSwapBuffersGroupIndex = id;
		m_groupEntries.push_back(GROUP{name, id, groupColor(name)});
	}

	const int columns = static_cast<int>(dpiScale() * vprof_graph_width.getFloat());
	const int height = static_cast<int>(dpiScale() * vprof_graph_height.getFloat());
	// Must follow the group loop: a new group changes the number of vertices per column, and
	// writing a column with the new count into a buffer of the old layout would hit the wrong
	// vertices.
	updateGraphBuffer(columns, height);

	// Holding Shift stops only the writing of columns; a changed size or group count still
	// rebuilds the buffer above. The column check also protects the modulo in writeGraphColumn()
	// from a zero divisor.
	if (!frozen && m_graphBuffer != nullptr && m_graphBuffer->isReady() && columns > 0) writeGraphColumn(height);
}

// Two vertices per column and group, all at the column's foot until a frame writes them.
void VisualProfiler::updateGraphBuffer(int columns, int height) {
	const int groups = static_cast<int>(m_groupEntries.size());
	const float rangeMax = vprof_graph_range_max.getFloat();
	const float alpha = vprof_graph_alpha.getFloat();
	// Everything baked into the vertices is compared here: their number, their colours and the
	// scale of the heights. A new setting that affects any of these has to join this list, or it
	// has no effect until another one changes.
	if (!m_bRebuildGraph && columns == m_iGraphColumns && height == m_iGraphHeight && groups == m_iGraphGroupCount &&
	    rangeMax == m_fGraphRangeMax && alpha == m_fGraphAlpha)
		return;

	m_bRebuildGraph = false;
	m_iGraphColumns = columns;
	m_iGraphHeight = height;
	m_iGraphGroupCount = groups;
	m_fGraphRangeMax = rangeMax;
	m_fGraphAlpha = alpha;
	if (m_graphBuffer == nullptr) return;

	m_graphBuffer->release();
	// Turns the opacity into a byte by truncation: 1.0 gives 255 and 0.5 gives 127. The mask keeps
	// larger values from spilling out of the top byte when shifted.
	const unsigned int alphaByte = static_cast<unsigned int>(static_cast<int>(alpha * 255.0f)) & 0xffu;
	for (int column = 0; column < columns; column++) {
		// The order, columns outside and groups inside, fixes the index formula in
		// writeGraphColumn(). With 800 columns and 6 groups this adds 800 * 6 * 2 = 9600 vertices.
		for (const GROUP &group : m_groupEntries) {
			const Color color = (static_cast<unsigned int>(group.color) & 0x00ffffffu) | (alphaByte << 24);
			for (int i = 0; i < 2; i++) {
				// Both ends of the segment lie at y 0, so a column not yet written has no height.
				m_graphBuffer->addVertex(static_cast<float>(column), 0.0f, 0.0f);
				m_graphBuffer->addColor(color);
			}
		}
	}

	ResourceManager *resources = engine->getResourceManager();
	resources->requestNextLoadUnmanaged();
	resources->loadResource(m_graphBuffer);
}

// The groups stack upwards in entry order from the column's foot; the white bottom segment (the
// root entry) is the profiling overhead, or nothing. "Draw" is shown without the buffer swap.
void VisualProfiler::writeGraphColumn(int height) {
	const int groups = static_cast<int>(m_groupEntries.size());
	// The index may equal the column count after the last increment, or exceed it after the graph
	// was made narrower. With 800 columns, 800 wraps to 0.
	m_iCurrentColumn = m_iCurrentColumn % m_iGraphColumns;

	// h always holds the time of the entry about to be drawn, in seconds. It starts with the
	// overhead for entry 0; without that option entry 0 becomes a segment of no length, but its
	// vertices are still written.
	double h = 0.0;
	if (vprof_graph_draw_overhead.getBool()) {
		double sumOfGroups = 0.0;
		for (int i = 1; i < groups; i++) sumOfGroups += m_profiler->sumTimeForGroup(m_groupEntries[static_cast<size_t>(i)].id);
		// The overhead is what group 0 has beyond the sum of all the other groups. It is held at 0
		// so that the stack cannot start downwards.
		h = std::max(0.0, m_profiler->sumTimeForGroup(0) - sumOfGroups);
	}

	const float rangeMax = vprof_graph_range_max.getFloat();
	const float column = static_cast<float>(m_iCurrentColumn);
	int y = 0;
	for (int j = 0; j < groups; j++) {
		// The swap time has its own segment, so leaving it inside Draw would count it twice. With
		// 10 ms for Draw and 4 ms for SwapBuffers, the Draw segment shows 6 ms.
		if (j == m_iDrawGroupIndex && m_iSwapBuffersGroupIndex >= 0)
			h -= m_profiler->sumTimeForGroup(m_groupEntries[static_cast<size_t>(m_iSwapBuffersGroupIndex)].id);

		// With 6 groups, entry 2 of column 10 is pair 2 + 6 * 10 = 62, which owns vertices 124 and
		// 125.
		const int pair = j + groups * m_iCurrentColumn;
		m_graphBuffer->updateVertex(pair * 2, column, static_cast<float>(y), 0.0f);
		// Up is negative y. With the default range and a height of 250, 5 ms is 0.005 * 1000 /
		// 16.67 * 250, about 75 pixels. The next segment starts at this y, so the stack has no
		// gaps.
		y -= static_cast<int>(h * 1000.0 / static_cast<double>(rangeMax) * static_cast<double>(height));
		m_graphBuffer->updateVertex(pair * 2 + 1, column, static_cast<float>(y), 0.0f);

		// Fetches the time for the next round; the check keeps the last round from reading past
		// the entries.
		if (j + 1 < groups) h = m_profiler->sumTimeForGroup(m_groupEntries[static_cast<size_t>(j + 1)].id);
	}

	// Uploads the changed vertices only.
	m_graphBuffer->loadAsync();
	m_graphBuffer->load();

	// Now points one past the newest column, which is the oldest one once the ring is full. draw()
	// starts its left part there.
	m_iCurrentColumn++;
}

// ---- draw ----------------------------------------------------------------------------------------

void VisualProfiler::draw(Graphics *g) {
	VPROF_BUDGET("VisualProfiler::draw", "Draw");
	if (!isEnabled() || !isVisible() || m_profiler == nullptr) return;

	// Fills m_infoBladeLines for the current mode; drawInfoBlade() then measures, draws and
	// empties that list.
	buildInfoBlade();
	drawInfoBlade(g);
	// Emptied whatever the mode, so app lines never carry over into the next drawn frame.
	m_appTextLines.clear();

	if (debug_vprof.getBool()) {
		VPROF_BUDGET("DebugText", "Draw");
		const float nextLine = 1.5f * fontHeight(m_font);
		g->setColor(0xffcccccc);
		g->pushTransform();
		{
			g->translate(0, fontHeight(m_font));
			g->drawString(m_font, EngineString::format("%i nodes", m_profiler->getNumNodes()));
			g->translate(0, nextLine);
			g->drawString(m_font, EngineString::format("%i groups", m_profiler->getNumGroups()));
			g->translate(0, nextLine);
			g->drawString(m_font, "----------------------------------------------------");
			g->translate(0, nextLine);

			// Backwards, so siblings appear in reverse as well: A and B under Update are stored as
			// A, B, Update and read Update, B, A. Each level below the first is indented by three
			// font heights.
			for (auto it = m_nodeEntries.rbegin(); it != m_nodeEntries.rend(); ++it) {
				g->pushTransform();
				g->translate(static_cast<float>(it->depth - 1) * 3.0f * fontHeight(m_font), 0);
				drawNodeText(g, it->node, it->node->getFrameTime());
				g->popTransform();
				g->translate(0, nextLine);
			}

			g->drawString(m_font, "----------------------------------------------------");
			g->translate(0, nextLine);

			for (int i = 0; i < m_profiler->getNumGroups(); i++) {
				const char *name = m_profiler->getGroupName(i);
				g->drawString(m_font, EngineString::format("%s = %f ms", name != nullptr ? name : "",
				                                           m_profiler->sumTimeForGroup(i) * 1000.0));
				g->translate(0, nextLine);
			}
		}
		g->popTransform();
	}

	// Uses the same corner as the debug list above, so only one of the two is drawn.
	if (vprof_spike.getInt() == 2 && !debug_vprof.getBool() && m_currentSpike.node != nullptr) {
		VPROF_BUDGET("DebugText", "Draw");
		const float nextLine = 1.5f * fontHeight(m_font);
		g->setColor(0xffcccccc);
		g->pushTransform();
		{
			g->translate(0, fontHeight(m_font));
			for (auto it = m_spikeNodes.rbegin(); it != m_spikeNodes.rend(); ++it) {
				g->pushTransform();
				g->translate(static_cast<float>(it->depth - 1) * 3.0f * fontHeight(m_font), 0);
				// Passes the time captured with the spike, not the node's current one.
				drawNodeText(g, it->node, it->time);
				g->popTransform();
				g->translate(0, nextLine);
			}
		}
		g->popTransform();
	}

	if (vprof_graph.getBool()) {
		VPROF_BUDGET("LineGraph", "Draw");
		const int width = static_cast<int>(dpiScale() * vprof_graph_width.getFloat());
		const int height = static_cast<int>(dpiScale() * vprof_graph_height.getFloat());
		const int margin = static_cast<int>(dpiScale() * vprof_graph_margin.getFloat());
		const int screenWidth = engine->getScreenWidth();
		const int screenHeight = engine->getScreenHeight();
		// Bottom-right corner, one margin from each edge. On a 1920 x 1080 screen with default
		// settings, x is 1920 - 800 - 40 = 1080 and y is 1080 - 250 - 40 = 790.
		const int x = screenWidth - width - margin;
		int y = screenHeight - height - margin;
		// Holding the middle button drags the graph up and down, to look past what covers it.
		Mouse *mouse = engine->getMouse();
		// The shift is the pointer's distance from the bottom edge: at y 700 on a 1080 high screen
		// the graph moves up by 380. Nothing is stored, so it returns when the button is released.
		if (mouse != nullptr && mouse->isMiddleDown()) y += static_cast<int>(mouse->getPos().y) - screenHeight;

		g->setColor(0xaa000000);
		g->fillRect(x - 1, y - 1, width + 1, height + 1);
		g->setColor(0xff777777);
		g->drawRect(x - 1, y - 1, width + 1, height + 1);

		const int groups = static_cast<int>(m_groupEntries.size());
		if (m_graphBuffer != nullptr && m_graphBuffer->isReady()) {
			// The ring: the oldest column stands at the left edge, the newest at the right.
			g->setColor(0xff00aa00);
			g->pushTransform();
			{
				// The range is given as first and end vertex, not as a count. With 800 columns and
				// the ring at 300, this part draws columns 300 to 799 at x + 1 to x + 500.
				m_graphBuffer->setDrawRange(m_iCurrentColumn * groups * 2, m_iGraphColumns * groups * 2);
				g->translate(static_cast<float>(x - m_iCurrentColumn + 1), static_cast<float>(y + height));
				g->drawVAO(m_graphBuffer);

				m_graphBuffer->setDrawRange(0, m_iCurrentColumn * groups * 2);
				// Moves on by the full ring width, so columns 0 to 299 continue at x + 501 to x +
				// 800. When the index equals the column count, the first part is empty and this
				// one draws the whole graph.
				g->translate(static_cast<float>(m_iGraphColumns), 0);
				g->drawVAO(m_graphBuffer);
			}
			g->popTransform();
		}

		if (engine->getKeyboard() != nullptr && engine->getKeyboard()->isControlDown()) {
			const int z = static_cast<int>(dpiScale() * 3.0f);
			g->pushTransform();
			{
				g->translate(static_cast<float>(x + z), static_cast<float>(y) + fontHeight(m_font) + static_cast<float>(z));
				drawStringWithShadow(g, m_font, EngineString::format("%g ms", static_cast<double>(vprof_graph_range_max.getFloat())),
				                     0xffffffff);
				// Relative to the label above; the offsets cancel out so that this one ends up z
				// pixels above the foot of the graph.
				g->translate(0, static_cast<float>(height) - fontHeight(m_font) - static_cast<float>(2 * z));
				drawStringWithShadow(g, m_font, "0 ms", 0xffffffff);
			}
			g->popTransform();

			const int step = static_cast<int>(dpiScale() * 6.0f);
			g->pushTransform();
			{
				g->translate(static_cast<float>(x - 3 * z), static_cast<float>(y + height - step));
				// Skips entry 0, the overhead segment. The names climb from the foot in the same
				// order as the segments stack.
				for (size_t i = 1; i < m_groupEntries.size(); i++) {
					const EngineString name(m_groupEntries[i].name);
					const float textWidth = m_font != nullptr ? m_font->getStringWidth(name) : 0.0f;
					// Stepping left by the text's width and back again gives all names a common
					// right edge beside the graph.
					g->translate(-textWidth, 0);
					drawStringWithShadow(g, m_font, name, m_groupEntries[i].color);
					g->translate(textWidth, -(fontHeight(m_font) + static_cast<float>(step)));
				}
			}
			g->popTransform();
		}

		if (vprof_spike.getInt() == 1 && !debug_vprof.getBool() && m_currentSpike.node != nullptr) {
			const int s = static_cast<int>(dpiScale() * 6.0f);
			g->setColor(0xffcccccc);
			g->pushTransform();
			g->translate(static_cast<float>(x + s), static_cast<float>(y - 2 * s));
			g->drawString(m_font, EngineString::format("Spike = %g ms", m_currentSpike.time * 1000.0));
			g->popTransform();
		}
	}
}

// "[node] - group = time ms"
void VisualProfiler::drawNodeText(Graphics *g, const ProfilerNode *node, double time) {
	const int numGroups = m_profiler->getNumGroups();
	// The inner max keeps the upper bound at 0 when there are no groups; std::clamp is undefined
	// if the upper bound is below the lower one.
	const int groupId = std::clamp(node->getGroupId(), 0, std::max(0, numGroups - 1));
	const char *groupName = m_profiler->getGroupName(groupId);
	g->drawString(m_font, EngineString::format("[%s] - %s = %f ms", node->getName() != nullptr ? node->getName() : "",
	                                           groupName != nullptr ? groupName : "", time * 1000.0));
}

void VisualProfiler::buildInfoBlade() {
	Graphics *g = engine->getGraphics();
	// Each line is measured with the font given here, so a mode must use the font that
	// drawInfoBlade() picks for it: m_font for mode 1, m_consoleFont for the others. Mode 0 adds
	// no lines, and then no box is drawn.
	switch (vprof_display_mode.getInt()) {
	case 1: {
		addTextLine(EngineString::format("GPU Vendor: %s", g->getVendor().toUtf8()), m_font, m_infoBladeLines);
		addTextLine(EngineString::format("Model: %s", g->getModel().toUtf8()), m_font, m_infoBladeLines);
		addTextLine(EngineString::format("Version: %s", g->getVersion().toUtf8()), m_font, m_infoBladeLines);
		const Vector2 resolution = g->getResolution();
		addTextLine(EngineString::format("Resolution: %i x %i", static_cast<int>(resolution.x), static_cast<int>(resolution.y)), m_font,
		            m_infoBladeLines);
		const Vector2 nativeSize = env->getNativeScreenSize();
		addTextLine(EngineString::format("NativeRes: %i x %i", static_cast<int>(nativeSize.x), static_cast<int>(nativeSize.y)), m_font,
		            m_infoBladeLines);
		addTextLine(EngineString::format("Env DPI Scale: %f", static_cast<double>(env->getDPIScale())), m_font, m_infoBladeLines);
		addTextLine(EngineString::format("Env DPI: %i", env->getDPI()), m_font, m_infoBladeLines);
		addTextLine(EngineString::format("VRAM: %i MB / %i MB", g->getVRAMRemaining() / 1024, g->getVRAMTotal() / 1024), m_font,
		            m_infoBladeLines);
		break;
	}
	case 2: {
		addTextLine(EngineString::format("ConVars: %zu", static_cast<size_t>(convar->getNumConVars())), m_consoleFont, m_infoBladeLines);
		addTextLine(EngineString::format("Monitor: [%i] of %zu", env->getMonitor(), env->getMonitors().size()), m_consoleFont,
		            m_infoBladeLines);
		const Vector2 mousePos = env->getMousePos();
		addTextLine(EngineString::format("Env Mouse Pos: %i x %i", static_cast<int>(mousePos.x), static_cast<int>(mousePos.y)),
		            m_consoleFont, m_infoBladeLines);
		SoundEngine *sound = engine->getSound();
		// Without a sound engine the line stays, with an empty name, so the rows below keep their
		// places.
		addTextLine(EngineString::format("Sound Device: %s", sound != nullptr ? sound->getCurrentOutputDevice().name.toUtf8() : ""),
		            m_consoleFont, m_infoBladeLines);
		addTextLine(EngineString::format("Sound Volume: %f", sound != nullptr ? static_cast<double>(sound->getVolume()) : 0.0),
		            m_consoleFont, m_infoBladeLines);
		ResourceManager *resources = engine->getResourceManager();
		addTextLine(EngineString::format("RM Threads: %zu", resources->getNumThreads()), m_consoleFont, m_infoBladeLines);
		addTextLine(EngineString::format("RM LoadingWork: %zu", resources->getNumLoadingWork()), m_consoleFont, m_infoBladeLines);
		addTextLine(EngineString::format("RM LoadingWorkAD: %zu", resources->getNumAsyncDestroyQueue()), m_consoleFont,
		            m_infoBladeLines);
		addTextLine(EngineString::format("RM Named Resources: %zu", resources->getResources().size()), m_consoleFont,
		            m_infoBladeLines);
		addTextLine(EngineString::format("Animations: %zu", static_cast<size_t>(anim != nullptr ? anim->getNumActiveAnimations() : 0)),
		            m_consoleFont, m_infoBladeLines);
		addTextLine(EngineString::format("Frame: %lu", static_cast<unsigned long>(engine->getFrameCount())), m_consoleFont,
		            m_infoBladeLines);
		addTextLine(EngineString::format("Time: %f", engine->getTime()), m_consoleFont, m_infoBladeLines);
		addTextLine(EngineString::format("Realtime: %f", engine->getTimeReal()), m_consoleFont, m_infoBladeLines);
		// A difference in seconds, not a factor: real time 12.5 against engine time 12.0 shows
		// 0.5.
		addTextLine(EngineString::format("Time Dilation: %f", engine->getTimeReal() - engine->getTime()), m_consoleFont,
		            m_infoBladeLines);
		break;
	}
	case 3:
		// The placeholder keeps the box visible, since drawInfoBlade() draws nothing for an empty
		// list.
		if (m_appTextLines.empty()) {
			addTextLine("(Empty)", m_consoleFont, m_infoBladeLines);
		} else {
			for (const EngineString &line : m_appTextLines) addTextLine(line, m_consoleFont, m_infoBladeLines);
		}
		break;
	default:
		break;
	}
}

// A box in the top-right corner with the lines right-aligned against the margin.
void VisualProfiler::drawInfoBlade(Graphics *g) {
	// Also protects the height below, where size() - 1 is unsigned and would wrap around for an
	// empty list.
	if (m_infoBladeLines.empty()) return;

	const int mode = vprof_display_mode.getInt();
	KlFont *font = mode == 1 ? m_font : m_consoleFont;
	const int scale = mode == 1 ? 1 : textScale();
	const float fscale = static_cast<float>(scale);

	float widest = 0.0f;
	for (const TEXT_LINE &line : m_infoBladeLines) widest = std::max(widest, line.width);

	const int screenWidth = engine->getScreenWidth();
	const int margin = static_cast<int>(dpiScale() * vprof_graph_margin.getFloat());
	const int pad = static_cast<int>(dpiScale() * 6.0f);
	const int w = static_cast<int>(fscale * widest);
	const float lineHeight = fscale * fontHeight(font);
	const int x = screenWidth - w - margin - pad;
	const int y = margin - pad;
	// Every line but the last takes 1.5 line heights. Three lines of height 10 with a pad of 6
	// give 2 * 15 + 10 + 12 = 52.
	const int height =
	    static_cast<int>(static_cast<float>(m_infoBladeLines.size() - 1) * 1.5f * lineHeight + lineHeight + static_cast<float>(2 * pad));

	g->setColor(0xaa000000);
	g->fillRect(x - 1, y - 1, w + 2 * pad + 1, height + 1);
	g->setColor(0xff777777);
	g->drawRect(x - 1, y - 1, w + 2 * pad + 1, height + 1);

	g->pushTransform();
	{
		g->scale(fscale, fscale, 1);
		g->translate(static_cast<float>(-margin), static_cast<float>(static_cast<int>(lineHeight + static_cast<float>(margin))), 0);
		for (const TEXT_LINE &line : m_infoBladeLines) {
			g->pushTransform();
			// The stored width is unscaled, so it is multiplied here to match the text on screen.
			// Together with the margin shift above, each line ends at screenWidth - margin.
			g->translate(static_cast<float>(screenWidth) - line.width * fscale, 0, 0);
			drawStringWithShadow(g, font, line.text, 0xffffffff);
			g->popTransform();
			g->translate(0, static_cast<float>(static_cast<int>(1.5f * lineHeight)), 0);
		}
	}
	g->popTransform();

	// addTextLine() only appends, so without this the next frame would repeat these lines below
	// its own.
	m_infoBladeLines.clear();
}

void VisualProfiler::drawStringWithShadow(Graphics *g, KlFont *font, const EngineString &text, Color color) {
	// Whole pixels only: a scale of 1.5 gives an offset of 1. Below a scale of 1 the offset is 0
	// and the text covers its shadow.
	const float d = static_cast<float>(static_cast<int>(dpiScale()));
	g->translate(d, d);
	g->setColor(0xff000000);
	g->drawString(font, text);
	// Undoes the offset, so callers find their transform unchanged; the draw colour, however, is
	// left at the text's colour.
	g->translate(-d, -d);
	g->setColor(color);
	g->drawString(font, text);
}

void VisualProfiler::addTextLine(const EngineString &text, KlFont *font, std::vector<TEXT_LINE> &textLines) {
	// Measures once, when the line is added. Without a font the width is 0 and the line still
	// takes up its row.
	textLines.push_back(TEXT_LINE{text, font != nullptr ? font->getStringWidth(text) : 0.0f});
}
