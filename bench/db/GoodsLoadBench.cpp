// Loading a shop's catalogue from its goods file into an empty embedded database, loading the same
// file again (nothing to write), loading it with every line changed (each row and its barcodes
// updated) and unloading it, for both formats: 100 000 goods with 150 000 barcodes (ORKAL_BENCH_GOODS
// changes the count). Lines per second, processor time of all threads, and where the time goes:
// the lines (with reading the file alone beside them: the same reader over the same bytes, no
// database; in a load it runs on a thread of its own, under the writing), and the finish after the
// last line (name keys, change log, commit). Goals: 20 000 lines/s for a new load, 10 000 for the updates, 50
// 000 for the unload.
#include "bench/exchange/SampleCatalogue.h"
#include "db/DatabaseSetup.h"
#include "db/GoodsExchangeStore.h"
#include "db/uDataModule.h"
#include "exchange/AtolFormat.h"
#include "exchange/CsvFormat.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace orkal;
using exchange::GoodRecord;

namespace {

int Goods() {
    const int n = qEnvironmentVariableIntValue("ORKAL_BENCH_GOODS");
    return n > 0 ? n : 100'000;
}

std::vector<GoodRecord> Catalogue() {
    return bench::SampleCatalogue(Goods());
}

// The same goods with every price and every first barcode changed: each line an update of the row
// and of the barcodes.
std::vector<GoodRecord> Changed(std::vector<GoodRecord> goods) {
    for (GoodRecord& good : goods) {
        good.price = QStringLiteral("%1.00").arg(good.id % 5000 + 1);
        good.barcodes.front() = QString::number(4700000000000LL + good.id);
    }
    return goods;
}

template <class Write> QByteArray FileOf(Write&& write) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return bytes;
}

// Seconds the reader alone takes over the bytes.
template <class Reader> double ReadingSeconds(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QElapsedTimer timer;
    timer.start();
    Reader reader(buffer);
    qint64 items = 0;
    while (reader.Next())
        ++items;
    if (items == 0)
        std::printf("(no items read)\n");
    return timer.nsecsElapsed() / 1e9;
}

struct Timing {
    double total = 0;  // the whole call
    double cpu = 0;    // processor time of every thread, the engine's included
    double finish = 0; // from the last line to the end of the call: name keys, change log, commit
    qint64 lines = 0;
    db::ExchangeOutcome outcome;
};

template <class Run> Timing Timed(Run&& run) {
    Timing t;
    QElapsedTimer timer;
    qint64 lastLine = 0;
    db::ExchangeHooks hooks;
    hooks.progress = [&](const db::ExchangeCounts& c) {
        t.lines = c.lines ? c.lines : c.unloaded;
        lastLine = timer.nsecsElapsed();
    };
    const std::clock_t cpuStart = std::clock();
    timer.start();
    t.outcome = run(hooks);
    const qint64 end = timer.nsecsElapsed();
    t.cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    t.total = end / 1e9;
    t.finish = (end - lastLine) / 1e9;
    return t;
}

void Print(const char* what, const Timing& t, double reading, double goal) {
    const double rate = t.lines / t.total;
    std::printf("%-28s %8lld lines %7.2f s %9.0f lines/s (goal %6.0f: %s)  processor %.2f s", what,
                (long long)t.lines, t.total, rate, goal, rate >= goal ? "met" : "MISSED", t.cpu);
    if (reading > 0)
        std::printf("  lines %.2f s (reading alone %.2f s, on a thread of its own), finish %.2f s",
                    t.total - t.finish, reading, t.finish);
    if (t.outcome.result != db::ExchangeResult::Done)
        std::printf("  FAILED: %s", qPrintable(t.outcome.message));
    std::printf("\n");
    std::fflush(stdout);
}

void RunFormat(const char* name, bool atol, const QByteArray& file, const QByteArray& changedFile) {
    QTemporaryDir dir;
    db::TDataModule1 module(db::DatabaseSettings::Defaults(dir.path()));
    QString error;
    const bool connected = module.Connect(&error);
    if (connected && qEnvironmentVariableIntValue("ORKAL_BENCH_ASYNC")) {
        module.DisconnectAll();
        db::SetForcedWrites(module.Settings().ConnectParams(), false);
        module.Main().database.Connect();
    }
    if (!connected) {
        std::printf("no database: %s\n", qPrintable(error));
        return;
    }
    const double reading =
        atol ? ReadingSeconds<exchange::AtolReader>(file) : ReadingSeconds<exchange::CsvReader>(file);
    const QByteArray* loading = &file;
    auto load = [&](const db::ExchangeHooks& hooks) {
        QByteArray copy = *loading;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        return atol ? db::LoadAtolGoods(module.Main(), buffer, hooks)
                    : db::LoadCsvGoods(module.Main(), buffer, 0, hooks);
    };
    auto unload = [&](const db::ExchangeHooks& hooks) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        return atol ? db::UnloadAtolGoods(module.Main(), buffer, hooks)
                    : db::UnloadCsvGoods(module.Main(), buffer, 0, {}, hooks);
    };
    const std::string label = name;
    Print((label + " load, new").c_str(), Timed(load), reading, 20'000);
    Print((label + " unload").c_str(), Timed(unload), 0, 50'000);
    Print((label + " load, same file again").c_str(), Timed(load), reading, 10'000);
    loading = &changedFile;
    Print((label + " load, every line changed").c_str(), Timed(load), reading, 10'000);
    // Those updates leave the old versions of the rows behind; the first reader after them pays for
    // cleaning them up.
    Print((label + " unload after changes").c_str(), Timed(unload), 0, 50'000);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::vector<GoodRecord> goods = Catalogue();
    const QByteArray csv = FileOf([&](QIODevice& d) { exchange::WriteCsv(d, goods, {true, true}); });
    const QByteArray atol = FileOf([&](QIODevice& d) { exchange::WriteAtol(d, goods); });
    const std::vector<GoodRecord> changed = Changed(goods);
    const QByteArray csvChanged = FileOf([&](QIODevice& d) { exchange::WriteCsv(d, changed, {true, true}); });
    const QByteArray atolChanged = FileOf([&](QIODevice& d) { exchange::WriteAtol(d, changed); });
    std::printf("%d goods, %d barcodes; CSV %.1f MB, ATOL %.1f MB\n", Goods(), Goods() + Goods() / 2,
                csv.size() / 1e6, atol.size() / 1e6);
    RunFormat("CSV", false, csv, csvChanged);
    RunFormat("ATOL", true, atol, atolChanged);
    return 0;
}
