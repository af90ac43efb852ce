#pragma once

#include "db/ConnectionSet.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace orkal::db {

// What the catalogue editor reads and writes. Every reader and writer runs on the set it is given
// (the main one in the program), binds outside input as parameters, commits (retaining) what it
// writes and on a database failure rolls back (retaining) and throws platform::DbError, unless a
// function says otherwise.

// A good as the catalogue grid and the good editor show it.
struct GoodListRow {
    int id = 0;
    QString name;
    QString price;
    QString weightFlag;  // GOOD_W as stored
    QString kind;        // GOOD_TYPE
    int unit = -1;       // GOOD_EDIZM_FFD; -1 for NULL
    QString unitText;    // GOOD_EDIZM
    QString unitShown;   // GOOD_EDIZM for a valid unit number, empty otherwise
    QString vat;         // GOOD_NALOG as stored
    int parentGroup = 0; // GOOD_PARENTGROUP
    QString countryCode; // GOOD_COUNTRY_CODE
    QString countryName; // from COUNTRIES
    int markType = 0;    // GOOD_MARKTYPE, 0 for NULL
    int packCount = 0;   // GOOD_PACKCOUNT, 0 for NULL
};

// The grid's rows of these goods, in the order given; identifiers without a good are left out.
std::vector<GoodListRow> ReadGoodListRows(ConnectionSet& set, const std::vector<int>& ids);
std::optional<GoodListRow> ReadGoodListRow(ConnectionSet& set, int id);

// A good's barcodes in the order the editor lists them.
std::vector<QString> ReadGoodBarcodes(ConnectionSet& set, int id);

// The good (other than `exceptId`) that already carries exactly this barcode.
struct BarcodeOwner {
    int id = 0;
    QString name;
};
std::optional<BarcodeOwner> FindBarcodeOwner(ConnectionSet& set, const QString& barcode, int exceptId);

// The code a new good is offered: the highest code in use plus one.
int NextGoodId(ConnectionSet& set);
// The same through MAX_GOOD_ID_PROC, as a new group takes it.
int NextGroupIdFromProcedure(ConnectionSet& set);

// The values the editor writes for a good; texts as they are stored.
struct GoodFields {
    int id = 0;
    QString name, price, weightFlag, kind, unitText;
    int unit = 0;
    QString vat;
    int parentGroup = 0;
    std::optional<QString> countryCode;
    int markType = 0;
    std::optional<int> packCount;
};

enum class GoodWriteResult {
    Saved,
    GoodFailed,          // the good's row was not written (its code taken, the server failed …)
    ClearBarcodesFailed, // the old barcodes could not be removed
    BarcodesFailed,      // a barcode could not be written
};

// Writes the good (a new row, or the row of its code) and replaces its barcodes in one
// transaction: on any failure nothing is changed. Barcodes are passed as they are to be stored.
GoodWriteResult SaveGood(ConnectionSet& set, const GoodFields& good, bool isNew,
                         const std::vector<QString>& barcodes);

// Deletes a good and its barcodes through GOODS_IO_PROC; false after a failure (rolled back).
bool DeleteGood(ConnectionSet& set, int id);

// Groups.
struct GroupRow {
    int id = 0;
    QString name;
    int parent = 0;
};
std::optional<GroupRow> ReadGroup(ConnectionSet& set, int id);
// Adds (isNew) or changes a group through GOODS_IO_PROC; false after a failure (rolled back).
bool SaveGroup(ConnectionSet& set, const GroupRow& group, bool isNew);
// Whether any good or group sits directly in the group.
bool GroupHasEntries(ConnectionSet& set, int id);
// Deletes an entry through GOOD_DELETE; false after a failure.
bool DeleteEntry(ConnectionSet& set, int id);
// Puts a good or a group into another group (0 = top level) through PARENTGROUP_CHANGE_PROC;
// false after a failure.
bool MoveEntry(ConnectionSet& set, int id, int newParent);
// Puts a group into another one, refusing its own subtree (which would cut it off the tree).
enum class GroupMove { Moved, IntoOwnSubtree, Failed };
GroupMove MoveGroup(ConnectionSet& set, int group, int newParent);
// The group and every group below it, the group first.
std::vector<int> GroupSubtree(ConnectionSet& set, int id);

// Values set on every good of a group and its subgroups; empty optionals are left alone.
struct GroupWideChange {
    std::optional<QString> kind;
    std::optional<int> markType;
    std::optional<int> vat;
    std::optional<std::pair<QString, int>> unit; // text and number
    bool IsEmpty() const { return !kind && !markType && !vat && !unit; }
};
// Applies the change to the goods of the group and its subgroups in one transaction, telling
// progress as (goods done, goods in all) after each block of goods. Returns the number of goods
// changed. On a failure nothing is changed and DbError is thrown.
int ApplyGroupWideChange(ConnectionSet& set, int group, const GroupWideChange& change,
                         const std::function<void(int done, int total)>& progress = {});

// Weight-barcode prefixes in ascending order.
std::vector<int> ReadWeightPrefixes(ConnectionSet& set);
enum class PrefixWriteResult { Saved, ClearFailed, WriteFailed };
// Replaces every prefix by these in one transaction.
PrefixWriteResult SaveWeightPrefixes(ConnectionSet& set, const std::vector<int>& prefixes);

// Mark types the editor offers: the shop's chosen ones (MARKTYPEUSED) in their order; empty when
// the shop chose none.
struct MarkTypeRow {
    int code = 0;
    QString name;
};
std::vector<MarkTypeRow> ReadUsedMarkTypes(ConnectionSet& set);

// Country name of a code; empty when there is none.
QString CountryName(ConnectionSet& set, const QString& code);

} // namespace orkal::db
