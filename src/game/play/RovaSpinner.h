// The spinner: turned by circling the cursor around the playfield's centre with a game key held,
// from its time to its end time. The turned angle is smoothed through a ring buffer; every full
// rotation is worth points and health, those beyond the requirement are bonus rotations, and at
// the end the share of the required rotations reached decides the judgement. Auto-play, Relax and
// Spun Out turn it for the player.
#pragma once

#include <vector>

#include "play/RovaHitObject.h"

class RovaSpinner : public RovaHitObject {
public:
	RovaSpinner(int x, int y, long time, int sampleType, bool isEndOfCombo, long endTime, RovaBeatmap *beatmap);
	~RovaSpinner() override;

	void draw(Graphics *g) override;
	void update(long curPos) override;
	void updateStackPosition(float stackOffset) override { (void)stackOffset; }
	void miss(long curPos) override { (void)curPos; }
	bool isSpinner() const override { return true; }
	Vector2 getRawPosAt(long pos) override { (void)pos; return m_vRawPos; }
	Vector2 getOriginalRawPosAt(long pos) override { (void)pos; return m_vOriginalRawPos; }
	Vector2 getAutoCursorPos(long curPos) override;
	void onClickEvent(std::vector<RovaBeatmap::Click> &clicks) override;
	void onReset(long curPos) override;

	// One smoothed step of rotation, in radians: counts completed turns and drives the spin sound.
	void rotate(float radians);

	// The length of the ring buffer for a spinner of that many ms: 12 up to 2 s, one more per
	// 83 ms, 48 from 5 s on.
	static int getSampleCountForDuration(long durationMS);

	int getSampleCount() const { return static_cast<int>(m_samples.size()); }
	float getRPM() const { return m_fRPM; }
	float getPercent() const { return m_fPercent; }
	float getMaxRotations() const { return m_fMaxRotations; }
	// Degrees: signed for drawing, absolute for counting.
	float getDrawRotation() const { return m_fDrawRotation; }
	float getTotalRotation() const { return m_fTotalRotation; }
	float getLastAngle() const { return m_fLastAngle; }
	float getRemainingFraction() const { return m_fRemainingFraction; }
	bool isClickedOnce() const { return m_bClickedOnce; }

private:
	// The judgement at the end, from the share of required rotations.
	void onHit();
	void stopSpinSound();
	void updateSpinSoundFrequency();

	Vector2 m_vRawPos;
	Vector2 m_vOriginalRawPos;
	bool m_bClickedOnce = false;
	float m_fRemainingFraction = 0.0f;
	float m_fDrawRotation = 0.0f;
	float m_fTotalRotation = 0.0f;
	float m_fMaxRotations = -1.0f;
	float m_fPendingTime = 0.0f;
	float m_fRotationSum = 0.0f;
	std::vector<float> m_samples;
	int m_iSampleIndex = 0;
	float m_fPendingRotation = 0.0f;
	float m_fRPM = 0.0f;
	float m_fLastAngle = 0.0f;
	float m_fPercent = 0.0f;
};
