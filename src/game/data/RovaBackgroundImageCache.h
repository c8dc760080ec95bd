// The cache of beatmap background images, loaded in the background and evicted when unused.
// Stand-in until issue 32 builds it: it holds no images.
#pragma once

class Rova;

class RovaBackgroundImageCache {
public:
	explicit RovaBackgroundImageCache(Rova *app) : m_rova(app) {}

	// Per frame; the song browser's visibility decides how long unused images are kept.
	void update(bool allowEviction) { (void)allowEviction; }
	// Nothing is evicted in the next update (a play is running).
	void freezeForOneFrame() { m_bFrozen = true; }

private:
	[[maybe_unused]] Rova *m_rova;
	[[maybe_unused]] bool m_bFrozen = false;
};
