// Every image of the default skin loaded through the resource manager and drawn by the engine's
// renderer into a contact sheet, page by page, the way the game would tint and scale them; the
// pages are stacked into build/testwork/default_skin_sheet.png to be looked at.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "AssetGen.h"
#include "EngineWindowFixture.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

namespace {

using DefaultSkinSheet = EngineWindowTest;

struct Entry {
	std::string label;
	std::string file;
	int width, height;  // the file's pixel size
};

// The file of each element to show: the 2x file where there is one, the first frame of an
// animation.
std::vector<Entry> sheetEntries() {
	const std::string skin = "default/";  // the resource manager looks in ./materials/
	std::vector<Entry> entries;
	for (const AssetGen::SkinImage &image : AssetGen::skinImages()) {
		switch (image.output) {
			case AssetGen::ImageOutput::Pair:
				entries.push_back({image.name, skin + image.name + "@2x.png", 2 * image.width, 2 * image.height});
				break;
			case AssetGen::ImageOutput::Frames:
				for (const int frame : {0, image.frames / 3})
					entries.push_back({image.name + std::to_string(frame), skin + image.name + std::to_string(frame) + "@2x.png", 2 * image.width,
					                   2 * image.height});
				break;
			case AssetGen::ImageOutput::Once:
				entries.push_back({image.name, skin + image.name + ".png", image.width, image.height});
				break;
			case AssetGen::ImageOutput::OnceJpeg:
				entries.push_back({image.name, skin + image.name + ".jpg", image.width, image.height});
				break;
		}
	}
	return entries;
}

// The colours the game tints these elements with (the skin's first combo colours, the song
// browser's bar colour); everything else is drawn white.
Color tintFor(const std::string &name) {
	if (name == "hitcircle" || name == "sliderstartcircle" || name == "sliderendcircle" || name.rfind("sliderb", 0) == 0) return 0xffff7096;
	if (name == "approachcircle" || name == "cursor-ripple") return 0xff50c8ff;
	if (name == "menu-button-background") return 0xff6a7ee0;
	if (name == "inputoverlay-key" || name == "star") return 0xffffc850;
	return 0xffffffff;
}

}  // namespace

TEST_F(DefaultSkinSheet, EveryImageLoadsAndDrawsIntoTheContactSheet) {
	ResourceManager *rm = engine->getResourceManager();
	KlFont *font = rm->loadFont("DejaVuSans.ttf", "SHEET_FONT", 10, true, 96);
	ASSERT_NE(font, nullptr);
	const std::vector<Entry> entries = sheetEntries();

	constexpr int columns = 8, rows = 5, cellW = 160, cellH = 144;
	ASSERT_GE(width, columns * cellW);
	ASSERT_GE(height, rows * cellH);
	// After the elements, hit circles as a play composes them: body in a combo colour, rim,
	// number and approach circle, one per combo colour of skin.ini.
	const Color combos[] = {0xffff7096, 0xff50c8ff, 0xffffc850, 0xff9678ff};
	const size_t composites = std::size(combos);
	auto drawComposite = [&](size_t k, float cx, float cy) {
		auto draw = [&](const char *file, Color colour, float scale) {
			Image *image = rm->loadImage(file, (std::string("SHEET_") + file).c_str());
			ASSERT_TRUE(image != nullptr && image->isReady()) << file;
			g->setColor(colour);
			g->pushTransform();
			g->scale(scale, scale);
			g->translate(cx, cy);
			g->drawImage(image);
			g->popTransform();
		};
		draw("default/hitcircle@2x.png", combos[k], 0.45f);
		draw("default/hitcircleoverlay@2x.png", 0xffffffff, 0.45f);
		draw(("default/default-" + std::to_string(k + 1) + "@2x.png").c_str(), 0xffffffff, 0.45f);
		draw("default/approachcircle@2x.png", combos[k], 0.45f * 1.6f);
	};

	std::vector<unsigned char> sheet;
	for (size_t pageStart = 0; pageStart < entries.size() + composites; pageStart += columns * rows) {
		g->beginScene();
		// A dark, faintly checked ground, so transparency and light shapes both show.
		for (int y = 0; y < rows * cellH; y += 16)
			for (int x = 0; x < columns * cellW; x += 16) {
				g->setColor(((x + y) / 16) % 2 == 0 ? 0xff23263a : 0xff2b2f47);
				g->fillRect(x, y, 16, 16);
			}
		for (size_t i = pageStart; i < std::min(entries.size() + composites, pageStart + columns * rows); i++) {
			const int cell = static_cast<int>(i - pageStart);
			const float cx = static_cast<float>((cell % columns) * cellW + cellW / 2);
			const float cy = static_cast<float>((cell / columns) * cellH + 62);
			if (i >= entries.size()) {
				drawComposite(i - entries.size(), cx, cy);
				continue;
			}
			const Entry &e = entries[i];
			SCOPED_TRACE(e.file);
			Image *image = rm->loadImage(e.file.c_str(), ("SHEET_" + e.label).c_str());
			ASSERT_NE(image, nullptr);
			ASSERT_TRUE(image->isReady());
			EXPECT_EQ(image->getWidth(), e.width);
			EXPECT_EQ(image->getHeight(), e.height);

			const float scale = std::min({150.0f / static_cast<float>(e.width), 116.0f / static_cast<float>(e.height), 1.0f});
			g->setColor(tintFor(e.label));
			g->pushTransform();
			g->scale(scale, scale);
			g->translate(cx, cy);
			g->drawImage(image);
			g->popTransform();

			const float textWidth = font->getStringWidth(e.label.c_str());
			g->setColor(0xffc8cce0);
			g->pushTransform();
			g->translate(static_cast<float>(static_cast<int>(cx - textWidth / 2)), static_cast<float>((cell / columns) * cellH + cellH - 6));
			g->drawString(font, e.label.c_str());
			g->popTransform();
		}
		glFinish();
		EXPECT_GT(litCount(0, 0, columns * cellW, rows * cellH), 4000) << "page " << pageStart / (columns * rows);
		const std::vector<unsigned char> page = g->getScreenshot();
		// Keep the sheet's part of the window, row by row.
		for (int y = 0; y < rows * cellH; y++)
			sheet.insert(sheet.end(), page.begin() + static_cast<long>(y) * width * 3, page.begin() + (static_cast<long>(y) * width + columns * cellW) * 3);
		g->endScene();
	}
	Image::saveToImage(sheet.data(), columns * cellW, static_cast<unsigned int>(sheet.size() / (columns * cellW * 3)), "default_skin_sheet.png");
}
