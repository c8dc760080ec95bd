// The software rasteriser: the back buffer, the blend, lines, rectangles and images.
#include "renderer/SWGraphicsInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "Camera.h"
#include "ConVar.h"
#include "Engine.h"
#include "renderer/RendererCommon.h"
#include "renderer/VertexArrayObject.h"
#include "resources/KlFont.h"

namespace {

// Settings of other files (loader threads read debug_rm).
const ConVarRef r_globaloffset_x("r_globaloffset_x");
const ConVarRef r_globaloffset_y("r_globaloffset_y");
const ConVarRef r_debug_drawimage("r_debug_drawimage");
const ConVarRef debug_rm("debug_rm");


// Each channel as a fraction, clamped to 0..1 and truncated back to a byte.
int toByte(float value) {
	if (value < 0.0f) return 0;
	if (value > 1.0f) return 255;
	// Truncation, not rounding: 0.5 gives 127.
	return static_cast<int>(value * 255.0f);
}

}  // namespace

SWGraphicsInterface::SWGraphicsInterface() {
	// Without an engine the resolution stays as the base class set it, and the buffer is sized
	// from that.
	if (engine != nullptr) m_vResolution = engine->getScreenSize();
	allocateBackBuffer();
}

// ---- frame --------------------------------------------------------------------------------------

void SWGraphicsInterface::beginScene() {
	// Paired with the popTransform in endScene, so the projection and offset set below last for
	// one scene.
	pushTransform();
	// Bottom is the height and top is 0, so y grows downwards. Pixel positions come from the world
	// matrix alone; this projection does not enter into transformPoint.
	Matrix4 projection = Camera::buildMatrixOrtho(0, m_vResolution.x, m_vResolution.y, 0, -1, 1);
	setProjectionMatrix(projection);
	translate(r_globaloffset_x.getFloat(0.0f), r_globaloffset_y.getFloat(0.0f), 0);
	updateTransform();

	std::fill(m_backBuffer.begin(), m_backBuffer.end(), 0u);
}

void SWGraphicsInterface::endScene() {
	popTransform();
	// Runs after the scene's own transform is popped, so that what is still on the stacks was left
	// there by drawing code.
	checkStackLeaks();

	RendererCommon::checkClipRectStackLeak(m_clipRectStack);
}

void SWGraphicsInterface::setAlpha(float alpha) { setColor(RendererCommon::withAlpha(m_color, alpha)); }

// ---- pixels and lines ---------------------------------------------------------------------------

Color SWGraphicsInterface::blend(Color destination, Color source) {
	// The source alpha weighs both sides of the mix, for the alpha channel as well as the colours.
	const float a = static_cast<float>(COLOR_GET_Ai(source)) / 255.0f;
	const auto mix = [a](int oldValue, float newValue) {
		return toByte((1.0f - a) * (static_cast<float>(oldValue) / 255.0f) + a * newValue);
	};
	// The alpha channel gets a as its new value, so it is weighted by itself: a source alpha of
	// 128 over an opaque pixel gives 127 + 64.25, truncated to 191, not 255.
	return COLOR(mix(COLOR_GET_Ai(destination), a),
	             mix(COLOR_GET_Ri(destination), static_cast<float>(COLOR_GET_Ri(source)) / 255.0f),
	             mix(COLOR_GET_Gi(destination), static_cast<float>(COLOR_GET_Gi(source)) / 255.0f),
	             mix(COLOR_GET_Bi(destination), static_cast<float>(COLOR_GET_Bi(source)) / 255.0f));
}

// The bounds are the back buffer's own rows and columns, so a fractional resolution can never
// address past the end of the array.
void SWGraphicsInterface::drawPixel(int x, int y) {
	// When the back buffer was refused both bounds are 0, so every pixel stops here and the empty
	// array is never indexed.
	if (x < 0 || y < 0 || x >= m_iBufferWidth || y >= m_iBufferHeight) return;
	uint32_t &pixel = m_backBuffer[static_cast<size_t>(y) * static_cast<size_t>(m_iBufferWidth) + static_cast<size_t>(x)];
	pixel = blend(pixel, m_color);
}

Color SWGraphicsInterface::getBackBufferPixel(int x, int y) const {
	if (x < 0 || y < 0 || x >= m_iBufferWidth || y >= m_iBufferHeight) return 0;
	return m_backBuffer[static_cast<size_t>(y) * static_cast<size_t>(m_iBufferWidth) + static_cast<size_t>(x)];
}

void SWGraphicsInterface::transformPoint(float x, float y, int &outX, int &outY) const {
	// The matrix is stored by columns, with the translation in elements 12 and 13. There is no
	// division by w, so perspective has no effect. With a translation of 10.5, x = 3 lands in
	// column 13.
	const Matrix4 &m = m_worldMatrix;
	outX = static_cast<int>(x * m[0] + y * m[4] + m[12]);
	outY = static_cast<int>(x * m[1] + y * m[5] + m[13]);
}

// Walks the major axis from the smaller end up to, but not including, the larger one; the minor
// coordinate steps whenever the error runs out. The larger end is never drawn, which is why
// drawRect runs its bottom edge one pixel further.
void SWGraphicsInterface::drawLine(int x1, int y1, int x2, int y2) {
	// Pending transform changes must reach m_worldMatrix before transformPoint reads it.
	updateTransform();

	const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
	// For a steep line x and y trade places, so the loop can always step along x; the trade is
	// undone when each point is transformed.
	if (steep) {
		std::swap(x1, y1);
		std::swap(x2, y2);
	}
	if (x1 > x2) {
		std::swap(x1, x2);
		std::swap(y1, y2);
	}
	// The major axis has no length, so both ends are the same point and nothing is drawn.
	if (x1 == x2) return;

	const int major = x2 - x1;
	const int minor = std::abs(y2 - y1);
	const int minorStep = y1 < y2 ? 1 : -1;
	// Starting at half the major length centres the steps. (0, 0) to (4, 2) starts at 2 and draws
	// (0, 0), (1, 0), (2, 1), (3, 1).
	float error = static_cast<float>(major) * 0.5f;

	int y = y1;
	for (int x = x1; x < x2; x++) {
		int px, py;
		if (steep)
			transformPoint(static_cast<float>(y), static_cast<float>(x), px, py);
		else
			transformPoint(static_cast<float>(x), static_cast<float>(y), px, py);
		drawPixel(px, py);

		error -= static_cast<float>(minor);
		// minor is never larger than major, so one correction per pixel brings the error back to 0
		// or above.
		if (error < 0.0f) {
			error += static_cast<float>(major);
			y += minorStep;
		}
	}
}

void SWGraphicsInterface::drawLine(Vector2 pos1, Vector2 pos2) {
	// Fractions are cut toward zero before the line is walked, not after the transform.
	drawLine(static_cast<int>(pos1.x), static_cast<int>(pos1.y), static_cast<int>(pos2.x), static_cast<int>(pos2.y));
}

// ---- rectangles ---------------------------------------------------------------------------------

void SWGraphicsInterface::drawRect(int x, int y, int width, int height) { RendererCommon::drawRectOutline(*this, x, y, width, height); }

void SWGraphicsInterface::drawRect(int x, int y, int width, int height, Color top, Color right, Color bottom, Color left) {
	RendererCommon::drawRectOutline(*this, x, y, width, height, top, right, bottom, left);
}

void SWGraphicsInterface::fillRect(int x, int y, int width, int height) {
	if (width <= 0 || height <= 0) return;
	updateTransform();

	// Column x + width and row y + height are left out, so a 3 x 2 fill visits 6 points, while
	// drawRect's outline does reach that column and row.
	for (int row = y; row < y + height; row++) {
		for (int column = x; column < x + width; column++) {
			int px, py;
			transformPoint(static_cast<float>(column), static_cast<float>(row), px, py);
			drawPixel(px, py);
		}
	}
}

// ---- images and text ----------------------------------------------------------------------------

// Pixel by pixel, centred on the transform's origin; the last pixel's colour stays current.
void SWGraphicsInterface::drawImage(Image *image) {
	if (image == nullptr) {
		Engine::debugLog("WARNING: Tried to draw image with NULL texture!\n");
		return;
	}
	if (!image->isReady()) return;

	updateTransform();
	image->bind(0);

	const int w = image->getWidth();
	const int h = image->getHeight();
	// A 4 x 4 image with the origin moved to (100, 50) covers columns 98 to 101 and rows 48 to 51.
	const float halfWidth = static_cast<float>(w) / 2.0f;
	const float halfHeight = static_cast<float>(h) / 2.0f;
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			// drawPixel blends with the current colour, so each image pixel has to become that
			// colour first. A colour set before the call therefore does not tint the image.
			setColor(image->getPixel(x, y));
			int px, py;
			transformPoint(static_cast<float>(x) - halfWidth, static_cast<float>(y) - halfHeight, px, py);
			drawPixel(px, py);
		}
	}

	image->unbind();

	if (r_debug_drawimage.getBool(false)) {
		setColor(0xbbff00ff);
		// The outline is given in the image's own centred coordinates, because drawRect's lines go
		// through the same transform.
		drawRect(static_cast<int>(-halfWidth), static_cast<int>(-halfHeight), w, h);
	}
}

// Fonts draw through vertex arrays, which this back end does not rasterise: no text appears.
void SWGraphicsInterface::drawString(KlFont *font, EngineString text) {
	if (font == nullptr || text.length() < 1 || !font->isReady()) return;
	updateTransform();
	font->drawString(this, text);
}

// ---- clipping -----------------------------------------------------------------------------------

void SWGraphicsInterface::pushClipRect(Rect clipRect) { RendererCommon::pushClipRect(m_clipRectStack, clipRect); }

void SWGraphicsInterface::popClipRect() {
	// A pop with nothing pushed is ignored; only surplus pushes are reported, at endScene.
	if (!m_clipRectStack.empty()) m_clipRectStack.pop_back();
}

// ---- device information -------------------------------------------------------------------------

std::vector<unsigned char> SWGraphicsInterface::getScreenshot() {
	const int width = static_cast<int>(m_vResolution.x);
	const int height = static_cast<int>(m_vResolution.y);
	// A size outside 1..65535 reports an error and returns an empty vector, which callers must be
	// ready for.
	if (width < 1 || width > 65535 || height < 1 || height > 65535) {
		Engine::showMessageError("Renderer Error", "getScreenshot() called with invalid arguments!");
		return {};
	}

	std::vector<unsigned char> result(static_cast<size_t>(width) * static_cast<size_t>(height) * 3u, 0);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			// The size comes from the resolution, not the buffer, so this bounds-checked read
			// matters: with a refused buffer the picture comes out black.
			const Color pixel = getBackBufferPixel(x, y);
			// Three bytes per pixel without row padding: at width 100, pixel (2, 1) starts at byte
			// 306. Alpha is dropped.
			unsigned char *out = &result[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3u];
			out[0] = static_cast<unsigned char>(COLOR_GET_Ri(pixel));
			out[1] = static_cast<unsigned char>(COLOR_GET_Gi(pixel));
			out[2] = static_cast<unsigned char>(COLOR_GET_Bi(pixel));
		}
	}
	return result;
}

void SWGraphicsInterface::onResolutionChange(Vector2 newResolution) {
	// Must be stored first, since allocateBackBuffer takes its size from it.
	m_vResolution = newResolution;
	allocateBackBuffer();
}

void SWGraphicsInterface::allocateBackBuffer() {
	// The old pixels are let go before the new ones are requested, so two large buffers need not
	// exist together. The zero bounds match the empty array on each early return below.
	m_backBuffer.clear();
	m_backBuffer.shrink_to_fit();
	m_iBufferWidth = 0;
	m_iBufferHeight = 0;

	const int width = static_cast<int>(m_vResolution.x);
	const int height = static_cast<int>(m_vResolution.y);
	if (width <= 0 || height <= 0) return;
	// Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
	if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > MAX_PIXELS) {
		Engine::debugLog("SWGraphicsInterface: Can't allocate a %i x %i back buffer, drawing nothing!\n", width, height);
		return;
	}
	m_backBuffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
	// The bounds are set only once the array exists, so they never promise pixels that were not
	// allocated.
	m_iBufferWidth = width;
	m_iBufferHeight = height;
}

void SWGraphicsInterface::onTransformUpdate(Matrix4 &projectionMatrix, Matrix4 &worldMatrix) {
	// Both matrices are copied, so drawing does not depend on the references staying valid.
	m_projectionMatrix = projectionMatrix;
	m_worldMatrix = worldMatrix;
}

// ---- resource factories -------------------------------------------------------------------------

Image *SWGraphicsInterface::createImage(std::string filePath, bool mipmapped, bool) {
	// The unnamed last argument is the caller's keep-in-memory choice, which is ignored. The
	// object is created with new and handed over as a raw pointer.
	return new SWImage(std::move(filePath), mipmapped);
}

Image *SWGraphicsInterface::createImage(int width, int height, bool mipmapped, bool) {
	return new SWImage(width, height, mipmapped);
}

RenderTarget *SWGraphicsInterface::createRenderTarget(int x, int y, int width, int height,
                                                      Graphics::MULTISAMPLE_TYPE multiSampleType) {
	return new SWRenderTarget(x, y, width, height, multiSampleType);
}

// The paths are not opened; the caller still gets an object to call, not null.
Shader *SWGraphicsInterface::createShaderFromFile(std::string, std::string) { return new SWShader(); }

Shader *SWGraphicsInterface::createShaderFromSource(std::string, std::string) { return new SWShader(); }

VertexArrayObject *SWGraphicsInterface::createVertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage, bool) {
	// The lists are kept whatever the caller asked for, as there is no GPU copy to replace them.
	return new VertexArrayObject(primitive, usage, true);
}

// ---- SWImage ------------------------------------------------------------------------------------

SWImage::SWImage(std::string filePath, bool mipmapped) : Image(std::move(filePath), mipmapped, true) {}

SWImage::SWImage(int width, int height, bool mipmapped) : Image(width, height, mipmapped, true) {}

void SWImage::initAsync() {
	// Images created by size have no file to name in the log.
	if (!m_bCreatedImage) {
		if (debug_rm.getBool(false)) std::printf("Resource Manager: Loading %s\n", m_sFilePath.c_str());
	}
	// A failed load leaves this false; init copies it to m_bReady, and drawImage then skips the
	// image.
	m_bAsyncReady = loadRawImage();
}

void SWImage::destroy() {
	m_rawImage.clear();
	// clear alone keeps the capacity; this asks for the memory back.
	m_rawImage.shrink_to_fit();
}
