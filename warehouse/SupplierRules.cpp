/*
 * Holds the rules for saving a counterparty, with no dependence on any window. A single table of
 * the record's text fields drives both trimming and checking, so every field listed there is
 * trimmed and checked against its column width by the same loop.
 */
#include "warehouse/SupplierRules.h"

#include "db/StoredText.h"

namespace orkal::warehouse {

namespace {

struct Field {
    const char* label;
    QString db::SupplierRecord::*value;
    int width;
};

// After the name, role and number checks, problems are reported in this table's order, and a field
// added here is trimmed and checked with no further code.
const Field kFields[] = {
    {"Полное название", &db::SupplierRecord::nameFull, db::supplier::kNameFullWidth},
    {"Сокращенное название", &db::SupplierRecord::nameShort, db::supplier::kNameShortWidth},
    {"ИНН", &db::SupplierRecord::inn, db::supplier::kInnWidth},
    {"Контакты", &db::SupplierRecord::contacts, db::supplier::kContactsWidth},
    {"Контактное лицо", &db::SupplierRecord::person, db::supplier::kPersonWidth},
};

} // namespace

QString DeleteSupplierQuestion(const QString& shownName) {
    return "Удалить контрагента " + shownName + " ?";
}

db::SupplierRecord TrimmedSupplier(const db::SupplierRecord& typed) {
    db::SupplierRecord r = typed;
    for (const Field& f : kFields)
        r.*f.value = (r.*f.value).trimmed();
    return r;
}

QString CheckSupplier(const db::SupplierRecord& r) {
    if (r.nameFull.isEmpty() && r.nameShort.isEmpty())
        return kSupplierNameMissing;
    if (!r.supplier && !r.buyer)
        return kSupplierRoleMissing;
    if (!db::IsDigitsOfLength(r.inn, {10, 12}))
        return kSupplierInnRefused;
    // Only the first problem found is returned, so the user sees one message at a time.
    for (const Field& f : kFields)
        if (QString problem = db::StoredTextProblem(f.label, r.*f.value, f.width); !problem.isEmpty())
            return problem;
    return {};
}

db::SupplierFilter FilterShowing(db::SupplierFilter filter, const db::SupplierRecord& saved) {
    // Role flags are only ever turned on. Example: a list showing only suppliers, plus a saved
    // buyer, ends with both roles shown.
    filter.suppliers = filter.suppliers || saved.supplier;
    filter.buyers = filter.buyers || saved.buyer;
    if (!saved.active)
        filter.activeOnly = false;
    return filter;
}

} // namespace orkal::warehouse
