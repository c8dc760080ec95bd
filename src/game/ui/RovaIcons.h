// The game's small symbols: code points of the icon font ("FONT_ROVA_ICONS", the Font Awesome 4
// web font), drawn as one-character strings.
//
// The icon font is loaded with exactly the characters of `RovaIcons::icons`, so its glyph atlas
// holds these symbols and nothing else, and its height is that of the tallest of them.
#pragma once

#include <vector>

class RovaIcons {
public:
	static constexpr char16_t QUESTION_MARK = 63;
	static constexpr char16_t WHITESPACE = 32;
	static constexpr char16_t GEAR = 0xF013;            // cog
	static constexpr char16_t DESKTOP = 0xF108;
	static constexpr char16_t CIRCLE = 0xF10C;          // circle-o
	static constexpr char16_t CUBE = 0xF1B2;
	static constexpr char16_t VOLUME_UP = 0xF028;
	static constexpr char16_t VOLUME_DOWN = 0xF027;
	static constexpr char16_t VOLUME_OFF = 0xF026;
	static constexpr char16_t PAINTBRUSH = 0xF1FC;
	static constexpr char16_t GAMEPAD = 0xF11B;
	static constexpr char16_t WRENCH = 0xF0AD;
	static constexpr char16_t EYE = 0xF06E;
	static constexpr char16_t ARROW_CIRCLE_UP = 0xF01B; // arrow-circle-o-up
	static constexpr char16_t TROPHY = 0xF091;
	static constexpr char16_t CARET_DOWN = 0xF0D7;
	static constexpr char16_t ARROW_DOWN = 0xF063;
	static constexpr char16_t GLOBE = 0xF0AC;
	static constexpr char16_t USER = 0xF2BE;            // user-circle-o
	static constexpr char16_t UNDO = 0xF0E2;
	static constexpr char16_t KEYBOARD = 0xF11C;        // keyboard-o
	static constexpr char16_t LOCK = 0xF023;
	static constexpr char16_t UNLOCK = 0xF09C;

	// Every icon above, in this order: the character list the icon font is loaded with.
	static const std::vector<char16_t> icons;
};
