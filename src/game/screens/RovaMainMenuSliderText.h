// The title on the main menu's cube, written as five sliders: a beatmap embedded in the game whose
// sliders spell the title, loaded through the in-memory path of a difficulty record and drawn
// into the game's slider render target, growing along their paths as the menu starts.
//
// The gameplay slider and its body renderer are not part of the game yet, so the bodies are drawn
// here from the curves: a white border pass of discs along each path, then the body pass in the
// combo colour with a lighter centre. When the gameplay slider lands, the letters become its
// objects (`rebuildVertexBuffer` with raw coordinates) and this drawing is replaced by its renderer.
#pragma once

#include <memory>
#include <vector>

#include "Rect.h"
#include "Vectors.h"

class Graphics;
class Rova;
class RenderTarget;
class RovaSkin;
class RovaSliderCurve;

class RovaMainMenuSliderText {
public:
	// The embedded beatmap text (CR LF line ends).
	static const char *beatmapText();

	// Null when the beatmap does not load (the cube then shows the title as text). The random mod
	// is off for the load and on again afterwards, so the letters stay in place.
	static std::unique_ptr<RovaMainMenuSliderText> load(Rova *app);
	~RovaMainMenuSliderText();

	// Draws the letters, from their starts up to progress (0..1), scaled by k about the playfield
	// origin and moved by translation, into the target (cleared first).
	void drawIntoTarget(Graphics *g, RenderTarget *target, const RovaSkin *skin, Vector2 translation, float k, float progress) const;

	size_t size() const { return m_letters.size(); }
	float getRawHitcircleDiameter() const { return m_fRawHitcircleDiameter; }
	// The whole word's extent in playfield pixels (the letters' centre lines).
	Rect getBounds() const;

private:
	struct Letter {
		std::unique_ptr<RovaSliderCurve> curve;
		int colorCounter = 0;
		int colorOffset = 0;
	};

	RovaMainMenuSliderText() = default;

	std::vector<Letter> m_letters;
	float m_fRawHitcircleDiameter = 0.0f;
};
