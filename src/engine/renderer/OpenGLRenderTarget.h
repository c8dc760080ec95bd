// The legacy OpenGL renderer's off-screen target.
//
// A framebuffer object with a colour texture and a depth renderbuffer. A multisampled target
// draws into multisample storage and resolves into a second, plain framebuffer on `disable`; its
// resolved texture is what `bind` hands out.
#pragma once

#include "renderer/RenderTarget.h"

class OpenGLRenderTarget : public RenderTarget {
public:
	OpenGLRenderTarget(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType = Graphics::MULTISAMPLE_0X);
	~OpenGLRenderTarget() override;

	void enable() override;
	void disable() override;
	void bind(unsigned int textureUnit = 0) override;
	void unbind() override;

	// Copies of the picture into another target's framebuffer, stretched to its size.
	void blitResolveFrameBufferIntoFrameBuffer(OpenGLRenderTarget *target);
	void blitFrameBufferIntoFrameBuffer(OpenGLRenderTarget *target);

	unsigned int getFrameBuffer() const { return m_iFrameBuffer; }
	unsigned int getRenderTexture() const { return m_iRenderTexture; }
	unsigned int getResolveFrameBuffer() const { return m_iResolveFrameBuffer; }
	unsigned int getResolveTexture() const { return m_iResolveTexture; }

	// Samples of a multisampled target by its type; 2 for anything outside the table.
	static int sampleCount(Graphics::MULTISAMPLE_TYPE multiSampleType);

protected:
	void init() override;
	void initAsync() override;
	void destroy() override;

private:
	bool isMultiSampled() const { return m_multiSampleType != Graphics::MULTISAMPLE_0X; }
	void deleteObjects();

	unsigned int m_iFrameBuffer = 0;
	unsigned int m_iRenderTexture = 0;
	unsigned int m_iDepthBuffer = 0;
	unsigned int m_iResolveFrameBuffer = 0;
	unsigned int m_iResolveTexture = 0;
	int m_iFrameBufferBackup = 0;
	unsigned int m_iTextureUnitBackup = 0;
	int m_iViewportBackup[4] = {0, 0, 0, 0};
};
