// The mod icons of a room or of one player in it: the skin's selection-mod images, left to right,
// each overlapping the one before. It reads a mask it does not own, so it follows every change of
// the room record without being rebuilt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/CBaseUIContainer.h"

class RovaSkin;
class RovaSkinImage;

class RovaUIModList : public CBaseUIContainer {
public:
	explicit RovaUIModList(const uint32_t *flags);

	// Hidden while the mask holds no mod.
	bool isVisible() override { return *m_flags != 0; }
	void draw(Graphics *g) override;

	// The skin images for a mask, in drawing order: one per icon, none for a mod without one.
	static std::vector<RovaSkinImage *> images(const RovaSkin *skin, uint32_t flags, bool daycore);

private:
	const uint32_t *m_flags;
};
