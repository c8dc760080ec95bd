// The slider: a ball that runs along a curve from the head to the end, possibly back and forth
// (repeats), with ticks on the way. The head is hit like a circle; then a game key must stay held
// with the cursor inside the follow circle. Every tick, repeat and the end are judged as parts, and
// at the end the whole slider gets one judgement from the share of parts that were held.
//
//   RovaSlider.cpp      construction, the per-frame judging, the head, parts and end, reset
//   RovaSliderDraw.cpp  the values computed for drawing, the two drawing passes and the body mesh
#pragma once

#include <memory>
#include <vector>

#include "play/RovaHitObject.h"

class ConVar;
class RovaSliderCurve;
class VertexArrayObject;

class RovaSlider : public RovaHitObject {
public:
	struct SliderTick {
		float percent;  // along one span, 0..1
		bool finished;  // drawing only: no longer drawn
	};
	// One judged event on the way: a repeat (type 0) or a tick (type 1).
	struct SliderClick {
		long time;
		bool finished;
		bool successful;
		bool sliderend;  // the repeat happens at the end point of the path
		int type;
		int tickIndex;
	};

	RovaSlider(char curveType, int repeat, float pixelLength, std::vector<Vector2> points, std::vector<int> hitSounds,
	           const std::vector<float> &ticks, float sliderTime, float sliderTimeWithoutRepeats, long time, int sampleType, int comboNumber,
	           bool isEndOfCombo, int colorCounter, int colorOffset, RovaBeatmap *beatmap);
	~RovaSlider() override;

	void draw(Graphics *g) override;
	void draw2(Graphics *g) override;
	void update(long curPos) override;
	void updateStackPosition(float stackOffset) override;
	void miss(long curPos) override;
	int getCombo() override;
	bool isSlider() const override { return true; }
	Vector2 getRawPosAt(long pos) override;
	Vector2 getOriginalRawPosAt(long pos) override;
	Vector2 getAutoCursorPos(long curPos) override;
	void onClickEvent(std::vector<RovaBeatmap::Click> &clicks) override;
	void onReset(long curPos) override;
	// The repeats and ticks of the click list, in time order.
	std::vector<JudgedPoint> getJudgedPoints() const override;

	// Progress along the path at a time: the span count passed, folded into the current span
	// (forward on even spans, backward on odd ones) unless raw.
	float getT(long pos, bool raw);

	// ---- drawing (RovaSliderDraw.cpp) ----
	void drawBody(Graphics *g, float alpha, float from, float to);
	// Rebuilds the body mesh from the curve (in vertex space unless useRawCoords). Past the play's
	// vertex budget the slider keeps no mesh and its body is drawn the legacy way.
	void rebuildVertexBuffer(bool useRawCoords = false);
	void updateAnimations(long curPos);
	void drawStartCircle(Graphics *g);
	void drawEndCircle(Graphics *g, float t);

	// ---- state read by the beatmap, the HUD and tests ----
	RovaSliderCurve *getCurve() const { return m_curve.get(); }
	char getCurveType() const { return m_cCurveType; }
	int getRepeat() const { return m_iRepeat; }
	float getPixelLength() const { return m_fPixelLength; }
	float getSliderTime() const { return m_fSliderTime; }
	float getSliderTimeWithoutRepeats() const { return m_fSliderTimeWithoutRepeats; }
	const std::vector<Vector2> &getRawPoints() const { return m_points; }
	const std::vector<SliderTick> &getTicks() const { return m_ticks; }
	const std::vector<SliderClick> &getClicks() const { return m_clicks; }
	float getSlidePercent() const { return m_fSlidePercent; }
	float getActualSlidePercent() const { return m_fActualSlidePercent; }
	float getSliderSnakePercent() const { return m_fSliderSnakePercent; }
	float getReverseArrowAlpha() const { return m_fReverseArrowAlpha; }
	float getBodyAlpha() const { return m_fBodyAlpha; }
	Vector2 getCurPoint() const { return m_vCurPoint; }
	Vector2 getCurPointRaw() const { return m_vCurPointRaw; }
	RovaScore::HIT getStartResult() const { return m_startResult; }
	RovaScore::HIT getEndResult() const { return m_endResult; }
	bool isStartFinished() const { return m_bStartFinished; }
	bool isEndFinished() const { return m_bEndFinished; }
	bool isCursorInside() const { return m_bCursorInside; }
	bool isHeldTillEnd() const { return m_bHeldTillEnd; }
	int getFatFingerKey() const { return m_iFatFingerKey; }
	int getReverseArrowPos() const { return m_iReverseArrowPos; }
	int getCurRepeat() const { return m_iCurRepeat; }
	bool isInReverse() const { return m_bInReverse; }
	float getFollowCircleAnimationScale() const { return m_fFollowCircleAnimationScale; }
	float getFollowCircleAnimationAlpha() const { return m_fFollowCircleAnimationAlpha; }
	float getFollowCircleTickAnimationScale() const { return m_fFollowCircleTickAnimationScale; }
	VertexArrayObject *getVAO() const { return m_vao.get(); }
	// The rotation a reverse arrow at the end (or the head) is drawn with, in degrees.
	float getReverseArrowRotation(bool atEnd) const;

private:
	void onHit(RovaScore::HIT result, long delta, bool isEnd, float targetDelta = 0.0f, float targetAngle = 0.0f,
	           bool isEndResultFromStrictTrackingMod = false);
	void onRepeatHit(bool successful, bool sliderend);
	void onTickHit(bool successful, int tickIndex);
	void onSliderBreak();
	bool isClickHeldSlider() const;
	// Slider-break flash through the engine's epilepsy setting.
	void flash();
	// The ball position's pan for slider sounds, -0.4 (left) .. 0.4 (right).
	float getPan() const;
	void playEdgeHitSound();
	void setHoldingSlider(bool holding);
	void releaseVertexBuffer();
	void updateDrawingValues(long curPos);
	// The skin's and Hidden's drawing helpers (RovaSliderDraw.cpp).
	void drawReverseArrows(Graphics *g, float hittableDim);
	void drawHeadAndEndCircles(Graphics *g, float to);
	void drawSliderCircle(Graphics *g, bool start, Vector2 rawPos, long animStart, float approachScale, float alpha, float numberAlpha,
	                      bool drawNumber, float colorRGBMultiplier, float scale = 1.0f);

	std::unique_ptr<RovaSliderCurve> m_curve;
	char m_cCurveType;
	int m_iRepeat;
	float m_fPixelLength;
	std::vector<Vector2> m_points;
	std::vector<int> m_hitSounds;
	float m_fSliderTime;
	float m_fSliderTimeWithoutRepeats;
	std::vector<SliderTick> m_ticks;
	std::vector<SliderClick> m_clicks;

	float m_fSlidePercent = 0.0f;
	float m_fActualSlidePercent = 0.0f;
	float m_fSliderSnakePercent = 0.0f;
	float m_fReverseArrowAlpha = 0.0f;
	float m_fBodyAlpha = 0.0f;
	Vector2 m_vCurPoint;
	Vector2 m_vCurPointRaw;
	RovaScore::HIT m_startResult = RovaScore::HIT_NULL;
	RovaScore::HIT m_endResult = RovaScore::HIT_NULL;
	bool m_bStartFinished = false;
	float m_fStartHitAnimation = 0.0f;
	bool m_bEndFinished = false;
	float m_fEndHitAnimation = 0.0f;
	float m_fEndSliderBodyFadeAnimation = 0.0f;
	long m_iStrictTrackingModLastClickHeldTime = 0;
	int m_iFatFingerKey = 0;
	int m_iPrevSliderSlideSoundSampleSet = -1;
	bool m_bCursorLeft = true;
	bool m_bCursorInside = false;
	bool m_bHeldTillEnd = false;
	bool m_bHeldTillEndForLenienceHack = false;
	bool m_bHeldTillEndForLenienceHackCheck = false;
	float m_fFollowCircleTickAnimationScale = 0.0f;
	float m_fFollowCircleAnimationScale = 0.0f;
	float m_fFollowCircleAnimationAlpha = 0.0f;
	int m_iReverseArrowPos = 0;
	int m_iCurRepeat = 0;
	int m_iCurRepeatCounterForHitSounds = 0;
	bool m_bInReverse = false;
	bool m_bHideNumberAfterFirstRepeatHit = false;
	float m_fSliderBreakFlashEndTime = 0.0f;
	std::unique_ptr<VertexArrayObject> m_vao;
	// Vertices of m_vao counted against the play's budget.
	size_t m_iVAOVertexBudget = 0;
	bool m_bOverVertexBudget = false;
};
