// A container whose children are shared: each slot of its ordered list holds one share of an
// element, so an element can sit in several containers or be kept by other code, and is deleted
// when its last owner lets go.
//
// It sets each child's parent, forwards update and draw in slot order, can clip the children to
// its rectangle, and finds children by name, also through nested containers of its own kind. It
// does no layout: moving or resizing it leaves the children where they are. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "gui/CBaseUIElement.h"

class CBaseUIContainerBase : public CBaseUIElement {
public:
	explicit CBaseUIContainerBase(EngineString name = "");
	// Drops every share without touching the children's parents.
	~CBaseUIContainerBase() override;

	CBASE_UI_SETTER_FAMILY(CBaseUIContainerBase)

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;

	// A plain pointer handed over becomes shared-owned by the container from then on; a shared
	// pointer is shared with the caller. A null element changes nothing.
	virtual CBaseUIContainerBase *addSlot(CBaseUIElement *element, bool front = false);
	virtual CBaseUIContainerBase *addSlot(std::shared_ptr<CBaseUIElement> element, bool front = false);

	// Before the slot holding `index` (after false) or directly behind it (after true). When index
	// is not listed the list stays unchanged, and a plain element is not taken over.
	virtual CBaseUIContainerBase *insertSlot(CBaseUIElement *element, CBaseUIElement *index, bool after = false);
	virtual CBaseUIContainerBase *insertSlot(std::shared_ptr<CBaseUIElement> element, CBaseUIElement *index, bool after = false);
	virtual CBaseUIContainerBase *insertSlot(CBaseUIElement *element, std::shared_ptr<CBaseUIElement> index, bool after = false);
	virtual CBaseUIContainerBase *insertSlot(std::shared_ptr<CBaseUIElement> element, std::shared_ptr<CBaseUIElement> index,
	                                         bool after = false);

	// Clears the element's parent and drops the container's share of it.
	virtual void removeElement(CBaseUIElement *element);
	virtual void removeElement(std::shared_ptr<CBaseUIElement> element);

	virtual CBaseUIContainerBase *setClipping(bool clipping);
	// Kept for derived containers; does nothing.
	virtual void reservedHook(int, int) {}
	// Clears every child's parent in slot order, then drops every share.
	virtual void clear();
	// After every add or insert.
	virtual void onElementAdded(CBaseUIElement *) {}

	// The first child of that name in slot order. With searchNestedContainers, a child that is a
	// container of this kind and not itself a match is searched, and its answer (found or not) is
	// the answer: later slots are not looked at. Null after one error line.
	CBaseUIElement *getSlotByElementName(const EngineString &name, bool searchNestedContainers = false);
	std::shared_ptr<CBaseUIElement> getSharedSlotByElementName(const EngineString &name, bool searchNestedContainers = false);

	const std::vector<std::shared_ptr<CBaseUIElement>> &getSlots() const { return m_vSlots; }
	bool isClipping() const { return m_bClipping; }

private:
	// The position of the element's slot, or -1.
	int findSlot(const CBaseUIElement *element) const;
	// The shared find, with the nested walk; logs for the innermost container that failed.
	const std::shared_ptr<CBaseUIElement> *findByName(const EngineString &name, bool searchNestedContainers);
	// The common insert: true when index was found and the element went in.
	bool insertAt(const std::shared_ptr<CBaseUIElement> &element, const CBaseUIElement *index, bool after);

	bool m_bClipping = false;
	std::vector<std::shared_ptr<CBaseUIElement>> m_vSlots;
};
