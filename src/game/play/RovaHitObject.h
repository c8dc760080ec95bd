// The base of every playable object (circle, slider, spinner): its timing on the judging clock,
// the fade and approach values derived each frame, the one exit every judgement takes, and the
// two hit-result animations drawn over the object.
#pragma once

#include <cstdint>
#include <vector>

#include "Vectors.h"
#include "play/RovaBeatmap.h"
#include "play/RovaScore.h"

class Graphics;
class RovaSkin;

class RovaHitObject {
public:
	// One shown judgement: engine time of its start (-9999 empty), where, what and how early/late.
	struct HitResultAnim {
		float startTime = -9999.0f;
		Vector2 rawPos;
		RovaScore::HIT result = RovaScore::HIT_NULL;
		long delta = 0;
		bool addObjectDurationToSkinAnimTimeStart = false;
	};

	RovaHitObject(long time, int sampleType, int comboNumber, bool isEndOfCombo, int colorCounter, int colorOffset, RovaBeatmap *beatmap);
	virtual ~RovaHitObject() = default;
	RovaHitObject(const RovaHitObject &) = delete;
	RovaHitObject &operator=(const RovaHitObject &) = delete;

	// Drawn in two passes: every object's first pass below every second pass (approach circles
	// and hit results).
	virtual void draw(Graphics *g) { (void)g; }
	virtual void draw2(Graphics *g);
	// The per-frame timing against the judging clock; subclasses call it first.
	virtual void update(long curPos);
	virtual void updateStackPosition(float stackOffset) = 0;
	// Judges whatever is still open as missed.
	virtual void miss(long curPos) = 0;
	virtual int getCombo() { return 1; }
	virtual bool isCircle() const { return false; }
	virtual bool isSlider() const { return false; }
	virtual bool isSpinner() const { return false; }
	virtual Vector2 getRawPosAt(long pos) = 0;
	virtual Vector2 getOriginalRawPosAt(long pos) = 0;
	virtual Vector2 getAutoCursorPos(long curPos) = 0;
	// May judge the first queued click and remove it.
	virtual void onClickEvent(std::vector<RovaBeatmap::Click> &clicks) { (void)clicks; }
	// Back to the state at that position (restart, seek).
	virtual void onReset(long curPos);

	// A part judged between a slider's head and its end: a repeat or a tick, at its time.
	struct JudgedPoint {
		long time;
		bool isTick;
	};
	// The parts judged between the head and the end, in the object's own order (the drain
	// calculation walks them); none for circles and spinners.
	virtual std::vector<JudgedPoint> getJudgedPoints() const { return {}; }

	// Draws one hit-result sprite; animPercentInv runs from 1 (start) to 0 (end), hitDeltaRangePercent
	// is the delta as a fraction -1..1 of the 50 window.
	static void drawHitResult(Graphics *g, RovaSkin *skin, float hitcircleDiameter, float rawHitcircleDiameter, Vector2 pos,
	                          RovaScore::HIT result, float animPercentInv, float hitDeltaRangePercent);
	static void drawHitResult(Graphics *g, RovaBeatmap *beatmap, Vector2 pos, RovaScore::HIT result, float animPercentInv,
	                          float hitDeltaRangePercent);

	void setStack(int stack) { m_iStack = stack; }
	void setForceDrawApproachCircle(bool force) { m_bOverrideHDApproachCircle = force; }
	void setAutopilotDelta(long delta) { m_iAutopilotDelta = delta; }
	void setBlocked(bool blocked) { m_bBlocked = blocked; }
	void setComboNumber(int comboNumber) { m_iComboNumber = comboNumber; }
	void setIsEndOfCombo(bool isEndOfCombo) { m_bIsEndOfCombo = isEndOfCombo; }
	void setMisAimed(bool misAimed) { m_bMisAimed = misAimed; }

	long getTime() const { return m_iTime; }
	long getDuration() const { return m_iDuration; }
	long getEndTime() const { return m_iTime + m_iDuration; }
	int getStack() const { return m_iStack; }
	int getComboNumber() const { return m_iComboNumber; }
	int getColorCounter() const { return m_iColorCounter; }
	int getColorOffset() const { return m_iColorOffset; }
	bool isEndOfCombo() const { return m_bIsEndOfCombo; }
	bool isVisible() const { return m_bVisible; }
	bool isFinished() const { return m_bFinished; }
	bool isBlocked() const { return m_bBlocked; }
	bool isMisAimed() const { return m_bMisAimed; }
	bool hasForcedApproachCircle() const { return m_bOverrideHDApproachCircle; }
	long getApproachTime() const { return m_iApproachTime; }
	long getFadeInTime() const { return m_iFadeInTime; }
	long getDelta() const { return m_iDelta; }
	float getAlpha() const { return m_fAlpha; }
	float getAlphaWithoutHidden() const { return m_fAlphaWithoutHidden; }
	float getAlphaForApproachCircle() const { return m_fAlphaForApproachCircle; }
	float getApproachScale() const { return m_fApproachScale; }
	float getHittableDimBrightness() const { return m_fHittableDimRGBColorMultiplierPercent; }
	uint64_t getSortIndex() const { return m_iSortIndex; }
	long getAutopilotDelta() const { return m_iAutopilotDelta; }
	// The two hit-result slots; the last judgement of an object is in the one filled last.
	const HitResultAnim &getHitResultAnim(int slot) const { return m_hitResultAnims[slot & 1]; }

protected:
	// The only way a subclass reports a judgement.
	void addHitResult(RovaScore::HIT result, long delta, bool isEndOfCombo, Vector2 posRaw, float targetDelta = 0.0f,
	                  float targetAngle = 0.0f, bool ignoreOnHitErrorBar = false, bool ignoreCombo = false, bool ignoreHealth = false,
	                  bool addObjectDurationToSkinAnimTimeStart = false);
	void drawHitResultAnim(Graphics *g, const HitResultAnim &anim);

	RovaBeatmap *m_beatmap;
	bool m_bVisible = false;
	bool m_bFinished = false;
	long m_iTime;
	int m_iSampleType;
	int m_iComboNumber;
	bool m_bIsEndOfCombo;
	int m_iColorCounter;
	int m_iColorOffset;
	float m_fAlpha = 0.0f;
	float m_fAlphaWithoutHidden = 0.0f;
	float m_fAlphaForApproachCircle = 0.0f;
	float m_fApproachScale = 0.0f;
	float m_fHittableDimRGBColorMultiplierPercent = 1.0f;
	long m_iDelta = 0;
	long m_iApproachTime = 0;
	long m_iFadeInTime = 0;
	long m_iDuration = 0;
	int m_iStack = 0;
	bool m_bBlocked = false;
	bool m_bMisAimed = false;
	bool m_bOverrideHDApproachCircle = false;
	long m_iAutopilotDelta = 0;
	bool m_bUseFadeInTimeAsApproachTime = false;
	HitResultAnim m_hitResultAnims[2];
	uint64_t m_iSortIndex;
};
