/*
 * Implements the dialog that names a free-price receipt row. It reads the row's current name,
 * object kind and unit, shows them in a line edit and two combo boxes, and writes all three back
 * through NameFreePrice only when OK is pressed. The kind list keeps each short code as item data
 * behind its description, and the unit list keeps each unit's number, so Write stores codes and
 * numbers rather than the shown texts.
 */
#include "app/uGoodName.h"

#include "platform/DialogButtons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orkal::app {

namespace {

// A kind code as stored on the row, paired with the text shown for it in the list.
struct Kind {
    const char* code;
    const char* text;
};
constexpr Kind kKinds[] = {
    {"Т", "товар, кроме подакцизного"}, {"АТ", "подакцизный товар"}, {"Р", "работа"}, {"У", "услуга"}};

} // namespace

TfmGoodName::TfmGoodName(sale::ReceiptModel& receipt, int row, std::vector<db::UnitChoice> units,
                         QWidget* parent)
    : QDialog(parent), m_receipt(receipt), m_row(row) {
    setObjectName("fmGoodName");
    setWindowTitle(kCaption);
    const sale::FreePriceName current = sale::CurrentFreePriceName(receipt, row);

    m_name = new QLineEdit(current.name, this);
    m_name->setObjectName("edName");
    m_name->setMaxLength(sale::kFreePriceNameLength);
    m_name->setClearButtonEnabled(true);
    // The cursor goes to the end so that typing continues the current name.
    m_name->setCursorPosition(int(m_name->text().size()));
    m_name->setMinimumWidth(420);

    m_kind = new QComboBox(this);
    m_kind->setObjectName("cmbGoodType");
    for (const Kind& k : kKinds)
        m_kind->addItem(k.text, QString(k.code));
    // An unknown stored kind makes findData return -1, which leaves the kind list with no
    // selection.
    m_kind->setCurrentIndex(m_kind->findData(current.objectKind));

    m_unit = new QComboBox(this);
    m_unit->setObjectName("cmbEdIzm");
    for (const db::UnitChoice& u : units)
        m_unit->addItem(u.text, u.number);
    // Unlike the kind, an unknown unit falls back to the first unit in the list.
    m_unit->setCurrentIndex(std::max(0, m_unit->findData(current.unit)));

    QPushButton* ok = platform::NamedButton(this, "ОК", "btnOK", true);
    QPushButton* cancel = platform::NamedButton(this, "ОТМЕНА", "btnCancel");
    auto* form = new QFormLayout;
    form->addRow("Наименование", m_name);
    form->addRow("Признак предмета расчета", m_kind);
    form->addRow("Единица измерения", m_unit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(platform::ButtonRow({}, {ok, cancel}));
    connect(ok, &QPushButton::clicked, this, &TfmGoodName::Write);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_name->setFocus();
}

void TfmGoodName::Write() {
    sale::FreePriceName name;
    name.name = m_name->text();
    // Reads the code from item data, e.g. choosing "работа" stores "Р".
    name.objectKind = m_kind->currentData().toString();
    name.unit = m_unit->currentData().toInt();
    sale::NameFreePrice(m_receipt, m_row, name);
    // Accepted only after the write; Cancel rejects without touching the receipt.
    accept();
}

} // namespace orkal::app
