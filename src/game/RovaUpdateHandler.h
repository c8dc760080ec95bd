// The self-updater: checks for, downloads and installs a new version on a worker thread.
// Stand-in until issue 61 builds it: it never checks and reports "up to date".
#pragma once

#include <atomic>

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

	void checkForUpdates() {}
	// Tells the worker to give up at its next check.
	void stop() {}

	STATUS getStatus() const { return status.load(); }

	std::atomic<STATUS> status{STATUS_UP_TO_DATE};
};
