// Score submission: the finished play as one multipart POST, two of its fields encrypted.
//
// The cipher key and the six checksum fragments belong to the server's operator; they are
// settings without a default, and nothing is sent until all of them are set. Neither they nor the
// plain score text are ever logged.
#include <sys/random.h>

#include <array>
#include <cstring>
#include <ctime>

#include "ConVar.h"
#include "Engine.h"
#include "online/ParloCipher.h"
#include "online/ParloEvents.h"
#include "online/ParloSession.h"
#include "online/ParloWebApi.h"

// The length is checked only after cipher_key has filled in the build number. As 20240411 has
// eight digits and takes the place of two characters, a template with %d has to be 26 bytes long;
// one without %d has to be 32.
ConVar mp_score_key_template("mp_score_key_template", "", FCVAR_SECRET,
                             "the server's score cipher key, with %d where the build number goes (32 bytes once filled in)");
// score_checksum places the six fragments by position, so their numbering is part of the checksum.
// A single empty one is enough to make build_submission refuse.
ConVar mp_score_checksum_1("mp_score_checksum_1", "", FCVAR_SECRET, "first fragment of the server's score checksum");
ConVar mp_score_checksum_2("mp_score_checksum_2", "", FCVAR_SECRET, "second fragment of the server's score checksum");
ConVar mp_score_checksum_3("mp_score_checksum_3", "", FCVAR_SECRET, "third fragment of the server's score checksum");
ConVar mp_score_checksum_4("mp_score_checksum_4", "", FCVAR_SECRET, "fourth fragment of the server's score checksum");
ConVar mp_score_checksum_5("mp_score_checksum_5", "", FCVAR_SECRET, "fifth fragment of the server's score checksum");
ConVar mp_score_checksum_6("mp_score_checksum_6", "", FCVAR_SECRET, "sixth fragment of the server's score checksum");

namespace {

// Compared with the compressed size: 24 bytes are refused, 25 go out.
constexpr size_t MIN_REPLAY_SIZE = 25;
constexpr const char *SUBMIT_PATH = "/web/rova-submit-modular-selector.php";

// The checksum and the score text both take these spellings, so a change here alters both.
const char *yes_no(bool value) { return value ? "True" : "False"; }

// "%d" of a 64-bit field: its low 32 bits, signed.
std::string low32(uint64_t value) { return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value))); }

// The template with its first "%d" replaced by the build number; never run through printf.
std::string cipher_key(const std::string &keyTemplate) {
	// Without a "%d" the template is the key as it stands, and a second "%d" stays in as text. The
	// length is left to build_submission to check.
	std::string key = keyTemplate;
	const size_t at = key.find("%d");
	if (at != std::string::npos) key.replace(at, 2, std::to_string(SUBMIT_BUILD_NUMBER));
	return key;
}

CurlTransfer::FormPart text_part(const char *name, std::string data) {
	CurlTransfer::FormPart part;
	part.name = name;
	part.data = std::move(data);
	return part;
}

// The key's length is not passed on to the cipher, so a caller has to make sure of the 32 bytes
// first. Base64 turns the binary result into text for a form field.
std::string encrypted_base64(const std::string &key, const uint8_t iv[32], const std::string &plaintext) {
	const std::vector<uint8_t> cipher =
	    encrypt_score_field(reinterpret_cast<const uint8_t *>(key.data()), iv, reinterpret_cast<const uint8_t *>(plaintext.data()), plaintext.size());
	return base64_encode(cipher.data(), cipher.size());
}

}  // namespace

// A grade outside 0 to 9 gives "N" instead of reading past the table; 3 gives "S".
const char *grade_letter(int grade) {
	static constexpr const char *LETTERS[10] = {"XH", "SH", "X", "S", "A", "B", "C", "D", "F", "N"};
	return grade >= 0 && grade < 10 ? LETTERS[grade] : "N";
}

// Empty when the time stamp can't be converted to local time; the checksum and the score text then
// carry an empty date. The normal result is 12 digits, which fits the buffer with its terminator.
std::string submission_date(uint64_t unixTimestamp) {
	const time_t time = static_cast<time_t>(unixTimestamp);
	struct tm local;
	if (localtime_r(&time, &local) == nullptr) return std::string();
	char text[32];
	// The server reads the two-digit year.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
#endif
	const size_t length = std::strftime(text, sizeof(text), "%y%m%d%H%M%S", &local);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
	return std::string(text, length);
}

// The fields are joined without separators, so only their order and the fragments between them
// shape the result. Moving, adding or reformatting a single one changes the digest.
std::string score_checksum(const RovaDatabase::Score &score, const std::string &playerName, const std::string &date,
                           const std::string &clientHashes, const std::string fragments[6]) {
	// The two counts are added as numbers, not joined as text: 300 and 20 give "320". score_text
	// sends them as separate fields.
	std::string text = fragments[0] + std::to_string(score.num300s + score.num100s);
	text += fragments[1] + std::to_string(score.num50s) + std::to_string(score.numGekis);
	text += fragments[2] + std::to_string(score.numKatus) + std::to_string(score.numMisses);
	text += fragments[3] + std::string(score.md5hash.hash);
	text += std::to_string(score.comboMax) + yes_no(score.perfect);
	text += playerName + std::to_string(score.score) + grade_letter(score.grade);
	// The mods are printed as a signed 32-bit number, the same way score_text prints them.
	text += std::to_string(static_cast<int32_t>(score.modsLegacy)) + fragments[4] + yes_no(score.passed);
	text += fragments[5] + std::to_string(SUBMIT_BUILD_NUMBER) + date;
	text += clientHashes;
	char digest[33];
	// The result becomes a std::string before the local digest buffer goes out of scope.
	return md5_hex(digest, text.data(), text.size());
}

// Eighteen fields separated by colons, told apart only by position. The checksum is the third, so
// score_checksum has to run first with the same name and date.
std::string score_text(const RovaDatabase::Score &score, const std::string &playerName, const std::string &checksum, const std::string &date) {
	std::string text = std::string(score.md5hash.hash) + ":" + playerName + ":" + checksum;
	// The order of this list is the order of the fields in the text.
	for (int count : {score.num300s, score.num100s, score.num50s, score.numGekis, score.numKatus, score.numMisses})
		text += ":" + std::to_string(count);
	text += ":" + std::to_string(score.score);
	text += ":" + std::to_string(score.comboMax);
	text += std::string(":") + yes_no(score.perfect);
	text += std::string(":") + grade_letter(score.grade);
	text += ":" + std::to_string(static_cast<int32_t>(score.modsLegacy));
	text += std::string(":") + yes_no(score.passed);
	text += ":0:" + date + ":velto";
	return text;
}

// send_api_request makes the login check, so a submission built while logged out is dropped there.
void submit_score(const RovaDatabase::Score &score) {
	APIRequest request;
	if (build_submission(score, request)) send_api_request(std::move(request));
}

// Checks the settings first, then fills the request part by part. A replay that is too small is
// found only at the end, when the request already holds the other parts, so callers must go by the
// return value and not by the request's contents.
bool build_submission(const RovaDatabase::Score &score, APIRequest &request) {
	const std::string keyTemplate = mp_score_key_template.getString().toUtf8();
	std::string fragments[6];
	const ConVar *fragmentVars[6] = {&mp_score_checksum_1, &mp_score_checksum_2, &mp_score_checksum_3,
	                                 &mp_score_checksum_4, &mp_score_checksum_5, &mp_score_checksum_6};
	bool configured = !keyTemplate.empty();
	for (int i = 0; i < 6; i++) {
		fragments[i] = fragmentVars[i]->getString().toUtf8();
		// Once false, the flag stays false whatever the later fragments hold.
		configured = configured && !fragments[i].empty();
	}
	if (!configured) {
		Engine::debugLog("Score submission is not configured for this server.\n");
		return false;
	}
	const std::string key = cipher_key(keyTemplate);
	if (key.size() != 32) {
		Engine::debugLog("Score submission is not configured for this server: its key must be 32 bytes long.\n");
		return false;
	}

	Engine::debugLog("Submitting score...\n");
	const std::string date = submission_date(score.unixTimestamp);

	uint8_t iv[32];
	// A short read counts as a failure just like an error, so a partly filled iv is never used.
	if (getrandom(iv, sizeof(iv), 0) != static_cast<ssize_t>(sizeof(iv))) {
		Engine::debugLog("Score not submitted: the system's random source failed.\n");
		return false;
	}

	// Drops whatever the caller's request held, above all old form parts. The host stays empty
	// until send_api_request sets it.
	request = APIRequest();
	request.type = SUBMIT_SCORE;
	request.path = SUBMIT_PATH;
	const std::string playTime = low32(score.playTimeMS);
	request.mime.push_back(text_part("x", score.quit ? "1" : "0"));
	// Only one of the two fields carries the play time. A pass of 90000 ms sends ft "0" and st
	// "90000"; a fail sends them the other way round.
	request.mime.push_back(text_part("ft", score.passed ? "0" : playTime));
	request.mime.push_back(text_part("st", score.passed ? playTime : "0"));
	request.mime.push_back(text_part("fs", "0"));
	request.mime.push_back(text_part("bmk", score.md5hash.hash));
	request.mime.push_back(text_part("c1", parlo.disk_serial_copy.toUtf8() + std::string("|") + parlo.disk_serial.toUtf8()));
	// The limit of 32 keeps the read inside the array even without a terminator; an array still
	// full of zeros gives an empty field.
	request.mime.push_back(text_part("pass", std::string(parlo.password_md5, strnlen(parlo.password_md5, 32))));
	request.mime.push_back(text_part("rovaver", std::to_string(SUBMIT_BUILD_NUMBER)));
	request.mime.push_back(text_part("iv", base64_encode(iv, sizeof(iv))));

	const std::string playerName = parlo.username.toUtf8();
	const std::string clientHashes = parlo.client_hashes.toUtf8();
	// The date and name used here go into the score text again below, and the client hashes into
	// the "s" field, so each is computed once and shared.
	const std::string checksum = score_checksum(score, playerName, date, clientHashes, fragments);
	request.mime.push_back(text_part("s", encrypted_base64(key, iv, clientHashes)));
	// Encrypted with the same key and iv as the "s" field, and the iv travels in its own part
	// above. All three have to come from the same call.
	request.mime.push_back(text_part("score", encrypted_base64(key, iv, score_text(score, playerName, checksum, date))));

	const std::vector<uint8_t> replay = parlo_events_or_none().compressReplay(score.replay);
	if (replay.size() < MIN_REPLAY_SIZE) {
		Engine::debugLog("Replay too small to submit! Compressed size: %d bytes\n", static_cast<int>(replay.size()));
		return false;
	}
	// This part shares the name "score" with the encrypted text; the file flag and file name set
	// it apart, and it follows the text part.
	CurlTransfer::FormPart file;
	file.name = "score";
	file.data.assign(replay.begin(), replay.end());
	file.isFile = true;
	file.fileName = "replay";
	request.mime.push_back(std::move(file));
	return true;
}
