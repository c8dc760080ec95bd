// A folder of the carousel: a collection, or a group such as an artist letter, a star range or a
// length range. It shows "name (n maps)" and, in the Collections grouping, offers rename and delete.
#pragma once

#include "songbrowser/RovaUISongBrowserButton.h"

class RovaUISongBrowserCollectionButton : public RovaUISongBrowserButton {
public:
	RovaUISongBrowserCollectionButton(Rova *app, RovaSongBrowser *songBrowser, CBaseUIScrollView *view, RovaUIContextMenu *contextMenu,
	                                  float xPos, float yPos, float xSize, float ySize, EngineString name, EngineString collectionName,
	                                  std::vector<RovaUISongBrowserButton *> children);

	void draw(Graphics *g) override;
	Color getActiveBackgroundColor() const override;
	Color getInactiveBackgroundColor() const override;
	void onSelected(bool wasSelected, bool autoSelectBottomMostChild, bool wasParentSelected) override;
	void onRightMouseUpInside() override;

	// Opens the rename and delete menu at pos (Collections grouping only).
	void triggerContextMenu(Vector2 pos);
	// The name and the number of matching difficulties: " (1 map)", else " (%i maps)".
	EngineString buildTitleString() const;
	const EngineString &getCollectionName() const { return m_sCollectionName; }

	void onContextMenu(EngineString text, int id);
	void onRenameCollectionConfirmed(EngineString text, int id);
	void onDeleteCollectionConfirmed(EngineString text, int id);

private:
	// Whether the collection of that name came from the main client's file (false when not found).
	bool isLegacyCollection() const;
	void deleteCollection();
	void placeMenu(Vector2 pos);

	EngineString m_sCollectionName;
	float m_fTitleScale = 0.35f;
};
