// The background images of beatmap difficulties, loaded in the background and evicted when unused.
//
// Screens ask for a difficulty's image every frame they want to draw it (the song browser for the
// selection and its carousel thumbnails, the main menu, the play's background). The first request
// only schedules a load; the load starts once the difficulty has been asked for in every update
// for `rova_background_image_loading_delay` seconds, so fast scrolling past a button loads
// nothing. An entry that is no longer asked for goes after the eviction delay, but only while the
// song browser is visible and no play is running (the application freezes the cache in every
// frame of a play). A difficulty whose record does not name its background yet first has the name
// read from its file by a path loader; once its image has loaded, the name is written back into
// the record.
//
// Everything here runs on the main thread; the path loaders and images load on the resource
// manager's loader threads, and the cache owns both (unmanaged resources).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ConVar;
class Image;
class RovaDatabaseBeatmap;
class RovaDatabaseBeatmapBackgroundImagePathLoader;

class RovaBackgroundImageCache {
public:
	RovaBackgroundImageCache();
	~RovaBackgroundImageCache();
	RovaBackgroundImageCache(const RovaBackgroundImageCache &) = delete;
	RovaBackgroundImageCache &operator=(const RovaBackgroundImageCache &) = delete;

	// The difficulty's image if the cache holds one (it may still be loading: check that it is
	// ready before drawing it), else null; a difficulty not yet in the cache is scheduled.
	Image *getLoadBackgroundImage(RovaDatabaseBeatmap *difficulty);

	// Once a frame: starts due loads, finishes path lookups and, with allowEviction (the song
	// browser is visible), evicts stale entries.
	void update(bool allowEviction);
	// Nothing is evicted in the next update (a play is running).
	void freezeForOneFrame() { m_bFrozen = true; }

	size_t getNumEntries() const { return m_entries.size(); }

	// A background name that may be loaded from the beatmap's folder: not absolute and without a
	// ".." component. Beatmap files and the databases that name backgrounds are outside input.
	static bool isSafeBackgroundFileName(const std::string &name);

private:
	struct Entry {
		bool isLoadScheduled = false;
		bool used = false;
		double loadingTime = 0.0;
		double evictionTime = 0.0;
		uint64_t evictionFrame = 0;

		std::string filePath;
		std::string folder;
		std::string backgroundImageFileName;

		RovaDatabaseBeatmapBackgroundImagePathLoader *pathLoader = nullptr;
		Image *image = nullptr;
	};

	void loadImage(Entry &entry);
	static void destroyEntryResources(Entry &entry);

	std::vector<Entry> m_entries;
	bool m_bFrozen = false;
};

extern ConVar rova_load_beatmap_background_images;
extern ConVar rova_background_image_cache_size;
extern ConVar rova_background_image_loading_delay;
extern ConVar rova_background_image_eviction_delay_seconds;
extern ConVar rova_background_image_eviction_delay_frames;
