#include "register/MarkCheckWorkers.h"

#include "shared/JsonReaders.h"

#include <QMetaObject>

namespace orkal::kkt {

namespace {

// After a round that did not reach the driver: a driver that is gone refuses at once, and the
// loop must not spin on that.
constexpr int kRetryAfterFailureMs = 100;

void HandBack(LinkState& state, SessionFlags& flags, int result, const QString& answer) {
    LinkState* s = &state;
    QMetaObject::invokeMethod(
        &flags.checkWorkerFinished,
        [s, result, answer] {
            s->lastResult = result;
            s->lastAnswer = answer;
        },
        Qt::QueuedConnection);
}

} // namespace

MarkingCodeValidationWorker::MarkingCodeValidationWorker(LinkState& state, SessionFlags& flags,
                                                         QString formattedCode, int plannedStatus,
                                                         request::MarkedQuantity quantity,
                                                         WorkerOptions options)
    : m_state(state), m_flags(flags), m_key(state.sessionKey), m_code(std::move(formattedCode)),
      m_plannedStatus(plannedStatus), m_quantity(std::move(quantity)), m_options(std::move(options)) {}

void MarkingCodeValidationWorker::run() {
    DriverLink link(m_options.endpoint);
    try {
        const QString answer = link.ExchangeOnNewConnection(
            request::CheckMarkingCode(m_key, m_code, m_plannedStatus, m_quantity));
        HandBack(m_state, m_flags, 0, answer);
    } catch (const DriverLinkError&) {
        // Nothing to hand back: the check finds no answer and says so.
    }
}

OnlineValidationWorker::OnlineValidationWorker(LinkState& state, SessionFlags& flags, WorkerOptions options)
    : m_state(state), m_flags(flags), m_key(state.sessionKey), m_options(std::move(options)) {}

std::pair<QString, int> OnlineValidationWorker::AwaitVerdict(DriverLink& link) {
    const QString poll = request::GetMarkingCodeCheckResult(m_key);
    StopRequest& stopPressed = m_flags.checkStopPressed;
    auto reject = [&]() -> std::pair<QString, int> {
        try {
            return {link.Exchange(request::RejectMarkingCode(m_key)), kOnlineCheckStopped};
        } catch (const DriverLinkError&) {
            return {QString(), kOnlineCheckUnreachable};
        }
    };
    for (;;) {
        const bool stop = stopPressed.IsSet();
        QString answer;
        try {
            answer = link.Exchange(poll); // on the connection that is up; a new one after a failure
        } catch (const DriverLinkError&) {
            if (stop) {
                return reject(); // the rounds may never get through again: give up now
            }
            stopPressed.WaitSet(kRetryAfterFailureMs);
            continue;
        }
        if (AnswerResult(answer) != 0) {
            return {answer, kOnlineCheckDone};
        }
        if (shared::IsTrueText(shared::GetJsonValue("isCompleted", answer))) {
            return {answer, kOnlineCheckDone};
        }
        if (stop) {
            return reject();
        }
        stopPressed.WaitSet(m_options.checkPollIntervalMs);
    }
}

void OnlineValidationWorker::run() {
    DriverLink link(m_options.endpoint);
    const auto [answer, result] = AwaitVerdict(link);
    // Keeps the session alive until the check has read the verdict and goes on.
    const QString poll = request::GetMarkingCodeCheckResult(m_key);
    try {
        while (!m_flags.checkWorkerStop.IsSet()) {
            link.Exchange(poll); // the answer is not looked at
            if (m_flags.checkWorkerStop.WaitSet(m_options.pollIntervalMs)) {
                break;
            }
        }
    } catch (const DriverLinkError&) {
    }
    HandBack(m_state, m_flags, result, answer);
}

void StartMarkingCodeValidationWorker(LinkState& state, SessionFlags& flags, const QString& formattedCode,
                                      int plannedStatus, const request::MarkedQuantity& quantity,
                                      const WorkerOptions& options) {
    flags.checkWorkerFinished.Clear();
    LaunchWorker(
        new MarkingCodeValidationWorker(state, flags, formattedCode, plannedStatus, quantity, options),
        flags.checkWorkerFinished);
}

void StartOnlineValidationWorker(LinkState& state, SessionFlags& flags, const WorkerOptions& options) {
    flags.checkWorkerFinished.Clear();
    flags.checkWorkerStop.Clear();
    flags.checkStopPressed.Clear();
    LaunchWorker(new OnlineValidationWorker(state, flags, options), flags.checkWorkerFinished);
}

} // namespace orkal::kkt
