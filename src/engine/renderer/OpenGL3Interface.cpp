// The OpenGL 3 renderer's drawing, state and device queries.
//
// Map: the generic and the flat shader's sources; construction, frame and colour; primitives;
// images, text and vertex arrays (the immediate path and the streaming buffers); the generic and the
// flat program (which one a draw runs, their uniforms); the vertex array factory; init and
// transforms. Clipping, stencil, render state and the other factories are OpenGLInterfaceBase's.
#include "renderer/OpenGL3Interface.h"

#include <GL/glew.h>

#include <algorithm>

#include "Engine.h"
#include "renderer/Image.h"
#include "renderer/OpenGL3VertexArrayObject.h"
#include "renderer/OpenGLCommon.h"
#include "renderer/OpenGLShader.h"
#include "renderer/RendererCommon.h"
#include "renderer/Shader.h"
#include "renderer/VertexArrayObject.h"
#include "resources/KlFont.h"

namespace {

// ---- the generic shader -------------------------------------------------------------------------

// type 0: flat in `col`; 1: the texture tinted by `col`; 2: the vertex colours alone.
const char *const GENERIC_VERTEX_SHADER = R"(#version 130

in vec3 position;
in vec2 uv;
in vec4 vcolor;

uniform int type;
uniform mat4 mvp;

out vec2 texcoords;
out vec4 texcolor;

void main() {
	gl_Position = mvp * vec4(position, 1.0);
	if (type == 1)
		texcoords = uv;
	else if (type == 2)
		texcolor = vcolor;
}
)";

const char *const GENERIC_FRAGMENT_SHADER = R"(#version 130

uniform int type;
uniform vec4 col;
uniform sampler2D tex;

in vec2 texcoords;
in vec4 texcolor;

void main() {
	if (type == 0)
		gl_FragColor = col;
	else if (type == 1)
		gl_FragColor = texture(tex, texcoords) * col;
	else
		gl_FragColor = texcolor;
}
)";

// The flat program: the generic shader's type 0 with nothing else, so the same pixels.
const char *const FLAT_VERTEX_SHADER = R"(#version 130

in vec3 position;

uniform mat4 mvp;

void main() {
	gl_Position = mvp * vec4(position, 1.0);
}
)";

const char *const FLAT_FRAGMENT_SHADER = R"(#version 130

uniform vec4 col;

void main() {
	gl_FragColor = col;
}
)";

// Uniform names, made once: every colour change sets `col`.
const EngineString &uniformType() {
	static const EngineString name("type");
	return name;
}
const EngineString &uniformColor() {
	static const EngineString name("col");
	return name;
}
const EngineString &uniformMVP() {
	static const EngineString name("mvp");
	return name;
}

// A colour as the shaders take it: red, green, blue, alpha, each byte over 255.
struct ColorFloats {
	float r, g, b, a;
};

ColorFloats toFloats(Color color) {
	return {static_cast<float>(COLOR_GET_Ri(color)) / 255.0f, static_cast<float>(COLOR_GET_Gi(color)) / 255.0f,
	        static_cast<float>(COLOR_GET_Bi(color)) / 255.0f, static_cast<float>(COLOR_GET_Ai(color)) / 255.0f};
}

void pushColorFloats(std::vector<float> &out, Color color) {
	const ColorFloats c = toFloats(color);
	out.insert(out.end(), {c.r, c.g, c.b, c.a});
}

// The texture corners of a quad drawn top left, bottom left, bottom right, top right.
const Vector2 QUAD_UV[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

}  // namespace

// ---- construction, frame and colour -------------------------------------------------------------

OpenGL3Interface::OpenGL3Interface() = default;

OpenGL3Interface::~OpenGL3Interface() { destroyGLObjects(); }

void OpenGL3Interface::destroyGLObjects() {
	m_shader.reset();
	if (m_iFlatProgram != 0) glDeleteProgram(m_iFlatProgram);
	m_iFlatProgram = m_iGenericProgram = 0;
	if (m_iVA != 0) {
		const GLuint buffers[3] = {m_iVBOPositions, m_iVBOTexcoords, m_iVBOColors};
		glDeleteBuffers(3, buffers);
		glDeleteVertexArrays(1, &m_iVA);
	}
	m_iVA = m_iVBOPositions = m_iVBOTexcoords = m_iVBOColors = 0;
}

// The generic shader is made current before the scene's transform goes to it: a uniform set while
// another program is current would land there, and the first frame would draw without its mvp.
void OpenGL3Interface::beginScene() {
	if (m_shader != nullptr) m_shader->enable();
	OpenGLInterfaceBase::beginScene();
}

void OpenGL3Interface::setColor(Color color) {
	m_color = color;
	if (m_shader == nullptr) return;
	const ColorFloats c = toFloats(color);
	const Program current = currentProgram();
	if (current == Program::FLAT)
		glUniform4f(m_iFlatColorLocation, c.r, c.g, c.b, c.a);
	else
		m_shader->setUniform4f(uniformColor(), c.r, c.g, c.b, c.a);
	markOthersStale(current);
}

// ---- primitives ---------------------------------------------------------------------------------

// A short diagonal inside the pixel: it lights the pixel whatever the rasteriser's point rules.
void OpenGL3Interface::drawPixel(int x, int y) {
	updateTransform(false);
	VertexArrayObject vao(Graphics::PRIMITIVE_LINES);
	vao.addVertex(static_cast<float>(x) - 0.45f, static_cast<float>(y) - 0.45f);
	vao.addVertex(static_cast<float>(x) + 0.45f, static_cast<float>(y) + 0.45f);
	drawVAO(&vao);
}

// Between pixel centres.
void OpenGL3Interface::drawLine(int x1, int y1, int x2, int y2) {
	updateTransform(false);
	VertexArrayObject vao(Graphics::PRIMITIVE_LINES);
	vao.addVertex(static_cast<float>(x1) + 0.5f, static_cast<float>(y1) + 0.5f);
	vao.addVertex(static_cast<float>(x2) + 0.5f, static_cast<float>(y2) + 0.5f);
	drawVAO(&vao);
}

void OpenGL3Interface::drawLine(Vector2 pos1, Vector2 pos2) {
	drawLine(static_cast<int>(pos1.x), static_cast<int>(pos1.y), static_cast<int>(pos2.x), static_cast<int>(pos2.y));
}

void OpenGL3Interface::drawRect(int x, int y, int width, int height) { RendererCommon::drawRectOutline(*this, x, y, width, height); }

void OpenGL3Interface::drawRect(int x, int y, int width, int height, Color top, Color right, Color bottom, Color left) {
	RendererCommon::drawRectOutline(*this, x, y, width, height, top, right, bottom, left);
}

void OpenGL3Interface::fillRect(int x, int y, int width, int height) {
	updateTransform(false);
	const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
	const float x1 = static_cast<float>(x + width), y1 = static_cast<float>(y + height);
	drawQuadImmediate({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, nullptr, nullptr);
}

// Rounded rectangles are not drawn by this renderer.
void OpenGL3Interface::fillRoundedRect(int, int, int, int, int) { updateTransform(false); }

void OpenGL3Interface::fillGradient(int x, int y, int width, int height, Color topLeftColor, Color topRightColor,
                                    Color bottomLeftColor, Color bottomRightColor) {
	updateTransform(false);
	const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
	const float x1 = static_cast<float>(x + width), y1 = static_cast<float>(y + height);
	const Color colors[4] = {topLeftColor, topRightColor, bottomRightColor, bottomLeftColor};
	drawQuadImmediate({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, nullptr, colors);
}

// Textured with whatever is bound, tinted by the current colour.
void OpenGL3Interface::drawQuad(int x, int y, int width, int height) {
	updateTransform(false);
	const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
	const float x1 = static_cast<float>(x + width), y1 = static_cast<float>(y + height);
	drawQuadImmediate({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, QUAD_UV, nullptr);
}

// Having corner colours, it draws in vertex colours: the texture coordinates go along unused.
void OpenGL3Interface::drawQuad(Vector2 topLeft, Vector2 topRight, Vector2 bottomRight, Vector2 bottomLeft,
                                Color topLeftColor, Color topRightColor, Color bottomRightColor, Color bottomLeftColor) {
	updateTransform(false);
	const Color colors[4] = {topLeftColor, bottomLeftColor, bottomRightColor, topRightColor};
	drawQuadImmediate({topLeft, bottomLeft, bottomRight, topRight}, QUAD_UV, colors);
}

// ---- images, text and vertex arrays -------------------------------------------------------------

// Centred on the current transform's origin.
void OpenGL3Interface::drawImage(Image *image) {
	if (image == nullptr) {
		Engine::debugLog("WARNING: Tried to draw image with NULL texture!\n");
		return;
	}
	if (!image->isReady()) return;

	updateTransform(false);
	const int width = image->getWidth();
	const int height = image->getHeight();
	const float x0 = static_cast<float>(width) * -0.5f;
	const float y0 = static_cast<float>(height) * -0.5f;
	const float x1 = static_cast<float>(width) + x0;
	const float y1 = static_cast<float>(height) + y0;

	image->bind(0);
	drawQuadImmediate({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, QUAD_UV, nullptr);
	image->unbind();

	if (debugDrawImage()) {
		setColor(0xbbff00ff);
		drawRect(static_cast<int>(x0), static_cast<int>(y0), width, height);
	}
}

void OpenGL3Interface::drawString(KlFont *font, EngineString text) {
	if (font == nullptr || text.length() < 1 || !font->isReady()) return;
	updateTransform(false);
	font->drawString(this, text);
}

void OpenGL3Interface::drawVAO(VertexArrayObject *vao) {
	if (vao == nullptr) return;
	updateTransform(false);

	if (vao->isReady()) {
		if (auto *uploaded = dynamic_cast<OpenGL3VertexArrayObject *>(vao)) {
			useProgramFor(uploaded->getNumTexcoords() > 0 ? 1 : 0);
			uploaded->draw();
			return;
		}
	}
	drawImmediate(vao);
}

// The lists go into the streaming buffers from offset 0. Quads become two triangles each; a short
// colour or texture-coordinate list repeats its last entry, as the legacy renderer's current
// colour does.
void OpenGL3Interface::drawImmediate(VertexArrayObject *vao) {
	m_iLastImmediateCount = 0;
	const std::vector<Vector3> &vertices = vao->getVertices();
	if (vertices.size() < 2) return;

	const std::vector<std::vector<Vector2>> &texcoordUnits = vao->getTexcoords();
	const std::vector<Vector2> *texcoords =
	    !texcoordUnits.empty() && !texcoordUnits[0].empty() ? &texcoordUnits[0] : nullptr;
	const std::vector<Color> &colors = vao->getColors();

	m_positions.clear();
	m_texcoords.clear();
	m_colors.clear();
	const auto emit = [&](size_t i) {
		m_positions.push_back(vertices[i].x);
		m_positions.push_back(vertices[i].y);
		m_positions.push_back(vertices[i].z);
		if (texcoords != nullptr) {
			const Vector2 &uv = (*texcoords)[std::min(i, texcoords->size() - 1)];
			m_texcoords.push_back(uv.x);
			m_texcoords.push_back(uv.y);
		}
		if (!colors.empty()) pushColorFloats(m_colors, colors[std::min(i, colors.size() - 1)]);
	};

	Graphics::PRIMITIVE primitive = vao->getPrimitive();
	if (primitive == PRIMITIVE_QUADS) {
		// An incomplete last quad is left out.
		for (size_t i = 0; i + 3 < vertices.size(); i += 4) {
			for (size_t corner : {i, i + 1, i + 2, i, i + 2, i + 3}) emit(corner);
		}
		primitive = PRIMITIVE_TRIANGLES;
	} else {
		for (size_t i = 0; i < vertices.size(); i++) emit(i);
	}

	const int count = static_cast<int>(m_positions.size() / 3);
	if (count < 1) return;
	if (count > m_iStreamingCapacity) growStreamingBuffers(count);

	glBindVertexArray(m_iVA);
	glBindBuffer(GL_ARRAY_BUFFER, m_iVBOPositions);
	glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_positions.size() * sizeof(float)), m_positions.data());
	if (!m_texcoords.empty()) {
		glBindBuffer(GL_ARRAY_BUFFER, m_iVBOTexcoords);
		glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_texcoords.size() * sizeof(float)), m_texcoords.data());
	}
	if (!m_colors.empty()) {
		glBindBuffer(GL_ARRAY_BUFFER, m_iVBOColors);
		glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_colors.size() * sizeof(float)), m_colors.data());
	}

	useProgramFor(!m_colors.empty() ? 2 : (!m_texcoords.empty() ? 1 : 0));
	glDrawArrays(OpenGLCommon::primitiveToOpenGL(primitive), 0, count);
	m_iLastImmediateCount = count;
}

void OpenGL3Interface::drawQuadImmediate(const Vector2 (&corners)[4], const Vector2 *uv, const Color *colors) {
	static constexpr int TRIANGLES[6] = {0, 1, 2, 0, 2, 3};
	float positions[6 * 3];
	float texcoords[6 * 2];
	float colorFloats[6 * 4];
	for (int k = 0; k < 6; k++) {
		const int i = TRIANGLES[k];
		positions[k * 3] = corners[i].x;
		positions[k * 3 + 1] = corners[i].y;
		positions[k * 3 + 2] = 0.0f;
		if (uv != nullptr) {
			texcoords[k * 2] = uv[i].x;
			texcoords[k * 2 + 1] = uv[i].y;
		}
		if (colors != nullptr) {
			const ColorFloats c = toFloats(colors[i]);
			colorFloats[k * 4] = c.r;
			colorFloats[k * 4 + 1] = c.g;
			colorFloats[k * 4 + 2] = c.b;
			colorFloats[k * 4 + 3] = c.a;
		}
	}

	glBindVertexArray(m_iVA);
	glBindBuffer(GL_ARRAY_BUFFER, m_iVBOPositions);
	glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(positions)), positions);
	if (uv != nullptr) {
		glBindBuffer(GL_ARRAY_BUFFER, m_iVBOTexcoords);
		glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(texcoords)), texcoords);
	}
	if (colors != nullptr) {
		glBindBuffer(GL_ARRAY_BUFFER, m_iVBOColors);
		glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(colorFloats)), colorFloats);
	}

	useProgramFor(colors != nullptr ? 2 : (uv != nullptr ? 1 : 0));
	glDrawArrays(GL_TRIANGLES, 0, 6);
	m_iLastImmediateCount = 6;
}

// A draw larger than the buffers (long texts: six vertices a character) gets buffers of twice the
// size or more, kept from then on.
void OpenGL3Interface::growStreamingBuffers(int vertices) {
	int capacity = m_iStreamingCapacity;
	while (capacity < vertices) capacity *= 2;
	m_iStreamingCapacity = capacity;

	const struct {
		GLuint buffer;
		int floats;
	} buffers[3] = {{m_iVBOPositions, 3}, {m_iVBOTexcoords, 2}, {m_iVBOColors, 4}};
	for (const auto &b : buffers) {
		glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
		glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity) * b.floats * static_cast<GLsizeiptr>(sizeof(float)),
		             nullptr, GL_STREAM_DRAW);
	}
}

void OpenGL3Interface::setShaderType(int type) {
	if (type == m_iShaderType || m_shader == nullptr) return;
	m_iShaderType = type;
	m_shader->setUniform1i(uniformType(), type);
}

// ---- the generic and the flat program -----------------------------------------------------------

OpenGL3Interface::Program OpenGL3Interface::currentProgram() const {
	GLint current = 0;
	glGetIntegerv(GL_CURRENT_PROGRAM, &current);
	const auto name = static_cast<GLuint>(current);
	if (name != 0 && name == m_iGenericProgram) return Program::GENERIC;
	if (name != 0 && name == m_iFlatProgram) return Program::FLAT;
	return Program::OTHER;
}

void OpenGL3Interface::markOthersStale(Program current) {
	m_bGenericStale = m_bGenericStale || current != Program::GENERIC;
	m_bFlatStale = m_bFlatStale || current != Program::FLAT;
}

// The type goes to the generic shader before a flat draw too, so the shader type stays the type of
// the last draw and the generic shader holds it for when it is used again.
void OpenGL3Interface::useProgramFor(int type) {
	Program current = currentProgram();
	if (current == Program::FLAT) {
		if (type == 0) {
			if (m_bFlatStale) resendFlatUniforms();
			return;
		}
		glUseProgram(m_iGenericProgram);
		current = Program::GENERIC;
	}
	if (current == Program::GENERIC && m_bGenericStale) resendGenericUniforms();
	// A type sent to a foreign program is one the generic shader missed.
	if (current == Program::OTHER) m_bGenericStale = true;
	setShaderType(type);
	m_iFlatRun = type == 0 ? m_iFlatRun + 1 : 0;
	if (current == Program::GENERIC && m_iFlatRun > FLAT_RUN_BEFORE_SWITCH && m_iFlatProgram != 0) {
		m_iFlatRun = 0;
		glUseProgram(m_iFlatProgram);
		if (m_bFlatStale) resendFlatUniforms();
	}
}

void OpenGL3Interface::resendGenericUniforms() {
	m_bGenericStale = false;
	const ColorFloats c = toFloats(m_color);
	m_shader->setUniform4f(uniformColor(), c.r, c.g, c.b, c.a);
	m_shader->setUniformMatrix4fv(uniformMVP(), m_MP);
	m_shader->setUniform1i(uniformType(), m_iShaderType);
}

void OpenGL3Interface::resendFlatUniforms() {
	m_bFlatStale = false;
	const ColorFloats c = toFloats(m_color);
	glUniform4f(m_iFlatColorLocation, c.r, c.g, c.b, c.a);
	glUniformMatrix4fv(m_iFlatMVPLocation, 1, GL_FALSE, m_MP.get());
}

// Its position input is bound to the generic shader's, so every vertex array feeds both. Built
// before anything is sent to either, it starts, as the generic shader does, with every uniform 0.
// A program that fails to build leaves the flat draws to the generic shader.
void OpenGL3Interface::createFlatProgram() {
	if (m_iGenericProgram == 0 || m_iShaderAttribPosition < 0) return;
	const auto compile = [](GLenum stage, const char *source) {
		const GLuint shader = glCreateShader(stage);
		glShaderSource(shader, 1, &source, nullptr);
		glCompileShader(shader);
		return shader;
	};
	const GLuint vertex = compile(GL_VERTEX_SHADER, FLAT_VERTEX_SHADER);
	const GLuint fragment = compile(GL_FRAGMENT_SHADER, FLAT_FRAGMENT_SHADER);
	const GLuint program = glCreateProgram();
	glAttachShader(program, vertex);
	glAttachShader(program, fragment);
	glBindAttribLocation(program, static_cast<GLuint>(m_iShaderAttribPosition), "position");
	glLinkProgram(program);
	glDeleteShader(vertex);
	glDeleteShader(fragment);

	GLint linked = GL_FALSE;
	glGetProgramiv(program, GL_LINK_STATUS, &linked);
	const GLint color = glGetUniformLocation(program, "col");
	const GLint mvp = glGetUniformLocation(program, "mvp");
	if (linked != GL_TRUE || color < 0 || mvp < 0) {
		Engine::debugLog("OpenGL: the flat program did not build, flat draws use the generic shader\n");
		glDeleteProgram(program);
		return;
	}
	m_iFlatProgram = program;
	m_iFlatColorLocation = color;
	m_iFlatMVPLocation = mvp;
}

// ---- resource factories -------------------------------------------------------------------------

VertexArrayObject *OpenGL3Interface::createVertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage,
                                                             bool keepInSystemMemory) {
	return new OpenGL3VertexArrayObject(primitive, usage, keepInSystemMemory);
}

// ---- init and transforms ------------------------------------------------------------------------

void OpenGL3Interface::init() {
	Engine::debugLog("OpenGL: OpenGL Version %s\n", OpenGLCommon::glString(GL_VERSION).toUtf8());

	// A failed start asks the engine to quit, but initialisation goes on.
	OpenGLCommon::initGLEW();

	if (!glewIsSupported("GL_VERSION_3_0"))
		Engine::showMessageWarning("OpenGL Warning",
		                           "Your GPU does not support OpenGL version 3.0!\nThe engine will try to continue, but probably crash.");

	glEnable(GL_BLEND);
	glDisable(GL_CULL_FACE);
	glDisable(GL_DEPTH_TEST);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	glBlendEquation(GL_FUNC_ADD);
	glFrontFace(GL_CCW);

	// Current from here on (and again at every scene), so uniforms set outside a scene land in it.
	m_shader.reset(createShaderFromSource(GENERIC_VERTEX_SHADER, GENERIC_FRAGMENT_SHADER));
	m_shader->load();
	m_shader->enable();

	glGenVertexArrays(1, &m_iVA);
	glGenBuffers(1, &m_iVBOPositions);
	glGenBuffers(1, &m_iVBOTexcoords);
	glGenBuffers(1, &m_iVBOColors);

	if (auto *shader = dynamic_cast<OpenGLShader *>(m_shader.get())) {
		m_iShaderAttribPosition = shader->getAttribLocation("position");
		m_iShaderAttribUV = shader->getAttribLocation("uv");
		m_iShaderAttribColor = shader->getAttribLocation("vcolor");
		if (shader->isReady()) m_iGenericProgram = shader->getProgram();
	}
	createFlatProgram();

	// The generic vertex array stays bound; all three inputs stay enabled, the shader reads only
	// what its type needs.
	glBindVertexArray(m_iVA);
	const struct {
		GLuint buffer;
		int location;
		int floats;
	} inputs[3] = {{m_iVBOPositions, m_iShaderAttribPosition, 3},
	               {m_iVBOTexcoords, m_iShaderAttribUV, 2},
	               {m_iVBOColors, m_iShaderAttribColor, 4}};
	for (const auto &input : inputs) {
		glBindBuffer(GL_ARRAY_BUFFER, input.buffer);
		glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(STREAMING_BUFFER_VERTICES) * input.floats * static_cast<GLsizeiptr>(sizeof(float)),
		             nullptr, GL_STREAM_DRAW);
		if (input.location < 0) continue;  // an input the compiler found unused
		glVertexAttribPointer(static_cast<GLuint>(input.location), input.floats, GL_FLOAT, GL_FALSE,
		                      input.floats * static_cast<GLsizei>(sizeof(float)), nullptr);
		glEnableVertexAttribArray(static_cast<GLuint>(input.location));
	}
}

// mvp = projection x world.
void OpenGL3Interface::onTransformUpdate(Matrix4 &projectionMatrix, Matrix4 &worldMatrix) {
	m_projectionMatrix = projectionMatrix;
	m_worldMatrix = worldMatrix;
	m_MP = m_projectionMatrix * m_worldMatrix;
	if (m_shader == nullptr) return;
	const Program current = currentProgram();
	if (current == Program::FLAT)
		glUniformMatrix4fv(m_iFlatMVPLocation, 1, GL_FALSE, m_MP.get());
	else
		m_shader->setUniformMatrix4fv(uniformMVP(), m_MP);
	markOthersStale(current);
}
