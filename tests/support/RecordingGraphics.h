// A renderer that draws nothing and writes down every colour, line, rectangle and text it is
// asked for, one line of text per call ("color ff00ff00", "rect 10 20 30 40", ...), so a test can
// check what a component drew.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "EngineString.h"
#include "renderer/NullGraphicsInterface.h"

class RecordingGraphics : public NullGraphicsInterface {
public:
	void setColor(Color color) override {
		char text[32];
		std::snprintf(text, sizeof(text), "color %08x", static_cast<unsigned>(color));
		calls.emplace_back(text);
	}
	void drawLine(int x1, int y1, int x2, int y2) override { record("line", {x1, y1, x2, y2}); }
	void drawRect(int x, int y, int width, int height) override { record("rect", {x, y, width, height}); }
	void fillRect(int x, int y, int width, int height) override { record("fill", {x, y, width, height}); }
	void drawString(KlFont *, EngineString text) override { calls.push_back(std::string("text ") + text.toUtf8()); }

	std::vector<std::string> calls;

private:
	void record(const char *what, std::initializer_list<int> values) {
		std::string line = what;
		for (int v : values) line += " " + std::to_string(v);
		calls.push_back(line);
	}
};
