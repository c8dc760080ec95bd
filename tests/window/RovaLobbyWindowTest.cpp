// The lobby on a real window: the title, "Create new room", two listed rooms (one with a
// password) on the right and the chat in its side layout on the left. Saved as "lobby.png".
#include <memory>

#include "EngineWindowFixture.h"
#include "Rova.h"
#include "online/ParloSession.h"
#include "online/RovaChat.h"
#include "online/RovaLobby.h"
#include "screens/RovaMainMenu.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

class RovaLobbyWindowTest : public EngineWindowTest {
protected:
	void SetUp() override {
		EngineWindowTest::SetUp();
		if (HasFatalFailure()) return;
		settings = std::make_unique<ConVarSnapshot>();
		app = new Rova(0);
		// Nothing is posted: the screens only need to believe they are logged in.
		stop_networking_thread();
		parlo.user_id = 1000;
		parlo.username = EngineString("tester");
		app->getMainMenu()->setVisible(false);
	}
	void TearDown() override {
		app->getLobby()->setVisible(false);
		parlo.user_id = 0;
		parlo.username = EngineString();
		delete app;
		settings.reset();
		EngineWindowTest::TearDown();
	}
	void run(double seconds, double frameTime = 1.0 / 30.0) {
		for (double t = 0.0; t < seconds; t += frameTime) {
			engine->setFrameTime(frameTime);
			engine->onUpdate();
			app->update();
		}
	}

	std::unique_ptr<ConVarSnapshot> settings;
	Rova *app = nullptr;
};

}  // namespace

TEST_F(RovaLobbyWindowTest, RoomsOnTheRightAndTheChatOnTheLeft) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	RovaLobby *lobby = app->getLobby();
	lobby->setVisible(true);
	for (int i = 0; i < 2; i++) {
		auto room = std::make_unique<Room>();
		room->id = static_cast<uint16_t>(10 + i);
		room->name = EngineString(i == 0 ? "Friday night maps" : "Locked practice");
		room->has_password = i == 1;
		room->player_count = static_cast<uint8_t>(3 - i);
		room->open_slot_count = 8;
		lobby->addRoom(std::move(room));
	}
	app->getChat()->addChannel("#lobby");
	ChatMessage hello;
	hello.time = 1700000000;
	hello.author_id = 5;
	hello.author_name = EngineString("bot");
	hello.text = EngineString("anyone up for a match?");
	app->getChat()->addMessage("#lobby", hello);
	run(0.5);
	ASSERT_TRUE(app->getChat()->isVisible());

	g->beginScene();
	g->setColor(0xff203040);
	g->fillRect(0, 0, width, height);
	app->draw(g);
	const std::vector<unsigned char> shot = g->getScreenshot();
	g->endScene();
	Image::saveToImage(shot.data(), width, height, "lobby.png");

	// The chat takes the left 60 %, the room list the right 40 %.
	EXPECT_EQ(app->getChat()->getSize().x, static_cast<float>(static_cast<int>(width * 0.6f + 0.5f)));
	EXPECT_EQ(lobby->getRoomList()->getPos().x, static_cast<float>(static_cast<int>(width * 0.6f + 0.5f)));
	// The list's background darkens the right side; the top left stays the backdrop.
	EXPECT_NE(shotPixel(shot, width - 5, height - 5), 0xff203040u);
	EXPECT_EQ(shotPixel(shot, 5, 5), 0xff203040u);
}
