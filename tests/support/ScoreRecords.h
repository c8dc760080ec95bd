// Score records for the tests: a new play of the current record version, and a play of a
// circle stream.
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

// Puts a play of a circle stream (see circleStream) at the stream's AR 8, CS 4 and OD 7, at normal speed.
inline void atStreamValues(RovaDatabase::Score &s) {
	s.AR = 8.0f;
	s.CS = 4.0f;
	s.OD = 7.0f;
	s.speedMultiplier = 1.0f;
}

// A play of a 200-object circle stream (see circleStream): 190 300s, 8 100s, 2 misses, combo 120,
// score 1,000,000 plus the timestamp, pp 1, at the stream's AR 8, CS 4, OD 7, HP 5 and normal speed.
inline RovaDatabase::Score playedScore(const Md5HexDigest &md5, const char *player, bool legacy, uint64_t timestamp) {
	RovaDatabase::Score s;
	s.playerName = player;
	s.isLegacyScore = legacy;
	s.unixTimestamp = timestamp;
	s.md5hash = md5;
	s.num300s = 190;
	s.num100s = 8;
	s.numMisses = 2;
	s.comboMax = 120;
	s.score = 1000000 + timestamp;
	s.pp = 1.0f;
	atStreamValues(s);
	s.HP = 5.0f;
	return s;
}

// A full-combo play of a circle stream of that many circles by the player.
inline RovaDatabase::Score fullComboScore(const char *player, uint64_t timestamp, int circles) {
	RovaDatabase::Score s;
	s.playerName = player;
	s.unixTimestamp = timestamp;
	s.num300s = circles;
	s.comboMax = circles;
	atStreamValues(s);
	return s;
}
