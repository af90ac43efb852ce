/*
 * Turns what is typed at sale prompts into what a receipt row keeps: a length-checked declaration
 * number, the caption of a recipe number field, and a recipe requisite with its acceptance or
 * refusal.
 */
#include "admin/SalePrompts.h"

namespace orkal::admin {

std::optional<QString> DeclarationNumber(const QString& typed) {
    QString number = typed.trimmed();
    // The length is checked after trimming, so surrounding spaces never make a number too long.
    if (number.size() > kDeclarationNumberMax)
        return std::nullopt;
    return number;
}

QString RecipeNumberLabel(RecipeKind kind) {
    switch (kind) {
    case RecipeKind::Prescription:
        return "Номер рецепта";
    case RecipeKind::Requirement:
        return "Номер требования";
    case RecipeKind::WithoutRecipe:
        break;
    }
    return "Номер документа";
}

RecipeAnswer RecipeRequisite(RecipeKind kind, const QString& number, const QDate& date) {
    if (kind == RecipeKind::WithoutRecipe)
        return {.accepted = true};
    const bool prescription = kind == RecipeKind::Prescription;
    const QString trimmed = number.trimmed();
    // A number made only of spaces counts as missing and gets the kind's own message.
    if (trimmed.isEmpty())
        return {.message = prescription ? kRecipeNumberMissing : kRequirementNumberMissing};
    return {.accepted = true,
            .requisite = QString(prescription ? "tm=VPR&dn=" : "tm=VPT&dn=") + trimmed +
                         "&dd=" + date.toString("ddMMyy")};
}

} // namespace orkal::admin
