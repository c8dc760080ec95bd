// Thread front end: picks the platform's threads.
#include "Thread.h"

#include "ConVar.h"
#include "platform/PosixThread.h"

// Kept for configuration files that set it; nothing reads it.
ConVar debug_thread("debug_thread", false, FCVAR_NONE);

Thread::Thread(ThreadFunction threadFunction, void *data) {
	thread = std::make_unique<PosixThread>(threadFunction, data);
}

Thread::~Thread() = default;
