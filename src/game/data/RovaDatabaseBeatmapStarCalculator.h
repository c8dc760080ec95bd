// The star rating of one difficulty under one mod setting, computed on a loader thread.
//
// The song browser keeps two of these (one for the background calculation over the library, one
// for the selected difficulty) and re-arms each per difficulty: kill the last run, release, arm
// with `setBeatmapDifficulty`, revive, then queue it with the resource manager
// (`requestNextLoadAsync`, `loadResource`). `initAsync` loads the difficulty records and rates
// them; `init`, on the main thread, adds the pp of a perfect play under the current play settings.
// The owner reads the results once the calculator is async-ready and still alive.
#pragma once

#include <atomic>
#include <vector>

#include "resources/Resource.h"

class RovaDatabaseBeatmap;

class RovaDatabaseBeatmapStarCalculator : public Resource {
public:
	// Dead, without a difficulty, all results 0.
	RovaDatabaseBeatmapStarCalculator();
	~RovaDatabaseBeatmapStarCalculator() override = default;

	// Stores the difficulty (not owned) and the settings as played, and takes the difficulty's file
	// as the resource's path. Refused with a log line (false) while the last run is still queued or
	// running on a loader thread: a second run would write the same results at the same time.
	bool setBeatmapDifficulty(RovaDatabaseBeatmap *difficulty, float AR, float CS, float OD, float speedMultiplier, bool relax,
	                          bool touchDevice);

	// The interruption flag: a running calculation stops with code 6 soon after kill.
	void kill() { m_bDead = true; }
	void revive() { m_bDead = false; }
	bool isDead() const { return m_bDead.load(); }

	RovaDatabaseBeatmap *getBeatmapDifficulty() const { return m_difficulty; }

	double getTotalStars() const { return m_totalStars.load(); }
	double getAimStars() const { return m_aimStars.load(); }
	double getAimSliderFactor() const { return m_aimSliderFactor.load(); }
	double getSpeedStars() const { return m_speedStars.load(); }
	double getSpeedNotes() const { return m_speedNotes.load(); }
	double getPPv2() const { return m_pp.load(); }
	int getLengthMS() const { return m_iLengthMS.load(); }

	// Read these only once async-ready.
	const std::vector<double> &getAimStrains() const { return m_aimStrains; }
	const std::vector<double> &getSpeedStrains() const { return m_speedStrains; }
	int getErrorCode() const { return m_iErrorCode; }
	int getMaxPossibleCombo() const { return m_iMaxPossibleCombo; }

	int getNumObjects() const { return m_iNumObjects.load(); }
	int getNumCircles() const { return m_iNumCircles.load(); }
	int getNumSliders() const { return m_iNumSliders.load(); }
	int getNumSpinners() const { return m_iNumSpinners.load(); }

protected:
	void init() override;
	void initAsync() override;
	void destroy() override {}

private:
	std::atomic<bool> m_bDead{true};

	RovaDatabaseBeatmap *m_difficulty = nullptr;
	float m_fAR = 5.0f;
	float m_fCS = 5.0f;
	float m_fOD = 5.0f;
	float m_fSpeedMultiplier = 1.0f;
	bool m_bRelax = false;
	bool m_bTouchDevice = false;

	std::atomic<double> m_totalStars{0.0};
	std::atomic<double> m_aimStars{0.0};
	std::atomic<double> m_aimSliderFactor{0.0};
	std::atomic<double> m_speedStars{0.0};
	std::atomic<double> m_speedNotes{0.0};
	std::atomic<double> m_pp{0.0};
	std::atomic<int> m_iLengthMS{0};

	std::vector<double> m_aimStrains;
	std::vector<double> m_speedStrains;

	int m_iErrorCode = 0;

	std::atomic<int> m_iNumObjects{0};
	std::atomic<int> m_iNumCircles{0};
	std::atomic<int> m_iNumSliders{0};
	std::atomic<int> m_iNumSpinners{0};
	int m_iMaxPossibleCombo = 0;
};
