// The skinned slider.
#include "ui/RovaUISlider.h"

#include "Graphics.h"
#include "renderer/Image.h"
#include "ui/RovaUITheme.h"

RovaUISlider::RovaUISlider(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name)
    : CBaseUISlider(xPos, yPos, xSize, ySize, std::move(name)), m_rova(app) {
	setBlockSize(20, 20);
}

void RovaUISlider::draw(Graphics *g) {
	if (!m_bVisible) return;

	// The skinned look is a horizontal one; a vertical slider keeps the toolkit's.
	Image *circle = RovaUITheme::get().getCircleEmpty(m_rova);
	if (circle == nullptr || circle->getWidth() <= 0 || circle->getHeight() <= 0 || !m_bHorizontal) {
		CBaseUISlider::draw(g);
		return;
	}

	const float blockWidth = m_vBlockSize.x;
	const float blockHeight = m_vBlockSize.y;
	g->setColor(m_frameColor);

	// The track: a line on each side of the block, leaving the block's ring empty.
	const int lineY = static_cast<int>(m_vPos.y + m_vSize.y / 2.0f + 1.0f);
	const int leftStart = static_cast<int>(m_vPos.x + (blockWidth - 1.0f) / 2.0f + 1.0f);
	const int leftEnd = static_cast<int>(m_vPos.x + m_vBlockPos.x + 1.0f);
	if (leftEnd > leftStart) g->drawLine(leftStart, lineY, leftEnd, lineY);
	const int rightStart = static_cast<int>(m_vPos.x + m_vBlockPos.x + blockWidth - 1.0f);
	const int rightEnd = static_cast<int>(m_vPos.x + m_vSize.x - (blockWidth - 1.0f) / 2.0f);
	if (rightEnd > rightStart) g->drawLine(rightStart, lineY, rightEnd, lineY);

	g->pushTransform();
	{
		g->scale(blockWidth / static_cast<float>(circle->getWidth()), blockHeight / static_cast<float>(circle->getHeight()));
		g->translate(m_vPos.x + m_vBlockPos.x + blockWidth / 2.0f, m_vPos.y + m_vBlockPos.y + blockHeight / 2.0f + 1.0f);
		g->drawImage(circle);
	}
	g->popTransform();
}
