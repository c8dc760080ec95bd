// The chat: message wrapping with the real font, the stored-message limit, private
// conversations, tabs and their order, and what typing sends to the loopback server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "LoggedInGame.h"
#include "Rova.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/CBaseUITextbox.h"
#include "online/RovaChat.h"
#include "resources/KlFont.h"

namespace {

class ForwardingEvents : public RecordingParloEvents {
public:
	void addChatMessage(const EngineString &channel, const ChatMessage &message) override {
		if (RovaChat *chat = parlo.app.load()->getChat()) chat->addMessage(channel, message);
	}
	void addChannel(const EngineString &name, bool switchTo) override {
		if (RovaChat *chat = parlo.app.load()->getChat()) chat->addChannel(name, switchTo);
	}
};

class RovaChatTest : public LoggedInGame<ForwardingEvents> {
protected:
	RovaChat *chat() { return game->app->getChat(); }
	ChatMessage line(int32_t authorId, const char *author, const std::string &text) {
		ChatMessage message;
		message.time = 1700000000;
		message.author_id = authorId;
		message.author_name = EngineString(author);
		message.text = EngineString(text.c_str());
		return message;
	}
	// The texts of the selected channel's labels, in order.
	std::vector<std::string> labels(ChatChannel *channel) {
		std::vector<std::string> texts;
		for (CBaseUIElement *element : channel->ui->getContainer()->getElements())
			if (auto *label = dynamic_cast<CBaseUILabel *>(element)) texts.push_back(label->getText().toUtf8());
		return texts;
	}
	void type(const std::string &text) {
		for (char c : text) {
			KeyboardEvent e(static_cast<unsigned char>(c));
			chat()->onChar(e);
		}
		KeyboardEvent enter(13);
		chat()->onKeyDown(enter);
	}
	void key(int code, bool control, bool shift) {
		Keyboard *keyboard = engine->getKeyboard();
		if (control) keyboard->onKeyDown(KEY_CONTROL);
		if (shift) keyboard->onKeyDown(KEY_SHIFT);
		KeyboardEvent e(code);
		chat()->onKeyDown(e);
		if (shift) keyboard->onKeyUp(KEY_SHIFT);
		if (control) keyboard->onKeyUp(KEY_CONTROL);
	}
	bool show() {
		chat()->user_wants_chat = true;
		chat()->updateVisibility();
		game->frame();  // the chat's update gives the input box the keyboard focus
		return chat()->isVisible();
	}
	std::string selected() { return chat()->getSelectedChannel() != nullptr ? chat()->getSelectedChannel()->name.toUtf8() : "(none)"; }
};

}  // namespace

TEST_F(RovaChatTest, AMessageThatReachesTheWidthWrapsBeforeTheCharacterAtTheLimit) {
	KlFont *font = chat()->getFont();
	ASSERT_NE(font, nullptr);
	const float stamp = font->getStringWidth(EngineString("00:00 "));
	const float a = font->getGlyphMetrics(u'a').advance_x;
	ASSERT_GT(a, 0.0f);
	// Six characters fit; the seventh's advance plus the 20 pixel margin lands exactly on the width.
	const float exact = stamp + 10 + 6 * a + a + 20;
	struct Case {
		float width;
		std::vector<std::string> expected;
	} cases[] = {
	    {exact, {"aaaaaa", "abc"}},
	    {exact + 1, {"aaaaaaa", "bc"}},
	};
	for (const Case &c : cases) {
		chat()->removeAllChannels();
		chat()->addChannel("#rova");
		chat()->updateLayout(Vector2(c.width, 600));
		chat()->addMessage("#rova", line(0, "", "aaaaaaabc"));
		ChatChannel *channel = chat()->getSelectedChannel();
		ASSERT_NE(channel, nullptr);
		std::vector<std::string> texts = labels(channel);
		ASSERT_EQ(texts.size(), 3u) << c.width;
		texts.erase(texts.begin());  // the time stamp
		EXPECT_EQ(texts, c.expected) << c.width;
	}
}

TEST_F(RovaChatTest, ChannelsKeepTheirLastHundredMessagesAndPrivateChatsTheirPartner) {
	for (int i = 0; i < 101; i++) chat()->addMessage("#rova", line(5, "bot", "message " + std::to_string(i)));
	ChatChannel *rova = chat()->getSelectedChannel();
	ASSERT_NE(rova, nullptr);
	ASSERT_EQ(rova->messages.size(), 100u);
	EXPECT_EQ(std::string(rova->messages.front().text.toUtf8()), "message 1");

	// Someone writes to the player: the conversation is named after them; the reply stays in it.
	chat()->addMessage("tester", line(5, "bot", "psst"));
	chat()->addMessage("bot", line(1000, "tester", "hi back"));
	std::vector<std::string> names;
	for (ChatChannel *channel : chat()->getChannels()) names.push_back(channel->name.toUtf8());
	EXPECT_EQ(names, (std::vector<std::string>{"#rova", "bot"}));
	ChatChannel *bot = chat()->getChannels()[1];
	ASSERT_EQ(bot->messages.size(), 2u);
	EXPECT_FALSE(bot->read);

	// A message text is cut for display, never in the stored list.
	chat()->addMessage("#rova", line(5, "bot", std::string(5000, 'x')));
	EXPECT_EQ(rova->messages.back().text.length(), 5000);
	size_t shown = 0;
	for (const std::string &text : labels(rova)) shown += text.size();
	EXPECT_LT(shown, 100u * 40 + 2000 + 100 * 20);
}

TEST_F(RovaChatTest, TypingSendsToTheSelectedChannelAndTheKeysMoveBetweenTabs) {
	for (const char *name : {"#rova", "#lobby", "#announce"}) chat()->addChannel(name);
	ASSERT_TRUE(show());
	// Sorted by name; "#lobby" took the selection when it came.
	std::vector<std::string> names;
	for (ChatChannel *channel : chat()->getChannels()) names.push_back(channel->name.toUtf8());
	EXPECT_EQ(names, (std::vector<std::string>{"#announce", "#lobby", "#rova"}));
	EXPECT_EQ(selected(), "#lobby");

	key(9, true, false);
	EXPECT_EQ(selected(), "#rova");
	key(9, true, false);  // wraps to the first
	EXPECT_EQ(selected(), "#announce");
	key(9, true, true);  // and back to the last
	EXPECT_EQ(selected(), "#rova");

	type("hello");
	EXPECT_EQ(std::string(chat()->getInput()->getText().toUtf8()), "");
	ASSERT_NE(chat()->getSelectedChannel(), nullptr);
	EXPECT_EQ(std::string(chat()->getSelectedChannel()->messages.back().text.toUtf8()), "hello");
	const std::string sent = waitForFrame(SEND_PUBLIC_MESSAGE, 0);
	EXPECT_EQ(sent, std::string("\x0b\x06tester\x0b\x05hello\x0b\x05#rova", 22) + ParloTestServer::int32(1000));

	// "/close" leaves "#rova" on the server; "#lobby" goes without a word.
	type("/close");
	key(9, true, false);
	ASSERT_EQ(selected(), "#lobby");
	type("/close");
	EXPECT_EQ(chat()->getChannels().size(), 1u);
	EXPECT_EQ(waitForFrame(CHANNEL_PART, 0), std::string("\x0b\x05#rova", 7));
	// Marking read went to the server with every value escaped.
	bool marked = false;
	waitFor([&] {
		for (const ParloTestServer::WebRequest &r : server->webRequests())
			if (r.path.rfind("/web/rova-markasread.php?u=tester&h=", 0) == 0 && r.path.find("&channel=%23") != std::string::npos) marked = true;
		return marked;
	});
	EXPECT_TRUE(marked);
	EXPECT_EQ(framesWithId(CHANNEL_PART).size(), 1u);
}

TEST_F(RovaChatTest, TheChatHidesWhileLoggedOutAndEscapeClosesIt) {
	ASSERT_TRUE(show());
	KeyboardEvent escape(27);
	chat()->onKeyDown(escape);
	EXPECT_TRUE(escape.isConsumed());
	EXPECT_FALSE(chat()->isVisible());
	EXPECT_FALSE(chat()->user_wants_chat);

	ASSERT_TRUE(show());
	disconnect();
	chat()->updateVisibility();
	EXPECT_FALSE(chat()->isVisible());
}
