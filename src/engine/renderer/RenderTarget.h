// An off-screen colour target: draw into it between enable and disable, then draw it as a texture.
//
// The base keeps the geometry, the colours and the clear flags every back end shares and draws the
// target through the renderer as a textured quad (two triangles of a throw-away vertex array); a
// back end supplies the texture and the switching.
#pragma once

#include "Color.h"
#include "Graphics.h"
#include "Vectors.h"
#include "resources/Resource.h"

class RenderTarget : public Resource {
public:
	RenderTarget(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType);
	~RenderTarget() override = default;

	// At (x, y) in the target's own size, or stretched to width x height.
	virtual void draw(Graphics *g, int x, int y);
	virtual void draw(Graphics *g, int x, int y, int width, int height);
	// Only the part (x, y, width, height) of the target, at those same coordinates.
	virtual void drawRect(Graphics *g, int x, int y, int width, int height);

	// Following drawing goes into the target / back to the previous target.
	virtual void enable() = 0;
	virtual void disable() = 0;
	virtual void bind(unsigned int textureUnit = 0) = 0;
	virtual void unbind() = 0;

	// Store the new geometry and reload the target on the calling thread. The overloads without a
	// position keep it, truncated to whole pixels.
	void rebuild(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType);
	void rebuild(int x, int y, int width, int height);
	void rebuild(int width, int height);
	void rebuild(int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType);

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
	bool isClearColorOnDraw() const { return m_bClearColorOnDraw; }
	bool isClearDepthOnDraw() const { return m_bClearDepthOnDraw; }

protected:
	bool m_bClearColorOnDraw = true;
	bool m_bClearDepthOnDraw = true;
	Vector2 m_vPos;
	Vector2 m_vSize;
	Graphics::MULTISAMPLE_TYPE m_multiSampleType;
	Color m_color = 0xffffffff;
	Color m_clearColor = 0;

private:
	// Binds the texture, draws the six vertices (texture coordinate before vertex) and unbinds.
	void drawTexturedQuad(Graphics *g, const Vector2 (&texcoords)[6], const Vector2 (&vertices)[6]);
};
