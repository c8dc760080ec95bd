// Uploading and drawing the OpenGL 3 renderer's vertex arrays.
#include "renderer/OpenGL3VertexArrayObject.h"

#include <GL/glew.h>

#include <algorithm>

#include "Engine.h"
#include "renderer/OpenGL3Interface.h"
#include "renderer/OpenGLCommon.h"

namespace {

// The generic shader's input locations, from the engine's renderer; the shader's declared order
// where the engine draws through something else.
void shaderLocations(int &position, int &uv) {
	// These defaults stay in force when there is no engine yet or when its graphics object is not
	// an OpenGL3Interface, since the cast then yields null and the function returns early.
	position = 0;
	uv = 1;
	const auto *g = engine != nullptr ? dynamic_cast<const OpenGL3Interface *>(engine->getGraphics()) : nullptr;
	if (g == nullptr) return;
	position = g->getShaderPositionLocation();
	uv = g->getShaderUVLocation();
}

}  // namespace

OpenGL3VertexArrayObject::OpenGL3VertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage,
                                                   bool keepInSystemMemory)
    : VertexArrayObject(primitive, usage, keepInSystemMemory) {}

OpenGL3VertexArrayObject::~OpenGL3VertexArrayObject() { deleteObjects(); }

void OpenGL3VertexArrayObject::init() {
	// A line needs at least two vertices, so a shorter list creates no GL objects and leaves the
	// array not ready, and draw() then only logs a warning.
	if (m_vertices.size() < 2) return;

	int positionLocation = 0, uvLocation = 1;
	shaderLocations(positionLocation, uvLocation);

	// The caller's vertex array binding is read here and put back at the end, so an upload in the
	// middle of other drawing does not change what that drawing uses.
	GLint previous = 0;
	glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous);

	glGenVertexArrays(1, &m_iVAO);
	glBindVertexArray(m_iVAO);

	glGenBuffers(1, &m_iVertexBuffer);
	glBindBuffer(GL_ARRAY_BUFFER, m_iVertexBuffer);
	glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vector3)), m_vertices.data(),
	             OpenGLCommon::usageToOpenGL(m_usage));
	// The pointer call records whichever buffer is bound to GL_ARRAY_BUFFER at that moment, so the
	// vertex buffer must still be bound here and the texture coordinate buffer bound only
	// afterwards.
	glVertexAttribPointer(static_cast<GLuint>(positionLocation), 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
	glEnableVertexAttribArray(static_cast<GLuint>(positionLocation));

	// Only the first unit's list is uploaded. Without one, the uv input stays disabled in this
	// vertex array object and m_iNumTexcoords keeps its value.
	if (!m_texcoords.empty() && !m_texcoords[0].empty()) {
		m_iNumTexcoords = static_cast<int>(m_texcoords[0].size());
		glGenBuffers(1, &m_iTexcoordBuffer);
		glBindBuffer(GL_ARRAY_BUFFER, m_iTexcoordBuffer);
		glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_texcoords[0].size() * sizeof(Vector2)), m_texcoords[0].data(),
		             OpenGLCommon::usageToOpenGL(m_usage));
		glVertexAttribPointer(static_cast<GLuint>(uvLocation), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
		glEnableVertexAttribArray(static_cast<GLuint>(uvLocation));
	}

	glBindVertexArray(static_cast<GLuint>(previous));

	if (!m_bKeepInSystemMemory) freeArrays();
	m_bReady = true;
}

void OpenGL3VertexArrayObject::initAsync() { m_bAsyncReady = true; }

void OpenGL3VertexArrayObject::destroy() {
	VertexArrayObject::destroy();
	deleteObjects();
}

void OpenGL3VertexArrayObject::deleteObjects() {
	// The vertex array name stands for all three objects: init() generates it first, so zero means
	// there is nothing to delete. That lets destroy() and the destructor both run. A texture
	// coordinate buffer that was not made is zero, which glDeleteBuffers ignores.
	if (m_iVAO == 0) return;
	glDeleteBuffers(1, &m_iVertexBuffer);
	glDeleteBuffers(1, &m_iTexcoordBuffer);
	glDeleteVertexArrays(1, &m_iVAO);
	m_iVAO = 0;
	m_iVertexBuffer = 0;
	m_iTexcoordBuffer = 0;
}

void OpenGL3VertexArrayObject::getDrawRange(int &start, int &end) const {
	const int n = m_iNumVertices;
	const int multiple = m_iDrawPercentNearestMultiple;

	// Both ends round inwards so that no primitive is cut. With 90 vertices, a multiple of 3 and
	// percentages 0.25 to 0.75, 22 goes up to 24 and 67 goes down to 66, leaving 42 vertices, or
	// 14 triangles.
	int s = static_cast<int>(static_cast<float>(n) * m_fDrawPercentFromPercent);
	if (multiple != 0 && s % multiple != 0) s += multiple - s % multiple;  // up to the multiple
	int e = static_cast<int>(static_cast<float>(n) * m_fDrawPercentToPercent);
	if (multiple != 0) e -= e % multiple;  // down to the multiple

	// Rounding up can pass the end: 10 vertices, a multiple of 4 and a start of 1.0 give 12, which
	// is clamped to 10.
	start = std::clamp(s, 0, n);
	end = std::clamp(e, 0, n);
}

void OpenGL3VertexArrayObject::draw() {
	if (!m_bReady) {
		Engine::debugLog("WARNING: OpenGL3VertexArrayObject::draw() called, but was not ready!\n");
		return;
	}

	int start = 0, end = 0;
	getDrawRange(start, end);
	// An empty or reversed range is skipped before any GL state is touched, so the count passed to
	// glDrawArrays is positive.
	if (start >= end) return;

	GLint previous = 0;
	glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous);
	glBindVertexArray(m_iVAO);
	glDrawArrays(OpenGLCommon::primitiveToOpenGL(m_primitive), start, end - start);
	glBindVertexArray(static_cast<GLuint>(previous));
}
