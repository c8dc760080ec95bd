// The loading screen.
#include "EngineLoadingScreenApp.h"

#include <cmath>

#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

// Draws one frame of the loading text, centred in a white outline, and draws nothing when the
// console font is missing. Width and height already include the scale, so the text and the frame
// share one set of screen pixels.
void EngineLoadingScreenApp::draw(Graphics *g) {
	KlFont *font = engine->getResourceManager()->getFont("FONT_CONSOLE");
	if (font == nullptr) return;

	const EngineString text("Loading ...");
	// Halves round away from zero, so a DPI scale of 1.25 already doubles the text.
	const float scale = std::round(env->getDPIScale() + 0.255f);

	const float width = font->getStringWidth(text) * scale;
	const float height = font->getHeight() * scale;
	const int screenWidth = engine->getScreenWidth();
	const int screenHeight = engine->getScreenHeight();

	g->pushTransform();
	{
		g->scale(scale, scale, 1);
		// The text starts at the lower edge of its centred box, hence plus half the height here
		// and minus half for the frame.
		g->translate(static_cast<int>(static_cast<float>(screenWidth / 2) - width / 2.0f),
		             static_cast<int>(height / 2.0f + static_cast<float>(screenHeight / 2)), 0);
		g->setColor(0xffffffff);
		g->drawString(font, text);
	}
	g->popTransform();

	// The frame is placed outside the transform because its numbers are already scaled: at scale 2
	// the margin is 10 pixels a side.
	const float margin = 5.0f * scale;
	g->setColor(0xffffffff);
	g->drawRect(static_cast<int>(static_cast<float>(screenWidth / 2) - width / 2.0f - margin),
	            static_cast<int>(static_cast<float>(screenHeight / 2) - height / 2.0f - margin),
	            static_cast<int>(width + 2.0f * margin), static_cast<int>(height + 2.0f * margin));
}
