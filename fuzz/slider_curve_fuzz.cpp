// Slider curves from fuzzed control points, type letters, pixel lengths and point separations,
// then the positions and stacking the gameplay asks of them, the same positions from the path
// without a curve and from what a caller keeps of that path, and the two forms of the Bezier
// flattening. Lengths stay within the default rova_slider_curve_max_length, as the beatmap loader
// clamps them; points may be anything a beatmap line can spell, from small playfield numbers to
// huge and non-finite values.
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "play/RovaSliderCurveTypes.h"
#include "play/RovaSliderCurves.h"
#include "support/FuzzSupport.h"

namespace {

constexpr float MAX_PIXEL_LENGTH = 32768.0f;
constexpr char TYPES[] = {'B', 'L', 'C', 'P'};

bool finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool sameBits(Vector2 a, Vector2 b) {
	return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) && std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz::InputReader in(data, size);

	const uint8_t mode = in.take<uint8_t>();
	const char type = (mode & 0x80) != 0 ? static_cast<char>(in.take<uint8_t>()) : TYPES[mode % 4];
	const bool rawPoints = (mode & 0x40) != 0;

	float pixelLength = std::fmod(in.take<float>(), MAX_PIXEL_LENGTH);
	if ((mode & 0x20) == 0) pixelLength = static_cast<float>(in.take<uint16_t>() % 32768);
	const float separation = (mode & 0x10) != 0 ? in.take<float>() : 2.5f;

	// Small points are whole playfield units as beatmaps write them, raw points any float.
	std::vector<Vector2> points;
	while (!in.empty() && points.size() < 2048) {
		if (rawPoints) {
			const float x = in.take<float>();
			points.emplace_back(x, in.take<float>());
		} else {
			const auto x = static_cast<float>(in.take<int16_t>());
			points.emplace_back(x, static_cast<float>(in.take<int16_t>()));
		}
	}

	std::unique_ptr<RovaSliderCurve> curve = RovaSliderCurve::createCurve(type, points, pixelLength, separation);
	FUZZ_CHECK(curve != nullptr);

	bool inputFinite = !rawPoints && std::isfinite(separation);
	for (const Vector2 &p : points) inputFinite = inputFinite && finite(p);

	const bool hr = (mode & 1) != 0;
	constexpr float PROGRESSES[] = {0.0f, 0.25f, 0.5f, 1.0f, -1.0f, 2.0f, NAN};
	for (float t : PROGRESSES) {
		const Vector2 a = curve->pointAt(t);
		const Vector2 b = curve->originalPointAt(t);
		if (inputFinite && std::isfinite(t)) FUZZ_CHECK(finite(a) && finite(b));
	}

	// The path without a curve gives the positions of the curve stacked by the same offset to the
	// bit, an offset of 0 included (as the star rating stacks every slider). Against the unstacked
	// curve the bits can differ: where denormals are flushed, subtracting 0 turns a denormal point
	// into 0, and the unstacked curve hands its points back untouched.
	RovaSliderCurvePath path;
	path.build(type, points, pixelLength, separation);
	// What a caller keeps of the path reads as the curve does: unstacked as the curve's unstacked
	// positions (so without the caveat above), stacked as the path.
	std::vector<Vector2> keptPoints(path.keptSize());
	const RovaKeptSliderPath kept = path.keep(keptPoints);
	for (float t : PROGRESSES) FUZZ_CHECK(sameBits(kept.originalPointAt(t), curve->originalPointAt(t)));
	curve->updateStackPosition(0.0f, false);
	for (float t : PROGRESSES) {
		FUZZ_CHECK(sameBits(path.pointAt(t, 0.0f), curve->pointAt(t)));
		FUZZ_CHECK(sameBits(kept.pointAt(t, 0.0f), curve->pointAt(t)));
	}
	curve->updateStackPosition(-6.4f, hr);
	if (inputFinite) {
		for (const Vector2 &p : curve->getPoints()) FUZZ_CHECK(finite(p));
	}
	if (!hr) {
		for (float t : PROGRESSES) {
			FUZZ_CHECK(sameBits(path.pointAt(t, -6.4f), curve->pointAt(t)));
			FUZZ_CHECK(sameBits(kept.pointAt(t, -6.4f), curve->pointAt(t)));
		}
	}

	// The first three and four points flattened as one Bezier piece each: the packed arithmetic
	// gives the plain one's points and budget to the bit, with a budget that may run out on the
	// way. Only a NaN may be another NaN: which of two NaNs an operation hands on is the
	// compiler's choice.
	for (size_t count = 3; count <= 4 && count <= points.size(); count++) {
		const std::span<const Vector2> piece(points.data(), count);
		const long long start = 1 + static_cast<long long>(std::bit_cast<uint32_t>(pixelLength) % 4096);
		long long packedBudget = start, plainBudget = start;
		std::vector<Vector2> packed, plain;
		RovaSliderBezierApproximator(piece).appendBezier(packedBudget, packed);
		RovaSliderBezierApproximator(piece).appendBezierPlain(plainBudget, plain);
		FUZZ_CHECK(packedBudget == plainBudget && packed.size() == plain.size());
		auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b)); };
		for (size_t i = 0; i < plain.size(); i++) FUZZ_CHECK(same(packed[i].x, plain[i].x) && same(packed[i].y, plain[i].y));
	}
	return 0;
}
