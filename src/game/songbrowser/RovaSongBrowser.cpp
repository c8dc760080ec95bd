// The song browser while it is a stand-in: it only holds the library and the selection.
#include "songbrowser/RovaSongBrowser.h"

RovaSongBrowser::RovaSongBrowser(Rova *app) : RovaScreenBackable(app), m_db(std::make_unique<RovaDatabase>(app)) {}

RovaSongBrowser::~RovaSongBrowser() = default;
