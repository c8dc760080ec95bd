// The stored login: the server, the player's name and the MD5 digest of the password, kept so the
// automatic login works after a restart without the password ever being written anywhere. The
// protocol needs only the digest. It lives in a file of mode 0600 in a folder of mode 0700 under
// the user's data folder, replaced atomically; the password itself stays in memory only.
#pragma once

#include <optional>
#include <string>

namespace RovaStoredLogin {

struct Login {
	std::string server;
	std::string name;
	std::string passwordMd5;  // 32 lower-case hex digits

	bool operator==(const Login &) const = default;
};

// The file's text, and back; nullopt for anything that is not a complete, well-formed login.
std::string serialise(const Login &login);
std::optional<Login> parse(const std::string &text);

// "<user data>/rova-login/login"; empty when the platform has no user data folder.
std::string path();

// Reads the stored login into memory (the application does this once at start-up). A missing or
// malformed file leaves none.
void load();
// The login in memory, if any.
const std::optional<Login> &current();
// The digest to log in with when the password box is empty: the stored one when it belongs to
// this server and name, else nullopt.
std::optional<std::string> digestFor(const std::string &server, const std::string &name);

// Replaces the stored login with this server, name and the digest of this password, unless it
// already holds exactly that. False when it could not be written (logged, the old file stays).
bool store(const std::string &server, const std::string &name, const std::string &password);

// Forgets the login in memory (tests).
void reset();

}  // namespace RovaStoredLogin
