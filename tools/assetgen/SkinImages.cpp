// The image elements of the default skin: one table row per file, with the size it is drawn
// at for a 1280 x 720 screen and the painter that draws it. Circle-family elements are drawn
// in white and light greys, since the game tints them with the combo colour.
#include <cmath>
#include <numbers>

#include "AssetGen.h"
#include "Canvas.h"
#include "Text.h"

namespace AssetGen {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// The skin's palette.
const Rgba NAVY = rgba(24, 28, 54);
const Rgba NAVY_LIGHT = rgba(44, 52, 92);
const Rgba PINK = rgba(255, 92, 138);
const Rgba SKY = rgba(79, 195, 255);
const Rgba GOLD = rgba(255, 204, 77);
const Rgba GREEN = rgba(94, 224, 122);
const Rgba RED = rgba(255, 77, 94);
const Rgba VIOLET = rgba(160, 120, 255);
const Rgba WHITE = rgba(255, 255, 255);
const Rgba SILVER = rgba(214, 222, 235);

using Style = Fonts::Style;

// Fields not passed here, such as outlineColour and shadow, keep the defaults of Style; callers
// that need others set them on the returned value before drawing.
Style textStyle(float size, Rgba colour, float outline = 0, bool bold = true) {
	Style s;
	s.size = size;
	s.colour = colour;
	s.outline = outline;
	s.bold = bold;
	return s;
}

// The blend factor is the distance from the centre divided by r, so r must not be zero. The clamp
// holds the outer colour past r, which matters when the gradient is not centred on the shape it
// paints, as in hitCircleBody.
Canvas::PaintFn radial(float cx, float cy, float r, Rgba inner, Rgba outer) {
	return [=](float x, float y) { return mix(inner, outer, std::clamp(std::hypot(x - cx, y - cy) / r, 0.0f, 1.0f)); };
}

// y0 and y1 must differ, since their difference is the divisor. Outside that span the clamp keeps
// the nearer end colour, so a shape may reach past the gradient.
Canvas::PaintFn vertical(float y0, float y1, Rgba top, Rgba bottom) {
	return [=](float, float y) { return mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

Canvas::PaintFn horizontal(float x0, float x1, Rgba left, Rgba right) {
	return [=](float x, float) { return mix(left, right, std::clamp((x - x0) / (x1 - x0), 0.0f, 1.0f)); };
}

// The last four arguments are the square around the circle. The lambda copies the numbers it
// needs, so it does not depend on this call's parameters.
void disc(Canvas &c, float cx, float cy, float r, const Canvas::PaintFn &paint) {
	c.fill([=](float x, float y) { return Sdf::circle(x, y, cx, cy, r); }, paint, cx - r, cy - r, cx + r, cy + r);
}

// Wraps the flat colour in a paint function that ignores its position, then goes through the
// overload above.
void disc(Canvas &c, float cx, float cy, float r, Rgba colour) {
	disc(c, cx, cy, r, [colour](float, float) { return colour; });
}

// The width is the full thickness of the stroke, while Sdf::ring is given half of it. The box
// reaches a whole width past r, so the outer half of the stroke fits with room to spare.
void ring(Canvas &c, float cx, float cy, float r, float width, Rgba colour) {
	const float e = r + width;
	c.fill([=](float x, float y) { return Sdf::ring(x, y, cx, cy, r, width * 0.5f); }, colour, cx - e, cy - e, cx + e, cy + e);
}

// Same shape as ring, but the box also grows by the glow radius, because the light spreads beyond
// the stroke.
void ringGlow(Canvas &c, float cx, float cy, float r, float width, Rgba colour, float radius) {
	const float e = r + width + radius;
	c.glow([=](float x, float y) { return Sdf::ring(x, y, cx, cy, r, width * 0.5f); }, colour, radius, cx - e, cy - e, cx + e, cy + e);
}

void panel(Canvas &c, float x0, float y0, float x1, float y1, float radius, const Canvas::PaintFn &paint) {
	c.fill([=](float x, float y) { return Sdf::roundedRect(x, y, x0, y0, x1, y1, radius); }, paint, x0, y0, x1, y1);
}

void panelBorder(Canvas &c, float x0, float y0, float x1, float y1, float radius, float width, Rgba colour) {
	// The distance is negative inside the box, so this folds it around a line half a width inside
	// the edge. With width 2, distances 0 and -2 both give 0, -1 gives -1 and -3 gives 1: the
	// stroke lies wholly inside the box, and the box's own bounds are enough for the fill.
	c.fill([=](float x, float y) { return std::fabs(Sdf::roundedRect(x, y, x0, y0, x1, y1, radius) + width * 0.5f) - width * 0.5f; },
	       colour, x0, y0, x1, y1);
}

// A soft dark shadow under a rounded box, offset downwards.
void panelShadow(Canvas &c, float x0, float y0, float x1, float y1, float radius, float blur) {
	// The shift is 0.3 of the blur, so a blur of 10 drops the shadow by 3 units. Call this before
	// painting the panel, or the shadow darkens the panel itself.
	c.glow([=](float x, float y) { return Sdf::roundedRect(x, y, x0, y0 + blur * 0.3f, x1, y1 + blur * 0.3f, radius); },
	       rgba(0, 0, 0, 0.45f), blur);
}

// A dark rounded panel with a coloured edge, the look of every button and bar of the skin.
void darkPanel(Canvas &c, float x0, float y0, float x1, float y1, float radius, Rgba accent) {
	// The gradient runs over exactly the panel's height, and the border comes second so that it
	// lies on top of the body.
	panel(c, x0, y0, x1, y1, radius, vertical(y0, y1, NAVY_LIGHT, NAVY));
	panelBorder(c, x0, y0, x1, y1, radius, 2.0f, accent);
}

// The width is the full thickness, halved for the distance function. The min and max let the ends
// come in either order, which the crosses rely on: one of their strokes runs from right to left.
void segment(Canvas &c, float ax, float ay, float bx, float by, float width, Rgba colour) {
	const float e = width;
	c.fill([=](float x, float y) { return Sdf::segment(x, y, ax, ay, bx, by, width * 0.5f); }, colour, std::min(ax, bx) - e,
	       std::min(ay, by) - e, std::max(ax, bx) + e, std::max(ay, by) + e);
}

// The points are one flat list of x and y in turn, copied into the lambda. No box is passed, so
// the fill uses its default area.
void polygon(Canvas &c, const std::vector<float> &xy, const Canvas::PaintFn &paint) {
	c.fill([xy](float x, float y) { return Sdf::polygon(x, y, xy); }, paint);
}

// Returns points * 2 corners as x, y pairs, switching between the outer and inner radius. The
// angle starts at -PI / 2, which is straight up because y grows downwards, and moves PI / points
// each step: five points give ten corners 36 degrees apart, the first at (cx, cy - outer).
std::vector<float> starPoints(float cx, float cy, float outer, float inner, int points) {
	std::vector<float> xy;
	for (int i = 0; i < points * 2; i++) {
		const float a = -PI / 2 + static_cast<float>(i) * PI / static_cast<float>(points);
		const float r = i % 2 == 0 ? outer : inner;
		xy.push_back(cx + r * std::cos(a));
		xy.push_back(cy + r * std::sin(a));
	}
	return xy;
}

// ---- the circle family -------------------------------------------------------------------

// The body of a hit circle: a light disc, brighter in the middle, tinted by the combo colour.
void hitCircleBody(Canvas &c) {
	// The glow goes first, so the opaque disc hides its middle and only a soft dark edge shows
	// around the body.
	c.glow([](float x, float y) { return Sdf::circle(x, y, 64, 64, 54); }, rgba(0, 0, 0, 0.35f), 8);
	// The gradient's centre sits up and to the left of the disc's, 10 units away. The far edge is
	// therefore 64 units from it, just past the gradient's 62, and takes the full outer grey.
	disc(c, 64, 64, 54, radial(58, 56, 62, rgba(255, 255, 255), rgba(170, 170, 170)));
}

// The border over it: a white rim with a thin dark line inside for contrast against the body.
void hitCircleRim(Canvas &c, float width) {
	ring(c, 64, 64, 54 - width * 0.5f - 1.5f, 2.0f, rgba(40, 40, 40, 0.55f));
	// Centring the stroke half its width inside 54 keeps its outer edge on the edge of the body
	// for any width: 7 covers 47 to 54, and 5 covers 49 to 54.
	ring(c, 64, 64, 54 - width * 0.5f, width, WHITE);
}

void approachCircle(Canvas &c) {
	// The ring's half width and the glow reach 58 + 1.5 + 4 = 63.5, just inside the 64 units
	// between the centre and the image edge. A larger radius or glow would be cut off.
	ringGlow(c, 64, 64, 58, 3, rgba(255, 255, 255, 0.35f), 4);
	ring(c, 64, 64, 58, 3.5f, WHITE);
}

void reverseArrow(Canvas &c) {
	// A bold arrow pointing right; the game turns it to face along the slider.
	const std::vector<float> arrow = {34, 54, 66, 54, 66, 38, 96, 64, 66, 90, 66, 74, 34, 74};
	// The arrow is symmetrical about y = 64, the middle of the image, so its axis stays on the
	// centre when it is turned. The dark glow goes under the white shape to set it off.
	c.glow([arrow](float x, float y) { return Sdf::polygon(x, y, arrow); }, rgba(0, 0, 0, 0.5f), 5);
	polygon(c, arrow, [](float, float) { return WHITE; });
}

void followPoint(Canvas &c) {
	// Six corners make a chevron pointing right, symmetrical about y = 11, the middle of the
	// 22-unit-high image.
	const std::vector<float> chevron = {3, 5, 9, 11, 3, 17, 6, 17, 13, 11, 6, 5};
	c.glow([chevron](float x, float y) { return Sdf::polygon(x, y, chevron); }, rgba(255, 255, 255, 0.4f), 2.5f);
	polygon(c, chevron, [](float, float) { return WHITE; });
}

// Also used for "x", "%" and ".", not just digits. The centre comes from the canvas, so each table
// row can choose its own image size, and the outline grows with the text: size 46 gives about 3.2.
void digit(Canvas &c, Fonts &f, const std::string &text, float size) {
	const float cx = static_cast<float>(c.logicalWidth()) / 2, cy = static_cast<float>(c.logicalHeight()) / 2;
	Style s = textStyle(size, WHITE, size * 0.07f);
	s.outlineColour = rgba(20, 20, 30, 0.9f);
	f.drawCentred(c, text, cx, cy, s);
}

// ---- play -----------------------------------------------------------------------------------

void playSkip(Canvas &c, Fonts &f) {
	panelShadow(c, 14, 34, 179, 113, 16, 10);
	darkPanel(c, 14, 34, 179, 113, 16, PINK);
	// The label is centred left of the panel's middle to leave room for the two triangles, which
	// cover x from 132 to 145 and from 147 to 160.
	f.drawCentred(c, "SKIP", 84, 73, textStyle(30, WHITE));
	for (int i = 0; i < 2; i++) {
		const float x = 132 + static_cast<float>(i) * 15;
		polygon(c, {x, 61, x + 13, 73, x, 85}, [](float, float) { return PINK; });
	}
}

void warningArrow(Canvas &c) {
	const std::vector<float> arrow = {14, 42, 86, 42, 86, 12, 156, 64, 86, 117, 86, 87, 14, 87};
	c.glow([arrow](float x, float y) { return Sdf::polygon(x, y, arrow); }, rgba(0, 0, 0, 0.45f), 8);
	polygon(c, arrow, horizontal(14, 156, rgba(255, 140, 90), RED));
	// The same folding as in panelBorder, applied to a polygon: a white stroke 3 units thick just
	// inside the arrow's edge, drawn over the gradient.
	c.fill([arrow](float x, float y) { return std::fabs(Sdf::polygon(x, y, arrow) + 1.5f) - 1.5f; }, WHITE);
}

void circularMetre(Canvas &c) {
	ring(c, 64, 64, 58, 4, rgba(255, 255, 255, 0.9f));
	// Twelve ticks, 30 degrees apart, running from radius 44 to 50. They stop short of the ring,
	// whose inner edge is at 56.
	for (int i = 0; i < 12; i++) {
		const float a = static_cast<float>(i) * PI / 6;
		segment(c, 64 + 44 * std::cos(a), 64 + 44 * std::sin(a), 64 + 50 * std::cos(a), 64 + 50 * std::sin(a), 3, rgba(255, 255, 255, 0.7f));
	}
}

void kiGlow(Canvas &c, Rgba colour) {
	// The source circle of 12 plus the glow of 40 reaches 52, inside the 58 units to the image
	// edge, so the light is not cut into a square. The disc of 13 then covers the source circle.
	c.glow([](float x, float y) { return Sdf::circle(x, y, 58, 58, 12); }, withAlpha(colour, 0.6f), 40);
	disc(c, 58, 58, 13, radial(58, 58, 13, WHITE, colour));
}

void sectionMark(Canvas &c, bool pass) {
	const Rgba colour = pass ? GREEN : RED;
	c.glow([](float x, float y) { return Sdf::ring(x, y, 325, 325, 250, 14); }, withAlpha(colour, 0.45f), 40);
	// The radius 236 is the ring's inner edge, 250 less half of its width of 28, so the dark
	// backing meets the ring without showing outside it.
	disc(c, 325, 325, 236, rgba(10, 12, 24, 0.55f));
	ring(c, 325, 325, 250, 28, colour);
	if (pass) {
		const std::vector<float> tick = {190, 330, 225, 295, 290, 360, 440, 210, 475, 245, 290, 430};
		polygon(c, tick, [colour](float, float) { return colour; });
	} else {
		// Both strokes are opaque and of one colour, so their overlap in the middle does not show.
		segment(c, 225, 225, 425, 425, 46, colour);
		segment(c, 425, 225, 225, 425, 46, colour);
	}
}

// An empty text selects the miss cross, which uses RED directly and ignores both colour and
// variant. Otherwise the text is drawn with the variant's mark above it.
void hitResult(Canvas &c, Fonts &f, const std::string &text, Rgba colour, int variant) {
	if (text.empty()) {
		// The miss: a red cross.
		c.glow([](float x, float y) {
			// Taking the smaller of the two distances joins the strokes into one shape, so the
			// shadow is laid down once and does not get darker where the arms cross. The 7 is half
			// the 14 used for the strokes below.
			return std::min(Sdf::segment(x, y, 40, 40, 88, 88, 7), Sdf::segment(x, y, 88, 40, 40, 88, 7));
		}, rgba(0, 0, 0, 0.5f), 5);
		segment(c, 40, 40, 88, 88, 14, RED);
		segment(c, 88, 40, 40, 88, 14, RED);
		return;
	}
	// Three-character results get a smaller size than two-character ones, so "100" and "300" take
	// 40 and "50" takes 48.
	const float size = text.size() == 3 ? 40.0f : 48.0f;
	Style s = textStyle(size, colour, 3.0f);
	s.outlineColour = rgba(14, 16, 30, 0.92f);
	s.shadow = 2;
	f.drawCentred(c, text, 64, 64, s);
	// The "g" and "k" variants: a small star (gold) or diamond (white) over the number.
	if (variant == 1) polygon(c, starPoints(64, 28, 12, 5, 5), [](float, float) { return GOLD; });
	// Both marks are centred on (64, 28), above the number. Variant 0 matches neither test and
	// adds nothing.
	if (variant == 2) polygon(c, {64, 18, 72, 28, 64, 38, 56, 28}, [](float, float) { return WHITE; });
}

// One frame of the rolling slider ball: three soft stripes turning once per animation.
void sliderBall(Canvas &c, int frame, int frames) {
	// The phase stops one step short of a full circle: with 30 frames the last is 348 degrees, and
	// the next step would equal frame 0, so the animation loops without a repeated frame.
	const float phase = 2 * PI * static_cast<float>(frame) / static_cast<float>(frames);
	c.glow([](float x, float y) { return Sdf::circle(x, y, 64, 64, 50); }, rgba(0, 0, 0, 0.35f), 6);
	disc(c, 64, 64, 50, [phase](float x, float y) {
		const float a = std::atan2(y - 64, x - 64);
		const float r = std::hypot(x - 64, y - 64) / 50;
		// The factor 3 gives three bright stripes, and being a whole number it hides the jump of
		// atan2 between PI and -PI. A full cycle of the phase turns the pattern by 120 degrees,
		// after which each stripe stands where its neighbour was; at 30 frames that is 4 degrees a
		// frame.
		const float stripe = 0.5f + 0.5f * std::cos(3 * a - phase);
		const float shade = 1.0f - 0.25f * r * r;
		// The brightness stays within 0 to 1: from 0.78 to 1 in the middle, where shade is 1, and
		// from 0.585 to 0.75 at the rim, where shade has dropped to 0.75.
		const float v = shade * (0.78f + 0.22f * stripe);
		return Rgba{v, v, v, 1};
	});
	// The stroke covers 47 to 50, so its outer edge matches the edge of the ball.
	ring(c, 64, 64, 48.5f, 3, rgba(255, 255, 255, 0.95f));
}

// ---- spinner ------------------------------------------------------------------------------

void spinnerCircle(Canvas &c) {
	ringGlow(c, 256, 256, 232, 6, rgba(255, 255, 255, 0.25f), 10);
	ring(c, 256, 256, 232, 6, WHITE);
	// Ticks every 10 degrees, and each third one starts further in and is thicker, which makes
	// twelve long ones 30 degrees apart. They all end at radius 222, inside the ring's inner edge
	// at 229.
	for (int i = 0; i < 36; i++) {
		const float a = static_cast<float>(i) * PI / 18;
		const float inner = i % 3 == 0 ? 200.0f : 212.0f;
		segment(c, 256 + inner * std::cos(a), 256 + inner * std::sin(a), 256 + 222 * std::cos(a), 256 + 222 * std::sin(a), i % 3 == 0 ? 5.0f : 3.0f,
		        rgba(255, 255, 255, 0.8f));
	}
}

void spinnerTop(Canvas &c) {
	ring(c, 256, 256, 180, 10, rgba(255, 255, 255, 0.95f));
	// Four gold dots a quarter turn apart, centred on the middle of the stroke and drawn after the
	// ring so that they cover it.
	for (int i = 0; i < 4; i++) {
		const float a = static_cast<float>(i) * PI / 2;
		disc(c, 256 + 180 * std::cos(a), 256 + 180 * std::sin(a), 14, GOLD);
	}
}

// ---- menus ---------------------------------------------------------------------------------

void modIcon(Canvas &c, Fonts &f, const std::string &acronym, Rgba colour) {
	panelShadow(c, 6, 5, 62, 59, 14, 5);
	// The body is the mod's colour, lightened by a quarter of white at the top and darkened by a
	// quarter of navy at the bottom.
	panel(c, 6, 5, 62, 59, 14, vertical(5, 59, mix(colour, WHITE, 0.25f), mix(colour, NAVY, 0.25f)));
	panelBorder(c, 6, 5, 62, 59, 14, 2.5f, rgba(255, 255, 255, 0.9f));
	// Longer acronyms would get the smaller size. Those in the table all have two characters, so
	// they use 22. The text position (34, 32) is the middle of the box.
	Style s = textStyle(acronym.size() > 2 ? 17.0f : 22.0f, WHITE, 1.5f);
	s.outlineColour = rgba(0, 0, 0, 0.45f);
	f.drawCentred(c, acronym, 34, 32, s);
}

void menuButton(Canvas &c, Fonts &f, const std::string &label, Rgba accent) {
	const float w = static_cast<float>(c.logicalWidth()), h = static_cast<float>(c.logicalHeight());
	panelShadow(c, 8, 8, w - 8, h - 8, 18, 8);
	darkPanel(c, 8, 8, w - 8, h - 8, 18, accent);
	// An accent strip 12 units wide is laid over the panel's left end, so it must come after
	// darkPanel.
	panel(c, 8, 8, 20, h - 8, 6, [accent](float, float) { return accent; });
	// The extra 6 centres the label in the space right of the strip: the middle of 20 and w - 8 is
	// w / 2 + 6. The text size follows the height, 36 for a button 100 high.
	f.drawCentred(c, label, w / 2 + 6, h / 2, textStyle(h * 0.36f, WHITE));
}

// The four tabs of the song browser's bottom bar: an icon over a label.
void selectionTab(Canvas &c, Fonts &f, const std::string &label, int icon, bool over) {
	const float w = static_cast<float>(c.logicalWidth());
	const Rgba tint = over ? PINK : rgba(255, 255, 255, 0.85f);
	if (over) panel(c, 3, 6, w - 3, 88, 10, vertical(6, 88, rgba(255, 92, 138, 0.15f), rgba(255, 92, 138, 0.45f)));
	const float cx = w / 2, cy = 38;
	switch (icon) {
		case 0:  // mode: a circle with a dot, like a hit circle
			ring(c, cx, cy, 17, 4, tint);
			disc(c, cx, cy, 6, tint);
			break;
		case 1:  // mods: a star
			// A five-pointed star reaches 20 units up from its centre but only about 16 down, so
			// moving it down by one evens out part of the difference.
			polygon(c, starPoints(cx, cy + 1, 20, 8.5f, 5), [tint](float, float) { return tint; });
			break;
		case 2:  // random: a die
			panelBorder(c, cx - 17, cy - 17, cx + 17, cy + 17, 6, 3.5f, tint);
			// Both counters take only -1 and 1, giving the four corner dots; the disc after the
			// loops adds the fifth in the middle.
			for (int i = -1; i <= 1; i += 2)
				for (int j = -1; j <= 1; j += 2) disc(c, cx + 8.0f * static_cast<float>(i), cy + 8.0f * static_cast<float>(j), 3.2f, tint);
			disc(c, cx, cy, 3.2f, tint);
			break;
		default:  // options: a gear
			// Eight teeth, 45 degrees apart, run from radius 12 to 20. They start on the middle
			// line of the ring below, so the ring's band joins their inner ends.
			for (int i = 0; i < 8; i++) {
				const float a = static_cast<float>(i) * PI / 4;
				segment(c, cx + 12 * std::cos(a), cy + 12 * std::sin(a), cx + 20 * std::cos(a), cy + 20 * std::sin(a), 6.5f, tint);
			}
			ring(c, cx, cy, 12, 7, tint);
			break;
	}
	f.drawCentred(c, label, cx, 74, textStyle(12.5f, over ? WHITE : rgba(255, 255, 255, 0.8f)));
}

void bar(Canvas &c, bool top) {
	const float w = static_cast<float>(c.logicalWidth()), h = static_cast<float>(c.logicalHeight());
	if (top) {
		// A constant negative distance counts every point as inside, so the box alone limits the
		// area. This part stops 8 units above the bottom, where the next fill starts with the same
		// colour and alpha and fades to nothing, leaving no visible seam.
		c.fill([](float, float) { return -1.0f; }, vertical(0, h, rgba(14, 16, 34, 0.95f), rgba(24, 28, 54, 0.80f)), 0, 0, w, h - 8);
		c.fill([](float, float) { return -1.0f; }, vertical(h - 8, h, rgba(24, 28, 54, 0.8f), rgba(24, 28, 54, 0.0f)), 0, h - 8, w, h);
		c.fill([=](float, float y) { return std::fabs(y - (h - 10)) - 1.5f; }, horizontal(0, w, PINK, SKY), 0, h - 13, w, h - 7);
	} else {
		// With no box given, the constant distance fills the whole canvas. The line at the top
		// then runs from SKY to PINK, the reverse of the top bar.
		c.fill([](float, float) { return -1.0f; }, vertical(0, h, rgba(24, 28, 54, 0.85f), rgba(10, 12, 26, 0.97f)));
		c.fill([=](float, float y) { return std::fabs(y - 2) - 1.5f; }, horizontal(0, w, SKY, PINK), 0, 0, w, 5);
	}
}

void menuButtonBackground(Canvas &c) {
	// The carousel bar: 9 transparent pixels on every side, the bar inside. White and greys,
	// since the song browser tints it with its active and inactive colours.
	panel(c, 9, 9, 690, 94, 12, vertical(9, 94, rgba(255, 255, 255, 0.96f), rgba(205, 208, 220, 0.92f)));
	panelBorder(c, 9, 9, 690, 94, 12, 2.0f, rgba(255, 255, 255, 1.0f));
	// The strip is 8 units wide with a corner radius of 4, half of that, so its ends are fully
	// round. It is opaque, unlike the slightly transparent bar beneath it.
	panel(c, 9, 9, 17, 94, 4, [](float, float) { return rgba(255, 255, 255, 1.0f); });
}

void grade(Canvas &c, Fonts &f, const std::string &letters, Rgba top, Rgba bottom, float size) {
	const float w = static_cast<float>(c.logicalWidth()), h = static_cast<float>(c.logicalHeight());
	// The first pass has a fully transparent letter colour and serves only to put down the outline
	// and the shadow. The gradient letters must come after it, or the outline would cover their
	// edges.
	Style shadow = textStyle(size, rgba(0, 0, 0, 0), size * 0.08f);
	shadow.outlineColour = rgba(10, 12, 24, 0.9f);
	shadow.shadow = size * 0.03f;
	f.drawCentred(c, letters, w / 2, h / 2, shadow);
	// The letters in a vertical gradient: drawn white, then coloured through the alpha left by
	// the text, by painting the gradient over a copy.
	Canvas letter(c.logicalWidth(), c.logicalHeight(), c.getScale());
	// The scratch canvas has the same size and scale as the target, so a pixel index means the
	// same place in both. The loop below depends on that.
	f.drawCentred(letter, letters, w / 2, h / 2, textStyle(size, WHITE));
	for (int py = 0; py < letter.pixelHeight(); py++) {
		const float t = static_cast<float>(py) / static_cast<float>(letter.pixelHeight());
		// The gradient is squeezed into the middle 60 percent of the image, where the letters
		// stand: up to 0.2 of the height it is the top colour, at 0.5 an even mix, and from 0.8 on
		// the bottom colour.
		const Rgba colour = mix(top, bottom, std::clamp((t - 0.2f) / 0.6f, 0.0f, 1.0f));
		for (int px = 0; px < letter.pixelWidth(); px++) {
			const float a = letter.at(px, py).a;
			// The alpha of the white letters serves as coverage, so their soft edges carry over to
			// the gradient. Pixels without text are skipped.
			if (a > 0) c.blendPixel(px, py, colour, a);
		}
	}
}

// The suffix goes into the image name and the letters are what is drawn. They differ for some
// grades: "XH" shows "SS" in silver.
struct GradeLook {
	std::string suffix, letters;
	Rgba top, bottom;
};

// Built on the first call and kept. The order of the rows matters, because buildTable matches them
// by index with its list of small sizes.
const std::vector<GradeLook> &gradeLooks() {
	static const std::vector<GradeLook> looks = {
	    {"A", "A", rgba(150, 255, 160), rgba(40, 180, 80)},   {"B", "B", rgba(150, 210, 255), rgba(40, 110, 230)},
	    {"C", "C", rgba(230, 170, 255), rgba(150, 70, 220)},  {"D", "D", rgba(255, 150, 150), rgba(210, 40, 60)},
	    {"S", "S", rgba(255, 240, 150), rgba(240, 160, 30)},  {"SH", "S", rgba(255, 255, 255), rgba(150, 165, 190)},
	    {"X", "SS", rgba(255, 240, 150), rgba(240, 160, 30)}, {"XH", "SS", rgba(255, 255, 255), rgba(150, 165, 190)},
	};
	return looks;
}

void spinnerIcon(Canvas &c, Rgba colour) {
	c.fill([](float x, float y) { return Sdf::ring(x, y, 64, 64, 44, 7); },
	       [colour](float x, float y) {
		       // A three-quarter arc that fades towards its tail.
		       float a = std::atan2(y - 64, x - 64) / (2 * PI) + 0.5f;
		       // The angle is mapped to 0 to 1, starting at the left and going clockwise on
		       // screen. The first quarter, from left to top, is empty; from there alpha climbs
		       // evenly, a third at the right, two thirds at the bottom and full back at the left.
		       return withAlpha(colour, a < 0.25f ? 0.0f : (a - 0.25f) / 0.75f);
	       });
}

void userIcon(Canvas &c) {
	panel(c, 4, 4, 124, 124, 18, vertical(4, 124, NAVY_LIGHT, NAVY));
	disc(c, 64, 50, 22, rgba(220, 225, 240));
	// Taking the larger of the two distances keeps only what lies in both shapes. The shoulder
	// circle reaches down to y = 166, so this trims it to the rounded panel.
	c.fill([](float x, float y) { return std::max(Sdf::circle(x, y, 64, 122, 44), Sdf::roundedRect(x, y, 4, 4, 124, 124, 18)); },
	       rgba(220, 225, 240));
}

void fullScreenShade(Canvas &c, Fonts &f, Rgba top, Rgba bottom, const std::string &title, Rgba titleColour) {
	const float w = static_cast<float>(c.logicalWidth()), h = static_cast<float>(c.logicalHeight());
	c.fill([](float, float) { return -1.0f; }, vertical(0, h, top, bottom));
	c.fill([](float, float) { return -1.0f; },
	       [w, h](float x, float y) {
		       // The offsets are divided by width and height, so the darkening follows the
		       // screen's shape. It begins at 0.3 from the centre, has alpha 0.24 at the middle of
		       // each edge and about 0.49 in the corners.
		       const float d = std::hypot((x - w / 2) / w, (y - h / 2) / h);
		       return rgba(0, 0, 0, std::clamp((d - 0.3f) * 1.2f, 0.0f, 0.6f));
	       });
	Style s = textStyle(96, titleColour, 3);
	s.outlineColour = rgba(0, 0, 0, 0.5f);
	s.shadow = 4;
	// High enough to clear the pause menu's button stack.
	f.drawCentred(c, title, w / 2, h * 0.1f, s);
}

// Deterministic numbers for the scattered lights of the menu background.
struct Lcg {
	uint32_t state;
	float next() {
		// Relies on unsigned arithmetic wrapping at 32 bits, which is well defined.
		state = state * 1664525u + 1013904223u;
		// Drops the low 8 bits and divides the remaining 24 by 2 to the power 24. A float holds 24
		// bits exactly, so the result is at least 0 and never rounds up to 1.
		return static_cast<float>(state >> 8) / 16777216.0f;
	}
};

void menuBackground(Canvas &c) {
	const float w = static_cast<float>(c.logicalWidth()), h = static_cast<float>(c.logicalHeight());
	c.fill([](float, float) { return -1.0f; }, [w, h](float x, float y) {
		// The weights add up to 1, so the blend runs from 0 in the top left corner to 1 in the
		// bottom right.
		const float t = std::clamp((x / w) * 0.6f + (y / h) * 0.4f, 0.0f, 1.0f);
		return mix(rgba(20, 26, 64), rgba(88, 30, 96), t);
	});
	// A fixed seed makes each run paint the same picture.
	Lcg random{20261226u};
	for (int i = 0; i < 40; i++) {
		// Each light takes four numbers in a fixed order: x, y, radius and, below, alpha. Adding,
		// removing or reordering a call changes this light and all later ones. The radius lies
		// between 20 and 140.
		const float x = random.next() * w, y = random.next() * h, r = 20 + random.next() * 120;
		const Rgba colour = i % 3 == 0 ? PINK : (i % 3 == 1 ? SKY : VIOLET);
		const float alpha = 0.05f + random.next() * 0.12f;
		c.fill([=](float px, float py) { return Sdf::circle(px, py, x, y, r); },
		       [=](float px, float py) {
			       const float d = std::hypot(px - x, py - y) / r;
			       // The light keeps its full alpha in the centre and half of it at the rim, so
			       // each one shows as a disc with a visible edge and not as a blur.
			       return withAlpha(colour, alpha * (1.0f - 0.5f * d * d));
		       },
		       x - r, y - r, x + r, y + r);
	}
}

void backgroundCube(Canvas &c) {
	c.fill([](float, float) { return -1.0f; }, vertical(0, 512, rgba(30, 36, 72), rgba(14, 16, 34)));
	// Nine lines, 64 units apart, include both borders. A line is 2 units thick, so those at 0 and
	// 512 show only their inner half, and two copies set side by side complete it.
	for (int i = 0; i <= 8; i++) {
		const float p = static_cast<float>(i) * 64;
		c.fill([p](float x, float) { return std::fabs(x - p) - 1.0f; }, rgba(79, 195, 255, 0.35f), p - 2, 0, p + 2, 512);
		c.fill([p](float, float y) { return std::fabs(y - p) - 1.0f; }, rgba(79, 195, 255, 0.35f), 0, p - 2, 512, p + 2);
	}
}

void skybox(Canvas &c) {
	// A cube map laid out as a cross of 256-pixel faces: sky above, horizon glow on the sides.
	c.fill([](float, float) { return -1.0f; }, [](float, float y) {
		// The colour depends on y alone, in three rows of 256. The first two rows share their
		// colour at y = 256 and blend into each other, while the ground row starts with a new
		// colour at 512. Areas outside the cross are painted too.
		if (y < 256) return mix(rgba(10, 12, 40), rgba(30, 40, 100), y / 256);
		if (y < 512) return mix(rgba(30, 40, 100), rgba(190, 90, 140), (y - 256) / 256);
		return mix(rgba(60, 30, 70), rgba(16, 10, 24), (y - 512) / 256);
	});
}

// ---- the table ------------------------------------------------------------------------------

using Draw = std::function<void(Canvas &, Fonts &, int)>;

// Adapts a painter that needs neither fonts nor frame number. It takes a plain function pointer,
// so a lambda passed to it must capture nothing; rows that need captured values write out the full
// three-argument form.
Draw simple(void (*fn)(Canvas &)) {
	return [fn](Canvas &c, Fonts &, int) { fn(c); };
}

// Each row holds a name, a width and height, the output kind, a frame count and the painter.
// Nothing is drawn here: the painters are stored and run later, so they must own everything they
// use.
std::vector<SkinImage> buildTable() {
	std::vector<SkinImage> t;
	// This helper and the next differ only in the output kind, and both set one frame. Rows with
	// another kind or frame count are pushed directly.
	auto pair = [&t](std::string name, int w, int h, Draw draw) { t.push_back({std::move(name), w, h, ImageOutput::Pair, 1, std::move(draw)}); };
	auto once = [&t](std::string name, int w, int h, Draw draw) { t.push_back({std::move(name), w, h, ImageOutput::Once, 1, std::move(draw)}); };

	pair("loading-spinner", 128, 128, [](Canvas &c, Fonts &, int) { spinnerIcon(c, WHITE); });
	pair("cursor", 64, 64, simple([](Canvas &c) {
		     c.glow([](float x, float y) { return Sdf::ring(x, y, 32, 32, 18, 3); }, rgba(255, 92, 138, 0.55f), 10);
		     disc(c, 32, 32, 18, rgba(255, 92, 138, 0.25f));
		     ring(c, 32, 32, 18, 5, WHITE);
	     }));
	pair("cursormiddle", 64, 64, simple([](Canvas &c) { disc(c, 32, 32, 5, radial(32, 32, 5, WHITE, rgba(255, 220, 230))); }));
	pair("cursortrail", 32, 32, simple([](Canvas &c) {
		     c.glow([](float x, float y) { return Sdf::circle(x, y, 16, 16, 3); }, rgba(255, 120, 160, 0.8f), 12);
		     disc(c, 16, 16, 3, rgba(255, 200, 215));
	     }));
	pair("cursor-ripple", 520, 520, simple([](Canvas &c) {
		     ringGlow(c, 260, 260, 240, 8, rgba(255, 255, 255, 0.35f), 16);
		     ring(c, 260, 260, 240, 8, WHITE);
	     }));
	pair("hitcircle", 128, 128, simple(hitCircleBody));
	pair("hitcircleoverlay", 128, 128, simple([](Canvas &c) { hitCircleRim(c, 7); }));
	pair("approachcircle", 128, 128, simple(approachCircle));
	pair("reversearrow", 128, 128, simple(reverseArrow));
	pair("followpoint", 16, 22, simple(followPoint));
	// The counter is captured by value, because the painter runs long after the loop has ended.
	for (int i = 0; i < 10; i++)
		pair("default-" + std::to_string(i), 40, 52, [i](Canvas &c, Fonts &f, int) { digit(c, f, std::to_string(i), 46); });
	for (int i = 0; i < 10; i++)
		pair("score-" + std::to_string(i), 38, 50, [i](Canvas &c, Fonts &f, int) { digit(c, f, std::to_string(i), 44); });
	pair("score-x", 32, 50, [](Canvas &c, Fonts &f, int) { digit(c, f, "x", 44); });
	pair("score-percent", 46, 50, [](Canvas &c, Fonts &f, int) { digit(c, f, "%", 40); });
	pair("score-dot", 18, 50, [](Canvas &c, Fonts &f, int) { digit(c, f, ".", 44); });
	pair("play-skip", 193, 147, [](Canvas &c, Fonts &f, int) { playSkip(c, f); });
	pair("play-warningarrow", 167, 129, simple(warningArrow));
	pair("circularmetre", 128, 128, simple(circularMetre));
	pair("scorebar-bg", 695, 44, simple([](Canvas &c) {
		     panel(c, 4, 9, 690, 35, 13, vertical(9, 35, rgba(14, 16, 34, 0.75f), rgba(44, 52, 92, 0.75f)));
		     panelBorder(c, 4, 9, 690, 35, 13, 1.5f, rgba(255, 255, 255, 0.35f));
	     }));
	pair("scorebar-colour", 645, 10, simple([](Canvas &c) { panel(c, 0, 1, 645, 9, 4, horizontal(0, 645, PINK, GOLD)); }));
	pair("scorebar-marker", 24, 24, simple([](Canvas &c) {
		     c.glow([](float x, float y) { return Sdf::circle(x, y, 12, 12, 4); }, rgba(255, 255, 255, 0.8f), 8);
		     disc(c, 12, 12, 4.5f, WHITE);
	     }));
	pair("scorebar-ki", 116, 116, [](Canvas &c, Fonts &, int) { kiGlow(c, WHITE); });
	pair("scorebar-kidanger", 116, 116, [](Canvas &c, Fonts &, int) { kiGlow(c, GOLD); });
	pair("scorebar-kidanger2", 116, 116, [](Canvas &c, Fonts &, int) { kiGlow(c, RED); });
	pair("section-pass", 650, 650, [](Canvas &c, Fonts &, int) { sectionMark(c, true); });
	pair("section-fail", 650, 650, [](Canvas &c, Fonts &, int) { sectionMark(c, false); });
	pair("inputoverlay-background", 193, 55, simple([](Canvas &c) {
		     panel(c, 3, 4, 190, 51, 10, vertical(4, 51, rgba(44, 52, 92, 0.85f), rgba(24, 28, 54, 0.85f)));
		     panelBorder(c, 3, 4, 190, 51, 10, 1.5f, rgba(255, 255, 255, 0.4f));
	     }));
	pair("inputoverlay-key", 43, 46, simple([](Canvas &c) {
		     panel(c, 3, 3, 40, 43, 8, vertical(3, 43, WHITE, rgba(200, 204, 216)));
		     panelBorder(c, 3, 3, 40, 43, 8, 1.5f, rgba(120, 124, 140));
	     }));
	// The variant picks the mark over the number: 0 none, 1 the gold star, 2 the white diamond.
	// The empty text of "hit0" is what makes hitResult draw the cross.
	const struct {
		const char *name, *text;
		Rgba colour;
		int variant;
	} results[] = {{"hit0", "", RED, 0},          {"hit50", "50", GOLD, 0},         {"hit50g", "50", GOLD, 1},  {"hit50k", "50", GOLD, 2},
	               {"hit100", "100", GREEN, 0},   {"hit100g", "100", GREEN, 1},     {"hit100k", "100", GREEN, 2}, {"hit300", "300", SKY, 0},
	               {"hit300g", "300", SKY, 1},    {"hit300k", "300", SKY, 2}};
	for (const auto &r : results) {
		// The fields are copied into locals for the lambda to capture by value. The results array
		// is gone once this function returns, so a captured reference to r would dangle. The loops
		// over mods, buttons and tabs do the same.
		const std::string text = r.text;
		const Rgba colour = r.colour;
		const int variant = r.variant;
		pair(r.name, 128, 128, [text, colour, variant](Canvas &c, Fonts &f, int) { hitResult(c, f, text, colour, variant); });
	}
	pair("slidergradient", 128, 128, simple([](Canvas &c) { disc(c, 64, 64, 62, radial(64, 64, 62, rgba(255, 255, 255, 0.2f), rgba(255, 255, 255, 0.9f))); }));
	// The one row with several frames, and the one painter that reads its frame argument. The
	// frame count in the row and the 30 passed to sliderBall must stay equal, or the loop will
	// jump.
	t.push_back({"sliderb", 128, 128, ImageOutput::Frames, 30, [](Canvas &c, Fonts &, int frame) { sliderBall(c, frame, 30); }});
	pair("sliderscorepoint", 24, 24, simple([](Canvas &c) {
		     disc(c, 12, 12, 6, rgba(30, 30, 40, 0.7f));
		     disc(c, 12, 12, 4.5f, WHITE);
	     }));
	// The side of 259 is odd, so the centre falls on 129.5. Ring and glow reach 118 + 2.5 + 8 =
	// 128.5, which just fits.
	pair("sliderfollowcircle", 259, 259, simple([](Canvas &c) {
		     disc(c, 129.5f, 129.5f, 118, rgba(255, 255, 255, 0.08f));
		     ringGlow(c, 129.5f, 129.5f, 118, 5, rgba(255, 255, 255, 0.3f), 8);
		     ring(c, 129.5f, 129.5f, 118, 5, WHITE);
	     }));
	pair("sliderstartcircle", 128, 128, simple(hitCircleBody));
	pair("sliderstartcircleoverlay", 128, 128, simple([](Canvas &c) { hitCircleRim(c, 7); }));
	pair("sliderendcircle", 128, 128, simple(hitCircleBody));
	// A thinner rim than at the start of the slider, 5 against 7; hitCircleRim keeps the outer
	// edge at the same place.
	pair("sliderendcircleoverlay", 128, 128, simple([](Canvas &c) { hitCircleRim(c, 5); }));
	pair("spinner-background", 1024, 768, simple([](Canvas &c) {
		     c.fill([](float, float) { return -1.0f; }, [](float x, float y) {
			     // 640 is the exact distance from the centre to a corner of the 1024 x 768 image,
			     // so the darkest colour is reached right in the corners.
			     const float d = std::hypot(x - 512, y - 384) / 640;
			     return withAlpha(mix(NAVY_LIGHT, rgba(8, 10, 20), std::clamp(d, 0.0f, 1.0f)), 0.88f);
		     });
	     }));
	pair("spinner-circle", 512, 512, simple(spinnerCircle));
	pair("spinner-approachcircle", 320, 320, simple([](Canvas &c) { ring(c, 160, 160, 150, 5, WHITE); }));
	pair("spinner-bottom", 512, 512, simple([](Canvas &c) { disc(c, 256, 256, 200, radial(256, 256, 200, rgba(255, 255, 255, 0.05f), rgba(255, 255, 255, 0.22f))); }));
	pair("spinner-middle", 512, 512, simple([](Canvas &c) { ring(c, 256, 256, 40, 6, WHITE); }));
	pair("spinner-middle2", 512, 512, simple([](Canvas &c) { disc(c, 256, 256, 14, WHITE); }));
	pair("spinner-top", 512, 512, simple(spinnerTop));
	pair("spinner-spin", 200, 56, [](Canvas &c, Fonts &f, int) {
		Style s = textStyle(40, WHITE, 2.5f);
		s.outlineColour = rgba(14, 16, 30, 0.9f);
		f.drawCentred(c, "Spin!", 100, 28, s);
	});
	pair("spinner-clear", 240, 64, [](Canvas &c, Fonts &f, int) {
		Style s = textStyle(44, GOLD, 2.5f);
		s.outlineColour = rgba(14, 16, 30, 0.9f);
		f.drawCentred(c, "Clear!", 120, 32, s);
	});
	const struct {
		const char *name, *acronym;
		Rgba colour;
	} mods[] = {{"easy", "EZ", GREEN},      {"nofail", "NF", GREEN},     {"halftime", "HT", GREEN},     {"hardrock", "HR", RED},
	            {"suddendeath", "SD", RED}, {"perfect", "PF", RED},      {"doubletime", "DT", RED},     {"nightcore", "NC", RED},
	            {"daycore", "DC", GREEN},   {"hidden", "HD", GOLD},      {"flashlight", "FL", GOLD},    {"relax", "RX", SKY},
	            {"relax2", "AP", SKY},      {"spunout", "SO", GREEN},    {"autoplay", "AT", SKY},       {"nightmare", "NM", VIOLET},
	            {"target", "TP", VIOLET},   {"scorev2", "V2", VIOLET},   {"touchdevice", "TD", VIOLET}, {"cinema", "CN", SKY}};
	for (const auto &m : mods) {
		const std::string acronym = m.acronym;
		const Rgba colour = m.colour;
		pair(std::string("selection-mod-") + m.name, 68, 66, [acronym, colour](Canvas &c, Fonts &f, int) { modIcon(c, f, acronym, colour); });
	}
	const struct {
		const char *name, *label;
		Rgba accent;
	} pauseButtons[] = {{"pause-continue", "Continue", GREEN}, {"pause-replay", "Replay", SKY}, {"pause-retry", "Retry", GOLD}, {"pause-back", "Back to menu", RED}};
	for (const auto &b : pauseButtons) {
		const std::string label = b.label;
		const Rgba accent = b.accent;
		pair(b.name, 420, 100, [label, accent](Canvas &c, Fonts &f, int) { menuButton(c, f, label, accent); });
	}
	once("pause-overlay", 1920, 1080, [](Canvas &c, Fonts &f, int) {
		fullScreenShade(c, f, rgba(14, 16, 40, 0.80f), rgba(30, 20, 60, 0.88f), "Paused", WHITE);
	});
	once("fail-background", 1920, 1080, [](Canvas &c, Fonts &f, int) {
		fullScreenShade(c, f, rgba(60, 8, 20, 0.85f), rgba(20, 4, 10, 0.92f), "Failed", RED);
	});
	pair("unpause", 64, 64, simple([](Canvas &c) {
		     c.glow([](float x, float y) { return Sdf::ring(x, y, 32, 32, 22, 3); }, rgba(255, 92, 138, 0.6f), 8);
		     ring(c, 32, 32, 22, 5, PINK);
		     disc(c, 32, 32, 6, WHITE);
	     }));
	// The panel is 44 wide on an image of 24, so its right end falls outside and only the left
	// corners are round. The button-right row mirrors this with a panel starting at -22, and all
	// three pieces share one vertical gradient so that they join up.
	pair("button-left", 24, 64, simple([](Canvas &c) { panel(c, 2, 4, 46, 60, 14, vertical(4, 60, WHITE, rgba(196, 200, 214))); }));
	pair("button-middle", 24, 64, simple([](Canvas &c) {
		     // The distance depends on y alone, giving a flat band from 4 to 60 that runs through
		     // both side edges with no rounding.
		     c.fill([](float, float y) { return std::max(4 - y, y - 60); }, vertical(4, 60, WHITE, rgba(196, 200, 214)));
	     }));
	pair("button-right", 24, 64, simple([](Canvas &c) { panel(c, -22, 4, 22, 60, 14, vertical(4, 60, WHITE, rgba(196, 200, 214))); }));
	pair("menu-back", 225, 87, [](Canvas &c, Fonts &f, int) {
		panelShadow(c, 10, 14, 215, 73, 14, 7);
		darkPanel(c, 10, 14, 215, 73, 14, PINK);
		// The triangle points left, with its tip at 43.5, halfway down the panel between 14 and
		// 73.
		polygon(c, {44, 29, 44, 58, 24, 43.5f}, [](float, float) { return PINK; });
		f.drawCentred(c, "Back", 126, 43.5f, textStyle(26, WHITE));
	});
	const struct {
		const char *name;
		int w;
		const char *label;
		int icon;
	} tabs[] = {{"selection-mode", 90, "Mode", 0}, {"selection-mode-over", 88, "Mode", 0}, {"selection-mods", 74, "Mods", 1},
	            {"selection-mods-over", 74, "Mods", 1}, {"selection-random", 74, "Random", 2}, {"selection-random-over", 74, "Random", 2},
	            {"selection-options", 74, "Options", 3}, {"selection-options-over", 74, "Options", 3}};
	for (const auto &tab : tabs) {
		const std::string label = tab.label;
		const int icon = tab.icon;
		// The highlighted look comes from the ending of the name and has no column in the table,
		// so a renamed row can change its appearance.
		const bool over = std::string(tab.name).ends_with("-over");
		pair(tab.name, tab.w, 90, [label, icon, over](Canvas &c, Fonts &f, int) { selectionTab(c, f, label, icon, over); });
	}
	once("songselect-top", 1920, 180, [](Canvas &c, Fonts &, int) { bar(c, true); });
	once("songselect-bottom", 1920, 100, [](Canvas &c, Fonts &, int) { bar(c, false); });
	pair("menu-button-background", 699, 103, simple(menuButtonBackground));
	pair("star", 64, 64, simple([](Canvas &c) {
		     const std::vector<float> star = starPoints(32, 34, 29, 12, 5);
		     c.glow([star](float x, float y) { return Sdf::polygon(x, y, star); }, rgba(255, 255, 255, 0.35f), 3);
		     polygon(c, star, [](float, float) { return WHITE; });
	     }));
	pair("ranking-panel", 640, 480, simple([](Canvas &c) {
		     panel(c, 4, 4, 636, 476, 20, vertical(4, 476, rgba(44, 52, 92, 0.82f), rgba(20, 24, 48, 0.88f)));
		     panelBorder(c, 4, 4, 636, 476, 20, 2, rgba(255, 255, 255, 0.3f));
		     // The panel's inner height of 472 is split into four rows of 118, with lines at 122,
		     // 240 and 358.
		     for (int i = 1; i < 4; i++) {
			     const float y = 4 + static_cast<float>(i) * 118;
			     c.fill([y](float, float py) { return std::fabs(py - y) - 0.75f; }, rgba(255, 255, 255, 0.12f), 24, y - 2, 616, y + 2);
		     }
	     }));
	pair("ranking-graph", 300, 150, simple([](Canvas &c) {
		     panel(c, 2, 2, 298, 148, 10, [](float, float) { return rgba(14, 16, 34, 0.7f); });
		     panelBorder(c, 2, 2, 298, 148, 10, 1.5f, rgba(255, 255, 255, 0.4f));
		     c.fill([](float, float y) { return std::fabs(y - 75) - 0.75f; }, rgba(255, 255, 255, 0.25f), 8, 72, 292, 78);
	     }));
	pair("ranking-title", 420, 100, [](Canvas &c, Fonts &f, int) {
		Style s = textStyle(60, WHITE, 2.5f);
		s.outlineColour = rgba(14, 16, 30, 0.85f);
		s.shadow = 3;
		f.drawCentred(c, "Ranking", 210, 50, s);
	});
	pair("ranking-maxcombo", 180, 40, [](Canvas &c, Fonts &f, int) { f.drawCentred(c, "Max Combo", 90, 20, textStyle(22, GOLD, 1.5f)); });
	pair("ranking-accuracy", 180, 40, [](Canvas &c, Fonts &f, int) { f.drawCentred(c, "Accuracy", 90, 20, textStyle(22, GOLD, 1.5f)); });
	for (const GradeLook &look : gradeLooks()) {
		const GradeLook g = look;
		pair("ranking-" + g.suffix, 256, 300, [g](Canvas &c, Fonts &f, int) { grade(c, f, g.letters, g.top, g.bottom, g.letters.size() > 1 ? 170.0f : 250.0f); });
	}
	// Width and height for each grade, in the order of gradeLooks: the first belongs to "A", the
	// last to "XH". A grade added there needs a pair here at the same position, since the loop
	// runs over all the looks.
	const int smallSizes[8][2] = {{34, 38}, {33, 38}, {30, 38}, {33, 38}, {31, 38}, {31, 38}, {34, 40}, {34, 41}};
	for (size_t i = 0; i < gradeLooks().size(); i++) {
		const GradeLook g = gradeLooks()[i];
		pair("ranking-" + g.suffix + "-small", smallSizes[i][0], smallSizes[i][1],
		     [g](Canvas &c, Fonts &f, int) { grade(c, f, g.letters, g.top, g.bottom, g.letters.size() > 1 ? 22.0f : 34.0f); });
	}
	pair("ranking-perfect", 478, 150, [](Canvas &c, Fonts &f, int) { grade(c, f, "PERFECT", rgba(255, 245, 170), rgba(240, 150, 30), 84); });
	pair("beatmapimport-spinner", 128, 128, [](Canvas &c, Fonts &, int) { spinnerIcon(c, SKY); });
	// The stroke's outer edge is 26 + 2.5 = 28.5, the radius of the disc in circle-full, so the
	// two images have the same outline and can replace each other.
	pair("circle-empty", 64, 64, simple([](Canvas &c) { ring(c, 32, 32, 26, 5, WHITE); }));
	pair("circle-full", 64, 64, simple([](Canvas &c) { disc(c, 32, 32, 28.5f, WHITE); }));
	pair("seektriangle", 32, 24, simple([](Canvas &c) { polygon(c, {4, 4, 28, 4, 16, 20}, [](float, float) { return WHITE; }); }));
	pair("user-icon", 128, 128, simple(userIcon));
	once("backgroundcube", 512, 512, [](Canvas &c, Fonts &, int) { backgroundCube(c); });
	// The one row written as JPEG, a format without transparency. That suits this picture, whose
	// first fill covers the whole canvas with opaque colours.
	t.push_back({"menu-background", 1920, 1080, ImageOutput::OnceJpeg, 1, [](Canvas &c, Fonts &, int) { menuBackground(c); }});
	once("skybox", 1024, 768, [](Canvas &c, Fonts &, int) { skybox(c); });
	return t;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<SkinImage> &skinImages() {
	static const std::vector<SkinImage> table = buildTable();
	return table;
}

}  // namespace AssetGen
