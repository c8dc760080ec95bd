// Painting, compositing and the PNG and JPEG writers of the generator's canvas.
#include "Canvas.h"

#include <algorithm>
#include <cstdio>

#include <jpeglib.h>
#include <lodepng.h>

namespace AssetGen {

// Shapes are described as signed distances in logical units, negative inside and positive outside,
// and painted onto a float canvas that holds scale times as many pixels along each side. The fill
// and glow methods walk the pixels of a box, turn the distance at each pixel centre into a
// coverage and hand it to blendPixel, which composites over what is already there, so the order of
// calls decides what ends up on top. Colours keep straight, not premultiplied, alpha throughout.
// The writers at the end convert the finished canvas to bytes, with alpha for PNG and flattened
// onto black for JPEG.
Rgba mix(Rgba x, Rgba y, float t) {
	return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Rgba withAlpha(Rgba c, float a) {
	c.a = a;
	return c;
}

namespace Sdf {

float circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float ring(float x, float y, float cx, float cy, float r, float halfWidth) {
	return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth;
}

// The rectangle is shrunk by the radius to an inner box, and the distance to that box is then
// reduced by the radius, which rounds the corners. For a box from 0 to 10 with radius 2, the
// centre gives -3 - 2 = -5 and the sharp corner (10, 10) gives 2.83 - 2 = 0.83, so it lies
// outside. The radius must not exceed half the shorter side, or hx or hy turns negative.
float roundedRect(float x, float y, float x0, float y0, float x1, float y1, float radius) {
	const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
	const float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
	const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
	const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
	return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float segment(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
	const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
	const float len2 = dx * dx + dy * dy;
	// Clamping t to the two ends gives the line round caps. A zero-length segment takes t = 0 and
	// becomes a dot around its start.
	const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
	return std::hypot(px - dx * t, py - dy * t) - halfWidth;
}

// Points come as x, y pairs, and the last one joins back to the first. Fewer than two values leave
// the huge starting distance, so nothing is painted.
float polygon(float x, float y, const std::vector<float> &xy) {
	const size_t n = xy.size() / 2;
	float best = 1e30f;
	bool inside = false;
	for (size_t i = 0, j = n - 1; i < n; j = i++) {
		const float ax = xy[2 * j], ay = xy[2 * j + 1], bx = xy[2 * i], by = xy[2 * i + 1];
		best = std::min(best, segment(x, y, ax, ay, bx, by, 0.0f));
		// Even-odd rule: each edge crossed by a ray towards larger x flips the state, so doubly
		// covered areas count as holes. The first test holds only when ay and by differ, which
		// keeps the division from meeting zero.
		if ((by > y) != (ay > y) && x < (ax - bx) * (y - by) / (ay - by) + bx) inside = !inside;
	}
	return inside ? -best : best;
}

}  // namespace Sdf

Canvas::Canvas(int w, int h, int scale) : w(w), h(h), scale(scale), pixels(static_cast<size_t>(w) * h * scale * scale) {}

// Source-over blending with straight alpha. White at 0.5 over black at 0.5 gives alpha 0.75 and a
// grey of 0.5 / 0.75 = 0.67. Pixels off the canvas are ignored, so shapes may hang over its edge.
void Canvas::blendPixel(int px, int py, Rgba c, float coverage) {
	if (px < 0 || py < 0 || px >= pixelWidth() || py >= pixelHeight()) return;
	const float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
	// Leaving here also keeps outA above zero for the divisions below.
	if (sa <= 0.0f) return;
	Rgba &d = pixels[static_cast<size_t>(py) * pixelWidth() + px];
	const float outA = sa + d.a * (1.0f - sa);
	const float keep = d.a * (1.0f - sa);
	d.r = (c.r * sa + d.r * keep) / outA;
	d.g = (c.g * sa + d.g * keep) / outA;
	d.b = (c.b * sa + d.b * keep) / outA;
	d.a = outA;
}

namespace {

// The pixel range of a logical box, or the whole canvas for an empty box.
void pixelBox(int pw, int ph, int scale, float x0, float y0, float x1, float y1, int &px0, int &py0, int &px1, int &py1) {
	if (x1 < x0 || y1 < y0) {
		px0 = 0, py0 = 0, px1 = pw, py1 = ph;
		return;
	}
	// One extra pixel on each side leaves room for the soft edge. At scale 2, a box from 10 to 20
	// covers pixels 19 up to, but not including, 41.
	px0 = std::max(0, static_cast<int>(std::floor(x0 * scale)) - 1);
	py0 = std::max(0, static_cast<int>(std::floor(y0 * scale)) - 1);
	px1 = std::min(pw, static_cast<int>(std::ceil(x1 * scale)) + 1);
	py1 = std::min(ph, static_cast<int>(std::ceil(y1 * scale)) + 1);
}

}  // namespace

// Calls visit(px, py, x, y) for every pixel of the box, with (x, y) its centre in logical units.
template <class Visit>
static void forEachPixel(int pw, int ph, int scale, float x0, float y0, float x1, float y1, Visit visit) {
	int px0, py0, px1, py1;
	pixelBox(pw, ph, scale, x0, y0, x1, y1, px0, py0, px1, py1);
	const float inv = 1.0f / static_cast<float>(scale);
	for (int py = py0; py < py1; py++)
		for (int px = px0; px < px1; px++) visit(px, py, (static_cast<float>(px) + 0.5f) * inv, (static_cast<float>(py) + 0.5f) * inv);
}

void Canvas::fill(const DistanceFn &distance, const PaintFn &paint, float x0, float y0, float x1, float y1) {
	forEachPixel(pixelWidth(), pixelHeight(), scale, x0, y0, x1, y1, [&](int px, int py, float x, float y) {
		// Distance in pixels; half a pixel either side of the edge is the soft band.
		const float coverage = std::clamp(0.5f - distance(x, y) * static_cast<float>(scale), 0.0f, 1.0f);
		// The paint function is asked for a colour only where the shape covers something.
		if (coverage > 0.0f) blendPixel(px, py, paint(x, y), coverage);
	});
}

void Canvas::fill(const DistanceFn &distance, Rgba colour, float x0, float y0, float x1, float y1) {
	fill(distance, [colour](float, float) { return colour; }, x0, y0, x1, y1);
}

// Full strength inside the shape, fading with the square of the remaining distance: halfway out
// the coverage is 0.25. The box has to include the radius, since pixels beyond it are not visited.
// A radius of zero draws nothing, not even the inside.
void Canvas::glow(const DistanceFn &distance, Rgba colour, float radius, float x0, float y0, float x1, float y1) {
	forEachPixel(pixelWidth(), pixelHeight(), scale, x0, y0, x1, y1, [&](int px, int py, float x, float y) {
		const float d = std::max(distance(x, y), 0.0f);
		if (d >= radius) return;
		const float t = 1.0f - d / radius;
		blendPixel(px, py, colour, t * t);
	});
}

namespace {

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::vector<uint8_t> Canvas::toRgba8() const {
	const int pw = pixelWidth(), ph = pixelHeight();
	std::vector<uint8_t> out(static_cast<size_t>(pw) * ph * 4);
	std::vector<uint8_t> known(static_cast<size_t>(pw) * ph);
	for (size_t i = 0; i < pixels.size(); i++) {
		const Rgba &p = pixels[i];
		out[4 * i] = toByte(p.r);
		out[4 * i + 1] = toByte(p.g);
		out[4 * i + 2] = toByte(p.b);
		out[4 * i + 3] = toByte(p.a);
		// Visibility is judged after rounding to a byte, so an alpha too faint to reach 1 counts
		// as transparent and its colour may be replaced below.
		known[i] = out[4 * i + 3] > 0;
	}
	// Two rounds of bleeding: a transparent pixel next to a visible one takes the average
	// colour of its visible neighbours, so bilinear filtering fades to the edge colour.
	for (int round = 0; round < 2; round++) {
		// Newly coloured pixels are marked in a copy, so that each round spreads by exactly one
		// pixel instead of running on along the scan direction.
		std::vector<uint8_t> next = known;
		for (int y = 0; y < ph; y++) {
			for (int x = 0; x < pw; x++) {
				const size_t i = static_cast<size_t>(y) * pw + x;
				if (known[i]) continue;
				int sum[3] = {0, 0, 0}, n = 0;
				for (int dy = -1; dy <= 1; dy++) {
					for (int dx = -1; dx <= 1; dx++) {
						const int nx = x + dx, ny = y + dy;
						if (nx < 0 || ny < 0 || nx >= pw || ny >= ph) continue;
						const size_t j = static_cast<size_t>(ny) * pw + nx;
						if (!known[j]) continue;
						for (int c = 0; c < 3; c++) sum[c] += out[4 * j + c];
						n++;
					}
				}
				if (n == 0) continue;
				// Only the colour changes; alpha stays 0 and the pixel remains invisible.
				for (int c = 0; c < 3; c++) out[4 * i + c] = static_cast<uint8_t>(sum[c] / n);
				next[i] = 1;
			}
		}
		known = std::move(next);
	}
	return out;
}

// Flattens the canvas onto the background, whose own alpha is not used.
std::vector<uint8_t> Canvas::toRgb8(Rgba background) const {
	std::vector<uint8_t> out(pixels.size() * 3);
	for (size_t i = 0; i < pixels.size(); i++) {
		const Rgba &p = pixels[i];
		out[3 * i] = toByte(p.r * p.a + background.r * (1 - p.a));
		out[3 * i + 1] = toByte(p.g * p.a + background.g * (1 - p.a));
		out[3 * i + 2] = toByte(p.b * p.a + background.b * (1 - p.a));
	}
	return out;
}

bool writePng(const std::string &path, const Canvas &canvas) {
	const std::vector<uint8_t> rgba = canvas.toRgba8();
	// A short search window: the generator runs in every clean build, and the smooth shapes
	// compress well without a long one.
	lodepng::State state;
	// These settings trade file size for speed only; the decoded pixels are the same.
	state.encoder.zlibsettings.windowsize = 512;
	state.encoder.zlibsettings.nicematch = 32;
	std::vector<unsigned char> png;
	if (lodepng::encode(png, rgba, static_cast<unsigned>(canvas.pixelWidth()), static_cast<unsigned>(canvas.pixelHeight()), state) != 0) return false;
	return lodepng::save_file(png, path) == 0;
}

bool writeJpeg(const std::string &path, const Canvas &canvas, int quality) {
	const std::vector<uint8_t> rgb = canvas.toRgb8(rgba(0, 0, 0));
	FILE *file = std::fopen(path.c_str(), "wb");
	if (file == nullptr) return false;
	jpeg_compress_struct info{};
	jpeg_error_mgr error{};
	// The error handler has to be in place before the compressor is created, because creation can
	// already report errors through it.
	info.err = jpeg_std_error(&error);
	jpeg_create_compress(&info);
	jpeg_stdio_dest(&info, file);
	info.image_width = static_cast<JDIMENSION>(canvas.pixelWidth());
	info.image_height = static_cast<JDIMENSION>(canvas.pixelHeight());
	info.input_components = 3;
	info.in_color_space = JCS_RGB;
	// The defaults depend on the input colour space, so that is set first; the quality then
	// adjusts the tables the defaults put in place.
	jpeg_set_defaults(&info);
	jpeg_set_quality(&info, quality, TRUE);
	jpeg_start_compress(&info, TRUE);
	const int stride = canvas.pixelWidth() * 3;
	while (info.next_scanline < info.image_height) {
		// The library takes non-const rows but only reads them. Each write advances next_scanline,
		// which moves the loop on.
		JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(info.next_scanline) * stride]);
		jpeg_write_scanlines(&info, &row, 1);
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	return std::fclose(file) == 0;
}

}  // namespace AssetGen
