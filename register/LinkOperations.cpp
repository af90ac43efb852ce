/*
 * Carries out the driver operations on a DriverLink and records their outcome in LinkState:
 * lastResult from each answer's "result", and sessionKey as sessions open and close. Most
 * operations exchange on a new connection and drop it afterwards. Opening a session leaves the
 * connection up, and SendClosePorts connects only when it has to. An answer without an integer
 * result drops the link and throws; communication failures go on as DriverLinkError except where
 * caught here.
 */
#include "register/LinkOperations.h"

#include "shared/JsonReaders.h"

namespace orkal::kkt {

using shared::GetJsonValue;

const char* const kNoAnswerText =
    "Истекло время ожидания ответа от ККТ.     \r\nВозможно ККТ зависла или не "
    "находится в режиме ФР.     \r\n\r\nПерезагрузите ККТ и повторите попытку.     ";
const char* const kSessionNotOpenedText =
    "Ошибка при открытии сеанса связи с ККТ.     \r\nВозможно ККТ зависла или "
    "не находится в режиме ФР.     \r\n\r\nПерезагрузите ККТ и повторите "
    "попытку.     ";

// lastResult and lastAnswer are left as they were.
void LinkState::MarkNotConnected() {
    sessionKey.clear();
    registerPortName.clear();
    registerBaudRate.clear();
    registerConnected = false;
}

namespace {

// "result" into lastResult; an answer without one cannot be acted on and ends the operation.
void TakeResult(DriverLink& link, LinkState& state, const QString& answer) {
    // On an unreadable answer lastResult keeps its old value, and the link is dropped before the
    // throw; the message quotes at most 200 characters.
    const std::optional<int> result = AnswerResult(answer);
    if (!result) {
        link.Drop();
        throw DriverLinkError(DriverLinkError::Kind::Answer,
                              QStringLiteral("Нечитаемый ответ драйвера ККТ: %1").arg(answer.left(200)));
    }
    state.lastResult = *result;
}

// Drop and connect before, drop after: the policy of most operations.
QString ExchangeAlone(DriverLink& link, LinkState& state, const QString& request) {
    const QString answer = link.ExchangeOnNewConnection(request);
    TakeResult(link, state, answer);
    link.Drop();
    return answer;
}

} // namespace

QString SendOpenSession(DriverLink& link, LinkState& state, const QString& port, const QString& baudRate,
                        const request::DriverLogOption& log) {
    // Reset first, so a send that throws leaves 0 rather than the previous operation's code.
    state.lastResult = 0;
    const QString request =
        request::OpenSession(port, baudRate.isEmpty() ? std::nullopt : std::optional<QString>(baudRate), log);
    // A fresh connection that, unlike the other operations, is not dropped afterwards.
    link.Drop();
    link.Connect();
    QString answer;
    try {
        answer = link.Exchange(request);
    } catch (const DriverLinkError& e) {
        // Only a failed read counts as "no answer"; failures to connect or write are rethrown with
        // lastResult 0.
        if (e.kind() != DriverLinkError::Kind::Read) {
            throw; // could not send: the caller's failure, not an answer
        }
        state.lastResult = kResultNoAnswer;
        state.sessionKey.clear();
        // The driver may have opened the session before the answer was lost: release the port.
        SendClosePorts(link);
        return QString::fromUtf8(kNoAnswerText);
    }
    const std::optional<int> result = AnswerResult(answer);
    if (!result) {
        state.lastResult = kResultSessionNotOpened;
        state.sessionKey.clear();
        SendClosePorts(link);
        return QString::fromUtf8(kSessionNotOpenedText);
    }
    state.lastResult = *result;
    // The key is kept only on result 0; any other result clears a previous key.
    state.sessionKey = *result == 0 ? GetJsonValue("sessionKey", answer) : QString();
    return GetJsonValue("description", answer);
}

QString SendCloseSession(DriverLink& link, LinkState& state, const QString& key) {
    QString answer;
    try {
        // On an unreadable answer TakeResult drops the link and throws, which the handler below
        // also catches.
        answer = link.ExchangeOnNewConnection(request::CloseSession(key));
        TakeResult(link, state, answer);
    } catch (const DriverLinkError&) {
        // The key is of no further use either way, and the port is released for the next one.
        state.sessionKey.clear();
        SendClosePorts(link);
        link.Drop();
        throw;
    }
    state.sessionKey.clear();
    SendClosePorts(link);
    link.Drop();
    return GetJsonValue("description", answer);
}

// It is noexcept and catches everything, so cleanup paths and catch blocks can call it.
void SendClosePorts(DriverLink& link) noexcept {
    try {
        // Reuses a connection left up, such as the one SendOpenSession leaves.
        if (!link.IsConnected()) {
            link.Connect();
        }
        link.Exchange(request::ClosePorts());
    } catch (...) {
        // Releasing the port is best effort: a driver that is gone holds no port.
    }
}

// SendCloseSession has already sent ClosePorts and dropped the link, so this second ClosePorts
// reconnects. If the close throws, its own cleanup has run and the two steps below are skipped.
void EndOwnSession(DriverLink& link, LinkState& state) {
    SendCloseSession(link, state, state.sessionKey);
    SendClosePorts(link);
    link.Drop();
}

QString SendGetCommonInfo(DriverLink& link, LinkState& state, const QString& key) {
    return ExchangeAlone(link, state, request::GetCommonInfo(key));
}

QString SendResetCheck(DriverLink& link, LinkState& state, const QString& key) {
    return GetJsonValue("description", ExchangeAlone(link, state, request::ResetCheck(key)));
}

QString SendPrepared(DriverLink& link, LinkState& state, const QString& request) {
    return GetJsonValue("description", SendPreparedFull(link, state, request));
}

QString SendPreparedFull(DriverLink& link, LinkState& state, const QString& request) {
    state.lastResult = 0;
    return ExchangeAlone(link, state, request);
}

// The answer is not parsed and LinkState is not touched.
QString AcceptMarkCode(DriverLink& link, const QString& key) {
    const QString answer = link.ExchangeOnNewConnection(request::AcceptMarkingCode(key));
    link.Drop();
    return answer;
}

QString RejectMarkCode(DriverLink& link, const QString& key) {
    QString answer = QStringLiteral("{\"result\": %1}").arg(kRejectNotAnswered);
    const QString read = link.ExchangeOnNewConnection(request::RejectMarkingCode(key));
    link.Drop();
    // A whitespace-only answer keeps the default, {"result": -999}.
    if (!read.trimmed().isEmpty())
        answer = read;
    return answer;
}

std::optional<int> AnswerResult(const QString& answer) {
    bool ok = false;
    // A value that does not parse as an integer gives nullopt; "0" gives 0.
    const int result = GetJsonValue("result", answer).toInt(&ok);
    return ok ? std::optional<int>(result) : std::nullopt;
}

QDateTime AnswerDateTime(const QString& answer) {
    QString text = GetJsonValue("dateTime", answer);
    // Both 'T' and 't' become a space so the text matches the format below.
    text.replace(QChar('T'), QChar(' '), Qt::CaseInsensitive);
    // Text that does not match gives an invalid QDateTime.
    return QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString DriverErrorLine(int result, const QString& description) {
    // Result 3 with description "x" gives "Ошибка 3. x".
    return QStringLiteral("Ошибка %1. %2").arg(result).arg(description);
}

} // namespace orkal::kkt
