// Skins written at test time into a scratch folder, loaded by a headless engine whose images
// really decode (DiskEnvironment) on the resource manager's loader threads.
//
// The scratch folder becomes the working directory, so the built-in default skin is its
// "materials/default/" and the installed skins are the sub-folders of "Skins/" (the skins folder
// settings point there). Skins made by a test must be deleted before the fixture ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ConVar.h"
#include "play/skin/RovaSkin.h"
#include "support/DiskEnvironment.h"
#include "support/FakeSkinHost.h"
#include "support/SkinFiles.h"
#include "support/HeadlessEngine.h"

class SkinFixture : public ::testing::Test {
public:
	// A setting the skin reads from another source file (the application's, the data layer's);
	// a build without that file gets a stand-in of the same name.
	static ConVar *standInConVar(const char *name, const char *defaultValue);

protected:
	SkinFixture();
	~SkinFixture() override;

	static std::string defaultFile(const std::string &name) { return "materials/default/" + name; }
	static std::string skinFile(const std::string &skin, const std::string &name) { return "Skins/" + skin + "/" + name; }
	// What the application passes for that name: the skins folder + name + "/".
	static std::string skinFolder(const std::string &skin) { return "./Skins/" + skin + "/"; }

	// A skin as the application makes it (the default flag when the name is "default").
	std::unique_ptr<RovaSkin> load(const std::string &name, RovaSkinHost *app = nullptr);
	// Runs the resource manager's update until nothing is loading.
	void finishLoading();

	HeadlessEngine engine{new DiskEnvironment()};
	FakeSkinHost host;

private:
	std::string previousDir;
	std::string scratch;
};
