// The stored login's file: what parses, what is refused, and a store that must not hold a broken
// record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Md5.h"
#include "online/RovaStoredLogin.h"
#include "support/HeadlessEngine.h"
#include "support/RovaTestSupport.h"
#include "support/WorkFolder.h"

namespace {

// Checks the stored login at two levels: parse and serialise work on plain strings, then store,
// load, digestFor and current work on a real file inside a headless game. The file test calls
// reset between store and load, so that the digest it looks up has to come back from the file.
// DIGEST is the well-formed value that the parsing cases build on.
const std::string DIGEST = "0123456789abcdef0123456789abcdef";

TEST(RovaStoredLoginTest, OnlyACompleteRecordParses) {
	// The colon in the server and the space and umlauts in the name must survive the round trip.
	const RovaStoredLogin::Login login{"127.0.0.1:8443", "Grüße name", DIGEST};
	EXPECT_EQ(RovaStoredLogin::parse(RovaStoredLogin::serialise(login)), login);
	// An empty name is accepted as long as its line is there, while an empty server is refused
	// below.
	EXPECT_EQ(RovaStoredLogin::parse("rova login 1\nserver s\nname \nmd5 " + DIGEST + "\n"), (RovaStoredLogin::Login{"s", "", DIGEST}));

	const std::string refused[] = {
	    "",
	    "rova login 1\nserver s\nname n\nmd5 " + DIGEST,                       // cut short
	    "rova login 2\nserver s\nname n\nmd5 " + DIGEST + "\n",                // another version
	    "rova login 1\nserver \nname n\nmd5 " + DIGEST + "\n",                 // no server
	    "rova login 1\nname n\nserver s\nmd5 " + DIGEST + "\n",                // out of order
	    "rova login 1\nserver s\nname n\nmd5 0123456789ABCDEF0123456789abcdef\n",  // not lower-case hex
	    "rova login 1\nserver s\nname n\nmd5 hunter2\n",                       // a password, not a digest
	    "rova login 1\r\nserver s\r\nname n\r\nmd5 " + DIGEST + "\r\n",
	    "rova login 1\nserver s\nname n\nmd5 " + DIGEST + "\nextra\n",
	};
	for (const std::string &text : refused) {
		SCOPED_TRACE(text);
		EXPECT_FALSE(RovaStoredLogin::parse(text).has_value());
	}
}

TEST(RovaStoredLoginTest, StoringKeepsOneLineRecordsAndAMalformedFileIsIgnored) {
	WorkFolder folder("stored_login");
	RovaTestEnvironment *environment = new RovaTestEnvironment();
	// Set before the game is built, because the game is constructed with this environment.
	environment->userDataPath = std::filesystem::absolute("data").string();
	RovaHeadless game(environment);
	RovaStoredLogin::reset();

	// A line break in the name would split the record, so the call fails and leaves no file
	// behind.
	EXPECT_FALSE(RovaStoredLogin::store("server", "two\nlines", "pw"));
	EXPECT_FALSE(std::filesystem::exists(RovaStoredLogin::path()));

	ASSERT_TRUE(RovaStoredLogin::store("server", "player", "pw"));
	RovaStoredLogin::reset();
	RovaStoredLogin::load();
	EXPECT_EQ(RovaStoredLogin::digestFor("server", "player"), md5("pw"));
	// Names match by case, and the server has to match as well.
	EXPECT_FALSE(RovaStoredLogin::digestFor("server", "Player").has_value());
	EXPECT_FALSE(RovaStoredLogin::digestFor("other", "player").has_value());

	// The temporary stream closes at the end of this statement, so the text is on disk before load
	// reads it.
	std::ofstream(RovaStoredLogin::path(), std::ios::trunc) << "rova login 1\nserver server\n";
	RovaStoredLogin::load();
	EXPECT_FALSE(RovaStoredLogin::current().has_value());
	RovaStoredLogin::reset();
}

}  // namespace
