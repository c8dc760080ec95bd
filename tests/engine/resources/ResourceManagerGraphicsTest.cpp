// The resource manager's load and create calls through the renderer, on the headless engine
// with the null renderer.
#include <gtest/gtest.h>

#include <string>

#include "ConVar.h"
#include "platform/MessageBoxSink.h"
#include "renderer/Image.h"
#include "renderer/RenderTarget.h"
#include "renderer/Shader.h"
#include "renderer/VertexArrayObject.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "support/HeadlessEngine.h"

namespace {

// Checks how the resource manager roots paths, reuses names, refuses bad sizes and creates
// renderer objects. Each test gets a new headless engine and works on that engine's manager, so
// the list of resources is compared with a count taken beforehand or searched for one object.
// Named loads look the name up first and return the existing object, or null if it has another
// type. Message boxes go to a shared sink, which is cleared before a test reads it.
class ResourceManagerGraphicsTest : public ::testing::Test {
protected:
	void SetUp() override { MessageBoxSink::clear(); }
	HeadlessEngine headless;
	ResourceManager *rm = headless->getResourceManager();
};

TEST_F(ResourceManagerGraphicsTest, PathsAreRootedAtTheirFolders) {
	struct Case {
		std::string path;
		std::string expected;
	} cases[] = {
	    {rm->loadImage("skin/cursor.png", "A")->getFilePath(), "./materials/skin/cursor.png"},
	    {rm->loadImage("/tmp/abs.png", "B")->getFilePath(), "/tmp/abs.png"},
	    {rm->loadImageUnnamed("x.png")->getFilePath(), "./materials/x.png"},
	    {rm->loadImageAbs("y.png", "C")->getFilePath(), "y.png"},
	    {rm->loadImageAbsUnnamed("z.png")->getFilePath(), "z.png"},
	    {rm->loadFont("mono.ttf", "F", 12, false, 96)->getFilePath(), "./fonts/mono.ttf"},
	};
	for (const Case &c : cases) EXPECT_EQ(c.path, c.expected);
}

TEST_F(ResourceManagerGraphicsTest, NamedImagesAreFoundReusedAndTypeChecked) {
	// The comparisons use this starting count, so they hold even if the engine has registered
	// resources of its own.
	const size_t before = rm->getResources().size();
	Image *image = rm->loadImage("a.png", "IMG", true, true);
	ASSERT_NE(image, nullptr);
	EXPECT_TRUE(image->isReady());
	EXPECT_TRUE(image->isMipmapped());
	EXPECT_TRUE(image->isKeptInSystemMemory());
	EXPECT_EQ(image->getName(), "IMG");
	EXPECT_EQ(rm->getImage("IMG"), image);
	// The name alone decides: the first image comes back and other.png is not used.
	EXPECT_EQ(rm->loadImage("other.png", "IMG"), image);
	EXPECT_EQ(rm->getResources().size(), before + 1);

	Shader *shader = rm->createShader("void main() {}", "void main() {}", "SHADER");
	ASSERT_NE(shader, nullptr);
	EXPECT_EQ(rm->getShader("SHADER"), shader);
	// A name held by another type yields null, and nothing new is registered under it.
	EXPECT_EQ(rm->loadImage("a.png", "SHADER"), nullptr);
	EXPECT_EQ(rm->getImage("SHADER"), nullptr);
	EXPECT_EQ(rm->loadShader("blur.vsh", "blur.fsh", "IMG"), nullptr);
	EXPECT_EQ(rm->getFont("IMG"), nullptr);
	// Only the image and the shader were added; the reused and refused calls left the list alone.
	EXPECT_EQ(rm->getResources().size(), before + 2);
}

TEST_F(ResourceManagerGraphicsTest, CreateImageRefusesSidesAbove8192) {
	for (auto [width, height] : {std::pair{8193u, 10u}, {10u, 8193u}, {0xffffffffu, 1u}}) {
		// Cleared on each pass, since each refusal must produce exactly one box.
		MessageBoxSink::clear();
		rm->requestNextLoadUnmanaged();
		EXPECT_EQ(rm->createImage(width, height), nullptr);
		const auto boxes = MessageBoxSink::boxes();
		ASSERT_EQ(boxes.size(), 1u);
		EXPECT_EQ(boxes[0].title, "Resource Manager Error");
		// The message shows the width as a signed number, so 0xffffffff reads as -1:
		// createImage(-1, 1, 0).
		EXPECT_EQ(boxes[0].message,
		          "Invalid parameters in createImage(" + std::to_string(static_cast<int>(width)) + ", " + std::to_string(height) + ", 0)!\n");
		// The refused call left the request in place for the next call.
		Image *next = rm->createImage(1, 1);
		ASSERT_NE(next, nullptr);
		// Absence from the list proves that the unmanaged request survived the refusal and was
		// used here.
		EXPECT_EQ(std::count(rm->getResources().begin(), rm->getResources().end(), next), 0);
		// The manager's list does not hold this image, so the test has to destroy it itself.
		rm->destroyResource(next);
	}

	// The limit is inclusive: 8192 is accepted where 8193 was refused.
	Image *largest = rm->createImage(8192, 8192);
	ASSERT_NE(largest, nullptr);
	EXPECT_FALSE(largest->isReady());  // the caller fills and loads it
	EXPECT_EQ(largest->getWidth(), 8192);
	EXPECT_TRUE(largest->getName().empty());
	EXPECT_EQ(std::count(rm->getResources().begin(), rm->getResources().end(), largest), 1);
}

TEST_F(ResourceManagerGraphicsTest, RenderTargetsAreNamedBySizeAndMayShareANameWithoutReuse) {
	RenderTarget *first = rm->createRenderTarget(64, 32);
	// The first two arguments are the position and do not enter the name, so both targets are
	// called _RT_64x32 yet remain separate objects.
	RenderTarget *second = rm->createRenderTarget(5, 6, 64, 32, Graphics::MULTISAMPLE_4X);
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_NE(first, second);
	EXPECT_EQ(first->getName(), "_RT_64x32");
	EXPECT_EQ(second->getName(), "_RT_64x32");
	EXPECT_TRUE(first->isReady());
	EXPECT_EQ(second->getPos().x, 5.0f);
	EXPECT_EQ(second->getMultiSampleType(), Graphics::MULTISAMPLE_4X);

	VertexArrayObject *vao = rm->createVertexArrayObject(Graphics::PRIMITIVE_QUADS, Graphics::USAGE_DYNAMIC, true);
	ASSERT_NE(vao, nullptr);
	// Unlike the render targets, a vertex array object comes back unloaded.
	EXPECT_FALSE(vao->isReady());
}

TEST_F(ResourceManagerGraphicsTest, FileImageLoadsOnALoaderThreadAndFinishesInUpdate) {
	rm->requestNextLoadAsync();
	Image *image = rm->loadImage("whatever.png", "ASYNC");
	ASSERT_NE(image, nullptr);
	// Bounds the wait, so a stuck loader fails the test instead of hanging it. The loop must call
	// update(), because that is where the second half of the load runs.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (rm->isLoadingResource(image) && std::chrono::steady_clock::now() < deadline) rm->update();
	EXPECT_TRUE(image->isReady());
	EXPECT_EQ(rm->getImage("ASYNC"), image);
}

}  // namespace
