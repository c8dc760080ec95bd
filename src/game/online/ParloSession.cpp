// The online client's session and transport: login and logout, the networking thread and the
// queues between it and the main thread.
//
// Every exchange is one HTTPS POST to the packet host whose body is a batch of frames and whose
// reply is another batch; the server never pushes, so the thread polls with PING frames on a
// schedule that backs off while nothing arrives.
//
// Locks: `token_lock` (the token), `outgoing_lock` (the outgoing batch, the login body, the
// server name and the whole of disconnect), `incoming_lock` (received packets and the main
// thread's events); the web API's two queues have locks of their own (ParloWebApi.cpp). The
// networking thread never holds two at once and releases `outgoing_lock` before every post; the
// main thread takes `incoming_lock` before `outgoing_lock` when a handler sends or logs out.
#include "online/ParloSession.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Md5.h"
#include "Rova.h"
#include "data/Packet.h"
#include "data/RovaDatabase.h"
#include "online/ParloEvents.h"
#include "online/ParloWebApi.h"
#include "online/RovaDownloads.h"
#include "online/RovaStoredLogin.h"
#include "platform/CurlTransfer.h"
#include "platform/MachineId.h"

ParloSession parlo;
std::atomic<ParloEvents *> parlo_events{nullptr};

ParloEvents &parlo_events_or_none() {
	static ParloEvents none;
	ParloEvents *current = parlo_events.load();
	return current != nullptr ? *current : none;
}

// A silent server must not hold the thread, nor the shutdown's logout, for long.
ConVar mp_connect_timeout("mp_connect_timeout", 10, FCVAR_NONE, "seconds to wait for the server to accept a connection");
ConVar mp_transfer_timeout("mp_transfer_timeout", 30, FCVAR_NONE, "seconds a post to the server may take");
ConVar mp_logout_timeout("mp_logout_timeout", 5, FCVAR_NONE, "seconds the logout post may take");

namespace {

constexpr size_t MAX_REPLY_SIZE = 32 * 1024 * 1024;
constexpr const char *USER_AGENT = "rova!";
constexpr const char *DISK_SERIAL_ERROR = "error getting disk uuid";

std::mutex token_lock;
std::string token_header;  // "rova-token: " + token; empty without a token
std::string login_token;   // the token, or the reason of a refused login

std::mutex outgoing_lock;
std::vector<uint8_t> outgoing;
std::string login_packet;
bool login_pending = false;

// Work the networking thread leaves to the main thread: GUI effects of a reply's headers and of a
// failed login post.
struct MainThreadEvent {
	enum Kind { FEATURES, LOGIN_FAILED } kind;
	std::string text;
};

std::mutex incoming_lock;
std::vector<Packet> incoming;
std::vector<MainThreadEvent> main_thread_events;

std::thread networking_thread;
std::atomic<bool> stop_requested{false};

// Touched only by the networking thread.
time_t last_post_time = 0;
PollSchedule schedule;

ConVar *setting(const ConVarRef &ref) { return ref.get(); }

const ConVarRef mp_server_ref("mp_server");
const ConVarRef mp_password_ref("mp_password");
const ConVarRef mp_autologin_ref("mp_autologin");
const ConVarRef name_ref("name");
const ConVarRef sv_cheats_ref("sv_cheats");
const ConVarRef submit_scores_ref("submit_scores");

void set_setting(const ConVarRef &ref, float value) {
	if (ConVar *cv = setting(ref)) cv->setValue(value);
}

std::string packet_url() { return "https://" + parlo_packet_host() + "/"; }

CurlTransfer::Request packet_request(std::string url, std::string body, int timeout) {
	CurlTransfer::Request request;
	request.url = std::move(url);
	request.httpsOnly = true;
	request.post = true;
	request.body = std::move(body);
	request.userAgent = USER_AGENT;
	request.timeout = timeout;
	request.connectTimeout = std::min(timeout, mp_connect_timeout.getInt());
	request.maxBytes = MAX_REPLY_SIZE;
	return request;
}

void queue_main_thread_event(MainThreadEvent::Kind kind, std::string text) {
	std::lock_guard<std::mutex> lock(incoming_lock);
	main_thread_events.push_back({kind, std::move(text)});
}

// One post of a batch (or the login body) and the reply's effects; networking thread. The URL was
// formed under `outgoing_lock`, since `reconnect` changes the server name under it.
void post_packets(std::string url, std::string body) {
	CurlTransfer::Request request = packet_request(std::move(url), std::move(body), mp_transfer_timeout.getInt());
	request.headers.push_back(std::string("x-velto-ver: ") + parlo.version.toUtf8());
	const std::string token = parlo_token_header();
	if (!token.empty()) request.headers.push_back(token);
	request.cancel = &stop_requested;

	last_post_time = time(nullptr);
	const CurlTransfer::Result result = CurlTransfer::perform(request);
	if (result.cancelled) return;

	std::string error;
	if (!result.started) {
		error = "no transfer handle";
		Engine::debugLog("Failed to send packet, cURL error %d: %s\n", -1, error.c_str());
	} else if (result.tooLarge) {
		error = "reply over 32 MiB";
		Engine::debugLog("Failed to send packet, %s\n", error.c_str());
	} else if (result.code != 0) {
		error = result.error;
		Engine::debugLog("Failed to send packet, cURL error %d: %s\n", result.code, error.c_str());
	} else if (result.status != 200) {
		error = "HTTP " + std::to_string(result.status);
		Engine::debugLog("Failed to send packet, %s\n", error.c_str());
	}
	if (!error.empty()) {
		if (parlo_token_header().empty()) queue_main_thread_event(MainThreadEvent::LOGIN_FAILED, error);
		return;
	}

	handle_reply_headers(result.header("plo-token"), result.header("x-velto-features"));

	std::vector<Packet> received;
	split_frames(reinterpret_cast<const uint8_t *>(result.body.data()), result.body.size(), received);
	if (received.empty()) return;
	schedule.on_packet_received();
	std::lock_guard<std::mutex> lock(incoming_lock);
	incoming.insert(incoming.end(), received.begin(), received.end());
}

// One turn of the networking thread: one web request, then the login body, or the outgoing
// batch, or an idle poll.
void networking_turn() {
	perform_next_api_request(&stop_requested);
	if (stop_requested) return;
	const bool inRoom = parlo.room.player_count > 0;
	schedule.clamp(parlo.lobby_visible, inRoom);
	const time_t elapsed = time(nullptr) - last_post_time;

	std::unique_lock<std::mutex> lock(outgoing_lock);
	if (login_pending) {
		std::string body = std::move(login_packet);
		login_packet.clear();
		login_pending = false;
		std::string url = packet_url();
		lock.unlock();
		post_packets(std::move(url), std::move(body));
		lock.lock();
	} else if (parlo.user_id > 0 && outgoing.empty() && schedule.idle_poll_due(elapsed)) {
		append_frame(outgoing, PING, nullptr, 0);
	}
	if (outgoing.empty()) return;
	std::vector<uint8_t> batch;
	batch.swap(outgoing);
	std::string url = packet_url();
	lock.unlock();
	append_frame(batch, PING, nullptr, 0);
	post_packets(std::move(url), std::string(batch.begin(), batch.end()));
}

void networking_thread_main() {
	last_post_time = time(nullptr);
	while (!stop_requested && parlo.app != nullptr) {
		networking_turn();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

void handle_main_thread_event(const MainThreadEvent &event) {
	ParloEvents &screens = parlo_events_or_none();
	if (event.kind == MainThreadEvent::LOGIN_FAILED) {
		screens.setLoginButtonLoading(false);
		screens.addNotification(EngineString::format("Failed to log in: %s", event.text.c_str()));
		return;
	}
	const std::string &features = event.text;
	if (features.find("submit=0") != std::string::npos) {
		parlo.score_submission_policy = 0;
		Engine::debugLog("Server doesn't want score submission. :(\n");
		screens.updateOptionsLayout();
	} else if (features.find("submit=1") != std::string::npos) {
		parlo.score_submission_policy = 1;
		Engine::debugLog("Server wants score submission! :D\n");
		screens.updateOptionsLayout();
	}
	if (features.find("fprova=1") != std::string::npos) parlo.fprova_allowed = true;
	if (features.find("mirror=1") != std::string::npos) parlo.mirror_allowed = true;
}

}  // namespace

// ---- session ------------------------------------------------------------------------------------------

bool ParloSession::can_submit_scores() const {
	if (score_submission_policy == 1) return true;
	if (score_submission_policy == 2) {
		ConVar *cv = setting(submit_scores_ref);
		return cv != nullptr && cv->getBool();
	}
	return false;
}

std::string parlo_packet_host() { return std::string("packet.") + parlo.server.toUtf8(); }
std::string parlo_web_host() { return std::string("web.") + parlo.server.toUtf8(); }
std::string parlo_avatar_host() { return std::string("avatar.") + parlo.server.toUtf8(); }

bool is_valid_server_name(const std::string &server) {
	const size_t colon = server.find(':');
	const std::string host = server.substr(0, colon);
	if (host.empty() || host.front() == '.' || host.front() == '-') return false;
	for (unsigned char c : host)
		if (!std::isalnum(c) && c != '.' && c != '-') return false;
	if (colon == std::string::npos) return true;
	const std::string port = server.substr(colon + 1);
	if (port.empty() || port.size() > 5) return false;
	for (unsigned char c : port)
		if (!std::isdigit(c)) return false;
	const int number = std::atoi(port.c_str());
	return number >= 1 && number <= 65535;
}

char *md5_hex(char out[33], const void *data, size_t length) {
	Md5 md5;
	md5.update(static_cast<const unsigned char *>(data), static_cast<unsigned>(length));
	md5.finalize();
	static const char HEX[] = "0123456789abcdef";
	const unsigned char *digest = md5.getDigest();
	for (int i = 0; i < 16; i++) {
		out[i * 2] = HEX[digest[i] >> 4];
		out[i * 2 + 1] = HEX[digest[i] & 0xf];
	}
	out[32] = '\0';
	return out;
}

EngineString get_disk_serial() {
	const std::string id = env != nullptr ? MachineId::get(env->getUserDataPath()) : std::string();
	if (id.empty()) {
		Engine::debugLog("Could not read or make the machine id.\n");
		return EngineString(DISK_SERIAL_ERROR);
	}
	return EngineString(id.c_str());
}

Packet build_login_body() {
	char hash[33];
	const std::string executable = env != nullptr ? env->getExecutablePath() : std::string();
	parlo.disk_serial = get_disk_serial();
	parlo.disk_serial_copy = parlo.disk_serial;
	std::string hashes = md5_hex(hash, executable.data(), executable.size());
	hashes += ":runningunderwine:";
	hashes += md5_hex(hash, "runningunderwine", 16);
	hashes += ":";
	hashes += md5_hex(hash, parlo.disk_serial_copy.toUtf8(), static_cast<size_t>(parlo.disk_serial_copy.lengthUtf8()));
	hashes += ":";
	hashes += md5_hex(hash, parlo.disk_serial.toUtf8(), static_cast<size_t>(parlo.disk_serial.lengthUtf8()));
	hashes += ":";
	parlo.client_hashes = EngineString(hashes.c_str());

	// Local minus UTC in whole hours, truncated toward zero.
	const time_t now = time(nullptr);
	struct tm local;
	localtime_r(&now, &local);
	const long offsetHours = local.tm_gmtoff / 3600;

	std::string body = parlo.username.toUtf8();
	body += "\n";
	body.append(parlo.password_md5, 32);
	body += "\nb20240411.1|" + std::to_string(offsetHours) + "|0|" + hashes + "|0\n";

	Packet packet;
	write_bytes(&packet, reinterpret_cast<const uint8_t *>(body.data()), body.size());
	return packet;
}

// ---- the reply's headers ------------------------------------------------------------------------------

void handle_reply_headers(const std::string *token, const std::string *features) {
	if (token != nullptr) {
		std::lock_guard<std::mutex> lock(token_lock);
		token_header = "rova-token: " + *token;
		login_token = *token;
	}
	if (features != nullptr) queue_main_thread_event(MainThreadEvent::FEATURES, *features);
}

std::string parlo_token_header() {
	std::lock_guard<std::mutex> lock(token_lock);
	return token_header;
}

std::string parlo_login_reason() {
	std::lock_guard<std::mutex> lock(token_lock);
	return login_token;
}

void parlo_make_server_folder(const char *parent) {
	if (env == nullptr) return;
	const std::string folder = parent + RovaDatabase::toReplayFolderName(parlo.server.toUtf8());
	if (!env->directoryExists(folder)) env->createDirectory(folder);
}

// ---- poll schedule ------------------------------------------------------------------------------------

void PollSchedule::clamp(bool lobbyVisible, bool inRoom) {
	if (lobbyVisible)
		interval = 1.0;
	else if (inRoom && interval > 3.0)
		interval = 3.0;
}

bool PollSchedule::idle_poll_due(time_t elapsed) {
	if (static_cast<double>(elapsed) <= interval) return false;
	if (interval < 30.0) interval += 1.0;
	return true;
}

// ---- the networking thread ----------------------------------------------------------------------------

void start_networking_thread() {
	if (networking_thread.joinable()) return;
	stop_requested = false;
	try {
		networking_thread = std::thread(networking_thread_main);
	} catch (const std::system_error &error) {
		Engine::debugLog("Failed to start networking thread: pthread_create() returned code %i\n", error.code().value());
	}
}

void stop_networking_thread() {
	stop_requested = true;
	if (networking_thread.joinable()) networking_thread.join();
	// Packets that came after the last update are never handled; their payloads go with them.
	std::lock_guard<std::mutex> lock(incoming_lock);
	for (Packet &packet : incoming) free(packet.memory);
	incoming.clear();
}

// ---- login and logout ---------------------------------------------------------------------------------

void disconnect() {
	std::lock_guard<std::mutex> lock(outgoing_lock);
	if (parlo.user_id > 0) {
		std::vector<uint8_t> logout;
		append_frame(logout, LOGOUT, nullptr, 0);
		CurlTransfer::Request request = packet_request(packet_url(), std::string(logout.begin(), logout.end()), mp_logout_timeout.getInt());
		const std::string token = parlo_token_header();
		if (!token.empty()) request.headers.push_back(token);
		request.headers.push_back(std::string("x-velto-ver: ") + parlo.version.toUtf8());
		CurlTransfer::perform(request);
	}

	{
		std::lock_guard<std::mutex> tokenLock(token_lock);
		token_header.clear();
	}
	login_pending = false;
	login_packet.clear();
	outgoing.clear();
	parlo.score_submission_policy = 2;
	parlo.fprova_allowed = false;
	parlo.mirror_allowed = false;
	parlo.user_id = 0;
	abort_downloads();

	ParloEvents &screens = parlo_events_or_none();
	screens.updateOptionsLayout();
	screens.setLoginButtonLoggedIn(false);
	screens.setLoginButtonLoading(false);
	set_setting(sv_cheats_ref, 1.0f);
	screens.removeAllChannels();
	parlo_reset_channels();
	screens.onLoggedOut();
}

void reconnect() {
	Rova *app = parlo.app;
	if (app != nullptr && app->getInstanceID() > 0) return;

	disconnect();
	set_setting(mp_autologin_ref, 0.0f);
	ConVar *password = setting(mp_password_ref);
	ConVar *server = setting(mp_server_ref);
	ConVar *name = setting(name_ref);
	const std::string serverName = server != nullptr ? server->getString().toUtf8() : std::string();
	const EngineString userName = name != nullptr ? name->getString() : EngineString();

	// A typed password wins; without one, the digest stored for this very server and name (the
	// password itself is never kept past the session).
	const bool typed = password != nullptr && password->getString().length() > 0;
	const std::optional<std::string> storedDigest = typed ? std::nullopt : RovaStoredLogin::digestFor(serverName, userName.toUtf8());
	if (!typed && !storedDigest) return;

	if (!is_valid_server_name(serverName)) {
		Engine::debugLog("Failed to log in: invalid server name\n");
		parlo_events_or_none().addNotification(EngineString("Failed to log in: invalid server name"));
		return;
	}

	if (typed) {
		const EngineString passwordText = password->getString();
		md5_hex(parlo.password_md5, passwordText.toUtf8(), static_cast<size_t>(passwordText.lengthUtf8()));
	} else {
		std::memcpy(parlo.password_md5, storedDigest->c_str(), sizeof(parlo.password_md5));
	}
	parlo.username = userName;
	parlo_events_or_none().setLoginButtonLoading(true);

	Packet body = build_login_body();
	std::lock_guard<std::mutex> lock(outgoing_lock);
	{
		// The reason a refusal shows comes from this login's reply only: the text kept from an
		// earlier one is that session's token.
		std::lock_guard<std::mutex> tokenLock(token_lock);
		login_token.clear();
	}
	parlo.server = EngineString(serverName.c_str());
	login_packet.assign(reinterpret_cast<const char *>(body.memory), body.pos);
	login_pending = true;
	free(body.memory);
}

void parlo_server_restart() {
	static std::chrono::steady_clock::time_point last{};
	static bool restarted = false;
	const auto now = std::chrono::steady_clock::now();
	if (restarted && now - last < std::chrono::seconds(5)) return;
	restarted = true;
	last = now;
	reconnect();
}

// ---- the main thread's queues -------------------------------------------------------------------------

void receive_packets() {
	ParloEvents &screens = parlo_events_or_none();
	parlo.lobby_visible = screens.isLobbyVisible();

	std::lock_guard<std::mutex> lock(incoming_lock);
	for (size_t i = 0; i < main_thread_events.size(); i++) handle_main_thread_event(main_thread_events[i]);
	main_thread_events.clear();
	// A handler may log out, which never touches this queue; packets stay in arrival order.
	for (size_t i = 0; i < incoming.size(); i++) {
		handle_packet(&incoming[i]);
		free(incoming[i].memory);
	}
	incoming.clear();
}

void send_packet(Packet &packet) {
	if (parlo.user_id <= 0) return;
	std::lock_guard<std::mutex> lock(outgoing_lock);
	append_frame(outgoing, packet.id, packet.memory, packet.pos);
}

void send_empty_packet(uint16_t id) {
	Packet packet;
	packet.id = id;
	send_packet(packet);
}

void send_u32_packet(uint16_t id, uint32_t value) {
	Packet packet;
	packet.id = id;
	write_u32(&packet, value);
	send_packet(packet);
	free(packet.memory);
}

void send_room_packet(uint16_t id) {
	Packet packet;
	packet.id = id;
	parlo.room.pack(&packet);
	send_packet(packet);
	free(packet.memory);
}
