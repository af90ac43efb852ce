// The goods editor's input rules and the order of its checks, without a database.
#include "admin/GoodEditRules.h"

#include <gtest/gtest.h>
#include <map>

using namespace orkal;
using admin::GoodCheck;
using admin::GoodForm;

namespace {

// A comma or a dot is taken as the decimal mark, and at most two decimals are allowed. The result
// is always stored with two, so "12,5" becomes "12.50". Leading zeros and outer blanks are
// dropped. Signs, exponents, inner blanks, a second separator and more than seven integer digits
// are refused ("1234567,99" passes, "12345678" does not).
TEST(GoodEditInput, PriceIsANonNegativeNumberWithAtMostTwoDecimalsStoredWithTwo) {
    struct Case {
        const char* typed;
        const char* stored; // nullptr: refused
    };
    const Case cases[] = {
        {"12,5", "12.50"},
        {"12.5", "12.50"},
        {"12", "12.00"},
        {" 7,05 ", "7.05"},
        {"0", "0.00"},
        {"0012,30", "12.30"},
        {"1234567,99", "1234567.99"},
        {"-1", nullptr},
        {"1e3", nullptr},
        {"12.345", nullptr},
        {"12,5,1", nullptr},
        {"", nullptr},
        {"abc", nullptr},
        {"+5", nullptr},
        {"12345678", nullptr},
        {"12 5", nullptr},
        {"99999999999999999999", nullptr}, // 20 digits
    };
    for (const Case& c : cases) {
        const auto price = admin::ParsePrice(QString::fromUtf8(c.typed));
        if (c.stored)
            EXPECT_EQ(price.value_or("<refused>"), QString::fromUtf8(c.stored)) << c.typed;
        else
            EXPECT_FALSE(price.has_value()) << c.typed << " gave " << price->toStdString();
    }
}

// Refusal is mapped to 0 by value_or. Leading zeros are allowed ("00007" gives 7). Zero, signs,
// decimals and anything above 2147483647 are refused.
TEST(GoodEditInput, GoodCodeIsAPositiveThirtyTwoBitNumber) {
    struct Case {
        const char* typed;
        int id; // 0: refused
    };
    const Case cases[] = {{"1", 1},           {" 42 ", 42}, {"2147483647", 2147483647},
                          {"0", 0},           {"-1", 0},    {"2147483648", 0},
                          {"99999999999", 0}, {"", 0},      {"1.0", 0},
                          {"12a", 0},         {"+3", 0},    {"00007", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(admin::ParseGoodId(QString::fromUtf8(c.typed)).value_or(0), c.id) << c.typed;
}

TEST(GoodEditInput, BarcodeCellsAreCleanedAndZeroOnlyCellsCountAsEmpty) {
    // Blanks, CR, LF and tabs are removed wherever they appear, not only at the ends.
    EXPECT_EQ(admin::CleanBarcodeCell(" 4600\r\n12 3\n45\t"), "460012345");
    EXPECT_TRUE(admin::IsBlankBarcode("0000"));
    EXPECT_TRUE(admin::IsBlankBarcode(" \r\n"));
    EXPECT_FALSE(admin::IsBlankBarcode("00012"));

    GoodForm form;
    // Cells that are empty or all zeros after cleaning are dropped. The others are stored cleaned,
    // keeping their own leading zeros, as in "00123".
    form.barcodes = {"0000", " 00123\n", "", "4600000000017 "};
    EXPECT_EQ(admin::StoredBarcodes(form), (std::vector<QString>{"00123", "4600000000017"}));
}

TEST(GoodEditInput, PackCountShowsOnlyForAMarkedPieceGoodSoldInFractions) {
    struct Case {
        std::optional<int> unit, markType;
        bool fractional, visible;
    };
    // The field shows only for unit 0, mark type 2 and fractional sale. A missing unit or mark
    // type hides it.
    const Case cases[] = {
        {0, 2, true, true},  {0, 2, false, false},           {11, 2, true, false},
        {0, 0, true, false}, {std::nullopt, 2, true, false}, {0, std::nullopt, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(admin::PackCountVisible(c.unit, c.markType, c.fractional), c.visible)
            << c.unit.value_or(-1) << " " << c.markType.value_or(-1) << " " << c.fractional;
    // Up to six digits are accepted. Seven digits, or a decimal, are refused.
    EXPECT_EQ(admin::ParsePackCount("123456").value_or(-1), 123456);
    EXPECT_FALSE(admin::ParsePackCount("1234567"));
    EXPECT_FALSE(admin::ParsePackCount("1.5"));
}

TEST(GoodEditInput, CountryFieldAndStoredCode) {
    // The text is left empty for code "000", for a code that is not three digits, or for an empty
    // name. A stored code is padded to three digits, and a blank code stores nothing.
    EXPECT_EQ(admin::CountryFieldText("643", "РОССИЯ"), "(643) РОССИЯ");
    EXPECT_EQ(admin::CountryFieldText("000", "НИКТО"), "");
    EXPECT_EQ(admin::CountryFieldText("64", "РОССИЯ"), "");
    EXPECT_EQ(admin::CountryFieldText("643", ""), "");
    EXPECT_EQ(admin::StoredCountryCode("40").value_or("<null>"), "040");
    EXPECT_FALSE(admin::StoredCountryCode(" "));
}

TEST(GoodEditInput, WeightPrefixesSplitAtBlanksCommasAndSemicolons) {
    // Runs of separators make no empty entries. A piece that is not a number, such as "x5", still
    // gives an entry of 0. The text form joins values with ';'.
    EXPECT_EQ(admin::ParseWeightPrefixes("21;22 23,,24; x5 ;"), (std::vector<int>{21, 22, 23, 24, 0}));
    EXPECT_EQ(admin::ParseWeightPrefixes(""), std::vector<int>{});
    EXPECT_EQ(admin::WeightPrefixesText({21, 28}), "21;28");
}

// A form that passes every check.
GoodForm GoodOne() {
    GoodForm f;
    f.idText = "10";
    f.name = "МОЛОКО 3,2%";
    f.kind = 1;
    f.unit = 0;
    f.unitText = "шт";
    f.price = "89,9";
    f.vat = 2;
    f.markType = 0;
    f.barcodes = {"4600000000017"};
    return f;
}

// Stands in for the database barcode lookup. Every question is recorded. A code counts as taken
// only when its owner's id differs from the id the good is being checked under. The returned
// lambda captures `this`, so the Owners object must outlive it.
struct Owners {
    std::map<QString, db::BarcodeOwner> taken;
    std::vector<std::pair<QString, int>> asked;
    admin::BarcodeOwnerLookup Lookup() {
        return [this](const QString& code, int exceptId) -> std::optional<db::BarcodeOwner> {
            asked.emplace_back(code, exceptId);
            auto it = taken.find(code);
            if (it == taken.end() || it->second.id == exceptId)
                return std::nullopt;
            return it->second;
        };
    }
};

TEST(GoodEditChecks, TheFirstFailingCheckDecidesInTheEditorsOrder) {
    Owners owners;
    owners.taken["4600000000024"] = {77, "КЕФИР"};
    // The taken-barcode message names the code, the owning id and the owner's name.
    const QString taken =
        " Штрих-код 4600000000024 уже назначен другому товару:     \r\n  код 77    КЕФИР    ";

    struct Case {
        const char* what;
        std::function<void(GoodForm&)> spoil;
        GoodCheck::Kind kind;
        QString message;
    };
    // Each case spoils a field and every later one, so only the order picks the message.
    const auto badId = [](GoodForm& f) { f.idText = "0"; };
    // The first cell is empty and skipped. The second cleans to the taken code.
    const auto badBarcode = [](GoodForm& f) { f.barcodes = {"", " 46000000\n00024 "}; };
    const auto noUnit = [](GoodForm& f) { f.unit.reset(); };
    const auto badUnit = [](GoodForm& f) { f.unit = 13; };
    const auto badPrice = [](GoodForm& f) { f.price = "-1"; };
    const auto markedWork = [](GoodForm& f) {
        f.markType = 2;
        f.kind = 3;
    };
    const auto longName = [](GoodForm& f) { f.name = QString(10000, QChar(u'Я')); };
    const auto badPack = [](GoodForm& f) {
        f.markType = 2;
        f.fractional = true;
        f.unit = 0;
        f.packCount = "1,5";
    };
    // Reading down the list, the order is id, barcodes, unit presence, unit value, price, marked
    // work kind, name length, name characters, pack count. An empty pack count asks for a value
    // instead of refusing. The passing cases show the limits: 80 characters, including quote,
    // percent and underscore, are allowed, and the mark rule catches only kind 3.
    const std::vector<Case> cases = {
        {"id",
         [&](GoodForm& f) { badId(f), badBarcode(f), noUnit(f), badPrice(f), markedWork(f), longName(f); },
         GoodCheck::Refused, admin::text::kBadId},
        {"barcode", [&](GoodForm& f) { badBarcode(f), noUnit(f), badPrice(f), markedWork(f), longName(f); },
         GoodCheck::Refused, taken},
        {"no unit", [&](GoodForm& f) { noUnit(f), badPrice(f), markedWork(f), longName(f); },
         GoodCheck::Refused, admin::text::kNoUnit},
        {"bad unit", [&](GoodForm& f) { badUnit(f), badPrice(f), markedWork(f); }, GoodCheck::Refused,
         admin::text::kBadUnit},
        {"price", [&](GoodForm& f) { badPrice(f), markedWork(f), longName(f); }, GoodCheck::Refused,
         admin::text::kBadPrice},
        {"marked work", [&](GoodForm& f) { markedWork(f), longName(f); }, GoodCheck::Refused,
         admin::text::kBadMarkedKind},
        {"long name", [&](GoodForm& f) { longName(f), badPack(f); }, GoodCheck::Refused,
         admin::text::kNameTooLong},
        {"foreign name", [](GoodForm& f) { f.name = "ЧАЙ 🍵"; }, GoodCheck::Refused,
         admin::text::kNameBadCharacters},
        {"pack count", badPack, GoodCheck::Refused, admin::text::kBadPackCount},
        {"pack count empty",
         [&](GoodForm& f) {
             badPack(f);
             f.packCount.clear();
         },
         GoodCheck::AskPackCount, admin::text::kAskPackCount},
        {"unmarked work", [](GoodForm& f) { f.kind = 3; }, GoodCheck::Passed, ""},
        {"marked excise", [](GoodForm& f) { f.markType = 2, f.kind = 2; }, GoodCheck::Passed, ""},
        {"marked, no kind chosen", [](GoodForm& f) { f.markType = 2, f.kind.reset(); }, GoodCheck::Passed,
         ""},
        {"zero-only barcode", [](GoodForm& f) { f.barcodes = {"0000"}; }, GoodCheck::Passed, ""},
        {"80-character name with quotes", [](GoodForm& f) { f.name = "'%_" + QString(77, QChar(u'Ж')); },
         GoodCheck::Passed, ""},
    };
    for (const Case& c : cases) {
        GoodForm form = GoodOne();
        c.spoil(form);
        const GoodCheck check = admin::CheckGoodForm(form, owners.Lookup());
        EXPECT_EQ(check.kind, c.kind) << c.what;
        EXPECT_EQ(check.message, c.message) << c.what;
    }
}

TEST(GoodEditChecks, ATakenBarcodePointsAtItsRowAndTheGoodsOwnBarcodeIsNotTaken) {
    Owners owners;
    owners.taken["4600000000024"] = {77, "КЕФИР"};
    GoodForm form = GoodOne();
    // A barcode owned by the same id is not counted as taken.
    form.idText = "77";
    form.barcodes = {"4600000000024"};
    EXPECT_EQ(admin::CheckGoodForm(form, owners.Lookup()).kind, GoodCheck::Passed);

    form.idText = "78";
    form.barcodes = {"000", "4600000000017", "4600000000024"};
    // Row 2 is the index in the form's list, counting the zero-only cell at 0.
    const GoodCheck check = admin::CheckGoodForm(form, owners.Lookup());
    EXPECT_EQ(check.barcodeRow, 2);
    // The zero-only row was never asked about; the rest were asked with the good's own code.
    ASSERT_EQ(owners.asked.size(), 3u);
    EXPECT_EQ(owners.asked[1], std::make_pair(QString("4600000000017"), 78));
}

TEST(GoodEditStoring, ChoicesBecomeTheStoredValuesAndEmptyChoicesTheDefaults) {
    GoodForm form = GoodOne();
    form.name = "ТОВАР 'А'";
    form.countryCode = "40";
    // Id 10 is parsed, the price is normalised to two decimals, kind 1 maps to "Т", VAT 2 stays
    // "2", a non-fractional good stores "нет", and the country is padded.
    db::GoodFields g = admin::StoredGood(form);
    EXPECT_EQ(g.id, 10);
    EXPECT_EQ(g.name, "ТОВАР 'А'");
    EXPECT_EQ(g.price, "89.90");
    EXPECT_EQ(g.kind, "Т");
    EXPECT_EQ(g.vat, "2");
    EXPECT_EQ(g.weightFlag, "нет");
    EXPECT_EQ(g.countryCode.value_or("<null>"), "040");
    EXPECT_FALSE(g.packCount);

    form.kind.reset();
    form.vat.reset();
    form.markType.reset();
    form.countryCode.clear();
    // Unchosen fields fall back to kind "Т", VAT "6" and mark type 0. An empty country stores
    // null.
    g = admin::StoredGood(form);
    EXPECT_EQ(g.kind, "Т");
    EXPECT_EQ(g.vat, "6");
    EXPECT_EQ(g.markType, 0);
    EXPECT_FALSE(g.countryCode);

    form.kind = 4;
    form.markType = 3;
    form.fractional = true;
    form.packCount = "12";
    // Kind 4 maps to "У", and fractional sale stores "да". With unit 0, the typed count of 12 is
    // stored.
    g = admin::StoredGood(form);
    EXPECT_EQ(g.kind, "У");
    EXPECT_EQ(g.weightFlag, "да");
    EXPECT_EQ(g.packCount.value_or(-1), 12);
    form.unit = 11; // the field is hidden for weighed units, so its text is not stored
    EXPECT_FALSE(admin::StoredGood(form).packCount);
}

TEST(GoodEditTexts, QuestionsAreWordForWord) {
    // The expected texts keep their exact line breaks ("\n\r" here, "\r\n" in the group question)
    // and trailing blanks.
    EXPECT_EQ(admin::DeleteGoodQuestion("ХЛЕБ"), "Удалить позицию  \n\r\"ХЛЕБ\" ?        ");
    EXPECT_EQ(admin::GroupNotEmptyText("Молочное"),
              "Группа 'Молочное' не может быть удалена,      \n\rт.к. содержит вложения (группы, товары). ");
    admin::GroupWideChoice choice;
    choice.kindText = "товар";
    choice.unitText = "кг";
    EXPECT_EQ(
        admin::GroupWideQuestion("Молочное", choice),
        "Для всех товаров в группе 'Молочное' (включая подгруппы)      \r\nбудут установлены следующие "
        "параметры: \r\n\r\n Признак предмета расчета:   товар     \r\n Мера количества:   кг     \r\n\r\n"
        "Продолжить?");
    // The match ignores letter case and blanks around the filter. An empty filter matches every
    // name.
    EXPECT_TRUE(admin::NameMatchesFilter("Молоко 10%", " 10% "));
    EXPECT_TRUE(admin::NameMatchesFilter("молоко", "МОЛ"));
    EXPECT_FALSE(admin::NameMatchesFilter("Кефир", "МОЛ"));
    EXPECT_TRUE(admin::NameMatchesFilter("Кефир", ""));
}

} // namespace
