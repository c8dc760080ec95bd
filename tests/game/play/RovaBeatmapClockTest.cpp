// The judging clock against the audible music: on SDL's disk audio output, with about a thousand
// updates a second, game-key presses made when the music is heard at an object's time plus an
// offset are judged with that offset, and the universal offset moves every judgement alike.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "Engine.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "audio/Sound.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaBeatmap.h"
#include "play/RovaHitObject.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/AudioFixtures.h"
#include "support/BeatmapFiles.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

struct Press {
	long judged;   // the delta the circle was judged with
	long audible;  // the audible music position at the press, minus the circle's time
};

// Presses made when the music is heard at object time + offset.
std::vector<Press> playWithPressesAt(const std::vector<long> &offsets, float universalOffset) {
	setenv("SDL_AUDIODRIVER", "disk", 1);
	const std::string mix = AudioFixtures::scratchDir() + "/clock_mix.raw";
	setenv("SDL_DISKAUDIOFILE", mix.c_str(), 1);
	std::vector<Press> presses;
	std::vector<long> audibleAtPress;
	{
		RovaHeadless game;
		ScopedConVar offset("rova_universal_offset", universalOffset);
		TestBeatmap spec;
		spec.OD = 5.0f;
		spec.musicSeconds = 2.5 + 0.6 * static_cast<double>(offsets.size());
		for (size_t i = 0; i < offsets.size(); i++)
			spec.circles.push_back({80 + static_cast<int>(i) * 90, 100 + static_cast<int>(i % 2) * 150, 2000 + static_cast<long>(i) * 600, false});
		std::unique_ptr<RovaDatabaseBeatmap> difficulty = writeTestBeatmap(game.app, "clock", spec);
		difficulty->loadMetadata();
		game.app->getSongBrowser()->onDifficultySelected(difficulty.get(), true);
		RovaBeatmap *beatmap = game.app->getSelectedBeatmap();
		EXPECT_TRUE(beatmap != nullptr && beatmap->isPlaying());
		if (beatmap == nullptr || !beatmap->isPlaying()) return presses;

		const int key = RovaKeyBindings::RIGHT_CLICK.getInt();
		size_t next = 0;
		bool held = false;
		const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(spec.musicSeconds + 3.0);
		while (std::chrono::steady_clock::now() < end && beatmap->isPlaying() && next <= offsets.size()) {
			game.frame(0.001);
			if (held) {
				engine->getKeyboard()->onKeyUp(key);
				held = false;
			}
			Sound *music = beatmap->getMusic();
			if (next < offsets.size() && music != nullptr && music->isPlaying() && !beatmap->isWaiting()) {
				RovaHitObject *object = beatmap->getHitObjects()[next];
				engine->getMouse()->onPosChange(beatmap->rovaCoords2Pixels(object->getRawPosAt(object->getTime())));
				const long audible = static_cast<long>(music->getPositionMS());
				if (audible >= object->getTime() + offsets[next]) {
					engine->getKeyboard()->onKeyDown(key);
					audibleAtPress.push_back(audible - object->getTime());
					held = true;
					next++;
				}
			}
			if (next == offsets.size() && !held) {
				// One more frame judges the last press.
				game.frame(0.001);
				break;
			}
			std::this_thread::sleep_for(std::chrono::microseconds(900));
		}
		for (size_t i = 0; i < beatmap->getHitObjects().size() && i < audibleAtPress.size(); i++) {
			const RovaHitObject::HitResultAnim &a = beatmap->getHitObjects()[i]->getHitResultAnim(0);
			presses.push_back({a.startTime > -9999.0f ? a.delta : 9999, audibleAtPress[i]});
		}
		beatmap->stop(true);
	}
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	return presses;
}

}  // namespace

TEST(JudgingClock, PressesOnTheAudibleMusicAreJudgedWithinAMillisecondOfTheirOffset) {
	const std::vector<long> offsets = {-40, -10, 0, 15, 60};
	for (float universal : {0.0f, 20.0f}) {
		SCOPED_TRACE(universal);
		const std::vector<Press> presses = playWithPressesAt(offsets, universal);
		ASSERT_EQ(presses.size(), offsets.size());
		for (size_t i = 0; i < offsets.size(); i++) {
			// The press lands soon after its moment on the audible clock (how soon depends on how the
			// test's loop is scheduled), and is judged with the audible position it was made at.
			EXPECT_NEAR(static_cast<double>(presses[i].audible), static_cast<double>(offsets[i]), 15.0) << "press " << i;
			EXPECT_NEAR(static_cast<double>(presses[i].judged), static_cast<double>(presses[i].audible) + universal, 1.0) << "press " << i;
		}
	}
}
