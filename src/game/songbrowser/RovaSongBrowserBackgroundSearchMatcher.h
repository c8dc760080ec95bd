// The song browser's search: the token syntax, the matcher of one difficulty, and the background
// job that tests every difficulty of the library on a loader thread.
//
// A search text is split at single spaces. A token with one of the operators "<=", ">=", "<",
// ">", "!=", "==", "=" (the first of them that occurs), exactly two non-empty sides and a known
// key on the left ("ar", "stars", "length" ...) compares that value of a difficulty with the
// number on the right; every other token is a word that must occur, ignoring case, in one of the
// difficulty's texts or ids.
//
// The job never reads a difficulty record: it works on records the main thread made (the texts
// lower-cased once per library, the numbers as they stand at its start) and writes its verdicts
// into an array of its own, which the main thread applies to the buttons once it is done.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "EngineString.h"
#include "resources/Resource.h"

class RovaDatabaseBeatmap;
class RovaUISongBrowserButton;

// The texts the words are looked for in, of one difficulty: lower-cased, the ids as decimal
// text (empty when not above 0). Made once per library.
struct RovaSearchTexts {
	std::u16string title, artist, creator, difficultyName, source, tags, beatmapId, beatmapSetId;

	explicit RovaSearchTexts(const RovaDatabaseBeatmap &difficulty);
	RovaSearchTexts() = default;
};

// What the matcher reads of one difficulty: its numbers, copied at every search start, and its texts.
struct RovaSearchRecord {
	const RovaSearchTexts *texts = nullptr;
	float AR = 5.0f, CS = 5.0f, OD = 5.0f, HP = 5.0f;
	int mostCommonBPM = 0;
	int numObjects = 0, numCircles = 0, numSliders = 0, numSpinners = 0;
	uint32_t lengthMS = 0;
	float stars = 0.0f;

	RovaSearchRecord() = default;
	RovaSearchRecord(const RovaDatabaseBeatmap &difficulty, const RovaSearchTexts *texts);
};

class RovaSearchQuery {
public:
	enum class Op { LESS_EQUAL, GREATER_EQUAL, LESS, GREATER, NOT_EQUAL, EQUAL };
	struct Expression {
		std::string key;
		Op op;
		float number;
		bool percent;
	};

	// The tokens of the text; speedMultiplier scales the per-minute values.
	RovaSearchQuery(const EngineString &text, float speedMultiplier);

	// A set's difficulties (or the one difficulty): some difficulty satisfies every expression,
	// and some difficulty contains every word.
	bool matches(const std::vector<const RovaSearchRecord *> &difficulties) const;
	bool matches(const RovaSearchRecord &difficulty) const;

	const std::vector<Expression> &getExpressions() const { return m_expressions; }
	// Lower-cased, in order, without duplicates.
	const std::vector<std::u16string> &getWords() const { return m_words; }
	bool hasTokens() const { return m_bHasTokens; }

	// The value of a key for a difficulty (NaN for a percentage of no objects).
	float valueOf(const Expression &expression, const RovaSearchRecord &difficulty) const;
	bool holds(const Expression &expression, const RovaSearchRecord &difficulty) const;
	static bool containsWord(const RovaSearchRecord &difficulty, const std::u16string &word);

private:
	std::vector<Expression> m_expressions;
	std::vector<std::u16string> m_words;
	bool m_bHasTokens = false;
	float m_fSpeedMultiplier = 1.0f;
};

// The library as the search sees it: one entry per carousel button the search decides (a
// difficulty button, or a set without children) with that difficulty's texts. Shared, so that
// nothing a running job reads is freed; the buttons are never touched by the job.
struct RovaSearchSnapshot {
	std::vector<RovaUISongBrowserButton *> buttons;
	std::vector<RovaSearchTexts> texts;
};

class RovaSongBrowserBackgroundSearchMatcher : public Resource {
public:
	RovaSongBrowserBackgroundSearchMatcher() = default;
	~RovaSongBrowserBackgroundSearchMatcher() override = default;

	// Arms the job (main thread, while it is not queued): the text, the filter as typed, the speed,
	// the library and the numbers of its difficulties as they are now (one record per entry),
	// which nobody writes while the job holds them.
	void arm(EngineString searchString, EngineString filter, float speedMultiplier, std::shared_ptr<const RovaSearchSnapshot> snapshot,
	         std::shared_ptr<const std::vector<RovaSearchRecord>> records);
	// Lets go of the library and its numbers (main thread, once the job has returned).
	void releaseLibrary();

	void kill() { m_bDead = true; }
	void revive() { m_bDead = false; }
	bool isDead() const { return m_bDead.load(); }

	// The verdicts, in item order; read them once async-ready.
	const std::vector<uint8_t> &getResults() const { return m_results; }
	const std::shared_ptr<const RovaSearchSnapshot> &getSnapshot() const { return m_snapshot; }

protected:
	void init() override { m_bReady = true; }
	void initAsync() override;
	void destroy() override {}

private:
	std::atomic<bool> m_bDead{true};
	EngineString m_sSearchString;
	EngineString m_sHardcodedFilter;
	float m_fSpeedMultiplier = 1.0f;
	std::shared_ptr<const RovaSearchSnapshot> m_snapshot;
	std::shared_ptr<const std::vector<RovaSearchRecord>> m_records;
	std::vector<uint8_t> m_results;
};
