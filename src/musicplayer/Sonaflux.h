// Sonaflux, the built-in music player: one movable, resizable toolkit window with a column
// browser of the local drives and folders, a title bar that shows the playing file over its
// progress and seeks, and a control bar with play, previous, next, volume, the time and four
// toggles. The user walks the folders, clicks a file to play it, and the player moves on through
// that folder's other files by itself.
//
// Nothing in the game opens it. A host constructs it, keeps it where windows are updated and drawn
// (a CWindowManager), opens it, and keeps updating it while hidden so files still follow each
// other. Main thread only.
#pragma once

#include <string>

#include "gui/CBaseUIWindow.h"

class ConVar;
class CBaseUISlider;
class SFControlBar;
class SFMusicBrowser;
class SFTitleBar;
class Sound;

class Sonaflux : public CBaseUIWindow {
public:
	Sonaflux();
	~Sonaflux() override;

	void onKeyDown(KeyboardEvent &e) override;
	void update(bool *propagateClicks) override;
	void onResized() override;

	void onPlayClicked();
	void onNextClicked();
	void onPrevClicked();
	void onVolumeChanged(CBaseUISlider *slider);
	void onSeek();
	void onFileClicked(std::string path, bool reverse);
	void onFinished();

	// Whether a file plays: only regular files are opened, and the probe plays silently on a
	// stream of its own, so the playing stream is never disturbed.
	static bool tryPlayFile(const std::string &path);

	SFTitleBar *getTitleBar() const { return m_titleBar; }
	SFControlBar *getControlBar() const { return m_controlBar; }
	SFMusicBrowser *getMusicBrowser() const { return m_musicBrowser; }
	Sound *getStream() const { return m_stream; }

private:
	static Sound *probeStream;  // belongs to the resource manager

	// The children belong to the content container, the sounds and fonts to the resource manager.
	SFTitleBar *m_titleBar = nullptr;
	SFControlBar *m_controlBar = nullptr;
	SFMusicBrowser *m_musicBrowser = nullptr;
	Sound *m_stream = nullptr;
	// Engine time at which a status title gives way to the file name again; 0 when none shows.
	float m_fStatusResetTime = 0.0f;
	ConVar *m_percentConVar = nullptr;
	ConVar *m_repeatConVar = nullptr;
};
