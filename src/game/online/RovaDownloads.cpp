// The download threads and the beatmap-set extraction.
//
// Threads are kept in one list for their whole life: `running` marks the ones that still take
// requests, `finished` the ones whose loop has ended, which the next `download` call joins and
// drops. Transfers run without the lock; the lock is taken for each progress update.
#include "online/RovaDownloads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

#include "ConVar.h"
#include "Engine.h"
#include "online/ParloSession.h"
#include "platform/CurlTransfer.h"

// Fetches files over HTTPS in the background and unpacks beatmap sets into ./maps. Callers poll: a
// first `download` call queues the URL on a worker thread kept for its host, later calls copy out
// the progress, and the call that finds the request done takes the bytes and removes it.
// `download_beatmapset` sits on top of this and, once the bytes arrive, extracts them in the
// calling thread into a ".part" folder that is renamed when complete. The thread list, the queues
// and the request fields are shared under one mutex.
extern ConVar beatmap_mirror;

ConVar mp_download_stall_seconds("mp_download_stall_seconds", 30, FCVAR_NONE,
                                 "seconds a download may stay below 1 KiB/s before it is abandoned");

// Not recursive, and the progress callback takes it, so it must not be held across a transfer or
// while joining a thread that may still be transferring.
std::mutex download_lock;

namespace {

constexpr int PICK_INTERVAL_MS = 100;
constexpr int RATE_LIMIT_WAIT_MS = 5000;
constexpr int MAX_RATE_LIMIT_RETRIES = 5;
constexpr long SLOW_BYTES_PER_SECOND = 1024;
constexpr int CONNECT_TIMEOUT = 10;
constexpr int TRANSFER_TIMEOUT = 30 * 60;

// State of one queued URL. `progress` is 0 while waiting, up to 0.999 during the transfer, 1 when
// a reply is complete and -1 on failure. `response_code` stays 0 for callers until `done` is set,
// because both change under the same lock.
struct DownloadRequest {
	std::string url;
	size_t maxBytes = 0;
	long stallSeconds = 0;
	std::vector<uint8_t> data;
	float progress = 0.0f;
	int response_code = 0;
	int rate_limited = 0;  // 429 answers so far
	bool done = false;     // finished or failed: ready to be handed over
};

// Worker for one host. Its loop holds a raw pointer to this object, so the object may be destroyed
// only after the thread is joined.
struct DownloadThread {
	std::atomic<bool> running{true};
	std::atomic<bool> finished{false};
	std::thread thread;
	std::string host;
	std::vector<std::unique_ptr<DownloadRequest>> queue;
};

std::vector<std::unique_ptr<DownloadThread>> threads;

// The host part of an http(s) URL ("host" or "host:port"); empty when there is none.
std::string url_host(const std::string &url) {
	const size_t scheme = url.find("://");
	if (scheme == std::string::npos || scheme == 0) return std::string();
	const size_t start = scheme + 3;
	size_t end = url.find_first_of("/?#", start);
	if (end == std::string::npos) end = url.size();
	std::string authority = url.substr(start, end - start);
	const size_t at = authority.rfind('@');
	if (at != std::string::npos) authority.erase(0, at + 1);
	return authority;
}

// Sleeps in short steps, returning early once the thread is stopped.
void sleep_while_running(DownloadThread *self, int milliseconds) {
	// Steps of 10 ms bound how long a stop has to wait, even during the 5 second rate limit pause.
	for (int slept = 0; slept < milliseconds && self->running; slept += 10)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void download_thread_main(DownloadThread *self) {
	const std::string userAgent = parlo.download_user_agent.toUtf8();
	// Set by the progress callback once the thread is stopped. It is not reset, since `running`
	// does not go back to true.
	std::atomic<bool> cancel{false};
	while (self->running) {
		sleep_while_running(self, PICK_INTERVAL_MS);
		if (!self->running) break;

		DownloadRequest *picked = nullptr;
		CurlTransfer::Request request;
		{
			std::lock_guard<std::mutex> lock(download_lock);
			// Takes the oldest waiting request. A host's requests therefore run one after another.
			for (auto &candidate : self->queue) {
				if (!candidate->done && candidate->progress == 0.0f) {
					// The raw pointer stays valid without the lock: a growing queue moves the
					// unique_ptrs but not the requests, and `download` erases only those marked
					// done, which this thread alone does.
					picked = candidate.get();
					request.url = candidate->url;
					request.maxBytes = candidate->maxBytes;
					request.lowSpeedSeconds = candidate->stallSeconds;
					break;
				}
			}
		}
		if (picked == nullptr) continue;

		Engine::debugLog("Downloading %s\n", request.url.c_str());
		request.httpsOnly = true;
		request.followRedirects = true;
		request.userAgent = userAgent;
		request.timeout = TRANSFER_TIMEOUT;
		request.connectTimeout = CONNECT_TIMEOUT;
		request.lowSpeedBytes = SLOW_BYTES_PER_SECOND;
		request.cancel = &cancel;
		request.onProgress = [self, picked, &cancel](size_t total, size_t received) {
			if (!self->running) cancel = true;
			std::lock_guard<std::mutex> lock(download_lock);
			// An unknown total leaves progress at 0. That cannot get the request picked twice,
			// because the thread that picks is busy with this transfer.
			if (total == 0)
				picked->progress = 0.0f;
			else if (received > 0)
				picked->progress = std::min(static_cast<float>(received) / static_cast<float>(total), 0.999f);
		};
		CurlTransfer::Result result = CurlTransfer::perform(request);

		bool rateLimited = false;
		{
			std::lock_guard<std::mutex> lock(download_lock);
			// A request waiting out a rate limit keeps code 0, so that it is not handed over.
			picked->response_code = static_cast<int>(result.status);
			if (!result.started || result.code != 0) {
				Engine::debugLog("Failed to download %s: %s\n", request.url.c_str(),
				                 !result.started ? "no transfer handle" : result.tooLarge ? "reply too large" : result.error.c_str());
				picked->data.assign(result.body.begin(), result.body.end());
				picked->progress = -1.0f;
				// The lock is still held here, so a caller sees the data, the code and the done
				// flag change together.
				picked->done = true;
			} else if (result.status == 429 && picked->rate_limited < MAX_RATE_LIMIT_RETRIES) {
				picked->rate_limited++;
				picked->response_code = 0;
				picked->progress = 0.0f;  // tried again after the pause
				rateLimited = true;
			} else if (result.status == 429) {
				Engine::debugLog("Failed to download %s: still rate limited\n", request.url.c_str());
				picked->progress = -1.0f;
				picked->done = true;
			} else {
				// Other HTTP statuses, such as 404, also count as complete with progress 1; the
				// caller has to check the response code.
				picked->data.assign(result.body.begin(), result.body.end());
				picked->progress = 1.0f;
				picked->done = true;
			}
		}
		if (rateLimited) sleep_while_running(self, RATE_LIMIT_WAIT_MS);
	}
	// Must stay the last statement. The reaper joins while holding download_lock, which would
	// deadlock if this thread could still ask for that lock after setting the flag.
	self->finished = true;
}

// Joins and drops the threads whose loop has ended. Under download_lock.
void reap_finished_threads() {
	for (auto it = threads.begin(); it != threads.end();) {
		if ((*it)->finished) {
			if ((*it)->thread.joinable()) (*it)->thread.join();
			it = threads.erase(it);
		} else {
			++it;
		}
	}
}

}  // namespace

// Meant to be called repeatedly with the same URL until progress is 1 or -1. The finishing call
// removes the request, so one more call starts the download anew. A URL without a host fails at
// once, and a null `data` discards the body.
void download(const std::string &url, float *progress, std::vector<uint8_t> *data, int *responseCode, size_t maxBytes) {
	const std::string host = url_host(url);
	if (host.empty()) {
		*progress = -1.0f;
		return;
	}

	std::lock_guard<std::mutex> lock(download_lock);
	reap_finished_threads();
	DownloadThread *owner = nullptr;
	// Stopped threads are passed over, so a download requested after an abort gets a new thread
	// even while the old one for that host is winding down.
	for (auto &thread : threads)
		if (thread->running && thread->host == host) owner = thread.get();
	if (owner == nullptr) {
		auto created = std::make_unique<DownloadThread>();
		created->host = host;
		try {
			// The thread gets the address of the heap object, which stays the same when the
			// unique_ptr moves into the list. If the start fails nothing is stored, and a later
			// call can try again.
			created->thread = std::thread(download_thread_main, created.get());
		} catch (const std::system_error &error) {
			Engine::debugLog("Failed to start download thread: %s\n", error.what());
			*progress = -1.0f;
			return;
		}
		owner = created.get();
		threads.push_back(std::move(created));
	}

	// The URL is the key: a repeated call joins the request already queued, and its own `maxBytes`
	// is ignored.
	auto found = std::find_if(owner->queue.begin(), owner->queue.end(), [&](const auto &request) { return request->url == url; });
	if (found == owner->queue.end()) {
		auto request = std::make_unique<DownloadRequest>();
		request->url = url;
		request->maxBytes = maxBytes;
		// Read when the request is queued, so a changed setting affects later requests. Values
		// below 1 become 1 second.
		request->stallSeconds = std::max(1, mp_download_stall_seconds.getInt());
		owner->queue.push_back(std::move(request));
		*progress = 0.0f;
		return;
	}

	DownloadRequest *request = found->get();
	*progress = request->progress;
	*responseCode = request->response_code;
	if (request->done) {
		if (data != nullptr) *data = std::move(request->data);
		owner->queue.erase(found);
	}
}

// Returns without waiting. The stopped threads stay in the list with their queues until a later
// `download` call or the shutdown joins them, and their unfinished requests are dropped then.
void abort_downloads() {
	std::lock_guard<std::mutex> lock(download_lock);
	for (auto &thread : threads) thread->running = false;
}

void shutdown_downloads() {
	std::vector<std::unique_ptr<DownloadThread>> ending;
	{
		std::lock_guard<std::mutex> lock(download_lock);
		for (auto &thread : threads) thread->running = false;
		// Empties the shared list under the lock, so the threads can be joined from the local list
		// while they still take the lock themselves.
		ending.swap(threads);
	}
	// The transfers see the stop at their next progress callback; joined without the lock, which
	// those callbacks take.
	for (auto &thread : ending)
		if (thread->thread.joinable()) thread->thread.join();
}

// Counts idle threads too, since a worker keeps running with an empty queue; stopped ones that are
// still finishing are left out.
size_t download_thread_count() {
	std::lock_guard<std::mutex> lock(download_lock);
	size_t count = 0;
	for (auto &thread : threads)
		if (thread->running) count++;
	return count;
}

// ---- beatmap sets -------------------------------------------------------------------------------------

namespace {

void remove_folder(const std::string &path) {
	std::error_code error;
	// The error_code overload does not throw, and a failed removal is ignored here.
	std::filesystem::remove_all(path, error);
}

bool is_folder(const std::string &path) {
	struct stat info;
	// lstat looks at the link itself, so a link that points to a folder does not count as one.
	return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes the folder when missing; an existing one must be a real folder, not a link.
bool make_folder(const std::string &path) {
	if (::mkdir(path.c_str(), 0755) == 0) return true;
	return errno == EEXIST && is_folder(path);
}

bool is_symlink_entry(zip_t *archive, zip_uint64_t index) {
	zip_uint8_t system = 0;
	zip_uint32_t attributes = 0;
	if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
	// For entries made on Unix the file mode is in the upper 16 bits: 0xA1FF0000 gives 0xA1FF,
	// whose type bits 0xA000 mean a symbolic link. Unreadable attributes count as no link.
	return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

std::vector<std::string> split_components(const std::string &name) {
	std::vector<std::string> components;
	std::string current;
	for (char c : name) {
		// A backslash separates as well, so "..\x" yields a ".." component that the name check can
		// see. The check and the path building both use this split and must agree.
		if (c == '/' || c == '\\') {
			components.push_back(current);
			current.clear();
		} else {
			current += c;
		}
	}
	components.push_back(current);
	return components;
}

// Writes one entry to a new file, counting its bytes against the set's total.
bool write_entry(zip_t *archive, zip_uint64_t index, const std::string &path, uint64_t declared, uint64_t &written) {
	zip_file_t *file = zip_fopen_index(archive, index, 0);
	if (file == nullptr) {
		Engine::debugLog("Failed to read %s from the beatmapset: %s\n", path.c_str(), zip_strerror(archive));
		return false;
	}
	// O_EXCL refuses an existing path, so an archive with the same file name twice fails as a
	// whole.
	const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
	if (fd < 0) {
		Engine::debugLog("Failed to create %s: %s\n", path.c_str(), std::strerror(errno));
		zip_fclose(file);
		return false;
	}
	bool ok = true;
	uint64_t entryBytes = 0;
	static thread_local std::vector<char> buffer(256 * 1024);
	for (;;) {
		const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
		if (got < 0) {
			Engine::debugLog("Failed to read %s from the beatmapset: %s\n", path.c_str(), zip_file_strerror(file));
			ok = false;
			break;
		}
		if (got == 0) break;
		entryBytes += static_cast<uint64_t>(got);
		written += static_cast<uint64_t>(got);
		// Checked before the write, so bytes beyond either limit do not reach the disk. `written`
		// runs on across the entries of the set, while `entryBytes` starts at 0 for this one.
		if (entryBytes > declared || written > MAX_BEATMAPSET_UNPACKED) {
			Engine::debugLog("Beatmapset entry %s is larger than declared or the set too large\n", path.c_str());
			ok = false;
			break;
		}
		const char *cursor = buffer.data();
		size_t left = static_cast<size_t>(got);
		while (left > 0) {
			// write may take fewer bytes than asked, so the loop moves on by what was taken, and
			// it retries after a signal.
			const ssize_t put = ::write(fd, cursor, left);
			if (put < 0 && errno == EINTR) continue;
			if (put <= 0) {
				Engine::debugLog("Failed to write %s: %s\n", path.c_str(), std::strerror(errno));
				ok = false;
				break;
			}
			cursor += put;
			left -= static_cast<size_t>(put);
		}
		if (!ok) break;
	}
	zip_fclose(file);
	// Some file systems report a failed write only at close, so that counts as a failure too.
	if (::close(fd) != 0) ok = false;
	return ok;
}

}  // namespace

bool is_safe_entry_name(const std::string &name) {
	if (name.empty()) return false;
	for (unsigned char c : name)
		if (c < 0x20 || c == 0x7F) return false;
	if (name[0] == '/' || name[0] == '\\') return false;
	if (name.size() >= 2 && name[1] == ':') return false;
	std::vector<std::string> components = split_components(name);
	// One trailing '/' is allowed: "a/b/" splits into "a", "b" and "", and the last is dropped.
	// "a//b" still fails on its empty middle component.
	if (components.size() > 1 && components.back().empty() && name.back() == '/') components.pop_back();
	for (const std::string &component : components)
		if (component.empty() || component == "..") return false;
	return true;
}

// Unpacks into `folder`, creating it when missing, though not its parent. Unsuitable names and
// links are skipped, but a read, write or size error ends the run with false and leaves the files
// written so far for the caller to remove.
bool extract_beatmapset_zip(const uint8_t *data, size_t size, const std::string &folder) {
	zip_error_t error;
	zip_error_init(&error);
	// The 0 leaves the buffer with the caller, so `data` must outlive the archive.
	zip_source_t *source = zip_source_buffer_create(data, size, 0, &error);
	zip_t *archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
	if (archive == nullptr) {
		Engine::debugLog("Failed to open .rvz file\n");
		// A successful open hands the source to the archive; after a failed one it still has to be
		// freed here.
		if (source != nullptr) zip_source_free(source);
		zip_error_fini(&error);
		return false;
	}
	zip_error_fini(&error);

	const zip_int64_t count = zip_get_num_entries(archive, 0);
	bool ok = true;
	if (count <= 0) {
		Engine::debugLog(".rvz file is empty!\n");
		ok = false;
	} else if (static_cast<uint64_t>(count) > MAX_BEATMAPSET_ENTRIES) {
		Engine::debugLog("Beatmapset has too many files (%lld)\n", static_cast<long long>(count));
		ok = false;
	}

	// The declared sizes first, so that an oversized set writes nothing.
	uint64_t declared = 0;
	for (zip_int64_t i = 0; ok && i < count; i++) {
		zip_stat_t stat;
		if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0)
			declared += std::min<uint64_t>(stat.size, MAX_BEATMAPSET_UNPACKED + 1);
		if (declared > MAX_BEATMAPSET_UNPACKED) {
			Engine::debugLog("Beatmapset is too large unpacked\n");
			ok = false;
		}
	}
	if (ok && !make_folder(folder)) {
		Engine::debugLog("Failed to create %s\n", folder.c_str());
		ok = false;
	}

	uint64_t written = 0;
	for (zip_int64_t i = 0; ok && i < count; i++) {
		const zip_uint64_t index = static_cast<zip_uint64_t>(i);
		zip_stat_t stat;
		if (zip_stat_index(archive, index, ZIP_FL_ENC_RAW, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) continue;
		const std::string name = stat.name;
		// Folders are created from the paths of the files inside them, so an empty folder in the
		// archive does not appear on disk.
		if (name.empty() || name.back() == '/' || name.back() == '\\') continue;  // a folder entry
		if (!is_safe_entry_name(name)) {
			Engine::debugLog("Skipping beatmapset entry with an unsafe name\n");
			continue;
		}
		if (is_symlink_entry(archive, index)) {
			Engine::debugLog("Skipping link %s in the beatmapset\n", name.c_str());
			continue;
		}
		const std::vector<std::string> components = split_components(name);
		std::string path = folder;
		for (size_t c = 0; ok && c + 1 < components.size(); c++) {
			path += "/" + components[c];
			if (!make_folder(path)) {
				Engine::debugLog("Failed to create %s\n", path.c_str());
				ok = false;
			}
		}
		if (!ok) break;
		path += "/" + components.back();
		// Without a stated size the limit is 0, so such an entry passes only if it is empty.
		const uint64_t entrySize = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
		ok = write_entry(archive, index, path, entrySize, written);
	}
	// Closes the archive without writing anything back and frees its source.
	zip_discard(archive);
	return ok;
}

// Clears what an interrupted extraction left behind. It must not run during an extraction, whose
// working folder has the same ending. A missing ./maps sets the error and skips the loop.
void remove_partial_beatmapsets() {
	std::error_code error;
	for (std::filesystem::directory_iterator it("./maps", error), end; !error && it != end; it.increment(error)) {
		const std::string name = it->path().filename().string();
		if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0 && is_folder(it->path().string()))
			remove_folder(it->path().string());
	}
}

void download_beatmapset(uint32_t setId, float *progress) {
	const std::string folder = "./maps/" + std::to_string(setId);
	// The final name appears only through the rename below, so an existing folder is taken as a
	// complete set and nothing is downloaded.
	if (is_folder(folder)) {
		*progress = 1.0f;
		return;
	}

	const std::string url = std::string(beatmap_mirror.getString().toUtf8()) + std::to_string(setId);
	std::vector<uint8_t> data;
	int responseCode = 0;
	download(url, progress, &data, &responseCode, MAX_BEATMAPSET_BYTES);
	// Code 0 means still queued, transferring or waiting out a rate limit; progress is already set
	// for the caller, who calls again later.
	if (*progress == -1.0f || responseCode == 0) return;
	if (responseCode != 200) {
		Engine::debugLog("Failed to download beatmapset %u: HTTP status %d\n", setId, responseCode);
		*progress = -1.0f;
		return;
	}

	Engine::debugLog("Extracting beatmapset %u (%zu bytes)\n", setId, data.size());
	const std::string part = folder + ".part";
	// Leftovers must go first, since an existing file would make the extraction fail.
	remove_folder(part);
	// The steps run in this order and stop at the first failure. Renaming within ./maps makes the
	// finished set appear in one step, so no half-filled folder gets the final name.
	if (!make_folder("./maps") || !extract_beatmapset_zip(data.data(), data.size(), part) || ::rename(part.c_str(), folder.c_str()) != 0) {
		remove_folder(part);
		*progress = -1.0f;
		return;
	}
	*progress = 1.0f;
}
