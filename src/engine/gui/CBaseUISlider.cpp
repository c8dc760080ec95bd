// The slider: value and block placement, the drag, wheel and arrow keys, the glide and drawing.
#include "gui/CBaseUISlider.h"

#include <cmath>
#include <cstdlib>

#include "AnimationHandler.h"
#include "Engine.h"
#include "Graphics.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Mouse.h"
#include "Rect.h"

namespace {

// Toolkit geometry is float; drawing truncates toward zero.
int toInt(float value) { return static_cast<int>(value); }

float clampPercent(float percent) {
	if (percent < 0.0f) return 0.0f;
	if (percent > 1.0f) return 1.0f;
	return percent;
}

Mouse *engineMouse() { return engine != nullptr ? engine->getMouse() : nullptr; }

// A new place for one coordinate of the block: a glide of the given length, or at once.
void moveBlock(float *coordinate, float target, bool animate, float duration) {
	if (animate && anim != nullptr)
		anim->moveQuadOut(coordinate, target, duration, 0.0f, true);
	else
		*coordinate = target;
}

bool isAnimating(const float *coordinate) { return anim != nullptr && anim->isAnimating(coordinate); }

}  // namespace

CBaseUISlider::CBaseUISlider(float xPos, float yPos, float xSize, float ySize, EngineString name)
    : CBaseUIElement(xPos, yPos, xSize, ySize, std::move(name)) {
	m_bGrabsClicks = true;
	m_bHorizontal = xSize > ySize;
	const float m = xSize < ySize ? xSize : ySize;
	m_vBlockSize = Vector2(m, m);
	setValue(0.0f, false, true);
}

CBaseUISlider::~CBaseUISlider() {
	if (anim != nullptr) {
		anim->deleteExistingAnimation(&m_vBlockPos.x);
		anim->deleteExistingAnimation(&m_vBlockPos.y);
	}
}

// ---- value --------------------------------------------------------------------------------------

float CBaseUISlider::clampValue(float value) const {
	if (value < m_fMinValue) return m_fMinValue;
	if (value > m_fMaxValue) return m_fMaxValue;
	return value; // a NaN stays NaN
}

float CBaseUISlider::percentOf(float value) const {
	const float range = std::fabs(m_fMaxValue - m_fMinValue);
	// Equal bounds leave no range to divide by: such a slider sits at its start.
	if (range == 0.0f) return 0.0f;
	return clampPercent((value - m_fMinValue) / range);
}

float CBaseUISlider::percentOnTrack(float blockPos, float range) {
	// A block as long as the track (or longer) leaves it no room: it always sits at the start.
	if (!(range > 0.0f)) return 0.0f;
	return clampPercent(std::round(blockPos) / range);
}

float CBaseUISlider::getPercent() const { return percentOf(m_fCurValue); }

CBaseUISlider *CBaseUISlider::setBounds(float minValue, float maxValue) {
	m_fMinValue = minValue;
	m_fMaxValue = maxValue;
	m_fKeyDelta = (maxValue - minValue) / 10.0f;
	return this;
}

CBaseUISlider *CBaseUISlider::setValue(float value, bool animate, bool fireChangeCallback) {
	// The comparison uses the value as passed: a clamped value that stays the same still counts.
	bool callbackDue = false;
	if (value != m_fCurValue) {
		m_bHasChanged = true;
		callbackDue = fireChangeCallback;
	}

	m_fCurValue = clampValue(value);
	const float percent = getPercent();

	if (m_bHorizontal)
		moveBlock(&m_vBlockPos.x, (m_vSize.x - m_vBlockSize.x) * percent, animate, 0.2f);
	else
		moveBlock(&m_vBlockPos.y, (m_vSize.y - m_vBlockSize.y) * (1.0f - percent), animate, 0.2f);

	if (callbackDue) this->fireChangeCallback();
	centerBlock();
	return this;
}

CBaseUISlider *CBaseUISlider::setInitialValue(float value) {
	m_fCurValue = clampValue(value);
	// The maximum is the far end even when the bounds are equal.
	const float percent = m_fCurValue == m_fMaxValue ? 1.0f : getPercent();
	if (m_bHorizontal) {
		m_vBlockPos.x = (m_vSize.x - m_vBlockSize.x) * percent;
		m_vBlockPos.y = m_vSize.y / 2.0f - m_vBlockSize.y / 2.0f;
	} else {
		m_vBlockPos.y = (m_vSize.y - m_vBlockSize.y) * (1.0f - percent);
		m_vBlockPos.x = m_vSize.x / 2.0f - m_vBlockSize.x / 2.0f;
	}
	return this;
}

CBaseUISlider *CBaseUISlider::setBlockSize(float xSize, float ySize) {
	m_vBlockSize = Vector2(xSize, ySize);
	return this;
}

CBaseUISlider *CBaseUISlider::setOrientation(bool horizontal) {
	m_bHorizontal = horizontal;
	onResized();
	return this;
}

bool CBaseUISlider::hasChanged() {
	// A horizontal glide counts as a change in every frame it runs.
	if (isAnimating(&m_vBlockPos.x)) return true;
	const bool changed = m_bHasChanged;
	m_bHasChanged = false;
	return changed;
}

void CBaseUISlider::fireChangeCallback() { m_sliderChangeCallback(this); }

void CBaseUISlider::centerBlock() {
	if (m_bHorizontal)
		m_vBlockPos.y = m_vSize.y / 2.0f - m_vBlockSize.y / 2.0f;
	else
		m_vBlockPos.x = m_vSize.x / 2.0f - m_vBlockSize.x / 2.0f;
}

void CBaseUISlider::onResized() {
	bool callbackDue = false;
	if (std::isnan(m_fCurValue)) {
		m_bHasChanged = true;
		callbackDue = true;
	}
	m_fCurValue = clampValue(m_fCurValue);

	const float percent = getPercent();
	if (m_bHorizontal)
		m_vBlockPos.x = (m_vSize.x - m_vBlockSize.x) * percent;
	else
		m_vBlockPos.y = (m_vSize.y - m_vBlockSize.y) * (1.0f - percent);

	if (callbackDue) fireChangeCallback();
	centerBlock();
}

// ---- mouse and keys -----------------------------------------------------------------------------

void CBaseUISlider::onMouseDownInside() {
	m_fPrevValue = m_fCurValue;

	Mouse *mouse = engineMouse();
	const Vector2 mousePos = mouse != nullptr ? mouse->getPos() : Vector2();
	const Rect block(m_vPos + m_vBlockPos, m_vBlockSize);
	if (block.contains(mousePos))
		m_vGrabPosition = mousePos - m_vBlockPos; // drag the block by the mouse's movement
	else
		m_vGrabPosition = m_vPos + m_vBlockSize / 2.0f; // the block's centre jumps under the mouse

	m_bBusy = true;
}

void CBaseUISlider::onMouseUp() {
	m_bBusy = false;
	if (m_fCurValue != m_fPrevValue) fireChangeCallback();
}

void CBaseUISlider::onKeyDown(KeyboardEvent &e) {
	if (!m_bVisible || !isMouseInside()) return;

	if (e == KEY_LEFT) {
		setValue(m_fCurValue - m_fKeyDelta, false, true);
		e.consume();
	} else if (e == KEY_RIGHT) {
		setValue(m_fCurValue + m_fKeyDelta, false, true);
		e.consume();
	}
}

void CBaseUISlider::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	CBaseUIElement::update(propagateClicks);

	Mouse *mouse = engineMouse();

	// The drag: the block follows the mouse, the value follows the block.
	if (m_bActive) {
		const Vector2 mousePos = mouse != nullptr ? mouse->getPos() : Vector2();
		float percent;
		if (m_bHorizontal) {
			const float range = m_vSize.x - m_vBlockSize.x;
			float target = mousePos.x - m_vGrabPosition.x;
			if (target > range) target = range;
			if (target < 0.0f) target = 0.0f;
			moveBlock(&m_vBlockPos.x, target, m_bAnimated, 0.1f);
			// With the glide this reads the block's current, still moving place.
			percent = percentOnTrack(m_vBlockPos.x, range);
		} else {
			const float range = m_vSize.y - m_vBlockSize.y;
			float target = mousePos.y - m_vGrabPosition.y;
			if (target > range) target = range;
			if (target < 0.0f) target = 0.0f;
			moveBlock(&m_vBlockPos.y, target, m_bAnimated, 0.1f);
			percent = 1.0f - percentOnTrack(m_vBlockPos.y, range);
		}

		m_fCurPercent = percent;
		const float value = valueAt(percent);
		if (!m_bAnimated || m_bLiveUpdate)
			setValue(value, false, true);
		else
			m_fCurValue = value; // the callback comes at the release
		m_bHasChanged = true;
		return;
	}

	// The wheel over the slider: one step per notch, but a small burst still counts as one.
	const int wheel = mouse != nullptr ? mouse->getWheelDeltaVertical() : 0;
	if (m_bMouseInside && m_bAllowMouseWheel && wheel != 0) {
		const int magnitude = std::abs(wheel);
		const int steps = magnitude < 240 ? 1 : magnitude / 120;
		const float delta = m_fKeyDelta * static_cast<float>(steps);
		setValue(wheel > 0 ? m_fCurValue + delta : m_fCurValue - delta, m_bAnimated, true);
	}
	if (m_bActive) return;

	// During a glide the value follows the block, so the block drawn from the value glides too.
	if (isAnimating(&m_vBlockPos.x)) {
		m_fCurPercent = percentOnTrack(m_vBlockPos.x, m_vSize.x - m_vBlockSize.x);
		const float value = valueAt(m_fCurPercent);
		if (m_bLiveUpdate)
			setValue(value, false, true);
		else
			m_fCurValue = value;
	}
	if (isAnimating(&m_vBlockPos.y)) {
		m_fCurPercent = 1.0f - percentOnTrack(m_vBlockPos.y, m_vSize.y - m_vBlockSize.y);
		const float value = valueAt(m_fCurPercent);
		if (m_bLiveUpdate)
			setValue(value, false, true);
		else
			m_fCurValue = value;
	}
}

// ---- drawing ------------------------------------------------------------------------------------

void CBaseUISlider::draw(Graphics *g) {
	if (!m_bVisible) return;

	const float x = m_vPos.x;
	const float y = m_vPos.y;
	const float w = m_vSize.x;
	const float h = m_vSize.y;

	if (m_bDrawBackground) {
		g->setColor(m_backgroundColor);
		g->fillRect(toInt(x), toInt(y), toInt(w), toInt(h + 1));
	}

	g->setColor(m_frameColor);
	if (m_bDrawFrame) g->drawRect(toInt(x), toInt(y), toInt(w), toInt(h + 1));

	// The track line, also without the frame.
	if (m_bHorizontal) {
		const int lineY = toInt(y + h / 2.0f + 1.0f);
		g->drawLine(toInt(x + (m_vBlockSize.x - 1.0f) / 2.0f + 1.0f), lineY, toInt(x + w - (m_vBlockSize.x - 1.0f) / 2.0f),
		            lineY);
	} else {
		const int lineX = toInt(x + w / 2.0f);
		g->drawLine(lineX, toInt(y + m_vBlockSize.y / 2.0f), lineX, toInt(y + h - m_vBlockSize.y / 2.0f));
	}

	drawBlock(g);
}

void CBaseUISlider::drawBlock(Graphics *g) {
	// Placed from the value, not from the (possibly still gliding) block position.
	const float percent = getPercent();
	float left, top;
	if (m_bHorizontal) {
		left = m_vPos.x + (m_vSize.x - m_vBlockSize.x) * percent;
		top = m_vPos.y + m_vSize.y / 2.0f - m_vBlockSize.y / 2.0f;
	} else {
		left = m_vPos.x + m_vSize.x / 2.0f - m_vBlockSize.x / 2.0f;
		top = m_vPos.y + (m_vSize.y - m_vBlockSize.y) * (1.0f - percent);
	}
	const float centerY = top + m_vBlockSize.y / 2.0f;
	const float right = left + m_vBlockSize.x + 1.0f;
	const float bottom = centerY + m_vBlockSize.y / 2.0f + 1.0f;

	// White fading to light grey in the upper half, grey brightening to white in the lower.
	g->drawQuad(Vector2(left, top), Vector2(right, top), Vector2(right, centerY + 2.0f), Vector2(left, centerY + 2.0f),
	            0xffffffff, 0xffffffff, 0xfff1f1f1, 0xfff1f1f1);
	g->drawQuad(Vector2(left, centerY + 1.0f), Vector2(right, centerY + 1.0f), Vector2(right, bottom),
	            Vector2(left, bottom), 0xffe1e1e1, 0xffe1e1e1, 0xffffffff, 0xffffffff);
}
