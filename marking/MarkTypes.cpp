/*
 * Holds the fixed tables behind mark types: the name columns for each code, the codes the entry
 * dialog refuses, a grid of import tokens and three selection lists. Name lookups search
 * kMarkTypes linearly and return an empty view for an unknown code. MarkTypeScanKind classifies a
 * code by range and two bitmap sets, and MarkTypeFromImportField maps a text field back to a code
 * through the grid. The selection lists get their names resolved at compile time.
 */
#include "marking/MarkTypes.h"

#include "marking/MarkTypeSet.h"
#include "marking/Utf8Text.h"

#include <array>
#include <initializer_list>
#include <string>

namespace orkal::marking {
namespace {

// Format-error names: 4 and 5 have messages of their own and 12 and 16 quote the display name, so
// their column is empty here.
constexpr MarkTypeNames kMarkTypes[] = {
    {0, "немаркированный товар", "", "", "", ""},
    {4, "табачная продукция", "[M] Табачная продукция", "табак", "", "табак"},
    {5, "обувь", "[M] Обувные товары", "обувь", "", "обувь"},
    {7, "", "[M]", "", "", "иной"},
    {8, "", "[M] Фототовары", "", "", "фототовары"},
    {9, "духи и туалетная вода", "[M] Парфюмерная продукция", "парфюм", "'парфюмерная продукция'.", "парфюм"},
    {10, "шины", "[M] Шины", "шины", "'шины'.", "шины"},
    {11, "легкая промышленность", "[M] Товары легкой промышленности", "легпром",
     "'товары легкой промышленности'.", "легпром"},
    {12, "альтерн. табачная промышленность", "[M] Альтернативная табачная продукция", "альт.табак", "",
     "альтерн.табак"},
    {13, "молочная продукция", "[M] Молочная продукция", "молочка", "'молочная продукция'.", "молочка"},
    {15, "вода", "[M] Упакованная вода", "вода", "'упакованная вода'.", "вода"},
    {16, "никотинсодержащая продукция", "[M] Никотинсодержащая продукция", "никотин", "", "никотин"},
    {17, "пиво (в потребительской таре)", "[M] Пиво в потребительской таре", "пиво",
     "'пиво в потребительской таре.'", "пиво"},
    {18, "", "[M]", "", "", ""},
    {19, "БАД", "[M] Биологически активная добавка", "БАД", "'биологически активная добавка.'", "БАД"},
    {20, "антисептик", "[M] Антисептик", "антисептик", "'антисептик.'", "антисептик"},
    {21, "", "[M]", "", "", ""},
    {22, "", "[M]", "", "", ""},
    {23, "безалкогольные напитки", "[M] Безалкогольные напитки", "б/а напитки", "'безалкогольные напитки'",
     "б/а напитки"},
    {25, "безалкогольное пиво", "[M] Безалкогольное пиво", "б/а пиво", "'безалкогольное пиво'", "б/а пиво"},
    // No format-error name was ever given for seafood; this one follows the style of the others.
    {26, "морепродукты (икра)", "[M] Морепродукты (икра)", "", "'морепродукты (икра)'.", "икра"},
    {27, "велосипеды", "[M] Велосипеды", "велосипеды", "'велосипеды'", "велосипеды"},
    {28, "ветпрепараты", "[M] Ветпрепараты", "ветпрепараты", "'ветпрепараты'", "ветпрепараты"},
    {29, "корм для животных", "[M] Корм для животных", "корм для жив.", "'корма для животных'",
     "корм для животных"},
    {30, "растительные масла", "[M] Растительные масла", "раст.масла", "'растительные масла'",
     "растительное масло"},
    {31, "", "[M]", "", "", ""},
    {32, "консервы", "[M] Консервы", "консервы", "'консервы'", "консервы"},
    {33, "бакалея", "[M] Бакалейная продукция", "бакалея", "'бакалейные товары'", "бакалея"},
    {34, "моторные масла", "[M] Моторные масла", "мотор.масла", "'моторные масла'", "моторное масло"},
    {35, "бытовая химия", "[M] Бытовая химия", "быт.химия", "'бытовая химия'", "бытовая химия"},
    {36, "игрушки", "[M] Игрушки", "игрушки", "'игрушки'", "игрушки"},
};

// Searches the rows linearly and returns nullptr for a code with no row, such as 14 or 24.
const MarkTypeNames* FindNames(int code) {
    for (const MarkTypeNames& row : kMarkTypes) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
}

// Column points to one string_view member, so each public name getter is this template with a
// different column. An unknown code gives an empty view rather than a null.
template <std::string_view MarkTypeNames::*Column> std::string_view NameOf(int code) {
    const MarkTypeNames* row = FindNames(code);
    return row == nullptr ? std::string_view{} : row->*Column;
}

// Types whose goods the entry dialog refuses before formatting; 24, 31 and 37..50 reach the formatter.
constexpr MarkTypeSet kUnsupportedTypes = {1, 2, 3, 6, 7, 8, 14, 18, 21, 22};
// MarkTypeScanKind treats codes above this, and all negative codes, as unsupported whatever the
// sets say.
constexpr int kHighestFormattedType = 50;
// These codes get MarkScanKind::ByList; every other supported code gets PerType.
constexpr MarkTypeSet kListFormattedTypes = {32, 36};

// One grid cell holds up to five tokens in tokens[0..count); the rest stay empty.
struct TokenCell {
    std::array<std::string_view, 5> tokens{};
    std::size_t count = 0;
};

constexpr TokenCell Tokens(std::initializer_list<std::string_view> list) {
    TokenCell cell;
    for (std::string_view token : list) {
        cell.tokens[cell.count++] = token;
    }
    return cell;
}

// The token grid of the import: the cell in row r, column c belongs to code r * 10 + c. An empty cell
// matches nothing.
constexpr std::size_t kGridColumns = 10;
constexpr TokenCell kNone{};
// Four rows give codes 0..39. For example, "мото" sits in row 3, column 4, so it maps to code 34.
// Each cell also holds its own code as digits, so a field "34" matches too.
constexpr TokenCell kImportTokenGrid[][kGridColumns] = {
    {Tokens({"", "нет", "0"}), kNone, kNone, kNone, Tokens({"таба", "4"}), Tokens({"обув", "5"}), kNone,
     kNone, kNone, Tokens({"духи", "парф", "9"})},
    {Tokens({"шины", "10"}), Tokens({"легп", "легк", "одеж", "бель", "11"}), Tokens({"альт", "12"}),
     Tokens({"моло", "13"}), kNone, Tokens({"вода", "15"}), Tokens({"нико", "16"}), Tokens({"пиво", "17"}),
     kNone, Tokens({"бад", "19"})},
    {Tokens({"анти", "20"}), kNone, kNone, Tokens({"б/ан", "23"}), kNone, Tokens({"б/ап", "25"}),
     Tokens({"икра", "26"}), Tokens({"вело", "27"}), Tokens({"ветп", "28"}), Tokens({"корм", "29"})},
    {Tokens({"раст", "рмас", "р/ма", "30"}), kNone, Tokens({"конс", "32"}), Tokens({"бака", "33"}),
     Tokens({"мото", "ммас", "м/ма", "мотм", "34"}), Tokens({"быто", "бытх", "б/хи", "35"}),
     Tokens({"игру", "36"}), kNone, kNone, kNone},
};
// Derived from the grid, so MarkTypeImportTokens and MarkTypeFromImportField follow any added row.
constexpr int kGridRows = static_cast<int>(std::size(kImportTokenGrid));

// Length passed to Utf8Prefix for the part of a lowercased import field that is compared with the
// tokens. None of the tokens is longer than four characters.
constexpr std::size_t kImportPrefixLength = 4;

// Selection lists: a code with the catalogue-list name, or with the name given here.
struct Choice {
    int code;
    std::string_view ownName;
};

// Runs at compile time. A choice with an empty ownName takes listName from the kMarkTypes row of
// its code, so 4 becomes "табачная продукция". A code with no row would keep an empty name.
template <std::size_t N> constexpr std::array<MarkTypeChoice, N> ResolveChoices(const Choice (&choices)[N]) {
    std::array<MarkTypeChoice, N> resolved{};
    for (std::size_t i = 0; i < N; ++i) {
        resolved[i].code = choices[i].code;
        resolved[i].name = choices[i].ownName;
        if (resolved[i].name.empty()) {
            for (const MarkTypeNames& row : kMarkTypes) {
                if (row.code == choices[i].code) {
                    resolved[i].name = row.listName;
                }
            }
        }
    }
    return resolved;
}

// Names for choices whose list text differs from their catalogue listName. Without its own name,
// 12 would show the listName ending in "промышленность".
constexpr std::string_view kAltTobaccoChoice = "альтерн. табачная продукция";
constexpr std::string_view kSeafoodChoice = "икра";
constexpr std::string_view kPetFoodChoice = "корма для животных";

// clang-format off
constexpr Choice kFullSelection[] = {
    {0, ""}, {4, ""}, {12, kAltTobaccoChoice}, {15, ""}, {23, ""}, {16, ""}, {5, ""}, {11, ""}, {10, ""},
    {9, ""}, {13, ""}, {17, ""}, {25, ""}, {20, ""}, {19, ""}, {28, ""}, {27, ""}, {26, kSeafoodChoice},
    {29, kPetFoodChoice}, {30, ""}, {32, ""}, {33, ""}, {34, ""}, {35, ""}, {36, ""},
};
// Same order as the full selection, but without code 0, with 34 and 33 swapped and with 34 named
// explicitly.
constexpr Choice kUsableTypes[] = {
    {4, ""}, {12, kAltTobaccoChoice}, {15, ""}, {23, ""}, {16, ""}, {5, ""}, {11, ""}, {10, ""},
    {9, ""}, {13, ""}, {17, ""}, {25, ""}, {20, ""}, {19, ""}, {28, ""}, {27, ""}, {26, kSeafoodChoice},
    {29, kPetFoodChoice}, {30, ""}, {32, ""}, {34, "моторные масла"}, {33, ""}, {35, ""}, {36, ""},
};
// Canned food, grocery, household chemicals and toys are not offered for the permissive-mode check.
constexpr Choice kCheckableTypes[] = {
    {4, ""}, {12, kAltTobaccoChoice}, {15, ""}, {23, ""}, {16, ""}, {5, ""}, {11, ""}, {10, ""},
    {9, ""}, {13, ""}, {17, ""}, {25, ""}, {20, ""}, {19, ""}, {28, ""}, {27, ""},
    {29, kPetFoodChoice}, {26, kSeafoodChoice}, {30, ""}, {34, "моторное масло"},
};
// clang-format on

constexpr auto kFullSelectionResolved = ResolveChoices(kFullSelection);
constexpr auto kUsableTypesResolved = ResolveChoices(kUsableTypes);
constexpr auto kCheckableTypesResolved = ResolveChoices(kCheckableTypes);

} // namespace

// Returns the whole table in code order, including rows such as 7 and 18 whose list name is empty.
std::span<const MarkTypeNames> MarkTypeTable() {
    return kMarkTypes;
}

std::string_view MarkTypeListName(int code) {
    return NameOf<&MarkTypeNames::listName>(code);
}
std::string_view MarkTypeDisplayName(int code) {
    return NameOf<&MarkTypeNames::displayName>(code);
}
std::string_view MarkTypeShortName(int code) {
    return NameOf<&MarkTypeNames::shortName>(code);
}
std::string_view MarkTypeFormatErrorName(int code) {
    return NameOf<&MarkTypeNames::formatErrorName>(code);
}
std::string_view MarkTypeExportName(int code) {
    return NameOf<&MarkTypeNames::exportName>(code);
}

// Worked cases: 0 is NotMarked, and 7 and 60 are Unsupported. 32 is ByList, while 24 and 40 are
// PerType even though 24 has no name row and 40 has no grid cell.
MarkScanKind MarkTypeScanKind(int code) {
    if (code == 0) {
        return MarkScanKind::NotMarked;
    }
    if (code < 0 || code > kHighestFormattedType || kUnsupportedTypes.Contains(code)) {
        return MarkScanKind::Unsupported;
    }
    return kListFormattedTypes.Contains(code) ? MarkScanKind::ByList : MarkScanKind::PerType;
}

std::span<const std::string_view> MarkTypeImportTokens(int code) {
    // Negative codes and codes from 40 up fall outside the four grid rows and get an empty span.
    if (code < 0 || code >= kGridRows * static_cast<int>(kGridColumns)) {
        return {};
    }
    // Code 11 reads row 1, column 1. kNone cells have count 0 and give an empty span.
    const TokenCell& cell = kImportTokenGrid[code / kGridColumns][code % kGridColumns];
    return std::span<const std::string_view>(cell.tokens.data(), cell.count);
}

int MarkTypeFromImportField(std::string_view field) {
    // Cells are tried row by row and token by token, so the lowest code with a token equal to the
    // prefix wins. A result of -1 means no token matched.
    const std::string prefix = Utf8Prefix(Utf8ToLower(field), kImportPrefixLength);
    for (int row = 0; row < kGridRows; ++row) {
        for (std::size_t column = 0; column < kGridColumns; ++column) {
            const TokenCell& cell = kImportTokenGrid[row][column];
            for (std::size_t i = 0; i < cell.count; ++i) {
                if (cell.tokens[i] == prefix) {
                    return row * static_cast<int>(kGridColumns) + static_cast<int>(column);
                }
            }
        }
    }
    return -1;
}

// The three lists differ. The full one starts with unmarked code 0, the usable one drops it, and
// the checkable one also leaves out 32, 33, 35 and 36.
std::span<const MarkTypeChoice> FullMarkTypeSelection() {
    return kFullSelectionResolved;
}
std::span<const MarkTypeChoice> MarkTypeList() {
    return kUsableTypesResolved;
}
std::span<const MarkTypeChoice> MarkTypeListBox() {
    return kCheckableTypesResolved;
}

} // namespace orkal::marking
