// Star rating and performance points.
//
// The star rating of a beatmap under a mod set comes from its difficulty records (positions
// stacked, times divided by the playback speed): per-object movement data (jumps, slider travel,
// angles), three strain skills (speed, aim with slider travel, aim without), each reduced from its
// 400 ms strain peaks to one difficulty value, and the aim and speed values combined into the total.
// The pp of a play come from those skill values, the beatmap's object counts, the play's hit counts,
// combo and mods.
//
// Everything here is a static function whose results owe nothing to earlier calls, so several
// loader threads may compute at once (each on its own record list). Each thread keeps its working
// lists for its next calculation, cleared before use. A long calculation stops early when its
// job's atomic dead flag is set. No result is ever NaN or infinite.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "Vectors.h"
#include "data/RovaDifficultyHitObject.h"

class RovaPlayedBeatmap;

class RovaDifficultyCalculator {
public:
	// The skills, as the strain slots of a StrainObject.
	enum SKILL : int {
		SKILL_SPEED = 0,
		SKILL_AIM_SLIDERS = 1,
		SKILL_AIM_NO_SLIDERS = 2,
	};

	// The working record of one object during one calculation.
	struct StrainObject {
		RovaDifficultyHitObject *record = nullptr;

		double strains[3] = {0.0, 0.0, 0.0};  // by SKILL
		double rhythm = 0.0;

		Vector2 norm;  // pos times the scaling factor

		double jumpDistance = 0.0;
		double minJumpDistance = 0.0;
		double minJumpTime = 0.0;
		double travelDistance = 0.0;

		double deltaTime = 0.0;
		double strainTime = 0.0;  // deltaTime, at least 25

		// The angle at the previous object between the moves into it and out of it to this one, as the
		// dot product and the determinant of the two moves (NaN without an angle: too few objects, a
		// spinner, a position that is not a number), and its wide-angle factor, worked out when an
		// evaluation first reads it (many never are read).
		double angleDot = std::numeric_limits<double>::quiet_NaN();
		double angleDet = std::numeric_limits<double>::quiet_NaN();
		double wideAngleFactor = std::numeric_limits<double>::quiet_NaN();
		// The rhythm ratio of this object's strain time against the previous one's.
		double rhythmRatio = 0.0;

		bool travelComputed = false;
		bool wideAngleFactorKnown = false;
		Vector2 cursorEndPos;  // where a lazily following cursor leaves the slider
		double cursorTravel = 0.0;
		double trackingTime = 0.0;
		double travelTime = 0.0;

		std::vector<StrainObject> *objects = nullptr;
		int32_t prevIndex = -1;  // position in the list minus one

		StrainObject() = default;
		// The object of a record at a position in a calculation's list (pos scaled as norm is).
		StrainObject(RovaDifficultyHitObject *objectRecord, std::vector<StrainObject> *list, int32_t index, float scalingFactor)
		    : record(objectRecord),
		      norm(objectRecord->pos * scalingFactor),
		      cursorEndPos(objectRecord->pos),
		      objects(list),
		      prevIndex(index - 1) {}

		const RovaDifficultyHitObject &obj() const { return *record; }
		bool isSlider() const { return record->type == RovaDifficultyHitObject::TYPE::SLIDER; }
		bool isSpinner() const { return record->type == RovaDifficultyHitObject::TYPE::SPINNER; }
	};

	// The total stars of the objects 0..upToObjectIndex (all with -1) with CS and OD as played and
	// the playback speed; the skill results go to aim, aimSliderFactor, speed and speedNotes, the
	// 400 ms strain peaks of aim (with sliders) and speed to the optional lists. The first call on
	// a list takes the sliders' travel paths into its records (lazily built curves are created and
	// freed again), so a list must not be used by two calls at once until one call over all of it
	// (no prefix, not stopped by the dead flag) has run to its end; after that a call only reads
	// it. With the dead flag set the result is 0 and the outputs keep their values.
	static double calculateStars(std::vector<RovaDifficultyHitObject> &difficultyHitObjects, float CS, float OD, float speedMultiplier,
	                             bool relax, bool touchDevice, double *aim, double *aimSliderFactor, double *speed, double *speedNotes,
	                             int upToObjectIndex, std::vector<double> *outAimStrains, std::vector<double> *outSpeedStrains,
	                             const std::atomic<bool> &dead);
	static double calculateStars(std::vector<RovaDifficultyHitObject> &difficultyHitObjects, float CS, float OD, float speedMultiplier,
	                             bool relax, bool touchDevice, double *aim, double *aimSliderFactor, double *speed, double *speedNotes,
	                             int upToObjectIndex = -1, std::vector<double> *outAimStrains = nullptr,
	                             std::vector<double> *outSpeedStrains = nullptr);

	// The star rating of two skill values (0.1410269301207 for zero skills).
	static double calculateTotalStarsFromSkills(double aim, double speed);

	// The pp of one play. modsLegacy is a legacy mod mask; AR and OD are as played with mods but
	// before the speed change; combo -1 means the beatmap's maximum and c300 -1 every object the other
	// counts leave, so (-1, 0, -1, 0, 0) is a perfect play.
	static double calculatePP(int modsLegacy, double speedMultiplier, double AR, double OD, double aim, double aimSliderFactor, double speed,
	                          double speedNotes, int numHitObjects, int numCircles, int numSliders, int numSpinners, int maxPossibleCombo,
	                          int combo, int misses, int c300, int c100, int c50);

	// The pp of the running play: the live score's mod mask (with the ScoreV2 bit while
	// rova_slider_scorev2 is on), the playback speed and the played beatmap's effective AR and OD.
	// 0 without a beatmap.
	static double calculatePPForBeatmap(const RovaPlayedBeatmap *beatmap, int liveScoreModsLegacy, float speedMultiplier, double aim,
	                                    double aimSliderFactor, double speed, double speedNotes, int numHitObjects, int numCircles,
	                                    int numSliders, int numSpinners, int maxPossibleCombo, int combo, int misses, int c300, int c100,
	                                    int c50);

	// The path a lazily following cursor travels along a slider (once per object; nothing while the
	// slider has no curve).
	static void computeSliderTravel(StrainObject &slider, float radius);

	// One skill's difficulty value from its strains: 400 ms peaks, weighted. The peaks (time order,
	// at most MAX_STRAIN_GRAPH_SECTIONS of them) go to outStrains; for speed, the count of notes that
	// matter goes to outRelevantNotes. With the dead flag set the result is 0.
	static double skillDifficulty(int skill, const std::vector<StrainObject> &objects, std::vector<double> *outStrains,
	                              double *outRelevantNotes, const std::atomic<bool> &dead);

	// The strain graph's lists stop after this many 400 ms sections (29 hours).
	static constexpr size_t MAX_STRAIN_GRAPH_SECTIONS = size_t{1} << 18;

	// The scale of the skill values: stars per square root of a difficulty value.
	static constexpr double STAR_SCALING_FACTOR = 0.0675;

private:
	static double speedEvaluate(const StrainObject &cur, double fullWindow, bool newAlgorithm);
	// The aim evaluation with slider travel and without (0 under the old algorithm).
	struct AimValues {
		double withSliders;
		double withoutSliders;
	};
	static AimValues aimEvaluate(StrainObject &cur, bool newAlgorithm);
};
