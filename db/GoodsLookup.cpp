/*
 * Answers the sales screen's catalogue lookups on the main connection set. Each lookup picks one
 * of the queries held in Statements, binds its parameters, and ReadRecords turns each row into a
 * CatalogueRecord through ReadRecord, inside Guarded on the main set. Barcode lookups first strip
 * the code's leading zeros and check that the barcode column can hold it, so such a code never
 * reaches the database. The SQL strips the stored barcodes the same way, so both sides are
 * compared without zeros. The queries get their SQL once, when the catalogue is built, and every
 * later call reuses them.
 */
#include "db/GoodsLookup.h"

#include "db/StatementAccess.h"
#include "platform/CodePage1251.h"

#include <limits>

namespace orkal::db {

using platform::DbError;
using platform::FbQuery;

namespace {

// The most characters a stored barcode may hold; FitsBarcodeColumn rejects longer codes before any
// query runs.
constexpr int kBarcodeWidth = 32;

// The columns every lookup reads, so ReadRecord can take the same fields from each statement;
// FRACTIONAL_ALLOW folds the two accepted forms of the weight flag into 1 or 0, and a null mark
// type reads as 0.
constexpr const char* kRecordColumns =
    "SELECT GOODS.GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_W, "
    "CASE WHEN UPPER(GOOD_W)='ДА' OR GOOD_W='1' THEN 1 ELSE 0 END AS FRACTIONAL_ALLOW, GOOD_TYPE, "
    "GOOD_NALOG, GOOD_EDIZM, GOOD_EDIZM_FFD, GOOD_COUNTRY_CODE, COALESCE(GOOD_MARKTYPE,0) AS GOOD_MARKTYPE, "
    "GOOD_PACKCOUNT";

const QString kById =
    QString(kRecordColumns) +
    " FROM GOODS WHERE GOODS.GOOD_ID = ? AND GOOD_ISGOOD = 1 ORDER BY GOOD_NAME COLLATE PXW_CYRL";

// Both sides are compared without leading zeros: the bound code was stripped by
// WithoutLeadingZeros, the stored one is stripped by TRIM.
constexpr const char* kExactCondition = "TRIM(LEADING '0' FROM GOOD_BARCODE) = ?";
constexpr const char* kPrefixCondition = "TRIM(LEADING '0' FROM GOOD_BARCODE) STARTING WITH ?";
// The exact match, limited to goods whose mark type is set and nonzero.
constexpr const char* kMarkedCondition =
    "TRIM(LEADING '0' FROM GOOD_BARCODE) = ? AND (NOT (COALESCE(GOOD_MARKTYPE,0) = 0))";

// Pages in name order; or, for telling none, one and several apart, the first rows the index gives.
QString BarcodeStatement(const char* condition, bool ordered) {
    // Firebird's ROWS m TO n is 1-based and inclusive, so the ordered form takes skip + 1 and skip
    // + count; the unordered form binds only a count. GOODS.GOOD_ID breaks ties between equal
    // names, so pages neither overlap nor skip rows.
    return QString(kRecordColumns) +
           ", GOOD_BARCODE FROM GOODS JOIN GOODS_BARCODE ON GOODS.GOOD_ID = GOODS_BARCODE.GOOD_ID WHERE " +
           condition +
           (ordered ? " ORDER BY GOOD_NAME COLLATE PXW_CYRL, GOODS.GOOD_ID ROWS ? TO ?" : " ROWS ?");
}

constexpr const char* kBarcodesOf = "SELECT GOOD_BARCODE FROM GOODS_BARCODE WHERE GOOD_ID = ?";

constexpr const char* kWeightPrefix = "SELECT PREF FROM BARCODE_WEIGHT_PREFIX WHERE PREF = ?";

// Weight goods with no mark type whose barcode is an all-digit code under six characters long and
// whose value lies between the two bound numbers, inclusive.
const QString kWeightGoods =
    QString(kRecordColumns) +
    ", GOOD_BARCODE FROM GOODS JOIN GOODS_BARCODE ON GOODS.GOOD_ID = GOODS_BARCODE.GOOD_ID "
    "WHERE ((UPPER(GOOD_W)='ДА' OR GOOD_W='1') AND (COALESCE(GOOD_MARKTYPE,0)=0)) "
    "AND (CHAR_LENGTH(TRIM(GOOD_BARCODE)) < 6) AND (TRIM(GOOD_BARCODE) SIMILAR TO '[[:DIGIT:]]*') "
    "AND (CAST(GOOD_BARCODE AS INTEGER) BETWEEN ? AND ?) ORDER BY GOOD_NAME COLLATE PXW_CYRL";

CatalogueRecord ReadRecord(const FbQuery& q, bool withBarcode) {
    CatalogueRecord r;
    r.id = q.Field("GOOD_ID").AsInt();
    r.name = q.Field("GOOD_NAME").AsString();
    r.price = q.Field("GOOD_PRICE").AsString();
    r.weightFlag = q.Field("GOOD_W").AsString();
    r.fractional = q.Field("FRACTIONAL_ALLOW").AsInt() == 1;
    r.paymentKind = q.Field("GOOD_TYPE").AsString();
    r.tax = q.Field("GOOD_NALOG").AsString();
    r.unitText = q.Field("GOOD_EDIZM").AsString();
    // A null unit reads as -1 and a null pack count as 0.
    r.unit = q.Field("GOOD_EDIZM_FFD").IsNull() ? -1 : q.Field("GOOD_EDIZM_FFD").AsInt();
    r.country = q.Field("GOOD_COUNTRY_CODE").AsString();
    r.markType = q.Field("GOOD_MARKTYPE").AsInt();
    r.packCount = q.Field("GOOD_PACKCOUNT").IsNull() ? 0 : q.Field("GOOD_PACKCOUNT").AsInt();
    // Only the barcode statements select GOOD_BARCODE; byId does not, so it must be read with
    // withBarcode false.
    if (withBarcode)
        r.barcode = q.Field("GOOD_BARCODE").AsString();
    return r;
}

} // namespace

bool FitsBarcodeColumn(const QString& code) {
    // Example: a 33-character code, or one holding a character with no CP1251 form, fails and is
    // not looked up.
    return code.size() <= kBarcodeWidth && platform::ToCp1251(code).has_value();
}

QString WithoutLeadingZeros(const QString& code) {
    qsizetype zeros = 0;
    // Stops at the first non-zero character: "00460" gives "460", and "000" gives an empty string,
    // which the barcode lookups turn into no result.
    while (zeros < code.size() && code[zeros] == u'0')
        ++zeros;
    return code.mid(zeros);
}

struct DatabaseCatalogue::Statements {
    // Each FbQuery is bound to the main database and given its SQL once here, so a lookup only
    // binds and executes.
    explicit Statements(platform::FbDatabase& db)
        : byId(db), barcodeExact(db), barcodePrefix(db), barcodeMarked(db), someExact(db), somePrefix(db),
          someMarked(db), barcodesOf(db), weightPrefix(db), weightGoods(db) {
        byId.SetSql(kById);
        barcodeExact.SetSql(BarcodeStatement(kExactCondition, true));
        barcodePrefix.SetSql(BarcodeStatement(kPrefixCondition, true));
        barcodeMarked.SetSql(BarcodeStatement(kMarkedCondition, true));
        someExact.SetSql(BarcodeStatement(kExactCondition, false));
        somePrefix.SetSql(BarcodeStatement(kPrefixCondition, false));
        someMarked.SetSql(BarcodeStatement(kMarkedCondition, false));
        barcodesOf.SetSql(kBarcodesOf);
        weightPrefix.SetSql(kWeightPrefix);
        weightGoods.SetSql(kWeightGoods);
    }
    // Marked serves any match other than Exact and Prefix; Unordered picks its statements by the
    // same rule.
    FbQuery& Ordered(BarcodeMatch match) {
        return match == BarcodeMatch::Exact    ? barcodeExact
               : match == BarcodeMatch::Prefix ? barcodePrefix
                                               : barcodeMarked;
    }
    FbQuery& Unordered(BarcodeMatch match) {
        return match == BarcodeMatch::Exact    ? someExact
               : match == BarcodeMatch::Prefix ? somePrefix
                                               : someMarked;
    }
    FbQuery byId, barcodeExact, barcodePrefix, barcodeMarked, someExact, somePrefix, someMarked, barcodesOf,
        weightPrefix, weightGoods;
};

DatabaseCatalogue::DatabaseCatalogue(ConnectionSet& main)
    : m_main(main), m_statements(std::make_unique<Statements>(main.database)) {}

DatabaseCatalogue::~DatabaseCatalogue() = default;

namespace {

std::vector<CatalogueRecord> ReadRecords(ConnectionSet& set, FbQuery& q,
                                         const std::vector<platform::DbParam>& params, bool withBarcode) {
    return Guarded(set, q, [&](FbQuery& query) {
        std::vector<CatalogueRecord> rows;
        for (query.Open(params); !query.Eof(); query.Next())
            rows.push_back(ReadRecord(query, withBarcode));
        return rows;
    });
}

} // namespace

std::vector<CatalogueRecord> DatabaseCatalogue::GoodsById(qint64 id) {
    // The bound parameter is an int, so an id outside the int range returns empty instead of being
    // narrowed.
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
        return {};
    return ReadRecords(m_main, m_statements->byId, {int(id)}, false);
}

std::vector<CatalogueRecord> DatabaseCatalogue::GoodsByBarcode(const QString& code, BarcodeMatch match,
                                                               int skip, int count) {
    const QString stripped = WithoutLeadingZeros(code);
    if (count <= 0 || skip < 0 || stripped.isEmpty() || !FitsBarcodeColumn(stripped))
        return {};
    // Example: skip 20 and count 10 bind rows 21 to 30 of the name order. A non-positive count or
    // a negative skip returns empty.
    return ReadRecords(m_main, m_statements->Ordered(match), {stripped, skip + 1, skip + count}, true);
}

std::vector<CatalogueRecord> DatabaseCatalogue::SomeGoodsByBarcode(const QString& code, BarcodeMatch match,
                                                                   int count) {
    const QString stripped = WithoutLeadingZeros(code);
    if (count <= 0 || stripped.isEmpty() || !FitsBarcodeColumn(stripped))
        return {};
    // Only the count is bound. Asking for two rows, for example, is enough to tell none, one and
    // several apart.
    return ReadRecords(m_main, m_statements->Unordered(match), {stripped, count}, true);
}

std::vector<QString> DatabaseCatalogue::BarcodesOf(int id) {
    return Guarded(m_main, m_statements->barcodesOf, [&](FbQuery& q) {
        std::vector<QString> codes;
        for (q.Open({id}); !q.Eof(); q.Next())
            codes.push_back(q.Field("GOOD_BARCODE").AsString());
        return codes;
    });
}

bool DatabaseCatalogue::IsWeightPrefix(int prefix) {
    return Guarded(m_main, m_statements->weightPrefix, [&](FbQuery& q) {
        // Only whether a row exists matters; the prefix is compared as bound, with no zeros
        // stripped.
        q.Open({prefix});
        return !q.Eof();
    });
}

std::vector<CatalogueRecord> DatabaseCatalogue::WeightGoods(int lower, int upper) {
    // The bounds go straight to BETWEEN, which is inclusive, so a lower bound above the upper one
    // matches nothing.
    return ReadRecords(m_main, m_statements->weightGoods, {lower, upper}, true);
}

} // namespace orkal::db
