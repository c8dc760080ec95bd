// Animated skin elements: which files become frames, how the frame follows engine or music time,
// and the sizes and transforms they draw with.
#include <gtest/gtest.h>

#include "ConVar.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"
#include "renderer/VertexArrayObject.h"
#include "support/LogCapture.h"
#include "support/RecordingGraphics.h"
#include "support/ScopedConVar.h"
#include "support/SkinFixture.h"

namespace {

// Records the vertices and texture coordinates of every vertex array drawn.
class VaoRecordingGraphics : public RecordingGraphics {
public:
	// Each call overwrites the stored vertices and texture coordinates, so after several draws
	// only the last array can be inspected, while vaoDraws keeps counting. A test that reads the
	// vertices should therefore check the count as well.
	void drawVAO(VertexArrayObject *vao) override {
		vertices = vao->getVertices();
		// Only the first set of texture coordinates is kept. The empty check comes first because
		// indexing an empty outer list would be undefined.
		texcoords = vao->getTexcoords().empty() ? std::vector<Vector2>() : vao->getTexcoords()[0];
		vaoDraws++;
	}
	std::vector<Vector3> vertices;
	std::vector<Vector2> texcoords;
	int vaoDraws = 0;
};

}  // namespace

class RovaSkinImageTest : public SkinFixture {
protected:
	// The skin is loaded before each test body, so image files are written after the skin exists
	// and are looked up when make() builds an element.
	void SetUp() override { skin = load("frames", &host); }
	// TearDown runs before the destructors of the fixture, so the skin is released while
	// everything it was loaded with is still there.
	void TearDown() override { skin.reset(); }

	// Builds one element of the loaded skin and waits for its images. The files must be on disk
	// before the call, because the search for frames happens here. The returned image refers to
	// the skin by raw pointer, so it must not outlive it; local variables in the test bodies
	// satisfy this.
	std::unique_ptr<RovaSkinImage> make(const std::string &element, const std::string &separator = "-", bool ignoreDefaultSkin = false) {
		auto image = std::make_unique<RovaSkinImage>(skin.get(), element, Vector2(64.0f, 64.0f), 42.0f, separator, ignoreDefaultSkin);
		finishLoading();
		EXPECT_TRUE(image->isReady());
		return image;
	}

	std::unique_ptr<RovaSkin> skin;
};

TEST_F(RovaSkinImageTest, NumberedFramesComeFirstAndTheSkinFolderBeforeTheDefault) {
	// One row per lookup rule. Row "b" has b-1.png but no b-0.png, so numbering never begins and
	// the plain file is the single frame. Row "d" shows that one plain file in the skin beats a
	// numbered pair in the default folder. Row "e" has an empty separator, so e0 and e1 match and
	// e-0.png is passed over.
	struct Case {
		const char *element;
		std::vector<std::string> skinFiles;
		std::vector<std::string> defaultFiles;
		const char *separator;
		int frames;
		const char *firstFile;  // empty: the missing texture
		bool fromDefault;
	};
	const Case cases[] = {
	    {"a", {"a-0.png", "a-1.png", "a-2.png", "a-3.png", "a-4.png", "a-5.png", "a.png"}, {}, "-", 6, "./Skins/frames/a-0.png", false},
	    {"b", {"b.png", "b-1.png"}, {}, "-", 1, "./Skins/frames/b.png", false},
	    {"c", {}, {"c-0.png", "c-1.png"}, "-", 2, ".//materials/default/c-0.png", true},
	    {"d", {"d.png"}, {"d-0.png", "d-1.png"}, "-", 1, "./Skins/frames/d.png", false},
	    {"e", {"e0.png", "e1.png", "e-0.png"}, {}, "", 2, "./Skins/frames/e0.png", false},
	    {"f", {"f@2x.png", "f.png"}, {}, "-", 1, "./Skins/frames/f@2x.png", false},
	    {"g", {}, {}, "-", 1, "", true},  // the default folder was searched
	};
	// All cases share one skin folder and nothing is deleted between them, so each row needs its
	// own element name. A reused name would pick up the files of an earlier row.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.element);
		for (const std::string &file : c.skinFiles) ASSERT_TRUE(SkinFiles::writePng(skinFile("frames", file)));
		for (const std::string &file : c.defaultFiles) ASSERT_TRUE(SkinFiles::writePng(defaultFile(file)));
		std::unique_ptr<RovaSkinImage> image = make(c.element, c.separator);
		ASSERT_EQ(image->getNumFrames(), c.frames);
		const RovaSkinImage::IMAGE first = image->getFrames().front();
		// The missing texture still counts as one frame, which is why the frame count of row "g"
		// is 1 and front() is valid here too.
		if (std::string(c.firstFile).empty()) {
			EXPECT_TRUE(image->isMissingTexture());
			EXPECT_EQ(first.img, RovaSkin::missingTexture);
			EXPECT_FLOAT_EQ(first.scale, 2.0f);
		} else {
			EXPECT_FALSE(image->isMissingTexture());
			EXPECT_EQ(first.img->getFilePath(), c.firstFile);
			EXPECT_FLOAT_EQ(first.scale, std::string(c.firstFile).find("@2x") != std::string::npos ? 2.0f : 1.0f);
		}
		EXPECT_EQ(image->isFromDefaultSkin(), c.fromDefault);
	}
}

TEST_F(RovaSkinImageTest, IgnoringTheDefaultSkinLeavesAnElementWithoutFilesMissing) {
	ASSERT_TRUE(SkinFiles::writePng(defaultFile("only-default.png")));
	// Both images look for the same file, which exists in the default folder. The flag alone
	// decides whether that folder counts, so the first image is missing and the second is not.
	EXPECT_TRUE(make("only-default", "-", true)->isMissingTexture());
	EXPECT_FALSE(make("only-default", "-", false)->isMissingTexture());
}

TEST_F(RovaSkinImageTest, MoreThanFiveHundredTwelveFramesStopWithOneWarning) {
	// 600 files exceed the limit by 88, and at one pixel each they stay cheap to write and load.
	for (int i = 0; i < 600; i++) ASSERT_TRUE(SkinFiles::writePng(skinFile("frames", "many-" + std::to_string(i) + ".png"), 1, 1));
	auto log = std::make_unique<LogCapture>();
	std::unique_ptr<RovaSkinImage> image = make("many");
	// The text is copied out before the capture is released, and the capture ends before the
	// expectations run.
	const std::string text = log->text();
	log.reset();
	EXPECT_EQ(image->getNumFrames(), 512);
	const std::string warning = "RovaSkinImage WARNING: Force stopped loading after 512 frames!\n";
	// This has to be an assertion: with no match, npos + 1 wraps to 0, the second search would
	// also find nothing, and the check for a single warning would pass without any warning.
	ASSERT_NE(text.find(warning), std::string::npos);
	EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos);
	// The second is divided among the 512 frames that were loaded, not among the 600 files.
	EXPECT_FLOAT_EQ(image->getFrameDuration(), 1.0f / 512.0f);
}

TEST_F(RovaSkinImageTest, FrameDurationIsOneSecondPerAnimationUnlessTheSkinNamesARate) {
	for (int i = 0; i < 4; i++) ASSERT_TRUE(SkinFiles::writePng(skinFile("frames", "four-" + std::to_string(i) + ".png")));
	// Without a rate from the skin, four frames share one second: 1 / 4 = 0.25.
	EXPECT_FLOAT_EQ(make("four")->getFrameDuration(), 0.25f);
	// The rate is set before the next image is built. At 20 frames a second a frame lasts 1 / 20 =
	// 0.05, whatever the number of frames.
	skin->animationFramerate = 20.0f;
	EXPECT_FLOAT_EQ(make("four")->getFrameDuration(), 0.05f);
}

TEST_F(RovaSkinImageTest, MusicTimeFramesCountFromTheOffset) {
	for (int i = 0; i < 3; i++) ASSERT_TRUE(SkinFiles::writePng(skinFile("frames", "three-" + std::to_string(i) + ".png")));
	std::unique_ptr<RovaSkinImage> image = make("three");

	// The unclamped number is the elapsed music time divided by the frame time, and the frame is
	// that number modulo the three images. In the first row (1250 - 1000) / 100 gives 2. In the
	// third, 100 ms at double speed become 50 ms, 250 / 50 is 5, and 5 % 3 is 2. Positions before
	// the offset give 0 rather than a negative number.
	struct Case {
		float frameDuration;
		float speed;
		long offset;
		long musicPos;
		float fpsOverride;
		unsigned int frame;
		unsigned int unclamped;
	};
	const Case cases[] = {
	    {0.1f, 1.0f, 1000, 1250, -1.0f, 2, 2},
	    {0.1f, 1.0f, 1000, 900, -1.0f, 0, 0},
	    {0.1f, 2.0f, 0, 250, -1.0f, 2, 5},      // twice the speed: 50 ms frames
	    {0.0001f, 1.0f, 0, 10, -1.0f, 1, 10},   // under a millisecond counts as one
	    {0.1f, 1.0f, 0, 100, 30.0f, 0, 3},      // the override's 33 ms frames
	    {0.1f, 0.0f, 0, 100000, -1.0f, 0, 0},   // a stopped clock holds the first frame
	    {0.1f, 1.0f, 0, -500, -1.0f, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.musicPos);
		ScopedConVar fps("rova_skin_animation_fps_override", c.fpsOverride);
		image->setFrameDuration(c.frameDuration);
		image->update(c.speed, false, c.musicPos);
		// The offset is set after the update, and the expected frames already use it together with
		// the position given to that update. No second update is needed in between.
		image->setAnimationTimeOffset(c.speed, c.offset);
		EXPECT_EQ(image->getFrameNumber(), c.frame);
		EXPECT_EQ(image->getFrameNumberUnclamped(), c.unclamped);
	}

	// The last case left 0.1 s frames, so 10000 ms is frame 100, which shows image 100 % 3 = 1.
	// Starting away from the last image makes the effect of the clamp visible.
	image->update(1.0f, false, 10000);
	image->setAnimationTimeOffset(1.0f, 0);
	image->clampFrameToLast();
	EXPECT_EQ(image->getFrameNumber(), 2u);
	// A forced number is wrapped like a counted one: 7 % 3 = 1.
	image->setAnimationFrameForce(7);
	EXPECT_EQ(image->getFrameNumber(), 1u);
}

TEST_F(RovaSkinImageTest, EngineTimeAdvancesOneFramePerUpdateHoweverLate) {
	for (int i = 0; i < 3; i++) ASSERT_TRUE(SkinFiles::writePng(skinFile("frames", "three-" + std::to_string(i) + ".png")));
	std::unique_ptr<RovaSkinImage> image = make("three");
	image->setFrameDuration(0.1f);

	image->update(1.0f, true);
	// The count after the first update is the baseline, so the test does not depend on where the
	// engine clock stood when the image was made.
	const unsigned int start = image->getFrameNumberUnclamped();
	// Each step is a full second, ten times the 0.1 s frame time, yet the count rises by one. Four
	// steps over three images also pass the wrap back to the first image.
	for (unsigned int i = 1; i <= 4; i++) {
		engine.frame(1.0);
		image->update(1.0f, true);
		EXPECT_EQ(image->getFrameNumberUnclamped(), start + i);
		EXPECT_EQ(image->getFrameNumber(), (start + i) % 3);
	}
	// Within the frame time nothing moves.
	engine.frame(0.05);
	image->update(1.0f, true);
	EXPECT_EQ(image->getFrameNumberUnclamped(), start + 4);
}

TEST_F(RovaSkinImageTest, OneXAndTwoXFramesDrawAtTheSameSizeAndRawAtTheirOwn) {
	ASSERT_TRUE(SkinFiles::writePng(skinFile("frames", "small.png"), 64, 64));
	ASSERT_TRUE(SkinFiles::writePng(skinFile("frames", "big@2x.png"), 128, 128));
	// With an image scale of 1.5 the 64 unit base size becomes 96. The 64 pixel image needs a
	// factor of 96 / 64 = 1.5 and the 128 pixel one 96 / 128 = 0.75.
	host.imageScale = 1.5f;
	std::unique_ptr<RovaSkinImage> small = make("small");
	std::unique_ptr<RovaSkinImage> big = make("big");

	EXPECT_FLOAT_EQ(small->getScale(), 1.5f);
	EXPECT_FLOAT_EQ(big->getScale(), 0.75f);
	EXPECT_EQ(big->getSize(), Vector2(96.0f, 96.0f));
	EXPECT_EQ(small->getSize(), Vector2(96.0f, 96.0f));
	EXPECT_EQ(big->getSizeBase(), Vector2(96.0f, 96.0f));
	// The raw size is the pixel size of the file, without the image scale and without halving for
	// @2x.
	EXPECT_EQ(big->getSizeBaseRaw(), Vector2(128.0f, 128.0f));
	EXPECT_EQ(big->getImageSizeForCurrentFrame(), Vector2(128.0f, 128.0f));

	RecordingGraphics g;
	small->draw(&g, Vector2(100.0f, 50.0f));
	big->draw(&g, Vector2(100.0f, 50.0f));
	// A raw draw takes its scale from the caller, so the same image that was drawn at 0.75 now
	// covers its full 128 pixels.
	big->drawRaw(&g, Vector2(100.0f, 50.0f), 1.0f);
	EXPECT_EQ(g.named("image"), (std::vector<std::string>{
	                                "image 64x64 at 100 50 xform 1.5 0 0 1.5",
	                                "image 128x128 at 100 50 xform 0.75 0 0 0.75",
	                                "image 128x128 at 100 50 xform 1 0 0 1",
	                            }));
}

TEST_F(RovaSkinImageTest, AClippedDrawShowsTheLeftPartInPlace) {
	ASSERT_TRUE(SkinFiles::writePng(skinFile("frames", "bar.png"), 40, 10));
	std::unique_ptr<RovaSkinImage> bar = make("bar");
	bar->setDrawClipWidthPercent(0.5f);

	VaoRecordingGraphics g;
	bar->drawRaw(&g, Vector2(0.0f, 0.0f), 1.0f);
	// A clipped draw goes out as one vertex array instead of an image call, which is why the plain
	// recorder sees no image.
	ASSERT_EQ(g.vaoDraws, 1);
	EXPECT_TRUE(g.named("image").empty());
	ASSERT_EQ(g.vertices.size(), 4u);
	// Whole, the 40x10 bar spans x from -20 to 20 around the draw position. Half the width leaves
	// the left edge at -20 and moves the right edge to 0, so the bar does not recentre as it
	// shrinks.
	EXPECT_EQ(g.vertices[0], Vector3(-20.0f, -5.0f, 0.0f));
	EXPECT_EQ(g.vertices[1], Vector3(-20.0f, 5.0f, 0.0f));
	EXPECT_EQ(g.vertices[2], Vector3(0.0f, 5.0f, 0.0f));
	EXPECT_EQ(g.vertices[3], Vector3(0.0f, -5.0f, 0.0f));
	// The horizontal texture coordinate is cut by the same half, so the visible part keeps its
	// proportions instead of squeezing the whole image in.
	EXPECT_EQ(g.texcoords, (std::vector<Vector2>{{0.0f, 0.0f}, {0.0f, 1.0f}, {0.5f, 1.0f}, {0.5f, 0.0f}}));

	// The missing texture of an element without files is drawn whole or, clipped, as it is.
	std::unique_ptr<RovaSkinImage> missing = make("nothing");
	// At 1.0 nothing is cut, so the ordinary image route is used. The recorder is the one from
	// above, and the count of one holds because the clipped bar added no image call.
	missing->setDrawClipWidthPercent(1.0f);
	missing->draw(&g, Vector2(0.0f, 0.0f));
	EXPECT_EQ(g.named("image").size(), 1u);
}
