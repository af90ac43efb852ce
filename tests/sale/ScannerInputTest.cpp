#include "sale/ScannerInput.h"

#include "sale/EntryLine.h"
#include "sale/MarkScanBuffer.h"

#include <gtest/gtest.h>

using namespace orkal;
using platform::KeyboardLayout;

TEST(EntryLine, DigitsPointAndTwoDecimals) {
    struct Case {
        const char* entry;
        const char* typed;
        const char* expected;
    } cases[] = {
        {"", ",", "0."},
        {"", ".", "0."},
        {"12", ".", "12."},
        {"12.5", ",", "12.5"}, // a second point is ignored
        {"", "0", "0"},
        {"0", "0", "0"},
        {"0", "7", "7"},
        {"10", "0", "100"},
        {"0.", "05", "0.05"},
        {"1.25", "0", "1.25"}, // no third decimal
        {"1.25", "9", "1.25"},
        {"", "12a-b 3", "123"}, // anything else is dropped
        {"", "4600000000084", "4600000000084"},
        {"", "00.5.6", "0.56"},
        {"", "1,234", "1.23"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sale::FeedEntryLine(c.entry, QString::fromUtf8(c.typed)), QString(c.expected))
            << c.entry << " + " << c.typed;
    EXPECT_EQ(sale::RemoveLastEntryCharacter("12.5"), "12.");
    EXPECT_EQ(sale::RemoveLastEntryCharacter(""), "");
}

namespace {

// Types the text with the given gap between characters from time `start`, asking for the pause
// before each character as the screen's timer does; returns the time of the last character.
std::int64_t TypeText(sale::ScannerInput& input, const QString& text, KeyboardLayout layout,
                      std::int64_t start, std::int64_t gapMs) {
    std::int64_t t = start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0) {
            t += gapMs;
            (void)input.Idle(t, {});
        }
        input.Typed(text[i], layout, t);
    }
    return t;
}

} // namespace

TEST(ScannerInput, EnterAfterAFastBurstIsAScan) {
    struct Case {
        const char* name;
        const char* typed;
        KeyboardLayout layout;
        std::int64_t gapMs, enterAfterMs;
        std::optional<QString> scan; // nothing: a plain Enter
    } cases[] = {
        {"scanner, Latin", "4600000000084", KeyboardLayout::Latin, 5, 5, "4600000000084"},
        {"just under the gap", "46", KeyboardLayout::Latin, 99, 99, "46"},
        {"digits under the Russian layout stay digits", "4600000000084", KeyboardLayout::Cyrillic, 3, 1,
         "4600000000084"},
        {"Russian letters become the Latin letters of their keys", "ЙцУ.,ё", KeyboardLayout::Cyrillic, 3, 1,
         "QwE/?`"},
        {"another layout adds nothing to the Latin buffer", "äb1", KeyboardLayout::Other, 3, 1, ""},
        {"Enter after a pause", "4600000000084", KeyboardLayout::Latin, 5, 100, std::nullopt},
        // By hand: the pause handed "1" to the entry line; the key right before Enter still counts.
        {"typed by hand, Enter at once", "12", KeyboardLayout::Latin, 100, 1, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sale::ScannerInput input;
        const QString typed = QString::fromUtf8(c.typed);
        const std::int64_t last = TypeText(input, typed, c.layout, 1000, c.gapMs);
        if (c.gapMs < sale::ScannerInput::kGapMs) {
            EXPECT_EQ(input.TypedText(), typed);
        }
        EXPECT_EQ(input.Enter(last + c.enterAfterMs), c.scan);
        if (c.scan) {
            // The scan took the buffers: nothing is left for the entry line.
            EXPECT_FALSE(input.Collecting());
            EXPECT_TRUE(input.TypedText().isEmpty());
            EXPECT_FALSE(input.Idle(last + 1000, "").has_value());
        }
    }
}

TEST(ScannerInput, APauseFeedsTheTypedCharactersIntoTheEntryLine) {
    sale::ScannerInput input;
    input.Typed(' ', KeyboardLayout::Latin, 0);
    input.Typed('1', KeyboardLayout::Latin, 40);
    input.Typed(',', KeyboardLayout::Latin, 80);
    input.Typed('5', KeyboardLayout::Latin, 120);
    EXPECT_FALSE(input.Idle(219, "2").has_value()); // 99 ms after the last character
    ASSERT_EQ(input.Idle(220, "2"), "21.5");
    EXPECT_FALSE(input.Collecting());
    EXPECT_TRUE(input.TypedText().isEmpty());
    EXPECT_TRUE(input.LatinText().isEmpty());
    EXPECT_FALSE(input.Idle(500, "21.5").has_value()); // fed once

    // A burst that ends with Enter half way: the characters before Enter are the scan, those after
    // it start again.
    for (char c : std::string_view("0123"))
        input.Typed(QChar::fromLatin1(c), KeyboardLayout::Latin, 1000);
    ASSERT_EQ(input.Enter(1010), "0123");
    input.Typed('7', KeyboardLayout::Latin, 1020);
    input.Typed('8', KeyboardLayout::Latin, 1030);
    EXPECT_EQ(input.Idle(1130, ""), "78");
}

TEST(ScannerInput, SlowTypingBetweenPausesGoesToTheEntryLine) {
    // The way the screen drives it: Idle is asked 100 ms after each character.
    sale::ScannerInput input;
    QString entry;
    std::int64_t t = 0;
    for (QChar c : QString("0.075")) {
        input.Typed(c, KeyboardLayout::Latin, t);
        EXPECT_FALSE(input.Idle(t + 50, entry).has_value());
        t += sale::ScannerInput::kGapMs;
        entry = input.Idle(t, entry).value_or(entry);
        t += 30;
    }
    EXPECT_EQ(entry, "0.07");
}

namespace {

QString Scanned(const QString& keys, platform::KeyboardLayout layout) {
    sale::MarkScanBuffer buffer;
    for (QChar c : keys)
        buffer.Typed(c, layout);
    EXPECT_TRUE(buffer.Pending());
    const QString scan = buffer.Take();
    EXPECT_FALSE(buffer.Pending());
    EXPECT_TRUE(buffer.TypedText().isEmpty());
    return scan;
}

} // namespace

TEST(MarkScanBuffer, TheSameKeysGiveTheSameCodeUnderBothLayouts) {
    using platform::KeyboardLayout;
    const QString gs(QChar(29));
    // "0104600439931256215dF7Lk" as a scanner sends it: Latin as is, Cyrillic letters of the same keys.
    EXPECT_EQ(Scanned("0104600439931256215dF7Lk", KeyboardLayout::Latin), "0104600439931256215dF7Lk");
    EXPECT_EQ(Scanned(QString::fromUtf8("0104600439931256215вА7Дл"), KeyboardLayout::Cyrillic),
              "0104600439931256215dF7Lk");
    // The group separator stays on the Latin layout; under the Russian one the key has no letter.
    EXPECT_EQ(Scanned("21AB" + gs + "93xy", KeyboardLayout::Latin), "21AB" + gs + "93xy");
    EXPECT_EQ(Scanned(QString::fromUtf8("21ФИ") + gs + QString::fromUtf8("93чн"), KeyboardLayout::Cyrillic),
              "21AB93xy");
    // Another layout converts nothing; backspace is no part of a code.
    EXPECT_EQ(Scanned("0104", KeyboardLayout::Other), "");
    EXPECT_EQ(Scanned(QString("01") + QChar(8) + "04", KeyboardLayout::Latin), "0104");
}
