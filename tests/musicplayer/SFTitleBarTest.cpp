// The title bar headless at 96 and 192 DPI: the turn to a new title, seeking by dragging (and
// cancelling with the right button), and the progress it draws.
#include "musicplayer/SFTitleBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ConVar.h"
#include "Mouse.h"
#include "musicplayer/MusicPlayerFixture.h"
#include "resources/ResourceManager.h"

namespace {

ConVar *percent() { return convar->getConVarByName("sf_percent", false); }

class TitleBarAtDpi : public MusicPlayerFixture, public ::testing::WithParamInterface<int> {
public:
	TitleBarAtDpi() : MusicPlayerFixture(GetParam()) { useFakeClock(); }

	// Built at the origin and then moved, as a container places it (the faces follow the move).
	std::unique_ptr<SFTitleBar> makeBar(int x, int y, int width) {
		KlFont *font = headless->getResourceManager()->loadFont("DejaVuSans.ttf", "SF_TEST_FONT", 15, true, GetParam());
		auto bar = std::make_unique<SFTitleBar>(0, 0, width, font);
		bar->setPos(static_cast<float>(x), static_cast<float>(y));
		bar->setSeekCallback([this] { seeks++; });
		return bar;
	}
	// Frames of the bar with the clock moving on by a frame each.
	void frames(SFTitleBar *bar, int count) {
		for (int i = 0; i < count; i++) {
			advance(1.0 / 60.0);
			mouse.frame(bar);
		}
	}

	int seeks = 0;
};

TEST_P(TitleBarAtDpi, IsFortyFourPixelsHighPerNinetySixDpi) {
	auto bar = makeBar(0, 0, 1002);
	EXPECT_FLOAT_EQ(bar->getSize().y, 44.0f * static_cast<float>(GetParam()) / 96.0f);
	EXPECT_EQ(bar->getTitle(), EngineString("Ready"));
}

TEST_P(TitleBarAtDpi, SecondTitleDuringATurnChangesTheArrivingFaceOnly) {
	auto bar = makeBar(0, 0, 1002);
	bar->setTitle("first", false);
	EXPECT_EQ(bar->getTurnState(), 1);
	frames(bar.get(), 10);
	EXPECT_LT(bar->getAngle(), 0.0f);
	bar->setTitle("second", true);  // no new turn, not even backwards
	EXPECT_EQ(bar->getTurnState(), 1);
	EXPECT_EQ(bar->getNextTitle(), EngineString("second"));

	frames(bar.get(), 30);  // past 0.45 s
	EXPECT_EQ(bar->getTurnState(), 0);
	EXPECT_EQ(bar->getAngle(), 0.0f);
	EXPECT_EQ(bar->getTitle(), EngineString("second"));
	EXPECT_EQ(bar->getNextTitle(), EngineString("Ready"));

	bar->setTitle("third", true);
	EXPECT_EQ(bar->getTurnState(), 2);
	frames(bar.get(), 30);
	EXPECT_EQ(bar->getTitle(), EngineString("third"));
}

// While the old face still faces the player more than the new one, it is drawn over it.
TEST_P(TitleBarAtDpi, OldFaceIsDrawnOverTheNewOneInTheFirstHalfOfATurn) {
	auto bar = makeBar(0, 0, 1002);
	bar->setTitle("New", false);
	const auto lastText = [&] {
		g.clear();
		bar->draw(&g);
		const auto texts = g.named("text");
		return texts.empty() ? std::string() : texts.back();
	};
	frames(bar.get(), 3);
	ASSERT_GT(bar->getAngle(), -45.0f);
	EXPECT_EQ(lastText().rfind("text Ready", 0), 0u);
	frames(bar.get(), 14);
	ASSERT_LT(bar->getAngle(), -45.0f);
	ASSERT_EQ(bar->getTurnState(), 1);
	EXPECT_EQ(lastText().rfind("text New", 0), 0u);
}

TEST_P(TitleBarAtDpi, DraggingSeeksClampedAndTheRightButtonCancels) {
	auto bar = makeBar(100, 50, 502);
	const float y = 50 + bar->getSize().y / 2;
	mouse.moveTo(300, y);
	frames(bar.get(), 1);
	mouse.press();
	frames(bar.get(), 1);
	EXPECT_TRUE(bar->isSeeking());
	EXPECT_FLOAT_EQ(percent()->getFloat(), (300.0f + 1.0f - 100.0f) / 501.0f);

	mouse.moveTo(20, y);  // beyond the left edge
	frames(bar.get(), 1);
	EXPECT_EQ(percent()->getFloat(), 0.0f);
	mouse.moveTo(900, y);  // beyond the right edge
	frames(bar.get(), 1);
	EXPECT_EQ(percent()->getFloat(), 1.0f);
	EXPECT_EQ(seeks, 0);

	mouse.release();
	frames(bar.get(), 1);
	EXPECT_FALSE(bar->isSeeking());
	EXPECT_EQ(seeks, 1);

	// Letting go while the right button is held leaves the stream where it was.
	mouse.moveTo(300, y);
	mouse.press();
	frames(bar.get(), 1);
	headless->getMouse()->onRightChange(true);
	mouse.release();
	frames(bar.get(), 1);
	headless->getMouse()->onRightChange(false);
	EXPECT_FALSE(bar->isSeeking());
	EXPECT_EQ(seeks, 1);
}

// The window shrinking the bar to one pixel in the middle of a drag leaves the faces no width to
// divide by: the position is then the start.
TEST_P(TitleBarAtDpi, BarShrunkToOnePixelDuringADragSeeksToTheStart) {
	auto bar = makeBar(100, 50, 502);
	mouse.moveTo(300, 50 + bar->getSize().y / 2);
	frames(bar.get(), 1);
	mouse.press();
	frames(bar.get(), 1);
	ASSERT_TRUE(bar->isSeeking());
	bar->setSizeX(1);
	frames(bar.get(), 1);
	EXPECT_TRUE(bar->isSeeking());
	EXPECT_EQ(percent()->getFloat(), 0.0f);
	mouse.release();
	frames(bar.get(), 1);
	EXPECT_EQ(seeks, 1);
}

INSTANTIATE_TEST_SUITE_P(Dpi, TitleBarAtDpi, ::testing::Values(96, 192));

class TitleBarDrawing : public TitleBarAtDpi {};

TEST_P(TitleBarDrawing, HalfProgressDrawsStripsAndWhiteTextOverTheLeftHalf) {
	auto bar = makeBar(0, 0, 1002);
	percent()->setValue(0.5f);
	g.clear();
	bar->draw(&g);
	const auto gradients = g.named("gradient");
	ASSERT_EQ(gradients.size(), 10u);  // face and four strips, twice (the second time under the clip)
	for (size_t i : {1u, 2u, 3u, 4u}) EXPECT_EQ(gradients[i].rfind("gradient 1 ", 0), 0u) << gradients[i];
	EXPECT_NE(gradients[1].find(" 499 "), std::string::npos) << gradients[1];
	EXPECT_NE(gradients[1].find("ff00c4df ff00c4df ff003f9d ff003f9d"), std::string::npos);
	EXPECT_NE(gradients[4].find("ff003f9d ff003f9d ff00c4df ff00c4df"), std::string::npos);
	const auto clips = g.named("pushclip");
	EXPECT_NE(std::find(clips.begin(), clips.end(), "pushclip 0 0 501 44"), clips.end());

	percent()->setValue(0.0f);
	g.clear();
	bar->draw(&g);
	EXPECT_EQ(g.named("gradient").size(), 1u);
	for (const std::string &line : g.named("color")) EXPECT_NE(line, "color ffffffff");
}

INSTANTIATE_TEST_SUITE_P(Dpi96, TitleBarDrawing, ::testing::Values(96));

}  // namespace
