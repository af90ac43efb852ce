/*
 * Builds the dialog that lowers the count of a marked position in the receipt. The widgets only
 * show the state and listen for scans. Each scan from MarkScanInput goes to
 * MarkedUnitRemoval::TakeOut, which makes the receipt and unit changes, and the count label is
 * refreshed from it afterwards. The dialog stays open through failed scans. It ends either by
 * ЗАКРЫТЬ, which rejects, or with kPositionDeleted when TakeOut removed the whole position.
 */
#include "marking/uCountInputMarkGood.h"

#include "marking/MarkScanInput.h"
#include "marking/MarkTypes.h"
#include "marking/ScanPicture.h"
#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace orkal::marking {

using sale::MarkedUnitRemoval;

namespace {

// Plain text, so a good name with angle brackets or ampersands is shown as typed instead of being
// read as markup.
QLabel* Label(QWidget* parent, const QString& text, const char* name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* Value(QWidget* parent, const QString& text, const char* name) {
    QLabel* label = Label(parent, text, name);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

TfmCountInputMarkGood::TfmCountInputMarkGood(sale::ReceiptModel& receipt, sale::MarkedUnits& units,
                                             int markType, const QString& goodName, const QString& goodId,
                                             int unitRows, QWidget* parent)
    : QDialog(parent), m_removal(receipt, units, markType, goodId, unitRows) {
    setObjectName("fmCountInputMarkGood");
    setWindowTitle(kCaption);

    QLabel* attention = Label(this, "Внимание!!!", "Label1");
    attention->setAlignment(Qt::AlignCenter);
    attention->setStyleSheet("color: red; font-weight: bold;");
    QFont big = attention->font();
    big.setPointSize(big.pointSize() + 6);
    attention->setFont(big);
    QLabel* onlyDown =
        Label(this, "Изменение количества МАРКИРОВАННОГО товара в чеке возможно только в сторону УМЕНЬШЕНИЯ",
              "Label2");
    onlyDown->setAlignment(Qt::AlignCenter);
    QFont bold = onlyDown->font();
    bold.setBold(true);
    onlyDown->setFont(bold);
    auto* picture = new QLabel(this);
    picture->setObjectName("Image1");
    picture->setPixmap(ScanPromptPicture());
    picture->setFixedSize(70, 70);
    QLabel* prompt = Label(
        this, "Отсканируйте код DataMatrix с упаковки того экземпляра, который Вы желаете убрать из чека",
        "StaticText1");

    auto* name = Value(this, goodName, "lblName");
    auto* type = Value(this, QString::fromUtf8(MarkTypeDisplayName(markType)), "lblMarkType");
    // Starts empty and is filled by ShowCount once the layout is built.
    m_count = Value(this, {}, "lblCount");
    QFont countFont = m_count->font();
    countFont.setPointSize(countFont.pointSize() + 4);
    m_count->setFont(countFont);
    QPushButton* close = platform::NamedButton(this, "ЗАКРЫТЬ", "btnClose", false, 36);
    // Not auto-default, so Enter pressed in the dialog does not close it.
    close->setAutoDefault(false);

    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(picture);
    scanRow->addWidget(prompt, 1);
    auto* form = new QFormLayout;
    for (const auto& [text, objectName, value] :
         {std::tuple{"Название товара:", "Label3", name}, std::tuple{"Тип маркировки:", "Label4", type},
          std::tuple{"Количество КМ в чеке:", "Label5", m_count}}) {
        QLabel* label = Label(this, text, objectName);
        // The captions stay on one line, so the values beside them take the wrapping.
        label->setWordWrap(false);
        form->addRow(label, value);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(attention);
    layout->addWidget(onlyDown);
    layout->addSpacing(8);
    layout->addLayout(scanRow);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(platform::ButtonRow({}, {close}));
    resize(520, 320);
    // Shown before any scan, so the label holds the starting count.
    ShowCount();

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Every control exists by now: the scan keys are watched on all of them.
    m_scan = new MarkScanInput(this);
    connect(m_scan, &MarkScanInput::Scanned, this, &TfmCountInputMarkGood::Scanned);
}

void TfmCountInputMarkGood::ShowCount() {
    m_count->setText(QString::number(m_removal.Count()));
}

void TfmCountInputMarkGood::Scanned(const QString& scan) {
    // The count is refreshed after every scan and before any message box, so it is current while
    // an error is on screen.
    const MarkedUnitRemoval::Result result = m_removal.TakeOut(scan);
    ShowCount();
    if (result.outcome == MarkedUnitRemoval::Outcome::PositionDeleted) {
        // Closes at once, because with the position gone there is nothing left to scan out of it.
        done(kPositionDeleted);
        return;
    }
    if (!result.error.isEmpty())
        platform::ShowError(result.error);
}

int RunCountInputMarkGood(QWidget* parent, sale::ReceiptModel& receipt, sale::MarkedUnits& units,
                          int markType, const QString& goodName, const QString& goodId, int unitRows) {
    TfmCountInputMarkGood dialog(receipt, units, markType, goodName, goodId, unitRows, parent);
    // Returns kPositionDeleted, or QDialog::Rejected after ЗАКРЫТЬ or Escape.
    return platform::RunModal(dialog);
}

} // namespace orkal::marking
