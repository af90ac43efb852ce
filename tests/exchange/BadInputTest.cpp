/*
 * Checks that the ATOL and CSV readers keep working on hostile input: empty files, random bytes, a
 * 50 MB line, 200-field lines, lone CR line ends, a cut-off last line and a device that fails
 * mid-read. Each test either uses the helper wrappers or pulls items with Next() until it returns
 * nothing. It then checks the kind, line number and error text of the items produced. Input meant
 * for ATOL has kAtolHead in front, because without it the ATOL reader gives only a single format
 * error.
 */
#include "ExchangeTestSupport.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QRandomGenerator>
#include <cstring>
#include <gtest/gtest.h>

namespace orkal::exchange {
namespace {

using testing::AtolItems;
using testing::Cp1251;
using testing::CsvItems;

const QByteArray kAtolHead = "##@@&&\r\n#\r\n";

TEST(BadInputTest, EmptyAndBinaryFiles) {
    EXPECT_TRUE(CsvItems({}).empty());
    // Empty ATOL input still gives exactly one item, while empty CSV input gives none.
    ASSERT_EQ(AtolItems({}).size(), 1u);

    QByteArray binary(64 * 1024, '\0');
    // The fixed seed makes the same bytes, and so any failure, repeat on every run.
    QRandomGenerator random(1251);
    for (char& c : binary)
        c = char(random.bounded(256));
    // Whatever the bytes, every item is a record or an error with a line inside the file.
    for (const auto& items : {CsvItems(binary), AtolItems(binary), AtolItems(kAtolHead + binary)}) {
        for (const ExchangeItem& item : items) {
            EXPECT_GE(item.line, 1);
            if (item.kind == ItemKind::Error) {
                EXPECT_FALSE(item.text.isEmpty());
            }
        }
    }
    // Without the header, the ATOL reader stops at one format error and reads no records.
    const auto atol = AtolItems(binary);
    ASSERT_EQ(atol.size(), 1u);
    EXPECT_EQ(atol[0].text, "Выбранный Вами файл не соответствует формату ''АТОЛ''.     ");
}

TEST(BadInputTest, FiftyMegabyteLineIsRefusedWithItsNumberAndTheNextLineStillReads) {
    orkal::testing::TempFolder folder;
    const QString path = folder.File("huge.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kAtolHead);
        const QByteArray block(1024 * 1024, '9');
        for (int i = 0; i < 50; ++i)
            file.write(block);
        file.write("\r\n");
        file.write(Cp1251("5;;Хлеб;;30;;;1;;;;;1\r\n"));
    }
    // Both readers are driven item by item so that a reader must skip the oversized line rather
    // than fail on it.
    for (bool atol : {true, false}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::vector<ExchangeItem> items;
        if (atol) {
            AtolReader reader(file);
            while (auto item = reader.Next())
                items.push_back(*item);
        } else {
            CsvReader reader(file);
            while (auto item = reader.Next())
                items.push_back(*item);
        }
        // The readers give different items for the two header lines, so the checks count back from
        // the end.
        const std::size_t tail = items.size() - 2;
        ASSERT_GE(items.size(), 2u) << atol;
        EXPECT_EQ(items[tail].kind, ItemKind::Error);
        EXPECT_EQ(items[tail].line, 3);
        EXPECT_EQ(items[tail].text,
                  "Некорректный формат данных в файле:        \r\nСтрока 3 длиннее 1 МБ.     ");
        EXPECT_EQ(items[tail + 1].line, 4);
        // The bread line is laid out in ATOL fields, so only ATOL is expected to parse its name;
        // for CSV only the line number 4 is checked.
        if (atol) {
            EXPECT_EQ(items[tail + 1].good.name, "Хлеб");
        }
    }
}

TEST(BadInputTest, TwoHundredFields) {
    QStringList fields;
    for (int i = 1; i <= 200; ++i)
        fields << QString::number(i);
    fields[7] = "1";  // flags
    fields[12] = "3"; // payment kind
    fields[16] = "1"; // a good
    fields[15] = "";
    fields[22] = "";
    fields[54] = "";
    fields[65] = "";
    // With the header in front, the 200-field line is read as one good, and the fields beyond
    // those the reader uses do not refuse it.
    const auto atol = AtolItems(kAtolHead + Cp1251(fields.join(';')));
    ASSERT_EQ(atol.size(), 1u);
    ASSERT_EQ(atol[0].kind, ItemKind::Good) << atol[0].text.toStdString();
    EXPECT_EQ(atol[0].good.id, 1);
    EXPECT_EQ(atol[0].good.name, "3");
    EXPECT_EQ(atol[0].good.countryCode, "061");

    // The ten leading fields form a CSV good, and the 200 extra fields behind them are ignored, so
    // the id comes from the first field (8).
    const auto csv = CsvItems(Cp1251("8;1;Имя;2;товар;штучный;шт;;;;" + fields.join(';')));
    ASSERT_EQ(csv.size(), 1u);
    ASSERT_EQ(csv[0].kind, ItemKind::Good) << csv[0].text.toStdString();
    EXPECT_EQ(csv[0].good.id, 8);
}

TEST(BadInputTest, CrOnlyLineEndsAndATruncatedLastLine) {
    const auto csv = CsvItems(Cp1251("1;;А;1;;;;;\r2;;Б;2;;;;;\r3;;В;3"));
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[2].good.name, "В");
    EXPECT_EQ(csv[2].line, 3);

    // The ATOL header also accepts CR-only ends, and the price "2" comes back normalised as
    // "2.00".
    const auto atol = AtolItems(Cp1251("##@@&&\r#\r1;;А;;1;;;;;;;;1\r2;;Б;;2;;;;;;;;1"));
    ASSERT_EQ(atol.size(), 2u);
    EXPECT_EQ(atol[1].good.name, "Б");
    EXPECT_EQ(atol[1].good.price, "2.00");
}

// A device that gives its bytes and then fails, as a file does when its disk goes away.
class FailingDevice : public QIODevice {
public:
    // The device opens itself read-only on construction, so it can be passed to a reader straight
    // away.
    explicit FailingDevice(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override {
        // Once the bytes run out it returns -1, a read error rather than the 0 that means no data
        // yet, which is what the readers must report.
        if (m_pos == m_bytes.size())
            return -1;
        const qint64 n = std::min<qint64>(size, m_bytes.size() - m_pos);
        std::memcpy(data, m_bytes.constData() + m_pos, n);
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_pos = 0;
};

TEST(BadInputTest, ReadFailureEndsWithAnErrorAfterTheLinesRead) {
    FailingDevice csvDevice(Cp1251("1;;Хлеб;30;;;;;\r\n"));
    const auto csv = ReadCsv(csvDevice);
    ASSERT_EQ(csv.size(), 2u);
    EXPECT_EQ(csv[0].kind, ItemKind::Good);
    EXPECT_EQ(csv[1].kind, ItemKind::Error);
    EXPECT_EQ(csv[1].text, "Ошибка чтения файла в строке 2.     ");

    FailingDevice atolDevice(kAtolHead + "$$$ADDBARCODES\r\n46;1\r\n");
    const auto atol = ReadAtol(atolDevice);
    ASSERT_EQ(atol.size(), 3u);
    EXPECT_EQ(atol[2].text, "Ошибка чтения файла в строке 5.     ");
}

} // namespace
} // namespace orkal::exchange
