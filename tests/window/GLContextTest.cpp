// Proves the whole window chain under the test display: an SDL2 window, a compatibility-profile
// GL context on the software GL driver, GLEW, a draw call, and a pixel read back before the buffer swap.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>

TEST(GLContext, WindowClearsAndDrawsAQuadReadBack) {
	const char *driver = std::getenv("SDL_VIDEODRIVER");
	ASSERT_TRUE(driver != nullptr && std::strcmp(driver, "x11") == 0)
	    << "window tests run under scripts/with-xvfb.sh";
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();

	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
	SDL_Window *window = SDL_CreateWindow("Kelbrin", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
	                                      SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
	ASSERT_NE(window, nullptr) << SDL_GetError();
	SDL_GLContext context = SDL_GL_CreateContext(window);
	ASSERT_NE(context, nullptr) << SDL_GetError();
	glewExperimental = GL_TRUE;
	ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));

	glViewport(0, 0, 64, 64);
	glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
	glClear(GL_COLOR_BUFFER_BIT);

	// Fixed-function immediate mode, as the legacy renderer draws: a green quad on the left half.
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glOrtho(0, 64, 64, 0, -1, 1);
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	glColor4ub(0, 255, 0, 255);
	glBegin(GL_QUADS);
	glVertex2f(0, 0);
	glVertex2f(32, 0);
	glVertex2f(32, 64);
	glVertex2f(0, 64);
	glEnd();
	glFinish();

	unsigned char left[4] = {}, right[4] = {};
	glReadPixels(8, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left);
	glReadPixels(56, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right);
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
	EXPECT_EQ(left[0], 0);
	EXPECT_EQ(left[1], 255);
	EXPECT_EQ(right[0], 255);
	EXPECT_EQ(right[1], 0);

	SDL_GL_SwapWindow(window);
	SDL_GL_DeleteContext(context);
	SDL_DestroyWindow(window);
	SDL_Quit();
}
