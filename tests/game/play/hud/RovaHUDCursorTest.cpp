// The skinned cursor: its classic and smooth trails (points added, spaced, capped, faded and
// expired against the engine clock, which the tests step frame by frame), its size, centring,
// rotation and press expansion, the ripples, the continue marker, and the playfield border and
// warning arrows. The game runs headless on the generated default skin.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "data/RovaGameRules.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "renderer/VertexArrayObject.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/HUDTestSupport.h"
#include "support/RecordingGraphics.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

using Trail = std::vector<RovaHUD::CURSORTRAIL>;

// What the cursor code drew: images with their world transform and alpha, textured quads with
// the colour and alpha set before them, vertex arrays as they were when drawn, blend changes.
class CursorGraphics : public RecordingGraphics {
public:
	// The matrix, colour and alpha are stored by value at the moment of the draw, so transforms
	// popped or colours set later do not change an earlier record.
	struct Drawn {
		Image *image;
		Matrix4 world;
		Color color;
		float alpha;
		// The translation sits in elements 12 and 13 of the column-major matrix. For an image
		// drawn about its centre this is the centre of the image, not its top left corner.
		float x() const { return world[12]; }
		float y() const { return world[13]; }
		// The length of the transformed x axis, which a rotation leaves alone. It is never
		// negative, so a mirrored image looks the same here; the warning arrow tests read world[0]
		// for the sign.
		float scaleX() const { return std::sqrt(world[0] * world[0] + world[1] * world[1]); }
		// The direction of the transformed x axis, between -180 and 180 degrees. An image turned
		// by 350 degrees reads as -10, so angles have to be compared modulo 360.
		float degrees() const { return std::atan2(world[1], world[0]) * 180.0f / 3.14159265f; }
	};
	// Position and size are the arguments of the call, without the world transform. The ripple
	// test can read them as screen pixels only as long as the ripples are drawn without a
	// translation.
	struct Quad {
		int x, y, w, h;
		Color color;
		float alpha;
	};
	struct Array {
		// Copies of the vertex data, so a vertex array that is refilled for the next frame does
		// not rewrite what an earlier draw recorded.
		std::vector<Vector3> vertices;
		std::vector<Vector2> texcoords;
		std::vector<Color> colors;
		Graphics::BLEND_MODE blend;
		float depth;  // the z translation of the world matrix
	};
	std::vector<Drawn> images;
	std::vector<Quad> quads;
	std::vector<Array> arrays;
	std::vector<Graphics::BLEND_MODE> blends;

	// Besides the colour this replaces the current alpha with the colour's own alpha byte:
	// 0x80112233 gives 128 / 255, about 0.5. A setAlpha made before it is lost.
	void setColor(Color c) override {
		RecordingGraphics::setColor(c);
		color = c;
		alpha = static_cast<float>(COLOR_GET_Ai(c)) / 255.0f;
	}
	// The packed colour keeps its old alpha byte, so after a setAlpha the two fields of a record
	// can differ. Fades made through setAlpha show in alpha, fades packed into the colour show in
	// the colour.
	void setAlpha(float a) override {
		RecordingGraphics::setAlpha(a);
		alpha = a;
	}
	// Every call is listed, even one that sets the mode already in force, so a test can check the
	// exact sequence of switches as well as the mode at a draw.
	void setBlendMode(Graphics::BLEND_MODE mode) override {
		blend = mode;
		blends.push_back(mode);
	}
	void drawImage(Image *image) override { images.push_back({image, getWorldMatrix(), color, alpha}); }
	void drawQuad(int x, int y, int w, int h) override { quads.push_back({x, y, w, h, color, alpha}); }
	void drawVAO(VertexArrayObject *vao) override {
		// Gives both branches of the conditional below the same type. An array without texture
		// coordinates, such as one holding only vertices and colours, is recorded with an empty
		// list instead of reading a first set that does not exist.
		const std::vector<Vector2> none;
		arrays.push_back({vao->getVertices(), vao->getTexcoords().empty() ? none : vao->getTexcoords()[0], vao->getColors(), blend,
		                  getWorldMatrix()[14]});
	}
	// Empties the recordings but keeps the current colour, alpha and blend mode, which carry over
	// to the next draw. A test that depends on the colour sets it after the reset.
	void reset() {
		clear();
		images.clear();
		quads.clear();
		arrays.clear();
		blends.clear();
	}
	// Compares pointers, so swapping a skin image for another one also changes what is found. The
	// result keeps the order of drawing.
	std::vector<Drawn> of(const Image *image) const {
		std::vector<Drawn> out;
		for (const Drawn &d : images)
			if (d.image == image) out.push_back(d);
		return out;
	}

private:
	// Opaque white and normal blending until the drawn code sets something else.
	Color color = 0xffffffff;
	float alpha = 1.0f;
	Graphics::BLEND_MODE blend = Graphics::BLEND_MODE_ALPHA;
};

using ScopedImage = ScopedSkinMember<Image>;

// Runs a whole headless game for each test and draws into the recorder directly, so the HUD
// functions can be called with chosen positions and lists between two frames.
class RovaHUDCursorTest : public ::testing::Test {
protected:
	RovaHUDCursorTest() {
		// The skin is loaded over several frames. The null check comes first because there may be
		// no skin yet, and the limit of 2000 frames turns a skin that never becomes ready into a
		// failing test instead of a hang.
		for (int i = 0; i < 2000 && !(skin() != nullptr && skin()->isReady()); i++) game.frame();
		game.app->getSongBrowser()->setSelectedBeatmap(&beatmap);
		// The circle size affects the cursor only while playing, so without this flag the size
		// cases would see a factor that ignores the beatmap.
		game.app->getSongBrowser()->setHasSelectedAndIsPlaying(true);
	}
	// Some tests change the resolution. Doing this in the destructor covers tests that an ASSERT
	// ends early, and the game member is still alive while the body runs.
	~RovaHUDCursorTest() override { game.app->onResolutionChanged(Vector2(1280, 720)); }

	RovaSkin *skin() const { return game.app->getSkin(); }
	RovaHUD *hud() const { return game.app->getHUD(); }
	// Trail times are floats, so the clock is narrowed the same way before it is compared with
	// them.
	float now() const { return static_cast<float>(engine->getTime()); }
	// Moves the engine clock on by whole frames of that length.
	void advance(double seconds, int frames = 1) {
		// The time is shared out evenly: advance(0.05, 5) runs five frames of 0.01 s. These are
		// full game frames, so the HUD's own update runs in them too and can drop ripples that
		// have ended.
		for (int i = 0; i < frames; i++) game.frame(seconds / frames);
	}
	// The smooth trail's spacing in pixels, as the skin's trail image and the settings give it.
	float smoothImageSize() const {
		// An image flagged as 2x has twice the pixels for the same size on screen and therefore
		// counts half.
		const float f = hud()->getCursorScaleFactor() * (skin()->isCursorTrail2x ? 0.5f : 1.0f);
		return static_cast<float>(skin()->cursorTrail->getWidth()) * f;
	}
	// Sets the divider so that smooth points lie `step` pixels apart.
	void setSmoothStep(float step) { convar->getConVarByName("rova_cursor_trail_smooth_div")->setValue(smoothImageSize() / step); }

	// The order of these members matters: the beatmap is built from game.app, so the game has to
	// be constructed before it and destroyed after it.
	RovaHeadless game{new DiskRovaTestEnvironment()};
	RecordingHUDBeatmap beatmap{game.app};
	CursorGraphics g;
};

TEST_F(RovaHUDCursorTest, TheDefaultSkinHasTheCursorImagesAndGetsTheSmoothTrail) {
	ASSERT_TRUE(skin()->isReady());
	// The later tests tell images apart by pointer and switch the trail by swapping the middle
	// image for the missing texture. Both would mean nothing if the skin already used that texture
	// here.
	for (Image *image : {skin()->cursor, skin()->cursorMiddle, skin()->cursorTrail, skin()->cursorRipple})
		EXPECT_NE(image, RovaSkin::missingTexture);
	EXPECT_TRUE(hud()->isCursorTrailSmooth());
	ASSERT_NE(hud()->getCursorTrailVAO(), nullptr);
	EXPECT_EQ(hud()->getCursorTrailVAO()->getPrimitive(), Graphics::PRIMITIVE_QUADS);
	// The trail is rebuilt as the cursor moves, hence the dynamic usage; the playfield border
	// further down expects a static one.
	EXPECT_EQ(hud()->getCursorTrailVAO()->getUsage(), Graphics::USAGE_DYNAMIC);
	EXPECT_NE(hud()->getCursorTrailShader(), nullptr);
}

// ---- classic trail -------------------------------------------------------------------------------------------

TEST_F(RovaHUDCursorTest, TheClassicTrailLaysAnImageEverySpacingAndARestingCursorRefreshesItsLast) {
	// Without a middle image the trail becomes the classic one, as long as the force switch is
	// off.
	ScopedImage noMiddle(skin()->cursorMiddle, RovaSkin::missingTexture);
	ASSERT_FALSE(hud()->isCursorTrailSmooth());
	Trail trail;
	const Vector2 a(100, 100), b(140, 100);

	hud()->addCursorTrailPosition(trail, a, false);
	ASSERT_EQ(trail.size(), 1u);
	// The time of a point is the moment it expires, not the moment it was added. A classic point
	// lives for 0.17 s.
	EXPECT_NEAR(trail[0].time, now() + 0.17f, 1e-4f);

	// Within the spacing nothing happens, whether the cursor moved or not.
	advance(0.01);
	// Only 0.01 s has passed since the point was laid, so even a real move to b is dropped. The
	// call at 0.02 s further down gets through, which puts the spacing between the two.
	hud()->addCursorTrailPosition(trail, b, false);
	hud()->addCursorTrailPosition(trail, a, false);
	ASSERT_EQ(trail.size(), 1u);

	// Past it a resting cursor refreshes the point instead of adding one ...
	advance(0.01);
	// The refresh pushes the expiry on: laid at s the point would end at s + 0.17, and now, 0.02 s
	// later, it ends at s + 0.19.
	hud()->addCursorTrailPosition(trail, a, false);
	ASSERT_EQ(trail.size(), 1u);
	EXPECT_NEAR(trail[0].time, now() + 0.17f, 1e-4f);

	// ... and a moved one adds one.
	advance(0.02);
	hud()->addCursorTrailPosition(trail, b, false);
	ASSERT_EQ(trail.size(), 2u);
	EXPECT_EQ(trail[1].pos, b);

	// A frame without a trail position adds nothing.
	advance(0.02);
	// Enough time has passed and a differs from the last point b, so without the flag this call
	// would add a third point.
	hud()->addCursorTrailPosition(trail, a, true);
	EXPECT_EQ(trail.size(), 2u);
}

TEST_F(RovaHUDCursorTest, TheNewestClassicImageNeverFadesWhileTheCursorRests) {
	ScopedImage noMiddle(skin()->cursorMiddle, RovaSkin::missingTexture);
	Trail trail;
	// One second in all, nearly six lifetimes of a classic point. Without the refresh the point
	// would have expired and been replaced many times over.
	for (int i = 0; i < 120; i++) {
		// Clearing in every pass leaves only the draws of the last frame to check.
		g.reset();
		hud()->drawCursorTrailInt(&g, nullptr, trail, Vector2(300, 200), 1.0f, false);
		advance(1.0 / 120.0);
	}
	ASSERT_EQ(trail.size(), 1u);
	const std::vector<CursorGraphics::Drawn> drawn = g.of(skin()->cursorTrail);
	ASSERT_EQ(drawn.size(), 1u);
	// Not exactly 1, because a frame of 1/120 s is shorter than the spacing: the point is
	// refreshed only in some frames and has aged a little in the others.
	EXPECT_GT(drawn[0].alpha, 0.9f);
	EXPECT_NEAR(drawn[0].x(), 300.0f, 1e-3f);
	EXPECT_TRUE(g.arrays.empty()) << "the classic trail draws images, not a vertex array";
}

TEST_F(RovaHUDCursorTest, SmoothOrClassicFollowsTheMiddleImageAndTheForceSwitch) {
	struct Case {
		bool middle, force, smooth;
	};
	// Only the third case is classic: the middle image is missing and nothing forces the smooth
	// trail.
	for (const Case &c : {Case{true, false, true}, Case{true, true, true}, Case{false, false, false}, Case{false, true, true}}) {
		SCOPED_TRACE(testing::Message() << "middle " << c.middle << " force " << c.force);
		// When the middle image should stay it is replaced by itself, so that the four cases run
		// through the same code.
		ScopedImage middle(skin()->cursorMiddle, c.middle ? skin()->cursorMiddle : RovaSkin::missingTexture);
		ScopedConVar force("rova_cursor_trail_smooth_force", c.force ? 1.0f : 0.0f);
		EXPECT_EQ(hud()->isCursorTrailSmooth(), c.smooth);

		Trail trail;
		g.reset();
		hud()->drawCursorTrailInt(&g, nullptr, trail, Vector2(300, 300), 1.0f, false);
		// Long enough for the classic spacing, and the 200 pixels moved are enough for the smooth
		// one, so the second draw adds points in either mode.
		advance(0.05);
		hud()->drawCursorTrailInt(&g, nullptr, trail, Vector2(500, 300), 1.0f, false);
		if (c.smooth) {
			ASSERT_EQ(g.arrays.size(), 2u) << "one vertex array a frame";
			EXPECT_TRUE(g.of(skin()->cursorTrail).empty());
			EXPECT_EQ(g.arrays[1].blend, Graphics::BLEND_MODE_ADDITIVE);
			EXPECT_EQ(g.blends.back(), Graphics::BLEND_MODE_ALPHA) << "put back after the draw";
			// The list is passed by reference and holds what the second draw left in it: four
			// vertices for every point, none for points that were removed.
			EXPECT_EQ(g.arrays[1].vertices.size(), 4 * trail.size());
		} else {
			EXPECT_TRUE(g.arrays.empty());
			// The recorder is not cleared between the draws: the first frame draws one image, the
			// second draws the old point and the new one.
			EXPECT_EQ(g.of(skin()->cursorTrail).size(), 1u + 2u);
		}
	}
}

// ---- smooth trail --------------------------------------------------------------------------------------------

TEST_F(RovaHUDCursorTest, ASmoothJumpIsSpacedByStepsAndALongOneKeepsOnlyThePointsNearestTheNewPosition) {
	// With a limit of 20 points and a step of 10 pixels, half the limit is a jump of 100 pixels
	// and one and a half times the limit a jump of 300.
	ScopedConVar max("rova_cursor_trail_max_size", 20.0f);
	setSmoothStep(10.0f);
	struct Case {
		float jump;    // pixels to the right
		int appended;  // points after the first
		int firstStep; // the step number of the oldest appended point
	};
	// In steps, 250 pixels are 25, of which numbers 16 to 25 are kept; 400 pixels are 40, of which
	// 21 to 40 are kept. Dropping the far end costs the least, since those points would be the
	// first to expire.
	const Case cases[] = {
	    {5.0f, 0, 0},        // less than a step
	    {95.0f, 9, 1},       // below half the limit: every step
	    {100.0f, 10, 1},     // half the limit
	    {250.0f, 10, 16},    // between half and one and a half times: the nearest half
	    {300.0f, 10, 21},    // one and a half times
	    {400.0f, 20, 21},    // beyond: no more than the limit, the nearest ones
	    {1.0e9f, 20, -1},    // a huge jump still appends no more than the limit
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.jump);
		Trail trail;
		const Vector2 from(-500.0f, 300.0f);
		hud()->addCursorTrailPosition(trail, from, false);
		const float start = trail[0].time;
		// Gives the two ends different expiry times. The old point ends at s + 0.5 and a point
		// laid now at s + 0.6, so the times in between have to rise from one to the other.
		advance(0.1);
		// The target is held at x = 2000, inside the accepted range that ends at 2560. The huge
		// case is therefore 2500 pixels long and gets its length in steps from a tiny step
		// instead.
		const Vector2 to(std::min(-500.0f + c.jump, 2000.0f), 300.0f);
		// A jump past the screen's far side is ignored: test the huge one as a long jump in steps.
		if (c.jump > 1e6f) convar->getConVarByName("rova_cursor_trail_smooth_div")->setValue(smoothImageSize() / 1.0e-4f);
		// In the huge case 2500 pixels at 0.0001 pixels a step make 25 million steps, of which no
		// more than 20 may end up in the list.
		hud()->addCursorTrailPosition(trail, to, false);
		if (c.jump > 1e6f) setSmoothStep(10.0f);

		// The starting point counts towards the limit as well: 20 appended points make 21, so the
		// starting point is pushed out and 20 remain.
		const size_t expected = std::min<size_t>(static_cast<size_t>(1 + c.appended), 20);
		ASSERT_EQ(trail.size(), expected);
		if (c.appended == 0) continue;
		EXPECT_LT(trail.back().pos.x, to.x + 1e-3f) << "the new position itself is not added";
		EXPECT_GT(trail.back().pos.x, to.x - 10.0f - 1e-3f) << "the last point is at most a step short of it";
		EXPECT_LT(trail.back().time, now() + 0.5f + 1e-4f);
		for (size_t i = 1; i < trail.size(); i++) EXPECT_GE(trail[i].time, trail[i - 1].time);
		// Left out for the huge case, whose step is not the 10 pixels that the formula below uses.
		if (c.firstStep > 0) {
			// Counted from the end, because the starting point may be gone. For 250 pixels this is
			// index 1 at x = -500 + 160 = -340, for 400 pixels index 0 at x = -500 + 210 = -290.
			const size_t first = trail.size() - static_cast<size_t>(c.appended);
			EXPECT_NEAR(trail[first].pos.x, from.x + 10.0f * static_cast<float>(c.firstStep), 1e-2f);
			if (expected < 20) {
				EXPECT_NEAR(trail[0].time, start, 1e-5f) << "the old point stays as the start";
			}
		}
	}
}

TEST_F(RovaHUDCursorTest, AStepOfZeroOrOfNoFiniteSizeInsertsNothing) {
	// The step is the scaled image size divided by the divider. A divider of 0 leaves it without a
	// finite value, and either scale at 0 makes the step itself 0, with which no jump could ever
	// be filled.
	const char *const zeroing[] = {"rova_cursor_trail_smooth_div", "rova_cursor_trail_scale", "rova_cursor_scale"};
	for (const char *setting : zeroing) {
		SCOPED_TRACE(setting);
		ScopedConVar zero(setting, 0.0f);
		Trail trail;
		hud()->addCursorTrailPosition(trail, Vector2(100, 100), false);
		hud()->addCursorTrailPosition(trail, Vector2(900, 500), false);
		// The first point needs no step and is still laid; only the points between it and the next
		// position are left out.
		EXPECT_EQ(trail.size(), 1u);
	}
	Trail trail;
	hud()->addCursorTrailPosition(trail, Vector2(100, 100), false);
	// Every ordered comparison with NaN is false, so a range check that only looks for values
	// outside the limits would let this position through.
	hud()->addCursorTrailPosition(trail, Vector2(NAN, 100), false);
	hud()->addCursorTrailPosition(trail, Vector2(INFINITY, 100), false);
	EXPECT_EQ(trail.size(), 1u);
}

TEST_F(RovaHUDCursorTest, PositionsMoreThanAScreenOutsideAreIgnored) {
	struct Case {
		Vector2 pos;
		bool taken;
	};
	// At 1280 x 720 the accepted range is one screen beyond each side: x from -1280 to 2560 and y
	// from -720 to 1440, the limits included. Each pair tests a limit and the next whole pixel
	// past it.
	const Case cases[] = {{{-1280, 0}, true},  {{-1281, 0}, false}, {{2560, 0}, true},   {{2561, 0}, false},
	                      {{0, -720}, true},   {{0, -721}, false},  {{0, 1440}, true},   {{0, 1441}, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.pos.x << ", " << c.pos.y);
		// A new list for each case, so neither the spacing nor an earlier point can decide the
		// result.
		Trail trail;
		hud()->addCursorTrailPosition(trail, c.pos, false);
		EXPECT_EQ(trail.size(), c.taken ? 1u : 0u);
	}
}

TEST_F(RovaHUDCursorTest, TheSmoothTrailIsOneQuadAPointWithItsAlphaInZAndBrightestAtTheNewestEnd) {
	// The jump of 400 pixels below is then 20 steps, which with the starting point gives 21 quads.
	setSmoothStep(20.0f);
	Trail trail;
	hud()->drawCursorTrailInt(&g, nullptr, trail, Vector2(200, 300), 1.0f, false);
	// The starting point lives 0.5 s and is now 0.3 s old, so 0.2 s or two fifths of its life
	// remain.
	advance(0.3);
	g.reset();
	hud()->drawCursorTrailInt(&g, nullptr, trail, Vector2(600, 300), 0.8f, false);
	ASSERT_EQ(g.arrays.size(), 1u);
	const CursorGraphics::Array &array = g.arrays[0];
	ASSERT_EQ(trail.size(), 1u + 20u);
	ASSERT_EQ(array.vertices.size(), 4u * trail.size());
	ASSERT_EQ(array.texcoords.size(), array.vertices.size());

	const float w = static_cast<float>(skin()->cursorTrail->getWidth()) * hud()->getCursorScaleFactor() *
	                (skin()->isCursorTrail2x ? 0.5f : 1.0f);
	// Newest first: the first quad is the point nearest the new position.
	const RovaHUD::CURSORTRAIL &newest = trail.back();
	// The quad is centred on its point and scaled by the point's own scale. Its corners run from
	// the top left clockwise, matching the texture coordinates checked below.
	EXPECT_NEAR(array.vertices[0].x, newest.pos.x - w / 2.0f * newest.scale, 1e-3f);
	// The half width serves for the lower edge too, so the quad is expected to be square.
	EXPECT_NEAR(array.vertices[2].y, newest.pos.y + w / 2.0f * newest.scale, 1e-3f);
	const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	for (int i = 0; i < 4; i++) EXPECT_EQ(array.texcoords[static_cast<size_t>(i)], uv[i]);
	// Above any possible alpha, so that the first quad passes the comparison.
	float previous = 2.0f;
	for (size_t q = 0; q < trail.size(); q++) {
		const float z = array.vertices[4 * q].z;
		// The z of a vertex carries the alpha of its point instead of a depth. If the four corners
		// differed, the fade would run across the quad.
		for (size_t v = 1; v < 4; v++) EXPECT_EQ(array.vertices[4 * q + v].z, z);
		EXPECT_LE(z, previous);
		previous = z;
	}
	EXPECT_NEAR(array.vertices[0].z, 0.8f, 1e-4f) << "the newest point: the caller's alpha";
	// 0.2 / 0.5 = 0.4 of its life is left, times the caller's 0.8 gives 0.32.
	EXPECT_NEAR(array.vertices.back().z, (0.5f - 0.3f) / 0.5f * 0.8f, 1e-3f) << "the oldest, 0.3 s into its life";
}

TEST_F(RovaHUDCursorTest, ATrailLengthOfZeroOrLessGivesNoAlphaInsteadOfADivisionByIt) {
	// The alpha is the remaining life divided by the trail length. Zero would give an infinite or
	// undefined value, and a negative length would turn the sign of the fade around.
	for (float length : {0.0f, -1.0f}) {
		SCOPED_TRACE(length);
		ScopedConVar smoothLength("rova_cursor_trail_smooth_length", length);
		Trail trail;
		g.reset();
		hud()->drawCursorTrailInt(&g, nullptr, trail, Vector2(200, 300), 1.0f, false);
		hud()->drawCursorTrailInt(&g, nullptr, trail, Vector2(600, 300), 1.0f, false);
		ASSERT_FALSE(g.arrays.empty());
		// An exact comparison: the vertices are still drawn, but with a fixed alpha of 0 rather
		// than a very small one.
		for (const Vector3 &v : g.arrays.back().vertices) EXPECT_EQ(v.z, 0.0f);
	}
}

TEST_F(RovaHUDCursorTest, ExpiryKeepsOneExpiredPointAsTheStartOfTheNextRun) {
	setSmoothStep(20.0f);
	Trail trail;
	hud()->drawCursorTrailInt(&g, nullptr, trail, Vector2(200, 300), 1.0f, false);
	hud()->drawCursorTrailInt(&g, nullptr, trail, Vector2(400, 300), 1.0f, false);
	// 200 pixels in steps of 20 are 10 points, plus the starting point.
	ASSERT_EQ(trail.size(), 11u);
	// Longer than the 0.5 s a smooth point lives, so all 11 have expired.
	advance(0.6);
	// Drawing at the last point's own position moves the cursor by nothing, so no point is
	// inserted and only the expiry changes the list.
	hud()->drawCursorTrailInt(&g, nullptr, trail, trail.back().pos, 1.0f, false);
	ASSERT_EQ(trail.size(), 1u);
	// A time in the past shows that the remaining point is an old one that was kept, not one laid
	// by this draw.
	EXPECT_LT(trail[0].time, now());

	// The trail ages only while drawn, also with the trail switched off.
	ScopedConVar off("rova_draw_cursor_trail", 0.0f);
	// Two expired points and a live one. With a live point left to start the next run, neither
	// expired one is kept.
	Trail idle{{Vector2(1, 1), now() - 1.0f, 1.0f, 1.0f}, {Vector2(2, 2), now() - 1.0f, 1.0f, 1.0f}, {Vector2(3, 3), now() + 1.0f, 1.0f, 1.0f}};
	g.reset();
	hud()->drawCursorTrailInt(&g, nullptr, idle, Vector2(500, 500), 1.0f, false);
	EXPECT_TRUE(g.arrays.empty());
	ASSERT_EQ(idle.size(), 1u) << "nothing is added while the trail is off";
	EXPECT_EQ(idle[0].pos, Vector2(3, 3));
}

TEST_F(RovaHUDCursorTest, TwoTrailListsKeepTwoCursorsApart) {
	// The first cursor moves along y = 100 and the second down x = 100, drawn in turn. If they
	// shared a list, points at x = 200 and 300 would turn up in the second trail.
	for (int i = 0; i < 3; i++) {
		hud()->drawCursor(&g, Vector2(100.0f + 100.0f * static_cast<float>(i), 100), 1.0f, false, true);
		hud()->drawCursor(&g, Vector2(100, 200.0f + 100.0f * static_cast<float>(i)), 1.0f, true, true);
		advance(0.01);
	}
	ASSERT_GT(hud()->getCursorTrail(false).size(), 1u);
	ASSERT_GT(hud()->getCursorTrail(true).size(), 1u);
	for (const RovaHUD::CURSORTRAIL &p : hud()->getCursorTrail(true)) EXPECT_NEAR(p.pos.x, 100.0f, 1e-3f);
}

// ---- the cursor --------------------------------------------------------------------------------------------

TEST_F(RovaHUDCursorTest, TheCursorSizeFollowsTheCircleSizeWhilePlayingAndTheInternalHeight) {
	struct Case {
		bool automatic, playing;
		float cs, height, factor;
	};
	// The factor has two parts that multiply: 1 at CS 4 and 0.3 at CS 9, and the height divided by
	// 768. CS 9 at 1080 gives 0.3 * 1.40625 = 0.421875. With the automatic size off or outside
	// play the first part stays 1.
	const Case cases[] = {{true, true, 4.0f, 768.0f, 1.0f},   {true, true, 9.0f, 768.0f, 0.3f},  {true, true, 4.0f, 1080.0f, 1080.0f / 768.0f},
	                      {true, true, 9.0f, 1080.0f, 0.3f * 1080.0f / 768.0f}, {false, true, 9.0f, 768.0f, 1.0f},
	                      {true, false, 9.0f, 768.0f, 1.0f}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.automatic << " " << c.playing << " CS " << c.cs << " at " << c.height);
		ScopedConVar automatic("rova_automatic_cursor_size", c.automatic ? 1.0f : 0.0f);
		game.app->onResolutionChanged(Vector2(c.height * 16.0f / 9.0f, c.height));
		game.app->getSongBrowser()->setHasSelectedAndIsPlaying(c.playing);
		beatmap.cs = c.cs;
		EXPECT_NEAR(hud()->getCursorScaleFactor(), c.factor, 1e-5f);
	}
}

TEST_F(RovaHUDCursorTest, TheCursorTurnsAboutItsCentreOrItsTopLeftCornerAndTheMiddleStaysOnTop) {
	// The loop writes these flags into the skin itself, so the original values are kept and put
	// back at the end.
	const bool centre = skin()->cursorCentre, rotate = skin()->cursorRotate;
	const float f = hud()->getCursorScaleFactor() * (skin()->isCursor2x ? 0.5f : 1.0f);
	// Half the width of the cursor as drawn, in screen pixels.
	const float half = static_cast<float>(skin()->cursor->getWidth()) / 2.0f * f;
	const Vector2 pos(400, 300);
	struct Case {
		bool centre, rotate;
	};
	for (const Case &c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
		SCOPED_TRACE(testing::Message() << "centre " << c.centre << " rotate " << c.rotate);
		skin()->cursorCentre = c.centre;
		skin()->cursorRotate = c.rotate;
		g.reset();
		hud()->drawCursorRaw(&g, pos, 0.5f);
		ASSERT_EQ(g.images.size(), 2u);
		const CursorGraphics::Drawn &cursor = g.images[0];
		EXPECT_EQ(cursor.image, skin()->cursor);
		EXPECT_EQ(g.images[1].image, skin()->cursorMiddle) << "the middle on top";
		EXPECT_FLOAT_EQ(cursor.alpha, 0.5f);
		EXPECT_NEAR(cursor.scaleX(), f, 1e-5f);

		// The cursor turns 37 degrees a second: after 10 s it has turned 370 degrees, which is 10
		// again.
		const float turned = c.rotate ? std::fmod(now() * 37.0f, 360.0f) : 0.0f;
		// The measured angle lies between -180 and 180 and the expected one between 0 and 360, so
		// they can differ by a full turn; the remainder removes it.
		EXPECT_NEAR(std::remainder(cursor.degrees() - turned, 360.0f), 0.0f, 0.01f);
		if (c.centre) {
			EXPECT_NEAR(cursor.x(), pos.x, 1e-3f);
			EXPECT_NEAR(cursor.y(), pos.y, 1e-3f);
		} else {
			// The image centre lies half a diagonal from the hot spot, turned with the image.
			const float rad = (turned + 45.0f) * 3.14159265f / 180.0f;
			// Unturned the angle is 45 degrees and the offset is exactly half the width both ways,
			// which puts the image's top left corner on the position.
			EXPECT_NEAR(cursor.x(), pos.x + std::sqrt(2.0f) * half * std::cos(rad), 0.01f);
			EXPECT_NEAR(cursor.y(), pos.y + std::sqrt(2.0f) * half * std::sin(rad), 0.01f);
		}
	}
	skin()->cursorCentre = centre;
	skin()->cursorRotate = rotate;
}

TEST_F(RovaHUDCursorTest, AKeyPressExpandsTheCursorButNotItsMiddleAndTheReleaseShrinksIt) {
	const float f = hud()->getCursorScaleFactor() * (skin()->isCursor2x ? 0.5f : 1.0f);
	// Divides the ordinary scale out, leaving the pure expansion of the cursor first and of its
	// middle second: 1 at rest, 1.3 fully pressed.
	const auto scales = [&] {
		g.reset();
		hud()->drawCursorRaw(&g, Vector2(300, 300), 1.0f);
		return std::make_pair(g.images[0].scaleX() / f, g.images[1].scaleX() / f);
	};
	hud()->animateCursorExpand();
	advance(0.05, 5);
	const float halfway = scales().first;
	EXPECT_NEAR(halfway, 1.0f + 0.3f * 0.75f, 0.02f) << "quad-out: three quarters of the way at half the time";
	// With the 0.05 s before this makes 0.11 s, just past the end of the expansion.
	advance(0.06, 6);
	EXPECT_NEAR(scales().first, 1.3f, 1e-4f);
	EXPECT_NEAR(scales().second, 1.0f, 1e-4f);

	const bool expand = skin()->cursorExpand;
	// The flag is applied when drawing: the press is still fully expanded, yet the cursor is drawn
	// at its normal size. The animated value itself is left for the shrinking below.
	skin()->cursorExpand = false;
	EXPECT_NEAR(scales().first, 1.0f, 1e-4f);
	skin()->cursorExpand = expand;

	hud()->animateCursorShrink();
	advance(0.12, 12);
	EXPECT_NEAR(scales().first, 1.0f, 1e-4f);
	EXPECT_FLOAT_EQ(hud()->getCursorExpandScale(), 1.0f);
}

// ---- ripples ---------------------------------------------------------------------------------------------

TEST_F(RovaHUDCursorTest, RipplesGrowAndFadeWhereTheKeysWerePressed) {
	hud()->addCursorRipple(Vector2(300, 300));
	EXPECT_TRUE(hud()->getCursorRipples().empty()) << "ripples are off by default";

	ScopedConVar on("rova_draw_cursor_ripples", 1.0f);
	hud()->addCursorRipple(Vector2(300, 300));
	ASSERT_EQ(hud()->getCursorRipples().size(), 1u);
	// The two factors of 520 cancel out. What remains is the ripple's own width, halved for a 2x
	// image, times the scale that brings a 520 pixel image to its size of 233 on this screen.
	const float size = 520.0f * (skin()->isCursorRipple2x ? 0.5f : 1.0f) * Rova::getImageScale(Vector2(520, 520), 233.0f) *
	                   static_cast<float>(skin()->cursorRipple->getWidth()) / 520.0f;
	const auto ripple = [&] {
		g.reset();
		hud()->drawCursorRipples(&g);
		EXPECT_EQ(g.quads.size(), 1u);
		// An empty quad stands for nothing drawn, so a failed count is reported without reading
		// past the end of the list.
		return g.quads.empty() ? CursorGraphics::Quad{} : g.quads[0];
	};

	CursorGraphics::Quad q = ripple();
	// A ripple starts at a twentieth of the full size. Quads have whole pixels, hence the
	// tolerance of one.
	EXPECT_NEAR(q.w, size * 0.05f, 1.0f);
	EXPECT_NEAR(q.x + q.w / 2, 300, 1);
	EXPECT_NEAR(q.alpha, 1.0f, 1e-4f);
	// Exactly one switch to additive and one back, so what is drawn after the ripples is blended
	// normally.
	EXPECT_EQ(g.blends, (std::vector<Graphics::BLEND_MODE>{Graphics::BLEND_MODE_ADDITIVE, Graphics::BLEND_MODE_ALPHA}));

	advance(0.35, 7);  // half its life: grown 3/4 of the way, half faded
	q = ripple();
	// 0.05 + 0.45 * 0.75 = 0.3875 of the full size, on the way to half of it. The growth slows
	// towards the end while the fade runs evenly.
	EXPECT_NEAR(q.w, size * (0.05f + 0.45f * 0.75f), 1.5f);
	EXPECT_NEAR(q.alpha, 0.5f, 0.01f);

	// The HUD update drops it once its end has passed; until then it is drawn at its end state.
	advance(0.34, 7);
	EXPECT_EQ(hud()->getCursorRipples().size(), 1u);
	// 0.74 s in all, past the ripple's life of 0.7 s.
	advance(0.05, 2);
	EXPECT_TRUE(hud()->getCursorRipples().empty());
}

TEST_F(RovaHUDCursorTest, ALongFadeOutDelayKeepsARippleVisibleToItsEndAndTintsAreClamped) {
	ScopedConVar on("rova_draw_cursor_ripples", 1.0f);
	// The fade would start after 2 s, but the ripple lives only 0.7 s, so it never begins.
	ScopedConVar delay("rova_cursor_ripple_anim_start_fadeout_delay", 2.0f);
	// Each channel is held between 0 and 255: -40 becomes 0, 300 becomes 255 and 128 stays, which
	// gives 0x00ff80. Unclamped, the values would wrap round in their byte or spill into the next.
	ScopedConVar red("rova_cursor_ripple_tint_r", -40.0f);
	ScopedConVar green("rova_cursor_ripple_tint_g", 300.0f);
	ScopedConVar blue("rova_cursor_ripple_tint_b", 128.0f);
	ScopedConVar plain("rova_cursor_ripple_additive", 0.0f);
	hud()->addCursorRipple(Vector2(500, 400));
	// Just before the end, where a ripple with a working fade would be almost invisible.
	advance(0.69, 23);
	g.reset();
	hud()->drawCursorRipples(&g);
	ASSERT_EQ(g.quads.size(), 1u);
	EXPECT_FLOAT_EQ(g.quads[0].alpha, 1.0f);
	EXPECT_EQ(g.quads[0].color & 0x00ffffff, 0x0000ff80u);
	EXPECT_TRUE(g.blends.empty()) << "no additive blending when it is off";
}

// ---- continue marker -----------------------------------------------------------------------------------------

TEST_F(RovaHUDCursorTest, TheContinueMarkerPulsesBesideItsLabelAndMovesToTheCentreNearAnEdge) {
	Image *marker = skin()->cursorDefault;
	// The longer side of the image is brought to the 80 pixels asked for below; an image 160
	// pixels wide and 100 high would be scaled by a half.
	const float markerScale = 80.0f / static_cast<float>(std::max(marker->getWidth(), marker->getHeight()));
	struct Case {
		Vector2 pos, drawnAt;
	};
	// The second position is too near the left edge and the third too near the bottom one, so both
	// move to the middle of the 1280 x 720 screen.
	const Case cases[] = {{{400, 300}, {400, 300}}, {{10, 300}, {640, 360}}, {{400, 715}, {640, 360}}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.pos.x << ", " << c.pos.y);
		g.reset();
		hud()->drawContinue(&g, c.pos, 80.0f);
		// The marker, its pulsing copy and the label, in that order.
		ASSERT_EQ(g.images.size(), 3u);
		EXPECT_EQ(g.images[0].image, marker);
		EXPECT_EQ(g.images[0].color, 0xffff9933u);
		EXPECT_NEAR(g.images[0].x(), c.drawnAt.x, 1e-3f);
		EXPECT_NEAR(g.images[0].y(), c.drawnAt.y, 1e-3f);
		EXPECT_NEAR(g.images[0].scaleX(), markerScale, 1e-5f);
		EXPECT_EQ(g.images[2].image, skin()->unpause);
		const float labelScale = g.images[2].scaleX();
		// The label is recorded by its centre, so half its scaled size is taken off to get its top
		// left corner, 20 pixels right of and below the marker. The half is rounded down to whole
		// image pixels before scaling.
		EXPECT_NEAR(g.images[2].x() - labelScale * static_cast<float>(skin()->unpause->getWidth() / 2), c.drawnAt.x + 20.0f, 1e-3f);
		EXPECT_NEAR(g.images[2].y() - labelScale * static_cast<float>(skin()->unpause->getHeight() / 2), c.drawnAt.y + 20.0f, 1e-3f);
	}

	// The pulse: a copy that grows from one to two times the marker and fades out within a second
	// of every 1.35 s.
	const auto pulse = [&] {
		g.reset();
		hud()->drawContinue(&g, Vector2(400, 300), 80.0f);
		return g.images[1];
	};
	const float phase = std::fmod(now(), 1.35f);
	// The first part runs to the start of the next pulse, whatever the clock shows when the test
	// begins.
	advance(1.35 - phase + 0.5, 10);  // half a second into a pulse
	// Read again instead of taken as 0.5, because the frames add up with small rounding errors.
	const float t = std::fmod(now(), 1.35f);
	CursorGraphics::Drawn p = pulse();
	EXPECT_NEAR(p.scaleX(), (1.0f + t) * markerScale, 1e-4f);
	// At t = 0.5 this is 127, cut off from 127.5. The fade is packed into the colour, so it is
	// read from there and not from the alpha.
	EXPECT_EQ(COLOR_GET_Ai(p.color), static_cast<int>((1.0f - t) * 255.0f));
	EXPECT_EQ(p.color & 0x00ffffff, 0x00ff9933u);
	// About 1.2 s into the pulse. Growth and fade stop at 1 s, so the copy stays invisible at
	// twice the size until the next pulse starts at 1.35 s.
	advance(0.7, 7);  // past the first second of the pulse
	p = pulse();
	EXPECT_EQ(COLOR_GET_Ai(p.color), 0);
	EXPECT_NEAR(p.scaleX(), 2.0f * markerScale, 1e-4f);
}

// ---- playfield border ----------------------------------------------------------------------------------------

TEST_F(RovaHUDCursorTest, TheBorderIsFourMitredGradientQuadsAroundThePlayfieldAndHalfACircle) {
	g.reset();
	hud()->drawPlayfieldBorderInt(&g, Vector2(640, 360), Vector2(512, 384), 40.0f, 5.0f);
	ASSERT_EQ(g.arrays.size(), 4u);
	// x = 640 - 256 - 20 - 5, y = 360 - 192 - 20 - 5, w = 552, h = 424, b = 5.
	const float x = 359, y = 143, w = 552, h = 424, b = 5;
	// Fully transparent at the outer edge and a faint white, 68 of 255, at the inner one; the
	// colours between the corners are interpolated.
	const Color o = 0x00000000, i = 0x44ffffff;
	struct Side {
		const char *name;
		Vector2 corners[4];
		Color colors[4];
	};
	// Neighbouring sides share the slanted line from an outer corner to an inner one, at the top
	// left from (359, 143) to (364, 148). They meet without overlapping, which in a translucent
	// border would show as brighter corners.
	const Side sides[4] = {
	    {"top", {{x, y}, {x + w + 2 * b, y}, {x + w + b, y + b}, {x + b, y + b}}, {o, o, i, i}},
	    {"left", {{x, y}, {x + b, y + b}, {x + b, y + h + b}, {x, y + h + 2 * b}}, {o, i, i, o}},
	    {"right", {{x + w + 2 * b, y}, {x + w + 2 * b, y + h + 2 * b}, {x + w + b, y + h + b}, {x + w + b, y + b}}, {o, o, i, i}},
	    {"bottom", {{x + b, y + h + b}, {x + w + b, y + h + b}, {x + w + 2 * b, y + h + 2 * b}, {x, y + h + 2 * b}}, {i, i, o, o}},
	};
	for (int s = 0; s < 4; s++) {
		SCOPED_TRACE(sides[s].name);
		const CursorGraphics::Array &a = g.arrays[static_cast<size_t>(s)];
		ASSERT_EQ(a.vertices.size(), 4u);
		for (size_t v = 0; v < 4; v++) {
			EXPECT_EQ(Vector2(a.vertices[v].x, a.vertices[v].y), sides[s].corners[v]) << v;
			EXPECT_EQ(a.colors[v], sides[s].colors[v]) << v;
		}
		EXPECT_FLOAT_EQ(a.depth, 0.2f);
	}
	EXPECT_EQ(hud()->getPlayfieldBorderVAO(0)->getPrimitive(), Graphics::PRIMITIVE_QUADS);
	EXPECT_EQ(hud()->getPlayfieldBorderVAO(0)->getUsage(), Graphics::USAGE_STATIC);
}

TEST_F(RovaHUDCursorTest, TheBorderWidthIsTruncatedAndWithoutACircleTheInnerEdgeIsThePlayfield) {
	// The width is cut to whole pixels first: 5.9 becomes 5, so the outer corner is at 384 - 5 =
	// 379 and 168 - 5 = 163. 0.9 becomes 0 and, like a negative width, draws nothing.
	struct Case {
		float setting;
		int arrays;
		float outerLeft, outerTop;  // of the top quad
	};
	// A 512 x 384 playfield centred on (640, 360): left edge 384, right 896, top 168.
	const Case cases[] = {{5.9f, 4, 379, 163}, {1.0f, 4, 383, 167}, {0.9f, 0, 0, 0}, {0.0f, 0, 0, 0}, {-2.0f, 0, 0, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.setting);
		ScopedConVar size("rova_hud_playfield_border_size", c.setting);
		g.reset();
		// This function takes the width from the setting, where drawPlayfieldBorderInt gets it as
		// an argument. A circle diameter of 0 adds no margin.
		hud()->drawPlayfieldBorder(&g, Vector2(640, 360), Vector2(512, 384), 0.0f);
		ASSERT_EQ(g.arrays.size(), static_cast<size_t>(c.arrays));
		if (c.arrays == 0) continue;
		const std::vector<Vector3> &top = g.arrays[0].vertices;
		EXPECT_FLOAT_EQ(top[0].x, c.outerLeft);
		EXPECT_FLOAT_EQ(top[0].y, c.outerTop);
		// Corner 3 is the inner left corner of the top side and corner 2 the inner right one; both
		// lie exactly on the playfield.
		EXPECT_FLOAT_EQ(top[3].x, 384.0f);
		EXPECT_FLOAT_EQ(top[3].y, 168.0f);
		EXPECT_FLOAT_EQ(top[2].x, 896.0f);
	}
}

// The stretch is a setting of the played beatmap's file; without it there is nothing to stretch.
TEST_F(RovaHUDCursorTest, AHorizontalStretchWidensTheBorderAboutTheCentre) {
	if (convar->getConVarByName("rova_playfield_stretch_x", false) == nullptr) GTEST_SKIP() << "no playfield stretch setting";
	ScopedConVar stretch("rova_playfield_stretch_x", 0.5f);
	g.reset();
	hud()->drawPlayfieldBorderInt(&g, Vector2(640, 360), Vector2(512, 384), 0.0f, 1.0f);
	ASSERT_EQ(g.arrays.size(), 4u);
	const std::vector<Vector3> &top = g.arrays[0].vertices;
	// A stretch of 0.5 adds half of the 512 pixels to the width: 768 in all, 384 to each side of
	// 640.
	EXPECT_FLOAT_EQ(top[3].x, 256.0f);
	EXPECT_FLOAT_EQ(top[2].x, 1024.0f);
	EXPECT_FLOAT_EQ(top[3].y, 168.0f) << "the height keeps";
}

// ---- warning arrows ------------------------------------------------------------------------------------------

TEST_F(RovaHUDCursorTest, TheWarningArrowsKeepTheirMarginAndHeightsAtEveryAspect) {
	// Two 16:9 sizes and a 4:3 one, so a margin or height tied to a fixed width would show up.
	for (const Vector2 resolution : {Vector2(1280, 720), Vector2(1920, 1080), Vector2(1024, 768)}) {
		SCOPED_TRACE(testing::Message() << resolution.x << "x" << resolution.y);
		game.app->onResolutionChanged(resolution);
		g.reset();
		hud()->drawWarningArrows(&g);
		ASSERT_EQ(g.images.size(), 4u);

		// Worked out again for each resolution, since the lengths and the playfield follow it.
		const float margin = Rova::getResolutionScaledLength(28.0f);
		const Vector2 playfield = RovaGameRules::getPlayfieldSize();
		const float top = RovaGameRules::getPlayfieldCenter().y - playfield.y / 2.0f;
		const float scale = Rova::getImageScale(skin()->playWarningArrow, 78.0f);
		const float half = static_cast<float>(skin()->playWarningArrow->getWidth()) * scale / 2.0f;
		// Two heights at 2/18 and 15/18 of the playfield: in one 900 pixels high, 100 and 750
		// below its top. The left pair comes first, then the right pair, each from top to bottom.
		const float ys[4] = {top + playfield.y * 2 / 18, top + playfield.y * 15 / 18, top + playfield.y * 2 / 18,
		                     top + playfield.y * 15 / 18};
		for (int i = 0; i < 4; i++) {
			SCOPED_TRACE(i);
			const CursorGraphics::Drawn &a = g.images[static_cast<size_t>(i)];
			EXPECT_EQ(a.image, skin()->playWarningArrow);
			EXPECT_EQ(a.color, 0xffffffffu);
			EXPECT_NEAR(a.y(), ys[i], 1e-3f);
			const bool mirrored = i >= 2;
			// Mirroring is a negative x scale, which scaleX() would hide.
			EXPECT_EQ(a.world[0] < 0.0f, mirrored);
			// The left pair's left edge 28 base pixels in; the right pair mirrors it.
			if (!mirrored) {
				EXPECT_NEAR(a.x() - half, margin, 1e-3f);
			} else {
				EXPECT_NEAR(a.x() + half, resolution.x - margin, 1e-3f);
			}
		}
	}
}

TEST_F(RovaHUDCursorTest, ASingleArrowHangsOffItsOriginInTheCallersColour) {
	// The leading 2 is the HUD scale set on the next line.
	const float scale = 2.0f * Rova::getImageScale(skin()->playWarningArrow, 78.0f);
	ScopedConVar hudScale("rova_hud_scale", 2.0f);
	const float w = static_cast<float>(skin()->playWarningArrow->getWidth()) * scale;
	struct Case {
		bool flip, originLeft;
		float centreX;
	};
	// Flipping and moving the origin each put the arrow on the other side of x = 500, so doing
	// both brings it back to the right.
	const Case cases[] = {{false, true, 500 + w / 2}, {true, true, 500 - w / 2}, {false, false, 500 - w / 2}, {true, false, 500 + w / 2}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "flip " << c.flip << " originLeft " << c.originLeft);
		g.reset();
		// The arrow function sets no colour of its own, so the caller's is put in place after the
		// reset and must arrive unchanged.
		g.setColor(0x80112233);
		hud()->drawWarningArrow(&g, Vector2(500, 200), c.flip, c.originLeft);
		ASSERT_EQ(g.images.size(), 1u);
		EXPECT_NEAR(g.images[0].x(), c.centreX, 1e-3f);
		EXPECT_NEAR(g.images[0].world[0], c.flip ? -scale : scale, 1e-5f);
		EXPECT_EQ(g.images[0].color, 0x80112233u);
	}

	// Without the skin's own arrow the placeholder stands at the same place.
	ScopedImage missing(skin()->playWarningArrow, RovaSkin::missingTexture);
	g.reset();
	// The arrow is still drawn, with the missing texture, rather than left out.
	hud()->drawWarningArrow(&g, Vector2(500, 200), false, true);
	ASSERT_EQ(g.images.size(), 1u);
	EXPECT_EQ(g.images[0].image, RovaSkin::missingTexture);
}

}  // namespace
