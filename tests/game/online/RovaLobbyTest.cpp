// The lobby: its subscription while shown, the room list as rooms come and go, joining with and
// without a password, and creating a room.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LoggedInGame.h"
#include "Engine.h"
#include "Rova.h"
#include "data/Packet.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUITextbox.h"
#include "online/RovaLobby.h"
#include "screens/RovaPromptScreen.h"
#include "support/ScriptedMouse.h"
#include "ui/RovaUIButton.h"

namespace {

// Feeds rooms straight into the lobby of a logged-in game, reads the elements its list builds from
// them, and checks the packets that reach the loopback server. Room changes show in the list as
// soon as the call returns, while packets arrive later, so tests wait for a frame before they
// count frames. The lobby works on the shared parlo.room when it creates a room, so tear-down
// hides the lobby and resets that record before the base class takes over.
class RovaLobbyTest : public LoggedInGame<> {
protected:
	void TearDown() override {
		lobby()->setVisible(false);
		parlo.room = Room();
		LoggedInGame<>::TearDown();
	}
	RovaLobby *lobby() { return game->app->getLobby(); }
	// The caller owns the record and hands it over to addRoom. The eight open slots are the 8 in
	// "Players: 2/8" further down.
	std::unique_ptr<Room> room(uint16_t id, const char *name, bool password) {
		auto record = std::make_unique<Room>();
		record->id = id;
		record->name = EngineString(name);
		record->has_password = password;
		record->open_slot_count = 8;
		return record;
	}
	// Picks the room entries out of whatever else the list holds, such as the label of an empty
	// list. Tests ask again after each change instead of keeping the pointers.
	std::vector<RoomUIElement *> entries() {
		std::vector<RoomUIElement *> found;
		for (CBaseUIElement *element : lobby()->getRoomList()->getContainer()->getElements())
			if (auto *entry = dynamic_cast<RoomUIElement *>(element)) found.push_back(entry);
		return found;
	}
	// Sees only labels placed directly in the list; a room's name and player count sit in the
	// container of its own entry.
	std::vector<std::string> listTexts() {
		std::vector<std::string> texts;
		for (CBaseUIElement *element : lobby()->getRoomList()->getContainer()->getElements())
			if (auto *label = dynamic_cast<CBaseUILabel *>(element)) texts.push_back(label->getText().toUtf8());
		return texts;
	}
};

}  // namespace

TEST_F(RovaLobbyTest, ShowingSubscribesOnceAndHidingUnsubscribesAndForgetsTheRooms) {
	lobby()->setVisible(true);
	// The repeated calls change nothing, so they must not send a second packet, which the frame
	// counts below confirm.
	lobby()->setVisible(true);
	lobby()->addRoom(room(3, "first", false));
	lobby()->setVisible(false);
	lobby()->setVisible(false);
	EXPECT_TRUE(lobby()->getRooms().empty());

	// Waiting for this frame first gives the server time to take in the packets before they are
	// counted.
	EXPECT_EQ(waitForFrame(PART_LOBBY, 0), "");
	EXPECT_EQ(framesWithId(JOIN_LOBBY).size(), 1u);
	EXPECT_EQ(framesWithId(PART_LOBBY).size(), 1u);
	// The payload is the byte 0x0b, the length 6 and the six characters of "#lobby", 8 bytes in
	// all.
	EXPECT_EQ(framesWithId(CHANNEL_JOIN), (std::vector<std::string>{std::string("\x0b\x06#lobby", 8)}));
	EXPECT_EQ(framesWithId(CHANNEL_PART), (std::vector<std::string>{std::string("\x0b\x06#lobby", 8)}));
	const std::vector<std::string> status = framesWithId(CHANGE_ACTION);
	ASSERT_FALSE(status.empty());
	// The newest status is still the one from showing the lobby: hiding it reports no other.
	EXPECT_EQ(status.back().substr(0, 1), "\x05");
	EXPECT_NE(status.back().find("[Velto]\nLooking to play"), std::string::npos);
}

TEST_F(RovaLobbyTest, TheListFollowsTheRoomsTheServerReports) {
	lobby()->setVisible(true);
	// Without rooms the list holds this one label in place of entries.
	EXPECT_EQ(listTexts(), (std::vector<std::string>{"There are no matches available."}));

	lobby()->addRoom(room(3, "first", false));
	lobby()->addRoom(room(3, "first", false));  // listed twice, as the server said
	EXPECT_EQ(entries().size(), 2u);
	lobby()->removeRoom(99);  // not listed: only laid out again
	EXPECT_EQ(entries().size(), 2u);
	// Two entries have id 3, and one call takes away just one of them.
	lobby()->removeRoom(3);
	ASSERT_EQ(entries().size(), 1u);

	// The update replaces the record with the same id where it stands, so the renamed room stays
	// at index 0 and the unknown room 4 follows it.
	Room changed = *room(3, "renamed", true);
	changed.player_count = 2;
	lobby()->updateRoom(changed);
	lobby()->updateRoom(*room(4, "other", false));  // unknown: appended
	ASSERT_EQ(lobby()->getRooms().size(), 2u);
	EXPECT_EQ(std::string(lobby()->getRooms()[0]->name.toUtf8()), "renamed");
	ASSERT_EQ(entries().size(), 2u);
	std::vector<std::string> texts;
	for (CBaseUIElement *element : entries()[0]->getContainer()->getElements())
		if (auto *label = dynamic_cast<CBaseUILabel *>(element)) texts.push_back(label->getText().toUtf8());
	// The third label is there because the update also turned the password flag on.
	EXPECT_EQ(texts, (std::vector<std::string>{"renamed", "Players: 2/8", "(password required)"}));
	// Entries are stacked 125 pixels apart, measured from top to top.
	EXPECT_EQ(entries()[1]->getPos().y - entries()[0]->getPos().y, 125.0f);
}

TEST_F(RovaLobbyTest, JoiningAsksForAPasswordWhereNeededAndCreatingSendsTheNewRoom) {
	lobby()->setVisible(true);
	lobby()->addRoom(room(3, "open", false));
	lobby()->addRoom(room(4, "locked", true));
	ASSERT_EQ(entries().size(), 2u);

	entries()[0]->onJoinClicked();
	EXPECT_TRUE(entries()[0]->join_btn->isLoading());
	// The payload is the room id as a 32-bit number and then a single zero byte for the empty
	// password.
	EXPECT_EQ(waitForFrame(JOIN_ROOM, 0), ParloTestServer::int32(3) + std::string(1, '\0'));

	RovaPromptScreen *prompt = game->app->getPromptScreen();
	// A locked room opens the prompt and sends nothing yet; the join goes out from onOK with the
	// text typed there.
	entries()[1]->onJoinClicked();
	ASSERT_TRUE(prompt->isVisible());
	EXPECT_EQ(std::string(prompt->getLabel()->getText().toUtf8()), "Room password:");
	prompt->onCancel();  // nothing is sent
	entries()[1]->onJoinClicked();
	prompt->getTextbox()->setText("sesame");
	prompt->onOK();
	// Index 1 is the second join frame. Had the cancelled prompt sent one, it would stand here
	// instead and the count below would be 3.
	EXPECT_EQ(waitForFrame(JOIN_ROOM, 1), ParloTestServer::int32(4) + std::string("\x0b\x06sesame", 8));
	EXPECT_EQ(framesWithId(JOIN_ROOM).size(), 2u);

	lobby()->onCreateRoomClicked();
	// The click has already filled parlo.room, so packing that record again must give the same
	// bytes as the frame sent.
	Packet expected;
	parlo.room.pack(&expected);
	EXPECT_EQ(waitForFrame(CREATE_ROOM, 0), std::string(reinterpret_cast<const char *>(expected.memory), expected.pos));
	// Packing allocates the buffer, and the packet does not free it, so the test has to.
	free(expected.memory);
	EXPECT_EQ(parlo.room.slots[0].status, 4);
	EXPECT_EQ(parlo.room.slots[15].status, 1);
	EXPECT_EQ(parlo.room.host_id, parlo.user_id.load());
	// The player is already the host, yet the count is still 0 in the record that was sent.
	EXPECT_EQ(parlo.room.player_count, 0);
}

TEST_F(RovaLobbyTest, AMouseClickOnJoinRoomJoinsAndAClickBesideItDoesNot) {
	lobby()->setVisible(true);
	lobby()->addRoom(room(3, "open", false));
	ASSERT_EQ(entries().size(), 1u);
	RovaUIButton *join = entries()[0]->join_btn;
	// These clicks go through the engine's mouse to the lobby instead of calling onJoinClicked, so
	// the button's position and size decide whether they hit.
	ScriptedMouse mouse(engine->getMouse());
	// Beside the button, inside the entry: nothing.
	mouse.click(lobby(), join->getPos().x + join->getSize().x + 40, join->getPos().y + join->getSize().y / 2);
	EXPECT_FALSE(join->isLoading());
	mouse.click(lobby(), join->getPos().x + join->getSize().x / 2, join->getPos().y + join->getSize().y / 2);
	EXPECT_TRUE(join->isLoading());
	EXPECT_EQ(waitForFrame(JOIN_ROOM, 0), ParloTestServer::int32(3) + std::string(1, '\0'));
	// One frame in total shows that the click beside the button sent nothing either.
	EXPECT_EQ(framesWithId(JOIN_ROOM).size(), 1u);
}
