// Cost of laying out the settings screen, which runs on every keystroke of its search: the whole
// catalogue without a search text, with a text that keeps one row, and with one that keeps
// none. The figure to watch is the time per layout; it should stay well under a millisecond.
#include <benchmark/benchmark.h>

#include "ConVar.h"
#include "KeyboardEvent.h"
#include "Rova.h"
#include "options/RovaOptionsMenu.h"
#include "support/RovaTestSupport.h"

namespace {

void layoutWithSearch(benchmark::State &state, const char *text) {
	RovaHeadless game;
	convar->getConVarByName("rova_options_save_on_back", false)->setValue(0.0f);
	RovaOptionsMenu *menu = game.app->getOptionsMenu();
	menu->setVisible(true);
	for (const char *c = text; *c != '\0'; c++) {
		KeyboardEvent e(*c);
		menu->onChar(e);
	}
	for (auto _ : state) menu->updateLayout();
	state.counters["rows"] = static_cast<double>(menu->getEntries().size());
	menu->setVisible(false);
}

void BM_OptionsLayoutNoSearch(benchmark::State &state) { layoutWithSearch(state, ""); }
void BM_OptionsLayoutSearchOneRow(benchmark::State &state) { layoutWithSearch(state, "vsync"); }
void BM_OptionsLayoutSearchNoMatch(benchmark::State &state) { layoutWithSearch(state, "qqqzzz"); }

} // namespace

BENCHMARK(BM_OptionsLayoutNoSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OptionsLayoutSearchOneRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OptionsLayoutSearchNoMatch)->Unit(benchmark::kMicrosecond);
