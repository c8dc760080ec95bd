// A small synthesiser for the demo songs: kick, snare, hats, bass, pads, arpeggio and a lead,
// laid out on the beat grid of the set's tempo in the parts of its song plan (A minor).
#include "DemoMusic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace AssetGen {

namespace {

constexpr double TAU = 2 * std::numbers::pi;

struct Stereo {
	std::vector<float> samples;  // interleaved
	size_t frames() const { return samples.size() / 2; }
	void add(size_t frame, double left, double right) {
		if (frame >= frames()) return;
		samples[2 * frame] += static_cast<float>(left);
		samples[2 * frame + 1] += static_cast<float>(right);
	}
};

struct Rng {
	uint32_t state;
	double next() {
		state ^= state << 13;
		state ^= state >> 17;
		state ^= state << 5;
		return static_cast<double>(state) / 2147483648.0 - 1.0;
	}
};

double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// The two channel gains of a position from -1 (left) to 1 (right), equal power.
struct Pan {
	double left, right;
	explicit Pan(double pan) : left(std::cos((pan + 1) * std::numbers::pi / 4)), right(std::sin((pan + 1) * std::numbers::pi / 4)) {}
};

void place(Stereo &out, size_t frame, double v, const Pan &pan) { out.add(frame, v * pan.left, v * pan.right); }

void kick(Stereo &out, size_t at, double gain) {
	const Pan centre(0);
	double phase = 0;
	for (size_t i = 0; i < SAMPLE_RATE * 3 / 10; i++) {
		const double t = static_cast<double>(i) / SAMPLE_RATE;
		phase += TAU * (45 + 110 * std::exp(-t / 0.03)) / SAMPLE_RATE;
		place(out, at + i, gain * std::sin(phase) * std::exp(-t / 0.11), centre);
	}
}

void snare(Stereo &out, Rng &rng, size_t at, double gain) {
	const Pan pan(0.1);
	double low = 0, band = 0;
	const double f = 2 * std::sin(std::numbers::pi * 1900.0 / SAMPLE_RATE);
	for (size_t i = 0; i < SAMPLE_RATE / 4; i++) {
		const double t = static_cast<double>(i) / SAMPLE_RATE;
		low += f * band;
		const double high = rng.next() - low - band;
		band += f * high;
		const double body = std::sin(TAU * 185 * t) * std::exp(-t / 0.03);
		place(out, at + i, gain * (0.8 * band * std::exp(-t / 0.07) + 0.5 * body), pan);
	}
}

void hat(Stereo &out, Rng &rng, size_t at, double gain, double length, double position) {
	const Pan pan(position);
	double prev = 0;
	for (size_t i = 0; i < static_cast<size_t>(length * 6 * SAMPLE_RATE); i++) {
		const double t = static_cast<double>(i) / SAMPLE_RATE;
		const double n = rng.next();
		const double high = n - prev;  // a crude high pass
		prev = n;
		place(out, at + i, gain * high * std::exp(-t / length), pan);
	}
}

// A note of a few harmonics with an attack-decay-release shape.
void voice(Stereo &out, size_t at, double seconds, double hz, double gain, double position, const std::vector<double> &harmonics,
           double attack, double decayTau, double vibrato = 0) {
	const Pan pan(position);
	const size_t length = static_cast<size_t>((seconds + 0.08) * SAMPLE_RATE);
	const double fall = std::exp(-1.0 / (decayTau * SAMPLE_RATE));
	// Without vibrato the oscillator is a turning unit vector (cosine, sine), one rotation a
	// sample; with it the phase is integrated and its sine and cosine taken.
	const double step = TAU * hz / SAMPLE_RATE, turnCos = std::cos(step), turnSin = std::sin(step);
	double phase = 0, level = 1, cosine = 1, sine = 0;
	for (size_t i = 0; i < length; i++) {
		const double t = static_cast<double>(i) / SAMPLE_RATE;
		if (vibrato != 0) {
			phase += step * (1 + vibrato * std::sin(TAU * 5.5 * t));
			cosine = std::cos(phase);
			sine = std::sin(phase);
		} else {
			const double c = cosine * turnCos - sine * turnSin;
			sine = sine * turnCos + cosine * turnSin;
			cosine = c;
		}
		// sin(k x) for every harmonic from one sine and cosine (Chebyshev recurrence).
		const double c2 = 2 * cosine;
		double previous = 0, current = sine, v = 0;
		for (const double h : harmonics) {
			v += h * current;
			const double next = c2 * current - previous;
			previous = current;
			current = next;
		}
		double env = std::min(1.0, t / attack) * level;
		level *= fall;
		if (t > seconds) env *= std::max(0.0, 1 - (t - seconds) / 0.08);
		place(out, at + i, gain * v * env, pan);
	}
}

}  // namespace

SongPlan planOf(const DemoSet &set) {
	// Intro 6 bars, parts of 16 bars, a 4-bar breakdown, a short outro; the rest is part B.
	SongPlan plan{24, 64, 16, 0, 12};
	plan.partBBeats = std::max(16, set.beats - plan.introBeats - plan.partABeats - plan.breakdownBeats - plan.outroBeats);
	return plan;
}

double beatLengthMS(const DemoSet &set) { return 60000.0 / set.bpm; }

std::vector<float> renderSong(const DemoSet &set, unsigned seed) {
	const SongPlan plan = planOf(set);
	const double beatSeconds = beatLengthMS(set) / 1000.0;
	const size_t frames = static_cast<size_t>((set.offsetMS / 1000.0 + plan.totalBeats() * beatSeconds + 2.0) * SAMPLE_RATE);
	Stereo out{std::vector<float>(frames * 2)};
	Rng rng{seed};
	auto frameAt = [&](double beat) { return static_cast<size_t>(std::lround((set.offsetMS / 1000.0 + beat * beatSeconds) * SAMPLE_RATE)); };

	// i - VI - III - VII in A minor, one chord a bar.
	const int roots[4] = {45, 41, 48, 43};
	const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
	const int lead[16] = {76, 74, 72, 69, 72, 74, 76, 79, 77, 76, 74, 72, 74, 71, 69, 67};

	const int aStart = plan.introBeats, breakStart = aStart + plan.partABeats, bStart = breakStart + plan.breakdownBeats;
	const int outroStart = bStart + plan.partBBeats;
	for (int beat = 0; beat < plan.totalBeats(); beat++) {
		const int bar = beat / 4, inBar = beat % 4;
		const int chord = bar % 4;
		const bool groove = (beat >= aStart && beat < breakStart) || (beat >= bStart && beat < outroStart);
		const bool partB = beat >= bStart && beat < outroStart;
		double fade = 1.0;
		if (beat >= outroStart) fade = 1.0 - static_cast<double>(beat - outroStart) / plan.outroBeats;

		if (inBar == 0) {
			const double barSeconds = 4 * beatSeconds;
			for (int k = 0; k < 3; k++) {
				const double hz = noteHz(chords[chord][k]);
				for (const double detune : {0.997, 1.003})
					voice(out, frameAt(beat), barSeconds, hz * detune, 0.035 * fade, k == 0 ? -0.5 : (k == 1 ? 0.0 : 0.5), {1, 0.35, 0.12}, 0.25, 3.0);
			}
		}
		if (groove) {
			kick(out, frameAt(beat), 0.55);
			if (inBar == 1 || inBar == 3) snare(out, rng, frameAt(beat), 0.3);
			for (int half = 0; half < 2; half++)
				hat(out, rng, frameAt(beat + 0.5 * half), half == 0 ? 0.05 : 0.08, half == 0 ? 0.015 : 0.04, half == 0 ? 0.35 : -0.35);
			for (int half = 0; half < 2; half++)
				voice(out, frameAt(beat + 0.5 * half), beatSeconds * 0.42, noteHz(roots[chord] - 12 + (half == 1 && inBar == 3 ? 12 : 0)), 0.16, 0,
				      {1, 0.5, 0.33, 0.25, 0.2}, 0.004, 0.25);
			for (int q = 0; q < 4; q++) {
				const int tone = chords[chord][(inBar * 4 + q) % 3] + 12 * (q % 2);
				voice(out, frameAt(beat + 0.25 * q), beatSeconds * 0.2, noteHz(tone), 0.045, q % 2 == 0 ? -0.6 : 0.6, {1, 0, 0.3, 0, 0.15}, 0.002,
				      0.08);
			}
			if (partB && beat % 2 == 0) {
				const int note = lead[(beat / 2) % 16];
				voice(out, frameAt(beat), beatSeconds * 1.8, noteHz(note), 0.07, 0.15, {1, 0.2, 0.1}, 0.02, 0.9, 0.004);
			}
		} else if (beat < aStart || beat >= outroStart) {
			hat(out, rng, frameAt(beat + 0.5), 0.035 * fade, 0.03, -0.3);
		}
	}
	// The tail's last frames fall to silence; then a gentle limit at 0.95.
	float peak = 1e-6f;
	for (const float v : out.samples) peak = std::max(peak, std::fabs(v));
	const float gain = std::min(1.0f, 0.9f / peak);
	for (float &v : out.samples) v *= gain;
	return out.samples;
}

}  // namespace AssetGen
