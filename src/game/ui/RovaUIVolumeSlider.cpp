// The volume slider: icon block, selection pulse and percentage label.
#include "ui/RovaUIVolumeSlider.h"

#include <cmath>

#include "AnimationHandler.h"
#include "Engine.h"
#include "Graphics.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

namespace {

// Draws an icon as the slider's block and prints the percentage to the right of the slider,
// outside its own width. setSelected() changes the frame colour and animates m_fSelectionAnim,
// which drawBlock() turns into the icon's size. Mouse entry is held in a flag until
// checkWentMouseInside() reads and clears it, so an owner can poll for it.
constexpr Color FRAME_COLOR_DESELECTED = 0xff7f7f7f;

// Resource names and files of the icons, by type: the crossed-out icon first, then the normal one.
struct IconFiles {
	const char *name[2];
	const char *file[2];
};
// Indexed by TYPE, so the rows must stay in the order master, music, effects.
constexpr IconFiles ICONS[3] = {
    {{"ROVA_UI_VOLUME_SLIDER_BLOCK_0", "ROVA_UI_VOLUME_SLIDER_BLOCK_1"},
     {"ic_volume_mute_white_48dp.png", "ic_volume_up_white_48dp.png"}},
    {{"ROVA_UI_VOLUME_SLIDER_MUSIC_0", "ROVA_UI_VOLUME_SLIDER_MUSIC_1"}, {"ic_music_off_48dp.png", "ic_music_48dp.png"}},
    {{"ROVA_UI_VOLUME_SLIDER_EFFECTS_0", "ROVA_UI_VOLUME_SLIDER_EFFECTS_1"}, {"ic_effects_off_48dp.png", "ic_effects_48dp.png"}},
};

}  // namespace

RovaUIVolumeSlider::RovaUIVolumeSlider(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name)
    : CBaseUISlider(xPos, yPos, xSize, ySize, std::move(name)), m_rova(app) {
	setFrameColor(FRAME_COLOR_DESELECTED);

	ResourceManager *resources = engine->getResourceManager();
	// Each slider loads the icons of all types, because setType() is called only after
	// construction.
	for (const IconFiles &icon : ICONS)
		for (int i = 0; i < 2; i++) resources->loadImage(icon.file[i], icon.name[i], false, false);
	m_font = resources->getFont("FONT_DEFAULT");
}

RovaUIVolumeSlider::~RovaUIVolumeSlider() { anim->deleteExistingAnimation(&m_fSelectionAnim); }

void RovaUIVolumeSlider::setSelected(bool selected) {
	m_bSelected = selected;
	if (selected) {
		setFrameColor(0xffffffff);
		// The first move replaces the running ones and the second is added with a delay of 0.1, so
		// the icon grows for 0.1 seconds and then shrinks for 0.15.
		anim->moveQuadOut(&m_fSelectionAnim, 1.0f, 0.1f, 0.0f, true);
		anim->moveQuadIn(&m_fSelectionAnim, 0.0f, 0.15f, 0.1f, false);
	} else {
		setFrameColor(FRAME_COLOR_DESELECTED);
		anim->moveLinear(&m_fSelectionAnim, 0.0f, m_fSelectionAnim * 0.15f, true);
	}
}

bool RovaUIVolumeSlider::checkWentMouseInside() {
	const bool went = m_bWentMouseInside;
	m_bWentMouseInside = false;
	return went;
}

void RovaUIVolumeSlider::onMouseInside() { m_bWentMouseInside = true; }

float RovaUIVolumeSlider::getMinimumExtraTextWidth() {
	const float textWidth = m_font != nullptr ? m_font->getStringWidth("100%") : 0.0f;
	// A gap on both sides of the widest label: at a width of 300, about 10 units each.
	return textWidth + m_vSize.x * 0.0335f * 2.0f;
}

Image *RovaUIVolumeSlider::getIcon() const {
	// An unknown type falls back to master instead of reading past the table.
	const int type = m_iType >= 0 && m_iType < 3 ? m_iType : MASTER;
	return engine->getResourceManager()->getImage(ICONS[type].name[getFloat() < 0.01f ? 0 : 1]);
}

void RovaUIVolumeSlider::drawBlock(Graphics *g) {
	Image *icon = getIcon();
	if (icon != nullptr && icon->getWidth() > 0 && icon->getHeight() > 0) {
		// The icon rests at 0.95 of the block height and peaks at 1.15.
		const float c = m_fSelectionAnim * 0.2f + 0.95f;
		g->setColor(0xffffffff);
		g->pushTransform();
		{
			// Both axes use the block's height, so the icon stays square in a wider block.
			g->scale(c * m_vBlockSize.y / static_cast<float>(icon->getWidth()), c * m_vBlockSize.y / static_cast<float>(icon->getHeight()));
			g->translate(m_vPos.x + m_vBlockPos.x + m_vBlockSize.x / 2.0f, m_vPos.y + m_vBlockPos.y + m_vBlockSize.y / 2.0f + 1.0f);
			g->drawImage(icon);
		}
		g->popTransform();
	}

	if (m_font == nullptr) return;
	// Rounded, not truncated: 0.256 shows as 26%.
	const EngineString label = EngineString::format("%i%%", static_cast<int>(std::lround(getFloat() * 100.0f)));
	g->pushTransform();
	{
		g->translate(static_cast<float>(static_cast<int>(m_vSize.x + m_vPos.x + m_vSize.x * 0.0335f)),
		             static_cast<float>(static_cast<int>(m_vSize.y / 2.0f + m_vPos.y + m_font->getHeight() / 2.0f)));
		// A black copy one unit right and down serves as the shadow; the move back puts the white
		// text on top.
		g->translate(1, 1);
		g->setColor(0xff000000);
		g->drawString(m_font, label);
		g->translate(-1, -1);
		g->setColor(0xffffffff);
		g->drawString(m_font, label);
	}
	g->popTransform();
}
