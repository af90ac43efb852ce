#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace orkal::sale {

// What the marked goods and the register link add to the receipt. Until they are built, the
// defaults do nothing and report no marked units.
struct MarkedUnitsSummary {
    int unitRows = 0;  // rows of the good in the receipt's marked units
    int pieces = 0;    // units counted as pieces, a part of a pack counting its numerator
    QString weightSum; // running sum of weights or volumes, three decimals
};

class ReceiptHooks {
public:
    virtual ~ReceiptHooks() = default;
    // A position of a marked good leaves the receipt: its units go with it.
    virtual void ReleaseMarkedUnits(const QString& goodId) { (void)goodId; }
    // After a removal: a driver session held for code checks ends once no unit with a serial is left.
    virtual void PositionRemoved() {}
    // The receipt is cleared: every marked unit goes and a held driver session ends.
    virtual void ReceiptCleared() {}
    // The receipt holds no marked position: whatever units are still listed go.
    virtual void ForgetMarkedUnits() {}
    virtual MarkedUnitsSummary MarkedUnitsOf(const QString& goodId) const {
        (void)goodId;
        return {};
    }
    // The weights or volumes of the good's live units sold by measure, in the order they came.
    virtual std::vector<QString> MeasuredQuantities(const QString& goodId) const {
        (void)goodId;
        return {};
    }
    // Whether a unit of the good carries a serial number.
    virtual bool HasUnitWithSerial(const QString& goodId) const {
        (void)goodId;
        return false;
    }
    // The quantity dialog for marked goods.
    virtual void ChangeMarkedQuantity(int markType, const QString& goodName, const QString& goodId,
                                      int unitRows) {
        (void)markType, (void)goodName, (void)goodId, (void)unitRows;
    }
};

// Messages of the receipt rules, shown by whoever owns the screen.
enum class NoticeKind { Warning, Error };
using NoticeSink = std::function<void(NoticeKind kind, const QString& caption, const QString& text)>;

} // namespace orkal::sale
