// The user menu: which entries each role sees, what each entry sends, and nothing while logged
// out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoggedInGame.h"
#include "Rova.h"
#include "gui/CBaseUIButton.h"
#include "online/RovaUIUserContextMenuScreen.h"
#include "online/RovaUsers.h"
#include "ui/RovaUIContextMenu.h"

namespace {

// Opens the user menu for chosen users in a logged-in game and checks both the entries it offers
// and what they cause. joinRoom fills the global room state, openForUser builds the menu for one
// user, and entries reads the button texts back. Actions then go straight to onAction, and their
// effects are read from the test server's frames, the recorded events and the opened URLs.
class RovaUIUserContextMenuTest : public LoggedInGame<> {
protected:
	void TearDown() override {
		// The room is global state, so it is emptied here to keep a joined room out of the next
		// test.
		parlo.room = Room();
		LoggedInGame<>::TearDown();
	}
	RovaUIUserContextMenuScreen *screen() { return game->app->getUserContextMenu(); }
	std::vector<std::string> entries() {
		std::vector<std::string> texts;
		// The container can hold elements other than buttons; the cast skips them and the menu's
		// order is kept.
		for (CBaseUIElement *element : screen()->getMenu()->getContainer()->getElements())
			if (auto *button = dynamic_cast<CBaseUIButton *>(element)) texts.push_back(button->getText().toUtf8());
		return texts;
	}
	// A joined room of two: the player (user 1000, the login's id) in slot 0, user 77 in slot 3.
	void joinRoom(bool host) {
		parlo.room.player_count = 2;
		// load() yields a plain number, so that both branches of the conditional have one type.
		parlo.room.host_id = host ? parlo.user_id.load() : 77;
		parlo.room.slots[0].user_id = parlo.user_id;
		parlo.room.slots[0].status = 4;
		parlo.room.slots[3].user_id = 77;
		parlo.room.slots[3].status = 4;
	}
};

}  // namespace

TEST_F(RovaUIUserContextMenuTest, EachRoleSeesItsEntries) {
	// Start Chat depends on the privileges here: 77 and 99 have 1 and get the entry, 88 has 0 and
	// does not.
	get_user_info(77)->privileges = 1;
	get_user_info(88)->privileges = 0;
	get_user_info(99)->privileges = 1;
	get_user_info(99)->is_friend = true;
	// Set as Host and Kick need both a hosting player and a target in the room: 77 gets them only
	// when host is true, and 99, who is in no slot, never does.
	struct Case {
		bool host;
		int32_t user;
		std::vector<std::string> expected;
	} cases[] = {
	    {true, 1000, {"View profile"}},  // the own name
	    {true, 77, {"View profile", "Set as Host", "Kick", "Start Chat", "Add as friend"}},
	    {false, 77, {"View profile", "Start Chat", "Add as friend"}},  // a guest
	    {true, 88, {"View profile", "Add as friend"}},                  // no presence yet, not in the room
	    {true, 99, {"View profile", "Start Chat", "Revoke friendship"}},
	};
	for (const Case &c : cases) {
		joinRoom(c.host);
		screen()->openForUser(c.user);
		EXPECT_EQ(entries(), c.expected) << c.user << (c.host ? " as host" : " as guest");
		EXPECT_TRUE(screen()->getMenu()->isMenuVisible());
	}
}

TEST_F(RovaUIUserContextMenuTest, EntriesSendTheirPackets) {
	joinRoom(true);
	screen()->openForUser(77);
	// Kick closes the menu, yet the later actions still apply to user 77 from the one openForUser
	// call above.
	screen()->onAction("Kick", RovaUIUserContextMenuScreen::KICK);
	EXPECT_FALSE(screen()->getMenu()->isMenuVisible());
	screen()->onAction("Set as Host", RovaUIUserContextMenuScreen::SET_AS_HOST);
	screen()->onAction("Add as friend", RovaUIUserContextMenuScreen::ADD_FRIEND);
	EXPECT_TRUE(get_user_info(77)->is_friend);
	screen()->onAction("Revoke friendship", RovaUIUserContextMenuScreen::REMOVE_FRIEND);
	EXPECT_FALSE(get_user_info(77)->is_friend);

	const std::string slot3 = ParloTestServer::int32(3), user77 = ParloTestServer::int32(77);
	// Kick sends the slot lock twice. Waiting for index 1, the second frame, ensures both have
	// arrived before the full list is compared.
	EXPECT_EQ(waitForFrame(MATCH_LOCK_SLOT, 1), slot3);
	EXPECT_EQ(framesWithId(MATCH_LOCK_SLOT), (std::vector<std::string>{slot3, slot3}));
	EXPECT_EQ(waitForFrame(MATCH_TRANSFER_HOST, 0), slot3);
	EXPECT_EQ(waitForFrame(FRIEND_ADD, 0), user77);
	EXPECT_EQ(waitForFrame(FRIEND_REMOVE, 0), user77);

	// The chat channel is opened under the user's name, so the name has to be known first.
	get_user_info(77)->name = EngineString("Someone");
	screen()->onAction("Start Chat", RovaUIUserContextMenuScreen::START_CHAT);
	EXPECT_EQ(events->matching("addChannel "), (std::vector<std::string>{"addChannel Someone"}));

	screen()->onAction("View profile", RovaUIUserContextMenuScreen::VIEW_PROFILE);
	EXPECT_EQ(environment->openedUrls, (std::vector<std::string>{"https://" + server->serverName() + "/u/77"}));
}

TEST_F(RovaUIUserContextMenuTest, NothingOpensWhileLoggedOut) {
	disconnect();
	screen()->openForUser(77);
	EXPECT_FALSE(screen()->getMenu()->isMenuVisible());
	// A click on a name label is the other way to the menu and must be refused too.
	RovaUIUserLabel label(game->app, 77, "Someone");
	label.onMouseUpInside();
	EXPECT_FALSE(screen()->getMenu()->isMenuVisible());
}
