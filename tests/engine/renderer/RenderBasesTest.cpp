// The render target, vertex array and shader bases every renderer back end shares.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ConVar.h"
#include "renderer/NullGraphicsInterface.h"
#include "renderer/RenderTarget.h"
#include "renderer/VertexArrayObject.h"
#include "support/LogCapture.h"
#include "support/ScopedConVar.h"

namespace {

// ---- vertex array lists ---------------------------------------------------------------------------

TEST(VertexArrayObject, TexcoordsForAHigherUnitCreateTheLowerListsEmpty) {
	VertexArrayObject vao;
	EXPECT_FALSE(vao.hasTexcoords());
	// Unit 2 needs three lists, so units 0 and 1 are added without entries. A list's index has to
	// stay equal to its unit.
	vao.addTexcoord(0.25f, 0.75f, 2);
	ASSERT_EQ(vao.getTexcoords().size(), 3u);
	EXPECT_TRUE(vao.getTexcoords()[0].empty());
	EXPECT_TRUE(vao.getTexcoords()[1].empty());
	ASSERT_EQ(vao.getTexcoords()[2].size(), 1u);
	EXPECT_FLOAT_EQ(vao.getTexcoords()[2][0].y, 0.75f);
	EXPECT_TRUE(vao.hasTexcoords());
}

TEST(VertexArrayObject, ClearKeepsTheCountUntilTheNextVertex) {
	VertexArrayObject vao;
	vao.addVertex(1, 2, 3);
	vao.addVertex(Vector2(4, 5));
	vao.addTexcoord(0, 0);
	vao.addColor(0xff00ff00);
	vao.addNormal(0, 0, 1);
	// Queues index 0 for a partial update, so there is something in that list for clear() to
	// empty.
	vao.updateVertex(0, 9, 9, 9);
	vao.clear();
	// The count and the texcoord flag are kept apart from the lists, so they go on describing the
	// geometry after its data has been dropped.
	EXPECT_EQ(vao.getNumVertices(), 2);
	EXPECT_TRUE(vao.hasTexcoords());
	EXPECT_TRUE(vao.getVertices().empty());
	EXPECT_TRUE(vao.getTexcoords().empty());
	EXPECT_TRUE(vao.getColors().empty());
	EXPECT_TRUE(vao.getNormals().empty());
	EXPECT_TRUE(vao.getPartialUpdateVertexIndices().empty());
	vao.addVertex(Vector3(1, 1, 1));
	// The new vertex sets the count from the list, which now holds one entry. Adding to the old
	// count would have given 3.
	EXPECT_EQ(vao.getNumVertices(), 1);
}

TEST(VertexArrayObject, UpdatesInRangeOverwriteAndQueueEveryIndex) {
	VertexArrayObject vao;
	for (int i = 0; i < 6; i++) {
		vao.addVertex(static_cast<float>(i), 0, 7);
		vao.addColor(0xff000000);
	}
	vao.updateVertex(5, 1, 2, 3);
	// The second write to the same vertex wins, but its index is queued again: the queue follows
	// the calls and removes no duplicates.
	vao.updateVertex(5, Vector3(4, 5, 6));
	vao.updateVertex(2, Vector2(8, 9));  // keeps z
	// Six vertices have indices 0 to 5, so 6 is the first one refused. A refused update must not
	// be queued either.
	vao.updateVertex(6, 0, 0, 0);        // out of range: nothing
	vao.updateVertex(-1, 0, 0, 0);
	vao.updateColor(1, 0xffff0000);
	vao.updateColor(6, 0xffff0000);

	EXPECT_EQ(vao.getPartialUpdateVertexIndices(), (std::vector<int>{5, 5, 2}));
	EXPECT_FLOAT_EQ(vao.getVertices()[5].z, 6.0f);
	EXPECT_FLOAT_EQ(vao.getVertices()[2].x, 8.0f);
	EXPECT_FLOAT_EQ(vao.getVertices()[2].z, 7.0f);
	EXPECT_EQ(vao.getPartialUpdateColorIndices(), (std::vector<int>{1}));
	EXPECT_EQ(vao.getColors()[1], 0xffff0000u);
}

TEST(VertexArrayObject, DrawPercentIsClampedAndTheRangeStoredAsGiven) {
	VertexArrayObject vao;
	EXPECT_EQ(vao.getDrawRangeFromIndex(), -1);
	EXPECT_FLOAT_EQ(vao.getDrawPercentToPercent(), 1.0f);
	// Both ends are clamped to the range 0 to 1: -0.5 becomes 0 and 2 becomes 1.
	vao.setDrawPercent(-0.5f, 2.0f, 0);
	EXPECT_FLOAT_EQ(vao.getDrawPercentFromPercent(), 0.0f);
	EXPECT_FLOAT_EQ(vao.getDrawPercentToPercent(), 1.0f);
	vao.setDrawPercent(0.25f, 0.5f, 3);
	EXPECT_FLOAT_EQ(vao.getDrawPercentFromPercent(), 0.25f);
	EXPECT_EQ(vao.getDrawPercentNearestMultiple(), 3);
	// The range is not clamped or checked here, so an end of -1 comes back unchanged.
	vao.setDrawRange(4, -1);
	EXPECT_EQ(vao.getDrawRangeFromIndex(), 4);
	EXPECT_EQ(vao.getDrawRangeToIndex(), -1);
}

TEST(VertexArrayObject, PlainObjectIsNeverReadyAndReleaseEmptiesIt) {
	VertexArrayObject vao(Graphics::PRIMITIVE_QUADS, Graphics::USAGE_DYNAMIC, true);
	vao.addVertex(1, 1, 1);
	vao.addTexcoord(0, 0);
	vao.loadAsync();
	vao.load();
	// The base class completes the first half of loading but never reports itself ready, so code
	// that waits for isReady() needs a back end's own class.
	EXPECT_TRUE(vao.isAsyncReady());
	EXPECT_FALSE(vao.isReady());
	// Unlike clear(), release() also resets the count and the texcoord flag.
	vao.release();
	EXPECT_EQ(vao.getNumVertices(), 0);
	EXPECT_FALSE(vao.hasTexcoords());
	EXPECT_TRUE(vao.getVertices().empty());
}

// ---- render target ------------------------------------------------------------------------------

// A null renderer that keeps a copy of every vertex array it is asked to draw, with the colour
// current at the time.
class QuadRecorder : public NullGraphicsInterface {
public:
	// One recorded call. The lists are copied because the vertex array belongs to the caller, who
	// may refill or destroy it after the draw.
	struct Draw {
		Graphics::PRIMITIVE primitive;
		std::vector<Vector3> vertices;
		std::vector<Vector2> texcoords;
		Color color;
	};
	std::vector<Draw> draws;
	Color color = 0;

	void setColor(Color c) override { color = c; }
	void drawVAO(VertexArrayObject *vao) override {
		// Only texture unit 0 is kept. An array without texcoords has no list 0, so that case is
		// caught before indexing.
		draws.push_back({vao->getPrimitive(), vao->getVertices(),
		                 vao->getTexcoords().empty() ? std::vector<Vector2>{} : vao->getTexcoords()[0], color});
	}
};

// Counts its binds so the draw's bracket can be seen.
class CountingTarget : public NullRenderTarget {
public:
	using NullRenderTarget::NullRenderTarget;
	// The texture unit is ignored; only the number of calls matters to the tests.
	void bind(unsigned int) override { binds++; }
	void unbind() override { unbinds++; }
	int binds = 0;
	int unbinds = 0;
};

bool sameDraw(const QuadRecorder::Draw &a, const QuadRecorder::Draw &b) {
	// The sizes are compared first so that one index can serve both draws. The loop also reads a
	// texcoord for every vertex, so it expects lists of equal length, as the quads here have.
	if (a.vertices.size() != b.vertices.size() || a.texcoords.size() != b.texcoords.size()) return false;
	for (size_t i = 0; i < a.vertices.size(); i++) {
		// Floats are compared exactly: both draws have to arrive at the very same numbers, not
		// just close ones.
		if (a.vertices[i].x != b.vertices[i].x || a.vertices[i].y != b.vertices[i].y || a.vertices[i].z != b.vertices[i].z)
			return false;
		if (a.texcoords[i].x != b.texcoords[i].x || a.texcoords[i].y != b.texcoords[i].y) return false;
	}
	return a.primitive == b.primitive && a.color == b.color;
}

TEST(RenderTarget, NewTargetDrawsOpaqueWhiteAndClearsToTransparentBlack) {
	CountingTarget target(0, 0, 64, 32, Graphics::MULTISAMPLE_0X);
	EXPECT_EQ(target.getColor(), 0xffffffffu);
	EXPECT_EQ(target.getClearColor(), 0u);
	EXPECT_TRUE(target.isClearColorOnDraw());
	EXPECT_TRUE(target.isClearDepthOnDraw());

	// A target that has not been loaded draws nothing, so this has to come before the draw.
	target.load();
	QuadRecorder g;
	target.draw(&g, 10, 20);
	ASSERT_EQ(g.draws.size(), 1u);
	const QuadRecorder::Draw &quad = g.draws[0];
	EXPECT_EQ(quad.color, 0xffffffffu);
	EXPECT_EQ(quad.primitive, Graphics::PRIMITIVE_TRIANGLES);
	// The quad is made of two triangles. Vertices 0 and 2 are opposite corners, which is enough to
	// pin its place and size.
	ASSERT_EQ(quad.vertices.size(), 6u);
	// The picture's top (v = 1) at the target's top-left corner, its own size.
	EXPECT_FLOAT_EQ(quad.vertices[0].x, 10.0f);
	EXPECT_FLOAT_EQ(quad.vertices[0].y, 20.0f);
	EXPECT_FLOAT_EQ(quad.texcoords[0].y, 1.0f);
	// The bottom-right corner: 10 + 64 = 74 and 20 + 32 = 52. The texture's v is 0 there because
	// its rows run from the bottom up.
	EXPECT_FLOAT_EQ(quad.vertices[2].x, 74.0f);
	EXPECT_FLOAT_EQ(quad.vertices[2].y, 52.0f);
	EXPECT_FLOAT_EQ(quad.texcoords[2].x, 1.0f);
	EXPECT_FLOAT_EQ(quad.texcoords[2].y, 0.0f);
	// One bind and one unbind, so no texture is left bound after the draw.
	EXPECT_EQ(target.binds, 1);
	EXPECT_EQ(target.unbinds, 1);
}

TEST(RenderTarget, DrawRectOfTheWholeTargetEqualsDraw) {
	CountingTarget target(0, 0, 200, 100, Graphics::MULTISAMPLE_0X);
	target.load();
	// A colour other than the default white, so the comparison would notice if one of the two
	// draws failed to set it.
	target.setColor(0x80ff8000);
	QuadRecorder g;
	target.draw(&g, 0, 0);
	target.drawRect(&g, 0, 0, 200, 100);
	ASSERT_EQ(g.draws.size(), 2u);
	EXPECT_TRUE(sameDraw(g.draws[0], g.draws[1]));

	// A part lands where it was drawn, with the matching part of the (bottom-up) texture.
	target.drawRect(&g, 50, 25, 100, 50);
	const QuadRecorder::Draw &part = g.draws[2];
	EXPECT_FLOAT_EQ(part.vertices[0].x, 50.0f);
	EXPECT_FLOAT_EQ(part.vertices[0].y, 25.0f);
	EXPECT_FLOAT_EQ(part.texcoords[0].x, 0.25f);
	EXPECT_FLOAT_EQ(part.texcoords[0].y, 0.75f);
	EXPECT_FLOAT_EQ(part.texcoords[2].x, 0.75f);
	EXPECT_FLOAT_EQ(part.texcoords[2].y, 0.25f);
}

TEST(RenderTarget, TargetThatIsNotReadyDrawsNothingAndWarnsOnlyWhenAsked) {
	// This target is never loaded, which is what keeps it from being ready.
	CountingTarget target(0, 0, 16, 16, Graphics::MULTISAMPLE_0X);
	QuadRecorder g;
	LogCapture log;
	target.draw(&g, 0, 0);
	EXPECT_FALSE(log.contains("RenderTarget is not ready"));
	{
		const ScopedConVar debug("debug_rt", 1.0f);
		target.draw(&g, 0, 0, 8, 8);
		target.drawRect(&g, 0, 0, 8, 8);
	}
	// One warning from each of the two calls made with the variable set. The first draw stayed
	// silent, or there would be three lines.
	EXPECT_EQ(log.lines().size(), 2u);
	EXPECT_TRUE(log.contains("WARNING: RenderTarget is not ready!"));
	EXPECT_TRUE(g.draws.empty());
	EXPECT_EQ(target.binds, 0);
}

TEST(RenderTarget, RebuildWithoutAPositionKeepsItTruncated) {
	CountingTarget target(0, 0, 16, 16, Graphics::MULTISAMPLE_2X);
	target.setPos(Vector2(10.7f, 20.2f));
	// The position goes through whole numbers on its way to the full rebuild, so (10.7, 20.2)
	// becomes (10, 20). The multisample type is carried over as well.
	target.rebuild(300, 200);
	EXPECT_FLOAT_EQ(target.getPos().x, 10.0f);
	EXPECT_FLOAT_EQ(target.getPos().y, 20.0f);
	EXPECT_FLOAT_EQ(target.getWidth(), 300.0f);
	EXPECT_EQ(target.getMultiSampleType(), Graphics::MULTISAMPLE_2X);
	EXPECT_TRUE(target.isReady());  // reloaded on the spot

	target.rebuild(1, 2, 3, 4, Graphics::MULTISAMPLE_8X);
	EXPECT_FLOAT_EQ(target.getPos().y, 2.0f);
	EXPECT_FLOAT_EQ(target.getHeight(), 4.0f);
	EXPECT_EQ(target.getMultiSampleType(), Graphics::MULTISAMPLE_8X);
	// This form takes a new size and multisample type, leaving out only the position.
	target.rebuild(64, 64, Graphics::MULTISAMPLE_0X);
	EXPECT_EQ(target.getMultiSampleType(), Graphics::MULTISAMPLE_0X);
}

}  // namespace
