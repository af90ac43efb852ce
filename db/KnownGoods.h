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
// Fingerprints are 64-bit; equal ones are taken for equal values.
class KnownGoods {
public:
    // `columns`: the GOODS columns a load's update writes, in the order of its values.
    KnownGoods(platform::FbDatabase& db, const QStringList& columns);

    KnownGood Find(int id) const;
    // True when the row of `id` holds exactly these values (in the columns' order) as they would be
    // bound; false for an unknown code or a code an older database holds twice.
    bool RowHolds(int id, const std::vector<platform::DbParam>& values) const;
    void StoreRow(int id, bool isGroup, std::optional<int> parentGroup,
                  const std::vector<platform::DbParam>& values);
    void ClearGoods();

    bool HasBarcodes(int id) const;
    // True when the good's barcodes are exactly these, each with this coefficient.
    bool BarcodesAre(int id, const std::vector<QString>& barcodes,
                     const std::optional<QString>& coefficient) const;
    void SetBarcodes(int id, const std::vector<QString>& barcodes, const std::optional<QString>& coefficient);
    void AddBarcode(int id, const QString& barcode, const std::optional<QString>& coefficient);
    void ClearBarcodes();

private:
    struct Row {
        KnownGood good;
        quint64 print = 0;
        bool printKnown = false;
    };
    struct BarcodeSet {
        quint64 print = 0; // a sum, so the order of the barcodes does not matter
        int count = 0;
    };
    QHash<int, Row> m_rows;
    QHash<int, BarcodeSet> m_barcodes;
};

} // namespace orkal::db
