// From the Enter that ends a scanner burst to the new row painted in the grid, on the real sales
// screen (offscreen) over a large demo catalogue: 1000 scans of random barcodes of piece goods.
//
//   bench_scan [--goods N] [--scans N] [--database PATH]
//
// The catalogue is generated once into PATH (default: a file in the temporary folder named by
// the goods count) and reused by later runs.
#include "app/GoodsGrid.h"
#include "app/Registration_Mode.h"
#include "app/SalesScreenAdding.h"
#include "db/DatabaseSetup.h"
#include "db/DemoCatalogue.h"
#include "db/GoodsNameIndex.h"
#include "db/StatementAccess.h"
#include "db/uDataModule.h"
#include "platform/MessageBoxes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <random>

using namespace orkal;

namespace {

// Counts the boxes instead of showing them: a scan that finds nothing must not stop the run.
struct CountingResponder final : platform::MessageResponder {
    int boxes = 0;
    std::function<void(QDialog&)> onModal = [](QDialog&) {};
    platform::MessageButton ShowMessage(const platform::MessageRequest&) override {
        ++boxes;
        return platform::MessageButton::Ok;
    }
    int RunModal(QDialog& dialog) override {
        onModal(dialog);
        return 0;
    }
    QString ChooseFile(const platform::FileDialogRequest&) override { return {}; }
    bool ShowPrintPreview(const platform::PrintPreviewRequest&) override { return false; }
};

// Notes each paint of the grid.
struct PaintWatch final : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

QString Argument(const QStringList& args, const QString& name, const QString& fallback) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int goods = Argument(args, "--goods", "1000000").toInt();
    const int scans = Argument(args, "--scans", "1000").toInt();
    const QString path =
        Argument(args, "--database", QDir::temp().filePath(QString("orkal-bench-scan-%1.fdb").arg(goods)));

    db::DatabaseSettings settings;
    settings.address = path;
    if (!QFileInfo::exists(path)) {
        QElapsedTimer fill;
        fill.start();
        db::CreatePreparedDatabase(settings.ConnectParams());
        db::FillDemoDatabase(settings.ConnectParams(), {goods});
        std::printf("catalogue of %d goods generated in %.1f s\n", goods, fill.elapsed() / 1000.0);
    }
    db::TDataModule1 module(settings);
    QString error;
    if (!module.Connect(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    CountingResponder responder;
    platform::SetMessageResponder(&responder);
    sale::SaleCore core;
    qint64 clockMs = 1'000'000;
    // The name index starts loading at the screen's first show, as in the program.
    db::GoodsNameIndex index(settings.ConnectParams());
    app::SalesScreenEnvironment env;
    env.dataModule = &module;
    env.nameIndex = &index;
    env.keyClockMs = [&] { return clockMs; };
    app::TfmReg screen(env, core);
    screen.resize(1280, 800);
    screen.show();
    QCoreApplication::processEvents(); // the first show brings the schema up to date

    // Random barcodes of piece goods that sell without questions.
    std::vector<QString> barcodes;
    {
        auto& q = db::StatementAccess::Query(module.Main());
        q.SetSql("SELECT B.GOOD_BARCODE FROM GOODS_BARCODE B JOIN GOODS G ON G.GOOD_ID = B.GOOD_ID "
                 "WHERE COALESCE(G.GOOD_MARKTYPE, 0) = 0 AND CHAR_LENGTH(B.GOOD_BARCODE) = 13");
        for (q.Open(); !q.Eof(); q.Next())
            barcodes.push_back(q.Field(0).AsString());
        q.Close();
    }
    std::mt19937 random(20261213);
    std::shuffle(barcodes.begin(), barcodes.end(), random);
    barcodes.resize(std::min<size_t>(barcodes.size(), size_t(scans)));

    QWidget* grid = screen.View().GoodsGrid;
    QWidget* viewport = screen.View().GoodsGrid->viewport();
    PaintWatch watch;
    viewport->installEventFilter(&watch);
    std::vector<double> ms;
    int added = 0;
    for (size_t i = 0; i < barcodes.size(); ++i) {
        if (i % 50 == 0) {
            core.receipt.ClearReceipt(); // a receipt of 50 lines, as a big shop's
            QCoreApplication::processEvents();
        }
        for (QChar c : barcodes[i]) {
            clockMs += 5;
            QTest::sendKeyEvent(QTest::Press, grid, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, grid, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        clockMs += 5;
        const QString before = core.receipt.ReceiptTotal();
        watch.painted = false;
        QElapsedTimer t;
        t.start();
        QTest::sendKeyEvent(QTest::Press, grid, Qt::Key_Return, QString("\r"), Qt::NoModifier);
        while (!watch.painted && t.elapsed() < 5000)
            QCoreApplication::processEvents();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        added += core.receipt.ReceiptTotal() != before ? 1 : 0;
        QTest::sendKeyEvent(QTest::Release, grid, Qt::Key_Return, QString("\r"), Qt::NoModifier);
    }
    std::printf("scans %zu over %d goods: Enter to row painted median %.2f ms, p99 %.2f ms, max %.2f ms; "
                "goods added %d, boxes shown %d\n",
                ms.size(), goods, Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(ms, 1.0), added,
                responder.boxes);

    // A begins-with barcode that thousands of goods share (10 000 at a million goods): from Enter to
    // the list painted.
    QElapsedTimer t;
    std::vector<double> listMs;
    int listed = 0;
    responder.onModal = [&](QDialog& list) {
        list.show();
        QCoreApplication::processEvents();
        list.repaint();
        listMs.push_back(double(t.nsecsElapsed()) / 1e6);
        listed = list.findChild<QAbstractItemView*>()->model()->rowCount();
        list.hide();
    };
    for (int i = 0; i < 20; ++i) {
        for (QChar c : QString("46000000")) {
            clockMs += 5;
            QTest::sendKeyEvent(QTest::Click, grid, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        clockMs += 5;
        t.start();
        QTest::sendKeyEvent(QTest::Click, grid, Qt::Key_Return, QString("\r"), Qt::NoModifier);
    }
    if (!listMs.empty())
        std::printf(
            "several-goods list for a barcode beginning shared by thousands of goods: opened and painted "
            "median %.2f ms, max %.2f ms (%d rows fetched for the first screen)\n",
            Percentile(listMs, 0.5), Percentile(listMs, 1.0), listed);

    // The name search window over the loaded name index: from the button to the list painted.
    QElapsedTimer load;
    load.start();
    while (!index.Current() && load.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("name index there %.1f s after the scans ended\n", load.elapsed() / 1000.0);
    std::vector<double> openMs;
    responder.onModal = [&](QDialog& window) {
        window.show();
        QCoreApplication::processEvents();
        window.repaint();
        openMs.push_back(double(t.nsecsElapsed()) / 1e6);
        window.hide();
    };
    for (int i = 0; i < 20; ++i) {
        t.start();
        screen.Adding().AddByName();
    }
    std::printf("name search window over %d goods: opened and painted median %.2f ms, max %.2f ms\n", goods,
                Percentile(openMs, 0.5), Percentile(openMs, 1.0));
    platform::SetMessageResponder(nullptr);
    return 0;
}
