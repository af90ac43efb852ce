// Loading and unloading the catalogue through both exchange files, on a real database file.
#include "db/GoodsExchangeStore.h"

#include "SchemaDb.h"
#include "db/DemoCatalogue.h"
#include "platform/CodePage1251.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace orkal;
using db::ExchangeHooks;
using db::ExchangeOutcome;
using db::ExchangeResult;
using orkal::testing::Layout;
using orkal::testing::SchemaDb;

namespace {

QByteArray Cp1251(const QString& text) {
    return platform::ToCp1251(text).value();
}

// Copies the bytes because QBuffer needs a non-const array; the buffer lives only for the call,
// which is enough since LoadCsvGoods has returned before it goes. Group 0 is the root, and empty
// hooks mean no stop, progress or question callbacks.
ExchangeOutcome LoadCsv(SchemaDb& db, const QByteArray& bytes, int group = 0,
                        const ExchangeHooks& hooks = {}) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return db::LoadCsvGoods(db.Set(), buffer, group, hooks);
}
// Encodes the text in code page 1251 first, so the test texts reach the loader as bytes in that
// code page.
ExchangeOutcome LoadCsv(SchemaDb& db, const QString& text, int group = 0, const ExchangeHooks& hooks = {}) {
    return LoadCsv(db, Cp1251(text), group, hooks);
}

// Same wrapper for the ATOL loader, which takes no target group.
ExchangeOutcome LoadAtol(SchemaDb& db, const QByteArray& bytes, const ExchangeHooks& hooks = {}) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return db::LoadAtolGoods(db.Set(), buffer, hooks);
}
ExchangeOutcome LoadAtol(SchemaDb& db, const QString& text, const ExchangeHooks& hooks = {}) {
    return LoadAtol(db, Cp1251(text), hooks);
}

// Shared by Goods and Good, so every expected row in the tests lists these fourteen values in this
// order, joined by '|', with NULL for an empty column.
const QString kColumns = "GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_W, GOOD_TYPE, GOOD_NALOG, GOOD_EDIZM, "
                         "GOOD_EDIZM_FFD, GOOD_MARKTYPE, GOOD_PACKCOUNT, GOOD_COUNTRY_CODE, GOOD_ISGOOD, "
                         "GOOD_PARENTGROUP, GOOD_COUNT";

// Ordered by code, so comparisons do not depend on the order in which rows were written.
QStringList Goods(SchemaDb& db) {
    return db.Rows("SELECT " + kColumns + " FROM GOODS ORDER BY GOOD_ID");
}
// A barcode without a coefficient shows as '-'. The CSV loads leave '-', while ATOL records and
// the seeded rows carry 1, so the tests can tell which format last wrote a barcode.
QStringList Barcodes(SchemaDb& db) {
    return db.Rows("SELECT GOOD_ID, GOOD_BARCODE, COALESCE(BARCODE_COEFF, '-') FROM GOODS_BARCODE "
                   "ORDER BY GOOD_ID, GOOD_BARCODE");
}
// Everything a load may change.
QStringList Catalogue(SchemaDb& db) {
    // The "--" marker keeps a goods row from being compared as a barcode row when two catalogues
    // differ in length.
    return Goods(db) + QStringList{"--"} + Barcodes(db);
}
QString Good(SchemaDb& db, int id) {
    const QStringList rows = db.Rows("SELECT " + kColumns + " FROM GOODS WHERE GOOD_ID = ?", {id});
    return rows.value(0, "<none>");
}

// A shop with a group, a good in it, a good at the root, and barcodes.
void SeedShop(SchemaDb& db) {
    // Group 10 sits at the root and good 100 sits in it with stock '7'. Good 200 sits at the root,
    // and each good has one barcode with coefficient 1. Later tests rely on these codes: 10 as a
    // group's code, 100 as a good inside a group and 200 as a good outside it.
    db.Exec(
        "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP) VALUES (10, 'Напитки', 0, 0)");
    db.Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_W, GOOD_TYPE, GOOD_NALOG, GOOD_EDIZM, "
            "GOOD_EDIZM_FFD, GOOD_MARKTYPE, GOOD_ISGOOD, GOOD_PARENTGROUP, GOOD_COUNT) "
            "VALUES (100, 'Сок', '55.00', 'нет', 'Т', '1', 'шт', 0, 0, 1, 10, '7')");
    db.Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_W, GOOD_TYPE, GOOD_NALOG, GOOD_EDIZM, "
            "GOOD_EDIZM_FFD, GOOD_MARKTYPE, GOOD_ISGOOD, GOOD_PARENTGROUP) "
            "VALUES (200, 'Хлеб', '40.00', 'нет', 'Т', '2', 'шт', 0, 0, 1, 0)");
    db.Exec("INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE, BARCODE_COEFF) VALUES (100, '4600000000100', "
            "'1')");
    db.Exec("INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE, BARCODE_COEFF) VALUES (200, '4600000000200', "
            "'1')");
}

// A device that fails after giving some bytes: a file that goes away under the load.
class FailingDevice : public QIODevice {
public:
    // Opens itself in the constructor, so it can be handed straight to a loader. failAt is the
    // byte offset after which every read fails.
    FailingDevice(QByteArray data, qint64 failAt) : m_data(std::move(data)), m_failAt(failAt) {
        open(QIODevice::ReadOnly);
    }

protected:
    // Hands out bytes until failAt, then reports an I/O error. For example, with 1000 bytes and
    // failAt 500, a first read of up to 16384 bytes gets 500 and the next read gets -1. The min
    // also stops at the end of the data.
    qint64 readData(char* out, qint64 max) override {
        if (m_pos >= m_failAt) {
            setErrorString("Input/output error");
            return -1;
        }
        const qint64 n = std::min({max, m_failAt - m_pos, qint64(m_data.size()) - m_pos});
        std::memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    // Writing is refused: the device is only read from.
    qint64 writeData(const char*, qint64) override { return -1; }
    // Sequential like a pipe, so a reader can only take the bytes in order as they come.
    bool isSequential() const override { return true; }

private:
    QByteArray m_data;
    qint64 m_failAt;
    // Bytes handed out so far, the offset of the next read.
    qint64 m_pos = 0;
};

// Builds count good lines with codes from to from+count-1. The barcode is "46" plus the code
// padded to eleven digits, and the price is the code modulo 500 with ",50". For example, i = 1000
// gives "1000;4600000001000;Товар 1000;0,50;товар;штучный;шт;;20%;". The mark type and the last
// field stay empty.
QString CsvLines(int from, int count) {
    QString text;
    for (int i = from; i < from + count; ++i)
        text += QString("%1;46%2;Товар %1;%3,50;товар;штучный;шт;;20%;\r\n")
                    .arg(i)
                    .arg(i, 11, 10, QChar('0'))
                    .arg(i % 500);
    return text;
}

} // namespace

// ---- CSV -------------------------------------------------------------------------------------

TEST(CsvLoadTest, StoresEachFieldAsTheCatalogueKeepsIt) {
    struct Case {
        const char* line;
        const char* stored; // the row of kColumns
        const char* barcodes;
    };
    // Worked mappings taken from the expectations. "4601,,4602" gives two barcodes and skips the
    // empty one, quotes are dropped from names and "12,5" is stored as "12.50". "1 234.5" becomes
    // 1234.50, "подакцизный" becomes АТ, "весовой" becomes да, "кг" becomes 11 and "20/120"
    // becomes VAT 3. Numeric codes also work: kind 4 is У, weighed 0 is да and unit 32 is кв.м. An
    // empty unit gives шт, and an empty VAT gives 6.
    const Case cases[] = {
        {"1;4601,,4602;Сок \"Яблоко\";12,5;товар;штучный;шт;;НДС 20%;",
         "1|Сок Яблоко|12.50|нет|Т|1|шт|0|0|NULL|NULL|1|0|NULL", "1|4601|-,1|4602|-"},
        {"2;;Сыр;1 234.5;подакцизный;весовой;кг;;20/120;", "2|Сыр|1234.50|да|АТ|3|кг|11|0|NULL|NULL|1|0|NULL",
         ""},
        {"3;;Плитка;0;услуга;1;кв.м;;не облагается;", "3|Плитка|0.00|нет|У|6|кв.м|32|0|NULL|NULL|1|0|NULL",
         ""},
        {"4;;Плитка 2;0;4;0;32;;5;", "4|Плитка 2|0.00|да|У|5|кв.м|32|0|NULL|NULL|1|0|NULL", ""},
        {"5;;Пустая мера;0;т;ш;;;;", "5|Пустая мера|0.00|нет|Т|6|шт|0|0|NULL|NULL|1|0|NULL", ""},
        // The pack count stays only for a marked good sold by weight.
        {"6;;Молоко;80;т;весовой;кг;молоко;10%;12", "6|Молоко|80.00|да|Т|2|кг|11|13|12|NULL|1|0|NULL", ""},
        {"7;;Молоко 2;80;т;весовой;кг;;10%;12", "7|Молоко 2|80.00|да|Т|2|кг|11|0|NULL|NULL|1|0|NULL", ""},
        {"8;;Молоко 3;80;т;штучный;шт;моло;10%;12", "8|Молоко 3|80.00|нет|Т|2|шт|0|13|NULL|NULL|1|0|NULL",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh database for each case, so the single loaded row is the only row in GOODS.
        SchemaDb db(Layout::Current);
        const ExchangeOutcome outcome = LoadCsv(db, QString::fromUtf8(c.line));
        ASSERT_EQ(outcome.result, ExchangeResult::Done) << outcome.message.toStdString();
        EXPECT_EQ(outcome.counts.loaded, 1);
        EXPECT_EQ(Goods(db), QStringList{QString::fromUtf8(c.stored)});
        const QString barcodes = QString::fromUtf8(c.barcodes);
        // An empty expectation means no barcode rows; splitting an empty string would give one
        // empty item, so it is checked first.
        EXPECT_EQ(Barcodes(db), barcodes.isEmpty() ? QStringList() : barcodes.split(','));
    }
}

TEST(CsvLoadTest, RefusedLineRollsBackTheWholeFileWithTheLineInItsMessage) {
    struct Case {
        const char* line;
        const char* message; // a part of the message that names the field
    };
    // Each case shows the field the loader names when it refuses the line. The match is
    // case-sensitive, so the mark-type text keeps its capital "Поле".
    const Case cases[] = {
        {"Код;Штрихкод;Название", "поле 1 - 'ID товара'"}, // a header anywhere but line 1
        {"123456789012345678901234567890;;Длинный код;1;т;ш;шт;;;", "поле 1 - 'ID товара'"},
        {"-5;;Минус;1;т;ш;шт;;;", "поле 1 - 'ID товара'"},
        {"9;;Минус цена;-1;т;ш;шт;;;", "поле 4 - 'Цена товара'"},
        {"9;;Экспонента;1e9;т;ш;шт;;;", "поле 4 - 'Цена товара'"},
        {"9;;Услуга;1;service;ш;шт;;;", "поле 5 - 'Признак предмета расчета'"},
        {"9;;Вес;1;т;может быть;шт;;;", "'весовой/штучный'"},
        {"9;;Мера;1;т;ш;иное;;;", "поле 7 - 'Мера количества'"},
        {"9;;Мера;1;т;ш;33;;;", "поле 7 - 'Мера количества'"},
        {"9;;Марка;1;т;ш;шт;сапоги;;", "Поле 8 - 'Тип маркировки'"},
        {"9;;НДС;1;т;ш;шт;;20;", "поле 9 - 'Ставка НДС'"},
        {"9;;НДС;1;т;ш;шт;;18%;", "поле 9 - 'Ставка НДС'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SchemaDb db(Layout::Current);
        SeedShop(db);
        // Taken after seeding, so the check below proves that the inserted good 1 and the update
        // of 200 were both undone.
        const QStringList before = Catalogue(db);
        // Two good lines (one new, one update) come first: they must not stay.
        const QString file = "1;111;Новый;1;т;ш;шт;;;\r\n200;222;Хлеб свежий;45;т;ш;шт;;;\r\n" +
                             QString::fromUtf8(c.line) + "\r\n";
        const ExchangeOutcome outcome = LoadCsv(db, file);
        EXPECT_EQ(outcome.result, ExchangeResult::Failed);
        EXPECT_EQ(outcome.line, 3);
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.message))) << outcome.message.toStdString();
        // Accepts "Строка 3" or "строке 3"; \b keeps "3" from also matching a longer number such
        // as 30.
        EXPECT_TRUE(outcome.message.contains(QRegularExpression("[Сс]трок[ае] 3\\b")))
            << outcome.message.toStdString();
        // The counts are zero although two lines went in before, so a refused file reports nothing
        // loaded.
        EXPECT_EQ(outcome.counts.loaded, 0);
        EXPECT_EQ(outcome.counts.updated, 0);
        EXPECT_EQ(Catalogue(db), before);
    }
}

TEST(CsvLoadTest, HeaderBlankLinesRepeatsAndCounts) {
    SchemaDb db(Layout::Current);
    const QString file = "\"код\";\"Штрихкод\";\"Название\"\r\n"
                         "\r\n"
                         " ; ;;\r\n"
                         "1;11;Первый;1;т;ш;шт;;;\r\n"
                         "1;12;Первый снова;2;т;ш;шт;;;\r\n";
    std::vector<qint64> seen;
    ExchangeHooks hooks;
    // Keeps every lines count reported, so the last report can be checked against the total.
    hooks.progress = [&](const db::ExchangeCounts& c) { seen.push_back(c.lines); };
    const ExchangeOutcome outcome = LoadCsv(db, file, 0, hooks);
    ASSERT_EQ(outcome.result, ExchangeResult::Done);
    EXPECT_EQ(outcome.counts.lines, 5);
    EXPECT_EQ(outcome.counts.loaded, 1);
    EXPECT_EQ(outcome.counts.updated, 1);
    EXPECT_EQ(seen.back(), 5);
    EXPECT_TRUE(Good(db, 1).startsWith("1|Первый снова|2.00|"));
    EXPECT_EQ(Barcodes(db), QStringList{"1|12|-"});
}

TEST(CsvLoadTest, TargetGroupDecidesWhichGoodsAreUpdated) {
    SchemaDb db(Layout::Current);
    SeedShop(db);
    db.Exec(
        "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP) VALUES (20, 'Хлебное', 0, 0)");
    // Codes 100 and 200 exist and 300 is new. Group 20 is added only as a second group in the
    // catalogue.
    const QString file =
        "100;;Сок новый;60;т;ш;шт;;;\r\n200;;Хлеб новый;41;т;ш;шт;;;\r\n300;;Батон;30;т;ш;шт;;;\r\n";

    // Into "Напитки": its own good is updated, the root's good is left alone, the new one joins.
    ExchangeOutcome outcome = LoadCsv(db, file, 10);
    ASSERT_EQ(outcome.result, ExchangeResult::Done);
    EXPECT_EQ(outcome.counts.loaded, 1);
    EXPECT_EQ(outcome.counts.updated, 1);
    EXPECT_TRUE(Good(db, 100).startsWith("100|Сок новый|60.00|")) << Good(db, 100).toStdString();
    EXPECT_TRUE(Good(db, 100).endsWith("|1|10|7")); // group and stock kept
    EXPECT_TRUE(Good(db, 200).startsWith("200|Хлеб|40.00|"));
    EXPECT_TRUE(Good(db, 300).endsWith("|1|10|NULL"));
    // 100's barcode field is empty, so its barcode goes; 200 was not touched and keeps its
    // barcode.
    EXPECT_EQ(Barcodes(db), QStringList{"200|4600000000200|1"}); // 100's barcodes replaced by none

    // Into the root every good is updated wherever it is.
    outcome = LoadCsv(db, file, 0);
    EXPECT_EQ(outcome.counts.updated, 3);
    EXPECT_TRUE(Good(db, 200).startsWith("200|Хлеб новый|41.00|"));
    EXPECT_TRUE(Good(db, 300).endsWith("|1|10|NULL"));
}

TEST(CsvLoadTest, CodeOfAGroupAsksWhetherToGoOn) {
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn);
        SchemaDb db(Layout::Current);
        SeedShop(db);
        const QStringList before = Catalogue(db);
        QStringList questions;
        ExchangeHooks hooks;
        // Called when a line's code belongs to a group. Its answer decides whether the load goes
        // on past that line or stops.
        hooks.groupCode = [&](const QString& q) {
            questions << q;
            return goOn;
        };
        const ExchangeOutcome outcome = LoadCsv(
            db, QString("1;;Новый;1;т;ш;шт;;;\r\n10;;Не группа;1;т;ш;шт;;;\r\n2;;Ещё;1;т;ш;шт;;;\r\n"), 0,
            hooks);
        EXPECT_EQ(questions, QStringList{"Позиция в строке 2 не может быть загружена/обновлена,     \r\n"
                                         "т.к. код 10 назначен группе Напитки.      \r\n\r\nПродолжить? "});
        if (goOn) {
            EXPECT_EQ(outcome.result, ExchangeResult::Done);
            EXPECT_EQ(outcome.counts.loaded, 2);
            EXPECT_TRUE(Good(db, 10).startsWith("10|Напитки|NULL|"));
        } else {
            // Refusing ends the load as Stopped with a warning and undoes good 1, which was
            // written before the question.
            EXPECT_EQ(outcome.result, ExchangeResult::Stopped);
            EXPECT_EQ(outcome.kind, db::ExchangeMessage::Warning);
            EXPECT_EQ(outcome.message, "Операция загрузки прервана пользователем.     ");
            EXPECT_EQ(Catalogue(db), before);
        }
    }
}

TEST(CsvLoadTest, FailingStatementNamesItsLineAndLeavesNothing) {
    // One database serves all cases, so each case also checks that the previous failure left the
    // seeded catalogue as it was.
    SchemaDb db(Layout::Current);
    SeedShop(db);
    const QStringList before = Catalogue(db);
    struct Case {
        QString line;
        QString message;
    };
    const Case cases[] = {
        // GOOD_PRICE holds ten characters; the file's price is a valid number too long for it.
        {"5;;Дорого;123456789012;т;ш;шт;;;", "Сбой сервера БД при записи строки 2."},
        {"200;;Дорого;123456789012;т;ш;шт;;;", "Сбой сервера БД при обновлении данных (строка 2)."},
        {"5;" + QString(40, '7') + ";Длинный ШК;1;т;ш;шт;;;",
         "Сбой сервера БД при записи поля 'ШК' в строке 2."},
        {"200;" + QString(40, '7') + ";Длинный ШК;1;т;ш;шт;;;",
         "Сбой сервера БД при записи поля 'Штрихкод' в строке 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const ExchangeOutcome outcome = LoadCsv(db, "1;;Первый;1;т;ш;шт;;;\r\n" + c.line + "\r\n");
        EXPECT_EQ(outcome.result, ExchangeResult::Failed);
        EXPECT_TRUE(outcome.message.startsWith(c.message)) << outcome.message.toStdString();
        EXPECT_EQ(Catalogue(db), before);
    }
}

TEST(CsvLoadTest, StopAtAnyPointLeavesTheCatalogueAsItWas) {
    SchemaDb db(Layout::Current);
    SeedShop(db);
    const QStringList before = Catalogue(db);
    // A first line that would change good 100, then 50 new goods: 51 lines in all.
    const QString file = "100;1;Сок другой;1;т;ш;шт;;;\r\n" + CsvLines(1000, 50);
    // The hook answers false stopAfter times and true from the next call. For example, stopAfter 1
    // stops at the second call. With 51 the file has only 51 lines, so the load still stops, which
    // shows that it asks once more after the last line.
    for (const int stopAfter : {1, 2, 30, 51}) {
        SCOPED_TRACE(stopAfter);
        int asked = 0;
        ExchangeHooks hooks;
        hooks.stop = [&] { return ++asked > stopAfter; };
        const ExchangeOutcome outcome = LoadCsv(db, file, 0, hooks);
        EXPECT_EQ(outcome.result, ExchangeResult::Stopped);
        EXPECT_EQ(outcome.counts.loaded, 0);
        // A stop ends with no message and no counts, and leaves the catalogue untouched.
        EXPECT_TRUE(outcome.message.isEmpty());
        EXPECT_EQ(Catalogue(db), before);
    }
}

TEST(CsvLoadTest, BadFilesEndWithAMessageAndNothingHalfLoaded) {
    SchemaDb db(Layout::Current);
    SeedShop(db);
    const QStringList before = Catalogue(db);
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919) % 256);
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 line;
    };
    const Case cases[] = {
        {"binary", binary, 1},
        {"one line past the cap", Cp1251(CsvLines(1, 2)) + QByteArray(3 << 20, '7') + "\r\n", 3},
        {"two hundred fields",
         Cp1251(CsvLines(1, 1)) + QByteArray("5;;x;1;т") + QByteArray(200, ';') + "x\r\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExchangeOutcome outcome = LoadCsv(db, c.bytes);
        EXPECT_EQ(outcome.result, ExchangeResult::Failed);
        EXPECT_EQ(outcome.line, c.line);
        EXPECT_FALSE(outcome.message.isEmpty());
        EXPECT_EQ(Catalogue(db), before);
    }
    // Nothing at all to load is no error.
    EXPECT_EQ(LoadCsv(db, QByteArray()).result, ExchangeResult::Done);
    EXPECT_EQ(Catalogue(db), before);
}

TEST(CsvLoadTest, AFileThatBreaksOffMidLoadLeavesNothing) {
    SchemaDb db(Layout::Current);
    SeedShop(db);
    const QStringList before = Catalogue(db);
    const QByteArray bytes = Cp1251(CsvLines(1000, 5000));
    FailingDevice device(bytes, bytes.size() / 2);
    const ExchangeOutcome outcome = db::LoadCsvGoods(db.Set(), device, 0);
    EXPECT_EQ(outcome.result, ExchangeResult::Failed);
    EXPECT_GT(outcome.line, 1);
    // The message must carry the number of the line where reading broke off.
    EXPECT_TRUE(outcome.message.contains(QString::number(outcome.line))) << outcome.message.toStdString();
    EXPECT_EQ(Catalogue(db), before);
}

TEST(CsvLoadTest, LineEndsQuotesAndEncodings) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* name2; // the name stored for code 2
    };
    // The cases cover a bare CR between lines and no end after the last one; quoted fields with a
    // quoted ';' and doubled quotes, where the quotes are dropped from the name as in a plain
    // field; and UTF-8 with and without its byte-order mark, where "Ёлка" must come back whole.
    const Case cases[] = {
        {"CR only, no end on the last line", Cp1251("1;;А;1;т;ш;шт;;;\r2;;Б;1;т;ш;шт;;;"), "Б"},
        {"quotes and semicolons",
         Cp1251("1;;А;1;т;ш;шт;;;\r\n\"2\";\"5,6\";\"Б;\"\"В\"\"\";\"1\";т;ш;шт;;;\r\n"), "Б;В"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + QString("1;;А;1;т;ш;шт;;;\n2;;Ёлка;1;т;ш;шт;;;\n").toUtf8(),
         "Ёлка"},
        {"UTF-8 without a mark", QString("1;;А;1;т;ш;шт;;;\n2;;Ёлка;1;т;ш;шт;;;\n").toUtf8(), "Ёлка"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemaDb db(Layout::Current);
        const ExchangeOutcome outcome = LoadCsv(db, c.bytes);
        ASSERT_EQ(outcome.result, ExchangeResult::Done) << outcome.message.toStdString();
        EXPECT_EQ(outcome.counts.loaded, 2);
        EXPECT_EQ(db.One("SELECT GOOD_NAME FROM GOODS WHERE GOOD_ID = 2").AsString(),
                  QString::fromUtf8(c.name2));
    }
}

TEST(CsvLoadTest, ABarcodeOnTwoGoodsStaysWithBoth) {
    SchemaDb db(Layout::Current);
    // The same barcode on two codes is stored for both; the load does not treat a barcode as
    // belonging to only one good.
    ASSERT_EQ(LoadCsv(db, QString("1;777;А;1;т;ш;шт;;;\r\n2;777;Б;1;т;ш;шт;;;\r\n")).result,
              ExchangeResult::Done);
    EXPECT_EQ(Barcodes(db), (QStringList{"1|777|-", "2|777|-"}));
}

// ---- ATOL ------------------------------------------------------------------------------------

namespace {

// A goods record with the given fields set, the rest empty.
QString AtolRecord(std::initializer_list<std::pair<int, QString>> fields) {
    // Sixty-six empty fields, with fields numbered from 1 as in the record layout; a number
    // outside 1..66 would index past the list.
    QStringList line(66);
    for (const auto& [number, text] : fields)
        line[number - 1] = text;
    return line.join(';');
}

// Adds the two header lines a loadable file starts with: the signature line and "#". The header
// test shows that "@" in place of "#" marks a file as already loaded.
QString Atol(const QString& body) {
    return "##@@&&\r\n#\r\n" + body;
}

} // namespace

TEST(AtolLoadTest, RecordsAreStoredByFieldNumber) {
    struct Case {
        QString record;
        const char* stored;
    };
    // Worked mappings. In a name, '¤' is stored as ';'. Field 13 gives the kind (1 Т, 2 АТ, 3 Р, 4
    // У), and "0,1,1" in field 8 gives нет where an empty field 8 gives да. Field 61 "56" becomes
    // country "056", while 0 and 1000 leave it NULL. Field 66 gives the unit: 2 is кг/11, 23 is
    // иные/255, and 24 is an empty unit with a NULL code. Field 17 "0" makes a group, and a group
    // keeps only its name and its parent from field 16.
    const Case cases[] = {
        {AtolRecord({{1, "5"}, {2, "46'01,,4602"}, {3, "Сок¤яблочный"}, {5, "12,5"}, {8, ""}, {13, "1"}}),
         "5|Сок;яблочный|12.50|да|Т|6|шт|0|0|NULL|NULL|1|0|NULL"},
        {AtolRecord({{1, "5"},
                     {3, "x"},
                     {5, "1"},
                     {8, "0,1,1"},
                     {13, "2"},
                     {16, "7"},
                     {23, "3"},
                     {55, "14"},
                     {61, "56"},
                     {66, "2"}}),
         "5|x|1.00|нет|АТ|3|кг|11|14|NULL|056|1|7|NULL"},
        {AtolRecord({{1, "5"}, {3, "x"}, {5, "0.5"}, {13, "4"}, {61, "0"}, {66, "24"}}),
         "5|x|0.50|да|У|6||NULL|0|NULL|NULL|1|0|NULL"},
        {AtolRecord({{1, "5"}, {3, "x"}, {5, "0"}, {13, "3"}, {61, "1000"}, {66, "23"}}),
         "5|x|0.00|да|Р|6|иные|255|0|NULL|NULL|1|0|NULL"},
        // A group keeps only its name and place.
        {AtolRecord({{1, "5"}, {3, "Группа"}, {5, "99"}, {13, "9"}, {16, "3"}, {17, "0"}, {55, "3"}}),
         "5|Группа|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|0|3|NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.toStdString());
        SchemaDb db(Layout::Current);
        const ExchangeOutcome outcome = LoadAtol(db, Atol(c.record + "\r\n"));
        ASSERT_EQ(outcome.result, ExchangeResult::Done) << outcome.message.toStdString();
        EXPECT_EQ(outcome.counts.loaded, 1);
        // Compared exactly: the done line, then the count of loaded records.
        EXPECT_EQ(outcome.message, "Обработка файла завершена.     \r\nЗагружено 1 позиций.     ");
        EXPECT_EQ(Goods(db), QStringList{QString::fromUtf8(c.stored)});
    }
}

TEST(AtolLoadTest, AnExistingCodeIsReplacedInPlaceStockKept) {
    SchemaDb db(Layout::Current);
    SeedShop(db);
    // The command is accepted in lower case. Code 100 becomes a group with parent 0, and 200
    // becomes a good under 100.
    const ExchangeOutcome outcome = LoadAtol(
        db,
        Atol("$$$addquantity\r\n" + AtolRecord({{1, "100"}, {3, "Теперь группа"}, {17, "0"}, {16, "0"}}) +
             "\r\n" + AtolRecord({{1, "200"}, {2, "1,2"}, {3, "Хлеб"}, {5, "0"}, {13, "1"}, {16, "100"}}) +
             "\r\n"));
    ASSERT_EQ(outcome.result, ExchangeResult::Done) << outcome.message.toStdString();
    EXPECT_EQ(outcome.counts.loaded, 2);
    // 100 keeps stock 7 from its old row though everything else is replaced; the other columns are
    // empty, as for any group.
    EXPECT_EQ(Good(db, 100), "100|Теперь группа|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|0|0|7");
    EXPECT_EQ(Good(db, 200), "200|Хлеб|0.00|да|Т|6|шт|0|0|NULL|NULL|1|100|NULL");
    // A record's barcodes replace the old ones, a group's too.
    EXPECT_EQ(Barcodes(db), (QStringList{"200|1|1", "200|2|1"}));
}

TEST(AtolLoadTest, HeaderLinesDecideWhetherTheFileLoads) {
    struct Case {
        const char* name;
        QString text;
        const char* message; // empty: the file loads
    };
    const QString good = AtolRecord({{1, "1"}, {3, "А"}, {5, "1"}, {13, "1"}});
    // Comment lines and blank lines may come before and between the header lines. "@" marks a file
    // already loaded, a missing signature is refused, and a file with nothing but comments, or
    // nothing at all, is reported as empty.
    const Case cases[] = {
        {"comments and blank lines first", "// выгрузка\r\n\r\n  \r\n##@@&&\r\n// ещё\r\n#\r\n" + good, ""},
        {"already loaded", "##@@&&\r\n@\r\n" + good, "Выбранный Вами файл имеет статус ''ЗАГРУЖЕН''.     "},
        {"no signature", "#\r\n" + good, "Выбранный Вами файл не соответствует формату ''АТОЛ''.     "},
        {"nothing but comments", "// \r\n\r\n",
         "Выбранный Вами файл не соответствует формату ''АТОЛ'' (пустой).     "},
        {"empty", "", "Выбранный Вами файл не соответствует формату ''АТОЛ'' (пустой).     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemaDb db(Layout::Current);
        SeedShop(db);
        const QStringList before = Catalogue(db);
        const ExchangeOutcome outcome = LoadAtol(db, c.text);
        // An empty expected message means that the file should load.
        if (*c.message) {
            EXPECT_EQ(outcome.result, ExchangeResult::Failed);
            EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
            EXPECT_EQ(Catalogue(db), before);
        } else {
            EXPECT_EQ(outcome.result, ExchangeResult::Done) << outcome.message.toStdString();
            EXPECT_EQ(outcome.counts.loaded, 1);
        }
    }
}

TEST(AtolLoadTest, DeleteCommandsAndBarcodeAdditions) {
    SchemaDb db(Layout::Current);
    SeedShop(db);
    // The record after $$$deleteallwares is not loaded; the test expects only code 1, from the
    // record after REPLACEQUANTITY. Under ADDBARCODES a "barcode;code" line adds that barcode
    // without a coefficient. "111 1", ";1" and "444;x" add nothing. The ADDUSERS section leaves
    // the goods and barcodes as they are.
    const QString text = Atol(
        "$$$deleteallwares\r\n" + AtolRecord({{1, "900"}, {3, "Не загружается"}, {5, "1"}, {13, "1"}}) +
        "\r\n$$$REPLACEQUANTITY\r\n" + AtolRecord({{1, "1"}, {2, "111"}, {3, "А"}, {5, "1"}, {13, "1"}}) +
        "\r\n$$$ADDBARCODES\r\n222;1\r\n111 1\r\n333;999\r\n;1\r\n444;x\r\n"
        "$$$ADDUSERS\r\n1;Иванов\r\n");
    const ExchangeOutcome outcome = LoadAtol(db, text);
    ASSERT_EQ(outcome.result, ExchangeResult::Done) << outcome.message.toStdString();
    EXPECT_EQ(outcome.counts.loaded, 1);
    EXPECT_EQ(Goods(db), QStringList{"1|А|1.00|да|Т|6|шт|0|0|NULL|NULL|1|0|NULL"});
    // Emptying the goods leaves the barcode table alone; a barcode may name a code without a good.
    EXPECT_EQ(Barcodes(db),
              (QStringList{"1|111|1", "1|222|-", "100|4600000000100|1", "200|4600000000200|1", "999|333|-"}));

    const ExchangeOutcome cleared =
        LoadAtol(db, Atol("$$$DELETEALLBARCODES\r\nлюбая строка\r\n$$$ADDBARCODES\r\n555;1\r\n"));
    ASSERT_EQ(cleared.result, ExchangeResult::Done);
    EXPECT_EQ(cleared.message, "Обработка файла завершена.     ");
    EXPECT_EQ(Barcodes(db), QStringList{"1|555|-"});
}

TEST(AtolLoadTest, RefusedRecordRollsBackEvenTheDeleteCommands) {
    struct Case {
        const char* name;
        QString record;
        const char* message;
    };
    const Case cases[] = {
        {"code", AtolRecord({{1, "x"}, {5, "1"}, {13, "1"}}),
         "недопустимый формат поля 'ID товара'. Позиция 2"},
        {"good or group", AtolRecord({{1, "7"}, {13, "1"}, {17, "2"}}), "поля 17"},
        {"parent", AtolRecord({{1, "7"}, {13, "1"}, {16, "a"}}), "поля 16"},
        {"price", AtolRecord({{1, "7"}, {5, "abc"}, {13, "1"}}), "поля 5"},
        {"flags", AtolRecord({{1, "7"}, {8, "2,1"}, {5, "1"}, {13, "1"}}), "поля 8"},
        {"kind", AtolRecord({{1, "7"}, {5, "1"}, {13, "5"}}), "поле 13"},
        {"vat", AtolRecord({{1, "7"}, {5, "1"}, {13, "1"}, {23, "13"}}), "поля 23"},
        {"mark type", AtolRecord({{1, "7"}, {5, "1"}, {13, "1"}, {55, "3"}}), "поля 55"},
        {"statement", AtolRecord({{1, "7"}, {5, "123456789012"}, {13, "1"}}),
         " При записи данных в БД произошел сбой сервера.10"},
        {"barcode", AtolRecord({{1, "7"}, {2, QString(40, '1')}, {5, "1"}, {13, "1"}}),
         " Сбой сервера БД при записи ШК.     \r\n Загрузка остановлена.     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemaDb db(Layout::Current);
        SeedShop(db);
        const QStringList before = Catalogue(db);
        const QString text = Atol("$$$DELETEALLBARCODES\r\n$$$ADDBARCODES\r\n999;100\r\n$$$ADDQUANTITY\r\n" +
                                  AtolRecord({{1, "1"}, {3, "А"}, {5, "1"}, {13, "1"}}) +
                                  "\r\n$$$DELETEALLWARES\r\n$$$ADDQUANTITY\r\n" + c.record + "\r\n");
        const ExchangeOutcome outcome = LoadAtol(db, text);
        EXPECT_EQ(outcome.result, ExchangeResult::Failed);
        EXPECT_EQ(outcome.line, 10);
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.message))) << outcome.message.toStdString();
        EXPECT_EQ(Catalogue(db), before);
    }
}

TEST(AtolLoadTest, StopAfterTheBarcodesWereDeletedBringsThemBack) {
    SchemaDb db(Layout::Current);
    SeedShop(db);
    const QStringList before = Catalogue(db);
    // The barcodes are deleted, two are added, then 20 records follow; the stop comes at the
    // eleventh call, partway through.
    QString body = "$$$DELETEALLBARCODES\r\n$$$ADDBARCODES\r\n1;100\r\n2;100\r\n$$$ADDQUANTITY\r\n";
    for (int i = 1; i <= 20; ++i)
        body += AtolRecord({{1, QString::number(i)}, {3, "А"}, {5, "1"}, {13, "1"}}) + "\r\n";
    std::vector<QString> statuses;
    int asked = 0;
    ExchangeHooks hooks;
    hooks.stop = [&] { return ++asked > 10; };
    hooks.status = [&](const QString& s) { statuses.push_back(s); };
    const ExchangeOutcome outcome = LoadAtol(db, Atol(body), hooks);
    EXPECT_EQ(outcome.result, ExchangeResult::Stopped);
    EXPECT_TRUE(outcome.message.isEmpty());
    EXPECT_EQ(Catalogue(db), before);
    // Status texts are compared exactly; the one at index 1 is not checked.
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses[0], "Выполняю команду ''Удалить все щтрихкоды''. Ждите...");
    EXPECT_EQ(statuses[2], "Выполняю команду ''Добавить штрихкоды''.");
}

TEST(AtolLoadTest, AFileThatBreaksOffMidLoadLeavesNothing) {
    SchemaDb db(Layout::Current);
    SeedShop(db);
    const QStringList before = Catalogue(db);
    // 3000 records after the barcode deletion, cut off at two thirds of the bytes, so the deletion
    // and many records were already done when reading fails.
    QString body = "$$$DELETEALLBARCODES\r\n$$$ADDQUANTITY\r\n";
    for (int i = 1; i <= 3000; ++i)
        body += AtolRecord({{1, QString::number(i)}, {3, "Товар"}, {5, "1"}, {13, "1"}}) + "\r\n";
    const QByteArray bytes = Cp1251(Atol(body));
    FailingDevice device(bytes, bytes.size() * 2 / 3);
    const ExchangeOutcome outcome = db::LoadAtolGoods(db.Set(), device);
    EXPECT_EQ(outcome.result, ExchangeResult::Failed);
    EXPECT_TRUE(outcome.message.contains(QString::number(outcome.line)));
    EXPECT_EQ(Catalogue(db), before);
}

// The loads leave the name key and the change log as row-by-row writes would have.
TEST(AtolLoadTest, NameKeyAndChangeLogFollowBothLoads) {
    SchemaDb db(Layout::Current);
    SeedShop(db);
    // The name key of every good must equal its name in upper case.
    const QString keys = "SELECT GOOD_ID, NAME_KEY FROM GOODS_NAME_KEY ORDER BY GOOD_ID";
    const QString upperNames = "SELECT GOOD_ID, UPPER(GOOD_NAME) FROM GOODS ORDER BY GOOD_ID";
    const QString loggedSince =
        "SELECT DISTINCT GOOD_ID FROM GOODS_CHANGE_LOG WHERE CHANGE_ID > ? ORDER BY 1";
    const QString lastChange = "SELECT MAX(CHANGE_ID) FROM GOODS_CHANGE_LOG";

    int before = db.One(lastChange).AsInt();
    // CSV into the root: codes 1 and 2 are new and 200 is renamed, so exactly these three are
    // logged, and 10 and 100 are not.
    ASSERT_EQ(
        LoadCsv(db, CsvLines(1, 2) + "200;4600000000200;Хлеб ржаной;41,00;товар;штучный;шт;;10%;\r\n").result,
        ExchangeResult::Done);
    EXPECT_EQ(db.Rows(keys), db.Rows(upperNames));
    EXPECT_TRUE(db.Rows(keys).contains("200|ХЛЕБ РЖАНОЙ"));
    EXPECT_EQ(db.Rows(loggedSince, {before}), (QStringList{"1", "2", "200"}));

    before = db.One(lastChange).AsInt();
    // Emptying the goods logs each deleted code (1, 2, 10, 100, 200) besides the new 5, and leaves
    // 5 as the only name key.
    ASSERT_EQ(LoadAtol(db, Atol("$$$DELETEALLWARES\r\n$$$ADDQUANTITY\r\n" +
                                AtolRecord({{1, "5"}, {3, "Мёд"}, {5, "1"}, {13, "1"}}) + "\r\n"))
                  .result,
              ExchangeResult::Done);
    EXPECT_EQ(db.Rows(keys), QStringList{"5|МЁД"});
    EXPECT_EQ(db.Rows(loggedSince, {before}), (QStringList{"1", "2", "5", "10", "100", "200"}));
}

TEST(AtolLoadTest, SharedFilesLoadWithTheirCounts) {
    struct Case {
        const char* file;
        int loaded;
        int goods;    // rows left in GOODS
        int barcodes; // rows left in GOODS_BARCODE
    };
    // Counts after loading each shared file into a seeded shop: 8 loaded leaves 11 goods beside
    // the shop's three rows, and the last file leaves both tables empty.
    const Case cases[] = {
        {"atol_readme_demo.txt", 8, 11, 10}, // beside the shop's three rows
        {"atol_base_sample.txt", 1, 4, 4},
        {"atol_catalog_commands_sample.txt", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SchemaDb db(Layout::Current);
        SeedShop(db);
        QFile file(orkal::testing::TestData(QString("atol/") + c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const ExchangeOutcome outcome = db::LoadAtolGoods(db.Set(), file);
        ASSERT_EQ(outcome.result, ExchangeResult::Done) << outcome.message.toStdString();
        EXPECT_EQ(outcome.counts.loaded, c.loaded);
        EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS").AsInt(), c.goods);
        EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS_BARCODE").AsInt(), c.barcodes);
    }
}

// ---- Unload and round trips ------------------------------------------------------------------

namespace {

// With {false, true} the unload writes no header lines and gives kind and weight as words. With
// {true, false} it writes the header lines and gives them as numbers (see
// CsvUnloadOfTheRootAndOfAGroup).
QByteArray UnloadCsv(SchemaDb& db, int group, exchange::CsvWriteOptions options = {}) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const ExchangeOutcome outcome = db::UnloadCsvGoods(db.Set(), buffer, group, options);
    EXPECT_EQ(outcome.result, ExchangeResult::Done) << outcome.message.toStdString();
    return bytes;
}

QByteArray UnloadAtol(SchemaDb& db) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, so the helper can still return the bytes written.
    const ExchangeOutcome outcome = db::UnloadAtolGoods(db.Set(), buffer);
    EXPECT_EQ(outcome.result, ExchangeResult::Done) << outcome.message.toStdString();
    return bytes;
}

void FillDemo(SchemaDb& db, int goods) {
    // The name with a doubled quote and ';' and a good without barcodes test quoting and empty
    // barcode fields in both formats.
    db::FillDemoCatalogue(db.Set(), {goods, 7});
    // Texts the files must carry through: quotes, ";", a name without barcodes.
    db.Exec("UPDATE GOODS SET GOOD_NAME = 'Сок ''Дом''; 1 л' WHERE GOOD_ID = 1001");
    db.Exec("DELETE FROM GOODS_BARCODE WHERE GOOD_ID = 1002");
}

} // namespace

TEST(UnloadTest, CsvUnloadOfTheRootAndOfAGroup) {
    SchemaDb db(Layout::Current);
    SeedShop(db);
    EXPECT_TRUE(db::CsvUnloadHasGoods(db.Set(), 0));
    EXPECT_TRUE(db::CsvUnloadHasGoods(db.Set(), 10));
    // 200 is a good, not a group, so no goods are counted under it.
    EXPECT_FALSE(db::CsvUnloadHasGoods(db.Set(), 200));
    // Group 10 unloads only its good 100. Each field is quoted, lines end in CRLF and the tenth
    // field is empty.
    EXPECT_EQ(UnloadCsv(db, 10, {false, true}), Cp1251("\"100\";\"4600000000100\";\"Сок\";\"55.00\";"
                                                       "\"товар\";\"штучный\";\"шт\";\"\";\"20%\";\"\"\r\n"));
    // The root unloads every good wherever it is, 100 in group 10 as well as 200.
    EXPECT_EQ(
        UnloadCsv(db, 0, {true, false}),
        exchange::CsvHeaderLines() +
            Cp1251("\"100\";\"4600000000100\";\"Сок\";\"55.00\";\"1\";\"1\";\"0\";\"0\";\"1\";\"\"\r\n"
                   "\"200\";\"4600000000200\";\"Хлеб\";\"40.00\";\"1\";\"1\";\"0\";\"0\";\"2\";\"\"\r\n"));
    SchemaDb empty(Layout::Current);
    EXPECT_FALSE(db::CsvUnloadHasGoods(empty.Set(), 0));
    EXPECT_FALSE(db::AtolUnloadHasRows(empty.Set()));
}

TEST(UnloadTest, StopKeepsTheLinesWritten) {
    SchemaDb db(Layout::Current);
    FillDemo(db, 200);
    for (const bool atol : {false, true}) {
        SCOPED_TRACE(atol);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        int asked = 0;
        ExchangeHooks hooks;
        // Stops on the 26th call, after 25 rows have been written; the lines already written stay
        // in the buffer.
        hooks.stop = [&] { return ++asked > 25; };
        const ExchangeOutcome outcome = atol ? db::UnloadAtolGoods(db.Set(), buffer, hooks)
                                             : db::UnloadCsvGoods(db.Set(), buffer, 0, {false, true}, hooks);
        EXPECT_EQ(outcome.result, ExchangeResult::Stopped);
        EXPECT_EQ(outcome.counts.unloaded, 25);
        // The ATOL file has four CRLF lines besides its 25 rows; the CSV file, unloaded without a
        // header, has only the rows.
        EXPECT_EQ(bytes.count("\r\n"), atol ? 25 + 4 : 25);
    }
}

TEST(RoundTripTest, CsvUnloadedAndLoadedGivesTheSameGoods) {
    SchemaDb source(Layout::Current);
    FillDemo(source, 600);
    // Default options, read back by the CSV loader below.
    const QByteArray file = UnloadCsv(source, 0);

    SchemaDb target(Layout::Current);
    const ExchangeOutcome outcome = LoadCsv(target, file);
    ASSERT_EQ(outcome.result, ExchangeResult::Done) << outcome.message.toStdString();
    EXPECT_EQ(outcome.counts.loaded, 600);
    // The CSV file carries neither groups, countries nor stock, and pack counts only of marked
    // weighed goods: everything else comes back.
    const QString columns = "GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_W, GOOD_TYPE, GOOD_NALOG, GOOD_EDIZM, "
                            "GOOD_EDIZM_FFD, GOOD_MARKTYPE, "
                            "IIF(GOOD_W = 'да' AND GOOD_MARKTYPE <> 0, GOOD_PACKCOUNT, NULL)";
    const QString goods = "SELECT " + columns + " FROM GOODS WHERE GOOD_ISGOOD = 1 ORDER BY GOOD_ID";
    const QString barcodes = "SELECT GOOD_ID, GOOD_BARCODE FROM GOODS_BARCODE ORDER BY GOOD_ID, GOOD_BARCODE";
    const QStringList expected = source.Rows(goods);
    ASSERT_EQ(expected.size(), 600);
    EXPECT_EQ(target.Rows(goods), expected);
    EXPECT_EQ(target.Rows(barcodes), source.Rows(barcodes));
    EXPECT_TRUE(expected[0].startsWith("1001|Сок 'Дом'; 1 л|"));

    // Loading the same file again updates every good and changes nothing.
    const ExchangeOutcome again = LoadCsv(target, file);
    // Every code exists now, so all 600 lines count as updates, and the goods come out the same.
    EXPECT_EQ(again.counts.updated, 600);
    EXPECT_EQ(target.Rows(goods), expected);
}

TEST(RoundTripTest, AtolUnloadedAndLoadedGivesTheSameCatalogue) {
    SchemaDb source(Layout::Current);
    FillDemo(source, 600);
    const QByteArray file = UnloadAtol(source);

    SchemaDb target(Layout::Current);
    const ExchangeOutcome outcome = LoadAtol(target, file);
    ASSERT_EQ(outcome.result, ExchangeResult::Done) << outcome.message.toStdString();
    // Groups are records in the ATOL file, so the load counts every row of GOODS, groups included.
    const int rows = source.One("SELECT COUNT(*) FROM GOODS").AsInt();
    EXPECT_EQ(outcome.counts.loaded, rows);
    // The ATOL file carries neither pack counts nor stock.
    const QString columns = "GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_W, GOOD_TYPE, GOOD_NALOG, GOOD_EDIZM, "
                            "GOOD_EDIZM_FFD, COALESCE(GOOD_MARKTYPE, 0), GOOD_COUNTRY_CODE, GOOD_ISGOOD, "
                            "GOOD_PARENTGROUP";
    const QString goods = "SELECT " + columns + " FROM GOODS ORDER BY GOOD_ID";
    const QString barcodes = "SELECT GOOD_ID, GOOD_BARCODE FROM GOODS_BARCODE ORDER BY GOOD_ID, GOOD_BARCODE";
    EXPECT_EQ(target.Rows(goods), source.Rows(goods));
    EXPECT_EQ(target.Rows(barcodes), source.Rows(barcodes));
    // Unloading the loaded catalogue must give the same bytes again.
    EXPECT_EQ(UnloadAtol(target), file);
}

// ---- Loading a catalogue again ---------------------------------------------------------------

namespace {

// The transaction that last wrote each good's row, and each good's barcode rows with theirs.
QMap<int, QString> RowWriters(SchemaDb& db) {
    // RDB$RECORD_VERSION is the Firebird pseudo-column naming the transaction that wrote the row's
    // current version, so it changes exactly when a row is written again.
    QMap<int, QString> writers;
    for (const QString& row : db.Rows("SELECT GOOD_ID, RDB$RECORD_VERSION FROM GOODS"))
        writers.insert(row.section('|', 0, 0).toInt(), row.section('|', 1));
    return writers;
}
QMap<int, QString> BarcodeWriters(SchemaDb& db) {
    // One string per good, made of its barcodes with their row versions in barcode order, so a
    // rewritten, added or removed barcode changes the string.
    QMap<int, QString> writers;
    for (const QString& row : db.Rows("SELECT GOOD_ID, GOOD_BARCODE, RDB$RECORD_VERSION FROM GOODS_BARCODE "
                                      "ORDER BY GOOD_ID, GOOD_BARCODE"))
        writers[row.section('|', 0, 0).toInt()] += row.section('|', 1) + ";";
    return writers;
}
// Codes whose value differs or that are new in after, in ascending order, followed by codes
// missing from after. An empty result means nothing was rewritten.
QList<int> Rewritten(const QMap<int, QString>& before, const QMap<int, QString>& after) {
    QList<int> ids;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            ids << it.key();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            ids << it.key();
    return ids;
}

} // namespace

// A file loaded again writes only the goods and barcode sets that differ from the catalogue, and the
// catalogue ends exactly as the file loaded into an empty one leaves it.
TEST(ReloadTest, OnlyWhatChangedIsWrittenAndTheResultIsTheFilesCatalogue) {
    const QStringList csv = {"1;4601,4602;Сок;12,5;товар;штучный;шт;;20%;",
                             "2;4603;Хлеб;40;товар;штучный;шт;;10%;", "3;;Сыр;300;товар;весовой;кг;;20%;"};
    const QStringList atol = {AtolRecord({{1, "1"}, {2, "4601,4602"}, {3, "Сок"}, {5, "12,5"}, {13, "1"}}),
                              AtolRecord({{1, "2"}, {2, "4603"}, {3, "Хлеб"}, {5, "40"}, {13, "1"}}),
                              AtolRecord({{1, "3"}, {3, "Сыр"}, {5, "300"}, {13, "1"}})};
    struct Case {
        const char* what;
        bool atolFile;
        int line;      // the line replaced in the second file (0-based)
        QString again; // its new text
        QList<int> rows, barcodes;
    };
    // rows and barcodes list the codes whose good row or barcode set the second load must write.
    // The same price written as 40,00 and barcodes in another order write nothing. One barcode
    // fewer, more, swapped or given twice rewrites only that good's barcodes. A new price, name,
    // VAT or group rewrites only that good's row.
    const Case cases[] = {
        {"the same file", false, 0, csv[0], {}, {}},
        {"a new price", false, 1, "2;4603;Хлеб;41;товар;штучный;шт;;10%;", {2}, {}},
        {"a price written otherwise, same value",
         false,
         1,
         "2;4603;Хлеб;40,00;товар;штучный;шт;;10%;",
         {},
         {}},
        {"a new name", false, 2, "3;;Сыр твёрдый;300;товар;весовой;кг;;20%;", {3}, {}},
        {"another VAT", false, 2, "3;;Сыр;300;товар;весовой;кг;;10%;", {3}, {}},
        {"barcodes in another order", false, 0, "1;4602,4601;Сок;12,5;товар;штучный;шт;;20%;", {}, {}},
        {"a barcode fewer", false, 0, "1;4602;Сок;12,5;товар;штучный;шт;;20%;", {}, {1}},
        {"a barcode more", false, 2, "3;4604;Сыр;300;товар;весовой;кг;;20%;", {}, {3}},
        {"a barcode swapped for another", false, 1, "2;4605;Хлеб;40;товар;штучный;шт;;10%;", {}, {2}},
        {"a barcode twice", false, 1, "2;4603,4603;Хлеб;40;товар;штучный;шт;;10%;", {}, {2}},
        {"ATOL: the same file", true, 0, atol[0], {}, {}},
        {"ATOL: a new price",
         true,
         1,
         AtolRecord({{1, "2"}, {2, "4603"}, {3, "Хлеб"}, {5, "45"}, {13, "1"}}),
         {2},
         {}},
        {"ATOL: into a group",
         true,
         2,
         AtolRecord({{1, "3"}, {3, "Сыр"}, {5, "300"}, {13, "1"}, {16, "2"}}),
         {3},
         {}},
        {"ATOL: a barcode fewer",
         true,
         0,
         AtolRecord({{1, "1"}, {2, "4601"}, {3, "Сок"}, {5, "12,5"}, {13, "1"}}),
         {},
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList& lines = c.atolFile ? atol : csv;
        QStringList second = lines;
        // The second file differs from the first in one line at most, so the expected lists name
        // at most one code.
        second[c.line] = c.again;
        auto load = [&](SchemaDb& db, const QStringList& file) {
            const QString text = file.join("\r\n") + "\r\n";
            const ExchangeOutcome outcome = c.atolFile ? LoadAtol(db, Atol(text)) : LoadCsv(db, text);
            ASSERT_EQ(outcome.result, ExchangeResult::Done) << outcome.message.toStdString();
        };
        SchemaDb db(Layout::Current);
        load(db, lines);
        // Row versions after the first load, compared with those after the second to see which
        // rows it wrote.
        const QMap<int, QString> rowsBefore = RowWriters(db), barcodesBefore = BarcodeWriters(db);
        load(db, second);
        EXPECT_EQ(Rewritten(rowsBefore, RowWriters(db)), c.rows);
        EXPECT_EQ(Rewritten(barcodesBefore, BarcodeWriters(db)), c.barcodes);

        // The same second file loaded into an empty database must give exactly the catalogue of
        // the reload.
        SchemaDb fresh(Layout::Current);
        load(fresh, second);
        EXPECT_EQ(Catalogue(db), Catalogue(fresh));
    }
}

// What one format leaves is never taken for what the other writes: the barcodes an ATOL file gives
// carry their coefficient, so a catalogue loaded from a CSV file gets them written again.
TEST(ReloadTest, AtolAfterCsvRewritesTheBarcodesWithTheirCoefficient) {
    SchemaDb db(Layout::Current);
    // The CSV load stores the barcodes without a coefficient.
    ASSERT_EQ(LoadCsv(db, QString("1;4601,4602;Сок;12,5;товар;штучный;шт;;20%;\r\n")).result,
              ExchangeResult::Done);
    EXPECT_EQ(Barcodes(db), (QStringList{"1|4601|-", "1|4602|-"}));
    // The same barcodes from an ATOL record carry coefficient 1, so they differ from the stored
    // ones and are written again.
    const ExchangeOutcome outcome = LoadAtol(
        db, Atol(AtolRecord({{1, "1"}, {2, "4601,4602"}, {3, "Сок"}, {5, "12,5"}, {13, "1"}}) + "\r\n"));
    ASSERT_EQ(outcome.result, ExchangeResult::Done) << outcome.message.toStdString();
    EXPECT_EQ(Barcodes(db), (QStringList{"1|4601|1", "1|4602|1"}));
}
