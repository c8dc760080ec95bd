// The live star data of one play: the difficulty values of every prefix of the beatmap's objects,
// computed once per play setup on a loader thread, so that the live pp and stars of a frame are a
// lookup.
//
// The beatmap being played owns one loader at a time. On the main thread it hands the loader the
// play's settings (`setPlaySettings`), revives it and queues it (`requestNextLoadAsync`,
// `requestNextLoadUnmanaged`, `loadResource`). The loader fills lists of its own; once it is ready
// the owner takes them over with `takeResults`. To restart, the owner kills the loader and has the
// resource manager destroy it (which waits for a running computation), then makes a new one. A
// killed loader never hands anything over, so no computation can write into a play it outlived.
//
// The computation is quadratic in the number of objects (each prefix is rated from the start);
// the dead flag, polled by the load and by every rating, stops it early.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "resources/Resource.h"

class RovaBackgroundStarCacheLoader : public Resource {
public:
	// What one computation rates: the selected difficulty's file and the settings as played.
	struct PlaySettings {
		std::string filePath;  // empty: no difficulty selected, nothing to do
		float AR = 5.0f;
		float CS = 5.0f;
		float OD = 5.0f;
		float speedMultiplier = 1.0f;
		bool relax = false;
		bool touchDevice = false;
	};

	// Index i holds the value of the objects 0..i; all four lists have one value per object.
	struct Results {
		std::vector<double> aimStars;
		std::vector<double> aimSliderFactor;
		std::vector<double> speedStars;
		std::vector<double> speedNotes;
	};

	// Dead, progress 0, no settings.
	RovaBackgroundStarCacheLoader();
	~RovaBackgroundStarCacheLoader() override = default;

	// The inputs of the next computation, copied on the main thread before queueing. Refused with a
	// log line (false) while the last computation is still queued or running.
	bool setPlaySettings(const PlaySettings &settings);

	void kill() {
		m_bDead = true;
		m_iProgress = 0;
	}
	void revive() {
		m_bDead = false;
		m_iProgress = 0;
	}
	bool isDead() const { return m_bDead.load(); }
	// The index of the last object whose values are in the lists (for a progress display).
	int getProgress() const { return m_iProgress.load(); }

	// Once the loader is ready and alive and its last computation ran to the end, moves its lists
	// into out (once per computation) and returns true; otherwise leaves out alone and returns
	// false (killed, queued while dead, or without a difficulty).
	bool takeResults(Results &out);

protected:
	void init() override { m_bReady = true; }
	void initAsync() override;
	void destroy() override {}

private:
	std::atomic<bool> m_bDead{true};
	std::atomic<int> m_iProgress{0};

	PlaySettings m_settings;
	Results m_results;
	bool m_bHasResults = false;  // a computation ran to its end and its lists were not taken yet
};
