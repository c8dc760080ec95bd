// HTTP requests against an HTTPS server of the test's own on 127.0.0.1: bodies, error statuses,
// redirects, broken transfers and the certificate and host checks.
#include "NetworkHandler.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/LogCapture.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

// Serves a few fixed paths over TLS and ends itself after a minute whatever happens.
const char *SERVER_SCRIPT = R"PY(
import http.server, os, ssl, sys, threading, time
threading.Timer(60, lambda: os._exit(0)).start()

class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def reply(self, code, body, headers=()):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        base = "https://127.0.0.1:%d" % self.server.server_port
        p = self.path
        if p == "/hello": self.reply(200, "hello w\xc3\xb6rld".encode("latin-1"))
        elif p == "/other": self.reply(200, b"other body")
        elif p == "/binary": self.reply(200, bytes(range(256)) * 4)
        elif p == "/missing": self.reply(404, b"<html>error page</html>")
        elif p == "/broken": self.reply(500, b"<html>server error</html>")
        elif p == "/redirect": self.reply(302, b"moved", [("Location", base + "/binary")])
        elif p == "/redirect-plain": self.reply(302, b"moved", [("Location", "http://127.0.0.1:%d/binary" % self.server.server_port)])
        elif p == "/loop": self.reply(302, b"again", [("Location", base + "/loop")])
        elif p == "/halfway":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            self.close_connection = True
        elif p == "/slow":
            time.sleep(4)
            self.reply(200, b"late")
        else: self.reply(200, b"?")

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain("server.crt", "server.key")
server.socket = context.wrap_socket(server.socket, server_side=True)
with open("port.tmp", "w") as f:
    f.write(str(server.server_port))
os.rename("port.tmp", "port")
server.serve_forever()
)PY";

int run(const std::string &command) { return std::system(command.c_str()); }

class NetworkHandlerTest : public ::testing::Test {
protected:
	// Each test works in a folder of its own, since the bundle file is looked for in the working
	// directory and tests run in parallel.
	void SetUp() override {
		home = fs::current_path();
		dir = home / (std::string("net_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		fs::remove_all(dir);
		fs::create_directories(dir);
		fs::current_path(dir);

		// A CA of our own and a server certificate for 127.0.0.1 only.
		const char *openssl =
		    "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=TestCA "
		    "-keyout ca.key -out ca.crt >/dev/null 2>&1 && "
		    "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 "
		    "-keyout server.key -out server.csr >/dev/null 2>&1 && "
		    "printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && "
		    "openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 1 -extfile ext.cnf "
		    "-out server.crt >/dev/null 2>&1";
		ASSERT_EQ(run(openssl), 0);
		fs::copy_file("ca.crt", "curl-ca-bundle.crt");
		std::ofstream("server.py") << SERVER_SCRIPT;

		char *argv[] = {const_cast<char *>("python3"), const_cast<char *>("server.py"), nullptr};
		ASSERT_EQ(posix_spawnp(&serverPid, "python3", nullptr, nullptr, argv, environ), 0);

		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
		while (!fs::exists("port") && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
		std::ifstream portFile("port");
		ASSERT_TRUE(portFile >> port);
	}

	void TearDown() override {
		if (serverPid > 0) {
			kill(serverPid, SIGTERM);
			waitpid(serverPid, nullptr, 0);
		}
		fs::current_path(home);
		fs::remove_all(dir);
	}

	EngineString url(const std::string &path, const char *host = "127.0.0.1") const {
		return EngineString(("https://" + std::string(host) + ":" + std::to_string(port) + path).c_str());
	}

	fs::path home, dir;
	pid_t serverPid = -1;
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
	// The certificate names 127.0.0.1 only.
	EXPECT_EQ(network.httpDownload(url("/other", "localhost"), 5, 5), "");
	EXPECT_EQ(str(network.httpGet(url("/other", "localhost"), 5, 5)), "");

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
