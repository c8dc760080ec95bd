// The version history, built into the program: one heading per version, newest first, each with
// its change lines, in a scroll view. A line that holds a web address opens it in the browser.
// The main menu's version button shows it; back, Escape or the pause key return to the menu.
#pragma once

#include <vector>

#include "screens/RovaScreenBackable.h"

class CBaseUIButton;
class CBaseUILabel;
class CBaseUIScrollView;

class RovaChangelog : public RovaScreenBackable {
public:
	explicit RovaChangelog(Rova *app);
	~RovaChangelog() override;

	CBaseUIContainer *setVisible(bool visible) override;
	void update(bool *propagateClicks) override;
	void onBack() override;
	void updateLayout() override;

	// A change line was clicked: a line holding "http" and "://" opens the address it ends with.
	void onLineClicked(CBaseUIButton *line);

	struct Entry {
		CBaseUILabel *title;
		std::vector<CBaseUIButton *> lines;
	};
	const std::vector<Entry> &getEntries() const { return m_entries; }
	CBaseUIScrollView *getScrollView() const { return m_scrollView; }

	// The address a change line opens, or an empty text when it holds none.
	static EngineString getLinkOfLine(const EngineString &text);

private:
	CBaseUIScrollView *m_scrollView;
	std::vector<Entry> m_entries;
};
