#pragma once

#include "db/GoodsCatalogue.h"
#include "sale/MarkCodeScan.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace orkal::marking {

class MarkScanInput;

// "Отсканируйте DataMatrix": asks for the marking code of one unit of a marked good. Each scan goes
// through the unit's sequence; the dialog closes with OK once a unit was accepted, and otherwise
// waits for the next scan until the cashier gives up with "ОТМЕНА".
class TfmQuerySerialNumber : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Отсканируйте DataMatrix";
    static constexpr const char* kPrompt = "Отсканируйте код DataMatrix с упаковки товара";

    // `gtin`: the good's only barcode, or "xxxxxxxxxxxxxx" when it has none or several.
    TfmQuerySerialNumber(sale::MarkCodeScan& scan, const db::CatalogueRecord& good, const QString& gtin,
                         QWidget* parent = nullptr);

    const MarkScanInput& ScanInput() const { return *m_input; }
    // What the last scan came to.
    sale::MarkCodeScan::Outcome LastOutcome() const { return m_lastOutcome; }

private:
    void Handle(const QString& scan);

    sale::MarkCodeScan& m_scan;
    const db::CatalogueRecord m_good;
    QLabel* m_gtin = nullptr;
    MarkScanInput* m_input = nullptr;
    bool m_handling = false;
    sale::MarkCodeScan::Outcome m_lastOutcome = sale::MarkCodeScan::Outcome::Ignored;
};

} // namespace orkal::marking
