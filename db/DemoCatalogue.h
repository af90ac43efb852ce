#pragma once

#include "db/ConnectionSet.h"

#include <QString>
#include <cstdint>
#include <utility>

namespace orkal::db {

struct DemoOptions {
    int goods = 2000;
    std::uint32_t seed = 20261212; // the same seed gives the same catalogue (passwords aside)
};

// A public DataMatrix of a dairy product (its group separator written as "\x1d"): the demo shop's
// first milk carries its GTIN, so the demo can sell a marked unit end to end.
inline constexpr const char* kDemoMarkCode = "0104610053149777215d/wuU\x1d"
                                             "93dGVz";

// The settings of the demo shop: the general taxation system, sales paid in cash by default, and
// the register on COM3 at 115200, where the simulated register answers.
inline constexpr std::pair<const char*, const char*> kDemoShopSettings[] = {
    {"TaxSystem", "1"}, {"OperDefault", "1"},   {"PayTypeDefault", "0"},
    {"Port", "COM3"},   {"BaudRate", "115200"},
};

struct DemoSummary {
    int groups = 0, goods = 0, barcodes = 0, weightGoods = 0, markedGoods = 0, counterparties = 0;
    QString adminName, adminPassword, cashierName, cashierPassword;
    QString weightPrefix;        // the weight-barcode prefix set for the demo
    QString sampleBarcode;       // an EAN-13 of a piece good
    QString sampleWeightBarcode; // a scale label: prefix, item code, weight 1.250 kg, check digit
    QString sampleMarkedBarcode; // a marked milk whose barcode is the GTIN of kDemoMarkCode
};

// Fills a current, empty catalogue with a realistic demo shop: nested groups, goods with valid
// EAN-13/EAN-8 barcodes, weighed goods with short scale codes, several units, VAT rates,
// countries and mark types, an administrator and a cashier with fresh random passwords (stored
// hashed), and counterparties. Refuses (DbError) a database that already holds goods; rolls back
// on any failure.
DemoSummary FillDemoCatalogue(ConnectionSet& main, const DemoOptions& options);

// The same on the database at the address, with asynchronous writes during the load (switched
// back to synchronous afterwards, also after a failure).
DemoSummary FillDemoDatabase(const platform::FbConnectParams& params, const DemoOptions& options);

} // namespace orkal::db
