// One lookup of a beatmap file's background image name, on a loader thread.
//
// The background-image cache makes one for each difficulty whose record does not name its
// background yet, queues it with the resource manager, reads the name once the loader is ready
// and destroys it. Only the [Events] section is read: the file's lines up to its first timing,
// colour or object section.
#pragma once

#include <string>
#include <string_view>

#include "resources/Resource.h"

class RovaDatabaseBeatmapBackgroundImagePathLoader : public Resource {
public:
	explicit RovaDatabaseBeatmapBackgroundImagePathLoader(std::string filePath);
	~RovaDatabaseBeatmapBackgroundImagePathLoader() override = default;

	// Empty until found, and when the file names none.
	const std::string &getLoadedBackgroundImageFileName() const { return m_sLoadedBackgroundImageFileName; }

	// The background name a beatmap text gives in its [Events] section (the last one wins), empty
	// when there is none.
	static std::string readBackgroundImageFileName(std::string_view text);

protected:
	void init() override;
	void initAsync() override;
	void destroy() override {}

private:
	std::string m_sBeatmapFilePath;
	std::string m_sLoadedBackgroundImageFileName;
};
