// skin.ini: the values a skin's text file sets, and the reader that fills them.
//
// The file has three sections ([General], [Colours] or [Colors], [Fonts]) of "Key: value" lines,
// matched with the beatmap reader's scanf-style line scanner. Only a small fixed set of keys is
// read; every other line is ignored. The values live in `RovaSkinIniValues`, which `RovaSkin`
// derives from, so the reader (and its fuzz target) needs no loaded skin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Color.h"

struct RovaSkinIniValues {
	// ---- [General] ------------------------------------------------------------------------------
	float version = 1.0f;
	// Frames per second of animated elements; 0 lets each element derive its own.
	float animationFramerate = 0.0f;
	bool cursorCentre = true, cursorRotate = true, cursorExpand = true, sliderBallFlip = true;
	bool allowSliderBallTint = false;
	int sliderStyle = 2;
	bool hitCircleOverlayAboveNumber = true;

	// ---- [Colours] ------------------------------------------------------------------------------
	// In file order; empty when the file gave none (the load then adds the four fallback colours).
	std::vector<Color> comboColors;
	Color spinnerApproachCircleColor = 0xffffffff;
	Color sliderBorderColor = 0xffffffff;
	// Meaningful only when sliderTrackOverrideSet.
	Color sliderTrackOverride = 0;
	bool sliderTrackOverrideSet = false;
	Color sliderBallColor = 0xffffffff;
	Color songSelectInactiveTextColor = 0xffffffff;
	Color songSelectActiveTextColor = 0xff000000;
	Color inputOverlayTextColor = 0xff000000;

	// ---- [Fonts] --------------------------------------------------------------------------------
	// File-name prefixes of the number fonts, with "/" as the folder separator; empty for the
	// fixed ones.
	std::string comboPrefix, scorePrefix, hitCirclePrefix;
	int comboOverlap = 0, scoreOverlap = 0, hitCircleOverlap = 0;
};

namespace RovaSkinIni {

// Reads the text of a skin.ini (lines split at "\n", a "\r" before it and a byte-order mark in
// front of the first line dropped) into values. Only what a line sets changes; nothing is cleared,
// and combo colours are appended.
void parse(std::string_view text, RovaSkinIniValues &values);

// A line skipped as a comment: "//" starting at one of the first three bytes.
bool isComment(std::string_view line);

// A prefix stays inside the skin folder it is appended to: not absolute, no drive letter, no ".."
// component. Sub-folders are fine.
bool isPrefixInsideSkin(std::string_view prefix);

}  // namespace RovaSkinIni
