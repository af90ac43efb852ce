// Loading a shop's catalogue from its goods file into an empty embedded database, loading it again
// (every line an update) and unloading it, for both formats: 100 000 goods with 150 000 barcodes
// (ORKAL_BENCH_GOODS changes the count). Lines per second, and where the time goes: reading the
// file alone (the same reader over the same bytes, no database), the statements, and the commit.
// Goals: 20 000 lines/s for a new load, 10 000 for the updates, 50 000 for the unload.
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
    double commit = 0; // from the last line to the end of the call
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
    timer.start();
    t.outcome = run(hooks);
    const qint64 end = timer.nsecsElapsed();
    t.total = end / 1e9;
    t.commit = (end - lastLine) / 1e9;
    return t;
}

void Print(const char* what, const Timing& t, double reading, double goal) {
    const double rate = t.lines / t.total;
    std::printf("%-28s %8lld lines %7.2f s %9.0f lines/s (goal %6.0f: %s)", what, (long long)t.lines, t.total,
                rate, goal, rate >= goal ? "met" : "MISSED");
    if (reading > 0)
        std::printf("  reading %.2f s, statements %.2f s, commit %.2f s", reading,
                    t.total - reading - t.commit, t.commit);
    if (t.outcome.result != db::ExchangeResult::Done)
        std::printf("  FAILED: %s", qPrintable(t.outcome.message));
    std::printf("\n");
    std::fflush(stdout);
}

void RunFormat(const char* name, bool atol, const QByteArray& file) {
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
    auto load = [&](const db::ExchangeHooks& hooks) {
        QByteArray copy = file;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        return atol ? db::LoadAtolGoods(module.Main(), buffer, hooks)
                    : db::LoadCsvGoods(module.Main(), buffer, 0, hooks);
    };
    const std::string label = name;
    Print((label + " load, new").c_str(), Timed(load), reading, 20'000);
    Print((label + " load, updates").c_str(), Timed(load), reading, 10'000);
    QByteArray out;
    const Timing unload = Timed([&](const db::ExchangeHooks& hooks) {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        return atol ? db::UnloadAtolGoods(module.Main(), buffer, hooks)
                    : db::UnloadCsvGoods(module.Main(), buffer, 0, {}, hooks);
    });
    Print((label + " unload").c_str(), unload, 0, 50'000);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::vector<GoodRecord> goods = Catalogue();
    const QByteArray csv = FileOf([&](QIODevice& d) { exchange::WriteCsv(d, goods, {true, true}); });
    const QByteArray atol = FileOf([&](QIODevice& d) { exchange::WriteAtol(d, goods); });
    std::printf("%d goods, %d barcodes; CSV %.1f MB, ATOL %.1f MB\n", Goods(), Goods() + Goods() / 2,
                csv.size() / 1e6, atol.size() / 1e6);
    RunFormat("CSV", false, csv);
    RunFormat("ATOL", true, atol);
    return 0;
}
