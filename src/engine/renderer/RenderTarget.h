// An off-screen colour target: draw into it between enable and disable, then draw it as a texture.
//
// Placeholder until render targets are built: the fields and the back-end operations, no drawing.
#pragma once

#include "Color.h"
#include "Graphics.h"
#include "Vectors.h"
#include "resources/Resource.h"

class RenderTarget : public Resource {
public:
	RenderTarget(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType)
	    : m_vPos(static_cast<float>(x), static_cast<float>(y)),
	      m_vSize(static_cast<float>(width), static_cast<float>(height)),
	      m_multiSampleType(multiSampleType) {}
	~RenderTarget() override = default;

	virtual void enable() = 0;
	virtual void disable() = 0;
	virtual void bind(unsigned int textureUnit = 0) = 0;
	virtual void unbind() = 0;

	void setPos(Vector2 pos) { m_vPos = pos; }
	void setColor(Color color) { m_color = color; }
	void setClearColor(Color clearColor) { m_clearColor = clearColor; }
	void setClearColorOnDraw(bool clearColorOnDraw) { m_bClearColorOnDraw = clearColorOnDraw; }
	void setClearDepthOnDraw(bool clearDepthOnDraw) { m_bClearDepthOnDraw = clearDepthOnDraw; }

	Vector2 getPos() const { return m_vPos; }
	Vector2 getSize() const { return m_vSize; }
	float getWidth() const { return m_vSize.x; }
	float getHeight() const { return m_vSize.y; }
	Graphics::MULTISAMPLE_TYPE getMultiSampleType() const { return m_multiSampleType; }
	Color getColor() const { return m_color; }
	Color getClearColor() const { return m_clearColor; }

protected:
	bool m_bClearColorOnDraw = true;
	bool m_bClearDepthOnDraw = true;
	Vector2 m_vPos;
	Vector2 m_vSize;
	Graphics::MULTISAMPLE_TYPE m_multiSampleType;
	Color m_color = 0xffffffff;
	Color m_clearColor = 0;
};
