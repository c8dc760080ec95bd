// The mod selector in a multiplayer room, logged in to the loopback server: what a click and the
// reset send as MATCH_CHANGE_MODS, what they write into the room record, and the daycore memory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ConVar.h"
#include "Rova.h"
#include "online/ParloSession.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaUIModSelectorModButton.h"
#include "support/LogCapture.h"
#include "support/ParloTestServer.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "support/WorkFolder.h"

namespace {

// SetUp checks that the login yields this id, because enterRoom writes it into slot 3 and, for a
// host, into host_id. With another id the player would have no slot of their own.
constexpr int32_t OWN_ID = 1000;

// The tests write parlo.room by hand instead of joining a room, but the login and the sent packets
// are real. Since parlo outlives the fixture, its room and daycore are put back afterwards.
class RovaModSelectorRoomTest : public ::testing::Test {
protected:
	RovaModSelectorRoomTest()
	    : folder(std::string("modselector_room_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
		// Has to be set before the game is built from this environment on the next line.
		environment->userDataPath = std::filesystem::absolute("modselector-room-data").string();
		game = std::make_unique<RovaHeadless>(environment);
		server = std::make_unique<ParloTestServer>();
		selector = game->app->getModSelector();
	}
	~RovaModSelectorRoomTest() override {
		parlo.room = Room();
		parlo.daycore = false;
		game.reset();
	}
	void SetUp() override {
		ASSERT_TRUE(server->running());
		// Made here and not as a plain member like the other settings, because the value comes
		// from the running server.
		serverName = std::make_unique<ScopedConVar>("mp_server", server->serverName());
		reconnect();
		ASSERT_TRUE(waitFor([] { return parlo.user_id > 0; })) << log.text();
		ASSERT_EQ(parlo.user_id, OWN_ID);
	}
	// The room is emptied first, and mp_server keeps its value until disconnect() has run.
	void TearDown() override {
		parlo.room = Room();
		disconnect();
		serverName.reset();
	}

	// Packets are handled on this thread, so the state under test changes inside this loop. It
	// pumps before the first check and gives up after 1000 rounds of 10 ms, roughly ten seconds.
	bool waitFor(const std::function<bool()> &condition) {
		for (int i = 0; i < 1000; i++) {
			receive_packets();
			if (condition()) return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}

	// The player in slot 3 of a room of two.
	void enterRoom(bool freemod, bool host, uint32_t roomMods) {
		Room room;
		room.player_count = 2;
		room.freemod = freemod;
		room.host_id = host ? OWN_ID : 2000;
		room.mods = roomMods;
		room.slots[0].status = 0x04;
		room.slots[0].user_id = 2000;
		room.slots[3].status = 0x04;
		room.slots[3].user_id = OWN_ID;
		parlo.room = room;
		// The record was replaced behind the selector's back, so the cells must be brought in line
		// with the new room before a click.
		selector->updateButtons(false);
	}

	// The payloads of every MATCH_CHANGE_MODS the server received so far, in order.
	std::vector<uint32_t> modChanges() {
		// The list is rebuilt from all requests on each call, so the counts run from the start of
		// the test and not from the last call.
		std::vector<uint32_t> out;
		for (const ParloTestServer::Request &r : server->requests()) {
			if (r.login) continue;
			const std::string &b = r.body;
			size_t i = 0;
			// A packet starts with 7 bytes: a two-byte id, one byte that is skipped here, and a
			// four-byte length, low byte first. One request may hold several packets, so a 4-byte
			// payload moves i on by 11.
			while (i + 7 <= b.size()) {
				const uint16_t id = static_cast<uint8_t>(b[i]) | static_cast<uint16_t>(static_cast<uint8_t>(b[i + 1]) << 8);
				uint32_t length = 0;
				for (int k = 0; k < 4; k++) length |= static_cast<uint32_t>(static_cast<uint8_t>(b[i + 3 + k])) << (8 * k);
				if (id == MATCH_CHANGE_MODS && length == 4) {
					uint32_t mods = 0;
					for (int k = 0; k < 4; k++) mods |= static_cast<uint32_t>(static_cast<uint8_t>(b[i + 7 + k])) << (8 * k);
					out.push_back(mods);
				}
				i += 7 + length;
			}
		}
		return out;
	}
	bool waitForModChanges(size_t count) {
		return waitFor([&] { return modChanges().size() >= count; });
	}

	ConVarSnapshot snapshot;
	WorkFolder folder;
	LogCapture log;
	RovaTestEnvironment *environment = new RovaTestEnvironment();
	std::unique_ptr<RovaHeadless> game;
	std::unique_ptr<ParloTestServer> server;
	ScopedConVar name{"name", std::string("tester")};
	ScopedConVar password{"mp_password", std::string("hunter2-secret")};
	ScopedConVar autologin{"mp_autologin", 0.0f};
	ScopedConVar logoutTimeout{"mp_logout_timeout", 2.0f};
	std::unique_ptr<ScopedConVar> serverName;
	RovaModSelector *selector = nullptr;
};

TEST_F(RovaModSelectorRoomTest, AClickSendsTheOwnModsAndAFreeModHostKeepsOnlyTheSpeedForTheRoom) {
	enterRoom(true, true, 0);
	selector->getModButton(2, 1)->onClicked();  // dt
	selector->getModButton(3, 1)->onClicked();  // hd
	selector->getModButton(4, 1)->onClicked();  // fl travels too
	ASSERT_TRUE(waitForModChanges(3)) << log.text();
	// Each message holds the full mask and not the change: 0x40, then 0x40 | 0x08 = 0x48, then
	// 0x48 | 0x400 = 0x448.
	EXPECT_EQ(modChanges(), (std::vector<uint32_t>{0x40, 0x48, 0x448}));
	EXPECT_EQ(parlo.room.slots[3].mods, 0x448u);
	EXPECT_EQ(parlo.room.mods, 0x40u);
	EXPECT_TRUE(log.contains("Sending mod change to server.\n"));
}

TEST_F(RovaModSelectorRoomTest, NightcoreTravelsAsNightcoreWhicheverStateComesFirst) {
	ScopedConVar enjoyer("nightcore_enjoyer", 1.0f);
	enterRoom(false, true, 0);
	selector->getModButton(2, 1)->onClicked();  // nc first
	selector->getModButton(2, 1)->onClicked();  // then dt
	ASSERT_TRUE(waitForModChanges(2)) << log.text();
	// The setting puts nc first in the cycle, yet nc still goes out as 0x200 | 0x40 and dt as
	// 0x40.
	EXPECT_EQ(modChanges(), (std::vector<uint32_t>{0x240, 0x40}));
	EXPECT_EQ(parlo.room.mods, 0x40u);

	// The room's nightcore comes back as nightcore.
	selector->resetMods();
	selector->enableModsFromFlags(0x240);
	EXPECT_EQ(selector->getModButton(2, 1)->getActiveModName().toUtf8(), std::string("nc"));
}

TEST_F(RovaModSelectorRoomTest, ANonHostsResetBringsBackTheRoomsMods) {
	enterRoom(false, false, 0x48);
	selector->getModButton(0, 1)->onClicked();  // hr, which the room does not have
	selector->onResetAllModsClicked();
	EXPECT_EQ(std::string(convar->getConVarByName("rova_mods")->getString().toUtf8()), "dthd");
	EXPECT_EQ(parlo.room.slots[3].mods, 0x48u);
	EXPECT_EQ(parlo.room.mods, 0x48u);
	// Two messages are due, one from the hr click and one from the reset; the last must be the
	// room's 0x40 | 0x08.
	ASSERT_TRUE(waitForModChanges(2)) << log.text();
	EXPECT_EQ(modChanges().back(), 0x48u);
}

TEST_F(RovaModSelectorRoomTest, TheHalfTimeVariantIsRememberedForTheRoom) {
	enterRoom(false, true, 0);
	selector->getModButton(2, 0)->onClicked();  // ht
	EXPECT_FALSE(parlo.daycore);
	selector->getModButton(2, 0)->onClicked();  // dc
	EXPECT_TRUE(parlo.daycore);
	ASSERT_TRUE(waitForModChanges(2)) << log.text();
	// Both variants share the bit 0x100, so the masks cannot tell them apart and parlo.daycore has
	// to carry the difference.
	EXPECT_EQ(modChanges(), (std::vector<uint32_t>{0x100, 0x100}));

	// A host's reset clears the memory and makes the room's mods empty.
	selector->onResetAllModsClicked();
	EXPECT_FALSE(parlo.daycore);
	EXPECT_EQ(parlo.room.mods, 0u);
	ASSERT_TRUE(waitForModChanges(3)) << log.text();
	EXPECT_EQ(modChanges().back(), 0u);
}

TEST_F(RovaModSelectorRoomTest, WithoutAnOwnSlotNothingIsSent) {
	enterRoom(false, true, 0);
	parlo.room.slots[3] = RoomSlot();
	const uint32_t before = parlo.room.mods;
	selector->getModButton(3, 1)->onClicked();
	selector->onResetAllModsClicked();
	EXPECT_EQ(parlo.room.mods, before);
	// A later change that does go out is the first one the server sees.
	parlo.room.slots[3].status = 0x04;
	parlo.room.slots[3].user_id = OWN_ID;
	selector->getModButton(0, 1)->onClicked();
	ASSERT_TRUE(waitForModChanges(1)) << log.text();
	// 0x10 and not 0x18 shows that hd was off again by then, although the reset sent nothing.
	EXPECT_EQ(modChanges(), (std::vector<uint32_t>{0x10}));
}

}  // namespace
