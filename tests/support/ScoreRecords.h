// Score records for the score database's tests: a new play of the current record version.
#pragma once

#include <cstdint>

#include "data/RovaDatabase.h"

inline RovaDatabase::Score makeScore(uint64_t timestamp, uint64_t score, const char *name = "Alice", int num300s = 10) {
	RovaDatabase::Score s;
	s.version = RovaDatabase::SCORE_VERSION;
	s.unixTimestamp = timestamp;
	s.score = score;
	s.playerName = name;
	s.num300s = num300s;
	return s;
}
