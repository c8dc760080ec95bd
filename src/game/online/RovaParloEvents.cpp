// Forwarding of the online client's events to the application's screens.
#include "online/RovaParloEvents.h"

#include "Rova.h"
#include "online/RovaChat.h"
#include "online/RovaLobby.h"
#include "online/RovaRoom.h"
#include "options/RovaOptionsMenu.h"
#include "play/RovaReplayScores.h"
#include "screens/RovaModSelector.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaNotificationOverlay.h"

// Hands the online client's events to the screen, chat or overlay concerned. The target is looked
// up in app at each call and not cached, so screens may appear after this object is made; a null
// target drops the event. Lobby events go to RovaLobby and match events to RovaRoom, while the
// score calls reach their data through database(), which depends on the song browser. Queries need
// an answer even without a target and fall back to false, 0 or an empty vector. The app pointer
// itself is not checked and must stay valid as long as this object is used.
bool RovaParloEvents::isLobbyVisible() { return app->getLobby() != nullptr && app->getLobby()->isVisible(); }

void RovaParloEvents::addNotification(const EngineString &text) {
	if (RovaNotificationOverlay *overlay = app->getNotificationOverlay()) overlay->addNotification(text);
}

void RovaParloEvents::updateOptionsLayout() {
	if (RovaOptionsMenu *options = app->getOptionsMenu()) options->updateLayout();
}

void RovaParloEvents::addChatMessage(const EngineString &channel, const ChatMessage &message) {
	if (RovaChat *chat = app->getChat()) chat->addMessage(channel, message);
}

void RovaParloEvents::addChannel(const EngineString &name, bool switchTo) {
	if (RovaChat *chat = app->getChat()) chat->addChannel(name, switchTo);
}

void RovaParloEvents::removeChannel(const EngineString &name) {
	if (RovaChat *chat = app->getChat()) chat->removeChannel(name);
}

void RovaParloEvents::removeAllChannels() {
	if (RovaChat *chat = app->getChat()) chat->removeAllChannels();
}

// Ownership passes on to the lobby. Without a lobby the room is destroyed when the parameter goes
// out of scope.
void RovaParloEvents::addRoom(std::unique_ptr<Room> room) {
	if (RovaLobby *lobby = app->getLobby()) lobby->addRoom(std::move(room));
}

void RovaParloEvents::updateRoom(const Room &room) {
	if (RovaLobby *lobby = app->getLobby()) lobby->updateRoom(room);
}

void RovaParloEvents::removeRoom(int32_t roomId) {
	if (RovaLobby *lobby = app->getLobby()) lobby->removeRoom(roomId);
}

void RovaParloEvents::onRoomJoinFailed() {
	if (RovaLobby *lobby = app->getLobby()) lobby->onRoomJoinFailed();
}

void RovaParloEvents::onRoomJoinSuccess(const Room &room) {
	if (RovaRoom *screen = app->getRoom()) screen->onRoomJoinSuccess(room);
}

void RovaParloEvents::onRoomUpdate(const Room &room) {
	if (RovaRoom *screen = app->getRoom()) screen->onRoomUpdate(room);
}

void RovaParloEvents::onMatchStarted(const Room &room) {
	if (RovaRoom *screen = app->getRoom()) screen->onMatchStarted(room);
}

void RovaParloEvents::onMatchScoreUpdated(Packet *packet) {
	if (RovaRoom *screen = app->getRoom()) screen->onMatchScoreUpdated(packet);
}

void RovaParloEvents::onAllPlayersLoaded() {
	if (RovaRoom *screen = app->getRoom()) screen->onAllPlayersLoaded();
}

void RovaParloEvents::onPlayerFailed(int32_t slotIndex) {
	if (RovaRoom *screen = app->getRoom()) screen->onPlayerFailed(slotIndex);
}

void RovaParloEvents::onMatchFinished() {
	if (RovaRoom *screen = app->getRoom()) screen->onMatchFinished();
}

void RovaParloEvents::onMatchSkip() {
	if (RovaRoom *screen = app->getRoom()) screen->onMatchSkip();
}

void RovaParloEvents::onPlayerSkipped(int32_t userId) {
	if (RovaRoom *screen = app->getRoom()) screen->onPlayerSkipped(userId);
}

void RovaParloEvents::onMatchAborted() {
	if (RovaRoom *screen = app->getRoom()) screen->onMatchAborted();
}

// The reply's beatmap id came back as the request's extra int, from the room's own positive id.
void RovaParloEvents::onBeatmapsetInfo(const std::string &body, int32_t beatmapId) {
	// The cast keeps positive ids as they are; a negative one would wrap, -1 becoming 4294967295.
	if (RovaRoom *screen = app->getRoom()) screen->onBeatmapsetInfo(body, static_cast<uint32_t>(beatmapId));
}

// Null either without a song browser or while the browser has no database, so each caller checks
// the result.
RovaDatabase *RovaParloEvents::database() const {
	RovaSongBrowser *browser = app->getSongBrowser();
	return browser != nullptr ? browser->getDatabase() : nullptr;
}

bool RovaParloEvents::isInPlayMode() { return app->isInPlayMode(); }

uint32_t RovaParloEvents::getModFlags() {
	const RovaModSelector *selector = app->getModSelector();
	return selector != nullptr ? selector->getModFlags() : 0;
}

void RovaParloEvents::setOnlineScores(const Md5HexDigest &md5, std::vector<RovaDatabase::Score> scores) {
	// Replaces the whole list stored under this md5, creating the entry if needed. An empty vector
	// is stored too, which differs from having no entry.
	if (RovaDatabase *db = database()) db->getOnlineScores()[md5] = std::move(scores);
}

void RovaParloEvents::clearOnlineScores() {
	if (RovaDatabase *db = database()) db->getOnlineScores().clear();
}

void RovaParloEvents::rebuildScoreButtons() {
	if (RovaSongBrowser *browser = app->getSongBrowser()) browser->rebuildScoreButtons();
}

// The replay code hands the score database its compressor; a submission uses the same one.
std::vector<uint8_t> RovaParloEvents::compressReplay(const std::vector<RovaReplayFile::Frame> &frames) {
	RovaDatabase *db = database();
	// The compressor is a callable that may be unset, and calling an empty one would fail, so it
	// is tested first. An empty result therefore also stands for "could not compress".
	if (db == nullptr || !db->getReplayCompressor()) return {};
	return db->getReplayCompressor()(frames);
}

void RovaParloEvents::watchReplay(const RovaDatabase::Score &score) {
	// loadAndWatch works on a local copy, so the caller's const score stays untouched.
	RovaDatabase::Score copy = score;
	RovaReplayFile::loadAndWatch(copy);
}
