#pragma once

#include "sale/MarkedUnitRemoval.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace orkal::marking {

class MarkScanInput;

// "Изменить количество" of a marked position: its quantity only goes down, by scanning the pack
// to take out. Closes with kPositionDeleted once the last unit took the position with it.
class TfmCountInputMarkGood : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Изменить количество";
    static constexpr int kPositionDeleted = 10;

    // The position of the good `goodId`, whose units in `units` number `unitRows`.
    TfmCountInputMarkGood(sale::ReceiptModel& receipt, sale::MarkedUnits& units, int markType,
                          const QString& goodName, const QString& goodId, int unitRows,
                          QWidget* parent = nullptr);

    const MarkScanInput& ScanInput() const { return *m_scan; }

private:
    void Scanned(const QString& scan);
    void ShowCount();

    sale::MarkedUnitRemoval m_removal;
    QLabel* m_count = nullptr;
    MarkScanInput* m_scan = nullptr;
};

// Runs the dialog for the marked position; its result, kPositionDeleted when the position went.
int RunCountInputMarkGood(QWidget* parent, sale::ReceiptModel& receipt, sale::MarkedUnits& units,
                          int markType, const QString& goodName, const QString& goodId, int unitRows);

} // namespace orkal::marking
