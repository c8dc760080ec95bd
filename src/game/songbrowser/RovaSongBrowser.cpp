// The song browser while it is a stand-in: it only holds the library and the selection.
#include "songbrowser/RovaSongBrowser.h"

#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "ui/RovaNotificationOverlay.h"

RovaSongBrowser::RovaSongBrowser(Rova *app) : RovaScreenBackable(app), m_db(std::make_unique<RovaDatabase>(app)) {
	// The library's messages come from its loader thread too; the overlay queues those for the
	// main thread.
	m_db->setNotificationSink([app](const EngineString &text, Color color, float durationSeconds) {
		RovaNotificationOverlay *overlay = app != nullptr ? app->getNotificationOverlay() : nullptr;
		if (overlay != nullptr) overlay->addNotification(text, color, false, durationSeconds);
	});
	// A reload replaces every set; the selected difficulty is found again by its MD5 before the
	// old sets are deleted, and dropped when the new library no longer has it.
	m_db->setOnBeatmapsReplaced([this] {
		if (m_selectedDifficulty != nullptr) m_selectedDifficulty = m_db->getBeatmapDifficulty(m_selectedDifficulty->md5hash);
	});
}

void RovaSongBrowser::update(bool *propagateClicks) {
	// The library's folder scan takes its slice every frame, whether the browser shows or not.
	m_db->update();
	RovaScreenBackable::update(propagateClicks);
}

RovaSongBrowser::~RovaSongBrowser() = default;
