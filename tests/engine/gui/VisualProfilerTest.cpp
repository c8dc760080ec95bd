// The profiler overlay: the stacked group graph in its ring buffer, freezing, the spike capture,
// the node tree text and the info blades.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ConVar.h"
#include "Engine.h"
#include "Keyboard.h"
#include "KeyboardKeys.h"
#include "Profiler.h"
#include "gui/CBaseUIContainer.h"
#include "gui/VisualProfiler.h"
#include "renderer/VertexArrayObject.h"
#include "support/HeadlessEngine.h"
#include "support/ProfilerScopes.h"
#include "support/RecordingGraphics.h"

namespace {

using namespace profiler_test;

// A vertex array that becomes ready when loaded and remembers which vertices each load uploaded.
class ReadyVertexArray : public VertexArrayObject {
public:
	using VertexArrayObject::VertexArrayObject;
	void init() override {
		// The indices have to be copied before the list is cleared. Clearing it makes the next
		// load report only the vertices changed since this one.
		lastUpload = m_partialUpdateVertexIndices;
		m_partialUpdateVertexIndices.clear();
		loads++;
		// No graphics card is involved, so nothing else would mark the array as ready.
		m_bReady = true;
	}
	std::vector<int> lastUpload;
	int loads = 0;
};

// The recording renderer, also writing down each vertex array draw with its range and origin.
class GraphRecorder : public RecordingGraphics {
public:
	// Every vertex array made through this renderer is a ReadyVertexArray, which is what makes the
	// cast in buffer() valid.
	VertexArrayObject *createVertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage, bool keep) override {
		return new ReadyVertexArray(primitive, usage, keep);
	}
	void drawVAO(VertexArrayObject *vao) override {
		// Elements 12 and 13 of the world matrix are its x and y translation, so the record shows
		// where the range's origin lands on the screen, cut to whole pixels.
		const Matrix4 world = getWorldMatrix();
		calls.push_back("vao " + std::to_string(vao->getDrawRangeFromIndex()) + ".." + std::to_string(vao->getDrawRangeToIndex()) +
		                " at " + std::to_string(static_cast<int>(world[12])) + " " + std::to_string(static_cast<int>(world[13])));
	}
};

// Swaps only the renderer and keeps the other answers of the headless environment, such as its
// 1280 x 720 window.
class GraphEnvironment : public NullEnvironment {
public:
	Graphics *createRenderer() override { return new GraphRecorder(); }
};

void set(const char *name, float value) { convar->getConVarByName(name)->setValue(value); }

class VisualProfilerTest : public ::testing::Test {
protected:
	VisualProfilerTest() : headless(new GraphEnvironment()), profile(false, &fakeClock) {
		g_now = 0.0;
		headless.loadApp();
		// The cast relies on the environment passed to headless above, whose renderer is a
		// GraphRecorder.
		g = static_cast<GraphRecorder *>(headless->getGraphics());
		profile.onEnabledChange(true);

		// 1 second is 100 pixels, over 5 columns.
		set("vprof_graph_range_max", 1000.0f);
		set("vprof_graph_height", 100.0f);
		set("vprof_graph_width", 5.0f);
		set("vprof", 1.0f);

		// The GUI takes the overlay over below, so the fixture keeps a plain pointer and must not
		// delete it.
		overlay = new VisualProfiler();
		overlay->setProfile(&profile);
		headless->getGUI()->addBaseUIElement(overlay);
	}

	// One frame of the loop: 1 s update, 2 s paint with a 0.5 s buffer swap inside, 0.25 s of
	// sleep, and `extra` seconds in the frame outside every scope. The times show from the next
	// frame begin on.
	void runFrame(double extra = 0.0, double update = 1.0) {
		profile.beginFrame();
		profile.enterScope(kMain, "Root");
		profile.enterScope(kUpdate, "Update");
		g_now += update;
		profile.exitScope();
		profile.enterScope(kPaint, "Draw");
		g_now += 0.5;
		profile.enterScope(kAppDraw, "Draw");
		g_now += 0.5;
		// The swap is nested in both draw scopes, so their times contain it: the paint scope takes
		// 0.5 + 0.5 + 0.5 + 0.5 = 2 s. With 1 s of update and 0.25 s of sleep a default frame
		// lasts 3.25 s.
		profile.enterScope(kSwap, "SwapBuffers");
		g_now += 0.5;
		profile.exitScope();
		profile.exitScope();
		g_now += 0.5;
		profile.exitScope();
		profile.enterScope(kLimiter, "Sleep");
		g_now += 0.25;
		profile.exitScope();
		g_now += extra;
		profile.exitScope();
		// Starting the next frame here publishes the times just measured, so a test can call
		// updateOverlay() straight after runFrame().
		profile.beginFrame();
	}

	void updateOverlay() {
		// The overlay's update wants a click flag to write to. Its result doesn't matter here.
		bool propagateClicks = true;
		overlay->update(&propagateClicks);
	}

	ReadyVertexArray *buffer() const { return static_cast<ReadyVertexArray *>(overlay->getGraphBuffer()); }

	// The y coordinates of the two vertices of group entry k in the column.
	std::pair<float, float> segment(int column, int k) const {
		// Vertices lie column by column, within a column group by group, two per group. With six
		// groups, entry 3 of column 1 is pair (1 x 6 + 3) x 2 = 18, so vertices 18 and 19. Neither
		// argument is range-checked.
		const int groups = static_cast<int>(overlay->getGroups().size());
		const auto &vertices = buffer()->getVertices();
		const size_t pair = static_cast<size_t>(column * groups + k) * 2;
		return {vertices[pair].y, vertices[pair + 1].y};
	}

	std::vector<std::string> texts() const {
		std::vector<std::string> result;
		// A recorded call reads "text <string> at <x> <y>". For "text Update at 10 20" the " at "
		// is found at 11, and 11 - 5 = 6 characters from position 5 on give "Update". A string
		// that itself contains " at " is cut there.
		for (const std::string &call : g->named("text")) result.push_back(call.substr(5, call.find(" at ") - 5));
		return result;
	}

	// Compares beginnings only, so lines ending in changing numbers can be looked for. The match
	// starts at the first character: "1000 ms" does not count as "0 ms".
	bool drewText(const std::string &prefix) const {
		const auto all = texts();
		return std::any_of(all.begin(), all.end(), [&](const std::string &t) { return t.compare(0, prefix.size(), prefix) == 0; });
	}

	HeadlessEngine headless;
	Profiler profile;
	GraphRecorder *g = nullptr;
	VisualProfiler *overlay = nullptr;  // owned by the engine's GUI
};

TEST_F(VisualProfilerTest, GroupsStackUpwardsWithDrawShownWithoutTheBufferSwap) {
	runFrame();
	updateOverlay();

	ASSERT_EQ(overlay->getGroups().size(), 6u);
	EXPECT_EQ(overlay->getGroups()[4].color, 0xffbf6500u);
	// Five columns of six groups with two vertices each, 60 in all.
	EXPECT_EQ(buffer()->getNumVertices(), 5 * 6 * 2);

	// Entries in group order: Root (no overhead shown), Sleep 0.25 s, WndProc nothing, Update
	// 1 s, Draw 2 s less the 0.5 s swap, SwapBuffers 0.5 s.
	const std::vector<std::pair<float, float>> expected = {{0, 0}, {0, -25}, {-25, -25}, {-25, -125}, {-125, -275}, {-275, -325}};
	// Each entry starts where the one below it ended, and y falls as the graph rises. At 100
	// pixels a second Sleep ends at -25, Update at -125, Draw at -275 and SwapBuffers at -325.
	for (int k = 0; k < 6; k++) EXPECT_EQ(segment(0, k), expected[static_cast<size_t>(k)]) << "entry " << k;
	for (const Vector3 &v : std::vector<Vector3>(buffer()->getVertices().begin(), buffer()->getVertices().begin() + 12))
		EXPECT_EQ(v.x, 0.0f);

	// Only the column's twelve vertices went up with the second load.
	EXPECT_EQ(buffer()->lastUpload.size(), 12u);
	// The index names the column that the next update writes, not the one just written.
	EXPECT_EQ(overlay->getCurrentColumn(), 1);
}

// The groups' sum counts Draw in full, swap included: 0.25 + 1 + 2 + 0.5 = 3.75 s. The frame of
// 4.75 s leaves 1 s, or 100 pixels, for the overhead at the foot of the stack.
TEST_F(VisualProfilerTest, OverheadSegmentIsTheFrameLessTheGroupsOnlyWhenAsked) {
	runFrame(1.5);  // the frame is 4.75 s, the groups add up to 3.75 s
	set("vprof_graph_draw_overhead", 1.0f);
	updateOverlay();
	EXPECT_EQ(segment(0, 0), std::make_pair(0.0f, -100.0f));
	// The overhead pushes the whole stack up, so Sleep now starts at -100 instead of 0.
	EXPECT_EQ(segment(0, 1), std::make_pair(-100.0f, -125.0f));

	// Below zero counts as none.
	runFrame(0.0);
	updateOverlay();
	// Without extra time the frame is 3.25 s and the sum is still 3.75 s, since the swap counts
	// twice. The -0.5 s must not turn into a segment below the foot.
	EXPECT_EQ(segment(1, 0), std::make_pair(0.0f, 0.0f));
}

TEST_F(VisualProfilerTest, ATallFrameDrawsAboveTheGraphBox) {
	runFrame(0.0, 3.0);  // 3 s of update: 300 pixels in a 100 pixel box
	updateOverlay();
	// The height is not clamped to the box: 25 pixels of sleep plus 300 of update reach -325.
	EXPECT_EQ(segment(0, 3), std::make_pair(-25.0f, -325.0f));
}

TEST_F(VisualProfilerTest, OffNothingUpdatesAndTheGraphResumesWhereItStopped) {
	runFrame();
	updateOverlay();
	// Each update writes a column, even when no new frame was measured in between.
	updateOverlay();
	ASSERT_EQ(overlay->getCurrentColumn(), 2);
	const int loads = buffer()->loads;

	set("vprof", 0.0f);
	EXPECT_FALSE(overlay->isEnabled());
	for (int i = 0; i < 3; i++) updateOverlay();
	EXPECT_EQ(overlay->getCurrentColumn(), 2);
	// The load count shows that a switched-off overlay leaves its vertex buffer alone, too.
	EXPECT_EQ(buffer()->loads, loads);
	g->clear();
	overlay->draw(g);
	EXPECT_TRUE(g->calls.empty());

	set("vprof", 1.0f);
	updateOverlay();
	EXPECT_EQ(overlay->getCurrentColumn(), 3);
	// Column 2 was next in line when the overlay was switched off, and it is the one filled now.
	// No column is skipped for the three updates made while off.
	EXPECT_EQ(segment(2, 3), std::make_pair(-25.0f, -125.0f));
}

TEST_F(VisualProfilerTest, ShiftFreezesGraphNodesAndSpikesButTheOverlayStillDraws) {
	set("debug_vprof", 1.0f);
	set("vprof_spike", 1.0f);
	runFrame();
	updateOverlay();
	const size_t nodes = overlay->getNodes().size();
	const size_t spikes = overlay->getSpikes().size();

	headless->getKeyboard()->onKeyDown(KEY_SHIFT);
	// This frame lasts 5 + 2.25 = 7.25 s. It is measured as usual, but the overlay must not take
	// it in while shift is held.
	runFrame(0.0, 5.0);
	updateOverlay();
	updateOverlay();
	EXPECT_EQ(overlay->getCurrentColumn(), 1);
	EXPECT_EQ(overlay->getNodes().size(), nodes);
	EXPECT_EQ(overlay->getSpikes().size(), spikes);
	// Still the first frame's 3.25 s, although a longer frame has been measured since.
	EXPECT_DOUBLE_EQ(overlay->getCurrentSpike().time, 3.25);

	g->clear();
	overlay->draw(g);
	EXPECT_FALSE(g->named("vao").empty());

	headless->getKeyboard()->onKeyUp(KEY_SHIFT);
	updateOverlay();
	EXPECT_EQ(overlay->getCurrentColumn(), 2);
	// After the release the next update picks up the long frame, so freezing delays it without
	// losing it.
	EXPECT_DOUBLE_EQ(overlay->getCurrentSpike().time, 7.25);
}

TEST_F(VisualProfilerTest, ChangingAGraphSettingRebuildsTheBuffer) {
	// The settings pile up from case to case: the width of 7 set by the third case still holds in
	// the fourth, and the alpha of 0.5 holds to the end.
	const struct {
		const char *name;
		float value;
		int columns;
	} cases[] = {
	    {"vprof_graph_alpha", 0.5f, 5},
	    {"vprof_graph_range_max", 500.0f, 5},
	    {"vprof_graph_width", 7.0f, 7},
	    {"vprof_graph_height", 50.0f, 7},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		runFrame();
		updateOverlay();
		// Makes sure that the old buffer has a visible Update segment, since otherwise the zeros
		// checked below would prove nothing.
		ASSERT_NE(segment(overlay->getCurrentColumn() - 1, 3).second, 0.0f);

		set(c.name, c.value);
		// Read before the update, which moves the index on. The remainder covers an index one past
		// the end: 7 with seven columns means column 0.
		const int column = overlay->getCurrentColumn() % c.columns;
		updateOverlay();
		EXPECT_EQ(buffer()->getNumVertices(), c.columns * 6 * 2);
		// Every column but the one just written is back at its foot.
		for (int col = 0; col < c.columns; col++) {
			if (col == column) continue;
			// Entry 3 is Update, which has a height in any column that has been written, so a pair
			// of zeros means that the column was reset.
			EXPECT_EQ(segment(col, 3), std::make_pair(0.0f, 0.0f)) << "column " << col;
		}
	}

	// The alpha byte of every vertex colour is (int)(alpha x 255).
	for (Color color : buffer()->getColors()) EXPECT_EQ(static_cast<unsigned int>(color) >> 24, 127u);
	// 0.5 x 255 = 127.5 is cut to 127, or 0x7f. The first vertex belongs to Root, whose colour is
	// white.
	EXPECT_EQ(buffer()->getColors()[0], 0x7fffffffu);
}

TEST_F(VisualProfilerTest, TheRingIsDrawnOldestColumnFirst) {
	runFrame();
	for (int i = 0; i < 3; i++) updateOverlay();
	g->clear();
	overlay->draw(g);

	// Graph box at the bottom right of the 1280 x 720 screen, 40 pixels from the edges.
	const int x = 1280 - 5 - 40;
	// Gives an x of 1235 and a y of 580. The arrays are drawn from y + 100, the foot of the box,
	// because their vertices rise into negative y.
	const int y = 720 - 100 - 40;
	// A column has 12 vertices, and after three updates column 3 is the oldest, so 36..60 comes
	// first. Vertex x is the column's number: columns 3 and 4 from origin x - 2 land on x + 1 and
	// x + 2, and columns 0 to 2 from origin x + 3 land on x + 3 to x + 5. The two draws join
	// without a gap.
	EXPECT_EQ(g->named("vao"), (std::vector<std::string>{
	                               "vao 36..60 at " + std::to_string(x - 3 + 1) + " " + std::to_string(y + 100),
	                               "vao 0..36 at " + std::to_string(x - 3 + 1 + 5) + " " + std::to_string(y + 100),
	                           }));
	const auto fills = g->named("fill");
	// The background starts one pixel outside the box on the left and top, which makes 5 x 100
	// into 6 x 101.
	EXPECT_NE(std::find(fills.begin(), fills.end(), "fill " + std::to_string(x - 1) + " " + std::to_string(y - 1) + " 6 101"),
	          fills.end());
}

TEST_F(VisualProfilerTest, TheLargestRecentFrameIsTheSpike) {
	set("vprof_spike", 1.0f);
	set("vprof_graph_width", 3.0f);  // the spike window holds three frames
	const double updates[] = {1.0, 4.0, 2.0, 1.0, 1.0, 1.0};
	// Each frame lasts its update plus 2.25 s. The 6.25 s frame leads while it is among the last
	// three, up to the fourth entry. Then 4.25 s is the largest left, and after that 3.25 s.
	const double expectedSpike[] = {3.25, 6.25, 6.25, 6.25, 4.25, 3.25};
	for (size_t i = 0; i < 6; i++) {
		runFrame(0.0, updates[i]);
		updateOverlay();
		EXPECT_LE(overlay->getSpikes().size(), 3u);
		EXPECT_DOUBLE_EQ(overlay->getCurrentSpike().time, expectedSpike[i]) << "frame " << i;
	}
	// The largest node of a frame is the whole frame, "Main", taken with its subtree.
	EXPECT_STREQ(overlay->getCurrentSpike().node->getName(), kMain);
	const auto &spikeNodes = overlay->getSpikeNodes();
	// Stops here on an empty list, on which back() below would be undefined.
	ASSERT_FALSE(spikeNodes.empty());
	EXPECT_EQ(spikeNodes.back().node->getName(), kMain);
	// The spike's own node stands last in the list, at depth 1, after the nodes beneath it.
	EXPECT_EQ(spikeNodes.back().depth, 1);
	// Main and the five scopes that runFrame() opens below it.
	EXPECT_EQ(spikeNodes.size(), 6u);
}

TEST_F(VisualProfilerTest, SpikeTextBelongsToTheGraph) {
	set("vprof_spike", 1.0f);
	runFrame();
	updateOverlay();

	g->clear();
	overlay->draw(g);
	EXPECT_TRUE(drewText("Spike = 3250 ms"));

	set("vprof_graph", 0.0f);
	g->clear();
	overlay->draw(g);
	// The spike setting is still on. Hiding the graph alone is enough to hide the text.
	EXPECT_FALSE(drewText("Spike ="));
}

TEST_F(VisualProfilerTest, NodeTreeTextPutsEachNodeAboveItsChildren) {
	set("debug_vprof", 1.0f);
	runFrame();
	updateOverlay();
	g->clear();
	overlay->draw(g);

	std::vector<std::string> lines;
	for (const std::string &t : texts())
		if (t[0] == '[') lines.push_back(t.substr(0, t.find(" = ")));
	// The times are cut off at " = " above, so only the names, the groups and their order count. A
	// parent stands before its children, and siblings keep the order in which they first ran.
	EXPECT_EQ(lines, (std::vector<std::string>{
	                     "[Main] - Root",
	                     "[Engine::onUpdate] - Update",
	                     "[Engine::onPaint] - Draw",
	                     "[App::draw] - Draw",
	                     "[Graphics::endScene] - SwapBuffers",
	                     "[FPSLimiter] - Sleep",
	                 }));
	// The group summary gives Draw its full 2 s with the swap inside, unlike the graph, which
	// shows 1.5 s.
	EXPECT_TRUE(drewText("Draw = 2000.000000 ms"));
	EXPECT_TRUE(drewText("6 groups"));
}

TEST_F(VisualProfilerTest, DisplayModeStepsRoundItsFourPages) {
	const struct {
		int from;
		int up;
		int down;
	} cases[] = {{0, 1, 3}, {1, 2, 0}, {3, 0, 2}, {-2, -1, 3}};
	// Stepping up wraps from 3 to 0 and stepping down from 0 to 3. A negative start is not brought
	// into range by a step up, which turns -2 into -1, while a step down lands on page 3.
	for (const auto &c : cases) {
		set("vprof_display_mode", static_cast<float>(c.from));
		VisualProfiler::incrementDisplayMode();
		EXPECT_EQ(convar->getConVarByName("vprof_display_mode")->getInt(), c.up) << "from " << c.from;
		set("vprof_display_mode", static_cast<float>(c.from));
		VisualProfiler::decrementDisplayMode();
		EXPECT_EQ(convar->getConVarByName("vprof_display_mode")->getInt(), c.down) << "from " << c.from;
	}
}

TEST_F(VisualProfilerTest, EngineHotkeysToggleTheOverlayAndPageTheBladeOnlyWhileItIsOn) {
	// The engine's own overlay stands in its GUI after the console box, so it is drawn on top.
	VisualProfiler *engineOverlay = headless->getVisualProfiler();
	ASSERT_NE(engineOverlay, nullptr);
	const auto &gui = headless->getGUI()->getElements();
	ASSERT_GE(gui.size(), 2u);
	// Later GUI elements are drawn over earlier ones, so the position in this list decides what is
	// on top.
	EXPECT_EQ(gui[1], engineOverlay);

	set("vprof_display_mode", 0.0f);
	// Control stays down for the rest of the test, so each Tab below is a paging key. Alone it
	// steps up from 0 to 1, and with shift it steps down twice, from 1 to 0 and on to 3.
	headless->onKeyboardKeyDown(KEY_CONTROL);
	headless->onKeyboardKeyDown(KEY_TAB);
	EXPECT_EQ(convar->getConVarByName("vprof_display_mode")->getInt(), 1);
	headless->onKeyboardKeyDown(KEY_SHIFT);
	headless->onKeyboardKeyDown(KEY_TAB);
	headless->onKeyboardKeyDown(KEY_TAB);
	EXPECT_EQ(convar->getConVarByName("vprof_display_mode")->getInt(), 3);
	headless->onKeyboardKeyUp(KEY_SHIFT);

	headless->onKeyboardKeyDown(KEY_F11);
	EXPECT_FALSE(overlay->isEnabled());
	// Both overlays follow the same `vprof` setting, so one key press switches the fixture's and
	// the engine's together.
	EXPECT_FALSE(engineOverlay->isEnabled());
	headless->onKeyboardKeyDown(KEY_TAB);
	// Control and Tab are pressed as before, but with the overlay off the page must not move.
	EXPECT_EQ(convar->getConVarByName("vprof_display_mode")->getInt(), 3);
	headless->onKeyboardKeyDown(KEY_F11);
	EXPECT_TRUE(overlay->isEnabled());
}

TEST_F(VisualProfilerTest, BladePagesShowTheirLines) {
	const struct {
		int mode;
		std::vector<std::string> lines;
	} cases[] = {
	    {1, {"GPU Vendor: ", "Resolution: ", "NativeRes: 1920 x 1080", "Env DPI: 96", "VRAM: "}},
	    {2,
	     {"ConVars: " + std::to_string(convar->getNumConVars()), "Monitor: [", "Sound Device: ", "Sound Volume: ", "RM Threads: ",
	      "RM LoadingWork: ", "RM LoadingWorkAD: ", "RM Named Resources: ", "Animations: ", "Frame: ", "Time: ", "Realtime: ",
	      "Time Dilation: "}},
	    {3, {"(Empty)"}},
	    {4, {}},
	};
	// Page 4 lies past the last page and has no lines, so its case expects no box either.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.mode);
		set("vprof_display_mode", static_cast<float>(c.mode));
		g->clear();
		overlay->draw(g);
		for (const std::string &line : c.lines) EXPECT_TRUE(drewText(line)) << line;
		// The box's top edge lies at margin - pad - 1 = 33.
		const auto outlines = g->named("rect");
		// The spaces on both sides keep the search from finding 33 inside a longer number such as
		// 133 or 330.
		const bool box = std::any_of(outlines.begin(), outlines.end(), [](const std::string &r) { return r.find(" 33 ") != std::string::npos; });
		EXPECT_EQ(box, !c.lines.empty());
	}
}

TEST_F(VisualProfilerTest, AppLinesShowForOneFrameOnPageThree) {
	set("vprof_display_mode", 3.0f);
	// The line is taken because page 3 is showing when it is added, so the page has to be set
	// first.
	overlay->addInfoBladeAppTextLine("hello from the app");
	g->clear();
	overlay->draw(g);
	EXPECT_TRUE(drewText("hello from the app"));
	EXPECT_FALSE(drewText("(Empty)"));

	g->clear();
	overlay->draw(g);
	// Drawing uses the lines up. An app has to add its lines again for each frame in which they
	// should show.
	EXPECT_FALSE(drewText("hello from the app"));

	// Another page takes no lines.
	set("vprof_display_mode", 2.0f);
	overlay->addInfoBladeAppTextLine("ignored");
	set("vprof_display_mode", 3.0f);
	g->clear();
	overlay->draw(g);
	// The page must be showing when the line is added. Switching to it afterwards doesn't bring
	// the line back.
	EXPECT_TRUE(drewText("(Empty)"));
}

TEST_F(VisualProfilerTest, ControlShowsTheLegendLeftOfTheGraph) {
	runFrame();
	updateOverlay();
	g->clear();
	overlay->draw(g);
	EXPECT_FALSE(drewText("0 ms"));

	headless->getKeyboard()->onKeyDown(KEY_CONTROL);
	g->clear();
	overlay->draw(g);
	// The scale's top label comes from vprof_graph_range_max, which the fixture set to 1000.
	EXPECT_TRUE(drewText("1000 ms"));
	EXPECT_TRUE(drewText("0 ms"));
	for (const char *group : {"Sleep", "WndProc", "Update", "Draw", "SwapBuffers"}) EXPECT_TRUE(drewText(group)) << group;
	// Root stands for the overhead segment, which isn't asked for here, so the legend leaves it
	// out.
	EXPECT_FALSE(drewText("Root"));
}

}  // namespace
