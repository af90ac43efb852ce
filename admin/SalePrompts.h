#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace orkal::admin {

inline constexpr const char* kQueryTaxRateCaption = "Укажите ставку НДС";
// The VAT prompt ends with the rate number plus this.
inline constexpr int kTaxRateResultBase = 20;

inline constexpr const char* kDeclareNumberCaption = "Номер таможенной декларации";
inline constexpr int kDeclarationNumberMax = 32;
inline constexpr const char* kDeclarationTooLong =
    "Номер тамож.декларации не может быть длиннее 32 символов.    ";

// The number as the receipt row keeps it (trimmed, possibly empty); nothing when it is too long.
std::optional<QString> DeclarationNumber(const QString& typed);

// How a medicine is dispensed.
enum class RecipeKind { WithoutRecipe, Prescription, Requirement };

inline constexpr const char* kRecipeNumberMissing = "Не указан номер рецепта   ";
inline constexpr const char* kRequirementNumberMissing = "Не указан номер требования.   ";

// The caption of the document-number field for the kind.
QString RecipeNumberLabel(RecipeKind kind);

struct RecipeAnswer {
    bool accepted = false;
    QString requisite{}; // the industry requisite text of the position; empty without recipe
    QString message{};   // why it was not accepted
};

// "tm=VPR&dn=123&dd=050324" for a prescription, "tm=VPT&…" for a requirement, empty without one.
RecipeAnswer RecipeRequisite(RecipeKind kind, const QString& number, const QDate& date);

} // namespace orkal::admin
