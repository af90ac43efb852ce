#pragma once

#include "exchange/GoodRecord.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orkal::exchange {

// Runs a file reader on a thread of its own, a few thousand items ahead of the caller, so that
// parsing the next lines overlaps writing the last ones into the database. The caller sees the
// reader's items in its order, each with the count of lines the reader had read when it made it;
// what the reader throws is thrown to the caller at that point. Leaving early is fine: the
// destructor stops the thread and waits for it.
class ReadAhead {
public:
    // Both are called on the reading thread only, until `next` gives nothing (the end of the file).
    ReadAhead(std::function<std::optional<ExchangeItem>()> next, std::function<qint64()> linesRead);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    std::optional<ExchangeItem> Next();
    // Lines read as of the last item Next() gave.
    qint64 LinesRead() const { return m_linesRead; }

private:
    struct Entry {
        std::optional<ExchangeItem> item;
        qint64 linesRead = 0;
        std::exception_ptr error;
    };
    using Batch = std::vector<Entry>;

    void Read();
    bool Hand(Batch batch); // false once the caller has gone

    std::function<std::optional<ExchangeItem>()> m_next;
    std::function<qint64()> m_readerLines;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_ready;
    bool m_leaving = false;

    Batch m_current; // the caller's batch, taken from m_ready
    std::size_t m_position = 0;
    bool m_ended = false;
    qint64 m_linesRead = 0;
    std::thread m_thread; // last: started once everything above exists
};

// A read-ahead over a CsvReader or an AtolReader, which must outlive it.
template <class Reader> std::unique_ptr<ReadAhead> ReadAheadOf(Reader& reader) {
    return std::make_unique<ReadAhead>([&reader] { return reader.Next(); },
                                       [&reader] { return reader.LinesRead(); });
}

} // namespace orkal::exchange
