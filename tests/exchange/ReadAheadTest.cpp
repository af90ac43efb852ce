// Reading ahead on a thread of its own must hand over exactly what the reader gives, in its order
// and with its line counts, and must neither run away with a large file nor hang when the caller
// leaves early.
#include "exchange/ReadAhead.h"

#include "ExchangeTestSupport.h"

#include <QBuffer>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

namespace orkal::exchange {
namespace {

using testing::Cp1251;

// Good lines with blank lines, comments of no meaning and refused lines among them.
QByteArray MixedCsv(int lines) {
    QString text;
    for (int i = 1; i <= lines; ++i) {
        if (i % 97 == 0)
            text += "\r\n";
        else if (i % 389 == 0)
            text += QString("%1;46%1;Товар;не цена;товар;штучный;шт;;20%;\r\n").arg(i);
        else
            text += QString("%1;46%1,47%1;Товар %1;%1,50;товар;штучный;шт;;20%;\r\n").arg(i);
    }
    return Cp1251(text);
}

struct Seen {
    ItemKind kind;
    qint64 line;
    int good;
    QString text;
    qint64 linesRead;
    bool operator==(const Seen&) const = default;
};

TEST(ReadAhead, HandsOverWhatTheReaderGivesInItsOrderWithItsLineCounts) {
    QByteArray bytes = MixedCsv(5000);
    std::vector<Seen> direct, ahead;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CsvReader reader(buffer);
        while (std::optional<ExchangeItem> item = reader.Next())
            direct.push_back({item->kind, item->line, item->good.id, item->text, reader.LinesRead()});
    }
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CsvReader reader(buffer);
        const auto items = ReadAheadOf(reader);
        while (std::optional<ExchangeItem> item = items->Next())
            ahead.push_back({item->kind, item->line, item->good.id, item->text, items->LinesRead()});
        EXPECT_FALSE(items->Next()); // the end stays the end
        EXPECT_EQ(items->LinesRead(), reader.LinesRead());
    }
    ASSERT_GT(direct.size(), 4000u);
    EXPECT_EQ(ahead, direct);
}

TEST(ReadAhead, ACallerThatLeavesEarlyStopsTheReadingSoon) {
    std::atomic<int> made{0};
    {
        ReadAhead items(
            [&]() -> std::optional<ExchangeItem> {
                ExchangeItem item;
                item.kind = ItemKind::Good;
                item.line = ++made;
                return item; // a file without an end
            },
            [&] { return qint64(made.load()); });
        for (int i = 1; i <= 10; ++i)
            ASSERT_EQ(items.Next()->line, i);
    }
    // Stopped a bounded way ahead of the caller, not at the end of a large file.
    EXPECT_LT(made.load(), 10000);
}

TEST(ReadAhead, WhatTheReaderThrowsReachesTheCallerInItsPlace) {
    int made = 0;
    ReadAhead items(
        [&]() -> std::optional<ExchangeItem> {
            if (++made == 300)
                throw std::runtime_error("the device broke");
            ExchangeItem item;
            item.line = made;
            return item;
        },
        [&] { return qint64(made); });
    for (int i = 1; i < 300; ++i)
        ASSERT_EQ(items.Next()->line, i);
    EXPECT_THROW(items.Next(), std::runtime_error);
    EXPECT_FALSE(items.Next());
}

} // namespace
} // namespace orkal::exchange
