// The lobby on a real window: the title, "Create new room", two listed rooms (one with a
// password) on the right and the chat in its side layout on the left. Saved as "lobby.png".
#include <memory>

#include "GameWindowFixture.h"
#include "Rova.h"
#include "online/ParloSession.h"
#include "online/RovaChat.h"
#include "online/RovaLobby.h"
#include "screens/RovaMainMenu.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

class RovaLobbyWindowTest : public LoggedInWindowTest {};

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

	const std::vector<unsigned char> shot = drawGame("lobby.png", 0xff203040);

	// The chat takes the left 60 %, the room list the right 40 %.
	EXPECT_EQ(app->getChat()->getSize().x, static_cast<float>(static_cast<int>(width * 0.6f + 0.5f)));
	EXPECT_EQ(lobby->getRoomList()->getPos().x, static_cast<float>(static_cast<int>(width * 0.6f + 0.5f)));
	// The list's background darkens the right side; the top left stays the backdrop.
	EXPECT_NE(shotPixel(shot, width - 5, height - 5), 0xff203040u);
	EXPECT_EQ(shotPixel(shot, 5, 5), 0xff203040u);
}
