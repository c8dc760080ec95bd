// Animated skin elements: frame search, timing by engine or music time, sizes and the clipped draw.
#include "RovaSkinImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "RovaSkin.h"
#include "RovaSkinHost.h"
#include "renderer/Image.h"
#include "renderer/VertexArrayObject.h"
#include "resources/ResourceManager.h"

ConVar rova_skin_animation_fps_override("rova_skin_animation_fps_override", -1.0f, FCVAR_NONE);

namespace {

// The skin's settings, defined by the skin's source file and looked up once.
struct SkinSettings {
	ConVar *hd = convar->getConVarByName("rova_skin_hd");
	ConVar *async = convar->getConVarByName("rova_skin_async");
	ConVar *mipmaps = convar->getConVarByName("rova_skin_mipmaps");
};

const SkinSettings &skinSettings() {
	static const SkinSettings settings;
	return settings;
}

}  // namespace

RovaSkinImage::RovaSkinImage(RovaSkin *skin, const std::string &elementName, Vector2 baseSizeForScaling2x, float baseLength,
                             const std::string &animationSeparator, bool ignoreDefaultSkin)
    : skin(skin), baseSizeForScaling2x(baseSizeForScaling2x), baseLength(baseLength) {
	// Every name is tried in the skin's folder first, in both passes: a skin's single image beats
	// the default skin's animation.
	if (!loadFrames(elementName, animationSeparator, true) && !ignoreDefaultSkin) loadFrames(elementName, animationSeparator, false);

	if (frames.empty()) {
		missingTexture = true;
		frames.push_back({RovaSkin::missingTexture, 2.0f});
	}

	// The whole animation lasts one second unless the skin names a frame rate.
	frameDuration = skin->animationFramerate > 0.0f ? 1.0f / skin->animationFramerate : 1.0f / static_cast<float>(frames.size());
}

RovaSkinImage::~RovaSkinImage() {
	ResourceManager *resources = engine->getResourceManager();
	for (const IMAGE &frame : frames) {
		if (frame.img != RovaSkin::missingTexture && frame.img != nullptr) resources->destroyResource(frame.img);
	}
}

bool RovaSkinImage::loadFrames(const std::string &elementName, const std::string &separator, bool skinOnly) {
	if (loadFrame(elementName + separator + "0", skinOnly)) {
		for (int i = 1; loadFrame(elementName + separator + std::to_string(i), skinOnly); i++) {
			if (i == MAX_FRAMES - 1) {
				Engine::debugLog("RovaSkinImage WARNING: Force stopped loading after %i frames!\n", MAX_FRAMES);
				break;
			}
		}
	} else {
		loadFrame(elementName, skinOnly);
	}
	return !frames.empty();
}

bool RovaSkinImage::loadFrame(const std::string &name, bool skinOnly) {
	// The candidates are looked for only as far as the choice needs them: most frame names of an
	// animation exist nowhere, and every miss in the skin folder costs a case-insensitive retry.
	const bool hd = skinSettings().hd->getBool();
	const std::string skin2x = RovaSkin::findFile(skin->getSkinFilePath(name + "@2x.png"));
	const std::string skin1x = RovaSkin::findFile(skin->getSkinFilePath(name + ".png"));

	// The file loaded first, then the other resolution of the same frame when it exists.
	auto use = [this](const std::string &path, float scale, const std::string &other) {
		loadFrameImage(path, scale);
		filePaths.push_back(path);
		if (!other.empty()) filePaths.push_back(other);
		return true;
	};

	if (hd && !skin2x.empty()) return use(skin2x, 2.0f, skin1x);
	if (!skin1x.empty()) return use(skin1x, 1.0f, skin2x);
	if (skinOnly) return false;

	fromDefaultSkin = true;
	const std::string defaultFolder = RovaSkin::getDefaultSkinFolder();
	const std::string default2x = RovaSkin::findDefaultFile(defaultFolder + name + "@2x.png");
	const std::string default1x = RovaSkin::findDefaultFile(defaultFolder + name + ".png");
	if (hd && !default2x.empty()) return use(default2x, 2.0f, default1x);
	if (!default1x.empty()) return use(default1x, 1.0f, default2x);
	return false;
}

void RovaSkinImage::loadFrameImage(const std::string &path, float scale) {
	ResourceManager *resources = engine->getResourceManager();
	if (skinSettings().async->getBool()) resources->requestNextLoadAsync();
	Image *image = resources->loadImageAbsUnnamed(path.c_str(), skinSettings().mipmaps->getBool(), false);
	if (image != nullptr) frames.push_back({image, scale});
}

// ---- timing -------------------------------------------------------------------------------------

float RovaSkinImage::getFrameTime(float speedMultiplier) const {
	const float override = rova_skin_animation_fps_override.getFloat();
	const float duration = override > 0.0f ? 1.0f / override : frameDuration;
	return duration / speedMultiplier;
}

void RovaSkinImage::update(float speedMultiplier, bool useEngineTimeForAnimations, long curMusicPos) {
	if (frames.empty()) return;
	updateFrameCounter(speedMultiplier, useEngineTimeForAnimations, curMusicPos);
}

void RovaSkinImage::updateFrameCounter(float speedMultiplier, bool useEngineTimeForAnimations, long curMusicPos) {
	this->curMusicPos = curMusicPos;
	const float frameTime = getFrameTime(speedMultiplier);
	const unsigned int numFrames = static_cast<unsigned int>(frames.size());

	if (useEngineTimeForAnimations) {
		// At most one frame per call: a late update does not catch up.
		const float now = static_cast<float>(engine->getTime());
		if (now >= nextFrameTime) {
			nextFrameTime = now + frameTime;
			frameCounterUnclamped++;
			frameCounter = (frameCounter + 1) % numFrames;
		}
		return;
	}

	// A frame shorter than a millisecond of music counts as one millisecond (the counter divides
	// by it); a stopped or absurd speed holds the first frame.
	const double frameMs = std::floor(static_cast<double>(frameTime) * 1000.0);
	const long ms = std::isfinite(frameMs) ? static_cast<long>(std::clamp(frameMs, 1.0, static_cast<double>(INT_MAX))) : LONG_MAX;
	const long elapsed = curMusicPos - animationTimeOffset;
	frameCounterUnclamped = elapsed > 0 ? static_cast<unsigned int>(std::min(elapsed / ms, static_cast<long>(UINT_MAX))) : 0u;
	frameCounter = frameCounterUnclamped % numFrames;
}

void RovaSkinImage::setAnimationTimeOffset(float speedMultiplier, long offset) {
	animationTimeOffset = offset;
	if (!frames.empty()) updateFrameCounter(speedMultiplier, false, curMusicPos);
}

void RovaSkinImage::setAnimationFrameForce(int frame) {
	if (frames.empty()) return;
	const int numFrames = static_cast<int>(frames.size());
	const int wrapped = ((frame % numFrames) + numFrames) % numFrames;
	frameCounter = static_cast<unsigned int>(wrapped);
	frameCounterUnclamped = frameCounter;
}

void RovaSkinImage::clampFrameToLast() {
	if (frames.empty()) return;
	const unsigned int last = static_cast<unsigned int>(frames.size()) - 1;
	if (frameCounterUnclamped > last) frameCounter = last;
}

// ---- readiness ----------------------------------------------------------------------------------

bool RovaSkinImage::isReady() {
	if (ready) return true;

	ResourceManager *resources = engine->getResourceManager();
	for (const IMAGE &frame : frames) {
		if (resources->isLoadingResource(frame.img)) return false;
	}

	// A frame whose file could not be read (broken, or too large for the image loader) would draw
	// as nothing; it is dropped, and without frames the element is missing.
	const size_t before = frames.size();
	frames.erase(std::remove_if(frames.begin(), frames.end(),
	                            [resources](const IMAGE &frame) {
		                            if (frame.img == RovaSkin::missingTexture || frame.img->isReady()) return false;
		                            Engine::debugLog("RovaSkinImage: Couldn't load %s, dropping the frame\n", frame.img->getFilePath().c_str());
		                            resources->destroyResource(frame.img);
		                            return true;
	                            }),
	             frames.end());
	if (frames.empty()) {
		missingTexture = true;
		frames.push_back({RovaSkin::missingTexture, 2.0f});
	}
	if (frames.size() != before) frameCounter = frameCounterUnclamped % static_cast<unsigned int>(frames.size());

	ready = true;
	return true;
}

// ---- sizes --------------------------------------------------------------------------------------

float RovaSkinImage::getResolutionScale() const {
	const RovaSkinHost *app = skin->getApp();
	return app != nullptr ? app->getElementImageScale(baseSizeForScaling2x, baseLength) : 1.0f;
}

float RovaSkinImage::getImageScale() const {
	if (frames.empty()) return 1.0f;
	return 1.0f / getImageForCurrentFrame().scale;
}

Vector2 RovaSkinImage::getSize() const {
	if (frames.empty()) return baseSizeForScaling2x * getResolutionScale();
	return getImageSizeForCurrentFrame() * getScale();
}

Vector2 RovaSkinImage::getSizeBase() const { return baseSizeForScaling2x * getResolutionScale(); }

Vector2 RovaSkinImage::getSizeBaseRaw() const { return baseSizeForScaling2x * (frames.empty() ? 1.0f : getImageForCurrentFrame().scale); }

Vector2 RovaSkinImage::getImageSizeForCurrentFrame() const {
	const Image *image = getImageForCurrentFrame().img;
	return image != nullptr ? image->getSize() : Vector2();
}

RovaSkinImage::IMAGE RovaSkinImage::getImageForCurrentFrame() const {
	if (frames.empty()) return {RovaSkin::missingTexture, 1.0f};
	return frames[frameCounter % frames.size()];
}

// ---- drawing ------------------------------------------------------------------------------------

void RovaSkinImage::draw(Graphics *g, Vector2 pos, float scale) {
	if (frames.empty()) return;
	drawScaled(g, pos, getScale() * scale);
}

void RovaSkinImage::drawRaw(Graphics *g, Vector2 pos, float scale) {
	if (frames.empty()) return;
	drawScaled(g, pos, scale);
}

void RovaSkinImage::drawScaled(Graphics *g, Vector2 pos, float scale) {
	Image *image = getImageForCurrentFrame().img;
	if (image == nullptr) return;

	g->pushTransform();
	{
		// Scaled first, then moved by screen pixels: the image ends up centred on pos.
		g->scale(scale, scale, 1);
		g->translate(pos.x, pos.y, 0);

		if (drawClipWidthPercent == 1.0f) {
			g->drawImage(image);
		} else if (image->isReady()) {
			// The left part of the image where the full image would be; the right part is left
			// out, not squeezed.
			const float w = static_cast<float>(image->getWidth());
			const float h = static_cast<float>(image->getHeight());
			const float c = drawClipWidthPercent;
			std::unique_ptr<VertexArrayObject> vao(g->createVertexArrayObject(Graphics::PRIMITIVE_QUADS, Graphics::USAGE_STATIC, false));
			if (vao != nullptr) {
				vao->addVertex(-w / 2.0f, -h / 2.0f);
				vao->addTexcoord(0.0f, 0.0f);
				vao->addVertex(-w / 2.0f, h / 2.0f);
				vao->addTexcoord(0.0f, 1.0f);
				vao->addVertex(-w / 2.0f + c * w, h / 2.0f);
				vao->addTexcoord(c, 1.0f);
				vao->addVertex(-w / 2.0f + c * w, -h / 2.0f);
				vao->addTexcoord(c, 0.0f);
				image->bind();
				g->drawVAO(vao.get());
				image->unbind();
			}
		}
	}
	g->popTransform();
}
