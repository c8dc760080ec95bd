// Buffer-backed vertex arrays of the legacy renderer: upload, colour byte order, partial updates,
// ranged and percentage draws, and objects that never become ready.
#include <vector>

#include "ConVar.h"
#include "GLWindowFixture.h"
#include "renderer/OpenGLVertexArrayObject.h"
#include "support/LogCapture.h"

namespace {

using OpenGLVertexArrayObjectTest = GLWindowTest;

// Reads the first count elements back from GPU memory, so T must match the stored layout and the
// buffer must hold at least count * sizeof(T) bytes. Otherwise OpenGL reports an error and the
// vector keeps its initial values.
template <typename T>
std::vector<T> bufferContents(unsigned int buffer, size_t count) {
	std::vector<T> contents(count);
	glBindBuffer(GL_ARRAY_BUFFER, buffer);
	glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(T)), contents.data());
	// With a buffer left bound here, later client-side array pointers would be taken as offsets
	// into it.
	glBindBuffer(GL_ARRAY_BUFFER, 0);
	return contents;
}

// Four 16 x 16 squares side by side from x = 0, one colour each.
void addSquares(OpenGLVertexArrayObject &vao) {
	const Color colors[4] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff};
	for (int i = 0; i < 4; i++) {
		const float x = static_cast<float>(i * 16);
		// The corners run around the square, as a quad needs. Crossing the order would fold it
		// into a bow tie.
		const Vector2 corners[4] = {{x, 0}, {x, 16}, {x + 16, 16}, {x + 16, 0}};
		for (Vector2 corner : corners) {
			vao.addVertex(corner);
			// One colour per vertex keeps both lists at 16 entries, with square i owning entries
			// 4i to 4i + 3. Later tests rely on this numbering.
			vao.addColor(colors[i]);
		}
	}
}

// Samples the middle of a square, such as x = 40 for index 2, away from its edges.
std::array<int, 4> squareColor(int index) { return GLWindowTest::pixelAt(index * 16 + 8, 8); }

TEST_F(OpenGLVertexArrayObjectTest, AnObjectWithOneVertexNeverBecomesReady) {
	OpenGLVertexArrayObject vao;
	vao.addVertex(1.0f, 2.0f, 0.0f);
	vao.loadAsync();
	// Repeating the first load step must do no harm, even for an object that can't be uploaded.
	vao.loadAsync();
	vao.load();
	EXPECT_FALSE(vao.isReady());
	EXPECT_EQ(vao.getVertexBuffer(), 0u);

	LogCapture log;
	// With no buffers to draw from, draw() logs its warning and returns, so the mistake is visible
	// without a crash.
	vao.draw();
	EXPECT_EQ(log.text(), "WARNING: OpenGLVertexArrayObject::draw() called, but was not ready!\n");
}

TEST_F(OpenGLVertexArrayObjectTest, UploadsOnceAndDrawsWholeFromItsBuffers) {
	OpenGLVertexArrayObject vao(Graphics::PRIMITIVE_QUADS);
	addSquares(vao);
	vao.loadAsync();
	vao.loadAsync();
	vao.load();
	ASSERT_TRUE(vao.isReady());
	EXPECT_TRUE(vao.getVertices().empty()) << "lists are freed when not kept";
	// The count outlives the freed list, because draw() still needs it to know how much to draw.
	EXPECT_EQ(vao.getNumVertices(), 16);

	vao.draw();
	EXPECT_EQ(squareColor(0), (std::array<int, 4>{255, 0, 0, 255}));
	EXPECT_EQ(squareColor(1), (std::array<int, 4>{0, 255, 0, 255}));
	EXPECT_EQ(squareColor(2), (std::array<int, 4>{0, 0, 255, 255}));
	EXPECT_EQ(squareColor(3), (std::array<int, 4>{255, 255, 255, 255}));
	// The squares end at x = 64, so a coloured pixel at 72 would mean that too many vertices were
	// drawn.
	EXPECT_EQ(pixelAt(72, 8), (std::array<int, 4>{0, 0, 0, 255}));
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLVertexArrayObjectTest, ColoursAreStoredAsRedGreenBlueAlphaBytes) {
	OpenGLVertexArrayObject vao(Graphics::PRIMITIVE_LINES);
	vao.addVertex(0.0f, 0.0f, 0.0f);
	vao.addVertex(1.0f, 1.0f, 0.0f);
	vao.addColor(0x80ff0000);  // half-transparent red
	// Four different bytes expose any swap: alpha 0x11, red 0x22, green 0x33 and blue 0x44 must be
	// stored as 22 33 44 11. The first colour alone couldn't tell green from blue.
	vao.addColor(0x11223344);
	vao.loadAsync();
	vao.load();
	ASSERT_TRUE(vao.isReady());
	const std::vector<unsigned char> bytes = bufferContents<unsigned char>(vao.getColorBuffer(), 8);
	EXPECT_EQ(bytes, (std::vector<unsigned char>{0xff, 0x00, 0x00, 0x80, 0x22, 0x33, 0x44, 0x11}));
}

TEST_F(OpenGLVertexArrayObjectTest, ChangesGoUpAsPartialUploadsOfTheChangedEntries) {
	OpenGLVertexArrayObject vao(Graphics::PRIMITIVE_QUADS, Graphics::USAGE_DYNAMIC, true);
	addSquares(vao);
	vao.loadAsync();
	vao.load();
	ASSERT_TRUE(vao.isReady());
	// The id is kept to tell an update in place from a rebuild, which could produce the same
	// contents.
	const unsigned int buffer = vao.getVertexBuffer();

	// Two runs (3 to 5, and 9) and a colour change of square 0.
	for (int index : {3, 4, 5, 9}) vao.updateVertex(index, Vector3(100.0f + static_cast<float>(index), 1.0f, 0.0f));
	for (int index : {0, 1, 2, 3}) vao.updateColor(index, 0x80ff0000);
	vao.loadAsync();
	vao.load();
	EXPECT_EQ(vao.getVertexBuffer(), buffer) << "the buffers are not rebuilt";
	// Emptied lists mean that the next load won't send the same entries again.
	EXPECT_TRUE(vao.getPartialUpdateVertexIndices().empty());
	EXPECT_TRUE(vao.getPartialUpdateColorIndices().empty());

	const std::vector<Vector3> vertices = bufferContents<Vector3>(buffer, 16);
	// Vertices 2 and 6 are the neighbours of the first run. Their old corners, (16, 16) and (32,
	// 16), show that the upload started and stopped at the right places.
	EXPECT_EQ(vertices[2], Vector3(16, 16, 0));
	for (int index : {3, 4, 5, 9}) EXPECT_EQ(vertices[index], Vector3(100.0f + static_cast<float>(index), 1.0f, 0.0f)) << index;
	EXPECT_EQ(vertices[6], Vector3(32, 16, 0));

	// Twenty bytes are five colours: the four changed ones and the first of square 1, which must
	// still be opaque green.
	const std::vector<unsigned char> colors = bufferContents<unsigned char>(vao.getColorBuffer(), 20);
	EXPECT_EQ(std::vector<unsigned char>(colors.begin(), colors.begin() + 4), (std::vector<unsigned char>{0xff, 0x00, 0x00, 0x80}));
	EXPECT_EQ(std::vector<unsigned char>(colors.begin() + 16, colors.end()), (std::vector<unsigned char>{0x00, 0xff, 0x00, 0xff}));
}

TEST_F(OpenGLVertexArrayObjectTest, DrawRangesAndPercentagesPickTheVertices) {
	struct Case {
		int vertices;
		int from, to;                     // draw range, -1 unset
		float fromPercent, toPercent;
		// With a multiple, the start goes up and the end goes down to one, so the range holds
		// whole primitives. For 4, the percentages 0.1 and 0.55 of 100 give 10 and 55, which
		// become 12 and 52. Zero leaves both as they are.
		int multiple;
		int start, end;
	} cases[] = {
	    {100, -1, -1, 0.25f, 0.75f, 3, 27, 75},  // 25 rounds up to 27, 75 is a multiple already
	    {100, -1, -1, 0.0f, 1.0f, 0, 0, 100},
	    {100, -1, -1, 0.1f, 0.55f, 4, 12, 52},
	    {100, 10, 5, 0.0f, 1.0f, 0, 10, 5},      // nothing drawn
	    {100, 90, 500, 0.0f, 1.0f, 0, 90, 100},  // clamped to the count
	    {100, 20, -1, 0.0f, 0.5f, 0, 20, 50},    // a range end and a percentage end combine
	};
	for (const Case &c : cases) {
		OpenGLVertexArrayObject vao;
		for (int i = 0; i < c.vertices; i++) vao.addVertex(static_cast<float>(i), 0.0f, 0.0f);
		vao.setDrawRange(c.from, c.to);
		vao.setDrawPercent(c.fromPercent, c.toPercent, c.multiple);
		int start = -1, end = -1;
		// The range is worked out from the vertex count and the settings, so it can be asked for
		// without loading the object.
		vao.getDrawRange(start, end);
		EXPECT_EQ(start, c.start) << c.from << " " << c.to << " " << c.fromPercent << " " << c.toPercent;
		EXPECT_EQ(end, c.end) << c.from << " " << c.to << " " << c.fromPercent << " " << c.toPercent;
	}

	// Drawn: the middle two squares only, then none for an empty range.
	OpenGLVertexArrayObject vao(Graphics::PRIMITIVE_QUADS);
	addSquares(vao);
	vao.loadAsync();
	vao.load();
	// The end is exclusive: vertices 4 to 11 are squares 1 and 2.
	vao.setDrawRange(4, 12);
	vao.draw();
	EXPECT_EQ(squareColor(0), (std::array<int, 4>{0, 0, 0, 255}));
	EXPECT_EQ(squareColor(1), (std::array<int, 4>{0, 255, 0, 255}));
	EXPECT_EQ(squareColor(2), (std::array<int, 4>{0, 0, 255, 255}));
	EXPECT_EQ(squareColor(3), (std::array<int, 4>{0, 0, 0, 255}));

	// Without this clear, squares 1 and 2 from the previous draw would still be on the screen and
	// the check of square 2 would fail.
	glClear(GL_COLOR_BUFFER_BIT);
	// Setting both ends to -1 lifts the explicit range so that the percentages decide: 0.75 of 16
	// is 12, which leaves the last square.
	vao.setDrawRange(-1, -1);
	vao.setDrawPercent(0.75f, 1.0f, 4);
	vao.draw();
	EXPECT_EQ(squareColor(2), (std::array<int, 4>{0, 0, 0, 255}));
	EXPECT_EQ(squareColor(3), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST_F(OpenGLVertexArrayObjectTest, TextureCoordinatesOfUnitZeroDrawTheBoundTexture) {
	GLuint texture = 0;
	const unsigned char texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};  // red, blue
	glGenTextures(1, &texture);
	glBindTexture(GL_TEXTURE_2D, texture);
	// The default minifying filter needs mipmaps, and with level 0 alone the texture would count
	// as incomplete. Nearest filtering also keeps red and blue from blending.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
	glEnable(GL_TEXTURE_2D);

	OpenGLVertexArrayObject vao(Graphics::PRIMITIVE_QUADS);
	const Vector2 corners[4] = {{0, 0}, {0, 32}, {64, 32}, {64, 0}};
	const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
	for (int i = 0; i < 4; i++) {
		vao.addTexcoord(uvs[i]);
		vao.addVertex(corners[i]);
	}
	vao.loadAsync();
	vao.load();
	// Fixed-function texturing multiplies by the current colour by default, so white lets the
	// texels through unchanged.
	glColor4ub(255, 255, 255, 255);
	vao.draw();
	glDisable(GL_TEXTURE_2D);
	glDeleteTextures(1, &texture);
	EXPECT_EQ(pixelAt(8, 16), (std::array<int, 4>{255, 0, 0, 255}));
	// Column 8 of 64 falls in the left texel and column 56 in the right one. The texture is one
	// row high, so the direction of v can't affect the result.
	EXPECT_EQ(pixelAt(56, 16), (std::array<int, 4>{0, 0, 255, 255}));
}

// With the vertex-array setting the lists become numbered attributes of one GL vertex array;
// positions (attribute 0) still draw under fixed function, the colours do not.
TEST_F(OpenGLVertexArrayObjectTest, TheVertexArraySettingDrawsPositionsFromAttributes) {
	ConVar *cheats = convar->getConVarByName("sv_cheats");
	ConVar *useVertexArray = convar->getConVarByName("r_opengl_legacy_vao_use_vertex_array");
	ASSERT_NE(useVertexArray, nullptr);
	// The cheat switch goes on before the vertex array setting and off after it, so both changes
	// to that setting happen while cheats are enabled. The setting has to be on before load(),
	// which builds the arrays.
	cheats->setValue(1.0f);
	useVertexArray->setValue(1.0f);

	OpenGLVertexArrayObject vao(Graphics::PRIMITIVE_QUADS);
	addSquares(vao);
	vao.loadAsync();
	vao.load();
	ASSERT_TRUE(vao.isReady());
	GLint bound = -1;
	glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
	EXPECT_EQ(bound, 0) << "unbound after the upload";

	glColor4ub(255, 255, 0, 255);
	// Eight vertices are squares 0 and 1, so a black square 2 shows that the draw range also holds
	// on this path.
	vao.setDrawRange(0, 8);
	vao.draw();
	// Releases any vertex array still bound after the draw, so later tests don't change or draw
	// from it.
	glBindVertexArray(0);
	useVertexArray->setValue(0.0f);
	cheats->setValue(0.0f);

	// The squares' own colours don't apply here, so the check asks just for something other than
	// black.
	EXPECT_NE(squareColor(0), (std::array<int, 4>{0, 0, 0, 255}));
	EXPECT_NE(squareColor(1), (std::array<int, 4>{0, 0, 0, 255}));
	EXPECT_EQ(squareColor(2), (std::array<int, 4>{0, 0, 0, 255}));
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
