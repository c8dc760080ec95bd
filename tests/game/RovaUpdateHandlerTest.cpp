// The self-updater against a loopback HTTPS server of our own: the version text, a package zip
// built here with libzip and its signature made with a test key pair (openssl pkeyutl -rawin),
// installed into an installation folder of the test's own with a dummy executable.
#include "RovaUpdateHandler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ConVar.h"
#include "NetworkHandler.h"
#include "Signature.h"
#include "support/HeadlessEngine.h"
#include "support/LogCapture.h"
#include "support/ReadFile.h"
#include "support/ScopedConVar.h"
#include "support/UpdateTestServer.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path &path, const std::string &bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string hexOf(const std::string &bytes) {
	static const char HEX[] = "0123456789abcdef";
	std::string out;
	for (unsigned char c : bytes) out += std::string{HEX[c >> 4], HEX[c & 0xf]};
	return out;
}

// One entry of a package: a folder (name ending in "/"), a file, or a symbolic link to `bytes`.
struct Entry {
	std::string name;
	std::string bytes;
	bool link = false;
};

std::string makeZip(const fs::path &path, const std::vector<Entry> &entries) {
	int error = 0;
	zip_t *archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (archive == nullptr) return {};
	for (const Entry &e : entries) {
		if (!e.name.empty() && e.name.back() == '/') {
			zip_dir_add(archive, e.name.substr(0, e.name.size() - 1).c_str(), ZIP_FL_ENC_RAW);
			continue;
		}
		char *copy = static_cast<char *>(std::malloc(e.bytes.size() + 1));
		std::copy(e.bytes.begin(), e.bytes.end(), copy);
		zip_source_t *source = zip_source_buffer(archive, copy, e.bytes.size(), 1);
		const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
		if (e.link) zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
	}
	zip_close(archive);
	return readFile(path);
}

class RovaUpdateHandlerTest : public ::testing::Test {
protected:
	void SetUp() override {
		home = fs::current_path();
		dir = home / (std::string("update_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		fs::remove_all(dir);
		fs::create_directories(dir / "install");
		// The CA bundle is looked for in the working directory, where the server writes it.
		fs::current_path(dir);
		server = std::make_unique<UpdateTestServer>(".", 120);
		ASSERT_TRUE(server->running());
		ASSERT_EQ(std::system("openssl genpkey -algorithm ed25519 -out test.key 2>/dev/null && "
		                      "openssl pkey -in test.key -pubout -outform DER -out test.pub 2>/dev/null"),
		          0);
		const std::string der = readFile("test.pub");
		ASSERT_GE(der.size(), 32u);
		publicKey = hexOf(der.substr(der.size() - 32));
		writeFile("install/rova", "old executable");
		fs::permissions("install/rova", fs::perms(0755));
		settings.push_back(std::make_unique<ScopedConVar>("rova_update_host", server->root()));
		settings.push_back(std::make_unique<ScopedConVar>("rova_update_public_key", publicKey));
		settings.push_back(std::make_unique<ScopedConVar>("rova_version", 34.09f));
		settings.push_back(std::make_unique<ScopedConVar>("auto_update", 1.0f));
		settings.push_back(std::make_unique<ScopedConVar>("rova_debug", 0.0f));
		handler = std::make_unique<RovaUpdateHandler>();
		handler->setInstallFolder((dir / "install").string());
		handler->setExecutablePath((dir / "install" / "rova").string());
	}
	void TearDown() override {
		handler.reset();
		settings.clear();
		server.reset();
		fs::current_path(home);
		fs::remove_all(dir);
	}

	// The Ed25519 signature of the bytes, with the test key.
	std::string sign(const std::string &message) {
		writeFile("message.bin", message);
		if (std::system("openssl pkeyutl -sign -rawin -inkey test.key -in message.bin -out message.sig 2>/dev/null") != 0) return {};
		return readFile("message.sig");
	}
	// Publishes version 34.10 with this package, signed for its name unless told otherwise.
	void publish(const std::vector<Entry> &entries, const std::string &signedName = "velto-multiplayer-linux-v34.10.zip", bool slow = false) {
		const std::string zip = makeZip("package.zip", entries);
		server->serve("latest-version.txt", "34.10\n");
		server->serve("velto-multiplayer-linux-v34.10.zip", zip, slow);
		server->serve("velto-multiplayer-linux-v34.10.zip.sig", sign(signedName + "\n" + zip));
	}
	void runToEnd() {
		handler->checkForUpdates();
		handler->join();
	}
	fs::path install(const std::string &local = "") const { return dir / "install" / local; }

	HeadlessEngine headless;
	fs::path home, dir;
	std::unique_ptr<UpdateTestServer> server;
	std::string publicKey;
	std::vector<std::unique_ptr<ScopedConVar>> settings;
	std::unique_ptr<RovaUpdateHandler> handler;
};

const std::vector<Entry> GOOD_PACKAGE = {
    {"velto-v34.10/", ""},
    {"velto-v34.10/rova", "new executable"},
    {"velto-v34.10/marker.txt", "installed"},
    {"velto-v34.10/data/", ""},
    {"velto-v34.10/data/notes.txt", "notes"},
};

// ---- checking ---------------------------------------------------------------------------------------

TEST_F(RovaUpdateHandlerTest, TheVersionTextDecidesWhetherAPackageIsFetched) {
	struct Case {
		const char *text;
		float current;
		bool fetches;
		const char *line;
	};
	const Case cases[] = {
	    {"34.10\n", 34.09f, true, "Downloading latest update... (current v34.09, latest v34.10)"},
	    {"34.09", 34.09f, false, "We're already up to date (current v34.09, latest v34.09)"},
	    {"34.1", 34.1f, false, "We're already up to date"},  // the float 34.1 is below the double 34.1
	    {"33.5", 34.09f, false, "We're already up to date"},
	    {"", 34.09f, false, "Failed to check for updates :/"},
	    {"soon", 34.09f, false, "Failed to check for updates :/"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ScopedConVar version("rova_version", c.current);
		server->serve("latest-version.txt", c.text);
		fs::remove("requests.log");
		LogCapture log;
		runToEnd();
		EXPECT_TRUE(log.contains(c.line)) << log.text();
		const std::vector<std::string> asked = server->requests();
		const bool fetched = std::find(asked.begin(), asked.end(), "/velto-multiplayer-linux-v34.10.zip") != asked.end();
		EXPECT_EQ(fetched, c.fetches);
		if (!c.fetches) {
			EXPECT_EQ(handler->getStatus(), RovaUpdateHandler::STATUS_UP_TO_DATE);
		}
	}
}

TEST_F(RovaUpdateHandlerTest, WithoutAHostOrAKeyNothingRuns) {
	for (const char *setting : {"rova_update_host", "rova_update_public_key"}) {
		ScopedConVar empty(setting, "");
		LogCapture log;
		handler->checkForUpdates();
		EXPECT_FALSE(handler->isRunning());
		EXPECT_EQ(handler->getStatus(), RovaUpdateHandler::STATUS_UP_TO_DATE);
		EXPECT_TRUE(log.contains("not checking for updates")) << setting;
	}
	ScopedConVar plain("rova_update_host", "http://127.0.0.1:1/");
	handler->checkForUpdates();
	EXPECT_FALSE(handler->isRunning());
	EXPECT_TRUE(server->requests().empty());
}

// ---- installing -------------------------------------------------------------------------------------

TEST_F(RovaUpdateHandlerTest, ASignedPackageReplacesTheExecutableAndKeepsTheOldOne) {
	publish(GOOD_PACKAGE);
	runToEnd();
	ASSERT_EQ(handler->getStatus(), RovaUpdateHandler::STATUS_SUCCESS_INSTALLATION);
	EXPECT_EQ(readFile(install("rova")), "new executable");
	EXPECT_EQ(readFile(install("rova.old")), "old executable");
	EXPECT_EQ(fs::status(install("rova")).permissions() & fs::perms::all, fs::perms(0755));
	EXPECT_EQ(readFile(install("marker.txt")), "installed");
	EXPECT_EQ(readFile(install("data/notes.txt")), "notes");
	EXPECT_TRUE(fs::exists(install("update.zip")));
	EXPECT_FALSE(fs::exists(install(".update-staging")));
	EXPECT_FALSE(fs::exists(install(".update-backup")));
	EXPECT_EQ(handler->getRetries(), 0);
}

TEST_F(RovaUpdateHandlerTest, APackageThatDoesNotVerifyWritesNothing) {
	struct Case {
		const char *what;
		std::string signedName;
	};
	const Case cases[] = {{"an older version's name", "velto-multiplayer-linux-v34.09.zip"}, {"another key", ""}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		publish(GOOD_PACKAGE, c.signedName.empty() ? "velto-multiplayer-linux-v34.10.zip" : c.signedName);
		if (c.signedName.empty()) {
			ASSERT_EQ(std::system("openssl genpkey -algorithm ed25519 -out test.key 2>/dev/null"), 0);
			publish(GOOD_PACKAGE);
		}
		runToEnd();
		EXPECT_EQ(handler->getStatus(), RovaUpdateHandler::STATUS_ERROR);
		EXPECT_EQ(readFile(install("rova")), "old executable");
		EXPECT_FALSE(fs::exists(install("marker.txt")));
		EXPECT_FALSE(fs::exists(install("update.zip")));
		EXPECT_FALSE(fs::exists(install("rova.old")));
	}
}

TEST_F(RovaUpdateHandlerTest, ATooSmallDownloadIsTriedThreeMoreTimes) {
	server->serve("latest-version.txt", "34.10");
	server->serve("velto-multiplayer-linux-v34.10.zip", "x");
	LogCapture log;
	runToEnd();
	EXPECT_EQ(handler->getStatus(), RovaUpdateHandler::STATUS_ERROR);
	EXPECT_EQ(handler->getRetries(), 3);
	EXPECT_TRUE(log.contains("downloaded file is too small (1)"));
	EXPECT_TRUE(log.contains("RovaUpdateHandler::checkForUpdates() retry 3 ..."));
	EXPECT_FALSE(log.contains("retry 4"));
}

TEST_F(RovaUpdateHandlerTest, AnArchiveWithoutItsMainDirectoryFirstInstallsNothing) {
	publish({{"velto-v34.10/rova", "new executable"}, {"velto-v34.10/", ""}});
	LogCapture log;
	runToEnd();
	EXPECT_EQ(handler->getStatus(), RovaUpdateHandler::STATUS_ERROR);
	EXPECT_TRUE(log.contains("first index is not the main directory!"));
	EXPECT_EQ(readFile(install("rova")), "old executable");
	EXPECT_FALSE(fs::exists(install("rova.old")));
}

TEST_F(RovaUpdateHandlerTest, EntriesThatLeaveTheMainDirectoryOrAreLinksAreRefused) {
	fs::create_directories(install("cfg"));
	writeFile(install("cfg/rova.cfg"), "the player's settings");
	fs::create_directories(dir / "elsewhere");
	fs::create_directory_symlink(dir / "elsewhere", install("linked"));
	publish({
	    {"velto-v34.10/", ""},
	    {"velto-v34.10/../escape.txt", "out"},
	    {"velto-v34.10//tmp/absolute.txt", "out"},
	    {"velto-v34.10/back\\slash.txt", "out"},
	    {"velto-v34.10/C:drive.txt", "out"},
	    {"velto-v34.10/link", "/etc/passwd", true},
	    {"velto-v34.10/linked/through.txt", "out"},
	    {"other/outside.txt", "out"},
	    {"velto-v34.10/cfg/rova.cfg", "the package's settings"},
	    {"velto-v34.10/marker.txt", "installed"},
	});
	LogCapture log;
	runToEnd();
	ASSERT_EQ(handler->getStatus(), RovaUpdateHandler::STATUS_SUCCESS_INSTALLATION) << log.text();
	EXPECT_EQ(readFile(install("marker.txt")), "installed");
	for (const char *name : {"velto-v34.10/../escape.txt", "velto-v34.10//tmp/absolute.txt", "velto-v34.10/back\\slash.txt",
	                         "velto-v34.10/C:drive.txt", "velto-v34.10/link", "velto-v34.10/linked/through.txt", "other/outside.txt"})
		EXPECT_TRUE(log.contains(std::string("ignoring file \"") + name + "\" because it's not in the main dir!")) << name;
	EXPECT_TRUE(log.contains("Ignoring file \"velto-v34.10/cfg/rova.cfg\""));
	EXPECT_FALSE(fs::exists(dir / "escape.txt"));
	EXPECT_FALSE(fs::exists(install("link")));
	EXPECT_FALSE(fs::exists(dir / "elsewhere" / "through.txt"));
	EXPECT_EQ(readFile(install("cfg/rova.cfg")), "the player's settings");
	EXPECT_EQ(readFile(install("rova")), "old executable") << "the package has no executable of its own";
}

TEST_F(RovaUpdateHandlerTest, AFailureHalfwayThroughPutsEverythingBack) {
	writeFile(install("a.txt"), "old a");
	writeFile(install("sub"), "a file where the package has a folder");
	publish({
	    {"velto-v34.10/", ""},
	    {"velto-v34.10/rova", "new executable"},
	    {"velto-v34.10/a.txt", "new a"},
	    {"velto-v34.10/sub/x.txt", "cannot go here"},
	});
	LogCapture log;
	runToEnd();
	EXPECT_EQ(handler->getStatus(), RovaUpdateHandler::STATUS_ERROR);
	EXPECT_TRUE(log.contains("restoring!"));
	EXPECT_EQ(readFile(install("rova")), "old executable");
	EXPECT_EQ(readFile(install("a.txt")), "old a");
	EXPECT_EQ(readFile(install("sub")), "a file where the package has a folder");
	EXPECT_FALSE(fs::exists(install("rova.old")));
	EXPECT_FALSE(fs::exists(install(".update-staging")));
}

TEST_F(RovaUpdateHandlerTest, AnExecutableOutsideTheInstallationStopsTheInstall) {
	writeFile(dir / "rova-elsewhere", "old executable");
	handler->setExecutablePath((dir / "rova-elsewhere").string());
	publish(GOOD_PACKAGE);
	runToEnd();
	EXPECT_EQ(handler->getStatus(), RovaUpdateHandler::STATUS_ERROR);
	EXPECT_FALSE(fs::exists(install("marker.txt")));
	EXPECT_EQ(readFile(dir / "rova-elsewhere"), "old executable");
}

TEST_F(RovaUpdateHandlerTest, StoppingDuringTheDownloadEndsTheTransfer) {
	std::vector<Entry> big = GOOD_PACKAGE;
	std::string noise;
	for (int i = 0; i < 400000; i++) noise += static_cast<char>((i * 2654435761u) >> 24);
	big.push_back({"velto-v34.10/big.bin", noise});
	publish(big, "velto-multiplayer-linux-v34.10.zip", true);
	LogCapture log;
	handler->checkForUpdates();
	while (handler->isRunning() && handler->getStatus() != RovaUpdateHandler::STATUS_DOWNLOADING_UPDATE)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	handler->stop();
	handler->join();
	EXPECT_FALSE(handler->isRunning());
	EXPECT_TRUE(log.contains("NetworkHandler::httpDownload() cancelled"));
	EXPECT_FALSE(fs::exists(install("marker.txt")));
	EXPECT_NE(handler->getStatus(), RovaUpdateHandler::STATUS_SUCCESS_INSTALLATION);
}

// The package download refuses a body above its limit and ends when told to.
TEST_F(RovaUpdateHandlerTest, TheDownloadRefusesABodyAboveItsLimit) {
	server->serve("big.bin", std::string(10000, 'x'));
	NetworkHandler network;
	LogCapture log;
	EXPECT_TRUE(network.httpDownload((server->root() + "big.bin").c_str(), 5, 5, 1000, nullptr).empty());
	EXPECT_TRUE(log.contains("more than 1000 bytes"));
	EXPECT_EQ(network.httpDownload((server->root() + "big.bin").c_str(), 5, 5, 20000, nullptr).size(), 10000u);
	const std::atomic<bool> cancelled{true};
	EXPECT_TRUE(network.httpDownload((server->root() + "big.bin").c_str(), 5, 5, 0, &cancelled).empty());
	// Plain http is refused.
	EXPECT_TRUE(network.httpDownload(("http://127.0.0.1:1/big.bin"), 5, 5, 0, nullptr).empty());
}

TEST(RovaUpdateSignature, KeysParseFromHexAndOnlyTheirOwnSignaturesVerify) {
	uint8_t key[32];
	EXPECT_FALSE(Signature::parseEd25519PublicKey("", key));
	EXPECT_FALSE(Signature::parseEd25519PublicKey(std::string(63, 'a'), key));
	EXPECT_FALSE(Signature::parseEd25519PublicKey(std::string(64, 'g'), key));
	ASSERT_TRUE(Signature::parseEd25519PublicKey(std::string(64, 'A'), key));
	EXPECT_EQ(key[0], 0xaa);
	EXPECT_FALSE(Signature::verifyEd25519(key, "message", std::string(64, '\0')));
	EXPECT_FALSE(Signature::verifyEd25519(key, "message", "short"));
}

}  // namespace
