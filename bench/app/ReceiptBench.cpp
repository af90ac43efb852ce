// The open receipt's speed: recalculating a long receipt and adding to it while the grid is shown.
#include "sale/ReceiptModel.h"

#include <benchmark/benchmark.h>

namespace {

using orkal::sale::NewPosition;
using orkal::sale::ReceiptModel;

// n positions, every one with a discount of its own: percent and sum by turns.
void Fill(ReceiptModel& model, int n) {
    for (int i = 0; i < n; ++i) {
        NewPosition p;
        p.goodId = QString::number(1000 + i);
        p.name = QString("Товар номер %1").arg(i);
        p.kind = i % 3 == 0 ? "W" : "P";
        p.price = QString("%1.%2").arg(10 + i % 990).arg(i % 100, 2, 10, QLatin1Char('0'));
        p.quantity = i % 3 == 0 ? "1.235" : QString::number(1 + i % 7);
        model.AddPosition(p);
        model.SetPositionDiscount(model.CurrentRow(), i % 2 ? "P" : "S", i % 2 ? "7" : "0.50");
    }
}

void BM_RecalculateReceipt(benchmark::State& state) {
    orkal::sale::SalesScreenState screen;
    ReceiptModel model(screen);
    Fill(model, int(state.range(0)));
    if (model.RecalculateReceipt() != 0)
        state.SkipWithError("a discount was refused");
    for (auto _ : state)
        benchmark::DoNotOptimize(model.RecalculateReceipt());
}
BENCHMARK(BM_RecalculateReceipt)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
