// The cursor that Auto and Autopilot move: from below the playfield through the lead-in to each
// object exactly at its time, eased over long jumps and linear over short ones, optionally dancing
// in half circles. Under Autopilot the player still clicks, so an object is waited on until it is
// judged or missed by more than the lenience, and the cursor then moves on from where it waited.
#include <algorithm>
#include <cmath>

#include "Rova.h"
#include "data/RovaGameRules.h"
#include "play/RovaBeatmap.h"
#include "play/RovaBeatmapSettings.h"
#include "play/RovaHitObject.h"

void RovaBeatmap::updateAutoCursorPos() {
	const Vector2 centre = m_vPlayfieldCenter;
	if ((!m_bIsPlaying && !m_bIsPaused) || m_hitObjects.empty()) {
		m_vAutoCursorPos = centre;
		return;
	}
	const bool autopilot = m_rova != nullptr && m_rova->getModAutopilot();
	const long c = m_iJudgingTime;

	// Below the playfield; with an early first object the move starts during the lead-in.
	Vector2 previous(centre.x, centre.y * 2.5f);
	long previousTime = 0;
	if (m_hitObjects[0]->getTime() < rova_early_note_time.getInt())
		previousTime = -std::lround(rova_early_note_time.getFloat() * getSpeedMultiplier());
	Vector2 next = previous;
	long nextTime = previousTime;
	bool hasNext = false;
	int nextIndex = 0;

	if (!autopilot) {
		for (size_t i = 0; i < m_hitObjects.size(); i++) {
			RovaHitObject *o = m_hitObjects[i];
			if (c < o->getTime()) {
				next = o->getAutoCursorPos(c);
				nextTime = o->getTime();
				hasNext = true;
				nextIndex = static_cast<int>(i);
				break;
			}
			previous = o->getAutoCursorPos(c);
			previousTime = o->getEndTime();
			if (o->getDuration() > 0 && c <= o->getEndTime()) {
				// Inside a slider or spinner the object leads the cursor; a dancing cursor instead
				// goes from each judged point of a slider to the next, meeting the ball on each.
				if (!o->isSlider() || !rova_auto_cursordance.getBool()) {
					m_vAutoCursorPos = previous;
					return;
				}
				// The last of the start, the judged points and the end that has come, and the first
				// still to come.
				previousTime = o->getTime();
				const auto reach = [&](long time) {
					if (hasNext) return;
					if (time > c) {
						nextTime = time;
						hasNext = true;
					} else {
						previousTime = time;
					}
				};
				for (const RovaHitObject::JudgedPoint &p : o->getJudgedPoints()) reach(p.time);
				reach(o->getEndTime());
				previous = rovaCoords2Pixels(o->getRawPosAt(previousTime));
				if (hasNext) {
					next = rovaCoords2Pixels(o->getRawPosAt(nextTime));
					nextIndex = static_cast<int>(i);
				}
				break;
			}
		}
	} else {
		const long lenience = static_cast<long>(rova_autopilot_lenience.getFloat() * RovaGameRules::getHitWindow50(*this));
		for (size_t i = 0; i < m_hitObjects.size(); i++) {
			RovaHitObject *o = m_hitObjects[i];
			if (o->isFinished() || o->getEndTime() + lenience < c) {
				previous = o->getAutoCursorPos(c);
				previousTime = o->getEndTime() + o->getAutopilotDelta();
				continue;
			}
			// The first object still open: wait on it once it is due, else move towards it.
			if (c >= o->getEndTime()) {
				o->setAutopilotDelta(c - o->getEndTime());
				m_vAutoCursorPos = o->getAutoCursorPos(c);
				return;
			}
			if (c >= o->getTime()) {
				o->setAutopilotDelta(0);
				m_vAutoCursorPos = o->getAutoCursorPos(c);
				return;
			}
			next = o->getAutoCursorPos(c);
			nextTime = o->getTime();
			hasNext = true;
			nextIndex = static_cast<int>(i);
			break;
		}
	}
	if (!hasNext) next = previous;

	float t = 1.0f;
	if (hasNext && nextTime != previousTime)
		t = std::clamp(static_cast<float>(c - previousTime) / static_cast<float>(nextTime - previousTime), 0.0f, 1.0f);

	if ((next - previous).length() > 1.05f * getHitcircleDiameter()) {
		// A jump arrives early and slows down into the object.
		const ConVar &strength = autopilot ? rova_autopilot_snapping_strength : rova_auto_snapping_strength;
		const int n = std::clamp(strength.getInt(), 0, 42);
		for (int i = 0; i < n; i++) t = (2.0f - t) * t;
	} else {
		m_iAutoCursorDanceIndex = hasNext ? nextIndex : 0;
	}

	m_vAutoCursorPos = previous + (next - previous) * t;

	// The dance: a half circle from the previous point to the next, turning either way by turns.
	if (!autopilot && rova_auto_cursordance.getBool()) {
		const Vector2 half = (next - previous) / 2.0f;
		const Vector2 middle = previous + half;
		const float angle = (1.0f - t) * static_cast<float>(M_PI);
		const float cosA = std::cos(angle);
		const float sinA = std::sin(angle);
		Vector2 turned(half.x * cosA - half.y * sinA, half.x * sinA + half.y * cosA);
		if (m_iAutoCursorDanceIndex % 2 != 0) turned = turned * -1.0f;
		m_vAutoCursorPos = middle + turned;
	}
}
