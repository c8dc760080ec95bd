// The self-updater: version check, signed download, staged install with roll-back.
#include "RovaUpdateHandler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "NetworkHandler.h"
#include "Signature.h"

ConVar rova_update_host("rova_update_host", "", FCVAR_NONE, "https address the self-updater checks for new versions; empty: never");
ConVar rova_update_public_key("rova_update_public_key", "", FCVAR_NONE,
                              "Ed25519 public key (64 hex digits) that update packages are signed with; empty: never update");

namespace fs = std::filesystem;

namespace {

const ConVarRef auto_update("auto_update");
const ConVarRef rova_debug("rova_debug");
const ConVarRef rova_version("rova_version");

const char *const STAGING_FOLDER = ".update-staging";
const char *const BACKUP_FOLDER = ".update-backup";

// A path inside the main directory of a package: relative, no ".." component, no backslash and
// no drive letter.
bool isSafeLocalPath(const std::string &path) {
	if (path.empty() || path[0] == '/') return false;
	if (path.find('\\') != std::string::npos) return false;
	if (path.size() >= 2 && path[1] == ':') return false;
	size_t start = 0;
	while (start <= path.size()) {
		const size_t end = path.find('/', start);
		const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
		if (part == "..") return false;
		if (end == std::string::npos) break;
		start = end + 1;
	}
	return true;
}

// The unix file type an entry claims, 0 when it claims none.
unsigned entryFileType(zip_t *archive, zip_uint64_t index, unsigned &mode) {
	zip_uint8_t system = 0;
	zip_uint32_t attributes = 0;
	mode = 0;
	if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX) return 0;
	mode = (attributes >> 16) & 07777;
	return (attributes >> 16) & S_IFMT;
}

// Whether a write to root/local would go through a symbolic link that is already there.
bool passesThroughLink(const fs::path &root, const std::string &local) {
	fs::path path = root;
	for (const fs::path &part : fs::path(local)) {
		path /= part;
		std::error_code error;
		const fs::file_status status = fs::symlink_status(path, error);
		if (error || !fs::exists(status)) return false;
		if (fs::is_symlink(status)) return true;
	}
	return false;
}

// Writes one entry to a new file, at most its declared size, checking every step.
bool extractEntry(zip_t *archive, zip_uint64_t index, const fs::path &path, uint64_t declared, mode_t mode) {
	zip_file_t *file = zip_fopen_index(archive, index, 0);
	if (file == nullptr) return false;
	const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
	if (fd < 0) {
		zip_fclose(file);
		return false;
	}
	std::vector<char> buffer(64 * 1024);
	uint64_t written = 0;
	bool ok = true;
	for (;;) {
		const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
		if (got < 0) {
			ok = false;
			break;
		}
		if (got == 0) break;
		written += static_cast<uint64_t>(got);
		if (written > declared) {
			ok = false;
			break;
		}
		for (zip_int64_t done = 0; done < got;) {
			const ssize_t n = ::write(fd, buffer.data() + done, static_cast<size_t>(got - done));
			if (n < 0 && errno == EINTR) continue;
			if (n <= 0) {
				ok = false;
				break;
			}
			done += n;
		}
		if (!ok) break;
	}
	if (zip_fclose(file) != 0) ok = false;
	if (::fsync(fd) != 0 && errno != EINVAL) ok = false;
	if (::close(fd) != 0) ok = false;
	return ok && written == declared;
}

}  // namespace

RovaUpdateHandler::RovaUpdateHandler() = default;

RovaUpdateHandler::~RovaUpdateHandler() {
	stop();
	join();
}

std::string RovaUpdateHandler::getPackageName(float version) {
	return EngineString::format("velto-multiplayer-linux-v%.2f.zip", static_cast<double>(version)).toUtf8();
}

bool RovaUpdateHandler::isNewer(double latest, float current) {
	if (!std::isfinite(latest)) return false;
	return std::lround(latest * 100.0) > std::lround(static_cast<double>(current) * 100.0);
}

// ---- the worker -----------------------------------------------------------------------------------

void RovaUpdateHandler::checkForUpdates() {
	if (!auto_update.getBool(true) || rova_debug.getBool(false)) return;
	const std::string host = rova_update_host.getString().toUtf8();
	const std::string key = rova_update_public_key.getString().toUtf8();
	uint8_t parsed[32];
	if (host.empty() || key.empty()) {
		Engine::debugLog("RovaUpdateHandler: no update host or key set, not checking for updates.\n");
		return;
	}
	if (host.rfind("https://", 0) != 0 || !Signature::parseEd25519PublicKey(key, parsed)) {
		Engine::debugLog("RovaUpdateHandler: the update host must be an https address and the key 64 hex digits, not checking for updates.\n");
		return;
	}
	if (m_bRunning.load()) return;
	join();

	const std::string root = host.back() == '/' ? host : host + "/";
	m_bKill = false;
	m_iRetries = 0;
	m_bRunning = true;
	status = STATUS_CHECKING_FOR_UPDATE;
	try {
		m_thread = std::thread(&RovaUpdateHandler::run, this, root, key);
	} catch (const std::system_error &e) {
		Engine::debugLog("RovaUpdateHandler: Error, pthread_create() returned %i!\n", e.code().value());
		m_bRunning = false;
		status = STATUS_UP_TO_DATE;
	}
}

void RovaUpdateHandler::stop() { m_bKill = true; }

void RovaUpdateHandler::join() {
	if (m_thread.joinable()) m_thread.join();
}

// A failed download or install is tried again up to three times in the same worker.
void RovaUpdateHandler::run(std::string root, std::string publicKey) {
	uint8_t key[32];
	Signature::parseEd25519PublicKey(publicKey, key);
	while (!m_bKill.load()) {
		if (runOnce(root, key) || m_bKill.load() || status.load() == STATUS_SUCCESS_INSTALLATION) break;
		if (m_iRetries.load() >= MAX_RETRIES) break;
		m_iRetries++;
		Engine::debugLog("RovaUpdateHandler::checkForUpdates() retry %i ...\n", m_iRetries.load());
	}
	m_bRunning = false;
}

bool RovaUpdateHandler::runOnce(const std::string &root, const uint8_t *publicKey) {
	NetworkHandler *network = engine != nullptr ? engine->getNetworkHandler() : nullptr;
	if (network == nullptr) {
		status = STATUS_UP_TO_DATE;
		return true;
	}

	// 1. The version text.
	Engine::debugLog("RovaUpdateHandler::requestUpdate()\n");
	status = STATUS_CHECKING_FOR_UPDATE;
	const std::string text = network->httpGet(EngineString((root + "latest-version.txt").c_str()), 5, 5).toUtf8();
	if (m_bKill.load()) return true;
	const char *begin = text.c_str();
	while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') begin++;
	char *end = nullptr;
	const double latest = std::strtod(begin, &end);
	const float current = rova_version.getFloat(0.0f);
	if (end == begin || !std::isfinite(latest) || latest <= 0.0) {
		status = STATUS_UP_TO_DATE;
		Engine::debugLog("Failed to check for updates :/\n");
		return true;
	}
	if (!isNewer(latest, current)) {
		status = STATUS_UP_TO_DATE;
		Engine::debugLog("We're already up to date (current v%.2f, latest v%.2f)\n", static_cast<double>(current), latest);
		return true;
	}
	Engine::debugLog("Downloading latest update... (current v%.2f, latest v%.2f)\n", static_cast<double>(current), latest);
	const std::string name = getPackageName(static_cast<float>(std::lround(latest * 100.0) / 100.0));
	const std::string url = root + name;

	// 2. The package and its signature, kept in memory until the signature verifies.
	Engine::debugLog("RovaUpdateHandler::downloadUpdate( %s )\n", url.c_str());
	status = STATUS_DOWNLOADING_UPDATE;
	const std::string package = network->httpDownload(EngineString(url.c_str()), 60, 5, MAX_PACKAGE_BYTES, &m_bKill);
	if (m_bKill.load()) return true;
	if (package.size() < 2) {
		Engine::debugLog("RovaUpdateHandler::downloadUpdate() error, downloaded file is too small (%i)!\n", static_cast<int>(package.size()));
		status = STATUS_ERROR;
		return false;
	}
	const std::string signature = network->httpDownload(EngineString((url + ".sig").c_str()), 60, 5, 1024, &m_bKill);
	if (m_bKill.load()) return true;
	// The name is signed with the bytes, so an older package cannot pass under a newer name.
	if (!Signature::verifyEd25519(publicKey, name + "\n" + package, signature)) {
		Engine::debugLog("RovaUpdateHandler::downloadUpdate() error, the package's signature does not verify!\n");
		status = STATUS_ERROR;
		return false;
	}
	Engine::debugLog("RovaUpdateHandler: Downloaded file has %i length, writing ...\n", static_cast<int>(package.size()));
	{
		const fs::path zipPath = fs::path(m_sInstallFolder) / "update.zip";
		const int fd = ::open(zipPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
		bool written = fd >= 0;
		for (size_t done = 0; written && done < package.size();) {
			const ssize_t n = ::write(fd, package.data() + done, package.size() - done);
			if (n < 0 && errno == EINTR) continue;
			if (n <= 0) written = false;
			else done += static_cast<size_t>(n);
		}
		if (fd >= 0 && ::close(fd) != 0) written = false;
		if (!written) {
			Engine::debugLog("RovaUpdateHandler::downloadUpdate() error, can't write file!\n");
			status = STATUS_ERROR;
			return false;
		}
	}
	Engine::debugLog("RovaUpdateHandler::downloadUpdate() finished successfully.\n");
	if (m_bKill.load()) return true;

	// 3.
	return installUpdate(package);
}

// ---- installing -----------------------------------------------------------------------------------

bool RovaUpdateHandler::installUpdate(const std::string &package) {
	Engine::debugLog("RovaUpdateHandler::installUpdate( %s )\n", "update.zip");
	status = STATUS_INSTALLING_UPDATE;
	auto fail = [this](const char *line) {
		Engine::debugLog("%s", line);
		status = STATUS_ERROR;
		return false;
	};

	zip_error_t error;
	zip_error_init(&error);
	zip_source_t *source = zip_source_buffer_create(package.data(), package.size(), 0, &error);
	zip_t *archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
	zip_error_fini(&error);
	if (archive == nullptr) {
		if (source != nullptr) zip_source_free(source);
		return fail("RovaUpdateHandler::installUpdate() error, couldn't mz_zip_reader_init_mem()!\n");
	}
	struct ArchiveCloser {
		zip_t *archive;
		~ArchiveCloser() { zip_discard(archive); }
	} closer{archive};

	const zip_int64_t count = zip_get_num_entries(archive, 0);
	if (count <= 0) {
		Engine::debugLog("RovaUpdateHandler::installUpdate() error, %u files!\n", 0u);
		status = STATUS_ERROR;
		return false;
	}
	zip_stat_t first;
	if (zip_stat_index(archive, 0, ZIP_FL_ENC_RAW, &first) != 0 || (first.valid & ZIP_STAT_NAME) == 0 || std::string(first.name).empty() ||
	    std::string(first.name).back() != '/')
		return fail("RovaUpdateHandler::installUpdate() error, first index is not the main directory!\n");
	const std::string prefix = first.name;

	// The running executable must live in the installation folder, or nothing is moved.
	std::error_code ec;
	const fs::path install = fs::weakly_canonical(fs::absolute(m_sInstallFolder), ec);
	std::string exePath = m_sExecutablePath;
	if (exePath.empty() && engine != nullptr && engine->getEnvironment() != nullptr) exePath = engine->getEnvironment()->getExecutablePath();
	std::string exeLocal;
	if (!exePath.empty()) {
		const fs::path exe = fs::weakly_canonical(fs::absolute(exePath), ec);
		const fs::path relative = exe.lexically_relative(install);
		if (relative.empty() || relative.native().rfind("..", 0) == 0 || relative.is_absolute()) {
			Engine::debugLog("RovaUpdateHandler::installUpdate() error, the executable %s is outside the installation folder!\n", exePath.c_str());
			status = STATUS_ERROR;
			return false;
		}
		exeLocal = relative.generic_string();
	}

	const fs::path staging = install / STAGING_FOLDER, backup = install / BACKUP_FOLDER;
	fs::remove_all(staging, ec);
	fs::remove_all(backup, ec);
	auto cleanUp = [&] {
		std::error_code ignored;
		fs::remove_all(staging, ignored);
		fs::remove_all(backup, ignored);
	};
	if (!fs::create_directories(staging, ec) || !fs::create_directories(backup, ec)) {
		cleanUp();
		return fail("RovaUpdateHandler::installUpdate() error, can't make the staging folder!\n");
	}

	// 1. Every entry into the staging folder.
	const bool cfgFolderExists = fs::is_directory(install / "cfg");
	std::vector<std::string> files;
	uint64_t total = 0;
	for (zip_int64_t i = 1; i < count; i++) {
		const zip_uint64_t index = static_cast<zip_uint64_t>(i);
		zip_stat_t stat;
		if (zip_stat_index(archive, index, ZIP_FL_ENC_RAW, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
			Engine::debugLog("RovaUpdateHandler::installUpdate() warning, couldn't mz_zip_reader_file_stat() index %i!\n", static_cast<int>(i));
			continue;
		}
		const std::string name = stat.name;
		const bool isDir = !name.empty() && name.back() == '/';
		const unsigned long long size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
		Engine::debugLog("RovaUpdateHandler: Filename: \"%s\", isDir: %i, uncompressed size: %llu, compressed size: %llu\n", name.c_str(), isDir ? 1 : 0,
		                 size, static_cast<unsigned long long>((stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : 0));

		std::string local = name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : std::string();
		if (isDir && !local.empty()) local.pop_back();
		unsigned mode = 0;
		const unsigned type = entryFileType(archive, index, mode);
		const bool plainType = type == 0 || type == S_IFREG || type == S_IFDIR;
		const std::string top = local.substr(0, local.find('/'));
		const bool ownFolder = top == STAGING_FOLDER || top == BACKUP_FOLDER;
		if (name.rfind(prefix, 0) != 0 || (!local.empty() && !isSafeLocalPath(local)) || !plainType || ownFolder ||
		    (!local.empty() && passesThroughLink(install, local))) {
			Engine::debugLog("RovaUpdateHandler::installUpdate() warning, ignoring file \"%s\" because it's not in the main dir!\n", name.c_str());
			continue;
		}
		if (local.empty()) continue;
		if (!isDir && cfgFolderExists && local.rfind("cfg/", 0) == 0) {
			Engine::debugLog("RovaUpdateHandler: Ignoring file \"%s\"\n", name.c_str());
			continue;
		}
		if (isDir) {
			if (!fs::exists(install / local)) Engine::debugLog("RovaUpdateHandler: Creating directory %s\n", local.c_str());
			fs::create_directories(staging / local, ec);
			continue;
		}
		total += size;
		const fs::path target = staging / local;
		const bool executable = local == exeLocal || (mode & 0111) != 0;
		if (total > MAX_INSTALL_BYTES || (fs::create_directories(target.parent_path(), ec), ec) ||
		    !extractEntry(archive, index, target, size, executable ? 0755 : 0644)) {
			Engine::debugLog("RovaUpdateHandler::installUpdate() error, couldn't write %s!\n", local.c_str());
			cleanUp();
			status = STATUS_ERROR;
			return false;
		}
		Engine::debugLog("RovaUpdateHandler: Writing %s\n", local.c_str());
		files.push_back(local);
	}

	// 2. Into place, each replaced file kept (the executable as its ".old"); any failure moves
	// everything back.
	struct Moved {
		std::string local;
		fs::path kept;  // empty: nothing was there
	};
	std::vector<Moved> moved;
	auto rollBack = [&] {
		for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
			std::error_code ignored;
			fs::remove(install / it->local, ignored);
			if (!it->kept.empty()) fs::rename(it->kept, install / it->local, ignored);
		}
	};
	for (const std::string &local : files) {
		const fs::path target = install / local;
		Moved entry{local, {}};
		std::error_code step;
		fs::create_directories(target.parent_path(), step);
		if (!step && fs::exists(fs::symlink_status(target))) {
			if (local == exeLocal) {
				entry.kept = target.string() + ".old";
				fs::remove(entry.kept, step);
			} else {
				entry.kept = backup / local;
				fs::create_directories(entry.kept.parent_path(), step);
			}
			if (!step) fs::rename(target, entry.kept, step);
			if (step) entry.kept.clear();
		}
		if (!step) fs::rename(staging / local, target, step);
		if (!step && local == exeLocal) fs::permissions(target, fs::perms(0755), step);
		if (step) {
			if (!entry.kept.empty()) {
				std::error_code ignored;
				fs::rename(entry.kept, target, ignored);
			}
			Engine::debugLog("RovaUpdateHandler::installUpdate() error, couldn't move %s into place, restoring!\n", local.c_str());
			rollBack();
			cleanUp();
			status = STATUS_ERROR;
			return false;
		}
		moved.push_back(entry);
	}
	cleanUp();
	Engine::debugLog("RovaUpdateHandler: update installed, a restart runs the new version.\n");
	status = STATUS_SUCCESS_INSTALLATION;
	return true;
}
