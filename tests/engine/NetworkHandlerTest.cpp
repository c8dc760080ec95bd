// HTTP requests against the loopback HTTPS server on 127.0.0.1: bodies, error statuses,
// redirects, broken transfers and the certificate and host checks.
#include "NetworkHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/LogCapture.h"
#include "support/ParloTestServer.h"

namespace {

namespace fs = std::filesystem;

class NetworkHandlerTest : public ::testing::Test {
protected:
	// Each test works in a folder of its own, since the bundle file is looked for in the working
	// directory and tests run in parallel. The loopback server writes its CA there.
	void SetUp() override {
		home = fs::current_path();
		dir = home / (std::string("net_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		fs::remove_all(dir);
		fs::create_directories(dir);
		fs::current_path(dir);
		server = std::make_unique<ParloTestServer>(".", 60);
		ASSERT_TRUE(server->running());
		port = server->listeningPort();
	}

	void TearDown() override {
		server.reset();
		fs::current_path(home);
		fs::remove_all(dir);
	}

	EngineString url(const std::string &path, const char *host = "127.0.0.1") const {
		return EngineString(("https://" + std::string(host) + ":" + std::to_string(port) + path).c_str());
	}

	fs::path home, dir;
	std::unique_ptr<ParloTestServer> server;
	int port = 0;
	NetworkHandler network;
};

std::string str(const EngineString &s) { return s.toUtf8(); }

std::string binaryBody() {
	std::string body;
	for (int r = 0; r < 4; r++)
		for (int i = 0; i < 256; i++) body.push_back(static_cast<char>(i));
	return body;
}

TEST_F(NetworkHandlerTest, GetsReturnEachTheirOwnBody) {
	EXPECT_EQ(str(network.httpGet(url("/hello"), 5, 5)), "hello w\xc3\xb6rld");
	EXPECT_EQ(str(network.httpGet(url("/other"), 5, 5)), "other body");
}

TEST_F(NetworkHandlerTest, ConcurrentRequestsKeepTheirBodiesApart) {
	std::string a, b;
	std::thread first([&] {
		for (int i = 0; i < 5; i++) a += str(network.httpGet(url("/hello"), 5, 5)) + ";";
	});
	std::thread second([&] {
		for (int i = 0; i < 5; i++) b += network.httpDownload(url("/other"), 5, 5) + ";";
	});
	first.join();
	second.join();
	EXPECT_EQ(a, "hello w\xc3\xb6rld;hello w\xc3\xb6rld;hello w\xc3\xb6rld;hello w\xc3\xb6rld;hello w\xc3\xb6rld;");
	EXPECT_EQ(b, "other body;other body;other body;other body;other body;");
}

TEST_F(NetworkHandlerTest, ErrorStatusGivesEmptyResultAndALogLine) {
	for (const char *path : {"/missing", "/broken"}) {
		LogCapture log;
		EXPECT_EQ(str(network.httpGet(url(path), 5, 5)), "") << path;
		EXPECT_TRUE(log.contains("Error while fetching " + str(url(path)) + ": HTTP status ")) << log.text();
		EXPECT_EQ(network.httpDownload(url(path), 5, 5), "") << path;
		EXPECT_TRUE(log.contains("NetworkHandler::httpDownload() error, HTTP status ")) << log.text();
	}
}

TEST_F(NetworkHandlerTest, OnlyDownloadsFollowRedirectsAndOnlyToHttps) {
	EXPECT_EQ(str(network.httpGet(url("/redirect"), 5, 5)), "moved");
	EXPECT_EQ(network.httpDownload(url("/redirect"), 5, 5), binaryBody());

	for (const char *path : {"/redirect-plain", "/loop"}) {
		LogCapture log;
		EXPECT_EQ(network.httpDownload(url(path), 5, 5), "") << path;
		EXPECT_TRUE(log.contains("NetworkHandler::httpDownload() error, code ")) << path;
	}
}

TEST_F(NetworkHandlerTest, BrokenTransfer) {
	// A download never hands out a partial file; a get returns what had arrived.
	LogCapture log;
	EXPECT_EQ(network.httpDownload(url("/halfway"), 5, 5), "");
	EXPECT_TRUE(log.contains("NetworkHandler::httpDownload() error, code 18!\n")) << log.text();
	EXPECT_EQ(str(network.httpGet(url("/halfway"), 5, 5)), std::string(1000, 'x'));
	EXPECT_TRUE(log.contains("Error while fetching " + str(url("/halfway")) + ": "));
}

TEST_F(NetworkHandlerTest, TotalTimeoutEndsTheTransfer) {
	const auto start = std::chrono::steady_clock::now();
	LogCapture log;
	EXPECT_EQ(network.httpDownload(url("/slow"), 1, 1), "");
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
	EXPECT_TRUE(log.contains("NetworkHandler::httpDownload() error, code 28!\n")) << log.text();
}

TEST_F(NetworkHandlerTest, CertificateAndHostAreAlwaysChecked) {
	// A certificate our CA signed, but for another name.
	server->fault("wrong_cert");
	EXPECT_EQ(network.httpDownload(url("/other"), 5, 5), "");
	server->fault("wrong_cert");
	EXPECT_EQ(str(network.httpGet(url("/other"), 5, 5)), "");

	// Without the bundle our CA is unknown to the system store: no insecure success.
	fs::remove("curl-ca-bundle.crt");
	LogCapture log;
	EXPECT_EQ(network.httpDownload(url("/other"), 5, 5), "");
	EXPECT_EQ(str(network.httpGet(url("/other"), 5, 5)), "");
	EXPECT_TRUE(log.contains("Error while fetching " + str(url("/other")) + ": "));
}

TEST_F(NetworkHandlerTest, BinaryDownloadKeepsEveryByte) {
	EXPECT_EQ(network.httpDownload(url("/binary"), 5, 5), binaryBody());
}

}  // namespace
