#pragma once

#include "admin/SalePrompts.h"

#include <QDialog>
#include <memory>
#include <optional>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orkal::admin {

// How a medicine is dispensed: without a document, by prescription or by requirement, with the
// document's date and number. "OK" builds the position's industry requisite text; closing the
// window any other way is a cancel.
class TfmRecipeInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfmRecipeInfo(QWidget* parent = nullptr);

    RecipeKind Kind() const;
    // Set by "OK": empty without a document.
    const QString& RequisiteText() const { return m_requisite; }

    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* rbWithoutRecipe = nullptr;
    QRadioButton* rbPrescription = nullptr;
    QRadioButton* rbRequirement = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QLabel* lblDocNumber = nullptr;
    QLineEdit* edDocNumber = nullptr;
    QPushButton* btnOK = nullptr;

private:
    void KindChanged();
    void Confirm();

    QString m_requisite;
};

// Owns the prescription prompt between uses: made at the first use, kept once "OK" was pressed in
// it (showing the previous choice next time), and freed when closed without "OK" before that.
class RecipePrompt {
public:
    RecipePrompt();
    ~RecipePrompt();
    RecipePrompt(const RecipePrompt&) = delete;
    RecipePrompt& operator=(const RecipePrompt&) = delete;

    // The requisite text (empty without a document), or nothing when cancelled.
    std::optional<QString> Ask(QWidget* parent = nullptr);
    // The text of the last "OK", until the next Ask.
    const QString& RequisiteText() const { return m_requisite; }
    // The window while it exists.
    TfmRecipeInfo* Form() const { return m_form.get(); }

private:
    std::unique_ptr<TfmRecipeInfo> m_form; // no parent: it may outlive the window that asked
    bool m_kept = false;
    QString m_requisite;
};

} // namespace orkal::admin
