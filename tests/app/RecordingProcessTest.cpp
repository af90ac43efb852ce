// The real workstation killed after the register printed a receipt the database refused: the
// receipt waits in the pending journal, and the next start records it exactly once.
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

// Shared by every PollUntil wait, both around the kill and on the second start.
constexpr auto kDeadline = std::chrono::seconds(60);

// Closes the shared statement first, so one left open by an earlier use does not carry over. It
// commits straight away, which also makes the DDL below take effect before the program starts.
void Exec(db::TDataModule1& module, const QString& sql) {
    auto& q = db::StatementAccess::Query(module.Main());
    q.Close();
    q.SetSql(sql);
    q.Execute();
    module.Main().database.Commit();
}

// Commits after reading so the count does not leave a transaction open on the connection.
int Documents(db::TDataModule1& module) {
    auto& q = db::StatementAccess::Query(module.Main());
    q.SetSql("SELECT COUNT(*) FROM DOCUMENTS");
    q.Open();
    const int n = q.Field(0).AsInt();
    q.Close();
    module.Main().database.Commit();
    return n;
}

} // namespace

// The register prints while the database refuses the document. The process is killed rather than
// stopped, and a second start must find the pending file and record it.
TEST(RecordingProcess, AReceiptPrintedWhileTheDatabaseRefusedIsRecordedOnceAtTheNextStartAfterAKill) {
    SimulatorProcess sim;
    sim.Start();
    orkal::testing::OpenShiftInTheMorning(sim);
    RunningWorkstation ws(sim.Port(), true);
    db::DemoSummary demo;
    std::vector<std::pair<db::CatalogueRecord, QString>> goods;
    ws.PrepareDatabase([&](db::TDataModule1& module) {
        goods = orkal::testing::FillDemoShop(module, demo, 1);
        // The books refuse every receipt for now.
        Exec(module, "CREATE EXCEPTION E_CLOSED 'the books are closed'");
        Exec(module, "CREATE TRIGGER T_CLOSED FOR DOCUMENTS BEFORE INSERT AS BEGIN EXCEPTION E_CLOSED; END");
    });
    ws.Start();
    QString screen = ws.SignInFirstCashier(demo.adminPassword);
    ASSERT_FALSE(screen.isEmpty());
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("ККТ: Меркурий-185Ф"); }, kDeadline))
        << ws.DayLog().toStdString();

    // FillDemoShop is asked for one good; its barcode is typed and its price is checked later
    // against DOC_SUMM_FULL.
    ASSERT_EQ(goods.size(), 1u);
    const QString price = goods[0].first.price;
    ASSERT_TRUE(ws.display.Focus(screen));
    ASSERT_TRUE(ws.display.Type(goods[0].second + "\r", 5));
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("Чек: "); }, kDeadline))
        << ws.DayLog().toStdString();
    ASSERT_TRUE(ws.PayByKeys(screen)) << "the payment dialog did not open or pay";
    // Both lines must appear: printed by the register but not written to the database.
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("Чек не записан в БД"); }, kDeadline))
        << ws.DayLog().toStdString();
    ASSERT_TRUE(ws.DayLog().contains("Чек напечатан: ФД "));

    // The program dies with the box on the screen.
    ws.process.kill();
    ASSERT_TRUE(ws.process.waitForFinished(10000));
    // One *.receipt.json under the data folder's pending-receipts shows the receipt survived the
    // kill.
    const QDir pending(ws.data.File("pending-receipts"));
    EXPECT_EQ(pending.entryList({"*.receipt.json"}, QDir::Files).size(), 1);
    ws.PrepareDatabase([&](db::TDataModule1& module) {
        // Zero documents confirms nothing was partly written. Dropping the trigger lets the next
        // start's write succeed.
        EXPECT_EQ(Documents(module), 0);
        Exec(module, "DROP TRIGGER T_CLOSED");
    });

    // The next start records it once, before anyone sells again.
    ws.Start();
    screen = ws.SignInFirstCashier(demo.adminPassword);
    ASSERT_FALSE(screen.isEmpty());
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("Чек записан в БД: документ "); }, kDeadline))
        << ws.DayLog().toStdString();
    EXPECT_TRUE(ws.StopBySignal());
    // The pending file is gone after recording, so a third start would find nothing to record
    // again.
    EXPECT_TRUE(pending.entryList({"*.receipt.json"}, QDir::Files).isEmpty());
    std::string fiscalSign;
    // Keeps tag 1077 of the last receipt in the simulator journal, to be matched against DOC_FPD.
    for (const json& doc : sim.Journal())
        if (doc["doc"] == "receipt")
            fiscalSign = doc["tags"]["1077"].get<std::string>();
    ws.PrepareDatabase([&](db::TDataModule1& module) {
        EXPECT_EQ(Documents(module), 1);
        auto& q = db::StatementAccess::Query(module.Main());
        q.SetSql("SELECT DOC_FPD, DOC_SUMM_FULL FROM DOCUMENTS");
        q.Open();
        EXPECT_EQ(q.Field(0).AsString().toStdString(), fiscalSign);
        // Compared as numbers, since "10" and "10.00" are the same price.
        EXPECT_EQ(q.Field(1).AsString().toDouble(), price.toDouble());
        q.Close();
    });
}
