/*
 * Checks ReadOptionsFile, which finds a bracketed key in a text file and returns the text after
 * it. The key matches only when it stands at the very start of a line and is compared
 * case-sensitively. The first matching line wins, and its value comes back trimmed. The mode
 * returns the whole value (0), the part before the delimiter passed as a QChar (1), or the part
 * after it (2). A missing or unreadable file gives empty text.
 */
#include "db/OptionsFile.h"

#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using orkal::db::ReadOptionsFile;
using orkal::testing::TempFolder;

namespace {

// Every call writes the same options.sys, so each write replaces the file made by the one before
// it.
QString WriteFile(const TempFolder& tmp, const QByteArray& bytes) {
    const QString path = tmp.File("options.sys");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

TEST(OptionsFile, KeyMatchesOnItsOwnLengthOnly) {
    TempFolder tmp;
    const QString path = WriteFile(tmp, "[Printer]x\r\n[Email] shop@mail.ru \r\n[MaxDiscount]  15\r\n");
    EXPECT_EQ(ReadOptionsFile("[MaxDiscount]", 0, QChar(0xA4), path), "15");
    EXPECT_EQ(ReadOptionsFile("[Email]", 0, QChar(0xA4), path), "shop@mail.ru");

    // A blank before the key at the start of the line is enough to miss it.
    const QString shifted = WriteFile(tmp, "a\n b\n [MaxDiscount]  15\n");
    EXPECT_EQ(ReadOptionsFile("[MaxDiscount]", 0, QChar(0xA4), shifted), "");
}

TEST(OptionsFile, FirstMatchWinsAndKeyIsCaseSensitive) {
    TempFolder tmp;
    // The lower-case line is skipped, and of the two exact matches the value 10 is taken, not 20.
    const QString path = WriteFile(tmp, "[maxdiscount]5\n[MaxDiscount]10\n[MaxDiscount]20\n");
    EXPECT_EQ(ReadOptionsFile("[MaxDiscount]", 0, QChar(0xA4), path), "10");
}

TEST(OptionsFile, ModesSplitAtTheDelimiter) {
    TempFolder tmp;
    // Byte 0xA4 is "¤" in code page 1251; the Cyrillic text is 1251 too.
    const QString path =
        WriteFile(tmp, "[Shop] \xCC\xE0\xE3\xE0\xE7\xE8\xED\xA4\xCC\xEE\xF1\xEA\xE2\xE0 \n[One]single\n");
    struct Case {
        const char* key;
        int mode;
        QString expected;
    } cases[] = {{"[Shop]", 0, "Магазин¤Москва"}, {"[Shop]", 1, "Магазин"}, {"[Shop]", 2, "Москва"},
                 {"[One]", 1, "single"},          {"[One]", 2, ""},         {"[None]", 0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadOptionsFile(c.key, c.mode, QChar(0xA4), path), c.expected) << c.key << " " << c.mode;
}

TEST(OptionsFile, MissingBinaryOrForeignFilesGiveEmptyText) {
    TempFolder tmp;
    EXPECT_EQ(ReadOptionsFile("[Email]", 0, QChar(0xA4), tmp.File("absent.sys")), "");

    QByteArray binary;
    // Since 37 is odd, i*37%256 runs through all 256 byte values, NUL and control bytes included.
    for (int i = 0; i < 5000; ++i)
        binary.append(char(i * 37 % 256));
    EXPECT_EQ(ReadOptionsFile("[Email]", 0, QChar(0xA4), WriteFile(tmp, binary)), "");

    // A UTF-8 file reads as 1251 mojibake but never fails; the ASCII key still matches.
    const QString utf8 = WriteFile(tmp, QString("[Email]почта@магазин.рф\n").toUtf8());
    EXPECT_FALSE(ReadOptionsFile("[Email]", 0, QChar(0xA4), utf8).isEmpty());
}
