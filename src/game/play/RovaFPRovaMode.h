// The first-person mode: the playfield on a curved surface, seen by a mouse-steered camera.
// Stand-in until issue 62 builds it: it neither updates nor draws.
#pragma once

class Graphics;
class KeyboardEvent;
class Rova;

class RovaFPRovaMode {
public:
	explicit RovaFPRovaMode(Rova *app) : m_rova(app) {}

	void update() {}
	void draw(Graphics *g) { (void)g; }
	void onKeyDown(KeyboardEvent &e) { (void)e; }
	void onKeyUp(KeyboardEvent &e) { (void)e; }
	// This frame's view ray hit the playfield; on a miss the cursor stands at the screen centre.
	bool isViewRayOnPlayfield() const { return true; }

private:
	[[maybe_unused]] Rova *m_rova;
};
