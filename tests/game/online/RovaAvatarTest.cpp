// Avatars: the cached file's age, the download from the loopback avatar host and the failed list.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "online/ParloSession.h"
#include "online/RovaDownloads.h"
#include "online/RovaUsers.h"
#include "renderer/Image.h"
#include "support/LogCapture.h"
#include "support/ParloTestServer.h"
#include "support/ReadFile.h"
#include "support/RovaTestSupport.h"
#include "support/WorkFolder.h"
#include "ui/RovaUIAvatar.h"

namespace fs = std::filesystem;

namespace {

// Runs avatar loading and downloading against a loopback server, with cached files backdated to
// control their age. Downloads advance by polling: a test repeats drawAvatar or download_avatar
// through waitFor until a picture appears or the id is on the failed list. Each test names its
// work folder after itself and starts its own server and headless game. The age rule is also
// checked directly, without the fixture.
class RovaAvatarTest : public ::testing::Test {
protected:
	RovaAvatarTest() : folder(std::string("rova_avatar_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
		server = std::make_unique<ParloTestServer>();
		game = std::make_unique<RovaHeadless>();
		parlo.server = server->serverName().c_str();
	}
	~RovaAvatarTest() override {
		// Downloads stop first, while the game and the server they talk to still exist.
		shutdown_downloads();
		game.reset();
		server.reset();
	}

	// Polls once per 10 ms, for at most twenty seconds.
	static bool waitFor(const std::function<bool()> &condition) {
		// The condition runs again on each round, so it may also do the work that moves a download
		// forward. A timeout returns false rather than failing the test itself.
		for (int i = 0; i < 2000; i++) {
			if (condition()) return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}
	// An avatar file written `days` ago.
	static void writeAgedFile(int32_t userId, int days) {
		const std::string path = avatar_path(userId);
		fs::create_directories(fs::path(path).parent_path());
		// The temporary stream closes at the end of this statement, so the write is finished
		// before utime sets the age; a later write would make the file new again.
		std::ofstream(path) << "stale picture";
		const time_t then = time(nullptr) - static_cast<time_t>(days) * 24 * 3600;
		utimbuf times{then, then};
		// A failed ASSERT leaves only this helper, and the calling test goes on.
		ASSERT_EQ(utime(path.c_str(), &times), 0);
	}

	WorkFolder folder;
	LogCapture log;
	std::unique_ptr<ParloTestServer> server;
	std::unique_ptr<RovaHeadless> game;
};

TEST_F(RovaAvatarTest, AFreshFileLoadsAtOnceAndAStaleOneIsFetchedAgain) {
	ASSERT_TRUE(server->running());
	EXPECT_EQ(avatar_path(12), "./avatars/localhost_" + std::to_string(server->listeningPort()) + "/12");
	// Six and eight days lie on either side of the seven-day limit.
	writeAgedFile(12, 6);
	writeAgedFile(13, 8);

	RovaUIAvatar fresh(12, 0, 0, 64, 64);
	ASSERT_NE(fresh.avatar, nullptr);
	EXPECT_EQ(fresh.avatar->getFilePath(), avatar_path(12));

	RovaUIAvatar stale(13, 0, 0, 64, 64);
	EXPECT_EQ(stale.avatar, nullptr);
	stale.drawAvatar(nullptr, 1.0f);  // not on screen yet: no download
	EXPECT_EQ(download_thread_count(), 0u);
	stale.on_screen = true;
	EXPECT_TRUE(waitFor([&] {
		// One draw is not enough: the picture arrives over several, so each poll draws again.
		stale.drawAvatar(nullptr, 1.0f);
		return stale.avatar != nullptr;
	})) << log.text();
	const std::string bytes = readFile(avatar_path(13));
	// The PNG signature shows that the download replaced the "stale picture" text on disk.
	EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
	EXPECT_FALSE(avatar_download_failed(13));
}

TEST_F(RovaAvatarTest, IdZeroNeverDownloadsAndAFailedIdIsNotTriedAgain) {
	EXPECT_FALSE(download_avatar(0));
	EXPECT_EQ(download_thread_count(), 0u);

	// User 404 has no picture on the avatar host.
	EXPECT_TRUE(waitFor([] {
		download_avatar(404);
		return avatar_download_failed(404);
	}));
	EXPECT_FALSE(fs::exists(avatar_path(404)));
	RovaUIAvatar again(404, 0, 0, 64, 64);
	again.on_screen = true;
	// Thirty draws over about 300 ms give a wrongly started retry time to show itself.
	for (int i = 0; i < 30; i++) {
		again.drawAvatar(nullptr, 1.0f);
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	EXPECT_EQ(again.avatar, nullptr);
	float progress = 0.0f;
	int code = 0;
	// Nothing was queued for it: a poll of its URL starts from scratch.
	download("https://" + parlo_avatar_host() + "/404", &progress, nullptr, &code);
	EXPECT_EQ(progress, 0.0f);
}

TEST_F(RovaAvatarTest, AFailedWriteReportsNoFileAndListsTheId) {
	// A folder where the avatar file should go makes the write fail.
	fs::create_directories(avatar_path(21) + "/blocked");
	EXPECT_TRUE(waitFor([] {
		// Checked on every poll, so the call must not report a file even once before the id is
		// listed.
		EXPECT_FALSE(download_avatar(21));
		return avatar_download_failed(21);
	}));
}

TEST(AvatarAge, SevenCalendarDaysAreFresh) {
	const time_t now = time(nullptr);
	struct Case {
		// Fractions test close to the limit of 604800 seconds: 6.9 days is 596160 and 7.1 days is
		// 613440. Exactly seven days is not covered.
		double days;
		bool fresh;
	} cases[] = {{0, true}, {6, true}, {6.9, true}, {7.1, false}, {8, false}};
	for (const Case &c : cases)
		EXPECT_EQ(RovaUIAvatar::isFresh(now - static_cast<time_t>(c.days * 24 * 3600), now), c.fresh) << c.days;
}

}  // namespace
