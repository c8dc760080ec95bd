// The container: ownership of the children, their placement and the passes over them.
#include "gui/CBaseUIContainer.h"

#include "Engine.h"
#include "Graphics.h"
#include "KeyboardEvent.h"

// Keeps a plain list of child pointers and turns list order into the order of updates, drawing and
// key events. An element comes in through placeNewElement, which stores a relative position and
// derives the real one from it. Later moves of the container run through updateChildPositions, and
// a child that is itself a container repeats this for its own children. Hiding the container stops
// drawing and updates for the whole subtree, while loss of focus and enabling are pushed down to
// the children. Because the destructor deletes what is listed, an element must be listed only
// once.
CBaseUIContainer::CBaseUIContainer(float xPos, float yPos, float xSize, float ySize, EngineString name)
    : CBaseUIElement(xPos, yPos, xSize, ySize, std::move(name)) {}

CBaseUIContainer::~CBaseUIContainer() { clear(); }

// ---- adding and removing ------------------------------------------------------------------------

void CBaseUIContainer::placeNewElement(CBaseUIElement *element) {
	// A fresh element's relative position already equals its position, so this changes nothing.
	element->setRelPos(element->getPos().x, element->getPos().y);
	// Uses the stored relative position, not the raw one, since setRelPos takes the anchor into
	// account. With the container at (100, 50), an unanchored element built at (10, 20) lands at
	// (110, 70).
	element->setPos(m_vPos + element->getRelPos());
}

void CBaseUIContainer::placeNewElement(CBaseUIElement *element, float xPos, float yPos) {
	element->setRelPos(xPos, yPos);
	element->setPos(m_vPos + element->getRelPos());
}

// Compares addresses, not names. Null gives -1, because the add and insert methods refuse to list
// it.
int CBaseUIContainer::indexOf(CBaseUIElement *element) const {
	for (size_t i = 0; i < m_elements.size(); i++)
		if (m_elements[i] == element) return static_cast<int>(i);
	return -1;
}

CBaseUIContainer *CBaseUIContainer::addBaseUIElement(CBaseUIElement *element) {
	if (element == nullptr) return this;
	placeNewElement(element);
	// As the last entry it is drawn over its earlier siblings, but it is updated after them and so
	// sees a click only if none of them grabbed it.
	m_elements.push_back(element);
	return this;
}

CBaseUIContainer *CBaseUIContainer::addBaseUIElement(CBaseUIElement *element, float xPos, float yPos) {
	if (element == nullptr) return this;
	placeNewElement(element, xPos, yPos);
	m_elements.push_back(element);
	return this;
}

CBaseUIContainer *CBaseUIContainer::addBaseUIElementFront(CBaseUIElement *element) {
	if (element == nullptr) return this;
	placeNewElement(element);
	m_elements.insert(m_elements.begin(), element);
	return this;
}

CBaseUIContainer *CBaseUIContainer::addBaseUIElementFront(CBaseUIElement *element, float xPos, float yPos) {
	if (element == nullptr) return this;
	placeNewElement(element, xPos, yPos);
	m_elements.insert(m_elements.begin(), element);
	return this;
}

CBaseUIContainer *CBaseUIContainer::insertBaseUIElement(CBaseUIElement *element, CBaseUIElement *index) {
	if (element == nullptr || index == nullptr) return this;
	placeNewElement(element);
	const int at = indexOf(index);
	if (at < 0) {
		Engine::debugLog("Warning: CBaseUIContainer::insertBaseUIElement() couldn't find index\n");
		return this;
	}
	// The index element and those behind it move back by one: X before B in A, B, C goes in at 1
	// and gives A, X, B, C.
	m_elements.insert(m_elements.begin() + at, element);
	return this;
}

CBaseUIContainer *CBaseUIContainer::insertBaseUIElementBack(CBaseUIElement *element, CBaseUIElement *index) {
	if (element == nullptr || index == nullptr) return this;
	placeNewElement(element);
	const int at = indexOf(index);
	if (at < 0) {
		Engine::debugLog("Warning: CBaseUIContainer::insertBaseUIElementBack() couldn't find index\n");
		return this;
	}
	// When index is the last child, at + 1 equals the list length, which insert accepts as an
	// append.
	m_elements.insert(m_elements.begin() + at + 1, element);
	return this;
}

CBaseUIContainer *CBaseUIContainer::removeBaseUIElement(CBaseUIElement *element) {
	const int at = indexOf(element);
	if (at < 0) {
		Engine::debugLog("Warning: CBaseUIContainer::removeBaseUIElement() couldn't find element\n");
		return this;
	}
	// Just the list entry goes. The element keeps its current position, and deleting it is now up
	// to the caller.
	m_elements.erase(m_elements.begin() + at);
	return this;
}

CBaseUIContainer *CBaseUIContainer::deleteBaseUIElement(CBaseUIElement *element) {
	const int at = indexOf(element);
	if (at < 0) {
		Engine::debugLog("Warning: CBaseUIContainer::deleteBaseUIElement() couldn't find element\n");
		return this;
	}
	// Taken off the list before the delete, so the list no longer holds the pointer while the
	// element's destructor runs.
	m_elements.erase(m_elements.begin() + at);
	delete element;
	return this;
}

// Looks at direct children only; what sits inside a nested container is not searched.
CBaseUIElement *CBaseUIContainer::GetBaseUIElement(EngineString name) {
	for (CBaseUIElement *element : m_elements)
		if (element != nullptr && element->getName() == name) return element;
	Engine::debugLog("CBaseUIContainer ERROR: GetBaseUIElement() \"%s\" does not exist!!!\n", name.toUtf8());
	return nullptr;
}

CBaseUIContainer *CBaseUIContainer::clear() {
	// The list is emptied only after the loop, so a child's destructor must not reach back into
	// this container's list.
	for (size_t i = 0; i < m_elements.size(); i++) delete m_elements[i];
	m_elements.clear();
	m_elements.shrink_to_fit();
	return this;
}

// Has to run before the destructor when the children are owned elsewhere, since the destructor
// would delete whatever is still listed.
CBaseUIContainer *CBaseUIContainer::empty() {
	m_elements.clear();
	m_elements.shrink_to_fit();
	return this;
}

// ---- layout -------------------------------------------------------------------------------------

void CBaseUIContainer::updateChildPositions() {
	for (size_t i = 0; i < m_elements.size(); i++) {
		CBaseUIElement *element = m_elements[i];
		// A child already at that sum is left alone by setPos. Otherwise its onMoved runs, which
		// in a nested container starts the same walk one level down.
		if (element != nullptr && !element->isPositionedManually()) element->setPos(m_vPos + element->getRelPos());
	}
}

void CBaseUIContainer::updateChildPosition(CBaseUIElement *element) {
	if (element == nullptr) return;
	element->setPos(m_vPos + element->getRelPos());
}

// ---- frame --------------------------------------------------------------------------------------

void CBaseUIContainer::draw(Graphics *g) {
	if (!m_bVisible) return;
	for (size_t i = 0; i < m_elements.size(); i++) {
		CBaseUIElement *element = m_elements[i];
		if (element != nullptr && !element->isDrawnManually()) element->draw(g);
	}
}

void CBaseUIContainer::update(bool *propagateClicks) {
	// Returning before the base update also leaves the container's own mouse flags as they were
	// while it is hidden.
	if (!m_bVisible) return;
	// The container polls the mouse before its children. If it grabs clicks, the flag is already
	// false when they are updated and the press does not reach them.
	CBaseUIElement::update(propagateClicks);
	for (size_t i = 0; i < m_elements.size(); i++) {
		CBaseUIElement *element = m_elements[i];
		if (element != nullptr) element->update(propagateClicks);
	}
}

void CBaseUIContainer::drawDebug(Graphics *g) {
	const int x = static_cast<int>(m_vPos.x);
	const int y = static_cast<int>(m_vPos.y);
	// The far edges are summed as floats and then cut to whole pixels: x 10.6 and width 20.6 give
	// 31, where cutting both first would give 30.
	const int right = static_cast<int>(m_vPos.x + m_vSize.x);
	const int bottom = static_cast<int>(m_vPos.y + m_vSize.y);
	g->setColor(0xffffffff);
	g->drawLine(x, y, right, y);
	g->drawLine(x, y, x, bottom);
	g->drawLine(x, bottom, right, bottom);
	g->drawLine(right, y, right, bottom);
}

// Answers for the children alone; the container's own active flag is not consulted.
bool CBaseUIContainer::isActive() {
	if (!m_bVisible) return false;
	for (size_t i = 0; i < m_elements.size(); i++)
		if (m_elements[i] != nullptr && m_elements[i]->isActive()) return true;
	return false;
}

bool CBaseUIContainer::isBusy() {
	if (!m_bVisible) return false;
	for (size_t i = 0; i < m_elements.size(); i++)
		if (m_elements[i] != nullptr && m_elements[i]->isBusy()) return true;
	return false;
}

// ---- passed on to the children -------------------------------------------------------------------

void CBaseUIContainer::onKeyDown(KeyboardEvent &e) {
	// Visibility is the only test here. A disabled child still gets the event and has to decide
	// for itself.
	for (size_t i = 0; i < m_elements.size(); i++)
		if (m_elements[i] != nullptr && m_elements[i]->isVisible()) m_elements[i]->onKeyDown(e);
}

void CBaseUIContainer::onKeyUp(KeyboardEvent &e) {
	for (size_t i = 0; i < m_elements.size(); i++)
		if (m_elements[i] != nullptr && m_elements[i]->isVisible()) m_elements[i]->onKeyUp(e);
}

void CBaseUIContainer::onChar(KeyboardEvent &e) {
	for (size_t i = 0; i < m_elements.size(); i++)
		if (m_elements[i] != nullptr && m_elements[i]->isVisible()) m_elements[i]->onChar(e);
}

// Hidden children are included, unlike with key events, so a child that was hidden while active is
// reached too.
void CBaseUIContainer::onFocusStolen() {
	for (size_t i = 0; i < m_elements.size(); i++)
		if (m_elements[i] != nullptr) m_elements[i]->stealFocus();
}

// Earlier flags are not remembered: a child that had been disabled on its own is enabled as well.
// A nested container passes the change on when its own flag flips.
void CBaseUIContainer::onEnabled() {
	for (size_t i = 0; i < m_elements.size(); i++)
		if (m_elements[i] != nullptr) m_elements[i]->setEnabled(true);
}

void CBaseUIContainer::onDisabled() {
	for (size_t i = 0; i < m_elements.size(); i++)
		if (m_elements[i] != nullptr) m_elements[i]->setEnabled(false);
}
