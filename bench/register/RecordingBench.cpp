// Recording a printed receipt of 100 lines with stock changes on the embedded database, as the
// summary window does after "CloseCheck": the pending journal's entry (written before printing,
// marked printed after), then the document, its lines, the stock of every good and the removal of
// the entry. Goal: the database part under 50 ms median.
//
//   bench_recording [--receipts N]
#include "db/DatabaseSetup.h"
#include "db/StatementAccess.h"
#include "db/UpgradeSchema.h"
#include "db/uDataModule.h"
#include "register/PendingReceipts.h"
#include "register/ReceiptRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace orkal;

namespace {

// Sorts its own copy and takes the element at size / 2, so for an even count it gives the upper of
// the two middle values: with 30 receipts that is index 15, the 16th smallest time.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Builds one printed receipt of 100 lines for goods 1001 to 1100, the same ids main puts into
// GOODS. Every fourth line (i % 4 == 0) is 1.250 of unit code 11 and the rest are 2 of unit code
// 0. The price follows i, so i = 3 gives "13.90".
kkt::ReceiptToRecord HundredLines(int n) {
    kkt::ReceiptToRecord r;
    r.header.cashierName = "Зайцева Н.В.";
    r.header.taxSystem = 1;
    for (int i = 0; i < 100; ++i) {
        kkt::FiscalPosition p;
        p.goodId = QString::number(1001 + i);
        p.name = QString("Товар с длинным наименованием номер %1").arg(i);
        p.kind = "1";
        p.basePrice = QString("%1.90").arg(10 + i);
        p.price = p.basePrice;
        p.quantity = i % 4 ? "2" : "1.250";
        p.vatCode = "1";
        p.unitCode = i % 4 ? "0" : "11";
        r.positions.push_back(p);
    }
    // Fixed summary strings, not computed from the positions above.
    r.summary = {"12345.67", "12345.67", "- ", "- ", "- ", "- "};
    r.printed.outcome = kkt::PrintedReceipt::Outcome::Printed;
    r.printed.fiscalDocNum = QString::number(n);
    // n keeps the document number and fiscal sign distinct for each receipt: n = 1 gives "1" and
    // "2000000001".
    r.printed.fiscalSign = QString::number(2000000000LL + n);
    r.printed.registerTime = QDateTime::currentDateTime();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf("--receipts");
    // Defaults to 30 when --receipts is absent or is the last argument.
    const int receipts = at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : 30;
    QTemporaryDir folder;
    db::TDataModule1 module(db::DatabaseSettings::Defaults(folder.path()));
    QString error;
    if (!module.Connect(&error) || !db::UpgradeSchema(module)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    {
        // Seeds the 100 goods that the receipts name, each with a stock of 1000. GOOD_W is "да"
        // exactly for the lines HundredLines sells by 1.250. The commit makes the rows visible
        // before any recording starts.
        auto& q = db::StatementAccess::Query(module.Main());
        q.SetSql("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_W, GOOD_COUNT, GOOD_ISGOOD, GOOD_PRICE) "
                 "VALUES (?, ?, ?, '1000', 1, '10.00')");
        for (int i = 0; i < 100; ++i)
            q.Execute({1001 + i, QString("Товар %1").arg(i), i % 4 ? "нет" : "да"});
        module.Main().database.Commit();
    }
    // The journal lives in a "pending" subfolder of the temporary directory. The recorder writes
    // to the main set and removes the journal entry when it records.
    kkt::PendingReceipts journal(QDir(folder.path()).filePath("pending"));
    kkt::ReceiptRecorder recorder(module.Main(), journal);
    std::vector<double> journalMs, databaseMs;
    for (int n = 1; n <= receipts; ++n) {
        const kkt::ReceiptToRecord r = HundredLines(n);
        QElapsedTimer t;
        // The journal time covers only Begin and MarkPrinted, kept apart from the database time
        // measured next.
        t.start();
        const QString id = journal.Begin(r, &error);
        journal.MarkPrinted(id, r);
        journalMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        // A zero documentId counts as a failed recording and ends the run with status 1.
        if (!recorder.Record(id, r).documentId) {
            std::fprintf(stderr, "receipt %d was not recorded\n", n);
            return 1;
        }
        databaseMs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("receipts of 100 lines with stock changes: %d\n", receipts);
    std::printf("  recording (document, lines, stock, commit, entry removed): median %.1f ms, max %.1f ms\n",
                Median(databaseMs), *std::max_element(databaseMs.begin(), databaseMs.end()));
    std::printf("  pending journal before and after printing (two durable writes): median %.1f ms\n",
                Median(journalMs));
    return 0;
}
