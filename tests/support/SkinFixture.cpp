// The scratch-folder skin fixture.
#include "support/SkinFixture.h"

#include <unistd.h>

#include <filesystem>

#include "ConVar.h"
#include "resources/ResourceManager.h"

namespace {

// The skins folder settings belong to the application's data layer.
void pointSkinsFolderAtScratch() {
	// Joined, the two settings give "./Skins/", the start of what skinFolder() returns. Being
	// relative, they follow the working directory.
	SkinFixture::standInConVar("rova_folder", "")->setValue(EngineString("./"));
	SkinFixture::standInConVar("rova_folder_sub_skins", "")->setValue(EngineString("Skins/"));
}

}  // namespace

ConVar *SkinFixture::standInConVar(const char *name, const char *defaultValue) {
	// A setting that exists is returned with its current value, and defaultValue goes unused.
	if (ConVar *cv = convar->getConVarByName(name, false)) return cv;
	// Registered for the rest of the process, as the owner's own would be.
	return new ConVar(name, defaultValue, FCVAR_NONE);
}

// The process id keeps parallel test processes apart; tests within one process share the path, so
// leftovers are removed before the folders are made.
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

// Loading finishes before the folder goes, as skin paths are relative to it. The working directory
// is restored before the delete.
SkinFixture::~SkinFixture() {
	DiskEnvironment::releaseDecoding();
	finishLoading();
	std::filesystem::current_path(previousDir);
	std::filesystem::remove_all(scratch);
}

// Even "default" is passed with the folder "./Skins/default/"; the last argument is what marks it
// as the default skin.
std::unique_ptr<RovaSkin> SkinFixture::load(const std::string &name, RovaSkinHost *app) {
	return std::make_unique<RovaSkin>(app, EngineString(name.c_str()), skinFolder(name), name == "default");
}

void SkinFixture::finishLoading() {
	ResourceManager *resources = engine->getResourceManager();
	while (resources->isLoading()) resources->update();
}
