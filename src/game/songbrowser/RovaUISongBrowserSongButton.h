// The carousel entries of beatmaps: a set button stands for a set of two or more difficulties and
// owns one difficulty button per difficulty; when the set is selected it leaves the carousel and
// its difficulties stand in its place. A set of one difficulty is a difficulty button of its own.
// Both draw a thumbnail, the title and "artist // mapper"; a difficulty also its name, its grade
// and its stars. Both offer the collection menu.
#pragma once

#include "songbrowser/RovaUISongBrowserButton.h"

class Image;
class RovaSkinImage;

class RovaUISongBrowserSongButton : public RovaUISongBrowserButton {
public:
	RovaUISongBrowserSongButton(Rova *app, RovaSongBrowser *songBrowser, CBaseUIScrollView *view, RovaUIContextMenu *contextMenu, float xPos,
	                            float yPos, float xSize, float ySize, EngineString name, RovaDatabaseBeatmap *set);
	// Deletes the difficulty buttons.
	~RovaUISongBrowserSongButton() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void updateLayout() override;
	RovaDatabaseBeatmap *getDatabaseBeatmap() const override { return m_databaseBeatmap; }
	void onSelected(bool wasSelected, bool autoSelectBottomMostChild, bool wasParentSelected) override;
	void onRightMouseUpInside() override;
	virtual void updateGrade() {}

	// The collection menu at pos.
	void triggerContextMenu(Vector2 pos);
	// The difficulties by difficulty, the hardest last.
	void sortChildren();
	// The last difficulty that matches the search gives the thumbnail and the texts.
	void updateRepresentativeDatabaseBeatmap();
	float getGradeScale() const;
	float getGradeWidth() const;

	const EngineString &getTitle() const { return m_sTitle; }
	const EngineString &getArtist() const { return m_sArtist; }
	const EngineString &getMapper() const { return m_sMapper; }
	RovaDatabaseBeatmap *getRepresentativeDatabaseBeatmap() const { return m_representativeDatabaseBeatmap; }
	float getTextXOffset() const { return m_fTextXOffset; }
	float getGradeXOffset() const { return m_fGradeXOffset; }
	bool hasGrade() const { return m_bHasGrade; }
	int getGrade() const { return m_iGrade; }

	void onContextMenu(EngineString text, int id);
	void onAddToCollectionSelected(EngineString text, int id);
	void onCreateCollectionConfirmed(EngineString text, int id);

protected:
	// The difficulty button's base: no set, no children.
	RovaUISongBrowserSongButton(Rova *app, RovaSongBrowser *songBrowser, CBaseUIScrollView *view, RovaUIContextMenu *contextMenu, float xPos,
	                            float yPos, float xSize, float ySize, EngineString name);

	void drawBeatmapBackgroundThumbnail(Graphics *g, Image *image);
	void drawTitle(Graphics *g, float deselectedAlpha, bool forceSelectedStyle);
	void drawSubTitle(Graphics *g, float deselectedAlpha, bool forceSelectedStyle);
	void drawGrade(Graphics *g);
	RovaSkinImage *getGradeImage() const;
	// Whether the button holds what the collection already has (legacy check for the remove entries).
	bool holdsLegacyEntryOfSelectedCollection() const;
	EngineString selectedCollectionName() const;
	void placeMenu(Vector2 pos);

	RovaDatabaseBeatmap *m_databaseBeatmap = nullptr;
	EngineString m_sTitle, m_sArtist, m_sMapper;
	int m_iGrade = 7;
	bool m_bHasGrade = false;
	float m_fTextXOffset = 0.0f;
	float m_fGradeXOffset = 0.0f;
	float m_fTextTopPercent = 0.075f;
	float m_fLineGapPercent = 0.075f;
	float m_fTitleScale = 0.22f;
	float m_fSubTitleScale = 0.14f;
	float m_fGradeScale = 0.45f;
	float m_fThumbnailFadeInTime = 0.0f;
	RovaDatabaseBeatmap *m_representativeDatabaseBeatmap = nullptr;
};

class RovaUISongBrowserSongDifficultyButton : public RovaUISongBrowserSongButton {
public:
	RovaUISongBrowserSongDifficultyButton(Rova *app, RovaSongBrowser *songBrowser, CBaseUIScrollView *view, RovaUIContextMenu *contextMenu,
	                                      float xPos, float yPos, float xSize, float ySize, EngineString name, RovaDatabaseBeatmap *difficulty,
	                                      RovaUISongBrowserSongButton *parentSetButton);
	~RovaUISongBrowserSongDifficultyButton() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	Color getInactiveBackgroundColor() const override;
	void onSelected(bool wasSelected, bool autoSelectBottomMostChild, bool wasParentSelected) override;
	void updateGrade() override;

	// No set, or its set is not open.
	bool isIndependentDiffButton() const;
	RovaUISongBrowserSongButton *getParentSetButton() const { return m_parentSetButton; }
	const EngineString &getDiffName() const { return m_sDiffName; }
	float getOffsetPercentAnimation() const { return m_fOffsetPercentAnimation; }
	// The star value drawn: the difficulty's, or the running calculation's for the selected one.
	float getDrawnStars() const;

	// One star slot of the star row: its index, the scale relative to the base scale, and whether
	// it is an empty (faint) slot.
	struct StarSlot {
		int index;
		float scale;
		bool empty;
	};
	// The slots a value draws, with base scale 1; none unless the value is above 0.
	static std::vector<StarSlot> starSlots(float stars);

private:
	void drawStars(Graphics *g, float y2);

	EngineString m_sDiffName;
	float m_fDiffNameScale = 0.18f;
	float m_fOffsetPercentAnimation = 0.0f;
	RovaUISongBrowserSongButton *m_parentSetButton;
	bool m_bUpdateGradeScheduled = true;
	bool m_bPrevOffsetPercentSelectionState = true;
};
