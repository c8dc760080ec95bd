// Skin files for tests and benchmarks.
#include "support/SkinFiles.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <lodepng.h>

#include "play/skin/RovaSkinCatalogue.h"
#include "support/AudioFixtures.h"

namespace SkinFiles {

namespace {

// A bare file name has an empty parent path and needs no folder.
void makeParent(const std::string &path) {
	const std::filesystem::path parent = std::filesystem::path(path).parent_path();
	if (!parent.empty()) std::filesystem::create_directories(parent);
}

}  // namespace

bool writePng(const std::string &path, unsigned width, unsigned height) {
	makeParent(path);
	// One byte value fills all four channels, so grey and alpha are both 128 of 255. The cast
	// comes first so that the product is computed in size_t, not in unsigned.
	const std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0x80);
	return lodepng::encode(path, rgba, width, height) == 0;
}

bool writeTruncatedPng(const std::string &path) {
	makeParent(path);
	std::vector<unsigned char> png;
	const std::vector<unsigned char> rgba(16 * 16 * 4, 0x80);
	if (lodepng::encode(png, rgba, 16, 16) != 0) return false;
	std::ofstream out(path, std::ios::binary);
	// The signature (8 bytes) and the IHDR chunk (25) end at byte 33, so 40 bytes stop within the
	// next chunk's header, before any pixel data.
	out.write(reinterpret_cast<const char *>(png.data()), 40);
	return out.good();
}

bool writeWav(const std::string &path) {
	makeParent(path);
	return AudioFixtures::writeSound(path, 44100, 1, 441, AudioFixtures::toneFrom(0));
}

bool writeText(const std::string &path, const std::string &text) {
	makeParent(path);
	// Binary mode keeps line endings exactly as given.
	std::ofstream out(path, std::ios::binary);
	out << text;
	return out.good();
}

std::string elementStem(const RovaSkinElement &element) {
	// The hit circle flag is tested first and wins over the other two. Score and combo share one
	// prefix, so the same name gives the same file for both.
	if (element.flags & RovaSkinElement::PREFIX_HITCIRCLE) return std::string("default") + element.name;
	if (element.flags & (RovaSkinElement::PREFIX_SCORE | RovaSkinElement::PREFIX_COMBO)) return std::string("score") + element.name;
	return element.name;
}

std::string elementExtension(const RovaSkinElement &element) {
	// A sound is a WAV whatever its flags say; the JPG flag counts only for other kinds.
	if (element.kind == RovaSkinElement::KIND::SOUND) return ".wav";
	return (element.flags & RovaSkinElement::EXTENSION_JPG) ? ".jpg" : ".png";
}

}  // namespace SkinFiles
