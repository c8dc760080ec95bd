// Threads start at construction, report readiness and are joined on destruction.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "ConVar.h"
#include "Thread.h"
#include "platform/PosixThread.h"
#include "support/LogCapture.h"

namespace {

void *setFlag(void *data) {
	static_cast<std::atomic<int> *>(data)->store(42);
	return nullptr;
}

int failingCreate(pthread_t *, const pthread_attr_t *, PosixThread::ThreadFunction, void *) { return EAGAIN; }

}  // namespace

TEST(Thread, RunsTheFunctionAndDestructionWaitsForIt) {
	std::atomic<int> flag{0};
	{
		Thread thread(&setFlag, &flag);
		EXPECT_TRUE(thread.isReady());
	}
	// Destruction joined the thread, so its write is visible now.
	EXPECT_EQ(flag.load(), 42);
	EXPECT_NE(convar->getConVarByName("debug_thread", false), nullptr);
}

TEST(Thread, FailedStartIsNotReadyLogsAndIsNotJoined) {
	LogCapture log;
	std::atomic<int> flag{0};
	{
		PosixThread thread(&setFlag, &flag, &failingCreate);
		EXPECT_FALSE(thread.isReady());
		// Leaving the scope must not join the never-started handle.
	}
	EXPECT_EQ(flag.load(), 0);
	EXPECT_TRUE(log.contains("PosixThread Error: pthread_create() returned 11!\n")) << log.text();
}
