// GPU resources made and loaded the way the game makes them: through the resource manager and
// the engine's legacy renderer, with a PNG decoded on a loader thread and uploaded on the main
// thread, and the engine's own shader files compiled from "./shaders/".
#include <filesystem>
#include <vector>

#include <lodepng.h>

#include "EngineWindowFixture.h"
#include "renderer/Image.h"
#include "renderer/OpenGLImage.h"
#include "renderer/OpenGLShader.h"
#include "renderer/Shader.h"
#include "resources/ResourceManager.h"

namespace {

using ResourcesThroughTheRenderer = EngineWindowTest;

TEST_F(ResourcesThroughTheRenderer, APngLoadedInTheBackgroundBecomesATextureDrawnCentred) {
	// 4 x 4: red top half, blue bottom-left, green bottom-right.
	std::vector<unsigned char> rgba(4 * 4 * 4, 255);
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			unsigned char *p = &rgba[static_cast<size_t>((y * 4 + x) * 4)];
			p[0] = y < 2 ? 255 : 0;
			p[1] = (y >= 2 && x >= 2) ? 255 : 0;
			p[2] = (y >= 2 && x < 2) ? 255 : 0;
		}
	}
	const std::string path = std::filesystem::absolute("gl_background.png").string();
	ASSERT_EQ(lodepng::encode(path, rgba, 4, 4), 0u);

	ResourceManager *rm = engine->getResourceManager();
	rm->requestNextLoadAsync();
	Image *image = rm->loadImageAbs(path.c_str(), "GL_BACKGROUND", false, false);
	ASSERT_NE(dynamic_cast<OpenGLImage *>(image), nullptr);
	for (int i = 0; i < 2000 && !image->isReady(); i++) {
		rm->update();
		SDL_Delay(1);
	}
	ASSERT_TRUE(image->isReady());
	EXPECT_NE(static_cast<OpenGLImage *>(image)->getTextureHandle(), 0u);
	EXPECT_TRUE(image->getRawImage().empty());

	g->beginScene();
	g->setColor(0xffffffff);
	g->pushTransform();
	g->scale(4, 4);
	g->translate(100, 100);
	g->drawImage(image);
	g->popTransform();
	glFinish();

	// 16 x 16 pixels centred on (100, 100).
	const auto rgbAt = [this](int x, int y) {
		unsigned char rgb[3] = {};
		glReadPixels(x, height - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
		return std::array<int, 3>{rgb[0], rgb[1], rgb[2]};
	};
	EXPECT_EQ(rgbAt(93, 93), (std::array<int, 3>{255, 0, 0}));
	EXPECT_EQ(rgbAt(93, 106), (std::array<int, 3>{0, 0, 255}));
	EXPECT_EQ(rgbAt(106, 106), (std::array<int, 3>{0, 255, 0}));
	EXPECT_EQ(rgbAt(90, 100), (std::array<int, 3>{0, 0, 0}));
	EXPECT_EQ(rgbAt(109, 100), (std::array<int, 3>{0, 0, 0}));
	std::filesystem::remove(path);
}

TEST_F(ResourcesThroughTheRenderer, TheEnginesShaderFilesCompileAndLink) {
	ResourceManager *rm = engine->getResourceManager();
	Shader *shader = rm->loadShader("blur.vsh", "blur.fsh", "GL_BLUR");
	ASSERT_NE(dynamic_cast<OpenGLShader *>(shader), nullptr);
	EXPECT_TRUE(shader->isReady());
	EXPECT_TRUE(MessageBoxSink::boxes().empty());

	Shader *fromText = rm->createShader("void main() { gl_Position = ftransform(); }", "void main() { gl_FragColor = vec4(1.0); }");
	EXPECT_TRUE(fromText->isReady());
	fromText->enable();
	GLint program = 0;
	glGetIntegerv(GL_CURRENT_PROGRAM, &program);
	EXPECT_EQ(static_cast<unsigned int>(program), static_cast<OpenGLShader *>(fromText)->getProgram());
	fromText->disable();
}

}  // namespace
