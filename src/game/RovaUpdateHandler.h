// The self-updater: on a worker thread it fetches the version text from the update host, and when
// a newer version is published downloads its package with the package's signature, checks the
// signature and installs the package over the installation folder. The running executable moves
// aside to its path + ".old"; the player restarts the game to run the new one.
//
// Nothing happens until an https host (`rova_update_host`) and the Ed25519 public key of its
// packages (`rova_update_public_key`) are set. A package is unpacked into a staging folder first;
// only when every file is staged do the files move into place, each replaced file kept until all
// have moved, so a failure puts everything back.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "EngineString.h"

class RovaUpdateHandler {
public:
	enum STATUS : int {
		STATUS_UP_TO_DATE = 0,
		STATUS_CHECKING_FOR_UPDATE = 1,
		STATUS_DOWNLOADING_UPDATE = 2,
		STATUS_INSTALLING_UPDATE = 3,
		STATUS_SUCCESS_INSTALLATION = 4,
		STATUS_ERROR = 5,
	};

	// The largest package that is downloaded, and the most its files may unpack to.
	static constexpr size_t MAX_PACKAGE_BYTES = size_t{256} << 20;
	static constexpr uint64_t MAX_INSTALL_BYTES = uint64_t{1} << 30;
	static constexpr int MAX_RETRIES = 3;

	RovaUpdateHandler();
	// Stops a running worker and waits for it.
	~RovaUpdateHandler();
	RovaUpdateHandler(const RovaUpdateHandler &) = delete;
	RovaUpdateHandler &operator=(const RovaUpdateHandler &) = delete;

	// Starts one worker unless updates are off, the game runs in debug mode, the host or key is
	// missing, or a worker runs already.
	void checkForUpdates();
	// Tells the worker to give up: at its next step, or at once during a transfer.
	void stop();
	// Waits for a running worker to end.
	void join();

	STATUS getStatus() const { return status.load(); }
	int getRetries() const { return m_iRetries.load(); }
	bool isRunning() const { return m_bRunning.load(); }

	// The installation folder (the working directory) and the running executable; tests name
	// folders of their own.
	void setInstallFolder(const std::string &folder) { m_sInstallFolder = folder; }
	void setExecutablePath(const std::string &path) { m_sExecutablePath = path; }

	// The package name the host publishes for a version.
	static std::string getPackageName(float version);
	// Versions compare in hundredths.
	static bool isNewer(double latest, float current);

	// Unpacks a verified package (a zip whose first entry is its main directory) over the
	// installation folder; the status ends at 4 or 5.
	bool installUpdate(const std::string &package);

	std::atomic<STATUS> status{STATUS_UP_TO_DATE};

private:
	void run(std::string root, std::string publicKey);
	// One check, download, verification and install; false when a retry may help.
	bool runOnce(const std::string &root, const uint8_t *publicKey);

	std::thread m_thread;
	std::atomic<bool> m_bKill{false};
	std::atomic<bool> m_bRunning{false};
	std::atomic<int> m_iRetries{0};
	std::string m_sInstallFolder = ".";
	std::string m_sExecutablePath;  // empty: the environment's
};
