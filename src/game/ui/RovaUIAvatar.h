// A player's picture: the file cached under "./avatars/<server>/<user id>", loaded at once when
// it is younger than seven days, else fetched from the avatar host and loaded when written. A
// click outside a play opens the user menu for the player.
#pragma once

#include <cstdint>
#include <string>

#include "gui/CBaseUIButton.h"

class Image;

class RovaUIAvatar : public CBaseUIButton {
public:
	RovaUIAvatar(int32_t userId, float x, float y, float width, float height);
	~RovaUIAvatar() override = default;

	void onClicked() override;
	// Draws the picture stretched over the element; without one, polls its download.
	virtual void drawAvatar(Graphics *g, float alpha);

	// Whether a file written at `modified` is still fresh at `now` (seven calendar days, local time).
	static bool isFresh(time_t modified, time_t now);

	int32_t user_id;
	std::string avatar_path;
	Image *avatar = nullptr;
	// The owner has placed it on screen; nothing is drawn or downloaded before.
	bool on_screen = false;

private:
	void loadAvatar();
};
