// The first-person mode headless, as pure geometry on the application's camera with a fake frame
// time: the surface mesh, the view ray's cursor, the turn per mouse count, noclip flight and zoom.
#include <gtest/gtest.h>

#include <cmath>

#include "Camera.h"
#include "Engine.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Rova.h"
#include "play/RovaFPRovaMode.h"
#include "renderer/RenderTarget.h"
#include "renderer/VertexArrayObject.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

// Drives the mode directly with key events and updates of a fixed length, so that movement depends
// on the number of frames and not on the real clock.
class FirstPerson : public ::testing::Test {
protected:
	RovaFPRovaMode *mode() const { return game.app->getFPRovaMode(); }
	// Goes straight to the mode's handlers and leaves the engine's keyboard state alone, which is
	// why Shift and Control are pressed on the engine's keyboard instead.
	void key(int code, bool down) {
		KeyboardEvent e(code);
		down ? mode()->onKeyDown(e) : mode()->onKeyUp(e);
	}
	// Updates of 1/60 s each.
	void frames(int n) {
		for (int i = 0; i < n; i++) {
			// Set before every update, so 120 frames always amount to 2 s of flight.
			engine->setFrameTime(1.0 / 60.0);
			mode()->update();
		}
	}

	RovaHeadless game;
	// Declared after the game, so the setting changes once the application exists and is restored
	// before the application is destroyed.
	ScopedConVar on{"rova_mod_fprova", 1};
};

}  // namespace

// The arc passes through the corners (-0.5, -0.5) and (0.5, -0.5) in x and z, so its radius is
// sqrt(0.25 + 0.25) = 0.7071, and the middle column lies that far ahead.
TEST_F(FirstPerson, TheSurfaceIsAnArcOf17ColumnsAtTheDistanceOrAFlatQuad) {
	ScopedConVar distance("fprova_distance", 0.5f);
	const auto &columns = mode()->getMeshColumns();
	ASSERT_EQ(columns.size(), 17u);
	EXPECT_NEAR(mode()->getMeshRadius(), 0.7071f, 1e-4f);
	for (size_t i = 0; i < columns.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_FLOAT_EQ(columns[i].u, static_cast<float>(i) / 16.0f);
		EXPECT_FLOAT_EQ(columns[i].top.y, 0.5f);
		EXPECT_FLOAT_EQ(columns[i].bottom.y, -0.5f);
		// The two end columns are left out here because their x and z are checked exactly below.
		if (i > 0 && i < 16) {
			EXPECT_NEAR(Vector2(columns[i].top.x, columns[i].top.z).length(), 0.7071f, 1e-4f) << "on the circle";
		}
	}
	EXPECT_FLOAT_EQ(columns.front().top.x, -0.5f);
	EXPECT_FLOAT_EQ(columns.back().top.x, 0.5f);
	EXPECT_FLOAT_EQ(columns.front().top.z, -0.5f);
	EXPECT_FLOAT_EQ(columns.back().top.z, -0.5f);
	EXPECT_NEAR(columns[8].top.z, -0.7071f, 1e-4f);
	// Seventeen columns enclose 16 strips, each of two triangles with three vertices.
	EXPECT_EQ(mode()->getPlayfieldMesh()->getNumVertices(), 16 * 6) << "32 triangles";

	// The columns are read again without an update in between, so changing the setting must
	// rebuild the surface by itself. Flat, its length is just the width from -0.5 to 0.5.
	ScopedConVar flat("fprova_curved", 0);
	ASSERT_EQ(mode()->getMeshColumns().size(), 17u);
	for (const RovaFPRovaMode::MeshColumn &c : mode()->getMeshColumns()) EXPECT_FLOAT_EQ(c.top.z, -0.5f);
	EXPECT_NEAR(mode()->getArcLength(), 1.0f, 1e-5f);
}

TEST_F(FirstPerson, AViewRayThroughTheCentreHitsTheMiddleAndOnePointingAwayMisses) {
	frames(1);
	const Vector2 screen = game.app->getScreenSize();
	const Vector2 hit = mode()->castCursorRay(Vector3(0, 0, 0), Vector3(0, 0, -1));
	// The screen size is cut to whole pixels before halving, which the half-pixel tolerance allows
	// for.
	EXPECT_NEAR(hit.x, static_cast<int>(screen.x) / 2.0f, 0.5f);
	EXPECT_NEAR(hit.y, static_cast<int>(screen.y) / 2.0f, 0.5f);
	// A cursor of (0, 0) is how castCursorRay reports a miss.
	EXPECT_EQ(mode()->castCursorRay(Vector3(0, 0, 0), Vector3(0, 0, 1)), Vector2(0, 0));

	// The surface point under a cursor and the ray through it agree.
	const Vector2 cursor(screen.x * 0.3f, screen.y * 0.7f);
	const Vector3 p = mode()->meshPointAt(cursor);
	// The ray starts at the origin, so the normalized surface point is itself the direction
	// towards it.
	const Vector2 back = mode()->castCursorRay(Vector3(0, 0, 0), p.normalized());
	EXPECT_NEAR(back.x, cursor.x, 2.0f);
	EXPECT_NEAR(back.y, cursor.y, 2.0f);
}

TEST_F(FirstPerson, OneCountTurnsByTheSettingsAndAZeroSettingTurnsNothing) {
	const struct {
		float sensitivity, cm, dpi, degrees;
	} cases[] = {{1, 30, 400, 0.0762f}, {2, 30, 400, 0.0381f}, {0, 30, 400, 0}, {1, 0, 400, 0}, {1, 30, 0, 0}};
	for (const auto &c : cases) {
		// The sum only labels the case; it differs for every row.
		SCOPED_TRACE(c.sensitivity + c.cm + c.dpi);
		const float d = RovaFPRovaMode::degreesPerCount(c.sensitivity, c.cm, c.dpi);
		EXPECT_TRUE(std::isfinite(d));
		EXPECT_NEAR(d, c.degrees, 1e-4f);
	}
}

// Shift multiplies the speed by 3 and Control by 0.2, and together they give 2 * 3 * 0.2 = 1.2.
// Two seconds of W reach the top speed, and four seconds without it let the flight die out before
// the next case.
TEST_F(FirstPerson, NoclipFliesAtItsSpeedScaledByShiftAndControlAndIsPutAsideWhenOff) {
	ScopedConVar speed("fprova_noclipspeed", 2.0f);
	const struct {
		bool shift, control;
		float top;
	} cases[] = {{false, false, 2.0f}, {true, false, 6.0f}, {false, true, 0.4f}, {true, true, 1.2f}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.top);
		if (c.shift) engine->getKeyboard()->onKeyDown(KEY_SHIFT);
		if (c.control) engine->getKeyboard()->onKeyDown(KEY_CONTROL);
		key('W', true);
		frames(120);
		EXPECT_NEAR(mode()->getVelocity().length(), c.top, 1e-3f);
		key('W', false);
		frames(240);
		EXPECT_LT(mode()->getVelocity().length(), 1e-3f) << "friction stops the flight";
		// The modifiers must be released here, or they would still be held in the next case.
		if (c.shift) engine->getKeyboard()->onKeyUp(KEY_SHIFT);
		if (c.control) engine->getKeyboard()->onKeyUp(KEY_CONTROL);
	}

	const Vector3 flown = mode()->getCamera()->getPos();
	ASSERT_GT(flown.length(), 1.0f);
	// Switching noclip off moves the camera to the origin but keeps the flown position, which
	// comes back when it is switched on again. Both take effect without an update.
	convar->getConVarByName("fprova_noclip")->setValue(0.0f);
	EXPECT_EQ(mode()->getCamera()->getPos(), Vector3(0, 0, 0));
	convar->getConVarByName("fprova_noclip")->setValue(1.0f);
	EXPECT_EQ(mode()->getCamera()->getPos(), flown);
}

// In hold mode the zoom follows the key; in toggle mode only presses count, so two full
// press-and-release pairs end unzoomed.
TEST_F(FirstPerson, TheZoomKeyHoldsOrTogglesTheZoom) {
	ScopedConVar zoomKey("rova_key_fprova_zoom", 'Z');
	{
		ScopedConVar toggle("fprova_zoom_toggle", 0);
		key('Z', true);
		EXPECT_TRUE(mode()->isZoomed());
		key('Z', true);
		EXPECT_TRUE(mode()->isZoomed()) << "a held key repeats nothing";
		key('Z', false);
		EXPECT_FALSE(mode()->isZoomed()) << "releasing unzooms";
	}
	{
		ScopedConVar toggle("fprova_zoom_toggle", 1);
		key('Z', true);
		key('Z', false);
		EXPECT_TRUE(mode()->isZoomed()) << "the release does nothing";
		key('Z', true);
		key('Z', false);
		EXPECT_FALSE(mode()->isZoomed()) << "each press flips it";
	}
}

// The mesh is built once with corners 500 from the centre, and a later size change does not reach
// it, even after updates. Its 36 vertices are six faces of two triangles.
TEST_F(FirstPerson, TheCubeKeepsTheSizeItWasBuiltWith) {
	const float before = mode()->getCubeMesh()->getVertices().at(0).x;
	ScopedConVar size("fprova_cube_size", 100.0f);
	frames(2);
	ASSERT_EQ(mode()->getCubeMesh()->getNumVertices(), 36);
	EXPECT_FLOAT_EQ(mode()->getCubeMesh()->getVertices().at(0).x, before);
	EXPECT_FLOAT_EQ(std::fabs(before), 500.0f);
}

TEST_F(FirstPerson, ASurfaceSquashedToNoHeightIsMissedWithoutDividingByZero) {
	// Gives the buffer a height of 0, and the update that follows lets the mode work with it
	// before the ray is cast.
	game.app->getFPRovaBuffer()->rebuild(0, 0, 64, 0);
	frames(1);
	const Vector2 hit = mode()->castCursorRay(Vector3(0, 0, 0), Vector3(0, 0, -1));
	EXPECT_EQ(hit, Vector2(0, 0));
	const Vector3 p = mode()->meshPointAt(Vector2(100, 100));
	// Only finite coordinates are required here, since a surface without height has no meaningful
	// point under the cursor.
	EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}
