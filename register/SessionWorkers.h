#pragma once

#include "platform/EventWait.h"
#include "register/DriverLink.h"
#include "register/LinkOperations.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace orkal::kkt {

// A stop request a worker looks at between exchanges; it can also wait on it, so a pause between
// exchanges ends at once when the stop comes.
class StopRequest {
public:
    void Set();
    void Clear();
    bool IsSet() const { return m_set.load(std::memory_order_acquire); }
    // True when the stop was requested within timeoutMs.
    bool WaitSet(int timeoutMs);

private:
    std::atomic<bool> m_set{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// The flags that order the main thread's and the workers' use of the driver. Created in the main
// thread and kept there for the program's life; workers only read the stop requests, and the
// "finished" flags are set in the main thread by the workers' end handlers.
struct SessionFlags {
    std::atomic<bool> sessionHeld{false}; // a hold worker keeps a session open
    StopRequest holdStopRequest;
    platform::WaitFlag holdFinished;
    StopRequest checkWorkerStop;
    platform::WaitFlag checkWorkerFinished;
    // "ОСТАНОВИТЬ" of the marking-code check's progress window: the online check is to be given up.
    StopRequest checkStopPressed;
};

// How the workers talk to the driver. The pauses keep a held session alive without flooding the
// driver with requests; a stop request ends a pause at once.
struct WorkerOptions {
    DriverEndpoint endpoint;
    int holdIntervalMs = 1000;
    int pollIntervalMs = 200;
    // Between the rounds of the marking-code check's wait for the marking system: short, since the
    // cashier waits for it, but not zero, so that the driver is not flooded.
    int checkPollIntervalMs = 10;
};

// Keeps a session alive after a code was accepted: drop, connect, "AcceptMarkingCode", pause, until
// the stop is requested or the link fails. Frees itself; HoldFinished is set when it has ended.
class SessionHoldWorker : public QThread {
public:
    SessionHoldWorker(SessionFlags& flags, QString sessionKey, WorkerOptions options);

protected:
    void run() override;

private:
    StopRequest& m_stop;
    const QString m_key;
    const WorkerOptions m_options;
};

// Asks "GetMarkingCodeCheckResult" on one connection of its own while an online check result is
// awaited, until CheckWorkerStop. CheckWorkerFinished is set when it has ended.
class ResultPollWorker : public QThread {
public:
    ResultPollWorker(SessionFlags& flags, QString sessionKey, WorkerOptions options);

protected:
    void run() override;

private:
    StopRequest& m_stop;
    const QString m_key;
    const WorkerOptions m_options;
};

// Opens a session for the marking-code check: "OpenSession" on a new connection. Hands back, in
// the main thread, lastResult and lastAnswer: 0 and the whole answer; 1 and nothing when the
// register is not configured; kResultNoAnswer and nothing when the driver could not be reached or
// did not answer. CheckWorkerFinished is set after the hand-back.
class OpenSessionWorker : public QThread {
public:
    OpenSessionWorker(LinkState& state, SessionFlags& flags, request::DriverLogOption log,
                      WorkerOptions options);

protected:
    void run() override;

private:
    LinkState& m_state; // written only in the main thread
    SessionFlags& m_flags;
    const QString m_port;
    const QString m_baudRate;
    const request::DriverLogOption m_log;
    const WorkerOptions m_options;
};

// Runs a worker that frees itself at its end; `finished` is set in the main thread once it has
// ended, after everything it queued to the main thread before.
void LaunchWorker(QThread* worker, platform::WaitFlag& finished);

// Starting the workers (main thread): the starter clears the worker's flags, the worker gets its
// own copies of the key and the options, and frees itself at its end.
void StartSessionHoldWorker(SessionFlags& flags, const QString& sessionKey, const WorkerOptions& options);
void StartResultPollWorker(SessionFlags& flags, const QString& sessionKey, const WorkerOptions& options);
void StartOpenSessionWorker(LinkState& state, SessionFlags& flags, const request::DriverLogOption& log,
                            const WorkerOptions& options);

// Ends a running result-poll worker and waits (the event loop turning) for its end.
bool StopResultPollWorker(SessionFlags& flags);

// Takes the held session over: asks the hold worker to stop and waits, the event loop turning,
// until it has ended; the caller then uses state.sessionKey as it is. False only when the program
// is quitting. HoldFinished is cleared only by a starter, so a worker that already ended (its link
// failed) is not waited for in vain.
bool TakeOverHeldSession(SessionFlags& flags);
// Gives a taken-over session back: a new hold worker on the same key.
void GiveBackHeldSession(SessionFlags& flags, const QString& sessionKey, const WorkerOptions& options);
// Ends a held session (receipt printed or cancelled, program leaving): SessionHeld cleared first,
// the hold worker stopped and waited for, then SendCloseSession (with "ClosePorts") on `link`. Nothing
// when no session is held.
void EndHeldSession(SessionFlags& flags, DriverLink& link, LinkState& state);

} // namespace orkal::kkt
