// Skin elements through the legacy GL renderer in a real window: a 1x and a 2x frame of the same
// element cover the same area, the raw draw shows the 2x frame at twice the size, and a clipped
// draw shows the left part of the image in place. Saves the frame as
// build/testwork/skin_image.png.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "EngineWindowFixture.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"
#include "support/SkinFiles.h"

namespace {

class SkinImageInWindow : public EngineWindowTest {
protected:
	void SetUp() override {
		EngineWindowTest::SetUp();
		folder = (std::filesystem::temp_directory_path() / ("rova_skin_window_" + std::to_string(::getpid())) / "win").string() + "/";
		std::filesystem::create_directories(folder);
	}
	void TearDown() override {
		std::filesystem::remove_all(std::filesystem::path(folder).parent_path().parent_path());
		EngineWindowTest::TearDown();
	}

	// The lit columns of one row, as [first, last]; {-1, -1} when nothing is lit.
	std::pair<int, int> litSpan(int y, int x0, int x1) {
		int first = -1, last = -1;
		for (int x = x0; x < x1; x++) {
			if (!lit(x, y, 20)) continue;
			if (first < 0) first = x;
			last = x;
		}
		return {first, last};
	}

	std::string folder;
};

}  // namespace

TEST_F(SkinImageInWindow, TwoXFramesDrawAtTheSkinSizeAndAClippedBarShowsItsLeftHalf) {
	ASSERT_TRUE(SkinFiles::writePng(folder + "small.png", 64, 64));
	ASSERT_TRUE(SkinFiles::writePng(folder + "big@2x.png", 128, 128));
	ASSERT_TRUE(SkinFiles::writePng(folder + "bar.png", 200, 20));

	auto skin = std::make_unique<RovaSkin>(nullptr, EngineString("win"), folder, false);
	auto small = std::make_unique<RovaSkinImage>(skin.get(), "small", Vector2(64.0f, 64.0f), 64.0f);
	auto big = std::make_unique<RovaSkinImage>(skin.get(), "big", Vector2(64.0f, 64.0f), 64.0f);
	auto bar = std::make_unique<RovaSkinImage>(skin.get(), "bar", Vector2(200.0f, 20.0f), 20.0f);
	ResourceManager *resources = engine->getResourceManager();
	while (resources->isLoading()) resources->update();
	ASSERT_TRUE(small->isReady() && big->isReady() && bar->isReady());
	ASSERT_FALSE(big->isMissingTexture());
	bar->setDrawClipWidthPercent(0.5f);

	g->beginScene();
	g->setColor(0xffffffff);
	small->draw(g, Vector2(100.0f, 100.0f));
	big->draw(g, Vector2(250.0f, 100.0f));
	big->drawRaw(g, Vector2(450.0f, 100.0f), 1.0f);
	bar->drawRaw(g, Vector2(300.0f, 250.0f), 1.0f);
	glFinish();
	const std::vector<unsigned char> screenshot = g->getScreenshot();
	Image::saveToImage(screenshot.data(), static_cast<unsigned int>(width), static_cast<unsigned int>(height), "skin_image.png");

	// 1x and 2x at the skin size: 64 pixels wide, centred on their positions.
	EXPECT_EQ(litSpan(100, 0, 175), std::make_pair(68, 131));
	EXPECT_EQ(litSpan(100, 175, 330), std::make_pair(218, 281));
	// Raw: the 2x file at its own 128 pixels.
	EXPECT_EQ(litSpan(100, 330, 600), std::make_pair(386, 513));
	// The clipped bar: the left half of the full bar's place (200 .. 399), nothing to its right.
	EXPECT_EQ(litSpan(250, 150, 450), std::make_pair(200, 299));
	EXPECT_FALSE(lit(350, 250, 20));
	EXPECT_TRUE(lit(250, 241, 20));

	small.reset();
	big.reset();
	bar.reset();
	skin.reset();
}
