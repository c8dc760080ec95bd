// Recomputes the stars and pp of every stored score of one player with the current algorithms on
// a loader thread, and can at the same time import the main client's scores of that player as
// own scores. The user statistics screen queues it and polls its two counters.
//
// The loader thread never touches the database: the constructor (main thread) copies what each
// eligible score needs, the loader works on those copies and a private metadata record per
// beatmap, and `init` (main thread again) writes the results into the live records. So the game
// can save or change its scores while a recalculation runs, and dropping the job leaves the old
// records as they were.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "EngineString.h"
#include "data/RovaDatabase.h"
#include "play/RovaReplayFile.h"
#include "resources/Resource.h"

class Rova;

class RovaUserStatsScreenBackgroundPPRecalculator : public Resource {
public:
	// The record version a recalculated score carries.
	static constexpr int RECALCULATED_SCORE_VERSION = 20240412;

	RovaUserStatsScreenBackgroundPPRecalculator(Rova *app, EngineString userName, bool importLegacyScores);
	~RovaUserStatsScreenBackgroundPPRecalculator() override = default;

	int getNumScoresToRecalculate() const { return m_iNumScoresToRecalculate.load(); }
	int getNumScoresRecalculated() const { return m_iNumScoresRecalculated.load(); }
	// Whole percent of the scores done; 0 while there is nothing to do.
	int getPercent() const;

protected:
	void init() override;
	void initAsync() override;
	void destroy() override {}

private:
	// One eligible score as the main thread saw it when the job was made.
	struct Job {
		RovaDatabase::Score score;  // without its replay frames
		bool alreadyImported = false;
		bool hasDifficulty = false;
		std::string filePath, folder;
	};
	// What the loader found for one job, written back by `init`.
	struct Result {
		size_t job;
		float pp;
		bool imported;
		float stars, aim, speed;
		int maxPossibleCombo, numHitObjects, numCircles;
		RovaReplayFile::BeatmapValues played;
	};

	// What the metadata read gave for one beatmap file.
	struct Metadata {
		bool read = false;
		std::string filePath;
		bool loaded = false;
		float AR = 0.0f, CS = 0.0f, OD = 0.0f, HP = 0.0f;
	};

	const Metadata &readMetadata(const Job &job);
	bool recalculate(size_t index, const Job &job);

	Rova *m_rova;
	std::string m_sUserName;
	bool m_bImportLegacyScores;
	std::vector<Job> m_jobs;
	std::vector<Result> m_results;  // loader thread until async-ready, then the main thread
	Metadata m_metadata;            // loader thread: the last beatmap's

	std::atomic<int> m_iNumScoresToRecalculate{0};
	std::atomic<int> m_iNumScoresRecalculated{0};
};
