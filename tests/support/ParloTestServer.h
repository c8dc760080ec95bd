// The loopback HTTPS server of the network tests: tests/support/parlo_server.py run as a child
// with pipes on its standard input and output. It speaks the online client's packet protocol on
// POST and serves a few fixed paths on GET. It writes its CA as curl-ca-bundle.crt into the
// working folder, listens on 127.0.0.1 and ends itself after the lifetime even if a test hangs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/ScriptChild.h"

class ParloTestServer {
public:
	// One request as the server received it.
	struct Request {
		bool login = false;             // a plain-text login body, not frames
		std::vector<uint16_t> frameIds;  // the frames of a batch, in order
		std::string headers;            // "name: value\n" lines, names in lower case
		std::string body;

		bool hasHeader(const std::string &line) const { return headers.find(line + "\n") != std::string::npos; }
	};

	// Starts the server in workFolder (relative to the tests' working folder, made when missing);
	// running() tells whether it came up. Tests that run side by side need folders of their own.
	explicit ParloTestServer(const std::string &workFolder = ".", int lifetimeSeconds = 120);
	~ParloTestServer();
	ParloTestServer(const ParloTestServer &) = delete;
	ParloTestServer &operator=(const ParloTestServer &) = delete;

	bool running() const { return port > 0; }
	int listeningPort() const { return port; }
	// "localhost:<port>": the packet, web and avatar hosts resolve to loopback under it.
	std::string serverName() const { return "localhost:" + std::to_string(port); }

	// Queues a reply: frames as {id, payload bytes}, header fields as {name, value}.
	void queueReply(const std::vector<std::pair<uint16_t, std::string>> &frames,
	                const std::vector<std::pair<std::string, std::string>> &headers = {});
	// How the default login reply answers.
	void setLogin(int32_t userId, const std::string &token);
	// The next request meets the fault: drop, truncated, oversized, slow, status500, no_token,
	// wrong_cert.
	void fault(const std::string &kind, double seconds = 0.0);
	std::vector<Request> requests();
	// One web request as the server received it, with its verdict on a submission ("ok" or
	// "error: ...") and the decrypted score text.
	struct WebRequest {
		std::string method;
		std::string path;  // with the query
		std::string headers;
		std::string verdict;
		std::string scoreText;

		bool hasHeader(const std::string &line) const { return headers.find(line + "\n") != std::string::npos; }
	};
	// The next web request to the path (without query) answers so, after the delay.
	void queueWebReply(const std::string &path, int status, const std::string &body, double delaySeconds = 0.0);
	// The next web request to the path fails: the connection ends before the announced body.
	void hangUpWebRequest(const std::string &path);
	// The submission cipher's key, the six checksum fragments, and how long a submission waits.
	void configureSubmissions(const std::string &key, const std::vector<std::string> &fragments, double delaySeconds = 0.0);
	// The replay served for the online score id.
	void serveReplay(uint64_t scoreId, const std::string &bytes);
	std::vector<WebRequest> webRequests();
	// The chat bot: confirms channel joins, answers in a channel and writes to the sender.
	void enableBot() { command("{\"cmd\": \"bot\", \"on\": true}"); }

	// The match bot's room, opened for the client to join; `fields` are JSON members without the
	// braces ("\"id\": 60, \"beatmap_id\": 1") as parlo_server.py lists them.
	void openMatchRoom(const std::string &fields) { command("{\"cmd\": \"match_room\", " + fields + "}"); }
	// The bot's move (ready, load, skip, fail, complete, abort, kick, map, score) with its fields.
	void matchBot(const std::string &action, const std::string &fields = "") {
		command("{\"cmd\": \"match_bot\", \"action\": \"" + action + "\"" + (fields.empty() ? "" : ", " + fields) + "}");
	}
	// The mirror serves the folder's files, zipped, as the set.
	void mirrorSet(uint32_t setId, const std::string &folder);
	// Lists a room: a client that joins the lobby is sent it. The players fill the first slots (not
	// ready), open slots follow up to `openSlots`, the rest are locked.
	void listRoom(uint16_t id, const std::string &name, const std::string &password = "", const std::vector<int32_t> &players = {},
	              int32_t hostId = 0, int openSlots = 8);
	// The JOIN_ROOM and CREATE_ROOM frames received so far, as one JSON list of
	// {"join": id, "password": text} and {"create": name}.
	std::string roomRequests() { return command("{\"cmd\": \"room_requests\"}"); }

	// The User-Agent headers of the mirror's requests so far, as one JSON list.
	std::string mirrorUserAgents() { return command("{\"cmd\": \"agents\"}"); }

	// The little-endian bytes of a 32-bit value, for payloads.
	static std::string int32(int32_t value);

private:
	std::string command(const std::string &json);
	std::string readLine();

	ScriptChild child;
	int port = 0;
	std::string pending;
};
