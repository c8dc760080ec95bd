// Atomic replacement of a user's file: every save of something the player would miss (databases,
// collections, the star cache, replays, the configuration, the stored login) goes through here,
// so that a crash, a power loss or a full disk mid-save leaves either the old file or the new
// one, never a mix. The POSIX side is in platform/PosixAtomicFile.cpp.
#pragma once

#include <cstddef>
#include <string>

namespace AtomicFile {

// Replaces the file at `path` with `size` bytes (creating it when missing). The bytes go to a
// temporary file beside the target; every write is checked, the file is synced, renamed over the
// target, and the folder is synced. On failure the old file stays byte for byte, the temporary is
// removed, one log line says why, and the answer is false. Safe to call from any thread, also for
// the same target (the last rename wins). `mode` is the new file's permission bits before the
// umask; a secret's file passes 0600, so that it is never readable by others, not even briefly.
bool replace(const std::string &path, const void *data, size_t size, unsigned mode = 0666);

}  // namespace AtomicFile
