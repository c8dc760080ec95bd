// The loopback server child process and its command pipe.
#include "support/ParloTestServer.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// The unsigned char matters: a byte such as 0xe9 would be negative as a signed char and index
// outside the table, while here it gives "e9".
std::string hexOf(const std::string &bytes) {
	static const char HEX[] = "0123456789abcdef";
	std::string out;
	for (unsigned char c : bytes) {
		out += HEX[c >> 4];
		out += HEX[c & 0xf];
	}
	return out;
}

// Takes two digits at a time, so "4a6f" becomes "Jo"; a single digit left at the end is ignored.
std::string bytesOf(const std::string &hex) {
	std::string out;
	for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
	return out;
}

// Escapes only the quote and the backslash. Control characters pass through unchanged, so the text
// must not hold a line feed: each command is a single line on the pipe.
std::string jsonText(const std::string &text) {
	std::string out = "\"";
	for (char c : text) {
		if (c == '"' || c == '\\') out += '\\';
		out += c;
	}
	return out + "\"";
}

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
// Callers that count fields rely on this.
std::vector<std::string> splitOn(const std::string &text, char separator) {
	std::vector<std::string> parts;
	size_t start = 0;
	for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
		parts.push_back(text.substr(start, at - start));
		start = at + 1;
	}
	parts.push_back(text.substr(start));
	return parts;
}

}  // namespace

ParloTestServer::ParloTestServer(const std::string &workFolder, int lifetimeSeconds) {
	std::error_code ignored;
	std::filesystem::create_directories(workFolder, ignored);
	child = startScript("parlo_server.py", workFolder, lifetimeSeconds);
	// Without a child, port stays 0, so running() is false and command() returns at once.
	if (child.pid <= 0) return;

	// Blocks until the child has written its first line. "PORT 4431" sets the port to 4431; a
	// different line, or a pipe that ends first, leaves it at 0.
	const std::string line = readLine();
	if (line.rfind("PORT ", 0) == 0) port = std::atoi(line.c_str() + 5);
}

ParloTestServer::~ParloTestServer() {
	endScript(child);
	if (child.fromChild >= 0) close(child.fromChild);
}

// One read may bring part of a line or several lines, so what follows the first line feed waits in
// pending for the next call. If "DUMP 2\n1" arrives, "DUMP 2" is returned and "1" is kept. The end
// of the pipe and a read error give an empty string, just as an empty line does.
std::string ParloTestServer::readLine() {
	for (;;) {
		const size_t end = pending.find('\n');
		if (end != std::string::npos) {
			std::string line = pending.substr(0, end);
			pending.erase(0, end + 1);
			return line;
		}
		char buffer[4096];
		const ssize_t got = read(child.fromChild, buffer, sizeof(buffer));
		if (got <= 0) return {};
		pending.append(buffer, static_cast<size_t>(got));
	}
}

void ParloTestServer::mirrorSet(uint32_t setId, const std::string &folder) {
	command("{\"cmd\": \"mirror_set\", \"id\": " + std::to_string(setId) + ", \"folder\": " + jsonText(folder) + "}");
}

// Sends one line and waits for one line back. Callers that don't need the answer still go through
// here, because an unread reply would be taken for the answer to the next command. Where a reply
// has more lines, the caller must read them all before sending again.
std::string ParloTestServer::command(const std::string &json) {
	if (child.pid <= 0) return {};
	const std::string line = json + "\n";
	// A partial write counts as a failure and returns without waiting for a reply.
	if (write(child.toChild, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return {};
	return readLine();
}

void ParloTestServer::queueReply(const std::vector<std::pair<uint16_t, std::string>> &frames,
                                 const std::vector<std::pair<std::string, std::string>> &headers) {
	// Payloads can hold arbitrary bytes, so they travel as hex, while header fields go as escaped
	// text. Frame 5 with the bytes 01 02 becomes [5, "0102"].
	std::string json = "{\"cmd\": \"reply\", \"frames\": [";
	for (size_t i = 0; i < frames.size(); i++)
		json += (i > 0 ? ", [" : "[") + std::to_string(frames[i].first) + ", \"" + hexOf(frames[i].second) + "\"]";
	json += "], \"headers\": [";
	for (size_t i = 0; i < headers.size(); i++)
		json += (i > 0 ? ", [" : "[") + jsonText(headers[i].first) + ", " + jsonText(headers[i].second) + "]";
	command(json + "]}");
}

void ParloTestServer::setLogin(int32_t userId, const std::string &token) {
	command("{\"cmd\": \"login\", \"user_id\": " + std::to_string(userId) + ", \"token\": " + jsonText(token) + "}");
}

void ParloTestServer::fault(const std::string &kind, double seconds) {
	command("{\"cmd\": \"fault\", \"kind\": " + jsonText(kind) + ", \"seconds\": " + std::to_string(seconds) + "}");
}

// The reply is "DUMP <count>" followed by that many lines of four tab-separated fields: login
// flag, frame ids, headers and body. The last two are in hex, so tabs and line feeds inside them
// cannot break the framing.
std::vector<ParloTestServer::Request> ParloTestServer::requests() {
	std::vector<Request> result;
	const std::string head = command("{\"cmd\": \"dump\"}");
	if (head.rfind("DUMP ", 0) != 0) return result;
	const int count = std::atoi(head.c_str() + 5);
	for (int i = 0; i < count; i++) {
		const std::vector<std::string> fields = splitOn(readLine(), '\t');
		// A line with another number of fields is dropped but still counts as read, which keeps
		// the pipe in step for the next command.
		if (fields.size() != 4) continue;
		Request request;
		request.login = fields[0] == "1";
		// Splitting an empty field would give one empty part, which atoi would turn into a frame
		// id of 0.
		if (!fields[1].empty())
			for (const std::string &id : splitOn(fields[1], ',')) request.frameIds.push_back(static_cast<uint16_t>(std::atoi(id.c_str())));
		request.headers = bytesOf(fields[2]);
		request.body = bytesOf(fields[3]);
		result.push_back(request);
	}
	return result;
}

void ParloTestServer::queueWebReply(const std::string &path, int status, const std::string &body, double delaySeconds) {
	command("{\"cmd\": \"web_reply\", \"path\": " + jsonText(path) + ", \"status\": " + std::to_string(status) + ", \"body\": \"" + hexOf(body) +
	        "\", \"delay\": " + std::to_string(delaySeconds) + "}");
}

void ParloTestServer::hangUpWebRequest(const std::string &path) {
	command("{\"cmd\": \"web_reply\", \"path\": " + jsonText(path) + ", \"hangup\": true}");
}

void ParloTestServer::configureSubmissions(const std::string &key, const std::vector<std::string> &fragments, double delaySeconds) {
	std::string json = "{\"cmd\": \"web_config\", \"key\": " + jsonText(key) + ", \"fragments\": [";
	for (size_t i = 0; i < fragments.size(); i++) json += (i > 0 ? ", " : "") + jsonText(fragments[i]);
	command(json + "], \"delay\": " + std::to_string(delaySeconds) + "}");
}

void ParloTestServer::serveReplay(uint64_t scoreId, const std::string &bytes) {
	command("{\"cmd\": \"replay\", \"id\": " + std::to_string(scoreId) + ", \"body\": \"" + hexOf(bytes) + "\"}");
}

// Works like requests(), with five fields to a line; the method is plain text and the other four
// are hex.
std::vector<ParloTestServer::WebRequest> ParloTestServer::webRequests() {
	std::vector<WebRequest> result;
	const std::string head = command("{\"cmd\": \"webdump\"}");
	if (head.rfind("WEB ", 0) != 0) return result;
	const int count = std::atoi(head.c_str() + 4);
	for (int i = 0; i < count; i++) {
		const std::vector<std::string> fields = splitOn(readLine(), '\t');
		if (fields.size() != 5) continue;
		result.push_back({fields[0], bytesOf(fields[1]), bytesOf(fields[2]), bytesOf(fields[3]), bytesOf(fields[4])});
	}
	return result;
}

void ParloTestServer::listRoom(uint16_t id, const std::string &name, const std::string &password, const std::vector<int32_t> &players,
                               int32_t hostId, int openSlots) {
	// The separator is added only once the list has content, so players 3 and 7 give "3, 7" and no
	// players give an empty JSON array.
	std::string list;
	for (int32_t player : players) list += (list.empty() ? "" : ", ") + std::to_string(player);
	command("{\"cmd\": \"room\", \"id\": " + std::to_string(id) + ", \"name\": " + jsonText(name) + ", \"password\": " + jsonText(password) +
	        ", \"players\": [" + list + "], \"host\": " + std::to_string(hostId) + ", \"slots\": " + std::to_string(openSlots) + "}");
}

// Shifting the unsigned copy brings in zero bits, whatever the sign. 258 gives the bytes 02 01 00
// 00 and -2 gives fe ff ff ff; the braced list keeps zero bytes as part of the string.
std::string ParloTestServer::int32(int32_t value) {
	const uint32_t bits = static_cast<uint32_t>(value);
	return std::string{static_cast<char>(bits & 0xff), static_cast<char>((bits >> 8) & 0xff), static_cast<char>((bits >> 16) & 0xff),
	                   static_cast<char>(bits >> 24)};
}
