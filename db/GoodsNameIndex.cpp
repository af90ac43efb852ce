/*
 * Keeps the catalogue's name index current from a worker thread that has its own connection set.
 * The worker's run loop does one Round and then waits up to the poll interval, unless a Stop or
 * Wake has come in the meantime. Each Round either loads every row or follows the change log into
 * a new snapshot. Hand queues each snapshot to the receiver object, so Publish runs on the owner's
 * thread and tells the listeners there. Snapshots are const and shared, so an old one stays usable
 * for any reader still holding it.
 */
#include "db/GoodsNameIndex.h"

#include "db/ConnectionSet.h"
#include "db/NameSearchStore.h"

#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>

namespace orkal::db {

namespace {

// A reader that has not read the log for this long may have missed pruned rows: it loads afresh.
constexpr auto kStaleAfter = std::chrono::hours(24);

} // namespace

class GoodsNameIndex::Worker final : public QThread {
public:
    Worker(GoodsNameIndex& owner, platform::FbConnectParams params, Options options)
        : m_owner(owner), m_options(options) {
        m_set.SetParams(std::move(params));
    }

    // Both flags are read and written under m_mutex and set before wakeAll, so a Stop or Wake that
    // comes between Round and the wait is seen by the check in run and is not lost.
    void Stop() {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    bool Stopping() {
        QMutexLocker lock(&m_mutex);
        return m_stop;
    }
    void Wake() {
        QMutexLocker lock(&m_mutex);
        m_pollAsked = true;
        m_wake.wakeAll();
    }

protected:
    void run() override {
        while (true) {
            Round();
            QMutexLocker lock(&m_mutex);
            // A wake that came during Round skips the wait; pollAsked is then cleared, so one
            // PollNow gives one extra round.
            if (!m_stop && !m_pollAsked)
                m_wake.wait(&m_mutex, QDeadlineTimer(m_options.pollInterval));
            m_pollAsked = false;
            if (m_stop)
                break;
        }
        m_set.database.Disconnect();
    }

private:
    void Round() {
        try {
            const auto now = std::chrono::steady_clock::now();
            // The first round, the round after a failure (the index reset) and a reader idle past
            // kStaleAfter all load in full; m_lastRead moves only when the round succeeds.
            if (!m_index || now - m_lastRead > kStaleAfter)
                Load();
            else
                Follow();
            m_lastRead = now;
        } catch (const platform::DbError&) {
            // Keep serving the last snapshot; reconnect and load afresh next round.
            m_set.database.Disconnect();
            m_index.reset();
        }
    }

    void Load() {
        const std::int64_t oldestActive = BeginFreshRead(m_set);
        auto rows = ReadNameIndexRows(m_set, [this] { return Stopping(); });
        // A stop during the read leaves without committing or handing over a half-read index; run
        // then ends the loop and disconnects.
        if (Stopping())
            return;
        m_set.database.Commit();
        PruneGoodsChangeLog(m_set);
        m_index = std::make_shared<const NameIndex>(std::move(rows));
        m_cursor.Start(oldestActive);
        Hand(m_index);
    }

    void Follow() {
        const std::int64_t oldestActive = BeginFreshRead(m_set);
        const std::vector<int> goods =
            m_cursor.Take(ReadGoodsChanges(m_set, m_cursor.Watermark()), oldestActive);
        // A change set larger than the limit is cheaper to take as a full load than good by good.
        if (goods.size() > kChangeLogReloadAbove || std::ranges::binary_search(goods, kAnyGoodChanged)) {
            Load();
            return;
        }
        if (!goods.empty()) {
            // WithChanges builds a new snapshot from the old one and the goods read again by id;
            // the old snapshot is left as it was for readers that hold it.
            m_index = m_index->WithChanges(goods, ReadNameIndexRowsById(m_set, goods));
            Hand(m_index);
        }
        // A hard commit, so this reader never holds the oldest-active number back.
        m_set.database.Commit();
    }

    void Hand(std::shared_ptr<const NameIndex> index) {
        // The snapshot is captured by value and the owner by pointer; the destructor stops and
        // joins this thread before the receiver goes.
        GoodsNameIndex* owner = &m_owner;
        QMetaObject::invokeMethod(
            owner->m_receiver.get(), [owner, index] { owner->Publish(index); }, Qt::QueuedConnection);
    }

    GoodsNameIndex& m_owner;
    const Options m_options;
    ConnectionSet m_set;
    std::shared_ptr<const NameIndex> m_index;
    ChangeCursor m_cursor;
    std::chrono::steady_clock::time_point m_lastRead;
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stop = false;
    bool m_pollAsked = false;
};

GoodsNameIndex::GoodsNameIndex(platform::FbConnectParams params, Options options)
    : m_receiver(std::make_unique<QObject>()),
      m_worker(std::make_unique<Worker>(*this, std::move(params), options)) {}

GoodsNameIndex::~GoodsNameIndex() {
    // The worker must be stopped and joined before the receiver is reset, because Hand posts calls
    // to the receiver.
    m_worker->Stop();
    m_worker->wait();
    // Snapshots still queued go with the receiver.
    m_receiver.reset();
}

void GoodsNameIndex::Start() {
    // A second Start while the thread runs does nothing.
    if (!m_worker->isRunning())
        m_worker->start(QThread::LowPriority);
}

void GoodsNameIndex::PollNow() {
    m_worker->Wake();
}

void GoodsNameIndex::SetOnChanged(const void* listener, std::function<void()> onChanged) {
    // One entry per key: an earlier function under the same listener is dropped before the new one
    // is added.
    std::erase_if(m_listeners, [listener](const auto& l) { return l.first == listener; });
    if (onChanged)
        m_listeners.emplace_back(listener, std::move(onChanged));
}

void GoodsNameIndex::Publish(std::shared_ptr<const NameIndex> index) {
    m_current = std::move(index);
    // A listener may remove itself (or another) while told.
    const auto listeners = m_listeners;
    // Calls are made from the copy, but each listener is checked against the live list first, so
    // one removed by an earlier call in this pass is not told.
    for (const auto& [listener, told] : listeners)
        if (std::any_of(m_listeners.begin(), m_listeners.end(),
                        [&](const auto& l) { return l.first == listener; }))
            told();
}

} // namespace orkal::db
