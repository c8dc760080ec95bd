// A beatmap library in a working folder of its own: the headless engine with real files, a song
// folder the test fills with small beatmap texts, and the notifications the library raised.
//
// Each test runs in an empty folder below the test working folder, which is also `rova_folder`,
// so "collections.db", "stars.cache" and "Songs/" are all its own; the folder is removed after.
#pragma once

#include <gtest/gtest.h>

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
#include "Md5.h"
#include "Timer.h"
#include "data/Packet.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "support/FolderEnvironment.h"
#include "support/HeadlessEngine.h"
#include "support/ReadFile.h"

class LibraryFixture : public ::testing::Test {
protected:
	struct Notification {
		std::string text;
		Color color;
		float duration;
	};

	void SetUp() override {
		home = std::filesystem::current_path();
		const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
		root = home / (std::string("library_") + info->test_suite_name() + "_" + info->name());
		std::filesystem::remove_all(root);
		std::filesystem::create_directories(root / "Songs");
		std::filesystem::current_path(root);

		oldFolder = rova_folder.getString().toUtf8();
		oldSubSongs = rova_folder_sub_songs.getString().toUtf8();
		rova_folder.setValue(EngineString((root.string() + "/").c_str()));
		rova_folder_sub_songs.setValue(EngineString("Songs/"));

		headless = std::make_unique<HeadlessEngine>(new FolderEnvironment());
		makeDatabase();
	}

	void TearDown() override {
		db.reset();
		headless.reset();
		rova_folder.setValue(EngineString(oldFolder.c_str()));
		rova_folder_sub_songs.setValue(EngineString(oldSubSongs.c_str()));
		std::filesystem::current_path(home);
		std::filesystem::remove_all(root);
	}

	// A new, empty library in place of the current one.
	void makeDatabase() {
		db.reset();
		notifications.clear();
		db = std::make_unique<RovaDatabase>(nullptr);
		db->setNotificationSink([this](const EngineString &text, Color color, float duration) {
			notifications.push_back({text.toUtf8(), color, duration});
		});
	}

	// Writes Songs/<folder>/<file> with a beatmap text made unique by its title; returns its MD5.
	std::string addMap(const std::string &folder, const std::string &file, const std::string &title, int mode = 0) {
		const std::string text = "rova file format v14\n\n[General]\nMode: " + std::to_string(mode) + "\n\n[Metadata]\nTitle:" + title +
		                         "\nVersion:" + file + "\n\n[TimingPoints]\n0,500\n";
		writeFile(root / "Songs" / folder / file, text);
		return md5(text);
	}

public:
	static void writeFile(const std::filesystem::path &path, const std::string &bytes) {
		std::filesystem::create_directories(path.parent_path());
		std::ofstream(path, std::ios::binary) << bytes;
	}

	// A Packet's written bytes as a file.
	static void writePacket(const std::filesystem::path &path, Packet &packet) {
		writeFile(path, std::string(reinterpret_cast<const char *>(packet.memory), packet.pos));
		std::free(packet.memory);
		packet = Packet();
	}

protected:
	// Runs a load on the loader threads and frames until it is finished.
	void runLoad() {
		db->load();
		frameUntilIdle();
	}

	void frameUntilIdle() {
		const double deadline = Timer::monotonicSeconds() + 20.0;
		while ((db->isLoading() || !db->isFinished()) && Timer::monotonicSeconds() < deadline) {
			headless->frame();
			db->update();
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		ASSERT_FALSE(db->isLoading());
		ASSERT_TRUE(db->isFinished());
	}

	std::filesystem::path home;
	std::filesystem::path root;
	std::unique_ptr<HeadlessEngine> headless;
	std::unique_ptr<RovaDatabase> db;
	std::vector<Notification> notifications;

private:
	std::string oldFolder;
	std::string oldSubSongs;
};
