// POSIX threads behind Thread.
#pragma once

#include <pthread.h>

#include "BaseThread.h"

class PosixThread : public BaseThread {
public:
	using ThreadFunction = void *(*)(void *);
	using CreateFunction = int (*)(pthread_t *, const pthread_attr_t *, ThreadFunction, void *);

	// Starts the thread at once with default attributes. The create function is a seam for
	// tests that need a start to fail.
	PosixThread(ThreadFunction threadFunction, void *data, CreateFunction create = &pthread_create);
	// Joins the thread when it was started.
	~PosixThread() override;

	bool isReady() const override { return ready; }

private:
	pthread_t thread{};
	bool ready = false;
};
