// The skin while it is a stand-in: only the missing-image placeholder and one empty animated
// element exist.
#include "play/skin/RovaSkin.h"

#include "Engine.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"

namespace {

// The engine's magenta and black checkerboard, the sign of a missing image; made here in the same
// colours when the engine has not made it yet. Shared by every skin.
Image *missingTexture() {
	ResourceManager *resources = engine->getResourceManager();
	if (Image *existing = resources->getImage("MISSING_TEXTURE")) return existing;
	Image *image = resources->createImage(16, 16);
	if (image == nullptr) return nullptr;
	for (int y = 0; y < 16; y++)
		for (int x = 0; x < 16; x++) image->setPixel(x, y, ((x / 8 + y / 8) % 2 == 0) ? 0xffff00ff : 0xff000000);
	image->setName("MISSING_TEXTURE");
	image->load();
	return image;
}

}  // namespace

RovaSkin::RovaSkin(Rova *app, EngineString name, EngineString filepath, bool isDefaultSkin)
    : m_rova(app), m_sName(std::move(name)), m_sFilePath(std::move(filepath)), m_bIsDefaultSkin(isDefaultSkin) {
	m_missingTexture = missingTexture();
	m_emptyImage = std::make_unique<RovaSkinImage>(this);
}

RovaSkin::~RovaSkin() = default;
