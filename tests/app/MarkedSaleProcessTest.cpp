// The real workstation, the real driver and the demo shop on a virtual display: a cashier scans a
// marked milk's barcode, the scan dialog asks for its DataMatrix, the scanner types it without its
// group separator, the register checks and accepts it, and the receipt carries the code.
#include "DemoShop.h"
#include "db/StatementAccess.h"
#include "support/PollUntil.h"

#include <QDir>

using namespace orkal;
using orkal::testing::PollUntil;
using orkal::testing::RunningWorkstation;
using orkal::testing::SimulatorProcess;
using json = nlohmann::json;

namespace {

constexpr auto kDeadline = std::chrono::seconds(60);

QStringList SoldCodes(db::TDataModule1& module) {
    auto& q = db::StatementAccess::Query(module.Main());
    q.SetSql("SELECT IDENTCODE FROM MARKCODESOLD");
    q.Open();
    QStringList codes;
    while (!q.Eof()) {
        codes << q.Field(0).AsString().trimmed();
        q.Next();
    }
    q.Close();
    module.Main().database.Commit();
    return codes;
}

} // namespace

TEST(MarkedSaleProcess, AScannedMarkedMilkIsCheckedInTheRegisterAndSoldWithItsCode) {
    SimulatorProcess sim;
    // The marking system takes its time, so the check's progress window can be seen.
    sim.Start({{}, {"--marking-delay", "3000"}});
    orkal::testing::OpenShiftInTheMorning(sim);
    RunningWorkstation ws(sim.Port(), true);
    db::DemoSummary demo;
    ws.PrepareDatabase([&](db::TDataModule1& module) { orkal::testing::FillDemoShop(module, demo, 0); });
    ASSERT_FALSE(demo.sampleMarkedBarcode.isEmpty());
    ws.Start();
    const QString screen = ws.SignInFirstCashier(demo.adminPassword);
    ASSERT_FALSE(screen.isEmpty());
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("ККТ: Меркурий-185Ф"); }, kDeadline))
        << ws.DayLog().toStdString();

    // The milk's own barcode: the good is marked, so the dialog asks for the code of this unit.
    ASSERT_TRUE(ws.display.Focus(screen));
    ASSERT_TRUE(ws.display.Type(demo.sampleMarkedBarcode + "\r", 5));
    const QString dialog = ws.display.WaitForWindow("^Отсканируйте DataMatrix$", 30000);
    ASSERT_FALSE(dialog.isEmpty()) << ws.DayLog().toStdString();
    ws.Picture(dialog, "scan-dialog.png");
    ASSERT_TRUE(ws.display.Focus(dialog));
    const QString code = QString::fromLatin1(db::kDemoMarkCode);
    ASSERT_TRUE(ws.display.Type(QString(code).remove(QChar(29)) + "\r", 5));
    const QString progress = ws.display.WaitForWindow("^Проверка КМ$", 30000);
    ASSERT_FALSE(progress.isEmpty()) << ws.DayLog().toStdString();
    ws.Picture(progress, "code-validation.png");
    ASSERT_TRUE(ws.display.WaitForNoWindow("^Отсканируйте DataMatrix$", 30000)) << ws.DayLog().toStdString();
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("итог "); }, kDeadline))
        << ws.DayLog().toStdString();

    ASSERT_TRUE(ws.PayByKeys(screen)) << "the payment dialog did not open or pay";
    const QString summary = ws.display.WaitForWindow("^Информация по чеку$", 30000);
    ASSERT_FALSE(summary.isEmpty()) << "the summary window did not open";
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("Чек напечатан: ФД "); }, kDeadline))
        << ws.DayLog().toStdString();
    ASSERT_TRUE(ws.display.Focus(summary));
    ASSERT_TRUE(ws.display.Key("Escape"));
    EXPECT_TRUE(ws.display.WaitForNoWindow("^Информация по чеку$", 30000));

    // The register printed the position with the code it accepted.
    std::vector<json> receipts;
    for (const json& doc : sim.Journal())
        if (doc["doc"] == "receipt")
            receipts.push_back(doc["tags"]);
    ASSERT_EQ(receipts.size(), 1u);
    ASSERT_EQ(receipts[0]["1059"].size(), 1u);
    const json& position = receipts[0]["1059"][0];
    EXPECT_EQ(position["2000"], code.toStdString()) << position.dump();
    EXPECT_TRUE(position.contains("2106")) << position.dump();
    EXPECT_TRUE(ws.StopBySignal());

    // The identification code is kept as sold.
    ws.PrepareDatabase([&](db::TDataModule1& module) {
        EXPECT_EQ(SoldCodes(module), QStringList{code.left(code.indexOf(QChar(29)))});
    });
}
