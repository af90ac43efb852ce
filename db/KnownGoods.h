#pragma once

#include "platform/firebird/DbValue.h"
#include "platform/firebird/FbDatabase.h"

#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

namespace orkal::db {

struct KnownGood {
    bool found = false;
    bool isGroup = false;
    std::optional<int> parentGroup;
};

// What a goods load knows of the catalogue, read once in its transaction and kept up to date by the
// load itself: the codes with their groups, and fingerprints of what each row holds in the columns
// the load writes and of each good's barcodes. A line whose values are already there is not written
// again, so loading a shop's whole catalogue once more writes only what changed and leaves no old
// row versions behind for the next reader to clean up.
//
// Fingerprints are 64-bit; equal ones are taken for equal values. A load makes each line's once.
class KnownGoods {
public:
    // A good's barcodes, each with the coefficient: a sum of their prints, so order does not matter.
    struct BarcodeSet {
        quint64 print = 0;
        int count = 0;
    };
    // Values as they would be bound, in the columns' order.
    static quint64 RowPrint(const std::vector<platform::DbParam>& values);
    static BarcodeSet BarcodeSetOf(const std::vector<QString>& barcodes,
                                   const std::optional<QString>& coefficient);

    // `columns`: the GOODS columns a load's update writes, in the order of its values.
    KnownGoods(platform::FbDatabase& db, const QStringList& columns);

    KnownGood Find(int id) const;
    // True when the row of `id` holds exactly the values of this print; false for an unknown code
    // or a code an older database holds twice.
    bool RowHolds(int id, quint64 rowPrint) const;
    void StoreRow(int id, bool isGroup, std::optional<int> parentGroup, quint64 rowPrint);
    void ClearGoods();

    bool HasBarcodes(int id) const;
    bool BarcodesAre(int id, const BarcodeSet& barcodes) const;
    void SetBarcodes(int id, const BarcodeSet& barcodes);
    void AddBarcode(int id, const QString& barcode, const std::optional<QString>& coefficient);
    void ClearBarcodes();

private:
    struct Row {
        KnownGood good;
        quint64 print = 0;
        bool printKnown = false;
    };
    QHash<int, Row> m_rows;
    QHash<int, BarcodeSet> m_barcodes;
};

} // namespace orkal::db
