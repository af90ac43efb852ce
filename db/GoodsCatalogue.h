#pragma once

#include <QString>
#include <vector>

namespace orkal::db {

// A good as the adding paths of the sales screen read it from the catalogue.
struct CatalogueRecord {
    int id = 0;
    QString name;
    QString price;           // GOOD_PRICE as stored
    QString weightFlag;      // GOOD_W: "да", "нет", "1", …
    bool fractional = false; // may be sold in fractions (GOOD_W is "да" in any case, or "1")
    QString paymentKind;     // GOOD_TYPE
    QString tax;             // GOOD_NALOG as stored
    QString unitText;        // GOOD_EDIZM
    int unit = -1;           // GOOD_EDIZM_FFD; -1 when the catalogue has none
    QString country;         // GOOD_COUNTRY_CODE
    int markType = 0;        // GOOD_MARKTYPE, 0 when empty
    int packCount = 0;       // GOOD_PACKCOUNT, 0 when empty
    QString barcode;         // GOOD_BARCODE of a barcode lookup; empty otherwise
    bool operator==(const CatalogueRecord&) const = default;
};

enum class BarcodeMatch {
    Exact,       // the stored barcode without its leading zeros equals the code
    Prefix,      // … begins with the code
    MarkedExact, // as Exact, marked goods only
};

// The catalogue lookups of the sales screen. Records come in name order (Cyrillic collation).
// A failing database throws (platform::DbError from the database implementation).
class GoodsCatalogue {
public:
    virtual ~GoodsCatalogue() = default;
    // Goods (not groups) with this code.
    virtual std::vector<CatalogueRecord> GoodsById(qint64 id) = 0;
    // `count` records from `skip` of the goods found through a barcode, one record per barcode row.
    // The code is compared without its leading zeros.
    virtual std::vector<CatalogueRecord> GoodsByBarcode(const QString& code, BarcodeMatch match, int skip,
                                                        int count) = 0;
    // Up to `count` of those goods in no particular order: enough to tell none, one and several
    // apart without ordering every match.
    virtual std::vector<CatalogueRecord> SomeGoodsByBarcode(const QString& code, BarcodeMatch match,
                                                            int count) = 0;
    // The barcodes of a good, as stored.
    virtual std::vector<QString> BarcodesOf(int id) = 0;
    // Whether the two digits are a weight-barcode prefix.
    virtual bool IsWeightPrefix(int prefix) = 0;
    // Unmarked weight goods whose barcode is a number of at most five digits within the bounds.
    virtual std::vector<CatalogueRecord> WeightGoods(int lower, int upper) = 0;
};

} // namespace orkal::db
