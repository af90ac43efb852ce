// GetOption on a warm connection.
#include "db/uDataModule.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The module connects to a database in a fresh temporary folder, so each run starts from default
// settings; a failed connection skips the benchmark rather than timing errors.
static void BM_GetOption(benchmark::State& state) {
    QTemporaryDir dir;
    orkal::db::TDataModule1 module(orkal::db::DatabaseSettings::Defaults(dir.path()));
    if (!module.Connect()) {
        state.SkipWithError("no database");
        return;
    }
    // Forty other options give the lookup more than one stored row to choose from.
    for (int i = 0; i < 40; ++i)
        module.SetOption(QString("Setting%1").arg(i), QString::number(i));
    module.SetOption("TaxSystem", "2");
    module.GetOption("TaxSystem"); // warm: attached, statement prepared
    // The name is asked in lower case though it was stored as "TaxSystem"; the loop times the
    // lookup exactly as written.
    for (auto _ : state)
        benchmark::DoNotOptimize(module.GetOption("taxsystem"));
}
// Only the aggregate statistics over the five runs are reported.
BENCHMARK(BM_GetOption)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
