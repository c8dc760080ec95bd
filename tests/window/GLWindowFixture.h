// A window with a compatibility-profile GL context beside a headless engine, for tests of GPU
// resources: the engine supplies logging, message boxes, settings and a renderer resolution, the
// context makes the resources' GL calls land. Drawing helpers use fixed function in window
// pixels (origin top-left), and read back before any buffer swap.
#pragma once

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Graphics.h"
#include "platform/MessageBoxSink.h"
#include "support/HeadlessEngine.h"

class GLWindowTest : public ::testing::Test {
protected:
	static constexpr int WIDTH = 256;
	static constexpr int HEIGHT = 128;

	void SetUp() override {
		const char *driver = std::getenv("SDL_VIDEODRIVER");
		ASSERT_TRUE(driver != nullptr && std::strcmp(driver, "x11") == 0) << "window tests run under scripts/with-xvfb.sh";
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
		SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
		SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
		SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
		window = SDL_CreateWindow("Kelbrin", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WIDTH, HEIGHT,
		                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
		ASSERT_NE(window, nullptr) << SDL_GetError();
		context = SDL_GL_CreateContext(window);
		ASSERT_NE(context, nullptr) << SDL_GetError();
		glewExperimental = GL_TRUE;
		ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
		glGetError();

		headless = std::make_unique<HeadlessEngine>();
		(*headless)->getGraphics()->onResolutionChange(Vector2(WIDTH, HEIGHT));
		MessageBoxSink::clear();

		setup2D(WIDTH, HEIGHT);
		glClearColor(0, 0, 0, 1);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	}

	void TearDown() override {
		headless.reset();
		if (context != nullptr) SDL_GL_DeleteContext(context);
		if (window != nullptr) SDL_DestroyWindow(window);
		SDL_Quit();
	}

public:
	// Pixels map one to one, origin at the top-left corner.
	static void setup2D(int width, int height) {
		glViewport(0, 0, width, height);
		glMatrixMode(GL_PROJECTION);
		glLoadIdentity();
		glOrtho(0, width, height, 0, -1, 1);
		glMatrixMode(GL_MODELVIEW);
		glLoadIdentity();
		glDisable(GL_DEPTH_TEST);
		glDisable(GL_CULL_FACE);
	}

	static void fillRect(float x, float y, float w, float h, unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255) {
		glDisable(GL_TEXTURE_2D);
		glColor4ub(r, g, b, a);
		glBegin(GL_QUADS);
		glVertex2f(x, y);
		glVertex2f(x, y + h);
		glVertex2f(x + w, y + h);
		glVertex2f(x + w, y);
		glEnd();
	}

	// The bound texture over a rectangle; v0 is the texture row at the top edge.
	static void drawTexturedRect(float x, float y, float w, float h, float v0 = 0.0f, float v1 = 1.0f) {
		glColor4ub(255, 255, 255, 255);
		glBegin(GL_QUADS);
		glTexCoord2f(0, v0);
		glVertex2f(x, y);
		glTexCoord2f(0, v1);
		glVertex2f(x, y + h);
		glTexCoord2f(1, v1);
		glVertex2f(x + w, y + h);
		glTexCoord2f(1, v0);
		glVertex2f(x + w, y);
		glEnd();
	}

	// RGBA of a window pixel in top-left coordinates, from the framebuffer bound now.
	static std::array<int, 4> pixelAt(int x, int y, int framebufferHeight = HEIGHT) {
		unsigned char rgba[4] = {};
		glFinish();
		glReadPixels(x, framebufferHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
		return {rgba[0], rgba[1], rgba[2], rgba[3]};
	}

	static int texParameter(GLuint texture, GLenum name) {
		GLint value = 0;
		glBindTexture(GL_TEXTURE_2D, texture);
		glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
		glBindTexture(GL_TEXTURE_2D, 0);
		return value;
	}

protected:
	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;
	std::unique_ptr<HeadlessEngine> headless;
};
