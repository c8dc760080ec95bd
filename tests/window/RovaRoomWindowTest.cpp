// The room screen on a real window: the host's settings panel on the right, the player list with
// names, ready colours and mod icons above the chat on the left. Saved as "room.png".
#include <memory>

#include "GameWindowFixture.h"
#include "Rova.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/CBaseUITextbox.h"
#include "online/ParloSession.h"
#include "online/RovaChat.h"
#include "online/RovaRoom.h"
#include "online/RovaUsers.h"
#include "screens/RovaMainMenu.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "ui/RovaUIButton.h"

namespace {

class RovaRoomWindowTest : public LoggedInWindowTest {};

}  // namespace

TEST_F(RovaRoomWindowTest, SettingsOnTheRightAndPlayersAboveTheChat) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	const struct {
		int32_t id;
		const char *name;
		uint8_t status;
		uint32_t mods;
	} players[] = {{1000, "tester", 0x08, 0x0}, {5, "bot", 0x10, 0x48}, {6, "carol", 0x28, 0x4020}};
	Room room;
	room.id = 7;
	room.name = EngineString("Evening maps");
	room.host_id = 1000;
	room.freemod = true;
	room.mods = 0x240 | 0x8;
	for (int i = 0; i < 16; i++) room.slots[i].status = 1;
	for (int i = 0; i < 3; i++) {
		room.slots[i].user_id = players[i].id;
		room.slots[i].status = players[i].status;
		room.slots[i].mods = players[i].mods;
		get_user_info(static_cast<uint32_t>(players[i].id))->name = EngineString(players[i].name);
	}
	room.player_count = 3;
	parlo.room = room;
	RovaRoom *screen = app->getRoom();
	screen->getRoomNameBox()->setText("Evening maps");
	screen->updateLayout(app->getScreenSize());
	screen->setVisible(true);
	app->getChat()->addChannel("#multiplayer");
	app->getChat()->updateVisibility();
	run(0.5);
	ASSERT_TRUE(app->getChat()->isVisible());

	const std::vector<unsigned char> shot = drawGame("room.png", 0xff203040);

	// The settings panel darkens the right 40 %; the top left corner stays the backdrop.
	EXPECT_EQ(screen->getSettingsPanel()->getPos().x, static_cast<float>(static_cast<int>(width * 0.6f + 0.5f)));
	EXPECT_NE(shotPixel(shot, width - 5, height - 5), 0xff203040u);
	EXPECT_EQ(shotPixel(shot, 5, 5), 0xff203040u);
}
