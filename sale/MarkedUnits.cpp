/*
 * Keeps the receipt's marked units in a vector whose indices never shift. A unit that is taken out
 * or released is overwritten with an emptied row rather than erased, and every query filters rows
 * through IsLive. Append pads the GTIN, and FindUnit pads its argument the same way, so the two
 * always compare fourteen-character codes. SummaryOf turns a good's live rows into the piece count
 * and weight sum that the quantity checks compare with the position.
 */
#include "sale/MarkedUnits.h"

#include "shared/Money.h"

#include <algorithm>

namespace orkal::sale {

bool MarkedUnits::IsLive(const MarkedUnitRow& row) {
    // An emptied row has an empty good id, so it is never live; a good id of "0" counts as none
    // too.
    const QString id = row.goodId.trimmed();
    return !id.isEmpty() && id != QLatin1String("0");
}

void MarkedUnits::Append(MarkedUnitRow row) {
    // A 13-character GTIN gains one leading "0"; GTINs of fourteen or more characters are stored
    // as they are.
    if (row.gtin.size() < 14)
        row.gtin = row.gtin.rightJustified(14, QLatin1Char('0'));
    m_rows.push_back(std::move(row));
}

void MarkedUnits::Empty(std::size_t index) {
    if (index >= m_rows.size())
        return;
    MarkedUnitRow emptied; // every column, the defaults of a new unit too
    emptied.numerator.clear();
    emptied.denominator.clear();
    emptied.unit.clear();
    // The slot stays occupied, so an index held by a caller, such as one returned by FindUnit,
    // still names the same unit.
    m_rows[index] = emptied;
}

void MarkedUnits::ReleaseGood(const QString& goodId) {
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (IsLive(m_rows[i]) && m_rows[i].goodId == goodId)
            Empty(i);
}

void MarkedUnits::Clear() {
    m_rows.clear();
}

std::vector<MarkedUnitRow> MarkedUnits::Live() const {
    std::vector<MarkedUnitRow> live;
    std::copy_if(m_rows.begin(), m_rows.end(), std::back_inserter(live), IsLive);
    return live;
}

bool MarkedUnits::Contains(const QString& markCode) const {
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [&](const MarkedUnitRow& r) { return IsLive(r) && r.markCode == markCode; });
}

std::optional<std::size_t> MarkedUnits::FindUnit(const QString& gtin, const QString& serial,
                                                 const QString& goodId) const {
    // Padding here matches Append, so "123" finds a stored "00000000000123"; an empty goodId
    // matches units of any good.
    const QString padded = gtin.rightJustified(14, QLatin1Char('0'));
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const MarkedUnitRow& r = m_rows[i];
        if (IsLive(r) && (goodId.isEmpty() || r.goodId == goodId) && r.gtin == padded &&
            r.serial.compare(serial, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

bool MarkedUnits::HasUnitWithSerial(const QString& goodId) const {
    return std::any_of(m_rows.begin(), m_rows.end(), [&](const MarkedUnitRow& r) {
        return IsLive(r) && r.goodId == goodId && !r.serial.isEmpty();
    });
}

MarkedUnitsSummary MarkedUnits::SummaryOf(const QString& goodId) const {
    MarkedUnitsSummary s;
    shared::Units weight = 0;
    for (const MarkedUnitRow& r : m_rows) {
        if (!IsLive(r) || r.goodId != goodId)
            continue;
        // Each live row of the good is one unit row. A kilogram or litre unit adds its measured
        // amount to the weight, a part of a pack adds its numerator, and a whole pack (numerator
        // "0" or empty) adds one piece. For example, two whole packs and a 3/10 part give 5
        // pieces.
        ++s.unitRows;
        if (r.unit == QLatin1String("11") || r.unit == QLatin1String("41"))
            weight += shared::UnitsOrZero(r.measured);
        else if (r.numerator != QLatin1String("0") && !r.numerator.isEmpty())
            s.pieces += r.numerator.toInt();
        else
            ++s.pieces;
    }
    // Three decimals, the form in which MarkedUnitsAgree reads the sum back.
    s.weightSum = shared::FormatFixed(weight, 3);
    return s;
}

} // namespace orkal::sale
