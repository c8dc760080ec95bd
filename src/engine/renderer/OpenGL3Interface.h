// The OpenGL 3 renderer: every primitive goes through one built-in GLSL program (the generic
// shader) and one set of streaming vertex buffers, in place of the legacy renderer's fixed
// function and immediate mode.
//
// The shader's `type` uniform picks how a draw is coloured: 0 flat in the current colour, 1 the
// bound texture tinted by it, 2 per-vertex colours. Clipping, stencil and render state are shared
// with the legacy renderer (OpenGLInterfaceBase). Images, render targets and shaders are the
// OpenGL ones; vertex arrays are OpenGL3VertexArrayObject. The platform part (context, swap
// interval, buffer swap) derives from it; `setVSync` is left to that part.
//
// Flat draws (type 0: the filled rectangles, lines and pixels, uploaded arrays without texture
// coordinates) run a second built-in program, the flat shader, which is the generic shader's type 0
// alone: position times `mvp`, the fragment in `col`. With no interpolated inputs and no branch it
// takes the rasteriser's quickest path, and it draws the same pixels. A switch of programs and back
// costs about what a few dozen flat draws save, so a run of flat draws moves to the flat program
// only after FLAT_RUN_BEFORE_SWITCH of them; the flat draws between textured ones (a button's frame
// around its label, a list's separators) stay on the generic shader, and a long run can lose no
// more than a little to the switch. The renderer switches between the two only while
// one of them is current; under a program of the caller's own every draw goes
// through that program, as it always did. A colour or transform set while the other program (or a
// foreign one) is current reaches each of the two when it is next used.
//
// The context must be a compatibility context of version 3.0 or later: ready vertex arrays may
// draw quads, and the alpha test and one-channel (luminance) images are fixed-function state.
#pragma once

#include <memory>
#include <vector>

#include "renderer/OpenGLInterfaceBase.h"

class OpenGL3Interface : public OpenGLInterfaceBase {
public:
	// Vertices the streaming buffers hold at first; a larger immediate draw grows them.
	static constexpr int STREAMING_BUFFER_VERTICES = 512;
	// Consecutive flat draws on the generic shader after which the next goes to the flat program.
	static constexpr int FLAT_RUN_BEFORE_SWITCH = 64;

	OpenGL3Interface();
	~OpenGL3Interface() override;

	// ---- frame and colour -----------------------------------------------------------------------
	// The generic shader made current, then the shared start of a frame.
	void beginScene() override;

	// Sent on every call, also when the colour is unchanged, to the program current now.
	void setColor(Color color) override;

	// ---- primitives -----------------------------------------------------------------------------
	void drawPixels(int, int, int, int, Graphics::DRAWPIXELS_TYPE, const void *) override {}
	void drawPixel(int x, int y) override;
	void drawLine(int x1, int y1, int x2, int y2) override;
	void drawLine(Vector2 pos1, Vector2 pos2) override;
	void drawRect(int x, int y, int width, int height) override;
	void drawRect(int x, int y, int width, int height, Color top, Color right, Color bottom, Color left) override;
	void fillRect(int x, int y, int width, int height) override;
	void fillRoundedRect(int x, int y, int width, int height, int radius) override;
	void fillGradient(int x, int y, int width, int height, Color topLeftColor, Color topRightColor,
	                  Color bottomLeftColor, Color bottomRightColor) override;
	void drawQuad(int x, int y, int width, int height) override;
	void drawQuad(Vector2 topLeft, Vector2 topRight, Vector2 bottomRight, Vector2 bottomLeft, Color topLeftColor,
	              Color topRightColor, Color bottomRightColor, Color bottomLeftColor) override;

	void drawImage(Image *image) override;
	void drawString(KlFont *font, EngineString text) override;
	void drawVAO(VertexArrayObject *vao) override;

	// ---- device information ---------------------------------------------------------------------
	// Not read back by this renderer: always empty.
	std::vector<unsigned char> getScreenshot() override { return {}; }
	EngineString getVendor() override { return "TODO"; }
	EngineString getModel() override { return "TODO"; }
	EngineString getVersion() override { return "-1"; }
	int getVRAMTotal() override { return -1; }
	int getVRAMRemaining() override { return -1; }

	// ---- resource factories ---------------------------------------------------------------------
	VertexArrayObject *createVertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage, bool keepInSystemMemory) override;

	// GLEW, the version check, the default state, the generic shader and the streaming buffers.
	void init() override;

	// Where the generic shader reads its inputs; vertex arrays of this renderer bind to them.
	int getShaderPositionLocation() const { return m_iShaderAttribPosition; }
	int getShaderUVLocation() const { return m_iShaderAttribUV; }
	int getShaderColorLocation() const { return m_iShaderAttribColor; }

	int getShaderType() const { return m_iShaderType; }
	Shader *getGenericShader() const { return m_shader.get(); }
	// Vertices the streaming buffers hold now.
	int getStreamingCapacity() const { return m_iStreamingCapacity; }
	// Vertices of the last immediate draw after the quad conversion (0 when it drew nothing).
	int getLastImmediateVertexCount() const { return m_iLastImmediateCount; }

protected:
	void onTransformUpdate(Matrix4 &projectionMatrix, Matrix4 &worldMatrix) override;
	// The generic shader, vertex array and buffers; the platform part calls it while its context is
	// still current, the destructor again (then it does nothing).
	void destroyGLObjects();

private:
	// Sets the shader's `type` only when it changes.
	void setShaderType(int type);
	// Which program is current in GL.
	enum class Program { GENERIC, FLAT, OTHER };
	Program currentProgram() const;
	// Makes the program of a draw of the given type current (see the top of this file) and brings
	// its uniforms up to date; sets the shader type.
	void useProgramFor(int type);
	// The colour, mvp and type again into the generic shader, or the colour and mvp into the flat
	// one; each must be current.
	void resendGenericUniforms();
	void resendFlatUniforms();
	// A uniform just went to the program current now: the other two programs miss it.
	void markOthersStale(Program current);
	void createFlatProgram();
	// Draws a vertex array that was never uploaded, from its lists, through the streaming buffers.
	void drawImmediate(VertexArrayObject *vao);
	// One quad straight into the streaming buffers, without a vertex array: its corners in
	// drawing order, optional texture coordinates and corner colours, as two triangles.
	void drawQuadImmediate(const Vector2 (&corners)[4], const Vector2 *uv, const Color *colors);
	void growStreamingBuffers(int vertices);

	Matrix4 m_projectionMatrix;
	Matrix4 m_worldMatrix;
	Matrix4 m_MP;

	std::unique_ptr<Shader> m_shader;
	int m_iShaderAttribPosition = 0;
	int m_iShaderAttribUV = 1;
	int m_iShaderAttribColor = 2;
	int m_iShaderType = 0;

	// The generic shader's GL name; the flat program and where its two uniforms are (0 and -1
	// when it could not be built: flat draws then use the generic shader).
	unsigned int m_iGenericProgram = 0;
	unsigned int m_iFlatProgram = 0;
	int m_iFlatColorLocation = -1;
	int m_iFlatMVPLocation = -1;
	// A uniform went to another program since this one last had it: it gets the colour, the mvp
	// (and the generic shader the type) again when it is next used.
	bool m_bGenericStale = false;
	bool m_bFlatStale = false;
	// Flat draws in a row on the generic shader.
	int m_iFlatRun = 0;

	unsigned int m_iVA = 0;
	unsigned int m_iVBOPositions = 0;
	unsigned int m_iVBOTexcoords = 0;
	unsigned int m_iVBOColors = 0;
	int m_iStreamingCapacity = STREAMING_BUFFER_VERTICES;
	int m_iLastImmediateCount = 0;

	// The lists of an immediate draw, kept between draws so streaming allocates nothing.
	std::vector<float> m_positions;
	std::vector<float> m_texcoords;
	std::vector<float> m_colors;
};
