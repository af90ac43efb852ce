// The reference code tables as tables of cases.
#include "db/CodeTables.h"

#include <gtest/gtest.h>

using namespace orkal::db;

// Each code is checked for both its number and its text. The last rows show that an empty, unknown
// ("X") or lower-case code reads as number 1 and "товар", the same as "Т".
TEST(CodeTables, PaymentKindNumberAndText) {
    struct Case {
        const char* code;
        int number;
        const char* text;
    } const cases[] = {
        {"Т", 1, "товар"},  {"АТ", 2, "подакц.товар"}, {"Р", 3, "работа"}, {"У", 4, "услуга"},
        {"СА", 5, "товар"}, {"РИД", 9, "товар"},       {"П", 10, "товар"}, {"АВ", 11, "товар"},
        {"В", 1, "товар"},  {"ИПР", 13, "товар"},      {"", 1, "товар"},   {"X", 1, "товар"},
        {"т", 1, "товар"}, // stored codes are upper case; a lower-case one is not in the table
    };
    for (const Case& c : cases) {
        // The code is streamed into the failure message so a failing row names itself; fromUtf8 is
        // needed because the literals hold Cyrillic text.
        EXPECT_EQ(PaymentKindNumber(QString::fromUtf8(c.code)), c.number) << c.code;
        EXPECT_EQ(PaymentKindText(QString::fromUtf8(c.code)), QString::fromUtf8(c.text)) << c.code;
    }
}

// Import accepts Latin and Cyrillic lookalikes ("t"/"т", "p"/"р", "y"/"у"), even mixed ones
// ("аt"), plus words and digits 1 to 4, and an empty cell counts as "Т". Everything else gives an
// empty code: plural "товары", "5", the upper-case stored code "Т" itself, and "at " with a
// trailing space. So matching does no trimming and takes no upper case.
TEST(CodeTables, PaymentKindFromImportSpellings) {
    struct Case {
        const char* text;
        const char* code;
    } const cases[] = {
        {"t", "Т"},       {"т", "Т"},     {"товар", "Т"}, {"1", "Т"},      {"", "Т"},
        {"at", "АТ"},     {"ат", "АТ"},   {"аt", "АТ"},   {"aт", "АТ"},    {"2", "АТ"},
        {"подакц", "АТ"}, {"р", "Р"},     {"p", "Р"},     {"работа", "Р"}, {"work", "Р"},
        {"3", "Р"},       {"y", "У"},     {"у", "У"},     {"услуга", "У"}, {"service", "У"},
        {"4", "У"},       {"товары", ""}, {"5", ""},      {"Т", ""},       {"at ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaymentKindFromImport(QString::fromUtf8(c.text)), QString::fromUtf8(c.code)) << c.text;
}

// Each rate number has a file text, which is empty for 6, and a list text prefixed with "НДС".
// Numbers outside 1 to 12 (0, 13, -1) give empty strings in both.
TEST(CodeTables, VatRateTexts) {
    struct Case {
        int number;
        const char* file;
        const char* list;
    } const cases[] = {
        {1, "20%", "НДС 20%"},
        {2, "10%", "НДС 10%"},
        {3, "20/120", "НДС 20/120"},
        {4, "10/110", "НДС 10/110"},
        {5, "0%", "НДС 0%"},
        {6, "", "НДС не облаг."},
        {7, "5%", "НДС 5%"},
        {8, "7%", "НДС 7%"},
        {9, "5/105", "НДС 5/105"},
        {10, "7/107", "НДС 7/107"},
        {11, "22%", "НДС 22%"},
        {12, "22/122", "НДС 22/122"},
        {0, "", ""},
        {13, "", ""},
        {-1, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VatRateText(c.number), QString::fromUtf8(c.file)) << c.number;
        EXPECT_EQ(VatRateListText(c.number), QString::fromUtf8(c.list)) << c.number;
    }
    // The stored text is trimmed (" 11 " gives 11) and read as an integer. Empty, null or
    // non-numeric text such as "20%" falls back to 6, while "0" reads as 0 rather than the
    // fallback.
    for (const auto& [stored, number] : std::vector<std::pair<QString, int>>{
             {"1", 1}, {" 11 ", 11}, {"", 6}, {QString(), 6}, {"НДС", 6}, {"20%", 6}, {"0", 0}})
        EXPECT_EQ(VatNumberFromStored(stored), number) << stored.toStdString();
}

// For each listed unit number, the display text, the validity check and the upper-case import
// spelling all lead back to the same number.
TEST(CodeTables, UnitsByNumberAndImportSpelling) {
    struct Case {
        int number;
        const char* text;
        const char* spelling;
    } const cases[] = {
        {0, "шт", "ШТ"},        {10, "г", "Г"},      {11, "кг", "КГ"},       {12, "т", "Т"},
        {22, "м", "М"},         {32, "кв.м", "КВМ"}, {41, "л", "Л"},         {42, "куб.м", "КУБМ"},
        {50, "кВт*ч", "КВТ*Ч"}, {73, "с", "С"},      {81, "Мбайт", "МБАЙТ"}, {255, "иные", "ИНЫЕ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnitText(c.number), QString::fromUtf8(c.text)) << c.number;
        EXPECT_TRUE(IsValidUnit(c.number)) << c.number;
        EXPECT_EQ(UnitFromImport(QString::fromUtf8(c.spelling)), c.number) << c.spelling;
    }
    // There are 24 units in all, the same 24 numbers that ValidUnitNumbersSql joins below; only 12
    // of them are checked row by row above.
    EXPECT_EQ(Units().size(), 24u);
    for (int unknown : {5, 1, 13, 254, -1})
        EXPECT_EQ(UnitText(unknown), "???") << unknown;
    EXPECT_FALSE(IsValidUnit(5));
    // The numbers come comma-joined in ascending order with no spaces.
    EXPECT_EQ(ValidUnitNumbersSql(),
              "0,10,11,12,20,21,22,30,31,32,40,41,42,50,51,70,71,72,73,80,81,82,83,255");
    // For 255 the list text is "иное" while UnitText gives "иные"; for 11 both give "кг".
    EXPECT_EQ(UnitListText(255), "иное");
    EXPECT_EQ(UnitListText(11), "кг");
    // "кг" in lower case matches nothing, while "КГ" above gives 11.
    EXPECT_EQ(UnitFromImport("кг"), std::nullopt); // the import upper-cases first
}

// Piece spellings ("1", empty, "шт", "штучный" in either case) give "нет", and weighed ones ("0",
// "вес", "весовой") give "да", so "1" means piece and "0" means weighed. Anything else gives
// empty, including "кг" and " шт" with a leading space.
TEST(CodeTables, WeightFlagFromImport) {
    struct Case {
        const char* text;
        const char* flag;
    } const cases[] = {
        {"1", "нет"},  {"", "нет"},       {"шт", "нет"}, {"Штучный", "нет"}, {"штучный", "нет"}, {"0", "да"},
        {"вес", "да"}, {"Весовой", "да"}, {"кг", ""},    {"2", ""},          {"weight", ""},     {" шт", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeightFlagFromImport(QString::fromUtf8(c.text)), QString::fromUtf8(c.flag)) << c.text;
    // The export texts are whole words in lower case, not the "да"/"нет" that the import flag
    // yields.
    EXPECT_EQ(WeightFlagExportText(true), "весовой");
    EXPECT_EQ(WeightFlagExportText(false), "штучный");
}

TEST(CodeTables, CountryTextAndPadding) {
    // The code is shown as passed, inside brackets before the name, so a short code must be padded
    // first, as the next line does.
    EXPECT_EQ(CountryDisplayText("643", "РОССИЯ"), "(643) РОССИЯ");
    EXPECT_EQ(CountryDisplayText(PadLeft("4", 3), "АФГАНИСТАН"), "(004) АФГАНИСТАН");
    struct Case {
        const char* text;
        int length;
        const char* padded;
    } const cases[] = {
        {"17", 6, "000017"}, {"", 3, "000"}, {"1234567", 6, "1234567"}, {"123", 3, "123"}, {"5", 0, "5"}};
    // PadLeft fills with '0' on the left up to the length. Text already at or over the length
    // ("1234567" with 6), or a length of 0, comes back unchanged, and empty text with 3 gives
    // "000".
    for (const Case& c : cases)
        EXPECT_EQ(PadLeft(c.text, c.length), c.padded);
}
