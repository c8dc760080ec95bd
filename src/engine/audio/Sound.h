// The audio resource: a music stream (decoded as it plays, with tempo and pitch control, one
// channel, seekable) or an effect sample (decoded whole, played on up to five voices at once when
// overlayable). `SoundEngine` starts, pauses and stops sounds; the game creates them through the
// resource manager.
#pragma once

#include <memory>
#include <vector>

#include "resources/Resource.h"

class AudioChannel;
class AudioSample;
class AudioStream;

class Sound : public Resource {
public:
	Sound(std::string filePath, bool stream, bool overlayable, bool threeD, bool loop, bool prescan);
	~Sound() override;

	// The channel to start: the stream itself, or a voice of the sample.
	std::shared_ptr<AudioChannel> getChannel();

	// Streams only.
	void setPosition(double percent);
	void setPositionMS(unsigned long ms);
	float getPosition();
	unsigned long getPositionMS();
	unsigned long getLengthMS();
	void setSpeed(float speed);
	void setLoop(bool loop);
	float getFrequency();

	// Any sound, applied to its playing channels.
	void setVolume(float volume);
	void setPan(float pan);
	void setFrequency(float frequency);

	bool isPlaying();
	bool isFinished();

	// Replaces the file and loads it again.
	void rebuild(std::string newFilePath);

	float getSpeed() const { return m_fSpeed; }
	float getPan() const { return m_fPan; }
	float getVolume() const { return m_fVolume; }
	bool isStream() const { return m_bStream; }
	bool is3d() const { return m_bIs3d; }
	bool isLooped() const { return m_bIsLooped; }
	bool isOverlayable() const { return m_bIsOverlayable; }
	bool isPaused() const { return m_bPaused; }
	double getLastPlayTime() const { return m_fLastPlayTime; }

	// Set by `SoundEngine`.
	void setPaused(bool paused) { m_bPaused = paused; }
	void setLastPlayTime(double lastPlayTime) { m_fLastPlayTime = lastPlayTime; }

	// The decoded stream or sample (null until loaded); for tests and tools.
	AudioStream *getStream() const { return m_streamHandle.get(); }
	AudioSample *getSample() const { return m_sampleHandle.get(); }

protected:
	void init() override;
	void initAsync() override;
	void destroy() override;

private:
	// The channels that play now: the stream while attached to a mixer, or the sample's voices.
	std::vector<std::shared_ptr<AudioChannel>> getActiveChannels();
	// The "Programmer Error" box for a stream operation on a sample; true when it was shown.
	bool refuseOnSample(const char *operation);
	// The start-smoothing anchor for a seek to `targetSeconds`.
	void setLastPlayTimeForSeek(double targetSeconds);

	std::shared_ptr<AudioStream> m_streamHandle;
	std::shared_ptr<AudioSample> m_sampleHandle;
	bool m_bPaused = false;
	bool m_bStream;
	bool m_bIs3d;
	bool m_bIsLooped;
	bool m_bPrescan;
	bool m_bIsOverlayable;
	float m_fPan = 0.0f;
	float m_fSpeed = 1.0f;
	float m_fVolume = 1.0f;
	double m_fLastPlayTime = -1.0;
};
