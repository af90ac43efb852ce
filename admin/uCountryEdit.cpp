/*
 * Dialog that adds a country or changes an existing one on the connection set it is given. The
 * constructor fixes the mode once: a null row leaves m_id at 0, which later makes Save call
 * AddCountry, while a given row keeps its id and makes Save call ChangeCountry. Save checks the
 * code, writes both fields trimmed, and records the id for SavedId before accepting. On a database
 * error it shows a message and leaves the dialog open.
 */
#include "admin/uCountryEdit.h"

#include "admin/CountryRules.h"
#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orkal::admin {

namespace {

constexpr int kNameWidth = 100; // COUNTRY_NAME

} // namespace

TfmCountryEdit::TfmCountryEdit(db::ConnectionSet& set, const db::CountryRecord* row, QWidget* parent)
    : QDialog(parent), m_set(set), m_id(row ? row->id : 0) {
    setObjectName("fmCountryEdit");
    setWindowTitle(row ? kCountryEditCaption : kCountryNewCaption);

    edName = new QLineEdit(row ? row->name : QString(), this);
    edName->setObjectName("edName");
    // Typing is capped at 100 characters for the name here and at 3 for the code below.
    edName->setMaxLength(kNameWidth);
    edName->setMinimumWidth(320);
    edCode = new QLineEdit(row ? row->code : QString(), this);
    edCode->setObjectName("edCode");
    edCode->setMaxLength(3);

    auto* form = new QFormLayout;
    form->addRow("Наименование страны", edName);
    form->addRow("Код по ОКСМ", edCode);

    btnOK = platform::NamedButton(this, "OK", "btnOK", true);
    btnClose = platform::NamedButton(this, "ЗАКРЫТЬ", "btnClose");
    QHBoxLayout* buttons = platform::ButtonRow({}, {btnOK, btnClose});

    auto* col = new QVBoxLayout(this);
    col->addLayout(form);
    col->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfmCountryEdit::Save);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmCountryEdit::Save() {
    if (!IsEditorCountryCode(edCode->text())) {
        platform::ShowError(kBadEditedCountryCode);
        return;
    }
    // The check above reads the raw text; the stored values are trimmed of surrounding spaces.
    const QString code = edCode->text().trimmed();
    const QString name = edName->text().trimmed();
    try {
        if (m_id == 0) {
            m_savedId = db::AddCountry(m_set, code, name);
        } else {
            db::ChangeCountry(m_set, m_id, code, name);
            // On a change the saved id is the edited one, so SavedId reports a row in both modes.
            m_savedId = m_id;
        }
    } catch (const platform::DbError&) {
        // Rolled back; the window stays open to correct the entry or close.
        platform::ShowError(m_id == 0 ? kCountryAddFailed : kCountryChangeFailed);
        return;
    }
    accept();
}

} // namespace orkal::admin
