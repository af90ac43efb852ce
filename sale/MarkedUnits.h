#pragma once

#include "sale/ReceiptHooks.h"

#include <QString>
#include <optional>
#include <vector>

namespace orkal::sale {

// One accepted unit of a marked good: what its code said and how it was checked and sold.
struct MarkedUnitRow {
    QString goodId;
    QString gtin; // fourteen characters
    QString serial;
    QString markCode; // formatted, with its group separators
    QString plannedStatus;
    QString checkResult; // what the register's check answered
    QString numerator = "0";
    QString denominator = "0"; // "0" and "0": the whole pack
    QString packUnits;
    QString unit = "0";   // "0" pieces, "11" kilograms, "41" litres
    QString measured;     // the weight or volume sold, three decimals, for units 11 and 41
    QString permissive;   // the online check's requisite
    QString prescription; // the veterinary prescription of mark type 28
    bool operator==(const MarkedUnitRow&) const = default;
};

// The receipt's list of marked units, in the order they were accepted. A unit taken out stays in
// the list emptied, so the positions of the others do not move; every reader skips it.
class MarkedUnits {
public:
    // The GTIN is padded on the left with "0" to fourteen characters.
    void Append(MarkedUnitRow row);
    // The unit at this index is taken out.
    void Empty(std::size_t index);
    // A position leaves the receipt: every unit of its good goes.
    void ReleaseGood(const QString& goodId);
    void Clear();

    const std::vector<MarkedUnitRow>& Rows() const { return m_rows; }
    // The units still in the receipt, in order.
    std::vector<MarkedUnitRow> Live() const;
    // Whether a unit with this code is in the receipt already.
    bool Contains(const QString& markCode) const;
    // The live unit with this GTIN (compared padded to fourteen) and serial (letter case ignored),
    // of the given good when one is named.
    std::optional<std::size_t> FindUnit(const QString& gtin, const QString& serial,
                                        const QString& goodId = {}) const;
    bool HasUnitWithSerial(const QString& goodId) const;
    // How many units a good has, counted as pieces (a part of a pack counts its numerator) or as
    // the sum of their weights and volumes.
    MarkedUnitsSummary SummaryOf(const QString& goodId) const;

    static bool IsLive(const MarkedUnitRow& row);

private:
    std::vector<MarkedUnitRow> m_rows;
};

// The receipt's hooks as far as its list of marked units goes: a removed position takes its units,
// a cleared receipt all of them, and the quantity change counts them. What the register does with
// the codes of a cleared receipt comes with the marking entry.
class MarkedUnitsHooks : public ReceiptHooks {
public:
    explicit MarkedUnitsHooks(MarkedUnits& units) : m_units(units) {}
    void ReleaseMarkedUnits(const QString& goodId) override { m_units.ReleaseGood(goodId); }
    void ReceiptCleared() override { m_units.Clear(); }
    void ForgetMarkedUnits() override { m_units.Clear(); }
    MarkedUnitsSummary MarkedUnitsOf(const QString& goodId) const override {
        return m_units.SummaryOf(goodId);
    }
    bool HasUnitWithSerial(const QString& goodId) const override { return m_units.HasUnitWithSerial(goodId); }
    std::vector<QString> MeasuredQuantities(const QString& goodId) const override {
        std::vector<QString> quantities;
        for (const MarkedUnitRow& unit : m_units.Live())
            if (unit.goodId.trimmed() == goodId && (unit.unit == "11" || unit.unit == "41"))
                quantities.push_back(unit.measured);
        return quantities;
    }

private:
    MarkedUnits& m_units;
};

} // namespace orkal::sale
