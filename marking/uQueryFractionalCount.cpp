/*
 * Builds the dialog that asks how much of a pack of a marked good is sold. The field rules and the
 * final check are left to PartOfPack: the validator calls IsFieldText on every edit, and OK calls
 * Confirm with both texts and the whole-pack flag. SetGood must come before the dialog is shown,
 * since showEvent resets the fields each time from the total it stored. The accepted part is read
 * afterwards through Part(), which AskPartOfPack wraps.
 */
#include "marking/uQueryFractionalCount.h"

#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "sale/PartOfPack.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace orkal::marking {

using sale::PartOfPack;

namespace {

// Digits only, six at most, whether typed, pasted or dropped.
class PackCountValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Returns Invalid rather than Intermediate, so any edit that breaks the rule is refused
    // outright, pasted or dropped text included.
    State validate(QString& input, int&) const override {
        return PartOfPack::IsFieldText(input) ? Acceptable : Invalid;
    }
};

QLineEdit* CountField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMaxLength(PartOfPack::kMaxDigits);
    field->setValidator(new PackCountValidator(field));
    // No context menu, so its paste and undo actions are not offered; text that still gets in has
    // to pass the validator.
    field->setContextMenuPolicy(Qt::NoContextMenu);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = field->font();
    f.setPointSize(14);
    f.setBold(true);
    field->setFont(f);
    field->setFixedWidth(120);
    return field;
}

QLabel* PlainLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

TfmQueryFractionalCount::TfmQueryFractionalCount(QWidget* parent) : QDialog(parent) {
    setObjectName("fmQueryFractionalCount");
    setWindowTitle(kCaption);
    m_goodName = PlainLabel(this, "lblGoodName");
    QFont bold = m_goodName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    m_goodName->setFont(bold);
    m_markingName = PlainLabel(this, "lblMarkingName");
    m_soldLabel = new QLabel("Продать", this);
    m_soldLabel->setObjectName("Label1");
    m_totalLabel = new QLabel("Всего в упаковке", this);
    m_totalLabel->setObjectName("Label2");
    m_sold = CountField(this, "memCountSold");
    m_total = CountField(this, "memTotalPack");
    m_soldLabel->setBuddy(m_sold);
    m_totalLabel->setBuddy(m_total);
    m_wholly = new QCheckBox("продаю всю упаковку", this);
    m_wholly->setObjectName("chWholly");
    m_ok = platform::NamedButton(this, "ОК", "btnOK", true, 36);
    QPushButton* cancel = platform::NamedButton(this, "ОТМЕНА", "btnCancel", false, 36);

    auto* fields = new QGridLayout;
    fields->addWidget(m_soldLabel, 0, 0);
    fields->addWidget(m_sold, 0, 1);
    fields->addWidget(m_totalLabel, 1, 0);
    fields->addWidget(m_total, 1, 1);
    fields->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_goodName);
    layout->addWidget(m_markingName);
    layout->addSpacing(8);
    layout->addLayout(fields);
    layout->addWidget(m_wholly);
    layout->addStretch(1);
    layout->addLayout(platform::ButtonRow({}, {m_ok, cancel}));
    resize(420, 260);

    connect(m_wholly, &QCheckBox::toggled, this, &TfmQueryFractionalCount::WhollyToggled);
    connect(m_ok, &QPushButton::clicked, this, &TfmQueryFractionalCount::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmQueryFractionalCount::SetGood(const QString& goodName, const QString& markTypeName, int packCount) {
    m_goodName->setText(goodName);
    m_markingName->setText(markTypeName);
    // Kept as text and applied only in showEvent, so calling SetGood while the dialog is open
    // changes nothing visible until it is shown again.
    m_initialTotal = PartOfPack::InitialTotal(packCount);
}

void TfmQueryFractionalCount::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_sold->clear();
    m_total->setText(m_initialTotal);
    m_wholly->setChecked(false);
    // Called directly because setChecked(false) on a box that is already unchecked emits no
    // toggled signal, which could leave the fields disabled from an earlier showing.
    WhollyToggled(false);
    // Cleared so Part() never reports an answer from an earlier showing.
    m_partialSale = {};
    m_sold->setFocus();
}

void TfmQueryFractionalCount::WhollyToggled(bool wholly) {
    // The labels go grey together with their fields while the whole pack is sold.
    for (QWidget* w : {static_cast<QWidget*>(m_sold), static_cast<QWidget*>(m_total),
                       static_cast<QWidget*>(m_soldLabel), static_cast<QWidget*>(m_totalLabel)})
        w->setEnabled(!wholly);
}

void TfmQueryFractionalCount::Confirm() {
    const PartOfPack::Answer answer =
        PartOfPack::Confirm(m_sold->text(), m_total->text(), m_wholly->isChecked());
    // A refused answer keeps the dialog open with the cashier's entries still in place.
    if (!answer.Accepted()) {
        platform::ShowError(answer.error);
        return;
    }
    m_partialSale = answer.partialSale;
    accept();
}

std::optional<sale::PartialSale> AskPartOfPack(QWidget* parent, const QString& goodName,
                                               const QString& markTypeName, int packCount) {
    // A fresh dialog for each question, so no state carries over between goods.
    TfmQueryFractionalCount dialog(parent);
    dialog.SetGood(goodName, markTypeName, packCount);
    if (platform::RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    // When the whole pack was chosen this is the cleared part, which still counts as an answer
    // rather than as nothing.
    return dialog.Part();
}

} // namespace orkal::marking
