/*
 * Tests the mark type tables: the name columns looked up by code, the scan kind that decides how
 * the entry dialog treats a code, the three selection lists with their order and names, and the
 * parsing of the import field. Codes and NameIn reduce a span of MarkTypeChoice to comparable
 * values, so that list order and per-list names can be checked directly.
 */
#include "marking/MarkTypes.h"

#include <gtest/gtest.h>
#include <vector>

namespace orkal::marking {
namespace {

// The codes are kept in list order, so a test that compares against a vector also catches
// reordering.
std::vector<int> Codes(std::span<const MarkTypeChoice> choices) {
    std::vector<int> codes;
    for (const MarkTypeChoice& choice : choices) {
        codes.push_back(choice.code);
    }
    return codes;
}

// "(absent)" is returned for a missing code so that it cannot equal any expected name, not even an
// empty one.
std::string_view NameIn(std::span<const MarkTypeChoice> choices, int code) {
    for (const MarkTypeChoice& choice : choices) {
        if (choice.code == code) {
            return choice.name;
        }
    }
    return "(absent)";
}

TEST(MarkTypeNames, LookUpEachColumnByCode) {
    EXPECT_EQ(MarkTypeListName(0), "немаркированный товар");
    EXPECT_EQ(MarkTypeDisplayName(12), "[M] Альтернативная табачная продукция");
    EXPECT_EQ(MarkTypeShortName(29), "корм для жив.");
    EXPECT_EQ(MarkTypeFormatErrorName(17), "'пиво в потребительской таре.'");
    EXPECT_EQ(MarkTypeExportName(34), "моторное масло");
    EXPECT_EQ(MarkTypeExportName(7), "иной");
}

// Codes missing from the table and codes outside 0..255 give empty text in every column. Codes 7,
// 18, 21, 22 and 31 have only the "[M]" display prefix and no list name.
TEST(MarkTypeNames, CodesWithoutANameGiveEmptyText) {
    for (int code : {1, 2, 3, 6, 14, 24, 37, 255, -1, 256}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(MarkTypeListName(code), "");
        EXPECT_EQ(MarkTypeDisplayName(code), "");
        EXPECT_EQ(MarkTypeShortName(code), "");
        EXPECT_EQ(MarkTypeExportName(code), "");
    }
    for (int code : {7, 18, 21, 22, 31}) {
        EXPECT_EQ(MarkTypeDisplayName(code), "[M]");
        EXPECT_EQ(MarkTypeListName(code), "");
    }
    EXPECT_EQ(MarkTypeDisplayName(0), "");
    EXPECT_EQ(MarkTypeShortName(26), "");
}

// Every type the entry dialog formats has a format-error text: its own message (4, 5), its display name
// (12, 16) or the name of the generic message.
TEST(MarkTypeNames, EveryFormattedTypeHasAFormatErrorText) {
    // Only rows the dialog formats and that have a list name are checked. Types 4, 5, 12 and 16
    // must have an empty format-error column, and every other such row must start with a quote.
    for (const MarkTypeNames& row : MarkTypeTable()) {
        const MarkScanKind kind = MarkTypeScanKind(row.code);
        if ((kind != MarkScanKind::PerType && kind != MarkScanKind::ByList) || row.listName.empty()) {
            continue;
        }
        SCOPED_TRACE(row.code);
        const bool ownText = row.code == 4 || row.code == 5 || row.code == 12 || row.code == 16;
        EXPECT_EQ(row.formatErrorName.empty(), ownText);
        if (!ownText) {
            EXPECT_EQ(row.formatErrorName.front(), '\'');
        }
    }
    EXPECT_EQ(MarkTypeFormatErrorName(26), "'морепродукты (икра)'.");
}

// The kind depends on the code alone: 50 is PerType while 51 is Unsupported, and negative codes
// are Unsupported.
TEST(MarkTypeScanKind, SortsCodesByWhatTheEntryDialogDoes) {
    struct Case {
        std::vector<int> codes;
        MarkScanKind kind;
    };
    const Case cases[] = {
        {{0}, MarkScanKind::NotMarked},
        {{4,  5,  9,  10, 11, 12, 13, 15, 16, 17, 19, 20, 23,
          24, 25, 26, 27, 28, 29, 30, 31, 33, 34, 35, 37, 50},
         MarkScanKind::PerType},
        {{32, 36}, MarkScanKind::ByList},
        {{1, 2, 3, 6, 7, 8, 14, 18, 21, 22, 51, 255, -1}, MarkScanKind::Unsupported},
    };
    for (const Case& c : cases) {
        for (int code : c.codes) {
            SCOPED_TRACE(code);
            EXPECT_EQ(MarkTypeScanKind(code), c.kind);
        }
    }
}

// The lists differ on purpose in their order. The full selection adds 0, MarkTypeList swaps 33 and
// 34, and the list box swaps 26 and 29, ends at 34 and leaves out 32, 33, 35 and 36.
TEST(MarkTypeSelectionLists, OfferTheirTypesInOrder) {
    EXPECT_EQ(Codes(FullMarkTypeSelection()),
              (std::vector<int>{0,  4,  12, 15, 23, 16, 5,  11, 10, 9,  13, 17, 25,
                                20, 19, 28, 27, 26, 29, 30, 32, 33, 34, 35, 36}));
    EXPECT_EQ(Codes(MarkTypeList()), (std::vector<int>{4,  12, 15, 23, 16, 5,  11, 10, 9,  13, 17, 25,
                                                       20, 19, 28, 27, 26, 29, 30, 32, 34, 33, 35, 36}));
    EXPECT_EQ(Codes(MarkTypeListBox()), (std::vector<int>{4,  12, 15, 23, 16, 5,  11, 10, 9,  13,
                                                          17, 25, 20, 19, 28, 27, 29, 26, 30, 34}));
}

// All three lists share the names of 12, 26, 29, 5 and 4. The name of 34 depends on the list, and
// the list-box name equals its export name.
TEST(MarkTypeSelectionLists, UseListNamesExceptWhereTheyGiveTheirOwn) {
    for (auto list : {FullMarkTypeSelection(), MarkTypeList(), MarkTypeListBox()}) {
        EXPECT_EQ(NameIn(list, 12), "альтерн. табачная продукция");
        EXPECT_EQ(NameIn(list, 26), "икра");
        EXPECT_EQ(NameIn(list, 29), "корма для животных");
        EXPECT_EQ(NameIn(list, 5), "обувь");
        EXPECT_EQ(NameIn(list, 4), "табачная продукция");
    }
    EXPECT_EQ(NameIn(FullMarkTypeSelection(), 0), "немаркированный товар");
    EXPECT_EQ(NameIn(MarkTypeList(), 34), "моторные масла");
    EXPECT_EQ(NameIn(MarkTypeListBox(), 34), "моторное масло");
}

// Matching compares the whole first four lower-cased characters with a token. So "бады" fails even
// though "бад" matches, and a leading space is not trimmed. Lower-casing covers Cyrillic,
// including "Ё". Empty text and "0" give 0, while an unknown field gives -1.
TEST(MarkTypeFromImportField, MatchesTheFirstFourLowerCasedCharacters) {
    struct Case {
        std::string field;
        int code;
    };
    const Case cases[] = {
        {"", 0},         {"нет", 0},      {"НЕТ", 0},      {"0", 0},        {"Табачная продукция", 4},
        {"ТАБАК", 4},    {"обувь", 5},    {"Духи", 9},     {"Парфюм", 9},   {"Шины", 10},
        {"Одежда", 11},  {"БЕЛЬЁ", 11},   {"бад", 19},     {"БАД", 19},     {"Б/АН", 23},
        {"б/апиво", 25}, {"Икра", 26},    {"Р/масло", 30}, {"М/масло", 34}, {"Мотм", 34},
        {"Б/химия", 35}, {"игрушки", 36}, {"36", 36},      {"бады", -1}, // four characters that are no token
        {"7", -1},                                                       // no tokens for 7 and 8
        {"nn", -1}, // filler of the empty cells, not a token
        {"xyz", -1},     {" табак", -1},  {"ё", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(MarkTypeFromImportField(c.field), c.code);
    }
}

// The code of a token is row * 10 + column of its cell, and each code's own number is among its tokens.
TEST(MarkTypeFromImportField, EachCodeMatchesItsOwnNumberAndItsTokens) {
    // A row without tokens must not accept its own number either. A row with tokens must map back
    // both its number and each of its tokens. Codes 40 and -1 have no tokens.
    for (const MarkTypeNames& row : MarkTypeTable()) {
        const auto tokens = MarkTypeImportTokens(row.code);
        SCOPED_TRACE(row.code);
        if (tokens.empty()) {
            EXPECT_EQ(MarkTypeFromImportField(std::to_string(row.code)), -1);
            continue;
        }
        EXPECT_EQ(MarkTypeFromImportField(std::to_string(row.code)), row.code);
        for (std::string_view token : tokens) {
            EXPECT_EQ(MarkTypeFromImportField(token), row.code) << token;
        }
    }
    EXPECT_TRUE(MarkTypeImportTokens(40).empty());
    EXPECT_TRUE(MarkTypeImportTokens(-1).empty());
}

} // namespace
} // namespace orkal::marking
