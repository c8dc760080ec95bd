// What widget tests share: a headless engine (whose mouse the script drives and whose animation
// handler runs on a clock the test advances), a recording renderer, the bundled fonts, and an
// element that writes down the callbacks it receives.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AnimationHandler.h"
#include "gui/CBaseUIElement.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "support/HeadlessEngine.h"
#include "support/RecordingGraphics.h"
#include "support/ScriptedMouse.h"

// Records every callback as its name, into a log that may be shared by several elements (each
// line then starts with the element's name).
class RecordingElement : public CBaseUIElement {
public:
	RecordingElement(float x, float y, float w, float h, std::string name, std::vector<std::string> *log)
	    : CBaseUIElement(x, y, w, h, name.c_str()), m_log(log), m_prefix(std::move(name)) {}

	void setGrabsClicks(bool grabsClicks) { m_bGrabsClicks = grabsClicks; }

	void draw(Graphics *) override { note("draw"); }
	void update(bool *propagateClicks) override {
		note("update");
		CBaseUIElement::update(propagateClicks);
	}
	void onKeyDown(KeyboardEvent &) override { note("onKeyDown"); }
	void onKeyUp(KeyboardEvent &) override { note("onKeyUp"); }
	void onChar(KeyboardEvent &) override { note("onChar"); }

	void onResized() override { note("onResized"); }
	void onMoved() override { note("onMoved"); }
	void onFocusStolen() override { note("onFocusStolen"); }
	void onEnabled() override { note("onEnabled"); }
	void onDisabled() override { note("onDisabled"); }
	void onMouseInside() override { note("onMouseInside"); }
	void onMouseOutside() override { note("onMouseOutside"); }
	void onMouseDownInside() override { note("onMouseDownInside"); }
	void onMouseDownOutside() override { note("onMouseDownOutside"); }
	void onMouseUpInside() override { note("onMouseUpInside"); }
	void onMouseUpOutside() override { note("onMouseUpOutside"); }

	// Only the callbacks named here are logged (all of them when empty); "update" and "draw" are
	// left out unless named, since they come every frame.
	std::vector<std::string> only;

private:
	void note(const char *what) {
		const std::string w = what;
		if (only.empty() ? (w == "update" || w == "draw") : std::find(only.begin(), only.end(), w) == only.end())
			return;
		m_log->push_back(m_prefix.empty() ? w : m_prefix + " " + w);
	}

	std::vector<std::string> *m_log;
	std::string m_prefix;
};

class WidgetFixture : public ::testing::Test {
public:
	static double clockNow;
	static double clock() { return clockNow; }

	WidgetFixture() : mouse(headless->getMouse()) {
		clockNow = 0.0;
		anim->setClock(&WidgetFixture::clock);
	}

	// One of the bundled fonts, loaded under a name of its own (or the given one).
	KlFont *loadFont(int size = 16, int dpi = 96, const char *name = nullptr) {
		static int counter = 0;
		const EngineString resourceName = name != nullptr ? EngineString(name) : EngineString::format("WIDGET_FONT_%i", counter++);
		return headless->getResourceManager()->loadFont("DejaVuSans.ttf", resourceName, size, true, dpi);
	}

	// Moves the animation clock on and lets the handler write its values.
	void advance(double seconds) {
		clockNow += seconds;
		anim->update();
	}

	HeadlessEngine headless;
	ScriptedMouse mouse;
	RecordingGraphics g;
	std::vector<std::string> log;
};

inline double WidgetFixture::clockNow = 0.0;
