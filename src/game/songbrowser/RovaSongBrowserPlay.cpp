// From selection to play: previewing a difficulty, starting the play, and the two star
// calculators.
//
// Stand-in until issue 42 builds it: a selection is only remembered, nothing plays, and the star
// calculators (background jobs that come with issue 32) are absent, so stopping them is a no-op.
#include "songbrowser/RovaSongBrowser.h"

void RovaSongBrowser::onDifficultySelected(RovaDatabaseBeatmap *difficulty, bool play) {
	(void)play;
	m_selectedDifficulty = difficulty;
}

void RovaSongBrowser::onPlayEnd(bool quit) {
	(void)quit;
	m_bPlaying = false;
}

void RovaSongBrowser::resumePreview() {}
void RovaSongBrowser::recalculateStarsForSelectedBeatmap(bool force) { (void)force; }
void RovaSongBrowser::restartDynamicStarCalculator(bool force) { (void)force; }
bool RovaSongBrowser::stopDynamicStarCalculator(bool noWait) {
	(void)noWait;
	return true;
}
void RovaSongBrowser::stopBackgroundStarCalculator() {}
void RovaSongBrowser::updateBackgroundStarCalculation() {}
