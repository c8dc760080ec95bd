// A widget that owns an ordered list of children: updates, draws and hands key events to them in
// list order.
//
// Placeholder until the toolkit is built: adding, ownership and the three pass-throughs only.
#pragma once

#include <memory>
#include <vector>

#include "gui/CBaseUIElement.h"

class CBaseUIContainer : public CBaseUIElement {
public:
	CBaseUIContainer(float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0, EngineString name = "");
	~CBaseUIContainer() override;

	// The container owns what it is given; null is ignored.
	CBaseUIContainer *addBaseUIElement(CBaseUIElement *element);

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;

	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;

	const std::vector<CBaseUIElement *> &getElements() const { return m_elements; }

private:
	std::vector<CBaseUIElement *> m_elements;
};
