// The chat overlay: a strip over the bottom 30 % of the screen with a row of channel tabs above
// it, the selected channel's messages and a one-line input box. It holds the joined channels and
// private conversations, sends what the player types, marks channels read on the server and
// decides by itself when it shows. In the lobby and a room it is forced on over the left 60 %.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "online/ParloEvents.h"
#include "screens/RovaScreen.h"

class CBaseUIContainer;
class CBaseUIScrollView;
class CBaseUITextbox;
class KlFont;
class RovaChat;
class RovaUIButton;

// One channel or private conversation: its message view, its tab and its last 100 messages.
class ChatChannel {
public:
	static constexpr size_t MAX_MESSAGES = 100;
	// Longer texts are cut for display (a packet may carry megabytes).
	static constexpr int MAX_DISPLAY_CHARACTERS = 2000;

	ChatChannel(RovaChat *chat, EngineString name);
	~ChatChannel();
	ChatChannel(const ChatChannel &) = delete;
	ChatChannel &operator=(const ChatChannel &) = delete;

	void onTabClicked();
	// The labels of one message, below the ones laid out so far.
	void addMessage(const ChatMessage &message);
	// Lays the view out again from the stored messages.
	void updateLayout(float x, float y, float width, float height);
	bool isPublic() const { return name.length() > 0 && name[0] == '#'; }

	RovaChat *chat;
	CBaseUIScrollView *ui;  // owned here
	RovaUIButton *btn;      // a child of the chat's tab container
	EngineString name;
	std::deque<ChatMessage> messages;
	float y_total = 7.0f;
	bool read = true;
};

class RovaChat : public RovaScreen {
public:
	static constexpr float INPUT_HEIGHT = 30.0f;
	static constexpr float TAB_HEIGHT = 26.0f;

	explicit RovaChat(Rova *app);
	~RovaChat() override;

	CBaseUIContainer *setVisible(bool visible) override;
	void update(bool *propagateClicks) override;
	void draw(Graphics *g) override;
	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;
	void onResolutionChange(Vector2 newResolution) override;

	// Shows or hides the chat from the play state, the menus and the login state.
	void updateVisibility();
	bool isVisibilityForced();
	void updateLayout(Vector2 newResolution);
	void updateButtonLayout(Vector2 screen);

	void addChannel(EngineString name, bool switchTo = false);
	void removeChannel(EngineString name);
	// Leaves a channel on the server (except "#lobby" and "#multiplayer") and removes it.
	void leaveChannel(EngineString name);
	void removeAllChannels();
	void addMessage(EngineString channelName, ChatMessage message);
	// Marks the channel read, locally and on the server; nothing while the chat is hidden.
	void mark_as_read(ChatChannel *channel);
	void switchToChannel(ChatChannel *channel);
	void onJoinChannelClicked();
	bool isMouseInChat();

	ChatChannel *getSelectedChannel() const { return m_selected; }
	const std::vector<ChatChannel *> &getChannels() const { return m_channels; }
	CBaseUIContainer *getTabContainer() const { return m_buttonContainer; }
	CBaseUITextbox *getInput() const { return m_input; }
	RovaUIButton *getJoinButton() const { return m_joinButton; }
	KlFont *getFont() const { return m_font; }
	float getFade() const { return m_fFade; }
	Rova *getApp() const { return m_rova; }

	// The player wants the chat shown (the chat key sets and toggles it, Escape clears it).
	bool user_wants_chat = false;

private:
	ChatChannel *findChannel(const EngineString &name) const;
	void sendTyped(const EngineString &text);

	std::vector<ChatChannel *> m_channels;  // owned
	ChatChannel *m_selected = nullptr;
	CBaseUIContainer *m_buttonContainer;    // owned, not a child
	RovaUIButton *m_joinButton;
	CBaseUITextbox *m_input;
	KlFont *m_font = nullptr;
	float m_fFade = 0.0f;
	bool m_bSideLayout = false;
};
