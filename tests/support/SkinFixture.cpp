// The scratch-folder skin fixture.
#include "support/SkinFixture.h"

#include <unistd.h>

#include <filesystem>

#include "ConVar.h"
#include "resources/ResourceManager.h"

namespace {

// The skins folder settings belong to the application's data layer; a build without it gets
// stand-ins of the same names.
void pointSkinsFolderAtScratch() {
	for (const char *name : {"rova_folder", "rova_folder_sub_skins"}) {
		if (convar->getConVarByName(name, false) == nullptr) new ConVar(name, "", FCVAR_NONE);
	}
	convar->getConVarByName("rova_folder", false)->setValue(EngineString("./"));
	convar->getConVarByName("rova_folder_sub_skins", false)->setValue(EngineString("Skins/"));
}

}  // namespace

SkinFixture::SkinFixture() {
	engine.loadApp();
	previousDir = std::filesystem::current_path().string();
	scratch = (std::filesystem::temp_directory_path() / ("rova_skin_" + std::to_string(::getpid()))).string();
	std::filesystem::remove_all(scratch);
	std::filesystem::create_directories(scratch + "/materials/default");
	std::filesystem::create_directories(scratch + "/Skins");
	std::filesystem::current_path(scratch);
	pointSkinsFolderAtScratch();
	DiskEnvironment::clearDecodedFiles();
}

SkinFixture::~SkinFixture() {
	DiskEnvironment::releaseDecoding();
	finishLoading();
	std::filesystem::current_path(previousDir);
	std::filesystem::remove_all(scratch);
}

std::unique_ptr<RovaSkin> SkinFixture::load(const std::string &name, RovaSkinHost *app) {
	return std::make_unique<RovaSkin>(app, EngineString(name.c_str()), skinFolder(name), name == "default");
}

void SkinFixture::finishLoading() {
	ResourceManager *resources = engine->getResourceManager();
	while (resources->isLoading()) resources->update();
}
