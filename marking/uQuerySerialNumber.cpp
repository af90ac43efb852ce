/*
 * Builds the modal scan dialog for one marked unit and hands each scan to the shared MarkCodeScan,
 * together with the good and the GTIN on display. The scan object is borrowed from the caller,
 * while the good is held by value in the dialog. Only an Accepted outcome ends the dialog, and it
 * ends with 1, which is the value RequestMarkCode checks for.
 */
#include "marking/uQuerySerialNumber.h"

#include "marking/MarkScanInput.h"
#include "marking/MarkTypes.h"
#include "marking/ScanPicture.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orkal::marking {

TfmQuerySerialNumber::TfmQuerySerialNumber(sale::MarkCodeScan& scan, const db::CatalogueRecord& good,
                                           const QString& gtin, QWidget* parent)
    : QDialog(parent), m_scan(scan), m_good(good) {
    setObjectName("fmQuerySerialNumber");
    setWindowTitle(kCaption);
    setProperty("markType", good.markType);

    auto* gtinCaption = new QLabel("Global Trade Item Number (GTIN):", this);
    gtinCaption->setObjectName("Label2");
    m_gtin = new QLabel(gtin, this);
    m_gtin->setObjectName("lblGTIN");
    QFont big = m_gtin->font();
    big.setPointSize(14);
    big.setBold(true);
    m_gtin->setFont(big);
    auto* prompt = new QLabel(kPrompt, this);
    prompt->setObjectName("StaticText1");
    prompt->setWordWrap(true);
    auto* picture = new QLabel(this);
    picture->setObjectName("Image1");
    picture->setPixmap(ScanPromptPicture());
    picture->setFixedSize(70, 70);

    // Kept for whoever reads the dialog; the compact layout does not show them.
    auto* name = new QLabel(good.name, this);
    name->setObjectName("lblGoodName");
    name->setProperty("goodId", good.id);
    name->hide();
    auto* markType = new QLabel(QString::fromUtf8(MarkTypeDisplayName(good.markType)), this);
    markType->setObjectName("lblMarkType");
    markType->hide();
    auto* price = new QLabel(good.price, this);
    price->setObjectName("memPrice");
    price->hide();

    auto* cancel = new QPushButton("ОТМЕНА", this);
    cancel->setObjectName("btnCancel");
    cancel->setAutoDefault(false);
    // It never takes keyboard focus and is not auto-default, so neither keystrokes nor Enter can
    // press it; only a click cancels.
    cancel->setFocusPolicy(Qt::NoFocus);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(gtinCaption, 0, 0, 1, 2);
    grid->addWidget(m_gtin, 1, 0, 1, 2);
    grid->addWidget(picture, 2, 0);
    grid->addWidget(prompt, 2, 1);
    grid->addWidget(cancel, 3, 0, 1, 2);
    setFixedSize(420, 270);

    m_input = new MarkScanInput(this);
    connect(m_input, &MarkScanInput::Scanned, this, &TfmQuerySerialNumber::Handle);
}

void TfmQuerySerialNumber::Handle(const QString& scan) {
    // A scan that ends while the last one is still being checked is not a unit of its own.
    if (m_handling)
        return;
    // Set around the call because FromDialog can show message boxes through the screen, and their
    // event loop can deliver another scan here.
    m_handling = true;
    // The GTIN is read back from the label, which holds the text the caller passed in.
    m_lastOutcome = m_scan.FromDialog(m_good, m_gtin->text(), scan);
    m_handling = false;
    // Any other outcome leaves the dialog open for the next scan; LastOutcome keeps it for the
    // caller.
    if (m_lastOutcome == sale::MarkCodeScan::Outcome::Accepted)
        done(1);
}

} // namespace orkal::marking
