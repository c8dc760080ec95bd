// What tests of the HUD share: the application over the real files of the working folder (so
// the generated default skin really loads), a beatmap with the state the HUD draws, and the live
// score's values set by hand.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Graphics.h"
#include "play/RovaScore.h"
#include "support/RecordingGraphics.h"
#include "support/DiskEnvironment.h"
#include "support/FolderEnvironment.h"
#include "support/RovaTestSupport.h"

// A pointer member of the current skin (an image, an element) swapped for another while the test
// runs.
template <class T>
class ScopedSkinMember {
public:
	ScopedSkinMember(T *&member, T *replacement) : member(member), original(member) { member = replacement; }
	~ScopedSkinMember() { member = original; }
	ScopedSkinMember(const ScopedSkinMember &) = delete;
	ScopedSkinMember &operator=(const ScopedSkinMember &) = delete;

private:
	T *&member;
	T *original;
};

// The live score's values, set as the judging would have left them.
class RovaScoreTestAccess {
public:
	static void set(RovaScore *score, uint64_t total, int combo, float accuracy) {
		score->m_iScoreV1 = total;
		score->m_iScoreV2 = total;
		score->m_iCombo = combo;
		score->m_fAccuracy = accuracy;
	}
	static void setCounts(RovaScore *score, int num300s, int num100s, int num50s, int numMisses) {
		score->m_iNum300s = num300s;
		score->m_iNum100s = num100s;
		score->m_iNum50s = num50s;
		score->m_iNumMisses = numMisses;
	}
};

// The application's environment over the real files of the working folder, with images that decode.
class DiskRovaTestEnvironment : public WithFolders<RovaTestEnvironment> {
public:
	Graphics *createRenderer() override { return DiskEnvironment::createDecodingRenderer(); }
};

// A play whose HUD-facing state the test sets.
class RecordingHUDBeatmap : public RecordingBeatmap {
public:
	using RecordingBeatmap::RecordingBeatmap;

	double getHealth() const override { return health; }
	bool isInBreak() const override { return inBreak; }
	float getBreakBackgroundFadeAnim() const override { return breakFade; }
	bool isWaiting() const override { return waiting; }
	float getSectionPassAlpha() const override { return sectionPass; }
	float getSectionFailAlpha() const override { return sectionFail; }
	const std::vector<Break> &getBreaks() const override { return breaks; }
	float getHitcircleDiameter() const override { return 80.0f; }
	float getCS() const override { return cs; }
	float getOD() const override { return od; }
	bool isSpinnerActive() const override { return spinnerActive; }
	// The difficulty the scoreboard ranks the stored scores of; null for none.
	void setDifficulty(RovaDatabaseBeatmap *difficulty) { m_selectedDifficulty = difficulty; }

	double health = 1.0;
	bool inBreak = false;
	float breakFade = 0.0f;
	bool waiting = false;
	float sectionPass = 0.0f;
	float sectionFail = 0.0f;
	std::vector<Break> breaks;
	float cs = 5.0f;
	float od = 5.0f;
	bool spinnerActive = false;
};

// A renderer that also writes down, for every filled rectangle and text, where the current
// transform puts its origin and which colour, alpha and blend mode it is drawn with.
class PlacedGraphics : public RecordingGraphics {
public:
	struct Placed {
		std::string kind;  // "fill" or "text"
		std::string text;
		int x, y, w, h;        // as passed
		Matrix4 world;         // the transform at the call
		Color color;
		float alpha;
		int blend;
		KlFont *font;
	};
	std::vector<Placed> placed;

	void setColor(Color c) override {
		RecordingGraphics::setColor(c);
		color = c;
		alpha = static_cast<float>(COLOR_GET_Ai(c)) / 255.0f;
	}
	void setAlpha(float a) override {
		RecordingGraphics::setAlpha(a);
		alpha = a;
	}
	void setBlendMode(Graphics::BLEND_MODE mode) override { blend = mode; }
	void fillRect(int x, int y, int w, int h) override {
		RecordingGraphics::fillRect(x, y, w, h);
		placed.push_back({"fill", "", x, y, w, h, getWorldMatrix(), color, alpha, blend, nullptr});
	}
	void drawString(KlFont *font, EngineString text) override {
		RecordingGraphics::drawString(font, text);
		placed.push_back({"text", text.toUtf8(), 0, 0, 0, 0, getWorldMatrix(), color, alpha, blend, font});
	}
	void reset() {
		clear();
		placed.clear();
	}
	std::vector<Placed> of(const std::string &kind) const {
		std::vector<Placed> out;
		for (const Placed &p : placed)
			if (p.kind == kind) out.push_back(p);
		return out;
	}
	std::vector<std::string> texts() const {
		std::vector<std::string> out;
		for (const Placed &p : placed)
			if (p.kind == "text") out.push_back(p.text);
		return out;
	}

	Color color = 0xffffffff;
	float alpha = 1.0f;
	int blend = Graphics::BLEND_MODE_ALPHA;
};
