// The application as a skin sees it, with every answer a field the test sets and every
// notification recorded.
#pragma once

#include <string>
#include <vector>

#include "EngineString.h"
#include "play/skin/RovaSkinHost.h"

// Answers a skin's questions from public fields that a test may change at any moment, since each
// getter reads its field afresh. Calls going the other way leave a trace: volume updates raise a
// counter and notifications are appended in call order.
class FakeSkinHost : public RovaSkinHost {
public:
	RovaSkin *getSkin() const override { return current; }
	bool isInPlayMode() const override { return inPlayMode; }
	bool hasSelectedBeatmap() const override { return selectedBeatmap; }
	bool isSelectedBeatmapPlaying() const override { return beatmapPlaying; }
	long getSelectedBeatmapMusicPos() const override { return musicPos; }
	// Both arguments are ignored, so every element gets the same scale.
	float getElementImageScale(Vector2, float) const override { return imageScale; }
	void updateEffectVolume() override { effectVolumeUpdates++; }
	int getInstanceID() const override { return instanceID; }
	void addNotification(const EngineString &text, Color color, bool waitForKey, float duration) override {
		// The text is kept as UTF-8 in its own string, so a test can compare it with plain
		// literals.
		notifications.push_back({text.toUtf8(), color, waitForKey, duration});
	}

	struct Notification {
		std::string text;
		Color color;
		bool waitForKey;
		float duration;
	};

	// Null until the test sets a skin.
	RovaSkin *current = nullptr;
	bool inPlayMode = false;
	bool selectedBeatmap = false;
	bool beatmapPlaying = false;
	long musicPos = 0;
	float imageScale = 1.0f;
	int effectVolumeUpdates = 0;
	int instanceID = 0;
	std::vector<Notification> notifications;
};
