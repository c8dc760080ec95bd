// Skin files written at test time: small PNGs (LodePNG), broken ones, short WAVs (libsndfile),
// and the file a catalogue element is looked up under in the default skin.
#pragma once

#include <string>

struct RovaSkinElement;

namespace SkinFiles {

// A PNG of that size in translucent grey (creating the folders on the way); false on failure.
bool writePng(const std::string &path, unsigned width = 2, unsigned height = 2);
// The first bytes of a valid PNG: the signature and a header, then nothing.
bool writeTruncatedPng(const std::string &path);
// A short 16-bit WAV.
bool writeWav(const std::string &path);
// A text file (a skin.ini) of exactly these bytes.
bool writeText(const std::string &path, const std::string &text);

// The file stem of a catalogue element with the fixed number-font prefixes ("default-3",
// "score-x"), and its extension with the dot (".png", ".jpg" or ".wav").
std::string elementStem(const RovaSkinElement &element);
std::string elementExtension(const RovaSkinElement &element);

}  // namespace SkinFiles
