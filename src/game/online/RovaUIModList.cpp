// The mod icons of a room or a player.
#include "online/RovaUIModList.h"

#include "Graphics.h"
#include "Rova.h"
#include "online/ParloSession.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"

RovaUIModList::RovaUIModList(const uint32_t *flags) : CBaseUIContainer(0, 0, 0, 0, "mod_list"), m_flags(flags) {}

// Without a skin there are no images, so the list is empty whatever the mask holds.
std::vector<RovaSkinImage *> RovaUIModList::images(const RovaSkin *skin, uint32_t flags, bool daycore) {
	std::vector<RovaSkinImage *> found;
	if (skin == nullptr) return found;
	// Nightcore carries double time and perfect carries sudden death: each pair shows one icon.
	if (flags & 0x240) found.push_back((flags & 0x200) ? skin->selectionModNightCore : skin->selectionModDoubleTime);
	if (flags & 0x100) found.push_back(daycore ? skin->selectionModDayCore : skin->selectionModHalfTime);
	if (flags & 0x4020) found.push_back((flags & 0x4000) ? skin->selectionModPerfect : skin->selectionModSuddenDeath);
	// The table's order is the drawing order after the paired mods above: mask 0x18 gives the
	// hidden icon, then the hard rock icon.
	const struct {
		uint32_t bit;
		RovaSkinImage *image;
	} single[] = {
	    {0x1, skin->selectionModNoFail},      {0x2, skin->selectionModEasy},        {0x4, skin->selectionModTouchDevice},
	    {0x8, skin->selectionModHidden},      {0x10, skin->selectionModHardRock},   {0x80, skin->selectionModRelax},
	    {0x800, skin->selectionModAutoplay},  {0x1000, skin->selectionModSpunOut},  {0x2000, skin->selectionModRelax2},
	    {0x800000, skin->selectionModTarget}, {0x20000000, skin->selectionModScoreV2},
	};
	for (const auto &mod : single)
		if (flags & mod.bit) found.push_back(mod.image);
	return found;
}

void RovaUIModList::draw(Graphics *g) {
	if (!isVisible()) return;
	g->setColor(0xffffffff);
	Rova *app = parlo.app;
	float x = m_vPos.x;
	const float y = m_vPos.y, h = m_vSize.y;
	// The list is built anew at each draw from the current mask, skin and daycore switch, so
	// nothing cached can go stale.
	for (RovaSkinImage *image : images(app != nullptr ? app->getSkin() : nullptr, *m_flags, parlo.daycore)) {
		if (image == nullptr) continue;
		const Vector2 size = image->getSize();
		// A height of 0 would divide by zero in the scale below. A skipped image does not advance
		// x, so it leaves no gap.
		if (size.y <= 0) continue;
		const float scale = h / size.y;
		const float w = size.x * scale;
		image->draw(g, Vector2(x + w / 2, y + h / 2), scale);
		// The next icon starts at 60% of this one's width and covers the rest: after an icon 100
		// pixels wide, x moves by 60.
		x += w * 0.6f;
	}
}
