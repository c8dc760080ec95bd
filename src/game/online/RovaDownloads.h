// Plain HTTPS downloads outside the packet channel, and beatmap sets unpacked from them.
//
// Callers never block: they call `download` with the same URL once per frame and read the
// progress until the body is there. Each host has one download thread working through its own
// queue, one transfer at a time, at most one start every 100 ms; different hosts download in
// parallel. `download_lock` guards the thread list, every queue and every request's results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

extern std::mutex download_lock;

constexpr size_t MAX_BEATMAPSET_BYTES = 256u * 1024 * 1024;
constexpr size_t MAX_AVATAR_BYTES = 2u * 1024 * 1024;

// Polled: queues the URL on its host's thread the first time, reports the progress (0 pending or
// size unknown, 0..1 running, 1 finished, -1 failed) and, once the transfer has ended, hands the
// body and the HTTP status over exactly once and forgets the request. A failed transfer is handed
// over with progress -1 (its status, 0 without one, and whatever arrived). `maxBytes` caps the
// body; a longer one fails. Only https URLs are fetched.
void download(const std::string &url, float *progress, std::vector<uint8_t> *data, int *responseCode,
              size_t maxBytes = MAX_BEATMAPSET_BYTES);

// Stops every download thread: running transfers are cancelled; the next request for a host
// starts a new thread.
void abort_downloads();
// abort_downloads, then waits for every thread to end (at shutdown).
void shutdown_downloads();
// The number of download threads still serving requests, for tests.
size_t download_thread_count();

// Polled: fetches the configured mirror's zip of the set and unpacks it into "./maps/<id>/".
// Progress 0..1 while downloading, 1 once the folder is there, -1 on any failure.
void download_beatmapset(uint32_t setId, float *progress);

// Removes the "./maps/<id>.part/" folders an interrupted extraction left behind.
void remove_partial_beatmapsets();

// ---- extraction, exposed for tests, the fuzz target and the benchmark ----------------------------

constexpr uint64_t MAX_BEATMAPSET_ENTRIES = 10000;
constexpr uint64_t MAX_BEATMAPSET_UNPACKED = 1024ull * 1024 * 1024;

// Whether an archive entry name stays inside the set folder: no ".." or empty component (with "/"
// and "\" both separators), no leading separator, no drive prefix, no control characters. A
// single trailing "/" (a folder entry) is allowed.
bool is_safe_entry_name(const std::string &name);

// Unpacks a zip held in memory into `folder` (made when missing; it should be new and empty).
// Regular files with safe names are written, folders made on the way; other entries are skipped.
// False, with one log line, when the data is not a zip, has no entries, exceeds the entry or size
// limits or a file cannot be written; the folder's contents are then incomplete.
bool extract_beatmapset_zip(const uint8_t *data, size_t size, const std::string &folder);
