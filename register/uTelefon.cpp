/*
 * Fills the dialog from the contact it is given: a phone selects the phone line, and any other
 * kind selects the e-mail line. Each radio button enables only its own edit. "ОК" checks the
 * selected kind's text, reports a refusal, and asks again about an unusual phone; only then does
 * it store the check as the result and accept. "ЗАКРЫТЬ" rejects and leaves the result as
 * constructed.
 */
#include "register/uTelefon.h"

#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orkal::kkt {

TfmTelefon::TfmTelefon(const QString& ownEmail, ContactKind kind, const QString& contact, QWidget* parent)
    : QDialog(parent) {
    setObjectName("fmTelefon");
    setWindowTitle(kCaption);
    rbMail = new QRadioButton("e-mail :", this);
    rbMail->setObjectName("rbMail");
    rbTlf = new QRadioButton("телефон :", this);
    rbTlf->setObjectName("rbTlf");
    edMail = new QLineEdit(this);
    edMail->setObjectName("edMail");
    edMail->setMinimumWidth(300);
    edTlf = new QLineEdit(this);
    edTlf->setObjectName("edTlf");
    if (kind == ContactKind::Phone) {
        rbTlf->setChecked(true);
        // The grid shows a fixed "+7" label before this edit, so a stored "+7" prefix is dropped:
        // "+7123" is shown as "123". Any other phone is shown unchanged.
        edTlf->setText(contact.startsWith("+7") ? contact.mid(2) : contact);
    } else {
        rbMail->setChecked(true);
        // With no contact, or any kind other than e-mail, the e-mail edit starts empty.
        edMail->setText(kind == ContactKind::Email ? contact : QString());
    }
    const auto follow = [this] {
        edMail->setEnabled(rbMail->isChecked());
        edTlf->setEnabled(rbTlf->isChecked());
    };
    follow();
    // The two radio buttons share a parent and are auto-exclusive, so a toggle of rbMail fires on
    // every switch either way; one connection covers both.
    connect(rbMail, &QRadioButton::toggled, this, follow);

    auto* grid = new QGridLayout;
    grid->addWidget(rbMail, 0, 0);
    grid->addWidget(edMail, 0, 1, 1, 2);
    grid->addWidget(rbTlf, 1, 0);
    grid->addWidget(new QLabel("+7", this), 1, 1);
    grid->addWidget(edTlf, 1, 2);
    grid->setColumnStretch(2, 1);

    lblOwnEmail = new QLabel(this);
    lblOwnEmail->setObjectName("lblOwnEmail");
    // The shop's address counts as present only when it contains '@'. It is HTML-escaped because
    // the label renders rich text.
    if (ownEmail.contains(u'@'))
        lblOwnEmail->setText(" Наш e-mail <span style='color: green;'>" + ownEmail.toHtmlEscaped() +
                             "</span>");
    else
        lblOwnEmail->setText(" Наш e-mail <span style='color: red;'> отсутствует</span>");

    QPushButton* ok = platform::NamedButton(this, "ОК", "btnOK", true);
    QPushButton* close = platform::NamedButton(this, "ЗАКРЫТЬ", "btnClose");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(platform::ButtonRow({}, {ok, close}));
    layout->addWidget(lblOwnEmail);
    connect(ok, &QPushButton::clicked, this, &TfmTelefon::Confirm);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmTelefon::Confirm() {
    // Only the edit of the checked kind is validated; the text in the other edit is ignored.
    const ContactCheck check = rbMail->isChecked() ? CheckEmail(edMail->text()) : CheckPhone(edTlf->text());
    if (check.outcome == ContactCheck::Outcome::Refused) {
        platform::ShowError(check.error);
        return;
    }
    // An unusual phone needs an explicit OK. Cancel is the default, and any answer but OK leaves
    // the dialog open.
    if (check.unusualPhone &&
        platform::ShowMessage({platform::MessageKind::Question,
                               {},
                               kUnusualPhoneQuestion,
                               platform::MessageButton::Ok | platform::MessageButton::Cancel,
                               platform::MessageButton::Cancel}) != platform::MessageButton::Ok)
        return;
    // m_result is assigned only here, so after a rejection it keeps its default value.
    m_result = check;
    accept();
}

} // namespace orkal::kkt
