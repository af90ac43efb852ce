#include "db/SchemaExtras.h"

#include "db/NameSearchKey.h"
#include "db/SchemaProbe.h"
#include "db/StatementAccess.h"

namespace orkal::db {

using platform::DbError;

namespace {

struct IndexDef {
    const char* name;
    const char* table;
    const char* sql;
};

const IndexDef kIndexes[] = {
    // Barcode lookups compare the stored code without its leading zeros, exactly so.
    {index::kBarcodeTrimmed, "GOODS_BARCODE",
     "CREATE INDEX IDX_GOODS_BARCODE_TRIMMED ON GOODS_BARCODE COMPUTED BY (TRIM(LEADING '0' FROM "
     "GOOD_BARCODE))"},
    {"IDX_GOODS_BARCODE_GOOD", "GOODS_BARCODE",
     "CREATE INDEX IDX_GOODS_BARCODE_GOOD ON GOODS_BARCODE (GOOD_ID)"},
    // The begins-with name search.
    {index::kNameUpper, "GOODS", "CREATE INDEX IDX_GOODS_NAME_UPPER ON GOODS COMPUTED BY (UPPER(GOOD_NAME))"},
    {"IDX_GOODS_PARENTGROUP", "GOODS", "CREATE INDEX IDX_GOODS_PARENTGROUP ON GOODS (GOOD_PARENTGROUP)"},
    // The group tree reads the few groups among a million goods. A plain index on GOOD_ISGOOD
    // would also join every group filter of goods (and make it slow); this key is set for groups
    // only, and only the tree's statement names it.
    {index::kGroupEntries, "GOODS",
     "CREATE INDEX IDX_GOODS_GROUP_ENTRIES ON GOODS COMPUTED BY (IIF(GOOD_ISGOOD = 0, 1, NULL))"},
    {"IDX_DD_DOC_ID", "DOCUMENTS_DETAIL", "CREATE INDEX IDX_DD_DOC_ID ON DOCUMENTS_DETAIL (DD_DOC_ID)"},
    {"IDX_DD_GOOD_ID", "DOCUMENTS_DETAIL", "CREATE INDEX IDX_DD_GOOD_ID ON DOCUMENTS_DETAIL (DD_GOOD_ID)"},
    {"IDX_DOCUMENTS_TYPE_DATE", "DOCUMENTS",
     "CREATE INDEX IDX_DOCUMENTS_TYPE_DATE ON DOCUMENTS (DOC_TYPE, DOC_DATE_D)"},
    // Finding a receipt by its fiscal sign, and a printed receipt before recording it again.
    {"IDX_DOCUMENTS_FPD", "DOCUMENTS", "CREATE INDEX IDX_DOCUMENTS_FPD ON DOCUMENTS (DOC_FPD)"},
    {"IDX_COUNTRIES_CODE", "COUNTRIES", "CREATE INDEX IDX_COUNTRIES_CODE ON COUNTRIES (COUNTRY_CODE)"},
};

// Indexes an earlier version added that cost more than they give. The exact barcode: a lookup of
// a barcode as stored narrows by the trimmed code first, and every barcode written paid for it.
const char* const kRetiredIndexes[] = {index::kBarcodeExactRetired};

struct Widening {
    const char* table;
    const char* column;
    int length;
};

const Widening kWidenings[] = {
    {"USERS", "USER_PASSWORD", 200},            // salted password hashes
    {"DOCUMENTS_DETAIL", "DD_SERIAL_GTIN", 20}, // serials of up to 20 characters, as the line writer passes
    {"GOODS_TEMP", "G_COUNTRY", 100},           // country names longer than 32 characters
};

constexpr int kVarchar = 37;

} // namespace

QStringList EnsureSchemaExtras(ConnectionSet& main) {
    QStringList done;
    SchemaProbe probe(StatementAccess::Query(main));
    auto run = [&](const QString& what, const QString& sql) {
        if (ExecuteAndCommit(main, {sql}))
            done << what;
    };
    for (const Widening& w : kWidenings) {
        SchemaProbe::ColumnType type;
        try {
            type = probe.TypeOf(w.table, w.column);
        } catch (const DbError&) {
            continue;
        }
        if (type.fieldType == kVarchar && type.length < w.length)
            run(QString("%1.%2").arg(w.table, w.column),
                QString("ALTER TABLE %1 ALTER %2 TYPE VARCHAR(%3)").arg(w.table, w.column).arg(w.length));
    }
    for (const IndexDef& i : kIndexes) {
        try {
            if (probe.IndexExists(i.name) || !probe.TableExists(i.table))
                continue;
        } catch (const DbError&) {
            continue;
        }
        run(i.name, i.sql);
    }
    for (const char* name : kRetiredIndexes) {
        try {
            if (!probe.IndexExists(name))
                continue;
        } catch (const DbError&) {
            continue;
        }
        // Another till still using the table may refuse it; the next start tries again.
        run(QString("-%1").arg(name), QString("DROP INDEX %1").arg(name));
    }
    if (EnsureNameSearchKey(main))
        done << kNameKeyTable;
    main.database.Commit();
    return done;
}

} // namespace orkal::db
