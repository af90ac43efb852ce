// The real workstation in the permissive mode on a virtual display, against the simulated marking
// system over plain HTTP and the simulated register: a milk whose code the marking system calls
// sold is refused with its box, and the next unit, whose code is valid, is checked in the register
// and sold with the marking system's requisite.
#include "DemoShop.h"
#include "db/StatementAccess.h"
#include "emulators/MarkApiSimulator.h"
#include "support/PollUntil.h"

using namespace orkal;
using orkal::testing::MarkApiSimulator;
using orkal::testing::PollUntil;
using orkal::testing::RunningWorkstation;
using orkal::testing::SimulatorProcess;
using json = nlohmann::json;

namespace {

constexpr auto kDeadline = std::chrono::seconds(60);

// Another unit of the demo milk: same GTIN, its own serial.
const QString kSoldCode = QString("0104610053149777217a1b2c") + QChar(29) + "93dGVz";

std::vector<json> CodeChecks(const MarkApiSimulator& api) {
    std::vector<json> found;
    for (const json& r : api.Requests())
        if (r.value("path", "").ends_with("/codes/check"))
            found.push_back(r);
    return found;
}

} // namespace

TEST(PermissiveProcess, ASoldCodeIsRefusedAndAValidOneIsSoldWithItsRequisite) {
    MarkApiSimulator api;
    api.Start(
        {json{{"codes", {{"rules", {{{"code", kSoldCode.toStdString()}, {"sold", true}}}}}}}.dump(), {}});
    SimulatorProcess sim;
    sim.Start();
    orkal::testing::OpenShiftInTheMorning(sim);
    RunningWorkstation ws(sim.Port(), true);
    db::DemoSummary demo;
    ws.PrepareDatabase([&](db::TDataModule1& module) {
        orkal::testing::FillDemoShop(module, demo, 0);
        const std::pair<const char*, QString> options[] = {
            {db::option::kAPICheck, "1"},
            {db::option::kAPIToken, "test-token"},
            {db::option::kAPIHost, QString("http://127.0.0.1:%1").arg(api.ApiPort())},
            {db::option::kAPIURL, "/api/v4/true-api"},
            {db::option::kAPITimeout, "3000"},
            {db::option::kLMHost, QString("http://127.0.0.1:%1").arg(api.LmPort())},
        };
        for (const auto& [name, value] : options)
            ASSERT_TRUE(module.SetOption(name, value)) << name;
        // Milk is checked in the permissive mode (the settings dialog keeps this list).
        auto& q = db::StatementAccess::Query(module.Main());
        q.SetSql("INSERT INTO MARKTYPERRUSED (MARKTYPENAME, MARKTYPECODE) VALUES (?, ?)");
        q.Execute({QString("молочная продукция"), 13});
        q.Close();
        module.Main().database.Commit();
    });
    ASSERT_FALSE(demo.sampleMarkedBarcode.isEmpty());
    ws.Start();
    const QString screen = ws.SignInFirstCashier(demo.adminPassword);
    ASSERT_FALSE(screen.isEmpty());
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("ККТ: Меркурий-185Ф"); }, kDeadline))
        << ws.DayLog().toStdString();
    // The host list is refreshed in the background at the start.
    ASSERT_TRUE(PollUntil(
        [&] {
            for (const json& r : api.Requests())
                if (r.value("path", "").ends_with("/cdn/health/check"))
                    return true;
            return false;
        },
        kDeadline));

    ASSERT_TRUE(ws.display.Focus(screen));
    ASSERT_TRUE(ws.display.Type(demo.sampleMarkedBarcode + "\r", 5));
    const QString dialog = ws.display.WaitForWindow("^Отсканируйте DataMatrix$", 30000);
    ASSERT_FALSE(dialog.isEmpty()) << ws.DayLog().toStdString();

    // The sold unit: refused with the marking system's reason; the dialog waits for another code.
    ASSERT_TRUE(ws.display.Focus(dialog));
    ASSERT_TRUE(ws.display.Type(QString(kSoldCode).remove(QChar(29)) + "\r", 5));
    const QString refusal = ws.display.WaitForWindow("^Продажа запрещена!!!$", 30000);
    ASSERT_FALSE(refusal.isEmpty()) << ws.DayLog().toStdString();
    ws.Picture(refusal, "permissive-refusal.png");
    EXPECT_TRUE(PollUntil([&] { return ws.DayLog().contains("Продажа этого экземпляра товара ЗАПРЕЩЕНА!"); },
                          kDeadline))
        << ws.DayLog().toStdString();
    EXPECT_TRUE(ws.DayLog().contains("Код идентификации выведен из оборота.")) << ws.DayLog().toStdString();
    // The box takes only a deliberate key: Enter once it has settled.
    ASSERT_TRUE(PollUntil(
        [&] {
            return ws.display.Focus(refusal) && ws.display.Key("Return") &&
                   ws.display.WaitForNoWindow("^Продажа запрещена!!!$", 1000);
        },
        kDeadline));
    EXPECT_FALSE(ws.display.VisibleWindows("^Отсканируйте DataMatrix$").isEmpty()) << "the dialog waits";
    ASSERT_EQ(CodeChecks(api).size(), 1u);
    EXPECT_EQ(json::parse(CodeChecks(api)[0]["body"].get<std::string>())["codes"][0],
              kSoldCode.toStdString());

    // The valid unit goes on to the register and into the receipt.
    const QString code = QString::fromLatin1(db::kDemoMarkCode);
    ASSERT_TRUE(ws.display.Focus(dialog));
    ASSERT_TRUE(ws.display.Type(QString(code).remove(QChar(29)) + "\r", 5));
    ASSERT_TRUE(ws.display.WaitForNoWindow("^Отсканируйте DataMatrix$", 30000)) << ws.DayLog().toStdString();
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("итог "); }, kDeadline))
        << ws.DayLog().toStdString();
    EXPECT_EQ(CodeChecks(api).size(), 2u);

    ASSERT_TRUE(ws.PayByKeys(screen)) << "the payment dialog did not open or pay";
    const QString summary = ws.display.WaitForWindow("^Информация по чеку$", 30000);
    ASSERT_FALSE(summary.isEmpty()) << "the summary window did not open";
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("Чек напечатан: ФД "); }, kDeadline))
        << ws.DayLog().toStdString();

    // One position, the valid code, with the answer's request id and time as its industry requisite.
    std::vector<json> receipts;
    for (const json& doc : sim.Journal())
        if (doc["doc"] == "receipt")
            receipts.push_back(doc["tags"]);
    ASSERT_EQ(receipts.size(), 1u);
    ASSERT_EQ(receipts[0]["1059"].size(), 1u);
    const json& position = receipts[0]["1059"][0];
    EXPECT_EQ(position["2000"], code.toStdString()) << position.dump();
    EXPECT_NE(position.dump().find("UUID="), std::string::npos) << position.dump();
    EXPECT_TRUE(ws.StopBySignal());
}
