// The catalogue window on a demo shop of ORKAL_BENCH_GOODS goods (1 000 000 unless set), generated
// in a temporary folder: opening "Номенклатура" to its first painted screen with the name index
// loaded (as the running program has it) and before it has arrived, a filter run to the first painted screen
// in both modes, saving a good with five barcodes, and the group-wide change of a group of 100 000 goods
// spread over a group and two subgroups. Prints median / 99th percentile / max in ms.
#include "admin/GoodsListModel.h"
#include "admin/uGoods.h"
#include "db/DatabaseSettings.h"
#include "db/DatabaseSetup.h"
#include "db/DemoCatalogue.h"
#include "db/GoodsEditorStore.h"
#include "db/GoodsNameIndex.h"
#include "db/GroupTree.h"
#include "db/StatementAccess.h"
#include "db/uDataModule.h"
#include "platform/CodePage1251.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <vector>

using namespace orkal;

namespace {

int CatalogueGoods() {
    const int goods = qEnvironmentVariableIntValue("ORKAL_BENCH_GOODS");
    return goods > 0 ? goods : 1000000;
}

void Report(const char* what, std::vector<double> ms, const char* goal) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s n=%-4zu median %8.2f ms  p99 %8.2f ms  max %8.2f ms   (goal %s)\n", what, ms.size(),
                ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back(), goal);
    std::fflush(stdout);
}

double Ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

void Exec(db::ConnectionSet& set, const QString& sql, const std::vector<platform::DbParam>& params = {}) {
    auto& q = db::StatementAccess::Query(set);
    q.Close();
    q.SetSql(sql);
    q.Execute(params);
    set.database.Commit();
}

int Int(db::ConnectionSet& set, const QString& sql) {
    auto& q = db::StatementAccess::Query(set);
    q.Close();
    q.SetSql(sql);
    q.Open();
    const int value = q.Field(0).AsInt();
    q.Close();
    set.database.Commit();
    return value;
}

// Paints the grid's visible rows, which reads them.
void PaintFirstScreen(admin::TfmGoods& w) {
    w.DBGridGoods->viewport()->grab();
}

// Milliseconds from creating the window to its first screen painted; `opened` looks at it before
// it is closed.
double TimeOpening(const admin::TfmGoods::Context& context,
                   const std::function<void(admin::TfmGoods&)>& opened = {}) {
    QElapsedTimer timer;
    timer.start();
    admin::TfmGoods w(context);
    w.show();
    PaintFirstScreen(w);
    const double ms = Ms(timer);
    if (opened)
        opened(w);
    w.hide();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // ORKAL_BENCH_DIR keeps the generated shop between runs (it takes minutes to make).
    QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("ORKAL_BENCH_DIR");
    const QString folder = kept.isEmpty() ? temporary.path() : kept;
    db::DatabaseSettings settings = db::DatabaseSettings::Defaults(folder);
    const auto params = settings.ConnectParams();
    QElapsedTimer timer;
    timer.start();
    if (kept.isEmpty() || !QFile::exists(params.address)) {
        db::CreatePreparedDatabase(params);
        db::FillDemoDatabase(params, {CatalogueGoods()});
        std::printf("demo catalogue of %d goods made in %.1f s\n", CatalogueGoods(), Ms(timer) / 1000);
    }

    db::TDataModule1 module(settings);
    QString error;
    if (!module.Connect(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    db::GoodsNameIndex index(params);
    index.Start();
    timer.restart();
    while (!index.Current() && timer.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("name index loaded in %.1f s (%zu goods)\n", Ms(timer) / 1000, index.Current()->Size());

    admin::TfmGoods::Context context;
    context.main = &module.Main();
    context.set2 = &module.Set2();
    context.countries = params;
    context.nameIndex = &index;

    // The program has shown its login and sales windows before the catalogue opens: fonts and
    // styles are loaded once per process, so a window shown first takes that cost here.
    {
        QDialog warm;
        auto* grid = new QTableWidget(30, 6, &warm);
        grid->resize(800, 600);
        warm.show();
        warm.grab();
    }
    // The parts of a first opening, each cold.
    {
        QTreeWidget tree;
        timer.restart();
        db::FillGroupTree(&tree, 0, module.Set2());
        std::printf("parts, cold: group tree %.2f ms", Ms(timer));
        timer.restart();
        std::vector<int> ids = index.Current()->Search({});
        std::printf(", whole-catalogue search %.2f ms", Ms(timer));
        ids.resize(std::min<std::size_t>(ids.size(), admin::GoodsListModel::kBlock));
        timer.restart();
        db::ReadGoodListRows(module.Main(), ids);
        std::printf(", first block of rows %.2f ms\n", Ms(timer));
    }
    std::vector<double> open;
    open.push_back(TimeOpening(context, [](admin::TfmGoods& w) {
        std::printf("whole catalogue lists %d goods; %d blocks of %d rows read for the first screen\n",
                    w.Model().rowCount(), w.Model().BlocksRead(), admin::GoodsListModel::kBlock);
    }));
    for (int i = 1; i < 10; ++i)
        open.push_back(TimeOpening(context));
    std::printf("first opening (database pages not yet cached): %.2f ms\n", open.front());
    Report("open Номенклатура to the first screen", open, "< 300 ms");
    // Before the name index has arrived (the first seconds after the program starts) the window
    // shows the tree and a loading note, and the list fills when the index comes.
    {
        db::GoodsNameIndex pending(params); // never started: its first load has not arrived
        admin::TfmGoods::Context unindexed = context;
        unindexed.nameIndex = &pending;
        std::vector<double> runs;
        for (int i = 0; i < 3; ++i)
            runs.push_back(TimeOpening(unindexed));
        Report("open Номенклатура, no name index yet", runs, "< 300 ms");
    }

    // Filter texts: 3-5 letter pieces of real names, typed in lower case.
    std::vector<QString> fragments, starts;
    std::mt19937 random(20261213);
    const auto& snapshot = index.Current();
    while (fragments.size() < 50) {
        const auto row = snapshot->RowAt(random() % snapshot->Size());
        if (!row.name)
            continue;
        const QString name = platform::FromCp1251(*row.name);
        const int length = 3 + int(random() % 3);
        if (name.size() < length)
            continue;
        const QString piece = name.mid(int(random() % (name.size() - length + 1)), length).toLower();
        if (!piece.trimmed().isEmpty())
            fragments.push_back(piece);
        starts.push_back(name.left(length).toLower()); // what a begins-with search is typed as
    }
    {
        admin::TfmGoods w(context);
        w.show();
        PaintFirstScreen(w);
        for (QRadioButton* mode : {w.rbContains, w.rbBeginsWith}) {
            mode->setChecked(true);
            std::vector<double> runs;
            for (const QString& text : mode == w.rbContains ? fragments : starts) {
                w.edFilterText->setText(text);
                w.filterTimer.stop();
                timer.restart();
                w.RunFilter();
                PaintFirstScreen(w);
                runs.push_back(Ms(timer));
            }
            Report(mode == w.rbContains ? "filter run, contains, to the first screen"
                                        : "filter run, begins with, to the first screen",
                   runs, "< 100 ms");
        }
        w.hide();
    }

    // Saving a good with five barcodes, in change mode, as the editor does after its checks.
    {
        db::ConnectionSet& main = module.Main();
        const int first = Int(main, "SELECT MIN(GOOD_ID) FROM GOODS WHERE GOOD_ISGOOD = 1");
        std::vector<double> saves;
        for (int i = 0; i < 100; ++i) {
            const auto row = db::ReadGoodListRow(main, first + i);
            if (!row)
                continue;
            db::GoodFields g;
            g.id = row->id;
            g.name = row->name;
            g.price = "123.45";
            g.weightFlag = "нет";
            g.kind = "Т";
            g.unit = 0;
            g.unitText = "шт";
            g.vat = "1";
            g.parentGroup = row->parentGroup;
            std::vector<QString> codes;
            for (int b = 0; b < 5; ++b)
                codes.push_back(QString("29%1%2").arg(i, 6, 10, QChar('0')).arg(b, 5, 10, QChar('0')));
            timer.restart();
            if (db::SaveGood(main, g, false, codes) != db::GoodWriteResult::Saved) {
                std::fprintf(stderr, "save failed\n");
                return 1;
            }
            saves.push_back(Ms(timer));
        }
        Report("save a good with 5 barcodes", saves, "< 30 ms");
    }

    // The group-wide change: 100 000 goods under a new group and its two subgroups.
    {
        db::ConnectionSet& main = module.Main();
        const int top = Int(main, "SELECT MAX(GOOD_ID) FROM GOODS") + 1;
        Exec(main,
             "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP) VALUES (?, 'ТЕСТ', 0, 0)",
             {top});
        Exec(main,
             "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP) VALUES (?, 'ТЕСТ 1', 0, "
             "?)",
             {top + 1, top});
        Exec(main,
             "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP) VALUES (?, 'ТЕСТ 2', 0, "
             "?)",
             {top + 2, top + 1});
        const int from = Int(main, "SELECT MIN(GOOD_ID) FROM GOODS WHERE GOOD_ISGOOD = 1");
        const int count = std::min(100000, CatalogueGoods() / 2);
        for (int part = 0; part < 3; ++part)
            Exec(main,
                 "UPDATE GOODS SET GOOD_PARENTGROUP = ? WHERE GOOD_ISGOOD = 1 AND GOOD_ID >= ? AND GOOD_ID < "
                 "?",
                 {top + part, from + part * count / 3,
                  from + (part + 1) * count / 3 + (part == 2 ? count % 3 : 0)});
        std::vector<double> runs;
        const char* kinds[] = {"АТ", "Т", "АТ"};
        for (const char* kind : kinds) {
            db::GroupWideChange change;
            change.kind = QString::fromUtf8(kind);
            change.vat = 2;
            int calls = 0;
            timer.restart();
            const int changed = db::ApplyGroupWideChange(main, top, change, [&](int, int) { ++calls; });
            runs.push_back(Ms(timer));
            std::printf("group-wide change: %d goods, progress told %d times\n", changed, calls);
        }
        Report("group-wide change of 100 000 goods", runs, "< 5000 ms");
    }
    return 0;
}
