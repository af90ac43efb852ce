// Adding a position to a long receipt on the sales screen and redrawing the grid, offscreen.
#include "app/GoodsGrid.h"
#include "app/Registration_Mode.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using orkal::sale::NewPosition;

// Every field derives from i so rows differ: price is 10 + i % 990 with ".90" appended, quantity 1
// + i % 7, e.g. i = 999 gives "19.90" and "6".
NewPosition Good(int i) {
    NewPosition p;
    p.goodId = QString::number(1000 + i);
    p.name = QString("Товар с длинным наименованием номер %1").arg(i);
    p.kind = "P";
    p.price = QString("%1.90").arg(10 + i % 990);
    p.quantity = QString::number(1 + i % 7);
    return p;
}

void BM_AddThousandthPositionAndRedraw(benchmark::State& state) {
    orkal::sale::SaleCore core;
    orkal::app::TfmReg screen{orkal::app::SalesScreenEnvironment{}, core};
    screen.resize(1280, 800);
    screen.show();
    auto& receipt = screen.Receipt().Model();
    for (int i = 0; i < 999; ++i) {
        const int row = receipt.AddPosition(Good(i));
        // Odd rows get the discount kind "P" with "5", even rows "N" with an empty value, so the
        // grid shows both kinds.
        receipt.SetPositionDiscount(row, i % 2 ? "P" : "N", i % 2 ? "5" : "");
    }
    QCoreApplication::processEvents();
    orkal::app::TGoodsGrid* grid = screen.View().GoodsGrid;
    for (auto _ : state) {
        receipt.AddPosition(Good(999));
        QCoreApplication::processEvents(); // layout, scrolling to the new row
        // repaint paints the viewport at once rather than queuing an update, so the paint falls
        // inside the timing.
        grid->viewport()->repaint();
        state.PauseTiming();
        // Row 1000, the one just added, is taken back with the timer paused, so every iteration
        // adds to the same 999 positions.
        receipt.RemovePosition(1000);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddThousandthPositionAndRedraw)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
