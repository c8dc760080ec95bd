// The SDL controller device, driven through SDL's virtual joystick.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/SDLGamepad.h"
#include "platform/MessageBoxSink.h"
#include "support/LogCapture.h"

namespace {

// Tests SDLGamepad against a virtual SDL joystick, so no hardware is needed. A test sets axes and
// buttons on the virtual pad, calls pad.update(), and compares the getters with the state it set.
// Listener callbacks land as strings in one vector, so comparisons check order and number as well
// as content. The first update after a device appears only connects it, and input is read from the
// next update on. The fixture keeps SDL's controller subsystem running for the length of each
// test.
class RecordingGamepadListener : public GamepadListener {
public:
	void onButtonDown(unsigned short button) override { events.push_back("down " + std::to_string(button)); }
	void onButtonUp(unsigned short button) override { events.push_back("up " + std::to_string(button)); }
	void onConnected() override { events.push_back("connected"); }
	void onDisconnected() override { events.push_back("disconnected"); }
	std::vector<std::string> events;
};

// A virtual controller with SDL's standard layout: axes and buttons in SDL's own order.
class VirtualController {
public:
	VirtualController() {
		SDL_VirtualJoystickDesc desc{};
		desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
		desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
		desc.naxes = SDL_CONTROLLER_AXIS_MAX;
		desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
		desc.name = "Virtual test pad";
		deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
		// If attaching or opening fails, joystick stays null. Tests therefore assert on it before
		// they set an axis or a button.
		if (deviceIndex >= 0) joystick = SDL_JoystickOpen(deviceIndex);
	}
	~VirtualController() { detach(); }

	// May be called more than once: after the first call joystick is null, so the destructor does
	// nothing following an explicit detach.
	void detach() {
		if (joystick == nullptr) return;
		// The instance id has to be read before the close, which ends the life of the handle. It
		// is also what finds the device again, because device indices shift when other joysticks
		// come and go.
		const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
		SDL_JoystickClose(joystick);
		joystick = nullptr;
		for (int i = 0; i < SDL_NumJoysticks(); i++)
			if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
	}

	void axis(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick, a, value); }
	void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }

	int deviceIndex = -1;
	SDL_Joystick *joystick = nullptr;
};

struct SDLGamepadFixture : ::testing::Test {
	void SetUp() override {
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
		// Boxes recorded by earlier tests would otherwise be counted by the test that expects
		// exactly one.
		MessageBoxSink::clear();
	}
	// Runs after the test body's locals are destroyed, so the virtual controller detaches while
	// SDL is still up.
	void TearDown() override { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
};

} // namespace

// Relies on SDL listing no other controller on the machine. Port 0 stands for no connection.
TEST_F(SDLGamepadFixture, WithoutAControllerNothingIsConnectedAndEverythingReadsZero) {
	SDLGamepad pad;
	pad.update();
	pad.update();
	EXPECT_FALSE(pad.isConnected());
	EXPECT_EQ(pad.getPort(), 0);
	EXPECT_EQ(pad.getLeftStick(), Vector2());
	EXPECT_EQ(pad.getRightStick(), Vector2());
	EXPECT_EQ(pad.getLeftTrigger(), 0.0f);
	EXPECT_EQ(pad.getRightTrigger(), 0.0f);
	EXPECT_FALSE(pad.isButtonPressed(GAMEPAD_A));
	pad.setVibration(1.0f, 1.0f); // nothing to shake
}

TEST_F(SDLGamepadFixture, ConnectsOnTheNextUpdateAndReadsValuesFromTheFrameAfter) {
	LogCapture capture;
	SDLGamepad pad;
	RecordingGamepadListener listener;
	pad.addListener(&listener);

	VirtualController controller;
	ASSERT_NE(controller.joystick, nullptr) << SDL_GetError();
	// Set before the pad connects, so the zero read after the first update shows that the
	// connecting update takes no values, not that the stick was at rest.
	controller.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);

	pad.update();
	EXPECT_TRUE(pad.isConnected());
	// The port counts from 1 while the log counts from 0: device index 0 is port 1 and "#0".
	EXPECT_EQ(pad.getPort(), 1);
	EXPECT_TRUE(capture.contains("XINPUTGAMEPAD: #0 connected\n"));
	EXPECT_EQ(listener.events, std::vector<std::string>{"connected"});
	EXPECT_EQ(pad.getLeftStick().x, 0.0f); // values follow from the next frame

	pad.update();
	EXPECT_FLOAT_EQ(pad.getLeftStick().x, 1.0f);
}

// Each axis separately: inside the dead zone 0, full deflection 1, -32768 clamps to -1; stick y
// grows upwards (SDL reports up as negative); triggers run 0..1.
TEST_F(SDLGamepadFixture, SticksHonourTheirDeadZonesAndTriggersRunZeroToOne) {
	SDLGamepad pad;
	VirtualController controller;
	ASSERT_NE(controller.joystick, nullptr) << SDL_GetError();
	// This update only connects. The axis values below are read by the second one.
	pad.update();
	ASSERT_TRUE(pad.isConnected());

	// 0.28 * 32767 is 9174.76, so 9174 is the last whole value that still reads as 0.
	controller.axis(SDL_CONTROLLER_AXIS_LEFTX, 9174); // just inside 0.28 of full deflection
	controller.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768); // all the way up
	controller.axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
	// 16384 / 32767 is about 0.5; less the zone of 0.28 and divided by the remaining 0.72 this
	// gives about 0.306. The sign flips because SDL counts downwards as positive.
	controller.axis(SDL_CONTROLLER_AXIS_RIGHTY, 16384);
	controller.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
	// The virtual device's triggers are full-range axes: -32768 is a released trigger.
	controller.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
	pad.update();

	EXPECT_EQ(pad.getLeftStick().x, 0.0f);
	EXPECT_FLOAT_EQ(pad.getLeftStick().y, 1.0f);
	EXPECT_FLOAT_EQ(pad.getRightStick().x, -1.0f);
	EXPECT_NEAR(pad.getRightStick().y, -(16384.0f / 32767.0f - 0.28f) / 0.72f, 1e-5f);
	EXPECT_FLOAT_EQ(pad.getLeftTrigger(), 1.0f);
	EXPECT_EQ(pad.getRightTrigger(), 0.0f);
}

TEST(SDLGamepad, DeadZoneRemapsTheRestOfTheRange) {
	struct Case {
		float raw, zone, expected;
	};
	// What lies beyond the zone is stretched back to 0..1, so there is no jump at the edge. With
	// zone 0.5, 16383.5 is exactly half and gives 0, while 24575.25 is 0.75 and gives (0.75 - 0.5)
	// / 0.5 = 0.5. Raw values of 32768 in either direction clamp to 1 or -1.
	const Case cases[] = {
	    {0.0f, 0.28f, 0.0f},        {9174.0f, 0.28f, 0.0f},   {-9174.0f, 0.28f, 0.0f},
	    {32767.0f, 0.28f, 1.0f},    {-32767.0f, 0.28f, -1.0f}, {-32768.0f, 0.28f, -1.0f},
	    {16383.5f, 0.0f, 0.5f},     {-16383.5f, 0.0f, -0.5f},  {32768.0f, 0.0f, 1.0f},
	    {16383.5f, 0.5f, 0.0f},     {24575.25f, 0.5f, 0.5f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.raw << " zone " << c.zone);
		EXPECT_NEAR(SDLGamepad::applyDeadZone(c.raw, c.zone), c.expected, 1e-5f);
	}
}

// Changes are reported once each, in the fixed order: the right shoulder before the left one.
TEST_F(SDLGamepadFixture, ButtonChangesAreReportedWithTheirBitsInOrder) {
	SDLGamepad pad;
	RecordingGamepadListener listener;
	pad.addListener(&listener);
	VirtualController controller;
	ASSERT_NE(controller.joystick, nullptr) << SDL_GetError();
	pad.update();
	// Drops the "connected" entry so that the comparisons below hold button events only.
	listener.events.clear();

	// The left shoulder is pressed first but reported second: the order comes from the pad's own
	// list, not from the order of presses. The right shoulder is 512 and the left one 256.
	controller.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
	controller.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
	controller.button(SDL_CONTROLLER_BUTTON_A, true);
	controller.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
	pad.update();
	pad.update(); // nothing changed: nothing reported
	EXPECT_EQ(listener.events, (std::vector<std::string>{"down 1", "down 512", "down 256", "down 4096"}));
	EXPECT_TRUE(pad.isButtonPressed(GAMEPAD_LEFT_SHOULDER));
	EXPECT_TRUE(pad.isButtonPressed(GAMEPAD_A));
	EXPECT_FALSE(pad.isButtonPressed(GAMEPAD_B));
	EXPECT_FALSE(pad.isButtonPressed(0x0400)); // not a button

	listener.events.clear();
	// Presses and releases share one pass. The two releases are made first here, yet appear
	// between "down 128" and "down 8192", where the shoulders stand in the list. A and d-pad up
	// are still held and so are not reported again.
	controller.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
	controller.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
	controller.button(SDL_CONTROLLER_BUTTON_START, true);
	controller.button(SDL_CONTROLLER_BUTTON_BACK, true);
	controller.button(SDL_CONTROLLER_BUTTON_LEFTSTICK, true);
	controller.button(SDL_CONTROLLER_BUTTON_RIGHTSTICK, true);
	controller.button(SDL_CONTROLLER_BUTTON_Y, true);
	controller.button(SDL_CONTROLLER_BUTTON_X, true);
	controller.button(SDL_CONTROLLER_BUTTON_B, true);
	controller.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
	controller.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
	controller.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
	pad.update();
	EXPECT_EQ(listener.events,
	          (std::vector<std::string>{"down 2", "down 4", "down 8", "down 16", "down 32", "down 64", "down 128",
	                                    "up 512", "up 256", "down 8192", "down 16384", "down 32768"}));
}

TEST_F(SDLGamepadFixture, PullingTheControllerLogsOnceAndKeepsTheLastValues) {
	LogCapture capture;
	SDLGamepad pad;
	RecordingGamepadListener listener;
	pad.addListener(&listener);
	VirtualController controller;
	ASSERT_NE(controller.joystick, nullptr) << SDL_GetError();
	pad.update();
	controller.axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
	controller.button(SDL_CONTROLLER_BUTTON_A, true);
	pad.update();

	controller.detach();
	// Several updates, so that a disconnect reported on each frame would show up as extra events
	// or log lines.
	pad.update();
	pad.update();
	pad.update();
	EXPECT_FALSE(pad.isConnected());
	EXPECT_EQ(pad.getPort(), 0);
	EXPECT_FLOAT_EQ(pad.getLeftStick().x, -1.0f);
	// The held button stays pressed after the loss, and no "up 4096" is sent to the listener.
	EXPECT_TRUE(pad.isButtonPressed(GAMEPAD_A));
	EXPECT_EQ(listener.events, (std::vector<std::string>{"connected", "down 4096", "disconnected"}));

	// Counts the lines because a plain search could not tell one message from two.
	int disconnects = 0;
	for (const std::string &line : capture.lines())
		if (line == "XINPUTGAMEPAD: #0 disconnected") disconnects++;
	EXPECT_EQ(disconnects, 1);
}

// The first four devices are tried in order; one that is not a controller is passed over.
TEST_F(SDLGamepadFixture, AttachesToTheFirstDeviceThatIsAController) {
	SDL_VirtualJoystickDesc plain{};
	plain.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	plain.type = SDL_JOYSTICK_TYPE_WHEEL;
	plain.naxes = 1;
	plain.name = "Virtual wheel";
	// Attached before the controller so that it comes earlier in SDL's device order. The
	// controller is then device 1, which is why port 2 and "#1" are expected.
	const int wheelIndex = SDL_JoystickAttachVirtualEx(&plain);
	ASSERT_GE(wheelIndex, 0) << SDL_GetError();
	const SDL_JoystickID wheelId = SDL_JoystickGetDeviceInstanceID(wheelIndex);

	LogCapture capture;
	SDLGamepad pad;
	VirtualController controller;
	ASSERT_NE(controller.joystick, nullptr) << SDL_GetError();
	pad.update();

	// If SDL did treat the wheel as a controller, it would rightly be the first match and the
	// expectations below would not apply.
	if (SDL_IsGameController(wheelIndex)) {
		GTEST_SKIP() << "SDL maps the virtual wheel as a controller";
	}
	EXPECT_TRUE(pad.isConnected());
	EXPECT_EQ(pad.getPort(), 2);
	EXPECT_TRUE(capture.contains("XINPUTGAMEPAD: #1 connected\n"));

	controller.detach();
	for (int i = 0; i < SDL_NumJoysticks(); i++)
		if (SDL_JoystickGetDeviceInstanceID(i) == wheelId) SDL_JoystickDetachVirtual(i);
}

TEST_F(SDLGamepadFixture, NullListenerShowsTheErrorBoxAndAddsNothing) {
	SDLGamepad pad;
	pad.addListener(nullptr);
	const auto boxes = MessageBoxSink::boxes();
	// Stops the test here if the count is wrong, since boxes[0] is read next.
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].title, "Gamepad Error");
	EXPECT_EQ(boxes[0].message, "addListener( NULL )!");
}
