// Records message boxes that must not block (tests, no display).
#include "MessageBoxSink.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace MessageBoxSink {

namespace {
// Collects message boxes in one process-wide list, with a single mutex around each access. Readers
// get a copy, so later records do not disturb them.
std::mutex g_lock;
std::vector<Box> g_boxes;
}  // namespace

bool isActive() {
	const char *value = std::getenv("ROVA_MESSAGEBOX_SINK");
	// A variable that is set but empty also counts as active.
	return value != nullptr && std::strcmp(value, "0") != 0;
}

void record(Kind kind, const std::string &title, const std::string &message) {
	std::lock_guard<std::mutex> guard(g_lock);
	g_boxes.push_back(Box{kind, title, message});
}

std::vector<Box> boxes() {
	std::lock_guard<std::mutex> guard(g_lock);
	return g_boxes;
}

void clear() {
	std::lock_guard<std::mutex> guard(g_lock);
	g_boxes.clear();
}

}  // namespace MessageBoxSink
