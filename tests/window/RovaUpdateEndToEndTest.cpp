// The self-updater in the real game: a copy of the game runs from an installation folder of its
// own whose cfg/rova.cfg names a loopback HTTPS host of ours and a test key. The host publishes
// version 34.10 as a package signed with that key, holding a new executable (the game itself) and
// a marker file. The game installs it at start, keeps the old executable as "rova.old", and the
// new executable starts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/GameProcess.h"
#include "support/PrivateXServer.h"
#include "support/ReadFile.h"
#include "support/UpdateTestServer.h"

namespace {

namespace fs = std::filesystem;

std::string hexOf(const std::string &bytes) {
	static const char HEX[] = "0123456789abcdef";
	std::string out;
	for (unsigned char c : bytes) out += std::string{HEX[c >> 4], HEX[c & 0xf]};
	return out;
}

}  // namespace

TEST(RovaUpdateEndToEnd, TheGameInstallsASignedPackageAndTheNewExecutableStarts) {
	const fs::path home = fs::current_path();
	const fs::path folder = home / "update_end_to_end";
	fs::remove_all(folder);
	fs::create_directories(folder);
	ASSERT_EQ(access(GameProcess::BINARY, X_OK), 0) << "build the game first";

	// The package: its main directory, the new executable and a marker.
	const fs::path zipPath = folder / "package.zip";
	{
		int error = 0;
		zip_t *archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
		ASSERT_NE(archive, nullptr);
		zip_dir_add(archive, "velto-v34.10", ZIP_FL_ENC_RAW);
		zip_source_t *binary = zip_source_file(archive, fs::absolute(GameProcess::BINARY).c_str(), 0, -1);
		const zip_int64_t index = zip_file_add(archive, "velto-v34.10/rova", binary, ZIP_FL_ENC_RAW);
		zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, (S_IFREG | 0755u) << 16);
		static const char marker[] = "installed by the updater";
		zip_file_add(archive, "velto-v34.10/marker.txt", zip_source_buffer(archive, marker, sizeof(marker) - 1, 0), ZIP_FL_ENC_RAW);
		ASSERT_EQ(zip_close(archive), 0);
	}
	const std::string name = "velto-multiplayer-linux-v34.10.zip";
	const std::string package = readFile(zipPath);

	UpdateTestServer server(folder.string());
	ASSERT_TRUE(server.running());
	const std::string run = "cd " + folder.string() + " && ";
	ASSERT_EQ(std::system((run + "openssl genpkey -algorithm ed25519 -out test.key 2>/dev/null && "
	                             "openssl pkey -in test.key -pubout -outform DER -out test.pub 2>/dev/null")
	                          .c_str()),
	          0);
	{
		std::ofstream message(folder / "message.bin", std::ios::binary);
		message << name << "\n" << package;
	}
	ASSERT_EQ(std::system((run + "openssl pkeyutl -sign -rawin -inkey test.key -in message.bin -out message.sig 2>/dev/null").c_str()), 0);
	server.serve("latest-version.txt", "34.10\n");
	server.serve(name, package);
	server.serve(name + ".sig", readFile(folder / "message.sig"));
	const std::string der = readFile(folder / "test.pub");
	ASSERT_GE(der.size(), 32u);
	std::ofstream(folder / "rova.cfg") << "rova_update_host " << server.root() << "\nrova_update_public_key " << hexOf(der.substr(der.size() - 32))
	                                   << "\n";

	PrivateXServer xserver;
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();
	GameProcess game("rova-update-end-to-end.log", "",
	                 {(folder / "curl-ca-bundle.crt").string() + ":curl-ca-bundle.crt", (folder / "rova.cfg").string() + ":cfg/rova.cfg"},
	                 GameProcess::Library::EMPTY, true);
	ASSERT_TRUE(game.isRunning());
	ASSERT_TRUE(game.waitForOutput("RovaUpdateHandler: update installed, a restart runs the new version.", GameProcess::STARTUP_MS)) << game.output();
	const fs::path install = game.workingFolder();
	EXPECT_EQ(readFile(install / "marker.txt"), "installed by the updater");
	EXPECT_TRUE(fs::exists(install / "rova.old"));
	EXPECT_EQ(fs::file_size(install / "rova"), fs::file_size(GameProcess::BINARY));
	EXPECT_EQ(fs::status(install / "rova").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
	const int status = game.terminate();
	ASSERT_NE(status, -1);
	EXPECT_TRUE(WIFEXITED(status));

	// The new executable starts; it finds itself up to date only by its version, so it checks again
	// and installs the same package once more, which is harmless here.
	ASSERT_TRUE(game.startAgain("rova-update-end-to-end-2.log"));
	EXPECT_TRUE(game.waitForOutput("Engine: Loading app done.", GameProcess::STARTUP_MS)) << game.output();
	game.terminate();
	fs::remove_all(folder);
}
