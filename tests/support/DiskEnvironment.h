// A headless environment over the real file system, whose images really decode their files.
//
// The null environment answers every file question with "no" and its images read nothing; code
// that looks files up on disk and loads them through the resource manager (skins, song folders)
// needs both to be real. Files and folders answer as on Linux (getOS 2, case-sensitive paths).
// Every image file a loader thread decodes is recorded, in order, and a test can hold back the
// decoding of chosen files to see what waits for them.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "support/FolderEnvironment.h"

class DiskEnvironment : public FolderEnvironment {
public:
	int getOS() override { return 2; }
	Graphics *createRenderer() override { return createDecodingRenderer(); }
	// The null renderer with images that decode their files, for other environments too.
	static Graphics *createDecodingRenderer();

	// The image files decoded so far (from any thread), and forgetting them.
	static std::vector<std::string> decodedFiles();
	static void clearDecodedFiles();
	// Decoding of any file whose path contains the text waits until released.
	static void holdDecoding(const std::string &pathPart);
	static void releaseDecoding();

	// Called by the images of this environment's renderer.
	static void onDecode(const std::string &path);

private:
	static std::mutex mutex;
	static std::condition_variable released;
	static std::vector<std::string> decoded;
	static std::string held;
};
