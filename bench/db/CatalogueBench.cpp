// Catalogue speed on a 200 000-goods demo shop, generated once per run in a temporary folder:
// barcode lookup (exact, then begins-with), name search (contains, begins with), the lookups of
// a good's VAT rate and group, the upgrade on a current database, creating a new database, and
// generating the catalogue itself. The lookups run the store functions of db/; the barcode and
// name statements have no store function yet and are run here as the sales screen will send them.
// Latency benchmarks run a fixed batch and report median / 99th percentile / max in ms.
#include "db/CatalogueLookups.h"
#include "db/DatabaseSetup.h"
#include "db/DemoCatalogue.h"
#include "db/NameSearchKey.h"
#include "db/StatementAccess.h"
#include "db/UpgradeSchema.h"
#include "db/uDataModule.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtGlobal>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <span>
#include <vector>

using namespace orkal;

namespace {

int CatalogueGoods() {
    return qEnvironmentVariableIntValue("ORKAL_BENCH_GOODS") > 0
               ? qEnvironmentVariableIntValue("ORKAL_BENCH_GOODS")
               : 200000;
}

struct Catalogue {
    QTemporaryDir dir;
    platform::FbConnectParams params;
    double generationSeconds = 0;
    db::DemoSummary summary;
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
        c->summary = db::FillDemoDatabase(c->params, {CatalogueGoods()});
        c->generationSeconds = timer.nsecsElapsed() / 1e9;
        return c;
    }();
    return *catalogue;
}

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs `once` `count` times and reports the spread of single calls in milliseconds: wall time,
// and the process's CPU time (the embedded engine runs in this process), which a busy shared
// machine inflates less.
template <typename F> void Latencies(benchmark::State& state, int count, F&& once) {
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        ms.clear();
        cpu.clear();
        for (int i = 0; i < count; ++i) {
            const double cpuStart = ProcessCpuMs();
            const auto start = std::chrono::steady_clock::now();
            once(i);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            cpu.push_back(ProcessCpuMs() - cpuStart);
        }
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
    state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
    state.counters["calls"] = double(ms.size());
}

int RowsOf(platform::FbQuery& q, const QString& sql, const std::vector<platform::DbParam>& params) {
    q.Close();
    q.SetSql(sql);
    int rows = 0;
    for (q.Open(params); !q.Eof(); q.Next())
        ++rows;
    if (qEnvironmentVariableIsSet("ORKAL_BENCH_PLANS")) // to see which plan a figure belongs to
        fprintf(stderr, "%s\n", qPrintable(q.Plan()));
    q.Close();
    return rows;
}

const char* const kRecordColumns =
    "SELECT GOODS.GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_W, CASE WHEN UPPER(GOOD_W)='ДА' OR GOOD_W='1' THEN 1 "
    "ELSE 0 "
    "END AS FRACTIONAL_ALLOW, GOOD_TYPE, GOOD_NALOG, GOOD_EDIZM, GOOD_EDIZM_FFD, GOOD_COUNTRY_CODE, "
    "COALESCE(GOOD_MARKTYPE,0) AS GOOD_MARKTYPE, GOOD_PACKCOUNT, GOOD_BARCODE FROM GOODS JOIN GOODS_BARCODE "
    "ON "
    "GOODS.GOOD_ID=GOODS_BARCODE.GOOD_ID ";

void BM_GenerateDemoCatalogue(benchmark::State& state) {
    Catalogue& c = Shared();
    for (auto _ : state)
        state.SetIterationTime(c.generationSeconds);
    state.counters["goods"] = c.summary.goods;
    state.counters["barcodes"] = c.summary.barcodes;
    state.counters["seconds"] = c.generationSeconds;
}
BENCHMARK(BM_GenerateDemoCatalogue)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Barcode entry: exact match on the code without leading zeros, then the begins-with fallback.
// One lookup in ten is for a code that is not in the catalogue, so it takes both queries.
void BM_BarcodeLookup(benchmark::State& state) {
    Catalogue& c = Shared();
    db::ConnectionSet set;
    set.SetParams(c.params);
    platform::FbQuery& query = db::StatementAccess::Query(set);
    platform::FbQuery fallback(set.database); // both statements stay prepared
    std::vector<QString> codes;
    query.SetSql("SELECT GOOD_BARCODE FROM GOODS_BARCODE WHERE CHAR_LENGTH(GOOD_BARCODE) >= 8");
    std::mt19937 random(7);
    for (query.Open(); !query.Eof(); query.Next())
        if (random() % 100 == 0)
            codes.push_back(query.Field(0).AsString().trimmed());
    query.Close();
    std::shuffle(codes.begin(), codes.end(), random);
    codes.resize(std::min<size_t>(codes.size(), 2000));
    for (size_t i = 0; i < codes.size(); i += 10)
        codes[i] = "29" + codes[i].mid(2); // not in the catalogue
    const QString exact = QString(kRecordColumns) +
                          "WHERE TRIM(LEADING '0' FROM GOOD_BARCODE)=? ORDER BY GOOD_NAME COLLATE PXW_CYRL";
    const QString prefix =
        QString(kRecordColumns) +
        "WHERE TRIM(LEADING '0' FROM GOOD_BARCODE) STARTING WITH ? ORDER BY GOOD_NAME COLLATE PXW_CYRL";
    int found = 0;
    Latencies(state, int(codes.size()), [&](int i) {
        QString code = codes[size_t(i)];
        while (code.startsWith('0'))
            code.remove(0, 1);
        int rows = RowsOf(query, exact, {code});
        if (rows == 0)
            rows = RowsOf(fallback, prefix, {code});
        found += rows > 0;
    });
    state.counters["found"] = found;
}
BENCHMARK(BM_BarcodeLookup)->Iterations(1)->Unit(benchmark::kMillisecond);

const QString kNameSearch =
    "SELECT GOOD_ID, GOOD_NAME, GOOD_PRICE, LPAD(GOOD_PRICE, 15, '0') AS PRICE_NORM, GOOD_W, CASE WHEN "
    "UPPER(GOOD_W)='ДА' OR GOOD_W='1' THEN 1 ELSE 0 END AS FRACTIONAL_ALLOW, GOOD_TYPE, GOOD_NALOG, "
    "GOOD_EDIZM_FFD, "
    "GOOD_EDIZM, CASE WHEN (GOOD_EDIZM_FFD IN "
    "(0,10,11,12,20,21,22,30,31,32,40,41,42,50,51,70,71,72,73,80,81,82,83,255)) "
    "THEN GOOD_EDIZM ELSE '' END GOOD_EDIZM1, GOOD_COUNT, COALESCE(GOOD_MARKTYPE,0) AS GOOD_MARKTYPE, "
    "GOOD_PACKCOUNT, "
    "GOOD_COUNTRY_CODE, COUNTRY_NAME FROM GOODS LEFT JOIN COUNTRIES ON GOOD_COUNTRY_CODE=COUNTRY_CODE "
    "WHERE GOOD_ISGOOD=1 AND ";

// Typical texts: a rare word, a name fragment, a unique article, and one that matches nothing.
const char* const kContainsTexts[] = {"ГАУДА «ЗАРЕЧЬЕ»", "КАБЕЛЬ", "АРТ.123457", "ЁЖИК",
                                      "ТОПЛЁНОЕ «БЕРЁЗКА» 6%"};

void NameSearchContains(benchmark::State& state, const QString& sql) {
    Catalogue& c = Shared();
    db::ConnectionSet set;
    set.SetParams(c.params);
    platform::FbQuery& query = db::StatementAccess::Query(set);
    int rows = 0;
    RowsOf(query, sql, {"%X%"}); // warm the page cache as a working till has it
    Latencies(state, 25, [&](int i) {
        QString text = kContainsTexts[i % std::size(kContainsTexts)];
        text.replace("%", "¤%").replace("_", "¤_");
        rows += RowsOf(query, sql, {"%" + text + "%"});
    });
    state.counters["rows"] = rows;
}
// Through the upper-cased name copy, as the search runs.
void BM_NameSearchContains(benchmark::State& state) {
    QString sql = kNameSearch;
    sql.replace("SELECT GOOD_ID,", "SELECT GOODS.GOOD_ID,")
        .replace("FROM GOODS LEFT JOIN", QString("FROM %1 LEFT JOIN").arg(db::kNameKeyJoin));
    NameSearchContains(state,
                       sql + db::kNameKeyContains + " ORDER BY GOOD_NAME, PRICE_NORM COLLATE PXW_CYRL");
}
// Upper-casing every name during the scan, for comparison.
void BM_NameSearchContainsUpperEveryName(benchmark::State& state) {
    NameSearchContains(
        state,
        kNameSearch + "UPPER(GOOD_NAME) LIKE ? ESCAPE '¤' ORDER BY GOOD_NAME, PRICE_NORM COLLATE PXW_CYRL");
}
BENCHMARK(BM_NameSearchContains)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameSearchContainsUpperEveryName)->Iterations(1)->Unit(benchmark::kMillisecond);

// A name typed far enough to narrow the list; the broad variant lists a whole product line
// (about 1 in 120 goods) to show what fetching thousands of rows costs.
const char* const kBeginsTexts[] = {"СЫР ГАУДА «З", "КАБЕЛЬ ПВС «ЛАДУШКИ» 3", "ЁЖИК", "ПИВО ТЁМНОЕ «СА",
                                    "ГРЕЧКА «СЕМ"};
const char* const kBroadTexts[] = {"МОЛОКО ТОПЛЁНОЕ", "СИГАРИЛЛЫ"};

void NameSearchBeginsWith(benchmark::State& state, std::span<const char* const> texts) {
    Catalogue& c = Shared();
    db::ConnectionSet set;
    set.SetParams(c.params);
    const QString sql =
        kNameSearch + "UPPER(GOOD_NAME) STARTING WITH ? ORDER BY GOOD_NAME, PRICE_NORM COLLATE PXW_CYRL";
    platform::FbQuery& query = db::StatementAccess::Query(set);
    int rows = 0;
    RowsOf(query, sql, {"X"}); // prepared, as the search window keeps it
    Latencies(state, 50,
              [&](int i) { rows += RowsOf(query, sql, {QString(texts[size_t(i) % texts.size()])}); });
    state.counters["rows_per_call"] = rows / 50.0;
}
void BM_NameSearchBeginsWith(benchmark::State& state) {
    NameSearchBeginsWith(state, kBeginsTexts);
}
void BM_NameSearchBeginsWithBroad(benchmark::State& state) {
    NameSearchBeginsWith(state, kBroadTexts);
}
BENCHMARK(BM_NameSearchBeginsWith)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameSearchBeginsWithBroad)->Iterations(1)->Unit(benchmark::kMillisecond);

// A good's VAT rate and its group, as the receipt asks for them per position.
void BM_GoodLookups(benchmark::State& state) {
    Catalogue& c = Shared();
    db::ConnectionSet set;
    set.SetParams(c.params);
    std::vector<int> ids;
    auto& q = db::StatementAccess::Query(set);
    q.SetSql("SELECT GOOD_ID FROM GOODS WHERE GOOD_ISGOOD=1");
    std::mt19937 random(11);
    for (q.Open(); !q.Eof(); q.Next())
        if (random() % 100 == 0)
            ids.push_back(q.Field(0).AsInt());
    q.Close();
    std::shuffle(ids.begin(), ids.end(), random);
    ids.resize(std::min<size_t>(ids.size(), 2000));
    int inGroups = 0;
    Latencies(state, int(ids.size()), [&](int i) {
        benchmark::DoNotOptimize(db::GoodVatNumber(set, ids[size_t(i)]));
        inGroups += db::GoodParentGroup(set, ids[size_t(i)]) > 0;
    });
    state.counters["in_groups"] = inGroups;
}
BENCHMARK(BM_GoodLookups)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_UpgradeCurrentDatabase(benchmark::State& state) {
    Catalogue& c = Shared();
    db::ConnectionSet set;
    set.SetParams(c.params);
    Latencies(state, 10, [&](int) {
        if (!db::RunUpgrade(set).failed.empty())
            state.SkipWithError("an upgrade step failed");
    });
}
BENCHMARK(BM_UpgradeCurrentDatabase)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CreateNewDatabase(benchmark::State& state) {
    QTemporaryDir dir;
    db::DatabaseSettings settings;
    Latencies(state, 3, [&](int i) {
        settings.address = dir.filePath(QString("DB/new%1.fdb").arg(i));
        db::TDataModule1 module(settings);
        if (!module.Connect())
            state.SkipWithError("creation failed");
    });
}
BENCHMARK(BM_CreateNewDatabase)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
