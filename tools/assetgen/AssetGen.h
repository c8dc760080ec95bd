// The generator of the game's own default skin and demo beatmaps.
//
// Everything is synthesised here from fixed seeds and formulas: the skin images, its sounds and
// skin.ini under "<materials>/default/", and the demo beatmap sets (music, backgrounds and
// difficulties) under a songs folder. Two runs give the same bytes. The tables below are the
// one list of what the default skin holds.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace AssetGen {

class Canvas;
class Fonts;

// How an image element is written.
enum class ImageOutput {
	Pair,      // name.png and name@2x.png, the 2x file exactly twice the size
	Once,      // name.png only (full-screen pictures)
	OnceJpeg,  // name.jpg only
	Frames,    // name0.png, name0@2x.png, name1.png ... (an animation with an empty separator)
};

struct SkinImage {
	std::string name;
	int width;   // 1x size in pixels
	int height;
	ImageOutput output;
	int frames;  // for Frames, else 1
	std::function<void(Canvas &, Fonts &, int frame)> draw;
};

struct SkinSound {
	std::string name;
	bool loops;  // plays as a loop: its last sample joins its first
};

// The image elements of the default skin in load order, once per file name.
const std::vector<SkinImage> &skinImages();
// The sounds of the default skin in load order.
const std::vector<SkinSound> &skinSounds();
// The skin.ini text of the default skin.
std::string skinIniText();

// Sample values of one sound (mono, 44100 Hz, -1..1).
std::vector<float> synthesiseSound(const std::string &name);

constexpr int SAMPLE_RATE = 44100;

// One demo beatmap set: its folder name and the tempo description its music and difficulties
// share.
struct DemoSet {
	std::string folder;
	std::string title;
	std::string artist;
	double bpm;
	int offsetMS;         // first beat
	int beats;            // length of the music in beats
	std::vector<std::string> difficulties;  // difficulty names, one file each
};
const std::vector<DemoSet> &demoSets();

// Writes the default skin into materialsDir + "/default/"; false (with a line on stderr) when a
// file cannot be written.
bool generateSkin(const std::string &materialsDir, const std::string &fontsDir);
// Writes every demo set into songsDir + "/<folder>/".
bool generateDemoBeatmaps(const std::string &songsDir, const std::string &fontsDir);

// Writers shared by the skin and the demo beatmaps.
bool writeWavMono(const std::string &path, const std::vector<float> &samples);
// Stereo interleaved OGG Vorbis; the stream serial number is fixed so the bytes do not depend
// on the time of the run.
bool writeOggStereo(const std::string &path, const std::vector<float> &interleaved, double quality);
bool makeFolders(const std::string &path);

}  // namespace AssetGen
