// The recording renderer for widget tests.
#include "support/RecordingGraphics.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "renderer/Image.h"

namespace {

// Small float noise and negative zero would make the lines differ for equal drawings.
double tidy(float value) {
	// Rounds to four decimals, so 0.30000001 becomes 0.3. A value such as -0.00001 rounds to
	// negative zero, which equals 0.0 and is replaced by the positive one. The %g in the callers
	// then keeps six significant digits: 1234.5678 is written as 1234.57.
	const double v = std::round(static_cast<double>(value) * 10000.0) / 10000.0;
	return v == 0.0 ? 0.0 : v;
}

}  // namespace

// A line is cut at 511 characters, which in practice concerns long texts.
void RecordingGraphics::record(const char *fmt, ...) {
	char buffer[512];
	va_list args;
	va_start(args, fmt);
	std::vsnprintf(buffer, sizeof(buffer), fmt, args);
	va_end(args);
	calls.emplace_back(buffer);
}

// The kind must be the whole first word, so "line" would not match a call starting with "lines".
// Overloads that share a word come back together, in the order they were drawn.
std::vector<std::string> RecordingGraphics::named(const std::string &kind) const {
	std::vector<std::string> result;
	for (const std::string &call : calls)
		if (call.compare(0, kind.size(), kind) == 0 && (call.size() == kind.size() || call[kind.size()] == ' '))
			result.push_back(call);
	return result;
}

// Eight digits keep the leading zeros, so a colour with zero alpha still has its full width.
void RecordingGraphics::setColor(Color color) { record("color %08x", color); }
void RecordingGraphics::setAlpha(float alpha) { record("alpha %g", tidy(alpha)); }

void RecordingGraphics::drawPixel(int x, int y) { record("pixel %d %d", x, y); }
void RecordingGraphics::drawLine(int x1, int y1, int x2, int y2) { record("line %d %d %d %d", x1, y1, x2, y2); }
// Whole coordinates print without decimals, so the line reads the same as one from the integer
// overload.
void RecordingGraphics::drawLine(Vector2 pos1, Vector2 pos2) {
	record("line %g %g %g %g", tidy(pos1.x), tidy(pos1.y), tidy(pos2.x), tidy(pos2.y));
}
void RecordingGraphics::drawRect(int x, int y, int width, int height) {
	record("rect %d %d %d %d", x, y, width, height);
}
void RecordingGraphics::drawRect(int x, int y, int width, int height, Color top, Color right, Color bottom, Color left) {
	record("rect %d %d %d %d %08x %08x %08x %08x", x, y, width, height, top, right, bottom, left);
}
void RecordingGraphics::fillRect(int x, int y, int width, int height) {
	record("fill %d %d %d %d", x, y, width, height);
}
void RecordingGraphics::fillRoundedRect(int x, int y, int width, int height, int radius) {
	record("roundfill %d %d %d %d %d", x, y, width, height, radius);
}
// The colours go row by row, top-left, top-right, bottom-left, bottom-right, unlike the
// four-corner quad below, which goes clockwise.
void RecordingGraphics::fillGradient(int x, int y, int width, int height, Color topLeftColor, Color topRightColor,
                                     Color bottomLeftColor, Color bottomRightColor) {
	record("gradient %d %d %d %d %08x %08x %08x %08x", x, y, width, height, topLeftColor, topRightColor,
	       bottomLeftColor, bottomRightColor);
}
void RecordingGraphics::drawQuad(int x, int y, int width, int height) {
	record("quad %d %d %d %d", x, y, width, height);
}
void RecordingGraphics::drawQuad(Vector2 topLeft, Vector2 topRight, Vector2 bottomRight, Vector2 bottomLeft,
                                 Color topLeftColor, Color topRightColor, Color bottomRightColor,
                                 Color bottomLeftColor) {
	record("quad %g,%g %g,%g %g,%g %g,%g %08x %08x %08x %08x", tidy(topLeft.x), tidy(topLeft.y), tidy(topRight.x),
	       tidy(topRight.y), tidy(bottomRight.x), tidy(bottomRight.y), tidy(bottomLeft.x), tidy(bottomLeft.y),
	       topLeftColor, topRightColor, bottomRightColor, bottomLeftColor);
}

void RecordingGraphics::drawImage(Image *image) {
	// Elements 12 and 13 are the translation; 0, 1, 4 and 5 hold scale and rotation. A 64x32 image
	// scaled by 2 and then moved to 42, 36 gives "image 64x32 at 42 36 xform 2 0 0 2". The size is
	// the image's own, before scaling, and a null image is recorded as 0x0.
	const Matrix4 world = getWorldMatrix();
	const Vector2 at(world[12], world[13]);
	record("image %dx%d at %g %g xform %g %g %g %g", image != nullptr ? image->getWidth() : 0,
	       image != nullptr ? image->getHeight() : 0, tidy(at.x), tidy(at.y), tidy(world[0]), tidy(world[1]),
	       tidy(world[4]), tidy(world[5]));
}

// The font is ignored and only the origin is recorded, so a change of font or scale does not show
// in the line.
void RecordingGraphics::drawString(KlFont *, EngineString text) {
	const Matrix4 world = getWorldMatrix();
	record("text %s at %g %g", text.toUtf8(), tidy(world[12]), tidy(world[13]));
}

void RecordingGraphics::setClipRect(Rect clipRect) {
	record("clip %g %g %g %g", tidy(clipRect.getX()), tidy(clipRect.getY()), tidy(clipRect.getWidth()),
	       tidy(clipRect.getHeight()));
}
// The rectangle is recorded as passed in, not cut to the one around it.
void RecordingGraphics::pushClipRect(Rect clipRect) {
	m_iClipDepth++;
	record("pushclip %g %g %g %g", tidy(clipRect.getX()), tidy(clipRect.getY()), tidy(clipRect.getWidth()),
	       tidy(clipRect.getHeight()));
}
void RecordingGraphics::popClipRect() {
	// Balanced pushes and pops bring the depth back to where it began, and a pop too many takes it
	// below zero. clear() empties the lines but leaves the depth alone.
	m_iClipDepth--;
	record("popclip");
}
