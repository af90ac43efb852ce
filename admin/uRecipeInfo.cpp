/*
 * Asks how a medicine is dispensed and turns the answer into the position's requisite text. The
 * radio buttons drive KindChanged, which relabels the number field and enables the date and number
 * only when a document is involved. OK hands the kind, number and date to RecipeRequisite, and the
 * dialog stays open on a refusal. RecipePrompt keeps one parentless dialog across calls, centres
 * it over the asking window and decides whether it survives a cancel.
 */
#include "admin/uRecipeInfo.h"

#include "platform/MessageBoxes.h"

#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orkal::admin {

TfmRecipeInfo::TfmRecipeInfo(QWidget* parent) : QDialog(parent) {
    setObjectName("fmRecipeInfo");
    setWindowTitle(QString());

    RadioGroup1 = new QGroupBox(" Отпуск ", this);
    RadioGroup1->setObjectName("RadioGroup1");
    rbWithoutRecipe = new QRadioButton("без рецепта/требования", RadioGroup1);
    rbWithoutRecipe->setObjectName("rbWithoutRecipe");
    rbPrescription = new QRadioButton("по рецепту", RadioGroup1);
    rbPrescription->setObjectName("rbPrescription");
    rbRequirement = new QRadioButton("по требованию", RadioGroup1);
    rbRequirement->setObjectName("rbRequirement");
    auto* choices = new QVBoxLayout(RadioGroup1);
    for (QRadioButton* b : {rbWithoutRecipe, rbPrescription, rbRequirement})
        choices->addWidget(b);
    // The button is checked before the toggled handlers are connected, so the constructor calls
    // KindChanged itself at the end.
    rbWithoutRecipe->setChecked(true);

    DateTimePicker1 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName("DateTimePicker1");
    DateTimePicker1->setDisplayFormat("dd.MM.yyyy");
    DateTimePicker1->setCalendarPopup(true);
    lblDocNumber = new QLabel(this);
    lblDocNumber->setObjectName("lblDocNumber");
    edDocNumber = new QLineEdit(this);
    edDocNumber->setObjectName("edDocNumber");
    lblDocNumber->setBuddy(edDocNumber);
    auto* document = new QGridLayout;
    document->addWidget(new QLabel("Дата", this), 0, 0);
    document->addWidget(DateTimePicker1, 0, 1);
    document->addWidget(lblDocNumber, 1, 0);
    document->addWidget(edDocNumber, 1, 1);
    document->setColumnMinimumWidth(1, 220);

    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);

    auto* col = new QVBoxLayout(this);
    col->addWidget(RadioGroup1);
    col->addLayout(document);
    col->addLayout(buttons);

    for (QRadioButton* b : {rbWithoutRecipe, rbPrescription, rbRequirement})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // A toggle emits for both the button turned off and the one turned on; acting only on
            // the latter runs KindChanged once per change.
            if (on)
                KindChanged();
        });
    connect(btnOK, &QPushButton::clicked, this, &TfmRecipeInfo::Confirm);
    KindChanged();
}

RecipeKind TfmRecipeInfo::Kind() const {
    if (rbPrescription->isChecked())
        return RecipeKind::Prescription;
    if (rbRequirement->isChecked())
        return RecipeKind::Requirement;
    // When neither of the other buttons is checked, the kind counts as dispensing without a
    // document.
    return RecipeKind::WithoutRecipe;
}

void TfmRecipeInfo::KindChanged() {
    const RecipeKind kind = Kind();
    lblDocNumber->setText(RecipeNumberLabel(kind));
    const bool withDocument = kind != RecipeKind::WithoutRecipe;
    DateTimePicker1->setEnabled(withDocument);
    edDocNumber->setEnabled(withDocument);
}

void TfmRecipeInfo::Confirm() {
    const RecipeAnswer answer = RecipeRequisite(Kind(), edDocNumber->text(), DateTimePicker1->date());
    if (!answer.accepted) {
        // The refusal message is shown and the dialog stays open so the entries can be corrected.
        platform::ShowError(answer.message);
        return;
    }
    m_requisite = answer.requisite;
    accept();
}

RecipePrompt::RecipePrompt() = default;
RecipePrompt::~RecipePrompt() = default;

std::optional<QString> RecipePrompt::Ask(QWidget* parent) {
    // The text is cleared first, so a cancel leaves no text from an earlier OK.
    m_requisite.clear();
    if (!m_form)
        m_form = std::make_unique<TfmRecipeInfo>();
    if (parent) {
        const QWidget* window = parent->window();
        // The size is settled before rect() is read, so the centring uses the final size.
        m_form->adjustSize();
        m_form->move(window->geometry().center() - m_form->rect().center());
    }
    if (platform::RunModal(*m_form) == QDialog::Accepted) {
        m_kept = true;
        m_requisite = m_form->RequisiteText();
        return m_requisite;
    }
    // Until the first OK, a cancel destroys the form, so the next call starts from the defaults.
    // Once a form has been kept, it survives cancels and shows the last choice.
    if (!m_kept)
        m_form.reset();
    return std::nullopt;
}

} // namespace orkal::admin
