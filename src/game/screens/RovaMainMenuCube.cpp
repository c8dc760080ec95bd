// The main menu's logo cube: its idle animations (a 3D turn, or a tilt toward the mouse), the
// press tilt, the friend, the beat pulse and its drawing.
#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "Rova.h"
#include "audio/SoundEngine.h"
#include "online/ParloSession.h"
#include "play/skin/RovaSkin.h"
#include "renderer/RenderTarget.h"
#include "renderer/VertexArrayObject.h"
#include "resources/KlFont.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaMainMenuSliderText.h"

// Turns timers, mouse position and beat into a few shared floats, then draws the cube from them.
// m_fMainMenuAnim runs from 0 to 1 while a motion is in progress, and m_fMainMenuAnim1 to 3 hold
// the rotation about X, Y and Z in whole turns. animateCube, onCubePressed and updateCube write
// these values through the animation handler; drawCube reads them and multiplies by 360.
// updateCube also derives the friend's alpha from the idle timer, and that one value blends the
// colours, fades the text and scales the bounce. The Pulse from beatPulse is passed down from
// drawCube to the face content, subtitle and friend.
extern ConVar rova_main_menu_use_slider_text;
extern ConVar rova_main_menu_slider_text_alpha;
extern ConVar rova_main_menu_slider_text_scale;
extern ConVar rova_main_menu_slider_text_offset_x;
extern ConVar rova_main_menu_slider_text_offset_y;
extern ConVar rova_main_menu_alpha;
extern ConVar rova_main_menu_friend;

namespace {

constexpr const char *TITLE_TEXT = "Velto";
constexpr const char *SUBTITLE_TEXT = "Multiplayer Client";

float now() { return static_cast<float>(engine->getTime()); }

// Takes alpha first. Channels are truncated and clamped, so 0.768 gives 195 and a value above 1
// stays at 255 instead of wrapping.
Color colorFromFloats(float a, float r, float g, float b) {
	auto ch = [](float v) { return std::clamp(static_cast<int>(v * 255.0f), 0, 255); };
	return COLOR(ch(a), ch(r), ch(g), ch(b));
}

}  // namespace

bool RovaMainMenu::hasSliderText() const { return m_sliderText != nullptr && m_sliderText->size() > 0; }

// ---- animations ----------------------------------------------------------------------------------------

void RovaMainMenu::animateCube() {
	m_bMainMenuAnimRunning = true;
	// One roll in four gives kind 1, the lean that updateCube steers; the rest give kind 0, the
	// free turn set up below.
	m_iMainMenuAnimKind = m_random.roll15() % 4 == 1 ? 1 : 0;

	// Each new animation rolls a 1 in 24 chance until the friend is unlocked. Unlocking shows
	// nothing yet: updateCube makes it active when a later idle interval runs out.
	if (!m_bMainMenuFriendUnlocked && rova_main_menu_friend.getBool() && engine->getEnvironment()->getOS() == 1)
		m_bMainMenuFriendUnlocked = m_random.roll15() % 24 == 1;

	m_fMainMenuAnim = 0.0f;
	m_fMainMenuAnim1 = 0.0f;
	m_fMainMenuAnim2 = 0.0f;

	// Each axis ends on a whole turn, 1 or -1, so the cube looks the same at the end as at rest
	// and can go back to the flat drawing without a jump. The third axis starts at 1: with target
	// 1 it does not roll, with target -1 it rolls through two turns.
	if (m_iMainMenuAnimKind == 0) {
		m_fMainMenuAnim3 = 1.0f;
		m_fMainMenuAnim1Target = m_random.roll15() % 2 == 1 ? 1.0f : -1.0f;
		m_fMainMenuAnim2Target = m_random.roll15() % 2 == 1 ? 1.0f : -1.0f;
		m_fMainMenuAnim3Target = m_random.roll15() % 2 == 1 ? 1.0f : -1.0f;
		const float r1 = static_cast<float>(m_random.roll15()) / 32767.0f * 3.5f;
		const float r2 = static_cast<float>(m_random.roll15()) / 32767.0f * 3.5f;
		const float r3 = static_cast<float>(m_random.roll15()) / 32767.0f * 3.5f;
		// Each axis takes 1.5 to 5 seconds. The overall value gets the longest of the three,
		// because drawCube leaves the 3D scene once it reaches 1; a shorter time would cut off an
		// axis still turning.
		anim->moveQuadOut(&m_fMainMenuAnim, 1.0f, std::max({r1, r2, r3}) + 1.5f);
		anim->moveQuadOut(&m_fMainMenuAnim1, m_fMainMenuAnim1Target, r1 + 1.5f);
		anim->moveQuadOut(&m_fMainMenuAnim2, m_fMainMenuAnim2Target, r2 + 1.5f);
		anim->moveQuadOut(&m_fMainMenuAnim3, m_fMainMenuAnim3Target, r3 + 1.5f);
	} else {
		m_fMainMenuAnim3 = 0.0f;
		// The axes start and aim at zero, since updateCube sets their moves each frame for this
		// kind. Zero targets also let finishCubeAnimation level the cube.
		m_fMainMenuAnim1Target = m_fMainMenuAnim2Target = m_fMainMenuAnim3Target = 0.0f;
		anim->moveQuadOut(&m_fMainMenuAnim, 1.0f, 5.0f);
	}
}

// Hurries a running animation to its end instead of stopping it halfway. The flag is cleared even
// when the animation has already run out, so that a later press can get the press tilt.
void RovaMainMenu::finishCubeAnimation() {
	m_bMainMenuAnimRunning = false;
	if (!anim->isAnimating(&m_fMainMenuAnim)) return;
	anim->moveQuadOut(&m_fMainMenuAnim, 1.0f, 0.25f, true);
	anim->moveQuadOut(&m_fMainMenuAnim1, m_fMainMenuAnim1Target, 0.25f, true);
	// Once the axis has reached its whole turn, a move of zero length resets it to 0 after the
	// same 0.25 seconds. Both values look alike, so the reset can't be seen, and the next motion
	// starts from zero.
	anim->moveQuadOut(&m_fMainMenuAnim1, 0.0f, 0.0f, 0.25f);
	anim->moveQuadOut(&m_fMainMenuAnim2, m_fMainMenuAnim2Target, 0.25f, true);
	anim->moveQuadOut(&m_fMainMenuAnim2, 0.0f, 0.0f, 0.25f);
	anim->moveQuadOut(&m_fMainMenuAnim3, m_fMainMenuAnim3Target, 0.1f, true);
	anim->moveQuadOut(&m_fMainMenuAnim3, 0.0f, 0.0f, 0.1f);
}

void RovaMainMenu::onCubePressed() {
	RovaSkin *skin = m_rova->getSkin();
	if (skin != nullptr && skin->menuHit != nullptr) engine->getSound()->play(skin->menuHit, 0.0f, 1.0f);

	// A quick squeeze: down to the plain size within 0.06 seconds, then back out to 12 percent
	// extra. The second move waits 0.07 seconds so that it starts after the first has ended.
	anim->moveQuadInOut(&m_fSizeAddAnim, 0.0f, 0.06f, 0.0f, false);
	anim->moveQuadInOut(&m_fSizeAddAnim, 0.12f, 0.06f, 0.07f, false);

	if (m_bMenuElementsVisible) {
		clearFriend();
		if (isPrimaryInstance()) m_rova->toggleSongBrowser();
	} else {
		setMenuElementsVisible(true, true);
	}

	// A press during an idle animation only hurries that animation on; the press tilt below would
	// fight over the same three axis values.
	if (m_bMainMenuAnimRunning) {
		finishCubeAnimation();
		return;
	}

	// The press tilt: the cube leans toward where it was clicked.
	m_bMainMenuAnimRunning = false;
	// Just above zero, so that drawCube opens the 3D scene at once. The 0.55 seconds match the
	// tilt itself, 0.15 out and 0.4 back.
	m_fMainMenuAnim = 0.001f;
	anim->moveQuadOut(&m_fMainMenuAnim, 1.0f, 0.55f, true);

	const Vector2 pos = m_mainButton->getPos();
	const Vector2 size = m_mainButton->getSize();
	const Vector2 mouse = engine->getMouse()->getPos();
	// The distance from the mouse to the centre is held to half the button, so the ratios below
	// stay within -0.5 and 0.5. A click on the top edge gives nx = 0.5 and a target of 0.075
	// turns, which is 27 degrees about X.
	const float dx = std::clamp(pos.x + size.x / 2.0f - mouse.x, -size.x / 2.0f, size.x / 2.0f);
	const float dy = std::clamp(pos.y + size.y / 2.0f - mouse.y, -size.y / 2.0f, size.y / 2.0f);
	const float nx = size.y > 0.0f ? dy / size.y : 0.0f;
	const float ny = size.x > 0.0f ? dx / size.x : 0.0f;

	// A value left over from an earlier turn, such as 1 or -1, is reset first; otherwise the lean
	// would unwind a whole turn. A value still moving is kept so the cube doesn't jump.
	if (!anim->isAnimating(&m_fMainMenuAnim1)) m_fMainMenuAnim1 = 0.0f;
	anim->moveQuadOut(&m_fMainMenuAnim1, nx * 0.15f, 0.15f, true);
	anim->moveQuadOut(&m_fMainMenuAnim1, 0.0f, 0.4f, 0.15f);
	if (!anim->isAnimating(&m_fMainMenuAnim2)) m_fMainMenuAnim2 = 0.0f;
	anim->moveQuadOut(&m_fMainMenuAnim2, ny * -0.15f, 0.15f, true);
	anim->moveQuadOut(&m_fMainMenuAnim2, 0.0f, 0.4f, 0.15f);
	if (!anim->isAnimating(&m_fMainMenuAnim3)) m_fMainMenuAnim3 = 0.0f;
	anim->moveQuadOut(&m_fMainMenuAnim3, 0.0f, 0.15f, true);
}

void RovaMainMenu::onMiddleChange(bool down) {
	// Works only while the menu elements are hidden and the cube is at rest. With shift held, the
	// friend skips its unlock roll and its fade.
	if (!m_bVisible || !down || anim->isAnimating(&m_fMainMenuAnim) || m_bMenuElementsVisible) return;
	if (engine->getKeyboard()->isShiftDown()) {
		m_bMainMenuFriendForced = true;
		m_bMainMenuFriendUnlocked = true;
		m_bMainMenuFriendActive = true;
	}
	animateCube();
	m_fMainMenuAnimDuration = 15.0f;
	m_fMainMenuAnimTime = now() + m_fMainMenuAnimDuration;
}

void RovaMainMenu::updateCube() {
	// Restarting the timer on every update keeps idle animations from starting while the menu is
	// open. It also holds the remaining share at 1, so a friend that is not forced stays
	// invisible.
	if (m_bMenuElementsVisible) {
		m_fMainMenuAnimDuration = 15.0f;
		m_fMainMenuAnimTime = now() + m_fMainMenuAnimDuration;
	}

	if (now() > m_fMainMenuAnimTime) {
		// The order of these two checks spreads the friend over intervals: the first expiry after
		// unlocking makes it active, so it fades in, and the next one forces it to full alpha.
		// Swapped, it would be forced at once and never fade.
		if (m_bMainMenuFriendActive) m_bMainMenuFriendForced = true;
		if (m_bMainMenuFriendUnlocked) m_bMainMenuFriendActive = true;
		m_fMainMenuAnimDuration = 10.0f + static_cast<float>(m_random.roll15()) / 32767.0f * 5.0f;
		m_fMainMenuAnimTime = now() + m_fMainMenuAnimDuration;
		animateCube();
	}

	const Vector2 pos = m_mainButton->getPos();
	const Vector2 size = m_mainButton->getSize();
	const Vector2 mouse = engine->getMouse()->getPos();
	const float sw = engine->getScreenWidth();
	const float sh = engine->getScreenHeight();
	// Centre minus mouse as a share of the screen, from -0.5 to 0.5, positive when the mouse is
	// left of the cube or above it. A screen size of zero gives 0 instead of a division by zero.
	const float towardX = sw > 0.0f ? std::clamp(pos.x + size.x / 2.0f - mouse.x, -sw / 2.0f, sw / 2.0f) / sw : 0.0f;
	const float towardY = sh > 0.0f ? std::clamp(pos.y + size.y / 2.0f - mouse.y, -sh / 2.0f, sh / 2.0f) / sh : 0.0f;

	if (m_bMainMenuAnimRunning && m_iMainMenuAnimKind == 1 && anim->isAnimating(&m_fMainMenuAnim)) {
		// Leans toward the mouse and lets go over the last tenth of the animation.
		const float e = std::clamp((1.0f - m_fMainMenuAnim - 0.075f) / 0.025f, 0.0f, 1.0f);
		anim->moveQuadOut(&m_fMainMenuAnim1, e * towardY * 0.15f, 0.15f, true);
		anim->moveQuadOut(&m_fMainMenuAnim2, e * towardX * -0.15f, 0.15f, true);
		anim->moveQuadOut(&m_fMainMenuAnim3, 0.0f, 0.15f, true);
	}

	// The friend fades in over the second half of each idle interval.
	if (m_fMainMenuAnimDuration > 0.0f) {
		// The share of the interval still left. With 3 of 12 seconds to go it is 0.25, which gives
		// an alpha of (0.75 - 0.5) * 2 = 0.5.
		const float l = (m_fMainMenuAnimTime - now()) / m_fMainMenuAnimDuration;
		m_fMainMenuFriendAlpha = l < 0.0f ? 1.0f : l > 1.0f ? 0.0f : std::clamp((1.0f - l - 0.5f) * 2.0f, 0.0f, 1.0f);
	} else {
		m_fMainMenuFriendAlpha = 1.0f;
	}
	// Active is tested after forced and so has the last word: a friend that is not active stays
	// hidden even when forced.
	if (m_bMainMenuFriendForced) m_fMainMenuFriendAlpha = 1.0f;
	if (!m_bMainMenuFriendActive) m_fMainMenuFriendAlpha = 0.0f;

	// At most 0.05, which drawFriend multiplies by the cube's width: on a 400 pixel cube the eyes
	// move by up to 20 pixels. The short move smooths out mouse jumps.
	anim->moveLinear(&m_fMainMenuFriendEyeFollowX, towardX * 0.1f, 0.25f, true);
	anim->moveLinear(&m_fMainMenuFriendEyeFollowY, towardY * 0.1f, 0.25f, true);
}

// ---- beat pulse ----------------------------------------------------------------------------------------

RovaMainMenu::Pulse RovaMainMenu::beatPulse(long timeMS, int32_t timingOffset, float beatLengthBase) {
	Pulse p;
	const long t = timeMS - timingOffset;
	const auto B = static_cast<long>(beatLengthBase);
	// Both tests are needed: a beat length below one millisecond isn't zero but truncates to B =
	// 0, and the remainder and division would divide by zero.
	if (beatLengthBase != 0.0f && B > 0) {
		p.pulse = static_cast<float>(t % B) / beatLengthBase;
		// The count changes in the middle of a beat, not on it. With B = 500, time 1249 gives 1
		// and time 1250 gives 2. drawCube picks the swing's side from this count, and its swing is
		// zero at that moment, so changing sides makes no jump.
		p.beatIndex = (t - B / 2) / B;
	} else {
		p.pulse = 0.0f;
		p.beatIndex = t;
	}

	if (p.pulse < -1.0f) {
		p.pulse = 0.0f;
		p.scale = 0.0f;
	} else if (p.pulse > 1.0f) {
		p.pulse = 1.0f;
		p.scale = 0.05f;
	} else if (p.pulse < 0.0f) {
		// Before the timing offset the remainder is negative, so it is mirrored to keep the pulse
		// rising: with B = 500, time -100 gives -0.2 and then 0.8.
		p.pulse = 1.0f - std::abs(p.pulse);
		p.scale = p.pulse * 0.05f;
	} else {
		p.scale = p.pulse * 0.05f;
	}
	return p;
}

// Uses the same width and position formula as drawCube, so the two have to change together or the
// reported area drifts from the drawn cube.
Rect RovaMainMenu::getCubeRect() const {
	const Pulse pulse = currentPulse();
	const float w = m_fMainMenuButtonWidth * (1.0f - pulse.scale) * (1.0f + m_fSizeAddAnim) * m_fStartupAnim;
	return Rect(m_vCenter.x - w / 2.0f - m_fCenterOffsetAnim, m_vCenter.y - w / 2.0f, w, w);
}

// ---- drawing ---------------------------------------------------------------------------------------------

void RovaMainMenu::drawCube(Graphics *g, const Pulse &pulse, bool musicPlaying) {
	const float w = m_fMainMenuButtonWidth * (1.0f - pulse.scale) * (1.0f + m_fSizeAddAnim) * m_fStartupAnim;
	const float h = w;
	const Rect rect(m_vCenter.x - w / 2.0f - m_fCenterOffsetAnim, m_vCenter.y - h / 2.0f, w, h);
	const float f = m_fMainMenuFriendAlpha;

	// The letters go into the slider render target first; the face draws that target.
	if (rova_main_menu_use_slider_text.getBool() && hasSliderText()) {
		const float k = rect.getWidth() / 1100.0f * rova_main_menu_slider_text_scale.getFloat() * m_fStartupAnim;
		const Vector2 translation(static_cast<float>(Rova::getScreenWidth() / 2) - m_fCenterOffsetAnim + k * (rova_main_menu_slider_text_offset_x.getFloat() - 256.0f),
		                          static_cast<float>(Rova::getScreenHeight() / 2) + k * (rova_main_menu_slider_text_offset_y.getFloat() - 192.0f));
		m_sliderText->drawIntoTarget(g, m_rova->getSliderFrameBuffer(), m_rova->getSkin(), translation, k, m_fStartupAnim2);
	}

	// The depth buffer and 3D scene are used only while something turns or the friend bounces. At
	// exactly 0 or 1 the cube faces the viewer and the front face alone is enough.
	const bool turning = (m_fMainMenuAnim > 0.0f && m_fMainMenuAnim != 1.0f) || (musicPlaying && f > 0.0f);
	const float inset = 1.0f - f * 0.5f;

	if (turning) {
		g->setDepthBuffer(true);
		g->clearDepthBuffer();
		g->push3DScene(rect);
		// Moves the pivot half a width inward, so that rotations go about the cube's centre
		// instead of its front face.
		g->offset3DScene(0.0f, 0.0f, w / 2.0f);

		float roll = 0.0f;
		if (musicPlaying && f > 0.0f) {
			// q is 1 on the beat and 0 halfway between beats, and y follows it on a softer curve.
			// With f = 1 and w = 400, a beat with an even count shifts the cube by 70 and 40
			// pixels and rolls it by -13 degrees; an odd one mirrors the sideways shift and the
			// roll.
			const float q = std::abs(pulse.pulse - 0.5f) * 2.0f;
			const float y = q * q * 0.75f + q * 0.25f;
			const float d = (pulse.beatIndex % 2 != 0) ? y : -y;
			g->translate3DScene(f * w * (-d) * 0.175f, f * y * w * 0.1f, 0.0f);
			roll = f * d * 13.0f;
		}
		g->rotate3DScene(m_fMainMenuAnim1 * 360.0f, m_fMainMenuAnim2 * 360.0f, m_fMainMenuAnim3 * 360.0f + roll);
	}

	// Without the friend the fill is black and the outline white. As f rises to 1 both reach the
	// same light blue, so the outline melts into the face.
	const Color fill = colorFromFloats(1.0f, f * 0.5f, f * 0.768f, f * 0.965f);
	const Color outline = colorFromFloats(1.0f, 1.0f - f + f * 0.5f, 1.0f - f + f * 0.768f, 1.0f - f + f * 0.965f);

	drawCubeFace(g, rect, inset, fill, outline);
	if (f > 0.0f) drawFriend(g, rect, pulse, musicPlaying, f);
	drawFaceContent(g, rect, inset, pulse, f);
	drawSubtitle(g, rect, pulse, musicPlaying, f);

	if (turning) {
		// Back, the two sides, top and bottom: each face turned about the cube's centre.
		g->rotate3DScene(0.0f, -180.0f, 0.0f);
		drawCubeFace(g, rect, inset, fill, outline);

		g->offset3DScene(0.0f, 0.0f, w / 2.0f);
		g->rotate3DScene(0.0f, 90.0f, 0.0f);
		drawCubeFace(g, rect, inset, fill, outline);
		// The turn is undone while the offset is still set, so that it goes about the same pivot.
		// Clearing the offset first would leave the next face displaced.
		g->rotate3DScene(0.0f, -90.0f, 0.0f);
		g->offset3DScene(0.0f, 0.0f, 0.0f);

		g->offset3DScene(0.0f, 0.0f, w / 2.0f);
		g->rotate3DScene(0.0f, -90.0f, 0.0f);
		drawCubeFace(g, rect, inset, fill, outline);
		g->rotate3DScene(0.0f, 90.0f, 0.0f);
		g->offset3DScene(0.0f, 0.0f, 0.0f);

		g->offset3DScene(0.0f, 0.0f, h / 2.0f);
		g->rotate3DScene(90.0f, 0.0f, 0.0f);
		drawCubeFace(g, rect, inset, fill, outline);
		g->rotate3DScene(-90.0f, 0.0f, 0.0f);
		g->offset3DScene(0.0f, 0.0f, 0.0f);

		g->offset3DScene(0.0f, 0.0f, h / 2.0f);
		g->rotate3DScene(-90.0f, 0.0f, 0.0f);
		drawCubeFace(g, rect, inset, fill, outline);
		g->rotate3DScene(90.0f, 0.0f, 0.0f);
		g->offset3DScene(0.0f, 0.0f, 0.0f);

		g->pop3DScene();
		g->setDepthBuffer(false);
	}
}

void RovaMainMenu::drawCubeFace(Graphics *g, Rect rect, float inset, Color fill, Color outline) {
	const float alpha = rova_main_menu_alpha.getFloat();
	g->setColor(fill);
	g->setAlpha(alpha);
	g->pushTransform();
	// Sets the fill slightly deeper than the outline, so that the two don't compete for the same
	// depth when the cube turns.
	g->translate(0.0f, 0.0f, inset);
	g->fillRect(static_cast<int>(rect.getX() + inset), static_cast<int>(rect.getY() + inset), static_cast<int>(rect.getWidth() - 2.0f * inset),
	            static_cast<int>(rect.getHeight() - 2.0f * inset));
	g->popTransform();
	g->setColor(outline);
	g->setAlpha(alpha);
	g->drawRect(static_cast<int>(rect.getX()), static_cast<int>(rect.getY()), static_cast<int>(rect.getWidth()), static_cast<int>(rect.getHeight()));
}

void RovaMainMenu::drawFaceContent(Graphics *g, Rect rect, float inset, const Pulse &pulse, float f) {
	// The text grows and shrinks with the cube, but adds the two size effects where the cube's
	// width multiplies them: 1.07 against 1.064 for a scale of 0.05 and 0.12 extra.
	const float s = (1.0f - pulse.scale + m_fSizeAddAnim) * m_fStartupAnim;

	RenderTarget *sliderBuffer = m_rova->getSliderFrameBuffer();
	if (rova_main_menu_use_slider_text.getBool() && hasSliderText() && sliderBuffer != nullptr) {
		// The cube of 1 - f clears the letters early to make room for the friend's face: at f =
		// 0.5 only an eighth of the alpha is left.
		const float alpha = std::clamp(std::pow(m_fStartupAnim, 4.0f) * std::pow(1.0f - f, 3.0f) * rova_main_menu_slider_text_alpha.getFloat(), 0.0f, 1.0f);
		sliderBuffer->setColor((static_cast<Color>(static_cast<int>(alpha * 255.0f)) << 24) | 0xffffffu);
		sliderBuffer->drawRect(g, static_cast<int>(rect.getX() + inset), static_cast<int>(rect.getY() + inset),
		                       static_cast<int>(rect.getWidth() - 2.0f * inset), static_cast<int>(rect.getHeight() - 2.0f * inset));
		return;
	}

	KlFont *font = m_rova->getTitleFont();
	if (font == nullptr) return;
	const float titleWidth = font->getStringWidth(TITLE_TEXT);
	g->setColor(0xffffffff);
	g->setAlpha(std::pow(1.0f - f, 3.0f));
	g->pushTransform();
	// Scaling comes before the translation, so the position stays in screen pixels. That is why
	// the text's width and height are multiplied by s by hand. The depth of -1 lifts the text off
	// the face.
	g->scale(s, s, 1.0f);
	g->translate(m_vCenter.x - m_fCenterOffsetAnim - titleWidth * s / 2.0f, s * font->getHeight() / 2.25f + m_vCenter.y, -1.0f);
	g->drawString(font, TITLE_TEXT);
	g->popTransform();
}

void RovaMainMenu::drawSubtitle(Graphics *g, Rect rect, const Pulse &pulse, bool musicPlaying, float f) {
	KlFont *font = m_rova->getSubTitleFont();
	if (font == nullptr) return;
	const bool loggedIn = parlo.is_online();
	const EngineString subtitle = loggedIn ? parlo.server : EngineString(SUBTITLE_TEXT);
	// An empty server name ends the drawing here, so the scores line is skipped too.
	if (subtitle.length() < 1) return;

	const float s = (1.0f - pulse.scale + m_fSizeAddAnim) * m_fStartupAnim;
	const float h = rect.getHeight();
	// Brightest on the beat at 0.25, falling to 0.1 just before the next one.
	const float grey = (1.0f - pulse.pulse) * 0.15f + 0.1f;
	const Color color = musicPlaying ? colorFromFloats(1.0f, grey, grey, grey) : 0xff444444;
	const float alpha = std::pow(1.0f - f, 3.0f) * (1.0f - std::pow(1.0f - m_fStartupAnim2, 2.0f)) * rova_main_menu_alpha.getFloat();

	g->setColor(color);
	g->setAlpha(alpha);
	g->pushTransform();
	g->scale(s, s, 1.0f);
	g->translate(m_vCenter.x - m_fCenterOffsetAnim - font->getStringWidth(subtitle) * s / 2.0f, h / 4.0f + m_vCenter.y + s * font->getHeight() / 2.0f, -1.0f);
	g->drawString(font, subtitle);
	g->popTransform();

	if (!loggedIn) return;
	const bool enabled = parlo.can_submit_scores();
	const EngineString label = "Scores: ";
	const EngineString word = enabled ? "ENABLED" : "DISABLED";
	const float gg = (1.0f - pulse.pulse) * 0.15f;
	Color wordColor = enabled ? 0xff44bb44 : 0xffbb4444;
	if (musicPlaying) wordColor = enabled ? colorFromFloats(1.0f, gg + 0.1f, gg + 0.3f, gg + 0.1f) : colorFromFloats(1.0f, gg + 0.3f, gg + 0.1f, gg + 0.1f);
	// Label and word are drawn apart to have their own colours, but centred as one line; the word
	// therefore starts one scaled label width after x.
	const float total = font->getStringWidth(label) + font->getStringWidth(word);
	const float x = m_vCenter.x - m_fCenterOffsetAnim - total * s / 2.0f;
	const float y = h / 4.0f + m_vCenter.y + s * font->getHeight() * 2.0f;
	g->setColor(color);
	g->pushTransform();
	g->scale(s, s, 1.0f);
	g->translate(x, y, -1.0f);
	g->drawString(font, label);
	g->popTransform();
	g->setColor(wordColor);
	g->pushTransform();
	g->scale(s, s, 1.0f);
	g->translate(x + font->getStringWidth(label) * s, y, -1.0f);
	g->drawString(font, word);
	g->popTransform();
}

// The friend: ears over the top edge, eyes and mouth following the mouse, paws at the bottom
// that bounce with the beat.
void RovaMainMenu::drawFriend(Graphics *g, Rect rect, const Pulse &pulse, bool musicPlaying, float f) {
	const float x = rect.getX(), y = rect.getY(), w = rect.getWidth(), h = rect.getHeight();
	const float ex = m_fMainMenuFriendEyeFollowX, ey = m_fMainMenuFriendEyeFollowY;
	const float alpha = rova_main_menu_alpha.getFloat();
	const float q = std::abs(pulse.pulse - 0.5f) * 2.0f;
	// With music, o is 0 on the beat and 1 halfway between beats. Without music it stays 1, which
	// holds the paws still.
	const float o = musicPlaying ? 1.0f - q : 1.0f;

	// Ears: two triangles with a triangular hole each, the right one a copy of the left.
	{
		const float e = 0.22f * w * (1.0f - pulse.scale);
		const float base = y - 0.02f * w;
		const Vector2 a(x, base), b(x + e, base), c(x + e / 2.0f, base - e * 0.8660254f);
		const Vector2 centre = (a + b + c) * (1.0f / 3.0f);
		// Moves a corner 0.4e toward the centre. The corners of this equal-sided triangle lie
		// about 0.577e away from it, so the hole is roughly 31 percent of the ear's size.
		auto inward = [&](Vector2 p) {
			Vector2 d = centre - p;
			const float len = d.length();
			return len > 0.0f ? p + d * (0.4f * e / len) : p;
		};
		const Vector2 ia = inward(a), ib = inward(b), ic = inward(c);
		std::unique_ptr<VertexArrayObject> ears(g->createVertexArrayObject(Graphics::PRIMITIVE_TRIANGLES, Graphics::USAGE_STATIC, false));
		if (ears != nullptr) {
			// Each side of the ear becomes a strip between the outer and inner edge, made of two
			// triangles: 18 vertices in all.
			for (const auto &[p0, p1, i0, i1] : {std::tuple{a, b, ia, ib}, std::tuple{b, c, ib, ic}, std::tuple{c, a, ic, ia}}) {
				for (Vector2 v : {p0, p1, i1, p0, i1, i0}) ears->addVertex(v.x, v.y);
			}
			g->setColor(0xffc8faf1);
			g->setAlpha(alpha * f);
			g->drawVAO(ears.get());
			g->pushTransform();
			g->translate(w - e, 0.0f);
			g->drawVAO(ears.get());
			g->popTransform();
		}
	}

	// How far down the face features sit. With w = 400 and f = 1 this is 72 pixels on the beat and
	// 102 halfway between beats, so the face bobs with the music.
	const float m = w * (musicPlaying ? (1.0f - q) * (1.0f - q) : 1.0f) * f * 0.075f + 0.18f * w;
	const float n = m + h / 2.0f;

	// Mouth: four bars turned into a corner shape.
	{
		// Length and thickness are cut to whole pixels first, as the bar positions below are
		// computed from them.
		const auto l = static_cast<float>(static_cast<int>(0.1f * w));
		const auto t = static_cast<float>(static_cast<int>(0.0525f * h));
		g->setColor(0xff000000);
		g->setAlpha(alpha);
		g->pushTransform();
		g->rotate(135.0f, 0.0f, 0.0f, 1.0f);
		// The mouth follows the mouse at half the distance of the eyes.
		g->translate(x + l * 1.4142135f + w / 2.0f - w * ex / 2.0f, n + y - w * ey / 2.0f, 0.0f);
		g->fillRect(0, 0, static_cast<int>(l), static_cast<int>(t));
		g->fillRect(static_cast<int>(l - t / 2.0f), 0, static_cast<int>(t), static_cast<int>(l));
		g->fillRect(static_cast<int>(l - t / 2.0f), static_cast<int>(l - t / 2.0f), static_cast<int>(l), static_cast<int>(t));
		g->fillRect(static_cast<int>(2.0f * l - t), static_cast<int>(l - t / 2.0f), static_cast<int>(t), static_cast<int>(l + t / 2.0f));
		g->popTransform();
	}

	// Eyes and nose.
	{
		const auto eyeW = static_cast<int>(0.22f * w);
		const auto eyeH = static_cast<int>(0.06f * h);
		const float top = 0.21f * h + m + y - w * ey;
		g->setColor(0xff000000);
		g->setAlpha(alpha);
		g->pushTransform();
		// The shift before and after the rotation makes the left eye turn about its right end. The
		// right eye turns about its left end without a shift, so both pivot on the inner side and
		// mirror each other.
		g->translate(-0.22f * w, 0.0f);
		g->rotate(-25.0f, 0.0f, 0.0f, 1.0f);
		g->translate(0.22f * w, 0.0f);
		g->translate(x + 0.18f * w - w * ex, top);
		g->fillRect(0, 0, eyeW, eyeH);
		g->popTransform();

		g->pushTransform();
		g->rotate(25.0f, 0.0f, 0.0f, 1.0f);
		g->translate(x + w - 0.18f * w - 0.22f * w - w * ex, top);
		g->fillRect(0, 0, eyeW, eyeH);
		g->popTransform();

		// A small bar below the left eye, close to its middle: the eye begins at 0.18w and is
		// 0.22w wide, the bar begins at 0.2625w.
		g->fillRect(static_cast<int>(x + 0.18f * w + 0.0825f * w - w * ex), static_cast<int>(top + 0.11f * w), static_cast<int>(0.045f * h),
		            static_cast<int>(0.0825f * w));
	}

	// Paws.
	{
		const auto side = static_cast<int>(0.2f * w);
		// The strength of the paw bounce, f on the beat and 0 halfway between beats.
		const float a = ((1.0f - o) * (1.0f - o) * 0.65f + (1.0f - o) * 0.35f) * f;
		const bool odd = m_iMainMenuRandomAnimBeatIndex % 2 != 0;
		// The paws take turns: on odd beats the right one makes the full jump and the left one a
		// tenth of it. With h = 400 and a = 1 that is 340 and 34 pixels.
		const float kl = odd ? a : 0.0f, pl = odd ? 0.1f * a : a, kr = odd ? 0.0f : a, pr = odd ? a : 0.1f * a;
		g->setColor(0xffd5f6fd);
		g->setAlpha(alpha * f);
		g->pushTransform();
		g->rotate(20.0f * kl * kl + 40.0f - 10.0f * (1.0f - o), 0.0f, 0.0f, 1.0f);
		g->translate(x - 0.05f * w + 0.025f * w * kl - 0.25f * w * pl, y + h - 0.2f * w - 0.85f * h * pl, -0.5f);
		g->fillRect(0, 0, side, side);
		g->popTransform();
		g->pushTransform();
		g->rotate(10.0f * (1.0f - o) + 50.0f - 20.0f * kr * kr, 0.0f, 0.0f, 1.0f);
		g->translate(x + w + 0.05f * w - 0.025f * w * kr + 0.25f * w * pr, y + h - 0.2f * w - 0.85f * h * pr, -0.5f);
		g->fillRect(0, 0, side, side);
		g->popTransform();
	}
}
