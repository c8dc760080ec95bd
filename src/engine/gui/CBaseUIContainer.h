// A widget that owns an ordered list of children and passes updates, draws and key events to
// them in list order.
//
// Every child sits at the container's position plus its own relative position, so moving or
// resizing the container moves the children; there is no other layout. The engine's GUI root,
// the scroll view's content and every game screen are containers. Walks over the children go by
// index and read the length again after each child: children appended during a walk are reached
// in the same pass. Main thread only.
#pragma once

#include <vector>

#include "gui/CBaseUIElement.h"

class CBaseUIContainer : public CBaseUIElement {
public:
	CBaseUIContainer(float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0, EngineString name = "");
	// Deletes every child.
	~CBaseUIContainer() override;

	// Key events reach every visible child, consumed or not.
	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;

	CBASE_UI_SETTER_FAMILY(CBaseUIContainer)

	// ---- children (the container owns what it is given; null is ignored) -------------------------
	// Keeps the element's own position as its relative position (or takes the given one), then
	// places it at container position + relative position.
	CBaseUIContainer *addBaseUIElement(CBaseUIElement *element);
	CBaseUIContainer *addBaseUIElement(CBaseUIElement *element, float xPos, float yPos);
	// The same, at the start of the list: updated, drawn and given key events first.
	CBaseUIContainer *addBaseUIElementFront(CBaseUIElement *element);
	CBaseUIContainer *addBaseUIElementFront(CBaseUIElement *element, float xPos, float yPos);
	// Before (or after) the first occurrence of index. When index is not in the list the element
	// is not added and stays with the caller.
	CBaseUIContainer *insertBaseUIElement(CBaseUIElement *element, CBaseUIElement *index);
	CBaseUIContainer *insertBaseUIElementBack(CBaseUIElement *element, CBaseUIElement *index);
	// The first entry equal to the pointer: handed back to the caller, or deleted.
	CBaseUIContainer *removeBaseUIElement(CBaseUIElement *element);
	CBaseUIContainer *deleteBaseUIElement(CBaseUIElement *element);
	// The first child of that name (exact, case-sensitive), or null with an error line.
	CBaseUIElement *GetBaseUIElement(EngineString name);

	// Deletes every child.
	CBaseUIContainer *clear();
	// Forgets every child without deleting it, for children that belong elsewhere.
	CBaseUIContainer *empty();

	const std::vector<CBaseUIElement *> &getElements() const { return m_elements; }

	// Every child that is not positioned manually goes to container position + relative position.
	void updateChildPositions();
	// The same for one child, whatever its flag.
	void updateChildPosition(CBaseUIElement *element);

	// The container's bounds as a white outline.
	void drawDebug(Graphics *g);

	// ---- frame ----------------------------------------------------------------------------------
	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;

	bool isActive() override;
	bool isBusy() override;

	void onResized() override { updateChildPositions(); }
	void onMoved() override { updateChildPositions(); }
	void onFocusStolen() override;
	void onEnabled() override;
	void onDisabled() override;
	// A press outside the container takes the focus from all its children.
	void onMouseDownOutside() override { onFocusStolen(); }

protected:
	// Gives a new (non-null) element its relative position and places it.
	void placeNewElement(CBaseUIElement *element);
	void placeNewElement(CBaseUIElement *element, float xPos, float yPos);
	// Index of the first entry equal to the pointer, or -1.
	int indexOf(CBaseUIElement *element) const;

	std::vector<CBaseUIElement *> m_elements;
};
