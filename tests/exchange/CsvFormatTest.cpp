/*
 * Tests the CSV goods reader field by field, the exact text the CSV writer emits, the mapping of
 * VAT text to numbers, and round trips from stored records through the writer and back through the
 * reader. Each table case puts one value into an otherwise valid line built by LineWith. An
 * accepted line has the parsed field turned into text by Column and compared as a string. A
 * refused line must carry exactly the message FieldError builds for that field and line. Stored
 * builds records the way the writer receives them, and the round-trip tests compare what the
 * reader returns against those records.
 */
#include "ExchangeTestSupport.h"
#include "db/CodeTables.h"
#include "marking/MarkTypes.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace orkal::exchange {
namespace {

using testing::Cp1251;
using testing::CsvItems;

// Each refusable field has its own fixed message, with spacing and line breaks matched exactly and
// the line number n inserted. Fields with no case return an empty string, and no test expects a
// refusal on them.
QString FieldError(int field, qint64 n) {
    const QString line = QString::number(n);
    switch (field) {
    case 1:
        return "Некорректный формат данных в файле:        \r\nСтрока " + line +
               ", поле 1 - 'ID товара'.     ";
    case 4:
        return "Некорректный формат данных в файле:        \r\nСтрока " + line +
               ",поле 4 - 'Цена товара'.     ";
    case 5:
        return " Некорректное значение данных в файле:     \r\n Строка " + line +
               ", поле 5 - 'Признак предмета расчета'.     ";
    case 6:
        return " Некорректные данные в файле:     \r\n Не могу распознать признак 'весовой/штучный'.    \r\n "
               "Строка " +
               line + ", поле 6";
    case 7:
        return " Некорректные данные в файле:     \r\n Строка " + line + ", поле 7 - 'Мера количества'.     ";
    case 8:
        return " Некорректные данные в файле:    \r\n Не могу определить тип маркировки в строке " + line +
               "\r\n" + " Поле 8 - 'Тип маркировки'     ";
    case 9:
        return " Некорректные данные в файле:   \r\n Строка " + line + ", поле 9 - 'Ставка НДС'.     " +
               "\r\n" + " Не могу распознать значение.";
    }
    return {};
}

// A valid line with one field replaced.
QString LineWith(int field, const QString& value) {
    QStringList fields = {"7", "4600000000007", "Чай", "10.50", "товар", "штучный", "шт", "", "20%", ""};
    // Fields are numbered from 1, as in the error messages, so field 1 replaces index 0.
    fields[field - 1] = value;
    return fields.join(';');
}

// The column a field fills, as text; "null" for NULL.
QString Column(const GoodRecord& good, int field) {
    // An empty optional reads as "null". An int value is formatted as a number and a string value
    // is returned as it is, so one lambda serves both optional<int> and optional<QString> columns.
    auto text = [](const auto& value) {
        if (!value)
            return QStringLiteral("null");
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, int>)
            return QString::number(*value);
        else
            return *value;
    };
    switch (field) {
    case 1:
        return QString::number(good.id);
    case 2:
        return QStringList(good.barcodes.begin(), good.barcodes.end()).join('|');
    case 3:
        return good.name;
    case 4:
        return text(good.price);
    case 5:
        return text(good.paymentKind);
    case 6:
        return text(good.weightFlag);
    case 7:
        // The unit code and its text are joined by a space, e.g. unit 32 gives "32 кв.м", so a
        // case checks the parsed number and its name together.
        return text(good.unit) + " " + text(good.unitText);
    case 8:
        return text(good.markType);
    case 9:
        return text(good.vat);
    case 10:
        return text(good.packCount);
    }
    return {};
}

TEST(CsvReaderTest, FieldRules) {
    // Worked examples from the table: empty barcodes are dropped and spaces removed ("111,,222,"
    // gives "111|222"). A name loses its quotes and outer spaces and is cut from 100 to 80
    // characters. A price accepts a comma and inner spaces and is rounded to two places (" 1
    // 234.567 " gives "1234.57"). An empty weight field means "нет", but "0" means "да".
    struct Case {
        int field;
        QString value;
        QString column; // empty: the line is refused at that field
    } cases[] = {
        {1, " 12 ", "12"},
        {1, "0", ""},
        {1, "-3", ""},
        {1, "12a", ""},
        {1, "123456789012345678901234567890", ""},
        {1, "2147483647", "2147483647"},
        {2, "", ""},
        {2, "111,,222,", "111|222"},
        {2, "4600 0001", "46000001"},
        {3, "  \"Чай\" \"Бодрость\"  ", "Чай Бодрость"},
        {3, QString(100, QChar(u'я')), QString(80, QChar(u'я'))},
        {4, "12,5", "12.50"},
        {4, " 1 234.567 ", "1234.57"},
        {4, "0", "0.00"},
        {4, "", ""},
        {4, "-0.01", ""},
        {4, "1e9", ""},
        {4, "12.3.4", ""},
        {5, "Подакцизный", "АТ"},
        {5, "service", ""},
        {5, "услуга", "У"},
        {5, "3", "Р"},
        {5, "", "Т"},
        {5, "5", ""},
        {6, "Весовой", "да"},
        {6, "0", "да"},
        {6, "1", "нет"},
        {6, "", "нет"},
        {6, "kg", ""},
        {7, "кв.м", "32 кв.м"},
        {7, "КВ.М", "32 кв.м"},
        {7, "32", "32 кв.м"},
        {7, "", "0 шт"},
        {7, "кВт*ч", "50 кВт*ч"},
        {7, "иное", ""},
        {7, "13", ""},
        {7, "255", "255 иные"},
        {8, "", "0"},
        {8, "Обувь", "5"},
        {8, "Молочная продукция", "13"},
        {8, "б/ап", "25"},
        {8, "14", ""},
        {8, "мех", ""},
        {9, "НДС 20%", "1"},
        {9, "ндс 10 %", "2"},
        {9, "20/120", "3"},
        {9, "не облагается", "6"},
        {9, "", "6"},
        {9, "20", ""},
        {9, "5", "5"},
        {9, "НДС 22/122", "12"},
        {9, "18%", ""},
    };
    for (const Case& c : cases) {
        const auto items = CsvItems(Cp1251(LineWith(c.field, c.value)));
        ASSERT_EQ(items.size(), 1u) << c.field << " " << c.value.toStdString();
        // An empty barcode field is not a refusal: the line is a good with no barcodes, so field 2
        // with an empty column is checked as a good.
        if (c.column.isEmpty() && c.field != 2) {
            EXPECT_EQ(items[0].kind, ItemKind::Error) << c.field << " " << c.value.toStdString();
            EXPECT_EQ(items[0].text, FieldError(c.field, 1)) << c.field << " " << c.value.toStdString();
        } else {
            ASSERT_EQ(items[0].kind, ItemKind::Good)
                << c.field << " " << c.value.toStdString() << " " << items[0].text.toStdString();
            EXPECT_EQ(Column(items[0].good, c.field), c.column) << c.field << " " << c.value.toStdString();
        }
    }
}

TEST(CsvReaderTest, FirstFailingFieldInRuleOrderIsReported) {
    // Fields 4, 5 and 9 all break; the price is checked before the others.
    const auto items = CsvItems(Cp1251("5;;x;abc;zzz;;;;77"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, FieldError(4, 1));
}

// A pack count is kept only when the good has a non-zero mark type, is weighed, and the count lies
// between 1 and 999999. Otherwise the line is still a good but packCount is empty, e.g. "1000000"
// gives nullopt.
TEST(CsvReaderTest, PackCountOnlyForMarkedWeightGoods) {
    struct Case {
        QString mark;
        QString weight;
        QString pack;
        std::optional<int> expected;
    } cases[] = {
        {"обувь", "весовой", "12", 12},
        {"0", "весовой", "12", std::nullopt},
        {"обувь", "штучный", "12", std::nullopt},
        {"обувь", "весовой", "0", std::nullopt},
        {"обувь", "весовой", "1000000", std::nullopt},
        {"обувь", "весовой", "999999", 999999},
    };
    for (const Case& c : cases) {
        const QString line = "1;;Сыр;100;товар;" + c.weight + ";кг;" + c.mark + ";10%;" + c.pack;
        const auto items = CsvItems(Cp1251(line));
        ASSERT_EQ(items.size(), 1u);
        ASSERT_EQ(items[0].kind, ItemKind::Good) << line.toStdString();
        EXPECT_EQ(items[0].good.packCount, c.expected) << line.toStdString();
    }
}

TEST(CsvReaderTest, HeaderOnlyOnTheFirstLineBlankLinesCountedButIgnored) {
    const QString file = QStringLiteral("\"КОД\";\"Штрихкод\";\"Название\"\r\n"
                                        "\r\n"
                                        " ; ;;\r\n"
                                        "1;;Хлеб;30;товар;штучный;шт;;НДС 10%\r\n"
                                        "\"Код\";\"Штрихкод\";\"Название\"\r\n");
    QByteArray bytes = Cp1251(file);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    std::vector<ExchangeItem> items;
    while (auto item = reader.Next())
        items.push_back(*item);
    EXPECT_EQ(reader.LinesRead(), 5);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, ItemKind::Good);
    EXPECT_EQ(items[0].line, 4);
    EXPECT_EQ(items[1].kind, ItemKind::Error);
    EXPECT_EQ(items[1].text, FieldError(1, 5));
}

TEST(CsvReaderTest, QuotesAndSemicolonsInsideFields) {
    // A semicolon inside quotes stays part of the field. Doubled quotes inside a quoted name are
    // removed along with the outer ones, giving "Сок Яблоко; груша".
    const auto items = CsvItems(
        Cp1251("\"9\";\"111,222\";\"Сок \"\"Яблоко; груша\"\"\";\"1,5\";\"работа\";\"штучный\";\"л\";\"\";"
               "\"7%\";\"\"\r\n"));
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].kind, ItemKind::Good) << items[0].text.toStdString();
    const GoodRecord& good = items[0].good;
    EXPECT_EQ(good.id, 9);
    EXPECT_EQ(good.barcodes, (std::vector<QString>{"111", "222"}));
    EXPECT_EQ(good.name, "Сок Яблоко; груша");
    EXPECT_EQ(good.price, "1.50");
    EXPECT_EQ(good.paymentKind, "Р");
    EXPECT_EQ(good.unit, 41);
    EXPECT_EQ(good.vat, "8");
}

// Duplicate ids are neither merged nor refused: both lines come back in file order, each with its
// own line number.
TEST(CsvReaderTest, DuplicateCodesAreBothGiven) {
    const auto items =
        CsvItems(Cp1251("3;;Первый;1;товар;штучный;шт;;6\r\n3;;Второй;2;товар;штучный;шт;;6\r\n"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].good.name, "Первый");
    EXPECT_EQ(items[1].good.name, "Второй");
    EXPECT_EQ(items[1].line, 2);
}

TEST(VatNumberFromImportTest, Texts) {
    // Blank or non-taxable text gives "6" and unrecognised text gives "-1". Some plain numbers
    // pass through unchanged ("10", "-3"), so this mapping is looser than the reader's own field 9
    // check, which refuses "20".
    const std::pair<QString, QString> cases[] = {
        {"", "6"},     {"  ", "6"},     {"Не обл.", "6"}, {"20%", "1"},   {"10", "10"},
        {"0%", "5"},   {"%", "6"},      {"7/107", "10"},  {"22 %", "11"}, {"abc", "-1"},
        {"1 2", "12"}, {"20/20", "-1"}, {"-3", "-3"},     {"1.5", "-1"},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(VatNumberFromImport(text), number) << text.toStdString();
}

GoodRecord Stored(int id, const QString& name, const QString& kind, bool weighed, int unit, int mark,
                  const QString& vat, std::optional<int> pack, std::vector<QString> barcodes) {
    GoodRecord good;
    good.id = id;
    good.name = name;
    // The price is derived from the id (id 2 gives "2.25"), so every record has a distinct price
    // that round-trips.
    good.price = QString::number(id) + ".25";
    good.paymentKind = kind;
    good.weightFlag = weighed ? "да" : "нет";
    good.unit = unit;
    // unitText is taken from the unit table so the record matches what the reader fills in for
    // that unit code.
    good.unitText = db::UnitText(unit);
    good.markType = mark;
    good.vat = vat;
    good.packCount = pack;
    good.barcodes = std::move(barcodes);
    return good;
}

TEST(CsvRoundTripTest, WrittenGoodsReadBackInBothModes) {
    const std::vector<GoodRecord> goods = {
        Stored(1, "Хлеб", "Т", false, 0, 0, "6", std::nullopt, {}),
        Stored(2, "Сыр; твёрдый", "АТ", true, 11, 13, "1", 10, {"222", "111"}),
        Stored(3, "Доставка", "У", false, 255, 0, "12", std::nullopt, {"3"}),
        Stored(4, "Покраска", "Р", false, 32, 0, "4", std::nullopt, {}),
        Stored(5, "Коньяк", "АТ", false, 41, 5, "9", std::nullopt, {"4600000000005"}),
        Stored(6, "Электроэнергия", "Т", false, 50, 0, "5", std::nullopt, {}),
    };
    // The second option selects whether codes are written as names or as numbers, and the records
    // must read back equal either way.
    for (bool numbersToText : {true, false}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(WriteCsv(buffer, goods, {true, numbersToText}));
        const auto items = CsvItems(bytes);
        ASSERT_EQ(items.size(), goods.size()) << numbersToText;
        for (std::size_t i = 0; i < goods.size(); ++i) {
            GoodRecord expected = goods[i];
            // The reader returns barcodes sorted, so {"222", "111"} is expected back as {"111",
            // "222"}.
            std::sort(expected.barcodes.begin(), expected.barcodes.end());
            ASSERT_EQ(items[i].kind, ItemKind::Good) << items[i].text.toStdString();
            EXPECT_EQ(items[i].good, expected) << numbersToText << " " << expected.name.toStdString();
        }
    }
}

TEST(CsvWriterTest, LinesAsWritten) {
    GoodRecord good = Stored(42, "Сок \"Дом\"", "АТ", true, 11, 13, "3", 6, {"9", "10", " "});
    good.price = "12,5";
    // In name mode every field is quoted. Quotes are stripped from the name, the blank barcode " "
    // is dropped, and barcodes are sorted as text, so "10" comes before "9". The price "12,5" is
    // written with a point.
    EXPECT_EQ(platform::FromCp1251(CsvLine(good, true)),
              "\"42\";\"10,9\";\"Сок Дом\";\"12.5\";\"подакц.товар\";\"весовой\";\"кг\";\"" +
                  QString::fromUtf8(marking::MarkTypeExportName(13).data()) + "\";\"20/120\";\"6\"\r\n");
    EXPECT_EQ(platform::FromCp1251(CsvLine(good, false)),
              "\"42\";\"10,9\";\"Сок Дом\";\"12.5\";\"2\";\"0\";\"11\";\"13\";\"3\";\"6\"\r\n");

    GoodRecord bare;
    bare.id = 1;
    EXPECT_EQ(platform::FromCp1251(CsvLine(bare, true)),
              "\"1\";\"\";\"\";\"\";\"товар\";\"штучный\";\"???\";\"\";\"\";\"\"\r\n");
    EXPECT_EQ(platform::FromCp1251(CsvLine(bare, false)),
              "\"1\";\"\";\"\";\"\";\"1\";\"1\";\"???\";\"\";\"6\";\"\"\r\n");
    // The header ends with an empty line after the column names.
    EXPECT_EQ(platform::FromCp1251(CsvHeaderLines()), "\"Код\";\"Штрихкод\";\"Название\";\"Цена\";\"ППР\";"
                                                      "\"шт/вес\";\"Ед.изм.\";\"Тип маркировки\";\"НДС\";"
                                                      "\"Кол-во в упак.\"\r\n\r\n");
}

TEST(CsvRoundTripTest, EveryImportableMarkTypeSurvivesByNameAndNumber) {
    for (const marking::MarkTypeNames& row : marking::MarkTypeTable()) {
        // Mark types that have no import tokens are skipped; every other type must read back by
        // name and by number.
        if (marking::MarkTypeImportTokens(row.code).empty())
            continue;
        GoodRecord good = Stored(1, "М", "Т", false, 0, row.code, "6", std::nullopt, {});
        for (bool numbersToText : {true, false}) {
            const auto items = CsvItems(CsvLine(good, numbersToText));
            ASSERT_EQ(items.size(), 1u);
            ASSERT_EQ(items[0].kind, ItemKind::Good) << row.code << " " << numbersToText;
            EXPECT_EQ(items[0].good.markType, row.code) << numbersToText;
        }
    }
}

} // namespace
} // namespace orkal::exchange
