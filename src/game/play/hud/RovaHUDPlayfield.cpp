// Two playfield helpers of the HUD: the border, a thin frame that fades out from the edge of the
// area where circles can appear, and the warning arrows flashed at the playfield's sides before a
// break ends (and drawn singly beside the pause menu's selected button).
#include <algorithm>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "data/RovaGameRules.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "renderer/VertexArrayObject.h"
#include "resources/ResourceManager.h"

// Settings of the HUD's main file.
extern ConVar rova_hud_scale;
extern ConVar rova_hud_playfield_border_size;

namespace {

// The playfield stretch of the beatmap's file; looked up once, 0 until that file exists.
const ConVarRef rova_playfield_stretch_x_ref("rova_playfield_stretch_x");
const ConVarRef rova_playfield_stretch_y_ref("rova_playfield_stretch_y");

}  // namespace

// ---- border --------------------------------------------------------------------------------------------

void RovaHUD::drawPlayfieldBorder(Graphics *g, Vector2 playfieldCenter, Vector2 playfieldSize, float hitcircleDiameter) {
	drawPlayfieldBorderInt(g, playfieldCenter, playfieldSize, hitcircleDiameter,
	                       static_cast<float>(rova_hud_playfield_border_size.getInt()));
}

void RovaHUD::drawPlayfieldBorderInt(Graphics *g, Vector2 playfieldCenter, Vector2 playfieldSize, float hitcircleDiameter,
                                     float borderSize) {
	if (!(borderSize > 0.0f)) return;
	const float b = borderSize;
	const float d = hitcircleDiameter;

	const float sw = playfieldSize.x + playfieldSize.x * rova_playfield_stretch_x_ref.getFloat(0.0f);
	const float sh = playfieldSize.y + playfieldSize.y * rova_playfield_stretch_y_ref.getFloat(0.0f);

	// The inner area (x + b, y + b, w, h) is the playfield enlarged by half a circle on every side.
	const float x = static_cast<float>(static_cast<int>(playfieldCenter.x - sw / 2.0f - d / 2.0f - b));
	const float y = static_cast<float>(static_cast<int>(playfieldCenter.y - sh / 2.0f - d / 2.0f - b));
	const float w = static_cast<float>(static_cast<int>(sw + d));
	const float h = static_cast<float>(static_cast<int>(sh + d));

	for (VertexArrayObject *&vao : m_borderVAOs) {
		if (vao == nullptr && engine != nullptr && engine->getResourceManager() != nullptr)
			vao = engine->getResourceManager()->createVertexArrayObject(Graphics::PRIMITIVE_QUADS, Graphics::USAGE_STATIC, false);
		if (vao == nullptr) return;
	}

	const Color outer = 0x00000000;
	const Color inner = 0x44ffffff;
	struct Corner {
		float x, y;
		Color color;
	};
	// Neighbouring quads meet on the corner diagonals: mitred, without overlaps or gaps.
	const Corner quads[4][4] = {
	    // top
	    {{x, y, outer}, {x + w + 2 * b, y, outer}, {x + w + b, y + b, inner}, {x + b, y + b, inner}},
	    // left
	    {{x, y, outer}, {x + b, y + b, inner}, {x + b, y + h + b, inner}, {x, y + h + 2 * b, outer}},
	    // right
	    {{x + w + 2 * b, y, outer}, {x + w + 2 * b, y + h + 2 * b, outer}, {x + w + b, y + h + b, inner}, {x + w + b, y + b, inner}},
	    // bottom
	    {{x + b, y + h + b, inner}, {x + w + b, y + h + b, inner}, {x + w + 2 * b, y + h + 2 * b, outer}, {x, y + h + 2 * b, outer}},
	};

	g->pushTransform();
	g->translate(0.0f, 0.0f, 0.2f);
	for (int side = 0; side < 4; side++) {
		VertexArrayObject *vao = m_borderVAOs[side];
		vao->clear();
		for (const Corner &corner : quads[side]) {
			vao->addVertex(corner.x, corner.y);
			vao->addColor(corner.color);
		}
		g->drawVAO(vao);
	}
	g->popTransform();
}

// ---- warning arrows ------------------------------------------------------------------------------------

void RovaHUD::drawWarningArrow(Graphics *g, Vector2 pos, bool flipHorizontally, bool originLeft) {
	RovaSkin *s = skin();
	if (s == nullptr || s->playWarningArrow == nullptr) return;
	Image *arrow = s->playWarningArrow;

	const float scale = rova_hud_scale.getFloat() * Rova::getImageScale(m_rova, arrow, 78.0f);
	const float half = static_cast<float>(arrow->getWidth()) * scale / 2.0f;
	const float l = flipHorizontally ? -half : half;

	g->pushTransform();
	g->scale(flipHorizontally ? -scale : scale, scale);
	g->translate(originLeft ? pos.x + l : pos.x - l, pos.y);
	g->drawImage(arrow);
	g->popTransform();
}

void RovaHUD::drawWarningArrows(Graphics *g) {
	const Vector2 screen = Rova::getInternalResolution();
	const int width = static_cast<int>(screen.x);
	const int height = static_cast<int>(screen.y);
	const int bottom = static_cast<int>(static_cast<float>(height) * rova_playfield_border_bottom_percent.getFloat());
	const int top = static_cast<int>(static_cast<float>(height) * rova_playfield_border_top_percent.getFloat());
	const float scale = std::min(static_cast<float>(width) / 512.0f, static_cast<float>(height - bottom - top) / 384.0f);
	const float playfieldHeight = 384.0f * scale;
	const float playfieldTop = RovaGameRules::getPlayfieldCenter().y - playfieldHeight / 2.0f;
	const float q = playfieldHeight / 18.0f;
	const float margin = Rova::getResolutionScaledLength(m_rova, 28.0f);
	const float right = static_cast<float>(width) - margin;

	g->setColor(0xffffffff);
	drawWarningArrow(g, Vector2(margin, playfieldTop + 2 * q), false, true);
	drawWarningArrow(g, Vector2(margin, playfieldTop + 2 * q + 13 * q), false, true);
	drawWarningArrow(g, Vector2(right, playfieldTop + 2 * q), true, true);
	drawWarningArrow(g, Vector2(right, playfieldTop + 2 * q + 13 * q), true, true);
}
