// The presence reporter: status packets, the window title and the rich-presence keys.
#include "online/RovaPresenceReporter.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "ConVar.h"
#include "DiscordInterface.h"
#include "Engine.h"
#include "Environment.h"
#include "Rova.h"
#include "data/Packet.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "online/ParloEvents.h"
#include "online/ParloSession.h"
#include "online/RovaRoom.h"
#include "play/RovaScore.h"
#include "screens/RovaModSelector.h"
#include "songbrowser/RovaSongBrowser.h"

// Builds one status text per game event and sends it two ways: as rich-presence keys through
// setRichPresence and as a server packet through sendStatus. sendStatus stores text and action in
// last_status and last_action, and send_last_status combines them with the beatmap and mods
// selected at that moment. That is why onModsChanged can send the status again without knowing its
// text. The settings below switch the rich-presence keys, the window title, the result status and
// the pp total separately.
ConVar rova_rich_presence("rova_rich_presence", true, FCVAR_NONE);
ConVar rova_rich_presence_dynamic_windowtitle("rova_rich_presence_dynamic_windowtitle", true, FCVAR_NONE,
                                              "should the window title show the currently playing beatmap Artist - Title and [Difficulty] name");
ConVar rova_rich_presence_show_recentplaystats("rova_rich_presence_show_recentplaystats", true, FCVAR_NONE);
ConVar rova_rich_presence_discord_show_totalpp("rova_rich_presence_discord_show_totalpp", true, FCVAR_NONE);

namespace {

constexpr size_t MAX_STATUS_BYTES = 1022;

EngineString last_status("[Velto]\nWaking up");
int32_t last_action = 0;
const EngineString KEY_STATE("state");
const EngineString KEY_DETAILS("details");

// Registers the callback during static initialisation. Within one source file objects are
// constructed in order of definition, so the setting and the strings above already exist; this
// must stay below them.
const bool callback_registered = [] {
	rova_rich_presence.setCallback(ConVarChangeCallback(RovaPresenceReporter::onRichPresenceChange));
	return true;
}();

ConVar *name_setting() {
	// Looked up on the first call only, and that result is kept for the rest of the run, null
	// included.
	static ConVar *name = convar->getConVarByName("name", false);
	return name;
}

void set_window_title(const EngineString &title) {
	if (engine != nullptr && engine->getEnvironment() != nullptr) engine->getEnvironment()->setWindowTitle(title);
}

RovaDatabaseBeatmap *selected_difficulty(Rova *app) {
	RovaSongBrowser *browser = app->getSongBrowser();
	return browser != nullptr ? browser->getSelectedDifficulty() : nullptr;
}

// The last status with the selected beatmap and the mods, as CHANGE_ACTION.
void send_last_status(Rova *app) {
	// Read at sending time, not stored with the status, so a resend carries the current beatmap
	// and mods.
	const RovaDatabaseBeatmap *difficulty = selected_difficulty(app);
	const RovaModSelector *selector = app->getModSelector();
	Packet packet;
	packet.id = CHANGE_ACTION;
	write_u8(&packet, static_cast<uint8_t>(last_action));
	write_string(&packet, last_status.toUtf8());
	// Without a selected beatmap the packet keeps its shape: an empty hash here and id 0 at the
	// end. The fields must be written in this order, as nothing in the packet names them.
	write_string(&packet, difficulty != nullptr ? difficulty->md5hash.hash : "");
	write_u32(&packet, selector != nullptr ? selector->getModFlags() : 0);
	write_u8(&packet, 0);
	write_u32(&packet, difficulty != nullptr ? static_cast<uint32_t>(difficulty->beatmapID) : 0);
	send_packet(packet);
	// The buffer filled by the write calls is released here, after sending.
	free(packet.memory);
}

void set_key(const EngineString &key, const EngineString &value, bool pictureOnly) {
	if (discord != nullptr) discord->setRichPresence(key, value, pictureOnly);
}

}  // namespace

EngineString RovaPresenceReporter::cutUtf8(const EngineString &text, size_t maxBytes) {
	const std::string utf8 = text.toUtf8();
	if (utf8.size() <= maxBytes) return text;
	// The byte at index cut is the first one dropped. If a two-byte character occupies bytes 1021
	// and 1022 and maxBytes is 1022, that byte is a continuation byte, so cut moves back to 1021
	// and the character goes as a whole.
	size_t cut = maxBytes;
	// Back off over continuation bytes to the start of the character that would be split.
	while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) cut--;
	return EngineString(utf8.substr(0, cut).c_str());
}

void RovaPresenceReporter::sendStatus(Rova *app, const EngineString &text, int action) {
	if (app == nullptr) return;
	// The prefix takes 8 bytes of the 1022, which leaves 1014 for the text. The cut is made after
	// joining the two, so the limit covers both.
	last_status = cutUtf8(EngineString::format("[Velto]\n%s", text.toUtf8()), MAX_STATUS_BYTES);
	last_action = action;
	send_last_status(app);
}

void RovaPresenceReporter::onModsChanged(Rova *app) {
	if (app == nullptr) return;
	send_last_status(app);
	// The event sink is loaded once into a local, so the check and both calls use the same
	// pointer. The scores are cleared before the buttons are rebuilt, so that the old mods' scores
	// are gone by then.
	if (ParloEvents *events = parlo_events.load()) {
		events->clearOnlineScores();
		events->rebuildScoreButtons();
	}
}

void RovaPresenceReporter::setRichPresence(Rova *app, const EngineString &text, bool force) {
	// force lets the caller through while the setting is off, which is needed to blank the keys
	// when it is turned off.
	if (!rova_rich_presence.getBool() && !force) return;
	const bool totalPP = rova_rich_presence_discord_show_totalpp.getBool();
	set_key("largeImageKey", "logo_512", true);
	set_key("smallImageKey", "logo_discord_512_blackfill", true);
	set_key("largeImageText", totalPP ? "Top = Status / Recent Play; Bottom = Total weighted pp (Velto scores only!)" : "", true);
	set_key("smallImageText", totalPP ? "Total weighted pp only work after the database has been loaded!" : "", true);
	set_key(KEY_DETAILS, text, false);

	if (app != nullptr && totalPP) {
		RovaSongBrowser *browser = app->getSongBrowser();
		ConVar *name = name_setting();
		if (browser != nullptr && browser->getDatabase() != nullptr && name != nullptr) {
			// Rounded up, so 1234.1 shows as 1235. With a total of 0 the state key is not written
			// and keeps its earlier value.
			const int pp = static_cast<int>(std::ceil(browser->getDatabase()->calculatePlayerStats(name->getString()).pp));
			if (pp > 0) set_key(KEY_STATE, EngineString::format("%ipp (Kl)", pp), false);
		}
	} else if (app == nullptr && force && text.length() == 0) {
		// Reached only by the forced, empty call from onRichPresenceChange, and clears the pp
		// total along with the details.
		set_key(KEY_STATE, "", false);
	}
}

void RovaPresenceReporter::onMainMenu(Rova *app) {
	setRichPresence(app, "Main Menu");
	sendStatus(app, "Main Menu", MAIN_MENU);
}

void RovaPresenceReporter::onSongBrowser(Rova *app) {
	setRichPresence(app, "Song Selection");
	// Browsing on behalf of a visible room is reported as being in the room.
	if (app != nullptr && app->getRoom() != nullptr && app->getRoom()->isVisible())
		sendStatus(app, "Picking a map", IN_ROOM);
	else
		sendStatus(app, "Song selection", SONG_SELECTION);
	// Takes the beatmap name of the last play back out of the title.
	if (rova_rich_presence_dynamic_windowtitle.getBool()) set_window_title("Velto");
}

void RovaPresenceReporter::onPlayStart(Rova *app) {
	if (app == nullptr) return;
	const RovaDatabaseBeatmap *difficulty = selected_difficulty(app);
	if (difficulty == nullptr) return;
	const EngineString text = EngineString::format("%s - %s [%s]", difficulty->artist.toUtf8(), difficulty->title.toUtf8(), difficulty->difficultyName.toUtf8());
	setRichPresence(app, text);
	// A player count above 0 means the session is in a room, and the room's action code then wins
	// over PLAYING.
	sendStatus(app, text, parlo.room.player_count > 0 ? IN_ROOM : PLAYING);
	if (rova_rich_presence_dynamic_windowtitle.getBool()) set_window_title(EngineString::format("Velto - %s", text.toUtf8()));
}

void RovaPresenceReporter::onPlayEnd(Rova *app, bool quit) {
	if (app == nullptr || quit || !rova_rich_presence_show_recentplaystats.getBool()) return;
	const RovaScore *score = app->getScore();
	if (score == nullptr) return;
	// The parts are joined in the order pp, combo, accuracy, mods, stars. For 123.4 pp, combo 456,
	// accuracy 0.9875, no mods and 5.25 stars the text is "124pp 456x 98.75% 5.25*".
	std::string text = EngineString::format("%ipp %ix %.2f%%", static_cast<int>(std::ceil(score->getPPv2())), score->getComboMax(),
	                                        static_cast<double>(score->getAccuracy()) * 100.0)
	                       .toUtf8();
	const EngineString mods = score->getModsStringForRichPresence();
	if (mods.length() > 0) text += std::string(" ") + mods.toUtf8();
	text += EngineString::format(" %.2f*", static_cast<double>(score->getStarsTotal())).toUtf8();
	const EngineString status(text.c_str());
	setRichPresence(app, status);
	sendStatus(app, status, RESULT);
}

void RovaPresenceReporter::onRichPresenceChange(const EngineString &oldValue, const EngineString &newValue) {
	(void)oldValue;
	// Both calls pass a null app, so only the keys change and no status packet is sent. Turning it
	// on shows a placeholder until the next event sets a real text.
	if (newValue.toFloat() > 0.0f)
		setRichPresence(nullptr, "...");
	else
		setRichPresence(nullptr, "", true);
}

const EngineString &RovaPresenceReporter::getLastStatus() { return last_status; }
int32_t RovaPresenceReporter::getLastAction() { return last_action; }
