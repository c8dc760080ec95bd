// The skin: construction, the catalogue walk, readiness, element lookup and the sample volume.
#include "RovaSkin.h"

#include <algorithm>
#include <cstdint>
#include <random>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "File.h"
#include "RovaSkinCatalogue.h"
#include "RovaSkinHost.h"
#include "RovaSkinImage.h"
#include "audio/Sound.h"
#include "audio/SoundEngine.h"
#include "data/RovaGameRules.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"

// ---- settings -----------------------------------------------------------------------------------

ConVar rova2_sound_source_id("rova2_sound_source_id", 1, FCVAR_NONE,
                             "which instance/player/client should play hitsounds (e.g. master top left is always 1)");
ConVar rova_skin_async("rova_skin_async", true, FCVAR_NONE, "load in background without blocking");
ConVar rova_skin_hd("rova_skin_hd", true, FCVAR_NONE, "load and use @2x versions of skin images, if available");
ConVar rova_skin_mipmaps("rova_skin_mipmaps", false, FCVAR_NONE,
                         "generate mipmaps for every skin image (only useful on lower game resolutions, requires more vram)");
// Added to the object's counter in getComboColorForCounter before the modulo; the sum is held at 0
// or above, so a large negative value picks the first colour instead of indexing backwards.
ConVar rova_skin_color_index_add("rova_skin_color_index_add", 0, FCVAR_NONE);
// Read in update(): when set, a paused or waiting beatmap no longer holds the animations.
ConVar rova_skin_animation_force("rova_skin_animation_force", false, FCVAR_NONE);
ConVar rova_skin_use_skin_hitsounds("rova_skin_use_skin_hitsounds", true, FCVAR_NONE,
                                    "If enabled: Use skin's sound samples. If disabled: Use default skin's sound samples. For hitsounds only.");
ConVar rova_skin_force_hitsound_sample_set("rova_skin_force_hitsound_sample_set", 0, FCVAR_NONE,
                                           "force a specific hitsound sample set to always be used regardless of what the beatmap says. 0 = "
                                           "disabled, 1 = normal, 2 = soft, 3 = drum.");
ConVar rova_skin_random("rova_skin_random", false, FCVAR_NONE, "select random skin from list on every skin load/reload");
ConVar rova_skin_random_elements("rova_skin_random_elements", false, FCVAR_NONE, "sElECt RanDOM sKIn eLemENTs FRoM ranDom SkINs");
ConVar rova_mod_fprova_sound_panning("rova_mod_fprova_sound_panning", false, FCVAR_NONE, "see rova_sound_panning");
ConVar rova_mod_fps_sound_panning("rova_mod_fps_sound_panning", false, FCVAR_NONE, "see rova_sound_panning");
ConVar rova_sound_panning("rova_sound_panning", true, FCVAR_NONE, "positional hitsound audio depending on the playfield position");
ConVar rova_sound_panning_multiplier("rova_sound_panning_multiplier", 1.0f, FCVAR_NONE,
                                     "the final panning value is multiplied with this, e.g. if you want to reduce or increase the effect "
                                     "strength by a percentage");
ConVar rova_ignore_beatmap_combo_colors("rova_ignore_beatmap_combo_colors", false, FCVAR_NONE);
// The constructor attaches a callback to this one, so a change takes effect on the live skin at
// once instead of at the next volume change.
ConVar rova_ignore_beatmap_sample_volume("rova_ignore_beatmap_sample_volume", false, FCVAR_NONE);

Image *RovaSkin::missingTexture = nullptr;
std::string RovaSkin::DEFAULT_SKIN_PATH;
std::function<unsigned int()> RovaSkin::randomSource = [] {
	static std::mt19937 generator{std::random_device{}()};
	// The shift drops one bit of the 32-bit output, so results lie in 0 .. 2147483647. Callers
	// reduce them modulo the size of a list and must make sure that it is not empty.
	return static_cast<unsigned int>(generator() >> 1);
};

namespace {

// Settings of other source files, looked up by name the first time they exist and kept.
ConVar *otherConVar(const char *name, ConVar *&cache) {
	// The caller passes in its own static pointer by reference, so each setting has its own cache.
	// While the variable does not exist the cache stays null and the next call searches again.
	if (cache == nullptr) cache = convar->getConVarByName(name, false);
	return cache;
}

ConVar *volumeEffects() {
	static ConVar *cache = nullptr;
	return otherConVar("rova_volume_effects", cache);
}

float effectsVolume() {
	// Without the variable the effects count as full volume, so callers need no null check of
	// their own.
	ConVar *cv = volumeEffects();
	return cv != nullptr ? cv->getFloat() : 1.0f;
}

// Joins the two settings as they are, without adding a separator. load() appends a folder name
// directly to the result, so the text has to end with a slash already. A setting that does not
// exist adds nothing.
std::string skinsFolder() {
	static ConVar *folder = nullptr;
	static ConVar *subSkins = nullptr;
	std::string path;
	if (ConVar *cv = otherConVar("rova_folder", folder)) path += cv->getString().toUtf8();
	if (ConVar *cv = otherConVar("rova_folder_sub_skins", subSkins)) path += cv->getString().toUtf8();
	return path;
}

// A skin name names exactly one folder inside the skins folder: never the folder itself, its
// parent, a path of several folders or a text the file system would cut short.
bool isSingleFolderName(const EngineString &name) {
	if (name.length() < 1) return false;
	for (int i = 0; i < name.length(); i++) {
		const char16_t unit = name[i];
		if (unit == u'\0' || unit == u'/' || unit == u'\\') return false;
	}
	const std::string utf8 = name.toUtf8();
	return utf8 != "." && utf8 != "..";
}

// Live skins, oldest first: the sample-volume callback without an application reaches the newest.
std::vector<RovaSkin *> &liveSkins() {
	// Kept inside the function so that the list is constructed on its first use, whatever the
	// order in which static objects are initialised.
	static std::vector<RovaSkin *> skins;
	return skins;
}

// True for an image whose load is over without success: it is neither ready nor still loading. The
// order of calls matters, because an image asked about before its load was requested would look
// the same. Null and the shared placeholder are not failures.
bool imageIsBroken(const Image *image, const ResourceManager *resources) {
	return image != nullptr && image != RovaSkin::missingTexture && !image->isReady() && !resources->isLoadingResource(image);
}

}  // namespace

// Only the last dot starts the extension: "a.b.png" matches "a.b" but not "a". A name without a
// dot is compared whole, and the comparison respects case.
bool filenameEqualsWithoutExtension(const std::string &fileName, const std::string &name) {
	if (fileName.empty() || name.empty()) return false;
	const size_t dot = fileName.rfind('.');
	return fileName.compare(0, dot == std::string::npos ? fileName.size() : dot, name) == 0;
}

// ---- construction and destruction ---------------------------------------------------------------

RovaSkin::RovaSkin(RovaSkinHost *app, EngineString name, std::string filePath, bool isDefaultSkin)
    : app(app), isDefaultSkin(isDefaultSkin), name(name.toUtf8()), filePath(std::move(filePath)) {
	// Clearing hasSkinFolder makes getSkinFilePath return an empty path for each element. findFile
	// then reports nothing found, and the lookups fall through to the default skin. The skin is
	// still built completely.
	if (!isSingleFolderName(name) || this->filePath.find('\0') != std::string::npos) {
		Engine::debugLog("RovaSkin: \"%s\" is no skin folder name, using the default skin\n", this->name.c_str());
		hasSkinFolder = false;
	}

	// Looked up by the first skin and kept while skins live; an engine made anew (tests, tools)
	// has a new one.
	if (missingTexture == nullptr || liveSkins().empty()) missingTexture = engine->getResourceManager()->getImage("MISSING_TEXTURE");

	// checkLoadImage fills a member only while it still points to missingTexture, so this must run
	// before load(). It also means an element without a file can be compared with the placeholder
	// instead of null.
	for (const RovaSkinElement &element : rovaSkinCatalogue()) {
		if (element.kind == RovaSkinElement::KIND::IMAGE) this->*element.image = missingTexture;
	}
	cursorDefault = buttonLeftDefault = buttonMiddleDefault = buttonRightDefault = missingTexture;
	DEFAULT_SKIN_PATH = "default/";

	// Starts as if the beatmap's volume were 1. setSampleVolume compares later percentages with
	// this value to decide whether it has anything to change.
	sampleVolume = static_cast<int>(effectsVolume() * 100.0f);
	// Both random settings are copied once, so changing them leaves this skin alone and affects
	// the next one that is constructed.
	randomSkin = rova_skin_random.getBool();
	randomElements = rova_skin_random_elements.getBool();

	load();

	// Registered only after load() is through, so the volume callback cannot reach a skin whose
	// sounds are half set up.
	liveSkins().push_back(this);
	rova_ignore_beatmap_sample_volume.setCallback(ConVarChangeCallback(&RovaSkin::onIgnoreBeatmapSampleVolumeChange));
}

RovaSkin::~RovaSkin() {
	// Taken off the list before anything is released, so the volume callback no longer finds this
	// skin while its sounds go away.
	std::vector<RovaSkin *> &skins = liveSkins();
	skins.erase(std::remove(skins.begin(), skins.end(), this), skins.end());

	ResourceManager *resourceManager = engine->getResourceManager();
	for (Resource *resource : resources) {
		if (resource != missingTexture) resourceManager->destroyResource(resource);
	}
	// createSkinImage allocated these with new and handed them out as plain pointers; the skin is
	// their only owner here.
	for (RovaSkinImage *image : images) delete image;
}

// ---- load ---------------------------------------------------------------------------------------

void RovaSkin::load() {
	// Random modes: every installed skin is a candidate folder.
	randomFolderPaths.clear();
	// Runs parallel to randomFolderPaths: the same index gives the bare name and the full path, so
	// both must be filled together.
	std::vector<std::string> folderNames;
	if (randomSkin || randomElements) {
		const std::string skins = skinsFolder();
		for (const std::string &folder : env->getFoldersInFolder(skins)) {
			if (folder == "." || folder == "..") continue;
			randomFolderPaths.push_back(skins + folder + "/");
			folderNames.push_back(folder);
		}
	}
	if (randomSkin && !randomFolderPaths.empty()) {
		const size_t i = randomSource() % std::min(randomFolderPaths.size(), folderNames.size());
		name = folderNames[i];
		filePath = randomFolderPaths[i];
		// The path now names an installed folder, so it is used even if the name given to the
		// constructor was refused.
		hasSkinFolder = true;
	}
	// With random elements this replaces the path chosen just above, while name keeps the random
	// skin's name. Without them it changes nothing.
	randomizeFilePath();

	// The catalogue walk. The prefixes of the number fonts come from skin.ini, read after the
	// cursor group; an empty prefix is the fixed one.
	auto prefixed = [this](const RovaSkinElement &element, bool fixed) {
		// The first matching flag decides. With the prefix "num" and an element named "-1" this
		// gives "num-1"; with fixed set, or with an empty prefix, it gives "default-1".
		if (element.flags & RovaSkinElement::PREFIX_HITCIRCLE)
			return ((fixed || hitCirclePrefix.empty()) ? std::string("default") : hitCirclePrefix) + element.name;
		if (element.flags & RovaSkinElement::PREFIX_SCORE) return ((fixed || scorePrefix.empty()) ? std::string("score") : scorePrefix) + element.name;
		if (element.flags & RovaSkinElement::PREFIX_COMBO) return ((fixed || comboPrefix.empty()) ? std::string("score") : comboPrefix) + element.name;
		return std::string(element.name);
	};

	int group = 1;
	for (const RovaSkinElement &element : rovaSkinCatalogue()) {
		// A change of group draws a new random folder, so with random elements the images of one
		// group come from the same skin. Sounds do not count here because checkLoadSound draws a
		// folder for each of them.
		if (element.kind != RovaSkinElement::KIND::SOUND && element.group != group) {
			// Reached when the first image or animation after group 2 comes up. The catalogue must
			// therefore list group 2 before any element that uses a prefix, and something other
			// than a sound must follow it; otherwise skin.ini would be read too late or not at
			// all.
			if (group == 2) {
				applyCursorMiddleRule();
				// With random elements skin.ini gets a draw of its own, so it may come from
				// another folder than the cursor before it and the images after it.
				randomizeFilePath();
				readSkinIni();
				// Used when neither file named any combo colours. It has to follow readSkinIni,
				// which may fill the list.
				if (comboColors.empty()) comboColors = {0xffffc000, 0xff00ca00, 0xff127cff, 0xfff21839};
			}
			group = element.group;
			randomizeFilePath();
		}

		// The second flag lifts the restriction for the default skin itself, which may then take
		// the element from the default folder.
		const bool skinOnly = (element.flags & RovaSkinElement::SKIN_ONLY) ||
		                      ((element.flags & RovaSkinElement::SKIN_ONLY_UNLESS_DEFAULT) && !isDefaultSkin);
		switch (element.kind) {
			case RovaSkinElement::KIND::IMAGE: {
				Image **member = &(this->*element.image);
				const std::string extension = (element.flags & RovaSkinElement::EXTENSION_JPG) ? "jpg" : "png";
				checkLoadImage(member, prefixed(element, false), element.resourceName, skinOnly, extension,
				               (element.flags & RovaSkinElement::FORCE_MIPMAPS) != 0);
				// A skin may name a number prefix in skin.ini without supplying each digit. The
				// second try uses the fixed prefix, in the skin's folder as well as in the default
				// one, and runs only if the first try left the placeholder in place.
				if ((element.flags & RovaSkinElement::DIGIT_FALLBACK) && *member == missingTexture)
					checkLoadImage(member, prefixed(element, true), element.resourceName, skinOnly);
				// The last resort is a jpg from the skin's own folder; the default folder is left
				// out by the true argument.
				if ((element.flags & RovaSkinElement::RETRY_JPG) && *member == missingTexture)
					checkLoadImage(member, element.name, element.resourceName, true, "jpg");
				break;
			}
			case RovaSkinElement::KIND::ANIMATED: {
				const std::string separator = (element.flags & RovaSkinElement::NO_SEPARATOR) ? "" : "-";
				RovaSkinImage *image =
				    createSkinImage(element.name, Vector2(element.baseWidth, element.baseHeight), element.baseLength, skinOnly, separator);
				// Zero or less means that the catalogue gives no frame time, and the image keeps
				// the duration it set up itself.
				if (element.frameTime > 0.0f) image->setFrameDuration(element.frameTime);
				this->*element.animated = image;
				break;
			}
			case RovaSkinElement::KIND::SOUND: {
				// Samples follow the hitsound setting in checkLoadSound and take part in the
				// sample volume; the other sounds do neither.
				const bool isSample = !(element.flags & RovaSkinElement::NOT_SAMPLE);
				checkLoadSound(&(this->*element.sound), element.name, element.resourceName, !(element.flags & RovaSkinElement::NOT_OVERLAYABLE),
				               isSample, (element.flags & RovaSkinElement::LOOP) != 0, element.baseVolume);
				break;
			}
		}
	}

	// These two need the finished walk: the flags are derived from the images that won, and the
	// default images fall back to the members loaded above.
	set2xFlags();
	setDefaultImages();

	Engine::debugLog("RovaSkin: Version %f\n", static_cast<double>(version));
	Engine::debugLog("RovaSkin: HitCircleOverlap = %i\n", hitCircleOverlap);
	reportSkinIniFailures();

	// Only the first skin of the process holds up the start; later ones load in the background
	// while the old one stays in use.
	ResourceManager *resourceManager = engine->getResourceManager();
	if ((app == nullptr || app->getSkin() == nullptr) && rova_skin_async.getBool()) {
		// This blocks the calling thread, so no frame runs in the meantime and the loop has to
		// call update() on the resource manager itself. The sleep gives other threads a turn.
		while (resourceManager->isLoading()) {
			resourceManager->update();
			env->sleep(0);
		}
	}
	// Called for its side effect: once nothing is loading it replaces failed images by the
	// placeholder. It does not set ready, so the first update() still makes the switch and
	// refreshes the effect volume.
	if (!resourceManager->isLoading()) isReady();
}

// The skin's own skin.ini, else the default skin's; failures are reported once the load is done.
void RovaSkin::readSkinIni() {
	skinIniFilePath = filePath + "skin.ini";
	// A name that reads no folder of its own has no skin.ini of its own either.
	skinIniLoaded = hasSkinFolder && parseSkinIni(skinIniFilePath);
	if (skinIniLoaded) return;
	skinIniFilePath = getDefaultSkinFolder() + "skin.ini";
	// skinIniFilePath now holds the default file's path even if that file could not be read.
	// defaultSkinIniLoaded is what decides between the two error messages later.
	defaultSkinIniLoaded = parseSkinIni(skinIniFilePath);
}

bool RovaSkin::parseSkinIni(const std::string &path) {
	File file(path, File::TYPE::READ);
	const unsigned char *data = file.canRead() ? file.readFile() : nullptr;
	if (data != nullptr) {
		// The data is passed with its length and needs no terminator. The view points into the
		// file's buffer, and file lives only until this function returns, so the parser has to
		// copy what it keeps.
		RovaSkinIni::parse(std::string_view(reinterpret_cast<const char *>(data), file.getFileSize()), *this);
		return true;
	}
	// The engine's files refuse an empty file, which is still a skin.ini that sets nothing.
	const std::string found = File::findPathIgnoringCase(path);
	// Counting an empty file as loaded also keeps readSkinIni from going on to the default skin's
	// file.
	if (!found.empty() && env->fileExists(found) && file.getFileSize() == 0) return true;
	Engine::debugLog("RovaSkin Error: Couldn't load %s\n", path.c_str());
	return false;
}

void RovaSkin::reportSkinIniFailures() const {
	if (skinIniLoaded || app == nullptr) return;
	// Neither file could be read, so built-in values are in use. This is reported whatever skin is
	// selected, unlike the milder message below.
	if (!defaultSkinIniLoaded) {
		app->addNotification(EngineString("Error: Couldn't load DEFAULT skin.ini!!!"), 0xffff0000, false, -1.0f);
		return;
	}
	// The skin chosen as "default" may simply have no file of its own.
	static ConVar *selectedSkin = nullptr;
	const ConVar *cv = otherConVar("rova_skin", selectedSkin);
	const std::string selected = cv != nullptr ? std::string(cv->getString().toUtf8()) : name;
	if (selected != "default") app->addNotification(EngineString("Error: Couldn't load skin.ini!"), 0xffff0000, false, -1.0f);
}

// A skin with its own cursor gets a cursor middle only from its own folder; a skin on the default
// cursor also gets the default cursor middle.
void RovaSkin::applyCursorMiddleRule() {
	// The name is the cursor's resource name plus "_DEFAULT", as checkLoadImage registers it.
	// Comparing pointers shows whether the skin ended up on that shared image. If so,
	// checkLoadImage fills the cursor middle only if it is still missing.
	Image *defaultCursor = engine->getResourceManager()->getImage("ROVA_SKIN_CURSOR_DEFAULT");
	if (defaultCursor != nullptr && defaultCursor == cursor) checkLoadImage(&cursorMiddle, "cursormiddle", "ROVA_SKIN_CURSORMIDDLE", false);
}

void RovaSkin::set2xFlags() {
	for (const RovaSkin2xFlag &entry : rovaSkin2xFlags()) {
		const Image *image = this->*entry.image;
		if (image == nullptr || image == missingTexture) {
			this->*entry.flag = false;
			continue;
		}
		// The map has entries only for images from the skin's own folder. For a shared default
		// image the lookup fails and the image's own path is used.
		const auto found = imageCandidatePaths.find(image);
		const std::string &path = found != imageCandidatePaths.end() ? found->second : image->getFilePath();
		this->*entry.flag = path.find("@2x") != std::string::npos;
	}
}

void RovaSkin::setDefaultImages() {
	ResourceManager *resourceManager = engine->getResourceManager();
	// Finds the shared image that checkLoadImage registered while loading the element, even if the
	// skin's own file replaced it in the member. If no such image exists, the skin's own element
	// stands in.
	auto pick = [resourceManager](const char *resourceName, Image *own) {
		Image *shared = resourceManager->getImage(resourceName);
		return shared != nullptr ? shared : own;
	};
	cursorDefault = pick("ROVA_SKIN_CURSOR_DEFAULT", cursor);
	buttonLeftDefault = pick("ROVA_SKIN_BUTTON_LEFT_DEFAULT", buttonLeft);
	buttonMiddleDefault = pick("ROVA_SKIN_BUTTON_MIDDLE_DEFAULT", buttonMiddle);
	buttonRightDefault = pick("ROVA_SKIN_BUTTON_RIGHT_DEFAULT", buttonRight);
}

// ---- readiness and the per-frame update ---------------------------------------------------------

bool RovaSkin::isReady() {
	// Once update() has set ready, the answer is final and the lists are no longer searched. Until
	// then each call checks everything again and stops at the first item still loading.
	if (ready) return true;

	ResourceManager *resourceManager = engine->getResourceManager();
	for (const Resource *resource : resources) {
		if (resourceManager->isLoadingResource(resource)) return false;
	}
	for (RovaSkinImage *image : images) {
		if (!image->isReady()) return false;
	}
	// Shared default files count too: a skin is not ready while one of its elements loads.
	for (const RovaSkinElement &element : rovaSkinCatalogue()) {
		if (element.kind == RovaSkinElement::KIND::IMAGE && resourceManager->isLoadingResource(this->*element.image)) return false;
	}
	for (const Sound *sound : sounds) {
		if (resourceManager->isLoadingResource(sound)) return false;
	}

	// Must come after all the checks above: imageIsBroken takes an image that is neither ready nor
	// loading for a failed one.
	dropFailedImages();
	return true;
}

void RovaSkin::dropFailedImages() {
	// isReady() can get this far several times before update() sets ready, for example at the end
	// of load(); the members are gone through only once.
	if (failedImagesDropped) return;
	failedImagesDropped = true;

	const ResourceManager *resourceManager = engine->getResourceManager();
	for (const RovaSkinElement &element : rovaSkinCatalogue()) {
		if (element.kind != RovaSkinElement::KIND::IMAGE) continue;
		Image *&member = this->*element.image;
		if (!imageIsBroken(member, resourceManager)) continue;
		Engine::debugLog("RovaSkin: Couldn't load %s, the element counts as missing\n", member->getFilePath().c_str());
		member = missingTexture;
	}
	// These are separate copies of pointers made by setDefaultImages, so replacing the elements
	// above does not change them.
	for (Image **member : {&cursorDefault, &buttonLeftDefault, &buttonMiddleDefault, &buttonRightDefault}) {
		if (imageIsBroken(*member, resourceManager)) *member = missingTexture;
	}
}

// Meant to be called regularly: this is where the skin becomes ready. The application is told to
// refresh the effect volume exactly at that change, when the sounds have finished loading.
void RovaSkin::update() {
	if (!ready && isReady()) {
		ready = true;
		if (app != nullptr) app->updateEffectVolume();
	}

	// In play mode a loaded beatmap that is not playing (paused, waiting) holds the animations.
	const bool inPlayMode = app != nullptr && app->isInPlayMode();
	const bool hasBeatmap = app != nullptr && app->hasSelectedBeatmap();
	// Outside play mode the animations go on even if the selected beatmap stands still. In play
	// mode without a beatmap they go on too, with a music position of 0.
	if (inPlayMode && hasBeatmap && !app->isSelectedBeatmapPlaying() && !rova_skin_animation_force.getBool()) return;

	const long musicPos = hasBeatmap ? app->getSelectedBeatmapMusicPos() : 0;
	for (RovaSkinImage *image : images) image->update(animationSpeedMultiplier, !inPlayMode, musicPos);
}

// Does nothing unless random elements are on and at least one folder was found, so callers may
// call it freely. Each call can change filePath, and with it the source of every later lookup.
void RovaSkin::randomizeFilePath() {
	if (!randomElements || randomFolderPaths.empty()) return;
	filePath = randomFolderPaths[randomSource() % randomFolderPaths.size()];
	hasSkinFolder = true;
}

// ---- element lookup -----------------------------------------------------------------------------

std::string RovaSkin::getDefaultSkinFolder() {
	const char *root = (env != nullptr && env->getOS() == 4) ? "romfs:/materials/" : ".//materials/";
	// On other systems, and without an environment, the result is ".//materials/default/".
	return root + DEFAULT_SKIN_PATH;
}

// The exact spelling is tried first; the search ignoring case runs only when that fails. It finds
// "Cursor.PNG" for "cursor.png". An empty path stays empty and means that there is no file.
std::string RovaSkin::findFile(const std::string &candidate) {
	if (candidate.empty()) return candidate;
	if (env->fileExists(candidate)) return candidate;
	return File::findPathIgnoringCase(candidate);
}

// Default files must match in case, unlike files of a skin, for which findFile also accepts other
// spellings.
std::string RovaSkin::findDefaultFile(const std::string &candidate) { return env->fileExists(candidate) ? candidate : std::string(); }

std::string RovaSkin::getSkinFilePath(const std::string &fileName) const { return hasSkinFolder ? filePath + fileName : std::string(); }

void RovaSkin::loadImageFile(Image **member, const std::string &path, const std::string &candidate, const std::string &resourceName,
                             bool mipmapped) {
	ResourceManager *resourceManager = engine->getResourceManager();
	// The request applies to the next load only, so nothing that loads may come between it and the
	// call below.
	if (rova_skin_async.getBool()) resourceManager->requestNextLoadAsync();
	Image *image = resourceManager->loadImageAbs(path.c_str(), resourceName.c_str(), mipmapped, false);
	// A failed request leaves the member as it was, so an image loaded before it, or the
	// placeholder, stays in use.
	if (image == nullptr) return;
	*member = image;
	// A shared default image may have been loaded by another skin: its own path tells its file.
	if (resourceName.empty()) imageCandidatePaths[image] = candidate;
}

void RovaSkin::checkLoadImage(Image **member, const std::string &elementName, const std::string &resourceName, bool ignoreDefaultSkin,
                              const std::string &fileExtension, bool forceLoadMipmaps) {
	// Makes repeated calls harmless and lets load() and applyCursorMiddleRule chain attempts: a
	// later call only fills what the earlier ones left missing.
	if (*member != missingTexture) return;

	const std::string defaultFolder = getDefaultSkinFolder();
	const std::string default2xCandidate = defaultFolder + elementName + "@2x." + fileExtension;
	const std::string default1xCandidate = defaultFolder + elementName + "." + fileExtension;
	const std::string skin2xCandidate = getSkinFilePath(elementName + "@2x." + fileExtension);
	const std::string skin1xCandidate = getSkinFilePath(elementName + "." + fileExtension);
	const std::string default2x = findDefaultFile(default2xCandidate);
	const std::string default1x = findDefaultFile(default1xCandidate);
	const std::string skin2x = findFile(skin2xCandidate);
	const std::string skin1x = findFile(skin1xCandidate);

	const bool mipmapped = rova_skin_mipmaps.getBool() || forceLoadMipmaps;
	// The shared name lets several skins use one copy of a default file. Files from a skin folder
	// are loaded without a name and belong to that skin.
	const std::string defaultName = resourceName + "_DEFAULT";

	if (rova_skin_hd.getBool()) {
		// The default file is loaded even if the skin's own will replace it below, because
		// applyCursorMiddleRule and setDefaultImages look it up by its name later.
		if (!ignoreDefaultSkin) {
			if (!default2x.empty())
				loadImageFile(member, default2x, default2xCandidate, defaultName, mipmapped);
			else if (!default1x.empty())
				loadImageFile(member, default1x, default1xCandidate, defaultName, mipmapped);
		}
		// A double-size file of the skin settles the matter. Its normal-size version is only
		// listed in elementFilePaths, not loaded.
		if (!skin2x.empty()) {
			loadImageFile(member, skin2x, skin2xCandidate, "", mipmapped);
			resources.push_back(*member);
			elementFilePaths.push_back(skin2x);
			if (!skin1x.empty()) elementFilePaths.push_back(skin1x);
			return;
		}
	}

	// The shared default copy under the same name: the resource manager hands back the one
	// loaded above, if any.
	if (!ignoreDefaultSkin && !default1x.empty()) loadImageFile(member, default1x, default1xCandidate, defaultName, mipmapped);

	// Example with HD on: the default folder has both sizes and the skin only "x.png". The
	// default's @2x copy is loaded first, then the member is pointed to the skin's "x.png", so the
	// skin's lower resolution wins over the sharper default.
	if (!skin1x.empty()) {
		loadImageFile(member, skin1x, skin1xCandidate, "", mipmapped);
		resources.push_back(*member);
	}

	// Lists the files that exist, not only the one in use: with HD off, a skin's @2x file appears
	// here although it was not loaded. Default files are listed only if the skin has none.
	if (!skin2x.empty() || !skin1x.empty()) {
		if (!skin2x.empty()) elementFilePaths.push_back(skin2x);
		if (!skin1x.empty()) elementFilePaths.push_back(skin1x);
	} else {
		if (!default2x.empty()) elementFilePaths.push_back(default2x);
		if (!default1x.empty()) elementFilePaths.push_back(default1x);
	}
}

Sound *RovaSkin::loadSoundFile(const std::string &path, const std::string &resourceName, bool isSample, bool isOverlayable, bool loop) {
	ResourceManager *resourceManager = engine->getResourceManager();
	if (rova_skin_async.getBool()) resourceManager->requestNextLoadAsync();
	return resourceManager->loadSoundAbs(path.c_str(), resourceName.c_str(), !isSample, isOverlayable, false, loop, false);
}

void RovaSkin::checkLoadSound(Sound **member, const std::string &elementName, const std::string &resourceName, bool isOverlayable,
                              bool isSample, bool loop, float hardcodedVolumeMultiplier) {
	if (*member != nullptr) return;
	randomizeFilePath();

	// The order is the preference: if "a.wav" and "a.ogg" both exist in a folder, the wav is
	// taken.
	static const char *const EXTENSIONS[] = {".wav", ".mp3", ".ogg"};
	const std::string defaultFolder = getDefaultSkinFolder();
	for (const char *extension : EXTENSIONS) {
		const std::string path = findDefaultFile(defaultFolder + elementName + extension);
		if (path.empty()) continue;
		*member = loadSoundFile(path, resourceName + "_DEFAULT", isSample, isOverlayable, loop);
		break;
	}

	bool fromSkin = false;
	// Switching off skin hitsounds affects samples only; other sounds still come from the skin.
	if (!isSample || rova_skin_use_skin_hitsounds.getBool()) {
		for (const char *extension : EXTENSIONS) {
			const std::string path = findFile(getSkinFilePath(elementName + extension));
			if (path.empty()) continue;
			Sound *sound = loadSoundFile(path, "", isSample, isOverlayable, loop);
			if (sound != nullptr) {
				*member = sound;
				fromSkin = true;
			}
			// The first file that exists ends the search even if it could not be loaded. The
			// default sound found above then stays in use, and the remaining extensions are not
			// tried.
			break;
		}
	}

	// Neither folder gave a sound. The member stays null and enters none of the lists, so the
	// loops over sounds and soundSamples need no null check; the play functions make their own.
	if (*member == nullptr) {
		Engine::debugLog("RovaSkin Warning: NULL sound %s!\n", elementName.c_str());
		return;
	}

	if (fromSkin) {
		resources.push_back(*member);
	} else if (!engine->getResourceManager()->isLoadingResource(*member)) {
		// A kept default sound starts afresh; one still queued for a loader thread is left to it.
		(*member)->reload();
	}

	// A negative multiplier stands for "none given" and becomes 1. The value is kept beside the
	// sound because setSampleVolume multiplies it in again at each change.
	if (isSample) soundSamples.push_back({*member, hardcodedVolumeMultiplier < 0.0f ? 1.0f : hardcodedVolumeMultiplier});
	sounds.push_back(*member);
	elementFilePaths.push_back((*member)->getFilePath());
}

RovaSkinImage *RovaSkin::createSkinImage(const std::string &elementName, Vector2 baseSizeForScaling2x, float baseLength,
                                         bool ignoreDefaultSkin, const std::string &animationSeparator) {
	RovaSkinImage *image = new RovaSkinImage(this, elementName, baseSizeForScaling2x, baseLength, animationSeparator, ignoreDefaultSkin);
	images.push_back(image);
	elementFilePaths.insert(elementFilePaths.end(), image->getFilePaths().begin(), image->getFilePaths().end());
	return image;
}

// ---- hitsounds, sample volume and combo colours ----------------------------------------------

namespace {

// The sounds of one sample set, by role.
enum SAMPLE_ROLE { HIT_NORMAL, HIT_WHISTLE, HIT_FINISH, HIT_CLAP, SLIDER_TICK, SLIDER_SLIDE, NUM_ROLES };
// These are row numbers of the table below, not the set numbers used by beatmaps and settings;
// setIndex translates, so set 2 becomes row 1.
constexpr int NORMAL = 0, SOFT = 1, DRUM = 2;

// The columns must keep the order of SAMPLE_ROLE and the rows that of the constants above. The
// entries are pointers to members, so one table serves every skin.
Sound *RovaSkin::*const SAMPLE_SET_SOUNDS[3][NUM_ROLES] = {
    {&RovaSkin::normalHitNormal, &RovaSkin::normalHitWhistle, &RovaSkin::normalHitFinish, &RovaSkin::normalHitClap,
     &RovaSkin::normalSliderTick, &RovaSkin::normalSliderSlide},
    {&RovaSkin::softHitNormal, &RovaSkin::softHitWhistle, &RovaSkin::softHitFinish, &RovaSkin::softHitClap,
     &RovaSkin::softSliderTick, &RovaSkin::softSliderSlide},
    {&RovaSkin::drumHitNormal, &RovaSkin::drumHitWhistle, &RovaSkin::drumHitFinish, &RovaSkin::drumHitClap,
     &RovaSkin::drumSliderTick, &RovaSkin::drumSliderSlide},
};

// 2 is soft, 3 drum, every other value normal.
int setIndex(int sampleSet) { return sampleSet == 2 ? SOFT : (sampleSet == 3 ? DRUM : NORMAL); }

void playSound(Sound *sound, float pan) {
	if (sound != nullptr) engine->getSound()->play(sound, pan, 1.0f);
}

bool isPlaying(Sound *sound) { return sound != nullptr && sound->isPlaying(); }

void stopIfPlaying(Sound *sound) {
	if (isPlaying(sound)) engine->getSound()->stop(sound);
}

}  // namespace

bool RovaSkin::isHitsoundInstance() const {
	const int instance = app != nullptr ? app->getInstanceID() : 0;
	// Without an application, or with an instance number of 0 or less, sounds are played. Among
	// numbered instances only the one named by the setting plays them, so several clients side by
	// side do not double each hit.
	return instance <= 0 || instance == rova2_sound_source_id.getInt();
}

float RovaSkin::getPannedValue(float pan) {
	static ConVar *firstPerson = nullptr;
	const ConVar *firstPersonMod = otherConVar("rova_mod_fprova", firstPerson);
	// Each gate returns 0, which plays the sound without a shift to either side. The two mods have
	// their own switches, which matter only while panning as a whole is on. Otherwise a pan of 0.4
	// with a multiplier of 0.5 gives 0.2.
	if (!rova_sound_panning.getBool()) return 0.0f;
	if (firstPersonMod != nullptr && firstPersonMod->getBool() && !rova_mod_fprova_sound_panning.getBool()) return 0.0f;
	if (rova_mod_fps.getBool() && !rova_mod_fps_sound_panning.getBool()) return 0.0f;
	return pan * rova_sound_panning_multiplier.getFloat();
}

void RovaSkin::setSampleSet(int set) { sampleSet = set; }

void RovaSkin::setSampleVolume(float volume, bool force) {
	const float effects = effectsVolume();
	const bool ignoreBeatmap = rova_ignore_beatmap_sample_volume.getBool();
	// Kept even while the beatmap's volume is ignored, so turning that off again restores it.
	lastSectionVolume = volume;
	// While the beatmap's volume is ignored, only the effects volume counts. If it already
	// matches, this returns even for a forced call.
	if (ignoreBeatmap && static_cast<int>(effects * 100.0f) == sampleVolume) return;

	const float v = effects * (ignoreBeatmap ? 1.0f : volume);
	// Compared in whole percent, cut off: effects 0.5 and volume 0.8 give 40, and a sample with
	// base volume 0.5 is set to 0.2. A change that stays within the same percent is skipped unless
	// forced.
	const int percent = static_cast<int>(static_cast<double>(v) * 100.0);
	if (!force && percent == sampleVolume) return;

	sampleVolume = percent;
	for (const SOUND_SAMPLE &sample : soundSamples) sample.sound->setVolume(v * sample.baseVolume);
}

// Forced, because the percentage may be unchanged while the sounds themselves still need their
// volume set.
void RovaSkin::resetSampleVolume() { setSampleVolume(lastSectionVolume, true); }

void RovaSkin::reloadSounds() {
	for (Sound *sound : sounds) sound->reload();
}

void RovaSkin::setBeatmapFolder(const std::string &) {}

void RovaSkin::setBeatmapComboColors(std::vector<Color> colors) { beatmapComboColors = std::move(colors); }

Color RovaSkin::getComboColorForCounter(int i, int offset) const {
	// The sum is formed in 64 bits, so a large counter plus the setting cannot overflow.
	const int64_t j = std::max<int64_t>(0, static_cast<int64_t>(i) + rova_skin_color_index_add.getInt());
	// The skin's own colours ignore offset, which applies only to the beatmap's. With four
	// colours, counter 5 gives index 1 here; with a beatmap's four colours and an offset of 2 it
	// gives index 3.
	if (beatmapComboColors.empty() || rova_ignore_beatmap_combo_colors.getBool()) {
		if (comboColors.empty()) return 0xff00ff00;
		return comboColors[static_cast<uint32_t>(j) % comboColors.size()];
	}
	// Taken as a 32-bit unsigned value, as the index always was.
	return beatmapComboColors[static_cast<uint32_t>(j + offset) % beatmapComboColors.size()];
}

void RovaSkin::playHitCircleSound(int sampleType, float pan) {
	if (sampleVolume <= 0 || !isHitsoundInstance()) return;
	const float p = getPannedValue(pan);
	const int forced = rova_skin_force_hitsound_sample_set.getInt();
	// A forced set replaces the beatmap's for hits only; ticks and slides go by sampleSet alone. A
	// forced value above 3 ends up as normal through setIndex.
	Sound *RovaSkin::*const *set = SAMPLE_SET_SOUNDS[setIndex(forced > 0 ? forced : sampleSet)];

	// Every sound of one hit comes from the same set, the hit normal always.
	playSound(this->*set[HIT_NORMAL], p);
	// The additions are independent bits: a sampleType of 10 is 8 + 2 and plays the hit normal,
	// the whistle and the clap.
	if (sampleType & 2) playSound(this->*set[HIT_WHISTLE], p);
	if (sampleType & 4) playSound(this->*set[HIT_FINISH], p);
	if (sampleType & 8) playSound(this->*set[HIT_CLAP], p);
}

void RovaSkin::playSliderTickSound(float pan) {
	if (sampleVolume <= 0 || !isHitsoundInstance()) return;
	playSound(this->*SAMPLE_SET_SOUNDS[setIndex(sampleSet)][SLIDER_TICK], getPannedValue(pan));
}

void RovaSkin::playSliderSlideSound(float pan) {
	if (!isHitsoundInstance()) return;
	const float p = getPannedValue(pan);
	const int current = setIndex(sampleSet);
	// For each row of the current set, the two other rows. When the sample set changes in the
	// middle of a slider, the old loop must be stopped here, or both would sound together.
	static constexpr int OTHERS[3][2] = {{SOFT, DRUM}, {DRUM, NORMAL}, {SOFT, NORMAL}};
	for (int other : OTHERS[current]) stopIfPlaying(this->*SAMPLE_SET_SOUNDS[other][SLIDER_SLIDE]);

	// The slides are loaded looping: one start lasts until a stop.
	Sound *slide = this->*SAMPLE_SET_SOUNDS[current][SLIDER_SLIDE];
	// A loop already running only gets the new pan, so this can be called repeatedly while the
	// slide position moves without restarting the sound.
	if (isPlaying(slide))
		slide->setPan(p);
	else
		playSound(slide, p);
}

// Takes set numbers, not table rows: 0 and 1 are normal, 2 is soft, 3 is drum and -2 stops all
// three. Unlike in setIndex, other values do not fall back to normal; they stop nothing.
void RovaSkin::stopSliderSlideSound(int set) {
	if (set == 3 || set == -2) stopIfPlaying(drumSliderSlide);
	if (set == 2 || set == -2) stopIfPlaying(softSliderSlide);
	if (set == 0 || set == 1 || set == -2) stopIfPlaying(normalSliderSlide);
}

void RovaSkin::playSpinnerSpinSound() {
	// Started only when silent, so repeated calls during a spin do not restart it.
	if (isHitsoundInstance() && !isPlaying(spinnerSpinSound)) playSound(spinnerSpinSound, 0.0f);
}

void RovaSkin::stopSpinnerSpinSound() { stopIfPlaying(spinnerSpinSound); }

void RovaSkin::playSpinnerBonusSound() {
	if (sampleVolume > 0 && isHitsoundInstance()) playSound(spinnerBonus, 0.0f);
}

RovaSkin *RovaSkin::getSkinForSampleVolumeCallback() {
	const std::vector<RovaSkin *> &skins = liveSkins();
	if (skins.empty()) return nullptr;
	// While a new skin is loaded beside the old one, the newest on the list need not be the one in
	// use, so the application is asked for its current skin.
	RovaSkinHost *host = skins.back()->app;
	if (host == nullptr) return skins.back();
	// Only a skin that is still alive.
	RovaSkin *current = host->getSkin();
	// The pointer is only compared with the list, not followed, so one that refers to a skin
	// already destroyed gives null here.
	return std::find(skins.begin(), skins.end(), current) != skins.end() ? current : nullptr;
}

void RovaSkin::onIgnoreBeatmapSampleVolumeChange(EngineString, EngineString) {
	// Applies the last section volume again under the new setting: switching the setting off
	// brings the beatmap's volume back without waiting for the next section.
	if (RovaSkin *skin = getSkinForSampleVolumeCallback()) skin->resetSampleVolume();
}
