/*
 * Tests the line splitter over a QBuffer: every kind of line end, a CR LF that straddles the
 * read-block boundary, encoding detection, the overlong-line flag and the strict UTF-8 check.
 * ReadLines drains a LineSource into parallel vectors and records the encoding only after the last
 * line, because detection may change as more lines are seen.
 */
#include "exchange/LineSource.h"

#include "platform/CodePage1251.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace orkal::exchange {
namespace {

// Holds one entry per line in each vector, so index i describes line i + 1.
struct Read {
    std::vector<QString> lines;
    std::vector<qint64> numbers;
    std::vector<bool> tooLong;
    TextEncoding encoding = TextEncoding::Undecided;
};

// The default cap is the real kMaxLineBytes, and tests pass a smaller one to reach the overlong
// path.
Read ReadLines(QByteArray bytes, qsizetype maxLine = kMaxLineBytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LineSource source(buffer, maxLine);
    Read read;
    while (std::optional<LineSource::Line> line = source.Next()) {
        read.lines.push_back(line->text);
        read.numbers.push_back(line->number);
        read.tooLong.push_back(line->tooLong);
    }
    // The encoding is read after the loop, once every line has had its say in the decision.
    read.encoding = source.Encoding();
    return read;
}

TEST(LineSourceTest, LineEndsOfEveryKind) {
    struct Case {
        const char* bytes;
        std::vector<QString> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\r\nb", {"a", "b"}}, // a last line without its end
    };
    for (const Case& c : cases) {
        const Read read = ReadLines(QByteArray(c.bytes));
        EXPECT_EQ(read.lines, c.lines) << c.bytes;
        for (std::size_t i = 0; i < read.numbers.size(); ++i)
            EXPECT_EQ(read.numbers[i], qint64(i + 1));
    }
}

TEST(LineSourceTest, CrLfSplitAcrossBlocksIsOneLineEnd) {
    // The reader takes 64 KiB at a time: put the CR last in the first block.
    QByteArray bytes(64 * 1024 - 1, 'x');
    bytes += "\r\nnext\r\n";
    const Read read = ReadLines(bytes);
    ASSERT_EQ(read.lines.size(), 2u);
    // The x line keeps all 65535 characters and no stray empty line appears, so CR and LF joined
    // across the blocks.
    EXPECT_EQ(read.lines[0].size(), 64 * 1024 - 1);
    EXPECT_EQ(read.lines[1], "next");
}

TEST(LineSourceTest, EncodingIsRecognised) {
    const QString text = QStringLiteral("Молоко «Домик» 3,2%; ёж №5");
    // The first line is pure ASCII, so only the second line can decide the encoding.
    const QByteArray ascii = "12;4600;plain\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
    } cases[] = {
        {"cp1251", ascii + platform::ToCp1251(text).value(), TextEncoding::Cp1251},
        {"utf8", ascii + text.toUtf8(), TextEncoding::Utf8},
        {"utf8 with bom", "\xEF\xBB\xBF" + ascii + text.toUtf8(), TextEncoding::Utf8Bom},
    };
    for (const Case& c : cases) {
        const Read read = ReadLines(c.bytes);
        ASSERT_EQ(read.lines.size(), 2u) << c.name;
        EXPECT_EQ(read.lines[0], "12;4600;plain") << c.name;
        EXPECT_EQ(read.lines[1], text) << c.name;
        EXPECT_EQ(read.encoding, c.encoding) << c.name;
    }
    // Input that is ASCII alone never leaves Undecided.
    EXPECT_EQ(ReadLines(ascii).encoding, TextEncoding::Undecided);
}

TEST(LineSourceTest, Cp1251LineThatLooksLikeUtf8AloneIsDecidedByWhatFollows) {
    // "П»" is a valid two-byte UTF-8 sequence in Windows-1251 bytes; the next line is not.
    const QString first = QStringLiteral("П»");
    const QString second = QStringLiteral("Пиво светлое");
    // The first line alone would pass as UTF-8; the second, not valid UTF-8, must turn the
    // decision to Cp1251 for both lines.
    const Read read = ReadLines(platform::ToCp1251(first + "\n" + second).value());
    EXPECT_EQ(read.encoding, TextEncoding::Cp1251);
    EXPECT_EQ(read.lines, (std::vector<QString>{first, second}));
}

TEST(LineSourceTest, OverlongLineIsReportedWithItsNumberAndReadingGoesOn) {
    QByteArray bytes = "first\n";
    bytes += QByteArray(300, 'z') + "\r\n";
    bytes += "third";
    // With a cap of 100 bytes, the 300-byte second line is flagged, and the third is still read as
    // normal.
    const Read read = ReadLines(bytes, 100);
    ASSERT_EQ(read.lines.size(), 3u);
    EXPECT_EQ(read.tooLong, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(read.numbers[1], 2);
    EXPECT_EQ(read.lines[2], "third");
}

TEST(LineSourceTest, StrictUtf8) {
    struct Case {
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"\xD0\x9F", true},          // П
        {"\xE2\x82\xAC", true},      // €
        {"\xF0\x9F\x98\x80", true},  // an emoji
        {"\xC0\xAF", false},         // overlong "/"
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xCF\xF0\xE8", false},     // Windows-1251 "При"
        {"\xD0", false},             // cut off
        {"\x80", false},             // lone continuation
    };
    // Each case is reported in hex on failure, since several are not printable.
    for (const Case& c : cases)
        EXPECT_EQ(IsStrictUtf8(c.bytes.constData(), c.bytes.size()), c.valid) << c.bytes.toHex().constData();
    // With the third argument true, a sequence cut off at the end of the buffer is accepted where
    // it was refused above.
    EXPECT_TRUE(IsStrictUtf8("\xD0", 1, true));
}

} // namespace
} // namespace orkal::exchange
