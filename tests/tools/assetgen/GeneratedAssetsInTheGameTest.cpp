// What the game makes of the generator's output: the default skin loaded by the skin object with
// no element missing (the skin-only particles aside) and every file taken from the default skin,
// and the demo library found by the beatmap library's folder scan where cfg/underride.cfg points.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "AssetGen.h"
#include "audio/Sound.h"
#include "play/skin/RovaSkinCatalogue.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"
#include "support/LibraryFixture.h"
#include "support/SkinFixture.h"

namespace fs = std::filesystem;

using GeneratedDefaultSkin = SkinFixture;

TEST_F(GeneratedDefaultSkin, LoadsEveryCatalogueElementFromTheDefaultFolder) {
	// The fixture's empty default skin gives way to the generated one.
	fs::remove_all("materials/default");
	fs::create_directory_symlink(fs::path(ROVA_BUILD_DIR) / "generated" / "materials" / "default", "materials/default");

	std::unique_ptr<RovaSkin> skin = load("default", &host);
	finishLoading();
	EXPECT_TRUE(skin->isReady());
	for (const RovaSkinElement &element : rovaSkinCatalogue()) {
		const std::string name = element.name;
		SCOPED_TRACE(name);
		switch (element.kind) {
			case RovaSkinElement::KIND::IMAGE: {
				Image *image = skin.get()->*element.image;
				// The particles are skin-only elements: the default skin has none by design.
				if (name.rfind("particle", 0) == 0) {
					EXPECT_EQ(image, RovaSkin::missingTexture);
					break;
				}
				ASSERT_NE(image, RovaSkin::missingTexture);
				EXPECT_TRUE(image->isReady());
				EXPECT_GT(image->getWidth(), 0);
				break;
			}
			case RovaSkinElement::KIND::ANIMATED:
				EXPECT_FALSE((skin.get()->*element.animated)->isMissingTexture());
				break;
			case RovaSkinElement::KIND::SOUND:
				ASSERT_NE(skin.get()->*element.sound, nullptr);
				EXPECT_TRUE((skin.get()->*element.sound)->isReady());
				break;
		}
	}
	// The slider ball is the one animation of several frames.
	EXPECT_EQ(skin->sliderB->getNumFrames(), 30);
	for (const std::string &path : skin->getElementFilePaths()) EXPECT_NE(path.find("materials/default/"), std::string::npos) << path;
	EXPECT_NE(skin->getSkinIniFilePath(), "");
	skin.reset();
}

using DemoLibrary = LibraryFixture;

TEST_F(DemoLibrary, TheFolderScanFindsBothDemoSetsWhereTheUnderrideConfigPoints) {
	std::ifstream in(fs::path(ROVA_BUILD_DIR) / "run" / "cfg" / "underride.cfg");
	std::string line;
	ASSERT_TRUE(std::getline(in, line));
	rova_folder.setValue(EngineString(line.substr(line.find(' ') + 1).c_str()));
	runLoad();

	const auto &sets = db->getDatabaseBeatmaps();
	ASSERT_EQ(sets.size(), AssetGen::demoSets().size());
	for (size_t i = 0; i < sets.size(); i++) {
		const AssetGen::DemoSet &demo = AssetGen::demoSets()[i];
		EXPECT_EQ(sets[i]->title.toUtf8(), demo.title);
		ASSERT_EQ(sets[i]->getDifficulties().size(), demo.difficulties.size());
		for (const RovaDatabaseBeatmap *difficulty : sets[i]->getDifficulties()) {
			EXPECT_NE(std::find(demo.difficulties.begin(), demo.difficulties.end(), difficulty->difficultyName.toUtf8()), demo.difficulties.end());
			EXPECT_TRUE(fs::exists(difficulty->fullBackgroundImageFilePath));
		}
	}
	EXPECT_TRUE(notifications.empty());
}
