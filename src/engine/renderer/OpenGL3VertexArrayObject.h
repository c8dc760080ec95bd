// The OpenGL 3 renderer's uploaded vertex array: positions and the first texture unit's
// coordinates in buffers of its own, bound to the generic shader's inputs through a vertex array
// object of its own. Colours and normals are not uploaded: a ready array draws flat or textured
// in the renderer's current colour.
#pragma once

#include "renderer/VertexArrayObject.h"

class OpenGL3VertexArrayObject : public VertexArrayObject {
public:
	OpenGL3VertexArrayObject(Graphics::PRIMITIVE primitive = Graphics::PRIMITIVE_TRIANGLES,
	                         Graphics::USAGE_TYPE usage = Graphics::USAGE_STATIC, bool keepInSystemMemory = false);
	~OpenGL3VertexArrayObject() override;

	// Draws the part between the draw percentages (the draw range is not used); called by the
	// renderer for a ready array.
	void draw();

	// The vertices [start, end) the next draw covers.
	void getDrawRange(int &start, int &end) const;
	int getNumTexcoords() const { return m_iNumTexcoords; }

	void init() override;
	void initAsync() override;
	void destroy() override;

private:
	void deleteObjects();

	unsigned int m_iVAO = 0;
	unsigned int m_iVertexBuffer = 0;
	unsigned int m_iTexcoordBuffer = 0;
	int m_iNumTexcoords = 0;
};
