// The middle of the music player: a row of columns that scrolls sideways. Column 0 lists the
// drives; clicking a folder opens its sub-folders and files in a new column to the right (closing
// the columns further right), clicking a file asks the window to play it and makes that column's
// files the playlist. The browser remembers which file plays, highlights it wherever it is shown,
// and steps to the next or previous playable file of the playlist with wrap-around.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Color.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIElement.h"
#include "gui/CBaseUIScrollView.h"

// A drive, folder or file entry. Its name is the entry's full path (folders end with "/"), its
// text the name shown.
class SFMusicBrowserButton : public CBaseUIButton {
public:
	SFMusicBrowserButton(float xPos, float yPos, float xSize, float ySize, EngineString name, EngineString text);
	// Stops the notch animation first: the handler must not write into a freed button.
	~SFMusicBrowserButton() override;

	void draw(Graphics *g) override;

	using CBaseUIButton::updateStringMetrics;

	bool selected = false;     // the open folder of its column
	bool isDirectory = false;  // a drive or folder
	bool isPlaying = false;    // the playing file
	float anim = 0.0f;         // the notch of a selected folder, 0..1
};

// A column that swings in around its left edge when it opens.
class SFMusicBrowserColumnScrollView : public CBaseUIScrollView {
public:
	using CBaseUIScrollView::CBaseUIScrollView;
	~SFMusicBrowserColumnScrollView() override;

	void draw(Graphics *g) override;

	float anim = 0.0f;
};

class SFMusicBrowser : public CBaseUIElement {
public:
	// The file's path (UTF-8, forward slashes) and whether it was reached by a step backwards.
	using FileClickedCallback = std::function<void(std::string path, bool reverse)>;

	struct COLUMN {
		CBaseUIScrollView *view;                      // owned by the main view's content
		std::vector<SFMusicBrowserButton *> buttons;  // owned by the column's content
	};

	SFMusicBrowser(int x, int y, int width, int height, KlFont *font);
	~SFMusicBrowser() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onResized() override;
	void onMoved() override;
	void onFocusStolen() override;
	void onEnabled() override;
	void onDisabled() override;

	void setFileClickedCallback(FileClickedCallback callback) { m_fileClickedCallback = std::move(callback); }

	// Steps through the playlist to the next (or previous) playable file, wrapping around.
	void fireNextSong(bool previous);
	// The file that was just started did not play: the highlight returns to the one before.
	void onInvalidFile();

	void updateDrives();
	void updateFolder(const std::string &folderPath, size_t column);
	void onButtonClicked(CBaseUIButton *button);
	void updatePlayingSelection(bool noScroll);

	const std::vector<COLUMN> &getColumns() const { return m_columns; }
	const std::vector<std::string> &getPlaylist() const { return m_playlist; }
	const std::string &getPlayingFile() const { return m_sPlayingFile; }
	CBaseUIScrollView *getMainView() const { return m_mainView.get(); }

private:
	// A button of the look every entry shares, sized to its text with the given side border.
	SFMusicBrowserButton *makeButton(float x, float y, float width, const std::string &name, const EngineString &text,
	                                 float horizontalBorder);
	void setPlayingLook(SFMusicBrowserButton *button, bool playing);

	FileClickedCallback m_fileClickedCallback;
	KlFont *m_font;
	Color m_defaultTextColor = 0xd7373737;
	Color m_playingTextBrightColor = 0xff00c4df;
	Color m_playingTextDarkColor = 0x96005082;

	std::unique_ptr<CBaseUIScrollView> m_mainView;
	std::vector<COLUMN> m_columns;

	std::string m_sPlayingFile;
	std::string m_sPreviousPlayingFile;
	std::vector<std::string> m_playlist;
};
