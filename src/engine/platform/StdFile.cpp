// StdFile: reading and writing one file through standard streams, with the size and type checks
// every read open makes.
#include "platform/StdFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ext/stdio_filebuf.h>

#include "ConVar.h"
#include "Engine.h"
#include "EngineString.h"

// Opens one file for reading or writing when the object is constructed, then serves it line by
// line, as one whole buffer, or as a sink for writes. Opening goes through a raw descriptor that
// is handed to a stream buffer, which the matching stream then uses. Only the read path retries a
// missing name without regard to case and applies the size and type checks. The outcome is kept in
// m_bReady, which canRead() and canWrite() consult before data moves, so a failed open turns later
// calls into harmless no-ops or empty results.
ConVar debug_file("debug_file", false, FCVAR_NONE);
// Read again at each open for reading, so a changed value applies from the next file on.
ConVar file_size_max("file_size_max", 1024, FCVAR_NONE,
                     "maximum filesize sanity limit in MB, all files bigger than this are not allowed to load");

namespace {

using FdBuffer = __gnu_cxx::stdio_filebuf<char>;

bool asciiEqualsIgnoreCase(const std::string &a, const std::string &b) {
	if (a.size() != b.size()) return false;
	for (size_t i = 0; i < a.size(); i++) {
		unsigned char ca = static_cast<unsigned char>(a[i]);
		unsigned char cb = static_cast<unsigned char>(b[i]);
		// A byte outside ASCII counts as a mismatch even against itself; namesEqualIgnoringCase()
		// comes here only when both names are pure ASCII.
		if (ca >= 0x80 || cb >= 0x80) return false;
		if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
		if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
		if (ca != cb) return false;
	}
	return true;
}

bool isAscii(const std::string &s) {
	return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Names are compared as text: plain ASCII letters directly, anything else through the engine's
// case mapping of the decoded UTF-8.
bool namesEqualIgnoringCase(const std::string &a, const std::string &b) {
	if (isAscii(a) && isAscii(b)) return asciiEqualsIgnoreCase(a, b);
	return EngineString(a.c_str()).equalsIgnoreCase(EngineString(b.c_str()));
}

// An empty base keeps the result relative, and a base ending in a slash gets no second one: "" and
// "Songs" give "Songs", "/" and "home" give "/home".
std::string joinPath(const std::string &base, const std::string &name) {
	if (base.empty()) return name;
	if (base.back() == '/') return base + name;
	return base + "/" + name;
}

bool pathExists(const std::string &path) {
	// lstat looks at the entry itself, so a symbolic link counts as existing even when its target
	// does not.
	struct stat st;
	return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string StdFile::findPathIgnoringCase(const std::string &path) {
	if (path.empty()) return std::string();
	if (pathExists(path)) return path;

	// Holds the part of the path already matched, with the spelling found on disk. It starts as
	// the root for absolute paths and empty for relative ones, which are searched from the working
	// directory.
	std::string resolved = path[0] == '/' ? "/" : "";
	size_t start = 0;
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string::npos) end = path.size();
		const std::string component = path.substr(start, end - start);
		// Stepping past the slash also ends the loop: the last component sets start to size + 1.
		// Doubled or trailing slashes give empty components, which are skipped.
		start = end + 1;
		if (component.empty()) continue;

		const std::string exact = joinPath(resolved, component);
		// An exact match wins over other spellings and saves listing the folder. The dot entries
		// are taken as they are, since the listing below leaves them out.
		if (component == "." || component == ".." || pathExists(exact)) {
			resolved = exact;
			continue;
		}

		DIR *dir = ::opendir(resolved.empty() ? "." : resolved.c_str());
		if (dir == nullptr) return std::string();
		std::string best;
		bool found = false;
		while (const dirent *entry = ::readdir(dir)) {
			const std::string name = entry->d_name;
			if (name == "." || name == "..") continue;
			// readdir returns entries in no particular order, so the smallest name is kept to make
			// the choice repeatable. With "Skin.ini" and "skin.ini" both present and "SKIN.INI"
			// wanted, "Skin.ini" wins, as 'S' sorts before 's'.
			if (namesEqualIgnoringCase(name, component) && (!found || name < best)) {
				best = name;
				found = true;
			}
		}
		::closedir(dir);
		if (!found) return std::string();
		resolved = joinPath(resolved, best);
	}
	return resolved;
}

StdFile::StdFile(std::string filePath, File::TYPE type)
    : m_sFilePath(std::move(filePath)), m_bRead(type == File::TYPE::READ) {
	const bool opened = (type == File::TYPE::WRITE) ? openForWriting() : openForReading();
	// m_bReady stays false here, which makes canRead(), canWrite() and readFile() refuse.
	if (!opened) return;

	if (debug_file.getBool()) Engine::debugLog("StdFile: Opening %s\n", m_sFilePath.c_str());
	m_bReady = true;
}

StdFile::~StdFile() {
	// The stream buffers close their descriptors (flushing what was written) as they go.
	m_ifstream.rdbuf(nullptr);
	// Both streams let go of their buffers before the members are destroyed.
	m_ofstream.rdbuf(nullptr);
}

bool StdFile::openForWriting() {
	// Existing content is gone as soon as this succeeds. The name is used exactly as given,
	// without the case-insensitive lookup that reading has.
	const int fd = ::open(m_sFilePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
	if (fd < 0) {
		Engine::debugLog("File Error: Couldn't open() file %s\n", m_sFilePath.c_str());
		return false;
	}
	m_outBuffer = std::make_unique<FdBuffer>(fd, std::ios::out | std::ios::binary);
	m_ofstream.rdbuf(m_outBuffer.get());
	m_ofstream.clear();
	return true;
}

bool StdFile::openForReading() {
	int fd = ::open(m_sFilePath.c_str(), O_RDONLY | O_CLOEXEC);
	// Only a missing name starts the search; other errors, such as denied permission, are reported
	// directly. m_sFilePath keeps the requested spelling, so messages show that one.
	if (fd < 0 && errno == ENOENT) {
		const std::string variant = findPathIgnoringCase(m_sFilePath);
		if (!variant.empty()) fd = ::open(variant.c_str(), O_RDONLY | O_CLOEXEC);
	}
	if (fd < 0) {
		Engine::debugLog("File Error: Couldn't open() file %s\n", m_sFilePath.c_str());
		return false;
	}

	// From here on the stream buffer owns the descriptor.
	m_inBuffer = std::make_unique<FdBuffer>(fd, std::ios::in | std::ios::binary);
	m_ifstream.rdbuf(m_inBuffer.get());
	m_ifstream.clear();

	struct stat st;
	if (::fstat(fd, &st) != 0 || st.st_size < 0) {
		Engine::debugLog("File Error: FileSize is < 0\n");
		return false;
	}
	if (S_ISDIR(st.st_mode)) {
		Engine::debugLog("File Error: File %s is a directory.\n", m_sFilePath.c_str());
		return false;
	}

	// The limit in 64 bits: megabytes times 2^20 does not fit an int from 2048 MB on. A limit of
	// 0 or less means no limit.
	const int limitMB = file_size_max.getInt();
	const int64_t size = static_cast<int64_t>(st.st_size);
	// The limit itself is still allowed: with 1024 MB, a file of 1073741824 bytes loads and one
	// byte more is refused.
	if (limitMB > 0 && size > static_cast<int64_t>(limitMB) * 1048576) {
		Engine::debugLog("File Error: FileSize is > %i MB!!!\n", limitMB);
		return false;
	}
	m_iFileSize = static_cast<size_t>(size);

	// Probe for a first character: an empty file is refused like a directory.
	if (m_ifstream.peek() == std::char_traits<char>::eof() && m_iFileSize == 0) {
		Engine::debugLog("File Error: File %s is a directory.\n", m_sFilePath.c_str());
		return false;
	}
	// Peeking can set the end-of-file flag, and canRead() needs a stream in good state, so the
	// flags are reset before going back to the start.
	m_ifstream.clear();
	m_ifstream.seekg(0, std::ios::beg);
	return true;
}

bool StdFile::canRead() const { return m_bReady && m_bRead && m_ifstream.rdbuf() != nullptr && m_ifstream.good(); }

bool StdFile::canWrite() const { return m_bReady && !m_bRead && m_ofstream.rdbuf() != nullptr && m_ofstream.good(); }

void StdFile::write(const unsigned char *buffer, size_t size) {
	if (!canWrite()) return;
	m_ofstream.write(reinterpret_cast<const char *>(buffer), static_cast<std::streamsize>(size));
}

std::string StdFile::readLine() {
	if (!canRead()) return std::string();

	std::string line;
	// A last line without a newline is still returned, and the end-of-file flag then makes
	// canRead() false. If the text ends in a newline, one more call fails here, returns an empty
	// string and ends reading through m_bRead. That does not enable writing, because m_ofstream
	// has no buffer in read mode.
	if (!std::getline(m_ifstream, line)) m_bRead = false;
	if (!line.empty() && line.back() == '\r') line.pop_back();
	return line;
}

const unsigned char *StdFile::readFile() {
	if (debug_file.getBool()) Engine::debugLog("StdFile::readFile() on %s\n", m_sFilePath.c_str());

	// Later calls return the same buffer, which this object owns, so the pointer is valid only as
	// long as the object lives.
	if (m_bFullBufferFilled) return m_fullBuffer.get();
	if (!m_bReady || !canRead()) return nullptr;

	// The buffer is not cleared first: the read fills every byte of it, or it is dropped. (A file
	// of no bytes has no buffer.)
	if (m_iFileSize > 0) m_fullBuffer = std::make_unique_for_overwrite<unsigned char[]>(m_iFileSize);
	m_ifstream.read(reinterpret_cast<char *>(m_fullBuffer.get()), static_cast<std::streamsize>(m_iFileSize));
	// The read starts at the current position but asks for the full size, so readFile() has to
	// come before any readLine(); otherwise it runs short and returns null.
	if (m_ifstream.fail() || static_cast<size_t>(m_ifstream.gcount()) != m_iFileSize) {
		m_fullBuffer.reset();
		return nullptr;
	}
	m_bFullBufferFilled = true;
	return m_fullBuffer.get();
}
