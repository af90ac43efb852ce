#include "register/MarkCodeCheck.h"

#include "register/MarkCheckWorkers.h"
#include "shared/JsonReaders.h"

#include <QStringList>
#include <optional>

namespace orkal::kkt {

namespace {

using shared::GetJsonValue;

// The lines of a box, one under the other.
QString Lines(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n"));
}

std::optional<int> Integer(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

const QString kWaitingForVerdict = QStringLiteral("Ожидаю ответ от ИСМ...");
const QString kBuyerAgrees = QStringLiteral("Покупатель согласен приобрести этот товар?");
const QString kSellIt = QStringLiteral("Будем продавать этот товар?");
const QString kRestart = QStringLiteral("Перезапустите программу и продолжите работу.");
const QString kDriverAnswer = QStringLiteral("Ответ драйвера ККТ:");

// One run of the check. Where it stands decides what each way out has to undo: a session opened
// or taken over is closed or held again, never left open without a holder.
class MarkCheck {
public:
    MarkCheck(RegisterCore& core, MarkCheckScreen& screen, const MarkCheckInput& input,
              const request::DriverLogOption& log, const MarkCheckTimings& timings)
        : m_core(core), m_flags(core.flags), m_state(core.state), m_screen(screen), m_input(input),
          m_log(log), m_timings(timings) {
        m_options.endpoint = core.endpoint;
        m_options.holdIntervalMs = timings.holdIntervalMs;
        m_options.checkPollIntervalMs = timings.checkPollIntervalMs;
    }

    MarkCheckResult Run() {
        m_result.checkResultRaw = 0;
        if (!PlanStatus())
            return m_result;
        try {
            Steps();
        } catch (const DriverLinkError& e) {
            LinkFailed(e);
        }
        return m_result;
    }

private:
    bool PlanStatus() {
        const bool part = m_input.numerator != 0;
        const bool measured = m_input.unit == 11 || m_input.unit == 41;
        switch (m_input.operationType) {
        case 1:
            m_result.plannedStatus = m_input.unit == 0 ? (part ? 2 : 1) : measured ? 2 : 0;
            return true;
        case 2:
            m_result.plannedStatus = m_input.unit == 0 ? (part ? 4 : 3) : measured ? 4 : 0;
            return true;
        case 3:
        case 4:
            m_screen.ShowError(Lines({"Для признаков расчета 'РАСХОД' и 'ВОЗВРАТ РАСХОДА'",
                                      "операции с маркированным товаром НЕ ПОДДЕРЖИВАЮТСЯ!"}));
            return false;
        default:
            m_screen.ShowError(Lines({"Сбой программы: неизвестный признак расчета.", kRestart}));
            return false;
        }
    }

    void Steps() {
        if (!StartSession())
            return;
        if (!CheckInStorage())
            return;
        if (shared::IsTrueText(GetJsonValue("isOfflineMode", m_check)))
            Offline();
        else
            Online();
    }

    // The held session taken over, or a new one opened by the worker.
    bool StartSession() {
        if (m_flags.sessionHeld) {
            TakeOverHeldSession(m_flags);
            return true;
        }
        m_screen.ShowCheckProgress("Открываю соединение с ККТ...");
        StartOpenSessionWorker(m_state, m_flags, m_log, m_options);
        platform::WaitFor(m_flags.checkWorkerFinished);
        const std::optional<int> result =
            m_state.lastResult == 0 ? AnswerResult(m_state.lastAnswer) : std::nullopt;
        if (!result) {
            // No driver, a register not configured, or an answer that cannot be read.
            CloseWithoutSession();
            m_screen.ShowError(
                Lines({"Похоже, нет соединения с ККТ.", "Проверка кода маркировки невозможна."}));
            return false;
        }
        if (*result != 0) {
            CloseWithoutSession();
            m_screen.ShowError(Lines({"При проверке кода маркировки произошла ошибка.", kDriverAnswer,
                                      "Код ошибки " + QString::number(*result) + "\r\n'" +
                                          GetJsonValue("description", m_state.lastAnswer) + "'"}));
            return false;
        }
        m_state.sessionKey = GetJsonValue("sessionKey", m_state.lastAnswer);
        return true;
    }

    void CloseWithoutSession() {
        m_screen.CloseCheckProgress();
        SendClosePorts(m_core.link);
        m_core.link.Drop();
        m_screen.RestoreMarkingStatus();
    }

    // The check in the fiscal storage; its answer is kept in m_check.
    bool CheckInStorage() {
        m_flags.checkWorkerFinished.Clear();
        m_screen.ShowCheckProgress("Выполняю проверку КМ. Ждите...");
        m_state.lastAnswer.clear();
        m_state.lastResult = 0;
        StartMarkingCodeValidationWorker(
            m_state, m_flags, m_input.formattedCode, m_result.plannedStatus,
            {m_input.unit, m_input.weight, m_input.numerator, m_input.denominator}, m_options);
        platform::WaitFor(m_flags.checkWorkerFinished);
        m_flags.checkWorkerFinished.Clear();
        const std::optional<int> result = AnswerResult(m_state.lastAnswer);
        if (m_state.lastResult != 0 || !result) {
            // Nothing came back: the driver did not answer or the answer cannot be read.
            LoseSession();
            m_screen.RestoreMarkingStatus();
            m_screen.ShowError(
                Lines({"При выполнении команды 'Проверка КМ'", "возникла неопознанная ошибка.", kRestart}));
            return false;
        }
        if (*result != 0) {
            const QString description = GetJsonValue("description", m_state.lastAnswer);
            LoseSession();
            m_screen.RestoreMarkingStatus();
            m_screen.ShowError(Lines({"При проверке кода маркировки произошла ошибка.", kDriverAnswer,
                                      "Код ошибки " + QString::number(*result) + "'" + description + "'",
                                      "Формирование и печать чека невозможны!",
                                      "Устраните проблему, перезапустите программу и продолжите работу."}));
            return false;
        }
        m_check = m_state.lastAnswer;
        return true;
    }

    // The session ends on a failure, with the codes accepted earlier in it.
    void LoseSession() {
        m_screen.CloseCheckProgress();
        m_flags.sessionHeld = false;
        EndSessionQuietly();
        m_screen.DisableSettling();
    }

    void EndSessionQuietly() {
        try {
            EndOwnSession(m_core.link, m_state);
        } catch (const DriverLinkError&) {
            // A driver that cannot be reached keeps no session for long; the key is of no use.
            m_state.sessionKey.clear();
            m_core.link.Drop();
        }
    }

    // --- Offline: the fiscal storage's verdict alone.

    void Offline() {
        m_screen.CloseCheckProgress();
        const std::optional<int> checkResult = Integer(GetJsonValue("checkResult", m_check));
        const bool valid = shared::IsTrueText(GetJsonValue("isValid", m_check));
        switch (checkResult.value_or(-1)) {
        case 0:
            if (valid) {
                Accept(19);
            } else if (AskHolding(Lines(
                           {"Код маркировки проверен в ФН.", "Результат отрицательный.", kBuyerAgrees}))) {
                Accept(17);
            } else {
                m_screen.RestoreMarkingStatus();
                Reject();
            }
            return;
        case 1:
            Accept(16);
            return;
        case 2:
            AcceptIfAsked(Lines({"Код маркировки не может быть проверен в ФН.",
                                 "Причина: в ФН отсутствуют ключи для проверки данного КМ.", kBuyerAgrees}));
            return;
        case 3:
            AcceptIfAsked(Lines({"Проверка кода маркировки в ФН невозможна.", "Причина:",
                                 "в КМ отсутствуют идентификаторы GS1 (91) и/или (92).", kBuyerAgrees}));
            return;
        case 4:
            AcceptIfAsked(Lines({"Проверка кода маркировки в ФН невозможна.", kDriverAnswer,
                                 "'проверка невозможна по иным причинам' .",
                                 "Покупатель согласен приобрести это товар?"}));
            return;
        default:
            m_screen.RestoreMarkingStatus();
            m_screen.ShowError(Lines({"В драйвере ККТ INECRMAN произошел какой-то сбой.",
                                      "Некорректное значение ключа 'checkResult'",
                                      "в ответе на команду CheckMarkingCode ('Проверка КМ').",
                                      "Этот КМ не будет добавлен в чек."}));
            Reject();
            return;
        }
    }

    void AcceptIfAsked(const QString& question) {
        if (AskHolding(question))
            Accept(16);
        else
            Reject();
    }

    // A question while a worker keeps the session alive; the worker has ended when this returns.
    // The hold worker keeps a session alive by accepting, which would accept the very code the
    // cashier may still decline: asking for the verdict keeps it alive and decides nothing.
    bool AskHolding(const QString& question) {
        StartResultPollWorker(m_flags, m_state.sessionKey, m_options);
        const bool yes = m_screen.AskToSell(question);
        StopResultPollWorker(m_flags);
        return yes;
    }

    // --- Online: the marking system's verdict through the register.

    void Online() {
        m_screen.ShowCheckProgress(kWaitingForVerdict);
        StartOnlineValidationWorker(m_state, m_flags, m_options);
        const std::optional<int> checkResult = Integer(GetJsonValue("checkResult", m_check));
        const bool valid = shared::IsTrueText(GetJsonValue("isValid", m_check));
        switch (checkResult.value_or(-1)) {
        case 0:
            if (valid)
                break;
            m_screen.CloseCheckProgress();
            if (!m_screen.AskToSell(Lines({"Код маркировки проверен в ФН.", "Результат отрицательный.",
                                           "Дождаться результата проверки КМ в ИСМ?"}))) {
                m_screen.RestoreMarkingStatus();
                m_screen.CloseCheckProgress();
                AwaitOnlineWorker();
                Reject();
                return;
            }
            m_flags.checkWorkerStop.Set(); // the worker ends as soon as the verdict is complete
            m_screen.ShowCheckProgress(kWaitingForVerdict);
            break;
        case 1:
        case 2:
        case 3:
        case 4:
            m_flags.checkWorkerStop.Set();
            break;
        default:
            // The worker is not left running after this: it ends, and the code is rejected.
            AwaitOnlineWorker();
            m_screen.CloseCheckProgress();
            m_screen.RestoreMarkingStatus();
            m_screen.ShowError(Lines({"В драйвере ККТ INECRMAN произошел какой-то сбой.",
                                      "Некорректное значение ключа 'checkResult'",
                                      "в ответе на команду CheckMarkingCode ('Проверка КМ')."}));
            Reject();
            return;
        }

        AwaitOnlineWorker();
        const QString answer = m_state.lastAnswer;
        const QString resultText = GetJsonValue("result", answer);
        const QString description = GetJsonValue("description", answer);
        if (m_state.lastResult == kOnlineCheckStopped) {
            m_screen.CloseCheckProgress();
            if (AnswerResult(answer) != 0) {
                m_flags.sessionHeld = false;
                EndSessionQuietly();
                m_screen.DisableSettling();
                m_screen.ShowError(
                    Lines({"При выполнении команды 'Прервать проверку КМ'", "произошла ошибка.",
                           kDriverAnswer, "Код ошибки " + resultText + description, kRestart}));
                return;
            }
            KeepOrEndSession();
            m_screen.ShowWarning("Процедура проверки КМ в ИСМ прервана пользователем.");
            return;
        }
        if (m_state.lastResult == kOnlineCheckUnreachable) {
            LoseSession();
            m_screen.ShowError(Lines({"При выполнении команды 'Прервать проверку КМ'", "произошла ошибка.",
                                      QString::fromUtf8(kNoAnswerText)}));
            return;
        }
        if (AnswerResult(answer) != 0) {
            LoseSession();
            m_screen.ShowError(
                Lines({"При выполнении команды 'Получить результат проверки КМ в ИСМ'", "произошла ошибка.",
                       kDriverAnswer, "Код ошибки " + resultText + description, kRestart}));
            return;
        }
        Verdict(shared::GetJsonObject("onlineCheck", answer));
    }

    // Ends the online worker: CheckWorkerStop, then the wait for its end. A verdict that has not
    // come by the deadline is given up as the stop button would give it up.
    void AwaitOnlineWorker() {
        m_flags.checkWorkerStop.Set();
        if (platform::WaitFor(m_flags.checkWorkerFinished, m_timings.onlineDeadlineMs))
            return;
        m_flags.checkStopPressed.Set();
        platform::WaitFor(m_flags.checkWorkerFinished);
    }

    // The marking system's verdict ("onlineCheck").
    void Verdict(const QString& online) {
        m_screen.CloseCheckProgress();
        const QString resultText = GetJsonValue("result", online);
        const QString rawText = GetJsonValue("mcCheckResultRaw", online);
        const std::optional<int> raw = Integer(rawText);
        QString question;
        bool restoreOnNo = false;
        if (Integer(resultText) != 0) {
            question =
                Lines({"Проверка КМ в ИСМ не удалась.", kDriverAnswer,
                       "Код ошибки " + resultText + " " + GetJsonValue("description", online), kSellIt});
        } else if (raw == 15) {
            Accept(std::nullopt);
            return;
        } else if (raw == 0) {
            question = Lines({"Результат проверки кода маркировки:", "- код проверки КМ не проверен",
                              "- статус товара не проверен", kBuyerAgrees});
            restoreOnNo = true;
        } else if (raw == 1) {
            question = Lines({"Код маркировки проверен в ИСМ.", "Результат проверки - отрицательный.",
                              "Статус товара не проверен.", kBuyerAgrees});
            restoreOnNo = true;
        } else if (raw == 5) {
            question = Lines({"Проверка КМ в ИСМ выполнена.", "Результат проверки КМ - отрицательный.",
                              "Статус товара некорректный.", kSellIt});
        } else {
            question = Lines({"Результат проверки кода маркировки в ИСМ", "имеет какое-то странное значение",
                              "(тег 2106 = " + rawText + ").", kSellIt});
        }
        StartResultPollWorker(m_flags, m_state.sessionKey, m_options);
        const bool yes = m_screen.AskToSell(question);
        StopResultPollWorker(m_flags);
        if (yes) {
            Accept(std::nullopt);
            return;
        }
        if (restoreOnNo)
            m_screen.RestoreMarkingStatus();
        Reject();
    }

    // --- The last word to the driver.

    // `unreadRaw`: tag 2106 when the answer gives none that can be read.
    void Accept(std::optional<int> unreadRaw) {
        const QString answer = AcceptMarkCode(m_core.link, m_state.sessionKey);
        // A register that refuses the code keeps the unit out: a code it did not take would only
        // fail the receipt at printing. (An answer without a result is the driver's old form.)
        if (const std::optional<int> result = AnswerResult(answer); result && *result != 0) {
            m_result.accepted = false;
            m_screen.RestoreMarkingStatus();
            m_screen.ShowError("Код маркировки не принят ККТ.\r\nОтвет драйвера ККТ:\r\nКод ошибки " +
                               QString::number(*result) + "\r\n'" + GetJsonValue("description", answer) +
                               "'\r\nТовар не добавлен в чек.");
            Reject();
            return;
        }
        m_result.checkResultRaw =
            Integer(GetJsonValue("mcCheckResultRaw", answer)).value_or(unreadRaw.value_or(0));
        m_flags.sessionHeld = true;
        StartSessionHoldWorker(m_flags, m_state.sessionKey, m_options);
        m_result.accepted = true;
    }

    void Reject() {
        RejectMarkCode(m_core.link, m_state.sessionKey);
        KeepOrEndSession();
    }

    // The codes accepted earlier keep the session held; without them it ends.
    void KeepOrEndSession() {
        if (m_flags.sessionHeld)
            StartSessionHoldWorker(m_flags, m_state.sessionKey, m_options);
        else
            EndOwnSession(m_core.link, m_state);
    }

    // The main thread's own exchange failed: no worker runs at that point. The session is ended
    // where the driver can still be reached, and the failure is shown as it is.
    void LinkFailed(const DriverLinkError& e) {
        m_result.accepted = false;
        LoseSession();
        m_screen.RestoreMarkingStatus();
        m_screen.ShowError(QString::fromUtf8(e.what()));
    }

    RegisterCore& m_core;
    SessionFlags& m_flags;
    LinkState& m_state;
    MarkCheckScreen& m_screen;
    const MarkCheckInput& m_input;
    const request::DriverLogOption& m_log;
    const MarkCheckTimings m_timings;
    WorkerOptions m_options;
    MarkCheckResult m_result;
    QString m_check; // the answer to "CheckMarkingCode"
};

} // namespace

MarkCheckResult CheckMarkCodeInRegister(RegisterCore& core, MarkCheckScreen& screen,
                                        const MarkCheckInput& input, const request::DriverLogOption& log,
                                        const MarkCheckTimings& timings) {
    return MarkCheck(core, screen, input, log, timings).Run();
}

} // namespace orkal::kkt
