// Reading and writing a shop-sized catalogue (100 000 goods, 150 000 barcodes) in memory, both
// formats. Items per second are lines per second.
#include "exchange/AtolFormat.h"
#include "exchange/CsvFormat.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

namespace {

using namespace orkal::exchange;

constexpr int kGoods = 100'000;

const std::vector<GoodRecord>& Catalogue() {
    static const std::vector<GoodRecord> goods = [] {
        static const int kUnits[] = {0, 11, 41, 32, 0, 10};
        static const char* const kKinds[] = {"Т", "АТ", "У", "Р"};
        std::vector<GoodRecord> list;
        list.reserve(kGoods);
        for (int i = 1; i <= kGoods; ++i) {
            GoodRecord good;
            good.id = i;
            good.name = QStringLiteral("Товар №%1 «Пример» фасованный 0,5 л").arg(i);
            good.price = QStringLiteral("%1.%2").arg(i % 5000).arg(i % 100, 2, 10, QChar('0'));
            good.weightFlag = i % 7 == 0 ? "да" : "нет";
            good.paymentKind = QString::fromUtf8(kKinds[i % 4]);
            good.vat = QString::number(i % 12 + 1);
            good.unit = kUnits[i % 6];
            good.unitText = "шт";
            good.markType = i % 10 == 0 ? 13 : 0;
            good.parentGroup = 0;
            good.countryCode = "643";
            good.barcodes.push_back(QString::number(4600000000000LL + i));
            if (i % 2 == 0) // half the goods carry a second barcode: 150 000 in all
                good.barcodes.push_back(QString::number(2000000000000LL + i));
            list.push_back(std::move(good));
        }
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

template <typename Reader> void ReadAll(benchmark::State& state, QByteArray bytes) {
    qint64 goods = 0;
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Reader reader(buffer);
        goods = 0;
        while (std::optional<ExchangeItem> item = reader.Next())
            goods += item->kind == ItemKind::Good;
    }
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
