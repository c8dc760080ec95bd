// The Gaussian kernel, and the box shadow's lazy two-pass render and offset draw, watched through
// a recording renderer whose render targets and blur shader write down what is done with them.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "ConVar.h"
#include "gui/CBaseUIBoxShadow.h"
#include "renderer/RenderTarget.h"
#include "renderer/Shader.h"
#include "renderer/VertexArrayObject.h"
#include "resources/ResourceManager.h"
#include "support/HeadlessEngine.h"
#include "support/RecordingGraphics.h"

namespace {

using Log = std::vector<std::string>;

// ---- kernel -------------------------------------------------------------------------------------

struct KernelCase {
	int size;
	float sigma;
	int width, height;
	int firstWeighted, lastWeighted; // the taps that carry a weight
};

class GaussianBlurKernelTest : public ::testing::TestWithParam<KernelCase> {};

// Weighted taps sum to 1 and fall off from the centre as the Gaussian does; the outermost taps
// stay 0; one offset per tap, the centre at 0, in steps of one pixel of the area.
TEST_P(GaussianBlurKernelTest, WeightsAndOffsetsFollowTheGaussianAroundTheCentreTap) {
	const KernelCase c = GetParam();
	const GaussianBlurKernel kernel(c.size, c.sigma, c.width, c.height);
	const std::vector<float> &w = kernel.getKernel();
	const int center = c.size / 2;

	ASSERT_EQ(static_cast<int>(w.size()), c.size);
	float sum = 0.0f;
	for (int i = 0; i < c.size; i++) {
		SCOPED_TRACE(i);
		if (i < c.firstWeighted || i > c.lastWeighted) {
			EXPECT_EQ(w[i], 0.0f);
			continue;
		}
		sum += w[i];
		const double j = i - center;
		EXPECT_NEAR(w[i] / w[center], std::exp(-j * j / (2.0 * c.sigma * c.sigma)), 1e-5);
		EXPECT_LE(w[i], w[center]);
	}
	EXPECT_NEAR(sum, 1.0f, 1e-5f);

	ASSERT_EQ(static_cast<int>(kernel.getOffsetsHorizontal().size()), c.size);
	ASSERT_EQ(static_cast<int>(kernel.getOffsetsVertical().size()), c.size);
	for (int k = 0; k < c.size; k++) {
		EXPECT_FLOAT_EQ(kernel.getOffsetsHorizontal()[k], static_cast<float>(k - center) / c.width);
		EXPECT_FLOAT_EQ(kernel.getOffsetsVertical()[k], static_cast<float>(k - center) / c.height);
	}
}

INSTANTIATE_TEST_SUITE_P(Sizes, GaussianBlurKernelTest,
                         ::testing::Values(KernelCase{91, 10.0f, 120, 70, 1, 89},  // the box shadow's
                                           KernelCase{3, 2.0f, 10, 20, 1, 1},      // the centre alone, weight 1
                                           KernelCase{4, 1.5f, 8, 8, 1, 3},        // even: the first tap stays 0
                                           KernelCase{2, 1.0f, 4, 4, 1, 1}));

TEST(GaussianBlurKernel, SizeThreeHasOneCentreWeightOfOne) {
	const GaussianBlurKernel kernel(3, 5.0f, 10, 20);
	EXPECT_EQ(kernel.getKernel(), (std::vector<float>{0.0f, 1.0f, 0.0f}));
	EXPECT_EQ(kernel.getOffsetsHorizontal(), (std::vector<float>{-0.1f, 0.0f, 0.1f}));
	EXPECT_EQ(kernel.getOffsetsVertical(), (std::vector<float>{-0.05f, 0.0f, 0.05f}));
}

TEST(GaussianBlurKernel, OneTapOrNoneHasNoWeightAndNoOffsets) {
	for (int size : {1, 0}) {
		const GaussianBlurKernel kernel(size, 3.0f, 10, 10);
		EXPECT_EQ(kernel.getKernel(), std::vector<float>(size, 0.0f));
		EXPECT_TRUE(kernel.getOffsetsHorizontal().empty());
		EXPECT_TRUE(kernel.getOffsetsVertical().empty());
	}
}

// ---- the recording back end ---------------------------------------------------------------------

class BlurRecordingGraphics;

// A ready-at-once target that names itself rt1, rt2 ... in creation order.
class RecordingTarget : public NullRenderTarget {
public:
	RecordingTarget(Log *calls, int id, int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE type)
	    : NullRenderTarget(x, y, width, height, type), m_calls(calls), m_name("rt" + std::to_string(id)) {}

	void init() override {
		m_bReady = true;
		note("init " + std::to_string(static_cast<int>(m_vSize.x)) + "x" + std::to_string(static_cast<int>(m_vSize.y)));
	}
	void destroy() override { note("destroy"); }
	void enable() override { note("enable"); }
	void disable() override { note("disable"); }
	void bind(unsigned int) override { note("bind"); }

private:
	void note(const std::string &what) { m_calls->push_back(m_name + " " + what); }
	Log *m_calls;
	std::string m_name;
};

class RecordingShader : public NullShader {
public:
	explicit RecordingShader(Log *calls) : m_calls(calls) {}

	void enable() override { m_calls->push_back("shader enable"); }
	void disable() override { m_calls->push_back("shader disable"); }

	void setUniform1i(const EngineString &name, int value) override {
		m_calls->push_back("uniform " + std::string(name.toUtf8()) + " " + std::to_string(value));
	}
	// The array's length and its first, centre and last entries.
	void setUniform1fv(const EngineString &name, int count, float *values) override {
		char text[160];
		std::snprintf(text, sizeof(text), "uniform %s [%d] %g %g %g", name.toUtf8(), count, values[0], values[count / 2],
		              values[count - 1]);
		m_calls->push_back(text);
	}

private:
	Log *m_calls;
};

// The recording renderer, with its targets, its shader, the clipping switch and the drawn quads
// ("quad from x,y to x,y", the corners of the vertex array) in the same log.
class BlurRecordingGraphics : public RecordingGraphics {
public:
	RenderTarget *createRenderTarget(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE type) override {
		return new RecordingTarget(&calls, ++m_iTargets, x, y, width, height, type);
	}
	Shader *createShaderFromFile(std::string vertexShaderFilePath, std::string fragmentShaderFilePath) override {
		shaderFiles.push_back(vertexShaderFilePath + " " + fragmentShaderFilePath);
		return new RecordingShader(&calls);
	}
	void setClipping(bool enabled) override { calls.push_back(enabled ? "clipping on" : "clipping off"); }
	void drawVAO(VertexArrayObject *vao) override {
		float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
		for (const Vector3 &v : vao->getVertices()) {
			x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
		}
		char text[96];
		std::snprintf(text, sizeof(text), "quad from %g,%g to %g,%g", x0, y0, x1, y1);
		calls.push_back(text);
	}

	Log shaderFiles;

private:
	int m_iTargets = 0;
};

class BlurEnvironment : public NullEnvironment {
public:
	Graphics *createRenderer() override { return new BlurRecordingGraphics(); }
};

struct BoxShadowTest : ::testing::Test {
	HeadlessEngine headless{new BlurEnvironment()};
	BlurRecordingGraphics &g = *static_cast<BlurRecordingGraphics *>(headless->getGraphics());
	ConVar *debugBoxShadows = convar->getConVarByName("debug_box_shadows", false);

	void TearDown() override { debugBoxShadows->setValue(0.0f); }
};

}  // namespace

// 100 x 50 with radius 10: a 120 x 70 area, the shape at (12, 10) of 96 x 50, a vertical pass
// from the first target into the second, a horizontal one back, then the first drawn at
// (pos - radius).
TEST_F(BoxShadowTest, RendersThroughTwoBlurPassesAndDrawsOffsetByTheRadius) {
	CBaseUIBoxShadow shadow(0xff102030, 10, 30, 40, 100, 50, "shadow");
	EXPECT_EQ(g.shaderFiles, (Log{"./shaders/blur.vsh ./shaders/blur.fsh"}));
	EXPECT_EQ(shadow.getBlur()->getKernelSize(), 91);
	EXPECT_EQ(shadow.getBlur()->getSigma(), 10.0f);
	g.clear();

	shadow.draw(&g);
	EXPECT_EQ(g.calls, (Log{
	                       "clipping off",
	                       "rt1 enable",
	                       "color ff102030",
	                       "fill 12 10 96 50",
	                       "rt1 disable",
	                       // vertical
	                       "rt2 enable",
	                       "shader enable",
	                       "uniform kernelSize 91",
	                       g.calls[8],
	                       g.calls[9],
	                       "uniform orientation 1",
	                       "color ffffffff",
	                       "rt1 bind",
	                       "quad from 0,0 to 120,70",
	                       "shader disable",
	                       "rt2 disable",
	                       // horizontal
	                       "rt1 enable",
	                       "shader enable",
	                       "uniform kernelSize 91",
	                       g.calls[19],
	                       g.calls[20],
	                       "uniform orientation 0",
	                       "color ffffffff",
	                       "rt2 bind",
	                       "quad from 0,0 to 120,70",
	                       "shader disable",
	                       "rt1 disable",
	                       "clipping on",
	                       // the finished shadow
	                       "color ff102030",
	                       "color ffffffff",
	                       "rt1 bind",
	                       "quad from 20,30 to 140,100",
	                   }));

	// The uniform arrays: 91 weights with the outermost at 0, the offsets over the height in the
	// vertical pass and over the width in the horizontal one.
	const GaussianBlurKernel *kernel = shadow.getBlur()->getKernel();
	char expected[160];
	std::snprintf(expected, sizeof(expected), "uniform weights [91] 0 %g 0", kernel->getKernel()[45]);
	EXPECT_EQ(g.calls[8], expected);
	EXPECT_EQ(g.calls[19], expected);
	std::snprintf(expected, sizeof(expected), "uniform offsets [91] %g 0 %g", -45.0f / 70, 45.0f / 70);
	EXPECT_EQ(g.calls[9], expected);
	std::snprintf(expected, sizeof(expected), "uniform offsets [91] %g 0 %g", -45.0f / 120, 45.0f / 120);
	EXPECT_EQ(g.calls[20], expected);
}

// Rendering is lazy: only a new shape colour, the margin or a resize mark it; the tint does not.
TEST_F(BoxShadowTest, RendersOnceUntilMarkedAgain) {
	CBaseUIBoxShadow shadow(0xff000000, 10, 0, 0, 100, 50, "shadow");
	auto renders = [&] {
		g.clear();
		shadow.draw(&g);
		return !g.named("fill").empty();
	};
	EXPECT_TRUE(renders());
	EXPECT_FALSE(renders());

	shadow.setColor(0x80ffffff);
	EXPECT_FALSE(shadow.needsRedraw());
	EXPECT_FALSE(renders());
	EXPECT_EQ(g.named("color").back(), "color 80ffffff"); // the targets draw in the tint

	shadow.setShadowColor(0xff00ff00);
	EXPECT_TRUE(renders());
	EXPECT_EQ(g.named("color").front(), "color ff00ff00");

	shadow.setPos(5, 5); // a move needs no new picture
	EXPECT_FALSE(renders());
	shadow.setSize(80, 40);
	EXPECT_TRUE(renders());
}

TEST_F(BoxShadowTest, ResizingRebuildsBothTargetsWithTheMargin) {
	CBaseUIBoxShadow shadow(0xff000000, 10, 0, 0, 100, 50, "shadow");
	g.clear();
	shadow.setSize(60, 30);
	EXPECT_EQ(g.named("rt1"), (Log{"rt1 destroy", "rt1 init 80x50"}));
	EXPECT_EQ(g.named("rt2"), (Log{"rt2 destroy", "rt2 init 80x50"}));
	EXPECT_EQ(shadow.getBlur()->getKernel()->getWidth(), 80);

	shadow.setWideMargin(true);
	EXPECT_EQ(g.named("rt1").back(), "rt1 init 110x80");
	shadow.setSize(100, 50);
	EXPECT_EQ(g.named("rt1").back(), "rt1 init 150x100");
	EXPECT_EQ(shadow.getBlur()->getWidth(), 150.0f);
	EXPECT_EQ(shadow.getBlur()->getHeight(), 100.0f);

	// The shape stays radius + 2 from the left and centred vertically in the taller area.
	g.clear();
	shadow.draw(&g);
	EXPECT_EQ(g.named("fill"), (Log{"fill 12 25 96 50"}));
	EXPECT_EQ(g.named("quad").back(), "quad from -10,-10 to 140,90");
}

TEST_F(BoxShadowTest, AnInvisibleShadowStillRendersAndOutlinesButDoesNotDraw) {
	CBaseUIBoxShadow shadow(0xff000000, 10, 30, 40, 100, 50, "shadow");
	shadow.setVisible(false);
	debugBoxShadows->setValue(1.0f);
	g.clear();
	shadow.draw(&g);
	EXPECT_EQ(g.named("fill").size(), 1u);
	EXPECT_FALSE(shadow.needsRedraw());
	EXPECT_EQ(g.named("rect"), (Log{"rect 20 30 120 70"}));
	EXPECT_EQ(g.calls[g.calls.size() - 2], "color ff00ff00");
	EXPECT_EQ(g.named("quad").size(), 2u); // the two passes only

	debugBoxShadows->setValue(0.0f);
	g.clear();
	shadow.draw(&g);
	EXPECT_TRUE(g.calls.empty());
}

TEST_F(BoxShadowTest, RenderOffscreenRendersOnlyAMarkedShadow) {
	CBaseUIBoxShadow shadow(0xff000000, 4, 0, 0, 20, 20, "shadow");
	g.clear();
	shadow.renderOffscreen(&g);
	EXPECT_EQ(g.named("fill"), (Log{"fill 6 4 16 20"}));
	EXPECT_TRUE(g.named("quad from 0,0 to 28,28").size() == 2u);
	g.clear();
	shadow.renderOffscreen(&g);
	EXPECT_TRUE(g.calls.empty());
}

// Shadows share the one blur program; each has its own targets, gone with it.
TEST_F(BoxShadowTest, ShadowsShareTheBlurShaderAndDestroyTheirOwnTargets) {
	ResourceManager *rm = headless->getResourceManager();
	const size_t before = rm->getResources().size();
	auto first = std::make_unique<CBaseUIBoxShadow>(0xff000000, 5, 0, 0, 10, 10, "first");
	CBaseUIBoxShadow second(0xff000000, 5, 0, 0, 10, 10, "second");
	EXPECT_EQ(first->getBlur()->getShader(), second.getBlur()->getShader());
	EXPECT_EQ(first->getBlur()->getShader(), rm->getShader("gblur"));
	EXPECT_EQ(g.shaderFiles.size(), 1u);

	first.reset();
	EXPECT_EQ(rm->getResources().size(), before + 3); // the shader and the second shadow's targets
	EXPECT_NE(rm->getShader("gblur"), nullptr);
}
