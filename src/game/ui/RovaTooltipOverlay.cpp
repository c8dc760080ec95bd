// The tooltip overlay's fade and its box beside the cursor, kept inside the screen.
#include "ui/RovaTooltipOverlay.h"

#include <algorithm>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Mouse.h"
#include "Rova.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

// Fades a box of text lines in and out beside the cursor. Each frame, begin empties the lines and
// sets m_bDelayFadeout, the caller adds lines, and end steers m_fAlpha toward 1. update then
// clears the flag, or, if it was not set, steers m_fAlpha back to 0. It must therefore run after
// the widgets' calls in the same frame. draw uses the alpha and lines as they stand.
ConVar rova_tooltip_anim_duration("rova_tooltip_anim_duration", 0.4f, FCVAR_NONE, "seconds of a full tooltip fade in or out");

RovaTooltipOverlay::RovaTooltipOverlay(Rova *app) : RovaScreen(app) {}

// The animation handler holds the address of m_fAlpha.
RovaTooltipOverlay::~RovaTooltipOverlay() { anim->deleteExistingAnimation(&m_fAlpha); }

void RovaTooltipOverlay::begin() {
	m_lines.clear();
	m_bDelayFadeout = true;
}

// Called again in each hovered frame, this keeps the fade at one speed, since the time is taken
// from the distance left: at alpha 0.25 and the default 0.4 seconds, 0.3 remain. It overrides a
// fade-out under way.
void RovaTooltipOverlay::end() {
	// A half-shown tooltip needs half the time.
	anim->moveLinear(&m_fAlpha, 1.0f, rova_tooltip_anim_duration.getFloat() * (1.0f - m_fAlpha), true);
}

void RovaTooltipOverlay::update(bool *propagateClicks) {
	(void)propagateClicks;
	// The flag covers a single update, so the first frame without begin starts the fade-out.
	if (m_bDelayFadeout) {
		m_bDelayFadeout = false;
		return;
	}
	// The lines stay, so the text is still readable while it fades.
	if (m_fAlpha > 0.0f) anim->moveLinear(&m_fAlpha, 0.0f, m_fAlpha * rova_tooltip_anim_duration.getFloat(), true);
}

void RovaTooltipOverlay::draw(Graphics *g) {
	if (m_fAlpha <= 0.0f || m_lines.empty()) return;
	KlFont *font = engine->getResourceManager()->getFont("FONT_DEFAULT");
	if (font == nullptr) return;

	const float s = Rova::getUIScale(m_rova);
	const int margin = static_cast<int>(s * 5);
	const float offset = s * 10;
	const int lineGap = static_cast<int>(s * 8);
	// An alpha of 0.5 is drawn as 0.125.
	const float a = m_fAlpha * m_fAlpha * m_fAlpha; // late in the fade-in, early in the fade-out
	const float fontHeight = font->getHeight();

	int width = 0;
	for (const EngineString &line : m_lines) width = std::max(width, static_cast<int>(font->getStringWidth(line)));
	const int n = static_cast<int>(m_lines.size());
	// Two lines at scale 1 with a font height of 12 give 3 + 8 + 24 = 35, and the margins make the
	// box 45 high.
	const int height = static_cast<int>(s * 3 + (n - 1) * lineGap + n * fontHeight);

	const Vector2 screen = m_rova != nullptr ? m_rova->getScreenSize() : engine->getScreenSize();
	const int screenWidth = static_cast<int>(screen.x);
	const int screenHeight = static_cast<int>(screen.y);
	Vector2 cursor = engine->getMouse()->getPos();
	float x = cursor.x;
	float y = cursor.y;
	// The box ends one pixel inside the right and bottom edges.
	if (x + offset + width + 2 * margin > screenWidth) x -= (x + offset + width + 2 * margin) - screenWidth + 1;
	// With that box on a screen 1080 high and the cursor at 1070, the end would be 1125; y drops
	// by 46 to 1024, and the box spans 1034 to 1079.
	if (y + offset + height + 2 * margin > screenHeight) y -= (y + offset + height + 2 * margin) - screenHeight + 1;
	// Done last, so a box too large for the screen keeps its left and top edges visible and runs
	// over the other side.
	x = std::max(x, 0.0f);
	y = std::max(y, 0.0f);

	const int boxX = static_cast<int>(static_cast<int>(x) + offset);
	const int boxY = static_cast<int>(static_cast<int>(y) + offset);
	const int boxWidth = width + 2 * margin;
	const int boxHeight = height + 2 * margin;

	g->setColor(0xff000000);
	g->setAlpha(a);
	g->fillRect(boxX, boxY, boxWidth, boxHeight);

	g->setColor(0xffffffff);
	g->setAlpha(a);
	g->pushTransform();
	{
		// Text is placed by its baseline, so the first line starts one font height below the
		// margin; the loop's steps then add up until the transform is popped.
		g->translate(static_cast<float>(static_cast<int>(x + offset + margin)), static_cast<float>(static_cast<int>(y + offset + margin + fontHeight)));
		for (const EngineString &line : m_lines) {
			g->drawString(font, line);
			g->translate(0, static_cast<float>(static_cast<int>(lineGap + fontHeight)));
		}
	}
	g->popTransform();

	g->setColor(0xffffffff);
	g->setAlpha(a);
	g->drawRect(boxX, boxY, boxWidth, boxHeight);
}
