// Tells whether a sound started since the last look: the sound engine's clock ticks once per
// question, so a sound's last start time changes exactly when it was started again. Tones of our
// own stand in for a skin's sounds while the probe lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "audio/SoundEngine.h"
#include "support/AudioFixtures.h"

class SoundProbe {
public:
	SoundProbe() { SoundEngine::setTimeSource([this] { return ++clock; }); }
	~SoundProbe() {
		for (Slot &slot : slots) *slot.target = slot.saved;
		SoundEngine::setTimeSource(nullptr);
	}
	SoundProbe(const SoundProbe &) = delete;
	SoundProbe &operator=(const SoundProbe &) = delete;

	// Puts a tone named `name` in place of *target until the probe goes.
	void replace(Sound **target, const std::string &name) {
		Slot slot{target, *target, AudioFixtures::loadSound(AudioFixtures::toneWav("probe-" + name, 0.1), false, true), name, 0.0};
		*target = slot.tone.get();
		slots.push_back(std::move(slot));
	}

	// The names of the tones started since the last call, space-separated in replace order.
	std::string played() {
		std::string out;
		for (Slot &slot : slots) {
			const double t = slot.tone->getLastPlayTime();
			if (t != slot.last) out += (out.empty() ? "" : " ") + slot.name;
			slot.last = t;
		}
		return out;
	}

private:
	struct Slot {
		Sound **target;
		Sound *saved;
		std::unique_ptr<Sound> tone;
		std::string name;
		double last;
	};
	std::vector<Slot> slots;
	double clock = 0.0;
};
