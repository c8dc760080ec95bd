// Framebuffer objects of the legacy OpenGL renderer: building, switching, resolving, binding.
#include "renderer/OpenGLRenderTarget.h"

#include <GL/glew.h>

#include "ConVar.h"
#include "Engine.h"

namespace {

// Builds an off-screen framebuffer and redirects drawing into it between `enable` and `disable`,
// after which `bind` offers the finished picture as a texture. `init` has to succeed first, since
// it sets the ready flag that these calls test and without which they return at once. `enable`
// saves the current framebuffer and viewport in the object and `disable` puts them back, so
// different targets can nest if they are closed in reverse order. The blit methods copy between
// targets without testing the ready flag and end with framebuffer 0 bound.
const ConVarRef debug_rt("debug_rt");

bool debugRenderTargets() { return debug_rt.getBool(false); }

Graphics *renderer() { return engine != nullptr ? engine->getGraphics() : nullptr; }

void buildError(const EngineString &message) { Engine::showMessageError("RenderTarget Error", message); }

}  // namespace

// A plain target also lands on 2, but `init` uses the count only on its multisampled branches.
int OpenGLRenderTarget::sampleCount(Graphics::MULTISAMPLE_TYPE multiSampleType) {
	switch (multiSampleType) {
		case Graphics::MULTISAMPLE_4X: return 4;
		case Graphics::MULTISAMPLE_8X: return 8;
		case Graphics::MULTISAMPLE_16X: return 16;
		default: return 2;
	}
}

OpenGLRenderTarget::OpenGLRenderTarget(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType)
    : RenderTarget(x, y, width, height, multiSampleType) {}

OpenGLRenderTarget::~OpenGLRenderTarget() { deleteObjects(); }

// Creating GL objects needs the current context, so nothing is prepared here and the whole build
// is left to `init`.
void OpenGLRenderTarget::initAsync() { m_bAsyncReady = true; }

void OpenGLRenderTarget::init() {
	const int w = static_cast<int>(m_vSize.x);
	const int h = static_cast<int>(m_vSize.y);
	Engine::debugLog("Building RenderTarget (%ix%i) ...\n", w, h);

	// The names are overwritten without being deleted, so objects of an earlier build must already
	// have gone through `destroy`. Zero also marks failure in the checks below, because GL never
	// generates 0 as a name.
	m_iFrameBuffer = 0;
	m_iRenderTexture = 0;
	m_iDepthBuffer = 0;
	m_iResolveFrameBuffer = 0;
	m_iResolveTexture = 0;

	const bool multiSampled = isMultiSampled();
	const int samples = sampleCount(m_multiSampleType);

	glGenFramebuffers(1, &m_iFrameBuffer);
	glBindFramebuffer(GL_FRAMEBUFFER, m_iFrameBuffer);
	if (m_iFrameBuffer == 0) {
		buildError("Couldn't glGenFramebuffers() or glBindFramebuffer()!");
		return;
	}

	glGenRenderbuffers(1, &m_iDepthBuffer);
	glBindRenderbuffer(GL_RENDERBUFFER, m_iDepthBuffer);
	if (m_iDepthBuffer == 0) {
		buildError("Couldn't glGenRenderBuffers() or glBindRenderBuffer()!");
		return;
	}
	// Depth and colour storage must agree in their sample count or the framebuffer is incomplete,
	// so both take `samples`.
	if (multiSampled)
		glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT, w, h);
	else
		glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, w, h);
	glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_iDepthBuffer);

	const GLenum textureTarget = multiSampled ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
	glGenTextures(1, &m_iRenderTexture);
	glBindTexture(textureTarget, m_iRenderTexture);
	if (m_iRenderTexture == 0) {
		buildError("Couldn't glGenTextures() or glBindTexture()!");
		return;
	}
	if (multiSampled) {
		// The final GL_TRUE asks for fixed sample locations, which GL requires when a multisample
		// texture shares a framebuffer with a renderbuffer.
		glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, w, h, GL_TRUE);
	} else {
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
		// GL's default minifying filter expects mipmaps. Only level 0 exists here, so a filter
		// without mipmaps and a maximum level of 0 keep the texture complete. Multisample textures
		// accept no filter or wrap settings, hence the branch.
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	}
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, textureTarget, m_iRenderTexture, 0);

	// An ordinary 2D sampler cannot read a multisample texture, so `disable` needs this
	// single-sample one to write to. It gets no depth buffer because only colour is resolved.
	if (multiSampled && m_iResolveFrameBuffer == 0) {
		glGenFramebuffers(1, &m_iResolveFrameBuffer);
		glBindFramebuffer(GL_FRAMEBUFFER, m_iResolveFrameBuffer);
		if (m_iResolveFrameBuffer == 0) {
			buildError("Couldn't glGenFramebuffers() or glBindFramebuffer() multisampled!");
			return;
		}

		glGenTextures(1, &m_iResolveTexture);
		glBindTexture(GL_TEXTURE_2D, m_iResolveTexture);
		if (m_iResolveTexture == 0) {
			buildError("Couldn't glGenTextures() or glBindTexture() multisampled!");
			return;
		}
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_iResolveTexture, 0);
	}

	// The framebuffer bound now: the resolve one for a multisampled target.
	if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		m_bReady = true;
		return;
	}

	// Drawing must not keep going into a broken framebuffer.
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	buildError(EngineString::format("!GL_FRAMEBUFFER_COMPLETE, size = (%ix%i), multisampled = %i", w, h, multiSampled ? 1 : 0));
}

// Zeroing the names after deletion makes a second call do nothing, so the destructor can follow
// `destroy`. The tests let a target whose `init` stopped halfway release just what it had
// obtained.
void OpenGLRenderTarget::deleteObjects() {
	if (m_iResolveTexture != 0) glDeleteTextures(1, &m_iResolveTexture);
	if (m_iResolveFrameBuffer != 0) glDeleteFramebuffers(1, &m_iResolveFrameBuffer);
	if (m_iRenderTexture != 0) glDeleteTextures(1, &m_iRenderTexture);
	if (m_iDepthBuffer != 0) glDeleteRenderbuffers(1, &m_iDepthBuffer);
	if (m_iFrameBuffer != 0) glDeleteFramebuffers(1, &m_iFrameBuffer);

	m_iResolveTexture = 0;
	m_iResolveFrameBuffer = 0;
	m_iRenderTexture = 0;
	m_iDepthBuffer = 0;
	m_iFrameBuffer = 0;
}

void OpenGLRenderTarget::destroy() { deleteObjects(); }

void OpenGLRenderTarget::enable() {
	if (!m_bReady) return;

	// There is one backup slot per target: enabling the same target twice would save its own
	// framebuffer here and lose the outer one.
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_iFrameBufferBackup);
	glBindFramebuffer(GL_FRAMEBUFFER, m_iFrameBuffer);

	glGetIntegerv(GL_VIEWPORT, m_iViewportBackup);

	// The whole screen is mapped so that the target's own rectangle fills the framebuffer:
	// ordinary screen coordinates land in the target.
	Graphics *g = renderer();
	const Vector2 resolution = g != nullptr ? g->getResolution() : m_vSize;
	// GL counts y from the bottom. With a 1280x720 screen and a 200x100 target at (100, 50), the
	// viewport starts at (-100, 50 - 720 + 100 = -570). The screen point (100, 50) has GL height
	// 670 and lands at (0, 100), the target's top left corner.
	glViewport(static_cast<int>(-m_vPos.x), static_cast<int>(m_vPos.y - resolution.y + m_vSize.y), static_cast<int>(resolution.x),
	           static_cast<int>(resolution.y));

	if (debugRenderTargets())
		glClearColor(0.0f, 0.5f, 0.0f, 0.5f);
	else
		glClearColor(static_cast<float>(COLOR_GET_Ri(m_clearColor)) / 255.0f, static_cast<float>(COLOR_GET_Gi(m_clearColor)) / 255.0f,
		             static_cast<float>(COLOR_GET_Bi(m_clearColor)) / 255.0f, static_cast<float>(COLOR_GET_Ai(m_clearColor)) / 255.0f);

	// glClear ignores the viewport but obeys the scissor box, so an active clip rectangle also
	// limits what is cleared.
	if (m_bClearColorOnDraw)
		glClear(GL_COLOR_BUFFER_BIT | (m_bClearDepthOnDraw ? GL_DEPTH_BUFFER_BIT : 0));
	else if (m_bClearDepthOnDraw)
		glClear(GL_DEPTH_BUFFER_BIT);
}

void OpenGLRenderTarget::disable() {
	if (!m_bReady) return;

	if (isMultiSampled()) {
		const int w = static_cast<int>(m_vSize.x);
		const int h = static_cast<int>(m_vSize.y);
		if (Graphics *g = renderer()) g->setAntialiasing(false);
		// GL accepts a multisampled source only when both rectangles have the same size, so this
		// copy cannot scale. Until it has run, the resolve texture still holds the previous
		// picture.
		glBindFramebuffer(GL_READ_FRAMEBUFFER, m_iFrameBuffer);
		glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_iResolveFrameBuffer);
		glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
		glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
		glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
	}

	glViewport(m_iViewportBackup[0], m_iViewportBackup[1], m_iViewportBackup[2], m_iViewportBackup[3]);
	// Binding to GL_FRAMEBUFFER sets the read and draw bindings together, replacing the zeros left
	// by the resolve.
	glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_iFrameBufferBackup));
}

void OpenGLRenderTarget::bind(unsigned int textureUnit) {
	if (!m_bReady) return;

	// `unbind` takes no argument and finds the unit here, so a second `bind` to another unit makes
	// it forget the first.
	m_iTextureUnitBackup = textureUnit;
	glActiveTexture(GL_TEXTURE0 + textureUnit);
	glBindTexture(GL_TEXTURE_2D, isMultiSampled() ? m_iResolveTexture : m_iRenderTexture);
	glEnable(GL_TEXTURE_2D);
	// Reads and drops one pending GL error, so a later check does not report it.
	glGetError();
}

void OpenGLRenderTarget::unbind() {
	if (!m_bReady) return;

	glActiveTexture(GL_TEXTURE0 + m_iTextureUnitBackup);
	glBindTexture(GL_TEXTURE_2D, 0);
	// Makes unit 0 active again, so that later texture calls which name no unit do not change the
	// one used here.
	if (m_iTextureUnitBackup != 0) glActiveTexture(GL_TEXTURE0);
}

// Copies the picture as of the last `disable`. A plain target has no resolve framebuffer and
// returns without copying.
void OpenGLRenderTarget::blitResolveFrameBufferIntoFrameBuffer(OpenGLRenderTarget *target) {
	if (!isMultiSampled() || target == nullptr) return;

	if (Graphics *g = renderer()) g->setAntialiasing(false);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, m_iResolveFrameBuffer);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->m_iFrameBuffer);
	glBlitFramebuffer(0, 0, static_cast<int>(m_vSize.x), static_cast<int>(m_vSize.y), 0, 0, static_cast<int>(target->m_vSize.x),
	                  static_cast<int>(target->m_vSize.y), GL_COLOR_BUFFER_BIT, GL_LINEAR);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

void OpenGLRenderTarget::blitFrameBufferIntoFrameBuffer(OpenGLRenderTarget *target) {
	if (target == nullptr) return;

	if (Graphics *g = renderer()) g->setAntialiasing(false);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, m_iFrameBuffer);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->m_iFrameBuffer);
	// Reads the framebuffer that was drawn into, not the resolved copy. Linear filtering scales a
	// plain source, for example 200x100 into 400x200, while a multisampled source needs equal
	// sizes.
	glBlitFramebuffer(0, 0, static_cast<int>(m_vSize.x), static_cast<int>(m_vSize.y), 0, 0, static_cast<int>(target->m_vSize.x),
	                  static_cast<int>(target->m_vSize.y), GL_COLOR_BUFFER_BIT, GL_LINEAR);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}
