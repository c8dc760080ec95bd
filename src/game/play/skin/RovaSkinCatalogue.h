// The skin element catalogue: every element a skin loads, in load order, with the rules by which
// the load derives it. `RovaSkin::load` walks this one table.
#pragma once

#include <cstdint>
#include <vector>

class Image;
class RovaSkin;
class RovaSkinImage;
class Sound;

struct RovaSkinElement {
	enum class KIND : uint8_t { IMAGE, ANIMATED, SOUND };

	enum FLAG : unsigned {
		SKIN_ONLY = 1u << 0,                // the default skin is not consulted
		SKIN_ONLY_UNLESS_DEFAULT = 1u << 1, // skin only, unless the skin was chosen as "default"
		EXTENSION_JPG = 1u << 2,
		FORCE_MIPMAPS = 1u << 3,
		RETRY_JPG = 1u << 4,                // still missing after the png lookup: a jpg of the skin's own
		PREFIX_HITCIRCLE = 1u << 5,         // name is a suffix after the hit-circle number prefix
		PREFIX_SCORE = 1u << 6,             // ... after the score prefix
		PREFIX_COMBO = 1u << 7,             // ... after the combo prefix
		DIGIT_FALLBACK = 1u << 8,           // still missing: again under the fixed prefix
		NO_SEPARATOR = 1u << 9,             // animation frames are numbered without "-"
		NOT_SAMPLE = 1u << 10,
		NOT_OVERLAYABLE = 1u << 11,
		LOOP = 1u << 12,
	};

	KIND kind;
	// Random-elements mode draws a new skin folder before each new group of images.
	int group;
	// Element file name (the suffix for prefixed number fonts).
	const char *name;
	// Name of the default skin's shared copy, without "_DEFAULT" (images and sounds).
	const char *resourceName;
	Image *RovaSkin::*image;
	RovaSkinImage *RovaSkin::*animated;
	Sound *RovaSkin::*sound;
	unsigned flags;
	// Animated elements: size of a 1x file and the base length it is drawn at.
	float baseWidth;
	float baseHeight;
	float baseLength;
	// Fixed frame time in seconds, or 0 for the one the element derives.
	float frameTime;
	// Sample sounds: fixed volume factor, below 0 for 1.
	float baseVolume;
};

// The 199 elements in load order: images and animated elements, then sounds.
const std::vector<RovaSkinElement> &rovaSkinCatalogue();

// The 34 images with a "@2x" flag, in the order the flags are set.
struct RovaSkin2xFlag {
	bool RovaSkin::*flag;
	Image *RovaSkin::*image;
};
const std::vector<RovaSkin2xFlag> &rovaSkin2xFlags();
