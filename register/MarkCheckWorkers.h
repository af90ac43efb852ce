#pragma once

#include "register/DriverRequests.h"
#include "register/SessionWorkers.h"

#include <QString>
#include <QThread>

namespace orkal::kkt {

// The check of one marking code in the fiscal storage: "CheckMarkingCode" on a new connection of
// its own. Hands back, in the main thread, lastResult 0 and the whole answer; a communication
// failure hands back nothing (lastAnswer stays as the starter left it). CheckWorkerFinished is set
// after the hand-back.
class MarkingCodeValidationWorker : public QThread {
public:
    // The session key is copied from `state` here, in the main thread.
    MarkingCodeValidationWorker(LinkState& state, SessionFlags& flags, QString formattedCode,
                                int plannedStatus, request::MarkedQuantity quantity, WorkerOptions options);

protected:
    void run() override;

private:
    LinkState& m_state; // written only in the main thread
    SessionFlags& m_flags;
    const QString m_key;
    const QString m_code;
    const int m_plannedStatus;
    const request::MarkedQuantity m_quantity;
    const WorkerOptions m_options;
};

// What the online check's worker hands back as lastResult.
inline constexpr int kOnlineCheckDone = 0;    // the result is complete, or the driver refused to give it
inline constexpr int kOnlineCheckStopped = 1; // given up on a stop press; the answer is RejectMarkingCode's
// Given up on a stop press while the driver could not be reached: the code may not be rejected.
inline constexpr int kOnlineCheckUnreachable = kResultNoAnswer;

// Waits for the marking system's verdict on the code just checked, on one connection of its own.
// First "GetMarkingCodeCheckResult" round after round until the driver refuses, the result is
// complete or the stop is pressed (then "RejectMarkingCode"); a failed round is tried again. Then,
// keeping the session alive, "GetMarkingCodeCheckResult" until CheckWorkerStop. Hands back the last
// answer and kOnlineCheckDone, kOnlineCheckStopped or kOnlineCheckUnreachable; CheckWorkerFinished
// is set after the hand-back.
class OnlineValidationWorker : public QThread {
public:
    OnlineValidationWorker(LinkState& state, SessionFlags& flags, WorkerOptions options);

protected:
    void run() override;

private:
    // Loop 1: the answer to keep and the result to hand back.
    std::pair<QString, int> AwaitVerdict(DriverLink& link);

    LinkState& m_state;
    SessionFlags& m_flags;
    const QString m_key;
    const WorkerOptions m_options;
};

// Starting them (main thread): CheckWorkerFinished is cleared first; for the online worker also
// CheckWorkerStop and the stop press.
void StartMarkingCodeValidationWorker(LinkState& state, SessionFlags& flags, const QString& formattedCode,
                                      int plannedStatus, const request::MarkedQuantity& quantity,
                                      const WorkerOptions& options);
void StartOnlineValidationWorker(LinkState& state, SessionFlags& flags, const WorkerOptions& options);

} // namespace orkal::kkt
