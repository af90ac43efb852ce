// The cost of a cashier's password: storing it (two hashes) and one check at the login.
#include "db/CashierPassword.h"

#include <benchmark/benchmark.h>

namespace {

void StorePassword(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(orkal::db::StorePassword("Ключ7"));
}
BENCHMARK(StorePassword)->Unit(benchmark::kMillisecond)->Iterations(10);

void CheckPassword(benchmark::State& state) {
    const QString stored = orkal::db::StorePassword("Ключ7");
    const auto letterCase = state.range(0) ? orkal::db::LetterCase::Ignored : orkal::db::LetterCase::Exact;
    for (auto _ : state)
        benchmark::DoNotOptimize(orkal::db::PasswordMatches("Ключ7", stored, letterCase));
}
BENCHMARK(CheckPassword)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
