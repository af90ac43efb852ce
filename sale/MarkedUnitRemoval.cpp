#include "sale/MarkedUnitRemoval.h"

#include "marking/FormatMarkCode.h"
#include "marking/MarkCodeParts.h"
#include "marking/MarkTypes.h"
#include "shared/Money.h"

namespace orkal::sale {

using shared::Units;

namespace {

constexpr Units kOne = shared::kUnitsPerOne;

// Blanks and control characters at either end go, as a scanner's prefix or suffix may bring them.
QString TrimmedScan(const QString& scan) {
    qsizetype first = 0, last = scan.size();
    while (first < last && scan[first].unicode() <= 0x20)
        ++first;
    while (last > first && scan[last - 1].unicode() <= 0x20)
        --last;
    return scan.mid(first, last - first);
}

bool ByAmount(const QString& unit) {
    return unit == QLatin1String("11") || unit == QLatin1String("41");
}

} // namespace

MarkedUnitRemoval::MarkedUnitRemoval(ReceiptModel& receipt, MarkedUnits& units, int markType,
                                     const QString& goodId, int unitRows)
    : m_receipt(receipt), m_units(units), m_markType(markType), m_goodId(goodId), m_count(unitRows) {}

QString MarkedUnitRemoval::FormatError(int markType) {
    return "Считанный штрихкод не соответствует\r\nформату для типа маркировки\r\n'" +
           QString::fromUtf8(marking::MarkTypeDisplayName(markType)) + "'";
}

int MarkedUnitRemoval::PositionRow() const {
    return m_receipt.FindPositionRow(m_goodId);
}

std::optional<QString> MarkedUnitRemoval::LoweredQuantity(int row, const MarkedUnitRow& unit) const {
    const Units numerator = shared::UnitsOrZero(unit.numerator);
    if (numerator < 0)
        return std::nullopt;
    const Units quantity = shared::UnitsOrZero(m_receipt.Cell(row, kColQuantity));
    if (ByAmount(unit.unit))
        return shared::FormatFixed(quantity - shared::UnitsOrZero(unit.measured), 3);
    // A unit sold as a part of its pack added its numerator, a whole pack one piece.
    const Units pieces = numerator > 0 ? numerator : kOne;
    return QuantityDisplayText(m_receipt.Cell(row, kColKind).trimmed(), quantity - pieces);
}

MarkedUnitRemoval::Result MarkedUnitRemoval::TakeOut(const QString& scan) {
    const marking::MarkFormatValues formatted =
        marking::FormatScannedMarkCode(TrimmedScan(scan).toUtf8().toStdString(), m_markType);
    const auto parts = formatted.MarkFormatFailed == 0
                           ? marking::CutMarkCode(m_markType, formatted.FormattedMarkCode)
                           : std::nullopt;
    if (!parts)
        return {Outcome::Refused, FormatError(m_markType)};
    const QString gtin = QString::fromStdString(parts->ScannedGTIN).rightJustified(14, u'0');
    const QString serial = QString::fromStdString(parts->ScannedSerial);

    // The same comparison as the duplicate check at entry: letter case does not tell units apart.
    const std::optional<std::size_t> index = m_units.FindUnit(gtin, serial, m_goodId);
    if (!index)
        return {Outcome::Refused, kSerialAbsent};

    const int row = PositionRow();
    if (row > 0) {
        const auto quantity = LoweredQuantity(row, m_units.Rows()[*index]);
        if (!quantity)
            return {Outcome::Refused, kBadNumerator};
        m_receipt.SetCell(row, kColQuantity, *quantity);
    }
    m_units.Empty(*index);
    --m_count;
    if (m_count == 0) {
        // The removal recalculates the rest; a position at quantity 0 is never recalculated, so a
        // sum discount on it cannot raise a warning on its way out.
        if (row > 0)
            m_receipt.RemovePosition(row);
        return {Outcome::PositionDeleted, {}};
    }
    m_receipt.RecalculateReceipt();
    if (m_count < 0)
        return {Outcome::BadCount, kBadCount};
    return {Outcome::UnitRemoved, {}};
}

} // namespace orkal::sale
