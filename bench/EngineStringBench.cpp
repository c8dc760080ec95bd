// Cost of the engine string's everyday work: building from literals, copying, formatting.
#include <benchmark/benchmark.h>

#include "EngineString.h"

// Each benchmark hands a pointer or length from its result to DoNotOptimize, so the compiler
// cannot drop the string work. Strings declared before a loop are built once, outside the timing;
// those inside it are built and destroyed on every iteration.
static void BM_ConstructAscii(benchmark::State &state) {
	for (auto _ : state) {
		EngineString s("rova_folder_sub_skins");
		benchmark::DoNotOptimize(s.toUtf8());
	}
}
BENCHMARK(BM_ConstructAscii);

static void BM_ConstructNonAscii(benchmark::State &state) {
	for (auto _ : state) {
		EngineString s("Caf\u00E9 \u65E5\u672C\u8A9E \u00FCber alles");
		benchmark::DoNotOptimize(s.wc_str());
	}
}
BENCHMARK(BM_ConstructNonAscii);

static void BM_CopyAndMove(benchmark::State &state) {
	const EngineString source("a reasonably long setting value with some words in it");
	for (auto _ : state) {
		EngineString copy(source);
		// Moving from the fresh copy leaves source intact for the next iteration.
		EngineString moved(std::move(copy));
		benchmark::DoNotOptimize(moved.length());
	}
}
BENCHMARK(BM_CopyAndMove);

static void BM_DefaultAndEmptyCopy(benchmark::State &state) {
	for (auto _ : state) {
		EngineString empty;
		EngineString copy(empty);
		benchmark::DoNotOptimize(copy.length());
	}
}
BENCHMARK(BM_DefaultAndEmptyCopy);

static void BM_FormatNumbers(benchmark::State &state) {
	int i = 0;
	for (auto _ : state) {
		EngineString s = EngineString::format("%i / %.2f / %g", i++, 1.2345, 0.5);
		benchmark::DoNotOptimize(s.toUtf8());
	}
}
BENCHMARK(BM_FormatNumbers);

static void BM_FormatString(benchmark::State &state) {
	const EngineString name("Sh\u00E9rlock \u65E5\u672C");
	for (auto _ : state) {
		// A %s argument must be a char pointer, hence the UTF-8 form of the name.
		EngineString s = EngineString::format("Loading %s (%i objects)", name.toUtf8(), 1234);
		benchmark::DoNotOptimize(s.toUtf8());
	}
}
BENCHMARK(BM_FormatString);

static void BM_FormatLong(benchmark::State &state) {
	// The brackets add two characters: 4096 gives a result of 4098.
	const std::string big(static_cast<size_t>(state.range(0)), 'x');
	for (auto _ : state) {
		EngineString s = EngineString::format("[%s]", big.c_str());
		benchmark::DoNotOptimize(s.toUtf8());
	}
}
BENCHMARK(BM_FormatLong)->Arg(4096)->Arg(65536);

static void BM_SplitAndConvert(benchmark::State &state) {
	const EngineString line("64,192,12345,1,0,0:0:0:0:");
	const EngineString comma(",");
	for (auto _ : state) {
		int sum = 0;
		// Five commas separate six fields, the last being 0:0:0:0:, so an iteration covers one
		// split and a conversion per piece.
		for (const auto &piece : line.split(comma)) sum += piece.toInt();
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_SplitAndConvert);
