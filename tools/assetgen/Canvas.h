// A floating-point RGBA picture that the generator paints its skin images on.
//
// Shapes are given as signed distance functions in logical (1x) units; the canvas turns the
// distance into pixel coverage, so every edge is anti-aliased the same way at 1x and at 2x. A
// canvas made for 2x has twice the pixels and a scale of 2, and the same drawing code fills both.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace AssetGen {

struct Rgba {
	float r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba rgba(int r, int g, int b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
Rgba mix(Rgba x, Rgba y, float t);
Rgba withAlpha(Rgba c, float a);

// Distance from a point to shapes, in logical units: negative inside.
namespace Sdf {
float circle(float x, float y, float cx, float cy, float r);
float ring(float x, float y, float cx, float cy, float r, float halfWidth);
float roundedRect(float x, float y, float x0, float y0, float x1, float y1, float radius);
float segment(float x, float y, float ax, float ay, float bx, float by, float halfWidth);
// A convex or concave polygon (even-odd inside test).
float polygon(float x, float y, const std::vector<float> &xy);
}  // namespace Sdf

class Canvas {
public:
	// w x h logical units, drawn at `scale` pixels per unit.
	Canvas(int w, int h, int scale);

	int logicalWidth() const { return w; }
	int logicalHeight() const { return h; }
	int pixelWidth() const { return w * scale; }
	int pixelHeight() const { return h * scale; }
	int getScale() const { return scale; }

	using DistanceFn = std::function<float(float x, float y)>;
	using PaintFn = std::function<Rgba(float x, float y)>;

	// Paints `paint` where the distance is negative, with a one-pixel soft edge. The box
	// (logical units) limits the pixels visited; an empty box means the whole canvas.
	void fill(const DistanceFn &distance, const PaintFn &paint, float x0 = 0, float y0 = 0, float x1 = -1, float y1 = -1);
	void fill(const DistanceFn &distance, Rgba colour, float x0 = 0, float y0 = 0, float x1 = -1, float y1 = -1);
	// A soft shadow or glow: colour with alpha falling off from the shape over `radius` units.
	void glow(const DistanceFn &distance, Rgba colour, float radius, float x0 = 0, float y0 = 0, float x1 = -1, float y1 = -1);

	// Source-over blend of one pixel (pixel coordinates).
	void blendPixel(int px, int py, Rgba c, float coverage);

	// 8-bit straight-alpha RGBA, with the colour of transparent pixels bled in from their
	// neighbours so that filtered texture edges do not darken.
	std::vector<uint8_t> toRgba8() const;
	std::vector<uint8_t> toRgb8(Rgba background) const;

	const Rgba &at(int px, int py) const { return pixels[static_cast<size_t>(py) * pixelWidth() + px]; }

private:
	int w, h, scale;
	std::vector<Rgba> pixels;
};

bool writePng(const std::string &path, const Canvas &canvas);
bool writeJpeg(const std::string &path, const Canvas &canvas, int quality);

}  // namespace AssetGen
