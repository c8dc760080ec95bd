// Vertex buffers of the legacy OpenGL renderer: upload, partial updates and ranged draws.
#include "renderer/OpenGLVertexArrayObject.h"

#include <GL/glew.h>

#include <algorithm>
#include <functional>

#include "ConVar.h"
#include "Engine.h"
#include "renderer/OpenGLCommon.h"

// Copies the vertex lists of the base class into GL buffers, one per kind of data, and draws from
// those buffers. initAsync only raises a flag; init then does the GL work, creating the buffers
// or, on a ready object, sending just the changed entries. draw asks getDrawRange for the span and
// issues a single glDrawArrays. This setting picks between a vertex array object with numbered
// attributes and the fixed-function client arrays. Both init and draw read it, so an object must
// be drawn by the route it was built for.
ConVar r_opengl_legacy_vao_use_vertex_array(
    "r_opengl_legacy_vao_use_vertex_array", false, FCVAR_CHEAT,
    "dramatically reduces per-vao draw calls, but completely breaks legacy ffp draw calls (vertices work, but texcoords/normals/etc. "
    "are NOT in gl_MultiTexCoord0 -> requiring a shader with attributes)");

namespace {

// ARGB to ABGR: red and blue trade places, so that the bytes in memory read red, green, blue, alpha.
Color argbToAbgr(Color color) { return (color & 0xff00ff00u) | ((color & 0x000000ffu) << 16) | ((color >> 16) & 0x000000ffu); }

// Calls upload(start, count) once per run of consecutive indices, in list order.
void forEachRun(const std::vector<int> &indices, const std::function<void(int, int)> &upload) {
	// {3, 4, 5, 9} gives upload(3, 3) and upload(9, 1). Nothing is sorted here, so {5, 4} makes
	// two calls of one element each.
	size_t i = 0;
	while (i < indices.size()) {
		const int start = indices[i];
		int count = 1;
		while (i + static_cast<size_t>(count) < indices.size() && indices[i + static_cast<size_t>(count)] == start + count) count++;
		upload(start, count);
		i += static_cast<size_t>(count);
	}
}

}  // namespace

OpenGLVertexArrayObject::OpenGLVertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage, bool keepInSystemMemory)
    : VertexArrayObject(primitive, usage, keepInSystemMemory) {}

// Inside a destructor the call resolves to this class's destroy, so the GL objects are released
// before the base part goes.
OpenGLVertexArrayObject::~OpenGLVertexArrayObject() { destroy(); }

// Makes no GL call and so needs no current context; init does nothing until this flag is set.
void OpenGLVertexArrayObject::initAsync() { m_bAsyncReady = true; }

void OpenGLVertexArrayObject::init() {
	// With fewer than two vertices nothing is uploaded, and a new object stays not ready.
	if (!m_bAsyncReady || m_vertices.size() < 2) return;

	if (m_bReady) {
		if (!m_partialUpdateVertexIndices.empty()) {
			glBindBuffer(GL_ARRAY_BUFFER, m_iVertexBuffer);
			forEachRun(m_partialUpdateVertexIndices, [this](int start, int count) {
				// One position is three floats, 12 bytes: a run of vertices 3 to 5 writes 36 bytes
				// at offset 36.
				glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(start) * 12, static_cast<GLsizeiptr>(count) * 12, &m_vertices[start]);
			});
			m_partialUpdateVertexIndices.clear();
		}
		if (!m_partialUpdateColorIndices.empty()) {
			glBindBuffer(GL_ARRAY_BUFFER, m_iColorBuffer);
			forEachRun(m_partialUpdateColorIndices, [this](int start, int count) {
				// Just the listed entries are swapped. The others were swapped when they went up,
				// and a second swap would turn them back to ARGB.
				for (int i = start; i < start + count; i++) m_colors[i] = argbToAbgr(m_colors[i]);
				glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(start) * 4, static_cast<GLsizeiptr>(count) * 4, &m_colors[start]);
			});
			m_partialUpdateColorIndices.clear();
		}
		// With the buffers in place the partial uploads were all there was to do; going on would
		// generate new buffers over the old names.
		if (m_iVertexBuffer != 0) return;
	}

	const bool useVertexArray = r_opengl_legacy_vao_use_vertex_array.getBool();
	const GLenum usage = OpenGLCommon::usageToOpenGL(m_usage);
	// Attribute numbers are handed out in order to the lists that exist: with vertices and colours
	// but no texture coordinates, colours get 1, not 2. A shader has to expect the same numbering.
	GLuint attribute = 0;

	if (useVertexArray) {
		glGenVertexArrays(1, &m_iVertexArray);
		glBindVertexArray(m_iVertexArray);
	}

	glGenBuffers(1, &m_iVertexBuffer);
	glBindBuffer(GL_ARRAY_BUFFER, m_iVertexBuffer);
	glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vector3)), m_vertices.data(), usage);
	if (useVertexArray) {
		glEnableVertexAttribArray(attribute);
		glVertexAttribPointer(attribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
		attribute++;
	} else {
		// Client state belongs to the context, not to this object. draw sets the vertex pointer
		// but relies on this array being enabled already.
		glEnableClientState(GL_VERTEX_ARRAY);
	}

	// Only the first texture coordinate set is uploaded.
	if (!m_texcoords.empty() && !m_texcoords[0].empty()) {
		m_iNumTexcoords = static_cast<int>(m_texcoords[0].size());
		glGenBuffers(1, &m_iTexcoordBuffer);
		glBindBuffer(GL_ARRAY_BUFFER, m_iTexcoordBuffer);
		glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_texcoords[0].size() * sizeof(Vector2)), m_texcoords[0].data(), usage);
		if (useVertexArray) {
			glEnableVertexAttribArray(attribute);
			glVertexAttribPointer(attribute, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
			attribute++;
		}
	}

	if (!m_colors.empty()) {
		m_iNumColors = static_cast<int>(m_colors.size());
		// 0xff112233 becomes 0xff332211, which a little-endian machine stores as the bytes 11 22
		// 33 ff.
		for (Color &color : m_colors) color = argbToAbgr(color);
		glGenBuffers(1, &m_iColorBuffer);
		glBindBuffer(GL_ARRAY_BUFFER, m_iColorBuffer);
		glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_colors.size() * sizeof(Color)), m_colors.data(), usage);
		if (useVertexArray) {
			glEnableVertexAttribArray(attribute);
			// GL_TRUE scales the bytes from 0..255 to 0..1 for the shader.
			glVertexAttribPointer(attribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, nullptr);
			attribute++;
		}
	}

	if (!m_normals.empty()) {
		m_iNumNormals = static_cast<int>(m_normals.size());
		glGenBuffers(1, &m_iNormalBuffer);
		glBindBuffer(GL_ARRAY_BUFFER, m_iNormalBuffer);
		glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_normals.size() * sizeof(Vector3)), m_normals.data(), usage);
		if (useVertexArray) {
			glEnableVertexAttribArray(attribute);
			glVertexAttribPointer(attribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
			attribute++;
		}
	}

	// Unbinding keeps later attribute calls for other objects from changing this vertex array.
	if (useVertexArray) glBindVertexArray(0);

	// The vertex count stays, so drawing still works without the lists.
	if (!m_bKeepInSystemMemory) freeArrays();

	m_bReady = true;
}

void OpenGLVertexArrayObject::destroy() {
	VertexArrayObject::destroy();

	if (m_iVertexBuffer != 0) glDeleteBuffers(1, &m_iVertexBuffer);
	if (m_iTexcoordBuffer != 0) glDeleteBuffers(1, &m_iTexcoordBuffer);
	if (m_iColorBuffer != 0) glDeleteBuffers(1, &m_iColorBuffer);
	if (m_iNormalBuffer != 0) glDeleteBuffers(1, &m_iNormalBuffer);
	if (m_iVertexArray != 0) glDeleteVertexArrays(1, &m_iVertexArray);

	// GL names of 0 mean "none", so a repeated destroy, such as the destructor's, deletes nothing
	// twice.
	m_iVertexBuffer = 0;
	m_iTexcoordBuffer = 0;
	m_iColorBuffer = 0;
	m_iNormalBuffer = 0;
	m_iVertexArray = 0;
}

void OpenGLVertexArrayObject::getDrawRange(int &start, int &end) const {
	const int n = m_iNumVertices;
	const int multiple = m_iDrawPercentNearestMultiple;

	// Each end is settled on its own: an index of 0 or more wins over that end's percentage, and
	// is not rounded to the multiple.
	if (m_iDrawRangeFromIndex >= 0) {
		start = std::min(m_iDrawRangeFromIndex, n);
	} else {
		// With 90 vertices, 0.25 to 0.5 and a multiple of 6, the start goes from 22 up to 24 and
		// the end from 45 down to 42. Both round inwards, so no partial primitive is drawn.
		int s = static_cast<int>(static_cast<float>(n) * m_fDrawPercentFromPercent);
		if (multiple != 0 && s % multiple != 0) s += multiple - s % multiple;  // up to the multiple
		start = s < 0 ? 0 : std::min(s, n);
	}

	if (m_iDrawRangeToIndex >= 0) {
		end = std::min(m_iDrawRangeToIndex, n);
	} else {
		int e = static_cast<int>(static_cast<float>(n) * m_fDrawPercentToPercent);
		if (multiple != 0) e -= e % multiple;  // down to the multiple
		end = e < 0 ? 0 : std::min(e, n);
	}
}

void OpenGLVertexArrayObject::draw() {
	if (!m_bReady) {
		Engine::debugLog("WARNING: OpenGLVertexArrayObject::draw() called, but was not ready!\n");
		return;
	}

	int start = 0, end = 0;
	getDrawRange(start, end);
	// Inward rounding can make the ends meet or cross, which would give glDrawArrays a zero or
	// negative count.
	if (start >= end) return;

	if (r_opengl_legacy_vao_use_vertex_array.getBool()) {
		glBindVertexArray(m_iVertexArray);
	} else {
		// The gl*Pointer calls record whichever buffer is bound at that moment, so each bind must
		// come before its pointer call.
		glBindBuffer(GL_ARRAY_BUFFER, m_iVertexBuffer);
		glVertexPointer(3, GL_FLOAT, 0, nullptr);

		if (m_iNumTexcoords != 0) {
			glEnableClientState(GL_TEXTURE_COORD_ARRAY);
			glBindBuffer(GL_ARRAY_BUFFER, m_iTexcoordBuffer);
			glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
		} else {
			// An array left enabled by an earlier object would otherwise be read for this one too.
			glDisableClientState(GL_TEXTURE_COORD_ARRAY);
		}

		if (m_iNumColors != 0) {
			glEnableClientState(GL_COLOR_ARRAY);
			glBindBuffer(GL_ARRAY_BUFFER, m_iColorBuffer);
			glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
		} else {
			glDisableClientState(GL_COLOR_ARRAY);
		}

		if (m_iNumNormals != 0) {
			glEnableClientState(GL_NORMAL_ARRAY);
			glBindBuffer(GL_ARRAY_BUFFER, m_iNormalBuffer);
			glNormalPointer(GL_FLOAT, 0, nullptr);
		} else {
			glDisableClientState(GL_NORMAL_ARRAY);
		}
	}

	glDrawArrays(OpenGLCommon::primitiveToOpenGL(m_primitive), start, end - start);
}
