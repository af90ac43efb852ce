#pragma once

#include "register/DriverLink.h"
#include "register/DriverRequests.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace orkal::kkt {

// The workstation's own result codes next to the driver's.
inline constexpr int kResultNoAnswer = 11000;         // communication failure while opening a session
inline constexpr int kResultSessionNotOpened = 11001; // an answer that could not be read
extern const char* const kNoAnswerText; // "Истекло время ожидания ответа от ККТ. ..."
extern const char* const kSessionNotOpenedText; // "Ошибка при открытии сеанса связи с ККТ. ..."

// The shared link state of the program, kept by the main thread; workers get copies and hand
// results back through the main thread.
struct LinkState {
    QString sessionKey;       // DriverSessionKey: empty when no session is open
    QString registerPortName; // as chosen or configured
    QString registerBaudRate;
    bool registerConnected = false;
    int lastResult = 0; // LastDriverResult
    QString lastAnswer; // LastDriverAnswer
    bool IsConfigured() const { return !registerPortName.isEmpty() && !registerBaudRate.isEmpty(); }
    // Clears key, port and speed and the connected flag.
    void MarkNotConnected();
    bool operator==(const LinkState&) const = default;
};

// The link operations. Each keeps the connection policy of its kind (drop and connect before,
// drop after, or leave the connection up for the next step of a chain). Failures to connect or
// send go on as DriverLinkError, except where an operation says otherwise.

// Sets lastResult and sessionKey; returns "description", or the own texts with 11000 (no answer
// in time, connection dropped) or 11001 (an answer without an integer "result"); after those two
// "ClosePorts" releases a session the driver may have opened without our knowing. Leaves the
// connection up.
QString SendOpenSession(DriverLink& link, LinkState& state, const QString& port, const QString& baudRate,
                        const request::DriverLogOption& log);
// "CloseSession", then "ClosePorts", then drop; clears sessionKey; returns "description".
QString SendCloseSession(DriverLink& link, LinkState& state, const QString& key);
// Never fails towards the caller; leaves the connection up.
void SendClosePorts(DriverLink& link) noexcept;
// The end of every sequence that opened its own session: "CloseSession" (which sends "ClosePorts"
// and drops), "ClosePorts" again, drop.
void EndOwnSession(DriverLink& link, LinkState& state);
// Whole answer; sets lastResult.
QString SendGetCommonInfo(DriverLink& link, LinkState& state, const QString& key);
QString SendResetCheck(DriverLink& link, LinkState& state, const QString& key);
QString SendPrepared(DriverLink& link, LinkState& state, const QString& request);     // "description"
QString SendPreparedFull(DriverLink& link, LinkState& state, const QString& request); // whole answer

// The marking-code check's last word to the driver, each one exchange on a new connection, dropped
// after; the whole answer. RejectMarkCode answers {"result": -999} when the driver's answer is empty.
QString AcceptMarkCode(DriverLink& link, const QString& key);
QString RejectMarkCode(DriverLink& link, const QString& key);
inline constexpr int kRejectNotAnswered = -999;

// "result" of an answer as an integer; nullopt when missing or not an integer.
std::optional<int> AnswerResult(const QString& answer);
// "dateTime" of "GetCommonInfo" ("yyyy-mm-ddThh:nn:ss"); invalid when unreadable.
QDateTime AnswerDateTime(const QString& answer);
// "Ошибка N. description" lines of the error boxes.
QString DriverErrorLine(int result, const QString& description);

} // namespace orkal::kkt
