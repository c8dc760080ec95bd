// The current-user panel: its statistics, their flash and pp badge, and its picture.
#include "songbrowser/RovaUISongBrowserUserButton.h"

#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rect.h"
#include "Rova.h"
#include "data/RovaDatabase.h"
#include "online/ParloSession.h"
#include "online/RovaUsers.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaUIAvatar.h"

// Computes and draws the current player's panel. updateUserStats takes the local numbers for the
// name in m_sText, replaces them with the server's while logged in, and compares the result with
// the stored fields. A difference starts the flash in m_fHoverAnim, and a change of pp can also
// start the badge in m_fPPDeltaAnim. draw works from those stored fields, so new numbers appear
// only after updateUserStats has run. Hovering with the mouse drives the same m_fHoverAnim as the
// flash.
ConVar rova_user_draw_pp("rova_user_draw_pp", true, FCVAR_NONE);
ConVar rova_user_draw_accuracy("rova_user_draw_accuracy", true, FCVAR_NONE);
ConVar rova_user_draw_level("rova_user_draw_level", true, FCVAR_NONE);
ConVar rova_user_draw_level_bar("rova_user_draw_level_bar", true, FCVAR_NONE);

namespace {

// Cuts the fraction off toward zero, 27.5 to 27, to put text on whole pixels. The value must fit
// an int.
float trunc(float v) { return static_cast<float>(static_cast<int>(v)); }

// The server's levels stop at 120.
constexpr int ONLINE_MAX_LEVEL = 120;

}  // namespace

// The setting is looked up once and its pointer kept; draw treats a null result as scores enabled.
RovaUISongBrowserUserButton::RovaUISongBrowserUserButton(Rova *app)
    : CBaseUIButton(0, 0, 0, 0, "", ""), m_app(app), m_scoresEnabled(convar->getConVarByName("rova_scores_enabled", false)) {}

RovaUISongBrowserUserButton::~RovaUISongBrowserUserButton() {
	// The animation handler was given the addresses of these members, so their animations must go
	// before the members do.
	anim->deleteExistingAnimation(&m_fPPDeltaAnim);
	anim->deleteExistingAnimation(&m_fHoverAnim);
	delete m_avatar;
}

// The panel owns one avatar at a time, so pointers to the old one dangle after this call. With
// null, draw falls back to the skin's icon.
void RovaUISongBrowserUserButton::setAvatar(RovaUIAvatar *avatar) {
	delete m_avatar;
	m_avatar = avatar;
}

// ---- statistics ---------------------------------------------------------------------------------------

void RovaUISongBrowserUserButton::updateUserStats() {
	RovaSongBrowser *songBrowser = m_app != nullptr ? m_app->getSongBrowser() : nullptr;
	RovaDatabase *database = songBrowser != nullptr ? songBrowser->getDatabase() : nullptr;
	// Without a database the old numbers stay and nothing flashes.
	if (database == nullptr) return;

	// 1.
	RovaDatabase::PlayerStats stats = database->calculatePlayerStats(m_sText);

	// 2. Logged in, the server's numbers count; progress runs between the two levels' totals.
	if (parlo.user_id > 0) {
		const UserInfo *info = get_user_info(static_cast<uint32_t>(parlo.user_id.load()));
		stats.level = RovaDatabase::getLevelForScore(info->total_score, ONLINE_MAX_LEVEL);
		const uint64_t r0 = RovaDatabase::getRequiredScoreForLevel(stats.level);
		const uint64_t r1 = RovaDatabase::getRequiredScoreForLevel(stats.level + 1);
		// With level totals of 1000 and 3000, a score of 1500 gives 0.25. The operands become
		// doubles before the subtraction, because an unsigned difference would wrap around for a
		// score below r0. A next level that needs no more than this one counts as complete, which
		// also avoids a division by zero.
		stats.percentToNextLevel = r1 <= r0 ? 1.0f
		                                    : static_cast<float>((static_cast<double>(info->total_score) - static_cast<double>(r0)) /
		                                                         static_cast<double>(r1 - r0));
		stats.pp = info->pp;
		stats.accuracy = info->accuracy;
	}

	// 3.
	const bool changed = stats.pp != m_fPP || stats.accuracy != m_fAccuracy || stats.level != m_iLevel ||
	                     stats.percentToNextLevel != m_fPercentToNextLevel;
	// Saved before m_fPP is overwritten below, since the badge test needs the old value.
	const float previousPP = m_fPP;
	// When only accuracy or level moved, the last pp change is kept, so a badge still on screen
	// keeps its number.
	if (changed && stats.pp != m_fPP) m_fPPDelta = stats.pp - m_fPP;
	m_iLevel = stats.level;
	m_fPP = stats.pp;
	m_fAccuracy = stats.accuracy;
	m_fPercentToNextLevel = stats.percentToNextLevel;
	if (!changed) return;
	// The flash overshoots the hover level of 1: it rises to 1.5 in 0.2 seconds, then falls to 0
	// over 1.5 seconds. The fall is delayed by the length of the rise and must not override it.
	anim->moveQuadOut(&m_fHoverAnim, 1.5f, 0.2f, true);
	anim->moveLinear(&m_fHoverAnim, 0.0f, 1.5f, 0.2f);
	// The first numbers of a player (from 0) flash without a badge.
	if (previousPP != 0.0f && stats.pp != previousPP && m_fPPDelta != 0.0f) {
		// Going from 100 to 112.5 pp shows +12.5pp, fading over 25 seconds. Another change
		// restarts the fade from full.
		m_fPPDeltaAnim = 1.0f;
		anim->moveLinear(&m_fPPDeltaAnim, 0.0f, 25.0f, true);
	}
}

// ---- drawing ------------------------------------------------------------------------------------------

void RovaUISongBrowserUserButton::draw(Graphics *g) {
	if (!m_bVisible || m_app == nullptr) return;
	const float x = m_vPos.x, y = m_vPos.y, w = m_vSize.x, h = m_vSize.y;

	// 1.
	const float c = 0.175f * m_fHoverAnim;
	// Full hover gives 0.175 * 255, grey 44; the peak of the flash at 1.5 gives 66.
	const int grey = static_cast<int>(std::clamp(c, 0.0f, 1.0f) * 255.0f);
	const Color background = COLOR(255, grey, grey, grey);
	g->setColor(background);
	g->fillRect(static_cast<int>(x + 1), static_cast<int>(y + 1), static_cast<int>(w - 1), static_cast<int>(h - 1));

	// 2.
	const float m = 0.03f * h;
	const float side = h - 2.0f * m;
	g->setColor(0xff191919);
	g->fillRect(static_cast<int>(x + m + 1), static_cast<int>(y + m + 1), static_cast<int>(side), static_cast<int>(side));

	// 3. The avatar, or the skin's user icon filling the box.
	if (m_avatar != nullptr) {
		m_avatar->setPos(x + m + 1, y + m + 1);
		m_avatar->setSize(side, side);
		m_avatar->drawAvatar(g, 1.0f);
	} else if (RovaSkin *skin = m_app->getSkin(); skin != nullptr && skin->userIcon != nullptr && skin->userIcon->getWidth() > 0) {
		const float scale = Rova::getImageScaleToFillResolution(skin->userIcon, Vector2(side, side));
		g->setColor(0xffffffff);
		// A scale that fills the box lets a non-square icon stick out of it, hence the clipping.
		g->pushClipRect(Rect(x + m + 1, y + m + 2, side, side));
		g->pushTransform();
		g->scale(scale, scale);
		g->translate(x + m + 0.5f * side + 1, y + m + 0.5f * side + 1);
		g->drawImage(skin->userIcon);
		g->popTransform();
		g->popClipRect();
	}

	// 4. Name.
	const float half = 0.5f * h;
	const float xo = 0.155f * half;
	// Without a song browser font this stays at the top edge, and the statistics below start
	// higher.
	float ny = y;
	if (KlFont *font = m_app->getSongBrowserFont()) {
		// Makes the name a quarter of the panel high whatever the font: h = 100 gives 25 pixels,
		// with the baseline 27 below the top.
		const float scale = 0.5f * half / font->getHeight();
		ny = trunc(y + 0.05f * half + scale * font->getHeight());
		g->pushClipRect(Rect(x + m, y + m, w - 2.0f * m, side));
		g->setColor(0xffffffff);
		g->pushTransform();
		g->scale(scale, scale);
		g->translate(trunc(x + side + xo), ny);
		g->drawString(font, m_sText);
		g->popTransform();
		g->popClipRect();
	}

	// 5.
	if (m_scoresEnabled != nullptr && !m_scoresEnabled->getBool()) return;

	// From here on the font may be null: the text rows and the badge are then left out, while the
	// level bar is still drawn.
	KlFont *subtitle = m_app->getSubTitleFont();
	const int mr = static_cast<int>(m);
	if (subtitle != nullptr) {
		const float F2 = subtitle->getHeight();
		const float s2 = 0.3f * half / F2;
		auto line = [&](const EngineString &text, float lineY) {
			g->setColor(0xffffffff);
			g->pushTransform();
			g->scale(s2, s2);
			g->translate(trunc(x + side + xo), lineY);
			g->drawString(subtitle, text);
			g->popTransform();
		};
		// 6.
		const float y2 = trunc(ny + 0.175f * half + s2 * F2);
		// With h = 100 the three baselines lie about 50, 70 and 93 below the top. The places are
		// fixed, so hiding one row leaves a gap and does not move the others.
		const float dy = s2 * F2 + 0.105f * half;
		if (rova_user_draw_pp.getBool()) line(EngineString::format("Performance: %ipp", static_cast<int>(std::lround(std::isfinite(m_fPP) ? m_fPP : 0.0f))), y2);
		// Accuracy is stored as a fraction: 0.9876 is printed as 98.76%.
		if (rova_user_draw_accuracy.getBool())
			line(EngineString::format("Accuracy: %.2f%%", static_cast<double>(std::isfinite(m_fAccuracy) ? m_fAccuracy * 100.0f : 0.0f)), y2 + dy);
		// 7.
		if (rova_user_draw_level.getBool()) line(EngineString::format("LV%i", m_iLevel), trunc(trunc(y2 + dy) + 0.175f * half + s2 * F2));
	}

	// 8. Level bar.
	if (rova_user_draw_level_bar.getBool()) {
		const float bh = trunc(h - 2.0f * mr) * 0.1f;
		const int bw = static_cast<int>((w - 2.0f * mr) * 0.55f);
		const int bx = static_cast<int>(x + w - bw - mr - 1);
		const int by = static_cast<int>(y + h - bh - mr);
		// updateUserStats does not limit the progress, so it is clamped here to keep the fill
		// inside the outline.
		const float p = std::isfinite(m_fPercentToNextLevel) ? std::clamp(m_fPercentToNextLevel, 0.0f, 1.0f) : 0.0f;
		g->setColor(0xffaaaaaa);
		g->drawRect(bx, by, bw, static_cast<int>(bh));
		g->fillRect(bx, by, static_cast<int>(bw * p), static_cast<int>(bh));
	}

	// 9. The pp badge.
	if (m_fPPDeltaAnim > 0.0f && subtitle != nullptr) {
		EngineString text = EngineString::format("%.1fpp", static_cast<double>(m_fPPDelta));
		// The format writes a minus by itself but no plus, so a gain gets its sign here.
		if (m_fPPDelta > 0.0f) {
			EngineString plus("+");
			plus.append(text);
			text = plus;
		}
		const float F2 = subtitle->getHeight();
		const float bs = 0.4f * 0.5f * h / F2;
		const float tw = subtitle->getStringWidth(text) * bs;
		const int bx2 = static_cast<int>(x + w - tw - mr);
		g->setColor(background);
		// The box stays solid longer than its text: halfway through the fade its alpha is 0.75,
		// the text's 0.5.
		g->setAlpha(1.0f - (1.0f - m_fPPDeltaAnim) * (1.0f - m_fPPDeltaAnim));
		g->fillRect(bx2, static_cast<int>(y + mr), static_cast<int>(mr + tw), static_cast<int>(3 * mr + bs * F2));
		g->pushTransform();
		g->scale(bs, bs);
		g->translate(bx2 + 1, static_cast<int>(y + mr + bs * F2) + 1);
		g->setColor(0xff000000);
		g->setAlpha(m_fPPDeltaAnim);
		g->drawString(subtitle, text);
		g->translate(-1, -1);
		g->setColor(m_fPPDelta > 0.0f ? 0xff00ff00 : 0xffff0000);
		g->setAlpha(m_fPPDeltaAnim);
		g->drawString(subtitle, text);
		g->popTransform();
	}
}

// ---- input --------------------------------------------------------------------------------------------

void RovaUISongBrowserUserButton::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	// The avatar lies on top of the button and goes first; if it takes the click, the button skips
	// its own update for this frame.
	if (m_avatar != nullptr) {
		m_avatar->update(propagateClicks);
		if (!*propagateClicks) return;
	}
	CBaseUIButton::update(propagateClicks);
}

void RovaUISongBrowserUserButton::onMouseInside() { anim->moveLinear(&m_fHoverAnim, 1.0f, (1.0f - m_fHoverAnim) * 0.15f, true); }

void RovaUISongBrowserUserButton::onMouseOutside() { anim->moveLinear(&m_fHoverAnim, 0.0f, m_fHoverAnim * 0.15f, true); }
