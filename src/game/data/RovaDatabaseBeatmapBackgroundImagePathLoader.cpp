// The background-name lookup job and the [Events] reader it runs.
#include "data/RovaDatabaseBeatmapBackgroundImagePathLoader.h"

#include <memory>

#include "File.h"
#include "data/RovaBeatmapText.h"

RovaDatabaseBeatmapBackgroundImagePathLoader::RovaDatabaseBeatmapBackgroundImagePathLoader(std::string filePath)
    : m_sBeatmapFilePath(std::move(filePath)) {}

std::string RovaDatabaseBeatmapBackgroundImagePathLoader::readBackgroundImageFileName(std::string_view text) {
	using RovaBeatmapText::contains;

	std::string name;
	bool inEvents = false;
	RovaBeatmapText::forEachLine(text, true, [&](std::string_view line) {
		if (RovaBeatmapText::isComment(line)) return true;
		if (contains(line, "[TimingPoints]") || contains(line, "[Colours]") || contains(line, "[HitObjects]")) return false;
		if (!inEvents && !contains(line, "[Events]")) return true;
		inEvents = true;

		std::string found;
		if (RovaBeatmapText::parseBackgroundLine(line, found)) name = std::move(found);
		return true;
	});
	return name;
}

void RovaDatabaseBeatmapBackgroundImagePathLoader::initAsync() {
	std::unique_ptr<File> file;
	std::string_view text;
	// An unreadable file leaves the loader unfinished; its owner gives up on it in time.
	if (!RovaBeatmapText::readBeatmapText(m_sBeatmapFilePath, false, file, text)) return;

	m_sLoadedBackgroundImageFileName = readBackgroundImageFileName(text);
	m_bAsyncReady = true;
	m_bReady = true;
}

void RovaDatabaseBeatmapBackgroundImagePathLoader::init() {
	// Only a finished lookup is ready.
	if (m_bAsyncReady.load()) m_bReady = true;
}
