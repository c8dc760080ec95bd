// The sounds of the default skin, synthesised: the normal set bright and clicky, the soft set
// rounder and lower, the drum set made of kicks, toms and snares. Loops are built from partials
// that all complete a whole number of periods in the loop's length, so they join seamlessly.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>

#include "AssetGen.h"

namespace AssetGen {

namespace {

// Turns a sound name into a vector of float samples. synthesiseSound seeds one Noise from the name
// and picks a recipe; the recipe sizes a zeroed Buffer, layers tones, glides and filtered noise
// into it by addition, and hands it to finish, which scales the peak and fades one-shots. The
// Noise is passed by reference through the whole recipe, so the order of the noise calls is part
// of the sound. skinSounds lists the names and marks which of them loop.
constexpr double TAU = 2 * std::numbers::pi;
constexpr double LOOP_SECONDS = 0.5;  // loop partials are multiples of 2 Hz

// A small deterministic noise source, seeded per sound.
struct Noise {
	// Xorshift state. Zero would map to itself for good, which is why the constructor replaces a
	// zero seed with 1.
	uint32_t state;
	explicit Noise(uint32_t seed) : state(seed != 0 ? seed : 1u) {}
	double next() {
		state ^= state << 13;
		state ^= state >> 17;
		state ^= state << 5;
		// Dividing by 2^31 and subtracting 1 maps the non-zero 32-bit state to just inside -1 to
		// 1.
		return static_cast<double>(state) / 2147483648.0 - 1.0;
	}
};

// FNV-1a hash, wrapping at 32 bits. The cast to uint8_t gives the same seed whether char is signed
// or not.
uint32_t seedOf(const std::string &name) {
	uint32_t h = 2166136261u;
	for (const char ch : name) h = (h ^ static_cast<uint8_t>(ch)) * 16777619u;
	return h;
}

struct Buffer {
	std::vector<double> s;
	explicit Buffer(double seconds) : s(static_cast<size_t>(std::lround(seconds * SAMPLE_RATE))) {}
	size_t size() const { return s.size(); }
	static double t(size_t i) { return static_cast<double>(i) / SAMPLE_RATE; }
};

// Falls to about 37% after tau seconds. tau must not be zero, since t = 0 would then give NaN.
double decay(double t, double tau) { return std::exp(-t / tau); }
// Linear ramp from 0 to 1 over a seconds; a zero or negative a means full level at once and avoids
// the division.
double attack(double t, double a) { return a <= 0 ? 1.0 : std::min(1.0, t / a); }

// A sine whose frequency glides exponentially from f0 to f1 with time constant tau.
void addGlide(Buffer &b, double f0, double f1, double tau, double amp, double decayTau, double attackTime = 0.001, double start = 0) {
	double phase = 0;
	for (size_t i = 0; i < b.size(); i++) {
		const double t = Buffer::t(i) - start;
		if (t < 0) continue;
		const double f = f1 + (f0 - f1) * std::exp(-t / tau);
		// The phase is summed sample by sample because the frequency moves; sin(TAU * f * t) would
		// bend the pitch wrongly. With f0 = 1400, f1 = 780 and tau = 0.012, the frequency 12 ms in
		// is 780 + 620 * 0.368, about 1008 Hz.
		phase += TAU * f / SAMPLE_RATE;
		b.s[i] += amp * std::sin(phase) * decay(t, decayTau) * attack(t, attackTime);
	}
}

void addTone(Buffer &b, double f, double amp, double decayTau, double attackTime = 0.002, double start = 0, double vibrato = 0) {
	double phase = 0;
	for (size_t i = 0; i < b.size(); i++) {
		const double t = Buffer::t(i) - start;
		if (t < 0) continue;
		// Vibrato is a fraction of f at a fixed 6 Hz rate: 0.006 on 1760 Hz swings it by about
		// 10.6 Hz either way.
		phase += TAU * f * (1 + vibrato * std::sin(TAU * 6 * t)) / SAMPLE_RATE;
		b.s[i] += amp * std::sin(phase) * decay(t, decayTau) * attack(t, attackTime);
	}
}

// Noise through a state-variable filter; bandpass around `centre` (or high/low pass).
enum class Pass { Low, Band, High };
// Draws one noise value per sample processed, so changing a burst's length or order also changes
// the noise that later calls on the same generator receive.
void addNoise(Buffer &b, Noise &noise, Pass pass, double centre, double q, double amp, double decayTau, double start = 0, double length = 1e9) {
	// The filter becomes unstable at high coefficients. Capping the centre at a sixth of the
	// sample rate keeps f at or below 2 * sin(pi / 6) = 1.
	const double f = 2 * std::sin(std::numbers::pi * std::min(centre, SAMPLE_RATE / 6.0) / SAMPLE_RATE);
	double low = 0, band = 0;
	const size_t first = static_cast<size_t>(std::max(0.0, start) * SAMPLE_RATE);
	// The limit is taken in doubles before the cast, so the huge default length simply means up to
	// the end of the buffer.
	const size_t last = static_cast<size_t>(std::min(static_cast<double>(b.size()), (start + length) * SAMPLE_RATE + 1));
	for (size_t i = first; i < last; i++) {
		const double t = Buffer::t(i) - start;
		const double in = noise.next();
		// The update order matters: low uses the previous sample's band, high uses the new low,
		// and band then uses the new high.
		low += f * band;
		const double high = in - low - band / q;
		band += f * high;
		// Truncating the start can land one sample early; that sample feeds the filter but is not
		// written.
		if (t < 0) continue;
		const double out = pass == Pass::Low ? low : (pass == Pass::Band ? band : high);
		b.s[i] += amp * out * decay(t, decayTau) * attack(t, 0.0005);
	}
}

// Partials with frequencies on the loop grid: periodic in LOOP_SECONDS by construction.
struct Partial {
	double hz, amp, phase;
};
// Nothing here checks the grid: every hz and tremoloHz passed in must be a multiple of 2. At 331
// Hz a partial would complete 165.5 periods in half a second and click at the seam.
void addLoop(Buffer &b, const std::vector<Partial> &partials, double tremoloHz, double tremoloDepth) {
	for (size_t i = 0; i < b.size(); i++) {
		const double t = Buffer::t(i);
		double v = 0;
		for (const Partial &p : partials) v += p.amp * std::sin(TAU * p.hz * t + p.phase);
		// The gain moves between 1 and 1 - tremoloDepth, starting at 1; a depth of 0.4 dips to
		// 0.6.
		b.s[i] += v * (1 - tremoloDepth * 0.5 * (1 - std::cos(TAU * tremoloHz * t)));
	}
}

// A band of partials 2 Hz apart with random phases: noise that repeats every loop.
std::vector<Partial> loopNoise(Noise &noise, double from, double to, double amp, double step) {
	std::vector<Partial> partials;
	// The spacing is step, so both from and step must be even to stay on the loop grid. From 2400
	// to 4800 by 18 gives 134 partials, the last at 4794 Hz. Braces evaluate left to right, so the
	// amplitude is drawn before the phase.
	for (double hz = from; hz <= to; hz += step) partials.push_back({hz, amp * (0.5 + 0.5 * std::fabs(noise.next())), TAU * noise.next()});
	return partials;
}

// Scales the loudest sample to peakTarget, so the amplitudes in a recipe only set the balance
// between its layers.
std::vector<float> finish(Buffer &b, double peakTarget, bool loop) {
	// The tiny starting value avoids dividing by zero when the buffer is silent.
	double peak = 1e-9;
	for (const double v : b.s) peak = std::max(peak, std::fabs(v));
	std::vector<float> out(b.size());
	// A loop gets no fade, which would be heard as a dip at each repeat. For one-shots the
	// quarter-length cap keeps the fade from swallowing a very short sound.
	const size_t fade = loop ? 0 : std::min<size_t>(b.size() / 4, SAMPLE_RATE / 100);
	for (size_t i = 0; i < b.size(); i++) {
		double v = b.s[i] / peak * peakTarget;
		// A short fade at the end so a one-shot stops on silence.
		if (fade > 0 && i >= b.size() - fade) v *= static_cast<double>(b.size() - 1 - i) / static_cast<double>(fade);
		out[i] = static_cast<float>(v);
	}
	return out;
}

// ---- the three sample sets ---------------------------------------------------------------

std::vector<float> normalSet(const std::string &kind, Noise &noise) {
	// Each set tests the kinds in turn and lets the last one, sliderwhistle, catch whatever is
	// left, so a misspelt kind yields that sound instead of an error.
	if (kind == "hitnormal") {
		Buffer b(0.14);
		addGlide(b, 1400, 780, 0.012, 0.8, 0.035);
		addNoise(b, noise, Pass::High, 3000, 0.7, 0.5, 0.006);
		return finish(b, 0.8, false);
	}
	if (kind == "hitwhistle") {
		Buffer b(0.4);
		addTone(b, 1760, 0.6, 0.12, 0.01, 0, 0.006);
		// A fifth above the first tone (2640 = 1.5 * 1760), with equal vibrato so the interval
		// holds as both waver.
		addTone(b, 2640, 0.25, 0.09, 0.01, 0, 0.006);
		return finish(b, 0.7, false);
	}
	if (kind == "hitfinish") {
		Buffer b(1.1);
		addNoise(b, noise, Pass::High, 6000, 0.8, 0.6, 0.3);
		// These frequencies are not whole multiples of one another, which gives a metallic ring
		// rather than a single pitch.
		for (const double hz : {1187.0, 1633.0, 2211.0, 3077.0}) addTone(b, hz, 0.15, 0.45, 0.001);
		return finish(b, 0.75, false);
	}
	if (kind == "hitclap") {
		Buffer b(0.22);
		// Three bursts start at 0, 11 and 22 ms. The first two are cut after 9 ms; the last decays
		// more slowly and runs to the end of the buffer.
		for (int i = 0; i < 3; i++) addNoise(b, noise, Pass::Band, 1300, 1.8, 1.0, i == 2 ? 0.05 : 0.006, 0.011 * i, i == 2 ? 1.0 : 0.009);
		return finish(b, 0.75, false);
	}
	if (kind == "slidertick") {
		Buffer b(0.06);
		addTone(b, 2100, 0.6, 0.012, 0.0005);
		return finish(b, 0.55, false);
	}
	if (kind == "sliderslide") {
		Buffer b(LOOP_SECONDS);
		std::vector<Partial> partials = loopNoise(noise, 2400, 4800, 0.035, 18);
		addLoop(b, partials, 8, 0.4);
		return finish(b, 0.3, true);
	}
	Buffer b(0.6);  // sliderwhistle
	addTone(b, 1568, 0.5, 0.35, 0.05, 0, 0.01);
	return finish(b, 0.45, false);
}

std::vector<float> softSet(const std::string &kind, Noise &noise) {
	if (kind == "hitnormal") {
		Buffer b(0.18);
		addGlide(b, 700, 520, 0.02, 0.8, 0.05, 0.003);
		addNoise(b, noise, Pass::Low, 900, 0.7, 0.2, 0.01);
		return finish(b, 0.7, false);
	}
	if (kind == "hitwhistle") {
		Buffer b(0.45);
		addTone(b, 1046.5, 0.6, 0.16, 0.02);
		addTone(b, 2093, 0.08, 0.1, 0.02);
		return finish(b, 0.6, false);
	}
	if (kind == "hitfinish") {
		Buffer b(1.2);
		for (const double hz : {220.0, 331.0, 452.0, 661.0}) addTone(b, hz, 0.3, 0.5, 0.004);
		addNoise(b, noise, Pass::Band, 2500, 1.0, 0.15, 0.2);
		return finish(b, 0.7, false);
	}
	if (kind == "hitclap") {
		Buffer b(0.2);
		addNoise(b, noise, Pass::Low, 500, 0.8, 1.0, 0.04);
		return finish(b, 0.6, false);
	}
	if (kind == "slidertick") {
		Buffer b(0.07);
		addTone(b, 1200, 0.6, 0.018, 0.002);
		return finish(b, 0.45, false);
	}
	if (kind == "sliderslide") {
		Buffer b(LOOP_SECONDS);
		// In half a second these complete 165, 330 and 495 periods and the tremolo two, so the
		// seam is continuous.
		addLoop(b, {{330, 0.5, 0}, {660, 0.15, 1.0}, {990, 0.05, 2.0}}, 4, 0.3);
		return finish(b, 0.25, true);
	}
	Buffer b(0.6);  // sliderwhistle
	addTone(b, 880, 0.5, 0.4, 0.06);
	return finish(b, 0.4, false);
}

std::vector<float> drumSet(const std::string &kind, Noise &noise) {
	if (kind == "hitnormal") {
		Buffer b(0.3);
		addGlide(b, 160, 48, 0.03, 1.0, 0.12);
		addNoise(b, noise, Pass::Low, 1500, 0.7, 0.15, 0.004);
		return finish(b, 0.85, false);
	}
	if (kind == "hitwhistle") {
		Buffer b(0.35);
		addGlide(b, 320, 180, 0.05, 0.9, 0.12);
		return finish(b, 0.75, false);
	}
	if (kind == "hitfinish") {
		Buffer b(1.2);
		addGlide(b, 120, 45, 0.06, 0.8, 0.25);
		addNoise(b, noise, Pass::High, 4500, 0.8, 0.6, 0.4);
		return finish(b, 0.8, false);
	}
	if (kind == "hitclap") {
		Buffer b(0.25);
		addTone(b, 190, 0.5, 0.04, 0.001);
		addNoise(b, noise, Pass::Band, 2200, 0.9, 1.0, 0.06);
		return finish(b, 0.8, false);
	}
	if (kind == "slidertick") {
		Buffer b(0.06);
		addNoise(b, noise, Pass::Band, 3500, 2.0, 1.0, 0.008);
		addTone(b, 800, 0.3, 0.01, 0.0005);
		return finish(b, 0.5, false);
	}
	if (kind == "sliderslide") {
		Buffer b(LOOP_SECONDS);
		std::vector<Partial> partials = loopNoise(noise, 300, 1400, 0.045, 10);
		// A steady 110 Hz hum under the noise band, 55 whole periods per loop.
		partials.push_back({110, 0.4, 0});
		addLoop(b, partials, 2, 0.5);
		return finish(b, 0.3, true);
	}
	Buffer b(0.5);  // sliderwhistle
	addTone(b, 660, 0.4, 0.3, 0.01);
	addTone(b, 1980, 0.12, 0.2, 0.01);
	return finish(b, 0.4, false);
}

std::vector<float> other(const std::string &name, Noise &noise) {
	if (name == "spinnerbonus") {
		Buffer b(0.5);
		addTone(b, 1568, 0.5, 0.15, 0.002);
		addTone(b, 2349, 0.4, 0.12, 0.002, 0.06);
		return finish(b, 0.7, false);
	}
	if (name == "spinnerspin") {
		Buffer b(LOOP_SECONDS);
		addLoop(b, {{440, 0.5, 0}, {880, 0.25, 0.5}, {1320, 0.1, 1.0}}, 8, 0.6);
		return finish(b, 0.35, true);
	}
	if (name == "combobreak") {
		Buffer b(0.6);
		addGlide(b, 420, 110, 0.15, 0.8, 0.2, 0.003);
		// Both ends of this glide are 1.5 times those of the first and the time constant is the
		// same, so the two stay a fifth apart all the way down.
		addGlide(b, 630, 165, 0.15, 0.3, 0.15, 0.003);
		return finish(b, 0.75, false);
	}
	if (name == "failsound") {
		Buffer b(2.2);
		addGlide(b, 440, 90, 0.6, 0.6, 0.9, 0.01);
		addGlide(b, 554, 113, 0.6, 0.4, 0.9, 0.01);
		return finish(b, 0.7, false);
	}
	if (name == "applause") {
		// Many short claps; the crowd thins out towards the end.
		Buffer b(3.5);
		// Clap times, pitches and levels come from their own generator, so they do not depend on
		// how many noise samples each clap consumes.
		Noise timing(seedOf("applause-timing"));
		for (int i = 0; i < 420; i++) {
			// The power crowds claps towards the start: a mid-range draw of 0.5 becomes 0.33, or
			// about 1.09 s. The latest clap starts before 3.3 s, so its 40 ms fit in the buffer.
			const double at = std::pow((timing.next() + 1) * 0.5, 1.6) * 3.3;
			const double centre = 900 + (timing.next() + 1) * 700;
			addNoise(b, noise, Pass::Band, centre, 1.5, 0.25 + 0.1 * timing.next(), 0.012, at, 0.04);
		}
		return finish(b, 0.7, false);
	}
	if (name == "menuhit") {
		Buffer b(0.1);
		addGlide(b, 1800, 1200, 0.01, 0.7, 0.025);
		return finish(b, 0.6, false);
	}
	if (name == "menuclick") {
		Buffer b(0.08);
		addTone(b, 2400, 0.6, 0.012, 0.0005);
		return finish(b, 0.5, false);
	}
	if (name == "check-on" || name == "check-off") {
		const bool on = name == "check-on";
		Buffer b(0.16);
		// Same two notes in either order, 50 ms apart: rising for on, falling for off.
		addTone(b, on ? 660 : 990, 0.6, 0.03, 0.001);
		addTone(b, on ? 990 : 660, 0.6, 0.04, 0.001, 0.05);
		return finish(b, 0.55, false);
	}
	if (name == "shutter") {
		Buffer b(0.22);
		addNoise(b, noise, Pass::High, 2500, 0.8, 1.0, 0.01, 0);
		addNoise(b, noise, Pass::Band, 1800, 1.5, 0.8, 0.015, 0.085);
		return finish(b, 0.7, false);
	}
	// Any name not matched above ends here, and all but sectionpass get the falling notes.
	const bool pass = name == "sectionpass";
	Buffer b(1.1);
	const std::vector<double> notes = pass ? std::vector<double>{523.25, 659.25, 783.99, 1046.5} : std::vector<double>{783.99, 622.25, 523.25};
	for (size_t i = 0; i < notes.size(); i++) {
		// Notes start 110 ms apart but decay over 350 ms, so they overlap into a chord; the next
		// line adds a fainter octave.
		addTone(b, notes[i], 0.5, 0.35, 0.004, 0.11 * static_cast<double>(i));
		addTone(b, notes[i] * 2, 0.12, 0.2, 0.004, 0.11 * static_cast<double>(i));
	}
	return finish(b, 0.7, false);
}

}  // namespace

// The table is built on the first call and then kept, so the returned reference stays valid. Its
// loop flags are set separately from the loop argument of finish and must agree with it.
const std::vector<SkinSound> &skinSounds() {
	static const std::vector<SkinSound> table = [] {
		std::vector<SkinSound> t;
		for (const char *set : {"normal", "soft", "drum"})
			for (const char *kind : {"hitnormal", "hitwhistle", "hitfinish", "hitclap", "slidertick", "sliderslide", "sliderwhistle"})
				t.push_back({std::string(set) + "-" + kind, std::string(kind) == "sliderslide"});
		// A name added here also needs a branch in other, or it will sound like sectionfail.
		for (const char *name : {"spinnerbonus", "spinnerspin", "combobreak", "failsound", "applause", "menuhit", "menuclick", "check-on",
		                         "check-off", "shutter", "sectionpass", "sectionfail"})
			t.push_back({name, std::string(name) == "spinnerspin"});
		return t;
	}();
	return table;
}

std::vector<float> synthesiseSound(const std::string &name) {
	// Seeding from the full name makes each call repeatable and gives the same kind different
	// noise in each set.
	Noise noise(seedOf(name));
	// Splits at the first dash: normal-hitclap becomes normal and hitclap. check-on also splits,
	// but check is no set, so it reaches other, which receives the unsplit name.
	const size_t dash = name.find('-');
	const std::string set = dash == std::string::npos ? "" : name.substr(0, dash);
	const std::string kind = dash == std::string::npos ? name : name.substr(dash + 1);
	if (set == "normal") return normalSet(kind, noise);
	if (set == "soft") return softSet(kind, noise);
	if (set == "drum") return drumSet(kind, noise);
	return other(name, noise);
}

}  // namespace AssetGen
