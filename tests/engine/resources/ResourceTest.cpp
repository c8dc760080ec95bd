// The resource base: the two halves through load/reload/release and the file check with its case
// variants.
#include "resources/Resource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/LogCapture.h"

namespace {

// Drives the Resource base class through a small subclass whose load hooks set the two ready flags
// and whose destroy hook counts its calls. One test writes files to disk and compares the path a
// resource settles on with the one asked for, reading warnings from a log capture. The others
// cover a resource without a path and the cycle of loading, release and reload.
class PlainResource : public Resource {
public:
	using Resource::Resource;
	int destroys = 0;

protected:
	void init() override { m_bReady = true; }
	void initAsync() override { m_bAsyncReady = true; }
	void destroy() override { destroys++; }
};

TEST(ResourceTest, MissingPathIsRetriedWithCaseVariants) {
	namespace fs = std::filesystem;
	// Relative to the working directory and emptied on both sides of the test. The expected
	// variants need a file system that tells case apart; otherwise Pic.png would be found at once,
	// without a warning.
	const fs::path dir = "resource_case";
	fs::remove_all(dir);
	fs::create_directories(dir / "Folder.d");
	for (const char *name : {"Pic.PNG", "pic2.PNG", "pic3.png", "exact.png", "Folder.d/file"}) std::ofstream(dir / name) << "x";

	struct Case {
		const char *asked;
		const char *expected;
		bool warns;
	} cases[] = {
	    {"resource_case/exact.png", "resource_case/exact.png", false},
	    {"resource_case/Pic.png", "resource_case/Pic.PNG", true},      // extension upper case
	    {"resource_case/Pic2.Png", "resource_case/pic2.PNG", true},    // then the base name lower case
	    {"resource_case/PIC3.PNG", "resource_case/pic3.png", true},    // finally everything lower case
	    {"resource_case/Gone.Png", "resource_case/gone.png", true},    // still missing: the last form stays
	    {"resource_case/Folder.d/FILE", "resource_case/Folder.d/file", true},  // a dot in a folder is no extension
	};
	for (const Case &c : cases) {
		LogCapture log;
		// The path is checked during construction, so the capture has to exist first.
		PlainResource resource(c.asked);
		EXPECT_EQ(resource.getFilePath(), c.expected) << c.asked;
		EXPECT_EQ(log.contains(std::string("Resource Warning: File ") + c.asked + " does not exist!\n"), c.warns) << c.asked;
	}
	fs::remove_all(dir);
}

TEST(ResourceTest, WithoutPathNothingIsChecked) {
	LogCapture log;
	PlainResource resource;
	EXPECT_TRUE(resource.getFilePath().empty());
	EXPECT_TRUE(resource.getName().empty());
	EXPECT_FALSE(resource.isReady() || resource.isAsyncReady() || resource.isInterrupted());
	EXPECT_TRUE(log.text().empty());
}

TEST(ResourceTest, ReleaseAndReload) {
	PlainResource resource;
	resource.loadAsync();
	resource.load();
	EXPECT_TRUE(resource.isReady() && resource.isAsyncReady());

	resource.release();
	EXPECT_EQ(resource.destroys, 1);
	EXPECT_FALSE(resource.isReady() || resource.isAsyncReady());

	resource.reload();
	// Reload destroys again even though the resource was already released, hence two.
	EXPECT_EQ(resource.destroys, 2);
	EXPECT_TRUE(resource.isReady() && resource.isAsyncReady());
}

}  // namespace
