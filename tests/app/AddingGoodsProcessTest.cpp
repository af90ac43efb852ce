// The real workstation with the demo shop on a virtual X display: a cashier scans goods and a
// scale label as a scanner types them, types a code and a free price as a person does, and the
// receipt's rows and total are what the day log journals.
#include "RunningWorkstation.h"
#include "db/DemoCatalogue.h"
#include "db/GoodsLookup.h"
#include "db/UpgradeSchema.h"
#include "shared/Money.h"
#include "support/PollUntil.h"

using namespace orkal;
using orkal::testing::PollUntil;
using orkal::testing::RunningWorkstation;

namespace {

// The day log's line for a position: "Чек: name (код id), quantity x price = sum; итог total".
QString Journal(const db::CatalogueRecord& good, const QString& quantity, const QString& total) {
    const auto price = shared::ParseUnits(good.price);
    const auto units = shared::ParseUnits(quantity);
    const QString sum = shared::FormatCents(shared::RoundedProductCents(*price, *units));
    return QString("Чек: %1 (код %2), %3 x %4 = %5; итог %6")
        .arg(good.name.trimmed(), QString::number(good.id), quantity, shared::FormatFixed(*price, 2), sum,
             total);
}

} // namespace

TEST(AddingGoodsProcess, ScansAScaleLabelATypedCodeAndAFreePriceBuildTheReceipt) {
    RunningWorkstation ws;
    db::DemoSummary demo;
    db::CatalogueRecord piece, weighed;
    ws.PrepareDatabase([&](db::TDataModule1& module) {
        ASSERT_TRUE(db::UpgradeSchema(module));
        demo = db::FillDemoCatalogue(module.Main(), {300});
        db::DatabaseCatalogue catalogue(module.Main());
        const auto pieces = catalogue.GoodsByBarcode(demo.sampleBarcode, db::BarcodeMatch::Exact, 0, 2);
        ASSERT_EQ(pieces.size(), 1u);
        piece = pieces.front();
        const QString item = demo.sampleWeightBarcode.mid(2, 5);
        const auto weighedGoods = catalogue.WeightGoods(item.toInt(), item.toInt());
        ASSERT_EQ(weighedGoods.size(), 1u);
        weighed = weighedGoods.front();
    });
    ASSERT_FALSE(demo.adminPassword.isEmpty());
    ws.Start();
    const QString screen = ws.SignInFirstCashier(demo.adminPassword);
    ASSERT_FALSE(screen.isEmpty());

    // The same piece good twice, then the scale's label (1.250 kg), each as a scanner types it.
    const auto scan = [&](const QString& code) {
        ASSERT_TRUE(ws.display.Focus(screen));
        ASSERT_TRUE(ws.display.Type(code + "\r", 5));
    };
    const auto journaled = [&](const QString& line) {
        return PollUntil([&] { return ws.DayLog().contains(line); }, std::chrono::seconds(30),
                         std::chrono::milliseconds(50));
    };
    const auto priceOf = [](const db::CatalogueRecord& g, const QString& q) {
        return shared::RoundedProductCents(*shared::ParseUnits(g.price), *shared::ParseUnits(q));
    };
    scan(demo.sampleBarcode);
    const QString one = shared::FormatCents(priceOf(piece, "1"));
    EXPECT_TRUE(journaled(Journal(piece, "1", one))) << ws.DayLog().toStdString();
    scan(demo.sampleBarcode);
    const QString two = shared::FormatCents(priceOf(piece, "2"));
    EXPECT_TRUE(journaled(Journal(piece, "2", two))) << ws.DayLog().toStdString();
    scan(demo.sampleWeightBarcode);
    const QString total = shared::FormatCents(priceOf(piece, "2") + priceOf(weighed, "1.250"));
    EXPECT_TRUE(journaled(Journal(weighed, "1.250", total))) << ws.DayLog().toStdString();

    // A person types the piece good's code and Ctrl+K, then a price and Ctrl+W.
    const auto person = [&](const QString& digits, const QString& keys) {
        ASSERT_TRUE(ws.display.Focus(screen));
        ASSERT_TRUE(ws.display.Type(digits, 250));
        ASSERT_TRUE(ws.display.Key(keys));
    };
    person(QString::number(piece.id), "ctrl+k");
    const auto three = priceOf(piece, "3") + priceOf(weighed, "1.250");
    EXPECT_TRUE(journaled(Journal(piece, "3", shared::FormatCents(three)))) << ws.DayLog().toStdString();
    person("150", "ctrl+w");
    // The demo shop sells under the general taxation system: a free price needs its VAT rate.
    const QString rate = ws.display.WaitForWindow("^Укажите ставку НДС$", 30000);
    ASSERT_FALSE(rate.isEmpty()) << ws.DayLog().toStdString();
    ASSERT_TRUE(ws.display.Focus(rate));
    ASSERT_TRUE(ws.display.Key("Down"));
    ASSERT_TRUE(ws.display.Key("Return"));
    EXPECT_TRUE(journaled("Чек: позиция по свободной цене (код ), 1 x 150.00 = 150.00; итог " +
                          shared::FormatCents(three + 15000)))
        << ws.DayLog().toStdString();
    EXPECT_TRUE(ws.StopBySignal());
}
