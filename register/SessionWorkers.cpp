/*
 * Runs the driver exchanges that go on beside the main thread during a marking-code check: one
 * worker keeps an accepted session alive, one polls for the online check result, and one opens the
 * check's session. Each worker is a self-deleting QThread with its own DriverLink. It is stopped
 * through a StopRequest that it checks between exchanges and waits on during its pauses. The main
 * thread starts workers through the Start functions, which clear the matching SessionFlags first.
 * It then waits on the WaitFlag that LaunchWorker sets in the main thread once the thread has
 * finished.
 */
#include "register/SessionWorkers.h"

#include <QMetaObject>
#include <chrono>

namespace orkal::kkt {

void StopRequest::Set() {
    {
        std::lock_guard lock(m_mutex);
        // The flag is stored under the mutex so that a WaitSet that has just found it clear and is
        // about to sleep cannot miss the notification.
        m_set.store(true, std::memory_order_release);
    }
    m_changed.notify_all();
}

void StopRequest::Clear() {
    std::lock_guard lock(m_mutex);
    m_set.store(false, std::memory_order_release);
}

bool StopRequest::WaitSet(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    // The predicate is checked before waiting, so a stop set earlier returns true at once.
    // Spurious wakeups go back to waiting, and a timeout returns false.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return IsSet(); });
}

SessionHoldWorker::SessionHoldWorker(SessionFlags& flags, QString sessionKey, WorkerOptions options)
    : m_stop(flags.holdStopRequest), m_key(std::move(sessionKey)), m_options(std::move(options)) {}

void SessionHoldWorker::run() {
    DriverLink link(m_options.endpoint);
    const QString request = request::AcceptMarkingCode(m_key);
    try {
        while (!m_stop.IsSet()) {
            // Each round uses a fresh connection and drops it afterwards, so the worker holds no
            // connection during its pause.
            link.ExchangeOnNewConnection(request); // the answer is not looked at
            link.Drop();
            if (m_stop.WaitSet(m_options.holdIntervalMs)) {
                break;
            }
        }
    } catch (const DriverLinkError&) {
        // The session is lost with the link; whoever takes it over finds out from the driver.
    }
}

ResultPollWorker::ResultPollWorker(SessionFlags& flags, QString sessionKey, WorkerOptions options)
    : m_stop(flags.checkWorkerStop), m_key(std::move(sessionKey)), m_options(std::move(options)) {}

void ResultPollWorker::run() {
    DriverLink link(m_options.endpoint);
    const QString request = request::GetMarkingCodeCheckResult(m_key);
    try {
        while (!m_stop.IsSet()) {
            link.Exchange(request); // stays connected between requests
            if (m_stop.WaitSet(m_options.pollIntervalMs)) {
                break;
            }
        }
    } catch (const DriverLinkError&) {
    }
}

OpenSessionWorker::OpenSessionWorker(LinkState& state, SessionFlags& flags, request::DriverLogOption log,
                                     WorkerOptions options)
    : m_state(state), m_flags(flags), m_port(state.registerPortName), m_baudRate(state.registerBaudRate),
      m_log(std::move(log)), m_options(std::move(options)) {}

void OpenSessionWorker::run() {
    // 1 stands for a register without a port or speed; no exchange is tried in that case.
    int result = 1;
    QString answer;
    if (!m_port.isEmpty() && !m_baudRate.isEmpty()) {
        DriverLink link(m_options.endpoint);
        try {
            answer = link.ExchangeOnNewConnection(
                request::OpenSession(m_port.toLower(), m_baudRate.toLower(), m_log));
            // Any answer counts as 0 here, and the caller reads the driver's own result from the
            // whole text in lastAnswer.
            result = 0;
        } catch (const DriverLinkError& e) {
            // Nothing to read: the caller reports a register it cannot reach. A session the driver
            // may have opened before the answer was lost must not keep the port.
            result = kResultNoAnswer;
            if (e.kind() != DriverLinkError::Kind::Connect) {
                SendClosePorts(link);
            }
        }
    }
    LinkState* state = &m_state;
    // The call is queued to an object of the main thread, so LinkState is written there. Because
    // it is posted before the thread ends, it runs before the finished handler sets
    // CheckWorkerFinished.
    QMetaObject::invokeMethod(
        &m_flags.checkWorkerFinished,
        [state, result, answer] {
            state->lastResult = result;
            state->lastAnswer = answer;
        },
        Qt::QueuedConnection);
}

// The end handler runs in the main thread (the flag lives there), after anything the worker
// queued before it ended; then the worker is freed.
void LaunchWorker(QThread* worker, platform::WaitFlag& finished) {
    QObject::connect(worker, &QThread::finished, &finished, [&finished] { finished.Set(); });
    // deleteLater runs in the thread the worker object belongs to, which is the main thread it was
    // created in, after run has returned.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void StartSessionHoldWorker(SessionFlags& flags, const QString& sessionKey, const WorkerOptions& options) {
    // Both flags are cleared before the start; a finished flag left set by an earlier worker would
    // end the next wait at once.
    flags.holdFinished.Clear();
    flags.holdStopRequest.Clear();
    LaunchWorker(new SessionHoldWorker(flags, sessionKey, options), flags.holdFinished);
}

void StartResultPollWorker(SessionFlags& flags, const QString& sessionKey, const WorkerOptions& options) {
    flags.checkWorkerFinished.Clear();
    flags.checkWorkerStop.Clear();
    LaunchWorker(new ResultPollWorker(flags, sessionKey, options), flags.checkWorkerFinished);
}

void StartOpenSessionWorker(LinkState& state, SessionFlags& flags, const request::DriverLogOption& log,
                            const WorkerOptions& options) {
    flags.checkWorkerFinished.Clear();
    flags.checkWorkerStop.Clear();
    LaunchWorker(new OpenSessionWorker(state, flags, log, options), flags.checkWorkerFinished);
}

bool StopResultPollWorker(SessionFlags& flags) {
    flags.checkWorkerStop.Set();
    return platform::WaitFor(flags.checkWorkerFinished);
}

bool TakeOverHeldSession(SessionFlags& flags) {
    flags.holdStopRequest.Set();
    return platform::WaitFor(flags.holdFinished);
}

void GiveBackHeldSession(SessionFlags& flags, const QString& sessionKey, const WorkerOptions& options) {
    StartSessionHoldWorker(flags, sessionKey, options);
}

void EndHeldSession(SessionFlags& flags, DriverLink& link, LinkState& state) {
    // exchange reads and clears the flag in one step, so a second call finds nothing held and
    // returns.
    if (!flags.sessionHeld.exchange(false)) {
        return;
    }
    flags.holdStopRequest.Set();
    if (!platform::WaitFor(flags.holdFinished)) {
        return; // quitting: the driver drops the abandoned session on its own
    }
    SendCloseSession(link, state, state.sessionKey); // ends with "ClosePorts"
}

} // namespace orkal::kkt
