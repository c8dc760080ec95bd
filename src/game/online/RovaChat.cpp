// The chat overlay: channels, message layout, the tab bar, typing and sending, visibility and
// the flip in and out.
#include "online/RovaChat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "AnimationHandler.h"
#include "Engine.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "Mouse.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "Rova.h"
#include "data/Packet.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/CBaseUITextbox.h"
#include "online/ParloSession.h"
#include "online/ParloWebApi.h"
#include "online/RovaLobby.h"
#include "online/RovaRoom.h"
#include "online/RovaUIUserContextMenuScreen.h"
#include "options/RovaOptionsMenu.h"
#include "play/RovaBeatmap.h"
#include "renderer/RenderTarget.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaPauseMenu.h"
#include "screens/RovaPromptScreen.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaUIButton.h"

namespace {

constexpr Color TAB_SELECTED = 0xfffefffd;
constexpr Color TAB_READ = 0xff38439f;
constexpr Color TAB_UNREAD = 0xff88a0f7;
constexpr Color NAME_COLOR = 0xff2596be;
constexpr Color SYSTEM_COLOR = 0xffffff00;
// onKeyDown takes either code as Tab. The direction comes from the shift state, not from which
// code arrives.
constexpr int KEY_TAB = 9;
constexpr int KEY_TAB_ALT = 65056;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_W = 87;

float rounded(float value) { return std::round(value); }

// Without a font the label gets width 0 but keeps its text. The callers hand the new label to a
// container straight away.
CBaseUILabel *messageLabel(KlFont *font, float x, float y, const EngineString &text, Color color) {
	CBaseUILabel *label = new CBaseUILabel(x, y, font != nullptr ? font->getStringWidth(text) : 0.0f, 20, "", text);
	label->setDrawFrame(false);
	label->setDrawBackground(false);
	label->setTextColor(color);
	if (font != nullptr) label->setFont(font);
	return label;
}

// Public and private messages share this layout: sender name, text, target, sender id. For a
// private message the target is the other player's name. The payload is freed here whether or not
// send_packet queued it, as it does so only while logged in.
void send_text_packet(uint16_t id, const EngineString &text, const EngineString &channel) {
	Packet packet;
	packet.id = id;
	write_string(&packet, parlo.username.toUtf8());
	write_string(&packet, text.toUtf8());
	write_string(&packet, channel.toUtf8());
	write_u32(&packet, static_cast<uint32_t>(parlo.user_id.load()));
	send_packet(packet);
	free(packet.memory);
}

}  // namespace

// ---- a channel ----------------------------------------------------------------------------------------

ChatChannel::ChatChannel(RovaChat *chat, EngineString name) : chat(chat), name(std::move(name)) {
	// The scroll view is not added to a container, so the channel deletes it itself and RovaChat
	// updates and draws it for the selected channel only.
	ui = new CBaseUIScrollView(0, 0, 0, 0, "");
	ui->setDrawFrame(false);
	ui->setDrawBackground(true);
	ui->setBackgroundColor(0xdd000000);
	ui->setDrawScrollbars(true);
	ui->setHorizontalScrolling(false);
	ui->setStickToBottom(true);

	// The member has to be used here: the parameter of the same name has already been moved from.
	btn = new RovaUIButton(chat->getApp(), 0, 0, 0, 0, "button", this->name);
	btn->setUseDefaultSkin();
	btn->setClickCallback(ButtonClickVoidCallback(this, &ChatChannel::onTabClicked));
	chat->getTabContainer()->addBaseUIElement(btn);
}

// The tab button is removed through the chat's tab container, so that container has to outlive its
// channels.
ChatChannel::~ChatChannel() {
	delete ui;
	chat->getTabContainer()->deleteBaseUIElement(btn);
}

void ChatChannel::onTabClicked() { chat->switchToChannel(this); }

// Lays out one message as labels on rows 20 high, starting at y_total, and leaves y_total at the
// next free row. The text is measured glyph by glyph and broken between any two characters, not at
// word ends. Storing the message is up to the caller.
void ChatChannel::addMessage(const ChatMessage &message) {
	KlFont *font = chat->getFont();
	const auto advance = [font](char16_t c) { return font != nullptr ? font->getGlyphMetrics(c).advance_x : 0.0f; };
	const float width = chat->getSize().x;
	CBaseUIContainer *content = ui->getContainer();

	const time_t stamp = static_cast<time_t>(message.time);
	// Zeroed so that a time stamp that can't be converted shows as 00:00.
	struct tm local = {};
	localtime_r(&stamp, &local);
	const EngineString timeText = EngineString::format("%02d:%02d ", local.tm_hour, local.tm_min);
	CBaseUILabel *timeLabel = messageLabel(font, 10, y_total, timeText, 0xffffffff);
	content->addBaseUIElement(timeLabel);
	float lineStart = timeLabel->getSize().x + 10;
	float x = lineStart;

	// An empty author name marks a system message: no name label, no colon, and its own colour.
	const bool system = message.author_name.length() == 0;
	// The line is gathered as UTF-16 units and becomes a text once per label.
	std::u16string line;
	if (!system) {
		RovaUIUserLabel *author = new RovaUIUserLabel(chat->getApp(), message.author_id, message.author_name);
		author->setTextColor(NAME_COLOR);
		if (font != nullptr) author->setFont(font);
		const float nameWidth = font != nullptr ? font->getStringWidth(message.author_name) : 0.0f;
		author->setPos(x, y_total);
		author->setSize(nameWidth, 20);
		content->addBaseUIElement(author);
		x += nameWidth;
		lineStart = x;
		// The colon and space belong to the first text label, which starts right behind the name;
		// x moves on by their width so that the wrap test counts them.
		line = u": ";
		x += advance(':') + advance(' ');
	}
	const Color textColor = system ? SYSTEM_COLOR : 0xffffffff;
	// Reads lineStart, y_total and line at the moment of the call, so it has to run before a line
	// break changes them.
	const auto flush = [&] { content->addBaseUIElement(messageLabel(font, lineStart, y_total, EngineString(line.c_str()), textColor)); };

	const EngineString &text = message.text;
	// Longer text is cut only on screen; the stored message keeps all of it.
	const int length = std::min(text.length(), MAX_DISPLAY_CHARACTERS);
	for (int i = 0; i < length; i++) {
		const char16_t c = text[i];
		const float step = advance(c);
		// Keeps 20 free at the right edge. With a width of 800 and a glyph 8 wide, the break comes
		// at x = 772, since 772 + 8 + 20 reaches 800. The glyph that did not fit opens the next
		// row at x = 10.
		if (x + step + 20 >= width) {
			flush();
			y_total += 20;
			line.clear();
			lineStart = 10;
			x = 10;
		}
		line += c;
		x += step;
	}
	// Writes the last row, also for an empty text, so a message takes up at least one row.
	flush();
	y_total += 20;
	ui->setScrollSizeToContent(5);
}

// Label positions and line breaks depend on the width, so a new size means building all labels
// again from the stored messages. The old labels have to go and y_total has to return to the top
// first, or the rows would be doubled or start too low.
void ChatChannel::updateLayout(float x, float y, float width, float height) {
	ui->clear();
	ui->setPos(x, y);
	ui->setSize(width, height);
	y_total = 7;
	for (const ChatMessage &message : messages) addMessage(message);
	ui->setScrollSizeToContent(5);
}

// ---- the chat -----------------------------------------------------------------------------------------

RovaChat::RovaChat(Rova *app) : RovaScreen(app) {
	// The font stays null without an engine or resource manager; the measuring code then works
	// with widths of 0.
	if (engine != nullptr && engine->getResourceManager() != nullptr) m_font = engine->getResourceManager()->getFont("FONT_DEFAULT");
	// Not a child of this screen: update and draw call it themselves and the destructor deletes
	// it. It has to exist before the first channel, whose constructor adds its tab here.
	m_buttonContainer = new CBaseUIContainer(0, 0, 0, 0, "");
	m_joinButton = new RovaUIButton(app, 0, 0, 28, 28, "button", "+");
	m_joinButton->setColor(0xffffff55);
	m_joinButton->setUseDefaultSkin();
	m_joinButton->setClickCallback(ButtonClickVoidCallback(this, &RovaChat::onJoinChannelClicked));
	m_buttonContainer->addBaseUIElement(m_joinButton);

	m_input = new CBaseUITextbox(0, 0, 0, 0, "");
	m_input->setDrawFrame(false);
	m_input->setDrawBackground(true);
	m_input->setBackgroundColor(0xdd000000);
	addBaseUIElement(m_input);

	updateLayout(app != nullptr ? app->getScreenSize() : Vector2(0, 0));
}

// The channels go first because each removes its tab from the button container as it is destroyed.
RovaChat::~RovaChat() {
	for (ChatChannel *channel : m_channels) delete channel;
	m_channels.clear();
	delete m_buttonContainer;
}

ChatChannel *RovaChat::findChannel(const EngineString &name) const {
	for (ChatChannel *channel : m_channels)
		if (channel->name == name) return channel;
	return nullptr;
}

// Not a plain query: when the answer differs from the current layout it switches between the full
// and the side layout and lays everything out again. The comparison keeps that costly rebuild from
// running on every call.
bool RovaChat::isVisibilityForced() {
	const bool roomShown = m_rova->getRoom() != nullptr && m_rova->getRoom()->isVisible();
	const bool browserShown = m_rova->getSongBrowser() != nullptr && m_rova->getSongBrowser()->isVisible();
	const bool lobbyShown = m_rova->getLobby() != nullptr && m_rova->getLobby()->isVisible();
	// A visible lobby forces the chat by itself. A room does so only while the song browser is
	// closed and no match is running.
	const bool forced = (roomShown && !browserShown && !parlo.in_match) || lobbyShown;
	if (forced != m_bSideLayout) {
		m_bSideLayout = forced;
		updateLayout(m_rova->getScreenSize());
	}
	return forced;
}

// Works out the visibility from the state of the game. The reasons to hide come first and win even
// over a room or lobby that forces the chat. They leave user_wants_chat alone, so the chat returns
// by itself once they are gone.
void RovaChat::updateVisibility() {
	RovaBeatmap *beatmap = m_rova->getSelectedBeatmap();
	// Play counts as active only when the player has to act: not when paused, with auto, with
	// autopilot and relax together, or in a replay.
	bool activelyPlaying = m_rova->isInPlayMode() && beatmap != nullptr && !beatmap->isPaused() &&
	                       !(m_rova->getPauseMenu() != nullptr && m_rova->getPauseMenu()->isVisible()) && !m_rova->getModAuto() &&
	                       !(m_rova->getModAutopilot() && m_rova->getModRelax()) && !beatmap->isWatchingReplay();
	// In a match the chat may stay open until all players have loaded.
	if (parlo.in_match) activelyPlaying = activelyPlaying && parlo.room.all_players_loaded;
	const bool menuOver = (m_rova->getOptionsMenu() != nullptr && m_rova->getOptionsMenu()->isVisible()) ||
	                      (m_rova->getModSelector() != nullptr && m_rova->getModSelector()->isVisible());
	if (menuOver || activelyPlaying || parlo.user_id <= 0) {
		setVisible(false);
		return;
	}
	setVisible(isVisibilityForced() ? true : user_wants_chat);
}

// Does nothing when the state is unchanged, so repeated calls do not restart the fade.
CBaseUIContainer *RovaChat::setVisible(bool visible) {
	if (visible == m_bVisible) return this;
	if (!visible) {
		m_bVisible = false;
		// The duration shrinks with the way left to go: from a fade of 0.4 it is 0.1 instead of
		// the full 0.25. Showing does the same from the other end.
		if (anim != nullptr) anim->moveQuadOut(&m_fFade, 0.0f, m_fFade * 0.25f, true);
		return this;
	}
	// While logged out, a request to show the chat asks for the login instead and the chat stays
	// hidden.
	if (parlo.user_id <= 0) {
		if (m_rova->getOptionsMenu() != nullptr) m_rova->getOptionsMenu()->askForLoginDetails();
		return this;
	}
	// Has to be set before mark_as_read below, which does nothing while the chat is hidden.
	m_bVisible = true;
	if (m_rova->getOptionsMenu() != nullptr) m_rova->getOptionsMenu()->setVisible(false);
	if (anim != nullptr) anim->moveQuartOut(&m_fFade, 1.0f, (1.0f - m_fFade) * 0.25f, true);
	if (m_selected != nullptr && !m_selected->read) mark_as_read(m_selected);
	return this;
}

void RovaChat::onResolutionChange(Vector2 newResolution) { updateLayout(newResolution); }

void RovaChat::updateLayout(Vector2 newResolution) {
	// The side layout takes 60 percent of the width: 1152 of 1920.
	const float width = m_bSideLayout ? rounded(newResolution.x * 0.6f) : newResolution.x;
	const float height = newResolution.y;
	setSize(width, height);
	// The chat fills the bottom 30 percent. At a height of 1080 the strip is 324 high and starts
	// at 756; the messages get what the input line leaves of it.
	const float strip = rounded(height * 0.3f);
	for (ChatChannel *channel : m_channels) channel->updateLayout(0, height - strip, width, strip - INPUT_HEIGHT);
	m_input->setPos(0, height - INPUT_HEIGHT);
	m_input->setSize(width, INPUT_HEIGHT);
	// Makes sure that a channel is selected whenever there is one. It is marked read only locally
	// here, without a request to the server.
	if (m_selected == nullptr && !m_channels.empty()) {
		m_selected = m_channels.front();
		m_selected->read = true;
	}
	updateButtonLayout(Vector2(width, height));
}

// Places the tabs from left to right in rows above the message strip. A first pass counts the
// rows, because the bar grows upwards and its height has to be known before the first tab is
// placed. Both passes have to break rows by the same rule, or tabs would land outside the bar.
void RovaChat::updateButtonLayout(Vector2 screen) {
	// Sorts the channel list itself, so the order of the tabs is also the order for Ctrl+Tab and
	// decides which channel is first. Positions in the list taken before this call may no longer
	// hold.
	std::stable_sort(m_channels.begin(), m_channels.end(), [](const ChatChannel *a, const ChatChannel *b) { return a->name < b->name; });
	const float width = screen.x;
	const auto tabWidth = [this](const ChatChannel *c) { return (m_font != nullptr ? m_font->getStringWidth(c->name) : 0.0f) + 20; };

	float barHeight = TAB_HEIGHT + 2;
	float x = 2;
	for (const ChatChannel *channel : m_channels) {
		x += tabWidth(channel);
		if (x > width - 20) {
			barHeight += TAB_HEIGHT;
			x = tabWidth(channel) + 2;
		}
	}

	const float top = rounded(screen.y * 0.7f);
	x = 2;
	float row = 0;
	for (ChatChannel *channel : m_channels) {
		const float w = tabWidth(channel);
		if (x + w > width - 20) {
			row += TAB_HEIGHT;
			x = 2;
		}
		channel->btn->setRelPos(x, top - barHeight + row);
		channel->btn->setPos(x, top - barHeight + row);
		channel->btn->setSize(w + 2, 28);
		channel->btn->setColor(channel == m_selected ? TAB_SELECTED : (channel->read ? TAB_READ : TAB_UNREAD));
		x += w;
	}
	// The join button follows the last tab on its row; without channels it stands alone at the
	// left, right above the strip.
	const float joinY = m_channels.empty() ? top - 28 : top - barHeight + row;
	m_joinButton->setRelPos(m_channels.empty() ? 2 : x, joinY);
	m_joinButton->setPos(m_channels.empty() ? 2 : x, joinY);
	m_buttonContainer->setPos(0, top - barHeight);
	m_buttonContainer->setSize(width, barHeight);
}

// While the chat is hidden the channel is selected but stays unread; setVisible marks it once the
// chat shows.
void RovaChat::switchToChannel(ChatChannel *channel) {
	m_selected = channel;
	if (!channel->read) mark_as_read(channel);
	updateButtonLayout(getSize());
}

void RovaChat::addChannel(EngineString name, bool switchTo) {
	// Names are unique: a known channel is at most selected, never created twice.
	if (ChatChannel *existing = findChannel(name)) {
		if (switchTo) switchToChannel(existing);
		return;
	}
	ChatChannel *channel = new ChatChannel(this, name);
	m_channels.push_back(channel);
	// The first channel and the two game channels take the selection without being asked to.
	const bool select = m_channels.size() == 1 || name == EngineString("#multiplayer") || name == EngineString("#lobby") || switchTo;
	if (select) m_selected = channel;
	// Sizes the new channel and sorts its tab into place.
	updateLayout(m_rova->getScreenSize());
}

void RovaChat::addMessage(EngineString channelName, ChatMessage message) {
	// A private message from another player is filed under the sender's name, whatever target it
	// carries, so that both sides of a talk share one tab. The player's own messages, and those
	// without a positive author id, keep the given channel.
	const bool privateFromOther =
	    message.author_id > 0 && !(channelName.length() > 0 && channelName[0] == '#') && !(message.author_name == parlo.username);
	if (privateFromOther) channelName = message.author_name;
	addChannel(channelName, false);
	ChatChannel *channel = findChannel(channelName);
	if (channel == nullptr) return;
	// Kept for later rebuilds by updateLayout, while the next call adds only the new rows to the
	// present layout.
	channel->messages.push_back(message);
	channel->addMessage(message);
	// Cleared first, because mark_as_read leaves the flag alone while the chat is hidden; the
	// message then still counts as unread in the selected channel.
	channel->read = false;
	if (channel == m_selected)
		mark_as_read(channel);
	else
		updateButtonLayout(getSize());
	// One removal is enough since messages arrive one at a time. Only the stored list shrinks
	// here; the labels stay until the next updateLayout.
	if (channel->messages.size() > ChatChannel::MAX_MESSAGES) channel->messages.pop_front();
}

void RovaChat::removeChannel(EngineString name) {
	const auto found = std::find_if(m_channels.begin(), m_channels.end(), [&](const ChatChannel *c) { return c->name == name; });
	if (found == m_channels.end()) return;
	ChatChannel *channel = *found;
	// Taken out of the list before a new selection is made, so that front() can't return the
	// channel about to be deleted.
	m_channels.erase(found);
	if (m_selected == channel) {
		m_selected = m_channels.empty() ? nullptr : m_channels.front();
		if (m_selected != nullptr && !m_selected->read) mark_as_read(m_selected);
	}
	delete channel;
	updateButtonLayout(getSize());
}

// The name is taken by value: callers pass the selected channel's own name, and that channel is
// deleted in here.
void RovaChat::leaveChannel(EngineString name) {
	const bool isPublic = name.length() > 0 && name[0] == '#';
	// For private chats, #lobby and #multiplayer only the tab is closed and no part packet is
	// sent.
	if (isPublic && !(name == EngineString("#lobby")) && !(name == EngineString("#multiplayer"))) {
		part_channel(name.toUtf8());
	}
	removeChannel(name);
}

void RovaChat::removeAllChannels() {
	for (ChatChannel *channel : m_channels) delete channel;
	m_channels.clear();
	parlo_reset_channels();
	// Has to be cleared before updateLayout, which compares the selection with the tabs and picks
	// a new one only when it is null.
	m_selected = nullptr;
	updateLayout(m_rova->getScreenSize());
	updateVisibility();
}

// Does nothing while the chat is hidden, so messages that arrive then stay unread. Otherwise the
// local flag is set at once, even if the request to the server can't be built or is refused.
// Repeated calls for one channel do not pile up: the request queue keeps only the newest for the
// same path.
void RovaChat::mark_as_read(ChatChannel *channel) {
	if (!m_bVisible || channel == nullptr) return;
	channel->read = true;
	std::string user, digest, name;
	if (!escape_credentials(parlo.username.toUtf8(), parlo.password_md5, user, digest) || !CurlTransfer::escape(channel->name.toUtf8(), name)) {
		Engine::debugLog("Failed to encode channel name!\n");
		return;
	}
	APIRequest request;
	request.type = MARK_AS_READ;
	request.path = "/web/rova-markasread.php?u=" + user + "&h=" + digest + "&channel=" + name;
	send_api_request(std::move(request));
}

void RovaChat::onJoinChannelClicked() {
	// The callback captures nothing, so it does not depend on this chat still existing when the
	// answer comes.
	if (RovaPromptScreen *prompt = m_rova->getPromptScreen())
		prompt->prompt("Type in the channel you want to join (e.g. '#rova'):", [](EngineString answer) { join_channel(answer.toUtf8()); });
}

bool RovaChat::isMouseInChat() {
	// Only the input line and the selected channel's messages count, not the tab bar.
	if (!isVisible() || m_selected == nullptr) return false;
	return m_input->isMouseInside() || m_selected->ui->isMouseInside();
}

// Needs a selected channel; onKeyDown checks that. After "/close" the channel is gone, so nothing
// here may touch it again.
void RovaChat::sendTyped(const EngineString &text) {
	if (text == EngineString("/close")) {
		leaveChannel(m_selected->name);
		return;
	}
	const EngineString channel = m_selected->name;
	send_text_packet(m_selected->isPublic() ? SEND_PUBLIC_MESSAGE : SEND_PRIVATE_MESSAGE, text, channel);
	// The player's own message is added to the channel right away, without waiting for the server.
	ChatMessage message;
	message.time = static_cast<int64_t>(time(nullptr));
	message.author_id = parlo.user_id;
	message.author_name = parlo.username;
	message.text = text;
	addMessage(channel, message);
}

// ---- frame and keys -----------------------------------------------------------------------------------

void RovaChat::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	RovaScreen::update(propagateClicks);
	m_buttonContainer->update(propagateClicks);
	if (m_selected != nullptr) m_selected->ui->update(propagateClicks);
	// Runs on every visible update, so typing works without a click into the input line.
	m_input->focus(false);
}

void RovaChat::onKeyDown(KeyboardEvent &e) {
	if (!m_bVisible || e.isConsumed()) return;
	if (e == KEY_ESCAPE) {
		// The key is left unconsumed when the chat can't be closed, so that others can still act
		// on it.
		if (isVisibilityForced()) return;
		e.consume();
		// Has to be cleared before updateVisibility, which would otherwise keep the chat open.
		user_wants_chat = false;
		updateVisibility();
		return;
	}
	if (e == KEY_ENTER) {
		// Consumed even when there is nothing to send.
		e.consume();
		const EngineString text = m_input->getText();
		if (m_selected != nullptr && text.length() > 0) {
			sendTyped(text);
			m_input->clear();
		}
		return;
	}
	Keyboard *keyboard = engine != nullptr ? engine->getKeyboard() : nullptr;
	if (keyboard != nullptr && keyboard->isControlDown()) {
		if (e == KEY_TAB || e == KEY_TAB_ALT) {
			e.consume();
			if (m_selected == nullptr || m_channels.empty()) return;
			const auto at = std::find(m_channels.begin(), m_channels.end(), m_selected);
			const size_t index = static_cast<size_t>(at - m_channels.begin());
			const size_t count = m_channels.size();
			// Adding count before subtracting 1 keeps the unsigned index from wrapping below zero.
			// With three channels, going back from 0 gives (0 + 3 - 1) % 3 = 2, and going forward
			// from 2 gives 0.
			const size_t next = keyboard->isShiftDown() ? (index + count - 1) % count : (index + 1) % count;
			switchToChannel(m_channels[next]);
			return;
		}
		if (e == KEY_W) {
			e.consume();
			if (m_selected != nullptr) leaveChannel(m_selected->name);
			return;
		}
	}
	// Alt combinations pass through unconsumed. Other Ctrl combinations go on to the input line.
	if (keyboard != nullptr && keyboard->isAltDown()) return;
	m_input->onKeyDown(e);
	// Consumed whatever the input line did with it, so that typing does not set off shortcuts
	// elsewhere.
	e.consume();
}

void RovaChat::onKeyUp(KeyboardEvent &e) {
	if (!m_bVisible || e.isConsumed()) return;
	m_input->onKeyUp(e);
	e.consume();
}

void RovaChat::onChar(KeyboardEvent &e) {
	if (!m_bVisible || e.isConsumed()) return;
	m_input->onChar(e);
	e.consume();
}

// Still draws after the chat was hidden, until the fade has ended. While fading, the chat is first
// drawn flat into the frame buffer, which is then drawn tilted and faded as one picture; at rest,
// or without a frame buffer, it goes straight to the screen.
void RovaChat::draw(Graphics *g) {
	const bool animating = anim != nullptr && anim->isAnimating(&m_fFade);
	if (!m_bVisible && !animating) return;
	RenderTarget *target = animating ? m_rova->getFrameBuffer() : nullptr;
	if (target != nullptr) {
		target->enable();
		g->setBlendMode(Graphics::BLEND_MODE_PREMUL_ALPHA);
	}

	const float height = getSize().y;
	const float strip = rounded(height * 0.3f);
	if (m_selected != nullptr) {
		g->setColor(0x64000a32);
		g->fillRect(static_cast<int>(m_buttonContainer->getPos().x), static_cast<int>(m_buttonContainer->getPos().y),
		            static_cast<int>(m_buttonContainer->getSize().x), static_cast<int>(m_buttonContainer->getSize().y));
		m_buttonContainer->draw(g);
		// Draws the input line, a child of this screen. The tab bar and the messages are not
		// children and need their own calls.
		RovaScreen::draw(g);
		m_selected->ui->draw(g);
	} else {
		// Without a channel, plain rectangles stand in for the tab bar and the strip, and the
		// input line is not drawn.
		g->setColor(0x64000a32);
		g->fillRect(0, static_cast<int>(height - strip - 28), static_cast<int>(getSize().x), 28);
		g->setColor(0x96000000);
		g->fillRect(0, static_cast<int>(height - strip), static_cast<int>(getSize().x), static_cast<int>(strip));
	}

	if (target != nullptr) {
		target->disable();
		// Goes back to normal blending before the finished picture is drawn to the screen.
		g->setBlendMode(Graphics::BLEND_MODE_ALPHA);
		g->push3DScene(Rect(getPos().x, getPos().y, getSize().x, getSize().y));
		// The tilt and the shift both shrink to zero as the fade nears 1, so the picture ends
		// where the flat chat is drawn. At a fade of 0.5 it is turned by -45 degrees and moved
		// back by 350.
		g->rotate3DScene(-(1.0f - m_fFade) * 90.0f, 0, 0);
		g->translate3DScene(0, -(1.0f - m_fFade) * height * 1.25f, -(1.0f - m_fFade) * 700.0f);
		// The fade becomes the alpha byte above plain white: 0.5 gives 127. The clamp keeps a fade
		// outside 0 to 1 from producing a wrong alpha.
		target->setColor(static_cast<Color>(std::clamp(static_cast<int>(m_fFade * 255.0f), 0, 255)) << 24 | 0x00ffffff);
		target->draw(g, 0, 0);
		g->pop3DScene();
	}
}
