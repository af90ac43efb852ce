#pragma once

// The demo shop the register process tests sell in: a catalogue, the register's settings, an open
// shift in the simulator, and goods that a scan adds without a question.
#include "RunningWorkstation.h"
#include "db/DemoCatalogue.h"
#include "db/GoodsLookup.h"
#include "db/OptionNames.h"
#include "db/UpgradeSchema.h"
#include "emulators/DriverSimulator.h"

#include <optional>
#include <utility>
#include <vector>

namespace orkal::testing {

// A good that a scan adds without a question: unmarked, sold by piece, with a VAT rate and a
// barcode of its own.
inline std::optional<std::pair<db::CatalogueRecord, QString>> PlainGood(db::DatabaseCatalogue& catalogue,
                                                                        int id) {
    const auto goods = catalogue.GoodsById(id);
    if (goods.size() != 1)
        return std::nullopt;
    const db::CatalogueRecord& g = goods.front();
    const int tax = g.tax.toInt();
    if (g.markType != 0 || g.fractional || g.unit != 0 || tax < 1 || tax > 12 || g.price.toDouble() <= 0)
        return std::nullopt;
    for (const QString& barcode : catalogue.BarcodesOf(id))
        if (barcode.size() == 13 &&
            catalogue.SomeGoodsByBarcode(barcode, db::BarcodeMatch::Exact, 2).size() == 1)
            return std::make_pair(g, barcode);
    return std::nullopt;
}

// The shift was opened in the morning.
inline void OpenShiftInTheMorning(SimulatorProcess& sim) {
    const std::string key = sim.OpenSession();
    ASSERT_EQ(sim.Exchange({{"sessionKey", key},
                            {"command", "OpenShift"},
                            {"cashierInfo", {{"cashierName", "Смена"}}}})["result"],
              0);
    ASSERT_EQ(sim.Exchange({{"sessionKey", key}, {"command", "CloseSession"}})["result"], 0);
}

// The demo catalogue with its own settings (the register on COM3 at 115200, the general taxation
// system); returns `count` plain goods with their barcodes.
inline std::vector<std::pair<db::CatalogueRecord, QString>>
FillDemoShop(db::TDataModule1& module, db::DemoSummary& demo, std::size_t count) {
    std::vector<std::pair<db::CatalogueRecord, QString>> goods;
    EXPECT_TRUE(db::UpgradeSchema(module));
    demo = db::FillDemoCatalogue(module.Main(), {300});
    db::DatabaseCatalogue catalogue(module.Main());
    for (int id = 1001; id <= 1300 && goods.size() < count; ++id) // goods codes start at 1001
        if (auto good = PlainGood(catalogue, id))
            goods.push_back(*good);
    return goods;
}

} // namespace orkal::testing
