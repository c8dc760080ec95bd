// The skin.ini reader: sections, comments and the key patterns of each section.
#include "RovaSkinIni.h"

#include <algorithm>
#include <cstdint>

#include "Engine.h"
#include "data/RovaBeatmapText.h"

namespace RovaSkinIni {

namespace {

using RovaBeatmapText::LineScanner;

enum class SECTION { GENERAL, COLOURS, FONTS };

// " %i , %i , %i": each component keeps its low 8 bits (256 reads as 0, -1 as 255).
bool readColor(LineScanner &s, Color &color) {
	int32_t r = 0, g = 0, b = 0;
	if (!s.readInt(r) || !s.separator(",") || !s.readInt(g) || !s.separator(",") || !s.readInt(b)) return false;
	const auto low8 = [](int32_t component) { return static_cast<Color>(static_cast<uint32_t>(component) & 0xffu); };
	color = 0xff000000u | (low8(r) << 16) | (low8(g) << 8) | low8(b);
	return true;
}

// " Key : %i , %i , %i"
bool keyColor(std::string_view line, std::string_view name, Color &color) {
	LineScanner s(line);
	return s.key(name, true) && readColor(s, color);
}

// " Key : %i" read as a flag: any value above 0 is true.
void keyFlag(std::string_view line, std::string_view name, bool &flag) {
	int32_t value = 0;
	if (RovaBeatmapText::keyInt(line, name, value)) flag = value > 0;
}

void keyInt(std::string_view line, std::string_view name, int &member) {
	int32_t value = 0;
	if (RovaBeatmapText::keyInt(line, name, value)) member = value;
}

// " Key : %1023[^\n]" with every backslash turned into "/"; a prefix that would leave the skin
// folder is refused and the member keeps its value.
void keyPrefix(std::string_view line, std::string_view name, std::string &member) {
	std::string value;
	if (!RovaBeatmapText::keyText(line, name, true, value)) return;
	std::replace(value.begin(), value.end(), '\\', '/');
	if (!isPrefixInsideSkin(value)) {
		Engine::debugLog("RovaSkin: ignoring %.*s \"%s\", it points outside the skin folder\n", static_cast<int>(name.size()),
		                 name.data(), value.c_str());
		return;
	}
	member = std::move(value);
}

// "latest" or "User" anywhere in the value is the newest version; else the number the value starts
// with, 0 without one.
float versionOf(const std::string &value) {
	if (value.find("latest") != std::string::npos || value.find("User") != std::string::npos) return 2.5f;
	float version = 0.0f;
	LineScanner s(value);
	return s.readFloat(version) ? version : 0.0f;
}

void parseGeneral(std::string_view line, RovaSkinIniValues &values) {
	std::string text;
	if (RovaBeatmapText::keyText(line, "Version", true, text)) values.version = versionOf(text);
	keyFlag(line, "CursorRotate", values.cursorRotate);
	keyFlag(line, "CursorCentre", values.cursorCentre);
	keyFlag(line, "CursorExpand", values.cursorExpand);
	keyFlag(line, "SliderBallFlip", values.sliderBallFlip);
	keyFlag(line, "AllowSliderBallTint", values.allowSliderBallTint);
	keyFlag(line, "HitCircleOverlayAboveNumber", values.hitCircleOverlayAboveNumber);
	keyFlag(line, "HitCircleOverlayAboveNumer", values.hitCircleOverlayAboveNumber);
	int32_t style = 0;
	if (RovaBeatmapText::keyInt(line, "SliderStyle", style)) values.sliderStyle = (style == 1 || style == 2) ? style : 2;
	float framerate = 0.0f;
	if (RovaBeatmapText::keyFloat(line, "AnimationFramerate", framerate)) values.animationFramerate = framerate > 0.0f ? framerate : 0.0f;
}

void parseColours(std::string_view line, RovaSkinIniValues &values) {
	// " Combo %i : ..." — the number is read and ignored, so colours keep the order of their lines.
	{
		LineScanner s(line);
		int32_t number = 0;
		Color color = 0;
		if (s.space().literal("Combo") && s.readInt(number) && s.separator(":") && readColor(s, color)) values.comboColors.push_back(color);
	}
	keyColor(line, "SpinnerApproachCircle", values.spinnerApproachCircleColor);
	// This key wants its colon right after it.
	{
		LineScanner s(line);
		Color color = 0;
		if (s.space().literal("SliderBorder:") && readColor(s, color)) values.sliderBorderColor = color;
	}
	if (keyColor(line, "SliderTrackOverride", values.sliderTrackOverride)) values.sliderTrackOverrideSet = true;
	keyColor(line, "SliderBall", values.sliderBallColor);
	keyColor(line, "SongSelectActiveText", values.songSelectActiveTextColor);
	keyColor(line, "SongSelectInactiveText", values.songSelectInactiveTextColor);
	keyColor(line, "InputOverlayText", values.inputOverlayTextColor);
}

void parseFonts(std::string_view line, RovaSkinIniValues &values) {
	keyPrefix(line, "ComboPrefix", values.comboPrefix);
	keyInt(line, "ComboOverlap", values.comboOverlap);
	keyPrefix(line, "ScorePrefix", values.scorePrefix);
	keyInt(line, "ScoreOverlap", values.scoreOverlap);
	keyPrefix(line, "HitCirclePrefix", values.hitCirclePrefix);
	keyInt(line, "HitCircleOverlap", values.hitCircleOverlap);
}

}  // namespace

bool isComment(std::string_view line) {
	const size_t at = line.find("//");
	return at != std::string_view::npos && at <= 2;
}

bool isPrefixInsideSkin(std::string_view prefix) {
	if (prefix.empty()) return true;
	if (prefix.front() == '/') return false;
	const bool letter = (prefix[0] >= 'A' && prefix[0] <= 'Z') || (prefix[0] >= 'a' && prefix[0] <= 'z');
	if (prefix.size() >= 2 && letter && prefix[1] == ':') return false;
	size_t start = 0;
	while (start <= prefix.size()) {
		size_t end = prefix.find('/', start);
		if (end == std::string_view::npos) end = prefix.size();
		if (prefix.substr(start, end - start) == "..") return false;
		start = end + 1;
	}
	return true;
}

void parse(std::string_view text, RovaSkinIniValues &values) {
	SECTION section = SECTION::GENERAL;
	RovaBeatmapText::forEachLine(text, true, [&](std::string_view line) {
		if (isComment(line)) return true;
		// A header line is parsed as a line of the section it selects (it matches no key).
		if (RovaBeatmapText::contains(line, "[General]"))
			section = SECTION::GENERAL;
		else if (RovaBeatmapText::contains(line, "[Colours]") || RovaBeatmapText::contains(line, "[Colors]"))
			section = SECTION::COLOURS;
		else if (RovaBeatmapText::contains(line, "[Fonts]"))
			section = SECTION::FONTS;

		switch (section) {
			case SECTION::GENERAL: parseGeneral(line, values); break;
			case SECTION::COLOURS: parseColours(line, values); break;
			case SECTION::FONTS: parseFonts(line, values); break;
		}
		return true;
	});
}

}  // namespace RovaSkinIni
