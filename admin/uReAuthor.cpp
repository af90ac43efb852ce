/*
 * Lets another cashier take over the sales screen. The dialog lists the users read from the main
 * connection, and OK passes the chosen id and the typed password to CashierChange. Only a SignedIn
 * outcome logs the change, unlocks the shared sales state for the new cashier and closes the
 * dialog. Every other outcome leaves the dialog open.
 */
#include "admin/uReAuthor.h"

#include "admin/CashierLogin.h"
#include "db/UserStore.h"
#include "platform/EventLog.h"
#include "platform/EventWait.h"
#include "platform/MessageBoxes.h"
#include "platform/firebird/DbError.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orkal::admin {

TfmReAuthor::TfmReAuthor(db::ConnectionSet& main, sale::SalesScreenState& state, QWidget* parent)
    : QDialog(parent), m_main(main), m_state(state) {
    setObjectName("TfmReAuthor");
    setWindowTitle(kCaption);
    cmbLogin = new QComboBox(this);
    cmbLogin->setObjectName("cmbLogin");
    edPassword = new QLineEdit(this);
    edPassword->setObjectName("edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setContextMenuPolicy(Qt::NoContextMenu);
    btnOK = new QPushButton("ОК", this); // Cyrillic, as the cashier knows it
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton("ОТМЕНА", this);
    btnCancel->setObjectName("btnCancel");
    // No other button becomes the default when it has focus, so Enter stays with OK.
    btnCancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow("Пользователь", cmbLogin);
    form->addRow("Пароль", edPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(btnOK, &QPushButton::clicked, this, &TfmReAuthor::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmReAuthor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The list is read anew on every show and the password field is emptied, so nothing from an
    // earlier attempt carries over.
    cmbLogin->clear();
    try {
        for (const db::UserRecord& row : db::ReadUserList(m_main))
            cmbLogin->addItem(row.fio.trimmed(), row.id);
    } catch (const platform::DbError&) {
        // No names: "ОК" then does nothing and the cashier stays as before.
    }
    // No name is preselected, and with none chosen Confirm does nothing.
    cmbLogin->setCurrentIndex(-1);
    edPassword->clear();
    cmbLogin->setFocus();
}

void TfmReAuthor::Confirm() {
    if (cmbLogin->currentIndex() < 0)
        return;
    const SignInResult result = CashierChange(m_main, cmbLogin->currentData().toInt(), edPassword->text(),
                                              platform::RunBesideEventLoop);
    switch (result.outcome) {
    // An ignored attempt shows nothing and closes nothing.
    case SignInResult::Outcome::Ignored:
        return;
    case SignInResult::Outcome::DatabaseFailed:
        platform::ShowError("Нет соединения с БД");
        return;
    case SignInResult::Outcome::Refused:
        platform::ShowError(result.message);
        // Only a wrong password clears the field; other refusals keep the typed text for another
        // try.
        if (result.message == kChangeWrongPassword)
            edPassword->clear();
        edPassword->setFocus();
        return;
    case SignInResult::Outcome::SignedIn:
        platform::LogEvent("Смена кассира: " + result.cashier.name);
        // The unlock comes before accept(), so the sales state already holds the new cashier when
        // the dialog's result is returned.
        m_state.UnlockFor(result.cashier);
        accept();
        return;
    }
}

} // namespace orkal::admin
