// The legacy OpenGL renderer's drawing, state and device queries.
//
// Map: colour; primitives; images, text and vertex arrays; device information; the vertex array
// factory; init and transforms. Frame, clipping, stencil, render state and the other factories are
// OpenGLInterfaceBase's.
#include "renderer/OpenGLLegacyInterface.h"

#include <GL/glew.h>

#include <cmath>
#include <numbers>

#include "ConVar.h"
#include "Engine.h"
#include "renderer/Image.h"
#include "renderer/OpenGLCommon.h"
#include "renderer/OpenGLVertexArrayObject.h"
#include "renderer/VertexArrayObject.h"
#include "resources/KlFont.h"

namespace {

ConVar r_image_unbind_after_drawimage("r_image_unbind_after_drawimage", true, FCVAR_NONE);

// Memory queries of two vendors' extensions; a driver without them leaves the value alone. The
// first pair answers the total and the currently free video memory, the last the free texture
// memory (four values, the first the free total).
constexpr GLenum GPU_MEMORY_INFO_TOTAL = 0x9048;
constexpr GLenum GPU_MEMORY_INFO_CURRENT = 0x9049;
constexpr GLenum TEXTURE_FREE_MEMORY = 0x87FC;

}  // namespace

OpenGLLegacyInterface::OpenGLLegacyInterface() {
	m_flushDrawString = convar->getConVarByName("r_debug_flush_drawstring");
}

// ---- colour -------------------------------------------------------------------------------------

void OpenGLLegacyInterface::setColor(Color color) {
	if (color == m_color && m_bColorKnown) return;
	m_color = color;
	m_bColorKnown = true;
	glColor4ub(static_cast<GLubyte>(COLOR_GET_Ri(color)), static_cast<GLubyte>(COLOR_GET_Gi(color)),
	           static_cast<GLubyte>(COLOR_GET_Bi(color)), static_cast<GLubyte>(COLOR_GET_Ai(color)));
}

// ---- primitives ---------------------------------------------------------------------------------

// Unscaled, under the matrices last handed over; the first row of data is the bottom row.
void OpenGLLegacyInterface::drawPixels(int x, int y, int width, int height, Graphics::DRAWPIXELS_TYPE type,
                                       const void *pixels) {
	glRasterPos2i(x, y + height);
	glDrawPixels(width, height, GL_RGBA, type != DRAWPIXELS_UBYTE ? GL_FLOAT : GL_UNSIGNED_BYTE, pixels);
}

void OpenGLLegacyInterface::drawPixel(int x, int y) {
	updateTransform(false);
	glDisable(GL_TEXTURE_2D);
	glBegin(GL_POINTS);
	glVertex2i(x, y);
	glEnd();
}

// Between pixel centres.
void OpenGLLegacyInterface::drawLine(int x1, int y1, int x2, int y2) {
	updateTransform(false);
	glDisable(GL_TEXTURE_2D);
	glBegin(GL_LINES);
	glVertex2f(static_cast<float>(x1) + 0.5f, static_cast<float>(y1) + 0.5f);
	glVertex2f(static_cast<float>(x2) + 0.5f, static_cast<float>(y2) + 0.5f);
	glEnd();
}

void OpenGLLegacyInterface::drawLine(Vector2 pos1, Vector2 pos2) {
	drawLine(static_cast<int>(pos1.x), static_cast<int>(pos1.y), static_cast<int>(pos2.x), static_cast<int>(pos2.y));
}

void OpenGLLegacyInterface::drawRect(int x, int y, int width, int height) {
	drawRect(x, y, width, height, m_color, m_color, m_color, m_color);
}

// Four segments through pixel centres, laid out so that the outline closes at every corner under
// the usual line rasterisation (a line leaves out its last pixel).
void OpenGLLegacyInterface::drawRect(int x, int y, int width, int height, Color top, Color right, Color bottom, Color left) {
	updateTransform(false);
	glDisable(GL_TEXTURE_2D);

	const float fx = static_cast<float>(x), fy = static_cast<float>(y);
	const float fw = static_cast<float>(width), fh = static_cast<float>(height);
	glBegin(GL_LINES);
	setColor(top);
	glVertex2f(fx + 1.5f, fy + 0.5f);
	glVertex2f(fx + fw + 0.5f, fy + 0.5f);
	setColor(left);
	glVertex2f(fx + 0.5f, fy + 0.5f);
	glVertex2f(fx + 0.5f, fy + fh + 0.5f);
	setColor(bottom);
	glVertex2f(fx + 0.5f, fy + fh + 0.5f);
	glVertex2f(fx + fw + 1.5f, fy + fh + 0.5f);
	setColor(right);
	glVertex2f(fx + fw + 0.5f, fy + 0.5f);
	glVertex2f(fx + fw + 0.5f, fy + fh + 0.5f);
	glEnd();
}

void OpenGLLegacyInterface::fillRect(int x, int y, int width, int height) {
	updateTransform(false);
	glDisable(GL_TEXTURE_2D);
	glBegin(GL_QUADS);
	glVertex2i(x, y);
	glVertex2i(x, y + height);
	glVertex2i(x + width, y + height);
	glVertex2i(x + width, y);
	glEnd();
}

// One polygon of four arcs of 32 points, 0.05 radians apart, clockwise on screen from the
// top-left corner.
void OpenGLLegacyInterface::fillRoundedRect(int x, int y, int width, int height, int radius) {
	updateTransform(false);
	glDisable(GL_TEXTURE_2D);

	const double r = radius;
	const struct {
		double cx, cy, start;
	} arcs[4] = {
	    {static_cast<double>(x) + r, static_cast<double>(y) + r, std::numbers::pi},
	    {static_cast<double>(x + width) - r, static_cast<double>(y) + r, 3.0 * std::numbers::pi / 2.0},
	    {static_cast<double>(x + width) - r, static_cast<double>(y + height) - r, 0.0},
	    {static_cast<double>(x) + r, static_cast<double>(y + height) - r, std::numbers::pi / 2.0},
	};

	glBegin(GL_POLYGON);
	for (const auto &arc : arcs) {
		double theta = arc.start;
		for (int i = 0; i < 32; i++) {
			glVertex2d(arc.cx + r * std::cos(theta), arc.cy + r * std::sin(theta));
			theta += 0.05;
		}
	}
	glEnd();
}

void OpenGLLegacyInterface::fillGradient(int x, int y, int width, int height, Color topLeftColor, Color topRightColor,
                                         Color bottomLeftColor, Color bottomRightColor) {
	updateTransform(false);
	glDisable(GL_TEXTURE_2D);
	glBegin(GL_QUADS);
	setColor(topLeftColor);
	glVertex2i(x, y);
	setColor(topRightColor);
	glVertex2i(x + width, y);
	setColor(bottomRightColor);
	glVertex2i(x + width, y + height);
	setColor(bottomLeftColor);
	glVertex2i(x, y + height);
	glEnd();
}

// Textured with whatever is bound; the texturing switch is left as it is.
void OpenGLLegacyInterface::drawQuad(int x, int y, int width, int height) {
	updateTransform(false);
	glBegin(GL_QUADS);
	glTexCoord2f(0, 0);
	glVertex2i(x, y);
	glTexCoord2f(0, 1);
	glVertex2i(x, y + height);
	glTexCoord2f(1, 1);
	glVertex2i(x + width, y + height);
	glTexCoord2f(1, 0);
	glVertex2i(x + width, y);
	glEnd();
}

void OpenGLLegacyInterface::drawQuad(Vector2 topLeft, Vector2 topRight, Vector2 bottomRight, Vector2 bottomLeft,
                                     Color topLeftColor, Color topRightColor, Color bottomRightColor,
                                     Color bottomLeftColor) {
	updateTransform(false);
	glBegin(GL_QUADS);
	setColor(topLeftColor);
	glTexCoord2f(0, 0);
	glVertex2f(topLeft.x, topLeft.y);
	setColor(bottomLeftColor);
	glTexCoord2f(0, 1);
	glVertex2f(bottomLeft.x, bottomLeft.y);
	setColor(bottomRightColor);
	glTexCoord2f(1, 1);
	glVertex2f(bottomRight.x, bottomRight.y);
	setColor(topRightColor);
	glTexCoord2f(1, 0);
	glVertex2f(topRight.x, topRight.y);
	glEnd();
}

// ---- images, text and vertex arrays -------------------------------------------------------------

// Centred on the current transform's origin.
void OpenGLLegacyInterface::drawImage(Image *image) {
	if (image == nullptr) {
		Engine::debugLog("WARNING: Tried to draw image with NULL texture!\n");
		return;
	}
	if (!image->isReady()) return;

	updateTransform(false);
	const int width = image->getWidth();
	const int height = image->getHeight();
	image->bind(0);

	const float x0 = static_cast<float>(width) * -0.5f;
	const float y0 = static_cast<float>(height) * -0.5f;
	const float x1 = static_cast<float>(width) + x0;
	const float y1 = static_cast<float>(height) + y0;
	glBegin(GL_QUADS);
	glTexCoord2f(0, 0);
	glVertex2f(x0, y0);
	glTexCoord2f(0, 1);
	glVertex2f(x0, y1);
	glTexCoord2f(1, 1);
	glVertex2f(x1, y1);
	glTexCoord2f(1, 0);
	glVertex2f(x1, y0);
	glEnd();

	if (r_image_unbind_after_drawimage.getBool()) image->unbind();

	if (debugDrawImage()) {
		setColor(0xbbff00ff);
		drawRect(static_cast<int>(x0), static_cast<int>(y0), width, height);
	}
}

void OpenGLLegacyInterface::drawString(KlFont *font, EngineString text) {
	if (font == nullptr || text.length() < 1 || !font->isReady()) return;

	updateTransform(false);
	if (m_flushDrawString->getBool()) {
		glFinish();
		glFlush();
		glFinish();
		glFlush();
	}

	font->drawString(this, text);
}

void OpenGLLegacyInterface::drawVAO(VertexArrayObject *vao) {
	if (vao == nullptr) return;

	updateTransform(false);

	const Graphics::PRIMITIVE primitive = vao->getPrimitive();
	if (primitive == PRIMITIVE_LINES || primitive == PRIMITIVE_LINE_STRIP || !vao->hasTexcoords())
		glDisable(GL_TEXTURE_2D);

	if (vao->isReady()) {
		// An uploaded object draws from its buffers. A colour array leaves the device colour at
		// whatever its last vertex had, so the next setColor must reach the device even when it
		// names the colour we sent before.
		if (auto *uploaded = dynamic_cast<OpenGLVertexArrayObject *>(vao)) uploaded->draw();
		m_bColorKnown = false;
		return;
	}

	// Immediate mode from the lists; the current colour follows the vertex colours, and a short
	// colour list keeps its last colour for the remaining vertices. The draw range is not applied.
	const std::vector<Vector3> &vertices = vao->getVertices();
	const std::vector<std::vector<Vector2>> &texcoords = vao->getTexcoords();
	const std::vector<Vector3> &normals = vao->getNormals();
	const std::vector<Color> &colors = vao->getColors();

	glBegin(OpenGLCommon::primitiveToOpenGL(primitive));
	for (size_t i = 0; i < vertices.size(); i++) {
		if (i < colors.size()) setColor(colors[i]);
		for (size_t unit = 0; unit < texcoords.size(); unit++) {
			if (i < texcoords[unit].size())
				glMultiTexCoord2f(static_cast<GLenum>(GL_TEXTURE0 + unit), texcoords[unit][i].x, texcoords[unit][i].y);
		}
		if (i < normals.size()) glNormal3f(normals[i].x, normals[i].y, normals[i].z);
		glVertex3f(vertices[i].x, vertices[i].y, vertices[i].z);
	}
	glEnd();
}

// ---- device information -------------------------------------------------------------------------

// RGB rows, top row first.
std::vector<unsigned char> OpenGLLegacyInterface::getScreenshot() {
	const int width = static_cast<int>(m_vResolution.x);
	const int height = static_cast<int>(m_vResolution.y);
	if (width < 1 || width > 65535 || height < 1 || height > 65535) {
		Engine::showMessageError("Renderer Error", "getScreenshot() called with invalid arguments!");
		return {};
	}

	std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
	glFinish();
	for (int i = 1; i <= height; i++)
		glReadPixels(0, height - i, width, 1, GL_RGB, GL_UNSIGNED_BYTE,
		             pixels.data() + static_cast<size_t>(i - 1) * static_cast<size_t>(width) * 3);
	return pixels;
}

EngineString OpenGLLegacyInterface::getVendor() { return OpenGLCommon::glString(GL_VENDOR); }

EngineString OpenGLLegacyInterface::getModel() { return OpenGLCommon::glString(GL_RENDERER); }

EngineString OpenGLLegacyInterface::getVersion() { return OpenGLCommon::glString(GL_VERSION); }

namespace {

// Kilobytes from whichever vendor query the driver answers; -1 when neither does.
int queryVRAM(GLenum gpuMemoryInfoQuery) {
	GLint gpuMemoryInfo = -1;
	glGetIntegerv(gpuMemoryInfoQuery, &gpuMemoryInfo);
	GLint textureFreeMemory[4] = {-1, -1, -1, -1};  // the query writes four values
	glGetIntegerv(TEXTURE_FREE_MEMORY, textureFreeMemory);
	glGetError();  // an unsupported query leaves an error behind
	return gpuMemoryInfo > 0 ? gpuMemoryInfo : textureFreeMemory[0];
}

}  // namespace

int OpenGLLegacyInterface::getVRAMTotal() { return queryVRAM(GPU_MEMORY_INFO_TOTAL); }

int OpenGLLegacyInterface::getVRAMRemaining() { return queryVRAM(GPU_MEMORY_INFO_CURRENT); }

// ---- resource factories -------------------------------------------------------------------------

VertexArrayObject *OpenGLLegacyInterface::createVertexArrayObject(Graphics::PRIMITIVE primitive,
                                                                  Graphics::USAGE_TYPE usage,
                                                                  bool keepInSystemMemory) {
	return new OpenGLVertexArrayObject(primitive, usage, keepInSystemMemory);
}

// ---- init and transforms ------------------------------------------------------------------------

void OpenGLLegacyInterface::init() {
	Engine::debugLog("OpenGL: OpenGL Version %s\n", getVersion().toUtf8());

	if (!OpenGLCommon::initGLEW()) return;

	if (!glewIsSupported("GL_VERSION_3_0") && !glewIsSupported("GLEW_VERSION_3_0")) {
		Engine::showMessageWarning("OpenGL Warning", EngineString::format("Your GPU does not support OpenGL version 3.0!\nThe engine will try to continue, but probably crash.\nOpenGL version = %s",
		                                                                  getVersion().toUtf8()));
	}

	glEnable(GL_TEXTURE_2D);
	glEnable(GL_BLEND);
	glEnable(GL_COLOR_MATERIAL);
	glDisable(GL_CULL_FACE);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_LIGHTING);
	glShadeModel(GL_SMOOTH);
	glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
	glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
	glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	glBlendEquation(GL_FUNC_ADD);
	glFrontFace(GL_CCW);
}

void OpenGLLegacyInterface::onTransformUpdate(Matrix4 &projectionMatrix, Matrix4 &worldMatrix) {
	glMatrixMode(GL_PROJECTION);
	glLoadMatrixf(projectionMatrix.get());
	glMatrixMode(GL_MODELVIEW);
	glLoadMatrixf(worldMatrix.get());
}
