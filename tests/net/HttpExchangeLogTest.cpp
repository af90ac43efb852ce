// The exchange log of the online code checks: what the observers keep of the traffic, and the
// day's file it is written to.
#include "net/HttpExchangeLog.h"

#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>

using namespace orkal;
using net::HttpExchangeLog;

namespace {

// A fixed moment that includes milliseconds, so every header's time stamp is known exactly; its 42
// ms print as the three digits .042.
const QDateTime kAt(QDate(2026, 12, 13), QTime(9, 5, 7, 42));

// Entries are kept as groups of lines. This flattens them in order, so a single list comparison
// checks both what is kept and in what sequence.
QStringList AllLines(const HttpExchangeLog& log) {
    QStringList lines;
    for (const auto& entry : log.Entries())
        lines << entry;
    return lines;
}

// A carriage return or any other control character, the tab included, ends a line. A line feed on
// its own is dropped without a break. Runs of control characters leave no empty lines, and spaces
// inside a line are kept.
TEST(HttpExchangeLog, ChunksAreSplitIntoLinesAtControlCharacters) {
    const struct {
        const char* chunk;
        QStringList lines;
    } cases[] = {
        {"GET /api HTTP/1.1\r\nHost: cdn\r\n\r\n", {"GET /api HTTP/1.1", "Host: cdn"}},
        {"a\rb", {"a", "b"}},
        {"line\nwith\nfeeds", {"linewithfeeds"}},
        {"\x01\x02one  two\t\t\x1fthree", {"one  two", "three"}},
        {"", {}},
        {"{\"codes\": [\"0104\"]}", {"{\"codes\": [\"0104\"]}"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpExchangeLog::ChunkLines(c.chunk), c.lines) << c.chunk;
}

// Only the first Sent after RequestStarting gets the empty line and the Requery header.
// Content-Type, Connection, Accept, User-Agent and Cookie vanish, both credentials are masked, and
// the blank line that ends the headers adds nothing.
TEST(HttpExchangeLog, OneRequestGetsOneHeaderAndNoiseAndSecretsStayOut) {
    HttpExchangeLog log;
    log.RequestStarting();
    log.Sent("POST /api/v4/true-api/codes/check HTTP/1.1\r\nHost: cdn01.example\r\n", kAt);
    log.Sent("Content-Type: application/json\r\nConnection: keep-alive\r\nAccept: */*\r\n"
             "User-Agent: orkal\r\nCookie: a=b\r\nX-API-KEY: 5e1f-secret\r\n"
             "Authorization: Basic YWRtaW46cGFzcw==\r\n\r\n",
             kAt);
    log.Sent("{\"codes\":[\"0104610053149777215d/wuU\"]}", kAt);
    EXPECT_EQ(AllLines(log), QStringList({"", "Requery  13.12.2026 09:05:07.042",
                                          "POST /api/v4/true-api/codes/check HTTP/1.1", "Host: cdn01.example",
                                          "X-API-KEY: ***", "Authorization: ***",
                                          "{\"codes\":[\"0104610053149777215d/wuU\"]}"}));

    // The next request gets its own header; every chunk received gets one.
    log.Clear();
    log.RequestStarting();
    log.Sent("GET /health HTTP/1.1\r\n", kAt);
    // Unlike the request side, every Received call opens its own header, so the headers and the
    // body here give two. Server and Vary are dropped; Content-Length stays.
    log.Received("HTTP/1.1 200 OK\r\nServer: nginx\r\nVary: Accept\r\nContent-Length: 2\r\n\r\n", kAt);
    log.Received("{}", kAt);
    EXPECT_EQ(AllLines(log),
              QStringList({"", "Requery  13.12.2026 09:05:07.042", "GET /health HTTP/1.1", "",
                           "Received  13.12.2026 09:05:07.042", "HTTP/1.1 200 OK", "Content-Length: 2", "",
                           "Received  13.12.2026 09:05:07.042", "{}"}));
}

TEST(HttpExchangeLog, TheDayFileIsAppendedInTheDataFolderAndTheListEmptied) {
    orkal::testing::TempFolder tmp;
    HttpExchangeLog log;
    const QDate day(2026, 12, 13);
    log.Add({"", "Онлайн-проверка: результат не получен.", ""});
    // A successful write appends to a file under Logs named after the day, ending each line with a
    // newline, and then empties the list. The second write therefore adds only its own line.
    ASSERT_TRUE(log.WriteDayFile(tmp.Path(), day));
    EXPECT_TRUE(log.Entries().empty());
    log.Add({"second"});
    ASSERT_TRUE(log.WriteDayFile(tmp.Path(), day));

    QFile file(tmp.Path() + "/Logs/2026_12_13.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "\nОнлайн-проверка: результат не получен.\n\nsecond\n");

    // A folder that cannot hold the file keeps the list for the next write.
    log.Add({"kept"});
    // The write fails and returns false, and the entry stays for a later try.
    EXPECT_FALSE(log.WriteDayFile("/proc/no-such-folder", day));
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(HttpExchangeLog, ObserversOnAWorkerAndTheMainThreadShareTheList) {
    HttpExchangeLog log;
    std::thread worker([&] {
        for (int i = 0; i < 500; ++i)
            log.Received("HTTP/1.1 200 OK\r\n", kAt);
    });
    for (int i = 0; i < 500; ++i)
        log.Add({"note"});
    worker.join();
    // Each Received call and each Add make exactly one entry, so 500 of each must give 1000, none
    // lost between the threads.
    EXPECT_EQ(log.Entries().size(), 1000u);
}

} // namespace
