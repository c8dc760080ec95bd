// GLSL programs of the legacy renderer: compiling from text and files, the error boxes and the
// driver's info log, uniforms through the location cache, and nested enables.
#include <cstdio>
#include <fstream>
#include <string>

#include "ConVar.h"
#include "GLWindowFixture.h"
#include "renderer/OpenGLShader.h"
#include "support/LogCapture.h"

namespace {

using OpenGLShaderTest = GLWindowTest;

// Position and matrix come from the fixed-function built-ins, so the same fillRect() works with or
// without this program. The raw string starts with a line break, which GLSL permits before
// #version.
const char *const VERTEX = R"(
#version 110
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
)";

// The vertex colour is ignored and the output is the product of both uniforms. A uniform never set
// is zero, so leaving out either one gives black.
const char *const FRAGMENT = R"(
#version 110
uniform vec4 tint;
uniform float scale;
void main() { gl_FragColor = tint * scale; }
)";

std::array<int, 4> drawWithTint(OpenGLShader &shader, float r, float g, float b) {
	glClear(GL_COLOR_BUFFER_BIT);
	shader.enable();
	// The uniforms are set between enable() and the draw because the classic uniform calls write
	// to the current program. The white given to fillRect() would show if the fixed pipeline drew
	// instead.
	shader.setUniform4f("tint", r, g, b, 1.0f);
	shader.setUniform1f("scale", 1.0f);
	GLWindowTest::fillRect(0, 0, 32, 32, 255, 255, 255);
	shader.disable();
	return GLWindowTest::pixelAt(16, 16);
}

TEST_F(OpenGLShaderTest, ASourceProgramCompilesLogsAndDrawsWithItsUniforms) {
	OpenGLShader shader(VERTEX, FRAGMENT, true);
	std::string logged;
	{
		LogCapture log;
		shader.loadAsync();
		shader.load();
		logged = log.text();
	}
	ASSERT_TRUE(shader.isReady());
	// An exact match over both load steps shows that neither source is compiled twice.
	EXPECT_EQ(logged, "OpenGLShader: Compiling vertex source ...\nOpenGLShader: Compiling fragment source ...\n");
	EXPECT_TRUE(MessageBoxSink::boxes().empty());

	EXPECT_EQ(drawWithTint(shader, 0.0f, 1.0f, 0.0f), (std::array<int, 4>{0, 255, 0, 255}));
	// A second colour from the same program shows that a cached location still takes new values.
	EXPECT_EQ(drawWithTint(shader, 1.0f, 0.0f, 1.0f), (std::array<int, 4>{255, 0, 255, 255}));

	// Found names are cached; the location is the driver's.
	const int location = shader.getAndCacheUniformLocation("tint");
	EXPECT_NE(location, -1);
	EXPECT_EQ(location, glGetUniformLocationARB(shader.getProgram(), "tint"));
	EXPECT_EQ(shader.getAndCacheUniformLocation("tint"), location);

	// The matrix setter lands column-major: the fourth column is the translation.
	OpenGLShader matrixShader(VERTEX, "#version 110\nuniform mat4 m;\nvoid main() { gl_FragColor = m[3]; }\n", true);
	matrixShader.load();
	ASSERT_TRUE(matrixShader.isReady());
	Matrix4 matrix;
	// Element 12 opens the fourth column, so m[3] becomes (1, 0, 0, 1), opaque red, on top of the
	// identity matrix. A transposed upload would leave m[3] at (0, 0, 0, 1) and the square black.
	matrix[12] = 1.0f;
	glClear(GL_COLOR_BUFFER_BIT);
	matrixShader.enable();
	matrixShader.setUniformMatrix4fv("m", matrix);
	fillRect(0, 0, 32, 32, 255, 255, 255);
	float values[16] = {};
	glGetUniformfv(matrixShader.getProgram(), matrixShader.getAndCacheUniformLocation("m"), values);
	matrixShader.disable();
	EXPECT_EQ(values[12], 1.0f);
	EXPECT_EQ(values[0], 1.0f);
	EXPECT_EQ(pixelAt(16, 16), (std::array<int, 4>{255, 0, 0, 255}));
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLShaderTest, AMissingUniformIsLoggedOnlyUnderDebugShaders) {
	OpenGLShader shader(VERTEX, FRAGMENT, true);
	shader.load();
	ASSERT_TRUE(shader.isReady());
	ConVar *debug = convar->getConVarByName("debug_shaders");
	ASSERT_NE(debug, nullptr);

	shader.enable();
	LogCapture log;
	// A name that isn't found has location -1, and the setters must pass over it without raising a
	// GL error, which the last check confirms.
	shader.setUniform1f("missing", 1.0f);
	shader.setUniform2f("missing", 1.0f, 2.0f);
	EXPECT_EQ(log.text(), "");
	EXPECT_EQ(shader.getAndCacheUniformLocation("missing"), -1);

	// The same capture stays open, so the final text would also reveal anything logged by the two
	// setters before the switch.
	debug->setValue(1.0f);
	shader.setUniform1f("missing", 1.0f);
	shader.setUniform1i("missing", 1);
	// This name exists, so it adds no line: the two expected warnings belong to the float and the
	// integer setter, and a repeated miss is reported again.
	shader.setUniform1f("scale", 2.0f);
	// The console variable is shared by the whole process and goes back to 0 so that later tests
	// stay quiet.
	debug->setValue(0.0f);
	shader.disable();
	EXPECT_EQ(log.text(), "OpenGLShader Warning: Can't find uniform missing\nOpenGLShader Warning: Can't find uniform missing\n");
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLShaderTest, ACompileErrorLogsTheDriversInfoLogAndShowsTheErrorBoxes) {
	OpenGLShader shader(VERTEX, "void main() { this is not glsl }", true);
	LogCapture log;
	shader.load();
	EXPECT_FALSE(shader.isReady());

	const std::string text = log.text();
	const size_t open = text.find("------------------OpenGLShader Compile Error------------------\n");
	// The opening line can't match this search, since its dashes are broken up by the title.
	const size_t close = text.find("--------------------------------------------------------------\n");
	ASSERT_NE(open, std::string::npos) << text;
	ASSERT_NE(close, std::string::npos) << text;
	// The distance starts at the beginning of the opening line and so includes that line's own
	// length of just over 60 characters. The rest has to come from the log text.
	EXPECT_GT(close - open, 70u) << "the driver's info log stands between the two lines";

	const auto boxes = MessageBoxSink::boxes();
	// One failure gives two boxes, the inner step first and then the call that depended on it.
	ASSERT_EQ(boxes.size(), 2u);
	EXPECT_EQ(boxes[0].title, "OpenGLShader Error");
	EXPECT_EQ(boxes[0].message, "Couldn't glShaderSourceARB() or glCompileShaderARB()");
	EXPECT_EQ(boxes[1].message, "Couldn't createShader()");

	// Not ready: nothing reaches the device.
	shader.enable();
	GLint program = -1;
	glGetIntegerv(GL_CURRENT_PROGRAM, &program);
	EXPECT_EQ(program, 0);
	// Lookups on a program that isn't ready answer -1, the same value as for an unknown name, so
	// callers need no separate check.
	EXPECT_EQ(shader.getAttribLocation("gl_Vertex"), -1);
	EXPECT_EQ(shader.getAndCacheUniformLocation("tint"), -1);
}

TEST_F(OpenGLShaderTest, FilesAreReadLineByLineAndAMissingOneNamesItsPath) {
	{
		// Each stream is a temporary that closes at the end of its statement, so both files are
		// fully written before load() reads them.
		std::ofstream("gl_test.vsh") << VERTEX;
		std::ofstream("gl_test.fsh") << FRAGMENT;
	}
	OpenGLShader shader("gl_test.vsh", "gl_test.fsh", false);
	LogCapture log;
	shader.load();
	EXPECT_TRUE(shader.isReady());
	EXPECT_TRUE(log.contains("OpenGLShader: Compiling gl_test.vsh ...\nOpenGLShader: Compiling gl_test.fsh ...\n"));
	EXPECT_EQ(drawWithTint(shader, 0.0f, 0.0f, 1.0f), (std::array<int, 4>{0, 0, 255, 255}));

	OpenGLShader missing("gl_test.vsh", "no_such_file.fsh", false);
	missing.load();
	EXPECT_FALSE(missing.isReady());
	const auto boxes = MessageBoxSink::boxes();
	// Further boxes may follow from the failed build, so just the first one, which carries the
	// path, is pinned down.
	ASSERT_GE(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].title, "OpenGLShader Error");
	EXPECT_EQ(boxes[0].message, "no_such_file.fsh");
	std::remove("gl_test.vsh");
	std::remove("gl_test.fsh");
}

TEST_F(OpenGLShaderTest, NestedEnablesRestoreInReverseOrder) {
	// Both have the same source but are separate programs with their own ids, which lets the
	// checks tell them apart.
	OpenGLShader outer(VERTEX, FRAGMENT, true), inner(VERTEX, FRAGMENT, true);
	outer.load();
	inner.load();
	const auto current = []() {
		GLint program = -1;
		glGetIntegerv(GL_CURRENT_PROGRAM, &program);
		return static_cast<unsigned int>(program);
	};
	outer.enable();
	inner.enable();
	EXPECT_EQ(current(), inner.getProgram());
	// Disabling the inner shader has to bring back the outer program, not 0, or the rest of the
	// outer's drawing would lose its shader.
	inner.disable();
	EXPECT_EQ(current(), outer.getProgram());
	outer.disable();
	EXPECT_EQ(current(), 0u);
}

}  // namespace
