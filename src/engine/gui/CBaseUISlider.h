// The toolkit's value slider: a track with a draggable block whose place maps linearly onto a
// value between a minimum and a maximum.
//
// The value changes by dragging the block (a press beside it centres it under the mouse), by the
// wheel over the slider (120 per step), and by Left and Right while the mouse is over it. The
// block can glide to its new place; the change callback fires either live or once at the end of
// a drag. Horizontal sliders run from the minimum at the left to the maximum at the right,
// vertical ones from the minimum at the bottom to the maximum at the top.
#pragma once

#include "Color.h"
#include "gui/BoundCallback.h"
#include "gui/CBaseUIElement.h"

class CBaseUISlider;

using SliderChangeCallback = BoundCallback<CBaseUISlider *>;

class CBaseUISlider : public CBaseUIElement {
public:
	CBaseUISlider(float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0, EngineString name = "");
	// Stops the block's animations: the animation handler must not write into a freed slider.
	~CBaseUISlider() override;

	CBASE_UI_SETTER_FAMILY(CBaseUISlider)

	void onKeyDown(KeyboardEvent &e) override;
	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onResized() override;
	void onFocusStolen() override { m_bBusy = false; }
	void onMouseDownInside() override;
	void onMouseUpInside() override { onMouseUp(); }
	void onMouseUpOutside() override { onMouseUp(); }

	// Along the track from the value (downwards from the top end on a vertical slider); subclasses
	// replace it to draw skinned blocks.
	virtual void drawBlock(Graphics *g);

	// Stores both and makes a key step a tenth of the range; neither clamps nor moves anything.
	CBaseUISlider *setBounds(float minValue, float maxValue);
	// Clamps into the bounds and places the block (gliding with animate). Any new value sets the
	// changed flag; with fireChangeCallback the callback fires too, even when clamping keeps the
	// stored value.
	CBaseUISlider *setValue(float value, bool animate = true, bool fireChangeCallback = true);
	// Places a value without flag, callback or animation.
	CBaseUISlider *setInitialValue(float value);
	// Stored only; the block is re-placed at the next value or resize.
	CBaseUISlider *setBlockSize(float xSize, float ySize);
	CBaseUISlider *setOrientation(bool horizontal);

	CBaseUISlider *setDrawFrame(bool drawFrame) { m_bDrawFrame = drawFrame; return this; }
	CBaseUISlider *setDrawBackground(bool drawBackground) { m_bDrawBackground = drawBackground; return this; }
	CBaseUISlider *setFrameColor(Color frameColor) { m_frameColor = frameColor; return this; }
	CBaseUISlider *setBackgroundColor(Color backgroundColor) { m_backgroundColor = backgroundColor; return this; }
	CBaseUISlider *setAnimated(bool animated) { m_bAnimated = animated; return this; }
	// With animated: the callback fires during a drag and during glides instead of at the release.
	CBaseUISlider *setLiveUpdate(bool liveUpdate) { m_bLiveUpdate = liveUpdate; return this; }
	CBaseUISlider *setAllowMouseWheel(bool allowMouseWheel) { m_bAllowMouseWheel = allowMouseWheel; return this; }
	CBaseUISlider *setKeyDelta(float keyDelta) { m_fKeyDelta = keyDelta; return this; }
	CBaseUISlider *setChangeCallback(SliderChangeCallback callback) {
		m_sliderChangeCallback = std::move(callback);
		return this;
	}

	// Where the current value lies between the bounds, 0..1.
	float getPercent() const;
	// True while the block glides horizontally; otherwise whether the value changed since the last
	// call (and forgets it).
	bool hasChanged();
	void fireChangeCallback();
	// Puts the block's cross coordinate on the middle of the track.
	void centerBlock();

	float getFloat() const { return m_fCurValue; }
	int getInt() const { return static_cast<int>(m_fCurValue); }
	float getMin() const { return m_fMinValue; }
	float getMax() const { return m_fMaxValue; }
	float getKeyDelta() const { return m_fKeyDelta; }
	Vector2 getBlockSize() const { return m_vBlockSize; }
	Vector2 getBlockPos() const { return m_vBlockPos; }
	bool isHorizontal() const { return m_bHorizontal; }

protected:
	// The percent of a value: its place between the bounds, clamped to 0..1.
	float percentOf(float value) const;
	// The value at a percent.
	float valueAt(float percent) const { return m_fMinValue * (1.0f - percent) + m_fMaxValue * percent; }
	// The percent of the block's (rounded) place on a track of the given free length.
	static float percentOnTrack(float blockPos, float range);
	float clampValue(float value) const;
	void onMouseUp();

	bool m_bDrawFrame = true;
	bool m_bDrawBackground = true;
	bool m_bHorizontal = false;
	bool m_bHasChanged = false;
	bool m_bAnimated = true;
	bool m_bLiveUpdate = false;
	bool m_bAllowMouseWheel = true;
	Color m_frameColor = 0xffffffff;
	Color m_backgroundColor = 0xff000000;

	float m_fMinValue = 0.0f;
	float m_fMaxValue = 1.0f;
	float m_fCurValue = 0.0f;
	float m_fCurPercent = 0.0f;

	Vector2 m_vBlockSize;
	// Top-left corner of the block relative to the slider's position; what the glide moves.
	Vector2 m_vBlockPos;
	Vector2 m_vGrabPosition;
	float m_fPrevValue = 0.0f;
	float m_fKeyDelta = 0.1f;

	SliderChangeCallback m_sliderChangeCallback;
};
