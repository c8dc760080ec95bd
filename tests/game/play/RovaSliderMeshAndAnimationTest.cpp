// Slider bodies and the values a slider computes for drawing, headless: the meshes the body
// renderer generates (read from the null renderer's vertex arrays), the play's vertex budget,
// snaking, reverse arrows, the Hidden fade and the follow circle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine.h"
#include "Rova.h"
#include "play/RovaSlider.h"
#include "play/RovaSliderCurves.h"
#include "play/RovaSliderRenderer.h"
#include "renderer/VertexArrayObject.h"
#include "support/JudgedBeatmap.h"
#include "support/LogCapture.h"
#include "support/ScopedConVar.h"

namespace {

// The tests load slider lines, move the clock with judgeAt or rebuild the meshes, and then read
// what the slider computed for that moment.
class SliderBodies : public JudgedPlay {
protected:
	// At the default AR of 9 the approach takes 600 ms, which the snaking times below build on;
	// another AR shifts them.
	JudgedBeatmap &loadSliders(std::vector<std::string> lines, float AR = 9.0f) {
		TestBeatmap fixture;
		fixture.AR = AR;
		fixture.extraObjectLines = std::move(lines);
		return load(fixture, "slider_bodies");
	}
	RovaSlider *slider(size_t i = 0) const { return dynamic_cast<RovaSlider *>(beatmap->object(i)); }
};

}  // namespace

TEST_F(SliderBodies, AGeneratedMeshHas126VerticesAPointAndNoneForFarPoints) {
	// The last two points lie far outside the playfield, one on each axis. Keeping the near ones
	// first lets the loop below map vertices to points by index.
	const std::vector<Vector2> points = {{100, 100}, {110, 100}, {5000, 100}, {120, -3000}};
	std::unique_ptr<VertexArrayObject> vao(RovaSliderRenderer::generateSliderVAO(game.app, points, 60.0f));
	EXPECT_EQ(RovaSliderRenderer::getVerticesPerPoint(), 126u);
	EXPECT_EQ(vao->getNumVertices(), 2 * 126) << "the two far points get no disc";
	EXPECT_EQ(vao->getPrimitive(), Graphics::PRIMITIVE_TRIANGLES);

	// Every disc: centre at z = 0.5 with u = 1, rim at z = 0 with u = 0, radius 30.
	const std::vector<Vector3> &v = vao->getVertices();
	const std::vector<Vector2> &uv = vao->getTexcoords().at(0);
	// The triangles share no vertices and each starts at the centre, so 126 vertices are 42
	// triangles and i % 3 == 0 picks the centres. The radius of 30 is half the 60 passed in.
	for (size_t i = 0; i < v.size(); i++) {
		const bool centre = i % 3 == 0;
		EXPECT_FLOAT_EQ(v[i].z, centre ? 0.5f : 0.0f);
		EXPECT_FLOAT_EQ(uv[i].x, centre ? 1.0f : 0.0f);
		const Vector2 at = i < 126 ? points[0] : points[1];
		EXPECT_NEAR((Vector2(v[i].x, v[i].y) - at).length(), centre ? 0.0f : 30.0f, 1e-3f);
	}

	// With the last argument false the far points get discs too: 4 x 126 = 504 vertices.
	std::unique_ptr<VertexArrayObject> all(RovaSliderRenderer::generateSliderVAO(game.app, points, 60.0f, Vector3(), false));
	EXPECT_EQ(all->getNumVertices(), 4 * 126);

	// The capture must exist before the call to hold its message. An empty point list still gives
	// an object, not null.
	LogCapture log;
	std::unique_ptr<VertexArrayObject> empty(RovaSliderRenderer::generateSliderVAO(game.app, {}, 60.0f));
	EXPECT_EQ(empty->getNumVertices(), 0);
	EXPECT_TRUE(log.contains("RovaSliderRenderer::generateSliderVAO() ERROR: Zero triangles!"));
}

TEST_F(SliderBodies, ThePlayBuildsOneMeshPerSliderFromItsCurvePoints) {
	loadSliders({"100,192,1000,6,0,L|400:192,1,140", "100,100,3000,6,0,B|200:50|300:150,2,200"});
	for (size_t i = 0; i < 2; i++) EXPECT_EQ(slider(i)->getVAO(), nullptr);
	beatmap->updateSliderVertexBuffers();
	for (size_t i = 0; i < 2; i++) {
		SCOPED_TRACE(i);
		ASSERT_NE(slider(i)->getVAO(), nullptr);
		EXPECT_EQ(static_cast<size_t>(slider(i)->getVAO()->getNumVertices()), slider(i)->getCurve()->getPoints().size() * 126u);
	}
}

TEST_F(SliderBodies, SlidersPastThePlaysVertexBudgetGetNoMeshWithOneLogLine) {
	// 1 MB holds 52428 vertices, 416 curve points: one slider of about 280 points fits, the next do not.
	ScopedConVar budget("rova_slider_vertex_budget_mb", 1);
	const std::string line = ",6,0,L|500:192|500:380|100:380,1,700";
	loadSliders({"100,192,1000" + line, "100,192,5000" + line, "100,192,9000" + line});
	LogCapture log;
	beatmap->updateSliderVertexBuffers();
	// At about 280 x 126 = 35280 vertices the first slider fits in 52428, while a second would
	// bring the total to 70560.
	EXPECT_NE(slider(0)->getVAO(), nullptr);
	EXPECT_EQ(slider(1)->getVAO(), nullptr);
	EXPECT_EQ(slider(2)->getVAO(), nullptr);
	int lines = 0;
	for (const std::string &l : log.lines()) lines += l.find("slider meshes would pass") != std::string::npos ? 1 : 0;
	EXPECT_EQ(lines, 1);

	// A rebuild gives the first mesh's vertices back before it asks again.
	beatmap->updateSliderVertexBuffers();
	// Were the old 35280 vertices still counted, this request would pass the budget and slider 0
	// would lose its mesh.
	EXPECT_NE(slider(0)->getVAO(), nullptr);
}

TEST_F(SliderBodies, TheBodySnakesOutIn200msAtA600msApproachAndTheReverseArrowFadesIn150msAfter) {
	JudgedBeatmap &b = loadSliders({"100,192,1000,6,0,L|400:192,2,140"});
	RovaSlider *s = slider();
	b.judgeAt(300);
	ASSERT_EQ(s->getApproachTime(), 600);
	// The slider appears at 1000 - 600 = 400. At 500 the snake is 100 / 200 = 0.5 out and at 600
	// complete; the arrow starts there, so 675 gives 75 / 150 = 0.5 and 750 gives 1.
	const struct {
		long t;
		float snake, arrow;
	} cases[] = {{400, 0.0f, 0.0f}, {500, 0.5f, 0.0f}, {600, 1.0f, 0.0f}, {675, 1.0f, 0.5f}, {750, 1.0f, 1.0f}, {900, 1.0f, 1.0f}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.t);
		b.judgeAt(c.t);
		EXPECT_NEAR(s->getSliderSnakePercent(), c.snake, 1e-3f);
		EXPECT_NEAR(s->getReverseArrowAlpha(), c.arrow, 1e-3f);
	}
	EXPECT_EQ(s->getReverseArrowPos(), 2) << "the arrow shows at the end during the first span";
}

TEST_F(SliderBodies, UnderHiddenTheBodyFadesOutQuadraticallyAndIsGoneAtTheEnd) {
	JudgedBeatmap &b = loadSliders({"100,192,1000,6,0,L|500:192|500:380|100:380,1,700"});
	setMods("hd auto");
	RovaSlider *s = slider();
	b.judgeAt(450);
	// The fade starts when the fade-in is over, but no later than the slider's own time, hence the
	// minimum.
	const float fadeEnd = static_cast<float>(std::min(s->getTime(), s->getTime() - s->getApproachTime() + s->getFadeInTime()));
	const float end = static_cast<float>(s->getEndTime());
	// Half way, half of the fade is left, and 0.5 squared is 0.25. The cast below cuts mid to a
	// whole millisecond, which the tolerance absorbs.
	const float mid = (fadeEnd + end) / 2.0f;
	b.judgeAt(static_cast<long>(mid));
	EXPECT_NEAR(s->getBodyAlpha(), 0.25f, 0.01f) << "half way the square of one half";
	b.judgeAt(s->getEndTime() - 1);
	EXPECT_LT(s->getBodyAlpha(), 0.001f);
}

TEST_F(SliderBodies, TheFollowCircleGrowsFromHalfToFullIn180msAndShrinksTo80PercentAfterAHeldEnd) {
	JudgedBeatmap &b = loadSliders({"100,192,1000,6,0,L|500:192|500:380|100:380,1,700"});
	setMods("auto");
	RovaSlider *s = slider();
	b.judgeAt(1000);
	EXPECT_NEAR(s->getFollowCircleAnimationScale(), 0.5f, 1e-3f);
	// At 90 of 180 ms the ease-out gives 1 - (1 - 0.5)^2 = 0.75 of the way from 0.5 to 1, so the
	// scale is 0.875.
	b.judgeAt(1090);
	EXPECT_NEAR(s->getFollowCircleAnimationScale(), 0.5f + 0.5f * 0.75f, 1e-3f) << "quadratic ease-out";
	b.judgeAt(1180);
	EXPECT_NEAR(s->getFollowCircleAnimationScale(), 1.0f, 1e-3f);

	// Small steps let auto-play follow the ball through the ticks to the end; the shrinking
	// checked below is that of a held end.
	for (long t = 1200; t <= 3500; t += 50) b.judgeAt(t);
	ASSERT_TRUE(s->isFinished());
	ASSERT_TRUE(s->isHeldTillEnd());
	b.judgeAt(3500 + 250);
	EXPECT_NEAR(s->getFollowCircleAnimationScale(), 0.8f, 1e-3f);
	EXPECT_NEAR(s->getFollowCircleAnimationAlpha(), 0.0f, 1e-3f);
}

TEST_F(SliderBodies, ReverseArrowsTurnWithHardRockAndTheMirrors) {
	loadSliders({"100,192,1000,6,0,L|400:192,2,140"});
	const float plain = slider()->getReverseArrowRotation(true);
	// Hard Rock and the horizontal mirror flip the same axis, so together they give the plain
	// angle back; the vertical mirror flips the other one, giving 180 - plain.
	const struct {
		const char *mods;
		const char *mirrorH, *mirrorV;
		float expected;
	} cases[] = {{"", "0", "0", plain},
	             {"hr", "0", "0", 360.0f - plain},
	             {"", "0", "1", 180.0f - plain},
	             {"hr", "1", "0", plain}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.mods);
		ScopedConVar h("rova_playfield_mirror_horizontal", c.mirrorH);
		ScopedConVar v("rova_playfield_mirror_vertical", c.mirrorV);
		setMods(c.mods);
		EXPECT_FLOAT_EQ(slider()->getReverseArrowRotation(true), c.expected);
	}
}

// With a duration of 0 the progress cannot be elapsed time divided by duration, so the animation
// has to jump to its end.
TEST_F(SliderBodies, AnAnimationWhoseDurationSettingIs0TakesItsEndValue) {
	ScopedConVar snake("rova_slider_snake_duration_multiplier", 0);
	ScopedConVar arrow("rova_slider_reverse_arrow_fadein_duration", 0);
	ScopedConVar scaleTime("rova_slider_followcircle_fadein_scale_time", 0);
	ScopedConVar fadeTime("rova_slider_followcircle_fadein_fade_time", 0);
	JudgedBeatmap &b = loadSliders({"100,192,1000,6,0,L|400:192,2,140"});
	setMods("auto");
	RovaSlider *s = slider();
	b.judgeAt(401);
	EXPECT_EQ(s->getSliderSnakePercent(), 1.0f);
	EXPECT_EQ(s->getReverseArrowAlpha(), 1.0f);
	b.judgeAt(1000);
	EXPECT_EQ(s->getFollowCircleAnimationScale(), 1.0f);
	EXPECT_EQ(s->getFollowCircleAnimationAlpha(), 1.0f);
}
