// The placeholder container.
#include "gui/CBaseUIContainer.h"

#include "KeyboardEvent.h"

CBaseUIContainer::CBaseUIContainer(float xPos, float yPos, float xSize, float ySize, EngineString name)
    : CBaseUIElement(xPos, yPos, xSize, ySize, std::move(name)) {}

CBaseUIContainer::~CBaseUIContainer() {
	for (CBaseUIElement *element : m_elements) delete element;
}

CBaseUIContainer *CBaseUIContainer::addBaseUIElement(CBaseUIElement *element) {
	if (element == nullptr) return this;
	element->setParent(this);
	m_elements.push_back(element);
	return this;
}

void CBaseUIContainer::draw(Graphics *g) {
	if (!m_bVisible) return;
	for (CBaseUIElement *element : m_elements) element->draw(g);
}

void CBaseUIContainer::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	for (CBaseUIElement *element : m_elements) element->update(propagateClicks);
}

void CBaseUIContainer::onKeyDown(KeyboardEvent &e) {
	for (CBaseUIElement *element : m_elements) {
		if (e.isConsumed()) break;
		element->onKeyDown(e);
	}
}

void CBaseUIContainer::onKeyUp(KeyboardEvent &e) {
	for (CBaseUIElement *element : m_elements) {
		if (e.isConsumed()) break;
		element->onKeyUp(e);
	}
}

void CBaseUIContainer::onChar(KeyboardEvent &e) {
	for (CBaseUIElement *element : m_elements) {
		if (e.isConsumed()) break;
		element->onChar(e);
	}
}
