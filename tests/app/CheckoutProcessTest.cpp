// The real workstation, the real driver and the demo shop on a virtual display: a cashier scans
// three goods, presses Ctrl+Enter, pays in cash with Ctrl+Enter and closes the summary window; the
// register journals and prints the receipt in the cashier's name with the screen's total.
#include "DemoShop.h"
#include "shared/Money.h"
#include "support/PollUntil.h"

#include <QDir>
#include <QFile>

using namespace orkal;
using orkal::testing::PollUntil;
using orkal::testing::RunningWorkstation;
using orkal::testing::SimulatorProcess;
using json = nlohmann::json;

namespace {

// Every poll of the day log in this test waits up to this long before it fails.
constexpr auto kDeadline = std::chrono::seconds(60);

} // namespace

TEST(CheckoutProcess, ThreeScannedGoodsArePaidInCashAndPrintedInTheCashiersName) {
    SimulatorProcess sim;
    sim.Start();
    orkal::testing::OpenShiftInTheMorning(sim);
    // The workstation is pointed at the simulator's port, so the register it drives is the
    // simulator started above.
    RunningWorkstation ws(sim.Port(), true);
    db::DemoSummary demo;
    std::vector<std::pair<db::CatalogueRecord, QString>> goods;
    ws.PrepareDatabase(
        [&](db::TDataModule1& module) { goods = orkal::testing::FillDemoShop(module, demo, 3); });
    ASSERT_EQ(goods.size(), 3u);
    ws.Start();
    const QString screen = ws.SignInFirstCashier(demo.adminPassword);
    ASSERT_FALSE(screen.isEmpty());
    // The day log naming the register's model shows the workstation has reached the simulator
    // before any good is scanned.
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("ККТ: Меркурий-185Ф"); }, kDeadline))
        << ws.DayLog().toStdString();

    shared::Wide totalCents = 0;
    // Each scan waits for its own running total before the next one, so no two scans merge. For
    // example, prices 10.00, 20.00 and 30.00 must give "итог 10.00", then "итог 30.00", then "итог
    // 60.00".
    for (const auto& [good, barcode] : goods) {
        totalCents += shared::UnitsToCents(*shared::ParseUnits(good.price));
        ASSERT_TRUE(ws.display.Focus(screen));
        ASSERT_TRUE(ws.display.Type(barcode + "\r", 5));
        const QString line = "итог " + shared::FormatCents(totalCents);
        ASSERT_TRUE(
            PollUntil([&] { return ws.DayLog().contains(line); }, kDeadline, std::chrono::milliseconds(50)))
            << ws.DayLog().toStdString();
    }
    const QString total = shared::FormatCents(totalCents);

    // PayByKeys drives the payment dialog from the keyboard and saves a picture of it under the
    // given file name.
    ASSERT_TRUE(ws.PayByKeys(screen, "payment-dialog.png")) << "the payment dialog did not open or pay";

    // "печатать чек" is ticked: the summary window prints by itself.
    const QString summary = ws.display.WaitForWindow("^Информация по чеку$", 30000);
    ASSERT_FALSE(summary.isEmpty()) << "the summary window did not open";
    ASSERT_TRUE(PollUntil([&] { return ws.DayLog().contains("Чек напечатан: ФД "); }, kDeadline))
        << ws.DayLog().toStdString();
    EXPECT_TRUE(ws.DayLog().contains(", сумма " + total)) << ws.DayLog().toStdString();
    ws.Picture(summary, "summary-window.png");
    ASSERT_TRUE(ws.display.Focus(summary));
    ASSERT_TRUE(ws.display.Key("Escape"));
    EXPECT_TRUE(ws.display.WaitForNoWindow("^Информация по чеку$", 30000));

    std::vector<json> receipts;
    // Only journal documents whose "doc" is "receipt" are kept, and exactly one is expected. Its
    // tags must hold the cashier's name in 1021 and the screen's total in kopecks in 1020 and
    // 1031. Tag 1059 must hold one entry per scanned good, in scan order, each with the good's
    // trimmed name in 1030.
    for (const json& doc : sim.Journal())
        if (doc["doc"] == "receipt")
            receipts.push_back(doc["tags"]);
    ASSERT_EQ(receipts.size(), 1u);
    const json& t = receipts[0];
    EXPECT_EQ(t["1021"], demo.adminName.toStdString());
    EXPECT_EQ(t["1020"], qint64(totalCents));
    EXPECT_EQ(t["1031"], qint64(totalCents));
    ASSERT_EQ(t["1059"].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(t["1059"][i]["1030"], goods[i].first.name.trimmed().toStdString()) << i;
    const std::string tape = sim.Tape();
    // The tape is written to a file only when ORKAL_SCREENSHOT_DIR is set; the two checks on the
    // tape below run either way.
    if (const QString folder = qEnvironmentVariable("ORKAL_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QFile file(QDir(folder).filePath("register-tape.txt"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(tape.data(), qint64(tape.size())) > 0);
    }
    EXPECT_NE(tape.find(total.toStdString()), std::string::npos) << tape;
    EXPECT_NE(tape.find(demo.adminName.toStdString()), std::string::npos) << tape;

    // The screen starts the next receipt from zero: one scan totals one price.
    ASSERT_TRUE(ws.display.Focus(screen));
    // After the sale, the same first barcode starts a new receipt, whose total must be that single
    // good's price.
    ASSERT_TRUE(ws.display.Type(goods[0].second + "\r", 5));
    const QString first =
        "итог " + shared::FormatCents(shared::UnitsToCents(*shared::ParseUnits(goods[0].first.price)));
    EXPECT_TRUE(PollUntil([&] { return ws.DayLog().contains(first + "\n"); }, kDeadline))
        << ws.DayLog().toStdString();
    EXPECT_TRUE(ws.StopBySignal());
}
