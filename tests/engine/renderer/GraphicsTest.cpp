// The renderer's shared transform model and the null renderer.
#include <gtest/gtest.h>

#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "platform/MessageBoxSink.h"
#include "renderer/NullGraphicsInterface.h"
#include "renderer/VertexArrayObject.h"
#include "resources/ResourceManager.h"
#include "support/HeadlessEngine.h"
#include "support/ScopedConVar.h"

namespace {

// The null renderer with its transform hand-overs counted and kept.
class TransformRecorder : public NullGraphicsInterface {
public:
	int transformUpdates = 0;
	Matrix4 lastProjection;
	Matrix4 lastWorld;

	using Graphics::checkStackLeaks;

protected:
	// Runs inside updateTransform() when the base class decides a hand-over is due. The matrices
	// arrive as references to the caller's own, so copies are kept and a test can still read them
	// after further pushes and pops.
	void onTransformUpdate(Matrix4 &projection, Matrix4 &world) override {
		transformUpdates++;
		lastProjection = projection;
		lastWorld = world;
	}
};

// Where the matrices last handed over put a point, in window pixels.
Vector2 project(const TransformRecorder &g, Vector3 p, float width, float height) {
	// The world matrix acts first and the projection second, so it stands on the right of the
	// product.
	const Matrix4 m = g.lastProjection * g.lastWorld;
	float clip[4];
	// Elements are stored column by column, so row r of column c is m[c * 4 + r]. The last column
	// is added unscaled because the point's w is 1.
	for (int row = 0; row < 4; row++)
		clip[row] = m[0 * 4 + row] * p.x + m[1 * 4 + row] * p.y + m[2 * 4 + row] * p.z + m[3 * 4 + row];
	// After the division by w, both axes run from -1 to 1. With a width of 1280, x = 0 gives 640.
	// The y axis is flipped because it points up in clip space and down in the window: y = 1 gives
	// row 0.
	return Vector2((clip[0] / clip[3] + 1.0f) / 2.0f * width, (1.0f - clip[1] / clip[3]) / 2.0f * height);
}

class GraphicsTest : public ::testing::Test {
protected:
	// The sink is shared by the whole process, so it is emptied before and after each test.
	// Otherwise a box raised in one test would be counted in the next.
	void SetUp() override { MessageBoxSink::clear(); }
	void TearDown() override { MessageBoxSink::clear(); }
	TransformRecorder g;
};

TEST_F(GraphicsTest, TransformIsHandedOverOnlyWhenItChanged) {
	// A new renderer counts its starting transform as changed, so the first call hands over and
	// the second finds nothing to do.
	g.updateTransform();
	g.updateTransform();
	EXPECT_EQ(g.transformUpdates, 1);

	g.pushTransform();
	g.updateTransform();
	EXPECT_EQ(g.transformUpdates, 1);  // a push changes no value

	g.translate(10, 20);
	g.updateTransform();
	// The forced call hands over even though the line above has just done so: 1 before, 1 for the
	// translation and 1 forced make 3.
	g.updateTransform(true);
	EXPECT_EQ(g.transformUpdates, 3);
	g.popTransform();
}

TEST_F(GraphicsTest, LaterTransformsApplyAfterEarlierOnes) {
	g.scale(2, 2);
	g.translate(10, 0);
	g.updateTransform(true);
	// Scaled first, then moved: (1, 0) lands at 2 + 10.
	const Vector3 p = g.lastWorld * Vector3(1, 0, 0);
	EXPECT_FLOAT_EQ(p.x, 12.0f);

	// A local translation goes in before what is already there: the origin moves to 5, is scaled
	// to 10 and then moved by 10 to 20. A plain translate() would have given 15.
	g.translateLocal(5, 0, 0);
	g.updateTransform();
	EXPECT_FLOAT_EQ((g.lastWorld * Vector3(0, 0, 0)).x, 20.0f);
}

TEST_F(GraphicsTest, PoppingTheBaseEntryIsAFatalErrorAndPopsNothing) {
	// The stack starts with one base entry, which has to survive because drawing needs a current
	// matrix.
	g.popTransform();
	EXPECT_EQ(g.getWorldStackSize(), 1u);
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].kind, MessageBoxSink::Kind::Fatal);
	EXPECT_EQ(boxes[0].title, "World Transform Stack Underflow");
	EXPECT_EQ(boxes[0].message, "Too many pop*()s!");
}

TEST_F(GraphicsTest, LeakChecksReportEachUnbalancedStack) {
	g.checkStackLeaks();
	EXPECT_TRUE(MessageBoxSink::boxes().empty());

	// One pushTransform() adds an entry to the world and the projection stack, so a single
	// forgotten pop gives two boxes.
	g.pushTransform();
	g.checkStackLeaks();
	g.popTransform();

	HeadlessEngine e;  // a 3D scene needs the screen size
	TransformRecorder scene;
	scene.push3DScene(Rect(0, 0, 100, 100));
	// Two scenes opened and one closed leave an entry on the world, projection and scene stacks.
	// These three boxes follow the two from the plain push, which makes the five titles below, in
	// the order the stacks are checked.
	scene.push3DScene(Rect(0, 0, 10, 10));
	scene.pop3DScene();
	scene.checkStackLeaks();

	const auto boxes = MessageBoxSink::boxes();
	std::vector<std::string> titles;
	for (const auto &box : boxes) titles.push_back(box.title);
	EXPECT_EQ(titles, (std::vector<std::string>{"World Transform Stack Leak", "Projection Transform Stack Leak",
	                                            "World Transform Stack Leak", "Projection Transform Stack Leak",
	                                            "3DScene Stack Leak"}));
	for (const auto &box : boxes) EXPECT_EQ(box.message, "Make sure all push*() have a pop*()!");
}

TEST_F(GraphicsTest, NestedScenesKeepTheOuterSceneUntilItsPop) {
	HeadlessEngine e;
	g.pop3DScene();  // without a scene: nothing
	// The scene stack also has a base entry, so its size without a scene is 1, and 3 with two
	// scenes open.
	EXPECT_EQ(g.get3DSceneStackSize(), 1u);

	g.push3DScene(Rect(0, 0, 100, 100));
	g.push3DScene(Rect(10, 10, 10, 10));
	EXPECT_EQ(g.get3DSceneStackSize(), 3u);
	g.pop3DScene();
	EXPECT_TRUE(g.isIn3DScene());
	EXPECT_EQ(g.get3DSceneStackSize(), 2u);
	g.pop3DScene();
	EXPECT_FALSE(g.isIn3DScene());
	EXPECT_EQ(g.getWorldStackSize(), 1u);
	g.checkStackLeaks();
	EXPECT_TRUE(MessageBoxSink::boxes().empty());
}

TEST_F(GraphicsTest, ThreeDSceneOperationsOutsideASceneChangeNothing) {
	g.updateTransform();
	// The count is taken after a hand-over, so nothing is pending and an increase could only come
	// from the two scene calls.
	const int before = g.transformUpdates;
	g.translate3DScene(1, 2, 3);
	g.rotate3DScene(10, 20, 30);
	EXPECT_EQ(g.transformUpdates, before);
}

TEST_F(GraphicsTest, AnUntouchedSceneDrawsWhereTwoDimensionalDrawingWould) {
	HeadlessEngine e;  // 1280 x 720
	const Rect region(200, 100, 400, 300);
	// The scene hands its matrices over by itself, which is why project() can be used right after
	// it without updateTransform().
	g.push3DScene(region);

	// Two opposite corners, the centre and one point off both axes. The region spans x 200 to 600
	// and y 100 to 400, so its centre is (400, 250).
	struct Case {
		Vector3 point;
	} cases[] = {{{200, 100, 0}}, {{600, 400, 0}}, {{400, 250, 0}}, {{250, 380, 0}}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
		const Vector2 screen = project(g, c.point, 1280, 720);
		EXPECT_NEAR(screen.x, c.point.x, 0.05f);
		EXPECT_NEAR(screen.y, c.point.y, 0.05f);
	}

	// A turn of nothing still hands the transform over; a real turn moves points off the plane.
	const int before = g.transformUpdates;
	g.rotate3DScene(0, 0, 0);
	EXPECT_EQ(g.transformUpdates, before + 1);
	g.rotate3DScene(0, 30, 0);
	// This point is level with the pivot and 200 pixels to its right, so a turn about the vertical
	// axis shifts it sideways.
	const Vector2 turned = project(g, Vector3(600, 250, 0), 1280, 720);
	EXPECT_GT(std::fabs(turned.x - 600.0f), 1.0f);
	// The pivot is the region's centre: it stays put.
	const Vector2 centre = project(g, Vector3(400, 250, 0), 1280, 720);
	EXPECT_NEAR(centre.x, 400.0f, 0.05f);
	EXPECT_NEAR(centre.y, 250.0f, 0.05f);
	g.pop3DScene();
}

TEST_F(GraphicsTest, DisabledThreeDScenesPushNothing) {
	HeadlessEngine e;
	const ScopedConVar disable("r_debug_disable_3dscene", 1.0f);
	g.push3DScene(Rect(0, 0, 10, 10));
	EXPECT_FALSE(g.isIn3DScene());
	// The pop has to accept that its push did nothing, so callers can keep the pair whatever the
	// variable says.
	g.pop3DScene();
	EXPECT_EQ(g.get3DSceneStackSize(), 1u);
}

TEST_F(GraphicsTest, NullRendererResourcesAreReadyAtOnceExceptVertexArrays) {
	HeadlessEngine e;
	Graphics *renderer = e->getGraphics();
	ResourceManager *resources = e->getResourceManager();
	EXPECT_EQ(renderer->getResolution(), Vector2(0, 0));
	EXPECT_STREQ(renderer->getVendor().toUtf8(), "<NULL>");
	EXPECT_EQ(renderer->getVRAMTotal(), -1);
	EXPECT_TRUE(renderer->getScreenshot().empty());

	// The path names no file on purpose: a null image becomes ready without reading one. Ready
	// therefore does not mean that there are pixels, as the empty raw image shows.
	Image *image = renderer->createImage("./materials/does-not-exist.png", false, false);
	resources->loadResource(image, true);
	EXPECT_TRUE(image->isReady());
	EXPECT_TRUE(image->getRawImage().empty());

	Resource *target = renderer->createRenderTarget(0, 0, 64, 64, Graphics::MULTISAMPLE_4X);
	Resource *shader = renderer->createShaderFromSource("vertex", "fragment");
	VertexArrayObject *vao = renderer->createVertexArrayObject(Graphics::PRIMITIVE_QUADS, Graphics::USAGE_DYNAMIC, true);
	for (Resource *r : std::vector<Resource *>{target, shader, vao}) resources->loadResource(r, true);
	EXPECT_TRUE(target->isReady());
	EXPECT_TRUE(shader->isReady());
	// The null renderer hands out a vertex array that never becomes ready, yet it keeps the
	// primitive and usage it was created with.
	EXPECT_FALSE(vao->isReady());
	EXPECT_EQ(vao->getPrimitive(), Graphics::PRIMITIVE_QUADS);
	EXPECT_EQ(vao->getUsage(), Graphics::USAGE_DYNAMIC);
}

}  // namespace
