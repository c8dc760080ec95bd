// Base of every widget: a rectangle on screen with a name and a parent, drawn and updated by its
// container, and a keyboard listener.
//
// Placeholder until the toolkit is built: geometry, name, parent and visibility only; the mouse
// polling, the anchors and the full setter family come with the real element.
#pragma once

#include "EngineString.h"
#include "KeyboardListener.h"
#include "Vectors.h"

class Graphics;

class CBaseUIElement : public KeyboardListener {
public:
	CBaseUIElement(float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0, EngineString name = "");
	~CBaseUIElement() override = default;

	void onKeyDown(KeyboardEvent &) override {}
	void onKeyUp(KeyboardEvent &) override {}
	void onChar(KeyboardEvent &) override {}

	virtual void draw(Graphics *g) = 0;
	// propagateClicks is cleared by an element that takes the current press.
	virtual void update(bool *propagateClicks) { (void)propagateClicks; }

	virtual CBaseUIElement *setPos(Vector2 pos) { m_vPos = pos; return this; }
	virtual CBaseUIElement *setSize(Vector2 size) { m_vSize = size; return this; }
	virtual CBaseUIElement *setVisible(bool visible) { m_bVisible = visible; return this; }
	virtual CBaseUIElement *setParent(CBaseUIElement *parent) { m_parent = parent; return this; }

	Vector2 getPos() const { return m_vPos; }
	Vector2 getSize() const { return m_vSize; }
	const EngineString &getName() const { return m_sName; }
	CBaseUIElement *getParent() const { return m_parent; }
	bool isVisible() const { return m_bVisible; }

protected:
	EngineString m_sName;
	CBaseUIElement *m_parent = nullptr;
	bool m_bVisible = true;
	Vector2 m_vPos;
	Vector2 m_vSize;
};
