// Lists of vertices, texture coordinates, colours and normals with a primitive type.
//
// Placeholder until vertex arrays are built: the lists and the primitive; this plain base loads
// nothing and never becomes ready, which is what the null renderer hands out.
#pragma once

#include <vector>

#include "Color.h"
#include "Graphics.h"
#include "Vectors.h"
#include "resources/Resource.h"

class VertexArrayObject : public Resource {
public:
	VertexArrayObject(Graphics::PRIMITIVE primitive = Graphics::PRIMITIVE_TRIANGLES,
	                  Graphics::USAGE_TYPE usage = Graphics::USAGE_STATIC, bool keepInSystemMemory = false)
	    : m_primitive(primitive), m_usage(usage), m_bKeepInSystemMemory(keepInSystemMemory) {}
	~VertexArrayObject() override = default;

	void init() override {}
	void initAsync() override { m_bAsyncReady = true; }
	void destroy() override {}

	void clear() {
		m_vertices.clear();
		m_texcoords.clear();
		m_colors.clear();
		m_iNumVertices = 0;
	}
	void addVertex(Vector3 v) {
		m_vertices.push_back(v);
		m_iNumVertices = static_cast<int>(m_vertices.size());
	}
	void addVertex(Vector2 v) { addVertex(Vector3(v, 0.0f)); }
	void addVertex(float x, float y, float z) { addVertex(Vector3(x, y, z)); }
	// Lists for lower units are created empty when missing.
	void addTexcoord(float u, float v, unsigned int textureUnit = 0) {
		while (m_texcoords.size() <= textureUnit) m_texcoords.emplace_back();
		m_texcoords[textureUnit].push_back(Vector2(u, v));
	}
	const std::vector<std::vector<Vector2>> &getTexcoords() const { return m_texcoords; }
	void addColor(Color color) { m_colors.push_back(color); }

	Graphics::PRIMITIVE getPrimitive() const { return m_primitive; }
	Graphics::USAGE_TYPE getUsage() const { return m_usage; }
	bool isKeptInSystemMemory() const { return m_bKeepInSystemMemory; }
	int getNumVertices() const { return m_iNumVertices; }
	const std::vector<Vector3> &getVertices() const { return m_vertices; }
	const std::vector<Color> &getColors() const { return m_colors; }

protected:
	Graphics::PRIMITIVE m_primitive;
	Graphics::USAGE_TYPE m_usage;
	bool m_bKeepInSystemMemory;
	std::vector<Vector3> m_vertices;
	std::vector<std::vector<Vector2>> m_texcoords;  // one list per texture unit, unit 0 first
	std::vector<Color> m_colors;
	int m_iNumVertices = 0;
};
