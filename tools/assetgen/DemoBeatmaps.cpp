// The demo beatmap sets: for each set its music, a background picture and its difficulties,
// all written from the set's tempo description, so every object starts on the beat grid.
//
// A difficulty is laid out bar by bar from a small book of rhythm patterns (one per level), with
// the positions walked across the playfield at a spacing that follows the time between objects.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <thread>

#include "AssetGen.h"
#include "Canvas.h"
#include "DemoMusic.h"
#include "Text.h"

namespace AssetGen {

namespace {

constexpr double PI = std::numbers::pi;

enum class Kind { Circle, Slider, Spinner };

// One entry of a rhythm pattern, in beats from the bar's start.
struct Beat {
	// Entries of a pattern stand in rising order and below 4, as a bar has four beats; the gap to
	// the previous object is taken from the running end beat.
	double at;
	Kind kind;
	// 'L' is a straight line and 'P' an arc; sliderCurve draws any other letter as the Bezier. The
	// letter also goes into the file as it stands.
	char curve = 'L';
	double span = 0;   // beats per slide
	// The slider lasts span times slides: span 0.5 with 2 slides, starting at beat 1.5, ends at
	// 2.5.
	int slides = 1;
	double jump = 1;   // spacing factor to the previous object
};

// The numbers of a difficulty with its rhythm book. sliderMultiplier sets both the slider lengths
// and the distances between objects, so changing it rescales the whole layout.
struct Level {
	std::string name;
	float hp, cs, od, ar, sliderMultiplier, tickRate;
	// Must not be empty, since the bar counter is taken modulo its size.
	std::vector<std::vector<Beat>> patterns;  // cycled bar by bar
	bool spinnerAtEnd;
	bool ownColours;
	// A new combo starts on bars divisible by this, so it must not be 0.
	int barsPerCombo;
};

const Level &levelNamed(const std::string &name) {
	static const std::vector<Level> levels = {
	    {"Easy", 3, 3, 3, 4, 1.0f, 1,
	     {{{0, Kind::Circle}, {2, Kind::Circle}},
	      {{0, Kind::Slider, 'L', 2, 1}},
	      {{0, Kind::Circle}, {1, Kind::Slider, 'B', 1, 2}},
	      {{0, Kind::Slider, 'P', 2, 1}, {3, Kind::Circle}}},
	     true, false, 2},
	    {"Normal", 5, 4, 5, 6, 1.4f, 1,
	     {{{0, Kind::Circle}, {1, Kind::Circle}, {2, Kind::Slider, 'L', 1, 1}},
	      {{0, Kind::Slider, 'B', 1, 2}, {3, Kind::Circle}},
	      {{0, Kind::Circle}, {1, Kind::Circle}, {1.5, Kind::Circle, 'L', 0, 1, 0.8}, {2, Kind::Slider, 'P', 1, 1}},
	      {{0, Kind::Slider, 'P', 2, 1}, {2.5, Kind::Circle}, {3, Kind::Circle}}},
	     false, false, 1},
	    {"Hard", 6, 4.5f, 7, 8.5f, 1.8f, 2,
	     {{{0, Kind::Circle, 'L', 0, 1, 1.6}, {0.5, Kind::Circle, 'L', 0, 1, 1.2}, {1, Kind::Circle, 'L', 0, 1, 1.2}, {1.5, Kind::Slider, 'L', 0.5, 2},
	       {3, Kind::Circle, 'L', 0, 1, 1.5}, {3.5, Kind::Circle, 'L', 0, 1, 1.2}},
	      {{0, Kind::Slider, 'B', 1, 1, 1.4}, {1.5, Kind::Circle}, {2, Kind::Circle, 'L', 0, 1, 0.9}, {2.5, Kind::Circle, 'L', 0, 1, 0.9},
	       {3, Kind::Circle, 'L', 0, 1, 0.9}, {3.5, Kind::Circle, 'L', 0, 1, 0.9}},
	      {{0, Kind::Circle, 'L', 0, 1, 1.6}, {0.5, Kind::Slider, 'P', 1, 2, 1.2}, {3, Kind::Circle, 'L', 0, 1, 1.5}, {3.5, Kind::Circle, 'L', 0, 1, 1.2}},
	      {{0, Kind::Circle, 'L', 0, 1, 2.0}, {1, Kind::Circle, 'L', 0, 1, 2.0}, {1.5, Kind::Circle, 'L', 0, 1, 1.3}, {2, Kind::Circle, 'L', 0, 1, 1.3},
	       {3, Kind::Circle, 'L', 0, 1, 2.0}, {3.5, Kind::Circle, 'L', 0, 1, 1.3}}},
	     true, true, 1},
	    {"Cruise", 5, 4, 5, 6.5f, 1.5f, 1,
	     {{{0, Kind::Circle}, {1, Kind::Circle}, {2, Kind::Slider, 'B', 1, 1}},
	      {{0, Kind::Slider, 'L', 1, 2}, {2.5, Kind::Circle, 'L', 0, 1, 0.8}, {3, Kind::Circle}},
	      {{0, Kind::Circle}, {0.5, Kind::Circle, 'L', 0, 1, 0.8}, {1, Kind::Slider, 'P', 2, 1}},
	      {{0, Kind::Slider, 'P', 1, 2}, {2, Kind::Circle}, {3, Kind::Circle}}},
	     true, false, 1},
	};
	for (const Level &level : levels)
		if (level.name == name) return level;
	// An unknown name is no error: it gets the first level, Easy.
	return levels[0];
}

struct Point {
	double x, y;
};

// A deterministic walk over the playfield that turns a little at every step and bounces off
// the edges.
struct Walker {
	Point at{256, 192};
	double angle = -0.4;
	uint32_t state;

	// A linear congruential step, wrapping at 32 bits; the top 24 bits become a value from 0 up
	// to, but not including, 1. Each call advances the state, so adding or removing a call moves
	// all later objects.
	double random() {
		state = state * 1664525u + 1013904223u;
		return static_cast<double>(state >> 8) / 16777216.0;
	}
	void turn(double amount) { angle += amount * (random() - 0.5); }
	Point ahead(double distance) const { return {at.x + distance * std::cos(angle), at.y + distance * std::sin(angle)}; }
	static bool inside(Point p, double margin) { return p.x >= margin && p.x <= 512 - margin && p.y >= margin && p.y <= 384 - margin; }
	// Moves by the distance, turning away from an edge when the step would leave the field.
	void step(double distance) {
		// Sixteen turns of at least 22.5 degrees cover the full circle, but may still jump over a
		// narrow gap: from the centre, a step of 240 fits only at about 26 to 39 degrees to the
		// horizontal.
		for (int tries = 0; tries < 16 && !inside(ahead(distance), 40); tries++) angle += PI / 8 + 0.3 * random();
		const Point next = ahead(distance);
		// The clamp catches the case where no direction fitted; the step then comes out shorter
		// than asked.
		at = {std::clamp(next.x, 40.0, 472.0), std::clamp(next.y, 40.0, 344.0)};
	}
};

// The control points of a slider from head along the walker's angle with the given length;
// the curve is a little longer than the pixel length, which the game cuts it to.
std::vector<Point> sliderCurve(char curve, Point head, double angle, double length) {
	// (dx, dy) is the unit vector along the angle and (px, py) the same vector turned by a
	// quarter, used for sideways offsets.
	const double dx = std::cos(angle), dy = std::sin(angle), px = -dy, py = dx;
	const double reach = length * 1.02;
	if (curve == 'L') return {head, {head.x + dx * reach, head.y + dy * reach}};
	if (curve == 'P') {
		// An arc of 100 degrees: radius times angle is the length.
		const double sweep = 100.0 * PI / 180.0, radius = reach / sweep;
		const Point centre{head.x + px * radius, head.y + py * radius};
		const double start = std::atan2(head.y - centre.y, head.x - centre.x);
		auto on = [&](double a) { return Point{centre.x + radius * std::cos(start - a), centre.y + radius * std::sin(start - a)}; };
		// Head, middle and end are enough, as three points fix a circle. A length of 200 gives a
		// reach of 204 and a radius of about 117.
		return {head, on(sweep / 2), on(sweep)};
	}
	// A gentle S-shaped Bezier, scaled so its length matches.
	const std::vector<Point> unit = {{0, 0}, {0.35, 0.3}, {0.65, -0.3}, {1, 0}};
	// The length of the unit curve is summed over 200 short chords. Scaling all control points by
	// one factor scales the length by the same factor, so a single division gives the right size.
	double unitLength = 0;
	Point prev = unit[0];
	for (int i = 1; i <= 200; i++) {
		const double t = i / 200.0, u = 1 - t;
		const Point p{u * u * u * unit[0].x + 3 * u * u * t * unit[1].x + 3 * u * t * t * unit[2].x + t * t * t * unit[3].x,
		              u * u * u * unit[0].y + 3 * u * u * t * unit[1].y + 3 * u * t * t * unit[2].y + t * t * t * unit[3].y};
		unitLength += std::hypot(p.x - prev.x, p.y - prev.y);
		prev = p;
	}
	const double scale = reach / unitLength;
	std::vector<Point> points;
	// The unit x runs along the angle and y across it. The first point is (0, 0) and so lands on
	// the head, which keeps the head first in the result as for the other curves.
	for (const Point &u : unit) points.push_back({head.x + (u.x * dx + u.y * px) * scale, head.y + (u.x * dy + u.y * py) * scale});
	return points;
}

// Tests the control points only; a Bezier stays within their hull. The margin of 16 is looser than
// the walker's 40, so the head itself passes and turning the slider can help.
bool curveInside(const std::vector<Point> &points) {
	return std::all_of(points.begin(), points.end(), [](Point p) { return Walker::inside(p, 16); });
}

struct TimingPlanPoint {
	int beat;
	int sampleSet;  // 1 normal, 2 soft, 3 drum
	int volume;
	bool kiai;
};

std::vector<TimingPlanPoint> timingPlan(const SongPlan &plan) {
	// Running sums of the parts. A set of 180 beats gives part B 64 beats, and so 24, 88, 104 and
	// 168; difficultyText repeats the same sums, and the two must agree.
	const int a = plan.introBeats, brk = a + plan.partABeats, b = brk + plan.breakdownBeats, outro = b + plan.partBBeats;
	std::vector<TimingPlanPoint> points = {{a, 1, 70, false}, {a + plan.partABeats / 2, 2, 60, false}, {brk, 2, 40, false}, {b, 3, 75, true}};
	// A short part B keeps one sound throughout: with 64 beats it changes at its middle, with 20
	// it does not.
	if (plan.partBBeats >= 32) points.push_back({b + plan.partBBeats / 2, 1, 75, true});
	points.push_back({outro, 1, 60, false});
	return points;
}

// Up to three decimals without trailing zeros: 1.4 stays "1.4" and 3 becomes "3". The format
// always prints a decimal point, so the zeros of a number like 100 are not eaten.
std::string fmt(double v) {
	char buffer[32];
	std::snprintf(buffer, sizeof(buffer), "%.3f", v);
	std::string s = buffer;
	while (!s.empty() && s.back() == '0') s.pop_back();
	if (!s.empty() && s.back() == '.') s.pop_back();
	return s;
}

std::string difficultyText(const DemoSet &set, const Level &level, const std::string &audioFile, const std::string &backgroundFile) {
	const SongPlan plan = planOf(set);
	const double beatMS = beatLengthMS(set);
	// Each time is counted from the offset and rounded once, so rounding errors do not add up over
	// the song.
	auto timeOf = [&](double beat) { return static_cast<long>(std::lround(set.offsetMS + beat * beatMS)); };
	const int a = plan.introBeats, brk = a + plan.partABeats, b = brk + plan.breakdownBeats, outro = b + plan.partBBeats;

	std::ostringstream out;
	// The preview starts with part B, and the break ends one beat before it. The last line written
	// here carries the beat length, ahead of the points that only change sound and volume.
	out << "rova file format v14\n\n[General]\n"
	    << "AudioFilename: " << audioFile << "\nAudioLeadIn: 0\nPreviewTime: " << timeOf(b) << "\nStackLeniency: 0.7\nMode: 0\n\n"
	    << "[Metadata]\nTitle:" << set.title << "\nArtist:" << set.artist << "\nCreator:Rova\nVersion:" << level.name
	    << "\nSource:Rova\nTags:demo generated\n\n"
	    << "[Difficulty]\nHPDrainRate:" << fmt(level.hp) << "\nCircleSize:" << fmt(level.cs) << "\nOverallDifficulty:" << fmt(level.od)
	    << "\nApproachRate:" << fmt(level.ar) << "\nSliderMultiplier:" << fmt(level.sliderMultiplier) << "\nSliderTickRate:" << fmt(level.tickRate)
	    << "\n\n[Events]\n0,0,\"" << backgroundFile << "\",0,0\n"
	    << "2," << timeOf(brk) << "," << timeOf(b - 1) << "\n\n[TimingPoints]\n"
	    << set.offsetMS << "," << fmt(beatMS) << ",4,1,0,70,1,0\n";
	for (const TimingPlanPoint &p : timingPlan(plan))
		out << timeOf(p.beat) << ",-100,4," << p.sampleSet << ",0," << p.volume << ",0," << (p.kiai ? 1 : 0) << "\n";
	if (level.ownColours)
		out << "\n[Colours]\nCombo1 : 255,140,60\nCombo2 : 90,230,200\nCombo3 : 240,90,200\n";
	out << "\n[HitObjects]\n";

	// The seed comes from the tempo and the length of the level's name, so repeated runs place the
	// objects alike.
	Walker walker{{256, 192}, -0.4, static_cast<uint32_t>(set.bpm * 1000) ^ static_cast<uint32_t>(level.name.size() * 7919)};
	// The beat on which the previous object ended, not started; spacing is measured from there.
	double lastBeat = a;
	bool first = true;
	// Lives outside partBars, so part B carries on in the pattern cycle where part A stopped.
	int patternIndex = 0;
	auto partBars = [&](int from, int beats, bool spinnerEnd) {
		const int bars = beats / 4;
		for (int bar = 0; bar < bars; bar++) {
			const int barBeat = from + bar * 4;
			// The last two bars hold one spinner of 6 beats, leaving 2 beats free before the
			// outro. It is written in the first of them; the second only skips its pattern. Part B
			// has at least 16 beats, so two bars of patterns remain before it.
			if (spinnerEnd && bar >= bars - 2) {
				if (bar == bars - 2)
					out << "256,192," << timeOf(barBeat) << ",12,4," << timeOf(barBeat + 6) << "\n";
				walker.at = {256, 192};
				lastBeat = barBeat + 6;
				continue;
			}
			const std::vector<Beat> &pattern = level.patterns[static_cast<size_t>(patternIndex++) % level.patterns.size()];
			for (size_t i = 0; i < pattern.size(); i++) {
				const Beat &beat = pattern[i];
				const double at = barBeat + beat.at;
				const double gap = std::max(0.5, at - lastBeat);
				// The first object stays at the centre. With multiplier 1.4, jump 1 and a gap of
				// one beat the step is 126 pixels; the long gap after the break would ask for far
				// more and is cut to 240.
				if (!first) walker.step(std::clamp(beat.jump * level.sliderMultiplier * 100 * gap * 0.9, 24.0, 240.0));
				walker.turn(1.2);
				int type = beat.kind == Kind::Circle ? 1 : 2;
				if (first || (i == 0 && bar % level.barsPerCombo == 0)) type |= 4;
				first = false;
				// Finish on a phrase's first beat, clap on the back beats, whistle off the beat.
				int hitsound = 0;
				const double inBar = beat.at;
				if (i == 0 && bar % 8 == 0) hitsound |= 4;
				// The same beats on which renderSong plays the snare. Exact comparison works
				// because the patterns use only halves, which a double holds exactly.
				if (inBar == 1 || inBar == 3) hitsound |= 8;
				if (inBar != std::floor(inBar)) hitsound |= 2;
				const long x = std::lround(walker.at.x), y = std::lround(walker.at.y);
				if (beat.kind == Kind::Circle) {
					out << x << "," << y << "," << timeOf(at) << "," << type << "," << hitsound << "\n";
					lastBeat = at;
					continue;
				}
				const double length = level.sliderMultiplier * 100 * beat.span;
				std::vector<Point> curve = sliderCurve(beat.curve, walker.at, walker.angle, length);
				// Twelve turns of 30 degrees try the full circle; if none fits, the last curve is
				// used anyway. The new angle is kept, so the walk continues from the slider's
				// direction.
				for (int tries = 0; tries < 12 && !curveInside(curve); tries++) {
					walker.angle += PI / 6;
					curve = sliderCurve(beat.curve, walker.at, walker.angle, length);
				}
				out << x << "," << y << "," << timeOf(at) << "," << type << "," << hitsound << "," << beat.curve;
				// Starts at 1 because the head was already written as x and y.
				for (size_t k = 1; k < curve.size(); k++) out << "|" << std::lround(curve[k].x) << ":" << std::lround(curve[k].y);
				out << "," << beat.slides << "," << fmt(length) << ",";
				// One sound per edge, so one more than the slides: two slides give "0|2|8",
				// whistling at the turn and clapping at the end. The list of sample sets below
				// needs the same count.
				for (int k = 0; k <= beat.slides; k++) out << (k == 0 ? "" : "|") << (k == beat.slides ? 8 : (k % 2 == 0 ? 0 : 2));
				out << ",";
				for (int k = 0; k <= beat.slides; k++) out << (k == 0 ? "" : "|") << "0:0";
				out << "\n";
				// The ball ends at the tail after an odd number of slides, back at the head otherwise.
				if (beat.slides % 2 == 1) walker.at = {std::clamp(curve.back().x, 40.0, 472.0), std::clamp(curve.back().y, 40.0, 344.0)};
				lastBeat = at + beat.span * beat.slides;
			}
		}
	};
	// Part A must come first: both calls share the walker and the last beat, and the objects are
	// written in order of time.
	partBars(a, plan.partABeats, false);
	partBars(b, plan.partBBeats, level.spinnerAtEnd);
	(void)outro;
	return out.str();
}

void drawBackground(Canvas &c, Fonts &fonts, const DemoSet &set, Rgba from, Rgba to) {
	const float w = static_cast<float>(c.logicalWidth()), h = static_cast<float>(c.logicalHeight());
	// A distance of -1 everywhere covers the whole canvas. The weights 0.7 and 0.3 add up to 1, so
	// the gradient runs from the top left corner to the bottom right.
	c.fill([](float, float) { return -1.0f; }, [=](float x, float y) { return mix(from, to, std::clamp(0.7f * x / w + 0.3f * y / h, 0.0f, 1.0f)); });
	uint32_t state = static_cast<uint32_t>(set.bpm * 97);
	auto random = [&state] {
		state = state * 1664525u + 1013904223u;
		return static_cast<float>(state >> 8) / 16777216.0f;
	};
	for (int i = 0; i < 24; i++) {
		const float cx = random() * w, cy = random() * h, r = 30 + random() * 160, alpha = 0.04f + random() * 0.1f;
		// The largest ring, of radius 190, has a half width of 12.5, so 20 units around it leave
		// room for the soft edge.
		c.fill([=](float x, float y) { return Sdf::ring(x, y, cx, cy, r, 3 + r * 0.05f); }, rgba(255, 255, 255, alpha), cx - r - 20, cy - r - 20,
		       cx + r + 20, cy + r + 20);
	}
	Fonts::Style title;
	title.size = 72;
	title.outline = 2;
	title.outlineColour = rgba(0, 0, 0, 0.4f);
	title.shadow = 3;
	fonts.drawCentred(c, set.title, w / 2, h / 2 - 20, title);
	Fonts::Style artist;
	artist.size = 30;
	artist.bold = false;
	artist.colour = rgba(255, 255, 255, 0.85f);
	fonts.drawCentred(c, set.artist, w / 2, h / 2 + 50, artist);
}

}  // namespace

const std::vector<DemoSet> &demoSets() {
	static const std::vector<DemoSet> sets = {
	    {"Rova Demo - First Light", "First Light", "Rova Demo", 150, 120, 180, {"Easy", "Normal", "Hard"}},
	    {"Rova Demo - Night Drive", "Night Drive", "Rova Demo", 125, 240, 136, {"Cruise"}},
	};
	return sets;
}

bool generateDemoBeatmaps(const std::string &songsDir, const std::string &fontsDir) {
	Fonts fonts(fontsDir);
	// Checked before any thread starts: returning with an unjoined thread would end the program.
	if (!fonts.ok()) {
		std::fprintf(stderr, "assetgen: cannot open the DejaVu fonts in %s\n", fontsDir.c_str());
		return false;
	}
	// The songs take the longest; each is rendered and encoded on a thread of its own.
	std::vector<std::thread> songs;
	std::atomic<bool> songsOk{true};
	for (size_t i = 0; i < demoSets().size(); i++) {
		const DemoSet &set = demoSets()[i];
		const std::string folder = songsDir + "/" + set.folder + "/";
		// The folder must exist before its song thread opens a file in it. A failure is only
		// noted, and the other sets are still tried.
		if (!makeFolders(folder)) songsOk = false;
		// The folder and index are copied because they end with the loop pass; the set may be a
		// reference, as demoSets keeps its list for the whole run.
		songs.emplace_back([&set, folder, i, &songsOk] {
			if (!writeOggStereo(folder + "audio.ogg", renderSong(set, 0x9e3779b9u * static_cast<unsigned>(i + 1)), 0.4)) songsOk = false;
		});
	}
	for (const DemoSet &set : demoSets()) {
		const std::string folder = songsDir + "/" + set.folder + "/";
		Canvas background(1280, 720, 1);
		const bool night = set.bpm < 140;
		drawBackground(background, fonts, set, night ? rgba(16, 20, 60) : rgba(255, 120, 90), night ? rgba(90, 30, 110) : rgba(90, 40, 140));
		if (!writeJpeg(folder + "bg.jpg", background, 88)) songsOk = false;
		for (const std::string &name : set.difficulties) {
			std::ofstream file(folder + set.artist + " - " + set.title + " (Rova) [" + name + "].rova", std::ios::binary | std::ios::trunc);
			file << difficultyText(set, levelNamed(name), "audio.ogg", "bg.jpg");
			// Also catches a file that could not be opened, since writing to it leaves the stream
			// failed.
			if (!file) songsOk = false;
		}
	}
	// The threads write to songsOk, so its value is final only after all have joined.
	for (std::thread &t : songs) t.join();
	return songsOk;
}

}  // namespace AssetGen
