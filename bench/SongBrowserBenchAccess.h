// The song browser's private state that its benchmarks set or read.
#pragma once

#include "songbrowser/RovaSongBrowser.h"

class RovaSongBrowserTestAccess {
public:
	static int backgroundStarIndex(const RovaSongBrowser *browser) { return browser->m_iBackgroundStarIndex; }
	static void setSearchText(RovaSongBrowser *browser, const char *text) { browser->m_sSearchText = text; }
	// What a star result does to the search's numbers.
	static void noteSearchNumbersChanged(RovaSongBrowser *browser, const RovaDatabaseBeatmap *difficulty) {
		browser->onSearchNumbersChanged(difficulty);
	}
};
