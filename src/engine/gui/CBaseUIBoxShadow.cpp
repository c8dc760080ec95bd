// Box shadow, its two-pass Gaussian blur and the blur's kernel.
#include "gui/CBaseUIBoxShadow.h"

#include <cmath>
#include <numbers>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "renderer/RenderTarget.h"
#include "renderer/Shader.h"
#include "resources/ResourceManager.h"

namespace {

ConVar debug_box_shadows("debug_box_shadows", false, FCVAR_NONE);

ResourceManager *resources() { return engine != nullptr ? engine->getResourceManager() : nullptr; }

// The box shadow's blur: 91 taps, with the Gaussian's deviation being the shadow radius.
constexpr int BOX_SHADOW_KERNEL_SIZE = 91;

}  // namespace

// ---- kernel ---------------------------------------------------------------------------------------

// A symmetric kernel around the centre tap c = n / 2. Only taps closer than c to the centre get a
// weight, so the two outermost taps (index 0, and 2c for odd n) stay 0: a 91-tap kernel has 89
// non-zero weights summing to 1.
GaussianBlurKernel::GaussianBlurKernel(int kernelSize, float sigma, int width, int height)
    : m_fSigma(sigma), m_iKernelSize(kernelSize), m_iWidth(width), m_iHeight(height) {
	m_kernel.assign(kernelSize > 0 ? static_cast<size_t>(kernelSize) : 0, 0.0f);
	if (kernelSize <= 1) return;

	const int center = kernelSize / 2;
	const double s = static_cast<double>(sigma);

	double sum = 0.0;
	for (int j = 0; j < center; j++) {
		const double f = std::exp(-static_cast<double>(j * j) / (2.0 * s * s)) / std::sqrt(2.0 * std::numbers::pi * s * s);
		m_kernel[center - j] = static_cast<float>(f);
		m_kernel[center + j] = static_cast<float>(f);
		sum += (j == 0) ? f : 2.0 * f;
	}

	const float total = static_cast<float>(sum);
	for (int j = 0; j < center; j++) {
		m_kernel[center - j] /= total;
		if (j != 0) m_kernel[center + j] /= total;
	}

	m_offsetsHorizontal.resize(static_cast<size_t>(kernelSize));
	m_offsetsVertical.resize(static_cast<size_t>(kernelSize));
	for (int k = 0; k < kernelSize; k++) {
		m_offsetsHorizontal[k] = static_cast<float>(k - center) / static_cast<float>(width);
		m_offsetsVertical[k] = static_cast<float>(k - center) / static_cast<float>(height);
	}
}

// ---- blur ---------------------------------------------------------------------------------------

GaussianBlur::GaussianBlur(int x, int y, int width, int height, int kernelSize, float sigma)
    : m_fPosX(static_cast<float>(x)), m_fPosY(static_cast<float>(y)), m_fWidth(static_cast<float>(width)),
      m_fHeight(static_cast<float>(height)), m_iKernelSize(kernelSize), m_fSigma(sigma),
      m_kernel(std::make_unique<GaussianBlurKernel>(kernelSize, sigma, width, height)) {
	ResourceManager *rm = resources();
	if (rm == nullptr) return;

	m_rt = rm->createRenderTarget(x, y, width, height, Graphics::MULTISAMPLE_0X);
	m_rt2 = rm->createRenderTarget(x, y, width, height, Graphics::MULTISAMPLE_0X);
	m_blurShader = rm->loadShader("blur.vsh", "blur.fsh", "gblur");
}

GaussianBlur::~GaussianBlur() {
	if (ResourceManager *rm = resources()) {
		if (m_rt != nullptr) rm->destroyResource(m_rt);
		if (m_rt2 != nullptr) rm->destroyResource(m_rt2);
	}
}

void GaussianBlur::enable() {
	if (m_rt != nullptr) m_rt->enable();
}

void GaussianBlur::draw(Graphics *g, int x, int y) {
	if (m_rt != nullptr) m_rt->draw(g, x, y);
}

void GaussianBlur::setSize(float width, float height) {
	m_fWidth = width;
	m_fHeight = height;
	m_kernel = std::make_unique<GaussianBlurKernel>(m_iKernelSize, m_fSigma, static_cast<int>(width), static_cast<int>(height));

	const int x = static_cast<int>(m_fPosX), y = static_cast<int>(m_fPosY);
	if (m_rt != nullptr) m_rt->rebuild(x, y, static_cast<int>(width), static_cast<int>(height));
	if (m_rt2 != nullptr) m_rt2->rebuild(x, y, static_cast<int>(width), static_cast<int>(height));
}

void GaussianBlur::setColor(Color color) {
	if (m_rt != nullptr) m_rt->setColor(color);
	if (m_rt2 != nullptr) m_rt2->setColor(color);
}

// Vertical first, from the first target into the second, then horizontal back into the first, so
// the result ends where the shape was drawn.
void GaussianBlur::render(Graphics *g) {
	if (m_rt == nullptr || m_rt2 == nullptr) return;

	m_rt->disable();
	pass(g, m_rt, m_rt2, m_kernel->getOffsetsVertical(), 1, 0, 0);
	pass(g, m_rt2, m_rt, m_kernel->getOffsetsHorizontal(), 0, static_cast<int>(m_fPosX), static_cast<int>(m_fPosY));
}

void GaussianBlur::pass(Graphics *g, RenderTarget *source, RenderTarget *destination, const std::vector<float> &offsets,
                        int orientation, int x, int y) {
	destination->enable();
	if (m_blurShader != nullptr) {
		m_blurShader->enable();
		// The setters take mutable arrays; the shader only reads them.
		std::vector<float> weights = m_kernel->getKernel();
		std::vector<float> taps = offsets;
		m_blurShader->setUniform1i("kernelSize", m_iKernelSize);
		m_blurShader->setUniform1fv("weights", m_iKernelSize, weights.data());
		m_blurShader->setUniform1fv("offsets", m_iKernelSize, taps.data());
		m_blurShader->setUniform1i("orientation", orientation);
	}
	source->draw(g, x, y);
	if (m_blurShader != nullptr) m_blurShader->disable();
	destination->disable();
}

// ---- box shadow ---------------------------------------------------------------------------------

CBaseUIBoxShadow::CBaseUIBoxShadow(Color color, float radius, float xPos, float yPos, float xSize, float ySize, EngineString name)
    : CBaseUIElement(xPos, yPos, xSize, ySize, std::move(name)), m_fRadius(radius), m_shadowColor(color), m_color(color),
      m_blur(std::make_unique<GaussianBlur>(0, 0, static_cast<int>(xSize + 2 * radius), static_cast<int>(ySize + 2 * radius),
                                            BOX_SHADOW_KERNEL_SIZE, radius)) {}

CBaseUIBoxShadow::~CBaseUIBoxShadow() = default;

CBaseUIBoxShadow *CBaseUIBoxShadow::setColor(Color color) {
	m_color = color;
	m_blur->setColor(color);
	return this;
}

CBaseUIBoxShadow *CBaseUIBoxShadow::setShadowColor(Color color) {
	m_shadowColor = color;
	m_bNeedsRedraw = true;
	return this;
}

CBaseUIBoxShadow *CBaseUIBoxShadow::setWideMargin(bool wideMargin) {
	m_bWideMargin = wideMargin;
	if (m_bWideMargin) m_blur->setSize(m_vSize.x + 5 * m_fRadius, m_vSize.y + 5 * m_fRadius);
	m_bNeedsRedraw = true;
	return this;
}

void CBaseUIBoxShadow::onResized() {
	const float margin = m_bWideMargin ? 5.0f : 2.0f;
	m_blur->setSize(m_vSize.x + margin * m_fRadius, m_vSize.y + margin * m_fRadius);
	m_bNeedsRedraw = true;
}

void CBaseUIBoxShadow::renderOffscreen(Graphics *g) {
	if (!m_bNeedsRedraw) return;
	render(g);
	m_bNeedsRedraw = false;
}

// The shape is 2 pixels narrower on each side than the element, centred vertically in the blur
// area and starting radius + 2 pixels from its left edge.
void CBaseUIBoxShadow::render(Graphics *g) {
	g->setClipping(false);
	m_blur->enable();
	g->setColor(m_shadowColor);
	g->fillRect(static_cast<int>(m_fRadius + 2), static_cast<int>(m_blur->getHeight() * 0.5f - m_vSize.y * 0.5f),
	            static_cast<int>(m_vSize.x - 4), static_cast<int>(m_vSize.y));
	m_blur->render(g);
	g->setClipping(true);
}

// A marked shadow is rendered (and the debug outline drawn) also while the element is hidden, so
// that showing it later costs no render.
void CBaseUIBoxShadow::draw(Graphics *g) {
	renderOffscreen(g);

	if (debug_box_shadows.getBool()) {
		g->setColor(0xff00ff00);
		g->drawRect(static_cast<int>(m_vPos.x - m_fRadius), static_cast<int>(m_vPos.y - m_fRadius), static_cast<int>(m_blur->getWidth()),
		            static_cast<int>(m_blur->getHeight()));
	}

	if (!isVisible()) return;

	g->setColor(m_color);
	m_blur->draw(g, static_cast<int>(m_vPos.x - m_fRadius), static_cast<int>(m_vPos.y - m_fRadius));
}
