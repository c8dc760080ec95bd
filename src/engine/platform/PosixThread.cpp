// POSIX thread start and join.
#include "PosixThread.h"

#include "Engine.h"

// Starts a thread on construction and joins it on destruction, with ready set only if there is a
// thread to join.
PosixThread::PosixThread(ThreadFunction threadFunction, void *data, CreateFunction create) {
	const int result = create(&thread, nullptr, threadFunction, data);
	if (result != 0) {
		Engine::debugLog("PosixThread Error: pthread_create() returned %i!\n", result);
		return;
	}
	ready = true;
}

PosixThread::~PosixThread() {
	if (!ready)
		return;
	ready = false;
	pthread_join(thread, nullptr);
}
