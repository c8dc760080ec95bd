// The local library of beatmaps, scores, collections and star ratings, owned by the song browser.
// Stand-in until issue 27 builds it: its folder settings exist (the application reads them at
// start), the library stays empty and saving writes nothing.
#pragma once

class Rova;

class RovaDatabase {
public:
	explicit RovaDatabase(Rova *app) : m_rova(app) {}

	// Scores, then collections, then the star cache.
	void save() {}

private:
	[[maybe_unused]] Rova *m_rova;
};
