// Lists of vertices, texture coordinates, colours and normals with a primitive type, drawable
// whole or in part.
//
// The base holds the lists and the draw range every back end shares; a back end uploads the lists
// in its `init`. This plain base uploads nothing and never becomes ready: a renderer draws it from
// its lists every time, which is what throw-away geometry (render-target quads, text) wants.
#pragma once

#include <vector>

#include "Color.h"
#include "Graphics.h"
#include "Vectors.h"
#include "resources/Resource.h"

class VertexArrayObject : public Resource {
public:
	VertexArrayObject(Graphics::PRIMITIVE primitive = Graphics::PRIMITIVE_TRIANGLES,
	                  Graphics::USAGE_TYPE usage = Graphics::USAGE_STATIC, bool keepInSystemMemory = false);
	~VertexArrayObject() override = default;

	// Empties the lists; the vertex count and the texture-coordinate flag keep their values until
	// the next addVertex or addTexcoord.
	void clear();

	void addVertex(Vector2 v) { addVertex(v.x, v.y, 0.0f); }
	void addVertex(Vector3 v) { addVertex(v.x, v.y, v.z); }
	void addVertex(float x, float y, float z = 0.0f);
	// Lists for lower units are created empty when missing.
	void addTexcoord(float u, float v, unsigned int textureUnit = 0);
	void addTexcoord(Vector2 uv, unsigned int textureUnit = 0) { addTexcoord(uv.x, uv.y, textureUnit); }
	void addNormal(Vector3 n) { m_normals.push_back(n); }
	void addNormal(float x, float y, float z) { m_normals.emplace_back(x, y, z); }
	void addColor(Color color) { m_colors.push_back(color); }

	// Overwrite one entry and queue its index for the next partial upload; out of range does nothing.
	void updateVertex(int index, Vector3 v) { updateVertex(index, v.x, v.y, v.z); }
	void updateVertex(int index, Vector2 v);
	void updateVertex(int index, float x, float y, float z);
	void updateColor(int index, Color color);

	void setType(Graphics::PRIMITIVE primitive) { m_primitive = primitive; }
	// -1 leaves an end unset.
	void setDrawRange(int fromIndex, int toIndex);
	// Both percentages clamped to 0..1.
	void setDrawPercent(float fromPercent = 0.0f, float toPercent = 1.0f, int nearestMultiple = 0);

	Graphics::PRIMITIVE getPrimitive() const { return m_primitive; }
	Graphics::USAGE_TYPE getUsage() const { return m_usage; }
	bool isKeptInSystemMemory() const { return m_bKeepInSystemMemory; }
	int getNumVertices() const { return m_iNumVertices; }
	bool hasTexcoords() const { return m_bHasTexcoords; }
	const std::vector<Vector3> &getVertices() const { return m_vertices; }
	const std::vector<std::vector<Vector2>> &getTexcoords() const { return m_texcoords; }
	const std::vector<Vector3> &getNormals() const { return m_normals; }
	const std::vector<Color> &getColors() const { return m_colors; }
	const std::vector<int> &getPartialUpdateVertexIndices() const { return m_partialUpdateVertexIndices; }
	const std::vector<int> &getPartialUpdateColorIndices() const { return m_partialUpdateColorIndices; }
	int getDrawRangeFromIndex() const { return m_iDrawRangeFromIndex; }
	int getDrawRangeToIndex() const { return m_iDrawRangeToIndex; }
	int getDrawPercentNearestMultiple() const { return m_iDrawPercentNearestMultiple; }
	float getDrawPercentFromPercent() const { return m_fDrawPercentFromPercent; }
	float getDrawPercentToPercent() const { return m_fDrawPercentToPercent; }

	void init() override {}
	void initAsync() override { m_bAsyncReady = true; }
	void destroy() override;

protected:
	// Gives the storage of every list back.
	void freeArrays();

	Graphics::PRIMITIVE m_primitive;
	Graphics::USAGE_TYPE m_usage;
	bool m_bKeepInSystemMemory;

	std::vector<Vector3> m_vertices;
	std::vector<std::vector<Vector2>> m_texcoords;  // one list per texture unit, unit 0 first
	std::vector<Vector3> m_normals;
	std::vector<Color> m_colors;

	int m_iNumVertices = 0;
	bool m_bHasTexcoords = false;

	std::vector<int> m_partialUpdateVertexIndices;
	std::vector<int> m_partialUpdateColorIndices;

	int m_iDrawRangeFromIndex = -1;
	int m_iDrawRangeToIndex = -1;
	int m_iDrawPercentNearestMultiple = 0;
	float m_fDrawPercentFromPercent = 0.0f;
	float m_fDrawPercentToPercent = 1.0f;
};
