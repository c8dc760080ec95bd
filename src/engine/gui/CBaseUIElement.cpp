// The placeholder widget base.
#include "gui/CBaseUIElement.h"

CBaseUIElement::CBaseUIElement(float xPos, float yPos, float xSize, float ySize, EngineString name)
    : m_sName(std::move(name)), m_vPos(xPos, yPos), m_vSize(xSize, ySize) {}
