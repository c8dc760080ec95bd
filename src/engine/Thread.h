// A thread that starts at construction and is joined at destruction.
//
// The resource manager's loader threads run on it. A Thread is created, queried and destroyed by
// its owner thread. Destroying it blocks until the thread function has returned, so the owner
// must make the function return first (clear its running flag, release its lock).
#pragma once

#include <memory>

#include "BaseThread.h"

class Thread {
public:
	using ThreadFunction = void *(*)(void *);

	Thread(ThreadFunction threadFunction, void *data);
	~Thread();
	Thread(const Thread &) = delete;
	Thread &operator=(const Thread &) = delete;

	// False when the start failed.
	bool isReady() const { return thread != nullptr && thread->isReady(); }

private:
	std::unique_ptr<BaseThread> thread;
};
