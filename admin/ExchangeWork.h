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
    // Stops the work and waits for it; a question it is waiting on is answered "stop" without being
    // asked (the program may be ending with a load under way).
    ~ExchangeWork() override;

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
    // Worker thread: runs ask on the main thread and waits for its answer.
    bool AskOnMainThread(const std::function<bool()>& ask, bool whenClosing);

    platform::FbConnectParams m_params;
    QThread* m_thread = nullptr;
    bool m_running = false;
    bool m_closing = false; // main thread only
    std::atomic<bool> m_stopRequested{false};
    mutable QMutex m_mutex;
    db::ExchangeCounts m_counts;
    QString m_status;
    db::ExchangeOutcome m_outcome;
};

} // namespace orkal::admin
