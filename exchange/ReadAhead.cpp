/*
 * Hands a reader's items from a background thread to the caller in batches of 256, with at most
 * eight batches waiting, under one mutex and one condition variable that both sides wait on and
 * notify. Each entry carries the reader's line count, and an exception travels as an entry in
 * place of an item.
 */
#include "exchange/ReadAhead.h"

namespace orkal::exchange {

namespace {

// Items per hand-over, and hand-overs waiting at most: enough to keep the writer busy while the
// reader is held up, little enough to keep memory small at any file size.
constexpr std::size_t kBatchItems = 256;
constexpr std::size_t kBatchesAhead = 8;

} // namespace

ReadAhead::ReadAhead(std::function<std::optional<ExchangeItem>()> next, std::function<qint64()> linesRead)
    : m_next(std::move(next)), m_readerLines(std::move(linesRead)), m_thread([this] { Read(); }) {}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(m_mutex);
        m_leaving = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ReadAhead::Read() {
    Batch batch;
    qint64 lines = 0;
    for (;;) {
        Entry entry;
        try {
            // When next throws, lines keeps its last value, so the error entry reports the lines
            // read before the failing call.
            entry.item = m_next();
            lines = m_readerLines();
        } catch (...) {
            entry.error = std::current_exception();
        }
        entry.linesRead = lines;
        // An error entry has no item either, so it too is handed over as the last batch.
        const bool last = !entry.item;
        batch.push_back(std::move(entry));
        if (last || batch.size() == kBatchItems) {
            if (!Hand(std::move(batch)) || last)
                return;
            batch = {};
        }
    }
}

bool ReadAhead::Hand(Batch batch) {
    std::unique_lock lock(m_mutex);
    // Waits while eight batches are queued; m_leaving from the destructor wakes it so the thread
    // can return.
    m_changed.wait(lock, [this] { return m_leaving || m_ready.size() < kBatchesAhead; });
    if (m_leaving)
        return false;
    m_ready.push_back(std::move(batch));
    lock.unlock();
    m_changed.notify_all();
    return true;
}

std::optional<ExchangeItem> ReadAhead::Next() {
    if (m_ended)
        return std::nullopt;
    if (m_position == m_current.size()) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty(); });
        m_current = std::move(m_ready.front());
        m_ready.pop_front();
        lock.unlock();
        m_changed.notify_all();
        m_position = 0;
    }
    Entry& entry = m_current[m_position++];
    m_linesRead = entry.linesRead;
    if (entry.error) {
        m_ended = true;
        std::rethrow_exception(entry.error);
    }
    // After the end or an error, later calls return nullopt without waiting for batches that will
    // never come.
    if (!entry.item)
        m_ended = true;
    return std::move(entry.item);
}

} // namespace orkal::exchange
