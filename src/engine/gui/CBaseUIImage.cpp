// The image element.
#include "gui/CBaseUIImage.h"

#include "Engine.h"
#include "Graphics.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"

namespace {
// Toolkit geometry is float; drawing truncates toward zero.
int toInt(float value) { return static_cast<int>(value); }
}  // namespace

// An image found by name replaces the rectangle size passed in; xSize and ySize survive only when
// no image turns up.
CBaseUIImage::CBaseUIImage(std::string imageResourceName, float xPos, float yPos, float xSize, float ySize,
                           EngineString name)
    : CBaseUIElement(xPos, yPos, xSize, ySize, std::move(name)) {
	// The guards allow building the element before the engine or its resource manager exists;
	// m_image then stays null.
	if (engine != nullptr && engine->getResourceManager() != nullptr && !imageResourceName.empty())
		m_image = engine->getResourceManager()->getImage(
		    EngineString(imageResourceName.c_str(), static_cast<int>(imageResourceName.size())));
	// This runs during construction, so onResized and onMoved cannot reach a subclass's override.
	if (m_image != nullptr)
		setSize(static_cast<float>(m_image->getWidth()), static_cast<float>(m_image->getHeight()));
}

CBaseUIImage *CBaseUIImage::setImage(Image *image) {
	m_image = image;
	// Without an image there is no ratio to take, so the scale goes back to 1 and the size stays.
	if (m_image == nullptr) {
		m_vScale = Vector2(1.0f, 1.0f);
		return this;
	}
	const float width = static_cast<float>(m_image->getWidth());
	const float height = static_cast<float>(m_image->getHeight());
	// The size is written before the ratio is taken, so with takeImageSize an earlier setScale is
	// lost and the scale becomes 1. Otherwise a 200x50 element with a 100x100 image stores (2,
	// 0.5).
	if (m_bTakeImageSize) m_vSize = Vector2(width, height);
	m_vScale = Vector2(m_vSize.x / width, m_vSize.y / height);
	return this;
}

void CBaseUIImage::draw(Graphics *g) {
	if (!m_bVisible) return;

	const float x = m_vPos.x;
	const float y = m_vPos.y;
	const float w = m_vSize.x;
	const float h = m_vSize.y;

	if (m_bDrawBackground) {
		g->setColor(m_backgroundColor);
		g->fillRect(toInt(x + 1), toInt(y + 1), toInt(w - 1), toInt(h - 1));
	}

	if (m_image != nullptr) {
		g->setColor(m_color);
		g->pushTransform();
		{
			// Scale and rotate about the image's own centre first, then move it into place.
			if (m_bTakeImageSize) g->scale(m_vScale.x, m_vScale.y, 1);
			if (m_fRotation != 0.0f) g->rotate(m_fRotation, 0, 0, 1);
			const float offset = m_bTakeImageSize ? 0.0f : 1.0f;
			// For x = 10 and w = 64 the centre lies at 42, or at 43 when takeImageSize is off.
			g->translate(x + w / 2.0f + offset, y + h / 2.0f + offset, 0);
			g->drawImage(m_image);
		}
		g->popTransform();
	}

	if (m_bDrawFrame) {
		g->setColor(m_frameColor);
		g->drawRect(toInt(x), toInt(y), toInt(w), toInt(h));
	}
}
