// The image button.
#include "gui/CBaseUIImageButton.h"

#include <algorithm>

#include "Engine.h"
#include "Graphics.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"

CBaseUIImageButton::CBaseUIImageButton(std::string imageResourceName, float xPos, float yPos, float xSize, float ySize,
                                       EngineString name)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), ""), m_sImageResourceName(std::move(imageResourceName)) {
	Image *image = getImage();
	if (image != nullptr && (static_cast<float>(image->getWidth()) != xSize || static_cast<float>(image->getHeight()) != ySize))
		setSize(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()));
}

Image *CBaseUIImageButton::getImage() const {
	ResourceManager *rm = engine != nullptr ? engine->getResourceManager() : nullptr;
	return rm != nullptr ? rm->getImage(m_sImageResourceName.c_str()) : nullptr;
}

CBaseUIImageButton *CBaseUIImageButton::setImageResourceName(std::string imageResourceName) {
	m_sImageResourceName = std::move(imageResourceName);
	if (Image *image = getImage()) setSize(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()));
	return this;
}

// The fit shrinks the button to the whole pixels of the scaled image; the size is written straight
// in, without another round of callbacks.
void CBaseUIImageButton::onResized() {
	updateStringMetrics();

	Image *image = m_bScaleToFit ? getImage() : nullptr;
	if (image == nullptr) return;

	const float width = static_cast<float>(image->getWidth());
	const float height = static_cast<float>(image->getHeight());
	if (width <= 0.0f || height <= 0.0f) return; // an image that did not load has no size to fit
	const float sx = m_vSize.x / width;
	const float sy = m_vSize.y / height;
	if (m_bKeepAspectRatio) {
		const float s = std::min(sx, sy);
		m_vScale = Vector2(s, s);
	} else {
		m_vScale = Vector2(sx, sy);
	}
	m_vSize.x = static_cast<float>(static_cast<int>(m_vScale.x * width));
	m_vSize.y = static_cast<float>(static_cast<int>(m_vScale.y * height));
}

// drawImage centres the image on the origin, so scaling and rotating first turns it about its own
// centre before it is moved to the button's centre.
void CBaseUIImageButton::draw(Graphics *g) {
	if (!isVisible()) return;
	Image *image = getImage();
	if (image == nullptr) return;

	g->setColor(0xffffffff);
	g->pushTransform();
	{
		g->scale(m_vScale.x, m_vScale.y, 1);
		if (m_fRot != 0.0f) g->rotate(m_fRot, 0, 0, 1);
		g->translate(m_vPos.x + static_cast<int>(m_vSize.x * 0.5f), m_vPos.y + static_cast<int>(m_vSize.y * 0.5f), 0);
		g->drawImage(image);
	}
	g->popTransform();
}
