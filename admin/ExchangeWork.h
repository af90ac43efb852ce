#pragma once

#include "db/ConnectionSet.h"
#include "db/GoodsExchangeStore.h"
#include "platform/firebird/FbDatabase.h"

#include <QMutex>
#include <QObject>
#include <atomic>
#include <functional>

class QThread;

namespace orkal::admin {

// A load or unload of the catalogue on a worker thread with its own attachment, so the window that
// started it keeps painting and its stop button answers at once. Questions the work has to ask go
// to the main thread, and the work waits for the answer there; progress is kept here for the
// window to read on its own timer.
class ExchangeWork : public QObject {
    Q_OBJECT
public:
    using Job = std::function<db::ExchangeOutcome(db::ConnectionSet&, const db::ExchangeHooks&)>;

    explicit ExchangeWork(platform::FbConnectParams params, QObject* parent = nullptr);
    ~ExchangeWork() override; // waits for the work (a window cannot close while it runs)

    // Main thread. Asked when a stop was requested: true stops (empty: stop without asking).
    std::function<bool()> confirmStop;
    // Main thread. A CSV code that names a group: true skips the line.
    std::function<bool(const QString& question)> groupCode;

    void Start(Job job);
    bool Running() const { return m_running; }
    // From the window: honoured before the next line.
    void RequestStop() { m_stopRequested = true; }

    db::ExchangeCounts Counts() const;
    QString Status() const;
    const db::ExchangeOutcome& Outcome() const { return m_outcome; }

signals:
    void finished(); // on the main thread, with Outcome() set

private:
    bool StopConfirmed();

    platform::FbConnectParams m_params;
    QThread* m_thread = nullptr;
    bool m_running = false;
    std::atomic<bool> m_stopRequested{false};
    mutable QMutex m_mutex;
    db::ExchangeCounts m_counts;
    QString m_status;
    db::ExchangeOutcome m_outcome;
};

} // namespace orkal::admin
