// The song browser while it is a stand-in: the library, the selection and the start of a play.
#include "songbrowser/RovaSongBrowser.h"

#include "Rova.h"
#include "play/RovaBeatmap.h"

RovaSongBrowser::RovaSongBrowser(Rova *app) : RovaScreenBackable(app), m_db(std::make_unique<RovaDatabase>(app)) {}

RovaSongBrowser::~RovaSongBrowser() = default;

void RovaSongBrowser::onDifficultySelected(RovaDatabaseBeatmap *difficulty, bool play) {
	if (m_ownBeatmap == nullptr) m_ownBeatmap = std::make_unique<RovaBeatmap>(m_rova);
	m_selectedBeatmap = m_ownBeatmap.get();
	m_selectedBeatmap->selectDifficulty(difficulty);
	if (!play) return;
	m_rova->onBeforePlayStart();
	if (m_selectedBeatmap->play()) {
		m_bHasSelectedAndIsPlaying = true;
		m_rova->onPlayStart();
	}
}

RovaDatabaseBeatmap *RovaSongBrowser::getSelectedDifficulty() const {
	return m_selectedBeatmap != nullptr ? m_selectedBeatmap->getSelectedDifficulty() : nullptr;
}
