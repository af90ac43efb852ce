/*
 * Edits the shop's own details in a modal dialog. The constructor reads them from the main
 * connection into eight line edits. The OK button trims, checks and writes them back, and accepts
 * only after the write succeeds. A failed read still opens the window, filled from a default-built
 * record, with an error message. A refused check or a failed write keeps the dialog open with the
 * typed text.
 */
#include "admin/uCompany.h"

#include "admin/CompanyRules.h"
#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orkal::admin {

namespace {

constexpr const char* kReadFailed = "Сбой БД при чтении информации     ";
constexpr const char* kTelHint = "Данные из этого поля  включаются  в \"шапку\"  товарного чека";

// Each field is built with its object name and without a context menu.
QLineEdit* Edit(QWidget* parent, const char* name, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    return e;
}

} // namespace

TfmCompany::TfmCompany(db::ConnectionSet& main, QWidget* parent) : QDialog(parent), m_main(main) {
    setObjectName("fmCompany");
    setWindowTitle(kCompanyCaption);

    db::CompanyInfo info;
    bool read = true;
    try {
        // On a DbError, info stays default-constructed and the fields below are filled from it.
        info = db::ReadCompanyInfo(m_main);
    } catch (const platform::DbError&) {
        read = false;
    }

    edCompanyName = Edit(this, "edCompanyName", info.name);
    edCompanyFullName = Edit(this, "edCompanyFullName", info.fullName);
    edCompanyINN = Edit(this, "edCompanyINN", info.inn);
    edCompanyOGRN = Edit(this, "edCompanyOGRN", info.ogrn);
    edCompanyTel = Edit(this, "edCompanyTel", info.phone);
    edCompanyTel->setToolTip(kTelHint);
    edBossPost = Edit(this, "edBossPost", info.bossPost);
    edBossFIO = Edit(this, "edBossFIO", info.bossFio);
    edSalesPointInfo = Edit(this, "edSalesPointInfo", info.salesPointInfo);
    for (QLineEdit* e : {edCompanyName, edCompanyFullName, edSalesPointInfo})
        e->setMinimumWidth(460);

    auto* form = new QFormLayout;
    form->addRow("Наименование организации", edCompanyName);
    form->addRow("Полное наименование", edCompanyFullName);
    form->addRow("ИНН организации", edCompanyINN);
    form->addRow("ОГРН организации", edCompanyOGRN);
    form->addRow("Телефон организации", edCompanyTel);

    auto* boss = new QGroupBox("  Руководитель  ", this);
    auto* bossForm = new QFormLayout(boss);
    bossForm->addRow("Должность", edBossPost);
    bossForm->addRow("ФИО", edBossFIO);

    auto* salesPointLabel = new QLabel("Информация о торговой точке (для печати в ценниках)", this);
    salesPointLabel->setBuddy(edSalesPointInfo);

    Button1 = platform::NamedButton(this, "ОК", "Button1", true);
    btnClose = platform::NamedButton(this, "ЗАКРЫТЬ", "btnClose");

    auto* col = new QVBoxLayout(this);
    col->addLayout(form);
    col->addWidget(boss);
    col->addWidget(salesPointLabel);
    col->addWidget(edSalesPointInfo);
    col->addLayout(platform::ButtonRow({}, {Button1, btnClose}));

    connect(Button1, &QPushButton::clicked, this, &TfmCompany::Save);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The error is shown only after every widget exists, while the constructor is still running
    // and before the dialog itself appears.
    if (!read)
        platform::ShowError(kReadFailed);
}

db::CompanyInfo TfmCompany::Typed() const {
    // The values are positional: each lands in the CompanyInfo member at that place, so this order
    // must match that type's declaration, not the form's order.
    return {edCompanyName->text(), edCompanyFullName->text(), edCompanyINN->text(),  edBossPost->text(),
            edBossFIO->text(),     edSalesPointInfo->text(),  edCompanyOGRN->text(), edCompanyTel->text()};
}

void TfmCompany::Save() {
    // The check sees the trimmed values, and those same values are what get written.
    const db::CompanyInfo info = TrimmedCompanyInfo(Typed());
    if (const QString refusal = CheckCompanyInfo(info); !refusal.isEmpty()) {
        platform::ShowWarning(refusal);
        return;
    }
    try {
        db::WriteCompanyInfo(m_main, info);
    } catch (const platform::DbError&) {
        // Rolled back; the window stays open with what was typed.
        platform::ShowError(kCompanyWriteFailed);
        return;
    }
    // The dialog closes as accepted only after a successful write.
    accept();
}

void ShowCompany(db::ConnectionSet& main, QWidget* parent) {
    // The dialog is built on the stack for each call, so every opening reads the details again and
    // the window is destroyed on return.
    TfmCompany window(main, parent);
    platform::RunModal(window);
}

} // namespace orkal::admin
