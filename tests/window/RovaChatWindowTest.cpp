// The chat on a real window: the tab row over the strip, a wrapped message, a system line and a
// name, and with no channel the two empty bands. Saved as "chat.png" and "chat_empty.png".
#include <memory>

#include "GameWindowFixture.h"
#include "Rova.h"
#include "online/ParloSession.h"
#include "gui/CBaseUIScrollView.h"
#include "online/RovaChat.h"
#include "screens/RovaMainMenu.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

class RovaChatWindowTest : public LoggedInWindowTest {
protected:
	void SetUp() override {
		LoggedInWindowTest::SetUp();
		if (HasFatalFailure()) return;
		chat = app->getChat();
	}
	std::vector<unsigned char> shoot(const char *file) { return drawGame(file, 0xff406080); }
	ChatMessage line(int32_t author, const char *name, const char *text) {
		ChatMessage message;
		message.time = 1700000000;
		message.author_id = author;
		message.author_name = EngineString(name);
		message.text = EngineString(text);
		return message;
	}

	RovaChat *chat = nullptr;
};

}  // namespace

TEST_F(RovaChatWindowTest, TheStripShowsTabsAndTheSelectedChannelsMessages) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	chat->addChannel("#rova");
	chat->addChannel("#announce");
	chat->addMessage("#rova", line(0, "", "Joined channel."));
	chat->addMessage("#rova", line(5, "bot", "Welcome! This line is long enough to wrap once the strip runs out of room for it, so the rest "
	                                        "continues on the next line, and then some more words follow to be sure of it."));
	chat->addMessage("#announce", line(0, "", "Joined channel."));
	chat->user_wants_chat = true;
	chat->updateVisibility();
	run(0.5);
	ASSERT_TRUE(chat->isVisible());
	const std::vector<unsigned char> shot = shoot("chat.png");

	// Above the tabs the screen is untouched; the message view darkens the strip.
	EXPECT_EQ(shotPixel(shot, width / 2, 20), 0xff406080u);
	const Color view = shotPixel(shot, width - 40, height - 60);
	EXPECT_LT(COLOR_GET_Bi(view), 0x30) << std::hex << view;
	// Two lines of the long message plus the others: the view holds four text lines of labels.
	EXPECT_GE(chat->getSelectedChannel()->ui->getContainer()->getElements().size(), 6u);
}

TEST_F(RovaChatWindowTest, WithoutChannelsBothBandsShow) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	chat->user_wants_chat = true;
	chat->updateVisibility();
	run(0.5);
	ASSERT_TRUE(chat->isVisible());
	const std::vector<unsigned char> shot = shoot("chat_empty.png");
	const int strip = static_cast<int>(height * 0.3f + 0.5f);
	const Color above = shotPixel(shot, width / 2, height - strip - 40);
	const Color tabBand = shotPixel(shot, width / 2, height - strip - 14);
	const Color messageBand = shotPixel(shot, width / 2, height - strip / 2);
	EXPECT_EQ(above, 0xff406080u);
	EXPECT_NE(tabBand, above);
	EXPECT_LT(COLOR_GET_Bi(messageBand), COLOR_GET_Bi(tabBand));
	// The input box's row looks like the rest of the band: no box is drawn.
	EXPECT_EQ(shotPixel(shot, width / 2, height - 15), messageBand);
}
