// Drawing a render target as a textured quad, and rebuilding it at a new size.
#include "renderer/RenderTarget.h"

#include "ConVar.h"
#include "Engine.h"
#include "renderer/VertexArrayObject.h"

namespace {

// Back ends look it up by name for their own debug clear colour.
ConVar debug_rt("debug_rt", false, FCVAR_CHEAT, "draws all rendertargets with a translucent green background");

}  // namespace

RenderTarget::RenderTarget(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType)
    : m_vPos(static_cast<float>(x), static_cast<float>(y)),
      m_vSize(static_cast<float>(width), static_cast<float>(height)),
      m_multiSampleType(multiSampleType) {}

void RenderTarget::draw(Graphics *g, int x, int y) {
	draw(g, x, y, static_cast<int>(m_vSize.x), static_cast<int>(m_vSize.y));
}

// The texture's rows are bottom-up, so v = 1 is the top of the picture.
void RenderTarget::draw(Graphics *g, int x, int y, int width, int height) {
	const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
	const float x1 = static_cast<float>(x + width), y1 = static_cast<float>(y + height);
	const Vector2 texcoords[6] = {{0, 1}, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
	const Vector2 vertices[6] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
	drawTexturedQuad(g, texcoords, vertices);
}

// Drawn at (0, 0), the sub-rectangle lands exactly where it was drawn into the target.
void RenderTarget::drawRect(Graphics *g, int x, int y, int width, int height) {
	const float left = static_cast<float>(x) / m_vSize.x;
	const float right = static_cast<float>(x + width) / m_vSize.x;
	const float top = 1.0f - static_cast<float>(y) / m_vSize.y;
	const float bottom = 1.0f - static_cast<float>(y + height) / m_vSize.y;

	const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
	const float x1 = static_cast<float>(x + width), y1 = static_cast<float>(y + height);
	const Vector2 texcoords[6] = {{left, top}, {left, bottom}, {right, bottom}, {right, bottom}, {right, top}, {left, top}};
	const Vector2 vertices[6] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
	drawTexturedQuad(g, texcoords, vertices);
}

void RenderTarget::drawTexturedQuad(Graphics *g, const Vector2 (&texcoords)[6], const Vector2 (&vertices)[6]) {
	if (!isReady()) {
		if (debug_rt.getBool()) Engine::debugLog("WARNING: RenderTarget is not ready!\n");
		return;
	}

	g->setColor(m_color);
	bind(0);

	// Built directly and never loaded: the renderer draws it from its lists.
	VertexArrayObject quad(Graphics::PRIMITIVE_TRIANGLES, Graphics::USAGE_STATIC, false);
	for (int i = 0; i < 6; i++) {
		quad.addTexcoord(texcoords[i]);
		quad.addVertex(vertices[i]);
	}
	g->drawVAO(&quad);

	unbind();
}

void RenderTarget::rebuild(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType) {
	m_vPos = Vector2(static_cast<float>(x), static_cast<float>(y));
	m_vSize = Vector2(static_cast<float>(width), static_cast<float>(height));
	m_multiSampleType = multiSampleType;
	reload();
}

void RenderTarget::rebuild(int x, int y, int width, int height) { rebuild(x, y, width, height, m_multiSampleType); }

void RenderTarget::rebuild(int width, int height) { rebuild(width, height, m_multiSampleType); }

void RenderTarget::rebuild(int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType) {
	rebuild(static_cast<int>(m_vPos.x), static_cast<int>(m_vPos.y), width, height, multiSampleType);
}
