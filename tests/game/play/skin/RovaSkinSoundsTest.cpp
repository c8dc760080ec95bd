// Hitsounds through the real sound engine: which sounds of which sample set start, in which order
// and at which pan; the volume and instance gates; the slide and spinner loops; the sample volume
// in whole percent; reloading after a device change; and the choice of combo colours.
//
// Every sound of the catalogue is a second-long tone of the default skin, so a started sample still
// plays when it is looked at. The sound engine's clock ticks once per question, so the start time
// each sound keeps gives the order of the starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ConVar.h"
#include "audio/AudioChannel.h"
#include "audio/AudioMixer.h"
#include "audio/Sound.h"
#include "audio/SoundEngine.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinCatalogue.h"
#include "support/AudioFixtures.h"
#include "support/FakeSoundGame.h"
#include "support/ScopedConVar.h"
#include "support/SkinFixture.h"

namespace {

class RovaSkinSoundsTest : public SkinFixture {
protected:
	// The order matters: the audio driver is chosen before a device is opened, the sound files
	// exist before the skin looks for them, and loading is finished before the skin becomes the
	// host's current one.
	RovaSkinSoundsTest() {
		// SDL's dummy driver accepts audio without a real device, so the tests also run on
		// machines that have none.
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		effectsVolume = standInConVar("rova_volume_effects", "1");
		effectsVolume->setValue(1.0f);
		firstPerson = standInConVar("rova_mod_fprova", "0");
		firstPerson->setValue(0.0f);
		for (const RovaSkinElement &element : rovaSkinCatalogue()) {
			// The catalogue also lists elements that are not sounds, and those must not get a .wav
			// file.
			if (element.kind != RovaSkinElement::KIND::SOUND) continue;
			const std::string file = defaultFile(std::string(element.name) + ".wav");
			AudioFixtures::writeSound(file, 44100, 1, 44100, AudioFixtures::toneFrom(0));
		}
		SoundEngine *sound = engine->getSound();
		sound->updateOutputDevices();
		sound->initializeOutputDevice(sound->getWantedDevice());
		// The lambda captures this fixture, so it must be removed again before the fixture is
		// gone. Each question advances the clock by one, so no two answers are equal.
		SoundEngine::setTimeSource([this] { return ++clock; });
		skin = load("default", &host);
		finishLoading();
		host.current = skin.get();
	}
	// The host's pointer is cleared before the skin it points to is freed, and the time source is
	// taken back because it reads the clock member of this object.
	~RovaSkinSoundsTest() override {
		host.current = nullptr;
		skin.reset();
		// The volume test lowers this setting, so it is put back to full here, even when a test
		// stops at a failed assertion.
		effectsVolume->setValue(1.0f);
		SoundEngine::setTimeSource(nullptr);
	}

	// The sounds playing now in the order they started, each as "name:pan" of its newest voice.
	std::string playing() {
		struct Started {
			double time;
			std::string text;
		};
		std::vector<Started> started;
		for (const RovaSkinElement &element : rovaSkinCatalogue()) {
			if (element.kind != RovaSkinElement::KIND::SOUND) continue;
			// Each catalogue entry holds a pointer to a member of the skin, so this reads the
			// sound that belongs to the entry.
			Sound *sound = skin.get()->*element.sound;
			// A sound can be null when the skin has no file for it. The playing check also guards
			// back() below, which needs at least one voice.
			if (sound == nullptr || !sound->isPlaying()) continue;
			char pan[16];
			std::snprintf(pan, sizeof(pan), "%g", static_cast<double>(sound->getSample()->getPlayingVoices().back()->getPan()));
			started.push_back({sound->getLastPlayTime(), std::string(element.name) + ":" + pan});
		}
		// The catalogue order is replaced by the start order. A sound started several times is
		// listed once, at its latest start, so overlapping voices have to be counted separately.
		std::sort(started.begin(), started.end(), [](const Started &a, const Started &b) { return a.time < b.time; });
		std::string out;
		for (const Started &s : started) out += (out.empty() ? "" : " ") + s.text;
		return out;
	}
	// Stops every voice in the mixer, one-shots included, so the next case of a table begins in
	// silence.
	void stopAll() { engine->getSound()->getMixer()->stopAll(); }

	ConVar *effectsVolume = nullptr;
	ConVar *firstPerson = nullptr;
	double clock = 1000.0;
	std::unique_ptr<RovaSkin> skin;
};

}  // namespace

TEST_F(RovaSkinSoundsTest, AHitPlaysTheHitNormalThenWhistleFinishClapOfOneSetAtOnePan) {
	// Without an open device no sound would start and every row would fail, so this stops the test
	// at the actual cause.
	ASSERT_TRUE(engine->getSound()->isReady());
	struct Case {
		// Sets 1, 2 and 3 are normal, soft and drum. Other numbers, here 0 and 7, fall back to
		// normal.
		int sampleSet;
		// 0 leaves the skin's own set in force; any other value in the table replaces it.
		int forced;  // rova_skin_force_hitsound_sample_set
		// A bit mask: 2 adds the whistle, 4 the finish and 8 the clap, so 14 starts all three and
		// 6 the first two. The hit normal plays in every row, even for 0, and bit 1 adds nothing.
		int sampleType;
		float pan;
		const char *started;
	};
	const Case cases[] = {
	    {3, 0, 14, -0.5f, "drum-hitnormal:-0.5 drum-hitwhistle:-0.5 drum-hitfinish:-0.5 drum-hitclap:-0.5"},
	    {1, 0, 0, 0.25f, "normal-hitnormal:0.25"},
	    {2, 0, 1, 0.0f, "soft-hitnormal:0"},
	    {2, 0, 6, 1.0f, "soft-hitnormal:1 soft-hitwhistle:1 soft-hitfinish:1"},
	    {7, 0, 8, -1.0f, "normal-hitnormal:-1 normal-hitclap:-1"},
	    {0, 0, 4, 0.0f, "normal-hitnormal:0 normal-hitfinish:0"},
	    {3, 2, 2, 0.5f, "soft-hitnormal:0.5 soft-hitwhistle:0.5"},
	    {1, 3, 8, 0.0f, "drum-hitnormal:0 drum-hitclap:0"},
	};
	for (const Case &c : cases) {
		ScopedConVar forced("rova_skin_force_hitsound_sample_set", static_cast<float>(c.forced));
		skin->setSampleSet(c.sampleSet);
		// The hit is played inside the scope of the forced setting, which is read when the sound
		// is played and not when the set is chosen.
		skin->playHitCircleSound(c.sampleType, c.pan);
		EXPECT_EQ(playing(), c.started) << "set " << c.sampleSet << ", forced " << c.forced << ", type " << c.sampleType;
		stopAll();
	}

	// The pan reaches the mix: a hit on the far left is silent on the right.
	skin->setSampleSet(1);
	skin->playHitCircleSound(0, -1.0f);
	// The mix is rendered directly from the mixer, which tests the pan beyond the number kept on
	// the voice. The last argument of peak() picks the channel: 0 is left, 1 is right.
	const std::vector<float> mix = AudioFixtures::renderFrames(*engine->getSound()->getMixer(), 2048);
	EXPECT_GT(AudioFixtures::peak(mix, 0, 2048, 0), 0.1f);
	EXPECT_LT(AudioFixtures::peak(mix, 0, 2048, 1), 0.001f);
}

TEST_F(RovaSkinSoundsTest, ForcedSetChangesOnlyTheHitSoundsNotTicksOrSlides) {
	ScopedConVar forced("rova_skin_force_hitsound_sample_set", 2.0f);
	skin->setSampleSet(3);
	skin->playHitCircleSound(0, 0.0f);
	skin->playSliderTickSound(0.0f);
	skin->playSliderSlideSound(0.0f);
	EXPECT_EQ(playing(), "soft-hitnormal:0 drum-slidertick:0 drum-sliderslide:0");
}

TEST_F(RovaSkinSoundsTest, PanningFollowsTheSettingsAndIsClampedByTheSoundEngine) {
	struct Case {
		const char *label;
		// The six settings in the order in which they are applied below. Each of the two mods
		// turns panning off unless its own panning setting is on.
		float panning, multiplier, fprova, fprovaPanning, fps, fpsPanning;
		const char *started;
	};
	// A pan of 0.5 goes in everywhere. The multiplier 0.5 gives 0.25, and 3 gives 1.5, which is
	// held at 1. The normal set plays because no test code has chosen another one.
	const Case cases[] = {
	    {"as given", 1, 1, 0, 0, 0, 0, "normal-hitnormal:0.5 normal-slidertick:0.5 normal-sliderslide:0.5"},
	    {"halved", 1, 0.5f, 0, 0, 0, 0, "normal-hitnormal:0.25 normal-slidertick:0.25 normal-sliderslide:0.25"},
	    {"clamped", 1, 3, 0, 0, 0, 0, "normal-hitnormal:1 normal-slidertick:1 normal-sliderslide:1"},
	    {"panning off", 0, 1, 0, 0, 0, 0, "normal-hitnormal:0 normal-slidertick:0 normal-sliderslide:0"},
	    {"first person", 1, 1, 1, 0, 0, 0, "normal-hitnormal:0 normal-slidertick:0 normal-sliderslide:0"},
	    {"first person panned", 1, 1, 1, 1, 0, 0, "normal-hitnormal:0.5 normal-slidertick:0.5 normal-sliderslide:0.5"},
	    {"fps mod", 1, 1, 0, 0, 1, 0, "normal-hitnormal:0 normal-slidertick:0 normal-sliderslide:0"},
	    {"fps mod panned", 1, 1, 0, 0, 1, 1, "normal-hitnormal:0.5 normal-slidertick:0.5 normal-sliderslide:0.5"},
	};
	for (const Case &c : cases) {
		ScopedConVar panning("rova_sound_panning", c.panning);
		ScopedConVar multiplier("rova_sound_panning_multiplier", c.multiplier);
		ScopedConVar fprova("rova_mod_fprova", c.fprova);
		ScopedConVar fprovaPanning("rova_mod_fprova_sound_panning", c.fprovaPanning);
		ScopedConVar fps("rova_mod_fps", c.fps);
		ScopedConVar fpsPanning("rova_mod_fps_sound_panning", c.fpsPanning);
		// The hit, tick and slide are played together because all three must follow the same
		// panning rule.
		skin->playHitCircleSound(0, 0.5f);
		skin->playSliderTickSound(0.5f);
		skin->playSliderSlideSound(0.5f);
		EXPECT_EQ(playing(), c.started) << c.label;
		stopAll();
	}
}

TEST_F(RovaSkinSoundsTest, MutedSectionsStillStartTheLoopsAndOnlyTheNamedInstancePlays) {
	struct Case {
		const char *label;
		// Instance 0 plays whatever the source id says. Any other instance plays only when its
		// number equals the source id.
		int instance;
		int sourceId;  // rova2_sound_source_id
		// At volume 0 the one-shot hit, tick and bonus are skipped, but the slide and spinner
		// loops still start. The instance gate comes on top: another instance starts no loop
		// either.
		float sectionVolume;
		const char *started;
	};
	const char *all = "normal-hitnormal:0 normal-slidertick:0 normal-sliderslide:0 spinnerspin:0 spinnerbonus:0";
	const Case cases[] = {
	    {"single instance", 0, 1, 1.0f, all},
	    {"instance 0 whatever the source", 0, 3, 1.0f, all},
	    {"the named instance", 2, 2, 1.0f, all},
	    {"another instance", 2, 1, 1.0f, ""},
	    {"muted section", 0, 1, 0.0f, "normal-sliderslide:0 spinnerspin:0"},
	    {"muted section of another instance", 2, 1, 0.0f, ""},
	};
	for (const Case &c : cases) {
		host.instanceID = c.instance;
		ScopedConVar source("rova2_sound_source_id", static_cast<float>(c.sourceId));
		// The volume is forced because neighbouring rows share the same value, and an unchanged
		// percentage would otherwise not be applied again.
		skin->setSampleVolume(c.sectionVolume, true);
		skin->playHitCircleSound(0, 0.0f);
		skin->playSliderTickSound(0.0f);
		skin->playSliderSlideSound(0.0f);
		skin->playSpinnerSpinSound();
		skin->playSpinnerBonusSound();
		EXPECT_EQ(playing(), c.started) << c.label;
		// Stops are never gated.
		skin->stopSliderSlideSound(-2);
		skin->stopSpinnerSpinSound();
		EXPECT_EQ(playing().find("sliderslide"), std::string::npos) << c.label;
		EXPECT_EQ(playing().find("spinnerspin"), std::string::npos) << c.label;
		// The two stops above end the loops only; the one-shots of this case are still sounding
		// and would show up in the next.
		stopAll();
	}
}

TEST_F(RovaSkinSoundsTest, TheSlideLoopSwitchesSetsMovesItsPanAndStopsBySet) {
	skin->setSampleSet(1);
	skin->playSliderSlideSound(-0.5f);
	EXPECT_EQ(playing(), "normal-sliderslide:-0.5");

	skin->setSampleSet(2);
	skin->playSliderSlideSound(0.0f);
	// Only the soft loop is listed, so starting a loop for the new set has stopped the normal one.
	EXPECT_EQ(playing(), "soft-sliderslide:0");
	// The start time reveals a restart, which isPlaying() alone could not show. The clock never
	// gives the same answer twice, so equal times mean the loop ran on.
	const double started = skin->softSliderSlide->getLastPlayTime();
	skin->playSliderSlideSound(0.75f);  // held: the loop moves, it does not restart
	EXPECT_EQ(skin->softSliderSlide->getLastPlayTime(), started);
	EXPECT_FLOAT_EQ(skin->softSliderSlide->getPan(), 0.75f);

	struct Case {
		int set;
		bool stopsSoft;
	};
	// The set in use is 2. Only that number, or -2 for all sets, stops the loop; other sets and -1
	// leave it running.
	for (const Case c : {Case{5, false}, Case{1, false}, Case{3, false}, Case{-1, false}, Case{2, true}, Case{-2, true}}) {
		// The loop is started again only when an earlier case ended it, so each stop is tried on a
		// running loop.
		if (!skin->softSliderSlide->isPlaying()) skin->playSliderSlideSound(0.0f);
		skin->stopSliderSlideSound(c.set);
		EXPECT_EQ(skin->softSliderSlide->isPlaying(), !c.stopsSoft) << "stop set " << c.set;
	}

	// Drum after soft: the soft loop is stopped for it, and -2 stops the drum loop too.
	skin->setSampleSet(3);
	skin->playSliderSlideSound(0.0f);
	EXPECT_EQ(playing(), "drum-sliderslide:0");
	skin->stopSliderSlideSound(-2);
	EXPECT_EQ(playing(), "");
}

TEST_F(RovaSkinSoundsTest, TheSpinnerLoopStartsOnceUntilStoppedAndBonusesOverlap) {
	skin->playSpinnerSpinSound();
	const double started = skin->spinnerSpinSound->getLastPlayTime();
	skin->playSpinnerSpinSound();
	// A second call while the loop runs does nothing, so callers may ask for the sound on every
	// frame.
	EXPECT_EQ(skin->spinnerSpinSound->getLastPlayTime(), started);
	skin->playSpinnerBonusSound();
	skin->playSpinnerBonusSound();
	EXPECT_EQ(playing(), "spinnerspin:0 spinnerbonus:0");
	// playing() lists the bonus once however many voices it has, so the overlap is checked on the
	// voices.
	EXPECT_EQ(skin->spinnerBonus->getSample()->getPlayingVoices().size(), 2u);
	skin->stopSpinnerSpinSound();
	EXPECT_EQ(playing(), "spinnerbonus:0");
}

TEST_F(RovaSkinSoundsTest, SampleVolumeIsKeptInWholePercentAndAResetAppliesTheEffectsVolumeOnce) {
	Sound *hitNormal = skin->normalHitNormal;  // base volume 0.8
	Sound *tick = skin->normalSliderTick;      // base volume 1
	ASSERT_NE(hitNormal, nullptr);
	EXPECT_EQ(skin->getSampleVolume(), 100);

	// 0.29 as a float is a little below 0.29: 28 percent.
	skin->setSampleVolume(0.29f);
	// The percentage is truncated, not rounded: 28.99 becomes 28. The sounds receive the exact
	// 0.29, so the kept number and the real volume can differ by almost one percent.
	EXPECT_EQ(skin->getSampleVolume(), 28);
	EXPECT_FLOAT_EQ(tick->getVolume(), 0.29f);
	// The section volume is multiplied by each sound's base volume: 0.29 * 0.8 = 0.232.
	EXPECT_FLOAT_EQ(hitNormal->getVolume(), 0.29f * 0.8f);
	skin->setSampleVolume(0.285f);  // also 28: nothing is applied
	// 28.5 is truncated to 28 as well, so the call counts as no change and the sounds keep 0.29.
	// The forced call below skips this comparison.
	EXPECT_FLOAT_EQ(tick->getVolume(), 0.29f);
	skin->setSampleVolume(0.285f, true);
	EXPECT_FLOAT_EQ(tick->getVolume(), 0.285f);

	// The volume overlay after the effects volume changed: the section volume times the new
	// effects volume, however often it runs.
	skin->setSampleVolume(0.5f);
	effectsVolume->setValue(0.5f);
	// Run twice on purpose: 0.5 * 0.5 is 25 percent, and a reset that multiplied the previous
	// result again would end at 12.
	skin->resetSampleVolume();
	skin->resetSampleVolume();
	EXPECT_EQ(skin->getSampleVolume(), 25);
	EXPECT_FLOAT_EQ(tick->getVolume(), 0.25f);

	// Ignoring the beatmap's volume: the effects volume alone; the section volume given meanwhile
	// comes back when the beatmap's volume counts again.
	convar->getConVarByName("rova_ignore_beatmap_sample_volume")->setValue(1.0f);
	// The answer changes without any call to set the volume, so the setting is looked at when the
	// volume is asked for.
	EXPECT_EQ(skin->getSampleVolume(), 50);
	skin->setSampleVolume(0.2f);
	EXPECT_EQ(skin->getSampleVolume(), 50);
	convar->getConVarByName("rova_ignore_beatmap_sample_volume")->setValue(0.0f);
	// The 0.2 given while it was ignored was remembered: 0.2 * 0.5 is 10 percent.
	EXPECT_EQ(skin->getSampleVolume(), 10);
	EXPECT_FLOAT_EQ(tick->getVolume(), 0.1f);
}

TEST_F(RovaSkinSoundsTest, ADeviceChangeReloadsTheSkinSoundsSoTheyPlayOnTheNewOutput) {
	// The application's side of the sound engine's game link.
	struct Game : FakeSoundGame {
		// The base call keeps the count that is checked below; the skin is then reloaded as part
		// of the same switch.
		void reloadSkinSounds() override {
			FakeSoundGame::reloadSkinSounds();
			if (skin != nullptr) skin->reloadSounds();
		}
		RovaSkin *skin = nullptr;
	} game;
	game.skin = skin.get();

	skin->playSpinnerSpinSound();
	ASSERT_TRUE(skin->spinnerSpinSound->isPlaying());
	SoundEngine *sound = engine->getSound();
	// Switching to the device already in use still goes through the full change, so the test needs
	// no second device.
	ASSERT_TRUE(sound->switchOutputDevice(sound->getCurrentOutputDevice()));
	EXPECT_EQ(game.skinReloads, 1);
	// Reloading ends the running loop. The skin must notice this, or the next spinner call would
	// treat the loop as still held and start nothing.
	EXPECT_FALSE(skin->spinnerSpinSound->isPlaying());
	skin->playHitCircleSound(0, 0.0f);
	skin->playSpinnerSpinSound();
	EXPECT_EQ(playing(), "normal-hitnormal:0 spinnerspin:0");
	// Two voices in the mixer match the two sounds just started, so no voice from before the
	// switch is left over.
	EXPECT_EQ(sound->getMixer()->getNumPlaying(), 2u);
}

// ---- combo colours ------------------------------------------------------------------------------

TEST_F(RovaSkinSoundsTest, ComboColoursComeFromTheBeatmapUnlessIgnoredThenFromTheSkin) {
	skin->comboColors = {0xff000001, 0xff000002, 0xff000003};
	struct Case {
		const char *label;
		std::vector<Color> beatmap;
		bool ignore;
		// Added to the counter before the colour is chosen. With 1, counter 1 and offset 0, the
		// index is 2, the third colour.
		int indexAdd;
		// The offset counts for beatmap colours alone: (5 + 2) % 4 is 3, the fourth colour,
		// whereas the skin's list with counter 4 and offset 3 gives 4 % 3 = 1, the second.
		int i, offset;
		// A negative counter after the addition, such as 2 - 5 = -3, gives the first colour. A
		// negative offset is added as an unsigned number instead: 4294967295 % 4 is 3, the fourth
		// colour.
		Color expected;
	};
	const std::vector<Color> four = {0xffaa0001, 0xffaa0002, 0xffaa0003, 0xffaa0004};
	const Case cases[] = {
	    {"beatmap, offset", four, false, 0, 0, 3, 0xffaa0004},
	    {"beatmap, wraps", four, false, 0, 5, 2, 0xffaa0004},
	    {"ignored beatmap", four, true, 0, 0, 3, 0xff000001},
	    {"skin, offset unused", {}, false, 0, 4, 3, 0xff000002},
	    {"index add", four, false, 1, 1, 0, 0xffaa0003},
	    {"negative index", four, false, -5, 2, 0, 0xffaa0001},
	    {"negative index on the skin", {}, false, -5, 2, 0, 0xff000001},
	    {"negative offset wraps unsigned", four, false, 0, 0, -1, 0xffaa0004},
	    {"huge counter", four, false, 5, 2147483647, 0, 0xffaa0001},
	};
	for (const Case &c : cases) {
		ScopedConVar ignore("rova_ignore_beatmap_combo_colors", c.ignore ? 1.0f : 0.0f);
		ScopedConVar add("rova_skin_color_index_add", static_cast<float>(c.indexAdd));
		// The list is set again for every case because the rows with an empty one must remove the
		// beatmap's colours to reach the skin's.
		skin->setBeatmapComboColors(c.beatmap);
		EXPECT_EQ(skin->getComboColorForCounter(c.i, c.offset), c.expected) << c.label;
	}

	// Neither list: opaque green.
	skin->setBeatmapComboColors({});
	// With both lists empty there is no size to take the index modulo of, so a fixed colour has to
	// answer.
	skin->comboColors.clear();
	EXPECT_EQ(skin->getComboColorForCounter(3, 1), 0xff00ff00u);
}

// ---- missing sounds -----------------------------------------------------------------------------

using RovaSkinWithoutSoundsTest = SkinFixture;

TEST_F(RovaSkinWithoutSoundsTest, EveryOperationIsSilentForMissingSounds) {
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	SoundEngine *sound = engine->getSound();
	sound->updateOutputDevices();
	// The device is opened even here, so that silence comes from the missing sounds and not from
	// an engine that is not ready.
	ASSERT_TRUE(sound->initializeOutputDevice(sound->getWantedDevice()));
	std::unique_ptr<RovaSkin> skin = load("silent");
	// A sound without a file leaves a null pointer in the skin. These two checks make sure the
	// calls below really meet that case.
	ASSERT_EQ(skin->normalHitNormal, nullptr);
	ASSERT_EQ(skin->spinnerSpinSound, nullptr);

	// The sets use different members of the skin, so each one has to be tried. Type 14 asks for
	// every addition at once, and the second slide call takes the path of a slide that is already
	// held.
	for (int set : {1, 2, 3}) {
		skin->setSampleSet(set);
		skin->playHitCircleSound(14, 0.5f);
		skin->playSliderTickSound(0.5f);
		skin->playSliderSlideSound(0.5f);
		skin->playSliderSlideSound(-0.5f);
		skin->playSpinnerSpinSound();
		skin->playSpinnerBonusSound();
	}
	EXPECT_EQ(sound->getMixer()->getNumPlaying(), 0u);
	skin->stopSliderSlideSound(-2);
	skin->stopSpinnerSpinSound();
	skin->reloadSounds();
	skin->setSampleVolume(0.5f, true);
	// The volume is kept by the skin itself, so it changes even when there is no sound to apply it
	// to.
	EXPECT_EQ(skin->getSampleVolume(), 50);
}
