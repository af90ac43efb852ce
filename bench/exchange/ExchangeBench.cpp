// Reading and writing a shop-sized catalogue (100 000 goods, 150 000 barcodes) in memory, both
// formats. Items per second are lines per second.
#include "bench/exchange/SampleCatalogue.h"
#include "exchange/AtolFormat.h"
#include "exchange/CsvFormat.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

namespace {

using namespace orkal::exchange;

// Items processed count goods, so the reported rate is lines per second of goods, not barcodes.
constexpr int kGoods = 100'000;

const std::vector<GoodRecord>& Catalogue() {
    // Built once at first call; every good gets country code "643" so that field is written and
    // read back too.
    static const std::vector<GoodRecord> goods = [] {
        std::vector<GoodRecord> list = orkal::bench::SampleCatalogue(kGoods);
        for (GoodRecord& good : list)
            good.countryCode = "643";
        return list;
    }();
    return goods;
}

QByteArray CsvFile() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteCsv(buffer, Catalogue(), {true, true});
    return bytes;
}

QByteArray AtolFile() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteAtol(buffer, Catalogue());
    return bytes;
}

// Building the shared catalogue first keeps its cost out of the timed loop.
void WriteCsvCatalogue(benchmark::State& state) {
    Catalogue();
    for (auto _ : state)
        benchmark::DoNotOptimize(CsvFile());
    state.SetItemsProcessed(state.iterations() * kGoods);
}

void WriteAtolCatalogue(benchmark::State& state) {
    Catalogue();
    for (auto _ : state)
        benchmark::DoNotOptimize(AtolFile());
    state.SetItemsProcessed(state.iterations() * kGoods);
}

// The bytes are taken by value; a new QBuffer per iteration starts reading from the beginning
// again.
template <typename Reader> void ReadAll(benchmark::State& state, QByteArray bytes) {
    qint64 goods = 0;
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Reader reader(buffer);
        goods = 0;
        // Only Good items are counted; other kinds that the reader yields are skipped.
        while (std::optional<ExchangeItem> item = reader.Next())
            goods += item->kind == ItemKind::Good;
    }
    // The check uses the count from the last iteration only.
    if (goods != kGoods)
        state.SkipWithError("not every good was read back");
    state.SetItemsProcessed(state.iterations() * kGoods);
}

void ReadCsvCatalogue(benchmark::State& state) {
    ReadAll<CsvReader>(state, CsvFile());
}

void ReadAtolCatalogue(benchmark::State& state) {
    ReadAll<AtolReader>(state, AtolFile());
}

BENCHMARK(WriteCsvCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadCsvCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteAtolCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAtolCatalogue)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
