#pragma once

#include "db/ConnectionSet.h"
#include "db/GoodsCatalogue.h"

#include <memory>

namespace orkal::db {

// The sales screen's catalogue lookups on the main connection set. Each statement keeps its own
// prepared query, so a scan costs one execution. On a database failure the statement is closed,
// the transaction rolled back (retaining) and platform::DbError goes on. A code that no barcode
// column can hold (too long, outside the database's code page) finds nothing.
class DatabaseCatalogue final : public GoodsCatalogue {
public:
    explicit DatabaseCatalogue(ConnectionSet& main);
    ~DatabaseCatalogue() override;

    std::vector<CatalogueRecord> GoodsById(qint64 id) override;
    std::vector<CatalogueRecord> GoodsByBarcode(const QString& code, BarcodeMatch match, int skip,
                                                int count) override;
    std::vector<CatalogueRecord> SomeGoodsByBarcode(const QString& code, BarcodeMatch match,
                                                    int count) override;
    std::vector<QString> BarcodesOf(int id) override;
    bool IsWeightPrefix(int prefix) override;
    std::vector<CatalogueRecord> WeightGoods(int lower, int upper) override;

private:
    struct Statements;
    ConnectionSet& m_main;
    std::unique_ptr<Statements> m_statements;
};

// The code without its leading zeros, as barcodes are compared.
QString WithoutLeadingZeros(const QString& code);
// Whether the code can be a stored barcode at all (its length, its code page); one that cannot
// is found nowhere, and the database is not asked.
bool FitsBarcodeColumn(const QString& code);

} // namespace orkal::db
