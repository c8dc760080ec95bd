// The shared-ownership container.
#include "gui/CBaseUIContainerBase.h"

#include <algorithm>
#include <unordered_map>

#include "Engine.h"
#include "Graphics.h"
#include "Rect.h"

namespace {

// Every element a container of this kind holds a share of, by address. Handing the same plain
// pointer to two containers (or to one twice) must not give it two owners that each delete it,
// so a plain pointer joins the shares that already exist. Main thread only, like the widgets.
class ShareRegistry {
public:
	// Turns a plain pointer into a share. A live entry for the address hands back a share of the
	// existing count. An expired entry belongs to an earlier element at the same address: lock
	// gives null, and the new element gets a count of its own. From here on the caller must not
	// delete the element.
	std::shared_ptr<CBaseUIElement> adopt(CBaseUIElement *element) {
		auto it = m_shares.find(element);
		if (it != m_shares.end()) {
			if (std::shared_ptr<CBaseUIElement> existing = it->second.lock()) return existing;
		}
		// Starts a new count, so an element already held by a shared_ptr must have been remembered
		// before its plain pointer comes here.
		std::shared_ptr<CBaseUIElement> share(element);
		remember(share);
		return share;
	}

	void remember(const std::shared_ptr<CBaseUIElement> &share) {
		// Assigning replaces a stale entry when an address is used again; a plain insert would
		// keep the expired one.
		m_shares[share.get()] = share;
		if (m_shares.size() >= m_sweepAt) sweep();
	}

private:
	// Forgets the elements that are gone; runs whenever the table has doubled.
	void sweep() {
		for (auto it = m_shares.begin(); it != m_shares.end();) {
			if (it->second.expired())
				it = m_shares.erase(it);
			else
				++it;
		}
		// The next sweep waits for twice the survivors, but at least 64 entries: 50 left gives
		// 100, 20 left gives 64. This keeps the cost of sweeping small per added element.
		m_sweepAt = std::max<size_t>(64, m_shares.size() * 2);
	}

	// Weak, so the table itself never keeps an element alive.
	std::unordered_map<CBaseUIElement *, std::weak_ptr<CBaseUIElement>> m_shares;
	size_t m_sweepAt = 64;
};

// Built on first use, so it is ready even for a container created during static initialisation.
ShareRegistry &shares() {
	static ShareRegistry registry;
	return registry;
}

}  // namespace

CBaseUIContainerBase::CBaseUIContainerBase(EngineString name) : CBaseUIElement(0, 0, 0, 0, std::move(name)) {}

CBaseUIContainerBase::~CBaseUIContainerBase() { m_vSlots.clear(); }

// ---- adding and inserting -------------------------------------------------------------------------

CBaseUIContainerBase *CBaseUIContainerBase::addSlot(CBaseUIElement *element, bool front) {
	if (element == nullptr) return this;
	return addSlot(shares().adopt(element), front);
}

CBaseUIContainerBase *CBaseUIContainerBase::addSlot(std::shared_ptr<CBaseUIElement> element, bool front) {
	if (element == nullptr) return this;
	// The caller already owns a share, but recording it lets a later hand-over of the same element
	// as a plain pointer join this count.
	shares().remember(element);

	// Taken before the move below, which leaves the shared pointer null.
	CBaseUIElement *added = element.get();
	added->setParent(this);
	if (front)
		m_vSlots.insert(m_vSlots.begin(), std::move(element));
	else
		m_vSlots.push_back(std::move(element));
	// Called once the element is listed and has its parent, so an override finds both in place.
	onElementAdded(added);
	return this;
}

int CBaseUIContainerBase::findSlot(const CBaseUIElement *element) const {
	for (size_t i = 0; i < m_vSlots.size(); i++) {
		if (m_vSlots[i].get() == element) return static_cast<int>(i);
	}
	return -1;
}

bool CBaseUIContainerBase::insertAt(const std::shared_ptr<CBaseUIElement> &element, const CBaseUIElement *index, bool after) {
	// Searched before the element is touched, so a missing index leaves its parent as it was.
	const int i = findSlot(index);
	if (i < 0) return false;

	element->setParent(this);
	// With slots A, B, C and index B, i is 1: X goes in at 1 for A, X, B, C, or with after at 2
	// for A, B, X, C.
	m_vSlots.insert(m_vSlots.begin() + i + (after ? 1 : 0), element);
	onElementAdded(element.get());
	return true;
}

CBaseUIContainerBase *CBaseUIContainerBase::insertSlot(CBaseUIElement *element, CBaseUIElement *index, bool after) {
	if (element == nullptr || index == nullptr) return this;
	// Taken over only once it is known to go in.
	if (findSlot(index) < 0) {
		Engine::debugLog("Warning: %s::insertSlot() couldn't find index: %s\n", m_sName.toUtf8(), index->getName().toUtf8());
		return this;
	}
	// Adopting earlier would be destructive: if the insert then failed, the temporary share could
	// be the last one and would delete the caller's element.
	insertAt(shares().adopt(element), index, after);
	return this;
}

CBaseUIContainerBase *CBaseUIContainerBase::insertSlot(std::shared_ptr<CBaseUIElement> element, CBaseUIElement *index, bool after) {
	if (element == nullptr || index == nullptr) return this;
	// Recording the share before the insert is known to succeed is harmless, as the table adds no
	// owner.
	shares().remember(element);
	insertAt(element, index, after);
	return this;
}

CBaseUIContainerBase *CBaseUIContainerBase::insertSlot(CBaseUIElement *element, std::shared_ptr<CBaseUIElement> index, bool after) {
	if (element == nullptr || index == nullptr) return this;
	// A missing index ends the call without a log line, and the element stays with the caller.
	if (findSlot(index.get()) < 0) return this;
	insertAt(shares().adopt(element), index.get(), after);
	return this;
}

CBaseUIContainerBase *CBaseUIContainerBase::insertSlot(std::shared_ptr<CBaseUIElement> element, std::shared_ptr<CBaseUIElement> index,
                                                       bool after) {
	if (element == nullptr || index == nullptr) return this;
	shares().remember(element);
	if (!insertAt(element, index.get(), after))
		Engine::debugLog("Warning: %s::insertSlot() couldn't find index: %s\n", m_sName.toUtf8(), index->getName().toUtf8());
	return this;
}

// ---- removing -------------------------------------------------------------------------------------

void CBaseUIContainerBase::removeElement(CBaseUIElement *element) {
	const int i = findSlot(element);
	if (i < 0) {
		Engine::debugLog("Warning: CBaseUIContainerBase::removeElement() couldn't find element\n");
		return;
	}
	// Held until the parent is cleared: the slot may be the last share.
	std::shared_ptr<CBaseUIElement> share = m_vSlots[i];
	share->setParent(nullptr);
	// Drops the first matching slot only. If it was the last owner besides the local share, the
	// element is deleted when this method returns.
	m_vSlots.erase(m_vSlots.begin() + i);
}

// Goes through the virtual plain version, so an override of that one covers both. A null share
// finds no slot and ends in its warning.
void CBaseUIContainerBase::removeElement(std::shared_ptr<CBaseUIElement> element) { removeElement(element.get()); }

void CBaseUIContainerBase::clear() {
	// All parents are cleared while the children still exist; the deletions come with the next
	// step.
	for (const std::shared_ptr<CBaseUIElement> &slot : m_vSlots) slot->setParent(nullptr);
	m_vSlots.clear();
}

CBaseUIContainerBase *CBaseUIContainerBase::setClipping(bool clipping) {
	m_bClipping = clipping;
	return this;
}

// ---- finding --------------------------------------------------------------------------------------

const std::shared_ptr<CBaseUIElement> *CBaseUIContainerBase::findByName(const EngineString &name, bool searchNestedContainers) {
	// The result points into the slot list and holds only until that list changes, so both callers
	// read it at once.
	for (const std::shared_ptr<CBaseUIElement> &slot : m_vSlots) {
		if (slot->getName() == name) return &slot;
		if (searchNestedContainers) {
			if (auto *nested = dynamic_cast<CBaseUIContainerBase *>(slot.get())) return nested->findByName(name, true);
		}
	}
	Engine::debugLog("Error: CBaseUIContainerBase::getSlotByElementName() \"%s\" does not exist!!!\n", name.toUtf8());
	return nullptr;
}

// The result carries no share: it stays valid only as long as some owner keeps the element.
CBaseUIElement *CBaseUIContainerBase::getSlotByElementName(const EngineString &name, bool searchNestedContainers) {
	const std::shared_ptr<CBaseUIElement> *found = findByName(name, searchNestedContainers);
	return found != nullptr ? found->get() : nullptr;
}

// Copies the share, so the element outlives its removal from the container for as long as the
// caller holds it.
std::shared_ptr<CBaseUIElement> CBaseUIContainerBase::getSharedSlotByElementName(const EngineString &name, bool searchNestedContainers) {
	const std::shared_ptr<CBaseUIElement> *found = findByName(name, searchNestedContainers);
	return found != nullptr ? *found : nullptr;
}

// ---- frame ----------------------------------------------------------------------------------------

// Each child decides by its own visible flag whether it updates and draws.
void CBaseUIContainerBase::update(bool *propagateClicks) {
	// The base update is not called, so the container does no mouse polling of its own and
	// children receive propagateClicks as it came in.
	if (!isVisible()) return;
	// Walks by index because a child may add slots during its update, which can reallocate the
	// list and would invalidate iterators.
	for (size_t i = 0; i < m_vSlots.size(); i++) {
		std::shared_ptr<CBaseUIElement> child = m_vSlots[i]; // a child may remove itself
		child->update(propagateClicks);
	}
}

void CBaseUIContainerBase::draw(Graphics *g) {
	if (!isVisible()) return;

	if (m_bClipping) g->pushClipRect(Rect(m_vPos.x + 1, m_vPos.y + 1, m_vSize.x - 1, m_vSize.y));
	for (size_t i = 0; i < m_vSlots.size(); i++) {
		std::shared_ptr<CBaseUIElement> child = m_vSlots[i];
		child->draw(g);
	}
	// The flag is read a second time here, so it must not change while the children draw, or push
	// and pop would no longer pair.
	if (m_bClipping) g->popClipRect();
}
