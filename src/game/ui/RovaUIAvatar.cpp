/*
 * Shows a player's picture from a cached file and opens the user menu on a click. The constructor
 * loads a fresh file at once; otherwise drawAvatar polls download_avatar in each drawn frame
 * outside a play until the picture can be loaded.
 */
#include "ui/RovaUIAvatar.h"

#include <sys/stat.h>

#include <ctime>

#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "online/RovaUIUserContextMenuScreen.h"
#include "online/ParloSession.h"
#include "online/RovaUsers.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"

RovaUIAvatar::RovaUIAvatar(int32_t userId, float x, float y, float width, float height)
    : CBaseUIButton(x, y, width, height, "avatar", ""), user_id(userId), avatar_path(::avatar_path(userId)) {
	struct stat info;
	if (::stat(avatar_path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && isFresh(info.st_mtime, time(nullptr))) loadAvatar();
}

bool RovaUIAvatar::isFresh(time_t modified, time_t now) {
	struct tm expiry;
	localtime_r(&modified, &expiry);
	// mktime carries the surplus days over, so January 28 becomes February 4. The -1 lets it work
	// out daylight saving for the new date, keeping the same clock time.
	expiry.tm_mday += 7;
	expiry.tm_isdst = -1;
	return mktime(&expiry) >= now;
}

void RovaUIAvatar::loadAvatar() {
	if (engine == nullptr || engine->getResourceManager() == nullptr) return;
	avatar = engine->getResourceManager()->loadImageAbs(EngineString(avatar_path.c_str()), EngineString(avatar_path.c_str()), false);
}

void RovaUIAvatar::onClicked() {
	CBaseUIButton::onClicked();
	Rova *app = parlo.app;
	if (app == nullptr || app->isInPlayMode()) return;
	if (app->getUserContextMenu() != nullptr) app->getUserContextMenu()->openForUser(user_id);
}

void RovaUIAvatar::drawAvatar(Graphics *g, float alpha) {
	if (!on_screen) return;
	if (avatar == nullptr) {
		Rova *app = parlo.app;
		// Nothing is fetched during a play. The frame that loads the picture still draws nothing.
		if ((app == nullptr || !app->isInPlayMode()) && download_avatar(user_id)) loadAvatar();
		return;
	}
	// Guards the divisions below against an image without a size.
	if (avatar->getWidth() <= 0 || avatar->getHeight() <= 0) return;
	g->pushTransform();
	g->setColor(0xFFFFFFFF);
	g->setAlpha(alpha);
	g->scale(getSize().x / static_cast<float>(avatar->getWidth()), getSize().y / static_cast<float>(avatar->getHeight()));
	g->translate(getPos().x + getSize().x / 2.0f, getPos().y + getSize().y / 2.0f);
	g->drawImage(avatar);
	g->popTransform();
}
