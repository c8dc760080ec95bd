// Text on the generator's canvas, set in the committed DejaVu fonts through FreeType.
#pragma once

#include <memory>
#include <string>

#include "Canvas.h"

namespace AssetGen {

class Fonts {
public:
	// Opens DejaVuSans.ttf and DejaVuSans-Bold.ttf from the folder; ok() tells whether both opened.
	explicit Fonts(const std::string &folder);
	~Fonts();
	Fonts(const Fonts &) = delete;
	Fonts &operator=(const Fonts &) = delete;

	bool ok() const;

	struct Style {
		float size = 20;            // pixel height of the em in logical units
		bool bold = true;
		Rgba colour = rgba(255, 255, 255);
		float outline = 0;          // border width in logical units, 0 for none
		Rgba outlineColour = rgba(0, 0, 0, 0.85f);
		float shadow = 0;           // offset of a soft drop shadow, 0 for none
	};

	// Draws ASCII text centred on (cx, cy): horizontally by its advance, vertically by the
	// height of a capital letter, so digits and capitals sit in the middle of the box.
	void drawCentred(Canvas &canvas, const std::string &text, float cx, float cy, const Style &style);
	// The advance width of the text in logical units.
	float measure(const std::string &text, float size, bool bold);

private:
	struct Impl;
	std::unique_ptr<Impl> impl;
};

}  // namespace AssetGen
