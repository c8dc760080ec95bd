// The hit circle: judged by one click inside its radius (or by auto-play and Relax), missed once
// its 50 window has passed, drawn as the skin's circle in its combo colour with overlay, number
// and approach circle. Its static drawing functions draw every circle-like picture of the game.
#pragma once

#include "Color.h"
#include "play/RovaHitObject.h"

class Image;
class RovaSkin;
class RovaSkinImage;

class RovaCircle : public RovaHitObject {
public:
	RovaCircle(int x, int y, long time, int sampleType, int comboNumber, bool isEndOfCombo, int colorCounter, int colorOffset,
	           RovaBeatmap *beatmap);
	~RovaCircle() override;

	void draw(Graphics *g) override;
	void draw2(Graphics *g) override;
	void update(long curPos) override;
	void updateStackPosition(float stackOffset) override;
	void miss(long curPos) override;
	bool isCircle() const override { return true; }
	Vector2 getRawPosAt(long pos) override { (void)pos; return m_vRawPos; }
	Vector2 getOriginalRawPosAt(long pos) override { (void)pos; return m_vOriginalRawPos; }
	Vector2 getAutoCursorPos(long curPos) override;
	void onClickEvent(std::vector<RovaBeatmap::Click> &clicks) override;
	void onReset(long curPos) override;

	bool isWaiting() const { return m_bWaiting; }
	float getShakeEndTime() const { return m_fShakeAnimation; }
	float getHitAnimation() const { return m_fHitAnimation; }

	// ---- drawing shared by every circle-like picture ----
	static void drawCircle(Graphics *g, RovaSkin *skin, Vector2 pos, float hitcircleDiameter, float numberScale, float overlapScale,
	                       int number, int colorCounter, int colorOffset, float colorRGBMultiplier, float alpha, float numberAlpha,
	                       bool drawNumber = true, const RovaBeatmap *colorSource = nullptr);
	static void drawCircle(Graphics *g, RovaSkin *skin, Vector2 pos, float hitcircleDiameter, Color color, float alpha = 1.0f);
	// Slider heads and ends: the skin's slider start / end circle with its overlay (the plain circle
	// when the skin has no such image). The end circle never draws a number, and nothing at all
	// while rova_slider_draw_endcircle is off.
	static void drawSliderStartCircle(Graphics *g, RovaSkin *skin, Vector2 pos, float hitcircleDiameter, float numberScale, float overlapScale,
	                                  int number, int colorCounter, int colorOffset, float colorRGBMultiplier, float alpha, float numberAlpha,
	                                  bool drawNumber = true, const RovaBeatmap *colorSource = nullptr);
	static void drawSliderStartCircle(Graphics *g, RovaBeatmap *beatmap, Vector2 rawPos, int number, int colorCounter, int colorOffset,
	                                  float colorRGBMultiplier, float approachScale, float alpha, float numberAlpha, bool drawNumber = true,
	                                  float scale = 1.0f);
	static void drawSliderEndCircle(Graphics *g, RovaSkin *skin, Vector2 pos, float hitcircleDiameter, float numberScale, float overlapScale,
	                                int number, int colorCounter, int colorOffset, float colorRGBMultiplier, float alpha, float numberAlpha,
	                                bool drawNumber = false, const RovaBeatmap *colorSource = nullptr);
	static void drawSliderEndCircle(Graphics *g, RovaBeatmap *beatmap, Vector2 rawPos, int number, int colorCounter, int colorOffset,
	                                float colorRGBMultiplier, float approachScale, float alpha, float numberAlpha, bool drawNumber = false,
	                                float scale = 1.0f);
	static void drawApproachCircle(Graphics *g, RovaSkin *skin, Vector2 pos, Color comboColor, float hitcircleDiameter,
	                               float approachScale, float alpha, bool modHidden, bool overrideHDApproachCircle);
	static void drawApproachCircle(Graphics *g, RovaBeatmap *beatmap, Vector2 rawPos, int number, int colorCounter, int colorOffset,
	                               float colorRGBMultiplier, float approachScale, float alpha, bool overrideHDApproachCircle = false);
	static void drawHitCircle(Graphics *g, Image *image, Vector2 pos, Color color, float scale, float alpha);
	static void drawHitCircleOverlay(Graphics *g, RovaSkinImage *overlay, Vector2 pos, float scale, float alpha, float colorRGBMultiplier);
	static void drawHitCircleNumber(Graphics *g, RovaSkin *skin, float numberScale, float overlapScale, Vector2 pos, int number,
	                                float numberAlpha);
	// The centres of a number's digit images, relative to the number's centre, for the digit
	// widths given (most significant first).
	static std::vector<float> layoutNumberDigits(const std::vector<float> &widths, float numberScale, float overlap, float overlapScale);

private:
	static void drawSliderCircle(Graphics *g, RovaSkin *skin, bool start, Vector2 pos, float hitcircleDiameter, float numberScale,
	                             float overlapScale, int number, int colorCounter, int colorOffset, float colorRGBMultiplier, float alpha,
	                             float numberAlpha, bool drawNumber, const RovaBeatmap *colorSource);
	void onHit(RovaScore::HIT result, long delta, float targetDelta = 0.0f, float targetAngle = 0.0f);

	Vector2 m_vRawPos;
	Vector2 m_vOriginalRawPos;
	bool m_bWaiting = false;
	float m_fHitAnimation = 0.0f;
	float m_fShakeAnimation = 0.0f;
};
