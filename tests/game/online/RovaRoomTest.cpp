// The room screen shown from room records of the tests' own: the settings panel of a host and of a
// guest, the start button's text and what its click sends, the host's edits, the keys, the player
// list and the mod icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Engine.h"
#include "KeyboardEvent.h"
#include "LoggedInGame.h"
#include "Rova.h"
#include "data/Packet.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/CBaseUITextbox.h"
#include "online/RovaRoom.h"
#include "online/RovaUIModList.h"
#include "online/RovaUIUserContextMenuScreen.h"
#include "online/RovaUsers.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaPromptScreen.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/RecordingGraphics.h"
#include "support/ScriptedMouse.h"
#include "support/SoundProbe.h"
#include "ui/RovaUIAvatar.h"
#include "ui/RovaUIButton.h"
#include "ui/RovaUICheckbox.h"
#include "ui/RovaUIContextMenu.h"

namespace {

constexpr uint8_t NOT_READY = 4, READY = 8, NO_MAP = 0x10, PLAYING = 0x20, OPEN = 1;

class RovaRoomTest : public LoggedInGame<> {
protected:
	void TearDown() override {
		room()->setVisible(false);
		parlo.room = Room();
		LoggedInGame<>::TearDown();
	}
	RovaRoom *room() { return game->app->getRoom(); }
	int32_t self() { return parlo.user_id; }

	// A room of the given slots (user id, status) in slot order, the rest open; shown at once.
	void show(int32_t hostId, const std::vector<std::pair<int32_t, uint8_t>> &slots, bool freemod = false, uint32_t mods = 0) {
		Room record;
		record.id = 7;
		record.name = EngineString("Evening maps");
		record.host_id = hostId;
		record.freemod = freemod;
		record.mods = mods;
		for (size_t i = 0; i < 16; i++) {
			record.slots[i].status = i < slots.size() ? slots[i].second : OPEN;
			record.slots[i].user_id = i < slots.size() ? slots[i].first : 0;
		}
		record.player_count = static_cast<uint8_t>(slots.size());
		parlo.room = record;
		room()->updateLayout(game->app->getScreenSize());
		room()->setVisible(true);
	}
	std::vector<CBaseUIElement *> panel() { return room()->getSettingsPanel()->getContainer()->getElements(); }
	bool inPanel(CBaseUIElement *widget) {
		const std::vector<CBaseUIElement *> shown = panel();
		return std::find(shown.begin(), shown.end(), widget) != shown.end();
	}
	// The ids of the frames among `wanted` the server received, in order.
	std::vector<uint16_t> sent(const std::set<uint16_t> &wanted) {
		std::vector<uint16_t> ids;
		for (const ParloTestServer::Request &r : server->requests())
			for (uint16_t id : r.frameIds)
				if (wanted.count(id)) ids.push_back(id);
		return ids;
	}
	std::vector<uint16_t> waitForSent(const std::set<uint16_t> &wanted, size_t count) {
		std::vector<uint16_t> ids;
		waitFor([&] { return (ids = sent(wanted)).size() >= count; });
		return ids;
	}
	static std::string packedRoom() {
		Packet packet;
		parlo.room.pack(&packet);
		std::string bytes(reinterpret_cast<const char *>(packet.memory), packet.pos);
		free(packet.memory);
		return bytes;
	}
	static Vector2 centre(CBaseUIElement *e) { return e->getPos() + e->getSize() / 2; }
	// A character through the screen's keys, then the frame after it.
	void type(char c) {
		KeyboardEvent e(static_cast<unsigned char>(c));
		room()->onChar(e);
		bool propagate = true;
		room()->update(&propagate);
	}
	void pressKey(int code) {
		KeyboardEvent e(code);
		room()->onKeyDown(e);
	}
};

}  // namespace

TEST_F(RovaRoomTest, TheHostEditsTheSettingsAndAGuestOnlyReadsThem) {
	struct Case {
		const char *what;
		int32_t host;
		bool freemod;
		bool editable;     // name box, "Change password", win-condition button, "Select map", freemod box
		bool selectMods;
		const char *hostText;  // the guest's host line
	};
	const Case cases[] = {
	    {"host", 0, false, true, true, nullptr},
	    {"guest of another player", 5, false, false, false, "Host: bot"},
	    {"guest of a room without host", 0, false, false, false, "Host: None"},
	    {"guest of a negative host id", -3, false, false, false, "Host: None"},
	    {"guest in a freemod room", 5, true, false, true, "Host: bot"},
	};
	get_user_info(5)->name = EngineString("bot");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		show(c.editable ? self() : c.host, {{self(), NOT_READY}, {5, NOT_READY}}, c.freemod);
		EXPECT_EQ(std::string(room()->getRoomTitle()->getText().toUtf8()), "Evening maps");
		EXPECT_EQ(inPanel(room()->getRoomNameBox()), c.editable);
		EXPECT_EQ(inPanel(room()->getChangePasswordButton()), c.editable);
		EXPECT_EQ(inPanel(room()->getWinConditionButton()), c.editable);
		EXPECT_EQ(inPanel(room()->getWinConditionLabel()), !c.editable);
		EXPECT_EQ(inPanel(room()->getSelectMapButton()), c.editable);
		EXPECT_EQ(inPanel(room()->getFreemodCheckbox()), c.editable);
		EXPECT_EQ(inPanel(room()->getSelectModsButton()), c.selectMods);
		EXPECT_EQ(inPanel(room()->getHostLabel()), c.hostText != nullptr);
		if (c.hostText != nullptr) {
			EXPECT_EQ(std::string(room()->getHostLabel()->getText().toUtf8()), c.hostText);
		}
		// Without mods the panel says so; the start button closes it.
		EXPECT_TRUE(inPanel(room()->getNoModsLabel()));
		EXPECT_FALSE(inPanel(room()->getModList()));
		EXPECT_EQ(panel().back(), room()->getStartGameButton());
	}

	// Room mods show as icons instead; the map lines wait for the map.
	show(self(), {{self(), NOT_READY}}, false, 0x18);
	EXPECT_TRUE(inPanel(room()->getModList()));
	EXPECT_FALSE(inPanel(room()->getNoModsLabel()));
	EXPECT_EQ(room()->getModList()->getSize(), Vector2(300, 90));
	EXPECT_FALSE(inPanel(room()->getMapLine(1)));
	room()->getStartGameButton()->setLoading(false);
	room()->updateLayout(game->app->getScreenSize());
	EXPECT_TRUE(inPanel(room()->getMapLine(1)) && inPanel(room()->getMapLine(3)));
	room()->getStartGameButton()->setLoading(true);
}

TEST_F(RovaRoomTest, TheStartButtonFollowsTheReadySlotsAndItsClickSendsTheMatchingPacket) {
	struct Case {
		const char *what;
		bool host;
		std::vector<std::pair<int32_t, uint8_t>> slots;  // the own slot first
		const char *text;
		Color color;
		uint16_t packet;
	};
	const std::vector<Case> cases = {
	    {"ready host alone", true, {{0, READY}}, "Not ready", 0xffff0000, MATCH_NOT_READY},
	    {"ready host, one of two others ready", true, {{0, READY}, {5, READY}, {6, NOT_READY}}, "Force start (2/3)", 0xff00ff00, MATCH_START},
	    {"everyone ready", true, {{0, READY}, {5, READY}, {6, READY}}, "Start game", 0xff00ff00, MATCH_START},
	    {"host not ready, the others ready", true, {{0, NOT_READY}, {5, READY}, {6, READY}}, "Ready!", 0xff00ff00, MATCH_READY},
	    {"ready guest beside a ready host", false, {{0, READY}, {5, READY}}, "Not ready", 0xffff0000, MATCH_NOT_READY},
	    {"guest without the map", false, {{0, NO_MAP}, {5, READY}}, "Ready!", 0xff00ff00, MATCH_READY},
	};
	ScriptedMouse mouse(engine->getMouse());
	std::vector<uint16_t> expected;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<std::pair<int32_t, uint8_t>> slots = c.slots;
		slots[0].first = self();
		show(c.host ? self() : 5, slots);
		RovaUIButton *start = room()->getStartGameButton();
		EXPECT_EQ(std::string(start->getText().toUtf8()), c.text);
		start->setLoading(false);
		mouse.click(room(), centre(start).x, centre(start).y);
		start->setLoading(true);
		expected.push_back(c.packet);
	}
	const std::set<uint16_t> matchPackets{MATCH_START, MATCH_READY, MATCH_NOT_READY};
	EXPECT_EQ(waitForSent(matchPackets, expected.size()), expected);

	// While the room's map is missing here the button is loading: no sound, nothing sent.
	SoundProbe sounds;
	ASSERT_NE(game->app->getSkin(), nullptr);
	sounds.replace(&game->app->getSkin()->menuHit, "menuhit");
	sounds.played();
	show(self(), {{self(), NOT_READY}});
	ASSERT_TRUE(room()->getStartGameButton()->isLoading());
	room()->onStartGameClicked();
	EXPECT_EQ(sounds.played(), "");
	room()->getStartGameButton()->setLoading(false);
	room()->onStartGameClicked();
	EXPECT_EQ(sounds.played(), "menuhit");
	room()->getStartGameButton()->setLoading(true);
	expected.push_back(MATCH_READY);
	EXPECT_EQ(waitForSent(matchPackets, expected.size()), expected);
}

TEST_F(RovaRoomTest, TheHostsEditsGoOutAsSettingsAndAGuestsTypingSendsNothing) {
	show(self(), {{self(), NOT_READY}, {5, NOT_READY}});
	CBaseUITextbox *name = room()->getRoomNameBox();
	name->setText("Evening maps");
	// A click into the box (unchanged: nothing goes out), then one keystroke a frame.
	ScriptedMouse mouse(engine->getMouse());
	mouse.click(room(), centre(name).x, centre(name).y);
	for (char c : std::string("!?")) type(c);
	EXPECT_EQ(waitForFrame(MATCH_CHANGE_SETTINGS, 1), packedRoom());
	EXPECT_EQ(std::string(parlo.room.name.toUtf8()), "Evening maps!?");

	// The win condition from its menu, in the menu's order.
	room()->onChangeWinConditionClicked();
	std::vector<std::string> entries;
	for (CBaseUIElement *e : room()->getContextMenu()->getContainer()->getElements())
		if (auto *button = dynamic_cast<CBaseUIButton *>(e)) entries.push_back(button->getText().toUtf8());
	EXPECT_EQ(entries, (std::vector<std::string>{"Score V1", "Score V2", "Accuracy", "Combo"}));
	room()->setWinCondition("Accuracy", 1);
	EXPECT_EQ(std::string(room()->getWinConditionButton()->getText().toUtf8()), "Win condition: Accuracy");
	EXPECT_EQ(waitForFrame(MATCH_CHANGE_SETTINGS, 2), packedRoom());

	// A new password through the prompt; an empty one takes the password away.
	RovaPromptScreen *prompt = game->app->getPromptScreen();
	room()->onChangePasswordClicked();
	ASSERT_TRUE(prompt->isVisible());
	EXPECT_EQ(std::string(prompt->getLabel()->getText().toUtf8()), "New password:");
	prompt->getTextbox()->setText("sesame");
	prompt->onOK();
	EXPECT_TRUE(parlo.room.has_password);
	EXPECT_EQ(waitForFrame(MATCH_CHANGE_PASSWORD, 0), packedRoom());
	room()->setPassword("");
	EXPECT_FALSE(parlo.room.has_password);
	EXPECT_EQ(waitForFrame(MATCH_CHANGE_PASSWORD, 1), packedRoom());

	// Freemod from its checkbox: the room shows it as if the server had said so.
	room()->getFreemodCheckbox()->setChecked(true);
	EXPECT_TRUE(parlo.room.freemod);
	EXPECT_EQ(waitForFrame(MATCH_CHANGE_SETTINGS, 3), packedRoom());

	// "Select map" empties the room's map and asks for the song browser.
	room()->onSelectMapClicked();
	EXPECT_EQ(parlo.room.beatmap_id, -1);
	EXPECT_EQ(waitForFrame(MATCH_CHANGE_SETTINGS, 4), packedRoom());

	// As a guest the same typing stays here; the ready click after it is the next thing sent.
	show(5, {{self(), NOT_READY}, {5, NOT_READY}});
	// The box is not shown to a guest, so the keys do not reach it; its text, left from the
	// host's edits, differs from the room's name and still goes nowhere.
	mouse.click(room(), centre(name).x, centre(name).y);
	type('x');
	EXPECT_EQ(std::string(name->getText().toUtf8()), "Evening maps!?");
	room()->onChangePasswordClicked();
	prompt->onCancel();
	room()->onSelectMapClicked();
	room()->getStartGameButton()->setLoading(false);
	room()->onStartGameClicked();
	room()->getStartGameButton()->setLoading(true);
	waitForFrame(MATCH_READY, 0);
	EXPECT_EQ(framesWithId(MATCH_CHANGE_SETTINGS).size(), 5u);
	EXPECT_EQ(framesWithId(MATCH_CHANGE_PASSWORD).size(), 2u);
	EXPECT_EQ(std::string(parlo.room.name.toUtf8()), "Evening maps");
}

TEST_F(RovaRoomTest, F1OpensTheModsForTheHostOrInAFreemodRoomAndTheSongBrowserSilencesTheKeys) {
	struct Case {
		const char *what;
		bool host;
		bool freemod;
		bool songBrowser;
		bool opensMods;
	};
	const Case cases[] = {
	    {"host", true, false, false, true},
	    {"guest", false, false, false, false},
	    {"guest with freemod", false, true, false, true},
	    {"host while picking a map", true, false, true, false},
	};
	RovaModSelector *mods = game->app->getModSelector();
	RovaSongBrowser *browser = game->app->getSongBrowser();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		show(c.host ? self() : 5, {{self(), NOT_READY}, {5, NOT_READY}}, c.freemod);
		browser->setVisible(c.songBrowser);
		pressKey(0x70);
		game->frame();
		EXPECT_EQ(mods->isVisible(), c.opensMods);
		// In a room the selector and the room take turns.
		EXPECT_EQ(room()->isVisible(), !c.opensMods);
		if (mods->isVisible()) {
			game->app->toggleModSelection();
			game->frame();
			EXPECT_TRUE(room()->isVisible());
		}
		// Escape leaves only with the song browser hidden.
		KeyboardEvent escape(27);
		room()->onKeyDown(escape);
		EXPECT_EQ(escape.isConsumed(), !c.songBrowser);
		browser->setVisible(false);
	}
}

TEST_F(RovaRoomTest, ThePlayerListShowsEachOccupiedSlotWithItsStateAndMods) {
	get_user_info(5)->name = EngineString("bot");
	get_user_info(6)->name = EngineString("carol");
	get_user_info(static_cast<uint32_t>(self()))->name = EngineString("tester");
	show(self(), {{self(), READY}, {5, NO_MAP}, {0, OPEN}, {6, PLAYING | READY}});
	parlo.room.slots[1].mods = 0x48;  // hidden, double time
	room()->updateLayout(game->app->getScreenSize());

	std::vector<std::string> names;
	std::vector<Color> colours;
	std::vector<float> rows;
	std::vector<std::pair<float, uint32_t>> modLists;
	for (CBaseUIElement *e : room()->getSlotList()->getContainer()->getElements()) {
		if (auto *avatar = dynamic_cast<RovaUIAvatar *>(e)) rows.push_back(avatar->getRelPos().y);
		if (auto *label = dynamic_cast<RovaUIUserLabel *>(e)) {
			names.push_back(label->getText().toUtf8());
			colours.push_back(label->getTextColor());
			EXPECT_EQ(label->getSize().y, 40.0f);
			EXPECT_EQ(label->getRelPos().x, 60.0f);
		}
		if (auto *list = dynamic_cast<RovaUIModList *>(e)) modLists.emplace_back(list->getRelPos().x, list->isVisible() ? 1u : 0u);
	}
	EXPECT_EQ(names, (std::vector<std::string>{"tester", "bot", "[playing] carol"}));
	EXPECT_EQ(colours, (std::vector<Color>{0xff00ff00, 0xffdd0000, 0xff00ff00}));
	EXPECT_EQ(rows, (std::vector<float>{10, 55, 100}));
	ASSERT_EQ(modLists.size(), 3u);
	EXPECT_EQ(modLists[1].second, 1u);  // only the slot with mods shows icons
	EXPECT_EQ(modLists[0].second + modLists[2].second, 0u);
	EXPECT_EQ(room()->getSlotList()->getSize(), Vector2(game->app->getScreenSize().x * 0.6f - 200, game->app->getScreenSize().y * 0.6f - 110));
}

TEST_F(RovaRoomTest, ModIconsShowOnePerModWithTheCombinedMasksAsOneIcon) {
	RovaSkin *skin = game->app->getSkin();
	ASSERT_NE(skin, nullptr);
	struct Case {
		uint32_t mask;
		bool daycore;
		std::vector<RovaSkinImage *> icons;
	};
	const std::vector<Case> cases = {
	    {0x40, false, {skin->selectionModDoubleTime}},
	    {0x240, false, {skin->selectionModNightCore}},
	    {0x4020, false, {skin->selectionModPerfect}},
	    {0x20, false, {skin->selectionModSuddenDeath}},
	    {0x100, false, {skin->selectionModHalfTime}},
	    {0x100, true, {skin->selectionModDayCore}},
	    {0x400, false, {}},  // flashlight has no icon
	    {0x20000000 | 0x800000 | 0x18 | 0x1, false,
	     {skin->selectionModNoFail, skin->selectionModHidden, skin->selectionModHardRock, skin->selectionModTarget, skin->selectionModScoreV2}},
	    {0x240 | 0x4020 | 0x2, false, {skin->selectionModNightCore, skin->selectionModPerfect, skin->selectionModEasy}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mask);
		EXPECT_EQ(RovaUIModList::images(skin, c.mask, c.daycore), c.icons);
	}

	// Drawn left to right, each 0.6 of an icon's width after the one before, as high as the list.
	uint32_t mask = 0x18;
	RovaUIModList list(&mask);
	list.setPos(100, 50);
	list.setSize(300, 90);
	RecordingGraphics g;
	list.draw(&g);
	const std::vector<std::string> images = g.named("image");
	ASSERT_EQ(images.size(), 2u);
	const float w = skin->selectionModHidden->getSize().x * (90 / skin->selectionModHidden->getSize().y);
	float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
	int iw = 0, ih = 0;
	ASSERT_EQ(std::sscanf(images[0].c_str(), "image %dx%d at %f %f", &iw, &ih, &x1, &y1), 4);
	ASSERT_EQ(std::sscanf(images[1].c_str(), "image %dx%d at %f %f", &iw, &ih, &x2, &y2), 4);
	EXPECT_NEAR(x2 - x1, 0.6f * w, 1.0f);
	EXPECT_EQ(y1, y2);
	mask = 0;
	EXPECT_FALSE(list.isVisible());
}
