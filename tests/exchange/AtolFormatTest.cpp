/*
 * Tests the ATOL goods-exchange format in both directions. AtolItems and AtolReader turn file
 * bytes into ExchangeItems, each a good, a barcode, a command or an error with its line.
 * WriteAtol, AtolLine and AtolHeaderLines produce the file text. Local helpers build one-record
 * Windows-1251 files, the exact error texts and a per-field text view of a GoodRecord, so a single
 * table can check how each field is read. Shared files check counts, stored values and encoding
 * detection, and a round trip writes a whole catalogue and reads it back unchanged.
 */
#include "ExchangeTestSupport.h"
#include "db/CodeTables.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace orkal::exchange {
namespace {

using testing::AtolItems;
using testing::Cp1251;

// These texts are compared exactly, doubled quotes and trailing spaces included, so any change in
// the reader's wording fails the tests.
const QString kNotAtol = "Выбранный Вами файл не соответствует формату ''АТОЛ''.     ";
const QString kEmpty = "Выбранный Вами файл не соответствует формату ''АТОЛ'' (пустой).     ";
const QString kLoaded = "Выбранный Вами файл имеет статус ''ЗАГРУЖЕН''.     ";

// Gives the full refusal text for an ATOL field number at file line n, with CRLF breaks as part of
// the text. Any other field number gives an empty string.
QString FieldError(int field, qint64 n) {
    const QString line = QString::number(n);
    switch (field) {
    case 17:
        return " Некорректное значение поля 17 (признак 'Товар/Группа')     \r\n в строке " + line + "." +
               "\r\n\r\n" + " Загрузка данных невозможна." + "\r\n\r\n" + " Допустимые значения: " + "\r\n" +
               "    '1' или пустое поле - Товар" + "\r\n" + "    '0' - Группа";
    case 16:
        return " Некорректное значение поля 16 ('Код родительской группы')     \r\n в строке " + line + "." +
               "\r\n\r\n" + " Загрузка данных невозможна." + "\r\n\r\n" +
               " Допустимые значения: пустое поле или целое число.";
    case 5:
        return " Некорректное значение поля 5 ('Цена')     \r\n в строке " + line + "." + "\r\n\r\n" +
               " Загрузка данных невозможна.  " + "\r\n\r\n" +
               " Допустимые значения: число. Разделитель руб/коп - точка или запятая.     ";
    case 8:
        return " Некорректное значение поля 8 ('Флаги...') в строке " + line + "\r\n\r\n" +
               " Загрузка данных невозможна.";
    case 13:
        return " Некорректное значение в поле 13 ('Признак предмета расчета')     \r\n в строке " + line +
               "." + "\r\n\r\n" + " Загрузка данных невозможна. " + "\r\n\r\n" +
               " Допустимые значения для ПО Orkal: " + "\r\n" + "     '1' - Товар, кроме подакцизного " +
               "\r\n" + "     '2' - Подакцизный товар " + "\r\n" + "     '3' - Работа " + "\r\n" +
               "     '4' - Услуга ";
    case 23:
        return " Некорректное значение поля 23 ('Ставка НДС') в строке " + line + ".     " + "\r\n\r\n" +
               " Загрузка данных невозможна. " + "\r\n\r\n" +
               " Допустимые значения: пустое поле ('НДС не облагается')  " + "\r\n" +
               "   или целое число в диапазоне 1..6 (в соответствии с ФФД). ";
    case 55:
        return " Некорректное значение поля 55 ('Тип маркировки') в строке " + line + ".     " + "\r\n\r\n" +
               " Загрузка данных невозможна. " + "\r\n\r\n" + " Допустимые значения: " + "\r\n" +
               "  - пустое поле или '0' - товар без маркировки " + "\r\n" +
               "  - соответствующее число для поддерживаемого программой Orkal " +
               "типа маркировки (по описанию формата АТОЛ)";
    }
    return {};
}

QString IdError(int position) {
    return "Ошибка загрузки базы товаров:       \r\nнедопустимый формат поля 'ID товара'. Позиция " +
           QString::number(position) + "     ";
}

// A goods record with one field replaced.
QString Record(std::initializer_list<std::pair<int, QString>> replaced) {
    // 68 empty fields are joined by ';'. The defaults make a valid good with id 100, one barcode,
    // a name, price 55,90, flags 0,1,1 and field 13 set to 1. replaced uses 1-based field numbers,
    // hence field - 1.
    QStringList fields(68);
    fields[0] = "100";
    fields[1] = "4600000000100";
    fields[2] = "Кефир";
    fields[4] = "55,90";
    fields[7] = "0,1,1";
    fields[12] = "1";
    for (const auto& [field, value] : replaced)
        fields[field - 1] = value;
    return fields.join(';');
}

// Every line ends in CRLF, the last one too, and the text becomes bytes through Cp1251.
QByteArray File(const QStringList& lines) {
    return Cp1251(lines.join("\r\n") + "\r\n");
}

// Renders the GoodRecord member that a field is read into, so the table can give one expected text
// per field. An absent optional shows as null, and a field not listed gives an empty string.
QString Column(const GoodRecord& good, int field) {
    auto text = [](const auto& value) {
        if (!value)
            return QStringLiteral("null");
        // if constexpr discards the int branch for string members; otherwise the lambda would
        // deduce both int and QString as its return type.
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
    case 5:
        return text(good.price);
    case 8:
        return text(good.weightFlag);
    case 13:
        return text(good.paymentKind);
    case 16:
        return text(good.parentGroup);
    case 17:
        return good.isGood ? "good" : "group";
    case 23:
        return text(good.vat);
    case 55:
        return text(good.markType);
    case 61:
        return text(good.countryCode);
    case 66:
        // Unit 11 gives "11 кг". "null " means there is no unit but the unit text is present and
        // empty.
        return text(good.unit) + " " + text(good.unitText);
    }
    return {};
}

TEST(AtolReaderTest, FieldRules) {
    struct Case {
        int field;
        QString value;
        QString column; // empty: refused at that field
    } cases[] = {
        {1, "-7", "-7"},
        {1, "123456789012345678901234567890", ""},
        {1, "", ""},
        {2, "'111', ,222,", "111|222"},
        {2, "", ""},
        {3, "Сок¤ яблочный", "Сок; яблочный"},
        {3, QString(90, QChar(u'ж')), QString(80, QChar(u'ж'))},
        {5, "12,5", "12.50"},
        {5, "-3", "-3.00"},
        {5, "1e9", ""},
        {5, "", ""},
        {8, "", "да"},
        {8, "1,0,0", "да"},
        {8, "0", "нет"},
        {8, "2,1", ""},
        {13, "2", "АТ"},
        {13, "4", "У"},
        {13, "5", ""},
        {13, "", ""},
        {16, "", "0"},
        {16, "15", "15"},
        {16, "группа", ""},
        {17, "", "good"},
        {17, "2", ""},
        {23, "", "6"},
        {23, "12", "12"},
        {23, "13", ""},
        {23, "0", ""},
        {55, "", "0"},
        {55, "14", "14"},
        {55, "50", "50"},
        {55, "3", ""},
        {55, "51", ""},
        {61, "56", "056"},
        {61, "643", "643"},
        {61, "0", "null"},
        {61, "1000", "null"},
        {61, "РФ", "null"},
        {66, "2", "11 кг"},
        {66, "", "0 шт"},
        {66, "23", "255 иные"},
        {66, "24", "null "},
        {66, "кг", "null "},
    };
    // Worked cases: '111', ,222, loses quotes and blanks to 111|222. '¤' reads back as ';', and 90
    // characters are cut to 80. 12,5 becomes 12.50. An empty field 23 becomes 6 and an empty field
    // 16 becomes 0. Country 56 is padded to 056, while 0, 1000 and text leave the country null
    // without a refusal. Unit 2 reads as 11 кг and unit 23 as 255 иные.
    for (const Case& c : cases) {
        const auto items = AtolItems(File({"##@@&&", "#", Record({{c.field, c.value}})}));
        ASSERT_EQ(items.size(), 1u) << c.field << " " << c.value.toStdString();
        if (c.column.isEmpty() && c.field != 2) {
            ASSERT_EQ(items[0].kind, ItemKind::Error) << c.field << " " << c.value.toStdString();
            // Field 1 errors give the record position, 1 here; all other fields give the file
            // line, 3.
            EXPECT_EQ(items[0].text, c.field == 1 ? IdError(1) : FieldError(c.field, 3))
                << c.field << " " << c.value.toStdString();
        } else {
            ASSERT_EQ(items[0].kind, ItemKind::Good)
                << c.field << " " << c.value.toStdString() << " " << items[0].text.toStdString();
            EXPECT_EQ(Column(items[0].good, c.field), c.column) << c.field << " " << c.value.toStdString();
        }
    }
}

// Field 17 = 0 makes the record a group. Its bad price, field 13, field 55 and barcode are neither
// refused nor kept, so the record must equal one with only id, name, isGood and parentGroup set.
TEST(AtolReaderTest, GroupKeepsOnlyItsPlaceInTheTree) {
    // Fields a good would be refused for are not looked at in a group.
    const auto items = AtolItems(
        File({"##@@&&", "#", Record({{17, "0"}, {16, "3"}, {5, "abc"}, {13, "9"}, {55, "3"}, {2, "111"}})}));
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].kind, ItemKind::Good) << items[0].text.toStdString();
    GoodRecord expected;
    expected.id = 100;
    expected.name = "Кефир";
    expected.isGood = false;
    expected.parentGroup = 3;
    EXPECT_EQ(items[0].good, expected);
}

TEST(AtolReaderTest, IdErrorCountsTheRecordsBefore) {
    const auto items = AtolItems(File({"##@@&&", "#", Record({}), Record({{17, "0"}}), Record({{1, "x"}})}));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].text, IdError(3));
}

// Each broken file yields exactly one error and nothing else. line is where reading stopped, and 0
// for an empty file. Comments and blank lines are not content, so a file of only comments counts
// as empty. Status '@' means the file was already loaded, while '#' lets records follow.
TEST(AtolReaderTest, SignatureAndStatus) {
    struct Case {
        const char* name;
        QStringList lines;
        QString error;
        qint64 line;
    } cases[] = {
        {"empty", {}, kEmpty, 0},
        {"only comments", {"// note", "   ", "//"}, kEmpty, 3},
        {"no signature", {"#", "##@@&&"}, kNotAtol, 1},
        {"signature only", {"##@@&&"}, kNotAtol, 1},
        {"loaded", {"// x", "##@@&&", "", "@", Record({})}, kLoaded, 4},
        {"bad status", {"##@@&&", "$$$ADDQUANTITY"}, kNotAtol, 2},
        {"signature with more", {"##@@&&x"}, kNotAtol, 1},
    };
    for (const Case& c : cases) {
        // An empty list means zero bytes, not the lone CRLF that File would produce.
        const QByteArray bytes = c.lines.isEmpty() ? QByteArray() : File(c.lines);
        const auto items = AtolItems(bytes);
        ASSERT_EQ(items.size(), 1u) << c.name;
        EXPECT_EQ(items[0].kind, ItemKind::Error) << c.name;
        EXPECT_EQ(items[0].text, c.error) << c.name;
        EXPECT_EQ(items[0].line, c.line) << c.name;
    }
}

// The signature and status may carry surrounding spaces and may be split up by comments and blank
// lines. Each item keeps its physical line number, 8 and 10 here.
TEST(AtolReaderTest, CommentsAndEmptyLinesAnywhere) {
    const auto items = AtolItems(File({"// made by hand", "", "  ##@@&&  ", "// status next", "#", "",
                                       "  // between", Record({{1, "1"}}), "", Record({{1, "2"}})}));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].good.id, 1);
    EXPECT_EQ(items[0].line, 8);
    EXPECT_EQ(items[1].good.id, 2);
    EXPECT_EQ(items[1].line, 10);
}

// A command line governs how the lines after it are read, until the next command.
TEST(AtolReaderTest, CommandsGovernTheLinesAfterThem) {
    const auto items = AtolItems(File({
        "##@@&&",
        "#",
        Record({{1, "1"}}),  // before any command: a good
        "$$$deleteallwares", // any case
        Record({{1, "2"}}),  // not loaded: the catalogue is emptied again
        "$$$ADDBARCODES",
        "4600000000009;1",
        "4600000000010 2",
        ";3",              // no barcode: nothing
        "4600000000011;x", // code not a number: nothing
        QString(50, '7') + ";4",
        "$$$DELETEALLBARCODES",
        "anything",
        "$$$ADDUSERS",
        "1;Иванов;;",
        "$$$ReplaceQuantityWithoutSale",
        Record({{1, "5"}}),
        "$$$UNKNOWN",
        Record({{1, "6"}}),
    }));
    // Each item becomes its kind plus a short text: the good id, barcode>good id, or the command
    // number with " again" when the line repeats the current command.
    std::vector<std::pair<ItemKind, QString>> seen;
    for (const ExchangeItem& item : items) {
        QString what;
        switch (item.kind) {
        case ItemKind::Good:
            what = QString::number(item.good.id);
            break;
        case ItemKind::Barcode:
            what = item.barcode.barcode + ">" + QString::number(item.barcode.goodId);
            break;
        case ItemKind::Command:
            what = QString::number(int(item.command)) + (item.repeated ? " again" : "");
            break;
        case ItemKind::Error:
            what = item.text;
            break;
        }
        seen.emplace_back(item.kind, what);
    }
    const auto wares = QString::number(int(AtolCommand::DeleteAllWares));
    const auto barcodes = QString::number(int(AtolCommand::DeleteAllBarcodes));
    // The good after DELETEALLWARES and the "anything" line after DELETEALLBARCODES come back as
    // that command marked again. Under ADDBARCODES, lines with no barcode or a non-numeric code
    // give nothing, and the 50-digit code is cut to 40 digits. ADDUSERS and $$$UNKNOWN map to
    // Other and their lines give nothing, while a good after ReplaceQuantityWithoutSale is read.
    const std::vector<std::pair<ItemKind, QString>> expected = {
        {ItemKind::Good, "1"},
        {ItemKind::Command, wares},
        {ItemKind::Command, wares + " again"},
        {ItemKind::Command, QString::number(int(AtolCommand::AddBarcodes))},
        {ItemKind::Barcode, "4600000000009>1"},
        {ItemKind::Barcode, "4600000000010>2"},
        {ItemKind::Barcode, QString(40, '7') + ">4"},
        {ItemKind::Command, barcodes},
        {ItemKind::Command, barcodes + " again"},
        {ItemKind::Command, QString::number(int(AtolCommand::Other))},
        {ItemKind::Command, QString::number(int(AtolCommand::ReplaceQuantityWithoutSale))},
        {ItemKind::Good, "5"},
        {ItemKind::Command, QString::number(int(AtolCommand::Other))},
    };
    EXPECT_EQ(seen, expected);
}

// Names match in any letter case after surrounding spaces are trimmed. Anything else, a trailing
// ';' included, is Other.
TEST(AtolReaderTest, CommandNames) {
    const std::pair<const char*, AtolCommand> cases[] = {
        {"$$$ADDQUANTITY", AtolCommand::AddQuantity},
        {" $$$addquantity ", AtolCommand::AddQuantity},
        {"$$$REPLACEQUANTITY", AtolCommand::ReplaceQuantity},
        {"$$$REPLACEQUANTITYWITHOUTSALE", AtolCommand::ReplaceQuantityWithoutSale},
        {"$$$ADDBARCODES", AtolCommand::AddBarcodes},
        {"$$$DELETEALLWARES", AtolCommand::DeleteAllWares},
        {"$$$DeleteAllBarcodes", AtolCommand::DeleteAllBarcodes},
        {"$$$ADDQUANTITY;", AtolCommand::Other},
        {"$$$ADDPREFIXBARCODES", AtolCommand::Other},
        {"$$$DELETEWARESBYWARECODE", AtolCommand::Other},
    };
    for (const auto& [line, command] : cases)
        EXPECT_EQ(AtolCommandOf(line), command) << line;
}

// Expected item counts by kind for one shared file.
struct Fixture {
    const char* file;
    int goods;
    int commands;
    int errors;
};

// Reads the file under TestData's atol folder through AtolReader until Next returns nothing. The
// encoding is read back only after the whole file has been read.
std::vector<ExchangeItem> ReadFixture(const char* name, TextEncoding* encoding = nullptr) {
    QFile file(orkal::testing::TestData(QString("atol/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    AtolReader reader(file);
    std::vector<ExchangeItem> items;
    while (auto item = reader.Next())
        items.push_back(*item);
    if (encoding)
        *encoding = reader.Encoding();
    return items;
}

// All three shared files must be read without errors and be detected as UTF-8.
TEST(AtolFixturesTest, SharedFilesParseWithTheirCounts) {
    const Fixture fixtures[] = {
        {"atol_readme_demo.txt", 8, 1, 0},
        {"atol_base_sample.txt", 1, 3, 0},
        {"atol_catalog_commands_sample.txt", 0, 11, 0},
    };
    for (const Fixture& f : fixtures) {
        TextEncoding encoding = TextEncoding::Undecided;
        const auto items = ReadFixture(f.file, &encoding);
        int goods = 0, commands = 0, errors = 0;
        for (const ExchangeItem& item : items) {
            goods += item.kind == ItemKind::Good;
            commands += item.kind == ItemKind::Command;
            errors += item.kind == ItemKind::Error;
        }
        EXPECT_EQ(goods, f.goods) << f.file;
        EXPECT_EQ(commands, f.commands) << f.file;
        EXPECT_EQ(errors, f.errors) << f.file;
        EXPECT_EQ(encoding, TextEncoding::Utf8) << f.file;
    }
}

TEST(AtolFixturesTest, DemoRecordsAsStored) {
    const auto items = ReadFixture("atol_readme_demo.txt");
    // There are nine items: the file's single command first, then the eight goods, which is why
    // the mark loop starts at 1. value_or(-1) makes a missing mark type show up.
    ASSERT_EQ(items.size(), 9u);
    const GoodRecord& coffee = items[1].good;
    EXPECT_EQ(coffee.id, 900001);
    EXPECT_EQ(coffee.name, "Кофе зерновой «Демо» 500 г");
    EXPECT_EQ(coffee.price, "749.00");
    EXPECT_EQ(coffee.barcodes, (std::vector<QString>{"4600000000001"}));
    EXPECT_EQ(coffee.paymentKind, "АТ");
    EXPECT_EQ(coffee.weightFlag, "да");
    EXPECT_EQ(coffee.vat, "11");
    EXPECT_EQ(coffee.unit, 41);
    EXPECT_EQ(coffee.parentGroup, 0);
    EXPECT_EQ(coffee.countryCode, std::nullopt);
    std::vector<int> marks;
    for (std::size_t i = 1; i < items.size(); ++i)
        marks.push_back(items[i].good.markType.value_or(-1));
    EXPECT_EQ(marks, (std::vector<int>{0, 13, 15, 0, 4, 17, 18, 12}));
}

// The demo file read as UTF-8, re-encoded to Windows-1251, and prefixed with the UTF-8 byte order
// mark EF BB BF must give equal goods, item by item.
TEST(AtolFixturesTest, SameRecordsFromWindows1251AndUtf8WithBom) {
    QFile file(orkal::testing::TestData("atol/atol_readme_demo.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray utf8 = file.readAll();
    const auto fromUtf8 = AtolItems(utf8);
    const auto from1251 = AtolItems(Cp1251(QString::fromUtf8(utf8)));
    const auto fromBom = AtolItems("\xEF\xBB\xBF" + utf8);
    ASSERT_EQ(from1251.size(), fromUtf8.size());
    ASSERT_EQ(fromBom.size(), fromUtf8.size());
    for (std::size_t i = 0; i < fromUtf8.size(); ++i) {
        EXPECT_EQ(from1251[i].good, fromUtf8[i].good);
        EXPECT_EQ(fromBom[i].good, fromUtf8[i].good);
    }
}

// Builds a good that must read back equal after writing. Its price is the id plus .10, so 100
// gives 100.10. unitText is looked up from the unit, or left as an empty string rather than absent
// when there is no unit.
GoodRecord Good(int id, const QString& name, int parent, const QString& kind, bool weighed,
                std::optional<int> unit, const QString& vat, std::optional<QString> country, int mark,
                std::vector<QString> barcodes) {
    GoodRecord good;
    good.id = id;
    good.name = name;
    good.price = QString::number(id) + ".10";
    good.weightFlag = weighed ? "да" : "нет";
    good.paymentKind = kind;
    good.vat = vat;
    good.unit = unit;
    good.unitText = unit ? db::UnitText(*unit) : QString("");
    good.markType = mark;
    good.countryCode = std::move(country);
    good.parentGroup = parent;
    good.barcodes = std::move(barcodes);
    return good;
}

// The catalogue holds a group whose name contains ';', then one good per unit in db::Units with
// ids from 100 and barcode 4600000 + id. Three more goods follow with ids continuing on, covering
// weighed goods, two barcodes, no barcode, and marks 17 and 50.
TEST(AtolRoundTripTest, CatalogueWrittenToAFileReadsBack) {
    GoodRecord group;
    group.id = 10;
    group.name = "Напитки; соки";
    group.isGood = false;
    group.parentGroup = 0;
    std::vector<GoodRecord> records = {group};
    int id = 100;
    for (const db::Unit& unit : db::Units()) {
        records.push_back(Good(id, "Товар " + QString(unit.shortText), 10, "Т", false, unit.number, "1",
                               "056", 0, {QString::number(4600000 + id)}));
        ++id;
    }
    records.push_back(
        Good(id++, "Пиво «Жигули»", 10, "АТ", true, 41, "11", "643", 17, {"4600000000001", "2000"}));
    records.push_back(Good(id++, "Ремонт", 0, "Р", false, 0, "6", std::nullopt, 0, {}));
    records.push_back(Good(id++, "Доставка", 0, "У", false, 0, "12", std::nullopt, 50, {}));

    orkal::testing::TempFolder folder;
    QFile out(folder.File("catalogue.txt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_TRUE(WriteAtol(out, records));
    // The file is closed before it is read again, so everything written has been flushed.
    out.close();

    QFile in(out.fileName());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    AtolReader reader(in);
    std::vector<GoodRecord> read;
    // The header's $$$ADDQUANTITY is the only command expected. Every other item must be a good,
    // and read must match records in order.
    while (auto item = reader.Next()) {
        if (item->kind == ItemKind::Command) {
            EXPECT_EQ(item->command, AtolCommand::AddQuantity);
            continue;
        }
        ASSERT_EQ(item->kind, ItemKind::Good) << item->text.toStdString();
        read.push_back(item->good);
    }
    // The writer writes Windows-1251, and the reader must detect it.
    EXPECT_EQ(reader.Encoding(), TextEncoding::Cp1251);
    ASSERT_EQ(read.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(read[i], records[i]) << records[i].name.toStdString();
}

// AtolLine gives Windows-1251 bytes ending in ';' and CRLF; dropping those three leaves 66 fields.
// In them, empty barcodes are dropped and ';' in the name is written as '¤'. A blank price becomes
// 0, vat " 3 " is trimmed to 3, kind СПР becomes 5 and unit 11 becomes 2.
TEST(AtolWriterTest, LineAsWritten) {
    GoodRecord good = Good(5, "Сок;яблочный", 2, "СПР", true, 11, " 3 ", "056", 13, {"1", "", "2"});
    good.price = " ";
    const QString line = platform::FromCp1251(AtolLine(good));
    ASSERT_TRUE(line.endsWith(";\r\n"));
    const QStringList fields = line.chopped(3).split(';');
    ASSERT_EQ(fields.size(), 66);
    const std::pair<int, QString> expected[] = {
        {1, "5"},  {2, "1,2"}, {3, "Сок¤яблочный"}, {4, ""},   {5, "0"},   {8, "1"},    {13, "5"},
        {14, "1"}, {16, "2"},  {17, "1"},           {23, "3"}, {55, "13"}, {61, "056"}, {66, "2"},
    };
    for (const auto& [field, text] : expected)
        EXPECT_EQ(fields[field - 1], text) << field;

    // A nearly empty record shows the fallbacks. No price gives 0 and weightFlag ДА in upper case
    // gives 1. No payment kind gives 1, a vat that is not a number gives 6 and no mark gives 0.
    // Unit 7 gives an empty field. The indexes are 0-based, so bareFields[4] is field 5.
    GoodRecord bare;
    bare.id = 1;
    bare.vat = "да";
    bare.weightFlag = "ДА";
    bare.unit = 7; // not a unit
    const QStringList bareFields = platform::FromCp1251(AtolLine(bare)).chopped(3).split(';');
    EXPECT_EQ(bareFields[4], "0");
    EXPECT_EQ(bareFields[7], "1");
    EXPECT_EQ(bareFields[12], "1");
    EXPECT_EQ(bareFields[22], "6");
    EXPECT_EQ(bareFields[54], "0");
    EXPECT_EQ(bareFields[65], "");
    // The header is the signature, status '#', an empty line and $$$ADDQUANTITY, each ending in
    // CRLF.
    EXPECT_EQ(AtolHeaderLines(), "##@@&&\r\n#\r\n\r\n$$$ADDQUANTITY\r\n");
}

} // namespace
} // namespace orkal::exchange
