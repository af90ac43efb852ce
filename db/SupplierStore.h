#pragma once

#include "db/ConnectionSet.h"
#include "platform/firebird/DbError.h"

#include <QString>
#include <optional>
#include <vector>

namespace orkal::db {

// A row of SUPPLIERS: suppliers of goods receipts and buyers named on receipts.
struct SupplierRecord {
    int id = 0;
    QString nameFull, nameShort, inn, contacts, person;
    bool active = true;    // SU_WORK = 1
    bool supplier = false; // SU_SUPPLIER = 1; null and 0 are both "not a supplier"
    bool buyer = false;    // SU_BUYER = 1
    // The name the list shows: the full or the short one as asked, the other one when that is empty.
    QString shownName;
};

// Widths of the SUPPLIERS columns the editor writes.
namespace supplier {
inline constexpr int kNameFullWidth = 250;
inline constexpr int kNameShortWidth = 100;
inline constexpr int kInnWidth = 12;
inline constexpr int kContactsWidth = 250;
inline constexpr int kPersonWidth = 100;
} // namespace supplier

struct SupplierFilter {
    // Both roles off lists the counterparties with neither role.
    bool suppliers = false;
    bool buyers = false;
    bool activeOnly = false;
    bool fullNames = true;
    QString name; // found anywhere in the shown name, case aside, "%" and "_" as typed
    QString inn;  // found anywhere in the taxpayer number
};

// By shown name in Cyrillic order. Throws platform::DbError after rolling back (retaining).
std::vector<SupplierRecord> ListSuppliers(ConnectionSet& set, const SupplierFilter& filter);
std::optional<SupplierRecord> ReadSupplier(ConnectionSet& set, int id);

// Which part of adding a counterparty failed.
class SupplierWriteError : public platform::DbError {
public:
    enum Step { Procedure, Roles };
    SupplierWriteError(Step step, const QString& message) : platform::DbError(message), m_step(step) {}
    Step FailedStep() const { return m_step; }

private:
    Step m_step;
};

// Adds a counterparty through SUPPLIERS_EDIT and sets its roles, in one transaction, committed
// retaining; returns its SU_ID. Texts are stored as given. On failure everything is rolled back
// (retaining) and SupplierWriteError says which part failed.
int AddSupplier(ConnectionSet& set, const SupplierRecord& record);
// Changes the row record.id: names, number, contacts, person, activity and roles. Throws
// platform::DbError after rolling back (retaining).
void ChangeSupplier(ConnectionSet& set, const SupplierRecord& record);
// Whether stock portions of warehouse documents name this counterparty.
bool SupplierIsUsed(ConnectionSet& set, int id);
// Deletes the row unless documents name it; false when they do and the row is kept. Throws
// platform::DbError after rolling back (retaining).
bool DeleteSupplier(ConnectionSet& set, int id);

} // namespace orkal::db
