// The vertex array lists and their draw range.
#include "renderer/VertexArrayObject.h"

#include <algorithm>

// Collects geometry in parallel lists and keeps the settings that say which part of it to draw.
// The add methods append, while the update methods overwrite an entry in place and queue its
// index, so that a back end can upload just the changes. clear empties the lists for refilling;
// destroy also gives up their memory and resets the vertex count and the texture-coordinate flag.
VertexArrayObject::VertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage, bool keepInSystemMemory)
    : m_primitive(primitive), m_usage(usage), m_bKeepInSystemMemory(keepInSystemMemory) {}

void VertexArrayObject::destroy() {
	freeArrays();
	m_iNumVertices = 0;
	m_bHasTexcoords = false;
}

void VertexArrayObject::clear() {
	m_vertices.clear();
	m_texcoords.clear();
	m_normals.clear();
	m_colors.clear();
	m_partialUpdateVertexIndices.clear();
	m_partialUpdateColorIndices.clear();
}

// Clearing a vector keeps its capacity, so each list is swapped with an empty temporary, which
// takes the old storage and frees it at the end of the statement.
void VertexArrayObject::freeArrays() {
	std::vector<Vector3>().swap(m_vertices);
	std::vector<std::vector<Vector2>>().swap(m_texcoords);
	std::vector<Vector3>().swap(m_normals);
	std::vector<Color>().swap(m_colors);
	std::vector<int>().swap(m_partialUpdateVertexIndices);
	std::vector<int>().swap(m_partialUpdateColorIndices);
}

void VertexArrayObject::addVertex(float x, float y, float z) {
	m_vertices.emplace_back(x, y, z);
	m_iNumVertices = static_cast<int>(m_vertices.size());
}

void VertexArrayObject::addTexcoord(float u, float v, unsigned int textureUnit) {
	while (m_texcoords.size() < static_cast<size_t>(textureUnit) + 1) m_texcoords.emplace_back();
	m_texcoords[textureUnit].emplace_back(u, v);
	m_bHasTexcoords = true;
}

// The stored z stays as it was. An index updated twice is queued twice, since nothing here removes
// duplicates.
void VertexArrayObject::updateVertex(int index, Vector2 v) {
	if (index < 0 || index >= static_cast<int>(m_vertices.size())) return;
	m_vertices[index].x = v.x;
	m_vertices[index].y = v.y;
	m_partialUpdateVertexIndices.push_back(index);
}

void VertexArrayObject::updateVertex(int index, float x, float y, float z) {
	if (index < 0 || index >= static_cast<int>(m_vertices.size())) return;
	m_vertices[index] = Vector3(x, y, z);
	m_partialUpdateVertexIndices.push_back(index);
}

void VertexArrayObject::updateColor(int index, Color color) {
	if (index < 0 || index >= static_cast<int>(m_colors.size())) return;
	m_colors[index] = color;
	m_partialUpdateColorIndices.push_back(index);
}

void VertexArrayObject::setDrawRange(int fromIndex, int toIndex) {
	m_iDrawRangeFromIndex = fromIndex;
	m_iDrawRangeToIndex = toIndex;
}

void VertexArrayObject::setDrawPercent(float fromPercent, float toPercent, int nearestMultiple) {
	m_fDrawPercentFromPercent = std::clamp(fromPercent, 0.0f, 1.0f);
	m_fDrawPercentToPercent = std::clamp(toPercent, 0.0f, 1.0f);
	m_iDrawPercentNearestMultiple = nearestMultiple;
}
