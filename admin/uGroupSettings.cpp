/*
 * Two settings dialogs. `TfmGroupSettings` offers four ticked pairs, each a checkbox with its
 * list, and `Apply` gathers only the pairs that are both ticked and chosen into a
 * `db::GroupWideChange`, with display texts for the confirmation question. After a yes it runs
 * `db::ApplyGroupWideChange` on the group and shows progress through a callback.
 * `TfmGoodsOtherSettings` reads the weight-barcode prefixes into one text field, then parses them
 * back and saves them through the `db` prefix functions.
 */
#include "admin/uGroupSettings.h"

#include "admin/GoodEditRules.h"
#include "admin/GoodPickLists.h"
#include "db/GoodsEditorStore.h"
#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "platform/firebird/DbError.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orkal::admin {

TfmGroupSettings::TfmGroupSettings(db::ConnectionSet& main, int group, const QString& groupName,
                                   QWidget* parent)
    : QDialog(parent), m_main(main), m_group(group), m_groupName(groupName) {
    setObjectName("fmGroupSettings");
    setWindowTitle(kCaption);
    lblInfo = new QLabel(GroupWideExplanation(groupName), this);
    lblInfo->setObjectName("lblInfo");
    lblInfo->setWordWrap(true);
    // Each list starts disabled and follows its checkbox through `toggled`, so a value can be
    // picked only for a ticked property.
    const auto pair = [this](QCheckBox*& check, QComboBox*& list, const char* checkName, const char* listName,
                             const char* caption) {
        check = new QCheckBox(caption, this);
        check->setObjectName(checkName);
        list = new QComboBox(this);
        list->setObjectName(listName);
        list->setEnabled(false);
        connect(check, &QCheckBox::toggled, list, &QComboBox::setEnabled);
    };
    pair(chType, cmbType, "chType", "cmbType", " Признак (тип)");
    pair(chMarking, cmbMarking, "chMarking", "cmbMarking", " Маркировка");
    pair(chNalog, cmbNalog, "chNalog", "cmbNalog", " Ставка НДС");
    pair(chEdIzm, cmbEdIzm, "chEdIzm", "cmbEdIzm", "Мера количества");
    // The lists are filled in order. A database error stops the remaining fills, shows one
    // message, and the window still opens.
    try {
        FillKindList(cmbType);
        FillMarkTypeList(cmbMarking, m_main);
        FillVatList(cmbNalog);
        FillUnitList(cmbEdIzm, m_main);
    } catch (const platform::DbError&) {
        platform::ShowError("Нет соединения с БД");
    }
    // No value is preselected, so ticking a box without picking a value adds nothing to the
    // change.
    for (QComboBox* list : {cmbType, cmbMarking, cmbNalog, cmbEdIzm})
        list->setCurrentIndex(-1);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName("pbProgress");
    pbProgress->setVisible(false);
    btnOk = platform::NamedButton(this, "ОК", "btnOk", true);
    btnCancel = platform::NamedButton(this, "ОТМЕНА", "btnCancel");

    auto* grid = new QGridLayout;
    int row = 0;
    for (auto [check, list] : {std::pair{chType, cmbType}, std::pair{chMarking, cmbMarking},
                               std::pair{chNalog, cmbNalog}, std::pair{chEdIzm, cmbEdIzm}}) {
        grid->addWidget(check, row, 0);
        grid->addWidget(list, row++, 1);
    }
    auto* col = new QVBoxLayout(this);
    col->addWidget(lblInfo);
    col->addLayout(grid);
    col->addWidget(pbProgress);
    col->addLayout(platform::ButtonRow({}, {btnOk, btnCancel}));
    resize(520, 300);

    connect(btnOk, &QPushButton::clicked, this, &TfmGroupSettings::Apply);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmGroupSettings::Apply() {
    // Both conditions are required. For example, "Маркировка" ticked with no selection is ignored.
    const auto chosen = [](QCheckBox* check, QComboBox* list) {
        return check->isChecked() && list->currentIndex() >= 0;
    };
    db::GroupWideChange change;
    GroupWideChoice choice;
    if (chosen(chType, cmbType)) {
        // Kind is stored as text through `kStoredRole`, mark type and VAT as numbers through
        // `kNumberRole`, and the unit as both text and number.
        change.kind = cmbType->currentData(kStoredRole).toString();
        choice.kindText = cmbType->currentText();
    }
    if (chosen(chMarking, cmbMarking)) {
        change.markType = cmbMarking->currentData(kNumberRole).toInt();
        choice.markTypeText = cmbMarking->currentText();
    }
    if (chosen(chNalog, cmbNalog)) {
        change.vat = cmbNalog->currentData(kNumberRole).toInt();
        choice.vatText = cmbNalog->currentText();
    }
    if (chosen(chEdIzm, cmbEdIzm)) {
        change.unit = std::make_pair(cmbEdIzm->currentData(kStoredRole).toString(),
                                     cmbEdIzm->currentData(kNumberRole).toInt());
        choice.unitText = cmbEdIzm->currentText();
    }
    // With nothing chosen the click does nothing and the window stays open.
    if (change.IsEmpty())
        return;
    // Cancel is the default button. Any answer other than yes leaves everything unchanged.
    if (!platform::AskYesNoCancel(GroupWideQuestion(m_groupName, choice), platform::MessageButton::Cancel))
        return;
    pbProgress->setVisible(true);
    // The OK button stays disabled while the change runs, and it is enabled again only on failure.
    btnOk->setEnabled(false);
    try {
        db::ApplyGroupWideChange(m_main, m_group, change, [this](int done, int total) {
            // The maximum is set on every call because the total arrives with the progress
            // reports.
            pbProgress->setMaximum(total);
            pbProgress->setValue(done);
            // Lets the bar repaint during the work while user input events are left unprocessed.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const platform::DbError&) {
        // On failure the controls return to their state before the run and the window stays open.
        btnOk->setEnabled(true);
        pbProgress->setVisible(false);
        platform::ShowError(text::kGroupWideFailed);
        return;
    }
    platform::ShowInformation(text::kGroupWideDone);
    accept();
}

TfmGoodsOtherSettings::TfmGoodsOtherSettings(db::ConnectionSet& main, QWidget* parent)
    : QDialog(parent), m_main(main) {
    setObjectName("fmGoodsOtherSettings");
    setWindowTitle(kCaption);
    edWeightPrefix = new QLineEdit(this);
    edWeightPrefix->setObjectName("edWeightPrefix");
    btnSet = platform::NamedButton(this, "УСТАНОВИТЬ", "btnSet", true);
    btnClose = platform::NamedButton(this, "ЗАКРЫТЬ", "btnClose");
    auto* form = new QFormLayout;
    form->addRow("Префикс ШК весового товара", edWeightPrefix);
    auto* col = new QVBoxLayout(this);
    col->addLayout(form);
    col->addLayout(platform::ButtonRow({}, {btnSet, btnClose}));
    try {
        // If reading fails the field stays empty and an error is shown.
        edWeightPrefix->setText(WeightPrefixesText(db::ReadWeightPrefixes(m_main)));
    } catch (const platform::DbError&) {
        platform::ShowError(text::kPrefixClearFailed);
    }
    connect(btnSet, &QPushButton::clicked, this, &TfmGoodsOtherSettings::Save);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmGoodsOtherSettings::Save() {
    if (!platform::AskYesNo(text::kAskSave))
        return;
    // `Saved` closes the window as accepted. Either failure shows its message and then closes the
    // window as rejected.
    switch (db::SaveWeightPrefixes(m_main, ParseWeightPrefixes(edWeightPrefix->text()))) {
    case db::PrefixWriteResult::Saved:
        accept();
        return;
    case db::PrefixWriteResult::ClearFailed:
        platform::ShowError(text::kPrefixClearFailed);
        break;
    case db::PrefixWriteResult::WriteFailed:
        platform::ShowError(text::kPrefixWriteFailed);
        break;
    }
    reject();
}

} // namespace orkal::admin
