// Avatars drawn by the legacy renderer into a real window from a cached picture file: one at full
// size and alpha, one smaller and half transparent, and one whose file is missing (nothing drawn).
// Saved as "rova_avatars.png" for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "Engine.h"
#include "EngineWindowFixture.h"
#include "online/ParloSession.h"
#include "online/RovaUsers.h"
#include "renderer/Image.h"
#include "ui/RovaUIAvatar.h"

namespace fs = std::filesystem;

namespace {

constexpr int PANEL_WIDTH = 320;
constexpr int PANEL_HEIGHT = 180;

class RovaAvatarWindow : public EngineWindowTest {
protected:
	void SetUp() override {
		EngineWindowTest::SetUp();
		if (HasFatalFailure()) return;
		parlo.server = "avatar-window-test";
	}
	void TearDown() override {
		EngineWindowTest::TearDown();
		fs::remove_all("./avatars/avatar-window-test");
		parlo.server = "";
	}
};

// A 16x16 picture in four quadrants: red, green, blue and white.
void writePicture(const std::string &path) {
	std::vector<unsigned char> rgb(16 * 16 * 3);
	for (int y = 0; y < 16; y++) {
		for (int x = 0; x < 16; x++) {
			unsigned char *p = &rgb[(static_cast<size_t>(y) * 16 + x) * 3];
			const int quadrant = (y >= 8 ? 2 : 0) + (x >= 8 ? 1 : 0);
			p[0] = quadrant == 0 || quadrant == 3 ? 255 : 0;
			p[1] = quadrant == 1 || quadrant == 3 ? 255 : 0;
			p[2] = quadrant == 2 || quadrant == 3 ? 255 : 0;
		}
	}
	fs::create_directories(fs::path(path).parent_path());
	Image::saveToImage(rgb.data(), 16, 16, path.c_str());
}

TEST_F(RovaAvatarWindow, ACachedPictureFillsTheAvatarsBox) {
	writePicture(avatar_path(7));
	RovaUIAvatar large(7, 20, 20, 128, 128);
	RovaUIAvatar small(7, 180, 20, 64, 64);
	RovaUIAvatar missing(0, 180, 100, 64, 64);
	ASSERT_NE(large.avatar, nullptr);
	large.on_screen = small.on_screen = missing.on_screen = true;

	g->beginScene();
	g->setColor(0xff181818);
	g->fillRect(0, 0, width, height);
	large.drawAvatar(g, 1.0f);
	small.drawAvatar(g, 0.5f);
	missing.drawAvatar(g, 1.0f);
	const std::vector<unsigned char> shot = g->getScreenshot();
	g->endScene();
	ASSERT_EQ(shot.size(), static_cast<size_t>(width) * height * 3);
	saveShotCorner(shot, PANEL_WIDTH, PANEL_HEIGHT, "rova_avatars.png");

	// The large one's quadrants, each 64 pixels wide, in place.
	struct Probe {
		int x, y;
		Color color;
	} probes[] = {
	    {52, 52, 0xffff0000},   {116, 52, 0xff00ff00},   {52, 116, 0xff0000ff}, {116, 116, 0xffffffff},
	    {10, 10, 0xff181818},   {150, 150, 0xff181818},  {212, 140, 0xff181818},
	};
	for (const Probe &p : probes) EXPECT_EQ(shotPixel(shot, p.x, p.y), p.color) << p.x << "," << p.y;
	// The small one at half alpha over the dark background: red mixed halfway.
	const Color mixed = shotPixel(shot, 196, 36);
	EXPECT_NEAR(COLOR_GET_Ri(mixed), (255 + 0x18) / 2, 3);
	EXPECT_NEAR(COLOR_GET_Gi(mixed), 0x18 / 2, 3);
}

}  // namespace
