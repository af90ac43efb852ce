#pragma once

#include "sale/MarkedUnits.h"
#include "sale/ReceiptModel.h"

#include <QString>
#include <optional>

namespace orkal::sale {

// The quantity of a marked position only goes down, one unit at a time: the cashier scans the
// pack to take out, its unit leaves the receipt's marked units and the position's quantity drops
// by what the unit had added. The last unit takes the whole position with it.
class MarkedUnitRemoval {
public:
    static constexpr const char* kSerialAbsent = "Такой серийный номер в чеке отсутствует.";
    static constexpr const char* kBadNumerator = "В работе программы произошел сбой:\r\n"
                                                 "некорректное значение реквизита\r\n"
                                                 "'дробное количество маркированного товара'.";
    static constexpr const char* kBadCount = "В работе программы произошел сбой:\r\n"
                                             "'некорректное количество маркированного товара'.";

    enum class Outcome {
        Refused,         // an error to show; nothing changed, the next scan may follow
        UnitRemoved,     // one unit less, the position stays
        PositionDeleted, // the last unit went and the position with it
        BadCount,        // the unit went but the count fell below zero: an error to show
    };
    struct Result {
        Outcome outcome = Outcome::Refused;
        QString error;
    };

    // `unitRows` is the number of the good's units the dialog opened with.
    MarkedUnitRemoval(ReceiptModel& receipt, MarkedUnits& units, int markType, const QString& goodId,
                      int unitRows);

    // One scan as the scan keys collected it.
    Result TakeOut(const QString& scan);

    // The units the dialog shows as left in the receipt.
    int Count() const { return m_count; }

    // The refusal of a scan that is not a code of the mark type.
    static QString FormatError(int markType);

private:
    // The receipt's row of the unit's good, 0 when it has none.
    int PositionRow() const;
    // The position's quantity less what the unit added; nothing when the unit's part is broken.
    std::optional<QString> LoweredQuantity(int row, const MarkedUnitRow& unit) const;

    ReceiptModel& m_receipt;
    MarkedUnits& m_units;
    int m_markType;
    QString m_goodId;
    int m_count;
};

} // namespace orkal::sale
