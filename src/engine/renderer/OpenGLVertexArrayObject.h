// The legacy OpenGL renderer's buffer-backed vertex array.
//
// `init` uploads the lists into vertex buffers once; later per-vertex and per-colour changes go up
// as partial uploads, one per run of consecutive indices. `draw` draws the whole object, a range
// of it, or the part between two percentages. Colours are stored ARGB in the lists and converted
// in place to the byte order GL reads (red, green, blue, alpha in memory) when they go up.
#pragma once

#include "renderer/VertexArrayObject.h"

class OpenGLVertexArrayObject : public VertexArrayObject {
public:
	OpenGLVertexArrayObject(Graphics::PRIMITIVE primitive = Graphics::PRIMITIVE_TRIANGLES,
	                        Graphics::USAGE_TYPE usage = Graphics::USAGE_STATIC, bool keepInSystemMemory = false);
	~OpenGLVertexArrayObject() override;

	// Called by the renderer for a ready object.
	void draw();

	// The vertices [start, end) the next draw covers, from the draw range or the percentages.
	void getDrawRange(int &start, int &end) const;

	unsigned int getVertexBuffer() const { return m_iVertexBuffer; }
	unsigned int getColorBuffer() const { return m_iColorBuffer; }

	void init() override;
	void initAsync() override;
	void destroy() override;

private:
	unsigned int m_iVertexBuffer = 0;
	unsigned int m_iTexcoordBuffer = 0;
	unsigned int m_iColorBuffer = 0;
	unsigned int m_iNormalBuffer = 0;

	int m_iNumTexcoords = 0;
	int m_iNumColors = 0;
	int m_iNumNormals = 0;

	unsigned int m_iVertexArray = 0;
};
