// The software renderer shown in a real window: a frame drawn into the back buffer reaches the
// window's surface and the X server unchanged. Each test has an X server of its own, so no other
// test's window can cover the one whose pixels are read back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/MessageBoxSink.h"
#include "platform/SDLSWGraphicsInterface.h"
#include "support/PrivateXServer.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// The window's pixels as the X server holds them, 0x00RRGGBB. Xlib is already in the process
// (SDL and GL loaded it); its entry points are looked up rather than linked.
std::vector<uint32_t> readWindowFromServer(SDL_Window *window) {
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};

	using XSyncFn = int (*)(Display *, Bool);
	using XGetImageFn = XImage *(*)(Display *, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
	auto xSync = reinterpret_cast<XSyncFn>(dlsym(RTLD_DEFAULT, "XSync"));
	auto xGetImage = reinterpret_cast<XGetImageFn>(dlsym(RTLD_DEFAULT, "XGetImage"));
	if (xSync == nullptr || xGetImage == nullptr) return {};

	xSync(info.info.x11.display, False);
	XImage *image = xGetImage(info.info.x11.display, info.info.x11.window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
	if (image == nullptr) return {};
	std::vector<uint32_t> pixels;
	for (int y = 0; y < kHeight; y++)
		for (int x = 0; x < kWidth; x++) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0x00ffffffu);
	XDestroyImage(image);
	return pixels;
}

// One frame as a program would draw it: a filled panel, an outline, a diagonal, an image.
void drawFrame(SDLSWGraphicsInterface &g, Image &image) {
	g.beginScene();
	g.setColor(0xff204080);
	g.fillRect(0, 0, kWidth, kHeight);
	g.setColor(0xffffffff);
	g.drawRect(4, 4, 40, 30);
	g.setColor(0x80ff0000);  // half red over the panel
	g.fillRect(50, 8, 20, 20);
	g.setColor(0xff00ff00);
	g.drawLine(0, kHeight - 1, 30, kHeight - 21);
	g.pushTransform();
	g.translate(80, 48);
	g.drawImage(&image);
	g.popTransform();
	g.endScene();
}

class SDLSWGraphics : public ::testing::TestWithParam<Uint32> {
protected:
	void SetUp() override {
		const char *driver = std::getenv("SDL_VIDEODRIVER");
		ASSERT_TRUE(driver != nullptr && std::string(driver) == "x11") << "window tests run under scripts/with-xvfb.sh";
		ASSERT_TRUE(server.isRunning()) << server.error();
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
		window = SDL_CreateWindow("Kelbrin", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN | GetParam());
		ASSERT_NE(window, nullptr) << SDL_GetError();
		MessageBoxSink::clear();
	}
	void TearDown() override {
		if (window != nullptr) SDL_DestroyWindow(window);
		SDL_Quit();
	}
	PrivateXServer server;
	SDL_Window *window = nullptr;
};

// Whether or not the window was made for GL, no context is ever put on it.
TEST_P(SDLSWGraphics, FrameReachesTheWindowSurfaceAndTheServer) {
	SDLSWGraphicsInterface g(window);
	g.onResolutionChange(Vector2(kWidth, kHeight));

	// An 8 x 8 checkerboard of yellow and cyan.
	SWImage image(8, 8, false);
	for (int y = 0; y < 8; y++)
		for (int x = 0; x < 8; x++) image.setPixel(x, y, ((x + y) & 1) ? 0xffffff00 : 0xff00ffff);
	image.load();
	ASSERT_TRUE(image.isReady());

	drawFrame(g, image);
	EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
	EXPECT_TRUE(MessageBoxSink::boxes().empty());

	SDL_Surface *surface = SDL_GetWindowSurface(window);
	ASSERT_NE(surface, nullptr) << SDL_GetError();
	ASSERT_EQ(surface->w, kWidth);
	ASSERT_EQ(surface->h, kHeight);

	// The surface holds the back buffer's colours at the same places.
	const std::vector<unsigned char> expected = g.getScreenshot();
	ASSERT_EQ(expected.size(), static_cast<size_t>(kWidth * kHeight * 3));
	ASSERT_EQ(SDL_LockSurface(surface), 0);
	int mismatches = 0;
	for (int y = 0; y < kHeight; y++) {
		for (int x = 0; x < kWidth; x++) {
			const Uint32 value = *reinterpret_cast<const Uint32 *>(static_cast<const unsigned char *>(surface->pixels) +
			                                                        y * surface->pitch + x * surface->format->BytesPerPixel);
			Uint8 r, gr, b;
			SDL_GetRGB(value, surface->format, &r, &gr, &b);
			const unsigned char *want = &expected[static_cast<size_t>(y * kWidth + x) * 3];
			if (r != want[0] || gr != want[1] || b != want[2]) mismatches++;
		}
	}
	SDL_UnlockSurface(surface);
	EXPECT_EQ(mismatches, 0);

	// Spot checks of what was drawn: panel, outline, the blended square, the line, the image.
	auto rgb = [&](int x, int y) {
		const unsigned char *p = &expected[static_cast<size_t>(y * kWidth + x) * 3];
		return (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
	};
	EXPECT_EQ(rgb(20, 20), 0x204080u);
	EXPECT_EQ(rgb(4, 4), 0xffffffu);
	EXPECT_EQ(rgb(44, 34), 0xffffffu);
	EXPECT_EQ(rgb(60, 18), SWGraphicsInterface::blend(0xff204080, 0x80ff0000) & 0x00ffffffu);
	EXPECT_EQ(rgb(0, kHeight - 1), 0x00ff00u);
	EXPECT_EQ(rgb(76, 44), 0x00ffffu);
	EXPECT_EQ(rgb(77, 44), 0xffff00u);

	// And the X server shows the same frame.
	const std::vector<uint32_t> server = readWindowFromServer(window);
	ASSERT_EQ(server.size(), static_cast<size_t>(kWidth * kHeight));
	int serverMismatches = 0;
	for (int y = 0; y < kHeight; y++)
		for (int x = 0; x < kWidth; x++)
			if (server[static_cast<size_t>(y * kWidth + x)] != rgb(x, y)) serverMismatches++;
	EXPECT_EQ(serverMismatches, 0);

	// Kept for a look: what the window showed.
	Image::saveToImage(expected.data(), kWidth, kHeight,
	                   EngineString(GetParam() == 0 ? "sw_window_frame.png" : "sw_window_frame_glflag.png"));
}

INSTANTIATE_TEST_SUITE_P(WindowFlags, SDLSWGraphics, ::testing::Values(0u, static_cast<Uint32>(SDL_WINDOW_OPENGL)),
                         [](const ::testing::TestParamInfo<Uint32> &info) {
	                         return info.param == 0 ? std::string("PlainWindow") : std::string("WindowMadeForGL");
                         });

// A surface smaller than the frame takes its top-left part; a resize hands out a fresh surface.
TEST_P(SDLSWGraphics, ResizedWindowGetsTheFrameAtItsNewSize) {
	SDLSWGraphicsInterface g(window);
	SDL_SetWindowSize(window, kWidth / 2, kHeight / 2);
	SDL_PumpEvents();
	g.onResolutionChange(Vector2(kWidth / 2, kHeight / 2));

	g.beginScene();
	g.setColor(0xffff8000);
	g.fillRect(0, 0, kWidth / 2, kHeight / 2);
	g.endScene();

	SDL_Surface *surface = SDL_GetWindowSurface(window);
	ASSERT_NE(surface, nullptr);
	EXPECT_EQ(surface->w, kWidth / 2);
	ASSERT_EQ(SDL_LockSurface(surface), 0);
	const Uint32 value = *reinterpret_cast<const Uint32 *>(static_cast<const unsigned char *>(surface->pixels) +
	                                                        (kHeight / 2 - 1) * surface->pitch +
	                                                        (kWidth / 2 - 1) * surface->format->BytesPerPixel);
	SDL_UnlockSurface(surface);
	Uint8 r, gr, b;
	SDL_GetRGB(value, surface->format, &r, &gr, &b);
	EXPECT_EQ(r, 255);
	EXPECT_EQ(gr, 128);
	EXPECT_EQ(b, 0);
}

}  // namespace
