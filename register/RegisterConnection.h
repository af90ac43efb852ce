#pragma once

#include "register/LinkOperations.h"
#include "register/OperationScreen.h"

#include <QDate>
#include <QString>

namespace orkal::kkt {

inline constexpr const char* kConnectingLabel = "подключаюсь...";
inline constexpr const char* kNotConnectedLabel = "не подключена";
inline constexpr const char* kNoDriverText = "Не обнаружен драйвер ККТ     ";

// "model  № kktNum", as the sales screen shows a connected register.
QString RegisterCaption(const QString& model, const QString& kktNum);

// No session, port or speed is known any more; the label says so as the caller gives it.
void MarkRegisterNotConnected(LinkState& state, OperationScreen& screen, const QString& label);

// What the connection worker found at start.
struct StartConnection {
    enum class Outcome {
        Connected,
        Refused,  // the driver answered, but no register: "не подключена"
        NoAnswer, // no driver or no answer: the label keeps "подключаюсь..."
    };
    Outcome outcome = Outcome::NoAnswer;
    QString model, kktNum;
    QDate registerDate;
};

// The connection worker's exchanges, on the worker's own link: "OpenSession" with the configured
// port as stored and no speed, "GetCommonInfo", and the session closed again whatever happened.
StartConnection ConnectAtStart(DriverLink& link, const QString& configuredPort,
                               const request::DriverLogOption& log);
// Its result in the main thread: the link state and the label.
void ApplyStartConnection(const StartConnection& found, const QString& configuredPort, LinkState& state,
                          OperationScreen& screen);

// "ПОДКЛЮЧИТЬСЯ" of the connection dialog; true when the register answered (the dialog closes).
bool ConnectFromDialog(DriverLink& link, LinkState& state, OperationScreen& screen, const QString& port,
                       const QString& baudRate, const request::DriverLogOption& log);
// After the dialog closed with success: no session or port is left held.
void EndDialogConnection(DriverLink& link, LinkState& state) noexcept;

} // namespace orkal::kkt
