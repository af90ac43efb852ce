// The name index on a demo shop of ORKAL_BENCH_GOODS goods (1 000 000 unless set), generated once
// per run in a temporary folder: loading it (database read, then building), its memory, the
// "contains" and "begins with" searches over random 3-5 letter fragments of real names, taking in
// one changed good, and the database's own search for comparison. Latencies run a fixed batch and
// report median / 99th percentile / max in ms.
#include "db/DatabaseSettings.h"
#include "db/DatabaseSetup.h"
#include "db/DemoCatalogue.h"
#include "db/NameIndex.h"
#include "db/NameSearchStore.h"
#include "platform/CodePage1251.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <vector>

using namespace orkal;

namespace {

int CatalogueGoods() {
    const int goods = qEnvironmentVariableIntValue("ORKAL_BENCH_GOODS");
    return goods > 0 ? goods : 1000000;
}

struct Catalogue {
    QTemporaryDir dir;
    platform::FbConnectParams params;
    double generationSeconds = 0;
};

Catalogue& Shared() {
    static Catalogue* catalogue = [] {
        auto* c = new Catalogue;
        db::DatabaseSettings settings;
        settings.address = c->dir.filePath("DB/bench.fdb");
        c->params = settings.ConnectParams();
        db::CreatePreparedDatabase(c->params);
        QElapsedTimer timer;
        timer.start();
        db::FillDemoDatabase(c->params, {CatalogueGoods()});
        c->generationSeconds = timer.nsecsElapsed() / 1e9;
        return c;
    }();
    return *catalogue;
}

// Resident memory of the process in bytes.
double ResidentBytes() {
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 : 0;
}

std::shared_ptr<const db::NameIndex>& SharedIndex() {
    static std::shared_ptr<const db::NameIndex> index;
    if (!index) {
        db::ConnectionSet set;
        set.SetParams(Shared().params);
        db::BeginFreshRead(set);
        index = std::make_shared<const db::NameIndex>(db::ReadNameIndexRows(set));
        set.database.Disconnect();
    }
    return index;
}

void BM_NameIndexLoad(benchmark::State& state) {
    Catalogue& c = Shared();
    for (auto _ : state) {
        db::ConnectionSet set;
        set.SetParams(c.params);
        const double rssBefore = ResidentBytes();
        const auto start = std::chrono::steady_clock::now();
        db::BeginFreshRead(set);
        auto rows = db::ReadNameIndexRows(set);
        set.database.Commit();
        const auto read = std::chrono::steady_clock::now();
        const db::NameIndex index(std::move(rows));
        const auto built = std::chrono::steady_clock::now();
        state.counters["read_s"] = std::chrono::duration<double>(read - start).count();
        state.counters["build_s"] = std::chrono::duration<double>(built - read).count();
        state.counters["index_MB"] = index.MemoryBytes() / 1e6;
        state.counters["rss_growth_MB"] = (ResidentBytes() - rssBefore) / 1e6;
        state.counters["goods"] = double(index.Size());
        state.counters["generation_s"] = c.generationSeconds;
        set.database.Disconnect();
    }
}
BENCHMARK(BM_NameIndexLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

// Fragments of 3 to 5 letters cut from random names, as a cashier types part of a word.
std::vector<QString> Fragments(int count) {
    const auto& index = SharedIndex();
    std::mt19937 random(20261212);
    std::vector<QString> fragments;
    while (int(fragments.size()) < count) {
        const db::NameIndexRow row = index->RowAt(random() % index->Size());
        if (!row.name)
            continue;
        const QString name = platform::FromCp1251(*row.name);
        const int length = 3 + int(random() % 3);
        if (name.size() < length)
            continue;
        const QString fragment = name.mid(int(random() % (name.size() - length + 1)), length);
        if (!fragment.trimmed().isEmpty())
            fragments.push_back(fragment);
    }
    return fragments;
}

template <typename F> void Latencies(benchmark::State& state, int count, F&& once) {
    std::vector<double> ms;
    for (auto _ : state) {
        ms.clear();
        for (int i = 0; i < count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            once(i);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
    state.counters["calls"] = double(ms.size());
}

void Search(benchmark::State& state, db::NameMatch match) {
    const auto& index = SharedIndex();
    const std::vector<QString> fragments = Fragments(1000);
    double hits = 0;
    Latencies(state, int(fragments.size()), [&](int i) {
        // Typed in lower case: the search upper-cases.
        const db::NameQuery query{fragments[std::size_t(i)].toLower(), match, {}};
        hits += double(index->Search(query).size());
    });
    state.counters["hits_mean"] = hits / double(fragments.size());
}
void BM_NameIndexContains(benchmark::State& state) {
    Search(state, db::NameMatch::Contains);
}
void BM_NameIndexBeginsWith(benchmark::State& state) {
    Search(state, db::NameMatch::BeginsWith);
}
BENCHMARK(BM_NameIndexContains)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameIndexBeginsWith)->Iterations(1)->Unit(benchmark::kMillisecond);

// What one renamed good costs the index's thread: a new snapshot.
void BM_NameIndexOneChange(benchmark::State& state) {
    const auto& index = SharedIndex();
    db::NameIndexRow row = index->RowAt(index->Size() / 2);
    row.name = platform::ToCp1251Lossy("ПЕРЕИМЕНОВАННЫЙ ТОВАР");
    Latencies(state, 5, [&](int) { benchmark::DoNotOptimize(index->WithChanges({row.id}, {row})); });
}
BENCHMARK(BM_NameIndexOneChange)->Iterations(1)->Unit(benchmark::kMillisecond);

// The database's search over the upper-cased name copy, used while no index is loaded.
void BM_NameSearchDatabase(benchmark::State& state) {
    db::ConnectionSet set;
    set.SetParams(Shared().params);
    const std::vector<QString> fragments = Fragments(20);
    Latencies(state, int(fragments.size()), [&](int i) {
        benchmark::DoNotOptimize(
            db::SearchGoodsByName(set, {fragments[std::size_t(i)], db::NameMatch::Contains, {}}));
        set.database.Commit();
    });
}
BENCHMARK(BM_NameSearchDatabase)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
